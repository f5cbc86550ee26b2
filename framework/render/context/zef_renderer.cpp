/*
 * Drives one drawing surface through AGG: it keeps the drawing state, turns the current path into
 * fill, stroke and marker outlines, and keeps the rasterisers in step with the state. A setter
 * changes mState and then refreshes what is derived from it, such as stroker settings, gamma
 * tables, colour alphas, clip boxes or the converter chain. The path given to SetCurrentPath runs
 * through optional snapping and curve flattening, then stroking or marker placement, then the
 * transformations, and comes out of FillSource, StrokeSource and MarkerSource. Attach binds the
 * surface and resets the state, and changes of the clip shapes first compose what was drawn under
 * the old ones.
 */
#include "framework/render/context/zef_renderer.h"

#include <agg_bounding_rect.h>
#include <agg_gamma_functions.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer_image.h"
#include "framework/render/context/zef_renderer_pipeline.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/geometry/zef_transformations.h"

namespace {


rAffineMatrix affine_translation(double dx, double dy) { return {1.0, 0.0, 0.0, 1.0, dx, dy}; }

// matrix_is_identity, answered at once for the exact identity, which is what most drawing
// runs with.
[[gnu::always_inline]] inline bool is_identity(const rAffineMatrix& m) {
  if (m.sx == 1.0 && m.shy == 0.0 && m.shx == 0.0 && m.sy == 1.0 && m.tx == 0.0 && m.ty == 0.0) return true;
  return matrix_is_identity(m);
}

// The approximation scale without any transformation: 2 x DeviceLength(1), worked out once.
double identity_approximation_scale() {
  // The same formula as DeviceLength(1) * 2 on an untransformed diagonal, so
  // UpdateApproximationScale gets the same kind of value from either branch.
  static const double scale = approximation_scale_valid(point_distance(0, 0, 1, 1) * cnHalfSqrt2 * 2.0);
  return scale;
}

agg::line_cap_e agg_cap(int32_t cap) {
  switch (cap) {
    case CAP_SQUARE: return agg::square_cap;
    case CAP_ROUND: return agg::round_cap;
    // A cap value outside the enumeration draws as a butt cap instead of failing; agg_join falls
    // back to a miter in the same way.
    default: return agg::butt_cap;
  }
}

// The width the strokers get: AGG makes round joins and caps of about sqrt(width x scale)
// points and converts the count to int, so the width is held where that stays a few
// thousand; a width that is not a number strokes nothing.
double stroker_width(double width, double scale) {
  if (std::isnan(width)) return 0;
  // The clamp keeps the division finite and the bound between 1e3 and 1e11. At the identity scale
  // of 2 a width may reach 5,000,000. A negative width is held to the same magnitude and keeps its
  // sign.
  const double bound = 1e7 / std::clamp(scale, 1e-4, 1e4);
  return std::clamp(width, -bound, bound);
}

// A NaN fails the first test and an infinity the second, so the dasher gets finite lengths of 0 or
// more.
double dash_length(double length) { return length > 0 && std::isfinite(length) ? length : 0; }

agg::line_join_e agg_join(int32_t join) {
  switch (join) {
    case JOIN_ROUND: return agg::round_join;
    case JOIN_BEVEL: return agg::bevel_join;
    default: return agg::miter_join;
  }
}

}  // namespace

double approximation_scale_valid(double scale) {
  // Written as a negated comparison so that a NaN is caught as well as 0 and negative scales.
  // Singular or overflowing transformations thus flatten at scale 1 rather than passing a useless
  // scale to the curve converters.
  if (!(scale > 0) || !std::isfinite(scale)) return 1.0;
  return scale;
}

// ---- pipeline pieces ----

void rMarkerShapes::rewind(unsigned shape_id) {
  // The shape numbers are a contract with the converter that places the markers: 0 is the head at
  // the end of a line, 1 the one at its beginning, 2 the marker on vertices. Other numbers yield
  // an empty shape.
  switch (shape_id) {
    // A head turned off keeps its shape for when it is turned on again, and draws nothing.
    case 0: mShape = mState->finalMarkerOn ? &mState->finalMarker : nullptr; break;
    case 1: mShape = mState->beginMarkerOn ? &mState->beginMarker : nullptr; break;
    case 2: mShape = &mState->vertexMarker; break;
    default: mShape = nullptr; break;
  }
  // Items are counted from 1, and mStep counts the points already given out from the current item.
  mIndex = 1;
  mStep = 0;
}

// Gives out one point a call, as AGG expects of a vertex source. A curve item therefore takes
// several calls with the same command: a CUSTOM_CURVE4 answers p1, p2 and p3 as three CURVE4
// vertices, and only then does mIndex move to the next item.
unsigned rMarkerShapes::vertex(double* x, double* y) {
  *x = 0;
  *y = 0;
  if (!mShape) return PATH_CMD_STOP;
  const rCustomPathItem* item = mShape->At(mIndex);
  if (!item) return PATH_CMD_STOP;
  const double px[3] = {item->p1x, item->p2x, item->p3x};
  const double py[3] = {item->p1y, item->p2y, item->p3y};
  int32_t steps = 1;
  unsigned command = PATH_CMD_STOP;
  switch (item->command) {
    case CUSTOM_MOVE_TO: command = PATH_CMD_MOVE_TO; break;
    case CUSTOM_LINE_TO: command = PATH_CMD_LINE_TO; break;
    case CUSTOM_CURVE3:
      command = PATH_CMD_CURVE3;
      steps = 2;
      break;
    case CUSTOM_CURVE4:
      command = PATH_CMD_CURVE4;
      steps = 3;
      break;
    case CUSTOM_CLOSE:
      // A close is complete in one call and has no point, so it moves to the next item here, past
      // the step counting below; x and y stay 0.
      ++mIndex;
      return PATH_CMD_END_POLY | PATH_FLAG_CLOSE | agg::path_flags_ccw;
    default:
      // An unknown command ends the shape for good: with mShape null, later calls also answer stop
      // until the next rewind.
      mShape = nullptr;
      return PATH_CMD_STOP;
  }
  *x = px[mStep];
  *y = py[mStep];
  if (++mStep == steps) {
    mStep = 0;
    ++mIndex;
  }
  return command;
}

// Takes the angle between points from the mean radius and the scale, so that large or magnified
// ellipses get more points. With both radii 100 and scale 2 the step is 2 * acos(100 / 100.0625),
// about 0.0707, or some 89 segments for the turn. The angle itself is not reset here, so rewind
// must come before the first vertex call.
void rEllipseOutline::Init(double cx, double cy, double rx, double ry, double scale) {
  mCx = cx;
  mCy = cy;
  mRx = rx;
  mRy = ry;
  const double ra = (std::fabs(rx) + std::fabs(ry)) / 2;
  mStep = std::acos(ra / (ra + 0.125 / scale)) * 2;
  // Written so that a step that is not a number takes the bound too.
  const double least = 2 * agg::pi / cnEllipseMaxSteps;
  // A huge radius drives the step towards 0, which would make the walk nearly endless; the bound
  // keeps it to about cnEllipseMaxSteps segments.
  if (!(mStep >= least)) mStep = least;
  mState = 0;
}

void rEllipseOutline::rewind(unsigned) {
  mAngle = 0;
  mState = 0;
}

// Walks the states 0 (first point, a move), 1 (lines), 3 (close) and 4 (stop).
unsigned rEllipseOutline::vertex(double* x, double* y) {
  const double end = 2 * agg::pi;
  switch (mState) {
    case 0:
    case 1: {
      // A point closer than a quarter step to the full turn is replaced by the end point itself,
      // so the outline does not finish with a tiny segment. With a step of pi the points lie at 0
      // and pi, and the third call finds 2 pi past the limit and answers the end point.
      if (mState == 1 && !(mAngle < end - mStep / 4)) {
        mState = 3;
        *x = mCx + std::cos(end) * mRx;
        *y = mCy + std::sin(end) * mRy;
        return PATH_CMD_LINE_TO;
      }
      *x = mCx + std::cos(mAngle) * mRx;
      *y = mCy + std::sin(mAngle) * mRy;
      mAngle += mStep;
      const unsigned command = mState == 0 ? PATH_CMD_MOVE_TO : PATH_CMD_LINE_TO;
      mState = 1;
      return command;
    }
    case 3:
      mState = 4;
      *x = *y = 0;
      return PATH_CMD_END_POLY | PATH_FLAG_CLOSE;
    default:
      *x = *y = 0;
      return PATH_CMD_STOP;
  }
}

// The approximation scales of 2 set here are starting values; UpdateApproximationScale replaces
// those of curves and markerCurves as soon as a renderer surface is constructed over this
// pipeline.
rRendererPipeline::rRendererPipeline(const rGraphicsState& state) : shapes(state) {
  snapped.Bind(&snap, &input);
  curves.approximation_scale(2.0);
  markerCurves.approximation_scale(2.0);
  // Until a surface is attached nothing may reach the integer cells unclipped.
  rasterizer.clip_box(0, 0, 0, 0);
  rasterizer2.clip_box(0, 0, 0, 0);
  clipRasterizer.clip_box(0, 0, 0, 0);
  clipRasterizer.gamma(agg::gamma_none());
  clipCurves.approximation_scale(2.0);
}

namespace {

// FNV-1a over 64-bit words: a quick first test of two inputs before their vertices.
uint64_t hash_word(uint64_t hash, uint64_t word) { return (hash ^ word) * 0x100000001b3ull; }
// Hashes the bits rather than the value, in line with same_vertices: inputs that compare equal
// there also have equal hashes, so the hash test never rejects a true match.
uint64_t hash_double(uint64_t hash, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return hash_word(hash, bits);
}

// Compares x and y in one memcmp of two doubles starting at x, so rMarkVertex must keep y directly
// behind x.
bool same_vertices(const std::vector<rRendererPipeline::rMarkVertex>& a,
                   const std::vector<rRendererPipeline::rMarkVertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // By their bits: -0 and 0 stroke alike but need not, and NaNs are never equal.
    if (a[i].command != b[i].command || std::memcmp(&a[i].x, &b[i].x, 2 * sizeof(double)) != 0) return false;
  }
  return true;
}

}  // namespace

// Turning it off empties the kept strokes and drops mGiven, which points into one of them. A walk
// under way then continues from the stroker itself.
void rRendererPipeline::rKeptStrokes::Keep(bool on) {
  mOn = on;
  if (on) return;
  for (rKept& kept : mKept) {
    kept.input.clear();
    kept.output.clear();
  }
  mUsed = 0;
  mGiven = nullptr;
  mWalk = eWalk::through;
}

// Reads the path as it enters the curve converter and hashes it on the way. It answers false for
// an empty path, one with curves, one not beginning with a move, or one of more than cnMostInput
// vertices; exactly cnMostInput still pass. The source is left used up, which is harmless because
// rewind then either replays a kept stroke or rewinds the stroker.
bool rRendererPipeline::rKeptStrokes::ReadInput(unsigned path_id) {
  rVertexSource& source = mCurves.source();
  source.rewind(path_id);
  mInput.clear();
  uint64_t hash = 0xcbf29ce484222325ull;
  for (;;) {
    double x = 0, y = 0;
    const unsigned command = source.vertex(&x, &y);
    if (agg::is_stop(command)) break;
    if (agg::is_curve(command) || mInput.size() == cnMostInput || (mInput.empty() && !agg::is_move_to(command))) {
      return false;
    }
    mInput.push_back({command, x, y});
    hash = hash_double(hash_double(hash_word(hash, command), x), y);
  }
  mHash = hash;
  return !mInput.empty();
}

// Picks how the coming walk is served: given replays a kept outline without running the stroker,
// keeping runs the stroker and collects its output, and through just runs it. The last also serves
// paths that ReadInput refuses.
void rRendererPipeline::rKeptStrokes::rewind(unsigned path_id) {
  mGiven = nullptr;
  mWalk = eWalk::through;
  if (mOn && ReadInput(path_id)) {
    mPen = rStrokePen::Of(mStroke, path_id).Unscaled();
    // Counts the walks with a readable input; Commit compares these numbers to find the stroke
    // unused for longest.
    ++mWalks;
    for (size_t i = 0; i < mUsed; ++i) {
      rKept& kept = mKept[i];
      // Cheapest test first: the hash, then the pen, then the vertices, which settle a hash
      // collision. The pen is compared byte by byte, so any padding in rStrokePen has to hold
      // defined values.
      if (kept.hash == mHash && std::memcmp(&kept.pen, &mPen, sizeof mPen) == 0 && same_vertices(kept.input, mInput)) {
        kept.used = mWalks;
        mGiven = &kept;
        mAt = 0;
        mFed = false;
        mWalk = eWalk::given;
        return;
      }
    }
    mOutput.clear();
    mWalk = eWalk::keeping;
  }
  mStroke.rewind(path_id);
}

// The calls conv_adaptor_vcgen makes on the collector over a whole walk of this input (it
// begins with a move and holds no curves): each sub-path's start as a move, its vertices as
// lines, and after a close its start again.
void rRendererPipeline::rKeptStrokes::FeedLineEnds(const std::vector<rMarkVertex>& input) {
  // A replayed stroke bypasses the stroker, which would have handed the line's vertices to the
  // markers collector as it went. They are handed over here instead, so that line ends still find
  // their places.
  agg::vcgen_markers_term& ends = mStroke.markers();
  ends.remove_all();
  // Needs a non-empty input, which ReadInput guarantees for every kept stroke.
  double startX = input[0].x, startY = input[0].y;
  size_t i = 1;
  // For move A, line B, line C, close, the collector gets move A, line B, line C and then move A
  // once more, since the close leads round to a new start before the input is seen to be at its
  // end. For move A, line B, move C, line D it gets move A, line B, move C, line D.
  for (bool more = true; more;) {
    ends.add_vertex(startX, startY, agg::path_cmd_move_to);
    for (;;) {
      if (i == input.size()) {
        more = false;
        break;
      }
      const rMarkVertex& v = input[i++];
      if (agg::is_vertex(v.command)) {
        if (agg::is_move_to(v.command)) {
          startX = v.x, startY = v.y;
          break;
        }
        ends.add_vertex(v.x, v.y, agg::path_cmd_line_to);
      } else if (agg::is_end_poly(v.command)) {
        break;
      }
    }
  }
}

// Stores the finished walk with its input, pen and hash as the key. It runs in a keeping walk,
// where mGiven is null, so overwriting an entry cannot pull the outline from under a replay.
void rRendererPipeline::rKeptStrokes::Commit() {
  // The one taken longest ago makes room: a picture's strokes come in the same order every
  // time, and a ring would drop those that come again for those drawn once (a zoom's
  // rounded corners) as soon as a picture holds more than cnKept strokes.
  rKept* slot = &mKept[mUsed];
  if (mUsed == cnKept) {
    slot = &mKept[0];
    for (rKept& kept : mKept) {
      if (kept.used < slot->used) slot = &kept;
    }
  } else {
    // Free entries fill from the front, so the ones in use are 0 to mUsed - 1, the range that
    // rewind searches.
    ++mUsed;
  }
  rKept& kept = *slot;
  kept.used = mWalks;
  kept.pen = mPen;
  kept.hash = mHash;
  // Copying into the entry's own vectors lets a reused entry keep its storage, and leaves mInput
  // and mOutput theirs for the next walk.
  kept.input.assign(mInput.begin(), mInput.end());
  kept.output.assign(mOutput.begin(), mOutput.end());
}

unsigned rRendererPipeline::rKeptStrokes::vertex(double* x, double* y) {
  switch (mWalk) {
    case eWalk::given: {
      // The line ends are fed with the first vertex, not in rewind, so a walk that is rewound but
      // never read leaves the collector alone.
      if (!mFed) {
        FeedLineEnds(mGiven->input);
        mFed = true;
      }
      if (mAt == mGiven->output.size()) return agg::path_cmd_stop;
      const rMarkVertex& v = mGiven->output[mAt++];
      // End-of-polygon commands have no position, so x and y stay as the caller had them.
      if (agg::is_vertex(v.command)) *x = v.x, *y = v.y;
      return v.command;
    }
    case eWalk::keeping: {
      const unsigned command = mStroke.vertex(x, y);
      // Only a walk read to its stop is kept; one broken off earlier would leave a partial outline
      // and is not stored. The stop itself is not recorded, as the replay answers it at the end of
      // the output.
      if (agg::is_stop(command)) {
        Commit();
        mWalk = eWalk::through;
      } else if (mOutput.size() == cnMostOutput) {
        mWalk = eWalk::through;
      } else {
        mOutput.push_back({command, *x, *y});
      }
      return command;
    }
    case eWalk::through:
      break;
  }
  return mStroke.vertex(x, y);
}

// Loads the coverage table of one rasteriser (0 is rasterizer, 1 is rasterizer2) from the cheapest
// source: a plain or threshold table at full alpha and gamma 1, else the last computed table if
// its settings match, else a new one.
void rRendererPipeline::MakeGamma(int index, bool anti_alias, double gamma, uint8_t alpha) {
  rGammaKey& key = gammaKeys[index];
  tRasterizer& target = index == 0 ? rasterizer : rasterizer2;
  if (alpha == 255 && float_equal(gamma, 1.0)) {
    if (anti_alias) {
      target.gamma_plain();
    } else {
      target.gamma(agg::gamma_threshold(0.5));
    }
  } else if (const rGammaKey wanted{true, anti_alias, gamma, alpha}; keptGamma.key == wanted) {
    target.gamma_table(keptGamma.table);
  } else {
    if (anti_alias) {
      // The master alpha enters the table as a fraction, 128 becoming about 0.502.
      rGammaAlphaPower power;
      power.Init(gamma, alpha / 255.0);
      target.gamma(power);
    } else {
      rGammaAlphaPowerThreshold power;
      power.Init(gamma, alpha / 255.0);
      target.gamma(power);
    }
    keptGamma.key = wanted;
    // Keeps a copy of the table just computed, so that the other rasteriser, or a later return to
    // these settings, needs no power function for its entries.
    std::copy_n(target.gamma_table(), tRasterizer::aa_scale, keptGamma.table);
  }
  key = {true, anti_alias, gamma, alpha};
  if (index == 0) coverGammaValid = false;
}

// ---- cRendererSurface ----

cRendererSurface::cRendererSurface()
    : mScratch(std::make_unique<cPath>()), mPipeline(std::make_unique<rRendererPipeline>(mState)) {
  // The transformers hold pointers to these members, so a new shape or world matrix takes effect
  // without binding them again. Whether the world matrix has a link in the chain is still decided
  // in RebuildPipeline.
  mPipeline->shapeTransformer.matrix = &mShapeMatrix;
  mPipeline->worldTransformer.matrix = &mWorld;
  ApplyPenToStrokers();
  ApplyFillRule();
  ApplyGamma();
  RebuildPipeline();
  UpdateApproximationScale();
}

cRendererSurface::~cRendererSurface() {
  DropEffect();
  FreeClipBuffers();
}

// ---- attach ----

bool cRendererSurface::Attach(cBase* surface) {
  // Detached until the last step: when one of the checks below raises, the renderer is left
  // unattached, and mAttached turns true only after everything is set up.
  mAttached = false;
  mSurface = nullptr;
  return zef_guarded(this, false, [&] {
    if (!surface) raise_contract_error(errPreCondition, "{surface=NIL}");
    if (!surface->Identify(cSurface::TypeId())) raise_contract_error(errPreCondition, "{not surface.Identify(id_cSurface )}");
    cSurface* bound = static_cast<cSurface*>(surface);
    if (!bound->IsAssigned()) raise_contract_error(errPreCondition, "{not surface.IsAssigned}");
    mSurface = bound;
    mVisible.x1 = 0;
    mVisible.y1 = 0;
    mVisible.x2 = bound->Width();
    mVisible.y2 = bound->Height();
    // Reset blends by alpha: the bases are bound for that once, here.
    mState.compositionMode = COMPOSITION_ALPHA;
    BindBases();
    ApplyClipBox();
    // Reset applies gamma, master alpha and the colours and makes the line pattern anew
    // for the anti-alias setting.
    Reset();
    DropEffect();
    mRecordGroup = nullptr;
    mRecordOnly = false;
    mRecordTransformations = false;
    mCovered.clear();
    mShapeX = 0;
    mShapeY = 0;
    mAttached = true;
    return true;
  });
}

void cRendererSurface::Detach() {
  // The clip has to end while the surface is still bound, because composing the pending layer
  // needs it. The bases are bound again last, when mSurface is null, which detaches them from the
  // old pixels.
  EndClip();
  if (mSurface) mSurface->Unbind();
  mAttached = false;
  mSurface = nullptr;
  BindBases();
}

int32_t cRendererSurface::Width() const { return mAttached && mSurface ? mSurface->Width() : 0; }

int32_t cRendererSurface::Height() const { return mAttached && mSurface ? mSurface->Height() : 0; }

void cRendererSurface::SetOrigin(int32_t dx, int32_t dy) {
  // The origin is part of mWorld, which Reset and SetWorldMatrix build, so it may change only
  // between surfaces; the next Attach takes it in through Reset.
  if (mAttached) return;
  mOriginX = dx;
  mOriginY = dy;
  mOriginSet = dx != 0 || dy != 0;
}

void cRendererSurface::ResetOrigin() { SetOrigin(0, 0); }

// Chooses the pixel accessor behind each renderer base for the current composition mode. A surface
// without a compositing accessor falls back to its plain one. It must run again whenever the
// surface or the mode changes.
void cRendererSurface::BindBases() {
  rRendererPipeline& p = *mPipeline;
  auto bind = [](rRendererPipeline::tBase& base, cPixelAccess* pixels) {
    if (pixels) {
      base.attach(*pixels);
    } else {
      // A default base has no pixel format attached, so no pointer to an accessor of the former
      // surface remains.
      base = rRendererPipeline::tBase();
    }
  };
  if (!mSurface) {
    bind(p.base, nullptr);
    bind(p.basePre, nullptr);
    bind(p.layerBase, nullptr);
    bind(p.layerBasePre, nullptr);
    p.baseBound = false;
    p.layerBound = false;
    return;
  }
  const uint8_t mode = mState.compositionMode;
  cPixelAccess* plain = mSurface->Accessor(ACCESSOR_PLAIN);
  cPixelAccess* compose = mode != 0 ? mSurface->Accessor(ACCESSOR_COMPOSE) : nullptr;
  cPixelAccess* layer_plain = mSurface->Accessor(ACCESSOR_LAYER_PLAIN);
  cPixelAccess* layer_compose = mode != 0 ? mSurface->Accessor(ACCESSOR_LAYER_COMPOSE) : nullptr;
  if (compose) compose->SetCompositionMode(mode);
  if (layer_compose) layer_compose->SetCompositionMode(mode);
  bind(p.base, compose ? compose : plain);
  bind(p.basePre, mSurface->Accessor(ACCESSOR_PRE));
  bind(p.layerBase, layer_compose ? layer_compose : layer_plain);
  bind(p.layerBasePre, mSurface->Accessor(ACCESSOR_LAYER_PRE));
  p.baseBound = plain != nullptr;
  p.layerBound = layer_plain != nullptr;
}

// Hands the device clip box to the rasterisers. Without a box set by the caller it follows the
// surface's size. The clip mask's rasteriser gets the full box, while the drawing rasterisers may
// get a smaller one from RestoreClipBox.
void cRendererSurface::ApplyClipBox() {
  if (!mSurface) return;
  if (!mDeviceClipSet) rect_int_init(mDeviceClip, 0, 0, mSurface->Width(), mSurface->Height());
  rRendererPipeline& p = *mPipeline;
  const rRectI& box = mDeviceClip;
  if (!p.clipBoxValid || box.x1 != p.clipBox.x1 || box.y1 != p.clipBox.y1 || box.x2 != p.clipBox.x2 ||
      box.y2 != p.clipBox.y2) {
    p.clipRasterizer.clip_box(box.x1, box.y1, box.x2, box.y2);
    p.clipBox = box;
    p.clipBoxValid = true;
  }
  RestoreClipBox();
}

// With a device clip of (0, 0)-(800, 600) and a mask box of (100, 50)-(300, 200), the drawing
// rasterisers are held to the mask box.
void cRendererSurface::RestoreClipBox() {
  rRectI box = mDeviceClip;
  // While drawing into the clip layer inside the shapes, nothing outside the mask's box
  // can reach the surface: the rasterisers need not cover it.
  if (mState.clipOn && !mState.clipDirty && mMask && mState.clipInside) {
    box.x1 = std::max(box.x1, mMaskBox.x1);
    box.y1 = std::max(box.y1, mMaskBox.y1);
    box.x2 = std::min(box.x2, mMaskBox.x2);
    box.y2 = std::min(box.y2, mMaskBox.y2);
  }
  // AGG orders a box's corners; an empty box must stay empty.
  if (box.x2 < box.x1) box.x2 = box.x1;
  // For a clip from 400 to 800 and a mask from 100 to 300, the cut gives 400 to 300; without this
  // step AGG would swap the ends and draw into 300 to 400.
  if (box.y2 < box.y1) box.y2 = box.y1;
  rRendererPipeline& p = *mPipeline;
  // drawBox mirrors what the two rasterisers have, so code that sets their clip box directly must
  // clear drawBoxValid, or this test would skip a needed restore.
  if (p.drawBoxValid && box.x1 == p.drawBox.x1 && box.y1 == p.drawBox.y1 && box.x2 == p.drawBox.x2 &&
      box.y2 == p.drawBox.y2) {
    return;
  }
  p.rasterizer.clip_box(box.x1, box.y1, box.x2, box.y2);
  p.rasterizer2.clip_box(box.x1, box.y1, box.x2, box.y2);
  p.drawBox = box;
  p.drawBoxValid = true;
}

// Replaces the pixels instead of blending, and goes past the base to the accessor, so neither
// transformations nor clip shapes limit it.
void cRendererSurface::FillSurface(uint32_t rgba) {
  if (!mAttached || !mPipeline->baseBound) return;
  const rPaintColor c = paint_color_packed(rgba);
  // AGG's clear makes a call a row; one call lets the accessor fill the rows as one block.
  cPixelAccess& pixels = mPipeline->base.ren();
  if (pixels.width() != 0) {
    pixels.copy_hline_rows(0, 0, pixels.width(), pixels.height(), agg::rgba8(c.r, c.g, c.b, c.a));
  }
}

// ---- transformations ----

void cRendererSurface::MultiplyAffine(const rAffineMatrix& matrix, bool update) {
  // Successive affine changes are folded into the last list entry, so a hundred calls of Translate
  // still make one link. After a perspective or other non-affine entry a new one is added, which
  // preserves the order of the operations.
  cTransformationsStack& list = mState.transformations;
  rTransformEntry* last = list.Entry(list.Count());
  const bool added = !last || last->kind != TRANSFORM_AFFINE;
  if (added) {
    last = list.Add(TRANSFORM_AFFINE);
    if (!last) return;
  }
  matrix_multiply(last->affine, matrix);
  // A folded change needs no new chain, since the links refer to the entry and see its new matrix.
  if (added) RebuildPipeline();
  if (update) UpdateApproximationScale();
}

void cRendererSurface::SetViewport(uint8_t aspect, double world_x1, double world_y1, double world_x2,
                                   double world_y2, double device_x1, double device_y1, double device_x2,
                                   double device_y2) {
  rAffineMatrix viewport = affine_identity();
  matrix_viewport(viewport, aspect, world_x1, world_y1, world_x2, world_y2, device_x1, device_y1, device_x2,
                  device_y2);
  // The viewport is also gathered in stateMatrix, which StateTransformPoint uses without the rest
  // of the list.
  matrix_multiply(mState.stateMatrix, viewport);
  MultiplyAffine(viewport, true);
}

void cRendererSurface::Translate(double dx, double dy) { MultiplyAffine(affine_translation(dx, dy), false); }

void cRendererSurface::Rotate(double angle) {
  rAffineMatrix m = affine_identity();
  MultiplyAffine(matrix_rotate(m, angle), false);
}

void cRendererSurface::Scale(double sx, double sy) {
  rAffineMatrix m = affine_identity();
  MultiplyAffine(matrix_scale(m, sx, sy), true);
}

void cRendererSurface::Skew(double ax, double ay) {
  rAffineMatrix m = affine_identity();
  MultiplyAffine(matrix_skew(m, ax, ay), false);
}

void cRendererSurface::Perspective(const double quad[8], double x1, double y1, double x2, double y2) {
  rTransformEntry* entry = mState.transformations.Add(TRANSFORM_PERSPECTIVE);
  if (entry) entry->SetPerspective(quad, x1, y1, x2, y2);
  RebuildPipeline();
  UpdateApproximationScale();
}

// The transformation list comes first and the world matrix second, the order of the links in
// RebuildPipeline.
void cRendererSurface::TransformPoint(double& x, double& y, bool all) const {
  mState.transformations.Transform(x, y, all);
  if (!is_identity(mWorld)) matrix_transform_point(mWorld, x, y);
}

// Undoes TransformPoint, so the steps run in reverse: world matrix first, then the list.
void cRendererSurface::InverseTransformPoint(double& x, double& y, bool all) const {
  if (!is_identity(mWorld)) matrix_inverse_transform_point(mWorld, x, y);
  mState.transformations.InverseTransform(x, y, all);
}

// Maps the diagonal from (0, 0) to (length, length) and scales it back by half the square root of
// 2, which averages the two axes. Scaled by 2 and 3, a length of 1 becomes sqrt(13) * 0.7071,
// about 2.55. Shifts cancel out because both ends are mapped.
double cRendererSurface::DeviceLength(double length) const {
  double x1 = 0, y1 = 0, x2 = length, y2 = length;
  TransformPoint(x1, y1, false);
  TransformPoint(x2, y2, false);
  return point_distance(x1, y1, x2, y2) * cnHalfSqrt2;
}

double cRendererSurface::UserLength(double length) const {
  double x1 = 0, y1 = 0, x2 = length, y2 = length;
  InverseTransformPoint(x1, y1, false);
  InverseTransformPoint(x2, y2, false);
  return point_distance(x1, y1, x2, y2) * cnHalfSqrt2;
}

void cRendererSurface::WorldTransformPoint(double& x, double& y) const { matrix_transform_point(mWorld, x, y); }

void cRendererSurface::WorldInverseTransformPoint(double& x, double& y) const {
  matrix_inverse_transform_point(mWorld, x, y);
}

double cRendererSurface::WorldDeviceLength(double length) const {
  double x1 = 0, y1 = 0, x2 = length, y2 = length;
  WorldTransformPoint(x1, y1);
  WorldTransformPoint(x2, y2);
  return point_distance(x1, y1, x2, y2) * cnHalfSqrt2;
}

// The pipeline is chained again whatever update says: its links refer to the list's
// entries, which are gone, and to the world matrix, which may have stopped being the
// identity.
void cRendererSurface::ResetTransformations(bool update) {
  mState.ResetTransformations();
  RebuildPipeline();
  if (update) UpdateApproximationScale();
}

void cRendererSurface::SetWorldMatrix(const rAffineMatrix& matrix, bool update) {
  mWorld = matrix;
  // The origin is applied on top of the caller's matrix, so callers pass matrices without it.
  if (mOriginSet) matrix_translate(mWorld, mOriginX, mOriginY);
  RebuildPipeline();
  if (update) UpdateApproximationScale();
}

void cRendererSurface::ResetWorldMatrix(bool update) { SetWorldMatrix(affine_identity(), update); }

// Answers a copy that the caller owns. Its matrix is mWorld as it stands, with the origin already
// in it.
std::unique_ptr<cTransformations> cRendererSurface::GetTransformations() const {
  auto copy = std::make_unique<cTransformations>();
  copy->List().CopyFrom(mState.transformations);
  copy->Matrix() = mWorld;
  return copy;
}

void cRendererSurface::SetTransformations(const cTransformations* transformations, bool update) {
  if (!transformations) return;
  mState.transformations.CopyFrom(transformations->List());
  // Taken over without adding the origin, because a matrix from GetTransformations contains it
  // already; adding it again would shift the drawing twice.
  mWorld = transformations->Matrix();
  RebuildPipeline();
  if (update) UpdateApproximationScale();
}

// ---- clipping ----

void cRendererSurface::ClipToRect(double x1, double y1, double x2, double y2) {
  // What was drawn under the present clip is composed before the list changes, or it would be cut
  // by the new shapes too. The new entry joins those already there, and clipDirty marks the mask
  // as out of date. ClipToEllipse and ClipToPaths work the same way.
  ComposeClipLayer();
  mState.clipEntries.Add(CLIP_RECT, x1, y1, x2, y2);
  mState.clipOn = 1;
  mState.clipDirty = 1;
}

void cRendererSurface::ClipToEllipse(double cx, double cy, double rx, double ry) {
  ComposeClipLayer();
  mState.clipEntries.Add(CLIP_ELLIPSE, cx, cy, rx, ry);
  mState.clipOn = 1;
  mState.clipDirty = 1;
}

// Adds one clip entry per path of the group. A null object or one of another kind is ignored and
// leaves the clip as it was.
void cRendererSurface::ClipToPaths(cBase* group, double dx, double dy) {
  if (!group || !group->Identify(cPathGroup::TypeId())) return;
  cPathGroup* paths = static_cast<cPathGroup*>(group);
  ComposeClipLayer();
  const rRectD& box = paths->Bounds();
  for (int32_t i = 1; i <= paths->Count(); ++i) {
    const rPathGroupItem* item = paths->At(i);
    double ox = 0, oy = 0;
    // With no offset at all, the paths stay at their own coordinates. Otherwise the group's box is
    // moved so that its corner lands on the offset: with box.x1 = 10, dx = 50 and no item offset,
    // ox is 40.
    if (dx != 0 || dy != 0 || item->dx != 0 || item->dy != 0) {
      ox = dx + item->dx - box.x1;
      oy = dy + item->dy - box.y1;
    }
    rClipSegment* entry = mState.clipEntries.Add(CLIP_PATH, ox, oy, 0, 0);
    // When an entry cannot be added, the clip goes on with the paths taken so far.
    if (!entry) break;
    entry->path = std::make_unique<cPath>();
    entry->path->Vertices() = item->Path();
    entry->path->Changed();
  }
  mState.clipOn = 1;
  mState.clipDirty = 1;
}

void cRendererSurface::EndClip() {
  ComposeClipLayer();
  // Cleared before RestoreClipBox, which reads it to decide whether the mask's box still limits
  // the rasterisers. The clip entries themselves stay in the list.
  mState.clipOn = 0;
  RestoreClipBox();
}

void cRendererSurface::ResetClip(bool compose) {
  if (compose) {
    ComposeClipLayer();
  } else {
    // Without composing, the pending layer and the recorded fills are thrown away, never reaching
    // the surface. Reset and ResetStyles ask for this.
    mLayerPending = false;
    mPipeline->recorded.Clear();
  }
  mState.ResetClip();
  RestoreClipBox();
}

// ---- render options ----

void cRendererSurface::SetAntiAlias(bool on) {
  mState.antiAlias = on ? 1 : 0;
  ApplyGamma();
  ApplyAlphaToColours();
  mState.RebuildLinePattern();
}

void cRendererSurface::SetGamma(double gamma) {
  mState.gamma = gamma;
  ApplyGamma();
  ApplyAlphaToColours();
}

void cRendererSurface::SetAlpha(int32_t alpha) {
  // Values outside the byte range are held to its ends, so 300 becomes 255 and -5 becomes 0,
  // instead of wrapping round.
  mState.masterAlpha = uint8_t(std::clamp(alpha, 0, 255));
  ApplyGamma();
  ApplyAlphaToColours();
}

void cRendererSurface::SetSkipInvisible(bool on) { mState.skipInvisible = on ? 1 : 0; }

void cRendererSurface::SetPixelSnap(double fx, double fy) {
  mState.pixelSnapOn = 1;
  mState.pixelSnapX = fx;
  mState.pixelSnapY = fy;
  RebuildPipeline();
}

void cRendererSurface::PixelSnapOff() {
  mState.pixelSnapOn = 0;
  mState.pixelSnapX = -1.0;
  mState.pixelSnapY = -1.0;
  RebuildPipeline();
}

void cRendererSurface::SetCompositionMode(uint8_t mode) {
  // Documents store this byte: a value past the table blends by alpha.
  if (mode > cnCompositionOperations) mode = COMPOSITION_ALPHA;
  // Without a surface, or with one that has no compositing accessor, the request ends as mode 0,
  // alpha blending.
  const bool composes = mode != 0 && mSurface && mSurface->Accessor(ACCESSOR_COMPOSE);
  // Fills kept for the clip's end were made by alpha: they go into the layer first.
  if (!mPipeline->recorded.Empty()) PrepareClipLayer();
  mState.compositionMode = composes ? mode : 0;
  BindBases();
}

bool cRendererSurface::SetEffect(tEffectCallback callback, double margin) {
  // The negated comparison also refuses a margin that is not a number. A refused call switches off
  // an effect set earlier.
  if (!callback || !(margin >= 0)) {
    ClearEffect();
    return false;
  }
  mState.effectOn = 1;
  mState.effectCallback = std::move(callback);
  mState.effectMargin = margin;
  return true;
}

// Only the switch is cleared; the callback and margin stay stored.
void cRendererSurface::ClearEffect() { mState.effectOn = 0; }

void cRendererSurface::ResetRenderOptions() {
  // The old settings are read before ResetGeneral overwrites them, so that bases, line pattern and
  // chain are rebuilt only where the reset really changed something.
  const bool snapped = mState.pixelSnapOn != 0;
  const bool aliased = mState.antiAlias == 0;
  const bool composed = mState.compositionMode != COMPOSITION_ALPHA;
  mState.ResetGeneral();
  if (composed) BindBases();
  ApplyGamma();
  ApplyAlphaToColours();
  mState.ResetTint();
  if (aliased) mState.RebuildLinePattern();
  if (snapped) RebuildPipeline();
}

void cRendererSurface::ResetTintColor() { mState.ResetTint(); }

void cRendererSurface::StoreSvgColor(uint32_t rgba) {
  const rPaintColor own = paint_color_packed(rgba);
  // The colour's own alpha is stored apart from the one used for painting, which is combined here
  // with the master alpha of this moment.
  mState.svgAlpha = own.a;
  mState.svgColor = paint_color(own.r, own.g, own.b, paint_alpha(own.a, mState.masterAlpha, mState.antiAlias));
}

void cRendererSurface::ResetSvgColor() { mState.ResetSvgColor(); }

void cRendererSurface::ResetImageState() {
  mState.ResetImage();
  mState.ResetImageTint();
}

void cRendererSurface::ResetTextState() { ResetText(); }

void cRendererSurface::ResetPen() {
  // Read before the reset replaces the style: the chain runs through either the dashed or the
  // plain stroker, so it needs rebuilding only if it was dashed.
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mState.ResetPen();
  // The dashes first: the strokers then take the whole default pen at once.
  mState.ResetDashes();
  ApplyPenToStrokers();
  ResetLineColor();
  ResetPenGradient();
  ResetLineEnds();
  mState.ResetVertexMarkers();
  StoreColor(mState.vertexMarkerColor, mState.vertexMarkerAlpha, 0xFFFF0000u);
  mState.ResetVertexMarkerValues();
  mState.ResetLinePattern();
  if (dashed) RebuildPipeline();
}

void cRendererSurface::ResetFill() {
  mState.ResetFill();
  ApplyFillRule();
  ResetFillColor();
  ResetFillGradient();
  ResetFillPattern(false);
  ResetDistortion();
}

void cRendererSurface::ResetShadow() {
  mState.ResetShadow();
  ResetShadowColor();
}

void cRendererSurface::ResetStyleGroups() {
  ResetImageState();
  ResetTextState();
  ResetPen();
  ResetFill();
  ResetShadow();
}

// The chain and the approximation scale come last because they are derived from the matrices, line
// style and width set before them.
void cRendererSurface::Reset() {
  ResetRenderOptions();
  mState.ResetTransformations();
  mWorld = affine_identity();
  if (mOriginSet) matrix_translate(mWorld, mOriginX, mOriginY);
  ResetClip(false);
  ResetStyleGroups();
  mState.ResetSvgColor();
  RebuildPipeline();
  UpdateApproximationScale();
}

// Like Reset, but the transformations, the world matrix and the SVG colour stay, so drawing
// continues in the same coordinates.
void cRendererSurface::ResetStyles() {
  ResetRenderOptions();
  ResetClip(false);
  ResetStyleGroups();
  RebuildPipeline();
  UpdateApproximationScale();
}

void cRendererSurface::ApplyPenToStrokers() {
  rRendererPipeline& p = *mPipeline;
  // Most passes begin with the default pen, which the strokers have already.
  rRendererPipeline::rPenKey& key = p.penKey;
  // The key holds the number of dashes but not their lengths, so the shortcut is taken only when
  // there are none, before and now; a dashed pen is applied every time. A width that is not a
  // number never equals itself and is applied again as well.
  const bool same = key.valid && key.width == mState.lineWidth && key.cap == mState.lineCap &&
                    key.join == mState.lineJoin && key.miterLimit == mState.miterLimit && key.dashes == 0 &&
                    mState.dashes.Count() == 0 && key.dashStart == mState.dashes.Start();
  if (same) return;
  key = {true, mState.lineWidth, mState.lineCap, mState.lineJoin, mState.miterLimit, mState.dashes.Count(),
         mState.dashes.Start()};
  const agg::line_cap_e cap = agg_cap(mState.lineCap);
  const agg::line_join_e join = agg_join(mState.lineJoin);
  const double width = stroker_width(mState.lineWidth, mApproximationScale);
  // A miter limit that is not a number would make AGG's miters undefined.
  const double miter = std::isfinite(mState.miterLimit) ? mState.miterLimit : 4.0;
  p.stroke.width(width);
  p.stroke.line_cap(cap);
  p.stroke.line_join(join);
  p.stroke.miter_limit(miter);
  p.dashStroke.width(width);
  p.dashStroke.line_cap(cap);
  p.dashStroke.line_join(join);
  p.dashStroke.miter_limit(miter);
  // AGG's dasher never ends on a pattern without length, or with a negative or undefined
  // length, and steps through a huge start one period at a time: lengths below 0 or not
  // finite count as 0, a pattern of no length is given no dashes (nothing is stroked), and
  // the start is folded into one period.
  p.dash.remove_all_dashes();
  const double period = DashPeriod();
  // Zero lengths throughout fail the first test, and a sum that overflows to infinity fails the
  // second; both leave the dasher without dashes.
  if (period > 0 && std::isfinite(period)) {
    for (int32_t i = 1; i <= mState.dashes.Count(); ++i) {
      const rDashSegment* d = mState.dashes.At(i);
      p.dash.add_dash(dash_length(d->dash), dash_length(d->gap));
    }
    // After the dashes: AGG walks them at once to find where the start falls.
    double start = dash_length(std::fabs(mState.dashes.Start()));
    // Dashes of 5 and 2 with gaps of 3 make a period of 13, so a start of 30 becomes 4. A negative
    // start counts by its size.
    if (start >= period) start = std::fmod(start, period);
    p.dash.dash_start(start);
  }
}

// Sums the lengths after dash_length, exactly as they are given to the dasher; otherwise the
// folded start would not match the pattern it walks.
double cRendererSurface::DashPeriod() const {
  double period = 0;
  for (int32_t i = 1; i <= mState.dashes.Count(); ++i) {
    const rDashSegment* d = mState.dashes.At(i);
    period += dash_length(d->dash) + dash_length(d->gap);
  }
  return period;
}

void cRendererSurface::ApplyFillRule() {
  const agg::filling_rule_e rule = mState.fillRule == FILL_EVENODD ? agg::fill_even_odd : agg::fill_non_zero;
  mPipeline->rasterizer.filling_rule(rule);
  mPipeline->rasterizer2.filling_rule(rule);
}

// ---- pipeline routines ----

void cRendererSurface::ApplyTransformList(agg::path_storage& path) const {
  const unsigned count = path.total_vertices();
  for (unsigned i = 0; i < count; ++i) {
    double x = 0, y = 0;
    if (!path_cmd_is_vertex(path.vertex(i, &x, &y))) continue;
    mState.transformations.Transform(x, y, true);
    path.modify_vertex(i, x, y);
  }
}

// Makes the path the input of the chain and, unless x and y are both 0, places the corner of its
// bounding box at (x, y). A null path attaches the empty source, so the input never points at
// nothing.
void cRendererSurface::SetCurrentPath(agg::path_storage* path, double x, double y) {
  rRendererPipeline& p = *mPipeline;
  mCurrentPath = path;
  p.input.attach(path ? *path : p.none);
  mShapeMatrix = affine_identity();
  mShapeOffsetX = 0;
  mShapeOffsetY = 0;
  mShapeX = x;
  mShapeY = y;
  if (!path || (float_equal(x, 0) && float_equal(y, 0))) return;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Measured on the flattened curves, before stroking and transformations. A path without
  // vertices, or one whose corner is not finite, is left unmoved.
  if (!agg::bounding_rect_single(p.curves, 0, &x1, &y1, &x2, &y2)) return;
  if (!std::isfinite(x1) || !std::isfinite(y1)) return;
  // For a box starting at (10, 20) and a target of (100, 50) the shift is (90, 30). When the chain
  // applies transformations it becomes the shape matrix; otherwise it is only noted in the
  // offsets, since the chain then has no shape link.
  if (mState.pipelineTransforms) {
    mShapeMatrix = affine_translation(x - x1, y - y1);
  } else {
    mShapeOffsetX = x - x1;
    mShapeOffsetY = y - y1;
  }
}

// Chains the converters from the path to the three outputs. Call it after any change of the
// transformation entries, pixel snapping, the dashed style or whether the world matrix is the
// identity, since the links are fixed here.
void cRendererSurface::RebuildPipeline() {
  rRendererPipeline& p = *mPipeline;
  // Without list entries the chain depends only on these, and most passes begin with the
  // chain of the last one.
  const bool world = !is_identity(mWorld);
  const rRendererPipeline::rChainKey key{true, world, mState.pixelSnapOn != 0, mState.lineStyle == LINE_DASHED,
                                         mState.pipelineTransforms != 0};
  const bool plain = mState.transformations.Count() == 0;
  // A chain over list entries is stored with an invalid key, so a match means that the last one
  // was also built without entries, and mNonAffine is already false.
  if (plain && p.chainKey == key) {
    // The key records only whether snapping is on, so the snap factors are set again even when the
    // chain is reused.
    if (mState.pixelSnapOn) p.snap.Init(mState.pixelSnapX, mState.pixelSnapY);
    return;
  }
  p.chainKey = plain ? key : rRendererPipeline::rChainKey{};
  rVertexSource* input = &p.input;
  if (mState.pixelSnapOn) {
    p.snap.Init(mState.pixelSnapX, mState.pixelSnapY);
    input = &p.snapped;
  }
  p.curves.attach(*input);
  const bool dashed = mState.lineStyle == LINE_DASHED;
  mChainDashed = dashed;
  p.markerCurves.attach(dashed ? static_cast<rVertexSource&>(p.dashMarkersSource)
                               : static_cast<rVertexSource&>(p.markersSource));
  rVertexSource* stages[3] = {&p.curvesSource, dashed ? static_cast<rVertexSource*>(&p.dashStrokeSource)
                                                      : static_cast<rVertexSource*>(&p.strokeSource),
                              &p.markerCurvesSource};
  // The outputs are fill, stroke and markers in this order. Each passes the shape shift, the list,
  // the world matrix and the guard. Stroking comes before the transformations, so a pen's outline
  // is scaled and distorted along with the shape.
  for (int i = 0; i < 3; ++i) {
    rVertexSource* source = stages[i];
    // With pipelineTransforms off, the shape matrix and the list are left out of the chain, while
    // the world matrix still applies.
    if (mState.pipelineTransforms) {
      p.shapeLinks[i].Bind(&p.shapeTransformer, source);
      source = mState.transformations.ChainAdaptors(&p.shapeLinks[i], i);
    }
    if (world) {
      p.worldLinks[i].Bind(&p.worldTransformer, source);
      source = &p.worldLinks[i];
    }
    p.guardLinks[i].Bind(&p.guard, source);
    p.outputs[i] = &p.guardLinks[i];
  }
  mNonAffine = false;
  for (int32_t i = 1; i <= mState.transformations.Count(); ++i) {
    const uint8_t kind = mState.transformations.Entry(i)->kind;
    // Tests a range of kinds, so the non-affine kinds must stay together in the enumeration, from
    // TRANSFORM_PERSPECTIVE to TRANSFORM_WARP_MAGNIFIER.
    if (kind >= TRANSFORM_PERSPECTIVE && kind <= TRANSFORM_WARP_MAGNIFIER) mNonAffine = true;
  }
}

// Sets how finely curves and round joins are flattened, from the size of one unit on the device.
// Under a uniform zoom of 3 the scale is 6, so enlarged curves stay smooth.
void cRendererSurface::UpdateApproximationScale() {
  rRendererPipeline& p = *mPipeline;
  const bool plain = mState.transformations.Count() == 0 && is_identity(mWorld);
  mApproximationScale = plain ? identity_approximation_scale() : approximation_scale_valid(DeviceLength(1) * 2.0);
  p.curves.approximation_scale(mApproximationScale);
  p.markerCurves.approximation_scale(mApproximationScale);
  // AGG's strokers make round joins and caps of width x scale / 0.125 points without a
  // bound of their own (and convert the count to int): held to a zoom of 5,000, which
  // still flattens a one-unit join within 0.05 pixel.
  const double stroke_scale = std::clamp(mApproximationScale, 1e-4, 1e4);
  p.stroke.approximation_scale(stroke_scale);
  p.dashStroke.approximation_scale(stroke_scale);
  // The bound on the width depends on the scale, so a width that was cut at one zoom may fit at
  // another.
  const double width = stroker_width(mState.lineWidth, mApproximationScale);
  if (p.stroke.width() != width) {
    p.stroke.width(width);
    p.dashStroke.width(width);
  }
}

void cRendererSurface::ApplyGamma() {
  const bool anti_alias = mState.antiAlias != 0;
  // Both rasterisers get the same settings, so when a table has to be computed for the first, the
  // second takes the kept copy.
  mPipeline->ApplyGamma(0, anti_alias, mState.gamma, mState.masterAlpha);
  mPipeline->ApplyGamma(1, anti_alias, mState.gamma, mState.masterAlpha);
}

// Works from the alphas stored with the colours, not from the last result, so changes of the
// master alpha do not add up: going to 128 and back to 255 restores the colours.
void cRendererSurface::ApplyAlphaToColours() {
  const bool anti_alias = mState.antiAlias != 0;
  const uint8_t master = mState.masterAlpha;
  mState.fillColor.a = paint_alpha(mState.fillAlpha, master, anti_alias);
  mState.penColor.a = paint_alpha(mState.penAlpha, master, anti_alias);
  mState.vertexMarkerColor.a = paint_alpha(mState.vertexMarkerAlpha, master, anti_alias);
  mState.shadowColor.a = paint_alpha(mState.shadowAlpha, master, anti_alias);
  mState.textBackgroundColor.a = paint_alpha(mState.textBackgroundAlpha, master, anti_alias);
  mState.textColor.a = paint_alpha(mState.textAlpha, master, anti_alias);
}

cHitTest* cRendererSurface::ValidHitTest(cBase* object) {
  if (!object || !object->Identify(cHitTest::TypeId())) return nullptr;
  return static_cast<cHitTest*>(object);
}

// Applies the gathered viewport and the world matrix, leaving out what Translate, Rotate, Scale
// and Skew put into the list.
void cRendererSurface::StateTransformPoint(double& x, double& y) const {
  matrix_transform_point(mState.stateMatrix, x, y);
  matrix_transform_point(mWorld, x, y);
}

double cRendererSurface::StateDeviceLength(double length) const {
  double x1 = 0, y1 = 0, x2 = length, y2 = length;
  StateTransformPoint(x1, y1);
  StateTransformPoint(x2, y2);
  return point_distance(x1, y1, x2, y2) * cnHalfSqrt2;
}

// Concerns the plain stroker; dashed lines run through dashStrokeSource, which this does not
// switch.
void cRendererSurface::KeepStrokes(bool on) { mPipeline->strokeSource.Keep(on); }

// These three answer the ends of the chain that RebuildPipeline stored. They share one input and
// its converters, so finish walking one before rewinding another.
rVertexSource& cRendererSurface::FillSource() const { return *mPipeline->outputs[0]; }
rVertexSource& cRendererSurface::StrokeSource() const { return *mPipeline->outputs[1]; }
rVertexSource& cRendererSurface::MarkerSource() const { return *mPipeline->outputs[2]; }
