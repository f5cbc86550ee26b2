// The "Send To" panel on a real display, used with the mouse and keys as a person uses it,
// and each of its four pages shot (sendto_panel_send_x11.png, sendto_panel_filename_x11.png,
// sendto_panel_incremental_x11.png, sendto_panel_format_x11.png) for a person to look at.
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/widgets/qln_checkbox.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

namespace {

using rSendToPanelScreen = rComposeScreen;

void shoot(TFormCompose& w, const char* file) {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  w.Panel(PANEL_SENDTO)->grab().save(qln_test::screenshot_path(file));
}

TEST(OnX11, SendToPanelWithMouseAndKeys) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rSendToPanelScreen screen;
  screen.SetUp();
  rCaptureCommons& c = *gCaptureCommons;
  c.doc_title = "Mail: Inbox";
  c.df_ftpuse = true;
  c.df_bymail = false;
  c.to_alsoto = true;
  c.to_pathto = "/home/user/Pictures/Sent copies";
  rDestFN& n = c.sendto;
  n = rDestFN();
  n.inc_sfuse = true;
  n.inc_sufix = "_draft";
  n.inc_dtuse = true;
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  w.resize(1200, 900);
  w.SelectPanel(PANEL_SENDTO);
  // Wide enough for the "Send" page, as a user drags it.
  w.resizeDocks({w.Panel(PANEL_SENDTO)}, {300}, Qt::Horizontal);
  QTabWidget* tabs = w.SendToTabs();
  tabs->setCurrentIndex(0);
  auto* mail = w.findChild<TQLNCheckBox*>("senduseMail");
  ASSERT_NE(mail, nullptr);
  qln_test::cX11Input input;
  ASSERT_TRUE(qln_test::show_for_input(input, w, *mail));

  // The mouse turns EMail on.
  ASSERT_TRUE(qln_test::point_at(input, *mail));
  input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return c.df_bymail; }));
  EXPECT_TRUE(mail->Checked());
  mail->setFocus();
  shoot(w, "sendto_panel_send_x11.png");

  // A direct name typed; Enter, which the composer lets apply nothing but spin values,
  // leaves it be; Tab leaves the field, which then shows the name as it is sent; Escape
  // changes nothing of the panel.
  tabs->setCurrentIndex(1);
  auto* direct = w.findChild<TQLNCheckBox*>("SendDirect");
  auto* name = w.findChild<QLineEdit*>("SendFN");
  ASSERT_TRUE(direct && name);
  ASSERT_TRUE(qln_test::pump_until([&] { return direct->isVisible(); }));
  ASSERT_TRUE(qln_test::point_at(input, *direct));
  input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return n.of_fnkind == FILE_NAME_DIRECT; }));
  ASSERT_TRUE(qln_test::point_at(input, *name));
  input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return name->hasFocus(); }));
  input.Chord({"Control_L", "a"});
  for (const char* key : {"r", "e", "p", "o", "r", "t", "period", "b", "m", "p"}) input.Key(key);
  ASSERT_TRUE(qln_test::pump_until([&] { return n.of_direfn == "report.bmp"; }));
  EXPECT_EQ(n.last_name, "report.png") << "sent with the format's extension";
  input.Key("Return");
  input.Sync();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(name->text(), "report.bmp");
  input.Key("Tab");
  ASSERT_TRUE(qln_test::pump_until([&] { return name->text() == "report.png"; }));
  EXPECT_FALSE(name->hasFocus());
  input.Key("Escape");
  input.Sync();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_EQ(n.of_direfn, "report.bmp") << "kept as typed: the name sent takes the extension";
  EXPECT_TRUE(w.isVisible());
  name->setFocus();
  shoot(w, "sendto_panel_filename_x11.png");

  tabs->setCurrentIndex(2);
  auto* base = w.findChild<QLineEdit*>("incrtoBaseFN");
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(qln_test::pump_until([&] { return base->isVisible(); }));
  base->setFocus();
  shoot(w, "sendto_panel_incremental_x11.png");

  tabs->setCurrentIndex(3);
  auto* jpeg = w.findChild<TQLNCheckBox*>("JPEG2");
  ASSERT_NE(jpeg, nullptr);
  ASSERT_TRUE(qln_test::pump_until([&] { return jpeg->isVisible(); }));
  ASSERT_TRUE(qln_test::point_at(input, *jpeg));
  input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return n.of_format == OUTPUT_JPG; }));
  EXPECT_EQ(n.last_name, "report.jpg");
  jpeg->setFocus();
  shoot(w, "sendto_panel_format_x11.png");
  screen.TearDown();
}

}  // namespace
