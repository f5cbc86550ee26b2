// Long texts read from the keyboard: the text of a 40-line message box and info window and
// the pages of a 3-page print preview scroll with Down, Page Down, Space, End (the last line
// whole) and Home; a canvas keeps its own keys.
#include <QApplication>

#include <gtest/gtest.h>

#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_canvas.h"
#include "platform/zef_platform_print.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_scroll.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

namespace {

std::string numbered_lines(int32_t count, const char* what) {
  std::string text;
  for (int32_t i = 1; i <= count; ++i) text += std::string(what) + " line " + std::to_string(i) + " gjpqy~(p)";
  return text;
}

}  // namespace

TEST(ScrollKeys, AFortyLineMessageBoxAndInfoWindowScroll) {
  answer<TFormDlg>([](TFormDlg& box) {
    auto* text = box.findChild<TQLNCompositeCustomControl*>("TextView");
    EXPECT_NE(text, nullptr);
    if (text) expect_scroll_keys(*text, false);
    box.done(2);
  });
  message_box({.kind = 3, .title = "Forty lines", .text = numbered_lines(40, "Message"), .buttons = DLG_BIT_OK,
               .position = 1});

  TFormInfo info;
  info.SetContent(nullptr, "Licence Agreement", numbered_lines(40, "Licence"), false);
  answer<TFormInfo>([](TFormInfo& shown) {
    auto* text = shown.findChild<TQLNCompositeCustomControl*>("TextView");
    EXPECT_NE(text, nullptr);
    if (text) {
      // The window's focus (it has the keyboard once the platform activated the window).
      EXPECT_EQ(shown.focusWidget(), text) << "the text starts with the keys";
      expect_scroll_keys(*text, false);
      // Return stays the window's: it closes.
      key_stroke(text, Qt::Key_Return);
    }
  });
  EXPECT_EQ(info.exec(), 1);
}

TEST(ScrollKeys, AThreePagePreviewLeafsAcross) {
  std::string text;
  for (int32_t i = 1; i <= 75; ++i)
    text += "Paragraph " + std::to_string(i) + " of the licence agreement, printed as the user reads it.~(p)";
  TFormInfoPrint print;
  zef_test::TempDir dir;
  print.Scene()->Printer()->SelectPdfFile(dir / "licence.pdf");
  print.SetContent(nullptr, text, "Licence", false);
  answer<TFormInfoPrint>([](TFormInfoPrint& shown) {
    EXPECT_EQ(shown.Scene()->PageCount(), 3);
    TInfoPrintControl* preview = shown.Control();
    preview->setFocus();
    expect_scroll_keys(*preview, true);
    // Down and End go across too: the pages stand side by side.
    key_stroke(preview, Qt::Key_Home);
    key_stroke(preview, Qt::Key_Down);
    preview->Compose();
    EXPECT_EQ(preview->GetScrollX(), 20);
    shown.done(2);
  });
  print.exec();
}

TEST(ScrollKeys, ACanvasKeepsItsOwnKeys) {
  TQLNCompositeCustomControl canvas;
  canvas.resize(100, 100);
  canvas.SetScroll(0, 30);
  for (int key : {int(Qt::Key_Down), int(Qt::Key_PageDown), int(Qt::Key_End), int(Qt::Key_Home)}) {
    key_stroke(&canvas, key);
    EXPECT_EQ(canvas.GetScrollY(), 30) << key;
  }
}
