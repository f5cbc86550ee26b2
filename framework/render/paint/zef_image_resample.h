// Shrinking a picture through an affine mapping: AGG's resampling filter (every source pixel
// under the scaled kernel counts) to the same bytes, faster. And the source accessor the
// image filters read through, transparent outside the picture.
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>
#include <agg_dda_line.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <memory>
#include <vector>

// The source as the image filters read it, transparent outside the picture. AGG's clipping
// accessor checks a run only where it starts, and its resampling filter can step a pixel
// past the run it asked for: into the next row, or past the end of the last one. Every step
// is checked here.
class cImageSourceClip {
public:
  using tPixels = agg::pixfmt_rgba32;
  using pixfmt_type = tPixels;
  using color_type = tPixels::color_type;
  using order_type = tPixels::order_type;
  using value_type = tPixels::value_type;
  enum pix_width_e { pix_width = tPixels::pix_width };

  cImageSourceClip(tPixels& pixels, const color_type& background)
      : mPixels(&pixels), mWidth(int(pixels.width())), mHeight(int(pixels.height())) {
    tPixels::make_pix(mBackground, background);
  }
  const agg::int8u* span(int x, int y, unsigned) {
    mX = mX0 = x;
    mY = y;
    return Row();
  }
  const agg::int8u* next_x() {
    ++mX;
    return Pixel();
  }
  const agg::int8u* next_y() {
    ++mY;
    mX = mX0;
    return Row();
  }

private:
  const agg::int8u* Row() {
    mRow = mY >= 0 && mY < mHeight ? mPixels->row_ptr(mY) : nullptr;
    return Pixel();
  }
  const agg::int8u* Pixel() const {
    return mRow && mX >= 0 && mX < mWidth ? mRow + mX * pix_width : mBackground;
  }

  tPixels* mPixels;
  int mWidth, mHeight;
  int mX = 0, mX0 = 0, mY = 0;
  const agg::int8u* mRow = nullptr;  // the row of mY; null outside the picture
  agg::int8u mBackground[pix_width];
};

// AGG's span_interpolator_linear over an affine mapping, to the same coordinates (the same
// rounding of the span's ends, the same steps), which can also begin a span as the part of
// a longer one: after Within(skip, whole) each begin at x starts the span of `whole` pixels
// that begins `skip` pixels before x and steps it on to x, so that a generator given only
// the part of a span makes the pixels it makes for them within the whole span.
class rSpanInterpolatorLinear {
public:
  using trans_type = agg::trans_affine;
  static constexpr int subpixel_shift = 8, subpixel_scale = 1 << subpixel_shift;

  explicit rSpanInterpolatorLinear(const agg::trans_affine& trans) : mTrans(&trans) {}
  const agg::trans_affine& transformer() const { return *mTrans; }
  // whole 0: spans are begun as they are given.
  void Within(unsigned skip, unsigned whole) {
    mSkip = skip;
    mWhole = whole;
  }
  void begin(double x, double y, unsigned len) {
    if (mWhole == 0) {
      Begin(x, y, len);
      return;
    }
    Begin(x - mSkip, y, mWhole);
    Advance(mX, mSkip, mWhole);
    Advance(mY, mSkip, mWhole);
  }
  // As begin, but stays at the start of the whole span (the part's own span without
  // Within) and answers how far into it the part begins.
  unsigned BeginWhole(double x, double y, unsigned len) {
    if (mWhole == 0) {
      Begin(x, y, len);
      return 0;
    }
    Begin(x - mSkip, y, mWhole);
    return mSkip;
  }
  // What the x steps of the span last begun follow from: spans with the same key step
  // through the same x coordinates.
  struct rKey {
    int x1 = 0, x2 = 0;
    unsigned len = 0;
    bool operator==(const rKey&) const = default;
  };
  const rKey& Key() const { return mKey; }
  void operator++() {
    ++mX;
    ++mY;
  }
  void coordinates(int* x, int* y) const {
    *x = mX.y();
    *y = mY.y();
  }

private:
  void Begin(double x, double y, unsigned len) {
    double tx = x, ty = y;
    mTrans->transform(&tx, &ty);
    const int x1 = agg::iround(tx * subpixel_scale), y1 = agg::iround(ty * subpixel_scale);
    tx = x + len, ty = y;
    mTrans->transform(&tx, &ty);
    const int x2 = agg::iround(tx * subpixel_scale), y2 = agg::iround(ty * subpixel_scale);
    mKey = {x1, x2, len};
    mX = agg::dda2_line_interpolator(x1, x2, int(len));
    mY = agg::dda2_line_interpolator(y1, y2, int(len));
  }
  // The interpolator of count steps moved on by steps at once: each step adds lft and the
  // remainder rem (0 < rem <= count) to a balance kept in (-count, 0], carrying one when
  // the balance passes 0; so after n steps the carries are ceil((mod + n rem) / count).
  static void Advance(agg::dda2_line_interpolator& dda, unsigned steps, unsigned count) {
    if (steps == 0) return;
    const int64_t c = count, sum = int64_t(dda.mod()) + int64_t(steps) * dda.rem();
    const int64_t carries = sum > 0 ? (sum + c - 1) / c : -((-sum) / c);
    const int state[2] = {int(sum - carries * c), int(dda.y() + int64_t(steps) * dda.lft() + carries)};
    dda.load(state);
  }

  const agg::trans_affine* mTrans;
  agg::dda2_line_interpolator mX, mY;
  unsigned mSkip = 0, mWhole = 0;
  rKey mKey;
};

// AGG's span_image_resample_rgba_affine over a cImageSourceClip with a transparent
// background, to the same bytes: the same taps, the same integer weights (each the rounded
// product of its column's and its row's), the same sums, quotients and clamps. Where every
// tap of a pixel lies inside the source its rows are read straight, two taps a step, with
// weights made once for each position of the kernel within a source pixel; the
// pixels at the picture's edges, and kernels wider than the fast path takes, go tap by tap.
// Channels are filtered alone, so a B, G, R, A source gives B, G, R, A.
//
// The paths (tests run each):
// - best: an upright mapping (scaled, moved or mirrored, neither turned nor sheared: every
//   device row reads the same source rows, every device column of a span the same source
//   columns) is filtered in two passes, where AVX2 and FMA run: each source column's rows
//   weighted and summed once for the device row (whole numbers), then each device pixel's
//   columns of those sums in floats (a pixel's 16 taps cost about 11 multiply-adds, and the
//   weights of a column are made once for all rows of the span). AGG rounds the product of a column's and a row's
//   weight to an integer for each tap; the two passes keep the products whole, so a channel
//   may be one level (of 255) apart from AGG's, never more; a flat area gives its colour
//   exactly, as AGG's does. Every pixel is the same whichever part of a span it is made in.
//   The row pass takes eight source columns a step where AVX-512 runs, to the same sums.
//   Other mappings, and kernels wider than cnMaxTaps, go as exact.
// - exact: AGG's bytes, the straight rows four taps a step with AVX2 where the processor
//   has it.
// - sse41: AGG's bytes, the straight rows two taps a step.
enum class eResamplePath : uint8_t { best, exact, sse41 };

class rSpanImageResample {
public:
  using color_type = agg::rgba8;
  using tInterpolator = rSpanInterpolatorLinear;
  class cRoom;

  // room: working memory kept from picture to picture (one generator at a time uses it);
  // null: the generator's own.
  rSpanImageResample(const agg::rendering_buffer& rows, tInterpolator& interpolator,
                     const agg::image_filter_lut& filter, eResamplePath path = eResamplePath::best,
                     cRoom* room = nullptr);
  void prepare();
  void generate(agg::rgba8* span, int x, int y, unsigned len);
  // Whether prepare chose the two passes.
  bool TwoPasses() const { return mSeparable; }

  // The most taps a side the straight path takes.
  static constexpr int cnMaxTaps = 64;

  // A kernel's weight sum, and the multiplier and shift that divide by it (multiplier 0: the
  // sum is not positive, or the divider was not made: divided the slow way).
  struct rDivider {
    int32_t total = 0;
    uint32_t multiplier = 0;
    int32_t shift = 0;
  };

  // One device column of the span the column table was made for: the source columns its
  // kernel reads inside the picture (count 0: none), and 1 / the sum of all its weights
  // (taps outside the picture count, as AGG counts them).
  struct rColumn {
    int32_t first = 0, count = 0;
    float inverse_total = 0;
  };

  // The two passes' tables and sums and the exact path's weight slots, kept by the painter
  // from picture to picture: a generator that allocated its own took some 70 KB for every
  // picture, the slots' keys cleared in prepare though the two passes never read them.
  class cRoom {
    friend class rSpanImageResample;
    struct rWeightSlot;
    // One slot per column fraction, made at the first pixel of the exact path that needs them.
    std::unique_ptr<rWeightSlot[]> slots;
    std::vector<rColumn> columns;
    std::vector<int32_t> wholeAt, partAt;
    std::vector<float> columnWeights, inverseTotals;
    std::vector<float> sums;

  public:
    cRoom();
    ~cRoom();
  };

private:
  void Checked(agg::rgba8* out, int x_lr, int y_lr, int x_hr, int y_hr) const;
  bool Separable(agg::rgba8* span, unsigned skip, unsigned len);
  bool MakeColumns();
  // Where each column's sums begin (in floats) among those of the source columns c0 to c1.
  static void ColumnsAt(const rColumn* columns, unsigned len, int c0, int c1, std::vector<int32_t>& at);

  const agg::rendering_buffer& mRows;
  tInterpolator& mInterpolator;
  const agg::image_filter_lut& mFilter;
  int mWidth, mHeight;
  eResamplePath mPath;
  int mRx = 256, mRy = 256, mRxInv = 256, mRyInv = 256;
  // Whether the products of two weights fit the 16-bit lanes of the straight path.
  bool mNarrowWeights = false;
  // A pixel's tap weights follow from where its kernel starts within a source pixel (the
  // column and row fractions, x_hr < 256): pixels that share them share the weights, kept
  // in the room's slots per column fraction with the row fraction they were made for.
  static constexpr int cnSlotWeights = 128;
  // The slots with no weights kept from another picture: only the keys are cleared, at the
  // first pixel of the exact path, so that a picture that does not take it (or a small
  // one) does not pay for clearing every slot's weights.
  cRoom::rWeightSlot* Slots();
  cRoom mOwnRoom;
  cRoom& mRoom;
  bool mSlotsCleared = false;
  // The taps a side for each fraction.
  uint8_t mTapsX[256] = {}, mTapsY[256] = {};

  // The two passes (best path, upright mapping): whether prepare chose them, the column
  // table of the whole span last begun (for the key; unusable when a column's weights do
  // not sum to more than 0), the source columns it reads inside the picture (first to end;
  // none: first past end) with where each column's sums begin among theirs (and a part's
  // own), each column's weights at a stride of mStride (zero past its taps) and 1 / their
  // sum, each four times over for the four channels, and the row pass's sums, 4 floats a
  // source column.
  bool mSeparable = false;
  bool mColumnsMade = false, mColumnsUsable = false;
  rSpanInterpolatorLinear::rKey mColumnsKey;
  int mStride = 0;
  int mWholeFirst = 0, mWholeEnd = 0;
};
