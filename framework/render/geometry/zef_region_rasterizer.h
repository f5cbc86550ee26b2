// AGG's scan-line rasteriser, with a path's coverage taken once under its fill rule.
//
// AGG accumulates, per cell, the signed area of every edge that passes through it and
// turns |area| into coverage (clamped for non-zero, folded for even-odd). That is exact
// while the winding number within a cell stays in {0, 1} or in {0, -1}; where outlines of
// one path lie on or cross each other (a line drawn twice, two overlapping sub-paths, a
// self-crossing star, the outline polygons of a stroke) the areas add up and a 0.4-pixel
// line drawn twice comes out solid. cRegionRasterizer is the cell store switched to cover
// once: the overlap sweep (zef_overlap_sweep.h) adds to the path's edges the pieces that make
// the cells sum the region's cover, so overlapping outlines cover a pixel once, whatever the
// path's size, and a path whose outlines do not overlap is swept as AGG sweeps it.
//
// One sweep can also give the rows of the same path moved by whole pixels into another target
// (share_moved: the hit mask a drawing records beside its paint): the cells of the moved path,
// corrections and all, are the path's own moved (the overlap sweep decides from differences of
// the edges' ends in subpixels), so they are swept once. Where a clip box cuts the path, the
// clipper's cut points are worked out in doubles in each place and may round differently: the
// moved path is then added to a probe (check_moved), and its rows are given only when the
// probe's clipped edges are the path's own moved.
//
// It is a drop-in for agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> wherever
// the caller holds this type (the add_path, sweep and clip calls are hidden, not virtual).
//
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include "framework/render/geometry/zef_cell_store.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>

#include <memory>

// Scan lines that carry covers (not AGG's binary one).
template <class Scanline>
concept tCoveredScanline = requires(const Scanline& sl) { sl.begin()->covers; };

class cRegionRasterizer : public cCellRasterizer {
  using tBase = cCellRasterizer;

 public:
  // Takes the rows of a path moved by whole pixels, as its own sweep would give them: a span
  // of len covers from (x, y), or of -len pixels of covers[0] when len < 0.
  class cMovedRows {
   public:
    virtual void Span(int x, int y, int len, const agg::int8u* covers) = 0;
    // A row of AGG's sweep, its spans (in order of x and apart) each moved by (-dx, 0) onto
    // row y: one call for the row, which a target may write at once; by default each span
    // goes to Span.
    virtual void Spans(int y, int dx, const agg::scanline_p8::span* spans, unsigned count) {
      Each(y, dx, spans, count);
    }
    virtual void Spans(int y, int dx, const agg::scanline_u8::span* spans, unsigned count) {
      Each(y, dx, spans, count);
    }

   protected:
    ~cMovedRows() = default;
    template <class RowSpan>
    void Each(int y, int dx, const RowSpan* spans, unsigned count) {
      for (unsigned i = 0; i < count; ++i) Span(spans[i].x - dx, y, spans[i].len, spans[i].covers);
    }
  };

  cRegionRasterizer() { once(true); }

  void reset() {
    tBase::reset();
    mSwept = false;
    mMovedRows = nullptr;
    mChecked = mMovedGiven = false;
  }
  void filling_rule(agg::filling_rule_e rule) {
    tBase::filling_rule(rule);
    mEvenOdd = rule == agg::fill_even_odd;
  }
  bool even_odd() const { return mEvenOdd; }
  void clip_box(double x1, double y1, double x2, double y2) {
    tBase::clip_box(x1, y1, x2, y2);
    mClipX1 = x1 < x2 ? x1 : x2;
    mClipX2 = x1 < x2 ? x2 : x1;
    mClipY1 = y1 < y2 ? y1 : y2;
    mClipY2 = y1 < y2 ? y2 : y1;
    mClipping = true;
  }
  // Whether the box (x1 <= x2, y1 <= y2) lies within the clip box, where clipping changes
  // none of its outlines.
  bool clip_holds(double x1, double y1, double x2, double y2) const {
    return !mClipping || (x1 >= mClipX1 && x2 <= mClipX2 && y1 >= mClipY1 && y2 <= mClipY2);
  }
  // The clip box as clip_box was given it, corners in order; false while there is none.
  bool clip_box_given(double& x1, double& y1, double& x2, double& y2) const {
    x1 = mClipX1, y1 = mClipY1, x2 = mClipX2, y2 = mClipY2;
    return mClipping;
  }
  void reset_clipping() {
    tBase::reset_clipping();
    mClipping = false;
  }
  // The next sweep also gives to rows the rows that a rasteriser given the path added here
  // moved by (-dx, -dy), with the clip box (0, 0, width, height) and the same rule and gamma,
  // would sweep, byte for byte: the cells of the one are the other's moved. The caller sees to
  // it that the path's box lies within this clip box and, moved, within that one, and that
  // every coordinate and the move lie within [0, 2^20) (then rounding to subpixels moves with
  // them), or else calls check_moved. Only a sweep into a scan line of covers (anti-aliased)
  // gives them; rows null ends it.
  void share_moved(int dx, int dy, int width, int height, cMovedRows* rows) {
    mMovedRows = rows;
    mChecked = mMovedGiven = false;
    mMoveX = dx, mMoveY = dy;
    mMoveWidth = width, mMoveHeight = height;
  }
  // After share_moved, for a path whose move is not known to be exact (a clip box cuts it,
  // or a coordinate lies outside [0, 2^20)): moved is the path as the caller would add it to
  // this rasteriser with the clip box (0, 0, width, height), and it is added so to a probe.
  // The sweep then gives the rows only when the probe's clipped edges in subpixels are this
  // path's moved (so are the cells); moved_shared tells whether it gave them.
  template <class VertexSource>
  void check_moved(VertexSource& moved, unsigned path_id = 0) {
    if (!mProbe) mProbe = std::make_unique<cRegionRasterizer>();
    cRegionRasterizer& probe = *mProbe;
    probe.clip_box(0, 0, mMoveWidth, mMoveHeight);
    probe.reset();
    probe.add_path(moved, path_id);
    probe.close_polygon();
    mChecked = true;
  }
  // Whether the last sweep with share_moved gave the moved rows (a sweep that found no cells
  // gives none, and the moved path, its edges the same, has none either).
  bool moved_shared() const { return mMovedGiven; }

  template <class VertexSource>
  void add_path(VertexSource& vs, unsigned path_id = 0) {
    if (mSwept) reset();
    tBase::add_path(vs, path_id);
  }

  bool rewind_scanlines() {
    mSwept = true;
    const bool any = tBase::rewind_scanlines();
    if (mMovedRows && mChecked && !mProbe->edges_moved_from(*this, mMoveX, mMoveY)) mMovedRows = nullptr;
    mMovedGiven = mMovedRows != nullptr;
    return any;
  }

  // AGG's row, and the moved one its spans moved.
  template <class Scanline>
  [[gnu::always_inline]] bool sweep_scanline(Scanline& sl) {
    if (!tBase::sweep_scanline(sl)) return Ended();
    if constexpr (tCoveredScanline<Scanline>) {
      if (mMovedRows) mMovedRows->Spans(sl.y() - mMoveY, mMoveX, sl.begin(), sl.num_spans());
    }
    return true;
  }

 private:
  bool Ended() {
    mMovedRows = nullptr;
    return false;
  }

  // check_moved's rasteriser of the moved path, whose sweep is never run, and whether the
  // moved rows wait for its check; whether the last sweep gave them.
  std::unique_ptr<cRegionRasterizer> mProbe;
  bool mChecked = false, mMovedGiven = false;
  cMovedRows* mMovedRows = nullptr;
  int mMoveX = 0, mMoveY = 0, mMoveWidth = 0, mMoveHeight = 0;
  double mClipX1 = 0, mClipX2 = 0, mClipY1 = 0, mClipY2 = 0;
  bool mClipping = false, mEvenOdd = false, mSwept = false;
};
