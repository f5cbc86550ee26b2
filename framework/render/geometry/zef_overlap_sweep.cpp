#include "framework/render/geometry/zef_overlap_sweep.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdlib>
#include <functional>
#include <numeric>

namespace {

using tWide = __int128;

// How far apart (in subpixels) two places worked out in doubles must lie for their order to
// be taken from the doubles. For ends within 2^31 subpixels a place is within 2^-18 of a
// subpixel of the exact one (the part along the slope is at most the edge's own width).
constexpr double cnMargin = 1.0 / 4096;

// Rows and chains share a heap key: the row in the high half, so that keys sort by row.
int64_t heap_key(int64_t row, int32_t chain) { return (row << 32) | int64_t(uint32_t(chain)); }
int64_t heap_row(int64_t key) { return key >> 32; }
int32_t heap_chain(int64_t key) { return int32_t(uint32_t(key & 0xffffffff)); }

// p / q rounded up, for q > 0.
tWide ceil_divide(tWide p, tWide q) { return p >= 0 ? (p + q - 1) / q : -((-p) / q); }

// The exact order of two segments (from v[0] down to v[1]) on the middle line of subpixel row
// y, then of their slopes: -1, 0 or 1 as a lies left of, on or right of b. Out of line: most
// orders are settled by the doubles.
template <class Cursor>
[[gnu::noinline]] int compare_exactly(const Cursor& a, const Cursor& b, int64_t y) {
  // x = (2 xt dy + (2 y + 1 - 2 yt) dx) / (2 dy), compared across.
  const int64_t xa = a.v[0].x, ya = a.v[0].y, xb = b.v[0].x, yb = b.v[0].y;
  const int64_t dya = int64_t(a.v[1].y) - ya, dxa = int64_t(a.v[1].x) - xa;
  const int64_t dyb = int64_t(b.v[1].y) - yb, dxb = int64_t(b.v[1].x) - xb;
  const tWide na = tWide(2 * xa) * dya + tWide(2 * y + 1 - 2 * ya) * dxa;
  const tWide nb = tWide(2 * xb) * dyb + tWide(2 * y + 1 - 2 * yb) * dxb;
  const tWide l = na * dyb, r = nb * dya;
  if (l != r) return l < r ? -1 : 1;
  const tWide ka = tWide(dxa) * dyb, kb = tWide(dxb) * dya;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// The same, from the places in doubles where they lie apart by more than their rounding.
template <class Cursor>
[[gnu::always_inline]] inline int compare(const Cursor& a, const Cursor& b, int64_t y) {
  const double middle = double(y) + 0.5;
  const double d = (a.v[0].x + (middle - a.v[0].y) * a.slope) - (b.v[0].x + (middle - b.v[0].y) * b.slope);
  if (d < -cnMargin) return -1;
  if (d > cnMargin) return 1;
  return compare_exactly(a, b, y);
}

}  // namespace

bool cOverlapSweep::Run(const std::vector<rCellEdge>& edges, bool even_odd, std::vector<rEdgeRows>& rows) {
  rows.clear();
  mWork = 0;
  mWalked = false;
  mEvenOdd = even_odd;
  mEdges = &edges;
  mSigma = 1;
  const bool weigh = mWeigh && edges.size() > cnOverlapCheckedEdges;
  if (weigh && Crowded(edges)) return false;
  Build(edges);
  // A path of three edges or fewer is at most a triangle, which cannot overlap itself; one
  // chain alone closes no outline.
  if (mFaces <= 3 || mChains.size() < 2) return true;
  if (mQuickWalk && mChains.size() == 2 && TwoChains()) {
    mWalked = true;
    return true;
  }
  Area();
  if (weigh && Tangled()) return false;
  mRows = &rows;
  if (!SweepAll()) {
    rows.clear();
    return false;
  }
  // A chain's rows come in order down it, and every edge is one chain's: by edge, stably.
  std::stable_sort(rows.begin(), rows.end(), [](const rEdgeRows& a, const rEdgeRows& b) { return a.edge < b.edge; });
  return true;
}

void cOverlapSweep::Build(const std::vector<rCellEdge>& edges) {
  mChains.clear();
  mChains.reserve(edges.size() / 2 + 1);
  mFaces = 0;
  const auto way = [&edges](size_t k) { return edges[k].y2 > edges[k].y1 ? 1 : edges[k].y2 < edges[k].y1 ? -1 : 0; };
  // Every edge gives a vertex at most, and every chain one more: room for both at the most.
  const size_t count = edges.size();
  if (mVertexRoom < 2 * count + 1) {
    // Grown without being cleared (every place is written before it is read).
    mVertexRoom = 2 * count + 1;
    mVertices.reset(new rVertex[mVertexRoom]);
  }
  rVertex* const vertices = mVertices.get();
  rVertex* out = vertices;
  const auto close = [&] {
    rChain& c = mChains.back();
    c.last = int32_t(out - vertices) - 1;
    // A chain the path goes up along was met bottom first.
    if (c.dir < 0) std::reverse(vertices + c.first, out);
    c.top = vertices[c.first].y;
    c.bottom = out[-1].y;
  };
  // The edges outline by outline (each edge going on from the end of the one before), a closed
  // outline taken from an edge where it turns back in y, so that no chain is cut where the
  // outline happens to start (a filled ellipse is two chains, not three). Each chain's vertices
  // in the path's order: its start, then each edge's end with the edge; where the path goes on
  // along a horizontal edge, that edge's end too, without one.
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && edges[j].x1 == edges[j - 1].x2 && edges[j].y1 == edges[j - 1].y2) ++j;
    size_t start = i;
    if (edges[j - 1].x2 == edges[i].x1 && edges[j - 1].y2 == edges[i].y1) {
      int last = 0;
      for (size_t k = j; k > i && last == 0;) last = way(--k);
      for (size_t k = i; k < j; ++k) {
        const int here = way(k);
        if (here == 0) continue;
        if (here != last) {
          start = k;
          break;
        }
        last = here;
      }
    }
    int open = 0;  // the way of the chain being made
    for (size_t n = 0, k = start; n < j - i; ++n, k = k + 1 == j ? i : k + 1) {
      const rCellEdge& e = edges[k];
      if (e.y1 == e.y2) continue;
      ++mFaces;
      const int here = e.y2 > e.y1 ? 1 : -1;
      if (here != open) {
        if (open != 0) close();
        rChain c;
        c.first = int32_t(out - vertices);
        c.dir = int8_t(here);
        mChains.push_back(c);
        *out++ = {e.x1, e.y1, -1};
        open = here;
      } else if (out[-1].x != e.x1) {
        *out++ = {e.x1, e.y1, -1};
      }
      *out++ = {e.x2, e.y2, int32_t(k)};
    }
    if (open != 0) close();
    i = j;
  }
}

bool cOverlapSweep::Crowded(const std::vector<rCellEdge>& edges) {
  // What the sweep's list will cost: a chain that comes in moves and sums again the places after it,
  // half the chains on its row at a time (an eighth of a unit each). The chains as runs of
  // edges one way in y, each on the pixel rows it touches, which it holds at most there (a
  // piece under a pixel that crosses no row's middle counts too).
  int64_t top = INT64_MAX, bottom = INT64_MIN, left = INT64_MAX, right = INT64_MIN;
  double cells = 0;
  for (const rCellEdge& e : edges) {
    top = std::min<int64_t>({top, e.y1, e.y2});
    bottom = std::max<int64_t>({bottom, e.y1, e.y2});
    left = std::min<int64_t>({left, e.x1, e.x2});
    right = std::max<int64_t>({right, e.x1, e.x2});
    cells += double((std::abs(int64_t(e.x2) - e.x1) + std::abs(int64_t(e.y2) - e.y1)) >> 8) + 1;
  }
  const int64_t first = top >> 8, rows = (bottom >> 8) - first + 2;
  mCrossed.assign(size_t(rows), 0);
  mStarts.assign(size_t(rows), 0);
  int way = 0;
  int64_t from = 0, to = 0;
  const auto close = [&] {
    if (way == 0) return;
    ++mCrossed[size_t((from >> 8) - first)];
    --mCrossed[size_t(((to - 1) >> 8) - first + 1)];
    ++mStarts[size_t((from >> 8) - first)];
  };
  for (size_t i = 0; i < edges.size(); ++i) {
    const rCellEdge& e = edges[i];
    if (e.y1 == e.y2) continue;
    const int here = e.y2 > e.y1 ? 1 : -1;
    const bool on = i > 0 && edges[i - 1].x2 == e.x1 && edges[i - 1].y2 == e.y1;
    const int64_t lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    if (here == way && on) {
      from = std::min(from, lo);
      to = std::max(to, hi);
      continue;
    }
    close();
    way = here;
    from = lo;
    to = hi;
  }
  close();
  // And what the crossings may cost, where more chains than cnOverlapChainsPerPixel to a
  // pixel of the path's width share a row: chains that share a row may cross there, and in
  // such a pile of outlines at all angles a good part do (a star of 81 points dashed in
  // half-pixel dashes with a pen 39 pixels wide, thousands of slivers each across most of the
  // others: some 5,500 chains on a row of 64 pixels). Side by side, they cross nowhere.
  double cost = 0, pairs = 0;
  int64_t held = 0, most = 0;
  for (size_t r = 0; r < mCrossed.size(); ++r) {
    held += mCrossed[r];
    most = std::max(most, held);
    cost += double(mStarts[r]) * double(held) / 16;
    pairs += double(held) * double(held);
  }
  const double bound = Bound(cells, edges.size());
  if (cost > bound) return true;
  const double crowd = cnOverlapChainsPerPixel * double(((right - left) >> 8) + 1) + cnOverlapChainsBase;
  return double(most) > crowd && pairs / cnOverlapPairsPerUnit > bound;
}

bool cOverlapSweep::Tangled() {
  // The chains that cross each pixel row from its top line to its bottom line, counted by row.
  const auto top_line = [](const rChain& c) { return (int64_t(c.top) + 255) >> 8; };
  const auto bottom_line = [](const rChain& c) { return int64_t(c.bottom) >> 8; };
  int64_t first = INT64_MAX, last = INT64_MIN;
  for (const rChain& c : mChains) {
    if (bottom_line(c) <= top_line(c)) continue;
    first = std::min(first, top_line(c));
    last = std::max(last, bottom_line(c));
  }
  if (first >= last) return false;
  const size_t rows = size_t(last - first);
  mRowStart.assign(rows + 1, 0);
  for (const rChain& c : mChains) {
    for (int64_t k = top_line(c); k < bottom_line(c); ++k) ++mRowStart[size_t(k - first) + 1];
  }
  // Every pair on a row crossing there, each followed as far as it goes: if even that keeps
  // within the bound, the crossings need not be counted.
  double most = 0;
  for (size_t r = 0; r < rows; ++r) {
    const double held = mRowStart[r + 1];
    most += held * (held - 1) * cnFollowSteps;
    mRowStart[r + 1] += mRowStart[r];
  }
  if (most <= mBudget) return false;
  // Each chain's place on every line it reaches (chain by chain), and each row's chains.
  mLineAt.resize(mChains.size());
  mLineX.clear();
  mRowChains.resize(mRowStart[rows]);
  mRowFill.assign(mRowStart.begin(), mRowStart.end() - 1);
  for (size_t i = 0; i < mChains.size(); ++i) {
    const rChain& c = mChains[i];
    mLineAt[i] = uint32_t(mLineX.size());
    if (bottom_line(c) <= top_line(c)) continue;
    const rVertex* v = &mVertices[size_t(c.first)];
    for (int64_t k = top_line(c); k <= bottom_line(c); ++k) {
      const int64_t y = k << 8;
      while (v[1].y < y) ++v;
      const int64_t dy = int64_t(v[1].y) - v[0].y;
      mLineX.push_back(dy == 0 ? double(v[0].x)
                               : double(v[0].x) + double(y - v[0].y) * double(int64_t(v[1].x) - v[0].x) / double(dy));
      if (k < bottom_line(c)) mRowChains[mRowFill[size_t(k - first)]++] = int32_t(i);
    }
  }
  // Per row, the chains in their order on its top line, and the pairs its bottom line puts the
  // other way round: each crossed there, at least once. A crossing costs about the following
  // of its chains' new pairs down to their next events: their bends, at most cnFollowSteps each.
  // A merge sort counts the pairs each chain is turned round with.
  double cost = 0;
  for (size_t r = 0; r < rows; ++r) {
    mRowOrder.clear();
    for (uint32_t n = mRowStart[r]; n < mRowStart[r + 1]; ++n) {
      const int32_t i = mRowChains[n];
      const rChain& c = mChains[size_t(i)];
      const size_t line = mLineAt[size_t(i)] + size_t(first + int64_t(r) - top_line(c));
      mRowOrder.push_back({mLineX[line], mLineX[line + 1], double(std::min(c.last - c.first, cnFollowSteps)), 0});
    }
    std::sort(mRowOrder.begin(), mRowOrder.end(), [](const rPlace& a, const rPlace& b) {
      return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    if (Inversions(0, mRowOrder.size()) == 0) continue;
    for (const rPlace& p : mRowOrder) cost += p.weight * double(p.turned);
    if (cost > mBudget) return true;
  }
  return false;
}

uint64_t cOverlapSweep::Inversions(size_t from, size_t to) {
  // The pairs in [from, to) whose bottoms are the other way round, each place's own count of
  // them kept with it; left sorted by the bottoms.
  if (to - from < 2) return 0;
  const size_t middle = from + (to - from) / 2;
  uint64_t count = Inversions(from, middle) + Inversions(middle, to);
  mMergeX.clear();
  size_t i = from, j = middle;
  while (i < middle || j < to) {
    if (j < to && (i == middle || mRowOrder[j].bottom < mRowOrder[i].bottom)) {
      count += middle - i;
      mRowOrder[j].turned += uint32_t(middle - i);
      mMergeX.push_back(mRowOrder[j++]);
    } else {
      mRowOrder[i].turned += uint32_t(j - middle);
      mMergeX.push_back(mRowOrder[i++]);
    }
  }
  std::copy(mMergeX.begin(), mMergeX.end(), mRowOrder.begin() + std::ptrdiff_t(from));
  return count;
}

double cOverlapSweep::Bound(double cells, size_t edges) {
  return std::min(cnOverlapWorkPerCell * cells + cnOverlapWorkPerEdge * double(edges) + cnOverlapWorkBase,
                  cnOverlapWorkMost);
}

void cOverlapSweep::Area() {
  // Twice the path's area times -1, from the first edge's x (a whole path moved gives the same
  // sum): w's integral over the plane is -area / 2. And AGG's cells, about: a cell for every
  // pixel an edge passes.
  const std::vector<rCellEdge>& edges = *mEdges;
  double cells = 0, area = 0;
  const int64_t ox = edges[0].x1;
  for (const rCellEdge& e : edges) {
    const int64_t dx = int64_t(e.x2) - e.x1, dy = int64_t(e.y2) - e.y1;
    cells += double((std::abs(dx) + std::abs(dy)) >> 8) + 1;
    area += double(int64_t(e.x1) + e.x2 - 2 * ox) * double(dy);
  }
  mSigma = area > 0 ? -1 : 1;
  mBudget = Bound(cells, edges.size());
}

int cOverlapSweep::Correction(int w, int dir) const {
  const int left = mEvenOdd ? (w & 1) : (w != 0);
  const int right = mEvenOdd ? ((w + dir) & 1) : (w + dir != 0);
  return mSigma * (right - left) - dir;
}

void cOverlapSweep::Load(const rChain&, rCursor& at, int64_t y) const {
  const rVertex* v = at.v;
  if (v[1].y > y) return;
  do ++v;
  while (v[1].y <= y);
  at.v = v;
  at.slope = double(int64_t(v[1].x) - v[0].x) / double(int64_t(v[1].y) - v[0].y);
}

bool cOverlapSweep::Order(const rCursor& a, const rCursor& b, int32_t ca, int32_t cb, int64_t y) const {
  if (const int place = compare(a, b, y)) return place < 0;
  const int32_t ra = mChains[size_t(ca)].rank, rb = mChains[size_t(cb)].rank;
  return ra < rb || (ra == rb && ca < cb);
}

bool cOverlapSweep::Before(int32_t a, int32_t b, int64_t y) {
  rChain& ca = mChains[size_t(a)];
  rChain& cb = mChains[size_t(b)];
  Reach(ca, y);
  Reach(cb, y);
  return Order(ca.at, cb.at, a, b, y);
}

bool cOverlapSweep::Tied(int32_t a, int32_t b, int64_t y) {
  rChain& ca = mChains[size_t(a)];
  rChain& cb = mChains[size_t(b)];
  Reach(ca, y);
  Reach(cb, y);
  return compare(ca.at, cb.at, y) == 0;
}

int64_t cOverlapSweep::Flip(const rCursor& ka, const rCursor& kb, int64_t y) const {
  const rVertex* a = ka.v;
  const rVertex* b = kb.v;
  const int64_t end = std::min(a[1].y, b[1].y);
  if (end - 1 <= y) return INT64_MAX;
  const int64_t xa = a[0].x, ya = a[0].y, xb = b[0].x, yb = b[0].y;
  const int64_t dya = int64_t(a[1].y) - ya, dxa = int64_t(a[1].x) - xa;
  const int64_t dyb = int64_t(b[1].y) - yb, dxb = int64_t(b[1].x) - xb;
  // a gains on b only where its slope is the greater.
  const tWide q = tWide(dxa) * dyb - tWide(dxb) * dya;
  if (q <= 0) return INT64_MAX;
  // The places meet on the line 2 r / q = 2 row + 1; b comes first from the first row whose
  // middle lies there or below (on it, by its lesser slope).
  const tWide r = tWide(dya) * (tWide(xb) * dyb - tWide(yb) * dxb) - tWide(dyb) * (tWide(xa) * dya - tWide(ya) * dxa);
  tWide t = ceil_divide(2 * r, q);
  if ((t & 1) == 0) ++t;
  int64_t row = int64_t((t - 1) / 2);
  if (row <= y) row = y + 1;
  return row < end ? row : INT64_MAX;
}

void cOverlapSweep::Follow(int32_t a, int32_t b, int64_t y, bool check) {
  const rChain& ca = mChains[size_t(a)];
  const rChain& cb = mChains[size_t(b)];
  rCursor ka = ca.at, kb = cb.at;
  const int64_t stop = std::min(ca.bottom, cb.bottom);
  const auto event = [&](int64_t row, eEvent kind) {
    mEvents.push_back({heap_key(row, a), b, kind});
    std::push_heap(mEvents.begin(), mEvents.end(), [](const rEvent& l, const rEvent& r) { return l.key > r.key; });
  };
  // Between two rows where either bends both are straight: in order on the first and the last
  // of the rows between, in order on every one. A chain may come between them on the way
  // (their next event is then left behind): they are followed for cnFollowSteps stretches at a
  // time, so that what is followed in vain stays short.
  for (int64_t row = y, steps = cnFollowSteps;; --steps) {
    const int64_t end = std::min<int64_t>({ka.v[1].y, kb.v[1].y, stop});
    mWork += 1;
    if (check) {
      const int place = compare(ka, kb, row);
      if (place == 0 && row > y) event(row, TIE);
      if (!Order(ka, kb, a, b, row)) {
        event(row, FLIP);
        return;
      }
      if (place == 0 && row > y) return;
    }
    if (end - 1 > row && !Order(ka, kb, a, b, end - 1)) {
      event(Flip(ka, kb, row), FLIP);
      return;
    }
    if (end == stop) return;
    if (steps == 0) {
      event(end, FOLLOW);
      return;
    }
    Load(ca, ka, end);
    Load(cb, kb, end);
    row = end;
    check = true;
  }
}

bool cOverlapSweep::TwoChains() {
  rChain& p = mChains[0];
  rChain& q = mChains[1];
  if (p.top != q.top || p.bottom != q.bottom || p.dir + q.dir != 0) return false;
  p.rank = q.rank = 0;
  for (rChain* c : {&p, &q}) {
    const rVertex* v = &mVertices[size_t(c->first)];
    c->at = {v, double(int64_t(v[1].x) - v[0].x) / double(int64_t(v[1].y) - v[0].y)};
  }
  int64_t y = p.top;
  const int32_t left = Order(p.at, q.at, 0, 1, y) ? 0 : 1, right = 1 - left;
  const rChain& l = mChains[size_t(left)];
  const rChain& r = mChains[size_t(right)];
  // The region between them is the sign's while they keep apart.
  mSigma = l.dir;
  rCursor kl = l.at, kr = r.at;
  for (;;) {
    // Between two rows where either bends both are straight: apart on the first and the last
    // of the rows between, apart between.
    const int64_t end = std::min(kl.v[1].y, kr.v[1].y);
    mWork += 1;
    if (!Order(kl, kr, left, right, y) || !Order(kl, kr, left, right, end - 1)) return false;
    if (end == p.bottom) return true;
    Load(l, kl, end);
    Load(r, kr, end);
    y = end;
  }
}

bool cOverlapSweep::SweepAll() {
  mTops.resize(mChains.size());
  std::iota(mTops.begin(), mTops.end(), 0);
  std::sort(mTops.begin(), mTops.end(), [this](int32_t a, int32_t b) {
    const int32_t ta = mChains[size_t(a)].top, tb = mChains[size_t(b)].top;
    return ta < tb || (ta == tb && a < b);
  });
  for (rChain& c : mChains) {
    c.pos = -1;
    c.w = 0;
    c.corr = 0;
    c.stamp = c.resume = c.settled = 0;
    c.heldEnd = INT32_MIN;
    c.rank = 0;
  }
  mList.clear();
  mEnds.clear();
  mEvents.clear();
  mStamp = 0;
  mRank = 0;
  mWork += double(mChains.size());
  const auto later = [](const rEvent& a, const rEvent& b) { return a.key > b.key; };
  size_t next = 0;
  for (;;) {
    int64_t y = INT64_MAX;
    if (next < mTops.size()) y = mChains[size_t(mTops[next])].top;
    if (!mEnds.empty()) y = std::min(y, heap_row(mEnds.front()));
    if (!mEvents.empty()) y = std::min(y, heap_row(mEvents.front().key));
    if (y == INT64_MAX) break;
    ++mStamp;
    mRemoved.clear();
    mPairs.clear();
    mNoted.clear();
    // Chains that end on this row leave the list (their places kept, marked).
    while (!mEnds.empty() && heap_row(mEnds.front()) == y) {
      const int32_t at = heap_chain(mEnds.front());
      std::pop_heap(mEnds.begin(), mEnds.end(), std::greater<>());
      mEnds.pop_back();
      rChain& c = mChains[size_t(at)];
      c.pos = -2 - c.pos;
      mRemoved.push_back(at);
      mWork += 1;
    }
    // Neighbours (as they were followed) that change places by this row, come to lie on each
    // other there, or are followed on from there.
    mFollowed.clear();
    while (!mEvents.empty() && heap_row(mEvents.front().key) <= y) {
      const rEvent k = mEvents.front();
      std::pop_heap(mEvents.begin(), mEvents.end(), later);
      mEvents.pop_back();
      const int32_t a = heap_chain(k.key);
      const int32_t at = mChains[size_t(a)].pos;
      mWork += 1;
      if (at < 0 || size_t(at) + 1 >= mList.size() || mList[size_t(at) + 1] != k.right) continue;
      if (k.kind == FLIP) {
        mPairs.push_back(a);
      } else {
        if (k.kind == FOLLOW) mChains[size_t(a)].resume = mStamp;
        mFollowed.push_back(a);
      }
    }
    if (!mRemoved.empty()) Remove(y);
    Swap(y);
    for (const int32_t a : mFollowed) {
      if (mChains[size_t(a)].pos >= 0) Note(mChains[size_t(a)].pos);
    }
    const size_t from = next;
    while (next < mTops.size() && mChains[size_t(mTops[next])].top == y) ++next;
    if (next > from) Insert(y, from, next);
    Settle(y);
    if (mWork > mBudget) return false;
    Predict(y);
    if (mWork > mBudget) return false;
  }
  return true;
}

void cOverlapSweep::Remove(int64_t y) {
  // Each leaving chain's last rows, then the list closed up, the winding numbers summed again
  // from the first place that changed (what came before it keeps them).
  size_t first = mList.size();
  for (const int32_t at : mRemoved) {
    rChain& c = mChains[size_t(at)];
    Give(c);
    if (c.corr != 0) Emit(c, c.pieceY, y, c.corr, c.pieceVertex);
    first = std::min(first, size_t(-2 - c.pos));
  }
  int32_t w = 0;
  if (first > 0) {
    const rChain& before = mChains[size_t(mList[first - 1])];
    w = before.w + before.dir;
  }
  size_t kept = first;
  bool gap = false;
  for (size_t i = first; i < mList.size(); ++i) {
    const int32_t at = mList[i];
    rChain& c = mChains[size_t(at)];
    if (c.pos < 0) {
      c.pos = -1;
      gap = true;
      continue;
    }
    // Chains that now meet are compared on this row.
    if (gap && kept > 0) mPairs.push_back(mList[kept - 1]);
    gap = false;
    SetW(c, w, y);
    w += c.dir;
    c.pos = int32_t(kept);
    mList[kept++] = at;
  }
  mWork += double(mList.size() - first) / 8;
  mList.resize(kept);
}

void cOverlapSweep::Swap(int64_t y) {
  // The pairs as the places of their left chains.
  for (int32_t& p : mPairs) p = mChains[size_t(p)].pos;
  // An insertion sort of the places around them: every pair that comes to meet is compared,
  // so the list is in order on the row when no pair is left.
  while (!mPairs.empty()) {
    const int32_t i = mPairs.back();
    mPairs.pop_back();
    if (i < 0 || size_t(i) + 1 >= mList.size()) continue;
    const int32_t a = mList[size_t(i)], b = mList[size_t(i) + 1];
    mWork += 1;
    if (Before(b, a, y)) {
      mList[size_t(i)] = b;
      mList[size_t(i) + 1] = a;
      rChain& ca = mChains[size_t(a)];
      rChain& cb = mChains[size_t(b)];
      cb.pos = i;
      ca.pos = i + 1;
      const int32_t w = ca.w;
      SetW(cb, w, y);
      SetW(ca, w + cb.dir, y);
      mPairs.push_back(i - 1);
      mPairs.push_back(i + 1);
    }
    Note(i);
    if (mWork > mBudget) return;
  }
}

void cOverlapSweep::Insert(int64_t y, size_t from, size_t to) {
  // The new chains in their order on the row, each placed by a search of the list (in order
  // on the row), the list rebuilt from the first place on with the winding numbers summed.
  // A new chain comes after a chain it lies on (Settle orders such chains).
  for (size_t k = from; k < to; ++k) {
    rChain& c = mChains[size_t(mTops[k])];
    c.rank = mRank + int32_t(k - from);
    const rVertex* v = &mVertices[size_t(c.first)];
    c.at = {v, double(int64_t(v[1].x) - v[0].x) / double(int64_t(v[1].y) - v[0].y)};
  }
  mRank += int32_t(to - from);
  std::sort(mTops.begin() + std::ptrdiff_t(from), mTops.begin() + std::ptrdiff_t(to),
            [this, y](int32_t a, int32_t b) { return Before(a, b, y); });
  const auto place = [this, y](int32_t c) {
    return size_t(std::partition_point(mList.begin(), mList.end(), [this, c, y](int32_t at) { return Before(at, c, y); }) -
                  mList.begin());
  };
  const size_t start = place(mTops[from]);
  mMerged.clear();
  int32_t w = 0;
  if (start > 0) {
    const rChain& before = mChains[size_t(mList[start - 1])];
    w = before.w + before.dir;
  }
  size_t i = start;
  for (size_t k = from; k < to; ++k) {
    const int32_t at = mTops[k];
    const size_t where = k == from ? start : std::max(i, place(at));
    for (; i < where; ++i) {
      rChain& c = mChains[size_t(mList[i])];
      SetW(c, w, y);
      w += c.dir;
      mMerged.push_back(mList[i]);
    }
    rChain& c = mChains[size_t(at)];
    c.w = w;
    c.corr = int8_t(Correction(w, c.dir));
    c.pieceY = int32_t(y);
    c.pieceVertex = c.first;
    w += c.dir;
    mMerged.push_back(at);
    mEnds.push_back(heap_key(c.bottom, at));
    std::push_heap(mEnds.begin(), mEnds.end(), std::greater<>());
    mWork += 1;
  }
  for (; i < mList.size(); ++i) {
    rChain& c = mChains[size_t(mList[i])];
    SetW(c, w, y);
    w += c.dir;
    mMerged.push_back(mList[i]);
  }
  mWork += double(mMerged.size()) / 8;
  mList.resize(start);
  mList.insert(mList.end(), mMerged.begin(), mMerged.end());
  for (size_t k = start; k < mList.size(); ++k) mChains[size_t(mList[k])].pos = int32_t(k);
  // Every new chain's two pairs are followed.
  for (size_t k = from; k < to; ++k) {
    const int32_t at = mChains[size_t(mTops[k])].pos;
    Note(at - 1);
    Note(at);
  }
}

void cOverlapSweep::Settle(int64_t y) {
  // Chains that lie on each other (one place and slope) take the order that keeps the winding
  // number between them where no correction is needed, as far as their ways allow: the order
  // of such chains changes no cover (there is nothing between them).
  // A run is settled once a row (its chains marked), in a pass, each chain a unit of work: a
  // pile of thousands of copies of one side is one run, stopped at the bound.
  for (size_t n = 0; n < mNoted.size() && mWork <= mBudget; ++n) {
    const int32_t at = mChains[size_t(mNoted[n])].pos;
    if (at < 0 || size_t(at) + 1 >= mList.size() || mChains[size_t(mNoted[n])].settled == mStamp ||
        !Tied(mList[size_t(at)], mList[size_t(at) + 1], y)) {
      continue;
    }
    size_t first = size_t(at), last = size_t(at) + 1;
    while (first > 0 && Tied(mList[first - 1], mList[first], y)) --first;
    while (last + 1 < mList.size() && Tied(mList[last], mList[last + 1], y)) ++last;
    mWork += double(last - first + 1);
    // Whether a chain needs no correction depends on w and its way alone: each place takes the
    // first chain left (in the run's order) of a way that fits, else the first chain left. The
    // chains of each way are queues in that order, so the run is settled in a pass.
    mRun.assign(mList.begin() + std::ptrdiff_t(first), mList.begin() + std::ptrdiff_t(last) + 1);
    size_t heads[2] = {0, 0};  // the next chain going up, and going down, in mRun
    const auto next = [this](size_t from, int way) {
      while (from < mRun.size() && (mChains[size_t(mRun[from])].dir > 0) != (way > 0)) ++from;
      return from;
    };
    heads[0] = next(0, -1);
    heads[1] = next(0, 1);
    int32_t w = mChains[size_t(mList[first])].w;
    bool moved = false;
    for (size_t i = first; i <= last; ++i) {
      const bool fits[2] = {heads[0] < mRun.size() && Correction(w, -1) == 0,
                            heads[1] < mRun.size() && Correction(w, 1) == 0};
      const size_t least = std::min(heads[0], heads[1]);
      size_t way = heads[0] == least ? 0 : 1;
      if (fits[0] && fits[1]) {
        way = heads[0] < heads[1] ? 0 : 1;
      } else if (fits[0] || fits[1]) {
        way = fits[0] ? 0 : 1;
      }
      moved |= heads[way] != least;
      const int32_t at = mRun[heads[way]];
      heads[way] = next(heads[way] + 1, way == 0 ? -1 : 1);
      mList[i] = at;
      rChain& c = mChains[size_t(at)];
      c.pos = int32_t(i);
      c.settled = mStamp;
      c.rank = mRank++;
      SetW(c, w, y);
      w += c.dir;
      mWork += 1;
    }
    if (mWork > mBudget) return;
    // The run's pairs are followed from here in their new order (chains that lie on each other
    // now may part further down), and so are its neighbours'.
    if (moved) {
      for (size_t i = first; i <= last + 1; ++i) Note(int32_t(i) - 1);
    }
  }
}

void cOverlapSweep::Note(int32_t left) {
  if (left < 0 || size_t(left) + 1 >= mList.size()) return;
  rChain& c = mChains[size_t(mList[size_t(left)])];
  if (c.stamp == mStamp) return;
  c.stamp = mStamp;
  mNoted.push_back(mList[size_t(left)]);
}

void cOverlapSweep::Predict(int64_t y) {
  for (const int32_t a : mNoted) {
    const int32_t at = mChains[size_t(a)].pos;
    if (at < 0 || size_t(at) + 1 >= mList.size()) continue;
    const int32_t b = mList[size_t(at) + 1];
    Reach(mChains[size_t(a)], y);
    Reach(mChains[size_t(b)], y);
    // A pair followed on from here was left at a bend not yet compared.
    Follow(a, b, y, mChains[size_t(a)].resume == mStamp);
  }
}

void cOverlapSweep::SetW(rChain& c, int32_t w, int64_t y) {
  if (c.w == w) return;
  c.w = w;
  const int corr = Correction(w, c.dir);
  if (corr == c.corr) return;
  if (c.pieceY == y) {
    // The piece began on this row: a chain that crossed a bundle of chains on it may come back
    // to the correction it had before, which then goes on (a cut where nothing changes would
    // leave its rounding in the pixel).
    if (c.heldEnd == y && corr == c.heldCorr) {
      c.corr = c.heldCorr;
      c.pieceY = c.heldY;
      c.pieceVertex = c.heldVertex;
      c.heldEnd = INT32_MIN;
      return;
    }
    c.corr = int8_t(corr);
    return;
  }
  // The piece ends here: held until the row is done, given when the next one ends.
  Give(c);
  c.heldY = c.pieceY;
  c.heldEnd = int32_t(y);
  c.heldCorr = c.corr;
  c.heldVertex = c.pieceVertex;
  Reach(c, y);
  c.corr = int8_t(corr);
  c.pieceY = int32_t(y);
  c.pieceVertex = int32_t(c.at.v - mVertices.get());
}

void cOverlapSweep::Give(rChain& c) {
  if (c.heldEnd != INT32_MIN && c.heldCorr != 0) Emit(c, c.heldY, c.heldEnd, c.heldCorr, c.heldVertex);
  c.heldEnd = INT32_MIN;
}

void cOverlapSweep::Emit(const rChain& c, int64_t from, int64_t to, int corr, int32_t vertex) {
  // The step F takes is dir + corr, the edge's own cells times (dir + corr) * dir.
  const int32_t mul = int32_t((c.dir + corr) * c.dir);
  for (int32_t i = vertex; i < c.last; ++i) {
    const rVertex* v = &mVertices[size_t(i)];
    if (v[0].y >= to) break;
    // A segment's edge is kept with its end in the path's order.
    const int32_t edge = c.dir > 0 ? v[1].edge : v[0].edge;
    const int64_t top = std::max<int64_t>(v[0].y, from), bottom = std::min<int64_t>(v[1].y, to);
    if (edge < 0 || top >= bottom) continue;
    mRows->push_back({edge, int32_t(top), int32_t(bottom), mul});
    mWork += 1;
  }
}

void cOverlapSweep::Pieces(const std::vector<rCellEdge>& edges, const std::vector<rEdgeRows>& rows,
                           std::vector<rCellEdge>& pieces, std::vector<int32_t>& dropped) {
  pieces.clear();
  dropped.clear();
  // x on row y of an edge, rounded to a subpixel from its first end.
  const auto at = [](const rCellEdge& e, int64_t y) {
    if (y == e.y1) return e.x1;
    if (y == e.y2) return e.x2;
    const int64_t dy = int64_t(e.y2) - e.y1, dx = int64_t(e.x2) - e.x1;
    const tWide p = tWide(y - e.y1) * dx * 2 + dy, q = tWide(dy) * 2;  // the nearest, halves up
    tWide n = p / q;
    if ((p % q != 0) && ((p < 0) != (q < 0))) --n;
    return int(int64_t(e.x1) + int64_t(n));
  };
  // Rows [from, to) of the edge, its cells times mul: a piece its own way, turned, or none.
  const auto give = [&](const rCellEdge& e, int64_t from, int64_t to, int mul) {
    if (mul == 0 || from >= to) return;
    const int xt = at(e, from), xb = at(e, to);
    const bool down = (e.y2 > e.y1) == (mul > 0);
    pieces.push_back(down ? rCellEdge{xt, int(from), xb, int(to)} : rCellEdge{xb, int(to), xt, int(from)});
  };
  for (size_t i = 0; i < rows.size();) {
    const int32_t edge = rows[i].edge;
    const rCellEdge& e = edges[size_t(edge)];
    dropped.push_back(edge);
    int64_t y = std::min(e.y1, e.y2);
    for (; i < rows.size() && rows[i].edge == edge; ++i) {
      give(e, y, rows[i].from, 1);
      give(e, rows[i].from, rows[i].to, rows[i].mul);
      y = rows[i].to;
    }
    give(e, y, std::max(e.y1, e.y2), 1);
  }
}
