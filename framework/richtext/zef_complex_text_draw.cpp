// Drawing one piece of rich text. A piece inside a link span leaves a hit area in its link
// entry, which the owner of the text tests the mouse against, and is drawn twice: first
// through the link effect, which turns the glyphs into a coloured glow, then plainly on top.
#include <algorithm>

#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/richtext/zef_complex_text_boxes.h"

namespace {

constexpr double cnLinkGlowMargin = 10;
// The glow is cut off where outside_device's margin ends: the rows a view leaves out lie
// beyond it.
static_assert(cnLinkGlowMargin + 2 <= cnRichTextInkReach);

void piece_bounds(cRendererSurface& surface, const rDrawPiece& piece, double line_spacing, double x, double y,
                  rRectD& box) {
  box = rRectD{};
  if (piece.text)
    surface.TextBounds(*piece.text, true, box, x, y);
  else if (piece.script)
    surface.ScriptTextBounds(piece.script, true, box, x, y);
  else if (piece.paragraph)
    surface.ParagraphBounds(piece.paragraph, 1, box, true, line_spacing, true, 0, x, y);
}

void draw(cRendererSurface& surface, const rDrawPiece& piece, const rTextFormatState& state, cHitTest* hit,
          double x, double y) {
  if (piece.text)
    surface.DrawText(*piece.text, hit, x, y);
  else if (piece.script)
    surface.DrawScriptText(piece.script, hit, x, y);
  else if (piece.paragraph)
    surface.DrawParagraph(piece.paragraph, 1, hit, state.lineSpacing, true, eAlign(state.alignH), 0, x, y);
}

// The glow of a link piece: its glyphs inverted, one channel kept by the entry's state
// (1 red, 2 green, else blue), lightened and blurred.
void link_effect(cBitmap* bitmap, const rHyperLink* link) {
  bf_invert(bitmap, 0, nullptr);
  switch (link ? link->state : 0) {
    case 1:
      bf_keep_red(bitmap, 1.0, 0, nullptr);
      break;
    case 2:
      bf_keep_green(bitmap, 1.0, 0, nullptr);
      break;
    default:
      bf_keep_blue(bitmap, 1.0, 0, nullptr);
      break;
  }
  bf_lightness(bitmap, 100, 0, nullptr);
  bf_gaussian_blur(bitmap, 1, 0, nullptr);
}

// Whether a box of the drawing lies wholly outside the surface's device clip, margin
// included; false where the mapping to the device is not affine.
bool outside_device(cRendererSurface& surface, const rRectD& box, double margin) {
  if (surface.HasNonAffine()) return false;
  double xs[4] = {box.x1, box.x2, box.x1, box.x2};
  double ys[4] = {box.y1, box.y1, box.y2, box.y2};
  for (int i = 0; i < 4; ++i) surface.ListTransformPoint(xs[i], ys[i]);
  const rRectI& clip = surface.DeviceClip();
  return *std::max_element(xs, xs + 4) + margin <= clip.x1 || *std::min_element(xs, xs + 4) - margin >= clip.x2 ||
         *std::max_element(ys, ys + 4) + margin <= clip.y1 || *std::min_element(ys, ys + 4) - margin >= clip.y2;
}

}  // namespace

void richtext_mark_link_area(cRendererSurface& surface, const rRectD& box, rHyperLink& link) {
  if (!link.hit) link.hit = std::make_unique<cHitTest>();
  link.hit->Clear();
  cRendererSaver keep(surface, eSavedParts::Pen | eSavedParts::Fill | eSavedParts::Shadow);
  surface.NoPen();
  surface.StoreFillColor(0x01FFFFFFu);  // white, alpha 1
  surface.NoShadow();
  surface.Rectangle(link.hit.get(), box.x1, box.y1, box.x2, box.y2);
}

void richtext_draw_piece(rFormatting& f, const rDrawPiece& piece, uint8_t mode, double x, double y, cHitTest* hit) {
  if (!f.surface) return;
  cRendererSurface& surface = *f.surface;
  surface.SetTextAlign(ALIGN_LEFT, eAlign(piece.alignV));
  if (piece.link) {
    if (!(mode & (DRAW_LINKS | DRAW_ALL))) return;
    rRectD box = piece.area;
    if (!piece.hasArea) piece_bounds(surface, piece, f.state.lineSpacing, x, y, box);
    richtext_mark_link_area(surface, box, *piece.link);
    // A glow that cannot reach the surface (a page or a scrolled text drawn whole) is not
    // made.
    const rHyperLink* link = piece.link;
    if (!outside_device(surface, box, cnLinkGlowMargin + 2) &&
        surface.SetEffect([link](cBitmap* bitmap, bool&) { link_effect(bitmap, link); }, cnLinkGlowMargin)) {
      draw(surface, piece, f.state, nullptr, x, y);
      surface.ClearEffect();
    }
  } else if (!(mode & (DRAW_PLAIN | DRAW_ALL))) {
    return;
  }
  draw(surface, piece, f.state, hit, x, y);
}
