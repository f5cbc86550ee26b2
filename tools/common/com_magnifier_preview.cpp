#include "tools/common/com_magnifier_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_tool_preview.h"
#include "views/com_lens_sample.h"

namespace {

// The margin of the generated picture and the room a lens needs around it.
constexpr double cnMagnifierInset = 32, cnMagnifierFitMargin = 30;
// The lens position of a fitted lens: not (0, 0), which draws a path where it was built.
constexpr double cnMagnifierFitted = 0.01;
// Invisible ink: the lens only casts the shadow.
constexpr uint32_t cnMagnifierShadowInk = 0x01FFFFFF;

double magnifier_bounded(double value, double low, double high) {
  return std::isnan(value) ? low : std::clamp(value, low, high);
}

}  // namespace

void magnifier_lens_outline(cPath& path, const rTMagnAttr& a, double w, double h) {
  switch (a.mag_shape) {
    case LENS_RECT:
      path.MoveTo(0, 0);
      path.LineTo(w, 0);
      path.LineTo(w, h);
      path.LineTo(0, h);
      path.ClosePolygon();
      break;
    case LENS_RRECT: {
      const double r = magnifier_bounded(a.mag_round, 0, std::min(w, h) / 2);
      path.MoveTo(r, 0);
      path.LineTo(w - r, 0);
      path.ArcTo(r, r, 0, false, true, w, r);
      path.LineTo(w, h - r);
      path.ArcTo(r, r, 0, false, true, w - r, h);
      path.LineTo(r, h);
      path.ArcTo(r, r, 0, false, true, 0, h - r);
      path.LineTo(0, r);
      path.ArcTo(r, r, 0, false, true, r, 0);
      path.ClosePolygon();
      break;
    }
    default:
      path.MoveTo(0, h / 2);
      path.ArcTo(w / 2, h / 2, 0, true, false, 0, h / 2 + 0.001);
      path.ClosePolygon();
      break;
  }
}

namespace {

// The checker picture of the lens size; null when it cannot be had.
std::unique_ptr<cBitmap> checker_picture(double w, double h) {
  const int32_t pw = int32_t(std::lround(w)), ph = int32_t(std::lround(h));
  if (pw <= 0 || ph <= 0) return nullptr;
  auto picture = std::make_unique<cBitmap>(pw, ph, bmf_32BGRA);
  if (!picture->Allocate(pw, ph)) return nullptr;
  cSurfaceBitmap surface;
  cRendererSurface painter;
  if (!surface.Bind(picture.get(), true) || !painter.Attach(&surface)) return nullptr;
  paint_canvas_pattern(painter, pw, ph, CANVAS_PATTERN_CHECKER);
  return picture;
}

// The picture's centre, 1 / factor of the lens a side, in whole pixels and cut to the
// picture: false when nothing of it is left.
bool source_rect(const cBitmap& picture, double w, double h, double factor, int32_t r[4]) {
  if (!(factor > 0) || !std::isfinite(factor)) return false;
  const double sw = w / factor, sh = h / factor;
  double left = std::round((w - sw) / 2), top = std::round((h - sh) / 2);
  double right = left + std::round(sw), bottom = top + std::round(sh);
  left = std::max(left, 0.0);
  top = std::max(top, 0.0);
  right = std::min(right, double(picture.Width()));
  bottom = std::min(bottom, double(picture.Height()));
  if (!(right > left) || !(bottom > top)) return false;
  r[0] = int32_t(left), r[1] = int32_t(top), r[2] = int32_t(right - left), r[3] = int32_t(bottom - top);
  return true;
}

void draw_magnified(cRendererSurface& rs, const rTMagnAttr& a, cBitmap* picture, cPath& lens, const rMagnifierSlots& s) {
  int32_t r[4];
  if (!picture || !picture->IsOpened() || !source_rect(*picture, s.w, s.h, a.mag_factr, r)) return;
  magnifier_draw_part(rs, a, picture, lens, s.x, s.y, r);
}

// The viewport of a fitted lens: the world (0, 0)-(w, h) onto the device rectangle,
// keeping the aspect and centred; none when the lens fits.
struct rLensFit {
  bool fitted = false;
  double device[4] = {};  // the device rectangle
  double scale = 1, left = 0, top = 0;  // where the world lands

  void Apply(cRendererSurface& rs, const rMagnifierSlots& s) const {
    if (fitted) rs.SetViewport(5, 0, 0, s.w, s.h, device[0], device[1], device[2], device[3]);
  }
};

}  // namespace

void magnifier_draw_part(cRendererSurface& rs, const rTMagnAttr& a, cBitmap* picture, cPath& lens, double x, double y,
                         const int32_t r[4], eLensSample sample) {
  if (!picture || !picture->IsOpened() || r[2] <= 0 || r[3] <= 0) return;
  std::unique_ptr<cLensScenePart> scene;
  cBitmap* source = picture;
  int32_t left = r[0], top = r[1], width = r[2], height = r[3];
  if (sample == eLensSample::scene) {
    scene = std::make_unique<cLensScenePart>(rs, picture, rLensPart{r[0], r[1], r[2], r[3]});
    if (!scene->Bitmap()) return;
    source = scene->Bitmap();
    left = top = 0, width = scene->Width(), height = scene->Height();
  }
  if (a.mag_filtr != 0) {
    rs.SetImageFilter(a.mag_filtr);
    rs.DrawBitmapPartInPathAt(source, x, y, &lens, left, top, width, height, false, nullptr);
    return;
  }
  // Nearest pixels: the part filled as a bitmap gradient stretched over the lens.
  cBitmap crop(width, height, bmf_32BGRA);
  if (!crop.Allocate(width, height) ||
      !crop.CopyBitmap(source, 0, 0, 255, uint32_t(left), uint32_t(top), uint32_t(width), uint32_t(height)))
    return;
  cGradientBitmap fill;
  if (!fill.SetBitmap(&crop, 0)) return;
  rs.NoPen();
  rs.SetFillGradient(&fill);
  rs.DrawPathAt(&lens, nullptr, x, y);
  rs.ResetFillGradient();
  rs.SetSolidFill();
  rs.RestorePen();
}

void magnifier_draw_shadow(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y) {
  if (!preview_shadow_apply(a.shadow.get(), rs, 0)) return;
  if (a.shadow->shd_sfout) {
    rs.NoFill();
    rs.SetLineColor(cnMagnifierShadowInk);
    rs.SetLineWidth(magnifier_bounded(a.shadow->shd_sfosz, 0, 99));
  } else {
    rs.NoPen();
    rs.SetFillColor(cnMagnifierShadowInk);
  }
  rs.DrawPathAt(&lens, nullptr, x, y);
  rs.ResetShadow();
  rs.RestoreFill();
  rs.RestorePen();
}

void magnifier_draw_glass(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y) {
  const double d = a.mag_efdil;
  std::unique_ptr<cGradientColorRamp> glass;
  if (a.mag_gleff == GLASS_WLENS) {
    glass = std::make_unique<cGradientAutoContour>(0, 100);
    glass->AddStopARGB(0, 0xE6FFFFFF);
    glass->AddStopARGB(0.1 * d, 0xAAFFFFFF);
    glass->AddStopARGB(0.2 * d, 0x14FFFFFF);
    glass->AddStopARGB(0.25 * d, 0x00FFFFFF);
    glass->AddStopARGB(1, 0x00FFFFFF);
  } else if (a.mag_gleff == GLASS_DEEP) {
    auto deep = std::make_unique<cGradientRadialFocus>(100, 0, 0, 0);
    deep->SetFocusX(50);
    deep->SetFocusY(50);
    glass = std::move(deep);
    glass->AddStopARGB(1, 0xAA000000);
    glass->AddStopARGB(0.95, 0x5A000000);
    // A dilation not above 0 leaves the two inner stops out instead of dividing by it.
    if (d > 0) {
      glass->AddStopARGB(0.9 / d, 0x0A000000);
      glass->AddStopARGB(0.88 / d, 0x00000000);
    }
    glass->AddStopARGB(0, 0x00000000);
  } else {
    return;
  }
  glass->SetFitTo(true);
  glass->SetTieTo(true);
  rs.NoPen();
  rs.RestoreFill();
  rs.SetFillGradient(glass.get());
  rs.DrawPathAt(&lens, nullptr, x, y);
  rs.ResetFillGradient();
  rs.SetSolidFill();
  rs.RestorePen();
}

void magnifier_draw_border(cRendererSurface& rs, const rTMagnAttr& a, cPath& lens, double x, double y) {
  if (!a.mag_usebo) return;
  rs.NoFill();
  rs.SetLineWidth(magnifier_bounded(a.mag_borsz, 0, 99));
  rs.SetLineColor(a.mag_boclr);
  const bool graded = a.mag_bogrd && a.mag_bogrd->used && a.mag_bogrd->SetPen(rs);
  rs.DrawPathAt(&lens, nullptr, x, y);
  if (graded) a.mag_bogrd->Unset(rs);
  rs.RestoreFill();
}

namespace {

// The magnified picture, through the slots' kept layer when it may be kept.
void draw_magnified_kept(cRendererSurface& rs, int32_t width, int32_t height, const rTMagnAttr& a, cPath& lens,
                         const rMagnifierSlots& s, const rLensFit& fit) {
  if (s.keep && s.kept) {
    cKeptLayer::rStamp stamp;
    kept_stamp_add(stamp, rPictureStamp::Of(s.current));
    for (double value : {s.x, s.y, s.w, s.h, a.mag_factr, a.mag_round, double(a.mag_filtr), double(a.mag_shape)})
      kept_stamp_add(stamp, value);
    if (s.kept->Holds(width, height, stamp) || s.kept->Make(width, height, stamp, [&](cRendererSurface& layer) {
          fit.Apply(layer, s);
          draw_magnified(layer, a, s.current, lens, s);
        })) {
      s.kept->Lay(rs);
      return;
    }
  }
  draw_magnified(rs, a, s.current, lens, s);
}

void draw_lens(cRendererSurface& rs, int32_t width, int32_t height, const rTMagnAttr& a, cPath& lens,
               const rMagnifierSlots& s, const rLensFit& fit) {
  magnifier_draw_shadow(rs, a, lens, s.x, s.y);
  draw_magnified_kept(rs, width, height, a, lens, s, fit);
  if (!fit.fitted) {
    magnifier_draw_glass(rs, a, lens, s.x, s.y);
  } else if (a.mag_gleff == GLASS_WLENS || a.mag_gleff == GLASS_DEEP) {
    // The glass fits its ramp to the lens whatever its size, so a fitted lens takes it at
    // the size it has on screen: its contour is then made over the view's pixels, not over
    // a picture many times larger.
    cPath shown;
    magnifier_lens_outline(shown, a, s.w * fit.scale, s.h * fit.scale);
    rs.ResetWorldMatrix(true);
    rs.ResetTransformations(true);
    magnifier_draw_glass(rs, a, shown, std::max(fit.left + s.x * fit.scale, cnMagnifierFitted),
                         std::max(fit.top + s.y * fit.scale, cnMagnifierFitted));
    fit.Apply(rs, s);
  }
  magnifier_draw_border(rs, a, lens, s.x, s.y);
}

}  // namespace

rMagnifierSlots::rMagnifierSlots() : kept(std::make_unique<cKeptLayer>()) {}
rMagnifierSlots::~rMagnifierSlots() = default;

void draw_magnifier_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTMagnAttr& a,
                            uint8_t pattern, cBitmap* sample, rMagnifierSlots& s) {
  if (!rs.IsAttached() || width <= 0 || height <= 0) return;
  try {
    rs.SetFont(&font);
    paint_canvas_pattern(rs, width, height, pattern);
    rs.ResetStyles();
    if (!s.current) {
      if (sample) {
        s.current = sample;
        s.w = sample->Width();
        s.h = sample->Height();
        s.x = (width - s.w) / 2;
        s.y = (height - s.h) / 2;
      } else {
        s.x = s.y = cnMagnifierInset;
        s.w = width - 2 * cnMagnifierInset;
        s.h = height - 2 * cnMagnifierInset;
        if (!s.generated) s.generated = checker_picture(s.w, s.h);
        s.current = s.generated.get();
      }
    }
    if (s.w > 0 && s.h > 0) {
      rLensFit fit;
      if (width - 2 * cnMagnifierFitMargin < s.w || height - 2 * cnMagnifierFitMargin < s.h) {
        s.x = s.y = cnMagnifierFitted;
        // A view too small for the margins takes the lens edge to edge.
        const double m = width > 2 * cnMagnifierFitMargin && height > 2 * cnMagnifierFitMargin ? cnMagnifierFitMargin : 0;
        fit.fitted = true;
        fit.device[0] = fit.device[1] = m;
        fit.device[2] = width - m;
        fit.device[3] = height - m;
        fit.scale = std::min((width - 2 * m) / s.w, (height - 2 * m) / s.h);
        fit.left = m + (width - 2 * m - s.w * fit.scale) / 2;
        fit.top = m + (height - 2 * m - s.h * fit.scale) / 2;
        fit.Apply(rs, s);
      }
      cPath lens;
      magnifier_lens_outline(lens, a, s.w, s.h);
      draw_lens(rs, width, height, a, lens, s, fit);
    }
  } catch (const std::exception&) {
    // What was drawn stays; the frame still closes the sample.
  }
  try {
    rs.ResetImageOptions();
    rs.ResetFill();
    rs.ResetPen();
    preview_frame_draw(rs, width, height);
  } catch (const std::exception&) {
  }
}
