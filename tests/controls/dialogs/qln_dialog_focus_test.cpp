// The windows as a user meets them under the offscreen platform: every control the focus can
// reach shows the focus (before any Tab too), and every window's title stands out from its
// heading band at the colours the programs start with and at the colours of other skins.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "framework/raster/zef_colors.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_heading.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

using namespace qln_test;

namespace {

QImage look_of(QWidget* widget) {
  pump(20);
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The controls of the window the Tab key reaches (a spin box once, not its line edit too).
std::vector<QWidget*> focus_chain(QWidget& window) {
  std::vector<QWidget*> chain;
  for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
    const bool part = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) != nullptr;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !part) chain.push_back(w);
  }
  return chain;
}

// For each control of the window the focus can reach: its look with the focus differs from
// its look while the focus is on another control. The first focus is checked as the window
// set it, before any key was pressed. Answers the names of the controls checked.
std::vector<std::string> check_focus_marks(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  pump_until([&] { return window.isActiveWindow(); }, 500);
  std::vector<std::string> names;
  const std::vector<QWidget*> chain = focus_chain(window);
  EXPECT_GE(chain.size(), 2u);
  if (chain.size() < 2) return names;
  for (size_t i = 0; i < chain.size(); ++i) {
    QWidget* control = chain[i];
    QWidget* other = chain[(i + 1) % chain.size()];
    const std::string name = control->objectName().isEmpty() ? control->metaObject()->className()
                                                             : control->objectName().toStdString();
    SCOPED_TRACE(name);
    names.push_back(name);
    if (i > 0 || window.focusWidget() != control) control->setFocus(Qt::OtherFocusReason);
    pump_until([&] { return control->hasFocus(); }, 500);
    EXPECT_TRUE(control->hasFocus());
    const QImage with = look_of(control);
    other->setFocus(Qt::OtherFocusReason);
    pump_until([&] { return other->hasFocus(); }, 500);
    EXPECT_NE(look_of(control), with) << "no focus mark";
  }
  return names;
}

// The shared heading colours for the life of the object.
class cHeadingColours {
public:
  cHeadingColours(uint32_t top, uint32_t bottom) : mTop(gUIColorHeading1), mBottom(gUIColorHeading2) {
    gUIColorHeading1 = top;
    gUIColorHeading2 = bottom;
  }
  ~cHeadingColours() {
    gUIColorHeading1 = mTop;
    gUIColorHeading2 = mBottom;
  }

private:
  uint32_t mTop, mBottom;
};

}  // namespace

TEST(FocusMarks, EveryControlOfTheMessageBoxShowsTheFocus) {
  bool dont_show = false;
  std::vector<std::string> names;
  answer<TFormDlg>([&](TFormDlg& box) {
    names = check_focus_marks(box);
    box.done(2);
  });
  message_box({.kind = 3,
               .title = "Save Changes",
               .text = "Save the ~<b>composition~>?",
               .buttons = DLG_BIT_YES | DLG_BIT_NO | DLG_BIT_OK | DLG_BIT_CANCEL,
               .position = 1,
               .default_result = DLG_RESULT_YES,
               .dont_show = &dont_show});
  // The four buttons, the check box and the text; never the heading.
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Heading"), 0);
}

TEST(FocusMarks, EveryControlOfTheInfoAndPrintWindowsShowsTheFocus) {
  TFormInfo::SetPrintOpener([](TFormInfo&) {});
  TFormInfo info;
  TFormInfo::SetPrintOpener(nullptr);
  info.SetContent(nullptr, "About", "Version 1.0~(p) Typography: gjpqy", false);
  std::vector<std::string> names;
  answer<TFormInfo>([&](TFormInfo& shown) {
    names = check_focus_marks(shown);
    shown.done(1);
  });
  info.exec();
  EXPECT_EQ(names.size(), 3u) << "the text, Print and Close";

  TFormInfoPrint print;
  print.SetContent(nullptr, "One line.", "Licence", false);
  answer<TFormInfoPrint>([&](TFormInfoPrint& shown) {
    names = check_focus_marks(shown);
    shown.done(1);
  });
  print.exec();
  EXPECT_EQ(names.size(), 4u) << "the preview, Configure Printer, Print and Close";
}

TEST(FocusMarks, EveryControlOfTheColourDialogShowsTheFocus) {
  TFormColor dialog;
  std::vector<std::string> names;
  answer<TFormColor>([&](TFormColor& shown) {
    names = check_focus_marks(shown);
    shown.done(2);
  });
  dialog.Execute("", true, 100, 100);
  EXPECT_EQ(names.size(), 8u) << "four edits, Color Palette, Not Used, Apply and Cancel";
}

// A panel of the own controls: buttons of each face and a grey one, check boxes (one
// disabled, radio ones), colour buttons (one disabled), a tool bar, labels and a heading;
// the controls that cannot act take no focus.
TEST(FocusMarks, EveryOwnControlOfAPanelShowsTheFocus) {
  QWidget panel;
  panel.resize(560, 330);
  auto* heading = new TQLNHeading(&panel);
  heading->setGeometry(0, 0, 560, 42);
  for (int32_t i = 0; i < 6; ++i) {
    auto* button = new TQLNButton(&panel);
    button->setGeometry(10 + (i % 5) * 105, 50 + (i / 5) * 45, 100, 40);
    button->SetButtonType(TButtonType(i % 5));
    button->SetButtonText("Button");
    if (i == 5) button->SetColorIndex(CLR_GRAY);
    button->SetTabStop(true);  // as the forms switch it on
  }
  for (int32_t i = 0; i < 4; ++i) {
    auto* box = new TQLNCheckBox(&panel);
    box->setGeometry(10 + (i % 2) * 150, 145 + (i / 2) * 25, 140, 20);
    box->SetEnabled(i != 1);
    box->SetIsRadio(i >= 2);
  }
  for (int32_t i = 0; i < 2; ++i) {
    auto* button = new TQLNColorButton(&panel);
    button->setGeometry(10 + i * 160, 200, 150, 40);
    button->SetEnabled(i == 0);
  }
  auto* bar = new TQLNToolbar(&panel);
  bar->setGeometry(10, 250, 300, 40);
  auto* label = new TQLNLabel(&panel);
  label->setGeometry(320, 145, 230, 60);
  panel.show();
  const std::vector<std::string> names = check_focus_marks(panel);
  // The grey button, the disabled check box and the disabled colour button are passed over.
  EXPECT_EQ(names.size(), 10u) << "five buttons, three check boxes, one colour button and the tool bar";
}

// Each window that takes the shared heading colours: its title against every pixel of its
// band, at the colours in force before a skin is loaded and at those of other skins.
TEST(DialogHeadings, EveryWindowsTitleStandsOutFromItsBand) {
  struct rColours {
    const char* name;
    uint32_t top, bottom;
  };
  const rColours colours[] = {
      {"at start", color_rgb(252, 253, 254), color_rgb(211, 218, 237)},
      {"a dark skin", color_rgb(60, 60, 64), color_rgb(30, 30, 32)},
      {"a blue skin", color_rgb(190, 210, 240), color_rgb(90, 130, 200)},
  };
  for (const rColours& c : colours) {
    cHeadingColours shared(c.top, c.bottom);
    const auto check = [&](const char* window, TQLNHeading* heading) {
      SCOPED_TRACE(std::string(window) + ", " + c.name);
      const rBandMeasure band = measure_band(*heading);
      ASSERT_GT(band.pixels, 0);
      EXPECT_GE(band.worst_contrast, 4.5);
    };
    {
      std::unique_ptr<TFormWait> wait = wait_window_show("    Rendering Output Image ... ", nullptr);
      check("wait window", wait->Heading());
    }
    {
      TFormInfo info;
      info.show();
      check("info window", info.Heading());
    }
    {
      TFormInfoPrint print;
      print.show();
      check("print window", print.Heading());
    }
    {
      TFormColor color;
      answer<TFormColor>([&](TFormColor& shown) {
        check("colour dialog", shown.Heading());
        shown.done(2);
      });
      color.Execute("", true, 100, 100);
    }
  }
}
