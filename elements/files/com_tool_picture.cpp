/*
 * Draws a tool root into a new bitmap. The world matrix fits the document into the pixels, the
 * background and underlay come first, and the root then draws while cPictureDrawing keeps its own
 * surface and font aside. Once that scope has closed, the pixels become straight alpha and the
 * optional crop box is mapped through the same matrix. A failure returns null and reports its
 * reason through outcome.
 */
#include "elements/files/com_tool_picture.h"

#include <cmath>

#include "elements/files/com_skins_root.h"
#include "framework/core/zef_2D.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"

namespace {

// The root's drawing for one picture: its lock held when asked, and its surface and font
// given back as they were, also when the drawing raises, so the root never points at the
// picture's surface once it is gone.
class cPictureDrawing {
public:
  cPictureDrawing(rSkinSingleRoot& root, bool lock) : mRoot(root), mLocked(lock) {
    // Locked before the surface and font are read, so the saved pair cannot change under another
    // holder of the lock.
    if (mLocked) mRoot.Lock();
    mSurface = mRoot.surface;
    mFont = mRoot.font;
  }
  ~cPictureDrawing() {
    // Restored before the unlock, so the next holder of the lock finds the root's own surface and
    // font.
    mRoot.surface = mSurface;
    mRoot.font = mFont;
    if (mLocked) mRoot.Unlock();
  }
  cPictureDrawing(const cPictureDrawing&) = delete;
  cPictureDrawing& operator=(const cPictureDrawing&) = delete;

private:
  rSkinSingleRoot& mRoot;
  bool mLocked;
  cRendererSurface* mSurface = nullptr;
  cFont* mFont = nullptr;
};

tToolBitmap failed(eToolPicture* outcome, eToolPicture why) {
  if (outcome) *outcome = why;
  return {};
}

}  // namespace

bool cut_to_int32(double value, int32_t& out) {
  // Tested before the cast, because converting an out-of-range double to int32 is undefined. 96.4
  // gives 96 and -0.7 gives 0; on false, out is left untouched.
  if (!std::isfinite(value) || value <= -2147483648.0 || value >= 2147483648.0) return false;
  out = int32_t(std::trunc(value));
  return true;
}

tToolBitmap tool_picture(rSkinSingleRoot& root, const rToolPicture& picture, eToolPicture* outcome) {
  if (outcome) *outcome = eToolPicture::DRAWN;
  if (picture.width < 1 || picture.height < 1) return failed(outcome, eToolPicture::NO_BITMAP);
  tToolBitmap bitmap(new cBitmap(picture.width, picture.height, bmf_32BGRA));
  cSurfaceBitmap target;
  cRendererSurface rs;
  if (!bitmap->Allocate(picture.width, picture.height) || !target.Bind(bitmap.get(), true) || !rs.Attach(&target))
    return failed(outcome, eToolPicture::NO_BITMAP);
  rAffineMatrix world;
  matrix_identity(world);
  matrix_viewport(world, ASPECT_XMID_YMID, 0, 0, root.Width(), root.Height(), 0, 0, picture.width, picture.height);
  rs.SetWorldMatrix(world, true);
  rs.Clear(picture.background);
  if (picture.underlay) picture.underlay(rs);

  // Declared outside the drawing scope so that it outlives the root's use of it.
  cFontWinTT picture_font;
  {
    const cPictureDrawing drawing(root, picture.take_lock);
    root.PrepareToolDrawing(&rs, &picture_font, nullptr, nullptr, cnWithShadows.level, cnWithShadows.limit, false,
                            0);
    if (picture.kind == TOOL_TEXT || picture.kind == TOOL_MAGNIFIER || picture.kind == TOOL_TYPE)
      root.Draw(false, picture.draw_all);
  }
  target.Demultiply();
  if (!picture.crop.on) return bitmap;

  // Drops what the tool's drawing left in the transformations, so the box is mapped by the world
  // matrix alone.
  rs.ResetTransformations(true);
  rs.SetWorldMatrix(world, true);
  const rToolPictureCrop& box = picture.crop;
  // Added as doubles, since x + w could overflow int32.
  double x1 = box.x, y1 = box.y, x2 = double(box.x) + box.w, y2 = double(box.y) + box.h;
  rs.TransformPoint(x1, y1, true);
  rs.TransformPoint(x2, y2, true);
  int32_t ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
  // Corners mapped to 96.4 and 182.1 give a copy 86 pixels wide; 5.2 and 5.9 both cut to 5 and end
  // as BAD_CROP.
  if (!cut_to_int32(x1, ix1) || !cut_to_int32(y1, iy1) || !cut_to_int32(x2, ix2) || !cut_to_int32(y2, iy2) ||
      ix2 <= ix1 || iy2 <= iy1)
    return failed(outcome, eToolPicture::BAD_CROP);
  rs.Detach();
  cBitmap* cropped =
      bitmap->Clone(ix2 - ix1, iy2 - iy1, bm_crop | bm_align_left | bm_align_top, ix1, iy1, ix2 - ix1, iy2 - iy1);
  if (!cropped) return failed(outcome, eToolPicture::BAD_CROP);
  return tToolBitmap(cropped);
}
