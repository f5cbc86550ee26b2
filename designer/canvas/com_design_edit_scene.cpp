/*
 * Renders the overlay by fitting the canvas's current view into a matrix, clearing the handle hit
 * tests and, while no document is loaded, painting the start tiles through that matrix. ViewMatrix
 * and ViewTransform give callers the mapping of the last pass. A pass skipped for a suppressed
 * overlay leaves the picture, the hit tests and both mappings as they were.
 */
#include "designer/canvas/com_design_edit_scene.h"

#include "controls/widgets/qln_start_entries.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_design_view.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/text/zef_font.h"

TDesignEditScene::TDesignEditScene(TDrawControl* canvas)
    : mCanvas(canvas), mFont(std::make_unique<cFontWinTT>()), mCaptionFont(std::make_unique<cFontWinTT>()) {
  mFont->SetResolution(290, 290);
  mFont->SetFaceName("Arial");
  mFont->SetStyle(TEXT_BOLD);
  mFont->SetSizePt(20);
}

TDesignEditScene::~TDesignEditScene() = default;

void TDesignEditScene::Render(int32_t, int32_t) {
  if (Renderer()) Draw(*Renderer());
}

void TDesignEditScene::Draw(cRendererSurface& rs) {
  TDrawControl& canvas = *mCanvas;
  // A released drag keeps the last picture until the capture ends.
  if (canvas.OverlaySuppressed()) return;
  rs.ClearRGBA(0, 0, 0, 0);
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.SetFont(mFont.get());
  const rDesignView view = canvas.View();
  rRectD rect;
  mViewMatrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
  // Dropped before the early return, so a view too small to show does not leave the
  // transformations of an older pass behind.
  mViewTransform.reset();
  canvas.ClearHitTests();
  cStartEntries* tiles = canvas.StartTiles();
  if (!design_rect_shown(rect) || canvas.HasDocument()) {
    // Tiles not drawn cannot be hovered. The selected element's marks come with editing.
    if (tiles) start_tiles_fresh_hits(*tiles);
    if (!design_rect_shown(rect)) return;
  }
  rs.SetWorldMatrix(mViewMatrix, true);
  rs.SetPixelZoom(1);
  mViewTransform = rs.GetTransformations();
  // With a document the pass still comes this far, because the transformations must be published
  // for it too.
  if (canvas.HasDocument() || !tiles) return;
  start_tiles_paint(rs, *tiles, *mCaptionFont,
                    {.logo = canvas.LogoPaths(),
                     .rows = 3,
                     .icon_rows = 2,
                     .caption_points = 8,
                     .caption_lifted = true,
                     .links = true});
}
