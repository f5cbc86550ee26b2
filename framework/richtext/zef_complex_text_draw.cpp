// Drawing one piece of rich text. A piece inside a link span first leaves a hit area in its
// link entry, which the owner of the text tests the mouse against.
#include "framework/core/zef_2D.h"
#include "framework/render/zef_graphics_state.h"
#include "framework/render/zef_renderer.h"
#include "framework/render/zef_style_snapshots.h"
#include "framework/richtext/zef_complex_text_boxes.h"

namespace {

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

}  // namespace

void richtext_mark_link_area(cRendererSurface& surface, const rRectD& box, rHyperLink& link) {
  if (!link.hit) link.hit = std::make_unique<cHitTest>();
  link.hit->Clear();
  std::unique_ptr<cPen> pen = surface.GetPen();
  std::unique_ptr<cFill> fill = surface.GetFill();
  std::unique_ptr<cShadow> shadow = surface.GetShadow();
  surface.NoPen();
  surface.StoreFillColor(0x01FFFFFFu);  // white, alpha 1
  surface.NoShadow();
  surface.Rectangle(link.hit.get(), box.x1, box.y1, box.x2, box.y2);
  surface.SetShadow(shadow.get());
  surface.SetFill(fill.get(), true);
  surface.SetPen(pen.get(), true);
}

void richtext_draw_piece(rFormatting& f, const rDrawPiece& piece, uint8_t mode, double x, double y, cHitTest* hit) {
  if (!f.surface) return;
  cRendererSurface& surface = *f.surface;
  surface.SetTextAlign(ALIGN_LEFT, eAlign(piece.alignV));
  if (piece.link) {
    if (!(mode & (DRAW_LINKS | DRAW_ALL))) return;
    rRectD box{};
    piece_bounds(surface, piece, f.state.lineSpacing, x, y, box);
    richtext_mark_link_area(surface, box, *piece.link);
  } else if (!(mode & (DRAW_PLAIN | DRAW_ALL))) {
    return;
  }
  draw(surface, piece, f.state, hit, x, y);
}
