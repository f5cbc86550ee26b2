// The group pages: the dial sections' include and exclude lists and radius, the add menu
// over fixture schemas, a branch of the root, and the link and info rows, which mark the
// document modified without a redraw.
#include "designer/pages/edit_each.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

#include "controls/dialogs/qln_form_color.h"
#include "controls/widgets/qln_color_button.h"
#include "designer/model/com_insert_items.h"
#include "designer/pages/edit_each_inex.h"
#include "elements/model/com_skins.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::press_key;
using page_test::type_text;

// Tests the pages of group entries in three layers: dial_lists_apply as a plain function, the dial
// section page over it, and the general group page. The page tests build a small document from
// text, open the page on the entry "me", drive its widgets as a user would, and then compare the
// widgets, the stored group and the host's record. Calls() hands over what was recorded since it
// was last asked, so each expected string covers just the steps before it. An hour or minute n is
// bit n of a 64-bit set, so hours_of({1, 12}) has bits 1 and 12.
uint64_t hours_of(std::initializer_list<int> hours) {
  uint64_t set = 0;
  for (int hour : hours) set |= uint64_t(1) << hour;
  return set;
}

// The set is the include list, or the whole dial when that list is empty, less the exclude list.
// With include empty and "3, 6,9" excluded, nine hours are left. The normal form belongs to the
// edited list alone, which is why the same two texts give "3,6,9" in the first row and "" in the
// second.
TEST(DialLists, ReadNormaliseAndRefuse) {
  const struct {
    const char* name;
    bool minutes;
    const char *include, *exclude;
    eDialList edited;
    bool ok;
    // The list at fault. The edited list is read before the other, so with "x" and "y" both bad
    // and the exclude list edited, the exclude list is named. With a good edited include "1", the
    // fault found is the "1;2" of the other list.
    eDialList failed;
    uint64_t set;
    const char* normal;
  } cases[] = {
      {"all but the excluded", false, "", "3, 6,9", DIAL_EXCLUDE, true, DIAL_INCLUDE,
       cnAllHours & ~hours_of({3, 6, 9}), "3,6,9"},
      {"an empty include stays empty", false, "", "3, 6,9", DIAL_INCLUDE, true, DIAL_INCLUDE,
       cnAllHours & ~hours_of({3, 6, 9}), ""},
      {"sorted, once each", false, "12,1,1", "", DIAL_INCLUDE, true, DIAL_INCLUDE, hours_of({1, 12}), "1,12"},
      {"all twelve are empty", false, "1,2,3,4,5,6,7,8,9,10,11,12", "", DIAL_INCLUDE, true, DIAL_INCLUDE,
       cnAllHours, ""},
      {"a trailing comma", false, "1,2,", "", DIAL_INCLUDE, true, DIAL_INCLUDE, hours_of({1, 2}), "1,2"},
      {"hour 0", false, "0", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"hour 13", false, "13", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"a semicolon", false, "1;2", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"an empty item", false, "1,,2", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"a leading comma", false, ",1", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"the other list read second", false, "1", "1;2", DIAL_INCLUDE, false, DIAL_EXCLUDE, 0, ""},
      {"the edited list read first", false, "x", "y", DIAL_EXCLUDE, false, DIAL_EXCLUDE, 0, ""},
      {"minute 60", true, "60", "", DIAL_INCLUDE, true, DIAL_INCLUDE, uint64_t(1) << 60, "60"},
      {"minute 61", true, "61", "", DIAL_INCLUDE, false, DIAL_INCLUDE, 0, ""},
      {"include and exclude the same", true, "5", "5", DIAL_EXCLUDE, true, DIAL_INCLUDE, 0, "5"},
      {"all minutes are empty", true, "", "", DIAL_INCLUDE, true, DIAL_INCLUDE, cnAllMinutes, ""},
  };
  // A list of 64 KiB: a number far out of range, and a run of commas.
  const std::string long_number(65536, '9'), long_commas = "1" + std::string(65535, ',');
  // The digits would overflow any integer type, so the reader has to refuse the number rather than
  // wrap it round to an hour. The commas after the 1 are empty items, of which just a single
  // trailing one is accepted.
  EXPECT_FALSE(dial_lists_apply(false, long_number, "", DIAL_INCLUDE).ok);
  EXPECT_FALSE(dial_lists_apply(true, "", long_commas, DIAL_EXCLUDE).ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rDialLists result = dial_lists_apply(c.minutes, c.include, c.exclude, c.edited);
    EXPECT_EQ(result.ok, c.ok);
    // A refused pair of lists has no set and no normal form to compare, so the row ends with the
    // list at fault.
    if (!c.ok) {
      EXPECT_EQ(result.failed, c.failed);
      continue;
    }
    EXPECT_EQ(result.set, c.set);
    EXPECT_EQ(result.normal, c.normal);
  }
}

struct DialPage : page_test::PageOnEntry {
  // The group holds one line and is named "me". The head carries the section's type and, where
  // wanted, its radius: "type=H360" for hours, "type=M360" for minutes, "type=N360" for upright
  // hours.
  TEditEachInEx& OpenDial(const std::string& head) {
    return Open<TEditEachInEx>("~[foreach<group;name=me;" + head + ">]~{draw_line <entry;x1=0;y1=0;x2=5;y2=5>}~]");
  }
  cDrawEntries& Group() const { return *entry->Group(); }
  // The group as the document keeps it: its head line.
  std::string Head() const {
    // The whole group is written out as document text and cut at its first line break, so a search
    // in the result can't hit the elements inside the group.
    const std::string text = zef_test::list_text(Group(), "foreach", "", entry->name, entry->role);
    return text.substr(0, text.find("\r\n"));
  }
};

TEST_F(DialPage, LeavingAListStoresItsNormalFormAndTheHoursDrawn) {
  auto& page = OpenDial("type=H360");
  EXPECT_EQ(page.LbIncl()->text().toStdString(), "Include Hours");
  // These hours are not set upright, so the radius row is hidden. The N360 test below expects it
  // shown.
  EXPECT_TRUE(page.ValRadius().Edit()->isHidden());
  EXPECT_EQ(page.ValIncl().Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "");

  type_text(page.ValExcl().Edit(), "3, 6,9");
  // Orange marks a text typed but not yet applied. Return applies it, puts the normal form in the
  // field and turns the indicator green.
  EXPECT_EQ(page.ValExcl().Color(), CLR_ORANGE);
  press_key(page.ValExcl().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValExcl().Text(), "3,6,9");
  EXPECT_EQ(page.ValExcl().Color(), CLR_GREEN);
  EXPECT_EQ(Group().exclude_text, "3,6,9");
  EXPECT_EQ(Group().hours, cnAllHours & ~hours_of({3, 6, 9}));
  EXPECT_EQ(host.Calls(), "changed me");
  // The same lists again change no hour: nobody is told.
  press_key(page.ValIncl().Edit(), Qt::Key_Return);
  EXPECT_EQ(Group().include_text, "");
  EXPECT_EQ(host.Calls(), "");

  // A bad exclude list: refused, red, the include indicator as it was, the group as it was.
  type_text(page.ValIncl().Edit(), "12,1,1");
  // Two edits are now waiting, and Return is pressed in the exclude field. The refusal must leave
  // the include text typed and orange, so that the user loses nothing.
  type_text(page.ValExcl().Edit(), "1;2");
  press_key(page.ValExcl().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValExcl().Color(), CLR_RED);
  EXPECT_EQ(page.ValIncl().Color(), CLR_ORANGE);
  EXPECT_EQ(host.Calls(), "message Wrong syntax");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("~<ct=green>exclude~>"), std::string::npos) << host.messages[0];
  EXPECT_EQ(Group().exclude_text, "3,6,9");
  EXPECT_EQ(Group().hours, cnAllHours & ~hours_of({3, 6, 9}));

  // Mended, the include list left is stored sorted.
  type_text(page.ValExcl().Edit(), "");
  // An empty text has no character to type, so a Backspace follows it. The faulty "1;2" has to go
  // first, because the other list is read as well when the include list is entered.
  press_key(page.ValExcl().Edit(), Qt::Key_Backspace);
  press_key(page.ValIncl().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValIncl().Text(), "1,12");
  EXPECT_EQ(Group().include_text, "1,12");
  // The set is the same whichever exclude text is counted: hours 1 and 12 are not among 3, 6 and
  // 9.
  EXPECT_EQ(Group().hours, hours_of({1, 12}));
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_NE(Head().find("include=[1,12]"), std::string::npos) << Head();
  // Return stores the text of the list it was pressed in. The exclude field was emptied but not
  // entered, so the group still keeps 3,6,9.
  EXPECT_NE(Head().find("exclude=[3,6,9]"), std::string::npos) << Head();
}

TEST_F(DialPage, MinutesTakeSixtyAndAnEmptySetStands) {
  auto& page = OpenDial("type=M360");
  EXPECT_EQ(page.LbExcl()->text().toStdString(), "Exclude Minutes");
  type_text(page.ValIncl().Edit(), "61");
  press_key(page.ValIncl().Edit(), Qt::Key_Return);
  EXPECT_EQ(page.ValIncl().Color(), CLR_RED);
  EXPECT_EQ(host.Calls(), "message Wrong syntax");
  // The refused 61 leaves the set at every minute, as it was when the page opened.
  EXPECT_EQ(Group().minutes, cnAllMinutes);
  type_text(page.ValIncl().Edit(), "5");
  press_key(page.ValIncl().Edit(), Qt::Key_Return);
  type_text(page.ValExcl().Edit(), "5");
  press_key(page.ValExcl().Edit(), Qt::Key_Return);
  // Minute 5 included and then excluded leaves nothing. An empty include text means the whole
  // dial, but an empty result does not, so the set stays 0. Both steps change the set, from all
  // minutes to {5} and then to none, and both are told.
  EXPECT_EQ(Group().minutes, 0u);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
}

TEST_F(DialPage, UprightHoursWithoutARadiusGetZero) {
  auto& page = OpenDial("type=N360");
  EXPECT_FALSE(page.ValRadius().Edit()->isHidden());
  EXPECT_EQ(page.ValRadius().Text(), "0");
  EXPECT_EQ(page.ValRadius().Color(), CLR_GREEN);
  // Showing the page has given the group a radius of its own, with the value 0, though the
  // document named none. The host is not told of it.
  ASSERT_TRUE(Group().radius);
  EXPECT_EQ(host.Calls(), "");
  // An empty text removes it again; a typed one is kept.
  type_text(page.ValRadius().Edit(), "40");
  press_key(page.ValRadius().Edit(), Qt::Key_Return);
  EXPECT_EQ(Group().radius->Value(), 40);
  EXPECT_EQ(host.Calls(), "changed me");
  // A stored radius is shown as it is, and nothing is written.
  auto& again = OpenDial("type=N360;radius=25");
  EXPECT_EQ(again.ValRadius().Text(), "25");
  EXPECT_EQ(host.Calls(), "");
}

// ---- the add menu ----

struct GroupPage : page_test::PageOnEntry {
  // The group "me" holding a line, with the schema given, shown on its page.
  TEditEach& OpenWith(const rDrawListSchema& schema, const std::string& head = "type=DATE") {
    // The earlier page is closed before the tool is replaced, because it was attached to that
    // tool's entries.
    if (page) property_page_close(page);
    tool = page_test::tool_from("~[foreach<group;name=me;" + head + ">]~{draw_line <entry;x1=0;y1=0;x2=5;y2=5>}~]");
    // An EXPECT, since the ASSERT macros return without a value and can't be used in a function
    // that returns a reference.
    EXPECT_TRUE(tool);
    entry = page_test::entry_named(tool->List(), "me");
    // The fixture's schema goes in before the page is created, so the page works from it and not
    // from what the section type would allow.
    entry->Group()->schema = schema;
    page = property_page_create(entry, tool->List(), host);
    host.Attach(*page, *tool, entry);
    page->show();
    // The cast is unchecked: head must name a type whose page is a TEditEach, as DATE does.
    return *static_cast<TEditEach*>(page.get());
  }
};

// The group already holds a line, which decides the first two rows. A kind allowed once is used up
// by it, while the same kind listed under kinds too can be added again. Objects need both their
// kind and their role allowed.
TEST_F(GroupPage, TheAddMenuOffersWhatTheSchemaAllowsNow) {
  const struct {
    const char* name;
    rDrawListSchema schema;
    bool line, circle, date_object;
  } cases[] = {
      {"a once-kind held already is gone", {.once_kinds = kind_bit(DK_LINE) | kind_bit(DK_CIRCLE)}, false, true,
       false},
      {"unless it is also repeatable",
       {.once_kinds = kind_bit(DK_LINE), .kinds = kind_bit(DK_LINE)},
       true,
       false,
       false},
      {"objects by role",
       {.kinds = kind_bit(DK_OBJECT), .once_object_roles = role_bit(ROLE_DATE)},
       false,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& page = OpenWith(c.schema);
    EXPECT_FALSE(page.AddPanel().Panel()->isHidden());
    // ItemAction gives null for an element the menu doesn't offer. Drawing kinds are asked for
    // with role 0, objects with the role that tells them apart.
    EXPECT_EQ(page.AddPanel().ItemAction(DK_LINE, 0) != nullptr, c.line);
    EXPECT_EQ(page.AddPanel().ItemAction(DK_CIRCLE, 0) != nullptr, c.circle);
    EXPECT_EQ(page.AddPanel().ItemAction(DK_OBJECT, ROLE_DATE) != nullptr, c.date_object);
    // A submenu shows when it has something to offer: "Draw" with the line or the circle, "Object"
    // with the date.
    EXPECT_EQ(page.AddPanel().SubmenuShown(INSERT_DRAW), c.line || c.circle);
    EXPECT_EQ(page.AddPanel().SubmenuShown(INSERT_OBJECT), c.date_object);
    if (c.date_object) EXPECT_EQ(page.AddPanel().SubmenuButton(INSERT_OBJECT)->text().toStdString(), "Object");
  }
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(GroupPage, NothingAllowedHidesThePanelAndAPickInsertsAtTheEnd) {
  auto& none = OpenWith({});
  EXPECT_TRUE(none.AddPanel().Panel()->isHidden());

  // The reference none is dead from here on, as OpenWith closes the page it refers to.
  auto& page = OpenWith({.kinds = kind_bit(DK_CIRCLE)});
  EXPECT_EQ(page.AddPanel().Panel()->title().toStdString(), " Add to the end of Date Section ");
  EXPECT_EQ(page.GroupList(), entry->Group());
  QAction* circle = page.AddPanel().ItemAction(DK_CIRCLE, 0);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->text().toStdString(), "Draw Circle");
  circle->trigger();
  // The pick reaches the host as an insert call. The circle gives 2 here, where the line in the
  // root test gives 1.
  EXPECT_EQ(host.Calls(), "insert 2 0");
}

TEST_F(GroupPage, ARootBranchShowsNoNameRow) {
  tool = page_test::tool_from("~{draw_line <entry;name=l;x1=0;y1=0;x2=5;y2=5>}");
  ASSERT_TRUE(tool);
  entry = tool->List()->FirstEntry();
  // A null entry with a list asks for the page of that list itself. The root has no entry of its
  // own, so there is no name to edit, and the page is attached by hand with null in the entry's
  // place.
  page = property_page_create(nullptr, tool->List(), host);
  ASSERT_TRUE(page);
  page->Attach(tool->List(), tool.get(), tool->List(), nullptr, host.Changed(), host.Redraw());
  page->show();
  auto& branch = *static_cast<TEditEach*>(page.get());
  EXPECT_TRUE(branch.LbName()->isHidden());
  EXPECT_TRUE(branch.ChName().Edit()->isHidden());
  EXPECT_EQ(branch.GroupList(), tool->List());
  EXPECT_EQ(branch.AddPanel().Panel()->title().toStdString(), " Add to the end of Callout Tool Branch ");
  // The root already holds a line and still offers another.
  ASSERT_NE(branch.AddPanel().ItemAction(DK_LINE, 0), nullptr);
  branch.AddPanel().ItemAction(DK_LINE, 0)->trigger();
  EXPECT_EQ(host.Calls(), "insert 1 0");
}

TEST_F(GroupPage, LinkAndInfoMarkTheDocumentWithTheRootOnly) {
  auto& page = OpenWith({}, "type=DATE;xref=no;href=\"http://a.example/\";lclr=[16,32,48,255];info=\"old\"");
  cDrawEntries& group = *entry->Group();
  EXPECT_EQ(page.UrlLink().Text(), "http://a.example/");
  // The document lists red, green, blue and alpha, while the stored colour is 0xAARRGGBB: 16, 32,
  // 48 and 255 become 10, 20 and 30 under an alpha of FF.
  EXPECT_EQ(page.UrlColor()->ButtonColor(), 0xFF102030u);
  EXPECT_EQ(host.Calls(), "");

  page.UseURL()->click();
  EXPECT_EQ(group.link, 1);
  type_text(page.UrlLink().Edit(), "https://b.example/x");
  press_key(page.UrlLink().Edit(), Qt::Key_Return);
  EXPECT_EQ(group.link_target, "https://b.example/x");
  page.UseInfo()->click();
  type_text(page.InfoText().Edit(), "");
  press_key(page.InfoText().Edit(), Qt::Key_Backspace);
  press_key(page.InfoText().Edit(), Qt::Key_Return);
  EXPECT_EQ(group.info, 1);
  EXPECT_EQ(group.info_text, "");
  // Two switches and two texts make four notices. The dash stands where an entry's name would be,
  // in contrast to the "changed dates" at the end.
  EXPECT_EQ(host.Calls(), "changed -; changed -; changed -; changed -");

  // The colour dialog: cancelled tells nobody; a colour chosen is stored and told.
  qln_test::answer<TFormColor>([](TFormColor& dialog) { dialog.CancelButton()->click(); });
  // The dialog has run to its end when ColorClicked returns, so the answer must be waiting before
  // the call.
  page.ColorClicked();
  EXPECT_EQ(group.link_color, 0xFF102030u);
  EXPECT_EQ(host.Calls(), "");
  qln_test::answer<TFormColor>([](TFormColor& dialog) {
    dialog.ShowColor(0x80FF0000u);
    dialog.ApplyButton()->click();
  });
  page.ColorClicked();
  // The alpha of 0x80 is kept along with the colour, in the group and on the button.
  EXPECT_EQ(group.link_color, 0x80FF0000u);
  EXPECT_EQ(page.UrlColor()->ButtonColor(), 0x80FF0000u);
  EXPECT_EQ(host.Calls(), "changed -");

  // The name follows the element-name rule and tells with the entry.
  type_text(page.ChName().Edit(), "dates");
  press_key(page.ChName().Edit(), Qt::Key_Return);
  EXPECT_EQ(entry->name, "dates");
  EXPECT_EQ(host.Calls(), "changed dates");
}

}  // namespace
