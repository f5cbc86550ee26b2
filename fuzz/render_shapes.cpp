// Shapes reach the drawing context with numbers from documents and tool files: NaN,
// infinities, 1e300 as coordinates, radii, angles, widths, dash lengths and zooms. A short
// run of state setters (pen, dashes, line ends, fill, shadow, options, transformations)
// and shape operations read from the bytes, on a 64 x 64 surface, must neither crash,
// hang, allocate without bound nor convert a double to an integer it does not fit. The
// same holds for gradients with their distortions, shadows of every kind, hairlines and
// path groups drawn again.
// Seeds reach: cRendererSurface::RenderShape cRendererSurface::PaintHairline
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "fuzz/fuzz_bytes.h"

namespace {

// The surface is small, so that what one input asks for (shapes, shadows, masks over the
// surface) is little work and the target runs many inputs; coordinates reach well beyond it.
constexpr int32_t cnSize = 64;
constexpr int cnMaxOperations = 16;
constexpr double cnMaxSize = 64;
constexpr int cnMaxPoints = 16;

class rReader : public zef_fuzz::rByteReader {
public:
  using rByteReader::rByteReader;

  uint32_t Colour() { return U32(); }

  // Numbers on and around the surface, raw bit patterns and the values that break
  // arithmetic.
  double Number() {
    const uint8_t mode = Byte();
    switch (mode % 4) {
      case 0: return double(Byte());
      case 1: return RawDouble();
      case 2: return Special();
      default: return double(int8_t(Byte())) / 4.0;
    }
  }

  // A number that sets how much work a shape takes (widths, dash and marker sizes, shadow
  // lengths and blur, the effect margin, scale factors, radii): finite values are folded
  // into -cnMaxSize..cnMaxSize, so that one input cannot ask for masks of megapixels or
  // curves of thousands of steps; NaN and infinities fold to 0 and cnMaxSize.
  double Size() {
    const double v = Number();
    if (!(v == v)) return 0;
    if (!std::isfinite(v)) return v > 0 ? cnMaxSize : -cnMaxSize;
    return std::fmod(v, cnMaxSize);
  }

private:
  // The shared values with 1e9 among them, before NaN: the seeds pick by this order.
  double Special() {
    constexpr size_t count = std::size(zef_fuzz::cnSpecialDoubles) + 1, at_1e9 = 7;
    const size_t at = Byte() % count;
    if (at == at_1e9) return 1e9;
    return zef_fuzz::cnSpecialDoubles[at < at_1e9 ? at : at - 1];
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rReader in(data, size);
  // Made once and cleared for each input.
  static cBitmap* const bitmaps[2] = {new cBitmap(cnSize, cnSize, bmf_24BGR), new cBitmap(cnSize, cnSize, bmf_32BGRA)};
  cBitmap& bitmap = *bitmaps[data[0] & 1];
  if (!bitmap.IsOpened() && !bitmap.Allocate(0, 0)) return 0;
  std::memset(bitmap.Data(), 0, size_t(bitmap.DataSize()));
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) return 0;
  cHitTest hit;
  cPathGroup group;
  cPath path;
  double points[2 * cnMaxPoints];
  // Gradients of a few kinds for the fill, the pen and the shadow.
  cGradientLinearX linear;
  cGradientRadial radial;
  cGradientConicAngle conic;
  cGradientRadialFocus focus(50, 10, 10, 0);
  cGradientAutoContour contour;
  cGradientColorRamp* gradients[] = {&linear, &radial, &conic, &focus, &contour};
  for (cGradientColorRamp* g : gradients) {
    g->AddStopARGB(0.0, 0xFF102030u);
    g->AddStopARGB(1.0, 0x80F0E0D0u);
  }
  for (int op = 0; op < cnMaxOperations && in.More(); ++op) {
    cBase* h = (in.Byte() & 1) ? &hit : nullptr;
    switch (in.Byte() % 48) {
      // The pen, its dashes and line ends.
      case 0: rs.SetLineWidth(in.Size()); break;
      case 1: rs.SetLineCap(in.Byte() % 4); break;
      case 2: rs.SetLineJoin(in.Byte() % 4); break;
      case 3: rs.StoreLineColor(in.Colour()); break;
      case 4: (in.Byte() & 1) ? rs.NoPen() : rs.RestorePen(); break;
      case 5: rs.AddDash(in.Size(), in.Size()); break;
      case 6: rs.SetDashStart(in.Number()); break;
      case 7: rs.ClearDashes(in.Byte() & 1); break;
      case 8: (in.Byte() & 1) ? rs.SetDefaultBeginMarker() : rs.SetDefaultFinalMarker(); break;
      case 9: {
        const uint8_t command = in.Byte() % 6;
        double v[6];
        for (double& value : v) value = in.Number();
        rs.AddFinalMarkerVertex(command, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      }
      case 10: rs.SetMarkerSize(in.Size()); break;
      case 11: rs.State().penReserved3 = in.Byte() & 1; break;  // stroke first
      case 12: {
        // Vertex marks, which no operation switches on yet.
        rs.State().vertexMarkersOn = 1;
        rs.State().vertexMarkerAtFirst = in.Byte() & 1;
        rs.State().vertexMarkerAtLast = in.Byte() & 1;
        rs.State().vertexMarker.Add(uint8_t(in.Byte() % 5), in.Size(), in.Size(), in.Size(), in.Size());
        break;
      }
      // The fill.
      case 13: rs.StoreFillColor(in.Colour()); break;
      case 14: (in.Byte() & 1) ? rs.NoFill() : rs.RestoreFill(); break;
      case 15: rs.SetFillRule(in.Byte() % 3); break;
      case 16: {
        const int32_t w = int32_t(in.Byte()) - 8, hgt = int32_t(in.Byte()) - 8;
        rs.SetFillPattern(w, hgt, [](cRendererSurface* tile) { tile->Circle(nullptr, 2, 2, 2); });
        break;
      }
      // The shadow and options.
      case 17: rs.SetDropShadow(in.Size()); break;
      case 18: rs.SetCastShadow(in.Size(), in.Size(), in.Size(), in.Size(), in.Size()); break;
      case 19: rs.SetZoomShadow(in.Size()); break;
      case 20: rs.SetAlpha(int32_t(in.Byte()) * 2 - 128); break;
      case 21: rs.SetAntiAlias(in.Byte() & 1); break;
      case 22: rs.SetSkipInvisible(in.Byte() & 1); break;
      case 23: rs.SetEffect([](cBitmap*, bool&) {}, in.Size()); break;
      case 24: rs.Scale(in.Size(), in.Size()); break;
      case 25: rs.Rotate(in.Number()); break;
      case 26: rs.Translate(in.Number(), in.Number()); break;
      case 27: rs.ResetTransformations(in.Byte() & 1); break;
      case 28: (in.Byte() & 1) ? (void)rs.BeginRecording(&group, in.Byte() & 1, in.Byte() & 1) : rs.EndRecording(); break;
      // Shapes.
      case 29: rs.Line(h, in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 30:
      case 31: {
        const int count = in.Byte() % (cnMaxPoints + 1);
        for (int i = 0; i < 2 * count; ++i) points[i] = in.Number();
        if (op % 2) {
          rs.Polyline(points, count, h);
        } else {
          rs.Polygon(points, count, h);
        }
        break;
      }
      case 32: rs.Rectangle(h, in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 33: {
        double v[12];
        for (double& value : v) value = in.Number();
        rs.RoundRectCorners(h, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
        break;
      }
      case 34: rs.RegularPolygon(int32_t(in.Byte()) - 2, h, in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 35:
        rs.Star(int32_t(in.Byte()) - 2, h, in.Number(), in.Number(), in.Number(), in.Number(), in.Number());
        break;
      case 36: rs.Ellipse(h, in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 37: {
        const uint8_t kind = in.Byte() % 3;
        double v[6];
        for (double& value : v) value = in.Number();
        if (kind == 0) rs.Arc(h, v[0], v[1], v[2], v[3], v[4], v[5]);
        if (kind == 1) rs.Chord(h, v[0], v[1], v[2], v[3], v[4], v[5]);
        if (kind == 2) rs.Pie(h, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
      }
      case 38: {
        path.Clear();
        path.MoveTo(in.Number(), in.Number());
        path.Curve4To(in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number());
        path.Curve3To(in.Number(), in.Number(), in.Number(), in.Number());
        if (in.Byte() & 1) path.ClosePolygon();
        rs.DrawPathAt(&path, h, in.Number(), in.Number());
        break;
      }
      case 40: {
        cGradientColorRamp* g = gradients[in.Byte() % 5];
        g->SetD1(in.Number());
        g->SetD2(in.Number());
        g->SetPattern(in.Byte() % 3);
        g->SetTieTo(in.Byte() & 1);
        g->SetFitTo(in.Byte() & 1);
        if (in.Byte() & 1) g->SetBounds(true, in.Number(), in.Number(), in.Number(), in.Number());
        if (in.Byte() & 1) g->Scale(in.Number(), in.Number());
        (in.Byte() & 1) ? rs.SetFillGradient(g) : rs.SetPenGradient(g);
        break;
      }
      case 41: {
        (in.Byte() & 1) ? rs.AddWave() : rs.AddSwirl();
        rs.SetDistortionCenter(in.Number(), in.Number());
        rs.SetDistortionPeriod(in.Number());
        rs.SetDistortionAmplitude(in.Number());
        rs.SetPenDistortion(in.Byte() & 1);
        break;
      }
      case 42:
        rs.SetShadowDirection(in.Byte() % 9);
        rs.SetShadowEffect(in.Byte() % 3);
        rs.SetShadowBlur(in.Size());
        break;
      case 43:
        rs.StoreShadowColor(in.Colour());
        rs.SetShadowFromFill(in.Byte() & 1);
        if (in.Byte() & 1) rs.SetShadowGradient(gradients[in.Byte() % 5]);
        break;
      case 44: rs.State().penReserved1 = in.Byte() & 1; break;  // hairline pen
      case 45: {
        // The paint modes, which no operation sets yet.
        rs.State().penPaintMode = in.Byte() % 5;
        rs.State().fillPaintMode = in.Byte() % 5;
        rs.State().shadowPaintMode = in.Byte() % 5;
        break;
      }
      case 46: rs.DrawPathGroup(&group, h, in.Number(), in.Number()); break;
      case 47: {
        double quad[8];
        for (double& value : quad) value = in.Number();
        rs.Perspective(quad, in.Number(), in.Number(), in.Number(), in.Number());
        break;
      }
      default: hit.Clear(); break;
    }
  }
  rs.Detach();
  return 0;
}
