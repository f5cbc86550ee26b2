// The backgrounds the composer canvas and the preview panes paint before their content:
// one pattern over a whole attached drawing context.
//
//   paint_canvas_pattern(rs, width, height, CANVAS_PATTERN_CONFIGURED);  // the user's choice
//   rs.ResetStyles();                                                  // then draw on top
//
// The painter leaves the pen, fill and line settings as its pattern set them (a caller sets
// its own, or resets the context) and no transformation behind. The gradients of the
// gradient and notepad patterns live only during the call: the fill is made solid before
// they go, so the context never keeps a freed gradient.
#pragma once

#include <cstdint>
#include <functional>

class cRendererSurface;

// The codes of the canvas menu, as the settings store them (canvas_pattern_to_name).
enum eCanvasPattern : uint8_t {
  CANVAS_PATTERN_CONFIGURED = 0,  // the settings' scn_canv; white when that is 0 or unknown
  CANVAS_PATTERN_CHECKER = 1,
  CANVAS_PATTERN_CROSSHATCH = 2,
  CANVAS_PATTERN_SOLID = 3,
  CANVAS_PATTERN_GRADIENT = 4,
  CANVAS_PATTERN_STRIPES = 5,
  CANVAS_PATTERN_NOTEPAD = 6,
  CANVAS_PATTERN_TECHNIC = 7,
  CANVAS_PATTERN_TICTAC = 8,
};

// Paints the rectangle (0, 0)-(width, height) of the attached context with the pattern;
// any other code paints opaque white. Nothing for a detached context; a size of 0 draws
// nothing outside the surface.
void paint_canvas_pattern(cRendererSurface& rs, int32_t width, int32_t height, uint8_t pattern);

// A preview as the dialogs and property pages show one: the checker pattern over
// (0, 0)-(width, height), the content drawn on it (none: nothing), then the one-pixel black
// frame along the edges (scene_frame_paint).
using tPreviewContent = std::function<void(cRendererSurface& rs, int32_t width, int32_t height)>;
void paint_checker_preview(cRendererSurface& rs, int32_t width, int32_t height, const tPreviewContent& content);
