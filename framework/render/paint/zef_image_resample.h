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
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <memory>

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

// AGG's span_image_resample_rgba_affine over a cImageSourceClip with a transparent
// background, to the same bytes: the same taps, the same integer weights (each the rounded
// product of its column's and its row's), the same sums, quotients and clamps. Where every
// tap of a pixel lies inside the source its rows are read straight, two taps a step, with
// weights made once for each position of the kernel within a source pixel; the
// pixels at the picture's edges, and kernels wider than the fast path takes, go tap by tap.
// Channels are filtered alone, so a B, G, R, A source gives B, G, R, A.
//
// The straight rows go four taps a step with AVX2 where the processor has it; sse41 keeps
// them at two a step, so that tests reach both.
enum class eResamplePath : uint8_t { best, sse41 };

class rSpanImageResample {
public:
  using color_type = agg::rgba8;
  using tInterpolator = agg::span_interpolator_linear<agg::trans_affine>;

  rSpanImageResample(const agg::rendering_buffer& rows, tInterpolator& interpolator,
                     const agg::image_filter_lut& filter, eResamplePath path = eResamplePath::best);
  void prepare();
  void generate(agg::rgba8* span, int x, int y, unsigned len);

  // The most taps a side the straight path takes.
  static constexpr int cnMaxTaps = 64;

  // A kernel's weight sum, and the multiplier and shift that divide by it (multiplier 0: the
  // sum is not positive, or the divider was not made: divided the slow way).
  struct rDivider {
    int32_t total = 0;
    uint32_t multiplier = 0;
    int32_t shift = 0;
  };

private:
  void Checked(agg::rgba8* out, int x_lr, int y_lr, int x_hr, int y_hr) const;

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
  // here per column fraction with the row fraction they were made for.
  static constexpr int cnSlotWeights = 128;
  struct rWeightSlot {
    int32_t x_hr = -1, y_hr = -1;
    rDivider divider;
    alignas(16) int16_t weights[cnSlotWeights];
  };
  // Made in prepare, one slot per column fraction; only the keys are set, so that a small
  // picture does not pay for clearing every slot's weights.
  std::unique_ptr<rWeightSlot[]> mSlots;
  // The taps a side for each fraction.
  uint8_t mTapsX[256] = {}, mTapsY[256] = {};
};
