// AGG's packed scan line (agg::scanline_p8), whose row a sweep writes through a cursor that
// keeps the scan line's state in its own locals.
//
// agg::scanline_p8 writes each cover through a byte pointer and keeps its place (the next
// cover, the current span, the last x) in members: a byte store may alias any of them, so
// after every cover the compiler reads them back from memory, and the row's next cell waits
// on those reads. A cRow holds the place in locals of the sweep (no byte store can reach
// them), the current span's length included, and writes it back once, at the row's end.
//
// The spans, covers and calls are AGG's, to the byte: the span is agg::scanline_p8's own
// type, so a renderer reads the same begin(), x, len, covers, y() and num_spans().
//
//   cPackedScanline line;
//   line.reset(min_x, max_x);
//   line.reset_spans();
//   cPackedScanline::cRow row(line);
//   row.add_cell(x, cover);           // as line.add_cell, without its reloads
//   row.add_span(x + 1, 9, 255);
//   row.Close();                      // the line holds the row; finalize(y) as AGG's
#pragma once

#include <agg_basics.h>
#include <agg_scanline_p.h>

#include <cstring>
#include <vector>

class cPackedScanline {
 public:
  using self_type = cPackedScanline;
  using cover_type = agg::int8u;
  using coord_type = agg::int16;
  using span = agg::scanline_p8::span;
  using iterator = span*;
  using const_iterator = const span*;

  cPackedScanline() = default;
  cPackedScanline(const cPackedScanline&) = delete;
  cPackedScanline& operator=(const cPackedScanline&) = delete;

  void reset(int min_x, int max_x) {
    const unsigned max_len = unsigned(max_x - min_x + 3);
    if (max_len > mSpans.size()) {
      mSpans.resize(max_len);
      mCovers.resize(max_len);
    }
    reset_spans();
  }
  void reset_spans() {
    mLastX = cnNoX;
    mCoverAt = mCovers.data();
    mSpan = mSpans.data();
    mSpan->len = 0;
  }

  // AGG's calls, each through a cursor of its own.
  void add_cell(int x, unsigned cover) {
    cRow row(*this);
    row.add_cell(x, cover);
    row.Close();
  }
  void add_cells(int x, unsigned len, const cover_type* covers) {
    cRow row(*this);
    row.add_cells(x, len, covers);
    row.Close();
  }
  void add_span(int x, unsigned len, unsigned cover) {
    cRow row(*this);
    row.add_span(x, len, cover);
    row.Close();
  }
  void finalize(int y) { mY = y; }

  int y() const { return mY; }
  unsigned num_spans() const { return unsigned(mSpan - mSpans.data()); }
  const_iterator begin() const { return mSpans.data() + 1; }

  // Writes a row on from where the line stands; the line holds what it wrote after Close
  // (and only then: no other call on the line in between).
  class cRow {
   public:
    explicit cRow(cPackedScanline& line)
        : mLine(line), mCoverAt(line.mCoverAt), mSpan(line.mSpan), mLastX(line.mLastX), mLen(mSpan->len) {}
    // A row from the start, as after reset_spans (which Close then stands for).
    struct rFresh {};
    cRow(cPackedScanline& line, rFresh)
        : mLine(line), mCoverAt(line.mCovers.data()), mSpan(line.mSpans.data()), mLastX(cnNoX), mLen(0) {}
    cRow(const cRow&) = delete;
    cRow& operator=(const cRow&) = delete;

    [[gnu::always_inline]] void add_cell(int x, unsigned cover) {
      *mCoverAt = cover_type(cover);
      if (x == mLastX + 1 && mLen > 0) {
        mLen = coord_type(mLen + 1);
      } else {
        Open(x, 1);
      }
      mLastX = x;
      ++mCoverAt;
    }
    void add_cells(int x, unsigned len, const cover_type* covers) {
      std::memcpy(mCoverAt, covers, len * sizeof(cover_type));
      if (x == mLastX + 1 && mLen > 0) {
        mLen = coord_type(mLen + coord_type(len));
      } else {
        Open(x, coord_type(len));
      }
      mCoverAt += len;
      mLastX = x + int(len) - 1;
    }
    [[gnu::always_inline]] void add_span(int x, unsigned len, unsigned cover) {
      // A run's cover is read from the row: a span of cells whose length turned negative past
      // 16 bits is taken for a run of its first cover, as AGG takes it.
      if (x == mLastX + 1 && mLen < 0 && cover == *mSpan->covers) {
        mLen = coord_type(mLen - coord_type(len));
      } else {
        *mCoverAt = cover_type(cover);
        Open(x, coord_type(-int(len)));
        ++mCoverAt;
      }
      mLastX = x + int(len) - 1;
    }
    void Close() {
      mSpan->len = mLen;
      mLine.mCoverAt = mCoverAt;
      mLine.mSpan = mSpan;
      mLine.mLastX = mLastX;
    }

   private:
    // A new span from the cover at mCoverAt; the one before takes its length.
    [[gnu::always_inline]] void Open(int x, coord_type len) {
      mSpan->len = mLen;
      ++mSpan;
      mSpan->covers = mCoverAt;
      mSpan->x = coord_type(x);
      mLen = len;
    }

    cPackedScanline& mLine;
    cover_type* mCoverAt;
    span* mSpan;
    int mLastX;
    coord_type mLen;  // the current span's (AGG's m_cur_span->len)
  };

 private:
  // AGG's last x before any: no x follows it.
  static constexpr int cnNoX = 0x7FFFFFF0;

  int mLastX = cnNoX;
  int mY = 0;
  std::vector<cover_type> mCovers;
  cover_type* mCoverAt = nullptr;
  std::vector<span> mSpans;
  span* mSpan = nullptr;
};
