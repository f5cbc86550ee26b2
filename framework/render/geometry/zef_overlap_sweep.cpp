#include "framework/render/geometry/zef_overlap_sweep.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <functional>
#include <numeric>

namespace {

using tWide = __int128;

// How far apart (in subpixels) two places worked out in doubles must lie for their order to
// be taken from the doubles. For ends within 2^31 subpixels a place is within 2^-18 of a
// subpixel of the exact one (the part along the slope is at most the segment's own width).
constexpr double cnMargin = 1.0 / 4096;

// Rows and chains share a heap key: the row in the high half, so that keys sort by row.
int64_t heap_key(int64_t row, int32_t chain) { return (row << 32) | int64_t(uint32_t(chain)); }
int64_t key_row(int64_t key) { return key >> 32; }
int32_t key_chain(int64_t key) { return int32_t(uint32_t(key & 0xffffffff)); }

// p / q rounded up, for q > 0.
tWide ceil_divide(tWide p, tWide q) { return p >= 0 ? (p + q - 1) / q : -((-p) / q); }

}  // namespace

bool cOverlapSweep::Run(const std::vector<rCellEdge>& edges, bool even_odd, std::vector<rEdgeRows>& rows) {
  rows.clear();
  mWork = 0;
  mWalked = false;
  mEvenOdd = even_odd;
  Build(edges);
  // A path of three edges or fewer is at most a triangle, which cannot overlap itself; one
  // chain alone closes no outline.
  if (mFaces <= 3 || mChains.size() < 2) return true;
  if (mQuickWalk && mChains.size() == 2 && TwoChains()) {
    mWalked = true;
    return true;
  }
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
  mSegs.clear();
  mChains.clear();
  mFaces = 0;
  double cells = 0;
  // Twice the path's area times -1, in subpixels (from the first edge's x: a whole path moved
  // gives the same sum): w's integral over the plane is -area / 2.
  tWide area = 0;
  const int64_t ox = edges.empty() ? 0 : edges[0].x1;
  auto close = [this] {
    if (mChains.empty()) return;
    rChain& c = mChains.back();
    // A chain the path goes up along was met bottom first.
    if (c.dir < 0) std::reverse(mSegs.begin() + c.first, mSegs.begin() + c.first + c.count);
    c.top = mSegs[size_t(c.first)].yt;
    c.bottom = mSegs[size_t(c.first + c.count - 1)].yb;
  };
  auto add = [&](size_t index) {
    const rCellEdge& e = edges[index];
    const int64_t dy = int64_t(e.y2) - e.y1;
    // A horizontal edge adds nothing to the cells (nor does the sweep need it).
    if (dy == 0) return;
    ++mFaces;
    const int8_t dir = dy > 0 ? 1 : -1;
    const int32_t at = int32_t(index);
    rSeg s = dy > 0 ? rSeg{e.x1, e.y1, e.x2, e.y2, 0, at} : rSeg{e.x2, e.y2, e.x1, e.y1, 0, at};
    s.slope = double(int64_t(s.xb) - s.xt) / double(int64_t(s.yb) - s.yt);
    bool goes_on = false;
    if (!mChains.empty() && mChains.back().count > 0 && mChains.back().first >= mOutlineChains) {
      const rChain& c = mChains.back();
      const rSeg& last = mSegs.back();
      goes_on = c.dir == dir && (dir > 0 ? last.yb == s.yt : last.yt == s.yb);
    }
    if (!goes_on) {
      close();
      rChain c{};
      c.first = int32_t(mSegs.size());
      c.count = 0;
      c.dir = dir;
      mChains.push_back(c);
    }
    mSegs.push_back(s);
    ++mChains.back().count;
  };
  for (const rCellEdge& e : edges) {
    const int64_t dx = int64_t(e.x2) - e.x1, dy = int64_t(e.y2) - e.y1;
    cells += double((std::abs(dx) + std::abs(dy)) >> 8) + 1;
    area += tWide(int64_t(e.x1) + e.x2 - 2 * ox) * dy;
  }
  // The edges outline by outline (each edge going on from the end of the one before), a closed
  // outline taken from a vertex where it turns back in y, so that no chain is cut where the
  // outline happens to start (a filled ellipse is two chains, not three).
  const size_t count = edges.size();
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && edges[j].x1 == edges[j - 1].x2 && edges[j].y1 == edges[j - 1].y2) ++j;
    const bool closed = edges[j - 1].x2 == edges[i].x1 && edges[j - 1].y2 == edges[i].y1;
    size_t start = i;
    if (closed) {
      // The first edge whose way in y differs from the way of the last non-horizontal edge
      // before it (around the outline).
      int way = 0;
      for (size_t k = j; k > i && way == 0;) {
        --k;
        way = edges[k].y2 > edges[k].y1 ? 1 : edges[k].y2 < edges[k].y1 ? -1 : 0;
      }
      for (size_t k = i; k < j; ++k) {
        const int here = edges[k].y2 > edges[k].y1 ? 1 : edges[k].y2 < edges[k].y1 ? -1 : 0;
        if (here == 0) continue;
        if (here != way) {
          start = k;
          break;
        }
        way = here;
      }
    }
    mOutlineChains = int32_t(mSegs.size());
    for (size_t k = start; k < j; ++k) add(k);
    for (size_t k = i; k < start; ++k) add(k);
    i = j;
  }
  close();
  mSigma = area > 0 ? -1 : 1;
  mBudget = cnOverlapWorkPerCell * (cells + double(edges.size())) + cnOverlapWorkBase;
}

int cOverlapSweep::Correction(int w, int dir) const {
  const int left = mEvenOdd ? (w & 1) : (w != 0);
  const int right = mEvenOdd ? ((w + dir) & 1) : (w + dir != 0);
  return mSigma * (right - left) - dir;
}

namespace {

// The places of two segments on the middle line of subpixel row y: -1, 0 or 1 as a's lies left
// of, on or right of b's.
template <class Seg>
int compare_places(const Seg& sa, const Seg& sb, int64_t y) {
  const double middle = double(y) + 0.5;
  const double d = (sa.xt + (middle - sa.yt) * sa.slope) - (sb.xt + (middle - sb.yt) * sb.slope);
  if (d < -cnMargin) return -1;
  if (d > cnMargin) return 1;
  // Exactly: x = (2 xt dy + (2 y + 1 - 2 yt) dx) / (2 dy), compared across.
  const int64_t dya = int64_t(sa.yb) - sa.yt, dxa = int64_t(sa.xb) - sa.xt;
  const int64_t dyb = int64_t(sb.yb) - sb.yt, dxb = int64_t(sb.xb) - sb.xt;
  const tWide na = tWide(2 * int64_t(sa.xt)) * dya + tWide(2 * y + 1 - 2 * int64_t(sa.yt)) * dxa;
  const tWide nb = tWide(2 * int64_t(sb.xt)) * dyb + tWide(2 * y + 1 - 2 * int64_t(sb.yt)) * dxb;
  const tWide l = na * dyb, r = nb * dya;
  return l < r ? -1 : l > r ? 1 : 0;
}

// The same for their slopes.
template <class Seg>
int compare_slopes(const Seg& sa, const Seg& sb) {
  const tWide ka = tWide(int64_t(sa.xb) - sa.xt) * (int64_t(sb.yb) - sb.yt);
  const tWide kb = tWide(int64_t(sb.xb) - sb.xt) * (int64_t(sa.yb) - sa.yt);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

}  // namespace

bool cOverlapSweep::Before(int32_t a, int32_t b, int64_t y) const {
  const rChain& ca = mChains[size_t(a)];
  const rChain& cb = mChains[size_t(b)];
  const rSeg& sa = Seg(ca);
  const rSeg& sb = Seg(cb);
  assert(sa.yt <= y && y < sa.yb && sb.yt <= y && y < sb.yb);
  if (const int place = compare_places(sa, sb, y)) return place < 0;
  if (const int slope = compare_slopes(sa, sb)) return slope < 0;
  return ca.rank < cb.rank || (ca.rank == cb.rank && a < b);
}

bool cOverlapSweep::Tied(int32_t a, int32_t b, int64_t y) const {
  const rSeg& sa = Seg(mChains[size_t(a)]);
  const rSeg& sb = Seg(mChains[size_t(b)]);
  return compare_places(sa, sb, y) == 0 && compare_slopes(sa, sb) == 0;
}

int64_t cOverlapSweep::Flip(int32_t a, int32_t b, int64_t y) const {
  const rSeg& sa = Seg(mChains[size_t(a)]);
  const rSeg& sb = Seg(mChains[size_t(b)]);
  const int64_t end = std::min(sa.yb, sb.yb);
  if (end - 1 <= y) return INT64_MAX;
  const int64_t dya = int64_t(sa.yb) - sa.yt, dxa = int64_t(sa.xb) - sa.xt;
  const int64_t dyb = int64_t(sb.yb) - sb.yt, dxb = int64_t(sb.xb) - sb.xt;
  // a gains on b only where its slope is the greater.
  const tWide q = tWide(dxa) * dyb - tWide(dxb) * dya;
  if (q <= 0) return INT64_MAX;
  // Still apart on the last row both segments cross: no change of places before it.
  const double last = double(end - 1) + 0.5;
  const double d = (sa.xt + (last - sa.yt) * sa.slope) - (sb.xt + (last - sb.yt) * sb.slope);
  if (d < -cnMargin) return INT64_MAX;
  // The places meet on the line 2 r / q = 2 row + 1; b comes first from the first row whose
  // middle lies there or below (on it, by its lesser slope).
  const tWide r = tWide(dya) * (tWide(sb.xt) * dyb - tWide(sb.yt) * dxb) -
                  tWide(dyb) * (tWide(sa.xt) * dya - tWide(sa.yt) * dxa);
  tWide t = ceil_divide(2 * r, q);
  if ((t & 1) == 0) ++t;
  int64_t row = int64_t((t - 1) / 2);
  if (row <= y) row = y + 1;
  return row < end ? row : INT64_MAX;
}

bool cOverlapSweep::TwoChains() {
  rChain& p = mChains[0];
  rChain& q = mChains[1];
  if (p.top != q.top || p.bottom != q.bottom || p.dir + q.dir != 0) return false;
  p.seg = q.seg = 0;
  p.rank = q.rank = 0;
  int64_t y = p.top;
  // Two chains on each other (an outline of no area) are taken the sign's way first.
  const int32_t left = Tied(0, 1, y) ? (p.dir == mSigma ? 0 : 1) : Before(0, 1, y) ? 0 : 1, right = 1 - left;
  // The region between them must be the sign's: a twisted outline goes to the sweep.
  if (Correction(0, mChains[size_t(left)].dir) != 0) return false;
  rChain& l = mChains[size_t(left)];
  rChain& r = mChains[size_t(right)];
  for (;;) {
    // Between two rows where either bends both are straight: apart at the first and the last,
    // apart between.
    const int64_t end = std::min(Seg(l).yb, Seg(r).yb);
    mWork += 1;
    if (!Before(left, right, y) || !Before(left, right, end - 1)) return false;
    if (end == p.bottom) return true;
    if (Seg(l).yb == end) ++l.seg;
    if (Seg(r).yb == end) ++r.seg;
    y = end;
  }
}

bool cOverlapSweep::SweepAll() {
  mTops.resize(mChains.size());
  std::iota(mTops.begin(), mTops.end(), 0);
  std::sort(mTops.begin(), mTops.end(), [this](int32_t a, int32_t b) {
    return mChains[size_t(a)].top < mChains[size_t(b)].top || (mChains[size_t(a)].top == mChains[size_t(b)].top && a < b);
  });
  for (rChain& c : mChains) {
    c.seg = 0;
    c.pos = -1;
    c.w = 0;
    c.corr = 0;
    c.stamp = 0;
    c.rank = 0;
  }
  mRank = 0;
  mList.clear();
  mEnds.clear();
  mCrossings.clear();
  mStamp = 0;
  mWork += double(mChains.size());
  const auto later = [](const rCross& a, const rCross& b) { return a.key > b.key; };
  size_t next = 0;
  for (;;) {
    int64_t y = INT64_MAX;
    if (next < mTops.size()) y = mChains[size_t(mTops[next])].top;
    if (!mEnds.empty()) y = std::min(y, key_row(mEnds.front()));
    if (!mCrossings.empty()) y = std::min(y, key_row(mCrossings.front().key));
    if (y == INT64_MAX) break;
    ++mStamp;
    mTouched.clear();
    mRemoved.clear();
    mPairs.clear();
    mNoted.clear();
    // Segments that end on this row: the chain goes on in its next one, or leaves the list.
    while (!mEnds.empty() && key_row(mEnds.front()) == y) {
      const int32_t at = key_chain(mEnds.front());
      std::pop_heap(mEnds.begin(), mEnds.end(), std::greater<>());
      mEnds.pop_back();
      rChain& c = mChains[size_t(at)];
      if (c.seg + 1 < c.count) {
        ++c.seg;
        mEnds.push_back(heap_key(Seg(c).yb, at));
        std::push_heap(mEnds.begin(), mEnds.end(), std::greater<>());
        mTouched.push_back(at);
      } else {
        c.pos = c.pos >= 0 ? -2 - c.pos : c.pos;  // leaving: its place kept, marked
        mRemoved.push_back(at);
      }
      mWork += 1;
    }
    // Neighbours that change places by this row (the pair as it was predicted).
    while (!mCrossings.empty() && key_row(mCrossings.front().key) <= y) {
      const rCross k = mCrossings.front();
      std::pop_heap(mCrossings.begin(), mCrossings.end(), later);
      mCrossings.pop_back();
      const int32_t a = key_chain(k.key);
      const int32_t at = mChains[size_t(a)].pos;
      if (at >= 0 && size_t(at) + 1 < mList.size() && mList[size_t(at) + 1] == k.right) mPairs.push_back(a);
      mWork += 1;
    }
    if (!mRemoved.empty()) Remove(y);
    for (const int32_t c : mTouched) {
      mPairs.push_back(c);
      mPairs.push_back(-1 - c);
    }
    Order(y);
    const size_t from = next;
    while (next < mTops.size() && mChains[size_t(mTops[next])].top == y) ++next;
    if (next > from) Insert(y, from, next);
    Settle(y);
    Predict(y);
    if (mWork > mBudget) return false;
  }
  return true;
}

void cOverlapSweep::Remove(int64_t y) {
  // Each leaving chain's last piece, then the list closed up, the winding numbers summed again
  // from the first place that changed (what came before it keeps them).
  size_t first = mList.size();
  for (const int32_t at : mRemoved) {
    rChain& c = mChains[size_t(at)];
    if (c.corr != 0) Emit(c, c.pieceY, y, c.corr, c.pieceSeg);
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

void cOverlapSweep::Order(int64_t y) {
  // The pairs as places (a chain's own pair: it and its right neighbour; -1 - c: its left
  // neighbour and it).
  for (int32_t& p : mPairs) {
    const int32_t c = p < 0 ? -1 - p : p;
    const int32_t at = mChains[size_t(c)].pos;
    p = at < 0 ? -1 : at - (p < 0 ? 1 : 0);
  }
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
    Note(i, y);
  }
}

void cOverlapSweep::Insert(int64_t y, size_t from, size_t to) {
  // The new chains in their order on the row, each placed by a search of the list (in order
  // on the row), the list rebuilt from the first place on with the winding numbers summed.
  // Ranks after every chain in the list: among chains on each other, those already there come
  // first; the new ones' own order among themselves is settled as they are placed.
  for (size_t k = from; k < to; ++k) mChains[size_t(mTops[k])].rank = mRank + int32_t(k - from);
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
    const size_t where = k == from ? start : std::max(i, place(mTops[k]));
    for (; i < where; ++i) {
      rChain& c = mChains[size_t(mList[i])];
      SetW(c, w, y);
      w += c.dir;
      mMerged.push_back(mList[i]);
    }
    const int32_t at = mTops[k];
    rChain& c = mChains[size_t(at)];
    c.rank = mRank++;
    c.seg = 0;
    c.w = w;
    c.corr = int8_t(Correction(w, c.dir));
    c.pieceY = int32_t(y);
    c.pieceSeg = 0;
    w += c.dir;
    mMerged.push_back(at);
    mEnds.push_back(heap_key(Seg(c).yb, at));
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
  // Every new chain's two pairs are predicted.
  for (size_t k = from; k < to; ++k) {
    const int32_t at = mChains[size_t(mTops[k])].pos;
    Note(at - 1, y);
    Note(at, y);
  }
}

void cOverlapSweep::Note(int32_t left, int64_t) {
  if (left < 0 || size_t(left) + 1 >= mList.size()) return;
  rChain& c = mChains[size_t(mList[size_t(left)])];
  if (c.stamp == mStamp) return;
  c.stamp = mStamp;
  mNoted.push_back(mList[size_t(left)]);
}

void cOverlapSweep::Settle(int64_t y) {
  // Chains that lie on each other (one place and slope) take the order that keeps the winding
  // number between them where no correction is needed, as far as their ways allow: the order
  // of such chains changes no cover (there is nothing between them), and two copies of a side,
  // or an outline the clip box squeezed onto its side, then take none.
  for (size_t n = 0; n < mNoted.size(); ++n) {
    const int32_t at = mChains[size_t(mNoted[n])].pos;
    if (at < 0 || size_t(at) + 1 >= mList.size() || !Tied(mList[size_t(at)], mList[size_t(at) + 1], y)) continue;
    size_t first = size_t(at), last = size_t(at) + 1;
    while (first > 0 && Tied(mList[first - 1], mList[first], y)) --first;
    while (last + 1 < mList.size() && Tied(mList[last], mList[last + 1], y)) ++last;
    int32_t w = mChains[size_t(mList[first])].w;
    bool moved = false;
    for (size_t i = first; i <= last; ++i) {
      size_t pick = i;
      for (size_t k = i; k <= last; ++k) {
        if (Correction(w, mChains[size_t(mList[k])].dir) == 0) {
          pick = k;
          break;
        }
      }
      if (pick != i) {
        std::rotate(mList.begin() + std::ptrdiff_t(i), mList.begin() + std::ptrdiff_t(pick),
                    mList.begin() + std::ptrdiff_t(pick) + 1);
        moved = true;
      }
      rChain& c = mChains[size_t(mList[i])];
      c.pos = int32_t(i);
      c.rank = mRank++;
      SetW(c, w, y);
      w += c.dir;
      mWork += 1;
    }
    if (moved) {
      Note(int32_t(first) - 1, y);
      Note(int32_t(last), y);
    }
  }
}

void cOverlapSweep::Predict(int64_t y) {
  const auto later = [](const rCross& a, const rCross& b) { return a.key > b.key; };
  for (const int32_t a : mNoted) {
    const int32_t at = mChains[size_t(a)].pos;
    if (at < 0 || size_t(at) + 1 >= mList.size()) continue;
    const int32_t b = mList[size_t(at) + 1];
    const int64_t row = Flip(a, b, y);
    mWork += 1;
    if (row == INT64_MAX) continue;
    mCrossings.push_back({heap_key(row, a), b});
    std::push_heap(mCrossings.begin(), mCrossings.end(), later);
  }
}

void cOverlapSweep::SetW(rChain& c, int32_t w, int64_t y) {
  if (c.w == w) return;
  c.w = w;
  const int corr = Correction(w, c.dir);
  if (corr == c.corr) return;
  if (c.corr != 0) Emit(c, c.pieceY, y, c.corr, c.pieceSeg);
  c.corr = int8_t(corr);
  c.pieceY = int32_t(y);
  c.pieceSeg = c.seg;
}

void cOverlapSweep::Emit(const rChain& c, int64_t from, int64_t to, int corr, int32_t seg) {
  // The step F takes is dir + corr, the edge's own cells times (dir + corr) * dir.
  const int32_t mul = int32_t((c.dir + corr) * c.dir);
  for (int32_t i = seg; i < c.count; ++i) {
    const rSeg& s = mSegs[size_t(c.first + i)];
    if (s.yt >= to) break;
    const int64_t top = std::max<int64_t>(s.yt, from), bottom = std::min<int64_t>(s.yb, to);
    if (top >= bottom) continue;
    mRows->push_back({s.edge, int32_t(top), int32_t(bottom), mul});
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
