// Plane geometry shared by the renderer, the SVG reader and the editing code. Angles are
// degrees; x grows to the right and y downwards, so a growing angle turns clockwise on the
// screen. Nothing here keeps state or allocates.
#pragma once

#include <cstdint>

// An affine matrix: a point (x, y) maps to (sx x + shx y + tx, shy x + sy y + ty). The six
// doubles are in the order of AGG's trans_affine, so one converts to the other field by field.
// Multiply by it to turn degrees into radians.
constexpr double cnDegToRad = 0.017453292519943295;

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

// ---- matrix routines ----
//
// Each works in place on the caller's matrix and answers it. "Multiplies by T" always
// means that the existing mapping acts first and T after it (post-multiplication), so
// matrix_scale(matrix_translate(matrix_identity(m), 10, 0), 2, 2) maps x to (x + 10) x 2.

rAffineMatrix& matrix_identity(rAffineMatrix& m);
// tx += dx, ty += dy.
rAffineMatrix& matrix_translate(rAffineMatrix& m, double dx, double dy);
// Multiplies by a rotation of angle degrees, first folded into 0..360 by angle_normalize
// (so -90 and 270 give the same matrix); growing angles turn clockwise on the screen.
rAffineMatrix& matrix_rotate(rAffineMatrix& m, double angle);
// sx, shx and tx are multiplied by kx; shy, sy and ty by ky.
rAffineMatrix& matrix_scale(rAffineMatrix& m, double kx, double ky);
// Multiplies by the skew with shear factors tan(ax) and tan(ay); the angles are radians.
rAffineMatrix& matrix_skew(rAffineMatrix& m, double ax, double ay);
// m becomes m followed by n.
rAffineMatrix& matrix_multiply(rAffineMatrix& m, const rAffineMatrix& n);

// How matrix_viewport fits a world rectangle into a device rectangle: stretched, or with
// its aspect kept and the whole world rectangle inside the device one (meet), the free
// margin split at the alignment fractions the name gives (XMIN 0, XMID 0.5, XMAX 1).
// Any other value stretches.
enum eViewportAspect : uint8_t {
  ASPECT_STRETCH = 0,
  ASPECT_XMIN_YMIN = 1,
  ASPECT_XMID_YMIN = 2,
  ASPECT_XMAX_YMIN = 3,
  ASPECT_XMIN_YMID = 4,
  ASPECT_XMID_YMID = 5,
  ASPECT_XMAX_YMID = 6,
  ASPECT_XMIN_YMAX = 7,
  ASPECT_XMID_YMAX = 8,
  ASPECT_XMAX_YMAX = 9,
};

// Multiplies by the mapping of the world rectangle onto the device rectangle. A rectangle
// with a side shorter than 1e-30 on either side makes the mapping a translation of world
// (x1, y1) onto device (x1, y1). No aspect crops: world (0, 0)-(200, 100) onto device
// (0, 0)-(100, 100) with ASPECT_XMID_YMID scales by 0.5 and fills device y 25..75.
rAffineMatrix& matrix_viewport(rAffineMatrix& m, uint8_t aspect, double world_x1, double world_y1, double world_x2,
                               double world_y2, double device_x1, double device_y1, double device_x2,
                               double device_y2);

// Whether all six values are finite numbers.
bool matrix_is_finite(const rAffineMatrix& m);
// The inverse of m, by its determinant (a matrix whose diagonal is 0, such as a quarter
// turn, has one). False, inverse left as it was, when there is none: a determinant of 0, or
// values that are not finite numbers before or after.
bool matrix_invert(const rAffineMatrix& m, rAffineMatrix& inverse);
// Replaces (x, y) by the mapped point.
void matrix_transform_point(const rAffineMatrix& m, double& x, double& y);
// Replaces (x, y) by the point the matrix maps onto it. A matrix without an inverse (a
// determinant of 0, or one whose reciprocal is not finite) leaves the point as it is and
// answers false.
bool matrix_inverse_transform_point(const rAffineMatrix& m, double& x, double& y);
// True when each of the six values is within 1e-14 of the identity's (float_equal);
// callers skip such a matrix.
bool matrix_is_identity(const rAffineMatrix& m);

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

// The distance between two points.
double point_distance(double x1, double y1, double x2, double y2);
// The point at the distance from (x1, y1) on the line towards (x2, y2) (a negative distance
// goes the other way, beyond (x1, y1)); (x1, y1) itself when both points are one, since
// the line then has no direction.
void point_along_line(double x1, double y1, double x2, double y2, double distance, double& x, double& y);
