/*
 * Lays a rich text out in printer pages once and draws those pages to two targets: a row of page
 * pictures in a preview control, and one bitmap after another sent to the printer. Both go through
 * RenderPageText with page coordinates in the font's resolution, so lines and pages break alike on
 * screen and paper. After a change of text, font, margin or printer the order is Prepare,
 * LayoutPreview, AddPreviewLayer, which UpdatePreview keeps. The scene's lock covers layout,
 * preview drawing and printing. The font size is shared by the whole process.
 */
#include "controls/dialogs/qln_form_info_print.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_2D.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_qt.h"

// Read again at each page drawn and by ApplyFontHeight. It is atomic because a scene's render
// thread may read it while the UI thread stores a new size.
std::atomic<int32_t> gPrintFontSize{16};

namespace {

constexpr double cnPreviewGap = 15;      // between page pictures and at the left
constexpr double cnPreviewTop = 50;      // above the page pictures
// The 50 pixels above the pages are part of this, so 60 remain below them for the page label.
constexpr double cnPreviewExtra = 110;   // control height the page pictures leave
// Keeps a very low control from giving a page height of 0 or less: a height of 60 gives max(60 -
// 110, 10) = 10.
constexpr double cnPreviewMinPage = 10;  // the least page picture height
constexpr uint8_t cnDrawTextAndLinks = DRAW_PLAIN | DRAW_LINKS;

// Scales what is drawn next about the anchor so that a text box of the width fits into
// room; nothing when it fits already. False when there is no room at all.
bool fit_text_about(cRendererSurface& rs, double width, double room, double ax, double ay) {
  if (room <= 0) return false;
  if (width > room) {
    // The anchor is moved to the origin, the scale applied and the anchor moved back, so the
    // anchor stays in place while the text shrinks towards it. A width of 200 in a room of 100 is
    // drawn at scale 0.5. The transformation stays set: the caller resets it after drawing.
    rs.Translate(-ax, -ay);
    rs.Scale(room / width, room / width);
    rs.Translate(ax, ay);
  }
  return true;
}

// Each call makes a separate font, so setting the height or faces of the text's font leaves the
// labels alone.
std::unique_ptr<cFontWinTT> plain_arial(double height) {
  auto font = std::make_unique<cFontWinTT>();
  font->SetFaceName("Arial");
  font->SetStyle(0);
  font->SetHeight(height);
  return font;
}

}  // namespace

void info_print_connect(bool on) {
  // Takes the opener away again.
  if (!on) return TFormInfo::SetPrintOpener(nullptr);
  TFormInfo::SetPrintOpener([](TFormInfo& info) {
    // The print window prints in the faces the text is shown in.
    TFormInfoPrint print(&info);
    // The print window lives on this stack frame until exec returns, and the info window is its
    // parent, so the font passed by pointer outlasts the call that uses it.
    print.SetContent(&info.InfoScene()->Font(), info.Text(), info.Caption(), info.StayOnTop());
    print.exec();
  });
}

// ---- the scene ----

TInfoPrintScene::TInfoPrintScene()
    : mFont(plain_arial(gPrintFontSize.load())),
      mRich(std::make_unique<cComplexText>()),
      mPrinter(std::make_unique<cPrinterDC>()),
      mUiRenderer(std::make_unique<cRendererSurface>()) {
  // The format has an alpha channel because Render clears to 0: the control's background shows
  // between and around the pages.
  SetPixelFormat(px32BGRA);
}

TInfoPrintScene::~TInfoPrintScene() {
  // Render reads the members below: the thread ends before they go.
  EndThread();
}

// Opens the text without laying it out. Prepare has to run before pages of the new text can be
// drawn or printed.
void TInfoPrintScene::SetText(const std::string& text) {
  std::lock_guard hold(mPrintLock);
  mText = text;
  mRich->OpenText(mText);
}

void TInfoPrintScene::ReplaceFont(std::unique_ptr<cFontWinTT> font) {
  // A null font leaves the current font and its layout as they are.
  if (!font) return;
  std::lock_guard hold(mPrintLock);
  // The layout measured with the old font goes with it.
  mRich->ClearLayout();
  mFont = std::move(font);
}

// Sets the height but does not measure the text again, so callers follow it with Prepare, as
// UpdatePreview does.
void TInfoPrintScene::ApplyFontHeight() {
  std::lock_guard hold(mPrintLock);
  mFont->SetHeight(gPrintFontSize.load());
}

double TInfoPrintScene::FontHeight() {
  std::lock_guard hold(mPrintLock);
  return mFont->Height();
}

int32_t TInfoPrintScene::PageCount() {
  std::lock_guard hold(mPrintLock);
  return mRich->PageCount();
}

// Works out the page geometry and lays the text out in pages. False means there is no text. True
// does not promise pages: with no ready printer, margins that leave too little room or a failed
// layout step, the text has none. PageCount tells the difference.
bool TInfoPrintScene::Prepare(int32_t margin_mm) {
  std::lock_guard hold(mPrintLock);
  // All page measures are kept in pixels of the font's resolution, the unit the text is laid out
  // in. Preview and printer each scale from there.
  const double fx = mFont->DpiX(), fy = mFont->DpiY();
  mPageWidth = mPageHeight = 0;
  mPrintableTop = mPrintableLeft = 0;
  // A PDF file is a printer without a name, so readiness, not the name, says there is one.
  const cPrinterDC& printer = *mPrinter;
  if (printer.State() != 0 && printer.DpiX() > 0 && printer.DpiY() > 0) {
    // Converts printer pixels to font pixels. With a font at 96 dpi and a printer at 600, sx is
    // 0.16, so a sheet 4960 pixels wide becomes 793.6.
    const double sx = fx / printer.DpiX(), sy = fy / printer.DpiY();
    mPageWidth = printer.PhysicalWidth() * sx;
    mPageHeight = printer.PhysicalHeight() * sy;
    const rRectI& printable = *printer.PrintableRect();
    mPrintableTop = printable.y1 * sy;
    mPrintableLeft = printable.x1 * sx;
    mPrintableRight = printable.x2 * sx;
    mPrintableBottom = printable.y2 * sy;
  } else {
    // Without a ready printer the page is 0 by 0 and so is the printable area. The text size below
    // then comes out at 0 or less.
    mPrintableRight = mPageWidth;
    mPrintableBottom = mPageHeight;
  }
  // 25.4 mm make an inch: a margin of 20 mm at 96 dpi is 75.6 pixels. On a page 793.6 wide that
  // leaves 642.4 for the text.
  const double mx = margin_mm * fx / 25.4, my = margin_mm * fy / 25.4;
  mMarginTop = my;
  mMarginLeft = mx;
  mMarginRight = mPageWidth - mx;
  mMarginBottom = mPageHeight - my;
  mTextWidth = mPageWidth - 2 * mx;
  mTextHeight = mPageHeight - 2 * my;
  // The preview sizes belong to the old geometry. Until LayoutPreview runs again they are 0, and
  // Render draws no page.
  mPreviewWidth = mPreviewHeight = 0;
  mPreviewPageWidth = mPreviewPageHeight = 0;
  if (!mRich->HasText()) return false;
  // Covers the missing printer as well as margins that eat up the page. Clearing the layout keeps
  // pages of an earlier printer or margin from being shown or printed.
  if (mTextWidth < cnMinTextSize || mTextHeight < cnMinTextSize) {
    mRich->ClearLayout();
    return true;
  }
  mUiRenderer->SetFont(mFont.get());
  // Each step builds on the one before: formatting with the font, breaking lines to the text
  // width, then cutting the lines into pages. The chain stops at the first step that fails.
  const bool paged = mRich->Format(mUiRenderer.get(), mFont.get(), ALIGN_LEFT, ALIGN_BOTTOM, 0, true) &&
                     mRich->Layout(mTextWidth) && mRich->Paginate(mTextHeight);
  // Pages of an earlier geometry must not outlive a step that failed.
  if (!paged) mRich->ClearLayout();
  return true;
}

// Sizes the preview from the control's height alone; the row of pages may be wider than the
// control and is scrolled. Needs the page size and page count that Prepare leaves.
void TInfoPrintScene::LayoutPreview(int32_t width, int32_t height) {
  std::lock_guard hold(mPrintLock);
  mPreviewWidth = mPreviewHeight = 0;
  mPreviewPageWidth = mPreviewPageHeight = 0;
  (void)width;
  // With no page size there is nothing to scale, and the division below would be by 0. The preview
  // stays 0 by 0.
  if (!(mPageWidth > 0 && mPageHeight > 0)) return;
  const int32_t pages = std::max(mRich->PageCount(), 1);
  const double ph = std::max(double(height) - cnPreviewExtra, cnPreviewMinPage);
  // Keeps the paper's proportions. A page of 800 by 1000 in a control 410 high gives ph = 300 and
  // pw = 240.
  const double pw = ph * mPageWidth / mPageHeight;
  mPreviewPageWidth = pw;
  mPreviewPageHeight = ph;
  // One gap goes before each page and one after the last: three pages of 240 take (240 + 15) * 3 +
  // 15 = 780 pixels. Rounding up keeps a broken pixel at the end inside the layer.
  mPreviewWidth = int32_t(std::ceil((pw + cnPreviewGap) * pages + cnPreviewGap));
  mPreviewHeight = int32_t(std::ceil(ph + cnPreviewExtra));
}

int32_t TInfoPrintScene::GetPreviewWidth() {
  std::lock_guard hold(mPrintLock);
  return mPreviewWidth;
}

int32_t TInfoPrintScene::GetPreviewHeight() {
  std::lock_guard hold(mPrintLock);
  return mPreviewHeight;
}

// Pages count from 1. With pages 240 wide, page 2 starts at 255 * 1 + 15 = 270. Takes no lock
// itself; Render calls it with the lock held.
void TInfoPrintScene::PreviewPageBox(int32_t page, double& x1, double& y1, double& x2, double& y2) const {
  x1 = (mPreviewPageWidth + cnPreviewGap) * (page - 1) + cnPreviewGap;
  y1 = cnPreviewTop;
  x2 = x1 + mPreviewPageWidth;
  y2 = y1 + mPreviewPageHeight;
}

// Draws one page for both preview and printer. The caller holds the lock and has set a viewport
// that maps page units to its target, so nothing here depends on the target's resolution.
void TInfoPrintScene::RenderPageText(cRendererSurface& rs, int32_t page) {
  mFont->SetHeight(gPrintFontSize.load());
  rs.SetFont(mFont.get());
  rs.SetTextColor(0xFF000000u);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  // Keeps anything that reaches past the sheet from being drawn over the neighbouring pages or
  // labels of the preview.
  rs.ClipToRect(0, 0, mPageWidth, mPageHeight);
  mRich->RenderPage(&rs, page, mMarginLeft, mMarginTop, cnDrawTextAndLinks, nullptr);
  rs.ResetClip(true);
}

void TInfoPrintScene::Render(int32_t, int32_t) {
  std::lock_guard hold(mPrintLock);
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  // Done before the early return below, so a scene without pages shows an empty picture instead of
  // the last preview.
  rs.Clear(0);
  rs.SetFont(mFont.get());
  const int32_t pages = mRich->PageCount();
  if (pages < 1 || !(mPreviewPageWidth > 0 && mPreviewPageHeight > 0)) return;
  // The labels have a font of their own: the text's keeps its faces and height.
  std::unique_ptr<cFontWinTT> label_font = plain_arial(16);
  for (int32_t page = 1; page <= pages; ++page) {
    double x1, y1, x2, y2;
    PreviewPageBox(page, x1, y1, x2, y2);
    rs.ResetTransformations(true);
    rs.NoPen();
    // The whole sheet is drawn grey and the printable area white on top, so the strip the printer
    // cannot reach stays visible as a grey edge.
    rs.SetFillColor(0xFFDCDCDCu);
    rs.Rectangle(nullptr, x1, y1, x2, y2);
    // From here to the label, coordinates are page units: 0 to mPageWidth lands on x1 to x2. The
    // printable area and the text need no scaling of their own.
    rs.SetViewport(ASPECT_STRETCH, 0, 0, mPageWidth, mPageHeight, x1, y1, x2, y2);
    rs.SetFillColor(0xFFFFFFFFu);
    rs.Rectangle(nullptr, mPrintableLeft, mPrintableTop, mPrintableRight, mPrintableBottom);
    RenderPageText(rs, page);

    // The label's font dies with this Render: the context takes the text's font back.
    cRendererSaver keep(rs, eSavedParts::Font);
    rs.SetFont(label_font.get());
    // Back to preview pixels: under the page's viewport the label would shrink with the page.
    rs.ResetTransformations(true);
    rs.SetTextAlign(ALIGN_CENTER, ALIGN_TOP);
    rs.SetTextColor(0xFFFFFF00u);
    const std::string label = "Page " + std::to_string(page);
    const double ax = x1 + mPreviewPageWidth / 2, ay = y2 + 10;
    rRectD box{};
    rs.TextBounds(label, false, box, ax, ay);
    // A page picture narrower than the label's margins gets no label rather than a
    // mirrored one.
    if (fit_text_about(rs, box.x2 - box.x1, mPreviewPageWidth - 10, ax, ay)) rs.DrawText(label, nullptr, ax, ay);
    rs.ResetTransformations(true);
  }
}

// Prints the pages of the last Prepare. The lock is held for the whole job, so neither the layout
// nor the font can change between two pages, and a preview render waits until the job ends. True
// means that all pages and the end of the document succeeded.
bool TInfoPrintScene::Print(const std::string& document_name) {
  std::lock_guard hold(mPrintLock);
  cPrinterDC& printer = *mPrinter;
  if (printer.State() != 1) return false;
  // No pages, no document: an empty job is not a print.
  const int32_t pages = mRich->PageCount();
  if (pages < 1) return false;
  const int32_t width = printer.PhysicalWidth(), height = printer.PhysicalHeight();
  if (width < 1 || height < 1) return false;
  // One bitmap of the full sheet in printer pixels serves all pages. At 600 dpi an A4 sheet has
  // about 35 million pixels, so the allocation can fail; it is tried before the document is
  // started.
  cBitmap bitmap(width, height, 3);
  if (!bitmap.Allocate(0, 0)) return false;
  if (!printer.StartDoc(document_name)) return false;
  const rRectI& printable = *printer.PrintableRect();
  const double left = printable.x1, top = printable.y1;
  cSurfaceBitmap surface;
  cRendererSurface& rs = *mUiRenderer;
  bool done = true;
  for (int32_t page = 1; page <= pages && done; ++page) {
    if (!surface.Bind(&bitmap, true) || !rs.Attach(&surface)) {
      done = false;
      break;
    }
    rs.Clear(0xFFFFFFFFu);
    // Shifts the sheet so that the bitmap's corner shows the printable area's corner. With left =
    // 100 and a width of 5000, the page runs from -100 to 4900: moved, but not scaled differently.
    rs.SetViewport(ASPECT_STRETCH, 0, 0, mPageWidth, mPageHeight, -left, -top, width - left, height - top);
    RenderPageText(rs, page);
    // The renderer lets go of the bitmap before the printer reads it, and the next page binds it
    // anew.
    rs.Detach();
    done = printer.StartPage();
    if (done) printer.DrawBitmap(&bitmap, 0, 0);
    // EndPage is called only after a StartPage that succeeded. Either one failing ends the loop.
    done = done && printer.EndPage();
  }
  // Reached with the surface still attached when a loop step was left early. The bitmap and
  // surface are locals, so the renderer, which outlives them, must not keep them.
  if (rs.IsAttached()) rs.Detach();
  // The document ends whatever happened; a document that does not end did not print.
  const bool ended = printer.EndDoc();
  return done && ended;
}

// ---- the control ----

TInfoPrintControl::TInfoPrintControl(QWidget* parent)
    : TQLNCompositeCustomControl(parent), mLabelFont(plain_arial(20)) {
  mBackgroundColor = 0xFF808080u;
  mScrollBarColor = 0xFFF5F5F5u;
  mHideBarsOutside = true;
  setMouseTracking(true);
}

TInfoPrintControl::~TInfoPrintControl() = default;

// The scene is borrowed, not owned. This fills the printer line but adds no layer: AddPreviewLayer
// does that once the preview has a size.
void TInfoPrintControl::SetScene(TInfoPrintScene* scene) {
  mScene = scene;
  UpdatePrinterText();
}

// Builds the line shown at the top right, for example "PDF file out.pdf, A4 (210 x 297 mm),
// Portrait". Has to be called again after the printer changes, since the text is kept and not read
// at each drawing.
void TInfoPrintControl::UpdatePrinterText() {
  mPrinterText.clear();
  if (!mScene) return;
  const cPrinterDC& printer = *mScene->Printer();
  std::string name, file, form;
  printer.PrinterName(name);
  printer.PdfFileName(file);
  // Printing to a PDF file has no printer name: the file is what the pages go to.
  mPrinterText = !name.empty() ? name : !file.empty() ? "PDF file " + file : "No Printer Found";
  printer.FormName(form);
  if (!form.empty()) mPrinterText += ", " + form;
  if (printer.PhysicalWidth() > 0 && printer.PhysicalHeight() > 0 && printer.DpiX() > 0 && printer.DpiY() > 0) {
    const auto mm = [](int32_t pixels, int32_t dpi) {
      // Dividing as double keeps the fraction: 4960 pixels at 600 dpi are 209.97 mm, shown as 210.
      // An integer division would give 8 inches, or 203 mm.
      return std::to_string(int64_t(std::nearbyint(double(pixels) / dpi * 25.4)));
    };
    mPrinterText += " (" + mm(printer.PhysicalWidth(), printer.DpiX()) + " x " +
                    mm(printer.PhysicalHeight(), printer.DpiY()) + " mm)";
  }
  mPrinterText += printer.Landscape() == 1 ? ", Landscape" : ", Portrait";
  Repaint();
}

// Replaces the layer, since its size is fixed when it is added. LayoutPreview must have run
// before, or the layer takes the old size.
void TInfoPrintControl::AddPreviewLayer(bool reset_scroll) {
  ClearLayers(reset_scroll);
  if (!mScene) return;
  // Only the window's part is rendered: a long text makes a very wide preview.
  AddLayer(0, 0, mScene->GetPreviewWidth(), mScene->GetPreviewHeight(), mScene, true, false);
  Repaint();
}

void TInfoPrintControl::DrawOverlay(int32_t width, int32_t height) {
  TQLNCompositeCustomControl::DrawOverlay(width, height);
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  if (!mPrinterText.empty()) {
    rs.SetFont(mLabelFont.get());
    rs.SetTextColor(0xFFFFD700u);
    rs.SetTextAlign(ALIGN_RIGHT, ALIGN_TOP);
    rs.SetDropShadow(3);
    rs.SetShadowColor(0xFF000000u);
    rs.SetShadowEffect(SHADOW_BLUR);
    rs.SetShadowBlur(3);
    // The text is right-aligned at this point, so a line too long for the window shrinks towards
    // the right edge. The room of width - 30 leaves 15 pixels on both sides; a control 30 pixels
    // wide or less shows no line.
    const double ax = width - 15, ay = 15;
    rRectD box{};
    rs.TextBounds(mPrinterText, false, box, ax, ay);
    if (fit_text_about(rs, box.x2 - box.x1, width - 30, ax, ay)) rs.DrawText(mPrinterText, nullptr, ax, ay);
    rs.ResetTransformations(true);
    rs.NoShadow();
  }
  // Moves the line onto pixel centres, so a border one pixel wide fills the outermost pixels
  // sharply instead of spreading over two rows.
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetLineWidth(1);
  rs.NoFill();
  rs.SetLineColor(0xFF000000u);
  rs.Rectangle(nullptr, 0, 0, width - 1, height - 1);
  rs.RestoreFill();
  rs.PixelSnapOff();
}

void TInfoPrintControl::resizeEvent(QResizeEvent* event) {
  if (mScene) {
    // Holds the lock from reading the old size to comparing the new one, so both come from this
    // layout. The scene's methods take their lock again inside.
    std::lock_guard hold(mScene->PrintLock());
    const int32_t old_width = mScene->GetPreviewWidth(), old_height = mScene->GetPreviewHeight();
    mScene->LayoutPreview(event->size().width(), event->size().height());
    // A change of width alone leaves the preview's size as it was, so the layer and the scroll
    // position are kept.
    if (mScene->GetPreviewWidth() != old_width || mScene->GetPreviewHeight() != old_height) AddPreviewLayer(true);
  }
  TQLNCompositeCustomControl::resizeEvent(event);
}

void TInfoPrintControl::keyPressEvent(QKeyEvent* event) {
  // Keys that do not scroll go on to the base class, and Qt passes ignored ones up to the window,
  // which handles Return and Escape.
  if (!ScrollKey(event)) TQLNCompositeCustomControl::keyPressEvent(event);
}

void TInfoPrintControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (MouseDown(at.x(), at.y()) == 1) BeginPan(at.x(), at.y());
}

// ---- the window ----

TFormInfoPrint::TFormInfoPrint(QWidget* parent) : QDialog(parent) {
  setWindowTitle(qstring_from_text(gAppTitle));
  resize(520, 431);
  setMinimumSize(525, 240);
  const rInfoWindowFrame frame = info_window_frame(*this);
  mHeading = frame.heading;
  mHeading->SetColorHeading(CT_GRAY);
  mHeading->SetCaptionText("Print preview & Print");
  mHeading->SetIcon(cnIcon);
  mPanel = frame.panel;
  QVBoxLayout* panel_layout = frame.panel_layout;

  // The window owns the scene, while the control belongs to its Qt parent and holds a plain
  // pointer to the scene.
  mScene = std::make_unique<TInfoPrintScene>();
  mControl = new TInfoPrintControl(mPanel);
  mControl->setObjectName(QStringLiteral("Preview"));
  panel_layout->addWidget(mControl);
  mControl->SetScene(mScene.get());

  QHBoxLayout* bottom = frame.bottom;
  // The two settings stay hidden, as they always were; the window keeps their values.
  auto* font_label = new QLabel(QStringLiteral("Font size"), this);
  mFontSizeEdit = new QSpinBox(this);
  mFontSizeEdit->setObjectName(QStringLiteral("prntFntSz"));
  mFontSizeEdit->setRange(4, 60);
  mFontSizeEdit->setValue(16);
  auto* margin_label = new QLabel(QStringLiteral("Margin"), this);
  mMarginEdit = new QSpinBox(this);
  mMarginEdit->setObjectName(QStringLiteral("prntMargin"));
  mMarginEdit->setRange(0, 100);
  mMarginEdit->setValue(20);
  for (QWidget* hidden : {static_cast<QWidget*>(font_label), static_cast<QWidget*>(mFontSizeEdit),
                          static_cast<QWidget*>(margin_label), static_cast<QWidget*>(mMarginEdit)}) {
    bottom->addWidget(hidden);
    hidden->hide();
  }
  bottom->addStretch(1);
  mConfigure = new QPushButton(QStringLiteral("Configure Printer"), this);
  mConfigure->setObjectName(QStringLiteral("SpTBXButton3"));
  mConfigure->setMinimumWidth(104);
  mPrint = new QPushButton(QStringLiteral("Print"), this);
  mPrint->setObjectName(QStringLiteral("SpTBXButton2"));
  mClose = new QPushButton(QStringLiteral("Close"), this);
  mClose->setObjectName(QStringLiteral("SpTBXButton1"));
  for (QPushButton* button : {mConfigure, mPrint, mClose}) {
    // Return is the window's (keyPressEvent): no button is drawn as a default one.
    button->setAutoDefault(false);
    bottom->addWidget(button);
  }

  // Connected after the spin boxes got their first values, so those values start no layout while
  // the window is still being built.
  connect(mClose, &QPushButton::clicked, this, [this] { done(1); });
  connect(mPrint, &QPushButton::clicked, this, [this] { PrintClicked(); });
  connect(mConfigure, &QPushButton::clicked, this, [this] { ConfigurePrinterClicked(); });
  connect(mFontSizeEdit, &QSpinBox::valueChanged, this, [this](int value) { FontSizeChanged(value); });
  connect(mMarginEdit, &QSpinBox::valueChanged, this, [this](int value) { MarginChanged(value); });
}

TFormInfoPrint::~TFormInfoPrint() {
  // The control goes with the window's children; it must not show the scene freed here.
  if (mControl) mControl->ClearLayers(true);
}

void TFormInfoPrint::SetContent(cFont* font, const std::string& text, const std::string& caption, bool stay_on_top) {
  mCaption = caption;
  mStayOnTop = stay_on_top;
  // The scene gets a new font of its own, so the caller's font is not changed or kept by the
  // scene. Font and text are both set before the single layout in UpdatePreview.
  mScene->ReplaceFont(info_font_with_faces(font, gPrintFontSize.load()));
  mScene->SetText(text);
  UpdatePreview();
  // Only before the window shows: changing the flags of a shown window hides it.
  if (!isVisible()) setWindowFlag(Qt::WindowStaysOnTopHint, stay_on_top);
}

// The old layer goes first, so none of the former size is left while the scene changes. Prepare
// gives the page size and count, LayoutPreview turns them into a preview size, and the new layer
// takes that size. The scroll position is kept.
void TFormInfoPrint::UpdatePreview() {
  mControl->ClearLayers(false);
  mScene->Prepare(int32_t(std::trunc(mMargin)));
  mScene->LayoutPreview(mControl->width(), mControl->height());
  mControl->AddPreviewLayer(false);
}

bool TFormInfoPrint::PrintClicked() {
  bool printed = false;
  {
    // Printing runs on the UI thread; the wait window says why the window does not answer.
    std::unique_ptr<TFormWait> wait = wait_window_show("   Printing " + mCaption + " ...   ", this);
    // The inner block ends right after this, which closes the wait window before a failure message
    // can appear.
    printed = mScene->Print(mCaption);
  }
  if (!printed)
    message_box({.owner = this,
                 .kind = 0,
                 .title = "Print",
                 .text = "Printing failed or interrupted.",
                 .buttons = DLG_BIT_OK,
                 .width = 350,
                 .height = 170,
                 .owner_form = this,
                 .position = 1});
  return printed;
}

void TFormInfoPrint::ConfigurePrinterClicked() {
  // A cancelled dialog leaves printer, line and preview untouched. A new choice may change paper
  // and resolution, so the text is laid out again.
  if (!mScene->Printer()->ChooseWithDialog(true, nullptr)) return;
  mControl->UpdatePrinterText();
  mScene->ApplyFontHeight();
  UpdatePreview();
}

void TFormInfoPrint::FontSizeChanged(int32_t value) {
  if (mUpdating || value < mFontSizeEdit->minimum()) return;
  mFontSize = value;
  // Stored before ApplyFontHeight, which reads the size from there. Print windows opened later in
  // the same run start from this value too.
  gPrintFontSize.store(value);
  mScene->ApplyFontHeight();
  UpdatePreview();
}

void TFormInfoPrint::MarginChanged(int32_t value) {
  if (mUpdating) return;
  mMargin = value;
  mScene->ApplyFontHeight();
  UpdatePreview();
}

// Result 2 tells Escape and the title bar's close button apart from "Close", which ends with 1.
void TFormInfoPrint::reject() { done(2); }

void TFormInfoPrint::showEvent(QShowEvent* event) {
  // The colours are read at each show, so a theme changed in the meantime takes effect the next
  // time the window opens.
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  widget_set_background(this, gUIColorPanel);
  {
    // The boxes are brought in line with the kept values without their signals, which would lay
    // the text out again for no change.
    const QSignalBlocker font_block(mFontSizeEdit), margin_block(mMarginEdit);
    mFontSizeEdit->setValue(mFontSize);
    mMarginEdit->setValue(int32_t(mMargin));
  }
  mUpdating = false;
  QDialog::showEvent(event);
  window_keyboard_on_show(this, mPrint);
}

void TFormInfoPrint::hideEvent(QHideEvent* event) {
  mScene->Clear(0);
  mControl->Repaint();
  QDialog::hideEvent(event);
}

void TFormInfoPrint::keyPressEvent(QKeyEvent* event) {
  // Return and Enter are handled before QDialog sees them, as its own handling looks for a default
  // button.
  if (dialog_enter_pressed(*this, event, mPrint)) return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}
