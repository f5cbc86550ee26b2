// The makers' banner across the top of the setup window: the background picture, a faint
// background graphic, the product logo on the left and the makers' logo on the right. Both
// logos are links: under the pointer they glow with a pulsing light, and a click opens
// their "about" page. While a threaded scene of the program renders, "Rendering ..." glows
// at the bottom right.
//
//   auto* banner = new TQuellonBanner;               // the window owns it, frees it last
//   banner->SetFrame(true);
//   banner->SetBackgroundRect(0, 0, 703, 71);
//   banner->margin = 60;
//   auto* control = new TQuellonControl(window);     // 69 high, as wide as the window
//   control->SetScene(banner);
//
// Pictures. The scene loads "..\page-back-qln.jpg", "..\zrback.svg", "..\qln-beta.svg" and
// "..\zr-logo-co+slog.svg" by name when it is made (setup_pictures_register makes them
// embedded files); a picture that does not load is left out of the drawing.
//
// Alignment. Qt widgets have no alignment of their own, so the control keeps one: top (the
// default; the setup window uses it) or bottom draw the banner as it is, left or right lay
// it along the control's height, turned by -90 or +90 degrees.
//
// Hover test. Hit tests record each logo's box in device pixels at every render; the
// control runs banner_hover_test at each mouse move, and the scene's 10 ms tick runs it at
// the pointer's position. A logo counts as hovered only while the control's window is the
// active one: in an inactive window nothing glows and the cursor is left alone.
//
// Links. A left release after a press on the control opens the hovered logo's page
// through link_open (http and https only): the product's is product_about_page(), the
// makers' the control's link (cnMakerAboutPage unless set).
//
// The scene renders directly, on the UI thread, as does everything here; gRenderingBusy is
// read without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_graphics_state.h"

class cFontWinTT;
class cHitTest;
class cRendererSurface;
class cImageSVG;
class cTransformations;
class TQuellonControl;

// The makers' "about" page, on an example host until the project has a site of its makers.
inline constexpr const char* cnMakerAboutPage = "https://authors.example.org/?about=yes";
// The product's "about" page: cnProductSite + "/?about=yes".
std::string product_about_page();

// The width of the product logo in a banner of that width: 564 when the banner leaves 800
// pixels beside the margin, else what is left after the margin and the makers' logo (236);
// 0 when that is 1 or less, and the logo is not drawn.
double banner_product_logo_width(int32_t width, int32_t margin);

class TQuellonBanner : public TRenderingSceneDirect {
public:
  // The scene with its pictures, font and hit tests; its 10 ms timer runs from now on.
  TQuellonBanner();
  ~TQuellonBanner() override;

  // A frame around the banner and a line along its bottom, in the drawing's current pen.
  void SetFrame(bool on);
  // Where the background picture is drawn, whole, in the banner's (unturned) coordinates.
  void SetBackgroundRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // The room kept free beside the product logo.
  int32_t margin = 30;

  void Render(int32_t width, int32_t height) override;
  // Every 10 ms: the hover test at the pointer (when the scene's control is a
  // TQuellonControl), the pulse, the busy flag, and a new picture while a logo is hovered,
  // while busy or when busy has just changed.
  void Tick() override;

  // ---- state, as the last hover test, tick and render left it ----
  bool ProductHovered() const { return mProductHovered; }
  bool CompanyHovered() const { return mCompanyHovered; }
  bool Pressed() const { return mPressed; }
  bool Busy() const { return mBusy; }
  bool Frame() const { return mFrame; }
  // The glow's brightness offset: the step is added at every tick and turns back at the
  // first value beyond -100 or 150, so the pulse swings from -110 to 160. Entering a logo
  // restarts it at 0 with step 10.
  int32_t Pulse() const { return mPulse; }
  int32_t PulseStep() const { return mPulseStep; }
  // The logos' boxes in the banner's (unturned) coordinates at the last render; all 0 for a
  // logo that was not drawn.
  const rRectD& ProductLogoBox() const { return mProductBox; }
  const rRectD& CompanyLogoBox() const { return mCompanyBox; }
  // The transformation of the last render (the turn of a left or right banner); null
  // before the first.
  const cTransformations* KeptTransformation() const { return mKept.get(); }

private:
  friend void banner_hover_test(TQuellonControl* control, TQuellonBanner* scene, int32_t x, int32_t y,
                                bool set_cursor);
  friend class TQuellonControl;

  // The glow copy of a hovered logo: the logo drawn once at its size into a picture of its
  // own, so that the glow is one layer filtered once, not one per shape of the logo.
  struct rLogoPicture {
    double width = -1, height = -1;
    std::unique_ptr<cBitmap, rBitmapRelease> bitmap;
  };
  void DrawLogoGlow(cImageSVG* logo, rLogoPicture& picture, const rRectD& box, double dy, double margin);
  // The layers that stay from frame to frame (background picture, frame, background
  // graphic), drawn once per size, alignment and setting into mBase and copied in at every
  // render.
  void DrawBase(cRendererSurface& rs, double w, double h);
  cBitmap* Base(int32_t width, int32_t height, eAlign align);

  struct rBaseKey {
    int32_t width = -1, height = -1;
    eAlign align = ALIGN_NONE;
    bool frame = false;
    int32_t back_x = 0, back_y = 0, back_width = 0, back_height = 0;
    bool operator==(const rBaseKey&) const = default;
  };
  std::unique_ptr<cBitmap, rBitmapRelease> mBase;
  std::unique_ptr<cRendererSurface> mBaseRenderer;
  rBaseKey mBaseKey;
  rLogoPicture mProductPicture;
  rLogoPicture mCompanyPicture;

  std::unique_ptr<cBitmap, rBitmapRelease> mBackground;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cTransformations> mKept;
  std::unique_ptr<cHitTest> mProductHit;
  std::unique_ptr<cHitTest> mCompanyHit;
  bool mBusy = false;
  bool mPressed = false;
  bool mProductHovered = false;
  bool mCompanyHovered = false;
  bool mFrame = false;
  int32_t mPulse = 0;
  int32_t mPulseStep = 10;
  int32_t mBackX = 0, mBackY = -78, mBackWidth = 582, mBackHeight = 620;
  std::unique_ptr<cImageSVG> mProductLogo;
  std::unique_ptr<cImageSVG> mGraphic;
  std::unique_ptr<cImageSVG> mCompanyLogo;
  rRectD mProductBox{};
  rRectD mCompanyBox{};
};

// Shows a TQuellonBanner and opens its links. Double clicks count as single presses.
class TQuellonControl : public TQLNCustomControl {
public:
  explicit TQuellonControl(QWidget* parent = nullptr);

  // The page the makers' logo opens.
  void SetLink(const std::string& link) { mLink = link; }
  const std::string& Link() const { return mLink; }
  // ALIGN_TOP (the default) or ALIGN_BOTTOM: drawn as it is; ALIGN_LEFT or ALIGN_RIGHT:
  // along the height, turned. The picture follows at once.
  void SetAlign(eAlign align);
  eAlign Align() const { return mAlign; }

  TQuellonBanner* Banner() const;

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The pressed flag clears when the window loses activation (the mouse grab is gone): Qt
  // hands the window's deactivation on to its children as WindowDeactivate.
  bool event(QEvent* event) override;

private:
  std::string mLink = cnMakerAboutPage;
  eAlign mAlign = ALIGN_TOP;
};

// Updates the hover flags for the point (control pixels) and, over the control, its cursor:
// 1. the banner is active while the control's window is the active window;
// 2. on a surface that is not top-down, y counts from the bottom;
// 3. each logo is hovered when the banner is active and its hit test covers the point;
// 4. when a flag changed: the pulse restarts at 0 with step 10 if no logo was hovered
//    before, and the banner renders again;
// 5. only while active and with the point strictly inside the control: the link cursor
//    (number 99, else the pointing hand) over a logo, the arrow elsewhere. Qt shows a
//    widget's cursor at once, so set_cursor (the tick's "set it now") adds nothing here.
// Nothing without a control or scene.
void banner_hover_test(TQuellonControl* control, TQuellonBanner* scene, int32_t x, int32_t y, bool set_cursor);
