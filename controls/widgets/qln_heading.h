// The coloured band across the top of dialogs and panes: a gradient in one of eight themes
// (or two custom colours) with a gloss, an icon at the left, the title shrunk to fit, a tip
// button at the right (any button face, by default a ball with "?") shown only when the
// heading's help file exists, and left of it a row of small image buttons (tool items) with
// hints, clicks, an enabled and a marked state.
//
// The title stays legible on any band: it is drawn in CaptionColor when that colour has a
// contrast of at least 4.5:1 against every pixel of the band as drawn (gloss included);
// otherwise in white on a dark band or near-black on a light one (by the band's two colours),
// and the band is toned, keeping its hue, until every pixel has that contrast with it. The
// halo behind the title is dark behind light text and light behind dark text.
//
// A heading takes mouse clicks but never the keyboard focus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "controls/widgets/qln_button.h"

class cFontWinTT;
class cHitTest;
class cImage;
class cScriptText;
struct rLocaleEntry;
struct rMenuImage;
class TQLNHeading;

enum eBtnTipType : uint8_t { BTT_TIP = 0, BTT_TAB = 1, BTT_WINDOW = 2 };
enum TColorTheme : uint8_t {
  CT_BLUE = 0,
  CT_GREEN = 1,
  CT_RED = 2,
  CT_ORANGE = 3,
  CT_YELLOW = 4,
  CT_VIOLET = 5,
  CT_GRAY = 6,
  CT_BLUEGRAY = 7
};

struct rToolItem {
  rToolItem();
  ~rToolItem();
  std::unique_ptr<cImage> image;
  double width = 0, height = 0;  // fixed at the first render
  std::unique_ptr<cHitTest> hit;
  std::string hint;
  bool marked = false;
  std::function<void(TQLNHeading* sender)> OnClick;
  bool enabled = true;
  // Where the last render put it.
  double x = 0, y = 0;
};

class THeadingScene : public TRenderingSceneDirect {
public:
  explicit THeadingScene(TQLNHeading* heading);
  ~THeadingScene() override;

  void Render(int32_t width, int32_t height) override;
  void Tick() override;

  cHitTest& Hit() { return *mHit; }
  cFontWinTT& Font() { return *mFont; }
  void UpdateFont();
  std::vector<std::unique_ptr<rToolItem>>& Tools() { return mTools; }

  // The properties (the heading's setters store them and re-render).
  bool master_color = true;
  bool enabled = true;
  bool animate = true;
  std::string font_face = "Verdana";
  double font_size = 13.0;
  uint8_t font_style = 1;
  std::string caption_text = "Dialog Title";
  uint32_t caption_color = 0xFFFFFFFFu;
  rMenuImage* icon_entry = nullptr;  // not owned
  std::unique_ptr<cImage> icon_image;
  TButtonType button_type = BTN_CANDY;
  std::string button_text_given;
  std::string button_text_shown;
  uint32_t button_color = 0xFFFFFFFFu;
  std::string button_face = "Verdana";
  double button_size = 8.0;
  uint8_t button_style = 1;
  TColorTheme color_heading = CT_GRAY;
  TColorIndex color_button = CLR_ORANGE;
  bool full_height = false;
  bool custom_gradient = false;
  uint32_t custom_color1 = 0xFFFFFFFFu, custom_color2 = 0xFF000000u;
  std::string help_file;

  // The state.
  bool tip_hover = false;
  bool tip_pressed = false;
  double phase = 1.0;
  rToolItem* hovered_item = nullptr;
  rToolItem* pressed_item = nullptr;
  int32_t right_margin = 10;
  // What the last render laid out: the tip face (x1 = x2 = 0 without one), the caption's
  // room and the icon's width; the band's height and the colour the caption was drawn in.
  double tip_x1 = 0, tip_x2 = 0;
  double caption_room = 0, icon_width = 0;
  int32_t band_height = 0;
  uint32_t shown_caption_color = 0xFFFFFFFFu;
  // The tool under the point (first in list order), or null.
  rToolItem* ToolAt(int32_t x, int32_t y);
  bool TipAt(int32_t x, int32_t y);

  // The contrast a caption keeps against every pixel of its band, a little above the 4.5:1
  // the accessibility guidelines ask of text.
  static constexpr double cnCaptionContrast = 4.6;
  static constexpr uint32_t cnLightCaption = 0xFFFFFFFFu;
  static constexpr uint32_t cnDarkCaption = 0xFF0C0C24u;

private:
  // Picks the caption's colour for the band just drawn (rows 0 .. band - 1 of the picture)
  // and tones the band where that colour would not stand out; answers the colour.
  uint32_t LegibleCaption(uint32_t band_top, uint32_t band_bottom, int32_t width, int32_t band);

  TQLNHeading* mHeading;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cHitTest> mHit;
  std::vector<std::unique_ptr<rToolItem>> mTools;
  std::unique_ptr<cScriptText> mCaption;
  uint32_t mCaptionChecksum = 0;
  const rLocaleEntry* mLocale = nullptr;
  int64_t mEncoding = 0;
};

class TQLNHeading : public TQLNCustomControl {
public:
  explicit TQLNHeading(QWidget* parent = nullptr);
  ~TQLNHeading() override;

  // The tip button without a help page to show, and Enter.
  std::function<void(TQLNHeading* sender)> OnClick;
  std::string ButtonTip;

  void SetButtonTipType(eBtnTipType type);
  eBtnTipType ButtonTipType() const { return mTipType; }
  void SetAnimate(bool on);
  void SetMasterColor(bool on);
  void SetFontFace(const std::string& face);
  void SetFontSize(double points);
  void SetFontStyle(uint8_t style);
  void SetCaptionText(const std::string& text);
  void SetCaptionColor(uint32_t argb);
  void SetButtonType(TButtonType type);
  // Shown only while the help file exists.
  void SetButtonText(const std::string& text);
  const std::string& ButtonText() const;
  void SetButtonColor(uint32_t argb);
  void SetButtonFace(const std::string& face);
  void SetButtonSize(double points);
  void SetButtonStyle(uint8_t style);
  void SetColorHeading(TColorTheme theme);
  void SetColorButton(TColorIndex index);
  void SetFullHeight(bool on);
  // A file name inside the help-centre folder.
  void SetAHelpFile(const std::string& name);
  // The heading's own enabled state: the tip button's click and Enter only.
  void SetEnabled(bool on);
  bool Enabled() const;

  // Null (nothing added) when the image cannot be loaded.
  rToolItem* AddTool(const std::string& image_file, const std::string& hint,
                     std::function<void(TQLNHeading* sender)> on_click);
  void SetToolEnabled(rToolItem* item, bool on);
  void SetToolMarked(rToolItem* item, bool on);
  void SetGradientColors(bool use, uint32_t color1, uint32_t color2, bool redraw);
  void SetIconImage(rMenuImage* entry);
  // A file that cannot be loaded keeps the icon.
  void SetIcon(const std::string& image_file);
  THeadingScene& HeadingScene() { return *mScene; }

  bool TrackMouse(int32_t x, int32_t y);

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Enter fires OnClick, for a program that gives the heading the focus itself.
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void Redraw();
  void UpdateHint();
  void EndPress();
  std::unique_ptr<THeadingScene> mScene;
  eBtnTipType mTipType = BTT_TIP;
};
