// The after-capture settings window and the file-name window on a real display, used as a
// person would: a mouse click on a choice, Tab, Enter (swallowed), Escape (closes). The
// screenshots (oncapture_*_x11.png and destfn_*_x11.png in ZEF_SCREENSHOT_DIR, else the
// temporary folder) show each layout the choices make, for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/options/form_dest_fn.h"
#include "composer/options/form_on_capture.h"
#include "tests/composer/window/com_compose_window_env.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

class OnCaptureX11 {
public:
  OnCaptureX11() {
    ui.Start();
    composition_profiles->Clear();
    composition_profiles->Append("<Default>", rComposition::Create());
    composition_profiles->Append("Presentation", rComposition::Create());
  }
  ~OnCaptureX11() {
    composition_profiles->Clear();
    ui.End();
  }
  cComposeWindowEnv ui;
};

// Over a check or radio button's box: only its box and text take a click, not the width the
// layout gives it.
bool point_at_box(cX11Input& input, QWidget& button) {
  return point_at(input, button, button.mapToGlobal(QPoint(8, button.height() / 2)));
}

// The window painted as it stands now, then its screenshot: a change made by a click shows
// only after the next paint.
void shot(QWidget& window, const std::string& name) {
  window.repaint();
  QApplication::processEvents();
  save_window_shot(window, name);
}

// Tab, then Enter, which must not close the window; the window's shot; Escape closes it.
// A second Tab tells when Enter has been handled: keys arrive in order.
void tab_enter_shot_escape(cX11Input& input, QDialog& window, const std::string& name) {
  auto tab = [&] {
    QWidget* before = QApplication::focusWidget();
    input.Key("Tab");
    return pump_until([&] { return QApplication::focusWidget() != before; });
  };
  ASSERT_TRUE(tab()) << name;
  input.Key("Return");
  ASSERT_TRUE(tab()) << name << ": Tab after Enter";
  EXPECT_TRUE(window.isVisible()) << name << ": Enter closed the window";
  shot(window, name);
  input.Key("Escape");
  EXPECT_TRUE(pump_until([&] { return !window.isVisible(); })) << name << ": Escape did not close it";
}

}  // namespace

TEST(OnX11, AfterCaptureSettingsWindow) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  OnCaptureX11 env;
  rCaptureCommons& c = *gCaptureCommons;
  c.aft_captr = AFTER_CAPTURE_COMPOSE;
  c.as_savess = true;
  c.as_savebm = false;
  c.ac_profil = "Presentation";

  TFormOnCapture form(nullptr, QPoint(-1, -1), {});
  ASSERT_TRUE(show_for_input(input, form, *form.SaveAsImage()));
  shot(form, "oncapture_compose_x11.png");
  input.Click();
  ASSERT_TRUE(pump_until([&] { return c.aft_captr == AFTER_CAPTURE_OUTPUT; }));
  EXPECT_TRUE(form.SSFN()->isEnabled());
  EXPECT_FALSE(form.BMFN()->isEnabled());
  ASSERT_TRUE(point_at_box(input, *form.SaveAsBM()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return c.as_savebm && form.BMFN()->isEnabled(); }));
  // From "Copy To Clipboard" Tab reaches "Send To", where Enter presses nothing.
  ASSERT_TRUE(point_at_box(input, *form.CopyToClip()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return c.as_toclip; }));
  tab_enter_shot_escape(input, form, "oncapture_output_x11.png");
  EXPECT_TRUE(c.as_savebm);
}

// The window's radio buttons and check boxes show the frame the own controls show round their
// box and caption where the keyboard put the focus (the first from the start), nothing cut
// off; those without the focus show none.
TEST(OnX11, TheAfterCaptureSwitchesShowTheFocusFrame) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  OnCaptureX11 env;
  rCaptureCommons& c = *gCaptureCommons;
  c.aft_captr = AFTER_CAPTURE_OUTPUT;
  c.as_savess = true;

  TFormOnCapture form(nullptr, QPoint(-1, -1), {});
  ASSERT_TRUE(show_for_input(input, form, *form.SaveAsImage()));
  ASSERT_TRUE(pump_until([&] { return form.focusWidget() == form.SaveAsImage(); }));
  EXPECT_TRUE(frames_its_ink(settled_look(*form.SaveAsImage()))) << "the focused mode";
  EXPECT_TRUE(focus_frame_box(settled_look(*form.SaveAsSS())).isNull());
  for (int32_t i = 0; i < 6 && form.focusWidget() != form.SaveAsSS(); ++i) {
    const QWidget* was = form.focusWidget();
    input.Key("Tab");
    pump_until([&] { return form.focusWidget() != was; }, 500);
  }
  ASSERT_EQ(form.focusWidget(), form.SaveAsSS());
  EXPECT_TRUE(frames_its_ink(settled_look(*form.SaveAsSS()))) << "the check box after Tab";
  EXPECT_TRUE(focus_frame_box(settled_look(*form.SaveAsImage())).isNull());
  shot(form, "oncapture_check_focus_x11.png");
  input.Key("Escape");
  EXPECT_TRUE(pump_until([&] { return !form.isVisible(); }));
}

TEST(OnX11, OutputFileNameWindow) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  OnCaptureX11 env;
  rCaptureCommons& c = *gCaptureCommons;
  c.savebm.of_format = OUTPUT_JPG;
  c.savebm.inc_dtuse = true;

  {
    TFormDestFN form(nullptr, "Save As Bitmap Image File", c.savebm, {.image_file = true, .title = "Editor"},
                     QPoint(100, 80), {});
    ASSERT_TRUE(show_for_input(input, form, *form.KindButton(FILE_NAME_DIRECT)));
    for (int32_t page = form.Tabs()->count() - 1; page >= 0; --page) {
      SCOPED_TRACE(page);
      form.Tabs()->setCurrentIndex(page);
      expect_whole(form);
    }
    shot(form, "destfn_incremental_x11.png");
    input.Click();
    ASSERT_TRUE(pump_until([&] { return c.savebm.of_fnkind == FILE_NAME_DIRECT; }));
    EXPECT_EQ(form.KindAction()->text(), "Browse File");
    shot(form, "destfn_direct_x11.png");
    form.Tabs()->setCurrentIndex(2);
    ASSERT_TRUE(point_at_box(input, *form.FormatButton(1)));
    input.Click();
    ASSERT_TRUE(pump_until([&] { return c.savebm.of_format == OUTPUT_PNG; }));
    shot(form, "destfn_format_x11.png");
    // From "Suffix" Tab reaches its field, where Enter presses nothing.
    form.Tabs()->setCurrentIndex(1);
    ASSERT_TRUE(point_at_box(input, *form.IncrUseSuf()));
    input.Click();
    ASSERT_TRUE(pump_until([&] { return c.savebm.inc_sfuse; }));
    tab_enter_shot_escape(input, form, "destfn_counter_x11.png");
  }
  {
    TFormDestFN form(nullptr, "Save As *.Screenshot File", c.savess, {.image_file = false, .title = "Editor"},
                     QPoint(100, 80), {});
    ASSERT_TRUE(show_for_input(input, form, *form.KindButton(FILE_NAME_AUTO)));
    expect_whole(form);
    input.Click();
    ASSERT_TRUE(pump_until([&] { return c.savess.of_fnkind == FILE_NAME_AUTO; }));
    EXPECT_FALSE(form.FormatTabShown());
    tab_enter_shot_escape(input, form, "destfn_document_x11.png");
  }
}
