/*
 * Paints the canvas pattern, then either the tool of the current mode or a hint, and last a black
 * frame. Each render clears the recorded placement and starts from reset styles and matrices. Text
 * kinds are laid out by a view before their box is known, while the others take their box from the
 * tool's skin root. That box is then mapped onto the surface by the world matrix, so the tool
 * draws in its own coordinates.
 */
#include "composer/canvas/com_tool_scene.h"

#include <QMouseEvent>

#include "capture/settings/com_canvas_patterns.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_capture_control.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

constexpr char cnToolHint[] =
    "~<ct=[47,95,196];b>No Annotation Tool is currently selected. Please, choose the Tool from Annotation "
    "Toolbar first.~>";

}  // namespace

TToolScene::TToolScene(TCaptureControl* canvas) : mCanvas(canvas), mFont(std::make_unique<cFontWinTT>()) {}

TToolScene::~TToolScene() = default;

void TToolScene::Render(int32_t width, int32_t height) { Draw(*Renderer(), width, height); }

void TToolScene::Draw(cRendererSurface& rs, int32_t width, int32_t height) {
  mPlaced = {};
  mBoxX = mBoxY = mBoxW = mBoxH = 0;
  paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CONFIGURED);
  rs.ResetStyles();
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  const int32_t mode = mCanvas->Mode();
  try {
    if (mode == CM_CALLOUT || mode == CM_TEXT || mode == CM_SHAPE || mode == CM_LINE || mode == CM_ELLIPSE ||
        mode == CM_RECTANGLE || mode == CM_MAGNIFIER)
      DrawTool(rs, width, height);
    else
      DrawHint(rs, width);
  } catch (...) {
    // What could not be laid out is left out; the pattern and the frame stay.
  }
  // The tool leaves its world matrix set, and an exception can end its drawing halfway, so
  // everything is reset before the frame is drawn in surface pixels.
  rs.ResetStyles();
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.SetPixelSnap(0.5, 0.5);
  rs.NoFill();
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(1);
  // The far corner is one less than the size: on a surface 200 wide the right edge lies at 199,
  // the last column.
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
  rs.PixelSnapOff();
}

bool TToolScene::DrawTool(cRendererSurface& rs, int32_t width, int32_t height) {
  const rCanvasToolRow* row = canvas_tool_row(mCanvas->Mode());
  rSkinSingleRoot* root = mCanvas->Tool(mCanvas->Mode());
  if (!row || !root) return false;
  // Records the tool's box and maps it to its place on the surface. The box is stored before the
  // mapping is tested, so after a failure mBoxW and mBoxH may be set while mPlaced.mapped is
  // false.
  auto place = [&](double x, double y, double w, double h) {
    mBoxX = x, mBoxY = y, mBoxW = w, mBoxH = h;
    mPlaced = tool_preview_place(w, h, width, height);
    if (!mPlaced.mapped) return false;
    rAffineMatrix m;
    matrix_identity(m);
    matrix_viewport(m, ASPECT_XMID_YMID, x, y, x + w, y + h, mPlaced.x1, mPlaced.y1, mPlaced.x2, mPlaced.y2);
    rs.ResetTransformations(true);
    rs.SetWorldMatrix(m, true);
    return true;
  };
  if (row->kind == TOOL_TEXT) {
    cViewCallout view(root);
    view.ResetPlacement();
    view.TakeOptions(mCanvas->ToolAttrs());
    if (!view.Layout(&rs, mFont.get(), -1)) return false;
    // The box is read only after Layout has succeeded. The margin is 10 on each side, so a layout
    // of 100 by 40 gives a box of 120 by 60.
    if (!place(view.Left() - 10, view.Top() - 10, view.Width() + 20, view.Height() + 20)) return false;
    rs.ResetStyles();
    view.Draw(&rs, mFont.get(), {});
    return true;
  }
  if (row->kind == TOOL_TYPE && row->subtype == TYPE_TOOL_TEXT) {
    cViewText view(root);
    view.ResetPlacement();
    view.TakeOptions(mCanvas->ToolAttrs());
    if (!view.Layout(&rs, mFont.get())) return false;
    if (!place(view.Left() - 10, view.Top() - 10, view.Width() + 20, view.Height() + 20)) return false;
    rs.ResetStyles();
    view.Draw(&rs, mFont.get(), {});
    return true;
  }
  rObjectArea area;
  rElementRoutines* box = root->ThumbnailBox();
  // area is filled only when a thumbnail box exists, and has_area carries that answer to
  // tool_preview_box.
  const bool has_area = box && box->ObjectArea(area);
  const rToolPreviewBox shown = tool_preview_box(root->Width(), root->Height(), has_area, area.x, area.y, area.dx, area.dy);
  if (shown.whole) {
    // The root's full size is fitted to the full surface without going through place. A root with
    // no width or height stops here, before a matrix is built from an empty box.
    mBoxX = mBoxY = 0, mBoxW = root->Width(), mBoxH = root->Height();
    mPlaced = {0, 0, double(width), double(height), mBoxW > 0 && mBoxH > 0};
    if (!mPlaced.mapped) return false;
    rAffineMatrix m;
    matrix_identity(m);
    matrix_viewport(m, ASPECT_XMID_YMID, 0, 0, mBoxW, mBoxH, 0, 0, width, height);
    rs.SetWorldMatrix(m, true);
  } else if (!place(shown.x, shown.y, shown.w, shown.h)) {
    return false;
  }
  rs.SetPixelZoom(1);
  root->PrepareToolDrawing(&rs, mFont.get(), nullptr, nullptr, 0, 0, false, 0);
  root->Draw(false, false);
  return true;
}

void TToolScene::DrawHint(cRendererSurface& rs, int32_t width) {
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  mFont->SetSizePt(14);
  rs.SetFont(mFont.get());
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextColor(0xFF000000u);
  constexpr double cnSpacing = 7;
  cComplexText hint;
  // Formatted as plain runs: the hint is ASCII, and the paragraph layout of this mark-up
  // answers no layout here.
  if (!hint.OpenText(cnToolHint) || !hint.Format(&rs, mFont.get(), ALIGN_CENTER, ALIGN_BOTTOM, cnSpacing, true) ||
      !hint.Layout(width - 40))
    return;
  rs.NoPen();
  rs.SetFillColor(0x96FFFFFFu);
  rs.RectangleXYWH(nullptr, 10, cnSpacing + 10, hint.Width() + 20, hint.Height() + 20);
  rs.RestorePen();
  hint.Render(&rs, DRAW_PLAIN, 20, 20, nullptr);
}

TToolControl::TToolControl(QWidget* owner, TToolScene* scene) : TQLNCustomControl(owner) { SetScene(scene); }

// Qt passes an ignored mouse event on to the parent widget.
void TToolControl::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }
