/*
 * Draws the sample a tool's settings dialog shows. Each render asks the dialog again for its
 * record, so a changed setting appears with the next one, while the font and the magnifier slots
 * belong to the scene and are lent to the drawing routines.
 */
#include "tools/common/com_tool_preview_view.h"


#include "capture/settings/com_canvas_patterns.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "tools/common/com_figure_preview.h"
#include "tools/common/com_magnifier_preview.h"
#include "tools/common/com_tool_preview.h"

TViewScene::TViewScene(cToolPreviewSubject* dialog)
    : mFont(std::make_unique<cFontWinTT>()), mMagnifier(std::make_unique<rMagnifierSlots>()), mDialog(dialog) {
  // Only starting values: the annotation and text samples set face, style and size again from
  // their record.
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(12);
}

// Defined here, where cFontWinTT and rMagnifierSlots are complete; the header only declares them,
// and unique_ptr cannot delete an incomplete type.
TViewScene::~TViewScene() = default;

void TViewScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  if (!mDialog) {
    paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CHECKER);
    return;
  }
  // The first accessor to return a record wins, and later ones are not called.
  if (const rTAnnotAttr* annotation = mDialog->PreviewAnnotation())
    draw_annotation_preview(rs, *mFont, width, height, *annotation, CANVAS_PATTERN_CHECKER, mDialog->PreviewSample(),
                            mDialog->PreviewNumber());
  else if (const rTTextAttr* text = mDialog->PreviewText())
    draw_text_preview(rs, *mFont, width, height, *text, CANVAS_PATTERN_CHECKER, mDialog->PreviewSample(),
                      mDialog->PreviewNumber());
  else if (const rTMagnAttr* magnifier = mDialog->PreviewMagnifier())
    draw_magnifier_preview(rs, *mFont, width, height, *magnifier, CANVAS_PATTERN_CHECKER, mDialog->PreviewPicture(),
                           *mMagnifier);
  else if (const rTLineAttr* line = mDialog->PreviewLine())
    draw_line_preview(rs, *mFont, width, height, *line, CANVAS_PATTERN_CHECKER);
  else if (const rTShapeAttr* shape = mDialog->PreviewShape())
    draw_shape_preview(rs, *mFont, width, height, *shape, CANVAS_PATTERN_CHECKER);
  else
    paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CHECKER);
}

