// The group, event and embedded file pages on a real display under openbox, docked as the
// designer docks them and used as a user does: a date section's add menu opened by the mouse
// and an element picked from it by the keyboard, an upright-hours section's lists typed and
// entered, the event's messages typed, and a file loaded into an embedded-file element and
// enciphered with a pass phrase typed into its masked field. The screenshots
// (designer_page_group_*.png, designer_page_n360_*.png, designer_page_event_*.png and
// designer_page_embedd_*.png in ZEF_SCREENSHOT_DIR) are for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "designer/model/com_insert_items.h"
#include "designer/pages/edit_each.h"
#include "designer/pages/edit_each_inex.h"
#include "designer/pages/edit_obj_embedd.h"
#include "designer/pages/edit_obj_event.h"
#include "designer/window/com_designer_startup.h"
#include "elements/kinds/com_skins_embedded.h"
#include "elements/kinds/com_skins_event.h"
#include "elements/model/com_skins.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;

// The window and the menu shown over it, saved as one picture.
void save_with_menu(const QWidget& window, const QMenu& menu, const std::string& name) {
  pump(250);
  const QRect area = window.frameGeometry().united(menu.geometry()).adjusted(-10, -10, 10, 10);
  grab_screen().copy(area).save(screenshot_path(name));
  std::printf("screenshot: %s\n", screenshot_path(name).toLocal8Bit().constData());
}

TEST_F(OnX11, TheDateSectionAddsAnElementFromItsMenu) {
  // The tree's pictures by kind, as the designer registers them at start.
  embedded_names_register(cnDesignerTreeImageNames);
  auto tool = page_test::tool_from("~[foreach<group;name=dates;type=DATE>]~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditEach>(holder, *tool, "dates", [](TEditEach& p) -> QWidget* { return p.ChName().Edit(); });
  EXPECT_EQ(page.AddPanel().Panel()->title().toStdString(), " Add to the end of Date Section ");
  save_window_shot(holder.pane->window, "designer_page_group_shown.png");

  // The "Draw" menu opened by the mouse; the arrows and Return pick its second item, "Draw
  // Rectangle".
  QToolButton* draw = page.AddPanel().SubmenuButton(INSERT_DRAW);
  ASSERT_TRUE(draw->isVisible());
  ASSERT_TRUE(point_at(input, *draw));
  input.Click();
  QMenu* menu = page.AddPanel().Submenu(INSERT_DRAW);
  ASSERT_TRUE(pump_until([&] { return menu->isVisible(); }));
  Press("Down");
  save_with_menu(holder.pane->window, *menu, "designer_page_group_add_menu.png");
  Press("Down");
  Press("Return");
  ASSERT_TRUE(pump_until([&] { return !menu->isVisible(); }));
  EXPECT_EQ(host.Calls(), "insert 3 0");

  // The link typed and entered tells the root alone.
  ASSERT_TRUE(tab_to(input, page.UseURL(), 16));
  Press("space");
  ASSERT_TRUE(tab_to(input, page.UrlLink().Edit()));
  TypeText("https://example.org/");
  Press("Return");
  EXPECT_EQ(tool->List()->FirstEntry()->Group()->link_target, "https://example.org/");
  EXPECT_EQ(host.Calls(), "changed -; changed -");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_group_link.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheUprightHoursListsByTheKeyboard) {
  auto tool = page_test::tool_from("~[foreach<group;name=up;type=N360>]~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page =
      Dock<TEditEachInEx>(holder, *tool, "up", [](TEditEachInEx& p) -> QWidget* { return p.ValIncl().Edit(); });
  EXPECT_EQ(page.ValRadius().Text(), "0");
  TypeText("12,1,1");
  EXPECT_EQ(page.ValIncl().Color(), CLR_ORANGE);
  Press("Return");
  EXPECT_EQ(page.ValIncl().Text(), "1,12");
  ASSERT_TRUE(tab_to(input, page.ValExcl().Edit()));
  TypeText("3, 6,9");
  Press("Return");
  EXPECT_EQ(page.ValExcl().Text(), "3,6,9");
  ASSERT_TRUE(tab_to(input, page.ValRadius().Edit()));
  input.Chord({"Control_L", "a"});
  TypeText("80");
  Press("Return");
  // The exclude list left the hours drawn as they were: only the include list and the
  // radius told.
  EXPECT_EQ(host.Calls(), "changed up; changed up");
  for (uint8_t submenu = 0; submenu < INSERT_SUBMENU_COUNT; ++submenu)
    if (page.AddPanel().SubmenuShown(submenu)) EXPECT_TRUE(page.AddPanel().SubmenuButton(submenu)->isVisible()) << int(submenu);
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_n360.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheEventMessagesTyped) {
  auto tool = page_test::tool_from("~{event <entry;name=launch;CDownDate=\"29.02.2028\";CDownTime=\"09:30:00\">}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjEvent>(holder, *tool, "launch",
                                   [](TEditObjEvent& p) -> QWidget* { return p.Switch("cdwnUseBefore"); });
  Press("space");
  ASSERT_TRUE(tab_to(input, page.Text("cdwnBefore")->Edit()));
  TypeText("Countdown to launch");
  Press("Return");
  ASSERT_TRUE(tab_to(input, page.Switch("cdevUseAlarm"), 8));
  Press("space");
  ASSERT_TRUE(tab_to(input, page.Text("cdevAlarm")->Edit()));
  TypeText("Lift off!");
  Press("Return");
  const rObjEvent& event = *page.Element();
  EXPECT_EQ(event.countdown.use_before, 1);
  EXPECT_EQ(event.countdown.text_before, "Countdown to launch");
  EXPECT_EQ(event.countdown.text_event, "Lift off!");
  EXPECT_EQ(host.Calls(), "changed launch; changed launch; changed launch; changed launch");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_event_messages.png");
  // The top of the page: the date in its long form.
  holder.pane->pane->ensureWidgetVisible(page.DatePicker());
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_event_date.png");
  EXPECT_EQ(page.DatePicker()->text().toStdString(), "Tuesday, February 29, 2028");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheEmbeddedFileEncipheredWithAMaskedPassPhrase) {
  auto tool = page_test::tool_from("~{embedded <entry;name=notes;filename=\"\">}");
  ASSERT_TRUE(tool);
  const std::string file = dir / "notes.txt";
  std::ofstream(file) << "private notes";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  host.chosen_file = file;
  cPageWindowHolder holder;
  auto& page =
      Dock<TEditObjEmbedd>(holder, *tool, "notes", [](TEditObjEmbedd& p) -> QWidget* { return p.EmbName().Edit(); });
  // "Load" by the keyboard.
  ASSERT_TRUE(tab_to(input, page.BtnLoad(), 4));
  Press("space");
  ASSERT_TRUE(pump_until([&] { return page.Element()->Size() == 13; }));
  EXPECT_EQ(page.FileName()->text().toStdString(), "notes.txt");
  ASSERT_TRUE(tab_to(input, page.EncPsw(), 6));
  TypeText("open sesame");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_embedd_masked.png");
  EXPECT_EQ(page.EncPsw()->displayText().toStdString().find("sesame"), std::string::npos);
  Press("Return");
  EXPECT_TRUE(page.Element()->Enciphered());
  EXPECT_TRUE(page.EncPsw()->text().isEmpty());
  EXPECT_EQ(page.BtEncr()->text().toStdString(), "Decrypt");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_embedd_encrypted.png");
  EXPECT_EQ(tool->depth, 0);
}

}  // namespace
