/*
 * Draws the shadow preview in layers: pattern, shadow, picture or rectangle, then the frame.
 * shadow_preview_box decides place and size, and place_box turns a fitted box into a viewport
 * mapping that must be set before anything is drawn in the box's coordinates. With a picture, a
 * nearly invisible rectangle casts the shadow first and the picture covers it, drawn directly or
 * taken from the kept layer.
 */
#include "tools/kit/com_shadow_preview.h"

#include <algorithm>
#include <cmath>

#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_tool_preview.h"

namespace {

constexpr double cnShadowPreviewMargin = 20;
// The cast pass draws white at alpha 1: its shadow shows, the rectangle itself does not.
constexpr uint32_t cnShadowCastInk = 0x01FFFFFF;
constexpr uint32_t cnShadowFrame = 0xFF000000;
constexpr uint8_t cnAspectFitCentred = 5;
constexpr uint8_t cnBilinear = 1;

double shadow_preview_share(const rShadowAttr& shadow) {
  if (!shadow.shd_using) return 0.8;
  return shadow.shd_type == 2 ? 0.5 : 0.6;
}

// Clamping alone would let NaN through, so any non-finite width becomes 0; 120 becomes 99 and -3
// becomes 0.
double held_width(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 99.0) : 0.0; }

// A fitted box maps the picture's own pixels onto the view less the margin.
void place_box(cRendererSurface& rs, int32_t width, int32_t height, const rShadowPreviewBox& box) {
  // The mapping needs a box with area and a view larger than 40 px both ways; otherwise the target
  // would be empty or inverted and no mapping is set.
  if (box.fitted && box.width > 0 && box.height > 0 && width > 2 * cnShadowPreviewMargin &&
      height > 2 * cnShadowPreviewMargin)
    rs.SetViewport(cnAspectFitCentred, 0, 0, box.width, box.height, cnShadowPreviewMargin, cnShadowPreviewMargin,
                   width - cnShadowPreviewMargin, height - cnShadowPreviewMargin);
}

void draw_picture(cRendererSurface& rs, cBitmap* picture, const rShadowPreviewBox& box) {
  rs.SetImageFilter(cnBilinear);
  rs.DrawBitmapXYWH(picture, box.x, box.y, box.width, box.height, false, nullptr);
}

}  // namespace

rShadowPreviewBox shadow_preview_box(int32_t view_width, int32_t view_height, const cBitmap* picture,
                                     const rShadowAttr& shadow) {
  rShadowPreviewBox box;
  if (picture) {
    box.width = picture->Width();
    box.height = picture->Height();
  } else {
    const double share = shadow_preview_share(shadow);
    box.width = share * view_width;
    box.height = share * view_height;
  }
  box.x = (view_width - box.width) / 2;
  box.y = (view_height - box.height) / 2;
  // In a 259 x 252 view the limits are 219 and 212. A 200 x 150 picture stays unscaled at (29.5,
  // 51), while one 230 px wide is fitted and drawn from (0, 0).
  if (box.x < 0 || box.y < 0 || box.width > view_width - 2 * cnShadowPreviewMargin ||
      box.height > view_height - 2 * cnShadowPreviewMargin) {
    box.fitted = true;
    box.x = box.y = 0;
  }
  return box;
}

// A picture takes precedence over a shape; with neither, only the pattern and the frame appear.
void draw_shadow_preview(cRendererSurface& rs, int32_t width, int32_t height, const rShadowAttr& shadow,
                         cBitmap* picture, const rTShapeAttr* shape, cKeptLayer* kept) {
  rs.Clear(0xFFFFFFFF);
  paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CHECKER);
  const rShadowPreviewBox box = shadow_preview_box(width, height, picture, shadow);
  place_box(rs, width, height, box);
  if (picture) {
    if (preview_shadow_apply(&shadow, rs, 0)) {
      if (shadow.shd_sfout) {
        rs.NoFill();
        rs.SetLineColor(cnShadowCastInk);
        rs.SetLineWidth(held_width(shadow.shd_sfosz));
      } else {
        rs.SetFillColor(cnShadowCastInk);
        rs.NoPen();
      }
      rs.RectangleXYWH(nullptr, box.x, box.y, box.width, box.height);
      // Reset before the picture is drawn, or the picture would cast the shadow a second time.
      rs.ResetShadow();
    }
    // Only the picture and the view size change the picture's place and pixels.
    cKeptLayer::rStamp stamp;
    // The stamp can leave out the box because, with a picture, the box depends only on the picture
    // and the view size. If no layer is given or Make fails, the picture is drawn directly.
    kept_stamp_add(stamp, rPictureStamp::Of(picture));
    if (kept && (kept->Holds(width, height, stamp) || kept->Make(width, height, stamp, [&](cRendererSurface& layer) {
          place_box(layer, width, height, box);
          draw_picture(layer, picture, box);
        })))
      kept->Lay(rs);
    else
      draw_picture(rs, picture, box);
  } else if (shape) {
    if (shape->shp_usebo) {
      rs.SetLineColor(shape->shp_boclr);
      rs.SetLineWidth(held_width(shape->shp_borsz));
    } else {
      rs.NoPen();
    }
    rs.SetFillColor(shape->shp_bgclr);
    // The outline option has no picture to follow here: the rectangle casts the shadow.
    preview_shadow_apply(&shadow, rs, 0);
    rs.RectangleXYWH(nullptr, box.x, box.y, box.width, box.height);
  }
  // The shape branch leaves its shadow set and a fitted box leaves its mapping, so both are
  // cleared to draw the frame in plain view pixels. For a width of 259 its right edge is at 258,
  // the last pixel column.
  rs.ResetShadow();
  rs.ResetTransformations(true);
  rs.SetPixelSnap(0.5, 0.5);
  rs.NoFill();
  rs.SetLineColor(cnShadowFrame);
  rs.SetLineWidth(1);
  rs.RectangleXYWH(nullptr, 0, 0, width - 1, height - 1);
}
