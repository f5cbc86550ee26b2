// The tool preview above the tool properties of the composer: the vector tool of the
// current drawing mode as it will look when placed, with the current tool attributes, or a
// hint when no drawing tool is chosen.
//
//   TToolScene scene(&canvas);
//   TToolControl control(view_tool_panel, &scene);   // the composer invalidates the scene
//                                                     // when the mode, tool or attributes change
//
// A direct scene: renders on the UI thread, reading the canvas's mode and loaded tools
// without the composition lock.
#pragma once

#include <cstdint>
#include <memory>

#include "composer/canvas/com_canvas_view.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class TCaptureControl;
class cFontWinTT;
class cRendererSurface;

class TToolScene : public TRenderingSceneDirect {
public:
  explicit TToolScene(TCaptureControl* canvas);
  ~TToolScene() override;

  void Render(int32_t width, int32_t height) override;
  void Draw(cRendererSurface& rs, int32_t width, int32_t height);

  // What the last render placed: the tool's box (scene coordinates of the tool) and where
  // it went; nothing placed when the hint or nothing was drawn.
  double mBoxX = 0, mBoxY = 0, mBoxW = 0, mBoxH = 0;
  rViewPlace mPlaced;

private:
  bool DrawTool(cRendererSurface& rs, int32_t width, int32_t height);
  void DrawHint(cRendererSurface& rs, int32_t width);

  TCaptureControl* mCanvas;
  std::unique_ptr<cFontWinTT> mFont;
};

// The control the preview is shown in; double clicks do not reach it.
class TToolControl : public TQLNCustomControl {
public:
  TToolControl(QWidget* owner, TToolScene* scene);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
