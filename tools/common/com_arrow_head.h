// The arrow head of a callout arrow or line end E whose other end is F, with the size
// factor s = size / 100: a line at least 6 s long is shortened at E by 6 s toward F and
// the head drawn from there; a shorter one keeps E and the head moves back along it. The
// tip lies on E either way; the head is 8 s long, 6 s wide, with a notch 2 s deep at which
// a shortened line ends.
#pragma once

struct rArrowHead {
  double end_x = 0, end_y = 0;  // where the line is drawn to
  // The marker in the frame of the drawn end: the origin at (end_x, end_y), the first axis
  // across the line, the second pointing back along it toward F.
  double vx[4] = {}, vy[4] = {};
  bool valid = false;  // false for ends or a size that are not finite: no head
};

rArrowHead arrow_head(double ex, double ey, double fx, double fy, double size);

// A vertex of the head in scene coordinates (for hit areas and tests). A line of no length
// takes the back axis along +y; its tip still lies on E.
void arrow_head_point(const rArrowHead& head, double ex, double ey, double fx, double fy, int index, double& x,
                      double& y);

class cRendererSurface;

// Hands the head to the renderer as the line's begin marker (at the line's last point) or
// its final marker (at its first point); the line must then be drawn to end_x, end_y.
void arrow_head_marker(cRendererSurface& rs, const rArrowHead& head, bool begin);

// Arrow sizes (percent) beyond the dialogs' range are held to it (the rasteriser's integer
// range).
inline constexpr double cnArrowHeadMaxSize = 999;
// The head at the end (ex, ey) of the line to (fx, fy) handed to the renderer as the begin
// or final marker; the end moves to where the line is drawn to. Nothing for a size not
// above 0 or ends that give no head.
void arrow_head_place(cRendererSurface& rs, double& ex, double& ey, double fx, double fy, double size, bool begin);
