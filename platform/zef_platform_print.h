// Printer output: cPrinterDC chooses a printer (the default one, one the user picks in the
// print dialog, or a PDF file), keeps the job settings, reads the page metrics, runs the
// document and page sequence and sends cBitmap pixels to the page.
//
//   cPrinterDC printer;                      // the default printer, or state 0 without one
//   if (printer.State() == 0) printer.SelectPdfFile("/tmp/page.pdf");
//   if (printer.StartDoc("Composition")) {
//     printer.StartPage();
//     printer.DrawBitmap(bitmap, 0, 0);      // device pixels from the printable corner
//     printer.EndDoc();                      // ends the page, then the document
//   }
//
// States: 0 none, 1 ready, 2 in document, 3 in page. An operation called in a state it does
// not belong to answers false and changes nothing. No operation raises: failures answer
// false or draw nothing. Machines without a printer are the common case, so printing to a
// PDF file is a printer like any other.
//
// Printers need the application object: without one the object stays in state 0.
//
// Bitmaps go to the page without lossy compression (a PDF file holds them deflated), so
// printed text stays sharp; a part in greys alone goes as black ink of the coverage that
// leaves those greys on the paper (white is the paper's own), a third of the bytes.
//
// Coordinates are device pixels at DpiX x DpiY with (0, 0) at the corner of the printable
// area; the printable rectangle gives that area's place on the whole page. Paper sizes are
// the platform's paper numbers (9 = A4, 1 = Letter), widths and lengths tenths of a
// millimetre of the paper held portrait.
//
// Also here: platform_ui_startup, which hands the framework's screen metrics the primary
// screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_base.h"
#include "framework/core/zef_base_text.h"

class QPainter;
class QPrinter;
class QWidget;
class cBitmap;

class cPrinterDC : public cBase {
  ZEF_KIND(cPrinterDC, cBase)

public:
  // The presets (A4 portrait, one copy, colour, collated), then the system's default printer.
  cPrinterDC();
  // Ends an open document: what was printed so far is kept.
  ~cPrinterDC() override;
  cPrinterDC(const cPrinterDC&) = delete;
  cPrinterDC& operator=(const cPrinterDC&) = delete;

  uint8_t State() const { return mState; }

  // Opens the system's default printer (read_default) or the one named by the last choice,
  // keeping this object's copies; state 1. On failure the object returns to the presets in
  // state 0 and answers false.
  bool SelectDefault(bool read_default);
  // The print dialog, filled with this object's printer and job settings; setup_only shows
  // the page setup of the selected printer instead (a PDF file, or no printer, gets the
  // print dialog). Confirmed, the dialog's printer (a PDF file when the user prints to a
  // file) and settings are taken: state 1, true. Cancelled, called during a document or
  // without an application object, nothing changes and the answer is false. owner may be
  // null.
  bool ChooseWithDialog(bool setup_only, QWidget* owner);
  // A PDF file at path (the bytes given to the operating system) becomes the printer, with
  // this object's job settings; state 1. The file is written by StartDoc .. EndDoc: a path
  // that cannot be written makes StartDoc fail. False with an empty path, during a
  // document or without an application object.
  bool SelectPdfFile(std::string_view path);

  // ---- page metrics, in device pixels ----
  int32_t PhysicalWidth() const { return mPhysicalWidth; }
  int32_t PhysicalHeight() const { return mPhysicalHeight; }
  int32_t DpiX() const { return mDpiX; }
  int32_t DpiY() const { return mDpiY; }
  const rRectI* PrintableRect() const { return &mPrintableRect; }

  // ---- job settings ----
  // Texts in the system code page; empty for a PDF file.
  void PrinterName(std::string& text) const;
  // The file a PDF printer writes, as text in the system code page (for showing); empty for
  // a printer of the print system and in state 0.
  void PdfFileName(std::string& text) const;
  // The name of the paper, such as "A4".
  void FormName(std::string& text) const;
  uint8_t Landscape() const { return mLandscape; }
  int32_t Copies() const { return mCopies; }
  uint8_t Collate() const { return mCollate; }
  // 1 colour, 0 monochrome.
  uint8_t Colour() const { return mColour; }
  int32_t PaperSize() const { return mPaperSize; }
  int32_t PaperWidth() const { return mPaperWidth; }
  int32_t PaperLength() const { return mPaperLength; }

  // ---- document sequence ----
  // State 1 -> 2: the document, named by the text (system code page), begins.
  bool StartDoc(std::string_view name);
  // State 2 -> 3: the first page of a document is the one StartDoc began, each later
  // one a new page.
  bool StartPage();
  // State 3 -> 2.
  bool EndPage();
  // State 2 or 3 -> 1: ends the page when one is open, then the document.
  bool EndDoc();

  // The whole bitmap at device pixel (x, y).
  void DrawBitmap(cBitmap* bitmap, int32_t x, int32_t y);
  // width x height pixels of the bitmap from (src_x, src_y) at device pixel (dst_x, dst_y),
  // in state 3 only, for the six 24- and 32-bit formats in their own channel order (the
  // fourth byte of a 32-bit pixel is not used). A negative destination moves the source
  // by as much; the part is cut to the bitmap and to the printable area. A part whose
  // pixels are all grey is ink on the paper: it leaves what the page shows where it is
  // white.
  void DrawBitmapPart(cBitmap* bitmap, int32_t dst_x, int32_t dst_y, int32_t src_x, int32_t src_y, int32_t width,
                      int32_t height);

private:
  // The presets; the state becomes 0.
  void Reset();
  // Ends an open document and lets the printer go; the state field is left as it was.
  void CloseDC();
  // Takes printer over as the device of state 1 and reads its metrics and job settings.
  void Adopt(std::unique_ptr<QPrinter> printer);
  void ReadPageMetrics();
  void ReadJobSettings();
  // This object's job settings written into a printer about to be shown or used.
  void ApplyJobSettings(QPrinter& printer) const;

  std::unique_ptr<QPrinter> mPrinter;
  std::unique_ptr<QPainter> mPainter;
  bool mFirstPageTaken = false;  // StartPage used the page StartDoc began
  uint8_t mState = 0;
  std::string mPrinterName;  // UTF-8, as the print system names it
  std::string mFormName;     // UTF-8
  uint8_t mColour = 1;
  int32_t mPaperSize = 9;
  int32_t mPaperWidth = 2100;
  int32_t mPaperLength = 2970;
  int32_t mPrintableWidth = 0;
  int32_t mPrintableHeight = 0;
  int32_t mDpiX = 0;
  int32_t mDpiY = 0;
  int32_t mPhysicalWidth = 0;
  int32_t mPhysicalHeight = 0;
  int32_t mCopies = 1;
  uint8_t mLandscape = 0;
  uint8_t mCollate = 1;
  rRectI mPrintableRect{};
};

// Installs the provider of the framework's screen metrics (screen_dpi, screen_width,
// screen_height), which reads the primary screen. Called on the UI thread once the
// application object exists; other threads get what the UI thread read last.
void platform_ui_startup();
// Removes the provider before the application object goes.
void platform_ui_shutdown();
