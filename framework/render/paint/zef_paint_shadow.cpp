// The shadow painter of the shape pipeline: the shadow-casting parts of the current shape
// (or of every path of a group) drawn into one 8-bit mask through the shadow's move, blurred
// once and blended once, so overlapping parts never darken each other.
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/paint/zef_paint_agg.h"

void rPainterObjectsFree::operator()(rPainterObjects* objects) const { delete objects; }

rPainterObjects& cRendererSurface::Painters() {
  if (!mPainters) mPainters.reset(new rPainterObjects);
  return *mPainters;
}

double cRendererSurface::HairlineWidth() const {
  const double unit = ListDeviceLength(1);
  if (!(unit >= 1)) {
    // Under a zoom below 1 the line is widened in user units so that it stays 1.6 device
    // pixels wide; a zoom that is not a number, or next to 0, is taken as 1e-6.
    return 1.6 / (unit > 1e-6 ? unit : 1e-6);
  }
  return 1.6;
}

namespace {


// A source of the shape before its transformations, through the shadow's move, then the
// shape's move and the list's entries (with strokes transformed with their shape), the world
// matrix, and the shift onto the mask; every coordinate held where the rasteriser can take
// it.
struct rShadowChain {
  const rTransformEntry* move = nullptr;
  bool moved = false;
  bool pen = false;
  const rAffineMatrix* shape = nullptr;
  const cTransformationsStack* list = nullptr;
  const rAffineMatrix* world = nullptr;
  double shiftX = 0;
  double shiftY = 0;
  // Held back: the device coordinates as they are before the shift and the guard, for
  // on_mask to finish.
  bool unshifted = false;

  void transform(double* x, double* y) const {
    if (moved) move->Transform(*x, *y);
    if (pen) {
      const rAffineMatrix& m = *shape;
      const double tx = *x;
      *x = tx * m.sx + *y * m.shx + m.tx;
      *y = tx * m.shy + *y * m.sy + m.ty;
      list->Transform(*x, *y, true);
    }
    if (world) {
      const rAffineMatrix& m = *world;
      const double tx = *x;
      *x = tx * m.sx + *y * m.shx + m.tx;
      *y = tx * m.shy + *y * m.sy + m.ty;
    }
    if (unshifted) return;
    *x = rRasterGuard::Bound(*x + shiftX);
    *y = rRasterGuard::Bound(*y + shiftY);
  }
  // What transform gives for a vertex that unshifted held back.
  double on_mask_x(double x) const { return rRasterGuard::Bound(x + shiftX); }
  double on_mask_y(double y) const { return rRasterGuard::Bound(y + shiftY); }
};

using tMaskBase = agg::renderer_base<rGray8Format>;

// A path kept as (command, x, y) triples, read back as it was given.
class rRecordedVertices final : public rVertexSource {
public:
  rRecordedVertices(const double* triples, size_t count) : mTriples(triples), mCount(count) {}
  void rewind(unsigned) override { mAt = 0; }
  unsigned vertex(double* x, double* y) override {
    if (mAt >= mCount) return agg::path_cmd_stop;
    const double* v = mTriples + 3 * mAt++;
    *x = v[1];
    *y = v[2];
    return unsigned(v[0]);
  }

private:
  const double* mTriples;
  size_t mCount;
  size_t mAt = 0;
};

// Keys past this many values are not kept: such paths are drawn as they come.
constexpr size_t cnShadowKeyMax = size_t(1) << 22;
// The key's values before the parts' vertices: the mask's size and what the rasteriser and
// the parts drawn follow from.
constexpr size_t cnShadowKeyHead = 14;

// Appends the source's vertices to the key as triples after their count; part receives
// where the triples start and how many there are. False when the key grows too long.
bool record_vertices(rVertexSource& source, std::vector<double>& key, size_t part[2]) {
  const size_t count_at = key.size();
  key.push_back(0);
  part[0] = key.size();
  source.rewind(0);
  double x = 0, y = 0;
  for (unsigned cmd; !agg::is_stop(cmd = source.vertex(&x, &y));) {
    if (key.size() >= cnShadowKeyMax) return false;
    // One value at a time: the key's buffer is kept, so these rarely grow it.
    key.push_back(double(cmd));
    key.push_back(x);
    key.push_back(y);
  }
  part[1] = (key.size() - part[0]) / 3;
  key[count_at] = double(part[1]);
  return true;
}

// The box of triples recorded through an unshifted chain, as paint_source_box finds it
// through the chain itself (with no shift yet): AGG's bounding_rect_single over the vertices.
bool recorded_box(const double* triples, size_t count, const rShadowChain& chain, rRectD& box) {
  double x1 = 1, y1 = 1, x2 = 0, y2 = 0;
  bool first = true;
  for (size_t i = 0; i < count; ++i) {
    const double* v = triples + 3 * i;
    if (!path_cmd_is_vertex(unsigned(v[0]))) continue;
    const double x = chain.on_mask_x(v[1]), y = chain.on_mask_y(v[2]);
    if (first) {
      x1 = x2 = x;
      y1 = y2 = y;
      first = false;
    } else {
      if (x < x1) x1 = x;
      if (y < y1) y1 = y;
      if (x > x2) x2 = x;
      if (y > y2) y2 = y;
    }
  }
  if (!(x1 <= x2 && y1 <= y2)) return false;
  box.x1 = x1;
  box.y1 = y1;
  box.x2 = x2;
  box.y2 = y2;
  return true;
}

// Appends triples recorded through an unshifted chain to the key, their vertices as the
// chain with its shift gives them. The rasterisers read no coordinates with the other
// commands (ends of polygons), which keep whatever the source left there: they go in as 0,
// so that such keys stay alike wherever the shape lies.
void shift_vertices(const double* triples, size_t count, const rShadowChain& chain, std::vector<double>& key) {
  key.push_back(double(count));
  for (size_t i = 0; i < count; ++i) {
    const double* v = triples + 3 * i;
    const bool vertex = path_cmd_is_vertex(unsigned(v[0]));
    key.push_back(v[0]);
    key.push_back(vertex ? chain.on_mask_x(v[1]) : 0.0);
    key.push_back(vertex ? chain.on_mask_y(v[2]) : 0.0);
  }
}

void append_affine(const rAffineMatrix& m, std::vector<double>& key) {
  key.insert(key.end(), {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty});
}

// The values of the entry's transformer, after its kind.
void append_entry(const rTransformEntry& entry, std::vector<double>& key) {
  key.push_back(double(entry.kind));
  switch (entry.kind) {
    case TRANSFORM_AFFINE: append_affine(entry.affine, key); break;
    case TRANSFORM_PERSPECTIVE: {
      const rPerspectiveMatrix& m = entry.perspective;
      key.insert(key.end(), {m.sx, m.shy, m.w0, m.shx, m.sy, m.w1, m.tx, m.ty, m.w2});
      break;
    }
    case TRANSFORM_BILINEAR: {
      const rBilinearMapping& b = entry.bilinear;
      key.push_back(double(b.valid));
      for (const auto& row : b.m) key.insert(key.end(), {row[0], row[1]});
      break;
    }
    case TRANSFORM_WARP_MAGNIFIER: {
      const rWarpMagnifier& w = entry.warp;
      key.insert(key.end(), {w.cx, w.cy, w.magnification, w.radius});
      break;
    }
    default: break;  // applied by no chain
  }
}

// The key of what the fill's vertices read through the unshifted chain follow from: the
// curves' scale, every transform of the chain, and the vertices of the path the curves read,
// or the values the path was made from (made_from, after -1 where a count of vertices would
// be). False when the curves read through something else (a pixel snap).
bool chain_read_key(const rRendererPipeline& p, const rShadowChain& chain, const std::vector<double>* made_from,
                    std::vector<double>& key) {
  if (&p.curves.source() != &p.input) return false;
  key.clear();
  key.push_back(p.curves.approximation_scale());
  key.push_back(double(chain.moved));
  if (chain.moved) append_entry(*chain.move, key);
  key.push_back(double(chain.pen));
  if (chain.pen) {
    append_affine(*chain.shape, key);
    key.push_back(double(chain.list->Count()));
    for (int32_t i = 1; i <= chain.list->Count(); ++i) append_entry(*chain.list->Entry(i), key);
  }
  key.push_back(double(chain.world != nullptr));
  if (chain.world) append_affine(*chain.world, key);
  if (made_from) {
    key.push_back(-1.0);
    const size_t at = key.size();
    key.resize(at + made_from->size());
    std::memcpy(key.data() + at, made_from->data(), made_from->size() * sizeof(double));
    return true;
  }
  const agg::path_storage& path = p.input.source();
  const unsigned count = path.total_vertices();
  if (key.size() + 3 * size_t(count) >= cnShadowKeyMax) return false;
  key.push_back(double(count));
  // Written in place: the key's buffer is kept, and a glyph has tens of vertices.
  const size_t at = key.size();
  key.resize(at + 3 * size_t(count));
  double* v = key.data() + at;
  for (unsigned i = 0; i < count; ++i, v += 3) v[0] = double(path.vertex(i, &v[1], &v[2]));
  return true;
}

}  // namespace

void cRendererSurface::PaintShadow(bool stroke, bool fill, bool markers) { ShadowPass(stroke, fill, markers, nullptr); }

bool cRendererSurface::ShadowPass(bool stroke, bool fill, bool markers, cPathGroup* group, bool pathless) {
  if (!mAttached || mState.shadowPaintMode == PAINT_NONE) return true;
  const rGraphicsState& s = mState;

  // Only what would be seen casts a shadow.
  const bool pen_gradient = s.penGradientOn && s.penGradientKind != GRADIENT_NONE;
  const bool line_visible = s.penColor.Visible();
  const bool stroke_drawn = pen_gradient || (line_visible && s.lineWidth > 0);
  if (stroke) {
    if (s.lineStyle == LINE_SOLID || s.lineStyle == LINE_DASHED) {
      stroke = s.Hairline() ? line_visible : stroke_drawn;
    } else {
      stroke = s.lineStyle == LINE_PATTERN && s.LinePatternOn();
    }
  }
  if (fill) {
    fill = s.fillPaintMode != PAINT_OUTLINE && s.fillPaintMode != PAINT_CENTERLINE && s.shadowFromFill &&
           s.fillMode != FILL_NONE;
    if (fill && s.fillMode == FILL_SOLID) fill = s.fillColor.Visible();
    if (fill && s.fillMode == FILL_PATTERN) fill = s.patternOn != 0;
    if (fill && s.fillMode == FILL_GRADIENT) fill = s.fillGradientKind != GRADIENT_NONE;
  }
  markers = markers && s.markersOn && stroke_drawn;
  if (!stroke && !fill && !markers) return true;
  // Without the path only a fill's kept read drawn into a mask is to be had: cast and zoom
  // shadows move by the path's box, outlines are drawn from the path.
  const bool outlines = s.shadowPaintMode == PAINT_OUTLINE || s.shadowPaintMode == PAINT_CENTERLINE;
  if (pathless && (stroke || markers || group || outlines || s.shadowMode == SHADOW_CAST || s.shadowMode == SHADOW_ZOOM)) {
    return false;
  }

  rRendererPipeline& p = *mPipeline;
  rVertexSource& stage =
      s.lineStyle == LINE_DASHED ? static_cast<rVertexSource&>(p.dashStrokeSource) : p.strokeSource;

  // The shadow's move, from the box of the path (of the whole group).
  rRectD shape_box{};
  bool has_shape_box = false;
  if (group) {
    shape_box = group->Bounds();
    has_shape_box = group->Count() > 0 && shape_box.x1 <= shape_box.x2 && shape_box.y1 <= shape_box.y2;
  } else if (s.shadowMode == SHADOW_CAST || s.shadowMode == SHADOW_ZOOM) {
    // Only these modes move by the box.
    has_shape_box = paint_source_box(p.curvesSource, 0, shape_box);
  }
  rTransformEntry move;
  rShadowChain chain;
  chain.move = &move;
  chain.moved = shadow_transformation(s.shadowMode, s.shadowDirection, s.shadowDistance, s.shadowCast,
                                      has_shape_box ? &shape_box : nullptr, move);
  chain.pen = s.pipelineTransforms != 0;
  chain.shape = &mShapeMatrix;
  chain.list = &s.transformations;
  chain.world = matrix_is_identity(mWorld) ? nullptr : &mWorld;
  tTransformLink<rShadowChain> stroke_link, fill_link, marker_link;
  stroke_link.Bind(&chain, &stage);
  fill_link.Bind(&chain, &p.curvesSource);
  marker_link.Bind(&chain, &p.markerCurvesSource);

  // The box of every part that casts; a part without a box casts nothing.
  rRectD box{};
  bool has_box = false;
  bool stroke_box = false, fill_box = false, marker_box = false;
  auto unite = [&](rVertexSource& source, bool& found) {
    rRectD part{};
    if (!paint_source_box(source, 0, part)) return;
    box_unite(box, has_box, part);
    found = true;
  };
  auto iterate_stroke = [&] {
    p.rasterizer.reset();
    p.rasterizer.add_path(StrokeSource(), 0);
  };
  if (group) {
    for (int32_t i = 1; i <= group->Count(); ++i) {
      rPathGroupItem* item = group->At(i);
      UseGroupPath(*item);
      if (fill && (item->use & 1)) unite(fill_link, fill_box);
      if (item->use & 2) {
        if (stroke) unite(stroke_link, stroke_box);
        if (markers) {
          iterate_stroke();
          unite(marker_link, marker_box);
        }
      }
    }
  }
  // A single path's parts are read through the chain once: their vertices, held before the
  // shift onto the mask (not known before the box), give the box and then the key. Parts of
  // more values than a key takes are read as they come.
  rPainterObjects& objects = Painters();
  std::vector<double>& read = objects.shadowRead;
  size_t read_parts[3][2] = {};
  bool all_read = false;
  cShadowChainReads::rRead* chain_read = nullptr;
  if (!group) {
    // As long as the key's values before the parts, so that the bound falls where it falls
    // for the key.
    read.assign(cnShadowKeyHead, 0);
    chain.unshifted = true;
    // A fill alone (a glyph's) is found by what its vertices follow from, when read before.
    std::vector<double>& from = objects.chainKey;
    // A shape that goes without is not counted twice: it is counted when drawn from its path.
    if (pathless && objects.chainReads.Resting()) return false;
    const bool keyed =
        fill && !stroke && !markers && objects.chainReads.Awake() && chain_read_key(p, chain, mPathMadeFrom, from);
    chain_read = keyed ? objects.chainReads.Find(from) : nullptr;
    if (pathless && !chain_read) return false;
    if (chain_read) {
      read_parts[1][1] = chain_read->vertices.size() / 3;
      all_read = true;
    } else {
      all_read = (!stroke || record_vertices(stroke_link, read, read_parts[0])) &&
                 (!fill || record_vertices(fill_link, read, read_parts[1])) &&
                 (!markers || record_vertices(marker_link, read, read_parts[2]));
      if (keyed && all_read) {
        chain_read = objects.chainReads.Store(from, read.data() + read_parts[1][0], 3 * read_parts[1][1]);
      }
    }
    chain.unshifted = false;
  }
  // Where the triples of the stroke, the fill and the line ends lie: in the read, or the
  // fill's kept with its chain read.
  const double* read_at[3] = {};
  for (int i = 0; i < 3; ++i) read_at[i] = read.data() + read_parts[i][0];
  if (chain_read) read_at[1] = chain_read->vertices.data();
  if (all_read) {
    auto unite_read = [&](int which, bool& found) {
      rRectD part_box{};
      if (!recorded_box(read_at[which], read_parts[which][1], chain, part_box)) return;
      box_unite(box, has_box, part_box);
      found = true;
    };
    if (stroke) unite_read(0, stroke_box);
    if (fill && chain_read) {
      // The box follows from the vertices alone (nothing is shifted yet).
      if (!chain_read->boxKnown) {
        chain_read->hasBox = recorded_box(read_at[1], read_parts[1][1], chain, chain_read->box);
        chain_read->boxKnown = true;
      }
      if (chain_read->hasBox) {
        box_unite(box, has_box, chain_read->box);
        fill_box = true;
      }
    } else if (fill) {
      unite_read(1, fill_box);
    }
    if (markers) unite_read(2, marker_box);
  } else if (!group) {
    if (stroke) unite(stroke_link, stroke_box);
    if (fill) unite(fill_link, fill_box);
    if (markers) unite(marker_link, marker_box);
  }
  stroke = stroke && stroke_box;
  fill = fill && fill_box;
  markers = markers && marker_box;
  if (!has_box || (!stroke && !fill && !markers)) return true;

  // The mask: the box widened by the blur (and a pattern line's height), cut to what can
  // reach the target through the blur.
  double radius = DeviceLength(s.shadowBlur);
  if (!(radius >= 0)) radius = 0;
  radius = std::min(radius, 255.0);
  double margin = radius;
  const bool pattern_line = stroke && s.lineStyle == LINE_PATTERN && s.LinePatternOn();
  if (pattern_line && s.LinePatternHeight() > margin) margin = s.LinePatternHeight();
  const int32_t blur = s.shadowEffect == SHADOW_BLUR ? shadow_blur_radius(radius) : 0;
  rRectI area{};
  if (!shadow_mask_box(box, margin, blur, mDeviceClip, area)) return true;
  cShadowMask& mask = Painters().mask;
  if (!mask.Resize(area.x2 - area.x1, area.y2 - area.y1)) return true;

  if (s.clipOn && s.clipDirty) BuildClipLayer();
  const bool clipping = s.clipOn != 0;
  if (clipping ? !p.layerBound : !p.baseBound) return true;
  if (clipping) PrepareClipLayer();
  rRendererPipeline::tBase& target = clipping ? p.layerBase : p.base;

  // Everything drawn into the mask moves by minus its corner.
  chain.shiftX = -double(area.x1);
  chain.shiftY = -double(area.y1);
  rGray8Pixels pixels(mask.Pixels(), mask.Width(), mask.Height(), mask.Pitch());
  tMaskBase base(pixels.Format());
  p.SetClipBox(p.rasterizer2, 0, 0, mask.Width(), mask.Height());
  const bool anti_alias = s.antiAlias != 0;
  const agg::gray8 full(anti_alias ? 255 : s.masterAlpha, 255);
  const agg::gray8 line(s.masterAlpha, 255);

  auto filled = [&](rVertexSource& source, bool pen_rule) {
    p.rasterizer2.reset();
    p.rasterizer2.add_path(source, 0);
    const bool own_rule = pen_rule && s.PenFillRule() != s.fillRule;
    if (own_rule) {
      p.rasterizer2.filling_rule(s.PenFillRule() == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
    }
    if (anti_alias) {
      agg::renderer_scanline_aa_solid<tMaskBase> solid(base);
      solid.color(full);
      agg::render_scanlines(p.rasterizer2, p.scanlinePacked, solid);
    } else {
      agg::renderer_scanline_bin_solid<tMaskBase> solid(base);
      solid.color(full);
      agg::render_scanlines(p.rasterizer2, p.scanlineBin, solid);
    }
    if (own_rule) p.rasterizer2.filling_rule(s.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero);
  };
  auto outline = [&](rVertexSource& source) {
    // Strokes never collapse below 1.6 device pixels when drawn as outlines.
    const double width = stroker_width(p, s);
    const double least = HairlineWidth();
    const bool raise = anti_alias && width < least;
    if (raise) stroker_width(p, mState, least);
    draw_outline(base, source, 0, line, anti_alias, objects.profile);
    if (raise) stroker_width(p, mState, width);
  };
  auto stroke_part = [&] {
    switch (s.shadowPaintMode) {
      case PAINT_OUTLINE: outline(stroke_link); return;
      case PAINT_CENTERLINE: outline(fill_link); return;
      case PAINT_PLAIN: break;
      default:
        if (pattern_line) {
          pattern_line_into(base.ren(), fill_link, s, anti_alias ? 255 : s.masterAlpha);
          return;
        }
        break;
    }
    if (s.Hairline() && s.lineStyle != LINE_PATTERN) {
      outline(stroke_link);
    } else {
      filled(stroke_link, true);
    }
  };
  auto marker_part = [&] {
    if (s.shadowPaintMode == PAINT_OUTLINE || s.shadowPaintMode == PAINT_CENTERLINE) {
      outline(marker_link);
    } else {
      filled(marker_link, true);
    }
  };

  // A shadow drawn by filling alone (no outlines, no pattern line) is kept by its vertices:
  // drawn again unchanged, or moved by whole pixels, it is fetched instead of drawn and
  // blurred anew.
  const bool keep = !group && !outlines && !pattern_line && !(stroke && s.Hairline() && s.lineStyle != LINE_PATTERN);
  const cShadowMask* kept = nullptr;
  bool recorded = false;
  std::array<double, cnShadowKeyHead + 2> mask_from{};
  uint64_t stamp = 0;  // of the mask found or kept under the whole key
  if (keep) {
    std::vector<double>& key = objects.shadowKey;
    const rRendererPipeline::rGammaKey& gamma = p.gammaKeys[1];
    const std::array head{double(mask.Width()), double(mask.Height()), double(blur), double(anti_alias), double(full.v),
                          double(s.fillRule), double(s.PenFillRule()), double(gamma.valid), double(gamma.antiAlias),
                          gamma.gamma, double(gamma.alpha), double(stroke), double(fill), double(markers)};
    static_assert(head.size() == cnShadowKeyHead);
    // The mask these vertices were drawn into last, when its key's values before them and
    // the shift onto it are these: its key is the one made below.
    std::copy(head.begin(), head.end(), mask_from.begin());
    mask_from[cnShadowKeyHead] = chain.shiftX;
    mask_from[cnShadowKeyHead + 1] = chain.shiftY;
    const bool linked = chain_read && chain_read->maskStamp != 0 &&
                        chain_read->maskFrom.size() == mask_from.size() &&
                        std::memcmp(chain_read->maskFrom.data(), mask_from.data(), sizeof mask_from) == 0;
    if (linked) kept = objects.shadows.FindStamped(chain_read->maskStamp);
    size_t parts[3][2] = {};
    if (kept) {
      recorded = true;
    } else if (all_read) {
      key.assign(head.begin(), head.end());
      // The parts read for the box, shifted as the chain shifts them now: every part that
      // is left was read whole, and holds no more values than were read.
      const bool left[3] = {stroke, fill, markers};
      for (int part = 0; part < 3; ++part) {
        if (!left[part]) continue;
        parts[part][0] = key.size() + 1;
        parts[part][1] = read_parts[part][1];
        shift_vertices(read_at[part], read_parts[part][1], chain, key);
      }
      recorded = true;
    } else {
      key.assign(head.begin(), head.end());
      recorded = (!stroke || record_vertices(stroke_link, key, parts[0])) &&
                 (!fill || record_vertices(fill_link, key, parts[1])) &&
                 (!markers || record_vertices(marker_link, key, parts[2]));
    }
    if (recorded && !kept) {
      kept = objects.shadows.Find(key, &stamp);
      if (!kept) {
        const bool pen_rules[3] = {true, false, true};
        for (int part = 0; part < 3; ++part) {
          if (parts[part][1] == 0) continue;
          rRecordedVertices vertices(key.data() + parts[part][0], parts[part][1]);
          filled(vertices, pen_rules[part]);
        }
      }
    }
  }
  if (!recorded && group) {
    for (int32_t i = 1; i <= group->Count(); ++i) {
      rPathGroupItem* item = group->At(i);
      if (!(item->use & 2) || !stroke) continue;
      UseGroupPath(*item);
      stroke_part();
    }
    for (int32_t i = 1; i <= group->Count(); ++i) {
      rPathGroupItem* item = group->At(i);
      if (!(item->use & 1) || !fill) continue;
      UseGroupPath(*item);
      filled(fill_link, false);
    }
    for (int32_t i = 1; i <= group->Count(); ++i) {
      rPathGroupItem* item = group->At(i);
      if (!(item->use & 2) || !markers) continue;
      UseGroupPath(*item);
      iterate_stroke();
      marker_part();
    }
  } else if (!recorded) {
    if (stroke) stroke_part();
    if (fill) filled(fill_link, false);
    if (markers) marker_part();
  }

  if (mEffectBitmap) {
    RestoreClipBox();
    p.SetClipBox(p.rasterizer, 0, 0, mEffectBitmap->Width(), mEffectBitmap->Height());
    p.SetClipBox(p.rasterizer2, 0, 0, mEffectBitmap->Width(), mEffectBitmap->Height());
  } else {
    RestoreClipBox();
  }

  if (blur > 0 && !kept) mask.Blur(blur);
  if (recorded && !kept) objects.shadows.Store(objects.shadowKey, mask, &stamp);
  if (chain_read && stamp != 0) {
    chain_read->maskFrom.assign(mask_from.begin(), mask_from.end());
    chain_read->maskStamp = stamp;
  }

  // One paint mode decides the colour: the pen's when the stroke casts, else the fill's,
  // else the shadow's own; a wire frame takes the tint colour when it has one.
  const uint8_t deciding = stroke ? s.penPaintMode : (fill ? s.fillPaintMode : s.shadowPaintMode);
  const bool wire = deciding == PAINT_OUTLINE || deciding == PAINT_CENTERLINE;
  const rPaintColor color = wire && s.tintColor.Visible() ? s.tintColor : s.shadowColor;
  const rPaintColor* table = ShadowTable();
  // A kept mask is blended from where it is kept, not copied.
  const cShadowMask& shown = kept ? *kept : mask;
  if (table && s.shadowPaintMode == PAINT_NORMAL) {
    shown.BlendTable(target.ren(), mDeviceClip, area.x1, area.y1, table);
  } else {
    shown.BlendColor(target.ren(), mDeviceClip, area.x1, area.y1, color);
  }
  if (clipping) mLayerPending = true;
  return true;
}
