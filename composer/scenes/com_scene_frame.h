// The scene frame that the canvas picture, the output image and the sampling surface share:
// the background fill, the background picture or inner colour, and the border. One code,
// so that what the canvas shows is what the output takes.
//
//   rGradient* g = scene_background_fill(rs, composition);  rs.Rectangle(...);  if (g) g->Unset(rs);
//   scene_draw_border(rs, composition, scene_w, scene_h);
#pragma once

#include <cstdint>

class cRendererSurface;
struct rCaptureCommons;
struct rComposition;
struct rGradient;

// The background's fill for the shape drawn next, with no pen: the gradient bc_bckgrd when
// in use (answered, to unset afterwards), else the colour df_bckclr (null answered).
rGradient* scene_background_fill(cRendererSurface& rs, const rComposition& c);
// The border inset: half of bo_width with df_border, else 0.
double scene_border_inset(const rComposition& c);
// The rectangle (i, i)-(W - i, H - i), rounded by bo_rndpxs with bo_rnduse, filled with
// the background.
void scene_fill_inside(cRendererSurface& rs, const rComposition& c, double width, double height);

// The background picture or the inner colour of a scene width x height (the output's step
// and the canvas's). The picture: with canvas, the reduced copy first and only when it was
// prepared for this size; else the framed copy, then the plain picture; inside the rounded
// rectangle with bo_rnduse. Without a picture, the colour inside the border with bc_useclr
// and bc_ibonly. Answers false when the canvas found a picture of another size (nothing
// drawn; the caller asks for a new one).
bool scene_draw_background(cRendererSurface& rs, const rComposition& c, const rCaptureCommons& commons, double width,
                           double height, bool canvas);
// The border with df_border: no fill, width bo_width, pen bo_grad in use or bo_color, the
// rounded or plain rectangle inset by half the width.
void scene_draw_border(cRendererSurface& rs, const rComposition& c, double width, double height);
