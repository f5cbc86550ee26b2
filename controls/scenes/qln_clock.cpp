#include "controls/scenes/qln_clock.h"

#include <cmath>

#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path.h"

namespace {

std::unique_ptr<cHitTest> interior_hit_test() {
  auto hit = std::make_unique<cHitTest>();
  hit->SetHitInterior(true);
  return hit;
}

struct rPoint {
  double x = 0, y = 0;
};

rPoint polar(double cx, double cy, double angle, double radius) {
  rPoint p;
  polar_to_xy(cx, cy, angle, radius, p.x, p.y);
  return p;
}

double folded(double angle) {
  const double a = std::fmod(angle, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// A crescent between the point at 335 degrees and the one at 205 on the circle of radius r:
// over the top along that circle, back along a flatter arc of radius 1.6 r; then turned by
// -70 degrees about the centre and moved 7 left and 6 up.
std::unique_ptr<cPath> first_arrow(double s, double d) {
  const double c = s / 2, r = d / 2 - 32;
  const rPoint from = polar(c, c, 335, r), to = polar(c, c, 205, r);
  auto path = std::make_unique<cPath>();
  path->MoveTo(from.x, from.y);
  path->ArcTo(r, r, 0, false, false, to.x, to.y);
  path->ArcTo(1.6 * r, 1.6 * r, 0, false, false, from.x, from.y);
  path->ClosePolygon();
  rAffineMatrix m;
  matrix_identity(m);
  matrix_translate(m, -c, -c);
  matrix_rotate(m, -70);
  matrix_translate(m, c - 7, c - 6);
  path->Transform(m);
  return path;
}

// An arc from 350 degrees over the top to 190 on the circle of radius r, then an arrow
// head at its end: out beyond the circle to a tip 20 degrees further on, and back inside
// the circle; turned by -2 degrees about the centre.
std::unique_ptr<cPath> second_arrow(double s, double d) {
  const double c = s / 2, r = d / 2 - 18;
  const rPoint from = polar(c, c, 350, r), to = polar(c, c, 190, r);
  const rPoint out = polar(c, c, 186, r + 14), tip = polar(c, c, 170, r);
  const rPoint in = polar(c, c, 186, r - 14), back = polar(c, c, 190, r - 6);
  auto path = std::make_unique<cPath>();
  path->MoveTo(from.x, from.y);
  path->ArcTo(r, r, 0, false, false, to.x, to.y);
  path->Curve3To(out.x, out.y, tip.x, tip.y);
  path->Curve3To(in.x, in.y, back.x, back.y);
  path->ClosePolygon();
  rAffineMatrix m;
  matrix_identity(m);
  matrix_translate(m, -c, -c);
  matrix_rotate(m, -2);
  matrix_translate(m, c, c);
  path->Transform(m);
  return path;
}

std::unique_ptr<cGradientLinearX> arrow_gradient() {
  auto gradient = std::make_unique<cGradientLinearX>(0, 100);
  gradient->SetTieTo(true);
  gradient->SetFitTo(true);
  gradient->AddStopARGB(0.0, 0xFFFFFFFF);
  gradient->AddStopARGB(0.2, 0xDCFFFFFF);
  gradient->AddStopARGB(1.0, 0xC8696969);
  return gradient;
}

}  // namespace

rClockCommons::rClockCommons() {
  for (auto& hit : hits) hit = interior_hit_test();
  for (auto& group : hit_groups)
    for (auto& hit : group) hit = interior_hit_test();
  digits = digit_glyph_set_create(false);
  matrix_identity(digit_matrix);
  matrix_scale(digit_matrix, cnClockDigitScale, cnClockDigitScale);
  // Widths are lengths along x: the matrix's x scale, without its translation.
  digits->widest *= digit_matrix.sx;
  for (rDigitGlyph& glyph : digits->glyphs) glyph.offset *= digit_matrix.sx;
}

rClockCommons::~rClockCommons() = default;

void rClockCommons::Layout(double outer_size, double inner_size) {
  const double s = outer_size, d = inner_size;
  face.outer = s;
  face.inner = d;
  face.margin = 0.12 * d;
  face.a = 0.075 * d;
  face.b = 0.24 * d;
  face.c = 0.2 * face.b;
  const double left = (s - d) / 2, top = (s - d) / 2;
  face.square = {.y1 = top, .x1 = left, .x2 = left + d, .y2 = top + d};
  face.face = {.y1 = top + face.margin, .x1 = left + face.margin, .x2 = left + d - face.margin,
               .y2 = top + d - face.margin};
  face.face_copy = face.face;
  arrow_second = second_arrow(s, d);
  arrow_first = first_arrow(s, d);
  arrow_gradient = ::arrow_gradient();
}

void rClockCommons::SetTime(const rDate& date_value, const rTime& time_value) {
  date = date_value;
  time = time_value;
  hands.second = folded(90.0 - time.second * 6.0);
  hands.minute = folded(90.0 - (time.minute + time.second / 60.0) * 6.0);
  hands.hour = folded(90.0 - ((time.hour % 12) + time.minute / 60.0) * 30.0);
}
