// The drawing context's text drawing: 8-bit text and laid-out script text on a line, along
// one path or between two, and paragraphs. Every glyph outline, decoration line and
// background box is made the current path and painted as a shape.
//
// A run is drawn in up to two passes: with a shadow, all shadows first and then all glyphs
// (so no glyph's shadow covers its neighbour), else one pass that paints and hit-tests.
// In each pass the underline comes before the glyphs and the strike-out after them.
#include <agg_bounding_rect.h>
#include <agg_conv_segmentator.h>
#include <agg_scanline_u.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_trans_affine.h>
#include <agg_trans_double_path.h>
#include <agg_trans_single_path.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/geometry/zef_cell_store.h"
#include "framework/render/geometry/zef_curves.h"
#include "framework/render/geometry/zef_flattened_outline.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_font_engine.h"
#include "framework/render/text/zef_font_instance.h"
#include "framework/render/text/zef_glyph_rows.h"
#include "framework/render/text/zef_renderer_text_geometry.h"
#include "framework/render/text/zef_script_text.h"

namespace {

// The few vertices of decoration lines and background boxes, made for every piece of text:
// blocks of 16 vertices, where the path storage's own (256) would fill 4 KB for each.
using tLinePath = agg::path_base<agg::vertex_block_storage<double, 4, 4>>;

// One glyph of a run, placed relative to the run's pen start.
struct rPlacedGlyph {
  uint32_t code = 0;                           // character, or glyph index with a face
  const cFontInstanceGDI* face = nullptr;      // the face of a glyph index; null: by character
  const rScriptFace* faceEntry = nullptr;
  double x = 0;
  double y = 0;
  double advance = 0;
};

// A decoration line's stretch along the baseline, relative to the pen start.
struct rSpan {
  double x1 = 0;
  double x2 = 0;
};

struct rGlyphPass {
  bool paint;
  bool shadow;
  cHitTest* hit;
};

// Shadows first, then the shapes with the hit test; one pass without a shadow.
int32_t text_passes(const rGraphicsState& state, cHitTest* hit, rGlyphPass passes[2]) {
  if (state.shadowMode != SHADOW_NONE) {
    passes[0] = {false, true, nullptr};
    passes[1] = {true, false, hit};
    return 2;
  }
  passes[0] = {true, true, hit};
  return 1;
}

// Where the outlines of a run go: through the text's own matrix (straight runs), or bent
// along one path or between two.
class cTextPlacer {
public:
  cTextPlacer(const rAffineMatrix& matrix) : mMode(STRAIGHT) {
    mAffine = agg::trans_affine(matrix.sx, matrix.shy, matrix.shx, matrix.sy, matrix.tx, matrix.ty);
  }
  // A guide with a point that is not finite, or whose points all coincide, leaves the
  // placer without a guide (Guided() false): AGG's path transformers index before the
  // first of their points on such a guide, and the text has nowhere to go.
  cTextPlacer(agg::path_storage& base, agg::path_storage* top, bool keep_x_scale, bool use_base_length,
              double base_length, double base_height)
      : mMode(top ? TWO_PATHS : ONE_PATH) {
    if (!guide_finite(base) || (top && !guide_finite(*top))) return;
    tCurveConverter<agg::path_storage> base_curves(base);
    base_curves.approximation_scale(1.0);
    // The lengths are asked before the base length is set, which they would answer instead.
    if (top) {
      tCurveConverter<agg::path_storage> top_curves(*top);
      top_curves.approximation_scale(1.0);
      mDouble.preserve_x_scale(keep_x_scale);
      mDouble.base_height(base_height);
      mDouble.add_paths(base_curves, top_curves);
      mGuided = guide_length(mDouble.total_length1()) && guide_length(mDouble.total_length2());
      if (use_base_length) mDouble.base_length(base_length);
    } else {
      mSingle.preserve_x_scale(keep_x_scale);
      mSingle.add_path(base_curves);
      mGuided = guide_length(mSingle.total_length());
      if (use_base_length) mSingle.base_length(base_length);
    }
  }

  bool OnPath() const { return mMode != STRAIGHT; }
  // Whether the outlines have somewhere to go: always straight, on a path only along a
  // guide of finite points and of some length.
  bool Guided() const { return mMode == STRAIGHT || mGuided; }
  // Whether outlines are only moved, and by how much.
  bool Translation(double& tx, double& ty) const {
    if (mMode != STRAIGHT || mAffine.sx != 1.0 || mAffine.sy != 1.0 || mAffine.shx != 0.0 || mAffine.shy != 0.0) {
      return false;
    }
    tx = mAffine.tx;
    ty = mAffine.ty;
    return true;
  }
  // The linear part of a straight run's matrix (sx, shy, shx, sy); false on a path.
  bool Linear(double m[4]) const {
    if (mMode != STRAIGHT) return false;
    m[0] = mAffine.sx, m[1] = mAffine.shy, m[2] = mAffine.shx, m[3] = mAffine.sy;
    return true;
  }
  // A straight run's matrix (sx, shy, shx, sy, tx, ty); false on a path.
  bool Affine(double m[6]) const {
    if (mMode != STRAIGHT) return false;
    mAffine.store_to(m);
    return true;
  }
  // A point of a straight run through its matrix.
  void Transform(double& x, double& y) const { mAffine.transform(&x, &y); }
  // The length the run may take along the path.
  double Length() const {
    if (mMode == ONE_PATH) return mSingle.total_length();
    if (mMode == TWO_PATHS) return mDouble.total_length1();
    return 0;
  }
  // The outline of source, placed, into out (emptied first). extent: how long the
  // outline's longest straight piece may be (a decoration line's length).
  template <class tSource>
  void Place(tSource& source, agg::path_storage& out, double extent = 0) {
    out.remove_all();
    if (mMode == STRAIGHT) {
      agg::conv_transform<tSource, agg::trans_affine> placed(source, mAffine);
      out.concat_path(placed, 0);
      return;
    }
    // Bent outlines are flattened and cut into short pieces first, so that they follow
    // the path's curve.
    tCurveConverter<tSource> curves(source);
    curves.approximation_scale(mMode == ONE_PATH ? 2.0 : 5.0);
    agg::conv_segmentator<tCurveConverter<tSource>> pieces(curves);
    // Pieces of a third of a pixel, but never more than cnMaxPieces to a line: a
    // decoration under a long text would otherwise make millions of vertices.
    pieces.approximation_scale(extent > cnMaxPieces / 3.0 ? cnMaxPieces / extent : 3.0);
    if (mMode == ONE_PATH) {
      agg::conv_transform<decltype(pieces), agg::trans_single_path> placed(pieces, mSingle);
      out.concat_path(placed, 0);
    } else {
      agg::conv_transform<decltype(pieces), agg::trans_double_path> placed(pieces, mDouble);
      out.concat_path(placed, 0);
    }
  }

private:
  static constexpr double cnMaxPieces = 65536.0;
  enum eMode { STRAIGHT, ONE_PATH, TWO_PATHS };
  // Every stored coordinate (control points too) a finite number.
  static bool guide_finite(agg::path_storage& path) {
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
      double x = 0;
      double y = 0;
      if (agg::is_vertex(path.vertex(i, &x, &y)) && !(std::isfinite(x) && std::isfinite(y))) return false;
    }
    return true;
  }
  // A transformer's length as it finished its guide: 0 when fewer than two distinct points
  // were left of it.
  static bool guide_length(double length) { return length > 0 && std::isfinite(length); }
  eMode mMode;
  bool mGuided = false;
  agg::trans_affine mAffine;
  agg::trans_single_path mSingle;
  agg::trans_double_path mDouble;
};

// How a glyph's outline reaches the device apart from where it lands: the text's own
// linear part (the outline is flattened after it), the device's (after the flattening), and
// the flattening's scale. Masks are kept per mapping, told apart by the bits of these numbers.
struct rGlyphMapping {
  double text[4] = {1, 0, 0, 1};  // sx, shy, shx, sy
  double device[4] = {1, 0, 0, 1};
  double approximation = 0;
  bool operator==(const rGlyphMapping& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};

// Coverage of glyphs drawn once and blended many times. A glyph that needs nothing but a
// solid fill through an affine mapping is taken from here: its outline is rasterised once
// and later drawings blend the kept rows (zef_glyph_rows.h, with the rasteriser's gamma and
// master alpha) through the same target as PaintSolid. Text that is only moved is kept per
// face, glyph and quarter-pixel phase. Text under any other affine mapping (a zoomed view,
// turned text) is kept per face, mapping and glyph, its phase across in the rasteriser's
// own subpixels (1/256) and its place down exactly (the glyphs of a line share it): the
// outline drawn there rounds each vertex to the same subpixel across or the next, so the
// coverage is the outline's within a level (edges moved by 1/256 pixel in both directions
// could make two at a corner). Glyphs shown very large and everything else (shadows, hit
// tests, recording, effects, FULL text, paths, perspective, pixel snap, even-odd fills, aliased
// drawing, other paint modes) draws the outline as a shape.
//
// A glyph missed under a mapping is swept from its outline as flattened before under the
// same text matrix while the flattening holds at the mapping's scale (zef_flattened_outline.h),
// its edges and rows straight into the cell store and the mask's rows: a zoom that changes
// every frame misses every glyph each time. Made plainly (SetPlain), the outline goes through
// the curve converter, AGG's rasteriser and its scan line each time, as tests' reference.
class cGlyphMasks {
public:
  // The mask of the glyph outline of moved text (placed at the phase, in quarters, within
  // the first pixel); the masks of one face are those of its signature.
  const cGlyphRows& Get(const std::string& signature, uint32_t code, int32_t phase_x, int32_t phase_y,
                        const agg::glyph_cache& glyph, cGlyphCache& cache, double approximation) {
    rFace& face = Face(signature);
    const uint64_t key = uint64_t(code) << 4 | uint64_t(phase_x) << 2 | uint64_t(phase_y);
    auto found = face.moved.find(key);
    if (found != face.moved.end()) return found->second;
    cGlyphRows& mask = face.moved[key];
    cache.init_embedded_adaptors(&glyph, phase_x / 4.0, phase_y / 4.0);
    tCurveConverter<cGlyphCache::path_adaptor_type> curves(cache.path_adaptor());
    curves.approximation_scale(approximation);
    Sweep(curves, mask);
    return mask;
  }

  // The mask of the glyph outline through the mapping, its origin placed within the first
  // pixel at phase_x (in 1/256 of a pixel) across and at fraction_y down.
  const cGlyphRows& GetMapped(const std::string& signature, const rGlyphMapping& mapping, uint32_t code,
                              int32_t phase_x, double fraction_y, const agg::glyph_cache& glyph, cGlyphCache& cache) {
    rFace& face = Face(signature);
    if (!mMapped || mMappedFace != &face || !(mMapped->mapping == mapping)) {
      // The face's mappings from the one used last; one not used for longest gives its room
      // to a new one past cnMappingsKept.
      auto same = std::find_if(face.mapped.begin(), face.mapped.end(),
                               [&](const rMapped& m) { return m.mapping == mapping; });
      if (same != face.mapped.end()) {
        face.mapped.splice(face.mapped.begin(), face.mapped, same);
      } else {
        if (face.mapped.size() >= cnMappingsKept) face.mapped.pop_back();
        face.mapped.emplace_front(mapping, mPool);
      }
      mMapped = &face.mapped.front();
      mMappedFace = &face;
    }
    auto& masks = mMapped->masks;
    rMaskKey key{uint64_t(code) << 8 | uint64_t(phase_x), 0};
    std::memcpy(&key.fractionY, &fraction_y, sizeof fraction_y);
    auto found = masks.find(key);
    if (found != masks.end()) return found->second;
    cGlyphRows& mask = masks[key];
    // As the shape path has it: the text's matrix, the curves flattened, then the device's.
    cache.init_embedded_adaptors(&glyph, 0, 0);
    const double* t = mapping.text;
    agg::trans_affine text(t[0], t[1], t[2], t[3], 0, 0);
    agg::conv_transform<cGlyphCache::path_adaptor_type, agg::trans_affine> placed(cache.path_adaptor(), text);
    const double* d = mapping.device;
    agg::trans_affine device(d[0], d[1], d[2], d[3], phase_x / 256.0, fraction_y);
    cFlattenedOutline* flat = mPlain ? nullptr : &Flattened(face, mapping, code);
    // An outline with cubic curves is flattened as before, at every miss.
    if (flat && flat->Refused()) flat = nullptr;
    if (flat && !flat->Holds(mapping.approximation)) {
      mFlatBytes -= flat->Bytes();
      if (!flat->Flatten(placed, mapping.approximation)) flat = nullptr;
      mFlatBytes += flat ? flat->Bytes() : 0;
    }
    if (flat) {
      agg::conv_transform<cFlattenedOutline, agg::trans_affine> shown(*flat, device);
      Sweep(shown, mask);
      return mask;
    }
    tCurveConverter<decltype(placed)> curves(placed);
    curves.approximation_scale(mapping.approximation);
    agg::conv_transform<decltype(curves), agg::trans_affine> shown(curves, device);
    Sweep(shown, mask);
    return mask;
  }

  // Masks are made plainly from now on (on), or the quick way; the masks kept are dropped.
  void SetPlain(bool on) {
    Clear();
    mPlain = on;
  }
  // The most room the masks take before all are dropped (0: cnMaxBytes).
  void SetRoom(size_t bytes) { mMaxBytes = bytes ? bytes : cnMaxBytes; }

private:
  // The most room the masks take (their arenas' chunks) before all are dropped.
  static constexpr size_t cnMaxBytes = 16u << 20;
  // A glyph and its phase across (code << 8 | phase), and the bits of its fraction down.
  struct rMaskKey {
    uint64_t glyph;
    uint64_t fractionY;
    bool operator==(const rMaskKey& other) const { return glyph == other.glyph && fractionY == other.fractionY; }
  };
  struct rMaskHash {
    size_t operator()(const rMaskKey& k) const { return size_t(k.glyph * 0x9E3779B97F4A7C15u ^ k.fractionY); }
  };
  // A mapping's masks, their rows, map nodes and buckets lie in its own arena.
  struct rMapped {
    using tMasks = std::pmr::unordered_map<rMaskKey, cGlyphRows, rMaskHash>;
    rMapped(const rGlyphMapping& m, cGlyphRowsArena::cPool& pool) : mapping(m), room(pool) {
      new (&masks) tMasks(&room);
    }
    // The masks are not destroyed one by one: all they hold lies in the room, whose chunks go
    // back to the pool as a whole. The mapping dropped is the one used longest ago, and a walk
    // of its nodes, long gone from the caches, missed at every one.
    ~rMapped() {}
    rMapped(const rMapped&) = delete;
    rMapped& operator=(const rMapped&) = delete;
    rGlyphMapping mapping;
    cGlyphRowsArena room;  // made before the masks, given back after them
    union {
      tMasks masks;
    };
  };
  // A view's zoom that changes every frame makes a mapping a frame, whose masks are not
  // drawn again: the masks of so many mappings of a face are kept, the one used longest
  // ago dropped for a new one (a face's text turned to as many angles in a zoom is still
  // kept whole). Kept until the cap, the masks of a drag's frames took 16 MB of fresh
  // memory, each page faulted in and each line missed at its first write.
  static constexpr size_t cnMappingsKept = 16;
  // The outlines flattened under one text matrix, by glyph.
  struct rFlattened {
    double text[4];
    std::unordered_map<uint32_t, cFlattenedOutline> outlines;
  };
  struct rFace {
    explicit rFace(cGlyphRowsArena::cPool& pool) : room(pool), moved(&room) {}
    cGlyphRowsArena room;  // the moved masks'
    std::pmr::unordered_map<uint64_t, cGlyphRows> moved;
    std::list<rMapped> mapped;  // few, the one used last first: a view's zoom and the text's turns
    std::list<rFlattened> flattened;  // as few: the text's turns
  };

  // The face's masks, all of them dropped first when they have grown past the cap.
  rFace& Face(const std::string& signature) {
    if (mPool.Bytes() > mMaxBytes) Clear();
    // Consecutive glyphs are mostly of one face.
    if (!mFace || mSignature != signature) {
      mSignature = signature;
      mFace = &mFaces.try_emplace(mSignature, mPool).first->second;
    }
    return *mFace;
  }

  // The glyph's outline as flattened under the mapping's text matrix (empty when new); all
  // of them are dropped first when they have grown past their cap.
  cFlattenedOutline& Flattened(rFace& face, const rGlyphMapping& mapping, uint32_t code) {
    if (mFlatBytes > cnMaxFlatBytes) {
      for (auto& [signature, f] : mFaces) f.flattened.clear();
      mFlat = nullptr;
      mFlatBytes = 0;
    }
    if (!mFlat || mFlatFace != &face || std::memcmp(mFlat->text, mapping.text, sizeof mapping.text) != 0) {
      auto same = std::find_if(face.flattened.begin(), face.flattened.end(), [&](const rFlattened& f) {
        return std::memcmp(f.text, mapping.text, sizeof mapping.text) == 0;
      });
      if (same == face.flattened.end()) {
        same = face.flattened.emplace(face.flattened.end());
        std::memcpy(same->text, mapping.text, sizeof mapping.text);
      }
      mFlat = &*same;
      mFlatFace = &face;
    }
    return mFlat->outlines[code];
  }

  // The rows go from the sweep straight into a scratch whose room is kept, and from there
  // into the mask at their size. Plainly: AGG's rasteriser hands its scan line's spans over
  // one by one.
  template <class tSource>
  void Sweep(tSource& outline, cGlyphRows& mask) {
    if (mPlain) {
      SweepPlainly(outline, mask);
    } else {
      mRasterizer.reset();
      mRasterizer.filling_rule(agg::fill_non_zero);
      mRasterizer.add_path(outline);
      mRowSweep.Clear();
      if (mRasterizer.rewind_scanlines()) {
        mRowSweep.Room(mRasterizer.max_x() - mRasterizer.min_x() + 1);
        while (mRasterizer.sweep_scanline(mRowSweep)) {
        }
      }
      mRowSweep.Into(mask);
    }
  }
  template <class tSource>
  void SweepPlainly(tSource& outline, cGlyphRows& mask) {
    agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> rasterizer;
    rasterizer.filling_rule(agg::fill_non_zero);
    rasterizer.add_path(outline);
    agg::scanline_u8 scanline;
    if (rasterizer.rewind_scanlines()) {
      scanline.reset(rasterizer.min_x(), rasterizer.max_x());
      while (rasterizer.sweep_scanline(scanline)) {
        const int32_t y = scanline.y();
        auto span = scanline.begin();
        for (unsigned n = scanline.num_spans(); n-- > 0; ++span) mask.AddSpan(span->x, y, span->len, span->covers);
      }
    }
  }

  void Clear() {
    mFaces.clear();
    mFace = nullptr;
    mMapped = nullptr;
    mMappedFace = nullptr;
    mFlat = nullptr;
    mFlatFace = nullptr;
    mFlatBytes = 0;
  }
  // Declared before the masks' arenas that take their chunks from it.
  cGlyphRowsArena::cPool mPool;
  size_t mMaxBytes = cnMaxBytes;
  std::unordered_map<std::string, rFace> mFaces;
  std::string mSignature;
  rFace* mFace = nullptr;
  rMapped* mMapped = nullptr;  // the mapping of the last mapped mask, within mMappedFace
  rFace* mMappedFace = nullptr;
  // The flattened outlines are bounded apart from the masks (which they leave as many as
  // before): a few hundred bytes a glyph.
  static constexpr size_t cnMaxFlatBytes = 4u << 20;
  rFlattened* mFlat = nullptr;  // the text matrix of the last outline, within mFlatFace
  rFace* mFlatFace = nullptr;
  size_t mFlatBytes = 0;
  bool mPlain = false;
  // AGG's sweep, a glyph's few hundred pixels summed in the store instead of sorted cells.
  cCellRasterizer mRasterizer;
  cGlyphRowSweep mRowSweep;
};

// The nearest number of quarters to a fraction in [0, 1], halves away from 0, as lround
// gives them without its call: the whole and the rest of a number below 4 are both exact.
int32_t quarters(double fraction) {
  const double v = fraction * 4;
  const int32_t whole = int32_t(v);
  return whole + (v - whole >= 0.5 ? 1 : 0);
}

thread_local bool gKeepGlyphMasks = true;

// Each drawing thread has its own (a drawing context is used by one thread).
cGlyphMasks& glyph_masks() {
  thread_local cGlyphMasks masks;
  return masks;
}

// The blender of kept glyph rows, with its room kept for the thread's later drawings (a
// drawer is made for every piece of text).
cGlyphRowBlender& glyph_row_blender() {
  thread_local cGlyphRowBlender blender;
  return blender;
}

// The placed glyphs of a script text drawing, in a list kept per thread so that repeated
// drawings reuse its room. A drawing begun while another holds the list (text drawn from
// within a text drawing) uses a list of its own.
class cPlacedGlyphList {
public:
  cPlacedGlyphList() : mKept(kept()) {
    mList = mKept.busy ? &mOwn : &mKept.glyphs;
    if (mList == &mKept.glyphs) mKept.busy = true;
    mList->clear();
  }
  ~cPlacedGlyphList() {
    if (mList == &mKept.glyphs) mKept.busy = false;
  }
  cPlacedGlyphList(const cPlacedGlyphList&) = delete;
  cPlacedGlyphList& operator=(const cPlacedGlyphList&) = delete;

  std::vector<rPlacedGlyph>& List() { return *mList; }

private:
  struct rKept {
    std::vector<rPlacedGlyph> glyphs;
    bool busy = false;
  };
  static rKept& kept() {
    thread_local rKept list;
    return list;
  }
  rKept& mKept;
  std::vector<rPlacedGlyph> mOwn;
  std::vector<rPlacedGlyph>* mList;
};

// Draws runs of placed glyphs of one font through the context.
class cTextDrawer {
public:
  cTextDrawer(cRendererSurface& rs, cFont& font)
      : mRs(rs), mState(rs.State()), mCache(font.GlyphCache()), mBlender(glyph_row_blender()) {}
  ~cTextDrawer() {
    if (mCache) mCache->Engine().GlyphsByIndex(nullptr);
  }

  cGlyphCache* Cache() const { return mCache; }

  // The underline and strike-out lines of the stretches at a baseline (local y), with
  // these metrics, into the two paths.
  void Decorations(const std::vector<rSpan>& under, const std::vector<rSpan>& strike, double baseline,
                   const rTextMetrics& m) {
    mUnder.remove_all();
    mStrike.remove_all();
    mUnderLength = mStrikeLength = 0;
    AddLines(mUnder, mUnderLength, under, mState.underline, true, mState.underlinePercent, baseline, m);
    AddLines(mStrike, mStrikeLength, strike, mState.strikeout, false, mState.strikeoutPercent, baseline, m);
  }

  // The box behind a run from local x1 to x2 about the baseline (local y).
  void Background(cTextPlacer& placer, double x1, double x2, double baseline, const rTextMetrics& m) {
    if (!mState.textBackgroundOn || mState.textBackgroundColor.a == 0 || mRs.IsRecordingOnly()) return;
    // Wire frames show outlines only.
    const bool wire = mState.fillPaintMode == PAINT_OUTLINE || mState.fillPaintMode == PAINT_CENTERLINE;
    if (wire && mState.tintColor.a != 0) return;
    double above = m.ascent;
    double below = m.descent + m.lineGap;
    if (m.yUp) std::swap(above, below);
    tLinePath box;
    box.move_to(x1, baseline - above);
    box.line_to(x2, baseline - above);
    box.line_to(x2, baseline + below);
    box.line_to(x1, baseline + below);
    box.close_polygon();
    agg::path_storage& out = mRs.ScratchPath().Vertices();
    placer.Place(box, out, x2 - x1);
    mRs.SetCurrentPath(&out, 0, 0);
    mRs.PaintSolid(mRs.FillSource(), true, 0, mState.textBackgroundColor);
  }

  // One pass over the glyphs (at local origin + their positions), the decorations around
  // them.
  void Pass(cTextPlacer& placer, const std::vector<rPlacedGlyph>& glyphs, double origin_x, double origin_y,
            const rGlyphPass& pass) {
    Stroke(placer, mUnder, mUnderLength, pass);
    const bool flat = mState.textMode != TEXT_FULL;
    // move_x, move_y take a glyph's local position to the device.
    double move_x = 0;
    double move_y = 0;
    const bool moved = DeviceMove(placer, move_x, move_y);
    rGlyphMapping mapping;
    const bool mapped = !moved && flat && DeviceMapping(placer, mapping);
    const bool masks = flat && MasksUsable(pass, moved || mapped);
    // Glyphs wholly outside the device clip neither paint nor record a hit (a page or a
    // scrolled text drawn whole): they are passed over. An outline stroked in FULL mode
    // reaches as far as the pen.
    const bool cull = CullUsable(pass, moved);
    const double reach = 1 + (flat ? 0 : PenReach());
    const rRectI& clip = mRs.DeviceClip();
    const rScriptFace* selected = nullptr;
    bool by_index = false;
    auto select = [&](const rPlacedGlyph& g) {
      if (g.face) {
        if (!by_index || g.faceEntry != selected) {
          mCache->Engine().GlyphsByIndex(g.face);
          selected = g.faceEntry;
          by_index = true;
        }
      } else if (by_index) {
        mCache->Engine().GlyphsByIndex(nullptr);
        by_index = false;
      }
    };
    agg::path_storage& out = mRs.ScratchPath().Vertices();
    // A pass of flat glyphs' shadows alone finds each shadow by what the glyph's outline is
    // made from, without placing the outline, where the context has kept it.
    double text_matrix[6] = {};
    const bool shadow_alone = flat && pass.shadow && !pass.paint && !pass.hit && mState.shadowMode != SHADOW_NONE &&
                              placer.Affine(text_matrix);
    // The glyph drawn last without its outline, when no outline was made after it: the pass
    // leaves the context's path as the outline drawn last.
    const rPlacedGlyph* unplaced = nullptr;
    for (const rPlacedGlyph& g : glyphs) {
      if (!mCache) break;
      select(g);
      const agg::glyph_cache* glyph = mCache->glyph(g.code);
      if (!glyph) continue;
      if (cull && reach >= 0) {
        // A pixel of slack for anti-aliasing and pixel snapping.
        const double x = move_x + origin_x + g.x;
        const double y = move_y + origin_y + g.y;
        if (x + glyph->bounds.x2 + reach <= clip.x1 || x + glyph->bounds.x1 - reach >= clip.x2 ||
            y + glyph->bounds.y2 + reach <= clip.y1 || y + glyph->bounds.y1 - reach >= clip.y2) {
          continue;
        }
      }
      if (masks && moved) {
        BlendMask(*glyph, g.code, move_x + origin_x + g.x, move_y + origin_y + g.y);
        continue;
      }
      if (masks && BlendMappedMask(placer, mapping, *glyph, g.code, origin_x + g.x, origin_y + g.y)) continue;
      const bool made_from = shadow_alone && glyph->data_type == agg::glyph_data_outline;
      if (made_from) {
        OutlineMadeFrom(g.code, origin_x + g.x, origin_y + g.y, text_matrix);
        if (mRs.ShadowOfPathMadeFrom(mMadeFrom, mState.textColor)) {
          unplaced = &g;
          continue;
        }
      }
      unplaced = nullptr;
      mCache->init_embedded_adaptors(glyph, origin_x + g.x, origin_y + g.y);
      placer.Place(mCache->path_adaptor(), out);
      mRs.SetCurrentPath(&out, 0, 0);
      cRendererSurface::cPathMadeFrom from(mRs, made_from ? &mMadeFrom : nullptr);
      mRs.RenderShape(flat ? SHAPE_FILL : SHAPE_FILL_STROKE, pass.hit, pass.paint, pass.shadow, flat ? &mState.textColor : nullptr);
    }
    if (unplaced) {
      select(*unplaced);
      if (const agg::glyph_cache* glyph = mCache->glyph(unplaced->code)) {
        mCache->init_embedded_adaptors(glyph, origin_x + unplaced->x, origin_y + unplaced->y);
        placer.Place(mCache->path_adaptor(), out);
        mRs.SetCurrentPath(&out, 0, 0);
      }
    }
    if (by_index) mCache->Engine().GlyphsByIndex(nullptr);
    Stroke(placer, mStrike, mStrikeLength, pass);
  }

  // How far beyond an outline its stroke with the pen may reach: half the width, as far as
  // a mitre, without line-end markers (which may reach anywhere: below 0).
  double PenReach() const {
    const rGraphicsState& s = mState;
    if (s.markersOn || s.beginMarkerOn || s.finalMarkerOn || !std::isfinite(s.lineWidth)) return -1;
    return std::fabs(s.lineWidth) * std::max(1.0, std::isfinite(s.miterLimit) ? s.miterLimit : 1e9);
  }

private:
  // Whether the pass's glyphs reach the device through a mapping that only moves them
  // without recording path groups or drawing into an effect, and by how much (move_x,
  // move_y in device pixels).
  bool DeviceMove(const cTextPlacer& placer, double& move_x, double& move_y) {
    if (mRs.IsRecording() || mState.effectOn || mRs.EffectOpen() || mRs.HasNonAffine()) return false;
    double tx = 0;
    double ty = 0;
    if (!placer.Translation(tx, ty)) return false;
    double x0 = 0, y0 = 0, x1 = 1, y1 = 0, x2 = 0, y2 = 1;
    mRs.ListTransformPoint(x0, y0);
    mRs.ListTransformPoint(x1, y1);
    mRs.ListTransformPoint(x2, y2);
    if (x1 - x0 != 1.0 || y1 - y0 != 0.0 || x2 - x0 != 0.0 || y2 - y0 != 1.0) return false;
    move_x = tx + x0;
    move_y = ty + y0;
    return std::isfinite(move_x) && std::isfinite(move_y) && std::fabs(move_x) <= 1e9 && std::fabs(move_y) <= 1e9;
  }

  // Whether the pass's glyphs reach the device through an affine mapping, as DeviceMove
  // asks, and by which (their linear parts; DeviceMove answers text that is only moved).
  bool DeviceMapping(const cTextPlacer& placer, rGlyphMapping& mapping) {
    if (mRs.IsRecording() || mState.effectOn || mRs.EffectOpen() || mRs.HasNonAffine()) return false;
    // Without it the fill does not go through the list's entries.
    if (!mState.pipelineTransforms) return false;
    if (!placer.Linear(mapping.text)) return false;
    double x0 = 0, y0 = 0, x1 = 1, y1 = 0, x2 = 0, y2 = 1;
    mRs.ListTransformPoint(x0, y0);
    mRs.ListTransformPoint(x1, y1);
    mRs.ListTransformPoint(x2, y2);
    double* d = mapping.device;
    d[0] = x1 - x0, d[1] = y1 - y0, d[2] = x2 - x0, d[3] = y2 - y0;
    mapping.approximation = mRs.ApproximationScale();
    const double* t = mapping.text;
    for (const double v : {d[0], d[1], d[2], d[3], t[0], t[1], t[2], t[3]}) {
      if (!std::isfinite(v)) return false;
    }
    return true;
  }

  // Whether glyphs of this pass can be passed over outside the device clip: a pass that
  // draws no shadow (which lies elsewhere), moved only (DeviceMove answered moved).
  bool CullUsable(const rGlyphPass& pass, bool moved) const {
    return moved && !(pass.shadow && mState.shadowMode != SHADOW_NONE);
  }

  // Whether this pass's glyphs can be blended from coverage masks: FLAT glyphs that
  // RenderShape would only fill in the text colour, through an affine mapping (affine:
  // DeviceMove or DeviceMapping answered).
  bool MasksUsable(const rGlyphPass& pass, bool affine) {
    const rGraphicsState& s = mState;
    if (!affine || !gKeepGlyphMasks || !pass.paint || pass.hit) return false;
    if (pass.shadow && s.shadowMode != SHADOW_NONE) return false;
    if (s.pixelSnapOn || !s.antiAlias || s.fillRule != FILL_NONZERO) return false;
    if (s.fillPaintMode != PAINT_NONE && s.fillPaintMode != PAINT_NORMAL) return false;
    mRs.RestoreClipBox();
    // The rasteriser's gamma (gamma, master alpha) as a table; none when it changes nothing.
    bool plain = true;
    const uint8_t* gamma = mRs.Pipeline().CoverGamma(plain);
    mBlender.SetGamma(plain ? nullptr : gamma);
    return true;
  }

  // What a glyph's placed outline follows from, bit for bit, into mMadeFrom: its code, its
  // place, the run's matrix and the face's signature (its bytes), as the glyph masks are
  // told apart.
  void OutlineMadeFrom(uint32_t code, double x, double y, const double matrix[6]) {
    const std::string& signature = mCache->Engine().Signature();
    mMadeFrom.assign({double(code), x, y, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5],
                      double(signature.size())});
    const size_t at = mMadeFrom.size();
    mMadeFrom.resize(at + (signature.size() + sizeof(double) - 1) / sizeof(double), 0.0);
    std::memcpy(mMadeFrom.data() + at, signature.data(), signature.size());
  }

  // The glyph's coverage at the device position of its origin, in the text colour.
  void BlendMask(const agg::glyph_cache& glyph, uint32_t code, double x, double y) {
    const rPaintColor& colour = mState.textColor;
    if (colour.a == 0) return;
    double ix = std::floor(x);
    double iy = std::floor(y);
    int32_t phase_x = quarters(x - ix);
    int32_t phase_y = quarters(y - iy);
    if (phase_x == 4) phase_x = 0, ix += 1;
    if (phase_y == 4) phase_y = 0, iy += 1;
    const cGlyphRows& mask = glyph_masks().Get(mCache->Engine().Signature(), code, phase_x, phase_y, glyph, *mCache,
                                               mRs.ApproximationScale());
    BlendRows(mask, ix, iy);
  }

  // The glyph at local (x, y) through the mapping, blended from its kept coverage; false
  // when it is to be drawn as an outline (a glyph shown too large to keep).
  bool BlendMappedMask(const cTextPlacer& placer, const rGlyphMapping& mapping, const agg::glyph_cache& glyph,
                       uint32_t code, double x, double y) {
    placer.Transform(x, y);
    mRs.ListTransformPoint(x, y);
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return false;
    // The glyph's box on the device: its corners through both linear parts.
    const double* t = mapping.text;
    const double* d = mapping.device;
    const double m[4] = {d[0] * t[0] + d[2] * t[1], d[1] * t[0] + d[3] * t[1], d[0] * t[2] + d[2] * t[3],
                         d[1] * t[2] + d[3] * t[3]};
    const agg::rect_i& b = glyph.bounds;
    double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
    for (const double cx : {b.x1, b.x2}) {
      for (const double cy : {b.y1, b.y2}) {
        const double px = cx * m[0] + cy * m[2];
        const double py = cx * m[1] + cy * m[3];
        x1 = std::min(x1, px), x2 = std::max(x2, px);
        y1 = std::min(y1, py), y2 = std::max(y2, py);
      }
    }
    if ((x2 - x1 + 2) * (y2 - y1 + 2) > cnMaxMappedMaskPixels) return false;
    // Nothing of it reaches into the clip (a pixel of slack for anti-aliasing).
    const rRectI& clip = mRs.DeviceClip();
    if (x + x2 + 1 <= clip.x1 || x + x1 - 1 >= clip.x2 || y + y2 + 1 <= clip.y1 || y + y1 - 1 >= clip.y2) return true;
    const rPaintColor& colour = mState.textColor;
    if (colour.a == 0) return true;
    double ix = std::floor(x);
    double iy = std::floor(y);
    int32_t phase_x = int32_t((x - ix) * 256 + 0.5);
    if (phase_x == 256) phase_x = 0, ix += 1;
    const cGlyphRows& mask =
        glyph_masks().GetMapped(mCache->Engine().Signature(), mapping, code, phase_x, y - iy, glyph, *mCache);
    BlendRows(mask, ix, iy);
    return true;
  }

  void BlendRows(const cGlyphRows& mask, double ix, double iy) {
    rVertexSource* source = &mRs.FillSource();
    if (mask.Empty() || !mRs.BeginPaint(source)) return;
    rRendererPipeline& p = mRs.Pipeline();
    const rPaintColor& colour = mState.textColor;
    mBlender.Blend(mask, *p.target, p.drawBox, int64_t(ix), int64_t(iy),
                   agg::rgba8(colour.r, colour.g, colour.b, colour.a));
    mRs.EndPaint();
  }

  // Glyphs shown larger than this (a high zoom) are drawn as outlines: their masks would
  // fill the cache with few glyphs.
  static constexpr double cnMaxMappedMaskPixels = 128.0 * 128.0;

  void AddLines(tLinePath& path, double& longest, const std::vector<rSpan>& spans, uint8_t mode,
                bool underline, double percent, double baseline, const rTextMetrics& m) {
    double offsets[2];
    const int32_t n = decoration_offsets(mode, underline, percent, m.cellHeight, m.descent, offsets);
    for (const rSpan& span : spans) {
      if (!(span.x2 > span.x1)) continue;  // a line of length 0 paints nothing
      longest = std::max(longest, span.x2 - span.x1);
      for (int32_t i = 0; i < n; ++i) {
        const double y = baseline + (m.yUp ? -offsets[i] : offsets[i]);
        path.move_to(span.x1, y);
        path.line_to(span.x2, y);
      }
    }
  }

  void Stroke(cTextPlacer& placer, tLinePath& lines, double longest, const rGlyphPass& pass) {
    if (lines.total_vertices() == 0) return;
    // Lines wholly outside the device clip, like glyphs, neither paint nor record a hit.
    double move_x = 0;
    double move_y = 0;
    const double reach = PenReach();
    if (reach >= 0 && CullUsable(pass, DeviceMove(placer, move_x, move_y))) {
      agg::rect_d box;
      agg::bounding_rect_single(lines, 0, &box.x1, &box.y1, &box.x2, &box.y2);
      const rRectI& clip = mRs.DeviceClip();
      const double r = reach + 1;
      if (box.x2 + move_x + r <= clip.x1 || box.x1 + move_x - r >= clip.x2 || box.y2 + move_y + r <= clip.y1 ||
          box.y1 + move_y - r >= clip.y2) {
        return;
      }
    }
    agg::path_storage& out = mRs.ScratchPath().Vertices();
    placer.Place(lines, out, longest);
    mRs.SetCurrentPath(&out, 0, 0);
    mRs.RenderShape(SHAPE_STROKE, pass.hit, pass.paint, pass.shadow, nullptr);
  }

  cRendererSurface& mRs;
  const rGraphicsState& mState;
  cGlyphCache* mCache;
  tLinePath mUnder;
  tLinePath mStrike;
  double mUnderLength = 0;
  double mStrikeLength = 0;
  cGlyphRowBlender& mBlender;  // its gamma set for each pass that blends kept rows
  std::vector<double> mMadeFrom;  // OutlineMadeFrom's
};

// The glyphs of 8-bit text at their pen positions (kerned), and how far the pen went.
double place_text_glyphs(cFont& font, const rCodePoints& points, bool kerning, std::vector<rPlacedGlyph>& out) {
  out.clear();
  cGlyphCache* cache = font.GlyphCache();
  if (!cache) return 0;
  cache->reset_last_glyph();
  double pen_x = 0;
  double pen_y = 0;
  bool first = true;
  for (const uint32_t code : points) {
    const agg::glyph_cache* glyph = cache->glyph(code);
    if (!glyph) continue;
    double kx = 0;
    double ky = 0;
    if (kerning && !first) cache->add_kerning(&kx, &ky);
    first = false;
    pen_x += kx;
    pen_y += ky;
    out.push_back({code, nullptr, nullptr, pen_x, pen_y, glyph->advance_x});
    pen_x += glyph->advance_x;
    pen_y += glyph->advance_y;
  }
  return pen_x;
}

// The width of the run that fits a path of length: advances in order while the pen has
// not passed the length.
double fitting_width(const std::vector<rPlacedGlyph>& glyphs, double length) {
  double width = 0;
  for (const rPlacedGlyph& g : glyphs) {
    if (width > length) break;
    width += g.advance;
  }
  return width;
}

// Words of 8-bit text: runs of glyphs other than U+0020, from the pen before the first to
// the pen after the last.
std::vector<rSpan> text_words(const rCodePoints& points, const std::vector<rPlacedGlyph>& glyphs, double limit) {
  std::vector<rSpan> words;
  bool open = false;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const rPlacedGlyph& g = glyphs[i];
    if (g.x > limit) break;
    if (g.code == 0x20) {
      open = false;
      continue;
    }
    if (!open) words.push_back({g.x, g.x});
    open = true;
    words.back().x2 = g.x + g.advance;
  }
  (void)points;
  return words;
}

// Where the glyphs of a text go: along the base path (bent to the top path when there is
// one), the text's ascent above it; without a path, from the point (x, y) by the state's
// text transformation.
void text_placer_emplace(std::optional<cTextPlacer>& placer, const rGraphicsState& state, cBase* base_path,
                         cBase* top_path, bool keep_x_scale, bool use_base_length, double base_length, double ascent,
                         double x, double y) {
  auto* base = dynamic_cast<cPath*>(base_path);
  auto* top = dynamic_cast<cPath*>(top_path);
  if (base) {
    placer.emplace(base->Vertices(), top ? &top->Vertices() : nullptr, keep_x_scale, use_base_length, base_length,
                   -ascent);
    return;
  }
  rAffineMatrix m = affine_identity();
  matrix_translate(m, x, y);
  if (text_transformed(state)) matrix_multiply(m, glyph_matrix(state, x, y));
  placer.emplace(m);
}

}  // namespace

void text_keep_glyph_masks(bool on) { gKeepGlyphMasks = on; }
void text_make_glyph_masks_plainly(bool on) { glyph_masks().SetPlain(on); }
void text_glyph_masks_room(size_t bytes) { glyph_masks().SetRoom(bytes); }
bool text_glyph_masks_kept() { return gKeepGlyphMasks; }

// ---- 8-bit text ----

void cRendererSurface::RenderText(const std::string& text, cBase* hit, double x, double y, cBase* base_path,
                                  cBase* top_path, bool use_base_length, double base_length, bool stop_at_end,
                                  bool keep_x_scale) {
  cFont* font = mState.font;
  if (!mAttached || !font || text.empty()) return;
  text_sync_hinting(*font, mState.glyphHinting != 0);
  const rCodePoints points = text_code_points(text);
  cTextDrawer drawer(*this, *font);
  if (!drawer.Cache()) return;
  drawer.Cache()->Engine().GlyphsByIndex(nullptr);

  cPlacedGlyphList placed;
  std::vector<rPlacedGlyph>& glyphs = placed.List();
  const bool kerning = mState.kerning != 0;
  place_text_glyphs(*font, points, kerning, glyphs);
  if (glyphs.empty()) return;
  const rRectD ink = text_ink_box(*font, points, kerning);
  const rTextMetrics metrics = text_metrics(*font);
  double dx = 0;
  double dy = 0;
  anchor_offsets(mState, ink, metrics, dx, dy);
  const double w = ink.x2 - ink.x1;

  std::optional<cTextPlacer> placer;
  text_placer_emplace(placer, mState, base_path, top_path, keep_x_scale, use_base_length, base_length,
                      metrics.ascent, x, y);
  if (!placer->Guided()) return;
  const bool on_path = placer->OnPath();
  const double limit = on_path && stop_at_end ? placer->Length() : HUGE_VAL;
  double width = w;
  if (on_path && stop_at_end) width = fitting_width(glyphs, placer->Length());
  // The glyphs' positions count from the pen start, which the alignment moves.
  const double origin_x = dx;
  const double origin_y = dy;
  // The glyphs drawn: those before the first beyond the limit.
  size_t drawn = 0;
  while (drawn < glyphs.size() && !(glyphs[drawn].x > limit)) ++drawn;

  drawer.Background(*placer, origin_x, origin_x + width, origin_y, metrics);
  const rSpan whole{origin_x, origin_x + width};
  std::vector<rSpan> under;
  std::vector<rSpan> strike;
  if (mState.underline != DECOR_NONE || mState.strikeout != DECOR_NONE) {
    std::vector<rSpan> words;
    if (mState.underlineWordsOnly || mState.strikeoutWordsOnly) {
      words = text_words(points, glyphs, limit);
      for (rSpan& s : words) {
        s.x1 += origin_x;
        s.x2 += origin_x;
      }
    }
    under = mState.underlineWordsOnly ? words : std::vector<rSpan>{whole};
    strike = mState.strikeoutWordsOnly ? words : std::vector<rSpan>{whole};
  }
  drawer.Decorations(under, strike, origin_y, metrics);
  rGlyphPass passes[2];
  const int32_t n = text_passes(mState, ValidHitTest(hit), passes);
  glyphs.resize(drawn);
  for (int32_t i = 0; i < n; ++i) drawer.Pass(*placer, glyphs, origin_x, origin_y, passes[i]);
}

void cRendererSurface::DrawText(const std::string& text, cBase* hit, double x, double y) {
  RenderText(text, hit, x, y, nullptr, nullptr, false, 0, false, true);
}

void cRendererSurface::DrawTextZ(const char* text, cBase* hit, double x, double y) {
  if (!text) return;
  DrawText(std::string(text, std::strlen(text)), hit, x, y);
}

void cRendererSurface::DrawTextOnPath(cBase* path, const std::string& text, cBase* hit, bool keep_x_scale, bool fit,
                                      double base_length, bool use_base_length) {
  if (!dynamic_cast<cPath*>(path)) return;
  RenderText(text, hit, 0, 0, path, nullptr, use_base_length, base_length, fit, keep_x_scale);
}

void cRendererSurface::DrawTextBetweenPaths(cBase* path1, cBase* path2, cBase* hit, bool keep_x_scale, bool fit,
                                            double base_length, bool use_base_length, const std::string& text) {
  if (!dynamic_cast<cPath*>(path1) || !dynamic_cast<cPath*>(path2)) return;
  RenderText(text, hit, 0, 0, path1, path2, use_base_length, base_length, fit, keep_x_scale);
}

// ---- script text ----

void cRendererSurface::RenderScriptText(cScriptText& text, cBase* hit, double x, double y, cBase* base_path,
                                        cBase* top_path, bool use_base_length, double base_length, bool stop_at_end,
                                        bool keep_x_scale) {
  cFont* font = mState.font;
  if (!mAttached || !font || !text.IsLaidOut()) return;
  text_sync_hinting(*font, mState.glyphHinting != 0);
  cTextDrawer drawer(*this, *font);
  if (!drawer.Cache()) return;
  const rRectD ink = script_text_ink_box(*font, text, mState.kerning != 0);
  cPlacedGlyphList placed;
  std::vector<rPlacedGlyph>& glyphs = placed.List();
  for (const rScriptGlyph& g : text.Glyphs()) {
    if (!glyph_is_real(g.glyph)) continue;
    const auto* face = g.face ? dynamic_cast<const cFontInstanceGDI*>(g.face->instance) : nullptr;
    if (!face) continue;
    glyphs.push_back({g.glyph, face, g.face, g.drawX, g.drawY, double(g.advanceX)});
  }
  if (glyphs.empty()) return;
  const rTextMetrics metrics = script_text_metrics(*font, text);
  double dx = 0;
  double dy = 0;
  anchor_offsets(mState, ink, metrics, dx, dy);
  const double w = ink.x2 - ink.x1;

  std::optional<cTextPlacer> placer;
  text_placer_emplace(placer, mState, base_path, top_path, keep_x_scale, use_base_length, base_length,
                      metrics.ascent, x, y);
  if (!placer->Guided()) return;
  const bool on_path = placer->OnPath();
  const double limit = on_path && stop_at_end ? placer->Length() : HUGE_VAL;
  double width = w;
  if (on_path && stop_at_end) {
    // Single-precision advances in the text's order.
    width = 0;
    for (const rScriptGlyph& g : text.Glyphs()) {
      if (width > limit) break;
      width += g.advanceX;
    }
  }
  // Right-to-left runs are not in pen order.
  std::erase_if(glyphs, [limit](const rPlacedGlyph& g) { return g.x > limit; });

  drawer.Background(*placer, dx, dx + width, dy, metrics);
  std::vector<rSpan> under;
  std::vector<rSpan> strike;
  if (mState.underline != DECOR_NONE || mState.strikeout != DECOR_NONE) {
    std::vector<rSpan> words;
    if ((mState.underlineWordsOnly || mState.strikeoutWordsOnly) && text.EnsureWords()) {
      bool stopped = false;
      for (rScriptGlyph* word = text.FirstWord(); word && !stopped; word = text.NextWord()) {
        const double start = word->drawX;
        double length = 0;
        for (rScriptGlyph* g = word; g; g = g->nextInWord) {
          length += g->advanceX;
          if (on_path && stop_at_end && start + length > limit) {
            stopped = true;
            break;
          }
        }
        if (word->spaceWord) length = 0;
        words.push_back({dx + start, dx + start + length});
      }
    }
    const rSpan whole{dx, dx + width};
    under = mState.underlineWordsOnly ? words : std::vector<rSpan>{whole};
    strike = mState.strikeoutWordsOnly ? words : std::vector<rSpan>{whole};
  }
  drawer.Decorations(under, strike, dy, metrics);
  rGlyphPass passes[2];
  const int32_t n = text_passes(mState, ValidHitTest(hit), passes);
  for (int32_t i = 0; i < n; ++i) drawer.Pass(*placer, glyphs, dx, dy, passes[i]);
}

void cRendererSurface::DrawScriptText(cScriptText* text, cBase* hit, double x, double y) {
  if (!text || !text->IsLaidOut()) return;
  RenderScriptText(*text, hit, x, y, nullptr, nullptr, false, 0, false, true);
}

void cRendererSurface::DrawScriptTextOnPath(cBase* path, cScriptText* text, cBase* hit, bool keep_x_scale, bool fit,
                                            double base_length, bool use_base_length) {
  if (!text || !text->IsLaidOut() || !dynamic_cast<cPath*>(path)) return;
  RenderScriptText(*text, hit, 0, 0, path, nullptr, use_base_length, base_length, fit, keep_x_scale);
}

void cRendererSurface::DrawScriptTextBetweenPaths(cBase* path1, cBase* path2, cBase* hit, bool keep_x_scale,
                                                  bool fit, double base_length, bool use_base_length,
                                                  cScriptText* text) {
  if (!text || !text->IsLaidOut() || !dynamic_cast<cPath*>(path1) || !dynamic_cast<cPath*>(path2)) return;
  RenderScriptText(*text, hit, 0, 0, path1, path2, use_base_length, base_length, fit, keep_x_scale);
}

// ---- paragraphs ----

namespace {

// Spreads the words of a line over the width: each word after the one before it plus an
// equal gap. Word widths are the sums of their items' advances and the first word stays,
// so spreading a spread line again moves nothing.
void justify_line(rParagraphLine& line, double width) {
  const int32_t count = line.WordCount();
  if (count < 2) return;
  std::vector<double> widths(size_t(count), 0.0);
  double sum = 0;
  for (int32_t k = 0; k < count; ++k) {
    const rLineWord& word = line.words[size_t(k)];
    for (int32_t i = 0; i < word.length; ++i) widths[size_t(k)] += line.glyphs[size_t(word.start + i)].advanceX;
    sum += widths[size_t(k)];
  }
  const double gap = (width - sum) / (count - 1);
  if (!(gap > 0)) return;
  double next = line.glyphs[size_t(line.words[0].start)].x + widths[0] + gap;
  for (int32_t k = 1; k < count; ++k) {
    const rLineWord& word = line.words[size_t(k)];
    const float shift = float(next - line.glyphs[size_t(word.start)].x);
    for (int32_t i = 0; i < word.length; ++i) line.glyphs[size_t(word.start + i)].x += shift;
    next += widths[size_t(k)] + gap;
  }
}

}  // namespace

void cRendererSurface::DrawParagraph(cScriptParagraph* paragraph, int32_t first_line, cBase* hit,
                                     double line_spacing, bool height_mode, eAlign line_align, int32_t line_count,
                                     double x, double y) {
  cFont* font = mState.font;
  if (!mAttached || !paragraph || !paragraph->IsLaidOut() || !font) return;
  text_sync_hinting(*font, mState.glyphHinting != 0);
  cTextDrawer drawer(*this, *font);
  if (!drawer.Cache()) return;
  const rParagraphSize size = paragraph_size(mState, *paragraph, first_line, line_spacing, height_mode, line_count);
  double dx = 0;
  double dy = 0;
  paragraph_offsets(mState, size, dx, dy);
  rAffineMatrix m = affine_identity();
  matrix_translate(m, x, y);
  if (text_transformed(mState)) matrix_multiply(m, glyph_matrix(mState, x, y));
  cTextPlacer placer(m);
  const bool y_up = glyphs_y_up(*font);
  const double layout_width = paragraph->Width();
  rGlyphPass passes[2];
  const int32_t pass_count = text_passes(mState, ValidHitTest(hit), passes);

  double top = dy;
  std::vector<rPlacedGlyph> glyphs;
  for (int32_t index = size.first; index <= size.last; ++index) {
    rParagraphLine& line = *paragraph->Line(index);
    const rLineMetrics lm = paragraph_line_metrics(*paragraph, line, height_mode);
    if (line.GlyphCount() > 0) {
      // Positions carry the faces' kerning from shaping; justification writes back.
      const bool last_of_paragraph =
          index == paragraph->LineCount() || paragraph->Line(index + 1)->paragraph != line.paragraph;
      if (line_align == ALIGN_WIDTH || (line_align == ALIGN_JUSTIFY && !last_of_paragraph)) {
        justify_line(line, layout_width);
      }
      const double width = paragraph_line_width(line);
      double shift = 0;
      if (line_align == ALIGN_RIGHT) shift = layout_width - width;
      if (line_align == ALIGN_CENTER) shift = (layout_width - width) / 2;
      if (shift < 0) shift = 0;
      const double left = dx + shift;
      const double baseline = top + lm.baseline;

      glyphs.clear();
      size_t item = 0;
      for (const rLineRun& run : line.runs) {
        const auto* face = run.face ? dynamic_cast<const cFontInstanceGDI*>(run.face->instance) : nullptr;
        for (int32_t i = 0; i < run.glyphCount; ++i, ++item) {
          const rLineGlyph& g = line.glyphs[item];
          if (!face || !glyph_is_real(g.glyph)) continue;
          glyphs.push_back({g.glyph, face, run.face, double(g.x), y_up ? -double(g.y) : double(g.y), g.advanceX});
        }
      }

      rTextMetrics dm;
      dm.ascent = lm.runAscent;
      dm.descent = lm.runDescent;
      dm.cellHeight = lm.runAscent + lm.runDescent;
      dm.yUp = y_up;
      std::vector<rSpan> under;
      std::vector<rSpan> strike;
      if (mState.underline != DECOR_NONE || mState.strikeout != DECOR_NONE) {
        std::vector<rSpan> words;
        for (const rLineWord& word : line.words) {
          if (word.length <= 0) continue;
          const rLineGlyph& a = line.glyphs[size_t(word.start)];
          const rLineGlyph& b = line.glyphs[size_t(word.start + word.length - 1)];
          words.push_back({left + a.x, left + b.x + b.advanceX});
        }
        const rSpan whole{left, left + width};
        under = mState.underlineWordsOnly ? words : std::vector<rSpan>{whole};
        strike = mState.strikeoutWordsOnly ? words : std::vector<rSpan>{whole};
      }
      drawer.Decorations(under, strike, baseline, dm);
      for (int32_t p = 0; p < pass_count; ++p) drawer.Pass(placer, glyphs, left, baseline, passes[p]);
    }
    top += line_spacing + lm.height;
  }
}
