// The two lists a rich pop-up of the designer is described by (designer/window/form_pin_popup.h
// shows one): cPopupStyles, the look (named entry styles, the balloon's colours and geometry,
// its font), and cPopupEntries, the text entries from top to bottom. The caller fills both
// before it shows the pop-up; the pop-up writes each entry's layout into it.
//
//   cPopupStyles styles;
//   cPopupEntries entries;
//   popup_import_choice(styles, entries, {insert, replace, append});   // the import's choice
//   show_pin_popup({.x = x, .y = y, .modal = true ...}, styles, entries);
//
// Styles are found by name as upper_trimmed keys (case of ASCII letters and trailing blanks
// do not count; a leading blank does). An entry whose style is not found is never shown and
// takes no room. A style made by AddStyle has no hover or pressed colours: its entries never
// react to the mouse, whatever their click action.
//
// The styles' lock serialises the pop-up's drawing and its hit tests, which both touch the
// entries' layout (hit tests, outlines, laid-out text). The entries' laid-out text draws
// with the styles' font: the styles outlive the entries once they were laid out. UI thread
// otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/jobs/qln_lock.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/geometry/zef_clip_polygon.h"
#include "framework/raster/zef_colors.h"

class QWidget;
class cComplexText;
class cCustomDraw;
class cFontWinTT;
class cGradientLinearY;

// The states an entry is drawn in.
enum ePopupState : uint8_t { POPUP_NORMAL = 0, POPUP_HOVER = 1, POPUP_PRESSED = 2 };

// Text alignments of an entry (the renderer's eAlign values).
enum : uint8_t { POPUP_ALIGN_LEFT = 1, POPUP_ALIGN_RIGHT = 2, POPUP_ALIGN_CENTER = 3 };

inline constexpr uint32_t cnColorFloralWhite = 0xFFFFFAF0u;
inline constexpr uint32_t cnColorAntiqueWhite = 0xFFFAEBD7u;

struct rPopupStyle {
  rPopupStyle();
  ~rPopupStyle();
  rPopupStyle(const rPopupStyle&) = delete;
  rPopupStyle& operator=(const rPopupStyle&) = delete;

  std::string name;
  // Each state's two colours, top to bottom; equal colours draw solid.
  uint32_t normal1 = 0, normal2 = 0;
  uint32_t hover1 = 0, hover2 = 0;
  uint32_t pressed1 = 0, pressed2 = 0;
  uint32_t text_color = 0xFF000000u;
  // A glossy highlight over the upper half of an entry that is not pressed.
  bool shine = false;

  // Whether entries of the style react to the mouse: it has hover and pressed colours.
  bool Reacts() const { return (hover1 | hover2) != 0 && (pressed1 | pressed2) != 0; }
  void StateColors(ePopupState state, uint32_t& first, uint32_t& second) const;
  // The vertical gradient of the state, made on first use and kept; null when the state's
  // two colours are equal (drawn solid).
  cGradientLinearY* StateGradient(ePopupState state);

private:
  std::unique_ptr<cGradientLinearY> mGradients[3];
};

class cPopupStyles {
public:
  cPopupStyles();
  ~cPopupStyles();
  cPopupStyles(const cPopupStyles&) = delete;
  cPopupStyles& operator=(const cPopupStyles&) = delete;

  // The balloon: a vertical gradient from the first colour to the second (solid when equal).
  uint32_t balloon1 = color_rgba(88, 133, 212, 240);
  uint32_t balloon2 = color_rgba(0, 45, 150, 240);
  // Line spacing of the entries' rich text.
  double line_spacing = 5.0;
  // The frame's shadow; 0 draws none.
  uint32_t shadow_color = color_rgba(0, 0, 0, 133);
  // The pin's half base and length, and the corners' radius.
  double pin_half_base = 10.0, pin_length = 20.0, corner_radius = 10.0;
  // The first visible entry is drawn as the caption band at the top of the balloon.
  bool has_caption = true;

  // A style of one look: hover and pressed colours 0. Null when it cannot be added.
  rPopupStyle* AddStyle(std::string_view name, uint32_t color1, bool shine, uint32_t text_color, uint32_t color2);
  // A style that reacts to the mouse.
  rPopupStyle* AddButtonStyle(std::string_view name, uint32_t normal1, bool shine, uint32_t text_color,
                              uint32_t pressed2, uint32_t pressed1, uint32_t hover2, uint32_t hover1,
                              uint32_t normal2);
  // The first style whose name has the same upper_trimmed key; null for none.
  rPopupStyle* FindStyle(std::string_view name) const;
  int32_t Count() const { return int32_t(mStyles.size()); }

  TMutexLock& Lock() { return mLock; }
  // The pop-up's text font (the callers set "Verdana" 14 points) and the painter whose
  // scratch pictures measure with it.
  cFontWinTT& Font() { return *mFont; }
  cCustomDraw& Draw() { return *mDraw; }
  // The glossy vertical ramp of the caption and the shining entries: white at alpha 240,
  // white at 220, dim grey at 200; made on first use.
  cGradientLinearY* GlossRamp();

private:
  std::vector<std::unique_ptr<rPopupStyle>> mStyles;
  TMutexLock mLock;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cCustomDraw> mDraw;
  std::unique_ptr<cGradientLinearY> mGloss;
};

// What runs when an entry is clicked: the pop-up's window is the sender.
using tPopupClick = std::function<void(QWidget* sender)>;

struct rPopupEntry {
  rPopupEntry();
  ~rPopupEntry();
  rPopupEntry(const rPopupEntry&) = delete;
  rPopupEntry& operator=(const rPopupEntry&) = delete;

  // The text (mark-up) and the name of its style.
  std::string text;
  std::string style_name;
  // Kept for the layout's callers ("en", "US" and "" everywhere); the rich text's own
  // language tags decide how it is laid out.
  std::string language = "en", country = "US", extra;
  tPopupClick OnClick;
  bool close_after_click = false;
  uint8_t align = POPUP_ALIGN_CENTER;
  double margin_top = 0, margin_left = 0, margin_right = 0, margin_bottom = 0;

  // ---- written by the pop-up's layout ----
  rPopupStyle* style = nullptr;
  bool visible = false;
  // The laid-out text, its size and origin, and the entry's rectangle in the window.
  std::unique_ptr<cComplexText> rich;
  double content_width = 0, content_height = 0;
  double text_x = 0, text_y = 0;
  rRectD rect{};
  // The band the entry is painted in (also the area that takes the mouse) and its shine,
  // closed contours in window coordinates; whether it takes the mouse (a click action and
  // a style that reacts).
  rClipPolygon band, shine;
  bool takes_mouse = false;
};

class cPopupEntries {
public:
  cPopupEntries();
  ~cPopupEntries();
  cPopupEntries(const cPopupEntries&) = delete;
  cPopupEntries& operator=(const cPopupEntries&) = delete;

  // A text entry without a click action: margins top dy + 17, left and right dx + 30,
  // bottom dy + 20. Null when it cannot be added.
  rPopupEntry* AddText(std::string_view style_name, std::string_view text, double dx, double dy, uint8_t align,
                       std::string_view extra, std::string_view country, std::string_view language);
  // The same with a click action, after which the pop-up closes.
  rPopupEntry* AddAction(std::string_view style_name, std::string_view text, double dx, double dy, uint8_t align,
                         std::string_view extra, std::string_view country, std::string_view language,
                         tPopupClick on_click);

  int32_t Count() const { return int32_t(mEntries.size()); }
  // 1-based; null outside 1..Count.
  rPopupEntry* Item(int32_t index) const;
  // The first entry, and the number of entries, the layout made visible.
  rPopupEntry* FirstVisible() const;
  int32_t VisibleCount() const;

private:
  std::vector<std::unique_ptr<rPopupEntry>> mEntries;
};

// ---- the designer's pop-ups ----

// The import's choice between its three modes.
struct rImportChoiceActions {
  tPopupClick insert, replace, append;
};
// Styles "caption" and "addon" in "Verdana" 14 and the entries: the caption "Element from
// Library ...", then "Insert to the Bottom", "Replace existing (or Add)" and "Append to the
// Top", each running its action.
void popup_import_choice(cPopupStyles& styles, cPopupEntries& entries, const rImportChoiceActions& actions);
// The message balloon's lists: the style "message" (floral to antique white, black text),
// the balloon in the two shades of color (color_shades: the second on top) at alpha 240,
// line spacing 6, no caption, "Verdana" 14; one centred entry of the text with margins
// top 15, left and right 25, bottom 25.
void popup_message(cPopupStyles& styles, cPopupEntries& entries, uint32_t color, std::string_view text);
