#include "designer/canvas/com_design_scenes.h"

#include <algorithm>

#include "capture/settings/com_canvas_patterns.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_root.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "library/model/com_view_zoom.h"

namespace {

// Dark slate grey and black both read at well over 4.5:1 on the picture's pale blue band.
constexpr const char* cnWelcomeText = "~<ct=DarkSlateGray>Welcome to~> ~<b>Pictavon Tools Designer~>";
constexpr uint32_t cnInvisibleFill = 0x01FFFFFFu;  // white at alpha 1: only its shadow shows

}  // namespace

std::atomic<double> gCanvasRotation{0};

void TDesignCanvasScene::Render(int32_t width, int32_t height) {
  if (Renderer()) paint_canvas_pattern(*Renderer(), width, height, mPattern.load());
}

TDrawScene::TDrawScene(const cDocumentSlot* document) : mDocument(document), mFont(std::make_unique<cFontWinTT>()) {
  mFont->Select("Tahoma", TEXT_BOLD, 30);
  SetWaitLatest(true);
}

TDrawScene::~TDrawScene() { EndThread(); }

void TDrawScene::SetView(const rDesignView& view) {
  tScenePicture hold(this);
  mView = view;
}

rDesignView TDrawScene::View() {
  tScenePicture hold(this);
  return mView;
}

void TDrawScene::Render(int32_t, int32_t) {
  if (Renderer()) Draw(*Renderer(), View());
}

void TDrawScene::Draw(cRendererSurface& rs, const rDesignView& view) {
  rs.ClearRGBA(0, 0, 0, 0);
  // The thread's context keeps what the last pass left set (a tool's shadow): each pass
  // starts from the defaults, so the design's frame casts none.
  rs.ResetStyles();
  rs.SetFont(mFont.get());
  rRectD rect;
  const rAffineMatrix matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
  if (!design_rect_shown(rect)) return;
  rs.SetWorldMatrix(matrix, true);
  rs.SetPixelZoom(1);
  // This pass's own hold on the document: a swap meanwhile retires it, never frees it.
  std::shared_ptr<rSkinSingleRoot> root = mDocument ? mDocument->Current() : nullptr;
  if (!root) return DrawWelcome(rs, view);
  const uint8_t kind = root->list_id;
  if (kind != TOOL_TEXT && kind != TOOL_MAGNIFIER && kind != TOOL_TYPE) return;
  root->Lock();
  try {
    // Hits recorded: the canvas's click selection asks them. The tool's shadows at the zooms
    // at which the composer's canvas gives a placed tool its shadows.
    const bool shadows = placed_tool_shadows_at(double(view.zoom));
    const rToolDrawingLevels levels = shadows ? cnWithShadows : cnWithoutShadows;
    root->PrepareToolDrawing(&rs, mFont.get(), nullptr, nullptr, levels.level, levels.limit, false, 1);
    root->DrawBounds();
    root->Draw(false, false);
  } catch (...) {
    root->Unlock();
    throw;  // the scene records it and keeps what was drawn
  }
  root->Unlock();
}

void TDrawScene::DrawWelcome(cRendererSurface& rs, const rDesignView& view) {
  // The card keeps its height on a start page made taller for the tiles below it.
  const double w = view.design_width, h = std::min(view.design_height, cnDesignDefaultHeight);
  // A panel whose fill is invisible: only its shadow shows round the picture.
  if (view.zoom < 200) {
    rs.SetZoomShadow(12);
    rs.SetShadowBlur(12);
    rs.SetShadowEffect(SHADOW_BLUR);
    rs.SetShadowFromFill(1);
    rs.SetShadowColorRGBA(20, 20, 20, 255);
  }
  rs.NoPen();
  rs.SetFillColor(cnInvisibleFill);
  rs.RoundedRectangleR(nullptr, 11, 11, w - 11, h - 11, 15);
  rs.NoShadow();
  if (cBitmap* picture = mWelcome.load()) rs.DrawBitmapXYWH(picture, 0, 0, w, h, true, nullptr);
  mFont->Select("Arial", 0, 14);
  rs.SetFont(mFont.get());
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_TOP);
  rs.SetTextColor(0xFF000000u);
  // The greeting spans the panel's width whatever the font's metrics.
  cComplexText text;
  const double width = w - 40;
  if (text.OpenText(cnWelcomeText) && text.Format(&rs, mFont.get(), ALIGN_LEFT, ALIGN_BOTTOM, 7, true) &&
      text.Layout(width) && text.TextWidth() > 0) {
    const double scale = width / text.TextWidth();
    rs.Translate(-20, -5);
    rs.Scale(scale, scale);
    rs.Translate(20, 5);
    text.Render(&rs, DRAW_PLAIN, 20, 5, nullptr);
    rs.ResetTransformations(true);
  }
  mFont->Select("Tahoma", TEXT_BOLD, 30);
}
