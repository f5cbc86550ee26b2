// Vatti's sweep: the plane is cut into scanbeams at every distinct vertex y; bounds (chains
// of edges rising from a local minimum) enter the active edge table at their minimum; in
// each beam the active edges are classified left to right at the beam's bottom, and their
// crossings inside the beam are found by sorting on x at the top. Output contours grow at
// both ends of a vertex chain and are joined at maxima.
//
// The y values of the sweep (scanbeam boundaries, local minima, edge ends) are compared
// exactly: they are copies of the input's own values, and a tolerance there would let an
// edge end at a y that is no scanbeam boundary, losing the rest of its bound. The tolerance
// CLIP_EPSILON applies to x positions and slopes.
#include "framework/render/geometry/zef_clip_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"

void rClipPolygon::AddContour(std::vector<rClipVertex> vertices, int32_t hole) {
  contours.push_back(rClipContour{std::move(vertices)});
  holes.push_back(hole);
}

void rClipPolygon::AddContour(std::initializer_list<rClipVertex> vertices, int32_t hole) {
  AddContour(std::vector<rClipVertex>(vertices), hole);
}

void release_polygon(rClipPolygon& polygon) {
  std::vector<rClipContour>().swap(polygon.contours);
  std::vector<int32_t>().swap(polygon.holes);
}

namespace {

// Index pairs: [ABOVE/BELOW] the scanbeam boundary, [CLIP/SUBJ] the edge's polygon,
// [LEFT/RIGHT] the side of a bundle.
constexpr int ABOVE = 0;
constexpr int BELOW = 1;
constexpr int CLIP = 0;
constexpr int SUBJ = 1;
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

enum : uint8_t { UNBUNDLED = 0, BUNDLE_HEAD = 1, BUNDLE_TAIL = 2 };

// Horizontal-edge states while walking a scanbeam boundary: none, on a bottom horizontal,
// on a top horizontal.
enum : int { NH = 0, BH = 1, TH = 2 };
constexpr int kNextHorizontal[3][6] = {
    {BH, TH, TH, BH, NH, NH},
    {NH, NH, NH, NH, TH, TH},
    {NH, NH, NH, NH, BH, BH},
};

// Vertex classes: tr + 2 tl + 4 br + 8 bl of the four quadrants around a point.
enum : int {
  EMX = 1,   // external maximum
  ELI = 2,   // external left intermediate
  ERI = 4,   // external right intermediate
  RED = 5,   // right edge
  IMM = 6,   // internal maximum and minimum
  IMN = 7,   // internal minimum
  EMN = 8,   // external minimum
  EMM = 9,   // external maximum and minimum
  LED = 10,  // left edge
  ILI = 11,  // internal left intermediate
  IRI = 13,  // internal right intermediate
  IMX = 14,  // internal maximum
};

constexpr int32_t kNone = -1;
constexpr double kFar = 1.7e308;

bool eq(double a, double b) { return a == b || std::fabs(a - b) <= CLIP_EPSILON; }
bool lt(double a, double b) { return b - a > CLIP_EPSILON; }

struct rEdge {
  double botX, botY, topX, topY;
  double xb;  // x at the bottom of the current scanbeam
  double xt;  // x at its top
  double dx;  // change of x per unit of y
  int32_t type;
  int32_t bundle[2][2];
  int32_t side[2];
  uint8_t bstate[2];
  int32_t out[2];  // output contours, kNone for none
  rEdge* prev;     // neighbours in the active edge table
  rEdge* next;
  rEdge* succ;     // the next edge up its bound
};

struct rBound {
  double y;  // the local minimum
  double x;
  double dx;
  rEdge* first;
};

struct rCrossing {
  rEdge* e0;  // left at the bottom of the beam
  rEdge* e1;
  double x;
  double y;  // above the bottom of the beam
};

struct rOutContour {
  int32_t carrier;  // the contour now carrying the chain (itself while active)
  int32_t hole;
  int32_t left;     // ends of the vertex chain
  int32_t right;
};

struct rOutVertex {
  double x;
  double y;
  int32_t next;
};

struct rBox {
  double xmin = kFar, ymin = kFar, xmax = -kFar, ymax = -kFar;
};

[[noreturn]] void raise_out_of_memory(const char* structure) { raise_error(errNEnoughMem, "{", structure, "}"); }

// Appends to a working vector; a failed allocation raises with the structure's name.
template <class V, class T>
void grow(V& vector, T&& value, const char* structure) {
  try {
    vector.push_back(std::forward<T>(value));
  } catch (const std::bad_alloc&) {
    raise_out_of_memory(structure);
  }
}

template <class V>
void reserve(V& vector, size_t count, const char* structure) {
  try {
    vector.reserve(count);
  } catch (const std::bad_alloc&) {
    raise_out_of_memory(structure);
  } catch (const std::length_error&) {
    raise_out_of_memory(structure);
  }
}

rBox contour_box(const rClipContour& contour) {
  rBox box;
  for (const rClipVertex& v : contour.vertices) {
    box.xmin = std::min(box.xmin, v.x);
    box.ymin = std::min(box.ymin, v.y);
    box.xmax = std::max(box.xmax, v.x);
    box.ymax = std::max(box.ymax, v.y);
  }
  return box;
}

bool boxes_overlap(const rBox& a, const rBox& b) {
  return !(lt(a.xmax, b.xmin) || lt(b.xmax, a.xmin)) && !(lt(a.ymax, b.ymin) || lt(b.ymax, a.ymin));
}

bool usable(const rClipContour& contour) { return contour.vertices.size() >= 3; }

class cClipSweep {
public:
  explicit cClipSweep(eClipOp op) : mOp(op) {}

  void Run(const rClipPolygon& subject, const rClipPolygon& clip, rClipPolygon& result, rClipStats* stats);

private:
  void PreTest(const rClipPolygon& subject, const rClipPolygon& clip);
  void BuildEdges(const rClipPolygon& polygon, int32_t type, const std::vector<uint8_t>& disabled);
  void BuildBound(const std::vector<rClipVertex>& kept, size_t min, bool forward, int32_t type);
  void InsertActive(rEdge* edge);
  void BundleActive(double yb);
  void ClassifyBoundary(double yb);
  void RemoveEnded(double yb, double yt, bool has_top);
  void BuildCrossings(double dy);
  bool Adjacent(const rCrossing& crossing) const;
  void ProcessCrossings(double yb);
  void ActOnCrossing(const rCrossing& crossing, double yb);
  void SwapBundles(rEdge* e0, rEdge* e1);
  void NextBeam(double yt);
  void Output(rClipPolygon& result);

  // Output contours.
  int32_t Carrier(int32_t contour);
  int32_t NewVertex(double x, double y, int32_t next);
  void Open(rEdge* edge, double x, double y);
  void Prepend(int32_t contour, double x, double y);
  void Append(int32_t contour, double x, double y);
  void JoinLeft(int32_t p, int32_t q);
  void JoinRight(int32_t p, int32_t q);

  eClipOp mOp;
  std::vector<uint8_t> mDisabled[2];  // per contour of clip and subject: left out by the pre-test
  std::vector<rEdge> mEdges;          // reserved once, so edges never move
  std::vector<rBound> mBounds;
  std::vector<double> mBeams;
  rEdge* mActive = nullptr;
  int mParity[2] = {LEFT, LEFT};
  std::vector<rEdge*> mSorted;  // the sorted edge table of one beam, its head last
  std::vector<rCrossing> mCrossings;
  std::vector<rOutContour> mContours;
  std::vector<rOutVertex> mVertices;
  rClipStats mStats;
};

// ---- edge tables ----

void cClipSweep::PreTest(const rClipPolygon& subject, const rClipPolygon& clip) {
  std::vector<rBox> subjectBoxes;
  std::vector<rBox> clipBoxes;
  reserve(subjectBoxes, subject.contours.size(), "Bounding box creation");
  reserve(clipBoxes, clip.contours.size(), "Bounding box creation");
  // A contour too short to count has an empty box, which overlaps nothing.
  for (const rClipContour& c : subject.contours) subjectBoxes.push_back(usable(c) ? contour_box(c) : rBox{});
  for (const rClipContour& c : clip.contours) clipBoxes.push_back(usable(c) ? contour_box(c) : rBox{});

  auto overlaps_any = [](const rBox& box, const std::vector<rBox>& others) {
    return std::any_of(others.begin(), others.end(), [&](const rBox& other) { return boxes_overlap(box, other); });
  };
  for (size_t c = 0; c < clipBoxes.size(); ++c)
    if (usable(clip.contours[c]) && !overlaps_any(clipBoxes[c], subjectBoxes)) mDisabled[CLIP][c] = 1;
  if (mOp == CLIP_INT)
    for (size_t s = 0; s < subjectBoxes.size(); ++s)
      if (usable(subject.contours[s]) && !overlaps_any(subjectBoxes[s], clipBoxes)) mDisabled[SUBJ][s] = 1;
}

void cClipSweep::BuildEdges(const rClipPolygon& polygon, int32_t type, const std::vector<uint8_t>& disabled) {
  std::vector<rClipVertex> kept;
  for (size_t c = 0; c < polygon.contours.size(); ++c) {
    const std::vector<rClipVertex>& v = polygon.contours[c].vertices;
    if (disabled[c] || v.size() < 3) continue;
    const size_t n = v.size();
    // A vertex whose neighbours both share its y lies inside a horizontal run: drop it.
    kept.clear();
    for (size_t i = 0; i < n; ++i) {
      const double prevY = v[(i + n - 1) % n].y;
      const double nextY = v[(i + 1) % n].y;
      if (prevY != v[i].y || nextY != v[i].y) {
        grow(kept, v[i], "edge table creation");
        grow(mBeams, v[i].y, "scanbeam tree insertion");
      }
    }
    const size_t m = kept.size();
    for (size_t i = 0; i < m; ++i) {
      const double prevY = kept[(i + m - 1) % m].y;
      const double nextY = kept[(i + 1) % m].y;
      if (prevY >= kept[i].y && nextY > kept[i].y) BuildBound(kept, i, true, type);
    }
    for (size_t i = 0; i < m; ++i) {
      const double prevY = kept[(i + m - 1) % m].y;
      const double nextY = kept[(i + 1) % m].y;
      if (prevY > kept[i].y && nextY >= kept[i].y) BuildBound(kept, i, false, type);
    }
  }
}

// The bound rising from the local minimum at kept[min], forward or backward round the
// contour, while each next vertex is higher.
void cClipSweep::BuildBound(const std::vector<rClipVertex>& kept, size_t min, bool forward, int32_t type) {
  const size_t m = kept.size();
  auto step = [&](size_t i) { return forward ? (i + 1) % m : (i + m - 1) % m; };
  rEdge* first = nullptr;
  rEdge* previous = nullptr;
  size_t v = min;
  while (kept[step(v)].y > kept[v].y) {
    const rClipVertex& bot = kept[v];
    const rClipVertex& top = kept[step(v)];
    mEdges.push_back(rEdge{});  // reserved: never reallocates
    rEdge& e = mEdges.back();
    e.botX = bot.x;
    e.botY = bot.y;
    e.topX = top.x;
    e.topY = top.y;
    e.xb = bot.x;
    e.xt = bot.x;
    e.dx = (top.x - bot.x) / (top.y - bot.y);
    e.type = type;
    e.bstate[BELOW] = UNBUNDLED;
    e.bstate[ABOVE] = UNBUNDLED;
    e.out[ABOVE] = kNone;
    e.out[BELOW] = kNone;
    e.side[CLIP] = mOp == CLIP_DIFF ? RIGHT : LEFT;
    e.side[SUBJ] = LEFT;
    if (previous) previous->succ = &e;
    if (!first) first = &e;
    previous = &e;
    v = step(v);
  }
  if (first) grow(mBounds, rBound{kept[min].y, first->botX, first->dx, first}, "LMT insertion");
}

// ---- the active edge table ----

// Sorted by x at the beam's bottom, then by slope; an edge equal to others goes after them.
void cClipSweep::InsertActive(rEdge* edge) {
  rEdge* prev = nullptr;
  rEdge* cur = mActive;
  while (cur && !(edge->xb < cur->xb || (edge->xb == cur->xb && edge->dx < cur->dx))) {
    prev = cur;
    cur = cur->next;
  }
  edge->prev = prev;
  edge->next = cur;
  if (cur) cur->prev = edge;
  if (prev)
    prev->next = edge;
  else
    mActive = edge;
}

// Coincident edges above the boundary become bundles: the last edge of a run is the head
// and carries the run's flags (edges of one polygon cancel in pairs); the others become
// tails without flags.
void cClipSweep::BundleActive(double yb) {
  rEdge* e0 = mActive;
  for (rEdge* e = mActive; e; e = e->next) {
    e->bundle[ABOVE][e->type] = e->topY != yb;
    e->bundle[ABOVE][!e->type] = 0;
    e->bstate[ABOVE] = UNBUNDLED;
    if (e == mActive || !e->bundle[ABOVE][e->type]) continue;
    if (eq(e0->xb, e->xb) && eq(e0->dx, e->dx) && e0->topY != yb) {
      e->bundle[ABOVE][e->type] ^= e0->bundle[ABOVE][e->type];
      e->bundle[ABOVE][!e->type] = e0->bundle[ABOVE][!e->type];
      e->bstate[ABOVE] = BUNDLE_HEAD;
      e0->bundle[ABOVE][CLIP] = 0;
      e0->bundle[ABOVE][SUBJ] = 0;
      e0->bstate[ABOVE] = BUNDLE_TAIL;
    }
    e0 = e;
  }
}

// Per polygon, the quadrant flags combine by the operation.
int combine(eClipOp op, int clip, int subj) {
  switch (op) {
    case CLIP_XOR:
      return clip ^ subj;
    case CLIP_UNION:
      return clip | subj;
    default:
      return clip & subj;
  }
}

// Walks the active edges at the bottom of the beam and emits the vertices they make there.
void cClipSweep::ClassifyBoundary(double yb) {
  int horizontal[2] = {NH, NH};
  int32_t current = kNone;  // the contour whose left side was met last
  double lastX = -kFar;
  int* const parity = mParity;
  for (rEdge* edge = mActive; edge; edge = edge->next) {
    int exists[2];
    exists[CLIP] = edge->bundle[ABOVE][CLIP] + (edge->bundle[BELOW][CLIP] << 1);
    exists[SUBJ] = edge->bundle[ABOVE][SUBJ] + (edge->bundle[BELOW][SUBJ] << 1);
    if (!exists[CLIP] && !exists[SUBJ]) continue;

    edge->side[CLIP] = parity[CLIP];
    edge->side[SUBJ] = parity[SUBJ];

    bool contributing;
    if (mOp == CLIP_XOR) {
      contributing = exists[CLIP] || exists[SUBJ];
    } else {
      // Union is intersection of the complements: the parities count from outside.
      const int pc = mOp == CLIP_UNION ? !parity[CLIP] : parity[CLIP];
      const int ps = mOp == CLIP_UNION ? !parity[SUBJ] : parity[SUBJ];
      contributing = (exists[CLIP] && (ps || horizontal[SUBJ])) || (exists[SUBJ] && (pc || horizontal[CLIP])) ||
                     (exists[CLIP] && exists[SUBJ] && parity[CLIP] == parity[SUBJ]);
    }
    int br[2], bl[2], tr[2], tl[2];
    for (int t = 0; t < 2; ++t) {
      const int h = horizontal[t] != NH;
      br[t] = parity[t];
      bl[t] = parity[t] ^ edge->bundle[ABOVE][t];
      tr[t] = parity[t] ^ h;
      tl[t] = parity[t] ^ h ^ edge->bundle[BELOW][t];
    }

    for (int t = 0; t < 2; ++t) {
      parity[t] ^= edge->bundle[ABOVE][t];
      if (exists[t]) horizontal[t] = kNextHorizontal[horizontal[t]][((exists[t] - 1) << 1) + parity[t]];
    }
    if (!contributing) continue;

    const int vclass = combine(mOp, tr[CLIP], tr[SUBJ]) + (combine(mOp, tl[CLIP], tl[SUBJ]) << 1) +
                       (combine(mOp, br[CLIP], br[SUBJ]) << 2) + (combine(mOp, bl[CLIP], bl[SUBJ]) << 3);
    const double x = edge->xb;
    int32_t& below = edge->out[BELOW];
    // The contour a vertex goes to can be missing only on inconsistent input (edges that
    // coincide to within rounding but were not bundled); the vertex is then left out.
    switch (vclass) {
      case EMN:
      case IMN:
        Open(edge, x, yb);
        lastX = x;
        current = edge->out[ABOVE];
        break;
      case ERI:
        if (!eq(x, lastX)) {
          Append(current, x, yb);
          lastX = x;
        }
        edge->out[ABOVE] = current;
        current = kNone;
        break;
      case ELI:
        Prepend(below, x, yb);
        lastX = x;
        current = below;
        break;
      case EMX:
        if (!eq(x, lastX)) {
          Prepend(current, x, yb);
          lastX = x;
        }
        JoinRight(current, below);
        current = kNone;
        break;
      case ILI:
        if (!eq(x, lastX)) {
          Prepend(current, x, yb);
          lastX = x;
        }
        edge->out[ABOVE] = current;
        current = kNone;
        break;
      case IRI:
        Append(below, x, yb);
        lastX = x;
        current = below;
        below = kNone;
        break;
      case IMX:
        if (!eq(x, lastX)) {
          Append(current, x, yb);
          lastX = x;
        }
        JoinLeft(current, below);
        current = kNone;
        below = kNone;
        break;
      case IMM:
        if (!eq(x, lastX)) {
          Append(current, x, yb);
          lastX = x;
        }
        JoinLeft(current, below);
        below = kNone;
        Open(edge, x, yb);
        current = edge->out[ABOVE];
        break;
      case EMM:
        if (!eq(x, lastX)) {
          Prepend(current, x, yb);
          lastX = x;
        }
        JoinRight(current, below);
        below = kNone;
        Open(edge, x, yb);
        current = edge->out[ABOVE];
        break;
      case LED:
        if (edge->botY == yb) Prepend(below, x, yb);
        edge->out[ABOVE] = below;
        lastX = x;
        break;
      case RED:
        if (edge->botY == yb) Append(below, x, yb);
        edge->out[ABOVE] = below;
        lastX = x;
        break;
      default:
        break;
    }
  }
}

// Takes out the edges that end at the boundary and finds where the others are at the top
// of the beam.
void cClipSweep::RemoveEnded(double yb, double yt, bool has_top) {
  for (rEdge* edge = mActive; edge; edge = edge->next) {
    if (edge->topY == yb) {
      rEdge* prev = edge->prev;
      rEdge* next = edge->next;
      if (prev)
        prev->next = next;
      else
        mActive = next;
      if (next) next->prev = prev;
      // The tail next to an ending bundle head takes over the bundle's output.
      if (edge->bstate[BELOW] == BUNDLE_HEAD && prev && prev->bstate[BELOW] == BUNDLE_TAIL) {
        prev->out[BELOW] = edge->out[BELOW];
        prev->bstate[BELOW] = UNBUNDLED;
        if (prev->prev && prev->prev->bstate[BELOW] == BUNDLE_TAIL) prev->bstate[BELOW] = BUNDLE_HEAD;
      }
    } else if (has_top) {
      // As a fraction of the edge's height, which stays finite where the slope would not.
      edge->xt = edge->topY == yt ? edge->topX
                                  : edge->botX + (edge->topX - edge->botX) * ((yt - edge->botY) / (edge->topY - edge->botY));
    }
  }
}

// Sorts the bundles that go on above the boundary by their x at the top of the beam (head
// of the sorted table last: largest x). Each pair that changes order crosses in the beam.
void cClipSweep::BuildCrossings(double dy) {
  mSorted.clear();
  mCrossings.clear();
  for (rEdge* edge = mActive; edge; edge = edge->next) {
    if (edge->bstate[ABOVE] != BUNDLE_HEAD && !edge->bundle[ABOVE][CLIP] && !edge->bundle[ABOVE][SUBJ]) continue;
    size_t i = mSorted.size();
    for (; i > 0; --i) {
      const rEdge* node = mSorted[i - 1];
      const double den = (node->xt - node->xb) - (edge->xt - edge->xb);
      if (edge->xt >= node->xt || edge->dx == node->dx || std::fabs(den) <= CLIP_EPSILON) break;
      // Rounding can put the crossing a hair outside the beam: keep it inside.
      const double r = std::clamp((edge->xb - node->xb) / den, 0.0, 1.0);
      grow(mCrossings, rCrossing{mSorted[i - 1], edge, node->xb + r * (node->xt - node->xb), r * dy},
           "IT insertion");
    }
    try {
      mSorted.insert(mSorted.begin() + static_cast<std::ptrdiff_t>(i), edge);
    } catch (const std::bad_alloc&) {
      raise_out_of_memory("ST insertion");
    }
  }
  // Equal heights keep the order in which they were found.
  std::stable_sort(mCrossings.begin(), mCrossings.end(),
                   [](const rCrossing& a, const rCrossing& b) { return a.y < b.y; });
  mStats.intersections += static_cast<int64_t>(mCrossings.size());
}

// A crossing can be processed when e1's bundle directly follows e0 in the table.
bool cClipSweep::Adjacent(const rCrossing& crossing) const {
  const rEdge* e = crossing.e0->next;
  while (e && e != crossing.e1 && e->bstate[ABOVE] == BUNDLE_TAIL) e = e->next;
  return e == crossing.e1;
}

// Processes the crossings by height. Rounding can order two crossings of nearly the same
// height against the table's order; such a crossing waits until the first one after it
// whose bundles are neighbours has been taken. The crossings are exactly the pairs the
// sort exchanged, so one such crossing always exists.
void cClipSweep::ProcessCrossings(double yb) {
  for (size_t i = 0; i < mCrossings.size(); ++i) {
    if (!Adjacent(mCrossings[i])) {
      size_t j = i + 1;
      while (j < mCrossings.size() && !Adjacent(mCrossings[j])) ++j;
      if (j == mCrossings.size()) return;
      std::rotate(mCrossings.begin() + static_cast<std::ptrdiff_t>(i), mCrossings.begin() + static_cast<std::ptrdiff_t>(j),
                  mCrossings.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    }
    const rCrossing& crossing = mCrossings[i];
    rEdge* e0 = crossing.e0;
    rEdge* e1 = crossing.e1;
    if ((e0->bundle[ABOVE][CLIP] || e0->bundle[ABOVE][SUBJ]) && (e1->bundle[ABOVE][CLIP] || e1->bundle[ABOVE][SUBJ]))
      ActOnCrossing(crossing, yb);
    // Each edge crossed the other's bundle: its side of that polygon flips.
    for (int t = 0; t < 2; ++t) {
      if (e0->bundle[ABOVE][t]) e1->side[t] = !e1->side[t];
      if (e1->bundle[ABOVE][t]) e0->side[t] = !e0->side[t];
    }
    SwapBundles(e0, e1);
  }
}

void cClipSweep::ActOnCrossing(const rCrossing& crossing, double yb) {
  rEdge* e0 = crossing.e0;
  rEdge* e1 = crossing.e1;
  const int32_t p = e0->out[ABOVE];
  const int32_t q = e1->out[ABOVE];
  const double x = crossing.x;
  const double y = crossing.y + yb;

  int in[2], tr[2], tl[2], br[2], bl[2];
  for (int t = 0; t < 2; ++t) {
    const int a0 = e0->bundle[ABOVE][t];
    const int a1 = e1->bundle[ABOVE][t];
    in[t] = (a0 && !e0->side[t]) || (a1 && e1->side[t]) || (!a0 && !a1 && e0->side[t] && e1->side[t]);
    tr[t] = in[t];
    tl[t] = in[t] ^ a1;
    br[t] = in[t] ^ a0;
    bl[t] = in[t] ^ a1 ^ a0;
  }
  const int vclass = combine(mOp, tr[CLIP], tr[SUBJ]) + (combine(mOp, tl[CLIP], tl[SUBJ]) << 1) +
                     (combine(mOp, br[CLIP], br[SUBJ]) << 2) + (combine(mOp, bl[CLIP], bl[SUBJ]) << 3);
  switch (vclass) {
    case EMN:
    case IMN:
      Open(e0, x, y);
      e1->out[ABOVE] = e0->out[ABOVE];
      break;
    case ERI:
      if (p != kNone) {
        Append(p, x, y);
        e1->out[ABOVE] = p;
        e0->out[ABOVE] = kNone;
      }
      break;
    case ELI:
      if (q != kNone) {
        Prepend(q, x, y);
        e0->out[ABOVE] = q;
        e1->out[ABOVE] = kNone;
      }
      break;
    case EMX:
      if (p != kNone && q != kNone) {
        Prepend(p, x, y);
        JoinRight(p, q);
        e0->out[ABOVE] = kNone;
        e1->out[ABOVE] = kNone;
      }
      break;
    case ILI:
      if (p != kNone) {
        Prepend(p, x, y);
        e1->out[ABOVE] = p;
        e0->out[ABOVE] = kNone;
      }
      break;
    case IRI:
      if (q != kNone) {
        Append(q, x, y);
        e0->out[ABOVE] = q;
        e1->out[ABOVE] = kNone;
      }
      break;
    case IMX:
      if (p != kNone && q != kNone) {
        Append(p, x, y);
        JoinLeft(p, q);
        e0->out[ABOVE] = kNone;
        e1->out[ABOVE] = kNone;
      }
      break;
    case IMM:
      if (p != kNone && q != kNone) {
        Append(p, x, y);
        JoinLeft(p, q);
        Open(e0, x, y);
        e1->out[ABOVE] = e0->out[ABOVE];
      }
      break;
    case EMM:
      if (p != kNone && q != kNone) {
        Prepend(p, x, y);
        JoinRight(p, q);
        Open(e0, x, y);
        e1->out[ABOVE] = e0->out[ABOVE];
      }
      break;
    default:
      break;
  }
}

// Moves e1's bundle (its tails and e1) in front of e0's bundle; they are neighbours.
void cClipSweep::SwapBundles(rEdge* e0, rEdge* e1) {
  rEdge* first0 = e0;
  while (first0->prev && first0->prev->bstate[ABOVE] == BUNDLE_TAIL) first0 = first0->prev;
  rEdge* first1 = e0->next;
  rEdge* before = first0->prev;
  rEdge* after = e1->next;
  if (before)
    before->next = first1;
  else
    mActive = first1;
  first1->prev = before;
  e1->next = first0;
  first0->prev = e1;
  e0->next = after;
  if (after) after->prev = e0;
}

// An edge that ends at the top of the beam hands its state to the next edge of its bound;
// the others carry their state above the boundary into the state below the next one.
void cClipSweep::NextBeam(double yt) {
  rEdge* next = nullptr;
  for (rEdge* edge = mActive; edge; edge = next) {
    next = edge->next;
    rEdge* succ = edge->succ;
    if (edge->topY == yt && succ) {
      succ->out[BELOW] = edge->out[ABOVE];
      succ->bstate[BELOW] = edge->bstate[ABOVE];
      succ->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
      succ->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
      rEdge* prev = edge->prev;
      if (prev)
        prev->next = succ;
      else
        mActive = succ;
      if (next) next->prev = succ;
      succ->prev = prev;
      succ->next = next;
    } else {
      edge->out[BELOW] = edge->out[ABOVE];
      edge->bstate[BELOW] = edge->bstate[ABOVE];
      edge->bundle[BELOW][CLIP] = edge->bundle[ABOVE][CLIP];
      edge->bundle[BELOW][SUBJ] = edge->bundle[ABOVE][SUBJ];
      edge->xb = edge->xt;
    }
    edge->out[ABOVE] = kNone;
  }
}

// ---- output contours ----

// The contour that carries the chain of this one, compressing the path to it.
int32_t cClipSweep::Carrier(int32_t contour) {
  while (mContours[contour].carrier != contour) {
    const int32_t up = mContours[contour].carrier;
    mContours[contour].carrier = mContours[up].carrier;
    contour = up;
  }
  return contour;
}

int32_t cClipSweep::NewVertex(double x, double y, int32_t next) {
  if (mVertices.size() >= size_t(std::numeric_limits<int32_t>::max())) raise_out_of_memory("vertex node creation");
  grow(mVertices, rOutVertex{x, y, next}, "vertex node creation");
  return static_cast<int32_t>(mVertices.size() - 1);
}

void cClipSweep::Open(rEdge* edge, double x, double y) {
  if (mContours.size() >= size_t(std::numeric_limits<int32_t>::max())) raise_out_of_memory("polygon node creation");
  const int32_t vertex = NewVertex(x, y, kNone);
  const auto index = static_cast<int32_t>(mContours.size());
  grow(mContours, rOutContour{index, 0, vertex, vertex}, "polygon node creation");
  edge->out[ABOVE] = index;
}

void cClipSweep::Prepend(int32_t contour, double x, double y) {
  if (contour == kNone) return;
  rOutContour& c = mContours[Carrier(contour)];
  const int32_t vertex = NewVertex(x, y, c.left);
  c.left = vertex;
}

void cClipSweep::Append(int32_t contour, double x, double y) {
  if (contour == kNone) return;
  const int32_t carrier = Carrier(contour);
  const int32_t vertex = NewVertex(x, y, kNone);
  rOutContour& c = mContours[carrier];
  mVertices[c.right].next = vertex;
  c.right = vertex;
}

// p's chain joins q's on the left; q's contour is now a hole.
void cClipSweep::JoinLeft(int32_t p, int32_t q) {
  if (p == kNone || q == kNone) return;
  const int32_t pc = Carrier(p);
  const int32_t qc = Carrier(q);
  mContours[qc].hole = 1;
  if (pc == qc) return;
  mVertices[mContours[pc].right].next = mContours[qc].left;
  mContours[qc].left = mContours[pc].left;
  mContours[pc].carrier = qc;
}

// p's chain joins q's on the right; q's contour is now an outer contour.
void cClipSweep::JoinRight(int32_t p, int32_t q) {
  if (p == kNone || q == kNone) return;
  const int32_t pc = Carrier(p);
  const int32_t qc = Carrier(q);
  mContours[qc].hole = 0;
  if (pc == qc) return;
  mVertices[mContours[qc].right].next = mContours[pc].left;
  mContours[qc].right = mContours[pc].right;
  mContours[pc].carrier = qc;
}

// Every contour that still carries its own chain, newest first, with its vertices from the
// chain's right end back to its left end.
void cClipSweep::Output(rClipPolygon& result) {
  std::vector<int32_t> counts(mContours.size(), 0);
  size_t total = 0;
  for (size_t c = 0; c < mContours.size(); ++c) {
    if (mContours[c].carrier != static_cast<int32_t>(c)) continue;
    int32_t n = 0;
    for (int32_t v = mContours[c].left; v != kNone; v = mVertices[v].next) ++n;
    if (n >= 3) {
      counts[c] = n;
      ++total;
    }
  }
  rClipPolygon out;
  reserve(out.holes, total, "hole flag table creation");
  reserve(out.contours, total, "contour creation");
  for (size_t c = mContours.size(); c-- > 0;) {
    if (counts[c] == 0) continue;
    rClipContour contour;
    try {
      contour.vertices.resize(static_cast<size_t>(counts[c]));
    } catch (const std::bad_alloc&) {
      raise_out_of_memory("vertex creation");
    }
    size_t i = contour.vertices.size();
    for (int32_t v = mContours[c].left; v != kNone; v = mVertices[v].next) contour.vertices[--i] = {mVertices[v].x, mVertices[v].y};
    out.holes.push_back(mContours[c].hole);
    out.contours.push_back(std::move(contour));
  }
  result = std::move(out);
}

// ---- the sweep ----

void cClipSweep::Run(const rClipPolygon& subject, const rClipPolygon& clip, rClipPolygon& result, rClipStats* stats) {
  try {
    mDisabled[SUBJ].assign(subject.contours.size(), 0);
    mDisabled[CLIP].assign(clip.contours.size(), 0);
  } catch (const std::bad_alloc&) {
    raise_out_of_memory("Bounding box creation");
  }
  const bool haveSubject = std::any_of(subject.contours.begin(), subject.contours.end(), usable);
  const bool haveClip = std::any_of(clip.contours.begin(), clip.contours.end(), usable);
  if ((mOp == CLIP_INT || mOp == CLIP_DIFF) && haveSubject && haveClip) PreTest(subject, clip);
  for (int t = 0; t < 2; ++t) mStats.disabledContours += std::count(mDisabled[t].begin(), mDisabled[t].end(), 1);

  size_t total = 0;
  for (int t = 0; t < 2; ++t) {
    const rClipPolygon& polygon = t == SUBJ ? subject : clip;
    for (size_t c = 0; c < polygon.contours.size(); ++c)
      if (!mDisabled[t][c]) total += polygon.contours[c].vertices.size();
  }
  reserve(mEdges, total, "edge table creation");
  reserve(mBeams, total, "scanbeam tree insertion");
  BuildEdges(subject, SUBJ, mDisabled[SUBJ]);
  BuildEdges(clip, CLIP, mDisabled[CLIP]);
  mStats.edges = static_cast<int64_t>(mEdges.size());

  std::sort(mBeams.begin(), mBeams.end());
  mBeams.erase(std::unique(mBeams.begin(), mBeams.end()), mBeams.end());
  mStats.scanbeams = static_cast<int64_t>(mBeams.size());
  // The local minima in increasing y; at one minimum the bounds by x, then slope, then in
  // the order they were built.
  std::stable_sort(mBounds.begin(), mBounds.end(), [](const rBound& a, const rBound& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.dx < b.dx;
  });

  if (mBounds.empty()) {
    release_polygon(result);
    if (stats) *stats = mStats;
    return;
  }

  if (mOp == CLIP_DIFF) mParity[CLIP] = RIGHT;
  size_t bound = 0;
  for (size_t beam = 0; beam < mBeams.size(); ++beam) {
    const double yb = mBeams[beam];
    const bool has_top = beam + 1 < mBeams.size();
    const double yt = has_top ? mBeams[beam + 1] : yb;

    while (bound < mBounds.size() && mBounds[bound].y == yb) InsertActive(mBounds[bound++].first);
    if (!mActive) continue;
    BundleActive(yb);
    ClassifyBoundary(yb);
    RemoveEnded(yb, yt, has_top);
    if (!has_top) break;
    BuildCrossings(yt - yb);
    ProcessCrossings(yb);
    NextBeam(yt);
  }
  Output(result);
  if (stats) *stats = mStats;
}

void check_coordinates(const rClipPolygon& polygon) {
  for (const rClipContour& contour : polygon.contours)
    for (const rClipVertex& v : contour.vertices)
      if (!(std::fabs(v.x) <= cnClipMaxCoordinate && std::fabs(v.y) <= cnClipMaxCoordinate))
        raise_contract_error(errPreCondition, "{coordinate not finite or out of range}");
}

}  // namespace

void clip_polygons(eClipOp op, const rClipPolygon& subject, const rClipPolygon& clip, rClipPolygon& result,
                   rClipStats* stats) {
  if (op < CLIP_DIFF || op > CLIP_UNION) raise_contract_error(errPreCondition, "{op out of range}");
  check_coordinates(subject);
  check_coordinates(clip);
  const bool subjectEmpty = subject.contours.empty();
  const bool clipEmpty = clip.contours.empty();
  if ((subjectEmpty && clipEmpty) || (subjectEmpty && (op == CLIP_INT || op == CLIP_DIFF)) ||
      (clipEmpty && op == CLIP_INT)) {
    release_polygon(result);
    if (stats) *stats = rClipStats{};
    return;
  }
  cClipSweep sweep(op);
  sweep.Run(subject, clip, result, stats);
}
