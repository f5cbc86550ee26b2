// TEditAttrGradient: the page of the composer's tool pane that edits a gradient attribute of
// the current tool: "Gradient Editor" at the top right opens the gradient editor window on
// the element's gradient (or on a new one when the element has none), and a framed preview
// below shows the gradient over the checker pattern. The answer of the window decides:
//
//   Apply    the element takes the edited gradient (attached when it had none); reported.
//   Cancel   nothing changes (a gradient made for the window is dropped unseen).
//   Discard  the element's gradient goes (plain colour again); reported when it had one.
//
// The window edits a copy: the canvas and the tool preview may draw the tool's root on a
// render thread, so the element's gradient is attached, replaced (Take) and freed only under
// the root's lock, and never handed to a window that runs an event loop. The page itself
// shows a copy of its own, taken under the lock.
//
//   auto* page = new TEditAttrGradient(pane, gCaptureCommons);
//   page->Bind(node, attr, [this](rToolAttr* a) { ToolAttrChanged(a); }, root);
//   page->show();                    // shows the attribute's gradient
//
// The first time the window opens, its stored position (form_grad of the settings) becomes
// the point 6 px below the button's bottom-left corner; a stored position is left alone.
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "views/com_tool_attrs.h"

class QFrame;
class TEditAttrGradient;
class TQLNColorButton;
class rObjGradient;
struct rCaptureCommons;
struct rGradient;

// The preview (named apart from the tool preview's TViewScene and TViewControl, which live
// in the same program): the checker pattern, the gradient in the area 10 px inside the
// edges, a black frame. Without a gradient only the pattern and the frame.
class TAttrGradientScene : public TRenderingSceneDirect {
public:
  explicit TAttrGradientScene(TEditAttrGradient* editor) : mEditor(editor) {}
  ~TAttrGradientScene() override;
  void Render(int32_t width, int32_t height) override;

private:
  TEditAttrGradient* mEditor;  // draws the editor's shown gradient
};

// Shows the preview; takes no input.
class TAttrGradientControl : public TQLNCustomControl {
public:
  TAttrGradientControl(QWidget* parent, TAttrGradientScene* scene);
  ~TAttrGradientControl() override;
};

class TEditAttrGradient : public QWidget, public TEditAttrBase {
public:
  // settings holds the window's stored position and the folders it works in; may be null
  // (the window then opens at the button without storing anything). Not owned.
  TEditAttrGradient(QWidget* parent, rCaptureCommons* settings);
  ~TEditAttrGradient() override;

  // The gradient editor window on the gradient at the screen point: 1 Apply, 2 Cancel,
  // 3 Discard, 0 when there is no window to run (nothing changes). Tests put a fake here; by
  // default the program's gradient editor (gGradientEditorHook) over the settings.
  std::function<int32_t(rGradient& gradient, int32_t x, int32_t y)> RunGradientEditor;

  // Shows the element's gradient on the button and in the preview (the pane calls it when
  // it shows the page).
  void ShowGradient();
  // "Gradient Editor".
  void EditorClick();
  // The point 6 px below the button's bottom-left corner, in screen pixels.
  QPoint EditorPoint() const;

  // The element whose gradient the page edits; null for an attribute of another kind.
  rObjGradient* GradientElement() const;
  // The copy the button and preview show; null while the element has no gradient.
  rGradient* ShownGradient() const { return mShown.get(); }

  TQLNColorButton* EditorButton() const { return mButton; }
  TAttrGradientControl* Preview() const { return mPreview; }
  TAttrGradientScene* PreviewScene() const { return mScene.get(); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  rCaptureCommons* mSettings;
  std::unique_ptr<rGradient> mShown;
  std::unique_ptr<TAttrGradientScene> mScene;
  TQLNColorButton* mButton = nullptr;
  QFrame* mPanel = nullptr;
  TAttrGradientControl* mPreview = nullptr;
};
