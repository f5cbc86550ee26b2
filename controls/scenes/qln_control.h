// TQLNCustomControl: a widget that shows one scene filling it. Every own control of the
// system (button, label, heading, tool bar, colour views, previews) derives from it and
// keeps its visual state in its scene: a property change stores the value in the scene
// and calls Invalidate(true, 0, 0); the picture follows with the next paint.
//
//   auto* scene = new cMyScene;          // the subclass that makes the scene frees it,
//   control->SetScene(scene);            // after the control stops painting it
//
// The control is opaque: its background is never erased, the scene's picture covers it.
#pragma once

#include <QWidget>

#include "controls/scenes/qln_scene.h"

class TQLNCustomControl : public QWidget, public cSceneView {
public:
  explicit TQLNCustomControl(QWidget* parent = nullptr);
  // Unlinks the scene; never frees it.
  ~TQLNCustomControl() override;

  // Links the scene (the control shows it) and asks it for a picture of the control's
  // size; null shows no scene.
  void SetScene(TRenderingScene* scene);
  TRenderingScene* Scene() const { return mScene; }

  int32_t SceneViewWidth() const override { return width(); }
  int32_t SceneViewHeight() const override { return height(); }
  void SceneRepaint() override { update(); }
  QObject* SceneViewObject() override { return this; }
  void SceneGone(TRenderingScene* scene) override;

protected:
  // Shows the scene's picture; without a picture yet, asks the scene for one.
  void paintEvent(QPaintEvent* event) override;
  // The scene renders again at the new size.
  void resizeEvent(QResizeEvent* event) override;
  // Without a scene: a red dashed frame around the control.
  virtual void DrawNoScene(QPainter& painter);

private:
  TRenderingScene* mScene = nullptr;
};
