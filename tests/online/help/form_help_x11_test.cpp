// The help-centre window on the screen: "Welcome", a list tab with the preview pane and
// "Support", reached with the mouse and the keyboard. The screenshots
// (online_help_welcome_x11.png, online_help_list_x11.png, online_help_support_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at; the test checks
// that the pieces show and that the keys do what they should.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_shell.h"
#include "framework/system/zef_platform_file.h"
#include "online/help/form_help.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/online/help/help_test_site.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_events.h"

namespace {

// A preview picture: a blue-grey gradient with a frame, as a screenshot sample would be.
std::string sample_png() {
  QImage image(200, 130, QImage::Format_RGB32);
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 200; ++x) image.setPixel(x, y, qRgb(60 + x / 2, 90 + y, 180));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Rows of every look: unopened and opened items on disk, an update, items to fetch, a web
// link, an answer, a separator and a coloured row.
help_test::rSite screen_site() {
  return {.welcome = "~<b>Welcome to the Help, Samples & Support Centre.~>~(p) Browse the tabs above for help files, "
                     "sample compositions and answers. Items in ~<ct=Blue>blue~> can be downloaded; ~<b>bold~> items "
                     "are on your disk and not opened yet.~(p) ",
          .tabs = {"Tutorials", "Samples"},
          .items = {{1, HELP_PDF, "Getting started with captures", "Tutorials", "t\\start.pdf", "", 1, "820",
                     HELP_SIZE_KB},
                    {2, HELP_CHM, "Annotation tools in depth", "Tutorials", "t\\tools.chm", "", 2, "1.2",
                     HELP_SIZE_MB},
                    {3, HELP_WEBVIDEO, "Video: callouts in two minutes", "Tutorials", "https://example.org/v/1"},
                    {4, HELP_BREAK, "Advanced", "Tutorials"},
                    {5, HELP_FAQ, "Why is my capture black?", "Tutorials", "", "", 1, "", HELP_SIZE_NONE, false, 0,
                     "Some programs draw with the graphics card only: capture them with the ~<b>Transparent "
                     "Window~> mode."},
                    {6, HELP_SCREENSHOT, "Sample: a dialog with callouts", "Tutorials", "s\\dialog.screenshot",
                     "p\\dialog.png", 1, "310", HELP_SIZE_KB, true, 0,
                     "~<b>A dialog with callouts~>~(p) Open it in the Image Composer and change the callouts, "
                     "their shadows and the numbering."},
                    {7, HELP_PNG, "Sample: magnifier over a map", "Tutorials", "s\\map.png", "", 1, "95",
                     HELP_SIZE_KB, false, 0x00B03000},
                    {8, HELP_HTTP, "The product's web site", "Samples", "https://example.org/"}},
          .status = "~\\help@status\\\r\n  ~{stat <id=1;views=0;drev=1>}\r\n  ~{stat <id=2;views=4;drev=1>}\r\n~\\\\\r\n",
          .files = {{"start.pdf", "%PDF-1.4"}, {"tools.chm", "ITSF"}, {"dialog.png", sample_png()}}};
}

bool help_shown_on_screen(QWidget& window) {
  window.show();
  force_foreground_window(&window);
  const bool active = zef_test::run_events_until([&] { return window.isActiveWindow(); }, 3000);
  zef_test::run_events(150);
  return active;
}

void click_tab(qln_test::cX11Input& input, QTabBar* tabs, int index) {
  const QPoint at = tabs->mapToGlobal(tabs->tabRect(index).center());
  input.MoveTo(at.x(), at.y());
  input.Click();
  zef_test::run_events_until([&] { return tabs->currentIndex() == index; }, 2000);
  zef_test::run_events(150);
}

// The window over the local site with every setting, as the program opens it.
struct rScreenHelp {
  rOpenParams open;
  bool show_at_start = true, auto_check = false, dont_ask = false;
  int32_t list_id = 0;

  std::unique_ptr<TFormHelp> Make(const help_test::LocalSite& site) {
    return std::make_unique<TFormHelp>(
        nullptr, rHelpWindowOptions{.open = &open,
                                    .settings = {.show_at_start = &show_at_start,
                                                 .dont_ask = &dont_ask,
                                                 .auto_check = &auto_check,
                                                 .list_id = &list_id},
                                    .support_text = "~<b>Support~>~(p) ~<href=\"https://example.org/support.htm\">A: "
                                                    "Request Help~>~) ~<ct=green>Requests of a new Help topic.~>~(p) ",
                                    .status_file = site.StatusFile(),
                                    .list_file = site.ListFile(),
                                    .site = "https://example.org"});
  }
};

}  // namespace

TEST(OnX11, HelpWindowWelcomeListAndSupport) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  const help_test::LocalSite site(screen_site());
  ASSERT_TRUE(site.Written());
  rScreenHelp help;
  const std::unique_ptr<TFormHelp> made = help.Make(site);
  TFormHelp& window = *made;
  ASSERT_TRUE(help_shown_on_screen(window));
  EXPECT_EQ(window.Tabs()->tabText(0).toStdString(), "Welcome");
  EXPECT_TRUE(window.PreviewPane()->isVisible());
  qln_test::save_window_shot(window, "online_help_welcome_x11.png");

  qln_test::cX11Input input;
  ASSERT_TRUE(input.Usable());
  click_tab(input, window.Tabs(), 1);
  ASSERT_TRUE(window.View()->isVisible());
  EXPECT_TRUE(window.View()->hasFocus());
  // Down to the sample with its preview: the pane shows beside the list.
  for (int i = 0; i < 5; ++i) input.Key("Down");
  zef_test::run_events_until([&] { return window.FocusedEntry() && window.FocusedEntry()->id == 6; }, 2000);
  ASSERT_TRUE(window.FocusedEntry());
  EXPECT_EQ(window.FocusedEntry()->id, 6);
  zef_test::run_events(200);
  EXPECT_TRUE(window.PreviewPane()->isVisible());
  EXPECT_FALSE(window.OpenButton()->isVisible());  // not on disk yet
  qln_test::save_window_shot(window, "online_help_list_x11.png");
  // Enter on an item not on disk counts a view and keeps the window.
  input.Key("Return");
  zef_test::run_events_until([&] { return window.FocusedEntry()->views != 0; }, 3000);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.FocusedEntry()->views, 1);

  click_tab(input, window.Tabs(), window.Tabs()->count() - 1);
  EXPECT_EQ(window.Tabs()->tabText(window.Tabs()->currentIndex()).toStdString(), "Support");
  EXPECT_FALSE(window.View()->isVisible());
  input.Key("Tab");
  zef_test::run_events(100);
  qln_test::save_window_shot(window, "online_help_support_x11.png");

  input.Key("Escape");
  EXPECT_TRUE(zef_test::run_events_until([&] { return !window.isVisible(); }, 2000));
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(gHelpLastTab, window.Tabs()->count() - 1);
}

// The help centre toured as a user meets it, for a person to look at (online_tour_help_*.png
// and _sheet.png): at first show, after Tab and Tab Tab, with the pointer over its first
// button, after Return and, opened again, after Escape.
TEST(OnX11, TheHelpWindowTouredByKeyboardAndPointer) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "no X display";
  qln_test::cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  const help_test::LocalSite site(screen_site());
  ASSERT_TRUE(site.Written());
  rScreenHelp help;
  std::unique_ptr<TFormHelp> window;
  qln_test::tour_modeless<TFormHelp>(
      input, "online_tour_help",
      [&] {
        window = help.Make(site);
        window->move(60, 40);
        help_shown_on_screen(*window);
        return window.get();
      },
      [](TFormHelp& shown) { return qln_test::leftmost_button(shown); });
}
