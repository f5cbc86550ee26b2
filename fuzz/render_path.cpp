// Paths and transformations carry the geometry of documents and tool files, so any
// coordinates may reach them: NaN, infinities, 1e300. Building a path from any commands,
// taking its bounds, sampling it and mapping the samples through any transformation list
// both ways must neither crash, hang nor convert a double to an integer it does not fit.
// The hit test that maps mouse points through the same list is driven too.
// Seeds reach: cPath::Bounds cTransformationsStack::InverseTransform
#include <agg_path_storage.h>

#include <cstddef>
#include <cstdint>

#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_transformations.h"
#include "fuzz/fuzz_bytes.h"

namespace {

// Vertices times the path's box (width plus height) up to which its samples are counted.
constexpr double cnMaxCountedLength = 65536;

class rReader : public zef_fuzz::rByteReader {
public:
  using rByteReader::rByteReader;

  int32_t Int32() { return int32_t(U32()); }

  // A coordinate: grid values make collinear and repeated points likely, raw doubles bring
  // every bit pattern, and the table the values that break arithmetic.
  double Number() {
    const uint8_t mode = Byte();
    switch (mode % 4) {
      case 0: return double(int8_t(Byte()));
      case 1: return RawDouble();
      case 2: return Pick(zef_fuzz::cnSpecialDoubles);
      default: return double(int16_t(Int32())) / 16.0;
    }
  }
};

void add_entry(rReader& in, cTransformations& t) {
  const uint8_t kind = in.Byte();
  rTransformEntry* entry = t.List().Add(kind % 6);  // 4 and 5: kinds every walker skips
  if (!entry) return;
  double v[12];
  for (double& value : v) value = in.Number();
  switch (entry->kind) {
    case TRANSFORM_AFFINE:
      entry->affine = rAffineMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
      break;
    case TRANSFORM_PERSPECTIVE:
      entry->SetPerspective(v, v[8], v[9], v[10], v[11]);
      break;
    case TRANSFORM_BILINEAR:
      entry->SetBilinear(v[8], v[9], v[10], v[11], v);
      break;
    case TRANSFORM_WARP_MAGNIFIER:
      entry->SetWarpMagnifier(v[0], v[1], v[2], v[3]);
      break;
    default:
      break;
  }
}

void build(rReader& in, cPath& path, cPath& other, cTransformations& t) {
  for (int steps = 0; in.More() && steps < 256; ++steps) {
    const uint8_t op = in.Byte();
    switch (op % 24) {
      case 0: path.MoveTo(in.Number(), in.Number()); break;
      case 1: path.MoveRel(in.Number(), in.Number()); break;
      case 2: path.LineTo(in.Number(), in.Number()); break;
      case 3: path.LineRel(in.Number(), in.Number()); break;
      case 4: path.HLineTo(in.Number()); break;
      case 5: path.HLineRel(in.Number()); break;
      case 6: path.VLineTo(in.Number()); break;
      case 7: path.VLineRel(in.Number()); break;
      case 8:
      case 9: {
        const double rx = in.Number(), ry = in.Number(), angle = in.Number();
        const uint8_t flags = in.Byte();
        const double x = in.Number(), y = in.Number();
        if (op % 24 == 8) {
          path.ArcTo(rx, ry, angle, flags & 1, flags & 2, x, y);
        } else {
          path.ArcRel(rx, ry, angle, flags & 1, flags & 2, x, y);
        }
        break;
      }
      case 10: path.Curve3To(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 11: path.Curve3Rel(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 12: path.SmoothCurve3To(in.Number(), in.Number()); break;
      case 13: path.SmoothCurve3Rel(in.Number(), in.Number()); break;
      case 14: path.Curve4To(in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 15: path.Curve4Rel(in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 16: path.SmoothCurve4To(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 17: path.SmoothCurve4Rel(in.Number(), in.Number(), in.Number(), in.Number()); break;
      case 18: path.ClosePolygon(); break;
      case 19: {
        const rAffineMatrix m{in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()};
        path.Transform(m);
        break;
      }
      case 20:
        // Appending a path to itself doubles it: the harness keeps the input's size bounded.
        if (path.Vertices().total_vertices() + other.Vertices().total_vertices() < 4096) {
          path.Append(in.Byte() & 1 ? &path : &other);
        }
        break;
      case 21: other.Assign(&path); break;
      case 22: add_entry(in, t); break;
      default: other.LineTo(in.Number(), in.Number()); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rReader in(data, size);
  cPath path, other;
  cTransformations t;
  build(in, path, other, t);
  const bool all = in.Byte() & 1;

  const rRectD& box = path.Bounds();
  other.Bounds();
  // Counting the samples walks the whole path (the library stops at 2^20 of them), which
  // the sanitizer makes slow: only paths of a bounded length are counted, so that one input
  // asks for little work and the target runs many.
  const double extent = (box.x2 - box.x1) + (box.y2 - box.y1);
  if (double(path.Vertices().total_vertices()) * extent < cnMaxCountedLength) path.SampleCount();
  const rAffineMatrix scale{2, 0, 0, 2, 0.5, -0.5};
  double x = 0, y = 0;
  int32_t walked = 0;
  for (bool more = path.FirstSample(x, y, (size & 1) ? &scale : nullptr); more && walked < 4096;
       more = path.NextSample(x, y), ++walked) {
    t.Transform(x, y, all);
    t.InverseTransform(x, y, all);
  }

  // The path read through the list, and curves flattened at any scale.
  tVertexSource<agg::path_storage> source(path.Vertices());
  rVertexSource* chain = t.ChainAdaptors(&source);
  tCurveConverter<rVertexSource> curves(*chain);
  curves.approximation_scale(in.Number());
  curves.rewind(0);
  for (unsigned command = curves.vertex(&x, &y); command != PATH_CMD_STOP; command = curves.vertex(&x, &y)) {
  }

  // A hit test on a small device: any box and origin, any mouse point through the list.
  cHitTest hit;
  const rRectI clip{0, 0, 256, 256};
  for (int i = 0; i < 3; ++i) {
    hit.RecordBox(in.Int32(), in.Int32(), in.Int32(), in.Int32(), in.Byte(), clip, in.Int32(), in.Int32());
  }
  hit.SetTolerance(in.Number(), in.Number());
  hit.BeginF(&t, in.Number(), in.Number());
  hit.DragToF(&t, in.Number(), in.Number());
  hit.HitAtF(in.Number(), in.Number());
  hit.End(in.Byte() & 1);
  return 0;
}
