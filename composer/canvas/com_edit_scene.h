// TEditScene: the edit overlay, the topmost layer of the editing canvas. Over the rendered
// composition it draws what belongs to editing: the selected object's translucent outline,
// its frame and handles, the crop and perspective editors, a magnifier's zoom buttons, the
// end handles of a selected line or pointer, the preview of an object being drawn, the guide
// of a dragged scene edge and, on an empty canvas, the start screen.
//
//   TEditScene overlay(&canvas);
//   canvas.SetScenes(&composition, &overlay, &checker);
//   ... the canvas asks the layer's bitmap; the overlay renders on the UI thread ...
//   canvas.HitRegion(HP_ROTATE)->HitAtF(x, y);   // what the last render drew there
//
// Drawing a handle is what makes it grabbable: every handle is drawn into the canvas's hit
// region of its part, in layer (content) pixels, and each render clears them all first, so
// a handle not drawn cannot be hovered. Handle sizes are screen pixels turned into scene
// units under the transformation in force: handles keep their size at every zoom and turn
// and stretch with the object.
//
// UI thread only; the composition is read under gCaptureLock, entered once per render.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/scenes/qln_scene.h"
#include "framework/core/zef_2D.h"

class TCaptureControl;
class cFontWinTT;
class cPath;
class cRendererSurface;
class cTransformations;
class cViewCallout;
class cViewMagnifier;
class cViewShape;
class cViewSingle;
class cViewText;
struct rCapEntry;

// The start screen's three tile backgrounds (face, inner face, highlight) in a 100-unit box.
const cPath& start_tile_path(int32_t index);

class TEditScene : public TRenderingSceneDirect {
public:
  explicit TEditScene(TCaptureControl* canvas);
  ~TEditScene() override;

  void Render(int32_t width, int32_t height) override;
  // The render on any context attached to a layer of width x height pixels; cleared: the
  // context's pixels are all 0 already.
  void Draw(cRendererSurface& rs, int32_t width, int32_t height, bool cleared = false);

  // Scene units to layer pixels, as the last render mapped them.
  const rAffineMatrix& ViewMatrix() const { return mViewMatrix; }
  // The view of the last render (null when the scene was too small to map), and on top of
  // it the selected object's size correction and rotation (null without a selection).
  const cTransformations* ViewTransform() const { return mViewTransform.get(); }
  const cTransformations* ObjectTransform() const { return mObjectTransform.get(); }

  // The views of the tool being placed, kept while one drag lasts. The canvas frees the
  // others at the next press of their tool; the magnifier's it makes at the press and hands
  // to the new entry at the release.
  std::unique_ptr<cViewSingle> mPreviewSingle;
  std::unique_ptr<cViewShape> mPreviewShape;
  std::unique_ptr<cViewCallout> mPreviewCallout;
  std::unique_ptr<cViewText> mPreviewText;
  std::unique_ptr<cViewMagnifier> mPreviewMagnifier;
  int32_t mCalloutNumber = 0;
  // Layouts of tool views this overlay made, counted: a preview and a placed text or
  // callout are laid out once a drag.
  int32_t mLayouts = 0;

  // What the tool views are told of the zoom: true below 501 percent (they then draw their
  // shadows).
  bool ZoomFlag() const;

private:
  void DrawSelected(cRendererSurface& rs, rCapEntry& s);
  void DrawFrame(cRendererSurface& rs, rCapEntry& s);
  void DrawZoomControls(cRendererSurface& rs, rCapEntry& s);
  void DrawPerspectiveEditor(cRendererSurface& rs, rCapEntry& s);
  void DrawSelectedLine(cRendererSurface& rs, rCapEntry& l);
  void DrawOutline(cRendererSurface& rs, rCapEntry& s);
  void DrawPointerOutline(cRendererSurface& rs, rCapEntry& l);
  void DrawPlacedOutline(cRendererSurface& rs, rCapEntry& s, double anchor_x, double anchor_y, bool centre);
  void DrawPreview(cRendererSurface& rs);
  void DrawSceneEdgeGuide(cRendererSurface& rs, double left, double top);
  void DrawLens(cRendererSurface& rs);
  void DrawStartScreen(cRendererSurface& rs);

  TCaptureControl* mCanvas;
  std::unique_ptr<cFontWinTT> mFont;
  rAffineMatrix mViewMatrix{};
  std::unique_ptr<cTransformations> mViewTransform;
  std::unique_ptr<cTransformations> mObjectTransform;
};
