// Plane geometry shared by the renderer, the SVG reader and the editing code. Angles are
// degrees; x grows to the right and y downwards, so a growing angle turns clockwise on the
// screen. Nothing here keeps state or allocates.
#pragma once

// An affine matrix: a point (x, y) maps to (sx x + shx y + tx, shy x + sy y + ty). The six
// doubles are in the order of AGG's trans_affine, so one converts to the other field by field.
struct rAffineMatrix {
  double sx;
  double shy;
  double shx;
  double sy;
  double tx;
  double ty;
};

// The identity matrix.
constexpr rAffineMatrix affine_identity() { return {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}; }

// The point at the angle and radius from the centre. Inside 0..360 that is
// (cx + r cos a, cy + r sin a); an angle outside 0..360 (or not a number) gives the centre.
void polar_to_xy(double cx, double cy, double angle, double radius, double& x, double& y);

// True when the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) meet, touching end points
// included; x and y receive the meeting point and are written only when the answer is true.
// For segments that overlap on one line the point is an end point of the overlap: the
// second segment's start or end when it lies on the first, else the first's start.
bool segment_intersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          double& x, double& y);

// The angle folded into 0..360: above 360 it lands in (0, 360], below 0 in [0, 360), so 360
// and 720 give 360 and -360 gives 0. An infinite angle, which has no direction, gives NaN.
double angle_normalize(double angle);

// The direction of point 1 seen from point 2 in 0..360, with 360 (not 0) straight up, 90 to
// the right, 180 down and 270 to the left; a vertical pair of points always gives 360.
double vector_angle(double x1, double y1, double x2, double y2);
