// Button faces: five painters, one per button style, each drawing a whole face (body that
// casts the caller's shadow, gloss, focus glow, caption with a dark halo) into a drawing
// context within a rectangle, and recording the body into a hit test so that the mouse is
// tested against the shape as seen.
//
// The painters keep no state. The caller prepares the context: the current shadow (the
// first shape drawn casts it), any distortion, the font and text colour. A face below its
// style's minimum size, or with a size or position that is not a finite number, draws and
// records nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"

class cComplexText;
class cFontWinTT;
class cHitTest;
class cRendererSurface;

enum TButtonType : uint8_t { BTN_ROUND = 0, BTN_BOX = 1, BTN_GLASS = 2, BTN_GEL = 3, BTN_CANDY = 4 };
enum TColorIndex : uint8_t { CLR_BLUE = 0, CLR_GREEN = 1, CLR_RED = 2, CLR_ORANGE = 3, CLR_YELLOW = 4, CLR_GRAY = 5 };

// rich_text, when given, is a laid-out caption drawn centred by its laid-out size instead
// of the plain one. clip: the caption is cut at the inside of the face. glow: the yellow-to-red focus halo.
// hit (may be null) receives the body. CLR_GRAY switches off the glass and gel styles'
// blurs: a grey face is drawn through an effect of the caller's.
void paint_button_round(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich_text = nullptr);
void paint_button_box(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich_text = nullptr);
void paint_button_glass(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich_text = nullptr);
void paint_button_gel(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                      double h, TColorIndex color, bool glow, cHitTest* hit, cComplexText* rich_text = nullptr);
// A ball: a circle of half the shorter side in the middle of the rectangle, or, anisotropic,
// the ellipse that fills it. With use_custom the two colours replace the table's.
void paint_button_candy(cRendererSurface& rs, const std::string& caption, bool clip, double x, double y, double w,
                        double h, TColorIndex color, bool glow, bool anisotropic, cHitTest* hit,
                        cComplexText* rich_text, bool use_custom, uint32_t light_color, uint32_t dark_color);

// ---- the button control ----

class TQLNButton;

// Renders a button's face on demand; holds every visual property. Its 80 ms timer moves
// the hover distortion and ends a keyboard click's pressed look.
class TButtonScene : public TRenderingSceneDirect {
public:
  explicit TButtonScene(TQLNButton* button);
  ~TButtonScene() override;

  void Render(int32_t width, int32_t height) override;
  void Tick() override;

  // Enter: shows the face pressed for 100 ms and clicks, unless a keyboard click is
  // being shown already.
  void KeyClick();

  cHitTest& Hit() { return *mHit; }
  cFontWinTT& Font() { return *mFont; }
  void UpdateFont();
  // After a change of text or font: a caption of more than one character that begins
  // with "~}" is laid out as rich text; anything else, or a caption that cannot be read or
  // laid out, is drawn as one plain line.
  void RebuildRichText();
  cComplexText* RichText() const { return mRichText.get(); }

  // The properties (the button's setters store them and re-render).
  bool master_color = true;
  std::string font_face = "Verdana";
  double font_size = 9.0;
  uint8_t font_style = 1;  // bold
  uint32_t font_color = 0xFFFFFFFFu;
  TColorIndex color_index = CLR_BLUE;
  bool anisotropic = false;
  bool clip_text = true;
  bool animate = true;
  TButtonType button_type = BTN_ROUND;
  std::string button_text = "Quellon Button";
  bool button_shadow = true;

  // The state.
  int32_t mouse_x = 0, mouse_y = 0;
  double phase = 1.0;
  int64_t click_time = 0;
  bool key_flash = false;
  bool hover = false;
  bool pressed = false;
  bool focused = false;
  bool always_active = false;

private:
  TQLNButton* mButton;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cHitTest> mHit;
  std::unique_ptr<cComplexText> mRichText;
};

// The program's own push button: one of the five faces, hover and pressed looks, a focus
// glow, an optional drop shadow and wave/swirl distortion while the mouse is over it.
// OnClick fires on a release over the face after a press on it (TabStop on), and on Enter.
class TQLNButton : public TQLNCustomControl {
public:
  explicit TQLNButton(QWidget* parent = nullptr);
  ~TQLNButton() override;

  std::function<void(TQLNButton* sender)> OnClick;

  void SetMasterColor(bool on);
  void SetButtonText(const std::string& text);
  void SetButtonType(TButtonType type);
  void SetButtonShadow(bool on);
  void SetClipText(bool on);
  void SetFontFace(const std::string& face);
  void SetFontSize(double points);
  void SetFontStyle(uint8_t style);
  void SetFontColor(uint32_t color);
  void SetColorIndex(TColorIndex index);
  void SetAnisotropic(bool on);
  void SetAnimate(bool on);
  // Hover is tracked even when the button's window is not the active one.
  void SetAlwaysActive(bool on);
  // Renders anew.
  void Redraw();
  TButtonScene& ButtonScene() { return *mButtonScene; }
  // The face's height at the button's height and type, unpressed, and what the caption needs
  // of it: ascent + descent of the font in use and a pixel above and below. The button is
  // never lower than that (its minimum height follows the font and the type), so that the
  // face's clip keeps descenders; its width is the caller's.
  int32_t FaceHeight() const;
  int32_t CaptionFaceHeight() const;

  // Stores the position, works out hover (and with press, pressed); re-renders and
  // answers true when either changed.
  bool TrackMouse(int32_t x, int32_t y, bool press);
  void Click();
  // A keyboard click: the pressed look for 100 ms and OnClick (twice within it: once).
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
  // The glow, except on a grey face, which has none: the platform's frame shows it there.
  bool SceneShowsFocus() const override;
  // The grey face says "not usable": no Tab stop meanwhile.
  bool Usable() const override;
  // The faces have no disabled look of their own: a disabled button is drawn faded, so that
  // it does not look as if it answered the mouse.
  double DisabledFade() const override { return 0.6; }

private:
  friend class TButtonScene;
  bool IsActive() const;
  // At the cursor's current position.
  bool TrackCursor(bool press);
  // The height the face lies in besides itself, for the button's type.
  int32_t FaceMargin() const;
  void FitCaptionHeight();
  std::unique_ptr<TButtonScene> mButtonScene;
};
