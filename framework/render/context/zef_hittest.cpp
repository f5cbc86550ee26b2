/*
 * Records the coverage of drawn shapes in a mask of one byte per pixel, looks up points in it, and
 * tracks the drag that a hit starts. RecordBox widens the bounding box and grows the mask to the
 * part inside the device clip; HitAtF later searches the mask around a point. Each stored row
 * remembers which columns were written, so growing need not zero whole areas, and unwritten
 * columns count as 0. After a Clear the next box starts a fresh mask. BeginF, DragToF and End turn
 * pointer positions into an offset that a commit adds up.
 */
#include "framework/render/context/zef_hittest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/core/zef_base_memory.h"
#include "framework/render/geometry/zef_transformations.h"

namespace {

constexpr int64_t cnHitInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t cnInt32Min = std::numeric_limits<int32_t>::min();

// The value rounded to the nearest integer, halves to even; false when that is no int32
// (or the value is not a number).
bool round_to_int32(double value, int64_t& result) {
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(value);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
  // well.
  if (!(r >= double(cnInt32Min) && r <= double(cnHitInt32Max))) return false;
  result = int64_t(r);
  return true;
}

}  // namespace

// ---- rCoverageMask ----

rCoverageMask::~rCoverageMask() {
  mem_free(mStorage);
  mem_free(mWritten);
}

void rCoverageMask::Clear() {
  // Storage far beyond what this recording needed (a view zoomed out) is given back.
  const int64_t used = mValid ? int64_t(mPitch) * (int64_t(mLaidY2) - mLaidY1) : 0;
  // A capacity of 1,000,000 bytes is freed after a use of 200,000 but kept after 250,000. With
  // nothing recorded since the last Clear, used is 0 and any storage of four bytes or more goes.
  if (mCapacity / 4 > used) {
    mem_free(mStorage);
    mem_free(mWritten);
    mCapacity = 0;
    mWrittenCapacity = 0;
  }
  mPitch = 0;
  mX1 = mY1 = mX2 = mY2 = 0;
  mLaidX1 = mLaidY1 = mLaidX2 = mLaidY2 = 0;
  mOffset = 0;
  mWhole = false;
  mRoom = false;
  mFresh = true;
  mValid = false;
}

// The capacities are zeroed before Clear, so its test for oversized storage cannot free a second
// time.
void rCoverageMask::Release() {
  mem_free(mStorage);
  mem_free(mWritten);
  mCapacity = 0;
  mWrittenCapacity = 0;
  Clear();
}

// Notes the room without allocating anything. It is taken just before a fresh mask is laid out;
// once pixels exist the call is ignored, and a later call replaces an earlier one.
void rCoverageMask::Reserve(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 >= x2 || y1 >= y2 || !(mFresh || !mValid)) return;
  mRoomX1 = x1;
  mRoomY1 = y1;
  mRoomX2 = x2;
  mRoomY2 = y2;
  mRoom = true;
}

// With keep the old entries survive; without it they are freed first, so old and new are not held
// together. Rows gained are not initialised here: the callers zero them.
bool rCoverageMask::WrittenRows(int64_t rows, bool keep) {
  if (rows <= mWrittenCapacity) return true;
  if (keep && mWritten) {
    if (!mem_realloc(mWritten, rows * int64_t(sizeof(rWritten)))) return false;
  } else {
    mem_free(mWritten);
    // Zeroed before the allocation, so that a failure leaves a capacity matching the freed array.
    mWrittenCapacity = 0;
    if (!mem_alloc(mWritten, rows * int64_t(sizeof(rWritten)))) return false;
  }
  mWrittenCapacity = rows;
  return true;
}

// Works with two rectangles: the mask (mX1 to mY2) and the storage laid out around it (mLaidX1 to
// mLaidY2), which may be larger. The mask grows to the union of the old and new boxes, ends
// exclusive. The fill value applies to a fresh mask; area added to an existing one starts
// unwritten, hence 0. If memory runs out the whole recording is released.
bool rCoverageMask::Grow(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t fill) {
  if (x1 >= x2 || y1 >= y2) return false;
  const bool fresh = mFresh || !mValid;
  const int32_t nx1 = fresh ? x1 : std::min(x1, mX1);
  const int32_t ny1 = fresh ? y1 : std::min(y1, mY1);
  const int32_t nx2 = fresh ? x2 : std::max(x2, mX2);
  const int32_t ny2 = fresh ? y2 : std::max(y2, mY2);
  if (!fresh && nx1 == mX1 && ny1 == mY1 && nx2 == mX2 && ny2 == mY2) return true;
  if (!fresh && nx1 >= mLaidX1 && ny1 >= mLaidY1 && nx2 <= mLaidX2 && ny2 <= mLaidY2) {
    // Laid out already, and nothing written around the mask.
    Place(nx1, ny1, nx2, ny2);
    return true;
  }
  // Sizes in 64 bits: a span of two int32 ends may not fit one, and AGG takes the pitch as
  // an int.
  int64_t width = int64_t(nx2) - nx1;
  int64_t height = int64_t(ny2) - ny1;
  if (width > cnHitInt32Max || height > cnHitInt32Max) return false;
  // A fresh mask's storage takes in the room reserved for it, unless that is too wide.
  int32_t lx1 = nx1, ly1 = ny1, lx2 = nx2, ly2 = ny2;
  // A first box of columns 10 to 20 with room for 0 to 100 lays out 100 columns but a mask of 10.
  // Growing later to 5 to 50 then needs no copy, provided the rows fit too.
  if (fresh && mRoom) {
    const int32_t rx1 = std::min(nx1, mRoomX1), ry1 = std::min(ny1, mRoomY1);
    const int32_t rx2 = std::max(nx2, mRoomX2), ry2 = std::max(ny2, mRoomY2);
    if (int64_t(rx2) - rx1 <= cnHitInt32Max && int64_t(ry2) - ry1 <= cnHitInt32Max) {
      lx1 = rx1, ly1 = ry1, lx2 = rx2, ly2 = ry2;
      width = int64_t(lx2) - lx1;
      height = int64_t(ly2) - ly1;
    }
  }
  mRoom = false;
  const bool was_laid_wider = mLaidX1 != mX1 || mLaidY1 != mY1 || mLaidX2 != mX2 || mLaidY2 != mY2;
  // Both factors are at most the int32 maximum, so the product fits 64 bits.
  const int64_t bytes = width * height;
  // A grown mask moves in place only from storage laid out for itself alone.
  const bool in_place = bytes <= mCapacity && (fresh || !was_laid_wider);
  uint8_t* storage = mStorage;
  if (!in_place && !mem_alloc(storage, bytes)) {
    Release();
    return false;
  }
  if (fresh) {
    if (!WrittenRows(height, false)) {
      // When the old storage is reused, both pointers are the same and Release frees it.
      if (storage != mStorage) mem_free(storage);
      Release();
      return false;
    }
    std::memset(mWritten, 0, size_t(height) * sizeof(rWritten));  // none written
    if (fill != 0) {
      // Written columns count from the left edge of the storage, not of the mask: with storage
      // from -5, a mask of 10 to 20 gives 15 to 25.
      const int32_t c1 = nx1 - lx1, c2 = nx2 - lx1;
      for (int64_t y = int64_t(ny1) - ly1; y < int64_t(ny2) - ly1; ++y) {
        std::memset(storage + y * width + c1, fill, size_t(c2 - c1));
        mWritten[y] = rWritten{c1, c2};
      }
    }
  } else if (in_place) {
    if (!WrittenRows(height, true)) {
      Release();
      return false;
    }
    // Must run before the pitch and rectangles are updated below, since it reads the old ones.
    MoveInPlace(nx1, ny1, width, height);
  } else {
    // The written columns move to their place in the new storage.
    rWritten* written = nullptr;
    if (!mem_alloc(written, height * int64_t(sizeof(rWritten)))) {
      mem_free(storage);
      Release();
      return false;
    }
    std::memset(written, 0, size_t(height) * sizeof(rWritten));
    // Shift from old to new storage columns: with the left edge going from 10 to 4, dx is 6 and
    // columns 0 to 5 become 6 to 11.
    const int32_t dx = mLaidX1 - lx1;
    for (int64_t y = int64_t(mY1) - mLaidY1; y < int64_t(mY2) - mLaidY1; ++y) {
      const rWritten w = mWritten[y];
      if (w.x1 >= w.x2) continue;
      const int64_t to = y + mLaidY1 - ly1;
      std::memcpy(storage + to * width + (w.x1 + dx), mStorage + y * mPitch + w.x1, size_t(w.x2 - w.x1));
      written[to] = rWritten{w.x1 + dx, w.x2 + dx};
    }
    mem_free(mWritten);
    mWritten = written;
    mWrittenCapacity = height;
  }
  if (!in_place) {
    // The old storage can go now that its rows have been copied.
    mem_free(mStorage);
    mStorage = storage;
    mCapacity = bytes;
  }
  mPitch = int32_t(width);
  mLaidX1 = lx1;
  mLaidY1 = ly1;
  mLaidX2 = lx2;
  mLaidY2 = ly2;
  mFresh = false;
  mValid = true;
  // Comes last because it computes the offset from the new pitch and layout.
  Place(nx1, ny1, nx2, ny2);
  return true;
}

void rCoverageMask::Place(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Index of the mask's first pixel in the storage: at pitch 100, a mask starting 2 rows down and
  // 10 columns in gives 210.
  mOffset = (int64_t(y1) - mLaidY1) * mPitch + (int64_t(x1) - mLaidX1);
  mX1 = x1;
  mY1 = y1;
  mX2 = x2;
  mY2 = y2;
  // Rows written in full for the old rectangle may fall short of the new one.
  mWhole = false;
  if (mWholeAlways) WriteWhole();
}

// Needs storage laid out for the old mask alone, large enough for the new size, and a written
// array already grown to height rows.
void rCoverageMask::MoveInPlace(int32_t nx1, int32_t ny1, int64_t width, int64_t height) {
  const int64_t old_height = int64_t(mY2) - mY1;
  const int64_t dx = int64_t(mX1) - nx1, dy = int64_t(mY1) - ny1;
  // Every row lands at or after where it was (the pitch and both offsets only grow), so
  // moved from the last up, none overwrites a row still to move; nor does an entry of the
  // written columns.
  for (int64_t y = old_height - 1; y >= 0; --y) {
    const rWritten w = mWritten[y];
    if (w.x1 < w.x2) {
      // A row's old and new places can overlap, hence memmove.
      std::memmove(mStorage + (y + dy) * width + dx + w.x1, mStorage + y * mPitch + w.x1, size_t(w.x2 - w.x1));
      mWritten[y + dy] = rWritten{int32_t(w.x1 + dx), int32_t(w.x2 + dx)};
    } else {
      mWritten[y + dy] = rWritten{0, 0};
    }
  }
  // Marks the added rows above and below as unwritten, after the loop has read the old entries.
  // With height 5, 2 old rows and dy 1, entries 0, 3 and 4 are zeroed.
  std::memset(mWritten, 0, size_t(dy) * sizeof(rWritten));
  std::memset(mWritten + dy + old_height, 0, size_t(height - dy - old_height) * sizeof(rWritten));
}

// Zeroes what each row has not written yet. In a mask of columns 0 to 10 with 3 to 6 written, it
// clears 0 to 2 and 6 to 9, then marks the row as written throughout.
void rCoverageMask::WriteWhole() {
  if (!mValid || mWhole) return;
  const int32_t c1 = mX1 - mLaidX1, c2 = mX2 - mLaidX1;
  for (int64_t y = int64_t(mY1) - mLaidY1; y < int64_t(mY2) - mLaidY1; ++y) {
    uint8_t* row = mStorage + y * mPitch;
    rWritten& w = mWritten[y];
    if (w.x1 >= w.x2) {
      std::memset(row + c1, 0, size_t(c2 - c1));
    } else {
      std::memset(row + c1, 0, size_t(w.x1 - c1));
      std::memset(row + w.x2, 0, size_t(c2 - w.x2));
    }
    w = rWritten{c1, c2};
  }
  mWhole = true;
}

// Code drawing through a raw pointer knows nothing of the written columns, so every mask pixel
// must be defined first. Growing, clearing or releasing the mask makes the pointer stale.
uint8_t* rCoverageMask::Pixels() {
  if (!mValid) return nullptr;
  WriteWhole();
  return mStorage + mOffset;
}

// ---- cHitTest ----

void cHitTest::Clear() {
  // Drops the recording; the tolerance, the threshold and the drag with its offset stay.
  mMask.Clear();
  mBox = rRectI{};
  mOriginX = 0;
  mOriginY = 0;
  mEmpty = true;
}

void cHitTest::SetTolerance(double tx, double ty) {
  // A negative tolerance or a NaN becomes 0.
  mTolX = tx > 0 ? tx : 0;
  mTolY = ty > 0 ? ty : 0;
  // A tolerance wider than any mask is as good as the widest.
  int64_t rounded = 0;
  mTolXi = round_to_int32(mTolX, rounded) ? int32_t(rounded) : int32_t(cnHitInt32Max);
  mTolYi = round_to_int32(mTolY, rounded) ? int32_t(rounded) : int32_t(cnHitInt32Max);
}

uint8_t cHitTest::HitAtF(double x, double y) const {
  if (!mMask.IsValid()) return 0;
  int64_t px = 0, py = 0;
  if (!round_to_int32(x, px) || !round_to_int32(y, py)) return 0;
  // The box comes first: a point outside it misses whatever the tolerance.
  if (px < mBox.x1 || px > mBox.x2 || py < mBox.y1 || py > mBox.y2) return 0;
  // From drawing to mask coordinates: x 30 with origin 5 and a mask starting at 20 is column 15.
  const int64_t cx = px + mOriginX - mMask.X1();
  const int64_t cy = py + mOriginY - mMask.Y1();
  // Done in 64 bits because the tolerance may be the int32 maximum. Column 2 with tolerance 5 in a
  // mask 10 wide searches 0 to 7.
  const int64_t col1 = std::max<int64_t>(cx - mTolXi, 0);
  const int64_t col2 = std::min<int64_t>(cx + mTolXi, int64_t(mMask.Width()) - 1);
  const int64_t row1 = std::max<int64_t>(cy - mTolYi, 0);
  const int64_t row2 = std::min<int64_t>(cy + mTolYi, int64_t(mMask.Height()) - 1);
  for (int64_t row = row1; row <= row2; ++row) {
    int32_t x1 = 0, x2 = 0;
    const uint8_t* line = mMask.Row(int32_t(row), x1, x2);
    // Restricted to the written columns, as bytes outside them are undefined.
    for (int64_t col = std::max<int64_t>(col1, x1); col <= col2 && col < x2; ++col) {
      // Returns the first pixel found in row order, which need not be the nearest or the
      // strongest.
      if (line[col] >= mThreshold) return line[col];
    }
  }
  return 0;
}

void cHitTest::MapPoint(const cTransformations* transformations, double& x, double& y) const {
  if (transformations) transformations->InverseTransform(x, y, true);
}

// The start is kept in the coordinates from before the transformations, but the hit test takes the
// point as given, since the mask was recorded after them. The start is stored on a miss too,
// without activating the drag.
uint8_t cHitTest::BeginF(const cTransformations* transformations, double x, double y) {
  double mx = x, my = y;
  MapPoint(transformations, mx, my);
  mStartX = mx;
  mStartY = my;
  mDx = 0;
  mDy = 0;
  const uint8_t hit = HitAtF(x, y);
  if (hit != 0) mActive = true;
  return hit;
}

void cHitTest::DragToF(const cTransformations* transformations, double x, double y) {
  MapPoint(transformations, x, y);
  // Measured from the start, so calls do not add up: from 10 to 15 and back to 12 leaves 2.
  mDx = x - mStartX;
  mDy = y - mStartY;
}

// Without commit the movement is dropped and the offset keeps its earlier value.
void cHitTest::End(bool commit) {
  mActive = false;
  if (commit) {
    mOffsetX += mDx;
    mOffsetY += mDy;
  }
  mDx = 0;
  mDy = 0;
}

bool cHitTest::RecordBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t fill, const rRectI& device_clip,
                         int32_t origin_x, int32_t origin_y) {
  if (x1 >= x2 || y1 >= y2) return false;
  // In drawing coordinates, which must stay int32.
  const int64_t bx1 = int64_t(x1) - origin_x, by1 = int64_t(y1) - origin_y;
  const int64_t bx2 = int64_t(x2) - origin_x, by2 = int64_t(y2) - origin_y;
  // Checking the low ends against the minimum and the high ends against the maximum covers all
  // four. Nothing has been changed yet when this refuses.
  if (std::min({bx1, by1}) < cnInt32Min || std::max({bx2, by2}) > cnHitInt32Max) return false;
  rRectI box{int32_t(by1), int32_t(bx1), int32_t(bx2), int32_t(by2)};
  if (!mEmpty) {
    box.x1 = std::min(box.x1, mBox.x1);
    box.y1 = std::min(box.y1, mBox.y1);
    box.x2 = std::max(box.x2, mBox.x2);
    box.y2 = std::max(box.y2, mBox.y2);
  }
  // The mask is cut to the device clip while the box keeps its full size: columns 5 to 300 under a
  // clip of 0 to 200 give a mask of 5 to 200. A shape wholly outside the clip makes this fail and
  // leaves the box alone.
  if (!mMask.Grow(std::max(x1, device_clip.x1), std::max(y1, device_clip.y1), std::min(x2, device_clip.x2),
                  std::min(y2, device_clip.y2), fill)) {
    return false;
  }
  mBox = box;
  // One origin serves the whole mask, that of the latest call, so the boxes of one recording need
  // the same origin.
  mOriginX = origin_x;
  mOriginY = origin_y;
  mEmpty = false;
  return true;
}

// Cuts the box as RecordBox does, so the room matches what will be recorded. It has effect between
// a Clear and the first recorded box.
void cHitTest::ReserveBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const rRectI& device_clip) {
  mMask.Reserve(std::max(x1, device_clip.x1), std::max(y1, device_clip.y1), std::min(x2, device_clip.x2),
                std::min(y2, device_clip.y2));
}

// The clip's first byte belongs to device pixel (0, 0). A clip byte of 0 erases the coverage,
// other values leave it unscaled, and mask pixels beyond the layer are not touched.
void cHitTest::ClipToLayer(const uint8_t* clip, int32_t width, int32_t height, int32_t pitch) {
  if (!clip || !mMask.IsValid()) return;
  const int32_t x1 = std::max(mMask.X1(), 0), x2 = std::min(mMask.X2(), width);
  const int32_t y1 = std::max(mMask.Y1(), 0), y2 = std::min(mMask.Y2(), height);
  // Only the written columns: the rest is 0 already.
  for (int32_t y = y1; y < y2; ++y) {
    const uint8_t* clip_row = clip + int64_t(y) * pitch;
    int32_t w1 = 0, w2 = 0;
    // Row gives the written span and a const pointer; the cast avoids Pixels, which would fill in
    // every row first.
    uint8_t* mask_row = const_cast<uint8_t*>(mMask.Row(y - mMask.Y1(), w1, w2));
    // The written columns are relative to the mask: one starting at -5 with 0 to 20 written is
    // visited from x 0 to 14.
    for (int32_t x = std::max(x1, mMask.X1() + w1); x < std::min(x2, mMask.X1() + w2); ++x) {
      if (clip_row[x] == 0) mask_row[x - mMask.X1()] = 0;
    }
  }
}
