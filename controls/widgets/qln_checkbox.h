// The program's own check box, drawn by its scene; with IsRadio it looks like a radio button.
// It keeps an Enabled state of its own (look and toggling only: a disabled box still takes
// the focus), glows around its caption while the mouse is over it, and fires OnClick
// whenever its checked state changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class cFontWinTT;
class cHitTest;
class TQLNCheckBox;

class TCheckBoxScene : public TRenderingSceneDirect {
public:
  explicit TCheckBoxScene(TQLNCheckBox* box);
  ~TCheckBoxScene() override;

  void Render(int32_t width, int32_t height) override;
  // While hovered: ends the hover once the cursor has left the control.
  void Tick() override;

  cHitTest& Hit() { return *mHit; }
  cFontWinTT& Font() { return *mFont; }
  void UpdateFont();

  // The properties (the check box's setters store them and re-render).
  bool master_color = true;
  bool enabled = true;
  bool is_radio = false;
  std::string font_face = "Arial";
  double font_size = 9.0;
  uint8_t font_style = 0;
  std::string caption = "Check Box";
  bool checked = false;

  // The state.
  bool hover = false;
  bool pressed = false;
  bool focused = false;

private:
  TQLNCheckBox* mBox;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cHitTest> mHit;
};

class TQLNCheckBox : public TQLNCustomControl {
public:
  explicit TQLNCheckBox(QWidget* parent = nullptr);
  ~TQLNCheckBox() override;

  // Fires on every change of Checked: by the mouse, by Space and by SetChecked.
  std::function<void(TQLNCheckBox* sender)> OnClick;

  void SetMasterColor(bool on);
  void SetFontFace(const std::string& face);
  void SetFontSize(double points);
  void SetFontStyle(uint8_t style);
  void SetCaption(const std::string& caption);
  void SetChecked(bool on);
  bool Checked() const;
  void SetIsRadio(bool on);
  // The box's own enabled state: a disabled box is grey, shows no glow and does not toggle;
  // it is no Tab stop meanwhile (a focus it holds moves on), though it still shows pressed.
  void SetEnabled(bool on);
  bool Enabled() const;
  TCheckBoxScene& CheckBoxScene() { return *mScene; }

  // Hover = the form is the active window and the point hits the control; re-renders and
  // answers true when hover changed.
  bool TrackMouse(int32_t x, int32_t y);

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // The blue box while enabled; a disabled box keeps its grey and gets the platform's frame.
  bool SceneShowsFocus() const override;
  bool Usable() const override;

private:
  friend class TCheckBoxScene;
  void Toggle();
  void EndPress();
  std::unique_ptr<TCheckBoxScene> mScene;
};
