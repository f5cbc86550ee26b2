// The rows of edges whose cells must count other than once for AGG's cells of a path to give
// the cover of its fill rule's region, each pixel covered once however its outlines overlap.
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
// path as a plane sweep over y-monotone chains of edges (their vertices copied in order), kept
// in a list ordered along x with their winding numbers: a chain enters and leaves the list where
// the path turns back in y, and two neighbours change places where they cross, on a row found
// exactly from their ends (integer arithmetic: no rounding decides an order). Each pair of neighbours is
// followed down both chains to their next crossing, or to where another chain may come between;
// a path of one outline that turns back in y only at its top and bottom (a filled circle) is
// followed so without the list. The work grows with the edges and the crossings of the path,
// not with its rows. Every decision is made from differences of the ends, so the same edges
// moved by whole pixels give the same rows, moved.
//
// The sweep's work grows with the crossings, which do not shrink with the drawing: a path is
// left as AGG sums it only past a bound of cnOverlapWorkPerCell units of work per AGG cell and
// cnOverlapWorkPerEdge per edge (plus cnOverlapWorkBase; cnOverlapWorkMost at the most), or
// when its list or its crossings would cost more than that, weighed before the sweep begins in
// time that grows with the edges and the rows the chains cross: the list from the chains on
// each pixel row; the crossings from the pairs of chains each pixel row's bottom line puts the
// other way round from its top line (each crossed there), each weighted by the bends of its two
// chains that following them walks, and, where rows are crowded beyond cnOverlapChainsPerPixel,
// from the pairs on each row. That takes piles of thousands of outlines crossing on a few rows,
// which no drawing a user makes comes near: a freehand scribble of 4,000 points, some twelve
// strokes deep, takes at most three fifths of the bound at its size and zoomed out to a half
// and an eighth, and its crossings are weighed at a seventh of it; a star of 81 points in
// half-pixel dashes of a pen 39 pixels wide (round caps: thousands of discs of a dozen bends
// each) at two and a half times.
//
//   cOverlapSweep sweep;                                  // kept, for its memory
//   std::vector<rEdgeRows> rows;
//   if (!sweep.Run(edges, even_odd, rows)) ...           // past the bound: none
//   // sum each edge's cells, the rows given times their multiplier
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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

// The sweep's bound: this many units of work (an edge passed in following two neighbours,
// an event, two neighbours compared or swapped, rows given a multiplier, eight places of the
// list moved) per AGG cell and per edge, plus the base. The part per edge keeps a drawing
// shrunk (a view zoomed out: fewer cells, the same crossings) under it.
inline constexpr double cnOverlapWorkPerCell = 32;
inline constexpr double cnOverlapWorkPerEdge = 256;
inline constexpr double cnOverlapWorkBase = 1 << 16;
// And never more than this, whatever the path's size: some 0.2 s of the sweep, two and a half
// times the heaviest drawing the tests cover once (a freehand scribble of 4,000 points, twelve
// strokes deep, zoomed out to a half: 3.4 million units). Past it, piles of tens of thousands of
// dashes crossing each other on a few rows took seconds within the bound per edge.
inline constexpr double cnOverlapWorkMost = 1 << 23;
// Paths of more edges than this have the cost of the sweep weighed before it begins: its
// list's, its crossings' (counted), and, where more chains than so many to a pixel of the
// path's width (plus the base) share a row, the pairs of chains on each pixel row, so many to
// a unit.
inline constexpr size_t cnOverlapCheckedEdges = 256;
inline constexpr double cnOverlapChainsPerPixel = 32;
inline constexpr double cnOverlapChainsBase = 256;
inline constexpr double cnOverlapPairsPerUnit = 16;
// How many stretches between bends a pair of neighbours is followed at a time.
inline constexpr int cnFollowSteps = 32;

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
  // Off, no path is weighed before the sweep: a reference for the sweep's own bound.
  void weigh(bool on) { mWeigh = on; }

 private:
  // A chain's vertex, top to bottom, and the edge down from it to the next (-1 where the chain
  // moves along a horizontal edge: the next vertex lies on the same row).
  struct rVertex {
    int32_t x, y, edge;
  };
  // A chain's segment at a row: from v[0] to v[1] (lower), and its slope dx / dy.
  struct rCursor {
    const rVertex* v = nullptr;
    double slope = 0;
  };
  // A run of edges the path takes one way in y, as its vertices from the top [first, last] in
  // mVertices.
  struct rChain {
    int32_t first = 0, last = 0;
    int32_t top = 0, bottom = 0;
    rCursor at;            // the segment at the sweep's row
    int32_t pos = -1;      // its place in the list (-1: not in it)
    int32_t w = 0;         // the winding number left of it
    int32_t pieceY = 0;    // where its correction of the moment began, and the vertex there
    int32_t pieceVertex = 0;
    // The piece before, [heldY, heldEnd) from heldVertex with heldCorr, until its row is done.
    int32_t heldY = 0, heldEnd = 0, heldVertex = 0;
    int8_t heldCorr = 0;
    uint32_t stamp = 0;    // the row whose new neighbours were last noted
    uint32_t resume = 0;   // the row its pair with its right neighbour is followed on from
    uint32_t settled = 0;  // the row its run of chains lying on each other was last settled
    // The order among chains that lie on each other (one place and slope): set as they come
    // to lie so, in the order that keeps the winding number between them where no correction
    // is needed (two copies of a side, or an outline the clip box squeezed onto its side, then
    // take none).
    int32_t rank = 0;
    int8_t dir = 1;        // +1 down, -1 up
    int8_t corr = 0;       // the correction its rows take (the step of F less dir)
  };
  // Rows where two neighbours change places, where they come to lie on each other, or where
  // following them goes on.
  enum eEvent : int32_t { FLIP, TIE, FOLLOW };
  struct rEvent {
    int64_t key;  // row, then left chain
    int32_t right;
    eEvent kind;
  };

  void Build(const std::vector<rCellEdge>& edges);
  int Correction(int w, int dir) const;
  // A cursor on the chain's segment that crosses row y, from a cursor at or above it.
  void Load(const rChain& c, rCursor& at, int64_t y) const;
  void Reach(rChain& c, int64_t y) const { Load(c, c.at, y); }
  // Whether the segment at a comes before the one at b on the middle line of subpixel row y: by
  // x, then by slope (which is left just below), then by the chains' rank and place.
  bool Order(const rCursor& a, const rCursor& b, int32_t ca, int32_t cb, int64_t y) const;
  bool Before(int32_t a, int32_t b, int64_t y);
  bool Tied(int32_t a, int32_t b, int64_t y);
  // The first row after y, within both cursors' segments, where b (right of a on row y) comes
  // before a; INT64_MAX when none.
  int64_t Flip(const rCursor& a, const rCursor& b, int64_t y) const;
  // Follows the neighbours a and b (a left of b on row y, checked there when check) down to
  // their next event.
  void Follow(int32_t a, int32_t b, int64_t y, bool check);
  // Whether the sweep would cost more than the bound: piles of thousands of chains held
  // across a few rows.
  bool Crowded(const std::vector<rCellEdge>& edges);
  static double Bound(double cells, size_t edges);
  // Whether following the chains through their crossings would cost more than the bound: the
  // crossings counted row by row, each as the bends of its two chains (at most cnFollowSteps).
  bool Tangled();
  uint64_t Inversions(size_t from, size_t to);
  bool TwoChains();
  bool SweepAll();
  void Area();
  // The sweep's steps at row y.
  void Remove(int64_t y);
  void Swap(int64_t y);
  void Insert(int64_t y, size_t from, size_t to);
  void Settle(int64_t y);
  void Predict(int64_t y);
  void Note(int32_t left);
  void SetW(rChain& c, int32_t w, int64_t y);
  void Give(rChain& c);
  void Emit(const rChain& c, int64_t from, int64_t to, int corr, int32_t vertex);

  const std::vector<rCellEdge>* mEdges = nullptr;
  std::vector<rEdgeRows>* mRows = nullptr;
  bool mEvenOdd = false;
  int mSigma = 1;
  bool mQuickWalk = true, mWalked = false;
  double mWork = 0, mBudget = 0;
  size_t mFaces = 0;  // non-horizontal edges
  std::vector<rChain> mChains;
  std::unique_ptr<rVertex[]> mVertices;
  size_t mVertexRoom = 0;
  std::vector<int32_t> mTops;      // chains by their tops
  std::vector<int32_t> mList;      // the chains along the row, left to right
  std::vector<int64_t> mEnds;      // heap: chains' bottoms (row, then chain)
  std::vector<rEvent> mEvents;     // heap
  std::vector<int32_t> mRemoved;   // chains that end at the row
  std::vector<int32_t> mPairs;     // left chains of neighbours to compare at the row
  std::vector<int32_t> mNoted;     // left chains of new neighbours, to follow
  std::vector<int32_t> mFollowed;  // left chains of neighbours to follow on from the row
  std::vector<int32_t> mMerged;    // the list rebuilt where chains came in
  std::vector<int32_t> mRun;       // Settle: a run of chains lying on each other, as it was
  std::vector<int32_t> mCrossed;   // Crowded: chains on each pixel row, as steps
  std::vector<int32_t> mStarts;    // Crowded: chains that begin on each pixel row
  // Tangled: chains' places on the pixel rows' top lines, each chain's first place there,
  // each row's chains (from mRowStart), and a row's chains with the pairs each is turned round with.
  struct rPlace {
    double top, bottom, weight;
    uint32_t turned;
  };
  std::vector<double> mLineX;
  std::vector<uint32_t> mLineAt, mRowStart, mRowFill;
  std::vector<int32_t> mRowChains;
  std::vector<rPlace> mRowOrder, mMergeX;
  bool mWeigh = true;
  uint32_t mStamp = 0;
  int32_t mRank = 0;
};
