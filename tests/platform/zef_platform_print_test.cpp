/*
 * Prints through cPrinterDC into PDF files in temporary folders and checks the result by reading
 * the files back with the poppler command line tools. Page counts and sizes come from pdfinfo;
 * colours come from a part of the first page rendered at the object's own resolution, so device
 * pixels can be looked up one by one. A file is selected, a document and a page are started,
 * bitmaps are drawn, and the document must be ended before its file is read. Dialogs block in
 * their own event loop, so a timer set up beforehand answers them. The last tests compare the
 * screen metrics with what Qt reports.
 */
#include "platform/zef_platform_print.h"

#include <QApplication>
#include <QDialog>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/system/zef_screen_metrics.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"

namespace {

using zef_test::bitmap_of;

// ---- reading printed PDF files back ----

// The standard output of a command; fails the test when it cannot run or fails.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  // Appended by length, not as a C string, so zero bytes in the output are kept.
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
  // pclose waits for the command and returns its wait status, which is 0 only when the command
  // exited normally with code 0.
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command << " (poppler-utils comes with scripts/install-deps)";
  return output;
}

struct PageSize {
  double width;  // points
  double height;
};

// The size of every page of a PDF file, from pdfinfo.
std::vector<PageSize> pdf_pages(const std::string& path) {
  // With a page range pdfinfo prints one size line per page; a last page beyond the end is cut to
  // the page count. The single quotes let the path hold blanks, but it must not hold a single
  // quote itself.
  std::istringstream info(run("pdfinfo -f 1 -l 1000 '" + path + "' 2>&1"));
  std::vector<PageSize> pages;
  std::string line;
  while (std::getline(info, line)) {
    int number;
    PageSize size;
    // The blanks in the format match runs of blanks, as in "Page    1 size: 595.28 x 841.89 pts".
    // Three conversions are needed: a line such as "Pages: 3" matches "Page", fails at the number
    // and is passed over.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &number, &size.width, &size.height) == 3)
      pages.push_back(size);
  }
  return pages;
}

// A rectangle of the first page rendered at the printer's resolution, so one pixel of the
// picture is one device pixel.
class PageRaster {
public:
  PageRaster(const std::string& pdf, int dpi, int x, int y, int width, int height) : mX(x), mY(y) {
    // With -singlefile pdftoppm adds only the extension to the output name, and that name is the
    // PDF path itself, so out.pdf becomes out.pdf.ppm.
    const std::string ppm = pdf + ".ppm";
    run("pdftoppm -f 1 -l 1 -singlefile -r " + std::to_string(dpi) + " -x " + std::to_string(x) + " -y " +
        std::to_string(y) + " -W " + std::to_string(width) + " -H " + std::to_string(height) + " '" + pdf +
        "' '" + pdf + "'");
    std::ifstream file(ppm, std::ios::binary);
    std::string magic;
    int maximum = 0;
    file >> magic >> mWidth >> mHeight >> maximum;
    // Exactly one whitespace byte parts the header from the samples. Skipping more would swallow
    // leading samples whose values happen to be those of blanks.
    file.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maximum, 255);
    // Three bytes per pixel, with rows from the top down and no padding between them. A short file
    // leaves the stream in a failed state, which the check after the read reports.
    mPixels.resize(size_t(mWidth) * size_t(mHeight) * 3);
    file.read(reinterpret_cast<char*>(mPixels.data()), std::streamsize(mPixels.size()));
    EXPECT_TRUE(file) << "no picture of " << pdf;
  }

  // 0xRRGGBB of the page pixel (x, y); 0x7F7F7F outside the rectangle read.
  uint32_t At(int x, int y) const {
    // Callers pass coordinates of the whole page. With a rectangle at (100, 50) that is 96 wide,
    // the page pixel (110, 52) becomes (10, 2), and its bytes start at (2 * 96 + 10) * 3 = 606.
    x -= mX;
    y -= mY;
    // This grey is more than 40 away from both 0 and 255 in each channel, so near_colour does not
    // take it for a colour made of full and empty channels.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty()) return 0x7F7F7Fu;
    const uint8_t* p = &mPixels[(size_t(y) * size_t(mWidth) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

private:
  int mX, mY;
  int mWidth = 0, mHeight = 0;
  std::vector<uint8_t> mPixels;
};

// Colours compared channel by channel: the PDF writer may compress pictures lossily.
::testing::AssertionResult near_colour(uint32_t expected, uint32_t actual) {
  // Against an expected channel of 255 a printed 215 still passes (difference 40) and 214 fails.
  // One channel out of range is enough to refuse the colour.
  for (int shift : {16, 8, 0}) {
    const int difference = int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF);
    if (difference > 40 || difference < -40) {
      char text[64];
      std::snprintf(text, sizeof text, "expected %06X, printed %06X", expected, actual);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Tests that need a machine without printers skip themselves on this answer, since a fresh
// cPrinterDC could otherwise find a printer to start with.
bool has_printer() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// ---- answering dialogs ----

// Answers the modal dialog the code under test shows, from inside its event loop: the
// first one seen is accepted or rejected as asked; one that stays open is rejected, so a
// dialog that refuses the answer cannot hang the test.
class DialogAnswer {
public:
  explicit DialogAnswer(bool accept) {
    // The timeout arrives while the dialog's own event loop runs, which is the only time the
    // blocked test can act. The connection ends with mTimer, a member, so the captured pointer is
    // not used after this object is gone.
    QObject::connect(&mTimer, &QTimer::timeout, [this, accept] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // The class name doubles as the mark that an answer was given: it is empty until the first
      // dialog is seen, and a class name is not empty.
      if (mSeen.empty()) {
        mSeen = dialog->metaObject()->className();
        accept ? dialog->accept() : dialog->reject();
      } else {
        mStayedOpen = true;
        dialog->reject();
      }
    });
    // The timer repeats every 10 ms, so the object may be made before the dialog opens; ticks
    // without a modal dialog do nothing.
    mTimer.start(10);
  }

  // The class of the dialog answered; empty when none was shown.
  const std::string& Seen() const { return mSeen; }
  // True once a tick has met a modal dialog after the first answer, be it the same one still open
  // or another that followed it.
  bool StayedOpen() const { return mStayedOpen; }

private:
  QTimer mTimer;
  std::string mSeen;
  bool mStayedOpen = false;
};

// ---- the printer object ----

struct JobSettings {
  // A copy of what the object reports, taken before a dialog and compared with a second copy taken
  // after it.
  std::string printer, form;
  int32_t copies, paper_size, paper_width, paper_length;
  uint8_t landscape, collate, colour;
  int32_t dpi_x, dpi_y, physical_width, physical_height;
  rRectI printable;

  // The printable rectangle is copied out of the pointer, so later changes in the object do not
  // reach the snapshot. The two names are fetched in the body because their getters fill a string
  // passed by reference.
  explicit JobSettings(const cPrinterDC& dc)
      : copies(dc.Copies()), paper_size(dc.PaperSize()), paper_width(dc.PaperWidth()),
        paper_length(dc.PaperLength()), landscape(dc.Landscape()), collate(dc.Collate()), colour(dc.Colour()),
        dpi_x(dc.DpiX()), dpi_y(dc.DpiY()), physical_width(dc.PhysicalWidth()),
        physical_height(dc.PhysicalHeight()), printable(*dc.PrintableRect()) {
    dc.PrinterName(printer);
    dc.FormName(form);
  }
  bool operator==(const JobSettings& o) const {
    return printer == o.printer && form == o.form && copies == o.copies && paper_size == o.paper_size &&
           paper_width == o.paper_width && paper_length == o.paper_length && landscape == o.landscape &&
           collate == o.collate && colour == o.colour && dpi_x == o.dpi_x && dpi_y == o.dpi_y &&
           physical_width == o.physical_width && physical_height == o.physical_height &&
           printable.x1 == o.printable.x1 && printable.y1 == o.printable.y1 && printable.x2 == o.printable.x2 &&
           printable.y2 == o.printable.y2;
  }
};

// Paper measures are in tenths of a millimetre: 2100 is 210 mm, which at 300 dpi gives 2100 / 254
// * 300 = 2480 pixels, the width the PDF test expects.
void expect_presets(const cPrinterDC& dc) {
  EXPECT_EQ(dc.PaperSize(), 9);
  EXPECT_EQ(dc.PaperWidth(), 2100);
  EXPECT_EQ(dc.PaperLength(), 2970);
  EXPECT_EQ(dc.Copies(), 1);
  EXPECT_EQ(dc.Landscape(), 0);
  EXPECT_EQ(dc.Colour(), 1);
  EXPECT_EQ(dc.Collate(), 1);
}

TEST(PrinterDC, WithoutPrinterStartsInStateZeroWithPresets) {
  if (has_printer()) GTEST_SKIP() << "this machine has a printer";
  cPrinterDC dc;
  EXPECT_EQ(dc.State(), 0);
  expect_presets(dc);
  // The strings start non-empty, so the checks show that the getters clear them when there is no
  // name to give.
  std::string name = "x", form = "x";
  dc.PrinterName(name);
  dc.FormName(form);
  EXPECT_EQ(name, "");
  EXPECT_EQ(form, "");
  EXPECT_EQ(dc.DpiX(), 0);
  EXPECT_EQ(dc.PhysicalWidth(), 0);
  EXPECT_FALSE(dc.SelectDefault(true));
  EXPECT_FALSE(dc.SelectDefault(false));
  EXPECT_EQ(dc.State(), 0);
}

TEST(PrinterDC, PdfFileIsAPrinterWithThePresets) {
  zef_test::TempDir dir;
  cPrinterDC dc;
  // An empty path is refused and does not stop the same object from taking a real one right after.
  EXPECT_FALSE(dc.SelectPdfFile(""));
  ASSERT_TRUE(dc.SelectPdfFile(dir / "out.pdf"));
  EXPECT_EQ(dc.State(), 1);
  expect_presets(dc);
  std::string name = "x", form;
  dc.PrinterName(name);
  dc.FormName(form);
  EXPECT_EQ(name, "");
  EXPECT_EQ(form, "A4");
  EXPECT_EQ(dc.DpiX(), 300);
  EXPECT_EQ(dc.DpiY(), 300);
  // A4 at 300 dpi is 2480 x 3508 pixels; the printable area lies inside it.
  EXPECT_NEAR(dc.PhysicalWidth(), 2480, 2);
  EXPECT_NEAR(dc.PhysicalHeight(), 3508, 2);
  // The corners count device pixels from the corner of the sheet, while DrawBitmap counts from the
  // corner of this area. The drawing tests therefore add r.x1 and r.y1 when they look up a pixel
  // on the page.
  const rRectI& r = *dc.PrintableRect();
  EXPECT_GE(r.x1, 0);
  EXPECT_GE(r.y1, 0);
  EXPECT_GT(r.x2, r.x1);
  EXPECT_GT(r.y2, r.y1);
  EXPECT_LE(r.x2, dc.PhysicalWidth());
  EXPECT_LE(r.y2, dc.PhysicalHeight());
}

// The calls as data, so that one table can list which of them each state allows.
enum class eOp { StartDoc, StartPage, EndPage, EndDoc, ChooseWithDialog, SelectPdfFile };

const char* op_name(eOp op) {
  switch (op) {
    case eOp::StartDoc: return "StartDoc";
    case eOp::StartPage: return "StartPage";
    case eOp::EndPage: return "EndPage";
    case eOp::EndDoc: return "EndDoc";
    case eOp::ChooseWithDialog: return "ChooseWithDialog";
    case eOp::SelectPdfFile: return "SelectPdfFile";
  }
  return "?";
}

// Brings a fresh object printing to a PDF file into state 1, 2 or 3.
void enter_state(cPrinterDC& dc, const std::string& pdf, int state) {
  // A failed ASSERT leaves only this function, not the calling test, which goes on with the object
  // in whatever state it reached.
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  if (state >= 2) {
    ASSERT_TRUE(dc.StartDoc("states"));
  }
  if (state >= 3) {
    ASSERT_TRUE(dc.StartPage());
  }
  ASSERT_EQ(dc.State(), state);
}

TEST(PrinterDC, DocumentSequenceFollowsTheStates) {
  // State 1 is ready, 2 is inside a document and 3 is inside a page. A refused call must leave the
  // state as it was; EndDoc leads from 3 straight back to 1, closing the page on its way.
  const struct {
    int from;
    eOp op;
    bool result;
    int to;
  } rows[] = {
      {1, eOp::StartPage, false, 1},       {1, eOp::EndPage, false, 1},
      {1, eOp::EndDoc, false, 1},          {1, eOp::StartDoc, true, 2},
      {2, eOp::StartDoc, false, 2},        {2, eOp::EndPage, false, 2},
      {2, eOp::StartPage, true, 3},        {2, eOp::EndDoc, true, 1},
      {2, eOp::ChooseWithDialog, false, 2}, {2, eOp::SelectPdfFile, false, 2},
      {3, eOp::StartDoc, false, 3},        {3, eOp::StartPage, false, 3},
      {3, eOp::EndPage, true, 2},          {3, eOp::EndDoc, true, 1},
      {3, eOp::ChooseWithDialog, false, 3}, {3, eOp::SelectPdfFile, false, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(op_name(row.op)) + " in state " + std::to_string(row.from));
    // Each row gets its own folder and object, so a row that fails cannot change the start of the
    // next one.
    zef_test::TempDir dir;
    cPrinterDC dc;
    enter_state(dc, dir / "out.pdf", row.from);
    bool result = false;
    // Set up for each row, whatever the call: a dialog shown in the middle of a document would be
    // rejected instead of blocking the test, and its class would appear in Seen.
    DialogAnswer answer(false);
    switch (row.op) {
      case eOp::StartDoc: result = dc.StartDoc("again"); break;
      case eOp::StartPage: result = dc.StartPage(); break;
      case eOp::EndPage: result = dc.EndPage(); break;
      case eOp::EndDoc: result = dc.EndDoc(); break;
      case eOp::ChooseWithDialog: result = dc.ChooseWithDialog(false, nullptr); break;
      case eOp::SelectPdfFile: result = dc.SelectPdfFile(dir / "other.pdf"); break;
    }
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(dc.State(), row.to);
    EXPECT_EQ(answer.Seen(), "") << "no dialog during a document";
  }
}

TEST(PrinterDC, WithoutPrinterNothingButSelectingWorks) {
  if (has_printer()) GTEST_SKIP() << "this machine has a printer";
  cPrinterDC dc;
  auto bitmap = bitmap_of(4, 4, bmf_24BGR, [](int, int) { return 0xFFFF0000u; });
  EXPECT_FALSE(dc.StartDoc("none"));
  EXPECT_FALSE(dc.StartPage());
  EXPECT_FALSE(dc.EndPage());
  EXPECT_FALSE(dc.EndDoc());
  // DrawBitmap reports nothing back, so the test can only show that the call returns and the state
  // stays 0.
  dc.DrawBitmap(bitmap.get(), 0, 0);
  EXPECT_EQ(dc.State(), 0);
}

TEST(PrinterDC, ThreePagesMakeThreeA4PagesOfTheObjectsMetrics) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "three.pdf";
  cPrinterDC dc;
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  ASSERT_TRUE(dc.StartDoc("Three pages"));
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(dc.StartPage());
    ASSERT_TRUE(dc.EndPage());
  }
  ASSERT_TRUE(dc.EndDoc());
  EXPECT_EQ(dc.State(), 1);
  const std::vector<PageSize> pages = pdf_pages(pdf);
  ASSERT_EQ(pages.size(), 3u);
  for (const PageSize& page : pages) {
    EXPECT_NEAR(page.width, 595.3, 1.0);  // A4 in points
    EXPECT_NEAR(page.height, 841.9, 1.0);
    // A point is 1/72 inch: 2480 pixels at 300 dpi are 2480 * 72 / 300 = 595.2 points. This ties
    // the object's own metrics to the page size in the file.
    EXPECT_NEAR(page.width, dc.PhysicalWidth() * 72.0 / dc.DpiX(), 1.0);
    EXPECT_NEAR(page.height, dc.PhysicalHeight() * 72.0 / dc.DpiY(), 1.0);
  }
  EXPECT_NE(run("pdfinfo '" + pdf + "'").find("Three pages"), std::string::npos) << "the document's name";
}

TEST(PrinterDC, EndDocInAPageEndsPageAndDocument) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "one.pdf";
  cPrinterDC dc;
  enter_state(dc, pdf, 3);
  ASSERT_TRUE(dc.EndDoc());
  EXPECT_EQ(dc.State(), 1);
  EXPECT_EQ(pdf_pages(pdf).size(), 1u);
  // Ready again: a second document replaces the file.
  ASSERT_TRUE(dc.StartDoc("second"));
  for (int page = 0; page < 2; ++page) ASSERT_TRUE(dc.StartPage() && dc.EndPage());
  ASSERT_TRUE(dc.EndDoc());
  EXPECT_EQ(pdf_pages(pdf).size(), 2u);
}

TEST(PrinterDC, FileThatCannotBeWrittenFailsStartDoc) {
  zef_test::TempDir dir;
  cPrinterDC dc;
  // Selecting only records the path, so the missing folder shows first when StartDoc tries to
  // write. The object then stays ready, without a document in which a page could start.
  ASSERT_TRUE(dc.SelectPdfFile(dir / "missing-folder/out.pdf"));
  EXPECT_FALSE(dc.StartDoc("nowhere"));
  EXPECT_EQ(dc.State(), 1);
  EXPECT_FALSE(dc.StartPage());
}

TEST(PrinterDC, DestructionEndsAnOpenDocument) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "open.pdf";
  {
    // The inner scope destroys the object before the file is read; the destructor has to end both
    // the open page and the document for the PDF to be complete.
    cPrinterDC dc;
    enter_state(dc, pdf, 3);
  }
  EXPECT_EQ(pdf_pages(pdf).size(), 1u);
}

// ---- bitmaps on paper ----

struct PrintedFormat {
  const char* name;
  int32_t selector;
};

const PrintedFormat cnFormats[] = {
    {"24RGB", bmf_24RGB},   {"24BGR", bmf_24BGR},   {"32RGBA", bmf_32RGBA},
    {"32BGRA", bmf_32BGRA}, {"32ARGB", bmf_32ARGB}, {"32ABGR", bmf_32ABGR},
};

// Colours are sampled at the centre of a block, 12 pixels from its nearest edge, so blurring at
// the edges from compression or rendering stays clear of the samples.
constexpr int cnBlock = 24;  // device pixels of one colour block

// Red, green and blue blocks side by side; in the 32-bit formats with alphas 0, 128 and 255,
// which printing leaves unused.
zef_test::BitmapPtr colour_blocks(int32_t selector) {
  // The callback gives colours as 0xAARRGGBB. Its x runs from 0 to 71, so x / cnBlock is 0, 1 or 2
  // and stays inside the table.
  return bitmap_of(3 * cnBlock, cnBlock, selector, [](int x, int) {
    const uint32_t colours[] = {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu};
    return colours[x / cnBlock];
  });
}

TEST(PrinterDC, EveryFormatPrintsInItsTrueColours) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "colours.pdf";
  cPrinterDC dc;
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  ASSERT_TRUE(dc.StartDoc("colours"));
  ASSERT_TRUE(dc.StartPage());
  // Bitmaps are 24 pixels high at a pitch of 48, which leaves a white gap of 24 below each. The
  // sixth starts at 30 + 5 * 48 = 270.
  const int left = 30, top = 30, pitch = 2 * cnBlock;
  for (size_t i = 0; i < std::size(cnFormats); ++i) {
    auto bitmap = colour_blocks(cnFormats[i].selector);
    dc.DrawBitmap(bitmap.get(), left, top + int32_t(i) * pitch);
  }
  ASSERT_TRUE(dc.EndDoc());

  const rRectI& r = *dc.PrintableRect();
  // The rectangle is 30 + 4 * 24 = 126 pixels wide, one block more than the bitmaps reach, so the
  // paper beside them can be sampled too.
  const PageRaster page(pdf, dc.DpiX(), r.x1, r.y1, left + 4 * cnBlock, top + 6 * pitch);
  for (size_t i = 0; i < std::size(cnFormats); ++i) {
    SCOPED_TRACE(cnFormats[i].name);
    const int y = r.y1 + top + int(i) * pitch + cnBlock / 2;
    const uint32_t expected[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    for (int block = 0; block < 3; ++block)
      EXPECT_TRUE(near_colour(expected[block], page.At(r.x1 + left + block * cnBlock + cnBlock / 2, y)))
          << "block " << block;
    EXPECT_TRUE(near_colour(0xFFFFFFu, page.At(r.x1 + left + 3 * cnBlock + cnBlock / 2, y))) << "beside the bitmap";
  }
}

// A part in greys alone (text) prints as black ink whose coverage leaves each grey on the
// paper: the same greys on the page, a single-channel mask in the PDF file, and over what
// the page showed before the ink darkens it (white leaves it as it was).
TEST(PrinterDC, AGreyPartIsInkOfItsCoverage) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "grey.pdf";
  cPrinterDC dc;
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  ASSERT_TRUE(dc.StartDoc("grey"));
  ASSERT_TRUE(dc.StartPage());
  // Black, grey, light grey and white columns, in both bitmap widths.
  const uint32_t greys[] = {0xFF000000u, 0xFF808080u, 0xFFD0D0D0u, 0xFFFFFFFFu};
  const auto grey_columns = [&](int32_t selector) {
    return bitmap_of(4 * cnBlock, cnBlock, selector, [&](int x, int) { return greys[x / cnBlock]; });
  };
  auto red = bitmap_of(4 * cnBlock, cnBlock, bmf_24BGR, [](int, int) { return 0xFFFF0000u; });
  const int row = 2 * cnBlock;
  // The temporary bitmap lives until the end of the whole statement, so the pointer from get() is
  // valid during the call.
  dc.DrawBitmap(grey_columns(bmf_24BGR).get(), 0, 0);
  dc.DrawBitmap(grey_columns(bmf_32BGRA).get(), 0, row);
  // The red has to be drawn first: the grey columns then go over it at the same place, and the
  // third row shows how ink changes what is already there.
  dc.DrawBitmap(red.get(), 0, 2 * row);
  dc.DrawBitmap(grey_columns(bmf_24RGB).get(), 0, 2 * row);
  ASSERT_TRUE(dc.EndDoc());

  const std::string images = run("pdfimages -list '" + pdf + "'");
  // pdfimages lists a mask as type smask. A jpeg entry would mean lossy compression, which the
  // narrow colour tolerance below does not allow for.
  EXPECT_NE(images.find("smask"), std::string::npos) << images;
  EXPECT_EQ(images.find("jpeg"), std::string::npos) << images;
  const rRectI& r = *dc.PrintableRect();
  const PageRaster page(pdf, dc.DpiX(), r.x1, r.y1, 4 * cnBlock, 3 * row);
  const auto at = [&](int column, int line) {
    return page.At(r.x1 + column * cnBlock + cnBlock / 2, r.y1 + line * row + cnBlock / 2);
  };
  for (int line = 0; line < 3; ++line)
    for (int column = 0; column < 4; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << line << " column " << column);
      // Over red the ink darkens the red alone.
      const uint32_t grey = greys[column] & 0xFFFFFFu;
      // Ink of a grey g leaves g / 255 of the light below. Over red that turns 255 into g in the
      // red channel and keeps the others at 0, so 0x808080 is expected as 0x800000.
      const uint32_t expected = line == 2 ? (grey & 0xFF0000u) : grey;
      const uint32_t printed = at(column, line);
      // The tolerance is 2 instead of the 40 of near_colour, enough for rounding in the coverage
      // but not for a wrong grey.
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((printed >> shift) & 0xFF), int((expected >> shift) & 0xFF), 2);
    }
}

// Placement and cutting: a negative destination moves the source, parts are cut to the
// bitmap and to the printable area, and what lies outside both draws nothing.
TEST(PrinterDC, PartsAreClippedToBitmapAndPage) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "parts.pdf";
  cPrinterDC dc;
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  ASSERT_TRUE(dc.StartDoc("parts"));
  ASSERT_TRUE(dc.StartPage());
  // Black, red, green and blue columns of cnBlock pixels each.
  auto bitmap = bitmap_of(4 * cnBlock, cnBlock, bmf_24BGR, [](int x, int) {
    const uint32_t colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    return colours[x / cnBlock];
  });
  const int row = 2 * cnBlock;
  dc.DrawBitmap(bitmap.get(), -cnBlock, 0);                               // row 0: without the black column
  // From source column 48 only 96 - 48 = 48 columns are left, so the huge size has to shrink to 48
  // x 24 pixels.
  dc.DrawBitmapPart(bitmap.get(), 0, row, 2 * cnBlock, 0, 99999, 99999);  // row 1: green and blue only
  dc.DrawBitmapPart(bitmap.get(), 0, 2 * row, cnBlock, 0, cnBlock, cnBlock);  // row 2: red only
  dc.DrawBitmapPart(bitmap.get(), 0, 3 * row, -1, 0, cnBlock, cnBlock);  // row 3: source left of the bitmap
  dc.DrawBitmapPart(bitmap.get(), 0, 3 * row, 4 * cnBlock, 0, cnBlock, cnBlock);  // and right of it
  // Moving the source by this distance takes 2147483648, one more than int32_t can hold, so the
  // cutting must cope with values beyond 32 bits.
  dc.DrawBitmapPart(bitmap.get(), INT32_MIN, 3 * row, 0, 0, cnBlock, cnBlock);    // moved far beyond it
  const rRectI& r = *dc.PrintableRect();
  const int width = r.x2 - r.x1, height = r.y2 - r.y1;
  dc.DrawBitmap(bitmap.get(), width - cnBlock, 0);  // at the right edge: only the black column
  dc.DrawBitmap(bitmap.get(), width, row);          // beyond the right edge: nothing
  dc.DrawBitmap(bitmap.get(), 0, height);           // beyond the bottom edge: nothing
  ASSERT_TRUE(dc.EndDoc());

  // Five blocks wide and four rows high, which holds the sample points of the table below; the
  // fourth column is white in each row.
  const PageRaster left(pdf, dc.DpiX(), r.x1, r.y1, 5 * cnBlock, 4 * row);
  const auto at = [&](int column, int line) {
    return left.At(r.x1 + column * cnBlock + cnBlock / 2, r.y1 + line * row + cnBlock / 2);
  };
  const struct {
    int line;
    uint32_t colours[4];
  } rows[] = {
      {0, {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}},
      {1, {0x00FF00u, 0x0000FFu, 0xFFFFFFu, 0xFFFFFFu}},
      {2, {0xFF0000u, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu}},
      {3, {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu}},
  };
  for (const auto& line : rows) {
    for (int column = 0; column < 4; ++column)
      EXPECT_TRUE(near_colour(line.colours[column], at(column, line.line)))
          << "row " << line.line << " column " << column;
  }
  // This rectangle covers the last two blocks before the right edge. The sample 12 pixels from the
  // edge must be black in row 0, and white in row 1, where the bitmap began just past the edge.
  const PageRaster right(pdf, dc.DpiX(), r.x1 + width - 2 * cnBlock, r.y1, 2 * cnBlock, 2 * row);
  EXPECT_TRUE(near_colour(0x000000u, right.At(r.x1 + width - cnBlock / 2, r.y1 + cnBlock / 2)));
  EXPECT_TRUE(near_colour(0xFFFFFFu, right.At(r.x1 + width - cnBlock / 2, r.y1 + row + cnBlock / 2)));
  EXPECT_EQ(pdf_pages(pdf).size(), 1u) << "nothing spilled onto a page of its own";
}

TEST(PrinterDC, DrawsNothingOutsideAPageOrFromAnUnprintableBitmap) {
  zef_test::TempDir dir;
  const std::string pdf = dir / "nothing.pdf";
  cPrinterDC dc;
  ASSERT_TRUE(dc.SelectPdfFile(pdf));
  auto red = bitmap_of(cnBlock, cnBlock, bmf_24RGB, [](int, int) { return 0xFFFF0000u; });
  // Drawing before StartPage must leave no trace: were it kept for later, the red would appear at
  // the corner sampled at the end.
  dc.DrawBitmap(red.get(), 0, 0);  // state 1
  ASSERT_TRUE(dc.StartDoc("nothing"));
  dc.DrawBitmap(red.get(), 0, 0);  // state 2
  ASSERT_TRUE(dc.StartPage());
  // Made from a size and a format only; no call here gives it pixels, so there is nothing to print
  // from it.
  cBitmap closed(cnBlock, cnBlock, bmf_24RGB);
  dc.DrawBitmap(&closed, 0, 0);
  dc.DrawBitmap(nullptr, 0, 0);
  ASSERT_TRUE(dc.EndDoc());
  const rRectI& r = *dc.PrintableRect();
  const PageRaster page(pdf, dc.DpiX(), r.x1, r.y1, cnBlock, cnBlock);
  EXPECT_TRUE(near_colour(0xFFFFFFu, page.At(r.x1 + cnBlock / 2, r.y1 + cnBlock / 2)));
}

// ---- the print dialog ----

TEST(PrinterDC, CancelledDialogChangesNothing) {
  for (const bool setup_only : {false, true}) {
    SCOPED_TRACE(setup_only ? "page setup" : "print dialog");
    zef_test::TempDir dir;
    const std::string pdf = dir / "kept.pdf";
    cPrinterDC dc;
    ASSERT_TRUE(dc.SelectPdfFile(pdf));
    // Taken before the dialog opens, since a cancelled dialog may have altered settings that must
    // not reach the object.
    const JobSettings before(dc);
    DialogAnswer answer(false);
    EXPECT_FALSE(dc.ChooseWithDialog(setup_only, nullptr));
    EXPECT_EQ(answer.Seen(), "QPrintDialog") << "a PDF file has no page setup of its own";
    EXPECT_EQ(dc.State(), 1);
    EXPECT_TRUE(JobSettings(dc) == before);
    // Still the same file.
    ASSERT_TRUE(dc.StartDoc("kept"));
    // No page was started, yet the file has one: a document begins with its first page already
    // there.
    ASSERT_TRUE(dc.EndDoc());
    EXPECT_EQ(pdf_pages(pdf).size(), 1u);
  }
}

TEST(PrinterDC, WithoutPrinterSetupOnlyShowsThePrintDialog) {
  if (has_printer()) GTEST_SKIP() << "this machine has a printer";
  cPrinterDC dc;
  DialogAnswer answer(false);
  // Page setup is asked for, but with no printer selected there is nothing to set up, so the
  // dialog for choosing a printer appears instead.
  EXPECT_FALSE(dc.ChooseWithDialog(true, nullptr));
  EXPECT_EQ(answer.Seen(), "QPrintDialog");
  EXPECT_EQ(dc.State(), 0);
  expect_presets(dc);
}

TEST(PrinterDC, ConfirmedDialogKeepsPrintingToTheFile) {
  for (const bool setup_only : {false, true}) {
    SCOPED_TRACE(setup_only ? "page setup" : "print dialog");
    zef_test::TempDir dir;
    const std::string pdf = dir / "chosen.pdf";
    cPrinterDC dc;
    ASSERT_TRUE(dc.SelectPdfFile(pdf));
    const JobSettings before(dc);
    DialogAnswer answer(true);
    EXPECT_TRUE(dc.ChooseWithDialog(setup_only, nullptr));
    // One accept must be enough to close the dialog; a second tick finding it open would mean that
    // it had refused the settings it was given.
    EXPECT_FALSE(answer.StayedOpen());
    EXPECT_EQ(dc.State(), 1);
    EXPECT_TRUE(JobSettings(dc) == before) << "the dialog was shown the object's own settings";
    ASSERT_TRUE(dc.StartDoc("chosen"));
    for (int page = 0; page < 2; ++page) ASSERT_TRUE(dc.StartPage() && dc.EndPage());
    ASSERT_TRUE(dc.EndDoc());
    EXPECT_EQ(pdf_pages(pdf).size(), 2u);
  }
}

// Qt aborts when a printer is made without the application object: the object must not.
TEST(PrinterDCDeathTest, WithoutApplicationNothingAborts) {
  // In this style the child process runs the test program anew up to this statement, instead of
  // going on from a fork of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        delete QCoreApplication::instance();  // in the child process only
        zef_test::TempDir dir;
        cPrinterDC dc;
        const bool ok = dc.State() == 0 && !dc.SelectDefault(true) && !dc.SelectPdfFile(dir / "x.pdf") &&
                        !dc.ChooseWithDialog(false, nullptr) && !dc.StartDoc("none") && dc.State() == 0 &&
                        screen_dpi() == 96 && screen_width() == 0 && screen_height() == 0;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- screen metrics ----

TEST(ScreenMetricsFromQt, AnswerThePrimaryScreen) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Qt gives the resolution as a floating-point number, rounded here to the nearest whole dpi;
  // sizes are in Qt's own screen units.
  const rScreenMetrics expected{int32_t(std::lround(screen->logicalDotsPerInchY())), screen->size().width(),
                                screen->size().height()};
  EXPECT_EQ(screen_dpi(), expected.dpi);
  EXPECT_EQ(screen_width(), expected.width);
  EXPECT_EQ(screen_height(), expected.height);
  EXPECT_GT(screen_width(), 0);
  // Threads that must not touch the screen get what the UI thread read.
  rScreenMetrics other;
  // join returns only after the thread has finished, so the checks below read the result without a
  // race.
  std::thread([&] { other = screen_metrics(); }).join();
  EXPECT_EQ(other.dpi, expected.dpi);
  EXPECT_EQ(other.width, expected.width);
  EXPECT_EQ(other.height, expected.height);
}

TEST(ScreenMetricsFromQt, WithoutTheProviderAnswerNoScreen) {
  // Without the provider the answers fall back to 96 dpi and a size of 0 x 0. The checks are
  // EXPECTs, which carry on after a failure, so the startup below still runs and tests that follow
  // find the screen again.
  platform_ui_shutdown();
  EXPECT_EQ(screen_dpi(), 96);
  EXPECT_EQ(screen_width(), 0);
  EXPECT_EQ(screen_height(), 0);
  platform_ui_startup();
  EXPECT_GT(screen_width(), 0);
}

}  // namespace
