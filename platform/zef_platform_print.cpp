#include "platform/zef_platform_print.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_screen_metrics.h"
#include "platform/zef_platform_qt.h"

namespace {

// A PDF file is printed at a resolution printers commonly have, not at the 1200 dpi Qt
// chooses for it: callers render whole pages into bitmaps of device pixels.
constexpr int cnPdfResolution = 300;

// A printer of the print system by name; without a name (or when it has gone) the one Qt
// makes without a printer, which is a PDF file where the system has none.
std::unique_ptr<QPrinter> new_printer(const std::string& name) {
  const QPrinterInfo info = name.empty() ? QPrinterInfo() : QPrinterInfo::printerInfo(QString::fromStdString(name));
  auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                               : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (printer->outputFormat() == QPrinter::PdfFormat) printer->setResolution(cnPdfResolution);
  return printer;
}

void select_pdf_file(QPrinter& printer, const QString& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setResolution(cnPdfResolution);
}

// The page size of a paper number, or else of a form name; invalid when neither is known.
QPageSize page_size_of(int32_t paper_size, const std::string& form_name) {
  const QPageSize::PageSizeId id = QPageSize::id(paper_size);
  if (id != QPageSize::Custom) return QPageSize(id);
  const QString form = QString::fromStdString(form_name);
  for (int i = 0; !form.isEmpty() && i <= QPageSize::LastPageSize; ++i) {
    const QPageSize size(static_cast<QPageSize::PageSizeId>(i));
    if (size.name() == form) return size;
  }
  return QPageSize();
}

// Qt aborts the program when a printer is made before the application object.
bool has_application() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

bool is_printable_format(uint8_t format) {
  switch (format) {
    case px24RGB: case px24BGR: case px32RGBA: case px32BGRA: case px32ARGB: case px32ABGR: return true;
    default: return false;
  }
}

// Whether red, green and blue are alike in every pixel of the part (step bytes a pixel).
bool part_is_grey(cBitmap& bitmap, const uint8_t* order, int64_t step, int64_t sx, int64_t sy, int64_t w,
                  int64_t h) {
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* pixel = bitmap.ScanLine(static_cast<int32_t>(sy + y)) + sx * step;
    for (int64_t x = 0; x < w; ++x, pixel += step)
      if (pixel[order[0]] != pixel[order[1]] || pixel[order[1]] != pixel[order[2]]) return false;
  }
  return true;
}

// ---- screen metrics ----

// What the UI thread read last, for the threads that must not touch the screen object.
std::mutex gScreenLock;
rScreenMetrics gScreen;
bool gScreenKnown = false;
std::thread::id gUiThread;

bool primary_screen_metrics(rScreenMetrics& metrics) {
  std::lock_guard lock(gScreenLock);
  if (std::this_thread::get_id() == gUiThread) {
    const QScreen* screen = has_application() ? QGuiApplication::primaryScreen() : nullptr;
    gScreenKnown = screen != nullptr;
    if (screen) {
      gScreen.dpi = static_cast<int32_t>(std::lround(screen->logicalDotsPerInchY()));
      gScreen.width = screen->size().width();
      gScreen.height = screen->size().height();
    }
  }
  if (gScreenKnown) metrics = gScreen;
  return gScreenKnown;
}

}  // namespace

cPrinterDC::cPrinterDC() {
  Reset();
  SelectDefault(true);
}

cPrinterDC::~cPrinterDC() { CloseDC(); }

void cPrinterDC::Reset() {
  mState = 0;
  mPrinterName.clear();
  mFormName.clear();
  mColour = 1;
  mPaperSize = 9;
  mPaperWidth = 2100;
  mPaperLength = 2970;
  mPrintableWidth = mPrintableHeight = 0;
  mDpiX = mDpiY = 0;
  mPhysicalWidth = mPhysicalHeight = 0;
  mCopies = 1;
  mLandscape = 0;
  mCollate = 1;
  mPrintableRect = rRectI{};
}

void cPrinterDC::CloseDC() {
  if (mPainter && mPainter->isActive()) mPainter->end();
  mPainter.reset();
  mPrinter.reset();
  mFirstPageTaken = false;
}

void cPrinterDC::Adopt(std::unique_ptr<QPrinter> printer) {
  CloseDC();
  mPrinter = std::move(printer);
  ReadPageMetrics();
  ReadJobSettings();
  mState = 1;
}

void cPrinterDC::ReadPageMetrics() {
  const QRect paper = mPrinter->paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = mPrinter->pageRect(QPrinter::DevicePixel).toRect();
  mDpiX = mPrinter->logicalDpiX();
  mDpiY = mPrinter->logicalDpiY();
  mPrintableWidth = page.width();
  mPrintableHeight = page.height();
  mPhysicalWidth = paper.width();
  mPhysicalHeight = paper.height();
  mPrintableRect.x1 = page.x() - paper.x();
  mPrintableRect.y1 = page.y() - paper.y();
  mPrintableRect.x2 = mPrintableRect.x1 + mPrintableWidth;
  mPrintableRect.y2 = mPrintableRect.y1 + mPrintableHeight;
}

void cPrinterDC::ReadJobSettings() {
  mPrinterName = mPrinter->printerName().toStdString();
  mCopies = mPrinter->copyCount();
  mCollate = mPrinter->collateCopies() ? 1 : 0;
  const QPageLayout layout = mPrinter->pageLayout();
  mLandscape = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
  const QPageSize size = layout.pageSize();
  const QSizeF millimetres = size.size(QPageSize::Millimeter);
  mPaperWidth = static_cast<int32_t>(std::lround(millimetres.width() * 10));
  mPaperLength = static_cast<int32_t>(std::lround(millimetres.height() * 10));
  mFormName = size.name().toStdString();
  if (size.windowsId() > 0) mPaperSize = size.windowsId();
  mColour = mPrinter->colorMode() == QPrinter::Color ? 1 : 0;
}

void cPrinterDC::ApplyJobSettings(QPrinter& printer) const {
  printer.setCopyCount(mCopies);
  printer.setCollateCopies(mCollate != 0);
  printer.setPageOrientation(mLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  const QPageSize size = page_size_of(mPaperSize, mFormName);
  if (size.isValid()) printer.setPageSize(size);
  printer.setColorMode(mColour ? QPrinter::Color : QPrinter::GrayScale);
}

bool cPrinterDC::SelectDefault(bool read_default) {
  if (!has_application()) {
    CloseDC();
    Reset();
    return false;
  }
  if (read_default) mPrinterName = QPrinterInfo::defaultPrinter().printerName().toStdString();
  const QPrinterInfo info =
      mPrinterName.empty() ? QPrinterInfo() : QPrinterInfo::printerInfo(QString::fromStdString(mPrinterName));
  if (info.isNull()) {
    CloseDC();
    Reset();
    return false;
  }
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) {
    CloseDC();
    Reset();
    return false;
  }
  if (!read_default) printer->setCopyCount(mCopies);
  Adopt(std::move(printer));
  return true;
}

bool cPrinterDC::SelectPdfFile(std::string_view path) {
  if (mState == 2 || mState == 3 || path.empty() || !has_application()) return false;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  select_pdf_file(*printer, QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
  ApplyJobSettings(*printer);
  Adopt(std::move(printer));
  return true;
}

bool cPrinterDC::ChooseWithDialog(bool setup_only, QWidget* owner) {
  if (mState == 2 || mState == 3) return false;
  // Widgets need the application object; without one there is no one to ask.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  auto printer = new_printer(mPrinterName);
  if (mPrinter && mPrinter->outputFormat() == QPrinter::PdfFormat && !mPrinter->outputFileName().isEmpty())
    select_pdf_file(*printer, mPrinter->outputFileName());
  ApplyJobSettings(*printer);
  int result;
  // Page setup belongs to a printer of the print system; a PDF file or no printer at all
  // gets the print dialog, which also chooses the paper.
  if (setup_only && !mPrinterName.empty()) {
    QPageSetupDialog dialog(printer.get(), owner);
    result = dialog.exec();
  } else {
    QPrintDialog dialog(printer.get(), owner);
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return false;
  Adopt(std::move(printer));
  return true;
}

void cPrinterDC::PrinterName(std::string& text) const { text = text_from_qstring(QString::fromStdString(mPrinterName)); }

void cPrinterDC::PdfFileName(std::string& text) const {
  text.clear();
  if (mPrinter && mPrinter->outputFormat() == QPrinter::PdfFormat) text = text_from_qstring(mPrinter->outputFileName());
}

void cPrinterDC::FormName(std::string& text) const { text = text_from_qstring(QString::fromStdString(mFormName)); }

bool cPrinterDC::StartDoc(std::string_view name) {
  if (mState != 1 || !mPrinter) return false;
  mPrinter->setDocName(qstring_from_text(name));
  auto painter = std::make_unique<QPainter>();
  // Fails when the device cannot be opened, such as a PDF file in a folder that cannot be written.
  if (!painter->begin(mPrinter.get())) return false;
  // Pages come as bitmaps of text: a lossy picture would blur the letters (a PDF page would
  // be a JPEG with its artefacts round them), a deflated one keeps them sharp and small.
  painter->setRenderHint(QPainter::LosslessImageRendering);
  mPainter = std::move(painter);
  mFirstPageTaken = false;
  mState = 2;
  return true;
}

bool cPrinterDC::StartPage() {
  if (mState != 2) return false;
  if (mFirstPageTaken && !mPrinter->newPage()) return false;
  mFirstPageTaken = true;
  mState = 3;
  return true;
}

bool cPrinterDC::EndPage() {
  if (mState != 3) return false;
  mState = 2;
  return true;
}

bool cPrinterDC::EndDoc() {
  if (mState != 2 && mState != 3) return false;
  EndPage();
  // The painter has let the document go even when ending it failed: no document remains
  // open to end again, so the object is ready either way and the answer tells the failure.
  const bool ended = mPainter->end();
  mPainter.reset();
  mState = 1;
  return ended;
}

void cPrinterDC::DrawBitmap(cBitmap* bitmap, int32_t x, int32_t y) {
  if (bitmap) DrawBitmapPart(bitmap, x, y, 0, 0, bitmap->Width(), bitmap->Height());
}

void cPrinterDC::DrawBitmapPart(cBitmap* bitmap, int32_t dst_x, int32_t dst_y, int32_t src_x, int32_t src_y,
                                int32_t width, int32_t height) {
  if (mState != 3 || !bitmap || !bitmap->IsOpened()) return;
  const uint8_t format = bitmap->PixelGeometry()->pixel_format;
  if (!is_printable_format(format)) return;
  // 64-bit, so that moving the source by a destination near the integer limits cannot wrap.
  int64_t dx = dst_x, dy = dst_y, sx = src_x, sy = src_y;
  if (dx < 0) {
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    dy = 0;
  }
  const int64_t bitmap_width = bitmap->Width(), bitmap_height = bitmap->Height();
  if (sx < 0 || sy < 0 || sx >= bitmap_width || sy >= bitmap_height) return;
  if (dx >= mPrintableWidth || dy >= mPrintableHeight) return;
  const int64_t w = std::min({int64_t{width}, bitmap_width - sx, int64_t{mPrintableWidth} - dx});
  const int64_t h = std::min({int64_t{height}, bitmap_height - sy, int64_t{mPrintableHeight} - dy});
  if (w <= 0 || h <= 0) return;

  const QPoint at(static_cast<int>(dx), static_cast<int>(dy));
  const uint8_t* order = bitmap->Order();
  const int64_t step = format == px24RGB || format == px24BGR ? 3 : 4;
  if (part_is_grey(*bitmap, order, step, sx, sy, w, h)) {
    // Text in black and greys: black ink whose coverage leaves each grey on the paper. The
    // page looks the same, and a PDF file keeps one byte a pixel (the ink's mask) instead of
    // three.
    QImage ink(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
    if (ink.isNull()) return;
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* from = bitmap->ScanLine(static_cast<int32_t>(sy + y)) + sx * step;
      auto* to = reinterpret_cast<QRgb*>(ink.scanLine(static_cast<int>(y)));
      for (int64_t x = 0; x < w; ++x, from += step) to[x] = qRgba(0, 0, 0, 255 - from[order[1]]);
    }
    mPainter->drawImage(at, ink);
    return;
  }
  if (format == px24RGB || format == px24BGR) {
    // Qt reads both 24-bit orders as they lie: an image over the rows, no copy.
    const QImage rows(bitmap->ScanLine(static_cast<int32_t>(sy)), static_cast<int>(bitmap_width),
                      static_cast<int>(h), static_cast<qsizetype>(bitmap->Stride()),
                      format == px24RGB ? QImage::Format_RGB888 : QImage::Format_BGR888);
    mPainter->drawImage(at, rows, QRect(static_cast<int>(sx), 0, static_cast<int>(w), static_cast<int>(h)));
    return;
  }
  // Qt's 32-bit formats without alpha require the fourth byte to be 255, and ours may hold
  // anything there: the part is copied as red, green, blue through the bitmap's order.
  QImage part(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB888);
  if (part.isNull()) return;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* from = bitmap->ScanLine(static_cast<int32_t>(sy + y)) + sx * 4;
    uint8_t* to = part.scanLine(static_cast<int>(y));
    for (int64_t x = 0; x < w; ++x, from += 4, to += 3) {
      to[0] = from[order[0]];
      to[1] = from[order[1]];
      to[2] = from[order[2]];
    }
  }
  mPainter->drawImage(at, part);
}

void platform_ui_startup() {
  {
    std::lock_guard lock(gScreenLock);
    gUiThread = std::this_thread::get_id();
  }
  rScreenMetrics first;
  primary_screen_metrics(first);  // the snapshot other threads answer until the UI thread asks
  screen_metrics_provider_set(primary_screen_metrics);
}

void platform_ui_shutdown() { screen_metrics_provider_set(nullptr); }
