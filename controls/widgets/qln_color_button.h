// The button that shows a colour: a rounded swatch with a gloss, the colour over a
// checkerboard when it is translucent (or opaque with ButtonAlpha off), or a gradient in
// its place, and a caption centred over it that shrinks to fit. Option and tool dialogs
// set it from their settings and open the colour dialog from its OnClick.
//
//   auto* button = new TQLNColorButton(form);
//   button->SetButtonText("Fill");
//   button->SetButtonColor(settings.fill);          // drops a gradient shown before
//   button->OnClick = [](TQLNColorButton* b) { ... };
//
// A click is reported on the release only while the cursor is still over the swatch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/jobs/qln_gradient_fill.h"
#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class cFontWinTT;
class cHitTest;
class cRendererSurface;
class cScriptText;
struct rLocaleEntry;
class TQLNColorButton;

// 16 x 16: white with two (192, 192, 192) squares: the checkerboard the colour swatches
// show behind translucent colours (a SetFillPattern callback).
void tile_swatch_checker(cRendererSurface* context);

class TColorButtonScene : public TRenderingSceneDirect {
public:
  explicit TColorButtonScene(TQLNColorButton* button);
  ~TColorButtonScene() override;

  void Render(int32_t width, int32_t height) override;
  // Every 80 ms: the hover ends when the cursor has left the swatch without a move event.
  void Tick() override;

  cHitTest& Hit() { return *mHit; }
  // Applies face, size and style to the font; the caption is laid out again.
  void UpdateFont();

  // The properties (the button's setters store them and re-render).
  bool master_color = true;
  bool enabled = true;
  std::string font_face = "Verdana";
  double font_size = 9.0;
  uint8_t font_style = 1;  // bold
  std::string caption = "Color Button";
  uint32_t color = 0xFF808080u;
  bool show_alpha = true;
  tGradientFillPtr gradient;  // shown instead of the colour when set

  // The state.
  bool hovered = false;
  bool pressed = false;
  bool focused = false;

  // What the caption is read against at the button's height: the colour at its lightest (a
  // translucent one over the checkerboard's white), or the gradient's lightest colour, under
  // the gloss as it lies behind the caption's middle.
  uint32_t CaptionGround(int32_t height) const;

private:
  void DrawCaption(cRendererSurface& rs, int32_t width, int32_t height);

  TQLNColorButton* mButton;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cHitTest> mHit;
  std::unique_ptr<cScriptText> mCaption;
  uint32_t mCaptionChecksum = 0;
  const rLocaleEntry* mLocale = nullptr;
  int64_t mEncoding = 0;
};

class TQLNColorButton : public TQLNCustomControl {
public:
  explicit TQLNColorButton(QWidget* parent = nullptr);
  ~TQLNColorButton() override;

  std::function<void(TQLNColorButton* sender)> OnClick;
  // Only while set does a right button press the swatch.
  std::function<void(TQLNColorButton* sender)> OnRClick;

  void SetMasterColor(bool on);
  void SetButtonText(const std::string& text);
  // A gradient shown before is freed and dropped.
  void SetButtonColor(uint32_t argb);
  uint32_t ButtonColor() const { return mScene->color; }
  void SetButtonAlpha(bool on);
  void SetFontFace(const std::string& face);
  void SetFontSize(double points);
  void SetFontStyle(uint8_t style);
  // The scene's enabled state (look, clicks, Enter and Tab stop), not the widget's.
  void SetEnabled(bool on);
  bool Enabled() const { return mScene->enabled; }
  // Shows a copy of the gradient, or with null the colour again; the colour is unchanged.
  void SetGradient(const cGradientFill* gradient);
  void Redraw();
  TColorButtonScene& ColorButtonScene() { return *mScene; }

  // hovered := the point is over the swatch; re-renders and answers true when it changed.
  bool UpdateHover(int32_t x, int32_t y);
  // OnClick when enabled; Return is the button's either way.
  bool ReturnKey() override;

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // The halo while enabled; a disabled button gets the platform's frame.
  bool SceneShowsFocus() const override;
  // Enabled: a disabled button is no Tab stop.
  bool Usable() const override { return mScene->enabled; }

private:
  // The capture ended: the pressed look goes.
  void EndPress();
  std::unique_ptr<TColorButtonScene> mScene;
};
