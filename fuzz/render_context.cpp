// The drawing context takes transformations, clip shapes and options from documents and tool
// files, so any numbers may reach it: NaN, infinities, 1e300. A run of its operations read
// from the bytes (transformations, viewports, world matrices, clip rectangles, ellipses and
// paths, render options, solid fills and strokes of polygons, bitmaps drawn through each image
// filter, attach and detach) on a small surface must neither crash, hang, allocate without bound nor convert a double to an
// integer it does not fit. A clip rectangle placed only by whole-number translations must
// keep the drawing inside it.
// Seeds reach: cRendererSurface::PaintImage
#include <agg_path_storage.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "fuzz/fuzz_bytes.h"

namespace {

constexpr int32_t cnSize = 48;
constexpr int cnMaxOperations = 48;
constexpr int cnMaxPoints = 12;

class rReader : public zef_fuzz::rByteReader {
public:
  using rByteReader::rByteReader;

  // Small whole numbers on and around the surface, raw bit patterns, and the values that
  // break arithmetic.
  double Number() {
    const uint8_t mode = Byte();
    switch (mode % 4) {
      case 0: return double(int8_t(Byte()));
      case 1: return RawDouble();
      case 2: return Pick(zef_fuzz::cnSpecialDoubles);
      default: return double(int8_t(Byte())) / 8.0;
    }
  }
};

// A polygon of up to cnMaxPoints points into the path.
void read_polygon(rReader& in, agg::path_storage& path) {
  path.remove_all();
  const int count = 1 + in.Byte() % cnMaxPoints;
  for (int i = 0; i < count; ++i) {
    const double x = in.Number(), y = in.Number();
    if (i == 0) {
      path.move_to(x, y);
    } else if (in.Byte() % 4 == 0) {
      path.curve3(in.Number(), in.Number(), x, y);
    } else {
      path.line_to(x, y);
    }
  }
  path.close_polygon();
}

// With only whole-number translations in force, a clip rectangle of whole numbers keeps
// everything outside it as it was. The world matrix carries the context's origin too.
void check_rect_clip(cRendererSurface& rs, cBitmap& bitmap, rReader& in) {
  rs.ResetTransformations(true);
  rs.ResetWorldMatrix(true);
  rs.ResetClip(true);
  int32_t ox = 0, oy = 0;
  rs.GetOrigin(ox, oy);
  const double dx = double(int8_t(in.Byte()) % 8), dy = double(int8_t(in.Byte()) % 8);
  rs.SetWorldMatrix({1, 0, 0, 1, dx, dy}, true);
  const int x1 = in.Byte() % cnSize, y1 = in.Byte() % cnSize;
  const int x2 = x1 + in.Byte() % 16, y2 = y1 + in.Byte() % 16;
  std::vector<uint8_t> before(bitmap.Data(), bitmap.Data() + bitmap.DataSize());
  rs.ClipToRect(x1, y1, x2, y2);
  agg::path_storage path;
  read_polygon(in, path);
  rs.SetCurrentPath(&path, 0, 0);
  rs.PaintSolid(rs.FillSource(), true, 0, paint_color(in.Byte(), in.Byte(), in.Byte(), in.Byte()));
  rs.EndClip();
  const size_t bytes = bitmap.Is32Bit() ? 4 : 3;
  for (int32_t y = 0; y < cnSize; ++y) {
    for (int32_t x = 0; x < cnSize; ++x) {
      const double sx = x - dx - double(ox), sy = y - dy - double(oy);
      if (sx >= x1 && sx < x2 && sy >= y1 && sy < y2) continue;
      const size_t at = size_t(y) * size_t(bitmap.Stride()) + size_t(x) * bytes;
      if (std::memcmp(bitmap.Data() + at, before.data() + at, bytes) != 0) std::abort();
    }
  }
}

// A small bitmap of the input's bytes, in one of the 32-bit orders, drawn into any box
// through any image filter: the filters read the source rows straight where their taps lie
// inside, so a tap placed wrong reads outside the bitmap.
void draw_bitmap(cRendererSurface& rs, rReader& in) {
  static constexpr int32_t formats[] = {bmf_32RGBA, bmf_32BGRA, bmf_32ARGB, bmf_32ABGR};
  const int32_t width = 1 + in.Byte() % 12, height = 1 + in.Byte() % 12;
  std::unique_ptr<cBitmap, rBitmapRelease> source(new cBitmap(width, height, in.Pick(formats)));
  if (!source->Allocate(0, 0)) return;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = source->ScanLine(y);
    for (int32_t x = 0; x < 4 * width; ++x) row[x] = in.Byte();
  }
  rs.SetImageFilter(in.Byte() % 16);
  rs.DrawBitmap(source.get(), in.Byte() & 1, nullptr, in.Number(), in.Number(), in.Number(), in.Number());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rReader in(data, size);
  cBitmap bitmap(cnSize, cnSize, (data[0] & 1) ? bmf_32BGRA : bmf_24BGR);
  if (size == 0 || !bitmap.Allocate(0, 0)) return 0;
  cSurfaceBitmap surface;
  cRendererSurface rs;
  if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) return 0;
  agg::path_storage path;
  for (int op = 0; op < cnMaxOperations && in.More(); ++op) {
    switch (in.Byte() % 25) {
      case 0: rs.Translate(in.Number(), in.Number()); break;
      case 1: rs.Rotate(in.Number()); break;
      case 2: rs.Scale(in.Number(), in.Number()); break;
      case 3: rs.Skew(in.Number(), in.Number()); break;
      case 4: {
        double quad[8];
        for (double& v : quad) v = in.Number();
        rs.Perspective(quad, in.Number(), in.Number(), in.Number(), in.Number());
        break;
      }
      case 5: {
        const uint8_t aspect = in.Byte() % 12;
        double v[8];
        for (double& value : v) value = in.Number();
        rs.SetViewport(aspect, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
      }
      case 6: {
        rAffineMatrix m;
        m.sx = in.Number(), m.shy = in.Number(), m.shx = in.Number(), m.sy = in.Number(), m.tx = in.Number(),
        m.ty = in.Number();
        rs.SetWorldMatrix(m, in.Byte() & 1);
        break;
      }
      case 7: rs.ResetTransformations(in.Byte() & 1); break;
      case 8: rs.ClipToRect(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 9: rs.ClipToEllipse(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 10: {
        cPathGroup group;
        const int items = 1 + in.Byte() % 3;
        for (int i = 0; i < items; ++i) {
          rPathGroupItem* item = group.NewItem();
          read_polygon(in, item->Path());
          item->dx = in.Number();
          item->dy = in.Number();
        }
        rs.ClipToPaths(&group, in.Number(), in.Number());
        break;
      }
      case 11: rs.EndClip(); break;
      case 12: rs.ResetClip(in.Byte() & 1); break;
      case 13: rs.SetAntiAlias(in.Byte() & 1); break;
      case 14: rs.SetAlpha(int8_t(in.Byte()) * 3); break;
      case 15: rs.SetGamma(in.Number()); break;
      case 16: rs.SetCompositionMode(in.Byte() % 32); break;
      case 17:
      case 18: {
        read_polygon(in, path);
        rs.SetCurrentPath(&path, in.Byte() & 1 ? in.Number() : 0, in.Byte() & 1 ? in.Number() : 0);
        const rPaintColor color = paint_color(in.Byte(), in.Byte(), in.Byte(), in.Byte());
        rs.PaintSolid(op % 2 ? rs.StrokeSource() : rs.FillSource(), true, 0, color);
        break;
      }
      case 19: rs.Reset(); break;
      case 20: {
        // Attached anew, with any origin (a scene showing part of a large picture).
        rs.Detach();
        const uint8_t form = in.Byte();
        int32_t origin[2] = {0, 0};
        for (int32_t& o : origin) {
          const uint32_t bits = uint32_t(in.Byte()) << 24 | uint32_t(in.Byte()) << 16 | uint32_t(in.Byte()) << 8 | in.Byte();
          o = (form & 1) ? int32_t(bits) : int32_t(int8_t(bits)) * 7;
        }
        if (form & 2) rs.ResetOrigin(); else rs.SetOrigin(origin[0], origin[1]);
        if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) return 0;
        break;
      }
      case 21: rs.SetPixelSnap(in.Number(), in.Number()); break;
      case 22: rs.State().clipInside = in.Byte() & 1; rs.State().clipEachEntry = in.Byte() & 1; break;
      case 23: draw_bitmap(rs, in); break;
      default: check_rect_clip(rs, bitmap, in); break;
    }
  }
  rs.Detach();
  return 0;
}
