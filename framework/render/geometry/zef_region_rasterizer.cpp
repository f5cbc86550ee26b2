#include "framework/render/geometry/zef_region_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void cRegionRasterizer::Restart() {
  mActive.clear();
  mNext = 0;
}

bool cRegionRasterizer::Crossings(double yc) {
  mActive.erase(std::remove_if(mActive.begin(), mActive.end(), [yc](const rEdge* e) { return e->y1 <= yc; }),
                mActive.end());
  for (; mNext < mEdges.size() && mEdges[mNext].y0 <= yc; ++mNext) {
    if (mEdges[mNext].y1 > yc) mActive.push_back(&mEdges[mNext]);
  }
  mCrossings.clear();
  for (const rEdge* e : mActive) {
    mCrossings.push_back({e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
  }
  std::sort(mCrossings.begin(), mCrossings.end(), [](const rCrossing& a, const rCrossing& b) { return a.x < b.x; });
  int w = 0;
  bool positive = false, negative = false;
  for (const rCrossing& c : mCrossings) {
    w += c.dir;
    if (w >= 2 || w <= -2) return false;
    positive = positive || w > 0;
    negative = negative || w < 0;
  }
  return !(positive && negative);
}

void cRegionRasterizer::Prepare() {
  mOverlapRows.clear();
  // One closed outline of three edges or fewer cannot overlap itself.
  if (mEdges.size() <= 3) return;
  std::sort(mEdges.begin(), mEdges.end(), [](const rEdge& a, const rEdge& b) { return a.y0 < b.y0; });
  mFirstRow = min_y();
  const int rows = max_y() - min_y() + 1;
  std::vector<uint8_t> flags(size_t(rows), 0);
  bool any = false;
  Restart();
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < cnRegionProbes; ++k) {
      if (!Crossings(mFirstRow + row + (k + 0.5) / cnRegionProbes)) {
        flags[size_t(row)] = 1;
        any = true;
        break;
      }
    }
  }
  Restart();
  if (any) mOverlapRows = std::move(flags);
}

bool cRegionRasterizer::OverlapRow(int y) const {
  const int at = y - mFirstRow;
  return at >= 0 && at < int(mOverlapRows.size()) && mOverlapRows[size_t(at)] != 0;
}

void cRegionRasterizer::Measure(int y) {
  mRowX = min_x();
  const int width = max_x() - min_x() + 1;
  mCover.assign(size_t(width), 0);
  mArea.assign(size_t(width), 0.0);
  mLow.assign(size_t(width), 0);
  mHigh.assign(size_t(width), 0);
  {
    auto span = mRowLine.begin();
    for (unsigned n = mRowLine.num_spans(); n > 0; --n, ++span) {
      for (int i = 0; i < span->len; ++i) {
        const int at = span->x + i - mRowX;
        if (at >= 0 && at < width) mCover[size_t(at)] = span->covers[i];
      }
    }
  }
  double left = double(mRowX), right = double(mRowX + width);
  if (mClipping) left = std::max(left, mClipX1), right = std::min(right, mClipX2);
  // Bands: the sub-rows, split where an edge starts or ends within the row, so that no
  // vertex (a horizontal edge above all) lies inside one and each is measured at its middle.
  const double top = double(y), bottom = double(y) + 1;
  mBands.clear();
  for (int k = 0; k <= cnRegionRows; ++k) mBands.push_back(top + double(k) / cnRegionRows);
  Crossings(top);
  for (const rEdge* e : mActive) {
    if (e->y1 < bottom) mBands.push_back(e->y1);
  }
  for (size_t i = mNext; i < mEdges.size() && mEdges[i].y0 < bottom; ++i) {
    mBands.push_back(mEdges[i].y0);
    if (mEdges[i].y1 < bottom) mBands.push_back(mEdges[i].y1);
  }
  std::sort(mBands.begin(), mBands.end());
  for (size_t band = 0; band + 1 < mBands.size(); ++band) {
    const double share = mBands[band + 1] - mBands[band];
    if (!(share > 1e-9)) continue;
    Crossings(mBands[band] + share / 2);
    int w = 0;
    for (size_t i = 0; i + 1 < mCrossings.size(); ++i) {
      w += mCrossings[i].dir;
      const double a = std::clamp(mCrossings[i].x, left, right), b = std::clamp(mCrossings[i + 1].x, left, right);
      if (!(b > a)) continue;
      const bool inside = mEvenOdd ? (w & 1) != 0 : w != 0;
      const int first = int(std::floor(a)) - mRowX, last = std::min(int(std::ceil(b)) - mRowX, width) - 1;
      const int8_t wc = int8_t(std::clamp(w, -2, 2));
      for (int px = std::max(first, 0); px <= last; ++px) {
        mLow[size_t(px)] = std::min(mLow[size_t(px)], wc);
        mHigh[size_t(px)] = std::max(mHigh[size_t(px)], wc);
        if (inside) {
          const double x0 = double(px + mRowX);
          mArea[size_t(px)] += (std::min(b, x0 + 1) - std::max(a, x0)) * share;
        }
      }
    }
  }
  for (int px = 0; px < width; ++px) {
    const int low = mLow[size_t(px)], high = mHigh[size_t(px)];
    if (high < 2 && low > -2 && !(high > 0 && low < 0)) continue;
    const long cover = std::lround(mArea[size_t(px)] * double(int(aa_scale)));
    mCover[size_t(px)] = unsigned(apply_gamma(unsigned(std::clamp(cover, 0L, long(int(aa_mask))))));
  }
}
