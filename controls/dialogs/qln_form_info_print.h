// Print preview and printing of info texts.
//
// TInfoPrintScene holds a rich text (mark-up), lays it out in pages as they come out of its
// printer and renders the preview: every page as a small grey picture with its printable
// area white and the text on it, labelled "Page n". TInfoPrintControl, a layered canvas,
// shows that picture as one layer and writes the printer's description over it.
// TFormInfoPrint is the window the info window's "Print" button opens (once
// info_print_connect wired it):
//
//   TFormInfoPrint window(owner);
//   window.SetContent(font, text, caption, stay_on_top);   // prepares the pages
//   window.exec();
//
// "Print" has the focus at first and is the default: Return and keypad Enter press the
// focused button, and "Print" when the focus is on the preview. The preview names the
// printer, or the file when printing goes to a PDF file.
//
// Page units are screen pixels at the font's resolution (96 per inch unless changed); the
// preview scales them into page pictures, the print job onto the printer's device pixels.
//
// Threads. The preview renders on the scene's render thread with the scene's own drawing
// context. Everything else runs on the UI thread, and formatting, pagination and printing
// use a second context of the scene's, so the two threads never share one. The text, the
// page and preview geometry and the font change only under PrintLock, which the preview
// render holds too: the render thread never meets a half-built layout.
#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/jobs/qln_lock.h"
#include "controls/scenes/qln_canvas.h"
#include "controls/scenes/qln_scene.h"

class QKeyEvent;
class QPushButton;
class QSpinBox;
class TQLNHeading;
class cComplexText;
class cFont;
class cFontWinTT;
class cPrinterDC;
class cRendererSurface;

// The font height of printed info texts, in page units; shared by every print window.
extern std::atomic<int32_t> gPrintFontSize;

// Wires the info window's "Print" to this window (on) or leaves it hidden (off); the
// programs connect it at start. Info windows made afterwards show the button.
void info_print_connect(bool on);

class TInfoPrintScene : public TRenderingSceneThread {
public:
  // Pages below this size in page units leave no room for text: the layout is dropped.
  static constexpr double cnMinTextSize = 10;

  // The system's default printer, or a printer in state 0 where there is none.
  TInfoPrintScene();
  ~TInfoPrintScene() override;

  // Keeps the text and parses it.
  void SetText(const std::string& text);
  // Page geometry for the printer and the margin (millimetres), then format, layout and
  // pagination; margins leaving less than cnMinTextSize of text width or height drop the
  // layout (no pages). False when no text was opened. Resets the preview geometry.
  bool Prepare(int32_t margin_mm);
  // Preview geometry for a control of the size: page pictures as high as the control less
  // 110 pixels (at least 10), side by side. All 0 without a page size.
  void LayoutPreview(int32_t width, int32_t height);
  int32_t GetPreviewWidth();
  int32_t GetPreviewHeight();
  // Prints every page under the document name. False when the printer is not ready, there
  // are no pages, or any step fails; a document begun is always ended.
  bool Print(const std::string& document_name);

  // Replaces the font (the text is formatted with it at the next Prepare).
  void ReplaceFont(std::unique_ptr<cFontWinTT> font);
  // Gives the font the height gPrintFontSize holds.
  void ApplyFontHeight();

  void Render(int32_t width, int32_t height) override;

  // ---- for the control, the window and tests; read under PrintLock where it matters ----
  TMutexLock& PrintLock() { return mPrintLock; }
  cPrinterDC* Printer() { return mPrinter.get(); }
  int32_t PageCount();
  double PageWidth() const { return mPageWidth; }
  double PageHeight() const { return mPageHeight; }
  double PreviewPageWidth() const { return mPreviewPageWidth; }
  double PreviewPageHeight() const { return mPreviewPageHeight; }
  // Where page (1-based) lies in the preview, in preview pixels.
  void PreviewPageBox(int32_t page, double& x1, double& y1, double& x2, double& y2) const;
  double FontHeight();

private:
  // Draws page into the context in page units (the viewport already set).
  void RenderPageText(cRendererSurface& rs, int32_t page);

  std::string mText;
  std::unique_ptr<cFontWinTT> mFont;
  std::unique_ptr<cComplexText> mRich;
  TMutexLock mPrintLock;
  std::unique_ptr<cPrinterDC> mPrinter;
  // The UI thread's context: formatting, pagination and printing.
  std::unique_ptr<cRendererSurface> mUiRenderer;
  double mPageWidth = 0, mPageHeight = 0;
  double mPrintableTop = 0, mPrintableLeft = 0, mPrintableRight = 0, mPrintableBottom = 0;
  double mTextWidth = 0, mTextHeight = 0;
  double mMarginTop = 0, mMarginLeft = 0, mMarginRight = 0, mMarginBottom = 0;
  int32_t mPreviewWidth = 0, mPreviewHeight = 0;
  double mPreviewPageWidth = 0, mPreviewPageHeight = 0;
};

class TInfoPrintControl : public TQLNCompositeCustomControl {
public:
  explicit TInfoPrintControl(QWidget* parent = nullptr);
  ~TInfoPrintControl() override;

  // Not owned; renews the printer text.
  void SetScene(TInfoPrintScene* scene);
  TInfoPrintScene* Scene() const { return mScene; }
  // "name, form (w x h mm), Portrait" of the scene's printer ("PDF file <path>" for a PDF
  // file, "No Printer Found" without either); empty without a scene.
  void UpdatePrinterText();
  const std::string& PrinterText() const { return mPrinterText; }
  // The scene as the one layer, at (0, 0) of the preview size.
  void AddPreviewLayer(bool reset_scroll);

  void DrawOverlay(int32_t width, int32_t height) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  // The scrolling keys (ScrollKey): the pages are leafed through from the keyboard too.
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  std::unique_ptr<cFontWinTT> mLabelFont;
  TInfoPrintScene* mScene = nullptr;
  std::string mPrinterText;
};

class TFormInfoPrint : public QDialog {
public:
  static constexpr const char* cnIcon = "..\\head_print.png";

  explicit TFormInfoPrint(QWidget* parent = nullptr);
  ~TFormInfoPrint() override;

  // Fills the preview: the font (or none) gives its script faces, the text is prepared and
  // laid out for the control; caption names the print job.
  void SetContent(cFont* font, const std::string& text, const std::string& caption, bool stay_on_top);
  // Prepares the pages again and lays the preview out for the control.
  void UpdatePreview();

  // ---- the handlers of the window's controls ----
  // Prints with the wait window up; tells the user when it failed. Answers the result.
  bool PrintClicked();
  // The printer's set-up dialog; confirmed, the preview follows the new printer.
  void ConfigurePrinterClicked();
  void FontSizeChanged(int32_t value);
  void MarginChanged(int32_t value);

  TInfoPrintScene* Scene() { return mScene.get(); }
  TInfoPrintControl* Control() { return mControl; }
  TQLNHeading* Heading() { return mHeading; }
  QPushButton* PrintButton() { return mPrint; }
  QPushButton* CloseButton() { return mClose; }
  QPushButton* ConfigureButton() { return mConfigure; }
  QSpinBox* FontSizeEdit() { return mFontSizeEdit; }
  QSpinBox* MarginEdit() { return mMarginEdit; }
  const std::string& Caption() const { return mCaption; }
  int32_t FontSize() const { return mFontSize; }
  int32_t Margin() const { return int32_t(mMargin); }

  // Escape and the window's close button: Cancel (2).
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  std::unique_ptr<TInfoPrintScene> mScene;
  TInfoPrintControl* mControl = nullptr;
  TQLNHeading* mHeading = nullptr;
  QWidget* mPanel = nullptr;
  QPushButton* mClose = nullptr;
  QPushButton* mPrint = nullptr;
  QPushButton* mConfigure = nullptr;
  QSpinBox* mFontSizeEdit = nullptr;
  QSpinBox* mMarginEdit = nullptr;
  std::string mCaption;
  bool mStayOnTop = false;
  int32_t mFontSize = 16;
  double mMargin = 20;
  bool mUpdating = true;
};
