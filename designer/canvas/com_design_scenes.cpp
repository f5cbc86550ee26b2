#include "designer/canvas/com_design_scenes.h"

#include "capture/settings/com_canvas_patterns.h"
#include "designer/model/com_document_slot.h"
#include "elements/files/com_skins_root.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"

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
  rs.SetFont(mFont.get());
  rRectD rect;
  const rAffineMatrix matrix = design_view_matrix(view, view.extent_width, view.extent_height, rect);
  if (!design_rect_shown(rect)) return;
  rs.SetWorldMatrix(matrix, true);
  rs.SetPixelZoom(1);
  // This pass's own hold on the document: a swap meanwhile retires it, never frees it.
  std::shared_ptr<rSkinSingleRoot> root = mDocument ? mDocument->Current() : nullptr;
  if (!root) return;
  const uint8_t kind = root->list_id;
  if (kind != TOOL_TEXT && kind != TOOL_MAGNIFIER && kind != TOOL_TYPE) return;
  root->Lock();
  try {
    root->PrepareToolDrawing(&rs, mFont.get(), nullptr, nullptr, 200, view.zoom, false, 0);
    root->DrawBounds();
    root->Draw(false, false);
  } catch (...) {
    root->Unlock();
    throw;  // the scene records it and keeps what was drawn
  }
  root->Unlock();
}
