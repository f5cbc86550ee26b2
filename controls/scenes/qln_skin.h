// The look the controls follow: a named record of colours per component and state.
//
// A skin holds, for each of five components in each of three states, four platform colours
// (0x00BBGGRR, see qln_bitmap.h), any of which may be unset (cnSkinColorUnset). The skin
// "Default" leaves them all unset and is current at start; ui_colors_from_skin
// (qln_commons_ui.h) derives the shared colours from whichever skin is current. UI thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The platform's "no colour" value.
constexpr uint32_t cnSkinColorUnset = 0x1FFFFFFFu;

enum eSkinComponent : uint8_t {
  SKIN_MENU_BAR,
  SKIN_WINDOW,
  SKIN_WINDOW_TITLE_BAR,
  SKIN_MENU_BAR_ITEM,
  SKIN_BUTTON,
  SKIN_COMPONENT_COUNT
};
enum eSkinState : uint8_t { SKIN_NORMAL, SKIN_HOT, SKIN_PUSHED, SKIN_STATE_COUNT };

struct rSkin {
  std::string name = "Default";
  // [component][state][colour 0..3]; colour 0 is what callers call colour 1.
  std::array<std::array<std::array<uint32_t, 4>, SKIN_STATE_COUNT>, SKIN_COMPONENT_COUNT> colors;

  rSkin();
  explicit rSkin(std::string skin_name) : rSkin() { name = std::move(skin_name); }

  // Colour number 1..4 of a component in a state; unset outside those ranges.
  uint32_t Get(eSkinComponent component, eSkinState state, int32_t number) const;
  void Set(eSkinComponent component, eSkinState state, int32_t number, uint32_t tcolor);
  // The four colours of a component in a state.
  std::array<uint32_t, 4> Colors(eSkinComponent component, eSkinState state) const;
};

// The current skin ("Default" until another is set). Setting it does not recompute the
// shared colours: the caller calls ui_colors_from_skin and then redraws.
const rSkin& skin_current();
void skin_set_current(const rSkin& skin);
