// The Tab order of the control library's windows, walked as the keyboard walks it: from the
// first focus round to it again, every stop a control that can act and shows the focus.
// The wait window takes no focus at all.
#include <QApplication>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "tests/controls/qln_test_focus.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

namespace {

// The round of the next modal window of type T, which the run then closes.
template <class T>
std::vector<std::string> round_of(const std::function<void()>& run) {
  std::vector<std::string> names;
  answer<T>([&](T& shown) {
    names = tab_round(shown).names;
    shown.done(2);
  });
  run();
  return names;
}

}  // namespace

TEST(TabOrder, TheMessageBoxStartsOnItsDefaultAndATextWithoutButtons) {
  const struct {
    const char* what;
    uint16_t buttons;
    int32_t default_result;
    bool dont_show;
    std::vector<std::string> round;
  } cases[] = {
      {"buttons 3, default No", DLG_BIT_YES | DLG_BIT_NO, DLG_RESULT_NO, false, {"BtNo", "TextView", "BtYes"}},
      {"buttons 9 with the check box", DLG_BIT_YES | DLG_BIT_CANCEL, DLG_RESULT_YES, true,
       {"BtYes", "BtCancel", "TextView", "ChDont"}},
      {"buttons 0", 0, 0, false, {"TextView"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool dont = false;
    const std::vector<std::string> round = round_of<TFormDlg>([&] {
      message_box({.kind = 3,
                   .title = "Question",
                   .text = "Forty lines would scroll; one does not.",
                   .buttons = c.buttons,
                   .position = 1,
                   .default_result = c.default_result,
                   .dont_show = c.dont_show ? &dont : nullptr});
    });
    EXPECT_EQ(round, c.round) << joined(round);
  }
}

TEST(TabOrder, TheInfoPrintAndColourWindowsRunTopDown) {
  TFormInfo::SetPrintOpener([](TFormInfo&) {});
  TFormInfo info;
  TFormInfo::SetPrintOpener(nullptr);
  info.SetContent(nullptr, "About", "Version 1.0~(p) Typography: gjpqy", false);
  std::vector<std::string> round = round_of<TFormInfo>([&] { info.exec(); });
  EXPECT_EQ(round, (std::vector<std::string>{"TextView", "SpTBXButton2", "SpTBXButton1"})) << joined(round);

  TFormInfoPrint print;
  print.SetContent(nullptr, "One line.", "Licence", false);
  round = round_of<TFormInfoPrint>([&] { print.exec(); });
  EXPECT_EQ(round, (std::vector<std::string>{"SpTBXButton2", "SpTBXButton1", "Preview", "SpTBXButton3"}))
      << joined(round);

  TFormColor color;
  round = round_of<TFormColor>([&] { color.Execute("", true, 100, 100); });
  ASSERT_FALSE(round.empty());
  EXPECT_EQ(round, (std::vector<std::string>{"QDoubleSpinBox", "QDoubleSpinBox", "QDoubleSpinBox", "QDoubleSpinBox",
                                             "QPushButton Color Palette", "QCheckBox Not Used", "QPushButton Apply",
                                             "QPushButton Cancel"}))
      << "red, green, blue, alpha first: " << joined(round);
}

TEST(TabOrder, TheWaitWindowTakesNoFocus) {
  TFormWait wait(nullptr, "Rendering ...");
  wait.show();
  pump(20);
  EXPECT_TRUE(window_tab_stops(&wait).empty());
  for (QWidget* child : wait.findChildren<QWidget*>()) EXPECT_FALSE(child->focusPolicy() & Qt::TabFocus);
}

// Reading order: rows from the top, left to right; a column of buttons beside a tall list
// follows the list top-down; the stops of a box together, boxes by where they stand; a
// control that cannot act yet keeps its place for when it can.
TEST(TabOrder, StopsRunInReadingOrder) {
  QWidget window;
  window.resize(400, 300);
  auto stop = [&](QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* s = new QWidget(parent);
    s->setObjectName(name);
    s->setFocusPolicy(Qt::StrongFocus);
    s->setGeometry(x, y, w, h);
    return s;
  };
  // Made out of order on purpose.
  stop(&window, "okay", 300, 260, 80, 25);
  auto* box = new QWidget(&window);
  box->setGeometry(200, 10, 190, 120);
  stop(box, "box_second", 10, 60, 100, 22);
  stop(box, "box_first", 10, 20, 100, 22);
  stop(&window, "list", 10, 40, 150, 200);
  stop(&window, "name", 60, 10, 100, 22);
  stop(&window, "up", 165, 60, 30, 25);
  stop(&window, "down", 165, 90, 30, 25);
  auto* grey = new TQLNButton(&window);
  grey->setObjectName("grey");
  grey->setGeometry(200, 260, 80, 25);
  grey->SetTabStop(true);
  grey->SetColorIndex(CLR_GRAY);
  window.show();
  window_tab_order(&window);
  std::vector<std::string> order;
  for (QWidget* w : window_tab_stops(&window)) order.push_back(w->objectName().toStdString());
  EXPECT_EQ(order, (std::vector<std::string>{"name", "list", "up", "down", "box_first", "box_second", "grey", "okay"}))
      << joined(order);
  make_active(window);
  window.findChild<QWidget*>("box_second")->setFocus();
  key_stroke(window.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(stop_name(window.focusWidget()), "okay") << "the grey button is passed over";
  grey->SetColorIndex(CLR_BLUE);
  window.findChild<QWidget*>("box_second")->setFocus();
  key_stroke(window.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(stop_name(window.focusWidget()), "grey") << "and stands in its place once usable";
}

// Tabs and tool buttons show the own controls' plain frame in the platform's highlight
// colour when focused, also in a window that made its highlight a pale selection colour.
TEST(TabOrder, TabsAndToolButtonsShowAPlainFocusFrame) {
  QWidget window;
  QPalette pale = window.palette();
  pale.setColor(QPalette::Highlight, QColor(0xD3, 0xD3, 0xD3));
  window.setPalette(pale);
  window.resize(300, 160);
  auto* tabs = new QTabWidget(&window);
  tabs->setGeometry(10, 10, 200, 100);
  tabs->addTab(new QWidget, "File");
  tabs->addTab(new QWidget, "Format");
  auto* tool = new QToolButton(&window);
  tool->setText("Back");
  tool->setAutoRaise(true);
  tool->setFocusPolicy(Qt::TabFocus);
  tool->setGeometry(220, 10, 60, 30);
  window.show();
  window_keyboard_on_show(&window, nullptr);
  make_active(window);
  const auto marked = [&](QWidget* w) {
    const QRgb mark = QApplication::palette(w).color(QPalette::Active, QPalette::Highlight).rgb();
    const QImage look = stop_look(w);
    for (int y = 0; y < look.height(); ++y)
      for (int x = 0; x < look.width(); ++x)
        if (look.pixel(x, y) == mark) return true;
    return false;
  };
  QTabBar* bar = tabs->tabBar();
  for (auto [w, other] : {std::pair<QWidget*, QWidget*>{bar, tool}, {tool, bar}}) {
    SCOPED_TRACE(stop_name(w));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(marked(w)) << "no frame without the focus";
    w->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(marked(w));
  }
}
