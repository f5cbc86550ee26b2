/*
 * Paints the edit overlay: the ghost, frame and handles of the selected object or line, the
 * preview of a running drag, or the start tiles while the composition has no entries. Draw sets
 * the view matrix from the canvas's zoom, empties the hit regions and then picks one of these.
 * Handles are painted into their hit regions, so the mouse finds what the last render put there.
 * Coordinates are scene units, and sizes meant in screen pixels go through UserLength. The
 * selection and drag state belong to the canvas and are read here, while entries are read under
 * gCaptureLock.
 */
#include "composer/canvas/com_edit_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_main_startup.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_object_drawing.h"
#include "composer/scenes/com_placement.h"
#include "controls/widgets/qln_start_entries.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/vector/zef_svg_path.h"
#include "tools/common/com_arrow_head.h"
#include "tools/common/com_callout_tail.h"
#include "tools/common/com_object_shapes.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

constexpr uint32_t cnEditRed = 0xFFFF0000u;
// The complex text mode that paints the text outside links, as the drawing does.
constexpr uint8_t cnOutlineTextMode = 2;
constexpr uint32_t cnEditBlue = 0xFF0000FFu;
constexpr uint32_t cnEditWhite = 0xFFFFFFFFu;
constexpr uint32_t cnEditHitInk = 0x01FFFFFFu;  // white at alpha 1: recorded, not seen
// The frame lies G pixels outside the box; handle radii and half sides R, Q, V, D.
constexpr double cnFrameGap = 7, cnHandleR = 8, cnHandleQ = 6, cnHandleV = 4.5, cnHandleD = 3;
constexpr double cnCropReach = 20;

// Side handles, where a kind's proportions are free: a placed tool that keeps its
// proportions (a circle, a proportional shape, a lens allowing only proportional scaling)
// has none.
bool edit_has_sides(rCapEntry& s) {
  if (s.locked) return false;
  switch (s.kind) {
    case CAP_SHAPE: {
      if (s.puse || !s.tool_shape) return false;
      const rTShapeAttr& a = *s.tool_shape;
      return a.shp_kind == SHAPE_KIND_RECTANGLE || (a.shp_kind == SHAPE_KIND_ELLIPSE && !a.shp_circl);
    }
    // lock is another field than locked: here it takes the side handles from a lens that can
    // otherwise still be edited.
    case CAP_MAGN: return !s.lock;
    case CAP_TOOL_ELL: case CAP_TOOL_RECT: case CAP_TOOL_SHAPE: return !s.puse && !placed_tool_keeps_aspect(s);
    case CAP_TOOL_MAGNIF: return !s.lock && !placed_tool_keeps_aspect(s);
    default: return false;
  }
}

// Tells whether DrawSelected paints a ghost of the object under its frame. An image gets one only
// in a drag that has changed something and is not a crop drag; the range test needs the crop parts
// numbered in one run. A kind not named here passes, but shows nothing until DrawOutline has a
// case for it.
bool edit_gets_outline(const TCaptureControl& canvas, const rCapEntry& s) {
  switch (s.kind) {
    case CAP_IMAGE:
      return canvas.mDragging && canvas.mMoved && !(canvas.mDragPart >= HP_CROP_TOP && canvas.mDragPart <= HP_CROP_BR);
    case CAP_LINE: case CAP_TOOL_LINE: case CAP_NONE:
      return false;
    default:
      return true;
  }
}

// The cut-away margins of an image in scene units; 0 without a picture to measure them by.
struct rCropMargins {
  double l = 0, t = 0, r = 0, b = 0;
  bool any = false;
};
// Crop margins are kept in source pixels and scaled here to the shown size: 100 pixels cut from a
// source 400 wide that is shown 200 units wide give 100 * 200 / 400 = 50 units. A locked image
// reports no margins, so its crop area spans the whole box.
rCropMargins edit_crop_margins(const rCapEntry& s) {
  rCropMargins m;
  if (s.kind != CAP_IMAGE || s.locked || !s.img_source) return m;
  const double W = s.img_source->Width(), H = s.img_source->Height();
  if (!(W > 0) || !(H > 0)) return m;
  m.l = s.crop_l * s.dims_dx / W, m.r = s.crop_r * s.dims_dx / W;
  m.t = s.crop_t * s.dims_dy / H, m.b = s.crop_b * s.dims_dy / H;
  m.any = s.crop_l > 0 || s.crop_t > 0 || s.crop_r > 0 || s.crop_b > 0;
  return m;
}

void edit_line(cRendererSurface& rs, cBase* hit, double x1, double y1, double x2, double y2) {
  rs.Line(hit, x1, y1, x2, y2);
}

// The text block (unless number only) and the badge of a callout or text box in the outline
// style, where the drawing puts them: texts red; the badge's shape with its border's width
// when it has a border, else without pen.
template <class R>
void outline_texts(cRendererSurface& rs, cFont* font, rCapEntry& e, const R& a) {
  if (!a.txt_jnumb && e.text_layout && e.text_layout->HasLayout() &&
      capture_select_face(rs, font, e, a.txt_fface, a.txt_fattr, a.txt_fsize)) {
    rs.RestoreFill();
    rs.RestorePen();
    rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
    rs.SetTextColor(cnEditRed);
    // The face was selected in the condition above, so the descent that places the block is that
    // of the font the text is painted with.
    const rTextOrigin at = capture_text_block_origin(e, a, font->Descent());
    e.text_layout->Render(&rs, cnOutlineTextMode, at.x, at.y, nullptr);
  }
  const rTNumbering& n = a.numbering;
  // Without a usable face the whole badge is left out, its shape as well as its number.
  if (!n.num_using || !capture_select_face(rs, font, e, n.txt_fface, n.txt_fattr, n.txt_fsize)) return;
  if (n.num_shuse) {
    rs.RestorePen();
    if (n.shape.shp_usebo)
      rs.SetLineWidth(n.shape.shp_borsz);
    else
      rs.NoPen();
    rs.RestoreFill();
    capture_draw_shape(rs, n.shape, e.num_x, e.num_y, e.num_dx, e.num_dy, SHAPE_RADIUS_LARGER, nullptr);
  }
  if (!e.num_layout || !e.num_layout->HasLayout()) return;
  capture_select_face(rs, font, e, n.txt_fface, n.txt_fattr, n.txt_fsize);
  rs.RestoreFill();
  rs.RestorePen();
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextColor(cnEditRed);
  const rTextOrigin at = capture_badge_origin(e, n);
  e.num_layout->Render(&rs, cnOutlineTextMode, at.x, at.y, nullptr);
}

// A magnifier's inner outline, solid: its lens outline shrunk by its zoom about the centre,
// the part of the picture it enlarges; built once and kept by the view.
void draw_inner_outline(cRendererSurface& rs, cViewMagnifier& lens) {
  // When the path cannot be built nothing is drawn, and the next call tries again.
  if (lens.mSourcePath || lens.BuildSourcePath()) rs.DrawPathAt(lens.mSourcePath.get(), nullptr, 0, 0);
}

}  // namespace

// One font serves the whole overlay. DrawZoomControls and DrawStartScreen change it and put back
// the style 1 and height 20 set here, so a change of these values has to be made there too.
TEditScene::TEditScene(TCaptureControl* canvas) : mCanvas(canvas), mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetResolution(290, 290);
  mFont->SetFaceName("Arial");
  mFont->SetStyle(1);
  mFont->SetHeight(20);
  matrix_identity(mViewMatrix);
  SetKeepDrawnBox(true);
}

TEditScene::~TEditScene() = default;

// While a drag is ending, the && skips ClearDrawn too. Draw then returns at once, so the picture
// of the drag stays as it is instead of being wiped with nothing put in its place.
void TEditScene::Render(int32_t width, int32_t height) {
  // The overlay draws little on a large picture: clearing what the last render drew clears
  // it all.
  Draw(*Renderer(), width, height, !mCanvas->mEndingDrag && ClearDrawn());
}

// Paints the overlay for a layer of the given size. cleared says that the caller has already
// removed the last picture; otherwise the whole surface is cleared here. Only the fitted view
// depends on width and height, the 1:1 view takes its place from the canvas.
void TEditScene::Draw(cRendererSurface& rs, int32_t width, int32_t height, bool cleared) {
  TCaptureControl& canvas = *mCanvas;
  if (canvas.mEndingDrag) return;
  if (!cleared) rs.ClearRGBA(0, 0, 0, 0);
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.SetFont(mFont.get());
  const rViewPlace place = canvas.ActualSize() ? canvas.ActualSizeTransform() : canvas.FitTransform(width, height);
  mViewMatrix = canvas_view_matrix(place, canvas.SceneWidth(), canvas.SceneHeight());
  // Both are dropped before the early return below, so that no transformation of an earlier zoom
  // or selection is left when nothing is drawn.
  mViewTransform.reset();
  mObjectTransform.reset();
  // A handle that is not painted this time must not stay grabbable at its old place, so the
  // regions are emptied first and filled again by the drawing.
  for (int32_t part = cnFirstRegionPart; part <= cnLastRegionPart; ++part) {
    if (part >= HP_SCENE_TOP && part <= HP_SCENE_BOTTOM) continue;  // the composition scene's
    canvas.HitRegion(part)->Clear();
  }
  // A view 10 or less wide or high is too small to edit in: nothing is drawn and the regions stay
  // empty.
  if (!(place.x2 - place.x1 > 10) || !(place.y2 - place.y1 > 10)) {
    // Tiles not shown cannot be hovered either.
    if (gStartEntries)
      for (rStartTile* tile = gStartEntries->FirstTile(); tile; tile = tile->next)
        if (tile->hitTest) tile->hitTest->Clear();
    return;
  }
  rs.SetWorldMatrix(mViewMatrix, true);
  rs.SetPixelZoom(1);
  // Taken while just the view matrix is in force, before an object's own placement is added.
  mViewTransform = rs.GetTransformations();
  // A drag counts as busy even in an empty composition, so that drawing the very first object
  // shows its preview and not the start tiles. The list is looked at without a drag only, under a
  // lock of its own that is released before the drawing takes it again.
  bool busy = canvas.mDragging;
  if (gCapture && !busy) {
    std::lock_guard hold(gCaptureLock);
    busy = gCapture->FirstEntry() != nullptr;
  }
  if (busy && gCapture) {
    std::lock_guard hold(gCaptureLock);
    try {
      // A selected body goes before a selected pointer, and the preview of a new object shows only
      // when neither is selected. With entries but no selection and no drag the overlay stays
      // empty.
      if (rCapEntry* s = canvas.Selected())
        DrawSelected(rs, *s);
      else if (rCapEntry* l = canvas.SelectedPointer())
        DrawSelectedLine(rs, *l);
      else if (canvas.mDragging)
        DrawPreview(rs);
    } catch (...) {
      // A failed render ends quietly; what it drew stays.
    }
    // Reached after an exception as well, so a drawing that broke off halfway does not leave its
    // alpha or placement on the surface.
    rs.SetAlpha(255);
    rs.ResetTransformations(true);
    return;
  }
  DrawStartScreen(rs);
}

// ---- the selected object ----

void TEditScene::DrawSelected(cRendererSurface& rs, rCapEntry& s) {
  // An entry without a drawable geometry has no frame: nothing may divide by its size.
  if (!capture_entry_placeable(s)) return;
  // This placement is made just to take a copy of it: the object's rotation and size without its
  // perspective. DrawOutline uses the copy to find where the centre of a callout's body shows.
  capture_place_affine(rs, s);
  mObjectTransform = rs.GetTransformations();
  rs.ResetTransformations(true);
  bool placed = false;
  if (edit_gets_outline(*mCanvas, s)) {
    const bool perspective = s.puse;
    capture_place_perspective(rs, s);
    capture_place_affine(rs, s);
    rs.SetAlpha(100);
    DrawOutline(rs, s);
    rs.SetAlpha(255);
    // The perspective editor adds the corner offsets itself, so it needs the object placed without
    // perspective, or the offsets would count twice. In the other cases the frame goes on with the
    // placement the outline was drawn in.
    if (s.pset && perspective)
      rs.ResetTransformations(true);
    else
      placed = true;
  }
  // Comes here without an outline, or when the outline's perspective was taken off for the editor.
  // The perspective is placed before the affine part, in the same order as for the outline.
  if (!placed) {
    if (s.puse && !s.pset) capture_place_perspective(rs, s);
    capture_place_affine(rs, s);
  }
  if (s.pset)
    DrawPerspectiveEditor(rs, s);
  else
    DrawFrame(rs, s);
}

// Paints the frame and handles in the object's own placement, so they turn with it. The corners
// x0, y0, x1, y1 come from cbox, which is relative to the object's position. The order matters for
// the styles: each block sets the pen and fill the next one builds on.
void TEditScene::DrawFrame(cRendererSurface& rs, rCapEntry& s) {
  TCaptureControl& canvas = *mCanvas;
  // Turns screen pixels into scene units at the current zoom, so the handles keep their size on
  // the screen: at 200 percent the 7 pixel gap of the frame is 3.5 units.
  auto px = [&](double n) { return rs.UserLength(n); };
  const double x = s.offs_x, y = s.offs_y, w = s.dims_dx, h = s.dims_dy;
  const double x0 = x + s.cbox_l, y0 = y + s.cbox_t, x1 = x + s.cbox_r, y1 = y + s.cbox_b;
  const double G = px(cnFrameGap);
  rs.ResetStyles();

  if (s.kind == CAP_IMAGE) {
    const rCropMargins m = edit_crop_margins(s);
    // The rectangle left after cropping. Without margins it is the box itself, so uncut edges can
    // be grabbed along the box.
    const double cl = x0 + m.l, cr = x1 - m.r, ct = y0 + m.t, cb = y1 - m.b;
    if (canvas.CanCrop()) {
      rs.NoPen();
      rs.SetFillColor(cnEditHitInk);
      rs.Rectangle(canvas.HitRegion(HP_CROP_AREA), cl, ct, cr, cb);
      rs.RestorePen();
    }
    if (!s.locked) {
      // The crop lines run 20 pixels past the box at both ends. The frame lies only 7 pixels out,
      // so the ends stick out beyond it and can be seen and grabbed there.
      const double E = px(cnCropReach);
      rs.NoFill();
      rs.SetLineColor(cnEditHitInk);
      // The unseen lines that take the mouse are 2.5 pixels wide, the dashed ones drawn over them
      // later only 1.5, so a near miss still grabs the edge.
      rs.SetLineWidth(px(2.5));
      edit_line(rs, canvas.HitRegion(HP_CROP_TOP), x0 - E, ct, x1 + E, ct);
      edit_line(rs, canvas.HitRegion(HP_CROP_LEFT), cl, y0 - E, cl, y1 + E);
      edit_line(rs, canvas.HitRegion(HP_CROP_RIGHT), cr, y0 - E, cr, y1 + E);
      edit_line(rs, canvas.HitRegion(HP_CROP_BOTTOM), x0 - E, cb, x1 + E, cb);
      rs.NoPen();
      rs.RestoreFill();
      rs.SetFillColor(cnEditHitInk);
      // The corner grips are squares of 20 pixels lying inside the crop rectangle, where the two
      // edges meet.
      rs.Rectangle(canvas.HitRegion(HP_CROP_TL), cl, ct, cl + E, ct + E);
      rs.Rectangle(canvas.HitRegion(HP_CROP_TR), cr - E, ct, cr, ct + E);
      rs.Rectangle(canvas.HitRegion(HP_CROP_BL), cl, cb - E, cl + E, cb);
      rs.Rectangle(canvas.HitRegion(HP_CROP_BR), cr - E, cb - E, cr, cb);
      if (m.any) {
        // The cut-away band: the box less the crop rectangle.
        cPath band;
        band.MoveTo(x0, y0), band.LineTo(x1, y0), band.LineTo(x1, y1), band.LineTo(x0, y1), band.ClosePolygon();
        band.MoveTo(cl, ct), band.LineTo(cr, ct), band.LineTo(cr, cb), band.LineTo(cl, cb), band.ClosePolygon();
        const bool even_odd = rs.IsEvenOdd();
        rs.SetFillColor(0x50FF0000u);
        // With the even-odd rule a point in the cut-away band lies in one polygon and is filled, a
        // point in the crop rectangle lies in two and stays clear. Both polygons run the same way
        // round, so the nonzero rule would fill the crop rectangle too.
        rs.SetFillRule(FILL_EVENODD);
        rs.DrawPathAt(&band, nullptr, 0, 0);
        rs.SetFillRule(even_odd ? FILL_EVENODD : FILL_NONZERO);
      }
      rs.RestorePen();
      rs.NoFill();
      rs.SetLineWidth(px(1.5));
      rs.AddDash(px(5), px(5));
      // Red marks an edge that is cut, blue one still at its full extent. The visible lines pass
      // no region, since the wider ones above have recorded it.
      rs.SetLineColor(s.crop_l != 0 ? cnEditRed : cnEditBlue);
      edit_line(rs, nullptr, cl, y0 - E, cl, y1 + E);
      rs.SetLineColor(s.crop_b != 0 ? cnEditRed : cnEditBlue);
      edit_line(rs, nullptr, x0 - E, cb, x1 + E, cb);
      rs.SetLineColor(s.crop_r != 0 ? cnEditRed : cnEditBlue);
      edit_line(rs, nullptr, cr, y0 - E, cr, y1 + E);
      rs.SetLineColor(s.crop_t != 0 ? cnEditRed : cnEditBlue);
      edit_line(rs, nullptr, x0 - E, ct, x1 + E, ct);
      rs.ClearDashes(true);
    }
  }

  // The frame, for every kind, locked or not.
  rs.RestorePen();
  rs.NoFill();
  rs.SetLineColor(cnEditRed);
  rs.SetLineWidth(px(1.5));
  rs.AddDash(px(5), px(5));
  // The frame itself takes no region: only the handles on it can be grabbed.
  rs.Rectangle(nullptr, x0 - G, y0 - G, x1 + G, y1 + G);
  rs.ClearDashes(true);

  rs.SetLineWidth(px(1));
  rs.RestoreFill();
  rs.SetFillColor(cnEditWhite);
  const double R = px(cnHandleR), Q = px(cnHandleQ), V = px(cnHandleV), D = px(cnHandleD);
  // The corners carry rotate at the top left, delete at the top right, resize at the bottom right
  // and the menu at the bottom left. A locked object loses the first three and keeps the menu.
  const bool rotatable = kind_is_transformable(s.kind);
  if (!s.locked && rotatable) {
    rs.Circle(canvas.HitRegion(HP_ROTATE), x0 - G, y0 - G, R);
    rs.SetFillColor(cnEditRed);
    rs.Circle(nullptr, x0 - G, y0 - G, D);
    rs.SetFillColor(cnEditWhite);
  }
  if (!s.locked) {
    const double cx = x1 + G, cy = y0 - G;
    rs.Circle(canvas.HitRegion(HP_DELETE), cx, cy, R);
    edit_line(rs, nullptr, cx - D, cy - D, cx + D, cy + D);
    edit_line(rs, nullptr, cx + D, cy - D, cx - D, cy + D);
  }
  // A placed lens can be resized by a test of its own, whatever kind_is_transformable says of it,
  // unless its lock is set.
  if (!s.locked && (rotatable || (s.kind == CAP_TOOL_MAGNIF && !s.lock)))
    rs.Rectangle(canvas.HitRegion(HP_RESIZE), x1 + G - Q, y1 + G - Q, x1 + G + Q, y1 + G + Q);
  {
    const double mx = x0 - G, my = y1 + G;
    rs.Rectangle(canvas.HitRegion(HP_MENU), mx - Q, my - Q, mx + Q, my + 2 * Q);
    // Five strokes at -3, 0, 3, 6 and 9 pixels from the corner. The box above runs from 6 pixels
    // over the corner to 12 below it to hold them.
    for (double d : {-D, 0.0, D, Q, 3 * D}) edit_line(rs, nullptr, mx - V, my + d, mx + V, my + d);
  }
  if (s.kind == CAP_MAGN || (s.kind == CAP_TOOL_MAGNIF && s.tool_view)) DrawZoomControls(rs, s);
  if (edit_has_sides(s)) {
    rs.SetFillColor(0x96FFFFFFu);
    rs.SetLineColor(cnEditRed);
    rs.SetLineWidth(px(1));
    // The side handles are centred 7 + 2 * 4.5 = 16 pixels outside the box, clear of the dashed
    // frame at 7. With a radius of 4.5 their inner rim ends at 11.5.
    rs.Circle(canvas.HitRegion(HP_SIDE_TOP), x + w / 2, y - G - 2 * V, V);
    rs.Circle(canvas.HitRegion(HP_SIDE_LEFT), x - G - 2 * V, y + h / 2, V);
    rs.Circle(canvas.HitRegion(HP_SIDE_RIGHT), x + s.cbox_r + G + 2 * V, y + h / 2, V);
    rs.Circle(canvas.HitRegion(HP_SIDE_BOTTOM), x + w / 2, y + s.cbox_b + G + 2 * V, V);
  }
}

// Shows a lens's zoom factor between a minus and a plus button, 7 + 6 * 4.5 = 34 pixels above the
// object's top edge. The limit of 1.99 for 14 pixels is reached at a scale of 14 / 1.99, about
// 7.04.
void TEditScene::DrawZoomControls(cRendererSurface& rs, rCapEntry& s) {
  // Past about 700 % the buttons would cover the lens: none.
  if (!(rs.UserLength(14) > 1.99)) return;
  TCaptureControl& canvas = *mCanvas;
  auto px = [&](double n) { return rs.UserLength(n); };
  const double G = px(cnFrameGap), V = px(cnHandleV), R = px(cnHandleR);
  const double cx = s.offs_x + s.dims_dx / 2, cy = s.offs_y - G - 6 * V;
  rs.SetFillColor(cnEditWhite);
  const double bw = px(45), bh = px(20);
  // The label's box is recorded in HP_PERSP_AREA, the region the perspective editor uses for its
  // interior. One render draws either the frame or that editor, so the two uses do not meet; code
  // that asks this region must tell them apart by the selected object.
  rs.Rectangle(canvas.HitRegion(HP_PERSP_AREA), cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2);
  double factor = 1;
  if (s.kind == CAP_MAGN && s.tool_magn)
    factor = s.tool_magn->mag_factr;
  else if (auto* lens = dynamic_cast<cViewMagnifier*>(s.tool_view.get()))
    factor = lens->Zoom();
  char text[48];
  // A factor that is infinite or not a number is shown as 0.00x. Without attributes or a lens view
  // the factor stays 1 and shows as 1.00x.
  std::snprintf(text, sizeof text, "%.2fx", std::isfinite(factor) ? factor : 0.0);
  rs.SetFont(mFont.get());
  mFont->SetFaceName("Arial");
  mFont->SetStyle(0);
  // The height is set in scene units for each render, so the text stays 14 pixels high at any zoom
  // that shows it.
  mFont->SetHeight(px(14));
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  rs.SetTextColor(cnEditRed);
  rs.DrawText(text, nullptr, cx, cy);
  // Each button's centre lies 22.5 + 14 = 36.5 pixels from the middle. Less its radius of 8, that
  // leaves 6 pixels between the button and the label's box.
  const double out_x = cx - px(22.5) - 2 * G, in_x = cx + px(22.5) + 2 * G;
  rs.Circle(canvas.HitRegion(HP_ZOOM_OUT), out_x, cy, R);
  edit_line(rs, nullptr, out_x - V, cy, out_x + V, cy);
  rs.Circle(canvas.HitRegion(HP_ZOOM_IN), in_x, cy, R);
  edit_line(rs, nullptr, in_x - V, cy, in_x + V, cy);
  edit_line(rs, nullptr, in_x, cy - V, in_x, cy + V);
  mFont->SetStyle(1);
  mFont->SetHeight(20);
}

void TEditScene::DrawPerspectiveEditor(cRendererSurface& rs, rCapEntry& s) {
  TCaptureControl& canvas = *mCanvas;
  auto px = [&](double n) { return rs.UserLength(n); };
  const double x = s.offs_x, y = s.offs_y, w = s.dims_dx, h = s.dims_dy;
  // The corners run top left, bottom left, bottom right, top right, each the corner of the plain
  // box plus its offset. For a box from 0 to 100 with p3x at -10, the third corner lies at x = 90.
  // The edges and the table of corner parts below count on this order.
  const double c[4][2] = {{x + s.p1x, y + s.p1y}, {x + s.p2x, y + h + s.p2y}, {x + w + s.p3x, y + h + s.p3y},
                          {x + w + s.p4x, y + s.p4y}};
  // Only the interior is grabbable on a locked object.
  auto region = [&](int32_t part) { return s.locked ? nullptr : canvas.HitRegion(part); };
  const int32_t drag = canvas.mDragPart;
  // True while a corner, an edge or the interior is dragged; the range test needs these parts
  // numbered in one run from HP_PERSP_C1 to HP_PERSP_AREA.
  const bool moving = drag >= HP_PERSP_C1 && drag <= HP_PERSP_AREA;
  cGradientLinearX normal(0, 100), active(0, 100);
  for (cGradientLinearX* g : {&normal, &active}) g->SetFitTo(true), g->SetTieTo(true), g->Rotate(45);
  normal.AddStopARGB(0, 0xFFFAFAFAu), normal.AddStopARGB(1, 0xFFDCDCDCu);
  // A lit corner ends in green while it is being dragged and in red while it is merely hovered.
  active.AddStopARGB(0, cnEditWhite), active.AddStopARGB(1, moving ? 0xFF008000u : cnEditRed);
  rs.ResetStyles();
  rs.NoPen();
  rs.SetFillColor(cnEditHitInk);
  {
    const double quad[8] = {c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1]};
    rs.Polygon(quad, 4, canvas.HitRegion(HP_PERSP_AREA));
  }
  rs.RestorePen();
  {
    cGradientLinearX edge(0, 100);
    edge.SetFitTo(true), edge.SetTieTo(true);
    edge.AddStopARGB(0, cnEditWhite), edge.AddStopARGB(0.5, 0xFF000000u), edge.AddStopARGB(1, cnEditWhite);
    rs.SetPenGradient(&edge);
    rs.SetLineWidth(px(4.5));
    rs.NoFill();
    edit_line(rs, region(HP_PERSP_BOTTOM), c[1][0], c[1][1], c[2][0], c[2][1]);
    edit_line(rs, region(HP_PERSP_TOP), c[3][0], c[3][1], c[0][0], c[0][1]);
    edge.Rotate(90);
    rs.SetPenGradient(&edge);
    edit_line(rs, region(HP_PERSP_LEFT), c[0][0], c[0][1], c[1][0], c[1][1]);
    edit_line(rs, region(HP_PERSP_RIGHT), c[2][0], c[2][1], c[3][0], c[3][1]);
    // The gradient lives only in this block, so the pen gives it up before the block ends.
    rs.ResetPenGradient();
  }
  rs.RestoreFill();
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(px(1));
  // For each corner its own part and the two edges that meet there. A corner lights up with any of
  // the three, since dragging an edge carries both its ends: the left edge lights the first and
  // second corner.
  static constexpr int32_t cnCornerParts[4][3] = {{HP_PERSP_C1, HP_PERSP_LEFT, HP_PERSP_TOP},
                                                  {HP_PERSP_C2, HP_PERSP_LEFT, HP_PERSP_BOTTOM},
                                                  {HP_PERSP_C3, HP_PERSP_BOTTOM, HP_PERSP_RIGHT},
                                                  {HP_PERSP_C4, HP_PERSP_RIGHT, HP_PERSP_TOP}};
  // During a drag the dragged part decides what is lit, even if the pointer has come over another
  // one.
  const int32_t shown = moving ? drag : canvas.HoverPart();
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t* parts = cnCornerParts[i];
    const bool lit = !s.locked && (shown == parts[0] || shown == parts[1] || shown == parts[2] || shown == HP_PERSP_AREA);
    rs.SetFillGradient(lit ? &active : &normal);
    rs.Circle(region(parts[0]), c[i][0], c[i][1], px(7));
  }
  rs.ResetFillGradient();
}

// ---- the selected line or pointer ----

void TEditScene::DrawSelectedLine(cRendererSurface& rs, rCapEntry& l) {
  TCaptureControl& canvas = *mCanvas;
  auto px = [&](double n) { return rs.UserLength(n); };
  rs.ResetStyles();
  rs.SetAlpha(100);
  rs.RestorePen();
  rs.SetLineColor(cnEditRed);
  rs.SetFillColor(0x50FF0000u);
  // The ghost covers lines and annotations; a placed callout has none here, just the guide and
  // handle below.
  DrawPointerOutline(rs, l);
  rs.ResetTransformations(true);
  rs.SetAlpha(255);
  // The guide takes the pen's colour with red, green and blue inverted and the alpha kept, so it
  // stands out from the line it lies on: a pen of 0xFF0000FF gives 0xFFFFFF00.
  uint32_t guide = 0xC8FF0000u;
  if (l.kind == CAP_ANNOT && l.tool_annot)
    guide = l.tool_annot->pen_color ^ 0x00FFFFFFu;
  else if (l.kind == CAP_LINE && l.tool_line)
    guide = l.tool_line->pen_color ^ 0x00FFFFFFu;
  rs.SetLineColor(guide);
  rs.SetLineWidth(px(1.5));
  rs.AddDash(px(5), px(5));
  rs.NoFill();
  double pxe = l.lnto_x, pye = l.lnto_y;
  // An annotation's pointer leaves its body at a point shifted by cll_toshx and cll_toshy. The
  // guide, the end handle and the tail start from this shifted point, as the ghost does.
  if (l.kind == CAP_ANNOT && l.tool_annot) pxe += l.tool_annot->cll_toshx, pye += l.tool_annot->cll_toshy;
  const double ax = l.lnfr_x, ay = l.lnfr_y;
  edit_line(rs, nullptr, pxe, pye, ax, ay);
  const bool wedge = l.kind == CAP_ANNOT && l.tool_annot && l.tool_annot->cll_kind == CALLOUT_TALK;
  rCalloutTail tail;
  double ncx = 0, ncy = 0;
  if (wedge) {
    const rTAnnotAttr& a = *l.tool_annot;
    tail = callout_tail(pxe, pye, ax, ay, a.cll_lwide, a.cll_rwide, a.cll_curve);
    edit_line(rs, nullptr, tail.lx, tail.ly, tail.rx, tail.ry);
    // The curve point: the middle of A P moved by -curve at right angles to it.
    const double dx = pxe - ax, dy = pye - ay, len = std::hypot(dx, dy);
    ncx = (ax + pxe) / 2, ncy = (ay + pye) / 2;
    // With A at 0, 0, P at 100, 0 and a curve of 20 the middle 50, 0 becomes 50, -20, so a
    // positive curve bends upwards there. When both ends coincide there is no direction to bend in
    // and the point stays in the middle.
    if (len > 0 && std::isfinite(a.cll_curve)) ncx += a.cll_curve * dy / len, ncy -= a.cll_curve * dx / len;
    edit_line(rs, nullptr, (ax + pxe) / 2, (ay + pye) / 2, ncx, ncy);
  }
  rs.ClearDashes(true);
  rs.SetLineWidth(px(1));
  rs.RestoreFill();
  rs.SetFillColor(0x32FFFFFFu);
  const double H = px(4);
  if (!l.locked) rs.Rectangle(canvas.HitRegion(HP_LINE_START), ax - H, ay - H, ax + H, ay + H);
  // A placed callout gets the start handle alone: its other end follows from where its body lies,
  // as DrawPlacedOutline places it.
  if (!l.locked && l.kind != CAP_TOOL_CALLOUT)
    rs.Rectangle(canvas.HitRegion(HP_LINE_END), pxe - H, pye - H, pxe + H, pye + H);
  if (wedge) {
    rs.Circle(canvas.HitRegion(HP_CALLOUT_LEFT), tail.lx, tail.ly, H);
    rs.Circle(canvas.HitRegion(HP_CALLOUT_RIGHT), tail.rx, tail.ry, H);
    rs.Circle(canvas.HitRegion(HP_CALLOUT_CURVE), ncx, ncy, H);
  }
}

// ---- outlines ----

void TEditScene::DrawOutline(cRendererSurface& rs, rCapEntry& s) {
  auto px = [&](double n) { return rs.UserLength(n); };
  const double x = s.offs_x, y = s.offs_y, w = s.dims_dx, h = s.dims_dy;
  rs.ResetStyles();
  // The reset puts the master alpha back to opaque; an outline is a see-through ghost of its
  // object over what lies under it.
  rs.SetAlpha(100);
  switch (s.kind) {
    case CAP_IMAGE:
      // The display picture is used when it covers the object plus 2 pixels on each side, which
      // are skipped: an object of 100 by 50 needs one of at least 104 by 54. A smaller one, as
      // while the object is being enlarged, gives way to the source picture scaled to the box.
      if (s.img_display && s.img_display->Width() >= 4 + int32_t(w) && s.img_display->Height() >= 4 + int32_t(h))
        rs.DrawBitmapPart(s.img_display.get(), 2, 2, int32_t(w), int32_t(h), x, y, w, h, true, nullptr);
      else if (s.img_source)
        rs.DrawBitmapXYWH(s.img_source.get(), x, y, w, h, false, nullptr);
      break;
    case CAP_SHAPE:
      if (!s.tool_shape || !(w > 0) || !(h > 0)) break;
      if (s.tool_shape->shp_usebo) {
        rs.SetLineWidth(s.tool_shape->shp_borsz);
        rs.SetLineColor(cnEditRed);
      } else {
        rs.NoPen();
      }
      rs.SetFillColor(0x50FF0000u);
      capture_draw_shape(rs, *s.tool_shape, x, y, w, h, SHAPE_RADIUS_HALF_WIDTH, nullptr);
      break;
    case CAP_ANNOT:
    case CAP_TEXT: {
      rs.SetLineColor(cnEditRed);
      rs.SetFillColor(0x50FF0000u);
      if (s.kind == CAP_ANNOT && s.tool_annot) {
        rs.SetLineWidth(s.tool_annot->pen_width);
        // The pointer's tip is a scene point and does not turn with the body, so the object's
        // placement is put aside here and taken up again for the body.
        auto object = rs.GetTransformations();
        rs.ResetTransformations(true);
        // The pointer in plain scene coordinates from the box centre as placed.
        double bx = x + w / 2, by = y + h / 2;
        if (mObjectTransform) {
          // The box centre goes through the object's placement to the surface and back through the
          // view alone into scene units. For an object that is not rotated it comes back
          // unchanged; for a rotated one the tail starts where the centre really shows.
          rs.SetTransformations(mObjectTransform.get(), true);
          rs.TransformPoint(bx, by, false);
          rs.WorldInverseTransformPoint(bx, by);
          rs.ResetTransformations(true);
          rs.SetWorldMatrix(mViewMatrix, true);
        }
        const rTAnnotAttr& a = *s.tool_annot;
        bx += a.cll_toshx, by += a.cll_toshy;
        const rCalloutTail tail = callout_tail(bx, by, s.lnfr_x, s.lnfr_y, a.cll_lwide, a.cll_rwide, a.cll_curve);
        if (a.cll_kind == CALLOUT_ARROW) {
          double tx = s.lnfr_x, ty = s.lnfr_y;
          if (a.pen_frarr) arrow_head_place(rs, tx, ty, bx, by, a.pen_arrsz, true);
          edit_line(rs, nullptr, bx, by, tx, ty);
          rs.ResetLineEnds();
        }
        // For a talk callout exactly one of the two tail calls runs: without cll_lcomb here in
        // scene coordinates, with it below, after the object's placement has been put back.
        if (a.cll_kind == CALLOUT_TALK && !a.cll_lcomb) draw_callout_tail(rs, tail, nullptr);
        rs.SetTransformations(object.get(), true);
        if (a.cll_kind == CALLOUT_TALK && a.cll_lcomb) draw_callout_tail(rs, tail, nullptr);
        if (!a.txt_jnumb) {
          if (a.shp_usebo) rs.SetLineWidth(a.shp_borsz); else rs.NoPen();
          capture_draw_shape(rs, a, x, y, w, h, SHAPE_RADIUS_BY_SMALL, nullptr);
        }
        outline_texts(rs, mFont.get(), s, a);
      } else if (s.kind == CAP_TEXT && s.tool_text) {
        const rTTextAttr& a = *s.tool_text;
        if (!a.txt_jnumb) {
          if (a.shp_usebo) rs.SetLineWidth(a.shp_borsz); else rs.NoPen();
          // The shape shows whether or not the box draws it.
          capture_draw_shape(rs, a, x, y, w, h, SHAPE_RADIUS_BY_SMALL, nullptr);
        }
        outline_texts(rs, mFont.get(), s, a);
      }
      break;
    }
    case CAP_MAGN: {
      rs.NoFill();
      rs.SetLineColor(cnEditRed);
      rs.SetLineWidth(px(0.9));
      // Without attributes the shape counts as LENS_CIRC, so the rounded rectangle, which reads
      // tool_magn, is reached only when they exist.
      const uint8_t shape = s.tool_magn ? s.tool_magn->mag_shape : uint8_t(LENS_CIRC);
      if (shape == LENS_RECT)
        rs.Rectangle(nullptr, x, y, x + w, y + h);
      else if (shape == LENS_RRECT)
        rs.RoundedRectangleR(nullptr, x, y, x + w, y + h, s.tool_magn->mag_round);
      else
        rs.Ellipse(nullptr, x + w / 2, y + h / 2, w / 2, h / 2);
      break;
    }
    case CAP_TOOL_ELL:
    case CAP_TOOL_RECT:
      // The placed tools get a ghost only once a drag has changed something; at rest the frame
      // alone is drawn over them. The ghost leaves out the shadows and the tool's own colours.
      if (mCanvas->mMoved && s.tool_root)
        if (auto* single = dynamic_cast<cViewSingle*>(s.tool_view.get()))
          single->Draw(&rs, mFont.get(), x, y, x + w, y + h, {.with_shadows = false, .own_colours = false});
      break;
    case CAP_TOOL_SHAPE:
      if (mCanvas->mMoved && s.tool_root)
        if (auto* shape = dynamic_cast<cViewShape*>(s.tool_view.get()))
          shape->Draw(&rs, mFont.get(), x, y, x + w, y + h, {.with_shadows = false, .own_colours = false});
      break;
    case CAP_TOOL_TEXT:
      if (mCanvas->mMoved) DrawPlacedOutline(rs, s, x, y, false);
      break;
    case CAP_TOOL_CALLOUT:
      if (mCanvas->mMoved) DrawPlacedOutline(rs, s, x, y, true);
      break;
    case CAP_TOOL_MAGNIF:
      if (auto* lens = dynamic_cast<cViewMagnifier*>(s.tool_view.get()); lens && w > 0 && h > 0 && lens->mLensPath) {
        const rViewBox& box = lens->mLensBox;
        // The mapping below scales by the size of this box, so a box that is invalid or has no
        // extent draws nothing.
        if (!box.mValid || !(box.mWidth > 0) || !(box.mHeight > 0)) break;
        rs.NoFill();
        rs.SetLineColor(cnEditRed);
        rs.SetLineWidth(px(0.9));
        rs.AddDash(px(5), px(5));
        // Maps the lens's own box onto the object's rectangle, so the path is drawn at 0, 0 in its
        // own units and still fits the object. The inner outline relies on the same mapping.
        rs.SetViewport(lens_view_aspect(*lens), box.mX1, box.mY1, box.mX1 + box.mWidth, box.mY1 + box.mHeight, x, y,
                       x + w, y + h);
        rs.DrawPathAt(lens->mLensPath.get(), nullptr, 0, 0);
        rs.ClearDashes(true);
        // While it moves, the part of the picture the lens will show.
        if (mCanvas->mMoved) draw_inner_outline(rs, *lens);
      }
      break;
    default:
      break;
  }
  rs.ResetStyles();
}

// A placed text or callout tool in edit style: laid out on the first outline of a drag
// only, later ones just move it. A callout's body is centred on the box's centre.
void TEditScene::DrawPlacedOutline(cRendererSurface& rs, rCapEntry& s, double x, double y, bool centre) {
  if (!s.tool_root || !s.tool_view) return;
  TCaptureControl& canvas = *mCanvas;
  // Tool layouts may leave transformations behind.
  auto kept = rs.GetTransformations();
  // centre picks the class that is looked for. A view of the other class leaves both pointers null
  // and draws nothing.
  auto* callout = centre ? dynamic_cast<cViewCallout*>(s.tool_view.get()) : nullptr;
  auto* text = centre ? nullptr : dynamic_cast<cViewText*>(s.tool_view.get());
  if (!callout && !text) return;
  // Laying out text is the costly part, so it is done while the count is 0 and the result is moved
  // afterwards. A change to the tool during a drag would not show in the outline.
  if (canvas.mMoveCount == 0) {
    ++mLayouts;
    if (callout) {
      callout->ResetPlacement();
      // Text that does not begin with a number of 1 or more is handed on as -1: "12" gives 12,
      // "A3" reads as 0 and becomes -1.
      int32_t number = std::atoi(s.num_text.c_str());
      if (number < 1) number = -1;
      callout->Layout(&rs, mFont.get(), number);
    } else {
      text->ResetPlacement();
      text->Layout(&rs, mFont.get());
    }
    rs.SetTransformations(kept.get(), true);
  }
  if (callout) {
    // A callout is placed by its body's centre, so half the body's size is added to the top left
    // corner. The tip stays at lnfr while the body moves, which is why the outline is rebuilt for
    // each draw.
    callout->SetPlacement(x + callout->BodyWidth() / 2, y + callout->BodyHeight() / 2, s.lnfr_x, s.lnfr_y);
    callout->Draw(&rs, mFont.get(), {.rebuild_outline = true, .with_shadows = false, .own_colours = false});
  } else {
    text->SetPlacement(x, y);
    text->Draw(&rs, mFont.get(), {.with_shadows = false, .own_colours = false});
  }
  rs.SetTransformations(kept.get(), true);
  // The composition scene lays the tool out again at its next render.
  s.tool_view->Prepare();
  // Raised only after a drawing, so an entry without a usable view leaves the count at 0 and the
  // layout is still to be done.
  ++canvas.mMoveCount;
}

// Paints the ghost of a line or of an annotation with its body. It changes the transformations on
// the way, so DrawSelectedLine resets them before it draws the guide in scene units.
void TEditScene::DrawPointerOutline(cRendererSurface& rs, rCapEntry& l) {
  if (l.kind == CAP_LINE && l.tool_line) {
    const rTLineAttr& a = *l.tool_line;
    rs.SetLineWidth(a.pen_width);
    // Copies, so that placing the arrow heads cannot touch the entry's own points. The second head
    // is placed with whatever the first has made of the start point.
    double fx = l.lnfr_x, fy = l.lnfr_y, tx = l.lnto_x, ty = l.lnto_y;
    if (a.pen_frarr) arrow_head_place(rs, fx, fy, tx, ty, a.pen_frasz, true);
    if (a.pen_toarr) arrow_head_place(rs, tx, ty, fx, fy, a.pen_toasz, false);
    edit_line(rs, nullptr, tx, ty, fx, fy);
    // Arrow heads belong to this line alone and must not show up on the guide lines drawn next.
    rs.ResetLineEnds();
  } else if (l.kind == CAP_ANNOT && l.tool_annot) {
    const rTAnnotAttr& a = *l.tool_annot;
    rs.SetLineWidth(a.pen_width);
    // The start is taken from lnto and the shift, as for the handles in DrawSelectedLine, so the
    // ghost and its handles meet at the same point.
    const double bx = l.lnto_x + a.cll_toshx, by = l.lnto_y + a.cll_toshy;
    if (a.cll_kind == CALLOUT_ARROW) {
      double tx = l.lnfr_x, ty = l.lnfr_y;
      if (a.pen_frarr) arrow_head_place(rs, tx, ty, bx, by, a.pen_arrsz, true);
      edit_line(rs, nullptr, bx, by, tx, ty);
      rs.ResetLineEnds();
    }
    if (a.cll_kind == CALLOUT_TALK && !a.cll_lcomb)
      draw_callout_tail(rs, callout_tail(bx, by, l.lnfr_x, l.lnfr_y, a.cll_lwide, a.cll_rwide, a.cll_curve), nullptr);
    // If the entry cannot be placed, its body, texts and a combined tail are left out; an arrow or
    // separate tail has been drawn by then, since it needs scene coordinates only.
    if (capture_place_entry(rs, l)) {
      if (a.cll_kind == CALLOUT_TALK && a.cll_lcomb)
        draw_callout_tail(rs, callout_tail(bx, by, l.lnfr_x, l.lnfr_y, a.cll_lwide, a.cll_rwide, a.cll_curve), nullptr);
      if (!a.txt_jnumb) {
        if (a.shp_usebo) rs.SetLineWidth(a.shp_borsz); else rs.NoPen();
        capture_draw_shape(rs, a, l.offs_x, l.offs_y, l.dims_dx, l.dims_dy, SHAPE_RADIUS_BY_SMALL, nullptr);
        rs.RestorePen();
      }
      outline_texts(rs, mFont.get(), l, a);
    }
    rs.ResetTransformations(true);
  }
}

// ---- previews and guides ----

void TEditScene::DrawPreview(cRendererSurface& rs) {
  TCaptureControl& canvas = *mCanvas;
  // Dragging an edge of the scene is told by the dragged part, whatever the mode, so it is dealt
  // with before the tools.
  if (canvas.mDragPart >= HP_SCENE_TOP && canvas.mDragPart <= HP_SCENE_BOTTOM) {
    // M: the scene's smaller offset in the layer, in scene units.
    double left = 0, top = 0;
    rs.WorldTransformPoint(left, top);
    DrawSceneEdgeGuide(rs, left, top);
    return;
  }
  const double sx = canvas.mDragStartX, sy = canvas.mDragStartY, cx = canvas.mDragX, cy = canvas.mDragY;
  const int32_t mode = canvas.Mode();
  // Null outside the tool modes. The cases that build a view from it check it first; the magnifier
  // has a view of its own.
  rSkinSingleRoot* tool = canvas.DrawCopy(mode);
  switch (mode) {
    case CM_CALLOUT:
      if (!tool) return;
      // The view is made and laid out by the first render that needs it and kept only if that
      // worked. Later renders of the drag just move it, so it has to be dropped before another
      // tool or number is to show.
      if (!mPreviewCallout) {
        auto view = std::make_unique<cViewCallout>(tool);
        view->ResetPlacement();
        view->TakeOptions(canvas.ToolAttrs());
        ++mLayouts;
        // A tool that cannot be laid out shows nothing; the next render tries again.
        if (!view->Layout(&rs, mFont.get(), mCalloutNumber)) return rs.ResetTransformations(true);
        rs.ResetTransformations(true);
        mPreviewCallout = std::move(view);
      }
      // The body's centre follows the pointer while the tip stays where the button was pressed.
      mPreviewCallout->SetPlacement(cx, cy, sx, sy);
      mPreviewCallout->Draw(&rs, mFont.get(), {.rebuild_outline = true, .with_shadows = ZoomFlag()});
      break;
    case CM_TEXT:
      if (!tool) return;
      if (!mPreviewText) {
        auto view = std::make_unique<cViewText>(tool);
        view->ResetPlacement();
        ++mLayouts;
        if (!view->Layout(&rs, mFont.get())) return rs.ResetTransformations(true);
        rs.ResetTransformations(true);
        mPreviewText = std::move(view);
      }
      mPreviewText->SetPlacement(cx, cy);
      mPreviewText->Draw(&rs, mFont.get(), {.with_shadows = ZoomFlag()});
      break;
    case CM_SHAPE:
      if (!tool) return;
      if (!mPreviewShape) {
        mPreviewShape = std::make_unique<cViewShape>(tool);
        mPreviewShape->Layout();
      }
      // The shape at its natural size, its top left at the pointer.
      mPreviewShape->Draw(&rs, mFont.get(), cx, cy, cx + mPreviewShape->Width(), cy + mPreviewShape->Height(),
                          {.with_shadows = ZoomFlag()});
      break;
    case CM_LINE:
    case CM_ELLIPSE:
    case CM_RECTANGLE:
      if (!tool) return;
      // The three modes share one view, which is drawn between the press and the pointer and needs
      // no layout here.
      if (!mPreviewSingle) mPreviewSingle = std::make_unique<cViewSingle>(tool);
      mPreviewSingle->Draw(&rs, mFont.get(), sx, sy, cx, cy, {.with_shadows = ZoomFlag()});
      break;
    case CM_MAGNIFIER:
      DrawLens(rs);
      break;
    default:
      break;
  }
}

// ---- the start screen ----

const cPath& start_tile_path(int32_t index) {
  // Our own outlines: a rounded face, an inner face inset on it, and a highlight over the
  // inner face's upper part.
  static const char* const cnTileData[3] = {
      "M8 0H92A8 8 0 0 1 100 8V92A8 8 0 0 1 92 100H8A8 8 0 0 1 0 92V8A8 8 0 0 1 8 0Z",
      "M10 6H90A4 4 0 0 1 94 10V90A4 4 0 0 1 90 94H10A4 4 0 0 1 6 90V10A4 4 0 0 1 10 6Z",
      "M10 6H90A4 4 0 0 1 94 10V38C70 46 30 46 6 38V10A4 4 0 0 1 10 6Z",
  };
  // Built at the first call and kept for the program's life. The check takes no lock, so the
  // function belongs to the UI thread.
  static cPath paths[3];
  static bool made = false;
  if (!made) {
    made = true;
    for (int32_t i = 0; i < 3; ++i) {
      cSVGPathReader reader(paths[i].Vertices());
      reader.ParsePathData(cnTileData[i]);
      // The reader writes straight into the path's vertices, so the path has to be told that they
      // changed.
      paths[i].Changed();
    }
  }
  // An index out of range takes the nearest path: -1 gives the first, 5 the third.
  return paths[index < 0 ? 0 : index > 2 ? 2 : index];
}

void TEditScene::DrawStartScreen(cRendererSurface& rs) {
  TCaptureControl& canvas = *mCanvas;
  cStartEntries* tiles = gStartEntries;
  if (!tiles) return;
  // The final-output view shows no tiles, so nothing is painted for it.
  if (canvas.Composer() && canvas.Composer()->IsOutputView()) return start_tiles_fresh_hits(*tiles);
  start_tiles_paint(rs, *tiles, *mFont,
                    {.logo = {&start_tile_path(0), &start_tile_path(1), &start_tile_path(2)},
                     .centre_width = double(canvas.SceneWidth()),
                     .centre_below = double(canvas.SceneHeight()),
                     .layouts = &mLayouts});
  // Painting the tiles may leave another style and height in the shared font; the constructor's
  // values are put back.
  mFont->SetStyle(1);
  mFont->SetHeight(20);
}

// True up to and including 500 percent. The previews of new objects are drawn with their shadows
// only then.
bool TEditScene::ZoomFlag() const { return mCanvas->Zoom() < 501; }

// Marks where a dragged edge of the scene will lie. left and top are the scene's offset in the
// layer in pixels; the drag point is an offset from the start, not a position.
void TEditScene::DrawSceneEdgeGuide(cRendererSurface& rs, double left, double top) {
  TCaptureControl& canvas = *mCanvas;
  const double W = canvas.SceneWidth(), H = canvas.SceneHeight();
  // The smaller margin in scene units; the guide runs half of it past the scene at each end. A
  // margin of 40 pixels at 200 percent is 20 units, so the guide sticks out by 10.
  const double M = rs.UserLength(std::min(left, top));
  const double cx = canvas.mDragX, cy = canvas.mDragY;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  switch (canvas.mDragPart) {
    // The line keeps 1 unit outside the new edge: a scene 400 high whose bottom edge is dragged
    // down by 30 shows it at 400 + 1 + 30 = 431, and a top edge dragged to -30 shows it at -31.
    case HP_SCENE_TOP: x1 = -M / 2, x2 = W + M / 2, y1 = y2 = cy - 1; break;
    case HP_SCENE_LEFT: y1 = -M / 2, y2 = H + M / 2, x1 = x2 = cx - 1; break;
    case HP_SCENE_RIGHT: y1 = -M / 2, y2 = H + M / 2, x1 = x2 = W + 1 + cx; break;
    default: x1 = -M / 2, x2 = W + M / 2, y1 = y2 = H + 1 + cy; break;
  }
  rs.ResetStyles();
  rs.NoFill();
  rs.SetLineColor(0xC8FF0000u);
  // Width and dashes are scene units here and grow with the zoom, unlike the pixel sizes of the
  // frames.
  rs.SetLineWidth(2);
  rs.AddDash(7, 7);
  edit_line(rs, nullptr, x1, y1, x2, y2);
  rs.ClearDashes(true);
  // A solid line half a pixel wide along the same path joins the dashes, so the guide reads as one
  // line.
  rs.SetLineWidth(rs.UserLength(0.5));
  edit_line(rs, nullptr, x1, y1, x2, y2);
}

void TEditScene::DrawLens(cRendererSurface& rs) {
  TCaptureControl& canvas = *mCanvas;
  const double sx = canvas.mDragStartX, sy = canvas.mDragStartY;
  // The press point is the centre of the new lens and the pointer sets its half size. A press at
  // 100, 100 with the pointer at 130, 80 gives half sizes of 30 and 20, so a lens from 70, 80 that
  // is 60 wide and 40 high.
  const double dx = std::fabs(sx - canvas.mDragX), dy = std::fabs(sy - canvas.mDragY);
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  const double left = sx - dx, top = sy - dy, width = 2 * dx, height = 2 * dy;
  rs.ResetStyles();
  rs.NoFill();
  rs.SetLineColor(cnEditRed);
  rs.SetLineWidth(rs.UserLength(0.9));
  const double m = rs.UserLength(5);
  rs.AddDash(m, m);
  // The lens is outlined only when it has a size and its view could be prepared; otherwise the
  // dashed rectangle below stands alone.
  if (width > 0 && height > 0 && mPreviewMagnifier && mPreviewMagnifier->Prepare() && mPreviewMagnifier->mLensPath) {
    const rViewBox& lens = mPreviewMagnifier->mLensBox;
    if (lens.mValid && lens.mWidth > 0 && lens.mHeight > 0) {
      rs.SetViewport(lens_view_aspect(*mPreviewMagnifier), lens.mX1, lens.mY1, lens.mX1 + lens.mWidth,
                     lens.mY1 + lens.mHeight, left, top, left + width, top + height);
      rs.DrawPathAt(mPreviewMagnifier->mLensPath.get(), nullptr, 0, 0);
      rs.ClearDashes(true);
      draw_inner_outline(rs, *mPreviewMagnifier);
      // Takes off the lens's mapping, so the rectangle below is in scene units again. The dashes
      // were cleared for the solid inner outline and are set anew.
      rs.ResetTransformations(true);
      rs.AddDash(m, m);
    }
  }
  // The rectangle keeps 5 pixels clear of the lens, so even before the pointer has moved a square
  // of 10 pixels shows where the drag began.
  rs.Rectangle(nullptr, left - m, top - m, left + width + m, top + height + m);
  rs.ClearDashes(true);
}
