// The AGG side of the graphics state: the image-line pattern with its two pattern filters.
// Include it from .cpp files only: it brings in AGG.
#pragma once

#include <agg_color_rgba.h>
#include <agg_pattern_filters_rgba.h>

#include <optional>

#include "framework/render/geometry/zef_agg_extensions.h"

// AGG's bilinear or nearest-pixel pattern filter, chosen when the pattern is made, so that
// one pattern type serves both and a pen's copy can be restored into either.
struct rLinePatternFilter {
  using color_type = agg::rgba8;

  bool nearest;

  unsigned dilation() const { return nearest ? 0 : 1; }
  void pixel_low_res(color_type const* const* rows, color_type* p, int x, int y) const { *p = rows[y][x]; }
  void pixel_high_res(color_type const* const* rows, color_type* p, int x, int y) const {
    if (nearest) {
      agg::pattern_filter_nn<color_type>::pixel_high_res(rows, p, x, y);
    } else {
      agg::pattern_filter_bilinear_rgba<color_type>::pixel_high_res(rows, p, x, y);
    }
  }
};

// The two filters. They hold no state of a pattern: every pattern and copy may refer to
// them for as long as the program runs.
inline rLinePatternFilter gLinePatternBilinear{false};
inline rLinePatternFilter gLinePatternNearest{true};

using tLinePattern = rLinePattern<rLinePatternFilter>;

// The reserved image-line pattern of the pen: no operation gives it an image yet, but pen
// snapshots copy it. It is made on the bilinear filter while anti-aliased and on the
// nearest-pixel one otherwise.
struct rLinePatternSet {
  rLinePatternSet() { Rebuild(true); }

  // Makes the pattern again, empty, on the filter of the anti-alias setting. Nothing gives
  // it an image yet, so one already on that filter stays as it is.
  void Rebuild(bool anti_alias) {
    rLinePatternFilter& filter = anti_alias ? gLinePatternBilinear : gLinePatternNearest;
    if (pattern && &pattern->filter() == &filter) return;
    pattern.reset();
    pattern.emplace(filter);
  }

  std::optional<tLinePattern> pattern;
};

// A pen snapshot's own deep copy of the line pattern.
struct rLinePatternCopy {
  // line_pattern_copy's answer: false when the pixels could not be had.
  bool CopyFrom(const rLinePatternSet& source) {
    pattern.reset();
    pattern.emplace(gLinePatternBilinear);
    return line_pattern_copy(&*source.pattern, &*pattern);
  }

  std::optional<tLinePattern> pattern;
};
