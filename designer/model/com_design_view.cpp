/*
 * Computes where the design lies in a view, the matrix that draws it there, and the extents and
 * scrolls that zooming needs. Design sizes pass through design_size_hold before they are used, so
 * the divisions by them meet finite whole numbers of at least 1. design_fit_rect is the shared
 * core: layout, fitted matrix, zoom extent and drawn scale all take their geometry from it. Its 5
 * % margins are also built into the 90 and 0.9 of design_zoom_extent, so the two must change
 * together.
 */
#include "designer/model/com_design_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding halves to even, whatever the thread's rounding mode.
double round_half_even(double v) {
  // 2.5 gives 2 and 3.5 gives 4. An infinite or NaN value stays not finite, which lets callers
  // round first and test afterwards.
  const double down = std::floor(v);
  const double rest = v - down;
  if (rest > 0.5) return down + 1;
  if (rest < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// Turns m by the view's angle about the view's middle plus the pan.
void turn_about_middle(rAffineMatrix& m, const rDesignView& view, double view_width, double view_height) {
  // An angle of about 0 leaves the matrix untouched, free of rounding from the two moves and the
  // turn.
  if (!std::isfinite(view.angle) || float_equal(view.angle, 0)) return;
  const double cx = view_width / 2 + view.pan_x, cy = view_height / 2 + view.pan_y;
  matrix_translate(m, -cx, -cy);
  matrix_rotate(m, view.angle);
  matrix_translate(m, cx, cy);
}

rAffineMatrix finite_or_identity(const rAffineMatrix& m) { return matrix_is_finite(m) ? m : affine_identity(); }

}  // namespace

double design_size_hold(double size, double fallback) {
  if (!std::isfinite(size) || size <= 0) return fallback;
  // Held to the range before rounding, so 0.2 becomes 1 and not 0.
  return round_half_even(std::clamp(size, cnDesignMinSize, cnDesignMaxSize));
}

rDesignExtent design_one_to_one_extent(double design_width, double design_height) {
  const double w = design_size_hold(design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(design_height, cnDesignDefaultHeight);
  // For 390 x 300 this is 300 / 90 x 5 = 16.67, so 17, and the extent becomes 424 x 334.
  const int32_t margin = int32_t(round_half_even(std::min(w, h) / 90 * 5));
  return {int32_t(w) + 2 * margin, int32_t(h) + 2 * margin, margin};
}

int32_t design_square_side(int32_t size) {
  return std::clamp(size, cnDesignMinSquare, int32_t(cnDesignMaxSize));
}

rRectD design_fit_rect(double vw, double vh, double w, double h, int32_t pan_x, int32_t pan_y) {
  w = design_size_hold(w, cnDesignDefaultWidth);
  h = design_size_hold(h, cnDesignDefaultHeight);
  rRectD r{};
  // The flags end the loop: the second way tried is accepted even if it does not fit, so there are
  // at most two passes, also for NaN sizes. In a view of 819 x 630 the default design goes by
  // height first: margin 31.5, height 567, width 737.1. With both margins that needs 800.1 of the
  // 819 pixels, so it is taken.
  bool tried_a = false, tried_b = false;
  bool by_width = !(vh < vw);
  for (;;) {
    if (by_width) {
      const double m = vw * 0.05, iw = vw - 2 * m, ih = h / w * iw;
      tried_a = true;
      if (vh >= 2 * m + ih || tried_b) {
        r = {m, m, m + iw, m + ih};
        break;
      }
    } else {
      const double m = vh * 0.05, ih = vh - 2 * m, iw = w / h * ih;
      tried_b = true;
      if (vw >= 2 * m + iw || tried_a) {
        const double x = (vw - iw) / 2;
        // The members are listed as y1, x1, x2, y2, so the top margin comes before the left edge.
        r = {m, x, x + iw, m + ih};
        break;
      }
    }
    by_width = !by_width;
  }
  r.x1 += pan_x;
  r.x2 += pan_x;
  r.y1 += pan_y;
  r.y2 += pan_y;
  return r;
}

bool design_rect_shown(const rRectD& rect) {
  return rect.x2 - rect.x1 > cnDesignMinShown && rect.y2 - rect.y1 > cnDesignMinShown;
}

rAffineMatrix design_fit_view(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  rect = design_fit_rect(view_width, view_height, view.design_width, view.design_height, view.pan_x, view.pan_y);
  rAffineMatrix m = affine_identity();
  // The rectangle has already been handed back here, so a caller can tell this identity from a
  // real view by testing it with design_rect_shown.
  if (!design_rect_shown(rect)) return m;
  const double w = design_size_hold(view.design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(view.design_height, cnDesignDefaultHeight);
  matrix_viewport(m, ASPECT_STRETCH, 0, 0, w, h, rect.x1, rect.y1, rect.x2, rect.y2);
  turn_about_middle(m, view, view_width, view_height);
  return finite_or_identity(m);
}

rAffineMatrix design_one_to_one_view(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  const double w = design_size_hold(view.design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(view.design_height, cnDesignDefaultHeight);
  const double margin = view.margin;
  // The margin is taken from the view and not worked out again, so it must belong to the same
  // design size, as design_layout sets it.
  rect = {margin + view.pan_y, margin + view.pan_x, margin + w + view.pan_x, margin + h + view.pan_y};
  rAffineMatrix m = affine_identity();
  matrix_viewport(m, ASPECT_STRETCH, 0, 0, w, h, rect.x1, rect.y1, rect.x2, rect.y2);
  turn_about_middle(m, view, view_width, view_height);
  return finite_or_identity(m);
}

rAffineMatrix design_view_matrix(const rDesignView& view, double view_width, double view_height, rRectD& rect) {
  return view.one_to_one ? design_one_to_one_view(view, view_width, view_height, rect)
                         : design_fit_view(view, view_width, view_height, rect);
}

rDesignLayout design_layout(double design_width, double design_height, bool refit, int32_t client_width,
                            int32_t client_height) {
  rDesignLayout out;
  out.view.design_width = design_size_hold(design_width, cnDesignDefaultWidth);
  out.view.design_height = design_size_hold(design_height, cnDesignDefaultHeight);
  const rDesignExtent one = design_one_to_one_extent(out.view.design_width, out.view.design_height);
  int32_t ew = one.width, eh = one.height;
  if (refit || client_width < ew || client_height < eh) {
    const rRectD r = design_fit_rect(client_width, client_height, out.view.design_width, out.view.design_height);
    const auto whole = [](double v) {
      return std::isfinite(v) ? int32_t(std::clamp(round_half_even(v), 0.0, 1e9)) : 0;
    };
    // The extent becomes the fitted rectangle without its margins: 737 x 567 for the default
    // design in 819 x 630. design_drawn_scale fits the design into this extent once more, so it
    // reports a smaller scale than this rectangle suggests.
    ew = whole(r.x2 - r.x1);
    eh = whole(r.y2 - r.y1);
    out.view.zoom = 100;
    out.view.fitted = true;
  } else {
    // This is a share of the client's width, not the drawn scale: an extent of 424 in a client 819
    // wide gives 52, while the design is drawn at scale 1.
    out.view.zoom = int32_t(round_half_even(double(ew) / (std::max(client_width, 1) / 100.0)));
    out.view.one_to_one = true;
    out.view.margin = one.margin;
  }
  out.extent_width = out.view.extent_width = ew;
  out.extent_height = out.view.extent_height = eh;
  const rDesignCentring centring = design_centring(ew, eh, client_width, client_height);
  out.view.pan_x = centring.pan_x;
  out.view.pan_y = centring.pan_y;
  out.layer_width = centring.layer_width;
  out.layer_height = centring.layer_height;
  return out;
}

rDesignCentring design_centring(int32_t extent_width, int32_t extent_height, int32_t client_width,
                                int32_t client_height) {
  rDesignCentring c;
  // An extent of 424 in a client of 819 gets a pan of 197. A larger extent gets none, and the
  // layer grows to hold it.
  c.pan_x = extent_width < client_width ? (client_width - extent_width) / 2 : 0;
  c.pan_y = extent_height < client_height ? (client_height - extent_height) / 2 : 0;
  c.layer_width = std::max(extent_width, client_width);
  c.layer_height = std::max(extent_height, client_height);
  return c;
}

namespace {

int32_t whole_pixels(double v) {
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast, because converting a double outside the int32_t range is undefined.
  return int32_t(std::clamp(round_half_even(v), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

rDesignExtent design_zoom_extent(double design_width, double design_height, int32_t percent) {
  const double w = design_size_hold(design_width, cnDesignDefaultWidth);
  const double h = design_size_hold(design_height, cnDesignDefaultHeight);
  const bool wide = w >= h;
  const double long_side = wide ? w : h, short_side = wide ? h : w;
  // Dividing by 90 makes up for the fit's two 5 % margins: 390 at 100 % needs 433 pixels, of which
  // the fit uses 389.7.
  const int32_t along = std::max(whole_pixels(long_side * percent / 90), 0);
  // The fit tries the short side first; the short extent is made just too long for that to
  // fit, so the design follows the long side, whose rounding to whole pixels weighs least.
  // Near the bound the fit's own arithmetic decides: a pixel more until the long side leads.
  const double bound = std::floor(along / (0.1 + 0.9 * long_side / short_side));
  // For 390 x 300 at 100 % the plain short side is 333 and the bound 340, so 340 is tried first.
  // There the fit by height still needs only 431.8 of the 433 pixels and would draw the design
  // 397.8 wide, so the loop below adds to it.
  int32_t across = std::max({whole_pixels(short_side * percent / 90), whole_pixels(bound), 0});
  const auto extent = [&] { return wide ? rDesignExtent{along, across, 0} : rDesignExtent{across, along, 0}; };
  for (int32_t more = 0; more < 3; ++more) {
    const rDesignExtent e = extent();
    const rRectD r = design_fit_rect(e.width, e.height, w, h);
    if ((wide ? r.x2 - r.x1 : r.y2 - r.y1) == along - 2 * (along * 0.05)) break;
    ++across;
  }
  return extent();
}

double design_drawn_scale(const rDesignView& view) {
  if (view.extent_width <= 0 || view.extent_height <= 0) return 0;
  if (view.one_to_one) return 1;
  // The pan is left out because only the rectangle's width counts.
  const rRectD rect = design_fit_rect(view.extent_width, view.extent_height, view.design_width, view.design_height);
  const double scale = (rect.x2 - rect.x1) / design_size_hold(view.design_width, cnDesignDefaultWidth);
  return std::isfinite(scale) && scale > 0 ? scale : 0;
}

int32_t design_shown_percent(const rDesignView& view) {
  return whole_pixels(round_half_even(design_drawn_scale(view) * 100));
}

int32_t design_rezoom_scroll(int32_t scroll, int32_t client, int32_t old_layer, int32_t new_extent) {
  // With scroll 0, a client of 800 and an old layer of 800 the centre is at 0.5; a new extent of
  // 1600 then gives 800 - 400 = 400. The result is not held to a scroll range and is negative when
  // the new extent is smaller than the client.
  const double ratio = old_layer > 0 ? (double(scroll) + client / 2.0) / old_layer : 0.5;
  return whole_pixels(round_half_even(new_extent * ratio) - client / 2);
}

rZoomBandResult design_zoom_band(const rZoomBandInput& in) {
  rZoomBandResult r;
  rRectD band{.y1 = in.y1, .x1 = in.x1, .x2 = in.x2, .y2 = in.y2};
  rect_double_normalize(band);
  const double bw = band.x2 - band.x1, bh = band.y2 - band.y1;
  // Written as a negated test so that a NaN width is refused as well.
  if (!(bw > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return r;
  double ox = round_half_even(double(in.scroll_x) - in.pan_x + band.x1);
  double oy = round_half_even(double(in.scroll_y) - in.pan_y + band.y1);
  const double mx = in.client_width / bw;
  // A band without height puts no limit on the scale, so the width alone decides.
  const double my = bh > 0 ? in.client_height / bh : INFINITY;
  double f;
  if (mx >= my) {
    f = my;
    // The height limits the scale here, and the spare width is split between both sides. A band of
    // 100 x 150 in a client of 800 x 600 has ratios 8 and 4, so it is drawn 400 wide with 200
    // pixels on either side.
    ox = round_half_even(ox * f) - round_half_even((in.client_width - f * bw) / 2);
  } else {
    f = mx;
    ox = round_half_even(f * ox);
  }
  oy = round_half_even(f * oy);
  const double w = round_half_even(f * in.extent_width), h = round_half_even(f * in.extent_height);
  const double percent = round_half_even(f * in.zoom);
  // Must come before whole_pixels, which turns a value that is not finite into 0 and would hide
  // the failure.
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(percent))
    return r;
  if (w > cnDesignZoomMaxPixels || h > cnDesignZoomMaxPixels) {
    r.too_large = true;
    return r;
  }
  r.zoom = true;
  r.origin_x = whole_pixels(ox);
  r.origin_y = whole_pixels(oy);
  r.width = whole_pixels(w);
  r.height = whole_pixels(h);
  r.percent = whole_pixels(percent);
  return r;
}

std::string design_zoom_label(const rDesignView& view) {
  // The one-to-one flag wins over the fitted one, so a view with both set shows its scale.
  return zoom_caption(view.fitted && !view.one_to_one, design_drawn_scale(view));
}
