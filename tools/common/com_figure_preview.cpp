#include "tools/common/com_figure_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "tools/common/com_arrow_head.h"
#include "tools/common/com_object_shapes.h"
#include "tools/common/com_tool_preview.h"

namespace {

// The line's ends lie this far inside the view's corners.
constexpr double cnLineInset = 20;
// The shape box leaves 30 pixels (and half the border) on one side and 60 on the other.
constexpr double cnShapeMargin = 30, cnShapeSpare = 60;
// Arrow sizes (percent) beyond the dialogs' range are held to it, as on the canvas.
constexpr double cnFigureArrowMax = 999;
// The outline pass strokes in white at alpha 1: only its shadow shows.
constexpr uint32_t cnFigureOutlineInk = 0x01FFFFFF;

double held_size(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 99.0) : 0.0; }

bool gradient_in_use(const std::unique_ptr<rGradient>& gradient) { return gradient && gradient->used; }

void gradient_release(const std::unique_ptr<rGradient>& gradient, cRendererSurface& rs) {
  if (gradient) gradient->Unset(rs);
}

// The head at the end (ex, ey) of the line to (fx, fy) as the begin or final marker; the
// end moves to where the line is drawn to.
void figure_head(cRendererSurface& rs, double& ex, double& ey, double fx, double fy, int32_t size, bool begin) {
  if (size <= 0) return;
  const rArrowHead head = arrow_head(ex, ey, fx, fy, std::min(double(size), cnFigureArrowMax));
  if (!head.valid) return;
  ex = head.end_x;
  ey = head.end_y;
  arrow_head_marker(rs, head, begin);
}

}  // namespace

void draw_line_preview(cRendererSurface& rs, cFont&, int32_t width, int32_t height, const rTLineAttr& line,
                       uint8_t pattern) {
  if (width <= 0 || height <= 0) return;
  paint_canvas_pattern(rs, width, height, pattern);
  rs.ResetStyles();
  // Whatever kind the record names, the line casts a drop shadow.
  if (line.shadow) preview_shadow_apply(line.shadow.get(), rs, 1);
  double sx = cnLineInset, sy = height - cnLineInset;
  double ex = width - cnLineInset, ey = cnLineInset;
  rs.SetLineWidth(held_size(line.pen_width));
  rs.SetLineColor(line.pen_color);
  if (gradient_in_use(line.pen_grad)) line.pen_grad->SetPen(rs);
  if (line.pen_frarr) figure_head(rs, sx, sy, ex, ey, line.pen_frasz, true);
  if (line.pen_toarr) figure_head(rs, ex, ey, sx, sy, line.pen_toasz, false);
  // Drawn from E' to S': the begin head sits on the line's last point, S'.
  rs.Line(nullptr, ex, ey, sx, sy);
  gradient_release(line.pen_grad, rs);
  preview_frame_draw(rs, width, height);
}

rShapePreviewBox shape_preview_box(int32_t width, int32_t height, const rTShapeAttr& shape) {
  rShapePreviewBox box;
  const double border = shape.shp_usebo && std::isfinite(shape.shp_borsz) ? std::max(0.0, shape.shp_borsz) : 0;
  const double margin = cnShapeMargin + border / 2;
  box.width = std::min(width, height) - margin - cnShapeSpare;
  box.height = shape.shp_kind == SHAPE_KIND_ELLIPSE && !shape.shp_circl ? box.width / 2 : box.width;
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

void draw_shape_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTShapeAttr& shape,
                        uint8_t pattern) {
  if (width <= 0 || height <= 0) return;
  paint_canvas_pattern(rs, width, height, pattern);
  rs.ResetStyles();
  rs.SetFont(&font);
  const rShapePreviewBox box = shape_preview_box(width, height, shape);
  if (box.width > 0) {
    const rShapeOutline outline = shape_outline_held(shape_outline(shape));
    const auto figure = [&] {
      capture_draw_shape(rs, outline, box.x, box.y, box.width, box.height, SHAPE_RADIUS_BY_SMALL, nullptr);
    };
    const rShadowAttr* shadow = shape.shadow.get();
    if (shadow && preview_shadow_apply(shadow, rs, 0) && shadow->shd_sfout) {
      rs.NoFill();
      rs.SetLineColor(cnFigureOutlineInk);
      rs.SetLineWidth(held_size(shadow->shd_sfosz));
      figure();
      rs.ResetShadow();
    }
    if (shape.shp_usebo) {
      rs.SetLineWidth(std::max(0.0, shape.shp_borsz));
      rs.SetLineColor(shape.shp_boclr);  // switches the pen on
      if (gradient_in_use(shape.shp_bogrd)) shape.shp_bogrd->SetPen(rs);
    } else {
      rs.NoPen();
    }
    rs.SetFillColor(shape.shp_bgclr);  // switches the fill on
    if (gradient_in_use(shape.shp_bggrd)) shape.shp_bggrd->SetFill(rs);
    figure();
    gradient_release(shape.shp_bogrd, rs);
    gradient_release(shape.shp_bggrd, rs);
  }
  preview_frame_draw(rs, width, height);
}
