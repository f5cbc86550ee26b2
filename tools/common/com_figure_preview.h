// The live samples of the line and shape tools: what a line or a shape in its current
// settings looks like, drawn on a canvas pattern by the tools' settings dialogs (through a
// TViewScene, com_tool_preview_view.h, pattern CHECKER) and by the composer's tool hint
// (its own pattern and a small view).
//
//   draw_line_preview(rs, font, 222, 217, line, CANVAS_PATTERN_CHECKER);
//   draw_shape_preview(rs, font, 280, 280, shape, CANVAS_PATTERN_CHECKER);
//
// The line runs from S = (20, height - 20) to E = (width - 20, 20), its heads by the arrow
// rule of com_arrow_head.h (the start head's tip on S, the end head's on E), its shadow
// always cast as a drop shadow. The shape fills a centred box min(width, height) - 90 wide
// (less half the border's width when it has one), half as high for an ellipse; circles,
// polygons and stars take half the box's larger side as radius, or its smaller side with
// shp_small, by the shape rule of com_object_shapes.h. Both end with the one-pixel frame.
//
// Any record draws: widths and shadow sizes are held to 0..99, arrow sizes to 999 (none
// for a size not above 0), sides and star points to the dialogs' ranges; a box of no width
// (a small view, a border wider than the box) shows only the pattern and the frame.
// Nothing is kept between calls and nothing is reported.
#pragma once

#include <cstdint>

class cFont;
class cRendererSurface;
struct rTLineAttr;
struct rTShapeAttr;

// The context is attached to a view of width x height pixels; pattern is a canvas pattern
// code (eCanvasPattern). The line preview does not use the font; the shape preview selects
// it on the context and draws no text.
void draw_line_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTLineAttr& line,
                       uint8_t pattern);
void draw_shape_preview(cRendererSurface& rs, cFont& font, int32_t width, int32_t height, const rTShapeAttr& shape,
                        uint8_t pattern);

// The shape preview's box in a view: its left, top, width and height (width not above 0:
// nothing is drawn).
struct rShapePreviewBox {
  double x = 0, y = 0, width = 0, height = 0;
};
rShapePreviewBox shape_preview_box(int32_t width, int32_t height, const rTShapeAttr& shape);
