// TQLNCustomControl: a widget that shows one scene filling it. Every own control of the
// system (button, label, heading, tool bar, colour views, previews) derives from it and
// keeps its visual state in its scene: a property change stores the value in the scene
// and calls Invalidate(true, 0, 0); the picture follows with the next paint.
//
//   auto* scene = new cMyScene;          // the subclass that makes the scene frees it,
//   control->SetScene(scene);            // after the control stops painting it
//
// The control is opaque: its background is never erased, the scene's picture covers it.
//
// Start-up. Captions are shaped and drawn through the framework's registries, which
// framework_startup makes: a control made before it (or after framework_shutdown) raises
// errPreCondition "{framework_startup}" from its constructor instead of drawing blank, and so
// does every own control, canvas and window built on them. A window that answers failures
// with a result (message_box: -1) answers that.
//
// Focus. A control that can hold the keyboard focus shows it: with its own look (a button's
// glow, a check box's blue box) where its scene has one (SceneShowsFocus), else with a
// focus frame (paint_focus_frame) drawn over the picture. Controls that take no input take
// no focus.
//
// Tab stops. A control is a Tab stop (and takes the focus by a click) while its TabStop is
// on and it can act (Usable): a disabled check box or colour button and a grey button are
// passed over, and give a focus they hold to the next stop when they stop being usable.
#pragma once

#include <QWidget>

#include "controls/scenes/qln_scene.h"

class QPainter;
class QRect;

// Raises errPreCondition "{framework_startup}" unless the framework has started.
void controls_require_startup();

// The focus frame: a two-pixel edge just inside rect in the platform's highlight colour (the
// colour its focused buttons are edged with).
void paint_focus_frame(QPainter& painter, const QWidget* widget, const QRect& rect);

class TQLNCustomControl : public QWidget, public cSceneView {
public:
  explicit TQLNCustomControl(QWidget* parent = nullptr);
  // Unlinks the scene; never frees it.
  ~TQLNCustomControl() override;

  // Links the scene (the control shows it) and asks it for a picture of the control's
  // size; null shows no scene.
  void SetScene(TRenderingScene* scene);
  TRenderingScene* Scene() const { return mScene; }

  // Return or keypad Enter while the control has the focus: a button presses itself and
  // answers true; controls that do nothing with it answer false (the window may act).
  virtual bool ReturnKey() { return false; }

  // The control's wish to be a Tab stop; it takes the focus only while Usable too.
  void SetTabStop(bool on);
  bool TabStop() const { return mTabStop; }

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
  // Whether the scene's picture shows the focus itself; when not, the control draws the
  // focus frame over it while it has the focus.
  virtual bool SceneShowsFocus() const { return false; }
  // How far the picture fades into its own background while the control is disabled (0 to
  // 1): 0 for a scene that draws its own disabled look.
  virtual double DisabledFade() const { return 0.0; }
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Whether the control can act now; a control whose answer changes calls UpdateTabStop.
  virtual bool Usable() const { return true; }
  // The focus policy from TabStop and Usable; a focus the control holds while it may not
  // moves on to the next stop of its window.
  void UpdateTabStop();

private:
  TRenderingScene* mScene = nullptr;
  bool mTabStop = false;
};

// A preview's control: fills its panel (a layout of its own is made when the panel has none)
// and shows the scene, which it never owns; a double click is no click. The previews of the
// tools' dialogs, the text editors and the designer's pages are made of it.
class TQLNPanelControl : public TQLNCustomControl {
public:
  TQLNPanelControl(QWidget* panel, TRenderingScene* scene);
  ~TQLNPanelControl() override;

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
