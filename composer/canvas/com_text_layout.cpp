/*
 * Sizes text entries and their number badges by laying out the text and adding the padding. Both
 * kinds of text record are read through one common view, so the layout code does not tell them
 * apart. For one entry the order is text, then number, then badge position: a number-only entry
 * replaces the size its text gave, and the position needs both sizes. Numbering runs in two steps
 * tied by num_changed, which renumber_entries sets where a number differs and layout_number_text
 * clears once it is laid out again.
 */
#include "composer/canvas/com_text_layout.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "composer/model/com_capture.h"
#include "framework/text/zef_stored_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "views/com_view_callout.h"

namespace {

// The attributes both kinds of text entry share, read from either record.
struct rTextAttrView {
  // These point into the entry's record, so a view must not outlive the record or be kept across
  // its replacement.
  const std::string *loc_lang, *loc_cntr, *loc_vrnt, *txt_fface;
  int32_t txt_fsize;
  uint8_t txt_fattr, txt_align;
  double txt_padng, txt_spcng;
  bool txt_jnumb;
  const rTNumbering* numbering;
};

template <class R>
rTextAttrView attr_view(const R& a) {
  // The values go in by position, so their order has to match the fields of rTextAttrView.
  return {&a.loc_lang,    &a.loc_cntr,  &a.loc_vrnt,  &a.txt_fface, a.txt_fsize, a.txt_fattr,
          a.txt_align,    a.txt_padng,  a.txt_spcng,  a.txt_jnumb,  &a.numbering};
}

// When it answers false, out is left unset and must not be read.
bool text_attrs(const rCapEntry& e, rTextAttrView& out) {
  if (e.kind == CAP_ANNOT && e.tool_annot) {
    out = attr_view(*e.tool_annot);
    return true;
  }
  if (e.kind == CAP_TEXT && e.tool_text) {
    out = attr_view(*e.tool_text);
    return true;
  }
  return false;
}

// The face, style and height on the font, serving the locale's script when the entry's
// locale is known; the locale entry is looked up anew.
void entry_font(cRendererSurface& rs, cFont& font, rCapEntry& e, const rTextAttrView& a, const std::string& face,
                uint8_t style, int32_t size, int64_t& encoding) {
  // The stored size may be anything; 0 becomes 1 and 9000 becomes 4096.
  font.Select(face, sTextStyle(style), std::clamp(size, 1, 4096));
  e.text_font = nullptr;
  script_locale_prepare(font, e.text_font, encoding, *a.loc_lang, *a.loc_cntr, *a.loc_vrnt);
  // Without a locale the face still has to serve every script.
  if (!e.text_font) font.AddScriptFace(cnFallbackScript, face), font.SelectScriptFace(cnFallbackScript, face);
  rs.SetFont(&font);
}

// The text laid out without a width limit through the locale's encoding (a message in its
// place when that fails); null when nothing could be laid out.
std::unique_ptr<cComplexText> lay_out(cRendererSurface& rs, cFont& font, const rCapEntry& e, const rTextAttrView& a,
                                      const std::string& text, uint8_t align, double spacing, int64_t& encoding) {
  rs.SetLineSpacing(spacing);
  // Read from the entry, so entry_font has to run for it first.
  const rLocaleEntry* locale = e.text_font;
  uint32_t checksum = 0;
  std::unique_ptr<cComplexText> rich;
  cached_complex_text(text, &rs, &font, align, 0, *a.loc_lang, *a.loc_cntr, *a.loc_vrnt, encoding, locale, checksum,
                      rich);
  // A result without a layout is dropped, so callers need only test for null.
  if (rich && !rich->HasLayout()) rich.reset();
  return rich;
}

bool callout_numbered(const rCapEntry& e) {
  if (e.kind != CAP_TOOL_CALLOUT) return false;
  const auto* view = dynamic_cast<const cViewCallout*>(e.tool_view.get());
  return view && view->mHasNumbering && view->mAutoNumber;
}

void recentre_on_pointer(rCapEntry& e) {
  // Uses the current size, so it must follow every change of dims. With lnto_x = 100 and a width
  // of 40 the box starts at 80.
  e.offs_x = e.lnto_x - e.dims_dx / 2;
  e.offs_y = e.lnto_y - e.dims_dy / 2;
}

}  // namespace

void layout_entry_text(cRendererSurface& rs, cFont& font, rCapEntry& e, bool recentre) {
  rTextAttrView a;
  if (!text_attrs(e, a)) return;
  int64_t encoding = 0;
  entry_font(rs, font, e, a, *a.txt_fface, a.txt_fattr, a.txt_fsize, encoding);
  e.text_layout.reset();
  e.exts_dx = e.exts_dy = 0;
  // The placeholder is written into the entry's own text, so it is laid out and measured like text
  // that was entered.
  if (e.empty) e.text = cnEmptyTextPlaceholder;
  if (!e.text.empty()) e.text_layout = lay_out(rs, font, e, a, e.text, a.txt_align, a.txt_spcng, encoding);
  if (e.text_layout) {
    e.exts_dx = e.text_layout->TextWidth();
    // One line spacing is taken off the laid-out height. An extent of 100 x 30 with a padding of 8
    // then makes a box of 116 x 46.
    e.exts_dy = e.text_layout->TextHeight() - a.txt_spcng;
    e.dims_dx = e.exts_dx + 2 * a.txt_padng;
    e.dims_dy = e.exts_dy + 2 * a.txt_padng;
  } else {
    // The fallback is the whole side; no padding is added to it.
    e.dims_dx = e.dims_dy = cnNoLayoutSide;
  }
  if (recentre) recentre_on_pointer(e);
}

const cStoredTextPage& entry_text_page(const rCapEntry& entry) {
  rTextAttrView a;
  if (!text_attrs(entry, a)) return cStoredTextPage::System();
  return cStoredTextPage::ForLocale(*a.loc_lang, *a.loc_cntr, *a.loc_vrnt);
}

int32_t renumber_entries(cCapture& capture) {
  std::lock_guard<std::recursive_mutex> hold(gCaptureLock);
  // Counts only entries that take an automatic number; a custom number uses none up. Three such
  // entries get 1, 2 and 3, and 4 is returned.
  int32_t n = 1;
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    rTextAttrView a;
    const bool numbered = text_attrs(*e, a) ? a.numbering->num_using && a.numbering->num_auto : callout_numbered(*e);
    if (!numbered) continue;
    std::string number = std::to_string(n++);
    // Only a number that differs is marked, which spares the other badges a new layout. A mark set
    // earlier stays set.
    if (number != e->num_text) {
      e->num_text = std::move(number);
      e->num_changed = true;
    }
  }
  return n;
}

void layout_number_text(cRendererSurface& rs, cFont& font, rCapEntry& e, bool recentre) {
  // Dropped before the check, so an entry whose numbering was switched off does not keep its old
  // badge text.
  e.num_layout.reset();
  rTextAttrView a;
  if (!text_attrs(e, a) || !a.numbering->num_using) return;
  const rTNumbering& n = *a.numbering;
  int64_t encoding = 0;
  // The number has its own face, style and size but shares the entry's locale. This sets the font
  // and e.text_font anew, so a text layout afterwards has to configure the font again.
  entry_font(rs, font, e, a, n.txt_fface, n.txt_fattr, n.txt_fsize, encoding);
  e.num_tw = e.num_th = 0;
  e.num_shown = n.num_auto ? e.num_text : n.num_cust;
  if (!e.num_shown.empty()) e.num_layout = lay_out(rs, font, e, a, e.num_shown, ALIGN_LEFT, 0, encoding);
  if (e.num_layout) {
    e.num_tw = e.num_layout->TextWidth();
    e.num_th = e.num_layout->TextHeight();
    e.num_dx = e.num_tw + 2 * n.txt_padng;
    e.num_dy = e.num_th + 2 * n.txt_padng;
  } else {
    e.num_tw = e.num_th = e.num_dx = e.num_dy = cnNoLayoutSide;
  }
  // This overrides the size from layout_entry_text, so for such an entry the text has to be laid
  // out before the number.
  if (a.txt_jnumb) {
    // A square of the badge's width: a wide number keeps a round badge round.
    e.dims_dx = e.dims_dy = e.num_dx;
    if (recentre) recentre_on_pointer(e);
  }
  // Cleared after a failed layout as well, so refresh_numbering does not try again until the
  // number changes.
  e.num_changed = false;
}

void place_number_badge(rCapEntry& e) {
  rTextAttrView a;
  if (!text_attrs(e, a) || !a.numbering->num_using) return;
  const rTNumbering& n = *a.numbering;
  // Here the box is only the badge's square, so the badge is centred and its alignment is not
  // used.
  if (a.txt_jnumb) {
    e.num_x = e.offs_x + e.dims_dx / 2 - e.num_dx / 2;
    e.num_y = e.offs_y + e.dims_dy / 2 - e.num_dy / 2;
    return;
  }
  // How far the badge reaches into the box; below 0 a gap between them.
  const double d = a.txt_padng - n.txt_dilat;
  // With offs_x = 100, a text padding of 10 and txt_dilat = 4, d is 6: a badge 20 wide on the left
  // spans 86 to 106. On the right of a box 80 wide it starts at 174.
  if (n.num_alhor == ALIGN_LEFT)
    e.num_x = e.offs_x + d - e.num_dx;
  else if (n.num_alhor == ALIGN_CENTER)
    e.num_x = e.offs_x + e.dims_dx / 2 - e.num_dx / 2;
  else
    e.num_x = e.offs_x + e.dims_dx - d;
  // Centred both ways the badge would cover the text, so that combination falls through to the
  // bottom edge.
  if (n.num_alver == ALIGN_TOP)
    e.num_y = e.offs_y + d - e.num_dy;
  else if (n.num_alver == ALIGN_CENTER && n.num_alhor != ALIGN_CENTER)
    e.num_y = e.offs_y + e.dims_dy / 2 - e.num_dy / 2;
  else
    e.num_y = e.offs_y + e.dims_dy - d;
}

void refresh_numbering(cCapture& capture, cRendererSurface& rs, cFont& font) {
  std::lock_guard<std::recursive_mutex> hold(gCaptureLock);
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    rTextAttrView a;
    if (text_attrs(*e, a)) {
      if (a.numbering->num_using && e->num_changed) {
        // Layout comes before placing, which reads the new badge size. A number-only entry may
        // change its size here and is centred on its pointer end again.
        layout_number_text(rs, font, *e, true);
        place_number_badge(*e);
      }
    } else if (callout_numbered(*e)) {
      e->tool_view->Prepare();  // its number is laid out at its next drawing
    }
  }
}

bool layout_entry_text_alone(rCapEntry& entry, bool recentre) {
  tCapBitmap bitmap(new cBitmap(16, 16, bmf_32BGRA));
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
  // A failure returns before the entry is touched, so it keeps its former layout and size.
  if (!bitmap->Allocate(16, 16) || !surface.Bind(bitmap.get(), true) || !rs.Attach(&surface)) return false;
  layout_entry_text(rs, font, entry, recentre);
  // Detached while the surface still exists; the locals are destroyed only on return.
  rs.Detach();
  return true;
}
