// Glyph coverage kept as rows ready to blend. A glyph's outline is rasterised once; its
// spans are kept as one row of covers for each pixel row they touch, from the row's first
// covered pixel to its last, the gaps between spans held as covers of 0 (rows without a
// span and the columns beside them are not kept). Text drawn again blends the kept rows
// straight into the target: a row at once where a cover of 0 leaves a pixel as it is,
// else the row's parts above 0 one by one, which are the rasteriser's own spans, so the
// pixels are those of blending the rasteriser's spans in every format.
//
//   cGlyphRows rows;                       // from a sweep, span by span
//   rows.AddSpan(x, y, length, covers);
//   cGlyphRowBlender blender;
//   blender.SetGamma(table);               // or null: covers as they are
//   blender.Blend(rows, target, box, 12, 40, colour);   // the glyph's origin at (12, 40)
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_renderer_base.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <vector>

#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_pixel_access.h"

// Room for a cache of many small blocks that are dropped together: blocks are cut in order
// from chunks of 16 KB (a larger block gets a chunk of its own size), none is freed alone,
// and Reset (or the arena's end) gives its chunks back to a pool that the cache's arenas
// share, which hands the one given back last out first. A mask's rows, covers and map node
// were three small allocations each; and the masks of a view's zoom that changes every
// frame took fresh memory every frame (16 MB of it before the cache was dropped), whose
// lines were each missed in the cache at their first write. Masks of a dropped zoom now
// leave their chunks to the next one's while they are still in the cache.
class cGlyphRowsArena : public std::pmr::memory_resource {
public:
  // The chunks of the arenas that share it, and the free ones, kept for them.
  class cPool {
  public:
    cPool() = default;
    cPool(const cPool&) = delete;
    cPool& operator=(const cPool&) = delete;
    // The bytes of the chunks the arenas hold.
    size_t Bytes() const { return mLent; }

  private:
    friend class cGlyphRowsArena;
    std::vector<std::unique_ptr<std::byte[]>> mFree;
    size_t mLent = 0;
  };

  explicit cGlyphRowsArena(cPool& pool) : mPool(pool) {}
  ~cGlyphRowsArena() override { Reset(); }
  cGlyphRowsArena(const cGlyphRowsArena&) = delete;
  cGlyphRowsArena& operator=(const cGlyphRowsArena&) = delete;

  // The bytes handed out since the last Reset (alignment included).
  size_t Used() const { return mUsed; }
  // Every block handed out is free again, the chunks back in the pool.
  void Reset();

  static constexpr size_t cnChunkBytes = 16u << 10;

private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  struct rChunk {
    std::unique_ptr<std::byte[]> bytes;
    size_t size;
  };
  cPool& mPool;
  std::vector<rChunk> mChunks;  // blocks are cut from the last
  size_t mAt = 0;               // its first free byte
  size_t mUsed = 0;
};

class cGlyphRows {
public:
  // Rows are made in a memory resource of their owner (a container of them gives its own,
  // cGlyphRowsArena's); without one in the heap.
  using allocator_type = std::pmr::polymorphic_allocator<std::byte>;
  cGlyphRows() = default;
  explicit cGlyphRows(const allocator_type& room) : mRows(room), mCovers(room) {}

  // A span of the glyph's sweep: length covers above 0 from (x, y), relative to the glyph's
  // origin. Spans come as a rasteriser's sweep gives them: row by row from the top, left to
  // right within a row, apart from each other.
  void AddSpan(int32_t x, int32_t y, int32_t length, const uint8_t* covers);

  bool Empty() const { return mRows.empty(); }
  // Empties the rows, keeping their room (a scratch that rows are swept into before they are
  // copied at their size).
  void Clear() {
    mRows.clear();
    mCovers.clear();
    mLeft = mRight = 0;
  }
  // The memory the rows take.
  size_t Bytes() const { return mRows.size() * sizeof(rRow) + mCovers.size(); }

private:
  friend class cGlyphRowBlender;
  friend class cGlyphRowSweep;
  struct rRow {
    int32_t x, y, length;
    uint32_t cover;  // offset of the row's first cover in mCovers
  };
  std::pmr::vector<rRow> mRows;
  std::pmr::vector<uint8_t> mCovers;
  int32_t mLeft = 0, mRight = 0;  // the columns the rows span, mRight outside them
};

// A glyph's rows taken straight from the cell store's sweep (zef_cell_store.h): it stands
// where a scan line stands in cCellRasterizer::sweep_scanline, the row written through a
// cursor as cPackedScanline's is, and keeps each row as AddSpan keeps a scan line's spans,
// in room kept from glyph to glyph; Into gives them to a glyph's rows at their size. The
// spans went through AGG's scan line and a scratch of rows, both copied cover by cover.
//
//   cGlyphRowSweep sweep;
//   sweep.Clear();
//   if (rasterizer.rewind_scanlines()) {
//     sweep.Room(rasterizer.max_x() - rasterizer.min_x() + 1);
//     while (rasterizer.sweep_scanline(sweep)) {}
//   }
//   sweep.Into(mask);
class cGlyphRowSweep {
public:
  // Empties it.
  void Clear();
  // Room for rows of up to width pixels (the box's), made once before the sweep.
  void Room(int32_t width) { mWidth = width; }

  // Writes a row from its start, its place held in locals of the sweep (a cover stored
  // through a byte pointer may alias any member, which the compiler would read back after
  // each); the sweep holds the row after Close.
  class cRow {
  public:
    struct rFresh {};
    cRow(cGlyphRowSweep& sweep, rFresh) : mSweep(sweep) {}
    cRow(const cRow&) = delete;
    cRow& operator=(const cRow&) = delete;

    [[gnu::always_inline]] void add_cell(int x, unsigned cover) { *Place(x, 1) = uint8_t(cover); }
    [[gnu::always_inline]] void add_span(int x, unsigned length, unsigned cover) {
      std::memset(Place(x, int32_t(length)), int(cover), length);
    }
    void Close() {
      mSweep.mX = mX;
      mSweep.mLength = mLength;
    }

  private:
    // Where length covers from x go, the gap since the row's last span made 0.
    [[gnu::always_inline]] uint8_t* Place(int32_t x, int32_t length) {
      if (mLength == 0) {
        mX = x;
        mRow = mSweep.Widen(mRoom = mSweep.mWidth);
      }
      const int32_t at = x - mX;
      // Spans lie within the box; a rasteriser that strayed past it gets room all the same.
      if (at + length > mRoom) mRow = mSweep.Widen(mRoom = at + length);
      while (mLength < at) mRow[mLength++] = 0;
      mLength = at + length;
      return mRow + at;
    }

    cGlyphRowSweep& mSweep;
    uint8_t* mRow = nullptr;
    int32_t mRoom = 0;
    int32_t mX = 0;
    int32_t mLength = 0;
  };

  unsigned num_spans() const { return mLength != 0; }
  void finalize(int y);

  // The rows swept since Clear, as AddSpan would have made them from the same spans.
  void Into(cGlyphRows& rows) const;

private:
  // The open row's covers with room for length of them.
  uint8_t* Widen(int32_t length);

  std::vector<cGlyphRows::rRow> mRows;
  std::vector<uint8_t> mCovers;
  size_t mUsed = 0;      // the covers of the rows finalised
  int32_t mWidth = 0;    // the box's
  int32_t mX = 0;        // the open row's first pixel
  int32_t mLength = 0;   // and its covers so far (0: no span yet)
  int32_t mLeft = 0, mRight = 0;
};

// Blends kept rows into a target, with room for the rows of one glyph at a time.
class cGlyphRowBlender {
public:
  using tTarget = agg::renderer_base<cPixelAccess>;

  // Covers go through gamma (256 entries, from the rasteriser) from now on; null: as they
  // are. A cover of 0 stays 0: it stands for no span there.
  void SetGamma(const uint8_t* gamma);

  // The glyph with its origin at (x, y) on the target, in the colour, inside box (x2 and
  // y2 outside it) and the target's clip box.
  void Blend(const cGlyphRows& glyph, tTarget& target, const rRectI& box, int64_t x, int64_t y,
             const agg::rgba8& colour);

private:
  uint8_t mGamma[256] = {};
  bool mPlain = true;
  std::vector<rCoverRow> mRows;
  std::vector<uint8_t> mCovers;
};
