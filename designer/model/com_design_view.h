// The design canvas's view maths: how large the design is one to one (with its margin), the
// rectangle the design fills when fitted into a view, and the view matrix every scene draws
// the design with. Plain functions over one view record, so the UI thread can publish the
// record whole (under the design scene's picture lock) and a render thread can query a
// consistent copy.
//
//   rDesignView view;                         // design 390 x 300, fitted, no pan, angle 0
//   rRectD rect;
//   rAffineMatrix m = design_fit_view(view, 819, 630, rect);   // draw the design with m
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_text.h"
#include "library/model/com_view_zoom.h"

inline constexpr double cnDesignDefaultWidth = 390;
inline constexpr double cnDesignDefaultHeight = 300;
// Design sizes are held to this range before rounding.
inline constexpr double cnDesignMinSize = 1;
inline constexpr double cnDesignMaxSize = 100000;
// The smallest side of the "Pixels" command's square design.
inline constexpr int32_t cnDesignMinSquare = 16;
// A fitted design this small or smaller (pixels, either side) is not drawn.
inline constexpr double cnDesignMinShown = 10;

// What a render pass needs of the canvas control's view, copied whole.
struct rDesignView {
  double design_width = cnDesignDefaultWidth;
  double design_height = cnDesignDefaultHeight;
  int32_t extent_width = 0, extent_height = 0;  // the design with its margin, in pixels
  int32_t margin = 0;  // of the one-to-one view
  int32_t pan_x = 0, pan_y = 0;
  bool one_to_one = false;
  bool fitted = false;  // the fitted view: a refit, "Fit", or a design too large for one to one
  int32_t zoom = 100;
  double angle = 0;  // degrees the design is turned by on the canvas
};

struct rDesignExtent {
  int32_t width = 0, height = 0, margin = 0;
};

// A design side as stored: not finite or not above 0 gives fallback; else held to
// 1 .. 100000 and rounded, halves to even.
double design_size_hold(double size, double fallback);

// The one-to-one extent: margin round(min(w, h) / 90 x 5) (halves to even) on every side.
rDesignExtent design_one_to_one_extent(double design_width, double design_height);

// The square design side of the "Pixels" command: at least 16, at most 100000.
int32_t design_square_side(int32_t size);

// The rectangle the design of w x h fills when fitted into a view of vw x vh: fitted to the
// width inside a margin of 5 % of it (top-aligned), or to the height inside 5 % of that
// (centred across), whichever fits, trying the height first for a wide view and the other
// when neither does. The pan is added.
// The inner width and height are x2 - x1 and y2 - y1.
rRectD design_fit_rect(double view_width, double view_height, double design_width, double design_height,
                       int32_t pan_x = 0, int32_t pan_y = 0);

// The view matrix and the design's rectangle in layer pixels for a view of vw x vh:
// fitted, or one to one inside the stored margin. The matrix maps the design area onto the
// rectangle, turned by the view's angle about the view's middle plus the pan. The fitted
// view answers the identity when the rectangle is 10 pixels or less either way; both answer
// the identity for a matrix that would not be finite.
rAffineMatrix design_fit_view(const rDesignView& view, double view_width, double view_height, rRectD& rect);
rAffineMatrix design_one_to_one_view(const rDesignView& view, double view_width, double view_height, rRectD& rect);
// The one the view's one-to-one flag chooses.
rAffineMatrix design_view_matrix(const rDesignView& view, double view_width, double view_height, rRectD& rect);

// Whether a design rectangle is large enough to draw into (more than 10 pixels either way).
bool design_rect_shown(const rRectD& rect);

// Where a design size leaves the view in a client area (the canvas's size step): fitted to
// the client when asked to refit or when the one-to-one extent does not fit it, else one to
// one at the percent the extent's width is of the client's. The extent is centred by the pan
// where it is narrower (lower) than the client; the layers are the larger of the two.
struct rDesignLayout {
  rDesignView view;  // sizes, extent, margin, pan, one-to-one and fitted flags and zoom set; angle 0
  int32_t extent_width = 0, extent_height = 0;
  int32_t layer_width = 0, layer_height = 0;
};
rDesignLayout design_layout(double design_width, double design_height, bool refit, int32_t client_width,
                            int32_t client_height);

// Where an extent lies in a client area: centred by the pan where it is narrower (lower)
// than the client (half the difference, truncated), the layers the larger of the two.
struct rDesignCentring {
  int32_t pan_x = 0, pan_y = 0;
  int32_t layer_width = 0, layer_height = 0;
};
rDesignCentring design_centring(int32_t extent_width, int32_t extent_height, int32_t client_width,
                                int32_t client_height);

// ---- the zoom bar and the Zoom tool ----

// The designer's "+" and "-": down to 10 %, steps of 40 below 1000 %.
inline constexpr rZoomStepBounds cnDesignZoomSteps{.lowest = 10, .fine_below = 1000};
// The zoom track bar's range; the zoom itself may go beyond it.
inline constexpr int32_t cnDesignTrackMin = 10;
inline constexpr int32_t cnDesignTrackMax = 500;
// A zoom rectangle that would make the design wider or higher than this stays unzoomed.
inline constexpr int32_t cnDesignZoomMaxPixels = 9000000;

// The extent at which the zoomed (not one-to-one) view draws the design at percent of its
// size: that view fits the design inside 5 % of the extent on each side, so the long side
// is round(design side x percent / 90), halves to even; the short side as much or a little
// more, so that the fit follows the long side (whose rounding weighs least). At least 0.
rDesignExtent design_zoom_extent(double design_width, double design_height, int32_t percent);
// The scale the view draws the design at, in view pixels per design unit: 1 one to one, else
// the width of the design's rectangle fitted into the extent over the design's width; 0
// for an empty extent.
double design_drawn_scale(const rDesignView& view);
// The scale as the zoom bar shows it and steps from: design_drawn_scale in per cent,
// rounded; 0 for an empty extent.
int32_t design_shown_percent(const rDesignView& view);
// The scroll along one axis, less the new pan, that keeps the view centre's relative place
// when a layer of old_layer pixels is replaced by an extent of new_extent: round(new_extent x
// (scroll + client / 2) / old_layer) - client div 2; the middle for an empty old layer.
int32_t design_rezoom_scroll(int32_t scroll, int32_t client, int32_t old_layer, int32_t new_extent);

// The Zoom tool's rectangle (client pixels, any corner order) zoomed into the client area:
// the band is normalised, scaled by the smaller of the client-to-band ratios and, when the
// height ratio is the smaller, centred across. What scales is the extent (the design with its
// margin), measured from its own corner (the content point less the pan that centres it), so
// the band lands where it was drawn also while the design stands centred in a wider client.
// The new extent and percent; the origin is the scroll to add to the new pan. None (zoom
// false) for a band of no width, for numbers that are not finite, or for a result of more
// than 9,000,000 pixels either way.
struct rZoomBandInput {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the band, press point already scroll-corrected
  int32_t scroll_x = 0, scroll_y = 0;
  int32_t client_width = 0, client_height = 0;
  int32_t extent_width = 0, extent_height = 0;
  int32_t pan_x = 0, pan_y = 0;
  int32_t zoom = 100;
};
struct rZoomBandResult {
  bool zoom = false;
  bool too_large = false;  // the band had width but the result passed the limit
  int32_t origin_x = 0, origin_y = 0;
  int32_t width = 0, height = 0;
  int32_t percent = 0;
};
rZoomBandResult design_zoom_band(const rZoomBandInput& in);

// One earlier view of the zoom history: the scroll position, the extent and the zoom, and
// whether it showed the design one to one (inside that margin) or fitted.
struct rZoomEntry {
  int32_t scroll_x = 0, scroll_y = 0;
  int32_t extent_width = 0, extent_height = 0;
  int32_t zoom = 0;
  bool one_to_one = false;
  int32_t margin = 0;
  bool fitted = false;
};
// The zoom tool's history, newest last: each zoom rectangle adds a view, each zoom-out
// takes the newest back.
using cZoomEntries = std::vector<rZoomEntry>;

// The zoom label, the composer's zoom box rule: "Fit" for the fitted view, else the scale the
// design is drawn at ("100 %" one to one).
std::string design_zoom_label(const rDesignView& view);
