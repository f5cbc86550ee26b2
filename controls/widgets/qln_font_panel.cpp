/*
 * Writes edits of face, size and style straight into the caller's record, which is borrowed and
 * must stay alive until Detach. Attach chooses between two ways of reporting: after each edit, or
 * once when the panel detaches. With no record bound the setters change nothing.
 */
#include "controls/widgets/qln_font_panel.h"

#include <algorithm>

#include "framework/core/zef_base_text.h"

void cFontPanelBinding::Attach(rFontState* state, bool notify_on_close, tOnChange on_change) {
  mState = state;
  mNotifyOnClose = notify_on_close;
  mOnChange = std::move(on_change);
}

void cFontPanelBinding::Detach() {
  // Cleared before the call, so a handler that closes the panel again does not recurse.
  tOnChange handler = std::move(mOnChange);
  const bool notify = mNotifyOnClose;
  mOnChange = nullptr;
  mState = nullptr;
  mNotifyOnClose = false;
  if (notify && handler) handler();
}

void cFontPanelBinding::Changed() {
  if (!mNotifyOnClose && mOnChange) mOnChange();
}

void cFontPanelBinding::SetFace(std::string_view face) {
  if (mState == nullptr) return;
  mState->face = std::string(face);
  Changed();
}

void cFontPanelBinding::SetSize(int32_t size) {
  if (mState == nullptr) return;
  mState->size = std::clamp(size, cnMinSize, cnMaxSize);
  Changed();
}

bool cFontPanelBinding::ToggleStyle(uint8_t bit) {
  if (mState == nullptr) return false;
  // The exclusive or flips the given bit alone: style 3 toggled with bit 1 becomes 2, and the
  // answer is false.
  mState->style = uint8_t(mState->style ^ bit);
  Changed();
  return (mState->style & bit) != 0;
}

void cFontPanelBinding::Close(std::string_view typed_size) {
  if (mState != nullptr) mState->size = font_panel_typed_size(typed_size);
  Detach();
}

int32_t font_panel_typed_size(std::string_view text) {
  const int64_t value = text_to_int(text, TYPE_INT32, CLAMP_TO_BOUND);
  // "250" is stored as 99 and "-5" as 1.
  return int32_t(std::clamp<int64_t>(value, cFontPanelBinding::cnMinSize, cFontPanelBinding::cnMaxSize));
}
