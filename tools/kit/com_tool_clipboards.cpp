/*
 * Holds one shadow and one numbering as owned copies, so a paste still works after the record it
 * was copied from has changed or gone.
 */
#include "tools/kit/com_tool_clipboards.h"

std::unique_ptr<rShadowAttr> gShadowClipboard;
std::unique_ptr<rTNumbering> gNumberingClipboard;

void shadow_clipboard_copy(const rShadowAttr& shadow) {
  auto copy = rShadowAttr::Create();
  copy->Assign(&shadow);
  gShadowClipboard = std::move(copy);
}

bool shadow_clipboard_paste(rShadowAttr& target, bool as_drop) {
  if (!gShadowClipboard) return false;
  target.Assign(gShadowClipboard.get());
  // Changes the target alone; the held shadow keeps its type for later pastes.
  if (as_drop) target.shd_type = 1;
  return true;
}

void numbering_clipboard_copy(const rTNumbering& numbering) {
  auto copy = rTNumbering::Create();
  copy->Assign(&numbering);
  gNumberingClipboard = std::move(copy);
}

bool numbering_clipboard_paste(rTNumbering& target) {
  if (!gNumberingClipboard) return false;
  target.Assign(gNumberingClipboard.get());
  return true;
}
