/*
 * Paints a scene's background and border from the composition's settings. The fill, the rounded
 * background picture and the border all take their rectangle from scene_border_inset, so their
 * edges line up. Pen, fill and gradient are state of the shared renderer: what a routine switches
 * off or sets for its shape is restored afterwards, except in scene_background_fill, which leaves
 * that to its caller.
 */
#include "composer/scenes/com_scene_frame.h"

#include <memory>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"

namespace {

bool picture_open(const cBitmap* b) { return b && b->IsOpened(); }

// The picture through a source rectangle into the scene, or into the rounded inside.
void draw_background_picture(cRendererSurface& rs, const rComposition& c, cBitmap* picture, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh, bool whole, double width, double height) {
  // Rounded corners need a path to draw into, so the rectangle is recorded instead of painted and
  // its path taken from the group. If recording fails or yields no path, no picture is drawn.
  // Without rounding the picture covers the full scene, with no inset. With whole set, the source
  // rectangle is ignored.
  if (c.bo_rnduse) {
    const double i = scene_border_inset(c);
    cPathGroup group;
    if (!rs.BeginRecording(&group, true, false)) return;
    rs.RoundedRectangleR(nullptr, i, i, width - i, height - i, c.bo_rndpxs);
    rs.EndRecording();
    std::unique_ptr<cPath> path = group.GetPath(1);
    if (!path) return;
    if (whole)
      rs.DrawWholeBitmapInPath(picture, path.get(), nullptr, true);
    else
      rs.DrawBitmapPartInPath(picture, path.get(), sx, sy, sw, sh, true, nullptr);
  } else if (whole) {
    rs.DrawBitmapXYWH(picture, 0, 0, width, height, true, nullptr);
  } else {
    rs.DrawBitmapPart(picture, sx, sy, sw, sh, 0, 0, width, height, true, nullptr);
  }
}

}  // namespace

// The returned gradient still belongs to the composition; the caller only unsets it after drawing.
// The pen stays off until the caller restores it.
rGradient* scene_background_fill(cRendererSurface& rs, const rComposition& c) {
  rs.NoPen();
  if (c.bc_bckgrd && c.bc_bckgrd->used) {
    c.bc_bckgrd->SetFill(rs);
    return c.bc_bckgrd.get();
  }
  rs.SetFillColor(c.df_bckclr);
  return nullptr;
}

// A stroke lies half on each side of its path, so a border 10 wide is inset by 5 and covers 0 to
// 10, just inside the scene's edge.
double scene_border_inset(const rComposition& c) { return c.df_border ? c.bo_width / 2.0 : 0; }

void scene_fill_inside(cRendererSurface& rs, const rComposition& c, double width, double height) {
  const double i = scene_border_inset(c);
  rGradient* gradient = scene_background_fill(rs, c);
  if (c.bo_rnduse)
    rs.RoundedRectangleR(nullptr, i, i, width - i, height - i, c.bo_rndpxs);
  else
    rs.Rectangle(nullptr, i, i, width - i, height - i);
  // The gradient may be unset only after the shape is drawn, as the shape is what uses it.
  if (gradient) gradient->Unset(rs);
  rs.RestorePen();
}

bool scene_draw_background(cRendererSurface& rs, const rComposition& c, const rCaptureCommons& commons, double width,
                           double height, bool canvas) {
  // The prepared pictures: bg_image2 framed and bg_image3 reduced, both with a 2-pixel
  // margin, made for bg_width x bg_height.
  cBitmap* framed = commons.bg_image2.get();
  cBitmap* reduced = commons.bg_image3.get();
  cBitmap* plain = commons.bg_image.get();
  if (c.bc_useimg && commons.HasBackgroundImage()) {
    // Sizes are compared as whole pixels, so a scene 800.7 wide matches a picture prepared for
    // 800. The output skips this check and stretches the picture it has to the scene.
    if (canvas && (commons.bg_width != int32_t(width) || commons.bg_height != int32_t(height))) return false;
    // The copy must be larger than its two margins of 2 pixels, or no source would remain: a 404 x
    // 304 copy is read from (2, 2) as 400 x 300.
    if (canvas && picture_open(reduced) && reduced->Width() > 4 && reduced->Height() > 4)
      draw_background_picture(rs, c, reduced, 2, 2, reduced->Width() - 4, reduced->Height() - 4, false, width, height);
    else if (picture_open(framed))
      draw_background_picture(rs, c, framed, 2, 2, commons.bg_width, commons.bg_height, false, width, height);
    else if (picture_open(plain))
      draw_background_picture(rs, c, plain, 0, 0, 0, 0, true, width, height);
    // Also true when none of the pictures is open: false is kept for the size mismatch, and the
    // inner colour does not step in for a configured picture.
    return true;
  }
  if (c.bc_useclr && c.bc_ibonly) scene_fill_inside(rs, c, width, height);
  return true;
}

void scene_draw_border(cRendererSurface& rs, const rComposition& c, double width, double height) {
  if (!c.df_border) return;
  const double i = scene_border_inset(c);
  rs.NoFill();
  rs.SetLineWidth(c.bo_width);
  // The plain colour is set first so that it remains as the pen when the gradient is not in use or
  // its SetPen fails.
  rs.SetLineColor(c.bo_color);
  const bool graded = c.bo_grad && c.bo_grad->used && c.bo_grad->SetPen(rs);
  if (c.bo_rnduse)
    rs.RoundedRectangleR(nullptr, i, i, width - i, height - i, c.bo_rndpxs);
  else
    rs.Rectangle(nullptr, i, i, width - i, height - i);
  if (graded) c.bo_grad->Unset(rs);
  rs.RestoreFill();
}
