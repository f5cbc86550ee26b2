// Rich text with links in a scrolling view, and the info window built on it.
//
// TInfoScene draws a ZodiZero rich text (and an optional picture left of it), TInfoSceneHRefs
// draws the link highlights over it, and TInfoControl, a layered canvas, stacks the two,
// scrolls them, lights the link under the mouse and opens a clicked one through link_open
// (qln_link_open.h). The layers are views: at each scroll a scene renders what the window
// shows of the text, laid out once, so a text of any length costs pictures of the window's
// size. The owner makes and frees both scenes:
//
//   TInfoScene scene(nullptr, 15);
//   TInfoSceneHRefs links(&scene, nullptr);
//   auto* control = new TInfoControl(panel);
//   control->SetScenes(&scene, &links);           // sets the scenes' control too
//   scene.SetContent(text, control->width() - 50, nullptr, 10, 0, false, 0);
//   control->AddContentLayers();
//
// Content changes, layouts and both renders hold the scene's lock, so a scene may be filled
// from another thread of the owner; the control itself is used on the UI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/jobs/qln_lock.h"
#include "controls/scenes/qln_canvas.h"
#include "controls/scenes/qln_scene.h"

class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TInfoControl;
class TQLNHeading;
class cComplexText;
class cFont;
class cFontWinTT;
class cImage;
class cRendererSurface;
struct rHyperLink;
struct rLocaleEntry;
struct rMenuImage;

class TInfoScene : public TRenderingSceneDirect {
public:
  // font_height: pixels of the base font ("Arial", plain).
  TInfoScene(TInfoControl* control, int32_t font_height);
  ~TInfoScene() override;

  // Takes the text (mark-up), the picture (or none) and its settings, and lays the text out
  // for a view width. A picture wider than image_max_width (when above 0) is drawn at that
  // width with its height scaled alike. The text goes right of the picture with the gap
  // between; when that leaves less than 50 pixels, the text is laid out for the whole width.
  void SetContent(const std::string& text, int32_t width, std::unique_ptr<cImage> image, int32_t gap,
                  int32_t image_max_width, bool checker, uint32_t frame_color);
  // Lays the text out again for a view width (less the picture's part; 0 breaks lines only
  // where the text breaks them).
  void Relayout(int32_t width, bool take_lock);
  // Content size: the taller of text and picture; text, gap and picture side by side.
  int32_t GetContentHeight();
  int32_t GetContentWidth();
  // The view width of the last layout.
  int32_t GetTextWidth();

  void Render(int32_t width, int32_t height) override;

  void SetControl(TInfoControl* control) { mControl = control; }
  // The base font; ReplaceFont swaps it for another under the lock.
  cFontWinTT& Font() { return *mFont; }
  void ReplaceFont(std::unique_ptr<cFontWinTT> font);
  int32_t FontHeight() const { return mFontHeight; }
  // The laid-out text, or null; read it under InfoLock.
  cComplexText* Text() { return mText.get(); }
  TMutexLock& InfoLock() { return mLock; }
  double ImageWidth() const { return mImageWidth; }
  double ImageHeight() const { return mImageHeight; }
  int32_t TextOffset() const { return mTextOffset; }
  // Where the text is drawn in the layer: right of the picture and the gap, and the indent.
  double TextLeft() const;

private:
  std::unique_ptr<cComplexText> mText;
  TMutexLock mLock;
  std::unique_ptr<cImage> mImage;
  double mImageWidth = 0, mImageHeight = 0;
  int32_t mGap = 0;
  int32_t mTextOffset = 0;
  bool mChecker = false;
  uint32_t mFrameColor = 0;
  int32_t mFontHeight;
  int32_t mLayoutWidth = 0;
  // The layout cache of cached_complex_text.
  uint32_t mChecksum = 0;
  int64_t mEncoding = 0;
  const rLocaleEntry* mLocale = nullptr;
  TInfoControl* mControl;
  std::unique_ptr<cFontWinTT> mFont;

  void Draw(cRendererSurface& rs);
};

// The link highlights over an info scene's text; they also record where each link is.
class TInfoSceneHRefs : public TRenderingSceneDirect {
public:
  TInfoSceneHRefs(TInfoScene* scene, TInfoControl* control);
  ~TInfoSceneHRefs() override;
  // No picture while the scene's text has no link: one would be all 0, which composes to
  // nothing, and a view of a long text would clear, copy and compose it at every scroll.
  cBitmap* GetBitmap() override;
  void Render(int32_t width, int32_t height) override;
  void SetControl(TInfoControl* control) { mControl = control; }

private:
  void Draw(cRendererSurface& rs);

  TInfoScene* mScene;
  TInfoControl* mControl;
};

class TInfoControl : public TQLNCompositeCustomControl {
public:
  // Link states of rHyperLink.
  enum : uint8_t { LINK_NORMAL = 0, LINK_HOVER = 1, LINK_PRESSED = 2 };
  static constexpr int32_t cnLayerOffset = 10;
  // Where the window's edge cuts a glyph, the rasteriser cuts the glyph's outline and rounds
  // its coverage otherwise than for the outline drawn whole, and a link's glow cut short is
  // blurred otherwise. A view of the text is therefore drawn this far beyond the window on
  // every side (the layers' view margin) and composed within it: words up to some 50 pixels
  // high (glow included) show at the window's edges the pixels of the whole text.
  static constexpr int32_t cnViewBand = 64;
  static constexpr int32_t cnLinkCursor = 99;

  explicit TInfoControl(QWidget* parent = nullptr);
  ~TInfoControl() override;

  void SetLayout(bool frame, int32_t indent);
  bool Frame() const { return mFrame; }
  int32_t Indent() const { return mIndent; }
  // Links both scenes to this control too.
  void SetScenes(TInfoScene* scene, TInfoSceneHRefs* overlay);
  TInfoScene* InfoScene() const { return mScene; }
  // Both scenes as layers at (10, 10), as large as the content, in view mode: each renders
  // only what the window shows, so a long text costs no picture of its own length. They
  // replace the layers the control had; the scroll position stays (clamped to the content).
  void AddContentLayers();
  // The link entry under the point (client pixels): every entry of the same target takes
  // the state; nothing hit clears every state. changed: any state moved.
  rHyperLink* HitLink(uint8_t state, bool& changed, int32_t x, int32_t y);
  void ClearLinkStates(bool& changed);
  bool LinkPressed() const { return mLinkPress != 0; }

  // The link logic of the mouse, after the canvas had its part (also what the window's
  // events call).
  void LinkMouseDown(int32_t x, int32_t y);
  void LinkMouseUp(int32_t x, int32_t y);
  void LinkHover(int32_t x, int32_t y);
  void LinkCaptureLost();

  void HoverTick(int32_t x, int32_t y, bool& handled) override;
  void DrawOverlay(int32_t width, int32_t height) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  // The scrolling keys (ScrollKey): a long text is read from the keyboard too.
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  void RedrawLinks();
  void SetLinkCursor(bool on_link);

  TInfoScene* mScene = nullptr;
  TInfoSceneHRefs* mOverlay = nullptr;
  uint8_t mLinkPress = 0;
  // The target the press went down on; a release opens only the same one.
  std::string mPressedTarget;
  int32_t mIndent = 0;
  bool mFrame = true;
};

// A new base font, "Arial", plain, of the height. With a given font, each script the given
// font has a face for takes that face, and the Latin face becomes the base face, so a text
// shows (and prints) in the faces its owner chose.
std::unique_ptr<cFontWinTT> info_font_with_faces(cFont* given, int32_t height);

// The modal info window: a heading, the text in an info control, "Close" (and "Print", which
// the print window wires). The text view has the focus at first; Return and keypad Enter
// close the window (result 1) unless the focus is on "Print", which they then press;
// Escape closes with 2.
// The frame the info and print windows share: a 42 px bold heading, a framed panel within
// the window's margins, and a bottom row for the buttons, as far apart as the message box's
// (cnDlgButtonGap), laid out top to bottom.
struct rInfoWindowFrame {
  TQLNHeading* heading = nullptr;
  QWidget* panel = nullptr;
  QVBoxLayout* panel_layout = nullptr;
  QHBoxLayout* bottom = nullptr;
};
rInfoWindowFrame info_window_frame(QDialog& window);

class TFormInfo : public QDialog {
public:
  static constexpr const char* cnDefaultIcon = "..\\head_help.png";
  // What "Print" does. The print window's unit sets it (info_print_connect in
  // qln_form_info_print.h), so that this unit does not depend on printing.
  using tPrintOpener = std::function<void(TFormInfo&)>;
  // Windows made from then on show "Print" when an opener is set.
  static void SetPrintOpener(tPrintOpener opener);

  explicit TFormInfo(QWidget* parent = nullptr);
  ~TFormInfo() override;

  // The heading icon from the menu image, or else from the file.
  void SetIcon(rMenuImage* entry, const std::string& image_file);
  // Fills the window: the base font takes the script faces of font (when given), the
  // heading the caption, the view the text (mark-up).
  void SetContent(cFont* font, const std::string& caption, const std::string& text, bool stay_on_top);

  const std::string& Text() const { return mText; }
  const std::string& Caption() const { return mCaption; }
  bool StayOnTop() const { return mStayOnTop; }
  TInfoScene* InfoScene() { return mScene.get(); }
  TInfoSceneHRefs* Overlay() { return mOverlay.get(); }
  TInfoControl* Control() { return mControl; }
  TQLNHeading* Heading() { return mHeading; }
  QPushButton* CloseButton() { return mClose; }
  // Hidden until the print window connects it.
  QPushButton* PrintButton() { return mPrint; }

  // Escape and the window's close button: Cancel (2).
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  std::string mText;
  std::string mCaption;
  bool mStayOnTop = false;
  std::unique_ptr<TInfoScene> mScene;
  std::unique_ptr<TInfoSceneHRefs> mOverlay;
  TQLNHeading* mHeading = nullptr;
  QWidget* mPanel = nullptr;
  TInfoControl* mControl = nullptr;
  QPushButton* mClose = nullptr;
  QPushButton* mPrint = nullptr;
};
