// The info window and a printed page with a text of mixed styles (sizes, bold and italic,
// colours, decorations, a link, tags rows, CJK punctuation, Arabic and Thai) on the screen.
// The screenshots (controls_info_mixed_x11.png, controls_print_mixed_x11.png and the printed
// page itself, controls_print_mixed_page.png, in ZEF_SCREENSHOT_DIR, else the temporary
// folder) are for a person to look at; the tests check that the text shows whole.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_scene.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_print.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/support/zef_test.h"

using namespace qln_test;

namespace {

// Descenders over capitals in every line, each style, tags rows with their counters.
const char* const cnMixedStyles =
    "~<fs=20>~<b>Rich text~>~> in ~<i>several~> ~<fs=18>sizes~> and ~<ct=Red>colours~>: gjpqy over "
    "\xC9\xC5\xD1 HHH,~)~<u>underlined~>, ~<s>struck out~>, ~<href=\"https://example.test/\">a link~> and "
    "~<fs=9>small~> ~<fs=24>LARGE~> gjpqy;~)CJK ~($300C)~($6F22)~($5B57)~($300D)~($301C)~($FF01) Arabic "
    "~($627)~($644)~($639)~($631)~($628)~($64A)~($629) Thai ~($E20)~($E32)~($E29)~($E32)~($E44)~($E17)~($E22) "
    "~($E1B)~($E34)~($E48)~($E19) ~($E0E)~($E38)~(p)"
    "~[tags]~{tag}~<b>Note:~>~}Tags stand on the baseline of their text, ~<fs=8>small~> and ~<fs=18>large~> "
    "alike, and the rows never touch.~{tag}~<fs=22>2.~>~}A second row with gjpqy below.~]";

// The faces a user's font gives the scripts: Latin in DejaVu Sans, Han in Droid Sans
// Fallback, Thai in Garuda.
void mixed_faces(cFontWinTT& font) {
  font.SetFaceName("DejaVu Sans");
  font.AddScriptFace("Latn", "DejaVu Sans");
  font.AddScriptFace("Arab", "DejaVu Sans");
  font.AddScriptFace("Hani", "Droid Sans Fallback");
  font.AddScriptFace("Thai", "Garuda");
  font.AddScriptFace("Xxxx", "DejaVu Sans");
}

// The rows of an image that hold a pixel darker than the background by more than 60 on
// any channel, within a column range.
int32_t lowest_ink_row(const QImage& image, QColor background, int32_t x1, int32_t x2) {
  int32_t lowest = -1;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = x1; x < x2 && x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) > 180) {
        lowest = y;
        break;
      }
    }
  return lowest;
}

}  // namespace

TEST(OnX11, TheInfoWindowShowsATextOfMixedStyles) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cFontWinTT font;
  mixed_faces(font);
  TFormInfo window;
  window.resize(620, 420);
  window.SetContent(&font, "Mixed Styles", cnMixedStyles, false);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible() && window.Control()->width() > 500; }));
  // Laid out at the shown width.
  window.SetContent(&font, "Mixed Styles", cnMixedStyles, false);
  pump(400);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QImage shot = screen.copy(window.frameGeometry());
  const QString path = screenshot_path("controls_info_mixed_x11.png");
  EXPECT_TRUE(shot.save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  // The text fits the control: its height is the content's, and nothing is drawn in the
  // control's last rows (the text's box holds all its ink).
  TInfoControl& control = *window.Control();
  const int32_t content = window.InfoScene()->GetContentHeight();
  ASSERT_GT(content, 100);
  ASSERT_LT(content + 30, control.height()) << "the window is large enough for the whole text";
  // Inside the control's frame, below the text's box (drawn 10 pixels from the top).
  const QImage inside = screen.copy(QRect(control.mapToGlobal(QPoint(15, 0)),
                                          QSize(control.width() - 40, control.height() - 15)));
  const QColor paper = inside.pixelColor(inside.width() / 2, inside.height() - 5);
  const int32_t lowest = lowest_ink_row(inside, paper, 0, inside.width());
  EXPECT_GT(lowest, 100);
  EXPECT_LE(lowest, 10 + content) << "ink below the text's box";
  window.done(1);
}

TEST(OnX11, APrintedPageOfMixedStyles) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  zef_test::TempDir dir;
  cFontWinTT font;
  mixed_faces(font);
  TFormInfoPrint window;
  const std::string pdf = dir / "mixed.pdf";
  ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(pdf));
  window.Control()->UpdatePrinterText();
  window.SetContent(&font, cnMixedStyles, "Mixed Styles", false);
  window.resize(760, 560);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible() && window.Control()->width() > 600; }));
  window.UpdatePreview();
  TInfoPrintScene& scene = *window.Scene();
  ASSERT_EQ(scene.PageCount(), 1);
  ASSERT_TRUE(pump_until([&] {
    tScenePicture picture(&scene);
    return !scene.HasPendingOrders() && !scene.IsBusy() && picture.Bitmap() != nullptr;
  }));
  pump(300);
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QString path = screenshot_path("controls_print_mixed_x11.png");
  EXPECT_TRUE(screen.copy(window.frameGeometry()).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());

  // The page as printed, at 100 dpi.
  ASSERT_TRUE(scene.Print("Mixed Styles"));
  const std::string stem = dir / "page";
  const std::string command = "pdftoppm -png -r 100 -f 1 -l 1 -singlefile '" + pdf + "' '" + stem + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  QImage page(QString::fromLocal8Bit((stem + ".png").c_str()));
  ASSERT_FALSE(page.isNull());
  const QString page_path = screenshot_path("controls_print_mixed_page.png");
  EXPECT_TRUE(page.save(page_path)) << page_path.toStdString();
  std::printf("printed page: %s\n", page_path.toLocal8Bit().constData());
  // Ink in the upper part of the page, none in its lower half.
  const int32_t lowest = lowest_ink_row(page, Qt::white, 0, page.width());
  EXPECT_GT(lowest, 100);
  EXPECT_LT(lowest, page.height() / 2);
  window.done(1);
}
