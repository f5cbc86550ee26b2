/*
 * Allocates glyph coverage rows from pooled chunks, builds them from rasteriser spans or a direct
 * sweep, and blends them into a target. Both builders give the same layout: rows from top to
 * bottom, each with an offset into one shared run of covers. The blender clips those rows to the
 * box and the target, passes them through the gamma if one is set, and offers them to the pixel
 * access in one call, falling back to separate spans when that call declines.
 */
#include "framework/render/text/zef_glyph_rows.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Only chunks of the standard size join the pool's free list; larger ones are freed when the list
// of chunks is cleared. Both kinds leave the lent total.
void cGlyphRowsArena::Reset() {
  for (rChunk& chunk : mChunks) {
    mPool.mLent -= chunk.size;
    if (chunk.size == cnChunkBytes) mPool.mFree.push_back(std::move(chunk.bytes));
  }
  mChunks.clear();
  mAt = 0;
  mUsed = 0;
}

void* cGlyphRowsArena::do_allocate(size_t bytes, size_t alignment) {
  const auto cut = [&](rChunk& chunk) -> void* {
    const uintptr_t base = reinterpret_cast<uintptr_t>(chunk.bytes.get());
    // The address is rounded up, not the offset, so the block is aligned wherever the chunk
    // starts. With a base of 0x1010, 5 bytes used and alignment 8, the block starts at offset 8.
    const size_t at = size_t(((base + mAt + alignment - 1) & ~uintptr_t(alignment - 1)) - base);
    if (at > chunk.size || bytes > chunk.size - at) return nullptr;
    mUsed += at + bytes - mAt;
    mAt = at + bytes;
    return chunk.bytes.get() + at;
  };
  if (!mChunks.empty()) {
    if (void* block = cut(mChunks.back())) return block;
  }
  // Adding the alignment leaves room for the worst padding, so the cut from the new chunk below
  // cannot fail. What remained of the previous chunk stays unused until Reset.
  rChunk chunk{nullptr, std::max(cnChunkBytes, bytes + alignment)};
  if (chunk.size == cnChunkBytes && !mPool.mFree.empty()) {
    chunk.bytes = std::move(mPool.mFree.back());
    mPool.mFree.pop_back();
  } else {
    chunk.bytes = std::make_unique_for_overwrite<std::byte[]>(chunk.size);
  }
  mPool.mLent += chunk.size;
  mChunks.push_back(std::move(chunk));
  mAt = 0;
  return cut(mChunks.back());
}

void cGlyphRows::AddSpan(int32_t x, int32_t y, int32_t length, const uint8_t* covers) {
  if (length <= 0) return;
  if (mRows.empty()) {
    mLeft = x;
    mRight = x + length;
  } else {
    mLeft = std::min(mLeft, x);
    mRight = std::max(mRight, x + length);
  }
  if (mRows.empty() || mRows.back().y != y) {
    // A new row starts with length 0 at x, so its first span sees no gap. Spans at 3 (length 2)
    // and 7 (length 1) then give a gap of 2 and a row length of 5.
    mRows.push_back({x, y, 0, uint32_t(mCovers.size())});
  }
  rRow& row = mRows.back();
  // The gap since the row's last span.
  const int32_t gap = x - (row.x + row.length);
  if (gap > 0) mCovers.insert(mCovers.end(), size_t(gap), uint8_t(0));
  mCovers.insert(mCovers.end(), covers, covers + length);
  row.length = x + length - row.x;
}

void cGlyphRowSweep::Clear() {
  mRows.clear();
  mUsed = 0;
  mLength = 0;
  mLeft = mRight = 0;
}

// Growing may move the covers, so callers must go on with the returned pointer; what the open row
// already holds is carried along.
uint8_t* cGlyphRowSweep::Widen(int32_t length) {
  const size_t end = mUsed + size_t(std::max(length, 1));
  if (mCovers.size() < end) mCovers.resize(std::max(end, 2 * mCovers.size()));
  return mCovers.data() + mUsed;
}

// Reads the start and length that the row's Close stored, so Close has to come first.
void cGlyphRowSweep::finalize(int y) {
  if (mRows.empty()) {
    mLeft = mX;
    mRight = mX + mLength;
  } else {
    mLeft = std::min(mLeft, mX);
    mRight = std::max(mRight, mX + mLength);
  }
  mRows.push_back({mX, y, mLength, uint32_t(mUsed)});
  mUsed += size_t(mLength);
}

void cGlyphRowSweep::Into(cGlyphRows& rows) const {
  rows.mRows.assign(mRows.begin(), mRows.end());
  // The buffer is usually longer than what was swept; only the finalised covers are copied.
  rows.mCovers.assign(mCovers.begin(), mCovers.begin() + std::ptrdiff_t(mUsed));
  rows.mLeft = mLeft;
  rows.mRight = mRight;
}

void cGlyphRowBlender::SetGamma(const uint8_t* gamma) {
  mPlain = gamma == nullptr;
  if (mPlain) return;
  std::memcpy(mGamma, gamma, sizeof mGamma);
  // Gaps between spans are held as 0 and must stay so after mapping.
  mGamma[0] = 0;
}

void cGlyphRowBlender::Blend(const cGlyphRows& glyph, tTarget& target, const rRectI& box, int64_t x, int64_t y,
                             const agg::rgba8& colour) {
  const int64_t x1 = std::max<int64_t>(box.x1, target.xmin());
  // The target's clip box includes its last column and row, while the box's x2 and y2 lie outside
  // it, hence the 1 added.
  const int64_t x2 = std::min<int64_t>(box.x2, int64_t(target.xmax()) + 1);
  const int64_t y1 = std::max<int64_t>(box.y1, target.ymin());
  const int64_t y2 = std::min<int64_t>(box.y2, int64_t(target.ymax()) + 1);
  // Room for every row and every cover at once: the rows' pointers into the covers stay
  // put, and each row's fields are stored in place (a row put together on the stack and
  // copied would be read back as a whole before its parts' stores had landed).
  if (mRows.size() < glyph.mRows.size()) mRows.resize(glyph.mRows.size());
  if (!mPlain && mCovers.size() < glyph.mCovers.size()) mCovers.resize(glyph.mCovers.size());
  size_t count = 0;
  // Most glyphs lie wholly inside: their rows go as they are kept, none cut.
  if (mPlain && !glyph.mRows.empty() && x + glyph.mLeft >= x1 && x + glyph.mRight <= x2 &&
      y + glyph.mRows.front().y >= y1 && y + glyph.mRows.back().y < y2) {
    for (const cGlyphRows::rRow& row : glyph.mRows) {
      rCoverRow& out = mRows[count++];
      out.x = int(x + row.x);
      out.y = int(y + row.y);
      out.length = unsigned(row.length);
      out.covers = glyph.mCovers.data() + row.cover;
    }
  } else {
    for (const cGlyphRows::rRow& row : glyph.mRows) {
      const int64_t at_y = y + row.y;
      if (at_y < y1 || at_y >= y2) continue;
      int64_t from = x + row.x;
      // For a row from 8 to 14 clipped to 10 to 12, skip is 2 and two covers are used, starting at
      // the row's third.
      const int64_t skip = std::max<int64_t>(0, x1 - from);
      from += skip;
      const int64_t to = std::min<int64_t>(x + row.x + row.length, x2);
      if (to <= from) continue;
      const unsigned length = unsigned(to - from);
      const size_t first = row.cover + size_t(skip);
      const uint8_t* covers = glyph.mCovers.data() + first;
      if (!mPlain) {
        uint8_t* mapped = mCovers.data() + first;
        for (unsigned i = 0; i < length; ++i) mapped[i] = mGamma[covers[i]];
        covers = mapped;
      }
      rCoverRow& out = mRows[count++];
      out.x = int(from);
      out.y = int(at_y);
      out.length = length;
      out.covers = covers;
    }
  }
  if (count == 0) return;
  cPixelAccess& pixels = target.ren();
  if (pixels.blend_solid_rows(mRows.data(), count, colour)) return;
  // The rasteriser's spans: the parts of each row whose kept covers are above 0 (through
  // the gamma one may be 0, and is blended as the span's).
  for (size_t n = 0; n < count; ++n) {
    const rCoverRow& row = mRows[n];
    // Mapped covers sit at the same offsets as the glyph's own, so the distance into one buffer
    // finds the unmapped cover in the other.
    const uint8_t* kept = mPlain ? row.covers : glyph.mCovers.data() + (row.covers - mCovers.data());
    unsigned i = 0;
    while (i < row.length) {
      while (i < row.length && kept[i] == 0) ++i;
      unsigned end = i;
      while (end < row.length && kept[end] != 0) ++end;
      if (end > i) pixels.blend_solid_hspan(row.x + int(i), row.y, end - i, colour, row.covers + i);
      i = end;
    }
  }
}
