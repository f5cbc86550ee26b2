// The font panel's model: the caller's font record and the binding that edits it, kept free
// of Qt so its rules (style bits, the typed size, when the caller hears of a change) can be
// checked without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Held by the caller. style: bit 0 bold, bit 1 italic; other bits are kept.
struct rFontState {
  std::string face;
  int32_t size = 12;
  uint8_t style = 0;
};

enum eFontStyleBits : uint8_t { FONT_STYLE_BOLD = 1, FONT_STYLE_ITALIC = 2 };

// Binds the panel to one caller's record and change handler at a time.
class cFontPanelBinding {
 public:
  using tOnChange = std::function<void()>;
  static constexpr int32_t cnMinSize = 1;
  static constexpr int32_t cnMaxSize = 99;

  void Attach(rFontState* state, bool notify_on_close, tOnChange on_change);
  // With notify on close and a handler: calls it once; then forgets record and handler.
  void Detach();
  bool Attached() const { return mState != nullptr; }
  // The bound record, or null.
  const rFontState* State() const { return mState; }

  void SetFace(std::string_view face);
  void SetSize(int32_t size);
  // Toggles the bit; answers the new state of the bit (the item's check mark).
  bool ToggleStyle(uint8_t bit);
  // Close: the size typed but not yet confirmed takes effect (a non-number gives 0, then the
  // range 1..99), then Detach.
  void Close(std::string_view typed_size);

 private:
  void Changed();

  rFontState* mState = nullptr;
  tOnChange mOnChange;
  bool mNotifyOnClose = false;
};

// The typed size text as the panel stores it: only "-" and digits count, clamped to 1..99.
int32_t font_panel_typed_size(std::string_view text);
