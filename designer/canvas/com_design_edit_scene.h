// The edit overlay of the design canvas, its topmost layer: renders on the UI thread when the
// canvas paints after an invalidation, in design coordinates (the view the canvas gives).
// Each pass clears the canvas's 23 handle hit tests first, so a handle not drawn cannot be
// hovered; without a document it draws the start tiles (and the logo link) into theirs,
// hovered and pressed as the canvas's tick left them.
//
//   TDesignEditScene overlay(&control);
//   control.SetScenes(&design, &overlay, &background);
//   overlay.Invalidate(true, 0, 0);          // the next paint renders it
#pragma once

#include <cstdint>
#include <memory>

#include "controls/scenes/qln_scene.h"
#include "framework/core/zef_2D.h"

class TDrawControl;
class cFontWinTT;
class cRendererSurface;
class cTransformations;

class TDesignEditScene : public TRenderingSceneDirect {
public:
  explicit TDesignEditScene(TDrawControl* canvas);
  ~TDesignEditScene() override;

  void Render(int32_t width, int32_t height) override;
  // The pass on any attached context.
  void Draw(cRendererSurface& rs);

  // Design units to layer pixels, as the last pass mapped them; and the surface's
  // transformations right after the view was installed (null when the view was too small).
  const rAffineMatrix& ViewMatrix() const { return mViewMatrix; }
  const cTransformations* ViewTransform() const { return mViewTransform.get(); }

private:
  TDrawControl* mCanvas;
  std::unique_ptr<cFontWinTT> mFont;         // the element marks' (290 dpi, Arial bold 20)
  std::unique_ptr<cFontWinTT> mCaptionFont;  // the start tiles' captions
  rAffineMatrix mViewMatrix{};
  std::unique_ptr<cTransformations> mViewTransform;
};
