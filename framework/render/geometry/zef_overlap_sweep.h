// The edges that make AGG's cells of a path give the cover of its fill rule's region, each
// pixel covered once however its outlines overlap.
//
// AGG's cells sum, per pixel, the signed area under every edge: the sweep turns them into the
// integral of the winding number w over the pixel (w is, at a point, the sum of the ways of the
// edges left of it: +1 for an edge the path goes down along, -1 up). While w keeps within
// {0, s} in a pixel that is the region's cover; where outlines lie on or cross each other (a
// line drawn twice, overlapping sub-paths, a stroke's pieces at its joins) w leaves it and the
// pixel comes out darker, or lighter where +1 and -1 meet.
//
// cOverlapSweep finds, for every piece of every edge, the winding number just left of it,
// and so the step the field F(w) = sigma * T(w) takes across it (T: w != 0 under non-zero,
// w odd under even-odd; sigma the sign of the path's own area, so that a path that keeps
// within {0, sigma} needs nothing). Where that step is not the edge's own way, it gives the
// rows of the edge with the multiplier that turns the edge's cells into the step (0 where F
// takes none, -1 where it takes the other way): the cell store sums every edge's cells as AGG
// steps them, those rows times their multiplier, and the sums are the integral of F, which
// AGG's sweep turns into covers as before. (Pieces added to the edge instead would leave AGG's
// rounding of the edge and of the pieces to add up, some levels where outlines cross.) A path
// whose outlines do not overlap gets no multiplier and is swept as AGG sweeps it.
//
// The edges are the rasteriser's, in subpixels (1/256 pixel), after its clipping: every
// vertex lies on a subpixel row, so the sweep samples the order of the edges on the middle
// line of each subpixel row, y + 1/2 (an edge crossing another within a row takes its new
// place from the next row on: a triangle of 1/256 pixel's height at most). It goes down the
// path as a plane sweep: the edges as y-monotone chains, each kept in a list ordered along x
// with its winding number; a chain enters and leaves the list where the path turns back in y,
// and two neighbours change places where they cross, a row found exactly from their ends
// (integer arithmetic: no rounding decides an order). Its work grows with the edges and the
// crossings of the path, not with its rows. Every decision is made from differences of the
// ends, so the same edges moved by whole pixels give the same corrections, moved.
//
// A path whose sweep would take more than cnOverlapWorkPerCell times AGG's own cells (plus
// cnOverlapWorkBase) is left as AGG sums it: piles of thousands of outlines crossing on a few
// rows, which no drawing a user makes comes near (the densest scribbles and stars of the tests
// take about a fortieth of it).
//
//   cOverlapSweep sweep;                                  // kept, for its memory
//   std::vector<rEdgeRows> rows;
//   if (!sweep.Run(edges, even_odd, rows)) ...           // past the bound: none
//   // sum each edge's cells, the rows given times their multiplier
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An edge as the rasteriser's clipper hands it over: its ends in subpixels.
struct rCellEdge {
  int x1, y1, x2, y2;
};

// Rows [from, to) of an edge (its place in the edges), in subpixels, whose cells count mul
// times (0 or -1).
struct rEdgeRows {
  int32_t edge, from, to, mul;
};

// The sweep's bound: this many units of work (a vertex passed, two neighbours compared or
// swapped, rows given a multiplier, eight places of the list moved) per AGG cell and edge,
// plus the base.
inline constexpr double cnOverlapWorkPerCell = 16;
inline constexpr double cnOverlapWorkBase = 1 << 16;

class cOverlapSweep {
 public:
  // Gives in rows the rows of edges whose cells count other than once (in the order of the
  // edges, each edge's rows in order), so that every pixel's cover is the fill rule's
  // region's; false past the bound, rows then empty.
  bool Run(const std::vector<rCellEdge>& edges, bool even_odd, std::vector<rEdgeRows>& rows);
  // The same as edges for a rasteriser that takes only whole edges (AGG's cells): the places
  // of the edges that rows touch (in order), to be left out, and pieces of them instead, each
  // turned by its multiplier (its ends on a cut rounded to a subpixel).
  static void Pieces(const std::vector<rCellEdge>& edges, const std::vector<rEdgeRows>& rows,
                     std::vector<rCellEdge>& pieces, std::vector<int32_t>& dropped);

  // The sign of the field the last Run's rows turn the cells into (that of the path's area).
  int Sigma() const { return mSigma; }
  // The work of the last Run, and its bound.
  double Work() const { return mWork; }
  double Budget() const { return mBudget; }
  // Whether the last Run took the quick walk of a path of two chains (one outline turning
  // back in y only at its top and bottom), without the sweep.
  bool Walked() const { return mWalked; }
  // Off, every path takes the sweep: a reference for the quick walk.
  void quick_walk(bool on) { mQuickWalk = on; }

 private:
  // A segment of a chain, top to bottom (yt < yb), its slope dx / dy, and its edge.
  struct rSeg {
    int xt, yt, xb, yb;
    double slope;
    int32_t edge;
  };

  // A run of edges the path takes one way in y, without a gap in y: its segments in mSegs.
  struct rChain {
    int32_t first, count;
    int32_t top, bottom;
    int32_t seg = 0;     // the segment at the sweep's row
    int32_t pos = -1;    // its place in the list (-1: not in it)
    int32_t w = 0;       // the winding number left of it
    int32_t pieceY = 0;  // where its correction of the moment began, and the segment there
    int32_t pieceSeg = 0;
    uint32_t stamp = 0;  // the row whose new neighbours were last noted
    // The order among chains that lie on each other (one place and slope): as they came in,
    // those that came in together so that the winding number between them keeps within
    // {0, sigma} where it can (two copies of a side, or an outline the clip box squeezed onto
    // its side, need no correction then).
    int32_t rank = 0;
    int8_t dir;          // +1 down, -1 up
    int8_t corr = 0;     // the correction its pieces take (the step of F less dir)
  };
  struct rCross {
    int64_t key;  // row, then left chain
    int32_t right;
  };

  void Build(const std::vector<rCellEdge>& edges);
  int Correction(int w, int dir) const;
  const rSeg& Seg(const rChain& c) const { return mSegs[size_t(c.first + c.seg)]; }
  // Whether a comes before b along the line through the middle of subpixel row y: by x, then
  // by slope (which of them is left just below), then by rank. Tied: on each other there.
  bool Before(int32_t a, int32_t b, int64_t y) const;
  bool Tied(int32_t a, int32_t b, int64_t y) const;
  // The first row after y, within both chains' segments, where b (right of a on row y) comes
  // before a; INT64_MAX when none.
  int64_t Flip(int32_t a, int32_t b, int64_t y) const;
  bool TwoChains();
  bool SweepAll();
  // The sweep's steps at row y.
  void Remove(int64_t y);
  void Order(int64_t y);
  void Insert(int64_t y, size_t from, size_t to);
  void Settle(int64_t y);
  void Predict(int64_t y);
  void Note(int32_t left_pos, int64_t y);
  void SetW(rChain& c, int32_t w, int64_t y);
  void Emit(const rChain& c, int64_t from, int64_t to, int corr, int32_t seg);

  bool mEvenOdd = false;
  int mSigma = 1;
  bool mQuickWalk = true, mWalked = false;
  double mWork = 0, mBudget = 0;
  size_t mFaces = 0;  // non-horizontal edges
  std::vector<rSeg> mSegs;
  std::vector<rChain> mChains;
  std::vector<int32_t> mTops;        // chains by their tops
  std::vector<int32_t> mList;        // the chains along the row, left to right
  std::vector<int64_t> mEnds;        // heap: segment ends (row, then chain)
  std::vector<rCross> mCrossings;    // heap: rows where neighbours change places
  std::vector<int32_t> mTouched;     // chains whose segment changed at the row
  std::vector<int32_t> mRemoved;     // chains that end at the row
  std::vector<int32_t> mPairs;       // left places of neighbours to compare at the row
  std::vector<int32_t> mNoted;       // left chains of new neighbours, to predict
  std::vector<int32_t> mMerged;      // the list rebuilt where chains came in
  std::vector<rEdgeRows>* mRows = nullptr;
  uint32_t mStamp = 0;
  int32_t mRank = 0;
  int32_t mOutlineChains = 0;  // Build: where the outline's segments begin in mSegs
};
