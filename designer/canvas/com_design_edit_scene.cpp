#include "designer/canvas/com_design_edit_scene.h"

#include "controls/widgets/qln_start_entries.h"
#include "designer/canvas/com_design_marks.h"
#include "designer/canvas/com_draw_control.h"
#include "designer/model/com_design_view.h"
#include "elements/files/com_skins_root.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/text/zef_font.h"

TDesignEditScene::TDesignEditScene(TDrawControl* canvas, rEditContext* context)
    : mCanvas(canvas),
      mContext(context),
      mMarks(std::make_unique<cDesignMarks>()),
      mFont(std::make_unique<cFontWinTT>()), mCaptionFont(std::make_unique<cFontWinTT>()) {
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
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.SetFont(mFont.get());
  const rDesignView view = canvas.View();
  rRectD rect;
  mViewMatrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
  const bool shown = design_rect_shown(rect);
  const std::shared_ptr<rSkinSingleRoot> document = canvas.Document();
  cStartEntries* tiles = canvas.StartTiles();
  // Tiles not drawn cannot be hovered.
  if (tiles && (!shown || document)) start_tiles_fresh_hits(*tiles);
  if (document && shown) {
    rs.SetWorldMatrix(mViewMatrix, true);
    rs.SetPixelZoom(1);
    std::unique_ptr<cTransformations> transform = rs.GetTransformations();
    rDesignHandleHits hits;
    for (int32_t code = 1; code <= cnHandleCount; ++code) hits.at[size_t(code)] = canvas.HitTest(code);
    // The pass clears the layer and the hit tests itself unless it finds the document busy;
    // then the last picture and hit tests stand until the next tick.
    const eMarksPass pass = mMarks->Pass(rs,
                                         {.root = document.get(),
                                          .context = mContext,
                                          .font = mFont.get(),
                                          .tool = canvas.Tool(),
                                          .zoom = canvas.Zoom(),
                                          .drag = canvas.Drag()},
                                         hits);
    if (pass == MARKS_BUSY) {
      canvas.RetryOverlay();
      return;
    }
    mViewTransform = std::move(transform);
    return;
  }
  rs.ClearRGBA(0, 0, 0, 0);
  mViewTransform.reset();
  canvas.ClearHitTests();
  mMarks->Forget();
  if (!shown) return;
  rs.SetWorldMatrix(mViewMatrix, true);
  rs.SetPixelZoom(1);
  mViewTransform = rs.GetTransformations();
  if (!tiles) return;
  start_tiles_paint(rs, *tiles, *mCaptionFont,
                    {.logo = canvas.LogoPaths(),
                     .rows = 3,
                     .icon_rows = 2,
                     .caption_points = 8,
                     .caption_lifted = true,
                     .links = true});
}
