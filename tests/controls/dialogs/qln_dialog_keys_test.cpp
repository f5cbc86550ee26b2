// Return and keypad Enter in a window's key preview: a focused button of any kind presses,
// everything else is left to the window's own rule.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "tests/controls/qln_test_scenes.h"

// Hands key events straight to dialog_button_return with each widget passed as the focused one, so
// no real focus or key dispatch is involved. All the click handlers add to one counter, which is
// compared with the table after each call.
TEST(DialogButtonReturn, AFocusedButtonOfEveryKindPressesAndNothingElseDoes) {
  QWidget window;
  int32_t pressed = 0;
  auto* own = new TQLNButton(&window);
  own->OnClick = [&](TQLNButton*) { ++pressed; };
  auto* color = new TQLNColorButton(&window);
  color->OnClick = [&](TQLNColorButton*) { ++pressed; };
  auto* grey_color = new TQLNColorButton(&window);
  // The disabled buttons get counting handlers too, so a press that wrongly reached one would show
  // up as 1 instead of 0.
  grey_color->OnClick = [&](TQLNColorButton*) { ++pressed; };
  grey_color->SetEnabled(false);
  auto* push = new QPushButton(QStringLiteral("OK"), &window);
  QObject::connect(push, &QPushButton::clicked, [&] { ++pressed; });
  auto* disabled_push = new QPushButton(QStringLiteral("Apply"), &window);
  QObject::connect(disabled_push, &QPushButton::clicked, [&] { ++pressed; });
  disabled_push->setEnabled(false);
  auto* tool = new QToolButton(&window);
  QObject::connect(tool, &QToolButton::clicked, [&] { ++pressed; });
  auto* check = new QCheckBox(QStringLiteral("Use"), &window);
  auto* edit = new QLineEdit(&window);
  auto* label = new TQLNLabel(&window);
  window.show();

  // taken is the expected return value and presses the expected count. They differ for a disabled
  // button: true with 0 means the key is used up without a click, while false leaves it to the
  // window, as for the check box or no focus at all.
  const struct {
    const char* what;
    QWidget* focused;
    bool taken;
    int32_t presses;
  } cases[] = {
      {"own button", own, true, 1},
      {"colour button", color, true, 1},
      {"disabled colour button", grey_color, true, 0},
      {"push button", push, true, 1},
      {"disabled push button", disabled_push, true, 0},
      {"tool button", tool, true, 1},
      {"check box", check, false, 0},
      {"edit", edit, false, 0},
      {"label", label, false, 0},
      {"nothing", nullptr, false, 0},
  };
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Enter ? ", keypad Enter" : ", Return"));
      pressed = 0;
      QKeyEvent event(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      EXPECT_EQ(dialog_button_return(c.focused, &event), c.taken);
      // The wait must outlast that click, or a late one would be counted after the next case
      // resets pressed to 0.
      qln_test::pump(120);  // an own button's keyboard click lasts 100 ms
      EXPECT_EQ(pressed, c.presses);
    }
  }
  // Uses the push button that accepted Return above, so the refusal can only come from the key.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(dialog_button_return(push, &other)) << "only Return and keypad Enter";
}
