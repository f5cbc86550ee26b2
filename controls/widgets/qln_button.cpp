/*
 * Draws push-button faces in five styles and turns mouse, keyboard and focus events into hover,
 * pressed and click states. An event handler of the button writes the state into its scene and
 * invalidates it; the scene's Render then sets up shadow, distortion and the grey effect and calls
 * one painter. The painter records its body in the scene's hit test, which TrackMouse reads on the
 * next mouse event, so hover is judged by the face as last rendered. The timer's Tick moves the
 * distortion on, follows the cursor and ends the keyboard flash. After a font change the order is
 * font, rich layout, invalidation, minimum height, as each step uses the one before.
 */
#include "controls/widgets/qln_button.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/core/zef_platform.h"
#include "framework/render/text/zef_font.h"

#include "framework/core/zef_2D.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

// "a over b": top to bottom across the box of the shape it fills.
std::unique_ptr<cGradientLinearY> gradient(uint32_t top, uint32_t bottom) {
  // The renderer is handed a bare pointer to the ramp, so callers keep the result in a local until
  // the shapes filled with it are drawn.
  auto g = std::make_unique<cGradientLinearY>(0, 100);
  g->AddStopARGB(0, top);
  g->AddStopARGB(1, bottom);
  g->SetTieTo(true);
  g->SetFitTo(true);
  return g;
}

// An effect on each shape drawn while it is set: a gaussian blur, then a lightening.
struct rFaceEffect {
  // Both are applied to the shape's bitmap in pixels or filter units, not world units; zero leaves
  // that step out. Callers turn a length into a blur with device_radius.
  int32_t blur;
  int32_t lighten;
};

// The effect is captured by value, so the caller's struct need not outlive the call. It stays set
// until ClearEffect, and the result is whatever SetEffect answers.
bool face_effect(cRendererSurface& rs, double margin, const rFaceEffect& effect) {
  return rs.SetEffect(
      [e = effect](cBitmap* bitmap, bool&) {
        if (e.blur > 0) bf_gaussian_blur(bitmap, e.blur, 0, nullptr);
        if (e.lighten != 0) bf_lightness(bitmap, e.lighten, 0, nullptr);
      },
      margin);
}

// Scales a world length to whole device pixels, so that a blur keeps its look at other scales:
// length 2 at a scale of 1.5 gives 3. A negative, NaN or huge result (1000 and up) gives 0, which
// means no blur; the test also keeps the cast to int32_t in range.
int32_t device_radius(cRendererSurface& rs, double length) {
  const double r = std::round(rs.DeviceLength(length));
  return r >= 0 && r < 1000 ? int32_t(r) : 0;
}

// The face's rectangle with its right and bottom edges (x2, y2) and its centre (cx, cy) worked out
// once for the painter.
struct rFace {
  double X, Y, W, H, x2, y2, cx, cy;
};

// Every painter starts here and draws nothing on false. For x = 3 and w = 148, x2 is 151 and cx is
// (3 + 3 + 148) / 2 = 77. The last test catches a sum of finite values that overflows; f is
// already written by then, so it counts only when the answer is true.
bool face_of(double x, double y, double w, double h, double min_w, double min_h, rFace& f) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return false;
  if (!(w >= min_w && h >= min_h)) return false;
  f = {x, y, w, h, x + w, y + h, (x + x + w) / 2, (y + y + h) / 2};
  return std::isfinite(f.x2) && std::isfinite(f.y2);
}

// The yellow-to-red halo one pixel wide around the outline: drawn once, almost invisibly,
// to cast the caller's shadow, then again with a blurred shadow coloured by the ramp. The
// shadow is off afterwards.
template <class Outline>
void focus_glow(cRendererSurface& rs, const Outline& outline) {
  // Alpha 1 of 255: the shape has to be drawn for a shadow to be cast, but must not show under the
  // face.
  rs.SetFillColor(color_rgba(255, 255, 255, 1));
  rs.NoPen();
  rs.SetShadowFromFill(1);
  outline();
  {
    // The ramp lives only in this block, so the shadow settings that point to it must not outlast
    // it; the saver puts the former ones back.
    cRendererSaver keep(rs, eSavedParts::Shadow);
    cGradientLinearY ramp(0, 100);
    ramp.AddStopRGBA(0, 255, 251, 152, 255);
    ramp.AddStopRGBA(1, 178, 34, 34, 255);
    rs.SetZoomShadow(1.0);
    rs.SetShadowEffect(SHADOW_BLUR);
    rs.SetShadowBlur(2.5);
    rs.SetShadowGradient(&ramp);
    outline();
  }
  rs.NoShadow();
}

// x, y is the caption's centre for both kinds of text. The shadow and alignment set here are left
// set on return; the scene clears such leftovers with ResetStyles at its next render.
void draw_caption(cRendererSurface& rs, const std::string& text, cComplexText* rich, double blur, double x, double y) {
  rs.ResetShadow();
  rs.SetZoomShadow(1.0);
  rs.SetShadowEffect(SHADOW_BLUR);
  rs.SetShadowBlur(blur);
  rs.SetShadowColorRGBA(0, 0, 50, 200);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  // The painters switch the pen off for their fills, so it is brought back before the text is
  // drawn.
  rs.RestorePen();
  if (rich != nullptr) {
    // Centred by its laid-out size, whatever its own alignment says.
    rich->Render(&rs, DRAW_PLAIN | DRAW_LINKS, x - rich->TextWidth() / 2, y - rich->TextHeight() / 2, nullptr);
  } else {
    // Plain text relies on the centre alignment set above, so x and y are passed as they are.
    rs.DrawText(text, nullptr, x, y);
  }
}

// c1 fills the body (at alpha 180), c2 draws its outline, c3 is the light at the bottom and c6 the
// highlight at the top, which fades towards c5 at alpha 0.
struct rRoundColors {
  uint32_t c1, c2, c3, c5, c6;
};
// One row per TColorIndex value, in the order of the enum and with grey last; pick relies on both.
// The same holds for the other colour tables.
constexpr rRoundColors cnRound[] = {
    {color_rgb(0, 50, 180), color_rgb(0, 0, 80), color_rgb(100, 200, 255), color_rgb(0, 0, 255), color_rgb(100, 255, 255)},
    {color_rgb(0, 180, 30), color_rgb(0, 80, 0), color_rgb(172, 255, 100), color_rgb(0, 255, 0), color_rgb(190, 255, 100)},
    {color_rgb(224, 60, 92), color_rgb(80, 0, 0), color_rgb(255, 147, 100), color_rgb(255, 0, 0),
     color_rgb(252, 146, 146)},
    {color_rgb(180, 51, 0), color_rgb(135, 15, 29), color_rgb(245, 181, 90), color_rgb(255, 149, 0),
     color_rgb(245, 214, 147)},
    {color_rgb(214, 129, 17), color_rgb(168, 99, 9), color_rgb(242, 206, 97), color_rgb(255, 195, 0),
     color_rgb(255, 229, 100)},
    {color_rgb(49, 49, 49), color_rgb(9, 9, 9), color_rgb(176, 176, 176), color_rgb(29, 29, 29),
     color_rgb(208, 208, 208)},
};

// In the box, p is the border, r to q the upper half and p2 to s the lower half. In the glass
// face, p is the halo, r to q the whole face and p2 to s the highlight, each from top to bottom.
struct rFiveColors {
  uint32_t p, q, r, s, p2;
};
constexpr rFiveColors cnBox[] = {
    {color_rgb(110, 94, 178), color_rgb(121, 154, 236), color_rgb(205, 207, 249), color_rgb(24, 21, 169),
     color_rgb(57, 84, 192)},
    {color_rgb(89, 173, 83), color_rgb(123, 235, 128), color_rgb(205, 249, 207), color_rgb(20, 145, 27),
     color_rgb(46, 184, 53)},
    {color_rgb(178, 94, 110), color_rgb(236, 121, 143), color_rgb(249, 205, 213), color_rgb(169, 20, 50),
     color_rgb(192, 57, 88)},
    {color_rgb(212, 125, 4), color_rgb(236, 188, 121), color_rgb(249, 225, 205), color_rgb(207, 144, 8),
     color_rgb(230, 169, 25)},
    {color_rgb(120, 120, 120), color_rgb(182, 190, 203), color_rgb(229, 239, 241), color_rgb(126, 140, 163),
     color_rgb(148, 188, 197)},
    {color_rgb(120, 120, 120), color_rgb(157, 157, 157), color_rgb(219, 219, 219), color_rgb(67, 67, 67),
     color_rgb(100, 100, 100)},
};
constexpr rFiveColors cnGlass[] = {
    {color_rgb(40, 80, 173), color_rgb(142, 167, 222), color_rgb(20, 7, 135), color_rgb(79, 85, 189),
     color_rgb(141, 143, 199)},
    {color_rgb(98, 173, 88), color_rgb(174, 219, 167), color_rgb(22, 120, 9), color_rgb(92, 184, 102),
     color_rgb(133, 217, 134)},
    {color_rgb(224, 90, 90), color_rgb(235, 153, 153), color_rgb(171, 32, 32), color_rgb(176, 81, 81),
     color_rgb(204, 129, 129)},
    {color_rgb(255, 188, 79), color_rgb(255, 212, 148), color_rgb(255, 132, 0), color_rgb(224, 162, 62),
     color_rgb(245, 199, 112)},
    {color_rgb(224, 221, 22), color_rgb(243, 245, 144), color_rgb(207, 200, 11), color_rgb(222, 219, 17),
     color_rgb(235, 235, 76)},
    {color_rgb(127, 127, 127), color_rgb(210, 210, 210), color_rgb(20, 20, 20), color_rgb(139, 139, 139),
     color_rgb(196, 196, 196)},
};

// The gel face uses a for the body and b for the light rising from below; the candy ball uses a as
// its light colour and b as its dark one.
struct rTwoColors {
  uint32_t a, b;
};
constexpr rTwoColors cnGel[] = {
    {color_rgb(44, 53, 133), color_rgb(89, 208, 255)},  {color_rgb(35, 105, 50), color_rgb(87, 255, 90)},
    {color_rgb(153, 37, 31), color_rgb(252, 151, 165)}, {color_rgb(181, 110, 4), color_rgb(255, 191, 89)},
    {color_rgb(113, 113, 0), color_rgb(254, 254, 0)},   {color_rgb(100, 100, 100), color_rgb(225, 225, 225)},
};
constexpr rTwoColors cnCandy[] = {
    {color_rgb(167, 220, 236), color_rgb(20, 167, 199)}, {color_rgb(216, 237, 8), color_rgb(156, 204, 23)},
    {color_rgb(236, 121, 143), color_rgb(192, 57, 88)},  {color_rgb(255, 191, 0), color_rgb(255, 65, 0)},
    {color_rgb(252, 241, 141), color_rgb(219, 201, 7)},  {color_rgb(199, 199, 199), color_rgb(80, 80, 80)},
};

// A colour outside the table gets the last row, grey, instead of reading past the end: with six
// rows, value 9 picks row 5.
template <class T, size_t N>
const T& pick(const T (&table)[N], TColorIndex color) {
  return table[size_t(color) < N ? size_t(color) : N - 1];
}

}  // namespace

void paint_button_round(cRendererSurface& rs, const std::string& text, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich) {
  rFace f;
  if (!face_of(x, y, w, h, 2, 2, f)) return;
  const rRoundColors& c = pick(cnRound, color);
  // The corners are at most 12 wide and 18 high and never more than half the face, so they cannot
  // overlap: a 148 x 28 face gets 12 and 14.
  const double rx = std::min(f.W / 2, 12.0), ry = std::min(f.H / 2, 18.0);
  rs.SetGamma(1.0);
  // With the glow on, its first outline casts the caller's shadow and the shadow is then off, so
  // the body below casts none. Without the glow the body casts it, which is why the shadow is
  // switched off only after the body.
  if (glow) focus_glow(rs, [&] { rs.RoundedRectangleRXY(nullptr, f.X, f.Y, f.x2, f.y2, rx, ry); });

  rs.SetFillColor(color_with_alpha(c.c1, 180));
  rs.SetLineColor(c.c2);
  rs.SetLineWidth(1);
  rs.RoundedRectangleRXY(hit, f.X, f.Y, f.x2, f.y2, rx, ry);
  rs.NoShadow();

  // The pen is still on from the body; a transparent line keeps the two light layers from drawing
  // an outline of their own.
  rs.SetLineColor(color_rgba(0, 0, 0, 0));
  {
    // The bottom light and the top highlight: reflected ramps over the inset outline.
    cRendererSaver keep(rs, eSavedParts::Fill);
    // For a face 28 high the ramp is 26 long and starts at Y + 4: transparent down to Y + 17, then
    // rising to c3, which it would reach at Y + 30, just below the face. The rows above Y + 4
    // mirror the transparent part.
    cGradientLinearY bottom(0, f.H - 2);
    bottom.AddStopARGB(1, c.c3);
    bottom.AddStopARGB(0.5, color_rgba(255, 255, 255, 0));
    bottom.AddStopARGB(0, color_rgba(255, 255, 255, 0));
    bottom.SetPattern(GRADIENT_REFLECT);
    bottom.SetFitTo(false);
    bottom.SetTieTo(false);
    bottom.Translate(f.X, f.Y + 4);
    rs.SetFillGradient(&bottom);
    rs.RoundedRectangleRXY(nullptr, f.X + 1, f.Y + 1, f.x2 - 1, f.y2 - 1, rx, ry);

    // The counterpart from above: for the same face c6 is full at Y + 2 and gone at Y + 15, and
    // the row at Y + 1 mirrors the one at Y + 3.
    cGradientLinearY top(0, f.H - 2);
    top.AddStopARGB(1, color_rgba(0, 0, 0, 0));
    top.AddStopARGB(0.5, color_with_alpha(c.c5, 0));
    top.AddStopARGB(0, c.c6);
    top.SetPattern(GRADIENT_REFLECT);
    top.SetFitTo(false);
    top.SetTieTo(false);
    top.Translate(f.X, f.Y + 2);
    rs.SetFillGradient(&top);
    rs.RoundedRectangleRXY(nullptr, f.X + 1, f.Y + 1, f.x2 - 1, f.y2 - 1, rx, ry);
  }

  // Declared outside the condition so that the recorded path lives until the clip has ended after
  // the caption.
  cPathGroup group;
  if (clip) {
    rs.SetSolidFill();
    rs.SetFillColor(0xFFFFFFFFu);
    rs.NoPen();
    // The inset outline is recorded as a path to clip to; it keeps the caption off the one-pixel
    // edge.
    rs.BeginRecording(&group, true, true);
    rs.RoundedRectangleRXY(nullptr, f.X + 1, f.Y + 1, f.x2 - 1, f.y2 - 1, rx, ry);
    rs.EndRecording();
    rs.ClipToPaths(&group, 0, 0);
  }
  draw_caption(rs, text, rich, 5, f.cx, f.cy - 1);
  if (clip) rs.EndClip();
}

void paint_button_box(cRendererSurface& rs, const std::string& text, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich) {
  rFace f;
  if (!face_of(x, y, w, h, 2, 2, f)) return;
  const rFiveColors& c = pick(cnBox, color);
  rs.SetGamma(1.0);
  if (glow) focus_glow(rs, [&] { rs.Rectangle(nullptr, f.X, f.Y, f.x2, f.y2); });

  rs.NoPen();
  // This fill shows in the end only as a one-pixel border, since the two halves drawn next are
  // inset by 1.
  rs.SetFillColor(c.p);
  rs.Rectangle(hit, f.X, f.Y, f.x2, f.y2);
  rs.NoShadow();

  {
    cRendererSaver keep(rs, eSavedParts::Fill);
    // Half of the inner height, so the halves meet without a gap: for a face 28 high, e is 13, the
    // upper half runs from Y + 1 to Y + 14 and the lower one to Y + 27.
    const double e = (f.H - 2) / 2;
    auto upper = gradient(c.r, c.q);
    rs.SetFillGradient(upper.get());
    rs.Rectangle(nullptr, f.X + 1, f.Y + 1, f.x2 - 1, f.Y + 1 + e);
    auto lower = gradient(c.p2, c.s);
    rs.SetFillGradient(lower.get());
    rs.Rectangle(nullptr, f.X + 1, f.Y + 1 + e, f.x2 - 1, f.Y + 1 + 2 * e);
  }

  if (clip) rs.ClipToRect(f.X + 1, f.Y + 1, f.x2 - 1, f.y2 - 1);
  draw_caption(rs, text, rich, 3, f.cx, f.cy);
  if (clip) rs.EndClip();
}

void paint_button_glass(cRendererSurface& rs, const std::string& text, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich) {
  rFace f;
  if (!face_of(x, y, w, h, 4, 4, f)) return;
  const rFiveColors& c = pick(cnGlass, color);
  rs.SetGamma(1.0);
  // One outline serves glow, halo and face so that they match; only the body passes the hit test,
  // so the shape is recorded once.
  const auto outline = [&](cHitTest* record) { rs.RoundedRectangleR(record, f.X, f.Y, f.x2, f.y2, 6); };
  if (glow) focus_glow(rs, [&] { outline(nullptr); });

  // The body blurred forms a soft halo around the face.
  rs.NoPen();
  rFaceEffect halo{device_radius(rs, 2), 0};
  // A grey face is drawn while the caller's own effect is set, so no blur replaces it here. The
  // flag then makes sure that only an effect set by this function is cleared.
  const bool blurred = color != CLR_GRAY && face_effect(rs, 20, halo);
  rs.SetFillColor(c.p);
  outline(hit);
  if (blurred) rs.ClearEffect();
  rs.NoShadow();

  {
    cRendererSaver keep(rs, eSavedParts::Fill);
    auto face = gradient(c.r, c.q);
    rs.SetFillGradient(face.get());
    outline(nullptr);
    auto highlight = gradient(c.p2, c.s);
    rs.SetFillGradient(highlight.get());
    // The highlight covers the upper four sevenths, with square corners at the top and round ones
    // at the bottom: on a face 25 high it ends about 14 below the top.
    rs.RoundedRectangleTB(nullptr, f.X + 2, f.Y + 2, f.x2 - 2, f.Y + f.H * 4 / 7, 0, 0, 6, 6);
  }

  cPathGroup group;
  if (clip) {
    rs.BeginRecording(&group, true, true);
    rs.RoundedRectangleR(nullptr, f.X + 1, f.Y + 1, f.x2 - 1, f.y2 - 1, 6);
    rs.EndRecording();
    rs.ClipToPaths(&group, 0, 0);
  }
  draw_caption(rs, text, rich, 3, f.cx, f.cy);
  if (clip) rs.EndClip();
}

void paint_button_gel(cRendererSurface& rs, const std::string& text, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich) {
  rFace f;
  if (!face_of(x, y, w, h, 10, 6, f)) return;
  const rTwoColors& c = pick(cnGel, color);
  // R rounds the body and its inner light, r2 only the lower corners of the highlight. A face 28
  // high gets 14 and 12, so its ends are half circles.
  const double R = std::min(f.H / 2, 18.0), r2 = std::min(f.H / 2, 12.0);
  rs.SetGamma(1.0);
  const auto outline = [&](cHitTest* record) { rs.RoundedRectangleR(record, f.X, f.Y, f.x2, f.y2, R); };
  if (glow) focus_glow(rs, [&] { outline(nullptr); });

  // The path is recorded before any drawing but used only after the body, because a clip set
  // earlier would cut off the body's shadow.
  cPathGroup group;
  rs.BeginRecording(&group, true, true);
  outline(nullptr);
  rs.EndRecording();

  rs.NoPen();
  rs.SetFillColor(c.a);
  outline(hit);
  rs.NoShadow();
  // Everything up to the caption stays inside the body.
  rs.ClipToPaths(&group, 0, 0);

  const bool soft = color != CLR_GRAY;
  rs.SetFillColor(c.b);
  rFaceEffect light{device_radius(rs, 3), 0};
  if (soft) face_effect(rs, 15, light);
  // The light starts a third of the way down and reaches the bottom edge; its blurred rim spreads
  // upwards over the body, while the clip stops it at the outline.
  rs.RoundedRectangleR(nullptr, f.X, f.Y + f.H / 3, f.x2, f.y2, R);
  rs.ClearEffect();

  {
    cRendererSaver keep(rs, eSavedParts::Fill);
    auto highlight = gradient(0xFFFFFFFFu, color_rgba(255, 255, 255, 10));
    rs.SetFillGradient(highlight.get());
    rFaceEffect shine{device_radius(rs, 1), 200};
    if (soft) face_effect(rs, 15, shine);
    rs.RoundedRectangleTB(nullptr, f.X + 10, f.Y + 4, f.x2 - 10, f.Y + f.H / 2, 5, 5, r2, r2);
    rs.ClearEffect();
  }

  // The clip is on in either case by now: it ends before the caption when the text may run over
  // the edge, otherwise after it. Each path calls EndClip exactly once.
  if (!clip) rs.EndClip();
  draw_caption(rs, text, rich, 5, f.cx, f.cy);
  if (clip) rs.EndClip();
}

void paint_button_candy(cRendererSurface& rs, const std::string& text, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, bool anisotropic, cHitTest* hit, cComplexText* rich,
                        bool use_custom, uint32_t light_color, uint32_t dark_color) {
  rFace f;
  if (!face_of(x, y, w, h, 2, 2, f)) return;
  const rTwoColors& table = pick(cnCandy, color);
  // The table row is looked up even with custom colours, which then replace both of its values.
  const uint32_t light = use_custom ? light_color : table.a, dark = use_custom ? dark_color : table.b;
  rs.SetGamma(1.0);

  // The ball is designed in an 80 x 80 world square.
  const uint8_t aspect = anisotropic ? ASPECT_STRETCH : ASPECT_XMID_YMID;
  // This first viewport serves only to measure where the ball lands. The body, glow, clip and
  // caption are then drawn without it, in the caller's coordinates, and it is set again for the
  // shading.
  rs.SetViewport(aspect, 0, 0, 80, 80, f.X, f.Y, f.x2, f.y2);
  double dcx = 40, dcy = 40;
  rs.TransformPoint(dcx, dcy, true);
  double rx = 0, ry = 0;
  if (anisotropic) {
    // Each point lies on one centre line of the square, so its distance from the rectangle's left
    // or top edge is a radius: a 148 x 28 rectangle gives rx = 74 and ry = 14. Kept round, the
    // ball gets 28 / 80 * 40 = 14 for both.
    double px = 40, py = 20, qx = 20, qy = 40;
    rs.TransformPoint(px, py, true);
    rs.TransformPoint(qx, qy, true);
    rx = px - f.X;
    ry = qy - f.Y;
  } else {
    rx = ry = rs.DeviceLength(40);
  }
  rs.ResetWorldMatrix(true);
  rs.ResetTransformations(true);
  const auto body = [&](cHitTest* record) {
    if (anisotropic) {
      rs.Ellipse(record, dcx, dcy, rx, ry);
    } else {
      rs.Circle(record, dcx, dcy, rx);
    }
  };
  rs.NoPen();
  // Nearly transparent, as the ball drawn later covers it; this shape is there to cast the shadow
  // and to be recorded for the hit test.
  rs.SetFillColor(color_rgba(255, 255, 255, 10));
  rs.SetShadowFromFill(1);
  body(hit);
  rs.NoShadow();
  // Unlike in the other styles the glow follows the body, so the body has already cast the
  // caller's shadow and the glow adds just its halo.
  if (glow) focus_glow(rs, [&] { body(nullptr); });

  rs.SetViewport(aspect, 0, 0, 80, 80, f.X, f.Y, f.x2, f.y2);
  {
    cRendererSaver keep(rs, eSavedParts::Fill);
    cGradientRadialFocus ball(100, 0, 40, 1);
    ball.SetD1(40);
    ball.SetTieTo(true);
    ball.SetFitTo(true);
    ball.AddStopARGB(0, light);
    ball.AddStopARGB(1, dark);
    rs.SetFillGradient(&ball);
    rs.Circle(nullptr, 40, 40, 40);

    cGradientLinearY shine(0, 100);
    shine.AddStopARGB(0, 0xFFFFFFFFu);
    shine.AddStopARGB(0.1, color_rgba(255, 255, 255, 220));
    shine.AddStopARGB(1, color_rgba(105, 105, 105, 200));
    rs.SetFillGradient(&shine);
    // Screen mode can only lighten, so even the grey lower end of this ramp does not darken the
    // ball. The saver is asked for the fill alone, so the mode is put back by hand.
    rs.SetCompositionMode(COMPOSITION_SCREEN);
    rs.Ellipse(nullptr, 40, 27, 30, 22);
    rs.SetCompositionMode(0);
  }

  // dcx, dcy, rx and ry were measured for the plain coordinates, and the caption must not be
  // scaled with the ball.
  rs.ResetTransformations(true);
  if (clip) rs.ClipToEllipse(dcx, dcy, rx, ry);
  draw_caption(rs, text, rich, 5, dcx, dcy);
  if (clip) rs.EndClip();
}

// ---- the scene ----

TButtonScene::TButtonScene(TQLNButton* button)
    : mButton(button), mFont(std::make_unique<cFontWinTT>()), mHit(std::make_unique<cHitTest>()) {
  // The font has to match the default properties from the start: the button's constructor measures
  // it for its minimum height.
  UpdateFont();
}

// Ticks end before the members that Tick and Render use are destroyed.
TButtonScene::~TButtonScene() { StopTimer(); }


// Only copies the three properties into the font. A rich caption laid out with the old font stays
// as it was until RebuildRichText runs, so callers call that next.
void TButtonScene::UpdateFont() {
  mFont->SetFaceName(font_face);
  mFont->SetSizePt(font_size);
  mFont->SetStyle(font_style);
}

void TButtonScene::RebuildRichText() {
  // Dropped first, so that every early return below leaves the caption to be drawn as plain text.
  mRichText.reset();
  if (button_text.size() <= 1 || button_text.compare(0, 2, "~}") != 0) return;
  auto rich = std::make_unique<cComplexText>();
  if (!rich->OpenText(button_text)) return;
  mFont->AddScriptFace("Xxxx", font_face);
  mFont->SetStyle(font_style);
  mFont->SetSizePt(font_size);
  // The layout measures with the scene's own renderer, so it is locked meanwhile. Format must
  // succeed before Layout is tried, and Unlock follows whether or not they did.
  Lock();
  Renderer()->SetFont(mFont.get());
  const bool laid_out = rich->Format(Renderer(), mFont.get(), ALIGN_LEFT, ALIGN_CENTER, 0, false) && rich->Layout(0);
  Unlock();
  if (laid_out) mRichText = std::move(rich);
}

void TButtonScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  // Each render starts from the defaults: distortions and shadows of the last one would
  // otherwise pile up.
  rs.ResetStyles();

  // White stays when there is no button, or when the parent's colour is wanted but there is no
  // parent.
  uint32_t back = 0xFFFFFFFFu;
  if (mButton != nullptr) {
    if (master_color && mButton->parentWidget() != nullptr) {
      control_background_color(mButton->parentWidget(), back);
    } else if (!master_color) {
      const QColor c = mButton->palette().color(QPalette::Button);
      back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
  }
  rs.FillSurface(color_to_rgba_bytes(back));
  // The painter records the new shape. When the face is too small to draw, nothing is recorded and
  // the mouse finds no face: a width of 13 with the shadow leaves w = 1, below the minimum of 2.
  mHit->Clear();
  rs.SetFont(mFont.get());

  // A 160 x 40 button with shadow gets a 148 x 28 face at (3, 3), leaving 9 pixels at the right
  // and bottom for the shadow. Without shadow the face is 152 wide and 5 remain at the right.
  // FaceMargin repeats the vertical numbers.
  double x = 3, y = 3, w = width - (button_shadow ? 12.0 : 8.0), h = height - 12.0;
  const bool gray = color_index == CLR_GRAY;
  // The keyboard flash shows on a grey face too; a mouse press does not, for instance when the
  // colour turns grey while the button is held.
  const bool down = key_flash || (pressed && !gray);
  // Adds the chosen distortions with the current phase, which Tick advances; that alone makes the
  // waves move from one render to the next.
  const auto distort = [&](bool wave, bool swirl, double period, double amplitude, double cx, double cy) {
    if (wave) rs.AddWave();
    if (swirl) rs.AddSwirl();
    rs.SetDistortionPeriod(period);
    rs.SetDistortionAmplitude(amplitude);
    rs.SetDistortionCenter(cx, cy);
    rs.SetDistortionPhase(phase);
  };
  if (down) {
    // With a shadow the pressed face moves by 2 at the same size and casts no shadow, as if pushed
    // in. Without one it grows by a pixel on each side: 3 to 155 becomes 2 to 156.
    if (button_shadow) {
      x = y = 5;
    } else {
      x = y = 2;
      w += 2;
      h += 2;
    }
    if (animate) {
      // A keyboard click has no position of its own, and the mouse may be anywhere, so a fixed
      // centre is used.
      const double cx = key_flash ? 1 : mouse_x, cy = key_flash ? 1 : mouse_y;
      switch (button_type) {
        case BTN_ROUND: distort(true, false, 1, 50, cx, cy); break;
        case BTN_BOX:
        case BTN_GLASS: distort(true, true, 5, 50, cx, cy); break;
        case BTN_GEL: distort(true, false, 40, 50, 0, 0); break;
        case BTN_CANDY: distort(true, false, 0.5, 50, cx, cy); break;
      }
    }
  } else {
    // Set before the painter runs, because the first shape it draws casts this shadow.
    if (button_shadow) {
      rs.SetDropShadow(5);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(5);
      rs.SetShadowDirection(SHADOW_SE);
      rs.SetShadowColorRGBA(127, 127, 127, 255);
      rs.SetShadowFromFill(1);
    }
    if (hover && animate) {
      switch (button_type) {
        case BTN_ROUND: distort(true, false, 1, 10, 50, 50); break;
        case BTN_BOX:
        case BTN_CANDY: distort(true, false, 1.5, 50, mouse_x, mouse_y); break;
        case BTN_GLASS: distort(true, true, 5, 50, 0, 0); break;
        case BTN_GEL: distort(true, true, 2, 20, mouse_x, h / 2); break;
      }
    }
  }
  rs.SetTextColor(font_color);
  // A grey face is drawn lightened, through an effect of its own.
  const bool glow = focused && !gray;
  rFaceEffect lighter{0, 190};
  // Set around the whole painter. Its blur is 0, so the shapes are only lightened.
  if (gray) face_effect(rs, 10, lighter);
  cHitTest* hit = mHit.get();
  cComplexText* rich = mRichText.get();
  switch (button_type) {
    case BTN_ROUND: paint_button_round(rs, button_text, clip_text, x, y, w, h, color_index, glow, hit, rich); break;
    case BTN_BOX: paint_button_box(rs, button_text, clip_text, x, y, w, h, color_index, glow, hit, rich); break;
    case BTN_GLASS:
      // Moved in by 3 at the left and top only, so the right and bottom edges stay where the other
      // styles have them: the 148 x 28 face at (3, 3) becomes 145 x 25 at (6, 6).
      paint_button_glass(rs, button_text, clip_text, x + 3, y + 3, w - 3, h - 3, color_index, glow, hit, rich);
      break;
    case BTN_GEL: paint_button_gel(rs, button_text, clip_text, x, y, w, h, color_index, glow, hit, rich); break;
    case BTN_CANDY:
      paint_button_candy(rs, button_text, clip_text, x, y, w, h, color_index, glow, anisotropic, hit, rich, false, 0,
                         0);
      break;
  }
  if (gray) rs.ClearEffect();
  rs.ResetDistortion();
}

void TButtonScene::Tick() {
  bool rendered = false;
  if (animate) {
    phase += std::numbers::pi / 12;
    // 200 pi is a hundred full turns, so the wrap does not show in a wave, and the phase stays
    // small however long the button lives. One turn takes 24 ticks, about 1.9 seconds at 80 ms.
    if (phase > 200 * std::numbers::pi) phase -= 200 * std::numbers::pi;
    // Catches the mouse leaving without a move message.
    if (mButton != nullptr) rendered = mButton->TrackCursor(false);
  }
  bool flash_ended = false;
  // Checked once per tick, so the flash ends at the first tick past 100 ms: for a click made right
  // on a tick, at the second one, about 160 ms later.
  if (key_flash && timer_elapsed_ms(click_time) > 100) {
    key_flash = false;
    flash_ended = true;
  }
  // TrackCursor has already invalidated when it answers true, so this does not ask for a second
  // render for the same tick.
  if ((hover && !rendered) || flash_ended) Invalidate(true, 0, 0);
}

void TButtonScene::KeyClick() {
  // A further Enter, or the auto-repeat of a held key, is dropped while the flash is shown.
  if (key_flash) return;
  key_flash = true;
  timer_mark(click_time);
  Invalidate(true, 0, 0);
  // Last, so that the flash is already recorded and nothing here touches the scene after the
  // handler has run.
  if (mButton != nullptr) mButton->Click();
}

// ---- the control ----

TQLNButton::TQLNButton(QWidget* parent) : TQLNCustomControl(parent) {
  resize(160, 40);
  // Without tracking Qt sends moves only while a mouse button is held, and hover would not follow
  // the pointer.
  setMouseTracking(true);
  mButtonScene = std::make_unique<TButtonScene>(this);
  SetScene(mButtonScene.get());
  mButtonScene->StartTimer(80);
  SetTabStop(false);  // until a form switches it on
  // Needs the scene and its font, so it comes after both exist; the initial height of 40 grows if
  // the font asks for more.
  FitCaptionHeight();
}

TQLNButton::~TQLNButton() {
  mButtonScene->StopTimer();
  // The base class holds a bare pointer to the scene, and the scene is destroyed before the base
  // class's destructor runs.
  SetScene(nullptr);
}

// Must change together with the rectangle in Render and the glass offset there. A button 40 high
// has a face of 28, or of 25 in the glass style.
int32_t TQLNButton::FaceMargin() const {
  // As the scene lays the face out: 3 above, 9 below; the glass face lies 3 further in.
  return mButtonScene->button_type == BTN_GLASS ? 15 : 12;
}

int32_t TQLNButton::FaceHeight() const { return height() - FaceMargin(); }

// Reads the font as last set by UpdateFont. An ascent of 10.2 and a descent of 2.4 give 13 + 2 =
// 15, hence a minimum height of 27, or 30 for glass.
int32_t TQLNButton::CaptionFaceHeight() const {
  const cFontWinTT& font = mButtonScene->Font();
  return int32_t(std::ceil(font.Ascent() + font.Descent())) + 2;
}

void TQLNButton::FitCaptionHeight() {
  // A minimum above the current height grows the button (downwards).
  setMinimumHeight(CaptionFaceHeight() + FaceMargin());
}

void TQLNButton::SetMasterColor(bool on) { mButtonScene->Store(mButtonScene->master_color, on); }
// The rich caption is laid out anew before the render is asked for, so the two cannot disagree.
// The minimum height is left alone, as it follows the font and the style, not the text; a rich
// caption of several lines does not raise it.
void TQLNButton::SetButtonText(const std::string& text) {
  mButtonScene->button_text = text;
  mButtonScene->UpdateFont();
  mButtonScene->RebuildRichText();
  mButtonScene->Invalidate(true, 0, 0);
}
void TQLNButton::SetButtonType(TButtonType type) {
  mButtonScene->Store(mButtonScene->button_type, type);
  // The glass face needs 3 pixels more than the others.
  FitCaptionHeight();
}
void TQLNButton::SetButtonShadow(bool on) { mButtonScene->Store(mButtonScene->button_shadow, on); }
void TQLNButton::SetClipText(bool on) { mButtonScene->Store(mButtonScene->clip_text, on); }
// The height comes last because it is measured with the updated font; the size and style setters
// keep the same order.
void TQLNButton::SetFontFace(const std::string& face) {
  mButtonScene->font_face = face;
  mButtonScene->UpdateFont();
  mButtonScene->RebuildRichText();
  mButtonScene->Invalidate(true, 0, 0);
  FitCaptionHeight();
}
void TQLNButton::SetFontSize(double points) {
  mButtonScene->font_size = points;
  mButtonScene->UpdateFont();
  mButtonScene->RebuildRichText();
  mButtonScene->Invalidate(true, 0, 0);
  FitCaptionHeight();
}
void TQLNButton::SetFontStyle(uint8_t style) {
  mButtonScene->font_style = style;
  mButtonScene->UpdateFont();
  mButtonScene->RebuildRichText();
  mButtonScene->Invalidate(true, 0, 0);
  FitCaptionHeight();
}
void TQLNButton::SetFontColor(uint32_t color) { mButtonScene->Store(mButtonScene->font_color, color); }
void TQLNButton::SetColorIndex(TColorIndex index) {
  mButtonScene->Store(mButtonScene->color_index, index);
  // Usable depends on the colour, so the Tab stop is worked out again once the new colour is
  // stored.
  UpdateTabStop();
}
void TQLNButton::SetAnisotropic(bool on) { mButtonScene->Store(mButtonScene->anisotropic, on); }
void TQLNButton::SetAnimate(bool on) { mButtonScene->Store(mButtonScene->animate, on); }
// Nothing to redraw at once: the flag is read the next time the mouse is tracked.
void TQLNButton::SetAlwaysActive(bool on) { mButtonScene->always_active = on; }
void TQLNButton::Redraw() { mButtonScene->Invalidate(true, 0, 0); }

bool TQLNButton::IsActive() const {
  return mButtonScene->always_active || (window() != nullptr && window()->isActiveWindow());
}

// The position is stored even when nothing else changes, as the next render may centre its
// distortion on it. Without press, pressed keeps its value, so dragging off the face ends hover
// but not the press.
bool TQLNButton::TrackMouse(int32_t x, int32_t y, bool press) {
  TButtonScene& s = *mButtonScene;
  s.mouse_x = x;
  s.mouse_y = y;
  const bool was_hover = s.hover, was_pressed = s.pressed;
  s.hover = IsActive() && s.color_index != CLR_GRAY && s.Hit().Begin(x, y, nullptr) != 0;
  s.Hit().End(false);
  // A press beside the face, on a grey face or in a window that is not active sets pressed to
  // false, since hover is false there.
  if (press) s.pressed = s.hover;
  if (s.hover == was_hover && s.pressed == was_pressed) return false;
  // The wave starts afresh when the mouse arrives, but runs on through the changes between hover
  // and pressed.
  if (!was_hover && !was_pressed) s.phase = 1.0;
  s.Invalidate(true, 0, 0);
  return true;
}

bool TQLNButton::TrackCursor(bool press) {
  const QPoint at = mapFromGlobal(QCursor::pos());
  return TrackMouse(at.x(), at.y(), press);
}

void TQLNButton::Click() {
  if (OnClick) OnClick(this);
}

void TQLNButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TrackMouse(at.x(), at.y(), false);
}

void TQLNButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const bool tab_stop = focusPolicy() & Qt::TabFocus;
  // Without a Tab stop this updates hover only; pressed stays false and the release does not
  // click.
  TrackMouse(at.x(), at.y(), tab_stop);
  if (mButtonScene->hover && tab_stop) {
    setFocus(Qt::MouseFocusReason);
    mButtonScene->Invalidate(true, 0, 0);
  }
  // While pressed, Qt's implicit grab sends every move and the release here.
}

void TQLNButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  TButtonScene& s = *mButtonScene;
  // Hover comes from the last tracked position, not from the release itself. Leaving the face and
  // coming back before the release still clicks; a release outside only ends the pressed look.
  if (s.hover && s.pressed) {
    s.pressed = false;
    s.Invalidate(true, 0, 0);
    // The pressed state is cleared first, so the handler finds the button already released.
    Click();
  } else if (s.pressed) {
    s.pressed = false;
    s.Invalidate(true, 0, 0);
  }
}

// No double clicks: the second press of a quick pair is a press.
void TQLNButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Answers true even when the click was dropped during a flash, so the key counts as handled either
// way.
bool TQLNButton::ReturnKey() {
  mButtonScene->KeyClick();
  return true;
}

void TQLNButton::keyPressEvent(QKeyEvent* event) {
  // The main and the keypad key alike; they are not passed on to the base class, while every other
  // key is.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ReturnKey();
    return;
  }
  TQLNCustomControl::keyPressEvent(event);
}

void TQLNButton::focusInEvent(QFocusEvent* event) {
  // Set before the base class handles the event; Render turns it into the glow, except on a grey
  // face.
  mButtonScene->focused = true;
  mButtonScene->Invalidate(true, 0, 0);
  TQLNCustomControl::focusInEvent(event);
}

void TQLNButton::focusOutEvent(QFocusEvent* event) {
  mButtonScene->focused = false;
  mButtonScene->Invalidate(true, 0, 0);
  TQLNCustomControl::focusOutEvent(event);
}

// The same test as for the glow in Render; the two have to stay in step, or a focused button would
// show two marks or none.
bool TQLNButton::SceneShowsFocus() const { return mButtonScene->color_index != CLR_GRAY; }
bool TQLNButton::Usable() const { return mButtonScene->color_index != CLR_GRAY; }

bool TQLNButton::event(QEvent* event) {
  // The grab ended some other way than a release (another window took it): the pressed
  // state ends unless the cursor is still over the face.
  if (event->type() == QEvent::UngrabMouse) TrackCursor(!mButtonScene->hover);
  return TQLNCustomControl::event(event);
}
