// The library's windows toured on a real display as a user meets them, for a person to look
// at (controls_tour_<window>_*.png and _sheet.png in ZEF_SCREENSHOT_DIR): at first show, after
// Tab and Tab Tab, with the pointer over the first button, after Return and, opened again,
// after Escape. The message box with buttons 3 (Yes, No), 9 (Yes, Cancel) and 0 (none), the
// info, print and colour windows; the wait window, which takes no keys, at first show.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/dialogs/qln_form_wait.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

std::string tour_lines(int32_t count) {
  std::string text;
  for (int32_t i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + " of the text: gjpqy~(p)";
  return text;
}

}  // namespace

TEST(OnX11, TheLibrarysWindowsTouredByKeyboardAndPointer) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  register_color_icons();
  const struct {
    const char* name;
    uint16_t buttons;
  } boxes[] = {{"controls_tour_box3", DLG_BIT_YES | DLG_BIT_NO},
               {"controls_tour_box9", DLG_BIT_YES | DLG_BIT_CANCEL},
               {"controls_tour_box0", 0}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    tour_modal<TFormDlg>(input, box.name, [&] {
      message_box({.kind = 3, .title = "Forty lines", .text = tour_lines(40), .buttons = box.buttons, .position = 1,
                   .default_result = DLG_RESULT_YES});
    }, [](TFormDlg& shown) { return leftmost_button(shown); });
  }

  TFormInfo::SetPrintOpener([](TFormInfo&) {});
  TFormInfo info;
  TFormInfo::SetPrintOpener(nullptr);
  info.SetContent(nullptr, "About", tour_lines(30), false);
  tour_modal<TFormInfo>(input, "controls_tour_info", [&] { info.exec(); },
                        [](TFormInfo& shown) { return leftmost_button(shown); });

  TFormInfoPrint print;
  print.SetContent(nullptr, tour_lines(120), "Licence", false);
  tour_modal<TFormInfoPrint>(input, "controls_tour_print", [&] { print.exec(); },
                             [](TFormInfoPrint& shown) { return leftmost_button(shown); });

  TFormColor color;
  tour_modal<TFormColor>(input, "controls_tour_colour", [&] { color.Execute("", true, 120, 120); },
                         [](TFormColor& shown) { return leftmost_button(shown); });

  TFormWait wait(nullptr, "Rendering Output Image ...");
  wait.show();
  pump_shot(wait.frameGeometry().adjusted(-10, -10, 10, 10), "controls_tour_wait_1_shown.png");
  wait.hide();
}

// What the tours call cut: a control out of its parent, a one-line caption wider than its
// control, a scroll box showing its bar, a control out of the shown part of a scrolled body.
TEST(WindowWhole, TheCheckFindsWhatAUserSeesCut) {
  struct rCase {
    const char* name;
    std::function<void(QWidget&)> build;
    size_t found;
  };
  const rCase cases[] = {
      {"whole", [](QWidget& w) { (new QPushButton("OK", &w))->setGeometry(10, 10, 80, 30); }, 0},
      {"a button out of its window", [](QWidget& w) { (new QPushButton("OK", &w))->setGeometry(350, 10, 80, 30); }, 1},
      {"a button out of its group",
       [](QWidget& w) {
         auto* group = new QWidget(&w);
         group->setGeometry(0, 0, 100, 100);
         (new QPushButton("OK", group))->setGeometry(10, 90, 80, 30);
       },
       1},
      {"a holder past its room, what it holds inside",
       [](QWidget& w) {
         auto* holder = new QWidget(&w);
         holder->setGeometry(0, 100, 300, 150);
         (new QPushButton("OK", holder))->setGeometry(10, 10, 80, 30);
       },
       0},
      {"a holder holding a button past the room",
       [](QWidget& w) {
         auto* holder = new QWidget(&w);
         holder->setGeometry(0, 100, 300, 150);
         (new QPushButton("OK", holder))->setGeometry(10, 90, 80, 30);
       },
       1},
      {"a caption cut", [](QWidget& w) { (new QLabel("A caption far longer than its room", &w))->setGeometry(0, 0, 40, 20); }, 1},
      {"a wrapped caption",
       [](QWidget& w) {
         auto* label = new QLabel("A caption far longer than its room", &w);
         label->setWordWrap(true);
         label->setGeometry(0, 0, 80, 100);
       },
       0},
      {"a check box cut", [](QWidget& w) { (new QCheckBox("Keep the proportions", &w))->setGeometry(0, 0, 30, 20); }, 1},
      {"a scrolled body",
       [](QWidget& w) {
         auto* scroll = new QScrollArea(&w);
         scroll->setGeometry(0, 0, 200, 100);
         auto* body = new QWidget;
         body->resize(180, 300);
         (new QPushButton("OK", body))->setGeometry(10, 250, 80, 30);
         scroll->setWidget(body);
       },
       2},  // the bar, and the button below the part shown
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(300, 200);
    c.build(window);
    window.show();
    QApplication::processEvents();
    const std::vector<std::string> found = window_clipped_parts(window);
    EXPECT_EQ(found.size(), c.found) << (found.empty() ? std::string() : found.front());
  }
}
