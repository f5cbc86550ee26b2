#include "controls/dialogs/qln_form_info_print.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/widgets/qln_heading.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_print.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_print.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

namespace {

// A text of count numbered paragraphs, long enough to wrap.
std::string paragraphs(int32_t count) {
  std::string text;
  for (int32_t i = 1; i <= count; ++i)
    text += "Paragraph " + std::to_string(i) + " of the licence agreement, printed as the user reads it.~(p)";
  return text;
}
// Three A4 pages at the default font size and margin.
const std::string& three_pages() {
  static const std::string text = paragraphs(75);
  return text;
}

int32_t pdf_page_count(const std::string& path) { return pdf_read_back(path).pages; }

// Page 1 of a PDF in grey at dpi: width, height and one byte a pixel.
struct rGreyPage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
rGreyPage pdf_first_page(const std::string& pdf, const std::string& stem, int32_t dpi) {
  command_output("pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + stem + "'");
  rGreyPage page;
  std::ifstream in(stem + ".pgm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> page.width >> page.height >> max;
  in.get();
  if (magic != "P5" || page.width <= 0 || page.height <= 0) return {};
  page.pixels.resize(size_t(page.width) * size_t(page.height));
  in.read(reinterpret_cast<char*>(page.pixels.data()), std::streamsize(page.pixels.size()));
  return page;
}

bool machine_has_printer() {
  TInfoPrintScene probe;
  return probe.Printer()->State() != 0;
}

// A scene printing to a PDF file in dir.
struct rPdfScene {
  zef_test::TempDir dir;
  std::string pdf = dir / "printed.pdf";
  TInfoPrintScene scene;
  rPdfScene() { scene.Printer()->SelectPdfFile(pdf); }
};

// Yellow of some coverage, premultiplied over transparent as the preview is.
bool yellow(uint32_t argb) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return a > 60 && r > a / 2 && g > a / 2 && b < a / 4;
}

// The control at a size showing the scene's preview, rendered.
struct rPreview {
  TInfoPrintControl control;
  explicit rPreview(TInfoPrintScene& scene, int32_t width, int32_t height) {
    control.resize(width, height);
    control.SetScene(&scene);
    scene.LayoutPreview(width, height);
    control.AddPreviewLayer(true);
    control.show();
  }
  ~rPreview() { control.ClearLayers(true); }
  // Waits for the render thread's picture of the current preview.
  bool Rendered(TInfoPrintScene& scene) {
    return pump_until([&] {
      tScenePicture picture(&scene);
      return !scene.HasPendingOrders() && !scene.IsBusy() && picture.Bitmap() != nullptr;
    });
  }
};

}  // namespace

TEST(InfoPrint, WithoutAPrinterNothingIsPaged) {
  if (machine_has_printer()) GTEST_SKIP() << "this machine has a printer";
  TInfoPrintScene scene;
  TInfoPrintControl control;
  control.SetScene(&scene);
  EXPECT_EQ(control.PrinterText(), "No Printer Found, Portrait");
  scene.SetText(three_pages());
  EXPECT_TRUE(scene.Prepare(20));
  EXPECT_EQ(scene.PageWidth(), 0);
  EXPECT_EQ(scene.PageHeight(), 0);
  EXPECT_EQ(scene.PageCount(), 0);
  scene.LayoutPreview(500, 300);
  EXPECT_EQ(scene.GetPreviewWidth(), 0);
  EXPECT_EQ(scene.GetPreviewHeight(), 0);
  EXPECT_FALSE(scene.Print("Licence"));
}

TEST(InfoPrint, WithoutAPrinterTheWindowReportsAFailedPrint) {
  if (machine_has_printer()) GTEST_SKIP() << "this machine has a printer";
  TFormInfoPrint window;
  window.SetContent(nullptr, three_pages(), "Licence Agreement", false);
  window.show();
  std::string title;
  answer<TFormDlg>([&](TFormDlg& box) {
    title = box.Heading()->HeadingScene().caption_text;
    box.done(1);
  });
  EXPECT_FALSE(window.PrintClicked());
  EXPECT_EQ(title, "Print");
  window.done(1);
}

TEST(InfoPrint, WithoutTextPrepareAnswersFalse) {
  TInfoPrintScene scene;
  EXPECT_FALSE(scene.Prepare(20));
  EXPECT_EQ(scene.PageCount(), 0);
}

TEST(InfoPrint, APdfFileGetsAsManyPagesAsThePreviewShows) {
  rPdfScene p;
  ASSERT_EQ(p.scene.Printer()->State(), 1);
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  // A4 at the font's 96 dots per inch.
  EXPECT_NEAR(p.scene.PageWidth(), 210 / 25.4 * 96, 1.5);
  EXPECT_NEAR(p.scene.PageHeight(), 297 / 25.4 * 96, 1.5);
  const int32_t pages = p.scene.PageCount();
  EXPECT_EQ(pages, 3);

  p.scene.LayoutPreview(500, 400);
  const double ph = 400 - 110, pw = ph * p.scene.PageWidth() / p.scene.PageHeight();
  EXPECT_DOUBLE_EQ(p.scene.PreviewPageHeight(), ph);
  EXPECT_EQ(p.scene.GetPreviewWidth(), int32_t(std::ceil((pw + 15) * pages + 15)));
  EXPECT_EQ(p.scene.GetPreviewHeight(), 400);

  ASSERT_TRUE(p.scene.Print("Licence Agreement"));
  EXPECT_EQ(pdf_page_count(p.pdf), pages);
  EXPECT_EQ(p.scene.Printer()->State(), 1) << "the document ended";
  EXPECT_NE(command_output("pdfinfo '" + p.pdf + "'").find("Licence Agreement"), std::string::npos);

  // The text starts at the 20 mm margins of the paper, wherever the printable area lies.
  const rGreyPage page = pdf_first_page(p.pdf, p.dir / "page", 50);
  ASSERT_GT(page.width, 0);
  int32_t left = page.width, top = page.height;
  for (int32_t y = 0; y < page.height; ++y)
    for (int32_t x = 0; x < page.width; ++x)
      if (page.At(x, y) < 128) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  const double margin = 20 / 25.4 * 50;
  EXPECT_NEAR(left, margin, 3);
  EXPECT_GE(top, margin - 1);
  EXPECT_LE(top, margin + 8) << "the first line's ascent";
}

// Printed text stays sharp and small: the pages' pictures are deflated, not JPEG, so the
// paper round the letters is pure white and the black text has no colour fringes, and a
// page of text takes less than 500 KB.
TEST(InfoPrint, PrintedTextIsSharpAndAPageIsSmall) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  ASSERT_TRUE(p.scene.Print("Licence Agreement"));
  expect_sharp_small_pdf(p.pdf, 3);

  // The first page as poppler shows it, a pixel for each printed one.
  const std::string stem = p.dir / "page";
  command_output("pdftoppm -r 300 -f 1 -l 1 -singlefile '" + p.pdf + "' '" + stem + "'");
  const QImage picture = QImage(QString::fromStdString(stem + ".ppm")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  const int32_t w = picture.width(), h = picture.height();
  // Where ink lies within 3 pixels of a letter's core (a pixel darker than half).
  constexpr int32_t cnReach = 3;
  std::vector<uint8_t> core(size_t(w) * size_t(h)), near(core.size());
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int32_t x = 0; x < w; ++x) core[size_t(y) * w + x] = qGray(row[x]) < 128;
  }
  std::vector<uint8_t> across(core.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t d = -cnReach; d <= cnReach && !across[size_t(y) * w + x]; ++d)
        across[size_t(y) * w + x] = x + d >= 0 && x + d < w && core[size_t(y) * w + x + d];
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t d = -cnReach; d <= cnReach && !near[size_t(y) * w + x]; ++d)
        near[size_t(y) * w + x] = y + d >= 0 && y + d < h && across[size_t(y + d) * w + x];
  int64_t letters = 0, stray = 0, coloured = 0;
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int32_t x = 0; x < w; ++x) {
      const QRgb c = row[x];
      letters += core[size_t(y) * w + x];
      if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) ++coloured;
      if (!near[size_t(y) * w + x] && (c & 0xFFFFFF) != 0xFFFFFF) ++stray;
    }
  }
  EXPECT_GT(letters, 10000) << "a page of text";
  EXPECT_EQ(stray, 0) << "grey specks away from the letters";
  EXPECT_EQ(coloured, 0) << "colour round black letters";
}

TEST(InfoPrint, MarginsThatLeaveNoRoomGiveNoPagesAndNoDocument) {
  struct rCase {
    int32_t margin;
    bool pages;
  };
  // The A4 page is 793.7 units wide: 103 mm leave 15 units, 104 mm 7.6, 120 mm less than none.
  const rCase cases[] = {{0, true}, {103, true}, {104, false}, {120, false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.margin);
    rPdfScene p;
    // Two words: a narrow page still holds them on one page.
    p.scene.SetText("Licence agreement");
    EXPECT_TRUE(p.scene.Prepare(c.margin));
    EXPECT_EQ(p.scene.PageCount() > 0, c.pages);
    EXPECT_EQ(p.scene.Print("Licence"), c.pages);
    EXPECT_EQ(std::filesystem::exists(p.pdf), c.pages) << "a document is begun only with pages";
    EXPECT_EQ(p.scene.Printer()->State(), 1);
  }
}

TEST(InfoPrint, PreviewPagesFollowTheControlsHeight) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  struct rCase {
    int32_t height;
    double page_height;
  };
  const rCase cases[] = {{400, 290}, {121, 11}, {120, 10}, {100, 10}, {0, 10}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.height);
    p.scene.LayoutPreview(300, c.height);
    EXPECT_DOUBLE_EQ(p.scene.PreviewPageHeight(), c.page_height);
    EXPECT_NEAR(p.scene.PreviewPageWidth(), c.page_height * 210 / 297, 0.2);
    EXPECT_EQ(p.scene.GetPreviewHeight(), int32_t(std::ceil(c.page_height + 110)));
  }
}

TEST(InfoPrint, ThePreviewDrawsPagesTextAndLabels) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  rPreview view(p.scene, 700, 400);
  ASSERT_TRUE(view.Rendered(p.scene));
  tScenePicture picture(&p.scene);
  cBitmap* bitmap = picture.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  double x1, y1, x2, y2;
  p.scene.PreviewPageBox(2, x1, y1, x2, y2);
  // Inside the printable area of page 2: white paper with dark text near the top margin.
  int32_t dark = 0, white = 0;
  for (int32_t y = int32_t(y1) + 20; y < int32_t(y1) + 60; ++y)
    for (int32_t x = int32_t(x1) + 16; x < int32_t(x2) - 16; ++x) {
      const uint32_t c = pixel_at(bitmap, x, y);
      if ((c & 0xFF) < 128) ++dark;
      if ((c & 0xFFFFFF) == 0xFFFFFF) ++white;
    }
  EXPECT_GT(dark, 20);
  EXPECT_GT(white, 200);
  // Left of the first page: transparent.
  EXPECT_EQ(pixel_at(bitmap, 5, 100) >> 24, 0u);
  // The label under page 2 is yellow and centred.
  int32_t lx1 = bitmap->Width(), lx2 = -1;
  for (int32_t y = int32_t(y2) + 8; y < int32_t(y2) + 35; ++y)
    for (int32_t x = int32_t(x1) - 10; x < int32_t(x2) + 10; ++x)
      if (yellow(pixel_at(bitmap, x, y))) {
        lx1 = std::min(lx1, x);
        lx2 = std::max(lx2, x);
      }
  ASSERT_GT(lx2, lx1);
  EXPECT_NEAR((lx1 + lx2) / 2.0, (x1 + x2) / 2, 2);
}

TEST(InfoPrint, ALongPageLabelIsScaledIntoItsPage) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  // Pages 28 pixels wide leave 18 for "Page 1", which is wider at 16 pixels.
  rPreview view(p.scene, 300, 150);
  ASSERT_TRUE(view.Rendered(p.scene));
  tScenePicture picture(&p.scene);
  cBitmap* bitmap = picture.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  double x1, y1, x2, y2;
  p.scene.PreviewPageBox(1, x1, y1, x2, y2);
  ASSERT_LT(x2 - x1, 30);
  int32_t lx1 = bitmap->Width(), lx2 = -1;
  for (int32_t y = int32_t(y2) + 8; y < int32_t(y2) + 30; ++y)
    for (int32_t x = 0; x < std::min(bitmap->Width(), int32_t(x2) + 10); ++x)
      if (yellow(pixel_at(bitmap, x, y))) {
        lx1 = std::min(lx1, x);
        lx2 = std::max(lx2, x);
      }
  ASSERT_GT(lx2, lx1) << "the label is drawn";
  EXPECT_GE(lx1, x1 + 5 - 1);
  EXPECT_LE(lx2, x2 - 5 + 1);
  EXPECT_GT(lx2 - lx1, (x2 - x1 - 10) * 0.7) << "scaled to the room, not beyond";
}

TEST(InfoPrint, TenPixelPagesShowWithoutALabel) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  ASSERT_TRUE(p.scene.Prepare(20));
  rPreview view(p.scene, 300, 100);
  ASSERT_TRUE(view.Rendered(p.scene));
  tScenePicture picture(&p.scene);
  cBitmap* bitmap = picture.Bitmap();
  ASSERT_NE(bitmap, nullptr);
  double x1, y1, x2, y2;
  p.scene.PreviewPageBox(3, x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(y2 - y1, 10);
  // The third page's picture is there: opaque light paper in its middle.
  const uint32_t middle = pixel_at(bitmap, int32_t(x1 + x2) / 2, int32_t(y1 + y2) / 2);
  EXPECT_EQ(middle >> 24, 0xFFu);
  EXPECT_GT(middle & 0xFF, 0xC0u);
  // Seven pixels leave no room for "Page 3": no label, rather than one drawn mirrored.
  int32_t drawn = 0;
  for (int32_t y = int32_t(y2) + 2; y < bitmap->Height(); ++y)
    for (int32_t x = 0; x < bitmap->Width(); ++x) drawn += (pixel_at(bitmap, x, y) >> 24) != 0;
  EXPECT_EQ(drawn, 0) << "nothing under the pages";
}

TEST(InfoPrint, ThePrinterTextNamesPaperSizeAndOrientation) {
  rPdfScene p;
  TInfoPrintControl control;
  control.SetScene(&p.scene);
  // A PDF file has no printer name: the file is named; its paper is A4.
  EXPECT_EQ(control.PrinterText(), "PDF file " + p.pdf + ", A4 (210 x 297 mm), Portrait");
  control.SetScene(nullptr);
  EXPECT_EQ(control.PrinterText(), "");
}

TEST(InfoPrint, FontSizesBelowTheMinimumChangeNothing) {
  const int32_t saved = gPrintFontSize.load();
  TFormInfoPrint window;
  window.Scene()->Printer()->SelectPdfFile((zef_test::TempDir() / "unused.pdf"));
  window.SetContent(nullptr, three_pages(), "Licence", false);
  const int32_t pages = window.Scene()->PageCount();
  ASSERT_EQ(pages, 3);
  // Before the window shows it is writing its own controls: changes do nothing.
  window.FontSizeChanged(30);
  EXPECT_EQ(gPrintFontSize.load(), saved);
  window.show();
  struct rCase {
    int32_t value;
    int32_t font;
    bool more_pages;
  };
  const rCase cases[] = {{3, 16, false}, {0, 16, false}, {-5, 16, false}, {4, 4, false}, {30, 30, true}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.value);
    gPrintFontSize.store(16);
    window.FontSizeChanged(16);
    window.FontSizeChanged(c.value);
    EXPECT_EQ(gPrintFontSize.load(), c.font);
    EXPECT_EQ(window.Scene()->FontHeight(), c.font);
    EXPECT_EQ(window.Scene()->PageCount() > pages, c.more_pages);
  }
  // The margin takes effect the same way.
  window.FontSizeChanged(16);
  window.MarginChanged(104);
  EXPECT_EQ(window.Scene()->PageCount(), 0);
  window.MarginChanged(20);
  EXPECT_EQ(window.Scene()->PageCount(), pages);
  window.done(1);
  gPrintFontSize.store(saved);
}

TEST(InfoPrint, TheUiThreadChangesPagesAndFontOnlyUnderTheLock) {
  rPdfScene p;
  p.scene.SetText(three_pages());
  const std::function<void(TInfoPrintScene&)> steps[] = {
      [](TInfoPrintScene& s) { s.Prepare(20); },
      [](TInfoPrintScene& s) { s.LayoutPreview(500, 300); },
      [](TInfoPrintScene& s) { s.ApplyFontHeight(); },
      [](TInfoPrintScene& s) { s.ReplaceFont(info_font_with_faces(nullptr, 16)); },
      [](TInfoPrintScene& s) { s.SetText(paragraphs(3)); },
  };
  int32_t index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(index++);
    std::atomic<bool> held{false}, done{false};
    std::atomic<bool> release{false};
    // Another thread holds the lock, as the render thread does while it draws.
    std::thread holder([&] {
      std::lock_guard hold(p.scene.PrintLock());
      held = true;
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread worker([&] {
      step(p.scene);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load()) << "the step did not wait for the lock";
    release = true;
    holder.join();
    worker.join();
    EXPECT_TRUE(done.load());
  }
}

TEST(InfoPrint, TheInfoWindowsPrintButtonOpensThePreview) {
  {
    TFormInfo unwired;
    EXPECT_FALSE(unwired.PrintButton()->isVisibleTo(&unwired)) << "hidden until printing is connected";
  }
  info_print_connect(true);
  struct rDisconnect {
    ~rDisconnect() { info_print_connect(false); }
  } disconnect;
  TFormInfo info;
  cFontWinTT font;
  font.SetFaceName("DejaVu Sans");
  font.AddScriptFace("Latn", "DejaVu Serif");
  font.SelectScriptFace("Latn", "DejaVu Serif");
  info.SetContent(&font, "Licence Agreement", three_pages(), false);
  info.show();
  ASSERT_TRUE(info.PrintButton()->isVisible());
  std::string caption;
  int32_t layers = -1;
  answer<TFormInfoPrint>([&](TFormInfoPrint& print) {
    caption = print.Caption();
    layers = print.Control()->LayerCount();
    print.CloseButton()->click();
  });
  info.PrintButton()->click();
  EXPECT_EQ(caption, "Licence Agreement");
  EXPECT_EQ(layers, 1);
  info.done(1);
}

TEST(InfoPrint, TheFontTakesTheGivenFontsScriptFaces) {
  cFontWinTT given;
  given.SetFaceName("DejaVu Sans");
  given.AddScriptFace("Latn", "DejaVu Serif");
  given.SelectScriptFace("Latn", "DejaVu Serif");
  given.AddScriptFace("Grek", "DejaVu Sans Mono");
  given.SelectScriptFace("Grek", "DejaVu Sans Mono");
  std::unique_ptr<cFontWinTT> font = info_font_with_faces(&given, 21);
  std::string face;
  font->FaceName(face);
  EXPECT_EQ(face, "DejaVu Serif");
  font->FaceForScript("Grek", face);
  EXPECT_EQ(face, "DejaVu Sans Mono");
  EXPECT_EQ(font->Height(), 21);
  std::unique_ptr<cFontWinTT> plain = info_font_with_faces(nullptr, 16);
  plain->FaceName(face);
  EXPECT_EQ(face, "Arial");
}

TEST(InfoPrint, ConfigurePrinterFollowsAConfirmedDialogOnly) {
  zef_test::TempDir dir;
  TFormInfoPrint window;
  ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(dir / "set-up.pdf"));
  window.SetContent(nullptr, three_pages(), "Licence", false);
  window.show();
  const int32_t pages = window.Scene()->PageCount();
  ASSERT_EQ(pages, 3);
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    // Emptied behind the window's back: only a confirmed dialog prepares the pages again.
    window.Scene()->SetText("One line.");
    answer<QDialog>([confirm](QDialog& dialog) { confirm ? dialog.accept() : dialog.reject(); });
    window.ConfigurePrinterClicked();
    EXPECT_EQ(window.Scene()->PageCount(), confirm ? 1 : 0);
    EXPECT_EQ(window.Scene()->Printer()->State(), 1);
    window.Scene()->SetText(three_pages());
  }
  window.done(1);
}

// The preview window of a three-page text on the screen. The screenshot
// (controls_print_preview_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder) is for a
// person to look at; the test checks that the pages, their text and labels show.
TEST(OnX11, ThePreviewOfAThreePageText) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  zef_test::TempDir dir;
  TFormInfoPrint window;
  ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(dir / "preview.pdf"));
  window.Control()->UpdatePrinterText();
  window.SetContent(nullptr, "~<b>Licence agreement~>~(p)" + three_pages(), "Licence Agreement", false);
  window.resize(760, 520);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible() && window.Control()->width() > 600; }));
  window.UpdatePreview();
  TInfoPrintScene& scene = *window.Scene();
  ASSERT_EQ(scene.PageCount(), 3);
  ASSERT_TRUE(pump_until([&] {
    tScenePicture picture(&scene);
    return !scene.HasPendingOrders() && !scene.IsBusy() && picture.Bitmap() != nullptr;
  }));
  pump(300);
  const QPoint origin = window.Control()->mapToGlobal(QPoint(0, 0));
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QImage shot = screen.copy(window.frameGeometry());
  const QString path = screenshot_path("controls_print_preview_x11.png");
  EXPECT_TRUE(shot.save(path));
  // In the control: the grey background left of the first page, the white paper of each page
  // and a yellow label under each.
  const QImage control = screen.copy(QRect(origin, window.Control()->size()));
  EXPECT_EQ(control.pixelColor(5, 100).rgb() & 0xFFFFFF, 0x808080u);
  for (int32_t page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    double x1, y1, x2, y2;
    scene.PreviewPageBox(page, x1, y1, x2, y2);
    if (x2 > control.width() - 25) break;  // beyond the window: scrolled to, not shown
    EXPECT_EQ(control.pixelColor(int(x1 + x2) / 2, int(y2) - 5).rgb() & 0xFFFFFF, 0xFFFFFFu);
    int32_t labels = 0;
    for (int32_t y = int32_t(y2) + 8; y < int32_t(y2) + 30; ++y)
      for (int32_t x = int32_t(x1); x < int32_t(x2); ++x) {
        const QColor c = control.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 200 && c.blue() < 90) ++labels;
      }
    EXPECT_GT(labels, 10);
  }
  window.done(1);
}

// Return and keypad Enter press the focused button ("Print" at first, which prints and leaves
// the window open) and "Print" from the preview; Close and Escape end the run.
TEST(InfoPrint, EnterPressesTheFocusedButtonAndPrintFromThePreview) {
  struct rCase {
    const char* name;
    std::function<QWidget*(TFormInfoPrint&)> focus;  // null: the focus as the window set it
    int key;
    Qt::KeyboardModifiers modifiers;
    int result;
    bool printed;
    bool set_up_asked = false;
  };
  const rCase cases[] = {
      {"Print, Return", nullptr, Qt::Key_Return, Qt::NoModifier, 1, true},
      {"Print, keypad Enter", nullptr, Qt::Key_Enter, Qt::KeypadModifier, 1, true},
      {"Print, Escape", nullptr, Qt::Key_Escape, Qt::NoModifier, 2, false},
      {"Close, Return", [](TFormInfoPrint& w) -> QWidget* { return w.CloseButton(); }, Qt::Key_Return,
       Qt::NoModifier, 1, false},
      {"Close, keypad Enter", [](TFormInfoPrint& w) -> QWidget* { return w.CloseButton(); }, Qt::Key_Enter,
       Qt::KeypadModifier, 1, false},
      {"the preview, Return", [](TFormInfoPrint& w) -> QWidget* { return w.Control(); }, Qt::Key_Return,
       Qt::NoModifier, 1, true},
      {"Configure Printer, Return", [](TFormInfoPrint& w) -> QWidget* { return w.ConfigureButton(); },
       Qt::Key_Return, Qt::NoModifier, 1, false, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir dir;
    const std::string pdf = dir / "keys.pdf";
    TFormInfoPrint window;
    ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(pdf));
    window.SetContent(nullptr, "One line.", "Licence", false);
    bool started_on_print = false, set_up_asked = false;
    answer<TFormInfoPrint>([&](TFormInfoPrint& shown) {
      started_on_print = shown.focusWidget() == shown.PrintButton();
      if (c.focus) c.focus(shown)->setFocus(Qt::TabFocusReason);
      // The printer's set-up dialog the key opens is cancelled.
      if (c.set_up_asked) {
        answer<QDialog>(
            [&](QDialog& dialog) {
              set_up_asked = true;
              dialog.reject();
            },
            &shown);
      }
      key_stroke(focus_of(shown), c.key, c.modifiers);
      if (shown.isVisible()) shown.CloseButton()->click();
    });
    EXPECT_EQ(window.exec(), c.result);
    EXPECT_TRUE(started_on_print);
    EXPECT_EQ(pdf_page_count(pdf) == 1, c.printed) << pdf_page_count(pdf);
    EXPECT_EQ(set_up_asked, c.set_up_asked);
  }
}

// The preview names the PDF file printing goes to, and the buttons stand as far apart as the
// message box's.
TEST(InfoPrint, APdfFileIsNamedAndTheButtonsKeepTheirGap) {
  zef_test::TempDir dir;
  TFormInfoPrint window;
  const std::string pdf = dir / "named.pdf";
  ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(pdf));
  window.Control()->UpdatePrinterText();
  EXPECT_EQ(window.Control()->PrinterText(), "PDF file " + pdf + ", A4 (210 x 297 mm), Portrait");
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.CloseButton()->isVisible(); }));
  const auto right = [](QWidget* w) { return w->x() + w->width(); };
  EXPECT_EQ(window.PrintButton()->x() - right(window.ConfigureButton()), cnDlgButtonGap);
  EXPECT_EQ(window.CloseButton()->x() - right(window.PrintButton()), cnDlgButtonGap);
  window.hide();
}
