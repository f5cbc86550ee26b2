/*
 * Draws the handles, guides and translucent preview of the selected element and records each
 * handle's area in the hit test of its code. Pass takes the selection and the locks, replays the
 * list's drawing state up to the element and gives a cMarkPainter to the marks function of the
 * element's kind. That function adds the offsets of the drag in progress to the stored values, so
 * the marks follow the mouse before the values change. Centre, box and transformations are left in
 * cDesignMarks for the caller. Mark sizes are meant in screen pixels and converted through
 * rMarkLengths.
 */
#include "designer/canvas/com_design_marks.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "controls/jobs/qln_lock.h"
#include "designer/model/com_edit_context.h"
#include "designer/pages/edit_obj_matrix.h"
#include "designer/pages/edit_obj_path.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/kinds/com_skins_turn.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/geometry/zef_transformations.h"
#include "framework/vector/zef_svg.h"
#include "views/com_view_tool.h"

void rDesignHandleHits::Clear() const {
  // A slot may be null, which means that handle has no hit test.
  for (cHitTest* hit : at)
    if (hit) hit->Clear();
}

rMarkLengths mark_lengths(const cRendererSurface& rs) {
  rMarkLengths l;
  // The length of one pixel in the current coordinates. At double size px is 0.5, so every mark
  // length halves and the marks look the same on screen. A degenerate transformation falls back to
  // 1, which keeps all lengths finite and positive.
  l.px = rs.UserLength(1);
  if (!std::isfinite(l.px) || l.px <= 0) l.px = 1;
  l.m = cnMarkOffset * l.px;
  l.s = cnMarkSide * l.px;
  l.c = cnMarkCorner * l.px;
  return l;
}

namespace {

constexpr uint32_t cnRed = 0xFFFF0000u;
constexpr uint32_t cnPreviewPen = 0xC8FF0000u;   // red at alpha 200
constexpr uint32_t cnPreviewFill = 0x50FF0000u;  // red at alpha 80
constexpr uint32_t cnBlue = 0xC80000FFu;         // blue at alpha 200
constexpr uint32_t cnGrey = 0xC8808080u;
constexpr uint32_t cnHidden = 0x01FFFFFFu;       // white at alpha 1: hit areas that must not show
constexpr uint32_t cnHandleFill = 0xFFFFFFFFu;
constexpr uint32_t cnHandleHeld = 0x64FFFFFFu;   // white at alpha 100 while captured

bool finite(double v) { return std::isfinite(v); }
bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Draws the marks of one element onto the root's surface, in the element's coordinates.
class cMarkPainter {
public:
  // The lengths come from the transformations in force at this moment. Code that changes the scale
  // afterwards has to set l again, as transform_first does.
  cMarkPainter(cRendererSurface& rs, const rDesignMarksInput& in, const rDesignHandleHits& hits, cDesignMarks& out)
      : rs(rs), in(in), hits(hits), out(out), drag(in.drag), l(mark_lengths(rs)) {}

  // ---- pens and fills ----
  void Solid(double width_px, uint32_t color) {
    rs.SetLineColor(color);
    rs.ClearDashes(true);
    rs.SetLineWidth(width_px * l.px);
  }
  void Dashed(double width_px, uint32_t color, double start_px = 0) {
    rs.SetLineColor(color);
    rs.ClearDashes(false);
    rs.AddDash(5 * l.px, 5 * l.px);
    // The pattern repeats every 10 px, so a start of 5 shifts it by half a period. A blue frame
    // lying exactly on a red one then puts its dashes into the red one's gaps and both stay
    // visible.
    if (start_px != 0) rs.SetDashStart(start_px * l.px);
    rs.SetLineWidth(width_px * l.px);
  }
  void Fill(uint32_t color) {
    rs.SetFillColor(color);
    rs.SetSolidFill();
  }
  void Hidden() {
    rs.NoPen();
    Fill(cnHidden);
  }
  void HandleLook(uint8_t code, uint32_t outline = cnRed) {
    // The held handle is filled at alpha 100, so the drawing beneath it can be seen while it is
    // placed.
    Fill(drag.code == code ? cnHandleHeld : cnHandleFill);
    Solid(1, outline);
  }

  // ---- handles ----
  void Square(uint8_t code, double x, double y, double half, uint32_t outline = cnRed) {
    // A handle without a finite position is left out. Its hit test was cleared at the start of the
    // pass, so it cannot be grabbed either; Round and Diamond keep the same rule.
    if (!finite({x, y})) return;
    HandleLook(code, outline);
    rs.Rectangle(hits.Of(code), x - half, y - half, x + half, y + half);
  }
  void Round(uint8_t code, double x, double y, double r, uint32_t outline = cnRed) {
    if (!finite({x, y})) return;
    HandleLook(code, outline);
    rs.Circle(hits.Of(code), x, y, r);
  }
  void Diamond(uint8_t code, double x, double y) {
    if (!finite({x, y})) return;
    HandleLook(code);
    const double c = l.c;
    const double points[8] = {x, y - c, x - c, y, x, y + c, x + c, y};
    rs.Polygon(points, 4, hits.Of(code));
  }
  void Dot(double x, double y, uint32_t color) {
    rs.NoPen();
    // The alpha is forced to opaque, so a translucent outline colour such as cnBlue still gives a
    // solid dot.
    Fill(color | 0xFF000000u);
    rs.Circle(nullptr, x, y, 3 * l.px);
  }

  // ---- the box marks ----
  void BoxGuides(const rMarkBox& b, bool stem) {
    rs.NoFill();
    Dashed(1.5, cnRed);
    rs.Rectangle(nullptr, b.x1 - l.m, b.y1 - l.m, b.x2 + l.m, b.y2 + l.m);
    // The stem runs from the guide rectangle, m above the box, up to 4 m, which is where the
    // callers put the rotation handle.
    if (stem) rs.Line(nullptr, b.CenterX(), b.y1 - l.m, b.CenterX(), b.y1 - 4 * l.m);
  }
  void SideHandles(const rMarkBox& b, uint32_t outline = cnRed) {
    // The handles sit on the guide rectangle and not on the box: with y1 = 100 and m = 10 the top
    // handle is centred at 90.
    Square(HANDLE_SIDE_TOP, b.CenterX(), b.y1 - l.m, l.s, outline);
    Square(HANDLE_SIDE_LEFT, b.x1 - l.m, b.CenterY(), l.s, outline);
    Square(HANDLE_SIDE_RIGHT, b.x2 + l.m, b.CenterY(), l.s, outline);
    Square(HANDLE_SIDE_BOTTOM, b.CenterX(), b.y2 + l.m, l.s, outline);
  }
  void CornerHandles(const rMarkBox& b, uint32_t outline = cnRed) {
    Square(HANDLE_CORNER_TL, b.x1 - l.m, b.y1 - l.m, l.c, outline);
    Square(HANDLE_CORNER_TR, b.x2 + l.m, b.y1 - l.m, l.c, outline);
    Square(HANDLE_CORNER_BL, b.x1 - l.m, b.y2 + l.m, l.c, outline);
    Square(HANDLE_CORNER_BR, b.x2 + l.m, b.y2 + l.m, l.c, outline);
  }
  void RotationHandle(double x, double y, uint32_t outline = cnRed) {
    Round(HANDLE_ROTATE, x, y, 2 * l.s, outline);
    Dot(x, y, outline);
  }
  // Guides, sides, corners and (with rotate) the stem and the rotation handle.
  void BoxMarks(const rMarkBox& b, bool rotate) {
    BoxGuides(b, rotate);
    SideHandles(b);
    CornerHandles(b);
    if (rotate) RotationHandle(b.CenterX(), b.y1 - 4 * l.m);
  }

  // ---- published values ----
  void PublishTransformations() { out.element_transformations = rs.GetTransformations(); }
  void PublishCenter(double x, double y) {
    out.has_center = true;
    out.center_x = x;
    out.center_y = y;
  }
  void PublishBox(const rMarkBox& b) {
    out.has_box = true;
    // The order is top, left, right, bottom, the same as the side handles. A box from (10, 20) to
    // (110, 70) is stored as 20, 10, 110, 70.
    out.box = {b.y1, b.x1, b.x2, b.y2};
    PublishCenter(b.CenterX(), b.CenterY());
  }

  void Preview(double pen_px = 1) {
    Solid(pen_px, cnPreviewPen);
    Fill(cnPreviewFill);
  }

  cRendererSurface& rs;
  const rDesignMarksInput& in;
  const rDesignHandleHits& hits;
  cDesignMarks& out;
  const rDesignDrag& drag;
  rMarkLengths l;
};

// The angle a drag adds to an element's rotation.
double turn_of(const rDesignDrag& drag) { return drag.code == HANDLE_ROTATE ? drag.angle : 0; }
bool valid_box(const rMarkBox& b) { return finite({b.x1, b.y1, b.x2, b.y2}); }

// ---- lines, circles, rectangles ----

void line_marks(cMarkPainter& p, rObjLine& line) {
  const std::array<double, 4> pt = line.Points();
  const rDesignDrag& d = p.drag;
  // Dragging the stroke moves both ends and dragging an end moves that one alone. With dx = 5, a
  // line from x = 10 to x = 50 becomes 15 to 55 by its stroke, but 15 to 50 by its first point.
  const bool first = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_1;
  const bool second = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_2;
  const double x1 = pt[0] + (first ? d.dx : 0), y1 = pt[1] + (first ? d.dy : 0);
  const double x2 = pt[2] + (second ? d.dx : 0), y2 = pt[3] + (second ? d.dy : 0);
  if (!finite({x1, y1, x2, y2})) return;
  p.rs.NoFill();
  // The line to grab is three times as wide as the dashed one that shows, 4.5 px against 1.5, so a
  // thin line can still be hit.
  p.Solid(4.5, cnHidden);
  p.rs.Line(p.hits.Of(HANDLE_STROKE), x1, y1, x2, y2);
  p.Dashed(1.5, cnRed);
  p.rs.Line(nullptr, x1, y1, x2, y2);
  p.Square(HANDLE_POINT_1, x1, y1, p.l.c);
  p.Square(HANDLE_POINT_2, x2, y2, p.l.c);
}

void circle_marks(cMarkPainter& p, rObjCircle& circle, rSkinObject* root) {
  const rDesignDrag& d = p.drag;
  const rCircleChange ch = design_circle_change(d, circle.ellipse == 0);
  const double cx = circle.X() + ch.dcx, cy = circle.Y() + ch.dcy;
  const double rx = circle.R() + ch.drx;
  // A plain circle has no vertical radius of its own, so it starts from R in both directions.
  const double ry = (circle.ellipse ? circle.RY() : circle.R()) + ch.dry;
  const double dstart = d.code == HANDLE_POINT_1 ? d.angle : 0;
  const double dsweep = d.code == HANDLE_POINT_2 ? d.angle : 0;
  if (!finite({cx, cy, rx, ry, dstart, dsweep})) return;
  const rMarkBox b{cx - rx, cy - ry, cx + rx, cy + ry};
  // Published before the turn below, so the centre and the transformations describe the element
  // without its own rotation.
  p.PublishTransformations();
  p.PublishCenter(cx, cy);
  const double angle = circle.Angle() + turn_of(d);
  // An angle that is not finite is drawn as 0, so a bad rotation does not take the handles away.
  cTurn turn(root, finite(angle) ? angle : 0, cx, cy);
  // The body: the circle itself, invisible.
  p.Hidden();
  p.rs.Ellipse(p.hits.Of(HANDLE_BODY), cx, cy, rx, ry);
  p.Preview();
  // For a plain circle the horizontal change serves both radii, which keeps the preview round.
  circle.DrawPreview(&p.rs, root, ch.dcx, ch.dcy, ch.drx, circle.ellipse ? ch.dry : ch.drx, dstart, dsweep);
  // The centre cross.
  p.rs.NoFill();
  p.Solid(1, cnPreviewPen);
  p.rs.Line(nullptr, cx - p.l.m, cy, cx + p.l.m, cy);
  p.rs.Line(nullptr, cx, cy - p.l.m, cx, cy + p.l.m);
  p.Dashed(1.5, cnRed);
  // A radius dragged past the centre becomes negative; its absolute value keeps the guide outside
  // the shape.
  p.rs.Ellipse(nullptr, cx, cy, std::fabs(rx) + p.l.m, std::fabs(ry) + p.l.m);
  p.rs.Line(nullptr, cx, b.y1 - p.l.m, cx, b.y1 - 4 * p.l.m);
  double ax[2] = {}, ay[2] = {};
  const bool arc = circle.partial != 0;
  if (arc) {
    // The second handle stands at the sweep value itself, not at start plus sweep: start 30 and
    // sweep 90 put the handles at 30 and 90.
    const double angles[2] = {circle.Start() + dstart, circle.Sweep() + dsweep};
    for (int i = 0; i < 2; ++i) {
      design_arc_handle(cx, cy, rx, ry, angles[i], 3 * p.l.m, ax[i], ay[i]);
      if (finite({ax[i], ay[i]})) p.rs.Line(nullptr, cx, cy, ax[i], ay[i]);
    }
  }
  p.SideHandles(b);
  if (arc) {
    p.Round(HANDLE_POINT_1, ax[0], ay[0], p.l.s);
    p.Round(HANDLE_POINT_2, ax[1], ay[1], p.l.s);
  }
  p.RotationHandle(cx, b.y1 - 4 * p.l.m);
}

void rectangle_marks(cMarkPainter& p, rObjRectangle& rect, rSkinObject* root) {
  const rDesignDrag& d = p.drag;
  const double x = rect.box.Get(PLACE_X), y = rect.box.Get(PLACE_Y);
  // The corner form keeps its second corner: the box is taken from it, and the second corner
  // follows the box, so it moves with A and B together.
  const double w = rect.size_form ? rect.box.Get(PLACE_WIDTH) : rect.box.Get(PLACE_WIDTH) - x;
  const double h = rect.size_form ? rect.box.Get(PLACE_HEIGHT) : rect.box.Get(PLACE_HEIGHT) - y;
  const rMarkBox b = design_box_after(x, y, w, h, d);
  const rBoxOffsets o = design_box_offsets(d.code, d.shift, d.dx, d.dy);
  if (!valid_box(b)) return;
  const rCornerChange k = design_corner_change(d, rect.indc != 0);
  std::array<double, 8> radii;
  // Eight values, one for each radius handle. Without individual corners they all start from the
  // common radius, so a radius of 8 with a common change of 2 gives 10 everywhere.
  for (uint8_t i = 0; i < 8; ++i) radii[i] = (rect.indc ? rect.Corner(i) : rect.CR()) + k.corners[i] + k.common;
  p.PublishTransformations();
  p.PublishCenter(b.CenterX(), b.CenterY());
  const double angle = rect.Angle() + turn_of(d);
  cTurn turn(root, finite(angle) ? angle : 0, b.CenterX(), b.CenterY());
  p.Preview();
  // The preview adds dw to the stored value. In the corner form that value is a position, so it
  // has to take the move of the first corner as well: ax = 5 and bx = 0 give dw = 5, and the width
  // stays as it was. In the size form dw is 0 for the same move.
  const double dw = rect.size_form ? o.bx : o.ax + o.bx;
  const double dh = rect.size_form ? o.by : o.ay + o.by;
  rect.DrawPreview(&p.rs, root, p.hits.Of(HANDLE_BODY), k.corners, k.common, o.ax, o.ay, dw, dh);
  p.BoxGuides(b, true);
  p.SideHandles(b);
  p.CornerHandles(b);
  // The radius guides and their triangles, 0.5 px in opaque red.
  for (const rRadiusGuide& g : design_radius_guides(b, radii, p.l.m)) {
    if (!finite({g.sx, g.sy, g.ex, g.ey})) continue;
    cPath guide;
    guide.MoveTo(g.sx, g.sy);
    guide.LineTo(g.ax, g.ay);
    const double r = 2.7 * p.l.m;
    guide.ArcTo(r, r, 0, false, true, g.bx, g.by);
    guide.LineTo(g.ex, g.ey);
    p.rs.NoFill();
    p.Solid(0.5, cnRed);
    p.rs.DrawPathNoOffset(&guide, nullptr);
    const std::array<double, 6> t1 = design_triangle(g.sx, g.sy, g.start_dx, g.start_dy, 2 * p.l.s);
    const std::array<double, 6> t2 = design_triangle(g.ex, g.ey, g.end_dx, g.end_dy, 2 * p.l.s);
    p.HandleLook(g.start_code);
    // HandleLook has just set a pen of 1 px, so the thinner width must come after it.
    p.rs.SetLineWidth(0.5 * p.l.px);
    p.rs.Triangle(p.hits.Of(g.start_code), t1[0], t1[1], t1[2], t1[3], t1[4], t1[5]);
    p.HandleLook(g.end_code);
    p.rs.SetLineWidth(0.5 * p.l.px);
    p.rs.Triangle(p.hits.Of(g.end_code), t2[0], t2[1], t2[2], t2[3], t2[4], t2[5]);
  }
  p.RotationHandle(b.CenterX(), b.y1 - 4 * p.l.m);
}

// ---- images, SVG pictures, gradients ----

void anchor_cross(cMarkPainter& p, double x, double y) {
  p.rs.NoFill();
  p.Solid(0.8, cnPreviewPen);
  const double a = 1.5 * p.l.m;
  p.rs.Line(nullptr, x - a, y, x + a, y);
  p.rs.Line(nullptr, x, y - a, x, y + a);
}

// A picture's box after the drag, with its anchor cross (before the turn), published.
bool picture_box(cMarkPainter& p, double x, double y, double width, double height, rMarkBox& b) {
  // The box is written in either case but is usable only when the answer is true; the callers stop
  // on false before they draw.
  b = design_box_after(x, y, width, height, p.drag);
  if (!valid_box(b)) return false;
  anchor_cross(p, b.x1, b.y1);
  // The callers turn the surface only after this call, so the published transformations belong to
  // the unturned box.
  p.PublishTransformations();
  p.PublishBox(b);
  return true;
}

// The box, invisible, as the body to move the element by.
void hidden_body(cMarkPainter& p, const rMarkBox& b) {
  p.Hidden();
  p.rs.Rectangle(p.hits.Of(HANDLE_BODY), b.x1, b.y1, b.x2, b.y2);
}

void image_marks(cMarkPainter& p, rObjImage& image, rSkinObject* root, bool list_is_resource) {
  const rDesignDrag& d = p.drag;
  rMarkBox b;
  if (!picture_box(p, image.X(), image.Y(), image.Width(), image.Height(), b)) return;
  const rBoxOffsets o = design_box_offsets(d.code, d.shift, d.dx, d.dy);
  const double angle = image.Angle() + turn_of(d);
  cTurn turn(root, finite(angle) ? angle : 0, b.CenterX(), b.CenterY());
  hidden_body(p, b);
  if (image.border) {
    p.Solid(1.5, cnPreviewPen);
  } else {
    p.rs.NoPen();
  }
  p.Fill(cnPreviewFill);
  // Outside a preview the picture itself is drawn only for an element of a resource list; the box,
  // outline and handles appear in every case.
  const bool show = d.preview || list_is_resource;
  cPath clip;
  if (rObjPath* source = image.Clip() ? path_of_entry(image.Clip()->Target()) : nullptr) {
    source->AppendTo(&clip);
    const rRectD bounds = clip.Bounds();
    // The clip path has a size of its own, so its bounds are mapped onto the dragged box. Bounds
    // of 100 by 50 on a box of 50 by 25 halve the path.
    clip.Transform(design_box_map({bounds.x1, bounds.y1, bounds.x2, bounds.y2}, b));
    if (show) {
      p.rs.SetAlpha(150);
      image.DrawPreview(&p.rs, root, &clip, o.bx, o.by, o.ax, o.ay);
      p.rs.SetAlpha(255);
    }
    // Remembered so that the fill can be put back for the handles after the outline is drawn
    // without it.
    const bool filled = p.rs.HasFill();
    // With a bitmap only the outline is drawn, so the picture is not tinted; without one the red
    // fill shows where it would be.
    if (image.Bitmap()) p.rs.NoFill();
    // Set for the clip outline alone and put back right after it, since the fill rule stays in
    // force on the surface.
    p.rs.SetFillRule(FILL_EVENODD);
    p.rs.DrawPathNoOffset(&clip, nullptr);
    p.rs.SetFillRule(FILL_NONZERO);
    if (filled) p.rs.RestoreFill();
  } else {
    if (show) {
      p.rs.SetAlpha(80);
      image.DrawPreview(&p.rs, root, nullptr, o.bx, o.by, o.ax, o.ay);
      p.rs.SetAlpha(255);
    }
    if (image.Bitmap()) p.rs.NoFill();
    p.rs.Rectangle(nullptr, b.x1, b.y1, b.x2, b.y2);
  }
  p.BoxMarks(b, true);
}

void svg_marks(cMarkPainter& p, rObjSVG& svg, rSkinObject* root) {
  rMarkBox b;
  if (!picture_box(p, svg.X(), svg.Y(), svg.Width(), svg.Height(), b)) return;
  const double angle = svg.Angle() + turn_of(p.drag);
  cTurn turn(root, finite(angle) ? angle : 0, b.CenterX(), b.CenterY());
  hidden_body(p, b);
  if (cImageSVG* image = svg.Image()) {
    p.rs.SetAlpha(150);
    // Tinted red like the other previews. Both the colour and the alpha stay set on the surface,
    // so they are put back before the box and handles are drawn.
    p.rs.SetSvgColorRGB(0xFF0000, 200);
    p.rs.DrawSVGSized(image, nullptr, b.x2 - b.x1, b.y2 - b.y1, b.x1, b.y1);
    p.rs.ResetSvgColor();
    p.rs.SetAlpha(255);
  }
  p.rs.NoPen();
  p.Fill(cnPreviewFill);
  p.rs.Rectangle(nullptr, b.x1, b.y1, b.x2, b.y2);
  p.BoxMarks(b, true);
}

void gradient_marks(cMarkPainter& p, rObjGradient& gradient) {
  // A gradient without a box of its own has nothing to drag and gets no marks.
  if (!gradient.gbox) return;
  const rDesignDrag& d = p.drag;
  const rMarkBox b = design_box_after(gradient.X(), gradient.Y(), gradient.DX(), gradient.DY(), d);
  const rBoxOffsets o = design_box_offsets(d.code, d.shift, d.dx, d.dy);
  if (!valid_box(b)) return;
  p.PublishTransformations();
  p.PublishBox(b);
  p.Solid(0.8, cnPreviewPen);
  // The moved box is applied first; SetFillKeepBox below then sets the colours without replacing
  // it.
  gradient.ApplyBoxMoved(&p.rs, o.ax, o.ay, o.bx, o.by);
  rGradient* colours = gradient.Gradient();
  if (colours && colours->SetFillKeepBox(p.rs)) {
    // The gradient itself is the body to grab here. When no fill could be set, the other branch
    // records an invisible body, so the box can be moved either way.
    p.rs.SetAlpha(200);
    p.rs.Rectangle(p.hits.Of(HANDLE_BODY), b.x1, b.y1, b.x2, b.y2);
    p.rs.SetAlpha(255);
    // The handles that follow need their plain fills again.
    p.rs.ResetFillGradient();
  } else {
    hidden_body(p, b);
  }
  p.BoxGuides(b, false);
  p.SideHandles(b);
  p.CornerHandles(b);
}

// ---- paths ----

// Maps a point of the path through the drag's box map.
void map_point(const rAffineMatrix& map, double& x, double& y) { matrix_transform_point(map, x, y); }

// A point of the element through the transformation list only (not the view).
void list_point(const cRendererSurface& rs, double& x, double& y) {
  // The point goes forward through everything in force and back through the world matrix, which
  // holds the view, so the effect of the list alone remains.
  rs.TransformPoint(x, y, true);
  rs.WorldInverseTransformPoint(x, y);
}

// Turns the surface about a point of the element: the pivot is taken through the
// transformations already in force, since each change acts after them.
void turn_about(cRendererSurface& rs, double x, double y, double angle, double skew_x, double skew_y) {
  list_point(rs, x, y);
  // The pivot is moved to zero, the turn or skew applied there, and the pivot moved back. Under a
  // list that shifts by (100, 0), the pivot (10, 10) has become (110, 10) by this step.
  rs.Translate(-x, -y);
  if (angle != 0) rs.Rotate(angle);
  if (skew_x != 0 || skew_y != 0) rs.Skew(skew_x, skew_y);
  rs.Translate(x, y);
}

void move_by(cRendererSurface& rs, double x, double y, double dx, double dy) {
  // Both ends of the move are mapped and their difference is used, so the move agrees with scales
  // and rotations already in the list. Under a scale of 2, a dx of 5 becomes a translation of 10.
  double x1 = x, y1 = y, x2 = x + dx, y2 = y + dy;
  list_point(rs, x1, y1);
  list_point(rs, x2, y2);
  rs.Translate(x2 - x1, y2 - y1);
}

// Puts the path's own matrix (its transformation reference) before the transformations in
// force, as its drawing maps its points through it first, so every mark and handle of the path
// stands where the path is drawn and the mouse maps back through it. A matrix without an
// inverse is left out: its marks would collapse where no handle could be grabbed.
void transform_first(cMarkPainter& p, const rObjPath& path) {
  rObjMatrix* matrix = path.Transform() ? matrix_of_entry(path.Transform()->entry) : nullptr;
  if (!matrix) return;
  rAffineMatrix m;
  matrix->Compute(m);
  rAffineMatrix inverse;
  // An identity matrix is skipped too, as it would change nothing.
  if (!matrix_is_finite(m) || matrix_is_identity(m) || !matrix_invert(m, inverse)) return;
  const std::unique_ptr<cTransformations> now = p.rs.GetTransformations();
  // The new list is built aside, with the path's matrix first and the present entries copied
  // behind it in their order. The surface is changed only once the list is complete, so an early
  // return leaves it untouched.
  cTransformations first;
  rTransformEntry* own = first.List().Add(TRANSFORM_AFFINE);
  if (!own) return;
  own->affine = m;
  // The entries are counted from 1.
  for (int32_t i = 1; i <= now->List().Count(); ++i) {
    rTransformEntry* copy = first.List().Add(now->List().Entry(i)->kind);
    if (!copy) return;
    *copy = *now->List().Entry(i);
  }
  first.Matrix() = now->Matrix();
  p.rs.SetTransformations(&first, true);
  // The marks keep their pixel sizes under the matrix too.
  p.l = mark_lengths(p.rs);
}

bool entry_in_path(const rObjPath& path, const rPathEntry* wanted) {
  // The comparison is by pointer, so the wanted entry is not read and may be one that no longer
  // exists.
  for (rPathEntry* e = path.FirstEntry(); e; e = e->Next())
    if (e == wanted) return true;
  return false;
}

void path_point_marks(cMarkPainter& p, rObjPath& path, rPathEntry* q, const rAffineMatrix& map) {
  const rDesignDrag& d = p.drag;
  double px = 0, py = 0;
  rPathEntry* after = nullptr;
  // Without a known start there is nothing to draw from. The neighbours published below then stay
  // null, as Forget left them.
  if (!path.SegmentStart(q, px, after, py)) return;
  rPathEntry* previous = path.PreviousSegment(q);
  rPathEntry* next = path.NextSegment(q);
  p.out.previous_point = previous;
  p.out.next_point = next;
  const bool editing = d.code == HANDLE_PATH_POINT || d.code == HANDLE_PATH_CONTROL_1 ||
                       d.code == HANDLE_PATH_CONTROL_2;
  // The drag is added only to what its code names: the point itself, the first control or the
  // second. The others keep their stored values.
  const double qx = q->x.Value() + (d.code == HANDLE_PATH_POINT ? d.dx : 0);
  const double qy = q->y.Value() + (d.code == HANDLE_PATH_POINT ? d.dy : 0);
  const double o1x = d.code == HANDLE_PATH_CONTROL_1 ? d.dx : 0, o1y = d.code == HANDLE_PATH_CONTROL_1 ? d.dy : 0;
  const double o2x = d.code == HANDLE_PATH_CONTROL_2 ? d.dx : 0, o2y = d.code == HANDLE_PATH_CONTROL_2 ? d.dy : 0;
  // The fields serve several kinds of segment: cx and cy are the first control point, while rx and
  // ry are the second control point of a cubic but the two radii of an arc.
  double c1x = optional_read(q->cx) + o1x, c1y = optional_read(q->cy) + o1y;
  double c2x = optional_read(q->rx) + o2x, c2y = optional_read(q->ry) + o2y;
  if (!finite({px, py, qx, qy, c1x, c1y, c2x, c2y})) return;
  // The neighbour before: a grey square.
  if (previous) {
    double x = previous->x.Value(), y = previous->y.Value();
    map_point(map, x, y);
    p.Fill(cnHidden);
    p.Solid(1, cnGrey);
    if (finite({x, y})) p.rs.Rectangle(p.hits.Of(HANDLE_PATH_PREVIOUS), x - p.l.s, y - p.l.s, x + p.l.s, y + p.l.s);
  }
  cPath segment;
  std::vector<std::pair<double, double>> guides;  // pairs of points, dashed
  std::array<double, 6> handles{};                // 17 and 19 where shown
  bool h17 = false, h19 = false;
  switch (q->type) {
    case PATH_MOVETO:
      segment.MoveTo(qx, qy);
      break;
    case PATH_LINETO:
      segment.MoveTo(px, py);
      segment.LineTo(qx, qy);
      break;
    case PATH_ARCTO: {
      // x radius plus code 17's dx, y radius plus code 19's dy.
      const double rx = optional_read(q->rx) + o1x, ry = optional_read(q->ry) + o2y;
      guides = {{px, py}, {px + rx, py}, {px, py}, {px, py + ry}};
      segment.MoveTo(px, py);
      segment.ArcTo(rx, ry, 0, q->large != 0, q->sweep != 0, qx, qy);
      handles = {px + rx, py, px, py + ry, 0, 0};
      h17 = h19 = true;
      break;
    }
    case PATH_QUADTO:
      guides = {{px, py}, {c1x, c1y}};
      segment.MoveTo(px, py);
      segment.Curve3To(c1x, c1y, qx, qy);
      handles = {c1x, c1y, 0, 0, 0, 0};
      h17 = true;
      break;
    case PATH_CUBICTO:
      // One guide joins the start to the first control, the other joins the end to the second
      // control.
      guides = {{px, py}, {c1x, c1y}, {qx, qy}, {c2x, c2y}};
      segment.MoveTo(px, py);
      segment.Curve4To(c1x, c1y, c2x, c2y, qx, qy);
      handles = {c1x, c1y, c2x, c2y, 0, 0};
      h17 = h19 = true;
      break;
    default:
      // Any other type ends here, after the square of the neighbour before it and with both
      // neighbours published.
      return;
  }
  // The following segment begins at the dragged point, so it is shown together with the changed
  // one.
  if (editing && q->Next()) path.AppendSegment(&segment, q->Next());
  // Up to here the segment is in the path's stored coordinates; the map takes it to where the drag
  // puts the whole path. The guides and squares are mapped one point at a time for the same
  // reason.
  segment.Transform(map);
  p.rs.NoFill();
  p.Dashed(1, cnBlue);
  for (size_t i = 0; i + 1 < guides.size(); i += 2) {
    double x1 = guides[i].first, y1 = guides[i].second, x2 = guides[i + 1].first, y2 = guides[i + 1].second;
    map_point(map, x1, y1);
    map_point(map, x2, y2);
    if (finite({x1, y1, x2, y2})) p.rs.Line(nullptr, x1, y1, x2, y2);
  }
  p.Solid(1, cnBlue);
  p.rs.DrawPathNoOffset(&segment, nullptr);
  const auto blue_square = [&](uint8_t code, double x, double y) {
    // The callers pass unmapped points. Mapping them beforehand as well would apply the drag
    // twice.
    map_point(map, x, y);
    if (!finite({x, y})) return;
    p.Fill(d.code == code ? cnHandleHeld : cnHidden);
    p.Solid(1, cnBlue);
    p.rs.Rectangle(p.hits.Of(code), x - p.l.s, y - p.l.s, x + p.l.s, y + p.l.s);
  };
  blue_square(HANDLE_PATH_POINT, qx, qy);
  if (h17) blue_square(HANDLE_PATH_CONTROL_1, handles[0], handles[1]);
  if (h19) blue_square(HANDLE_PATH_CONTROL_2, handles[2], handles[3]);
  if (next) {
    double x = next->x.Value(), y = next->y.Value();
    map_point(map, x, y);
    p.Fill(cnHidden);
    p.Solid(1, cnGrey);
    if (finite({x, y})) p.rs.Rectangle(p.hits.Of(HANDLE_PATH_NEXT), x - p.l.s, y - p.l.s, x + p.l.s, y + p.l.s);
  }
}

void path_marks(cMarkPainter& p, rObjPath& path) {
  if (!path.FirstEntry()) return;
  // This has to come before the publishing and before any length is used, since it changes both
  // the transformations and the pixel size.
  transform_first(p, path);
  p.PublishTransformations();
  cPath work;
  path.AppendTo(&work);
  const rRectD bounds = work.Bounds();
  const rMarkBox box{bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  if (!valid_box(box)) return;
  p.PublishBox(box);
  const rDesignDrag& d = p.drag;
  const double cx = box.CenterX(), cy = box.CenterY();
  // Moving, turning and skewing are shown by changing the surface, and the path's points stay as
  // they are. The transformations were published above, before this change, so they do not contain
  // the drag itself.
  switch (d.code) {
    case HANDLE_BODY:
      if (finite({d.dx, d.dy})) move_by(p.rs, cx, cy, d.dx, d.dy);
      break;
    case HANDLE_ROTATE:
      if (finite(d.angle)) turn_about(p.rs, cx, cy, d.angle, 0, 0);
      break;
    case HANDLE_SKEW_X:
      if (finite(d.dx)) turn_about(p.rs, cx, cy, 0, design_path_skew_x(box, d.dx), 0);
      break;
    case HANDLE_SKEW_Y:
      if (finite(d.dy)) turn_about(p.rs, cx, cy, 0, 0, design_path_skew_y(box, d.dy));
      break;
    default:
      break;
  }
  rAffineMatrix map = design_path_box_map(box, d);
  rMarkBox b = design_path_box_after(box, d);
  // When the drag gives no usable map, map and box fall back together, so the outline and its
  // handles still agree at the undragged place.
  if (!matrix_is_finite(map) || !valid_box(b)) {
    map = affine_identity();
    b = box;
  }
  if (!matrix_is_identity(map)) work.Transform(map);
  hidden_body(p, b);
  p.Preview();
  p.rs.DrawPathNoOffset(&work, nullptr);
  p.rs.SetFillRule(FILL_NONZERO);
  p.BoxGuides(b, true);
  const double m = p.l.m, bx = b.CenterX(), by = b.CenterY();
  // Two more stems lead to the skew diamonds at 4 m, left and below. They use the dashed pen that
  // BoxGuides left set, so they must be drawn before SideHandles changes it.
  p.rs.Line(nullptr, b.x1 - 4 * m, by, b.x1 - m, by);
  p.rs.Line(nullptr, bx, b.y2 + m, bx, b.y2 + 4 * m);
  p.SideHandles(b);
  p.CornerHandles(b);
  p.RotationHandle(bx, b.y1 - 4 * m);
  p.Diamond(HANDLE_SKEW_Y, b.x1 - 4 * m, by);
  p.Diamond(HANDLE_SKEW_X, bx, b.y2 + 4 * m);
  rPathEntry* q = p.in.path_point;
  // The point comes from the editing page and may belong to another path, so it is used only after
  // it is found in this one.
  if (q && entry_in_path(path, q)) path_point_marks(p, path, q, map);
}

// ---- texts and anchors ----

void text_preview_look(cMarkPainter& p) {
  p.rs.NoPen();
  p.Fill(cnPreviewFill);
  p.rs.SetTextMode(TEXT_FULL);
  p.rs.SetTextColor(cnPreviewFill);
}

void anchor_or_path(cMarkPainter& p, rObjPath* on_path, double x, double y) {
  p.Solid(1, cnRed);
  // A text on a path shows that path's outline and gets no anchor square.
  if (on_path) {
    cPath plain;
    on_path->AppendTo(&plain);
    p.rs.NoFill();
    p.rs.DrawPathNoOffset(&plain, nullptr);
  } else {
    p.Square(HANDLE_POINT_2, x, y, p.l.c);
  }
}

void string_marks(cMarkPainter& p, rObjString& string, rSkinObject* root) {
  const rDesignDrag& d = p.drag;
  const double ox = d.code == HANDLE_POINT_2 ? d.dx : 0, oy = d.code == HANDLE_POINT_2 ? d.dy : 0;
  if (!finite({ox, oy})) return;
  text_preview_look(p);
  // The drawn text is recorded under the same code as the anchor square, so either can be dragged,
  // and a text on a path can be dragged without a square.
  string.DrawAt(&p.rs, root, p.hits.Of(HANDLE_POINT_2), nullptr, 0, ox, oy);
  rObjPath* on_path = string.IsOnPath() ? path_of_reference(string.path1) : nullptr;
  anchor_or_path(p, on_path, string.box.Get(PLACE_X) + ox, string.box.Get(PLACE_Y) + oy);
}

// ---- origins ----

void origin_marks(cMarkPainter& p, rObjOrigin& origin) {
  const rDesignDrag& d = p.drag;
  const bool custom = origin.kind == ORIGIN_CUSTOM;
  // Only a custom origin has a position of its own. The other kinds are marked at zero, because
  // Pass has applied them to the state already and zero is where they put it.
  double x = 0, y = 0;
  uint32_t color = cnBlue;
  const double c = p.l.c;
  if (custom) {
    origin.CustomX(x);
    origin.CustomY(y);
    if (d.code == HANDLE_POINT_2) {
      x += d.dx;
      y += d.dy;
    }
    if (!finite({x, y})) return;
    color = cnPreviewPen;
    p.Hidden();
    // A filled disc of the same radius as the visible circle, so the whole inside can be grabbed
    // and not just its thin lines.
    p.rs.Circle(p.hits.Of(HANDLE_POINT_2), x, y, 3 * c);
  }
  p.rs.NoFill();
  p.Solid(1.5, color);
  p.rs.Line(nullptr, x - c, y, x + c, y);
  p.rs.Line(nullptr, x, y - c, x, y + c);
  p.Dashed(3, color);
  p.rs.Line(nullptr, x - 6 * c, y, x + 6 * c, y);
  p.rs.Line(nullptr, x, y - 6 * c, x, y + 6 * c);
  p.Solid(1.5, color);
  p.rs.Circle(nullptr, x, y, 3 * c);
}

// ---- matrices ----

// The values an operation's kind uses (a rotation only its angle, the others x and y).
rMatrixOpValues op_values(rMatrixOp& op) {
  if (op.kind == MATRIX_ROTATE) return {0, 0, op.box.Get(PLACE_ANGLE)};
  return {op.box.Get(PLACE_X), op.box.Get(PLACE_Y), 0};
}

// The matrix of the operations with the selected one's values replaced.
rAffineMatrix matrix_with(rObjMatrix& matrix, const rMatrixOp* selected, const rMatrixOpValues& changed) {
  // The operations are applied in list order, which matters because turning and then moving
  // differs from moving and then turning. With no selected operation the stored values give the
  // matrix.
  rAffineMatrix m = affine_identity();
  for (rMatrixOp* op = matrix.Ops().FirstItem(); op; op = op->Next()) {
    rMatrixOpValues v = op == selected ? changed : op_values(*op);
    switch (op->kind) {
      case MATRIX_TRANSLATE: matrix_translate(m, v.x, v.y); break;
      case MATRIX_ROTATE: matrix_rotate(m, v.angle); break;
      case MATRIX_SCALE: matrix_scale(m, v.x, v.y); break;
      case MATRIX_SKEW: matrix_skew(m, v.x, v.y); break;
      default: break;
    }
  }
  return m;
}

void matrix_path_previews(cMarkPainter& p, rObjMatrix& matrix, rDrawEntry& entry, cDrawEntries* list,
                          const rAffineMatrix& m) {
  if (!list || !matrix_is_finite(m)) return;
  // A path counts only if it stands after the matrix in the same list and refers to this very
  // entry, so the entries before it are passed over.
  bool after = false;
  p.Preview();
  for (rDrawEntry* e = list->FirstEntry(); e; e = e->Next()) {
    if (e == &entry) {
      after = true;
      continue;
    }
    rObjPath* path = after ? path_of_entry(e) : nullptr;
    if (!path || !path->Transform() || path->Transform()->entry != &entry) continue;
    cPath outline;
    path->AppendTo(&outline);
    outline.Transform(m);
    p.rs.DrawPathNoOffset(&outline, nullptr);
  }
  (void)matrix;
}

void matrix_marks(cMarkPainter& p, rObjMatrix& matrix, rDrawEntry& entry, cDrawEntries* list) {
  const rDesignDrag& d = p.drag;
  const double px = p.l.px, frame = cnMatrixFrame * px;
  rMatrixOp* op = p.in.matrix_op;
  bool found = false;
  // The operation comes from the editing page. It is only compared by pointer until it is found in
  // this matrix, and an unknown one is treated as no selection.
  for (rMatrixOp* o = matrix.Ops().FirstItem(); o; o = o->Next()) found = found || o == op;
  if (!found) op = nullptr;
  rMatrixOpValues v, changed;
  if (op) {
    v = op_values(*op);
    changed = design_matrix_op_change(op->kind, v, d, frame);
    // The centre cross and its frame are still drawn without an operation, and the previews then
    // use the stored values.
    if (!finite({changed.x, changed.y, changed.angle})) op = nullptr;
  }
  if (d.preview) {
    matrix_path_previews(p, matrix, entry, list, matrix_with(matrix, op, changed));
    p.rs.ResetTransformations(true);
  }
  // The plus around the centre, 5 px to each side of its arms, 30 px long.
  const double a = cnMatrixArmHalf * px, r = (cnMatrixArm + cnMatrixArmHalf) * px;
  // Twelve corners as x, y pairs, clockwise on screen from the left corner of the top arm. Polygon
  // takes the number of points, 12, and not of the 24 values.
  const double plus[24] = {-a, -r, a, -r, a, -a, r, -a, r, a, a, a, a, r, -a, r, -a, a, -r, a, -r, -a, -a, -a};
  p.rs.NoPen();
  p.Fill(0xC8FFFFFFu);
  p.rs.Polygon(plus, 12, nullptr);
  p.rs.NoFill();
  p.Dashed(1.5, cnPreviewPen);
  const double arm = cnMatrixArm * px;
  p.rs.Line(nullptr, -arm, 0, arm, 0);
  p.rs.Line(nullptr, 0, -arm, 0, arm);
  p.rs.Rectangle(nullptr, -frame, -frame, frame, frame);
  if (!op) return;
  switch (op->kind) {
    case MATRIX_TRANSLATE: {
      // The second frame stands at the translation itself: x = 40 and y = 0 put it 40 units to the
      // right of the fixed one.
      const double x = changed.x, y = changed.y;
      p.Hidden();
      p.rs.Rectangle(p.hits.Of(HANDLE_BODY), x - frame, y - frame, x + frame, y + frame);
      p.rs.NoFill();
      p.Dashed(1.5, cnBlue, 5);
      p.rs.Rectangle(nullptr, x - frame, y - frame, x + frame, y + frame);
      p.Square(HANDLE_BODY, x, y, p.l.c, cnBlue);
      p.rs.NoFill();
      p.Solid(1, cnBlue);
      const double cross = cnMatrixCross * px;
      p.rs.Line(nullptr, x - cross, y, x + cross, y);
      p.rs.Line(nullptr, x, y - cross, x, y + cross);
      break;
    }
    case MATRIX_ROTATE: {
      // Published before the turn, so the transformations do not contain the rotation that is
      // being changed.
      p.PublishTransformations();
      p.PublishCenter(0, 0);
      turn_about(p.rs, 0, 0, changed.angle, 0, 0);
      p.rs.NoFill();
      p.Dashed(1.5, cnBlue, 5);
      p.rs.Rectangle(nullptr, -frame, -frame, frame, frame);
      const double up = 1.5 * frame;
      p.rs.Line(nullptr, 0, 0, 0, -up);
      p.RotationHandle(0, -up, cnBlue);
      break;
    }
    case MATRIX_SCALE: {
      // The frame scaled about zero: a frame of 50 with scales 2 and 0.5 runs from (-100, -25) to
      // (100, 25). A negative scale exchanges the sides, and the handles go with them.
      const rMarkBox b{-frame * changed.x, -frame * changed.y, frame * changed.x, frame * changed.y};
      p.out.has_box = true;
      p.out.box = {b.y1, b.x1, b.x2, b.y2};
      p.out.has_center = true;
      // The centre fields carry the two scale values here and not a point, which is why PublishBox
      // is not used.
      p.out.center_x = changed.x;
      p.out.center_y = changed.y;
      p.rs.NoFill();
      p.Dashed(1.5, cnBlue, 5);
      p.rs.Rectangle(nullptr, b.x1, b.y1, b.x2, b.y2);
      p.SideHandles(b, cnBlue);
      p.CornerHandles(b, cnBlue);
      break;
    }
    case MATRIX_SKEW: {
      p.PublishTransformations();
      p.out.has_center = true;
      // As with the scale, these are the operation's values and not a point.
      p.out.center_x = changed.x;
      p.out.center_y = changed.y;
      turn_about(p.rs, 0, 0, 0, changed.x, changed.y);
      p.rs.NoFill();
      p.Dashed(1.5, cnBlue, 5);
      p.rs.Rectangle(nullptr, -frame, -frame, frame, frame);
      // Drawn after the skew, so the diamonds stay on the bottom and left edges of the skewed
      // frame.
      p.Diamond(HANDLE_SKEW_X, 0, frame);
      p.Diamond(HANDLE_SKEW_Y, -frame, 0);
      break;
    }
    default:
      break;
  }
}

// ---- objects ----

void router_marks(cMarkPainter& p, rObject& object) {
  const rDesignDrag& d = p.drag;
  const bool first = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_1;
  const bool second = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_2;
  const rPointOffset tip{first ? d.dx : 0, first ? d.dy : 0};
  const rPointOffset base{second ? d.dx : 0, second ? d.dy : 0};
  // Three corner codes are reused for the wedge's measures: left width, right width and bend. Each
  // takes the drag's dx alone.
  const double dleft = d.code == HANDLE_CORNER_TL ? d.dx : 0;
  const double dright = d.code == HANDLE_CORNER_TR ? d.dx : 0;
  const double dcurve = d.code == HANDLE_CORNER_BL ? d.dx : 0;
  const double x1 = object.X() + tip.x, y1 = object.Y() + tip.y;
  // DX and DY hold the second point's position here, while the box marks read them as a size.
  const double x2 = object.DX() + base.x, y2 = object.DY() + base.y;
  const double left = optional_read(object.length) + dleft, right = optional_read(object.space) + dright;
  const double bend = object.Angle() + dcurve;
  if (!finite({x1, y1, x2, y2, left, right, bend, object.scx})) return;
  p.PublishTransformations();
  p.Solid(0.8, cnPreviewPen);
  p.Fill(cnPreviewFill);
  object.DrawRouter(&p.rs, &tip, p.hits.Of(HANDLE_STROKE), dcurve, dright, dleft, &base);
  // The guides, as the wedge is built: the base across the chord at the second point.
  const double across = vector_angle(x1, y1, x2, y2);
  double lx = 0, ly = 0, rx = 0, ry = 0;
  polar_to_xy(x2, y2, across, left, lx, ly);
  // The negative distance leads to the other side of the chord: left 10 and right 6 give a base 16
  // long.
  polar_to_xy(x2, y2, across, -right, rx, ry);
  double cx = 0, cy = 0, kx = 0, ky = 0;
  // The value scx is a fraction of the chord counted from the first point. With a chord of 200 and
  // 0.25, the bend starts 50 from it.
  point_along_line(x1, y1, x2, y2, point_distance(x1, y1, x2, y2) * object.scx, cx, cy);
  polar_to_xy(cx, cy, across, -bend, kx, ky);
  p.rs.NoFill();
  p.Dashed(1.5, cnRed);
  p.rs.Line(nullptr, x1, y1, x2, y2);
  p.rs.Line(nullptr, lx, ly, rx, ry);
  p.rs.Line(nullptr, cx, cy, kx, ky);
  p.Square(HANDLE_POINT_1, x1, y1, p.l.c);
  p.Square(HANDLE_POINT_2, x2, y2, p.l.c);
  p.Round(HANDLE_CORNER_TL, lx, ly, p.l.s);
  p.Round(HANDLE_CORNER_TR, rx, ry, p.l.s);
  p.Round(HANDLE_CORNER_BL, kx, ky, p.l.s);
}

void pointer_marks(cMarkPainter& p, rObject& object) {
  const rDesignDrag& d = p.drag;
  const bool first = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_1;
  const bool second = d.code == HANDLE_STROKE || d.code == HANDLE_POINT_2;
  const double x1 = object.X() + (first ? d.dx : 0), y1 = object.Y() + (first ? d.dy : 0);
  const double x2 = object.DX() + (second ? d.dx : 0), y2 = object.DY() + (second ? d.dy : 0);
  if (!finite({x1, y1, x2, y2})) return;
  p.rs.NoFill();
  p.Solid(3, cnHidden);
  p.rs.Line(p.hits.Of(HANDLE_STROKE), x1, y1, x2, y2);
  p.Dashed(1.5, cnPreviewPen);
  p.rs.Line(nullptr, x1, y1, x2, y2);
  // The tip on the first point, its base 2c towards the second.
  const double length = point_distance(x1, y1, x2, y2);
  // The direction from the second point to the first. When the points coincide there is none, so
  // the tip points up and no division by zero occurs.
  const double ux = length > 0 ? (x1 - x2) / length : 0, uy = length > 0 ? (y1 - y2) / length : -1;
  const double c = p.l.c;
  // The base lies 2c back from the tip: for points at x = 10 and x = 50, ux is -1 and the base is
  // centred at 10 + 2c.
  const std::array<double, 6> t = design_triangle(x1 - ux * 2 * c, y1 - uy * 2 * c, ux, uy, 2 * c);
  p.HandleLook(HANDLE_POINT_1);
  p.rs.Triangle(p.hits.Of(HANDLE_POINT_1), t[0], t[1], t[2], t[3], t[4], t[5]);
  p.Square(HANDLE_POINT_2, x2, y2, c);
}

void box_object_marks(cMarkPainter& p, rObject& object, rSkinObject* root, uint8_t role, bool list_is_resource) {
  const rDesignDrag& d = p.drag;
  const rMarkBox b = design_box_after(object.X(), object.Y(), object.DX(), object.DY(), d);
  const rBoxOffsets o = design_box_offsets(d.code, d.shift, d.dx, d.dy);
  if (!valid_box(b)) return;
  p.PublishTransformations();
  p.PublishBox(b);
  hidden_body(p, b);
  // The content is drawn only during a preview or for a resource list; shape and thumb boxes get
  // just their box and handles.
  if ((role == ROLE_TEXTBOX || role == ROLE_NUMBBOX) && (d.preview || list_is_resource)) {
    p.Solid(0.8, cnPreviewPen);
    p.rs.SetTextColor(cnPreviewFill);
    const rPointOffset size{o.bx, o.by}, at{o.ax, o.ay};
    if (role == ROLE_TEXTBOX) {
      object.DrawTextBox(&p.rs, root, nullptr, &size, &at);
    } else {
      object.DrawNumberBox(&p.rs, root, std::string(), false, nullptr, &size, &at);
    }
  }
  p.BoxGuides(b, false);
  p.SideHandles(b);
  p.CornerHandles(b);
}

void anchored_object_marks(cMarkPainter& p, rObject& object, rSkinObject* root, uint8_t role) {
  const rDesignDrag& d = p.drag;
  const double ox = d.code == HANDLE_POINT_2 ? d.dx : 0, oy = d.code == HANDLE_POINT_2 ? d.dy : 0;
  if (!finite({ox, oy})) return;
  text_preview_look(p);
  // The other roles may draw their characters as SVG pictures, which the text colour does not
  // reach, so those get the preview's red at alpha 80 separately.
  const bool svg_digits = role != ROLE_DATE && role != ROLE_TZONE;
  if (svg_digits) p.rs.SetSvgColorRGB(0xFF0000, 80);
  object.DrawAt(&p.rs, root, p.hits.Of(HANDLE_POINT_2), nullptr, 0, ox, oy);
  if (svg_digits) p.rs.ResetSvgColor();
  const double x = object.X() + ox, y = object.Y() + oy;
  anchor_or_path(p, object.IsOnPath() ? path_of_reference(object.path) : nullptr, x, y);
  // An alarm's DX is drawn as a radius about its anchor; it has no handle here.
  if (role == ROLE_ALARM) {
    p.rs.NoFill();
    p.Solid(1, cnRed);
    p.rs.Circle(nullptr, x, y, object.DX());
  }
}

void button_object_marks(cMarkPainter& p, rObject& object, rSkinObject* root) {
  const rDesignDrag& d = p.drag;
  // No tool root has reference points of its own: the current origin stands for them.
  const double rx = root->origin_x, ry = root->origin_y;
  // The origin is read before this reset and added to the position by hand below, so the two steps
  // must keep their order.
  root->ResetTransform();
  const double ox = d.code == HANDLE_POINT_2 ? d.dx : 0, oy = d.code == HANDLE_POINT_2 ? d.dy : 0;
  const double x = object.X() + rx + ox, y = object.Y() + ry + oy;
  if (!finite({x, y})) return;
  p.Solid(2, cnPreviewPen);
  p.Fill(cnPreviewFill);
  object.DrawButtonBack(&p.rs, root, p.hits.Of(HANDLE_POINT_2), x, y);
  object.DrawButtonBack(&p.rs, root, nullptr, x, y);
}

void object_marks(cMarkPainter& p, rObject& object, rSkinObject* root, uint8_t role, bool list_is_resource) {
  switch (role) {
    case ROLE_DATE:
    case ROLE_DIGITS:
    case ROLE_TZONE:
    case ROLE_AM:
    case ROLE_PM:
    case ROLE_ALARM:
      anchored_object_marks(p, object, root, role);
      break;
    case ROLE_SHAPEBOX:
    case ROLE_TEXTBOX:
    case ROLE_NUMBBOX:
    case ROLE_THUMBBOX:
      box_object_marks(p, object, root, role, list_is_resource);
      break;
    case ROLE_ROUTER:
      router_marks(p, object);
      break;
    case ROLE_ROUTING:
      pointer_marks(p, object);
      break;
    default:
      // The button roles are taken as one unbroken range. A new button role has to lie inside it
      // to get marks; any role not handled here gets none.
      if (role >= ROLE_BUTTON_CLOSE && role <= ROLE_BUTTON_HISTORY) button_object_marks(p, object, root);
      break;
  }
}

// ---- the lens merge ----

void lens_marks(cMarkPainter& p, rDrawEntry& entry, rSkinObject* root) {
  rElementRoutines* merge = entry.Element();
  if (!merge) return;
  p.Preview();
  merge->Draw(&p.rs, root);
}

// ---- the drawing state up to the element ----

bool replays(uint8_t kind) {
  // Only these kinds are repeated before the marks are drawn. Another kind that alters later
  // entries must be added, or the marks would be drawn in a different state from the element.
  return kind == DK_FILL_RULE || kind == DK_TEXT_ALIGN || kind == DK_TEXT_SPACING || kind == DK_FONT ||
         kind == DK_ORIGIN;
}

// Applies the state entries of the list (and the groups in it) before the target; the target
// itself too with including. True when the target was met.
bool replay_to(rSkinObject* root, cDrawEntries* list, const rDrawEntry* target, bool including, int32_t depth) {
  // The depth limit ends the descent into nested groups. False means not found, here as well as at
  // the end of a list.
  if (!list || depth > cnMaxGroupDepth) return false;
  for (rDrawEntry* e = list->FirstEntry(); e; e = e->Next()) {
    if (e == target) {
      if (including && replays(e->kind)) draw_apply_state(root, *e);
      return true;
    }
    if (e->kind == DK_GROUP) {
      // A hit inside a group stops all outer levels at once. Without a hit, the group's state
      // entries stay applied for the entries after the group.
      if (replay_to(root, e->Group(), target, including, depth + 1)) return true;
    } else if (replays(e->kind)) {
      draw_apply_state(root, *e);
    }
  }
  return false;
}

// The selection as the context holds it (the caller holds its lock).
void take_selection(const rEditContext& context, rDesignMarksInput& in) {
  // A selection made in another root is dropped, so its entry is not looked up in this one.
  in.entry = context.root == in.root ? context.element : nullptr;
  in.page_shown = context.page != nullptr;
  // The cast gives null for another kind of page and for no page, which then means no selected
  // point or operation.
  const auto* path_page = dynamic_cast<const TEditObjPath*>(context.page);
  const auto* matrix_page = dynamic_cast<const TEditObjMatrix*>(context.page);
  in.path_point = path_page ? path_page->CurrentEntry() : nullptr;
  in.matrix_op = matrix_page ? matrix_page->CurrentOp() : nullptr;
}

}  // namespace

cDesignMarks::cDesignMarks() = default;
cDesignMarks::~cDesignMarks() = default;

void cDesignMarks::Forget() {
  element_transformations.reset();
  has_center = false;
  center_x = center_y = 0;
  has_box = false;
  box = {};
  previous_point = next_point = nullptr;
}

eMarksPass cDesignMarks::Pass(cRendererSurface& rs, const rDesignMarksInput& given, const rDesignHandleHits& hits) {
  // A copy, because take_selection overwrites the selection fields while the caller's input has to
  // stay as it is.
  rDesignMarksInput in = given;
  rSkinSingleRoot* root = in.root;
  const bool tool = in.tool >= 1 && in.tool <= 3 && root &&
                    (root->list_id == TOOL_TEXT || root->list_id == TOOL_MAGNIFIER || root->list_id == TOOL_TYPE);
  // Only tried: a design pass holds the root for a whole pass, and the window must not wait.
  std::unique_lock<TMutexLock> context;
  if (tool && in.context) {
    context = std::unique_lock<TMutexLock>(in.context->lock, std::try_to_lock);
    // Both busy answers come before anything is cleared, so the last picture and its hit tests
    // remain usable until the caller tries again.
    if (!context.owns_lock()) return MARKS_BUSY;
    take_selection(*in.context, in);
  }
  rDrawEntry* entry = in.entry;
  const bool marks = tool && entry && in.page_shown;
  if (marks && !root->TryLock()) return MARKS_BUSY;
  // Not busy: the last pass's picture, hit tests and published values go.
  if (in.clear_layer) rs.ClearRGBA(0, 0, 0, 0);
  hits.Clear();
  Forget();
  // The root was not locked in this case, so the return has to stand before the guard that unlocks
  // it.
  if (!marks) return MARKS_NONE;
  // The guard stands before lent, so lent is destroyed first, while the root is still locked. The
  // context's lock, taken earliest, is released last.
  struct rRootHold {
    rSkinSingleRoot* root;
    ~rRootHold() { root->Unlock(); }
  } hold{root};
  // The root draws on the overlay's surface with its font for this pass only.
  cViewDrawingScope lent(root, &rs, in.font);
  root->PrepareToolDrawing(&rs, in.font, nullptr, nullptr, 200, in.zoom, false, 0);
  rs.ResetStyles();
  rs.SetPixelZoom(1);
  rs.SetFont(in.font);
  cDrawEntries* list = root->List();
  const uint8_t kind = entry->kind;
  cDrawEntries* own_list = find_list_of_entry(list, entry);
  const bool resource = own_list && own_list->list_id == '0';
  // A custom origin is marked where it puts the origin, so the state stops before it; any
  // other origin where the state has it, after it.
  rObjOrigin* origin = kind == DK_ORIGIN ? origin_of_entry(entry) : nullptr;
  const bool custom = origin && origin->kind == ORIGIN_CUSTOM;
  // The transformation is also reset when the entry was not found in the list: the replay then ran
  // through all its entries, and their combined shift has nothing to do with this element.
  if (!replay_to(root, list, entry, origin && !custom, 0) || custom) root->ResetTransform();
  // Made after the replay, because the constructor takes its pixel lengths from the state that the
  // replay left.
  cMarkPainter p(rs, in, hits, *this);
  switch (kind) {
    case DK_LINE:
      if (rObjLine* line = line_of_entry(entry)) line_marks(p, *line);
      break;
    case DK_CIRCLE:
      if (rObjCircle* circle = circle_of_entry(entry)) circle_marks(p, *circle, root);
      break;
    case DK_RECTANGLE:
      if (rObjRectangle* rect = rectangle_of_entry(entry)) rectangle_marks(p, *rect, root);
      break;
    case DK_PATH:
      if (rObjPath* path = path_of_entry(entry)) path_marks(p, *path);
      break;
    case DK_STRING:
      if (rObjString* string = string_of_entry(entry)) string_marks(p, *string, root);
      break;
    case DK_IMAGE:
      if (rObjImage* image = image_of_entry(entry)) image_marks(p, *image, root, resource);
      break;
    case DK_SVG:
      if (rObjSVG* svg = svg_of_entry(entry)) svg_marks(p, *svg, root);
      break;
    case DK_ORIGIN:
      origin_marks(p, *origin);
      break;
    case DK_GRADIENT:
      if (rObjGradient* gradient = gradient_of_entry(entry)) gradient_marks(p, *gradient);
      break;
    case DK_MATRIX:
      if (rObjMatrix* matrix = matrix_of_entry(entry)) matrix_marks(p, *matrix, *entry, own_list);
      break;
    case DK_OBJECT:
      if (rObject* object = object_of_entry(entry)) object_marks(p, *object, root, entry->role, resource);
      break;
    case DK_LENS_MERGE:
      lens_marks(p, *entry, root);
      break;
    default:
      break;
  }
  // The surface is handed back without the element's transformations and styles, so nothing of
  // them carries into what is drawn next.
  rs.ResetTransformations(true);
  rs.ResetStyles();
  return MARKS_DRAWN;
}
