#include "framework/render/geometry/zef_region_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int cnMeasureScale = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>::aa_scale;

// Where the edge crosses the line at yc (not finite for an edge of almost no height): one
// expression, so that every probe rounds it alike.
double crossing_at(const cRegionMeasure::rEdge& e, double yc) { return e.x0 + (yc - e.y0) * e.slope; }

}  // namespace

void cRegionMeasure::Restart() {
  mCrossings.clear();
  mNext = 0;
  mEnds = std::numeric_limits<double>::infinity();
  mSlanted = false;
  mWithin = -1;
  mQuietRun = 1;
}

void cRegionMeasure::Crossings(double yc) {
  const size_t before = mCrossings.size();
  // Upright crossings where none ends and none starts above yc: each lies where it lay (its
  // place is its x0 at any height), in the same order, and winds as it did. The sub-rows of a
  // box's border, of a dashed frame's rows, take this line; the work is counted as placing them.
  if (quickProbes && !mSlanted && mEnds > yc && (mNext == edges.size() || edges[mNext].y0 > yc)) {
    mSwapped = false;
    mWork += double(before);
    return;
  }
  double ends = std::numeric_limits<double>::infinity();
  bool slanted = false;
  auto place = [&](rCrossing& c) {
    const rEdge& e = *c.edge;
    c.x = crossing_at(e, yc);
    if (!std::isfinite(c.x)) c.x = e.x0;  // an edge of almost no height
    ends = std::min(ends, e.y1);
    slanted = slanted || e.slope != 0;
  };
  // One pass drops the edges that ended (none while every edge crossed ends below yc) and
  // places the others.
  const bool ending = !quickProbes || !(mEnds > yc);
  size_t kept = 0;
  for (size_t i = 0; i < before; ++i) {
    rCrossing c = mCrossings[i];
    if (ending && !(c.edge->y1 > yc)) continue;
    place(c);
    mCrossings[kept++] = c;
  }
  mCrossings.resize(kept);
  const size_t known = kept;
  for (; mNext < edges.size() && edges[mNext].y0 <= yc; ++mNext) {
    if (edges[mNext].y1 > yc) {
      mCrossings.push_back({0, edges[mNext].dir, &edges[mNext]});
      place(mCrossings.back());
    }
  }
  mEnds = ends;
  mSlanted = slanted;
  // The crossings are sorted stably by x: the kept ones stay in the order of the last line,
  // which changes little from one line to the next, so an insertion sort puts them back in
  // about one pass. Where edges changed places wholesale (or many start on this line in any
  // order) it would take a time of their number squared: a stable sort of all takes over,
  // with the same result. Two kept edges that change places crossed since the last line.
  auto by_x = [](const rCrossing& a, const rCrossing& b) { return a.x < b.x; };
  mSwapped = false;
  const size_t count = mCrossings.size(), most = 8 * count + 64;
  size_t moves = 0, i = 1;
  for (; i < count && moves <= most; ++i) {
    const rCrossing c = mCrossings[i];
    size_t at = i;
    for (; at > 0 && mCrossings[at - 1].x > c.x; --at) mCrossings[at] = mCrossings[at - 1];
    mCrossings[at] = c;
    moves += i - at;
    if (at != i && i < known) mSwapped = true;
  }
  if (i < count) {
    const auto first = mCrossings.begin();
    mSwapped = mSwapped || !std::is_sorted(first, first + std::ptrdiff_t(known), by_x);
    std::stable_sort(first, mCrossings.end(), by_x);
    moves += size_t(double(count) * std::log2(double(count)));
  }
  mWork += double(count + moves);
  // The same crossings in the same order (none moved, none came or went) wind as they did.
  if (!quickProbes || known != before || count != known || moves != 0) mWithin = -1;
}

bool cRegionMeasure::Within() {
  if (mWithin < 0) {
    int w = 0;
    bool positive = false, negative = false, deep = false;
    for (const rCrossing& c : mCrossings) {
      w += c.dir;
      if (w >= 2 || w <= -2) {
        deep = true;
        break;
      }
      positive = positive || w > 0;
      negative = negative || w < 0;
    }
    mWithin = !deep && !(positive && negative);
  }
  return mWithin != 0;
}

void cRegionMeasure::Moved(const cRegionMeasure& from, int dx, int dy, double width, double height) {
  edges.resize(from.edges.size());
  const double mx = dx, my = dy;
  for (size_t i = 0; i < edges.size(); ++i) {
    rEdge e = from.edges[i];
    e.x0 -= mx, e.x1 -= mx;
    e.y0 -= my, e.y1 -= my;
    edges[i] = e;
  }
  mOrdered = from.mOrdered;
  firstEdges = from.firstEdges;
  firstTurns = from.firstTurns;
  // Apart's answer, where the path's own was found, holds for the copy too: its margins are
  // of the path's reach, which the copy's coordinates (the path's less the move) stay within.
  mSpared = from.mSpared;
  mSparedEdges = from.mSparedEdges;
  mInOrder = from.mInOrder;
  cells = from.cells;
  outlines = from.outlines;
  turns = from.turns;
  wild = from.wild;
  evenOdd = from.evenOdd;
  clipping = true;
  clipX1 = clipY1 = 0;
  clipX2 = width;
  clipY2 = height;
}

bool cRegionMeasure::Measured() {
  // One outline that turns back in y only at its top and bottom (a convex shape, most
  // single shapes of curves) has one edge going down and one going up on every line: its
  // winding number stays in {0, s} unless the two sides cross, which leaves only the cells
  // of the crossing to AGG's sum. Nor can an outline of three edges or fewer overlap itself.
  if (Spared()) return false;
  mBudget = cnRegionWorkPerCell * cells + cnRegionWorkBase;
  // The sort of the edges counts too: a path of very many tiny edges (a stroke of sub-pixel
  // dashes) is left to the cells before it.
  mWork = double(edges.size()) * std::log2(double(edges.size()));
  return !(mWork > mBudget);
}

namespace {

double slope_of(const cRegionMeasure::rEdge& e) { return (e.x1 - e.x0) / (e.y1 - e.y0); }

// Where the edge's line is at y, exact at its ends (its slope worked out as slope_of).
double side_at(const cRegionMeasure::rEdge& e, double y) {
  if (y == e.y0) return e.x0;
  if (y == e.y1) return e.x1;
  return e.x0 + (y - e.y0) * e.slope;
}

// Whether two edges that meet at one point (their tops, or their bottoms) draw away from it fast
// enough that no line near (or more) from it rounds their crossings out of order.
bool meeting_apart(const cRegionMeasure::rEdge& left, const cRegionMeasure::rEdge& right, double margin,
                   double near) {
  constexpr double cnRound = std::numeric_limits<double>::epsilon() / 2;
  const double sl = left.slope, sr = right.slope, apart = std::fabs(sr - sl);
  return apart * near > margin && apart > 8 * cnRound * (std::fabs(sl) + std::fabs(sr));
}

// Whether two sides that meet on the line at end may meet there (at lo when meet_lo, at hi when
// meet_hi) and leave it apart as meeting_apart asks. Out of line, as it is rare: inline, clang
// compared end with lo and hi on every step of the walk below.
[[gnu::noinline]] bool meeting_at(double end, double lo, double hi, bool meet_lo, bool meet_hi,
                                  const cRegionMeasure::rEdge& left, const cRegionMeasure::rEdge& right, double margin,
                                  double near) {
  return ((end == lo && meet_lo) || (end == hi && meet_hi)) && meeting_apart(left, right, margin, near);
}

// The margins of the checks that leave out the probe: the crossings the measure works out are
// within a few roundings of the path's reach of their lines, and margin is far beyond that; a
// sampled line lies half a band of 1e-9 or more from every vertex, less the rounding of its
// place, which is near or more. False for an edge of almost no height (the measure takes its
// top) or a path too far out for near.
bool probe_margins(std::vector<cRegionMeasure::rEdge>& edges, double& margin, double& near) {
  constexpr double cnRound = std::numeric_limits<double>::epsilon() / 2;
  double reach = 0;
  for (cRegionMeasure::rEdge& e : edges) {
    reach = std::max({reach, std::fabs(e.x0), std::fabs(e.y0), std::fabs(e.x1), std::fabs(e.y1)});
    // Worked out as Sort works it out: a path that is measured after all has it again there.
    e.slope = slope_of(e);
    if (!std::isfinite(e.slope)) return false;
  }
  margin = std::ldexp(1 + reach, -40);
  near = 4e-10 - 4 * cnRound * reach;
  return near > 0;
}

// Whether the Count sides (each a run of edges from top to bottom, without gaps in y, their
// slopes worked out) keep in their order from lo to hi, each more than margin left of the next
// at every vertex of any of them: between vertices every side is straight, so the gaps are too.
// Sides meet_pair and the next may meet at lo (meet_lo) or hi (meet_hi), at one point: their
// edges leave it apart fast enough that no line near (or more) from it rounds their crossings
// out of order. The side count is the template's, and its loops are unrolled for GCC too, so
// that the walk's places stay in registers. The gaps at the top of a step are the gaps at the
// bottom of the step before, checked there, unless a side went on to an edge that starts
// elsewhere (a horizontal edge left out between).
template <size_t Count>
bool sides_apart(const std::vector<const cRegionMeasure::rEdge*>* const (&sides)[Count], double lo, double hi,
                 size_t meet_pair, bool meet_lo, bool meet_hi, double margin, double near) {
  using tEdge = cRegionMeasure::rEdge;
  const tEdge* const* at[Count];    // each side's edge
  const tEdge* const* last[Count];  // and its last
  double from[Count], to[Count];    // each side's place at the step's top and bottom
#pragma GCC unroll 4
  for (size_t c = 0; c < Count; ++c) {
    at[c] = sides[c]->data();
    last[c] = at[c] + (sides[c]->size() - 1);
    while (at[c] != last[c] && (*at[c])->y1 <= lo) ++at[c];
    from[c] = side_at(**at[c], lo);
  }
  // Whether sides p and p + 1, gap apart at end, keep apart or meet where they may.
  auto apart = [&](double gap, double end, size_t p) {
    return gap > margin ||
           (p == meet_pair && gap == 0 && meeting_at(end, lo, hi, meet_lo, meet_hi, **at[p], **at[p + 1], margin, near));
  };
  // Whether the gaps at y are still to be checked: at lo, and where a side went on to an edge
  // that starts elsewhere. Every step goes down (else the walk would never end), so y is lo on
  // the first step alone and below hi.
  bool moved = true;
  for (double y = lo; y < hi;) {
    double next = hi;
#pragma GCC unroll 4
    for (size_t c = 0; c < Count; ++c) next = std::min(next, (*at[c])->y1);
#pragma GCC unroll 4
    for (size_t c = 0; c < Count; ++c) to[c] = side_at(**at[c], next);
#pragma GCC unroll 4
    for (size_t p = 0; p + 1 < Count; ++p) {
      if (moved && !apart(from[p + 1] - from[p], y, p)) return false;
      if (!apart(to[p + 1] - to[p], next, p)) return false;
    }
    y = next;
    // A side that goes on to its next edge starts it at y (the sides have no gaps in y).
    moved = false;
#pragma GCC unroll 4
    for (size_t c = 0; c < Count; ++c) {
      from[c] = to[c];
      while (at[c] != last[c] && (*at[c])->y1 <= y) from[c] = (*++at[c])->x0;
      moved |= !(from[c] == to[c]);
    }
  }
  return true;
}

}  // namespace

bool cRegionMeasure::Apart() {
  if (mSpared >= 0 && mSparedEdges == edges.size()) return mSpared != 0;
  mSparedEdges = edges.size();
  const bool keeping = keepApart && mInOrder && edges.size() <= cnKeptApartEdges;
  if (keeping) {
    const int kept = KeptApart();
    if (kept >= 0) {
      mSpared = mKeptApart[size_t(kept)].answer;
      return mSpared != 0;
    }
  }
  mSpared = Nested() || Untangled();
  if (keeping) {
    if (mKeptApart.size() < cnKeptApart) mKeptApart.emplace_back();
    rKeptApart& kept = mKeptApart[mKeptNext];
    mKeptNext = (mKeptNext + 1) % cnKeptApart;
    kept.edges.resize(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
      const rEdge& e = edges[i];
      kept.edges[i] = {e.x0, e.y0, e.x1, e.y1, e.dir};
    }
    kept.firstEdges = firstEdges;
    kept.outlines = outlines;
    kept.turns = turns;
    kept.firstTurns = firstTurns;
    kept.answer = mSpared != 0;
  }
  return mSpared != 0;
}

int cRegionMeasure::KeptApart() const {
  for (size_t i = 0; i < mKeptApart.size(); ++i) {
    if (KeptMatches(mKeptApart[i])) return int(i);
  }
  return -1;
}

bool cRegionMeasure::KeptMatches(const rKeptApart& kept) const {
  if (kept.edges.size() != edges.size() || kept.firstEdges != firstEdges || kept.outlines != outlines ||
      kept.turns != turns || kept.firstTurns != firstTurns) {
    return false;
  }
  // Compared by their bits: the check's arithmetic may tell -0 from 0.
  for (size_t i = 0; i < edges.size(); ++i) {
    const rKeptEdge& k = kept.edges[i];
    const rEdge& e = edges[i];
    if (k.dir != e.dir || std::memcmp(&k.x0, &e.x0, 4 * sizeof(double)) != 0) return false;
  }
  return true;
}

bool cRegionMeasure::Nested() {
  const size_t count = edges.size(), split = firstEdges;
  if (!mInOrder || outlines != 2 || firstTurns != 2 || turns - firstTurns != 2 || split == 0 || split >= count) {
    return false;
  }
  double margin, near;
  if (!probe_margins(edges, margin, near)) return false;
  // Each outline's two sides, from the top: the run of edges going down, and the rest.
  for (int k = 0; k < 2; ++k) {
    const size_t first = k == 0 ? 0 : split, end = k == 0 ? split : count, n = end - first;
    size_t start = first;
    while (start < end && !(edges[start].dir > 0 && edges[first + (start - first + n - 1) % n].dir < 0)) ++start;
    if (start == end) return false;
    auto &down = mSides[2 * k], &up = mSides[2 * k + 1];
    down.clear(), up.clear();
    for (size_t i = 0; i < n; ++i) {
      const rEdge& e = edges[first + (start - first + i) % n];
      (e.dir > 0 ? down : up).push_back(&e);
    }
    std::reverse(up.begin(), up.end());
    for (const auto* side : {&down, &up}) {
      for (size_t i = 1; i < side->size(); ++i) {
        if ((*side)[i - 1]->y1 != (*side)[i]->y0) return false;
      }
    }
    if (down.front()->y0 != up.front()->y0 || down.back()->y1 != up.back()->y1) return false;
  }
  auto top = [&](int k) { return mSides[2 * k].front()->y0; };
  auto bottom = [&](int k) { return mSides[2 * k].back()->y1; };
  const int outer = top(0) < top(1) && bottom(1) < bottom(0) ? 0 : 1, inner = 1 - outer;
  if (!(top(outer) < top(inner) && bottom(inner) < bottom(outer))) return false;
  // Each outline's left side: the one that leaves its top further left.
  auto down_left = [&](int k) {
    const rEdge &down = *mSides[2 * k].front(), &up = *mSides[2 * k + 1].front();
    return down.x0 < up.x0 || (down.x0 == up.x0 && down.slope < up.slope);
  };
  const bool outer_down_left = down_left(outer);
  // Wound against each other: the inner's left side goes the way of the outer's right.
  if (down_left(inner) == outer_down_left) return false;
  const auto* outer_left = &mSides[2 * outer + (outer_down_left ? 0 : 1)];
  const auto* outer_right = &mSides[2 * outer + (outer_down_left ? 1 : 0)];
  const auto* inner_left = &mSides[2 * inner + (outer_down_left ? 1 : 0)];
  const auto* inner_right = &mSides[2 * inner + (outer_down_left ? 0 : 1)];
  const std::vector<const rEdge*>* ring[] = {outer_left, inner_left, inner_right, outer_right};
  const std::vector<const rEdge*>* alone[] = {outer_left, outer_right};
  return sides_apart(alone, top(outer), top(inner), 0, true, false, margin, near) &&
         sides_apart(ring, top(inner), bottom(inner), 1, true, true, margin, near) &&
         sides_apart(alone, bottom(inner), bottom(outer), 0, false, true, margin, near);
}

bool cRegionMeasure::Untangled() {
  const size_t count = edges.size();
  if (count > cnUntangledEdges) return false;
  double margin, near;
  if (!probe_margins(edges, margin, near)) return false;
  // Two edges from one vertex: the measure's crossing of each lies within about 11 roundings
  // of the reach from the edge's line, and their gap on a sampled line is their slopes'
  // difference times near or more. 2^-44 of the reach (256 roundings, some 150 after the
  // slopes' own rounding) keeps them in order; the sides' 2^-40 would leave the narrow tips of
  // a star, far out on the surface, to the probe.
  const double meet = margin / 16;
  mLevels.clear();
  mByTop.clear();
  for (const rEdge& e : edges) {
    mLevels.push_back(e.y0);
    mLevels.push_back(e.y1);
    mByTop.push_back(&e);
  }
  std::sort(mLevels.begin(), mLevels.end());
  mLevels.erase(std::unique(mLevels.begin(), mLevels.end()), mLevels.end());
  std::sort(mByTop.begin(), mByTop.end(), [](const rEdge* a, const rEdge* b) { return a->y0 < b->y0; });
  mSlab.clear();
  size_t next = 0;
  // The sort within each slab and the pairs checked: a path whose edges lie side by side in
  // numbers on many slabs (a comb) is left to the probe.
  double work = 0;
  const double most = 32 * double(count) + 256;
  int s = 0;  // the one winding number besides 0
  for (size_t k = 0; k + 1 < mLevels.size(); ++k) {
    const double top = mLevels[k], bottom = mLevels[k + 1];
    std::erase_if(mSlab, [&](const rSlabEdge& a) { return a.edge->y1 <= top; });
    for (; next < count && mByTop[next]->y0 <= top; ++next) mSlab.push_back({mByTop[next], 0, 0});
    // The slab's order, found from the edges' middles: the last slab's order with the edges
    // that came placed into it. The checks below decide whether it holds at both heights.
    for (size_t i = 0; i < mSlab.size(); ++i) {
      rSlabEdge a = mSlab[i];
      a.top = side_at(*a.edge, top);
      a.bottom = side_at(*a.edge, bottom);
      size_t at = i;
      for (; at > 0 && mSlab[at - 1].top + mSlab[at - 1].bottom > a.top + a.bottom; --at) mSlab[at] = mSlab[at - 1];
      mSlab[at] = a;
      work += double(i - at + 1);
    }
    if (work > most) return false;
    int w = 0;
    for (size_t i = 0; i < mSlab.size(); ++i) {
      const rEdge& left = *mSlab[i].edge;
      w += left.dir;
      if (s == 0) s = w;
      if (w != 0 && w != s) return false;
      if (i + 1 == mSlab.size()) break;
      // Each more than margin left of the next at both heights (their gap is straight between),
      // or leaving the vertex both start at (at top or above: the next height may lie a
      // rounding below it) to its side, or running to the vertex both end at from its side.
      const rSlabEdge &a = mSlab[i], &b = mSlab[i + 1];
      const rEdge& right = *b.edge;
      const bool leave = left.y0 == right.y0 && left.x0 == right.x0 && left.slope < right.slope;
      const bool reach = left.y1 == right.y1 && left.x1 == right.x1 && left.slope > right.slope;
      if (leave || reach) {
        if (!meeting_apart(left, right, meet, near)) return false;
      } else if (!(b.top - a.top > margin && b.bottom - a.bottom > margin)) {
        return false;
      }
    }
  }
  return true;
}

void cRegionMeasure::Sort() {
  const size_t count = edges.size();
  mInOrder = false;
  if (!quickProbes) {
    std::sort(edges.begin(), edges.end(), [](const rEdge& a, const rEdge& b) { return a.y0 < b.y0; });
    // The links between edges follow them to their new places.
    mPlaces.resize(count);
    for (size_t i = 0; i < count; ++i) mPlaces[size_t(edges[i].at)] = int32_t(i);
    for (size_t i = 0; i < count; ++i) {
      rEdge& e = edges[i];
      e.at = int32_t(i);
      if (e.next >= 0) e.next = mPlaces[size_t(e.next)];
    }
    return;
  }
  // The tops with the edges' places are sorted instead of the edges: the sort makes the same
  // comparisons and so the same moves, and leaves the edges in the same order, ties and all.
  // Each edge then moves once, to its place, taking its slope and its link on the way.
  mKeys.resize(count);
  for (size_t i = 0; i < count; ++i) mKeys[i] = {edges[i].y0, int32_t(i)};  // an edge's at is its place
  std::sort(mKeys.begin(), mKeys.end(), [](const rKey& a, const rKey& b) { return a.y0 < b.y0; });
  mPlaces.resize(count);
  for (size_t i = 0; i < count; ++i) mPlaces[size_t(mKeys[i].at)] = int32_t(i);
  mSorted.resize(count);
  for (size_t i = 0; i < count; ++i) {
    rEdge e = edges[size_t(mKeys[i].at)];
    // As the edge was added: (-dx) / (-dy) is dx / dy to the bit.
    e.slope = (e.x1 - e.x0) / (e.y1 - e.y0);
    e.at = int32_t(i);
    if (e.next >= 0) e.next = mPlaces[size_t(e.next)];
    mSorted[i] = e;
  }
  edges.swap(mSorted);
}

void cRegionMeasure::Order() {
  if (!Measured()) return;
  Sort();
  mOrdered = true;
}

void cRegionMeasure::Prepare(int first_row, int last_row) {
  mOverlapRows.clear();
  const bool ordered = mOrdered;
  mOrdered = false;
  if (!Measured()) return;
  double measure = 0;  // what measuring the rows found so far will take, about
  if (!ordered) Sort();
  mFirstRow = first_row;
  const int rows = last_row - first_row + 1;
  std::vector<uint8_t> flags(size_t(rows), 0);
  bool any = false;
  Restart();
  bool last = true;  // what the last probe answered
  // Each row is probed in the middle of each band between the places where an edge starts
  // or ends; edges that cross between two probes change places in the crossings.
  for (int row = 0; row < rows; ++row) {
    const bool steady = row > 0 && steadyRows && Steady(double(mFirstRow + row) + 1);
    const int quiet = steady ? 1 : quickProbes ? Quiet(double(mFirstRow + row), rows - row) : 0;
    if (quiet > 0) {
      // A steady row: nothing starts or ends within it and every edge crossing it is upright,
      // so both probes (the row's top and its one band) find the crossings of the probe above
      // in the same places and order and answer as it did. Quiet rows answer as the probes at
      // their tops and middles would: no edge changed places. Each at the work of the two.
      if (!steady) last = Within();
      mRowStops = 0;
      const double work = 2 * double(mCrossings.size());
      for (const int end = row + quiet; row < end; ++row) {
        mWork += work;
        if (!last) {
          flags[size_t(row)] = 1;
          any = true;
          measure += double(cnRegionRows + 1) * double(mCrossings.size() + 1);
        }
        if (mWork + measure > mBudget) {
          Restart();
          return;
        }
      }
      --row;
      continue;
    }
    if (quickProbes && Continued(double(mFirstRow + row))) {
      last = Within();
      if (!last) {
        flags[size_t(row)] = 1;
        any = true;
        measure += double(cnRegionRows + 1 + mRowStops) * double(mCrossings.size() + 1);
      }
      if (mWork + measure > mBudget) {
        Restart();
        return;
      }
      continue;
    }
    Bands(mFirstRow + row, 1, true);
    bool simple = true, swapped = mSwapped;
    size_t active = mCrossings.size();
    for (size_t band = 0; band + 1 < mBands.size(); ++band) {
      const double height = mBands[band + 1] - mBands[band];
      if (!(height > 1e-9)) continue;
      Crossings(mBands[band] + height / 2);
      last = Within();
      simple = last && simple;
      swapped = swapped || mSwapped;
      active = std::max(active, mCrossings.size());
      if (mWork + measure > mBudget) break;
    }
    if (!simple || swapped) {
      flags[size_t(row)] = 1;
      if (swapped && row > 0) flags[size_t(row - 1)] = 1;
      any = true;
      measure += double(cnRegionRows + 1 + mRowStops) * double(active + 1) * (swapped && row > 0 ? 2 : 1);
    }
    if (mWork + measure > mBudget) {
      Restart();
      return;
    }
  }
  Restart();
  if (any) mOverlapRows = std::move(flags);
}

bool cRegionMeasure::Steady(double bottom) const {
  if (mNext < edges.size() && edges[mNext].y0 < bottom) return false;
  if (quickProbes) return !(mEnds < bottom) && !mSlanted;
  for (const rCrossing& c : mCrossings) {
    if (c.edge->y1 < bottom || c.edge->slope != 0) return false;
  }
  return true;
}

int cRegionMeasure::Quiet(double top, int most) {
  // The rows whose bottom lies at or above the next start and the crossings' highest end.
  double limit = mEnds;
  if (mNext < edges.size()) limit = std::min(limit, edges[mNext].y0);
  if (limit < top + 1) return 0;
  int run = most;
  if (limit < top + double(run)) {
    run = int(std::floor(limit - top));
    while (limit < top + double(run)) --run;
    while (run < most && !(limit < top + double(run + 1))) ++run;
  }
  run = std::min(run, mQuietRun);
  // Each crossing's place moves one way from the last probe to the run's last middle (every
  // step of crossing_at rounds monotonically while its slope and result are finite), so at
  // each row's top and middle it lies between the two: spans apart for the run are apart
  // for each of its rows.
  bool failed = false;
  for (;;) {
    if (Apart(top + double(run) - 0.5)) break;
    if (run == 1) {
      mQuietRun = 1;
      return 0;
    }
    failed = true;
    run = run / 2;
  }
  mQuietRun = failed ? run : std::min(2 * run, 1 << 20);
  for (size_t i = 0; i < mCrossings.size(); ++i) mCrossings[i].x = mAhead[i];
  mSwapped = false;
  return run;
}

bool cRegionMeasure::Apart(double yc) {
  const size_t count = mCrossings.size();
  mAhead.resize(count);
  double reach = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < count; ++i) {
    const rEdge& e = *mCrossings[i].edge;
    const double x = crossing_at(e, yc), last = mCrossings[i].x;
    if (!std::isfinite(e.slope) || !std::isfinite(x)) return false;
    if (std::min(x, last) < reach) return false;
    reach = std::max(x, last);
    mAhead[i] = x;
  }
  return true;
}

bool cRegionMeasure::Continued(double top) {
  const double bottom = top + 1, middle = top + 0.5;
  const size_t count = mCrossings.size();
  // The edges that start above the bottom, each where an outline goes on (no stop for a band).
  size_t below = mNext;
  for (; below < edges.size() && edges[below].y0 < bottom; ++below) {
    const rEdge& e = edges[below];
    if (e.turn0 || (e.y1 < bottom && e.turn1)) return false;
  }
  if (below == mNext) return false;  // nothing hands over (a row that was not quiet)
  // Each crossing's edge at the line at yc, its place, and whether it came at this line; the
  // places must rise strictly, so that the probe's sort keeps the crossings' order.
  mAhead.resize(count);
  mCame.resize(count);
  mAt.resize(count);
  for (size_t i = 0; i < count; ++i) mAt[i] = mCrossings[i].edge;
  auto line = [&](double yc) {
    double left = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
      const rEdge* e = mAt[i];
      mCame[i] = !(e->y1 > yc);
      while (!(e->y1 > yc)) {
        if (e->turn1 || e->next < 0) return false;
        e = &edges[size_t(e->next)];
      }
      const double x = crossing_at(*e, yc);
      if (!std::isfinite(e->slope) || !std::isfinite(x) || !(x > left)) return false;
      left = x;
      mAt[i] = e;
      mAhead[i] = x;
    }
    return true;
  };
  // The probe at yc appends the edges that came, in the order of the edges, and moves each
  // left past the crossings after its place: its work is the crossings and those moves. The
  // edges that came must be all the probe adds.
  size_t added = mNext;
  auto work = [&](double yc, double& moves) {
    std::ptrdiff_t came = 0;
    for (; added < edges.size() && edges[added].y0 <= yc; ++added) came += edges[added].y1 > yc;
    moves = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!mCame[i]) continue;
      --came;
      // Crossings after i already in the list when i's edge is appended: those that stayed,
      // and those that came with an edge before i's.
      for (size_t j = i + 1; j < count; ++j) moves += !mCame[j] || mAt[j] < mAt[i];
    }
    return came == 0 && !(moves > double(8 * count + 64));
  };
  double top_moves = 0, middle_moves = 0;
  if (!line(top) || !work(top, top_moves)) return false;
  // The band's count at the top: the crossings that end within the row, the edges that start.
  size_t stops = 0;
  for (size_t i = 0; i < count; ++i) {
    if (mAt[i]->y1 < bottom && mAt[i]->turn1) return false;  // a stop for a band
    stops += mAt[i]->y1 < bottom;
  }
  const size_t start = added;
  for (size_t i = added; i < below; ++i) stops += edges[i].y1 < bottom ? 2 : 1;
  if (!line(middle) || !work(middle, middle_moves)) return false;
  double ends = std::numeric_limits<double>::infinity();
  bool slanted = false;
  for (size_t i = 0; i < count; ++i) {
    mCrossings[i] = {mAhead[i], mCrossings[i].dir, mAt[i]};
    ends = std::min(ends, mAt[i]->y1);
    slanted = slanted || mAt[i]->slope != 0;
  }
  mWork += double(2 * count) + top_moves + double(below - start) + middle_moves;
  mNext = added;
  mEnds = ends;
  mSlanted = slanted;
  mSwapped = false;
  mRowStops = stops;
  return true;
}

void cRegionMeasure::Bands(int y, int rows, bool turns_only) {
  const double top = double(y), bottom = double(y) + 1;
  mBands.clear();
  for (int k = 0; k <= rows; ++k) mBands.push_back(top + double(k) / rows);
  Crossings(top);
  mRowStops = 0;
  if (!quickProbes || mEnds < bottom) {
    for (const rCrossing& c : mCrossings) {
      if (c.edge->y1 >= bottom) continue;
      ++mRowStops;
      if (c.edge->turn1 || !turns_only) mBands.push_back(c.edge->y1);
    }
  }
  for (size_t i = mNext; i < edges.size() && edges[i].y0 < bottom; ++i) {
    mWork += 1;
    mRowStops += edges[i].y1 < bottom ? 2 : 1;
    if (edges[i].turn0 || !turns_only) mBands.push_back(edges[i].y0);
    if (edges[i].y1 < bottom && (edges[i].turn1 || !turns_only)) mBands.push_back(edges[i].y1);
  }
  // The even steps from top to bottom are in order already: only stops added need the sort.
  if (!quickProbes || mBands.size() > size_t(rows) + 1) std::sort(mBands.begin(), mBands.end());
}

void cRegionMeasure::MeasureRow(int y, int width, const int* gamma) {
  const size_t n = size_t(width) + 1;
  // Per pixel: the area inside, partly as steps over runs of whole pixels; and, as steps,
  // how often a winding of 2 or more, of +1 and of -1 touched it.
  mArea.assign(n, 0.0);
  mAreaSteps.assign(n, 0.0);
  mDeep.assign(n, 0);
  mPositive.assign(n, 0);
  mNegative.assign(n, 0);
  double left = double(mRowX), right = double(mRowX + width);
  if (clipping) left = std::max(left, clipX1), right = std::min(right, clipX2);
  auto step = [](std::vector<int>& steps, int first, int last) {
    ++steps[size_t(first)];
    --steps[size_t(last) + 1];
  };
  // Bands: the sub-rows, split where an edge starts or ends within the row, so that no
  // vertex (a horizontal edge above all) lies inside one and each is measured at its middle.
  Bands(y, cnRegionRows, false);
  for (size_t band = 0; band + 1 < mBands.size(); ++band) {
    const double share = mBands[band + 1] - mBands[band];
    if (!(share > 1e-9)) continue;
    Crossings(mBands[band] + share / 2);
    int w = 0;
    for (size_t i = 0; i + 1 < mCrossings.size(); ++i) {
      w += mCrossings[i].dir;
      if (w == 0) continue;
      const double a = std::clamp(mCrossings[i].x, left, right), b = std::clamp(mCrossings[i + 1].x, left, right);
      if (!(b > a)) continue;
      const int first = std::max(int(std::floor(a)) - mRowX, 0);
      const int last = std::min(int(std::ceil(b)) - mRowX, width) - 1;
      if (last < first) continue;
      if (w >= 2 || w <= -2) step(mDeep, first, last);
      step(w > 0 ? mPositive : mNegative, first, last);
      if (evenOdd ? (w & 1) == 0 : false) continue;
      const double a0 = double(first + mRowX);
      if (first == last) {
        mArea[size_t(first)] += (b - a) * share;
        continue;
      }
      mArea[size_t(first)] += (a0 + 1 - a) * share;
      mArea[size_t(last)] += (b - double(last + mRowX)) * share;
      if (last > first + 1) {
        mAreaSteps[size_t(first) + 1] += share;
        mAreaSteps[size_t(last)] -= share;
      }
    }
  }
  double run = 0;
  int deep = 0, positive = 0, negative = 0;
  for (int px = 0; px < width; ++px) {
    run += mAreaSteps[size_t(px)];
    deep += mDeep[size_t(px)];
    positive += mPositive[size_t(px)];
    negative += mNegative[size_t(px)];
    if (deep == 0 && (positive == 0 || negative == 0)) continue;
    const long cover = std::lround((mArea[size_t(px)] + run) * double(cnMeasureScale));
    mCover[size_t(px)] = unsigned(gamma[std::clamp(cover, 0L, long(cnMeasureScale - 1))]);
  }
}
