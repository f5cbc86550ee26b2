// The string page offscreen over the recording host: the locale list and its rules, the
// text in its locale's stored form, the values shown and made, the scales, the path panel,
// the buttons' colours in and outside an alarm section, the hyperlink dialog, and the
// outline with the text commands before the string.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "designer/pages/edit_obj_text.h"
#include "designer/pages/form_href_def.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_string.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/system/zef_i18n.h"
#include "framework/text/zef_stored_text.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::entry_named;
using page_test::leave;
using page_test::press_key;
using page_test::type_text;

// Opens the string page on one entry named "me". The page, its entry and the host live in the
// fixture, so a second open within a test works on fresh text but goes on with the same host
// record.
struct StringPage : page_test::PageOnEntry {
  // The text in before stands ahead of the string, for paths it can refer to or commands such as a
  // font that act on it.
  TEditObjText& OpenString(const std::string& properties, const std::string& before = "") {
    return Open<TEditObjText>(before + "~[draw_string <entry;name=me;" + properties + ">]~]");
  }
  // Dereferences without a check, so call it only once the entry is set and is a string.
  rObjString& String() { return *string_of_entry(entry); }
  // The index of the list's item with that caption, -1 for none.
  static int32_t ItemIndex(const TEditObjText& page, const std::string& caption) {
    return page.TextLocale()->findText(QString::fromStdString(caption));
  }
};

// ---- the locale list ----

TEST(StringLocales, TheListAndItsRules) {
  // The list starts with two fixed items, detection at 0 and no encoding at 1; real locales follow
  // from 2 on. The lookup and the codes below both depend on these places.
  const std::vector<rLocaleChoice> items = string_locale_items();
  ASSERT_GT(items.size(), 200u);
  EXPECT_EQ(items[0].caption, "Autodetect Locale");
  EXPECT_EQ(items[1].caption, "No Encoding");
  // The places of real locales come from their captions, so the test does not depend on the order
  // of the table.
  auto index_of = [&](const std::string& caption) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].caption == caption) return int32_t(i);
    return -1;
  };
  const int32_t us = index_of("English (United States) en-US");
  const int32_t latin = index_of("Azeri (Latin, Azerbaijan) az-AZ-Latn");
  // A caption not found gives -1, which would make the rows below test something else, so the test
  // stops here.
  ASSERT_GT(us, 1);
  ASSERT_GT(latin, 1);
  // Only entries with a language and a country.
  for (size_t i = 2; i < items.size(); ++i) {
    ASSERT_NE(items[i].locale, nullptr) << items[i].caption;
    EXPECT_TRUE(*items[i].locale->language && *items[i].locale->country) << items[i].caption;
  }

  // Language, country and variant must all match, including their case: "EN" with "us" is not
  // found, nor is en-US with a variant it does not have. What is not found falls back to 0,
  // detection. No encoding needs "xxx" twice and an empty variant.
  const struct {
    const char* language;
    const char* country;
    const char* variant;
    int32_t index;
  } rows[] = {
      {"xxx", "xxx", "", 1},    {"en", "US", "", us},   {"az", "AZ", "Latn", latin},
      {"", "", "", 0},          {"zz", "ZZ", "", 0},    {"en", "US", "Latn", 0},
      {"xxx", "xxx", "x", 0},   {"EN", "us", "", 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(string_locale_index(items, row.language, row.country, row.variant), row.index)
        << row.language << "-" << row.country << "-" << row.variant;

  // The way back: detection and an index of -1 both give three empty codes, which joined by two
  // dashes read "--".
  const struct {
    int32_t index;
    const char* codes;
  } stored[] = {{0, "--"}, {1, "xxx-xxx-"}, {us, "en-US-"}, {latin, "az-AZ-Latn"}, {-1, "--"}};
  for (const auto& row : stored) {
    // The question marks would remain if a code were not written, so the row also shows that empty
    // codes are really assigned.
    std::string language = "?", country = "?", variant = "?";
    string_locale_codes(items, row.index, language, country, variant);
    EXPECT_EQ(language + "-" + country + "-" + variant, row.codes) << row.index;
  }
}

// ---- showing ----

TEST_F(StringPage, TheLocaleShownAndKept) {
  // The kept text is searched for in the element after the page has opened, to show that
  // displaying a locale does not rewrite it.
  const struct {
    const char* codes;
    const char* shown;
    const char* kept;
  } rows[] = {
      {"lang=\"xxx\";cntr=\"xxx\";vrnt=\"\"", "No Encoding", "lang=\"xxx\";cntr=\"xxx\";vrnt=\"\""},
      {"lang=\"ru\";cntr=\"RU\";vrnt=\"\"", "Russian (Russia) ru-RU", "lang=\"ru\";cntr=\"RU\""},
      {"lang=\"\";cntr=\"\";vrnt=\"\"", "Autodetect Locale", "lang=\"\";cntr=\"\";vrnt=\"\""},
      // A locale the table lacks: shown as detection, stored as it was.
      {"lang=\"zz\";cntr=\"ZZ\";vrnt=\"q\"", "Autodetect Locale", "lang=\"zz\";cntr=\"ZZ\";vrnt=\"q\""},
  };
  for (const auto& row : rows) {
    auto& page = OpenString(std::string("x=1;y=2;angle=0;text=\"a\";") + row.codes);
    EXPECT_EQ(page.TextLocale()->currentText().toStdString(), row.shown) << row.codes;
    EXPECT_NE(Element().find(row.kept), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "") << row.codes;
  }
  // The unknown locale goes once the user picks another item.
  auto& page = OpenString("x=1;y=2;angle=0;text=\"a\";lang=\"zz\";cntr=\"ZZ\";vrnt=\"q\"");
  // A change of the combo box counts as a pick and replaces all three codes, so the variant "q"
  // goes as well.
  page.TextLocale()->setCurrentIndex(1);
  EXPECT_NE(Element().find("lang=\"xxx\";cntr=\"xxx\";vrnt=\"\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");
  // Detection picked by the user is stored as empty codes, unlike detection shown for an unknown
  // locale, which leaves the codes alone.
  page.TextLocale()->setCurrentIndex(0);
  EXPECT_NE(Element().find("lang=\"\";cntr=\"\";vrnt=\"\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");
}

// The entry has no place and no angle. The page writes "0" for each into the element while
// opening, but opening is not an edit, so the host hears nothing.
TEST_F(StringPage, EmptyPlacesBecomeZeroUnreported) {
  OpenString("text=\"a\"");
  for (const char* name : {"valX", "valY", "valAn"}) {
    EXPECT_EQ(Field(name).Text(), "0") << name;
    EXPECT_EQ(Field(name).Color(), CLR_GREEN) << name;
  }
  EXPECT_NE(Element().find("x=\"0\";y=\"0\";angle=\"0\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "");
  // A stored value stays as it was.
  OpenString("x=12;y=\"scdx/2\";angle=45;text=\"a\"");
  EXPECT_EQ(Field("valX").Text(), "12");
  // An expression is shown with spaces around its operator; this is only the form in the field and
  // no reason to notify.
  EXPECT_EQ(Field("valY").Text(), "scdx / 2");
  EXPECT_EQ(Field("valAn").Text(), "45");
  EXPECT_EQ(host.Calls(), "");
}

// ---- the text ----

TEST_F(StringPage, TheTextInItsLocalesStoredForm) {
  // An empty text makes the button gray, although the entry is otherwise complete.
  auto& page = OpenString("x=1;y=2;angle=0;text=\"\";lang=\"ru\";cntr=\"RU\";vrnt=\"\"");
  EXPECT_EQ(page.ValText().Color(), CLR_GRAY);
  QLineEdit* edit = page.ValText().Edit();
  // Text set by code does not send Qt's textEdited signal, so the pending state is marked by hand,
  // as typing would have done.
  edit->setText(QString::fromUtf8("Привет 漢字"));
  page.ValText().MarkPending();
  EXPECT_EQ(page.ValText().Color(), CLR_ORANGE);
  press_key(edit, Qt::Key_Return);
  // The page's own characters as its bytes, the rest as one reference.
  EXPECT_EQ(String().text, "\xCF\xF0\xE8\xE2\xE5\xF2 ~($6F22$5B57)");
  EXPECT_EQ(page.ValText().Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");

  // Another locale stores what the edit shows in its own page.
  page.TextLocale()->setCurrentIndex(ItemIndex(page, "English (United States) en-US"));
  // The English page has no Russian letters, so they become a reference too. The plain space
  // between the two groups splits them into two references. The text is made again from what the
  // edit shows, not from the old bytes, which would mean other characters in the new page.
  EXPECT_EQ(String().text, "~($41F$440$438$432$435$442) ~($6F22$5B57)");
  EXPECT_EQ(edit->text(), QString::fromUtf8("Привет 漢字"));
  EXPECT_EQ(host.Calls(), "changed me");

  // Shown again: the characters, not the stored bytes.
  auto& shown = OpenString("x=1;y=2;angle=0;text=\"\xCF\xF0\xE8 ~($6F22)\";lang=\"ru\";cntr=\"RU\";vrnt=\"\"");
  // Both stored forms are turned back into characters, the bytes by the locale's page and the
  // reference by its code point.
  EXPECT_EQ(shown.ValText().Edit()->text(), QString::fromUtf8("При 漢"));
  EXPECT_EQ(shown.ValText().Color(), CLR_GREEN);
}

// The rows run in order on one edit, so a row with nothing typed expects the text stored before
// it. Typing replaces the old text: "World" after "Hello" is stored as "World" alone.
TEST_F(StringPage, LeavingTheTextAlwaysNotifies) {
  auto& page = OpenString("x=1;y=2;angle=0;text=\"Hello\"");
  QLineEdit* edit = page.ValText().Edit();
  // (action) -> (text stored, notification): leaving without a change too.
  const struct {
    const char* typed;  // null: nothing typed
    bool enter;
    const char* text;
  } rows[] = {
      {nullptr, false, "Hello"},
      {nullptr, true, "Hello"},
      {"World", false, "World"},
      {"World", true, "World"},
      {nullptr, false, "World"},
      {"", false, ""},
  };
  for (const auto& row : rows) {
    edit->setFocus();
    // Clearing by code sends no textEdited either, so the row for the empty text marks the edit as
    // pending itself.
    if (row.typed && !*row.typed) edit->clear();
    if (row.typed && !*row.typed) page.ValText().MarkPending();
    if (row.typed) type_text(edit, row.typed);
    // Enter and the loss of focus both store the text, and each must give exactly one
    // notification.
    if (row.enter)
      press_key(edit, Qt::Key_Return);
    else
      leave(edit);
    EXPECT_EQ(String().text, row.text) << (row.typed ? row.typed : "-") << row.enter;
    EXPECT_EQ(host.Calls(), "changed me") << (row.typed ? row.typed : "-") << row.enter;
  }
  // The last row stored an empty text, which is gray again.
  EXPECT_EQ(page.ValText().Color(), CLR_GRAY);
}

// ---- scales ----

TEST_F(StringPage, TheScalesAndOneToOne) {
  // The 1:1 button tells the host only when it changes a scale, so its first and last clicks, with
  // both scales at 1, are silent.
  auto& page = OpenString("x=1;y=2;angle=0;scx=1.000;scy=1.000;text=\"a\"");
  // Both at 1: nothing to tell.
  page.BtSc11()->Click();
  EXPECT_EQ(host.Calls(), "");
  // setValue sends the spin box's change signal, so it acts like an entry by the user. 2.5 and 0.5
  // are exact in binary, which allows comparing without a tolerance.
  page.ValScX()->setValue(2.5);
  EXPECT_EQ(String().scx, 2.5);
  EXPECT_EQ(host.Calls(), "changed me");
  page.ValScY()->setValue(0.5);
  EXPECT_EQ(String().scy, 0.5);
  EXPECT_EQ(host.Calls(), "changed me");
  // Both scales change with this click, from 2.5 and 0.5 to 1, but the host gets one notification
  // and not two.
  page.BtSc11()->Click();
  EXPECT_EQ(String().scx, 1.0);
  EXPECT_EQ(String().scy, 1.0);
  EXPECT_EQ(page.ValScX()->value(), 1.0);
  EXPECT_EQ(page.ValScY()->value(), 1.0);
  EXPECT_EQ(host.Calls(), "changed me");
  page.BtSc11()->Click();
  EXPECT_EQ(host.Calls(), "");
}

// ---- the path ----

TEST_F(StringPage, OnAPathThePlacementIsOffAndGray) {
  // The value of y is broken on purpose: its red colour has to give way to gray on the path and
  // come back afterwards. The rectangle is there as a named entry that is not a path.
  auto& page = OpenString("x=1;y=\"2$\";angle=0;text=\"a\"",
                          "~[draw_path <entry;name=wave>]~{moveto <x=0;y=0>}"
                          "~{lineto <x=100;y=0>}~]~{draw_rectangle <entry;name=box;x=0;y=0;dx=5;dy=5>}");
  EXPECT_TRUE(page.PathPanel()->isHidden());
  EXPECT_EQ(Field("valY").Color(), CLR_RED);
  for (QWidget* control : page.PlacementControls()) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

  // The click shows the path panel and disables the controls of the placement, whose values no
  // longer count.
  page.UseOnPath()->click();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_FALSE(page.PathPanel()->isHidden());
  for (QWidget* control : page.PlacementControls()) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  for (const char* name : {"valX", "valY", "valAn"}) EXPECT_EQ(Field(name).Color(), CLR_GRAY) << name;
  // The scale buttons go gray along with the fields.
  EXPECT_EQ(page.OkScX()->ButtonScene().color_index, CLR_GRAY);
  EXPECT_EQ(page.OkScY()->ButtonScene().color_index, CLR_GRAY);
  // Only the path is listed; no base length yet.
  ASSERT_EQ(page.PathRef1().Combo()->count(), 1);
  EXPECT_EQ(page.PathRef1().Combo()->itemText(0).toStdString(), "wave");
  EXPECT_EQ(page.PathRef1().Color(), CLR_GRAY);
  EXPECT_EQ(Field("valMaxL").Color(), CLR_GRAY);

  // A pick applies at once and is never orange; a rectangle's name clears the reference.
  page.PathRef1().Pick(0);
  EXPECT_EQ(page.PathRef1().Color(), CLR_GREEN);
  ASSERT_NE(String().path1, nullptr);
  EXPECT_EQ(host.Calls(), "changed me");
  // Typing, unlike picking, waits for Enter and is orange until then. "box" does exist, but only a
  // path is accepted, so Enter empties both the reference and the edit.
  type_text(page.PathRef1().Combo()->lineEdit(), "box");
  EXPECT_EQ(page.PathRef1().Color(), CLR_ORANGE);
  press_key(page.PathRef1().Combo(), Qt::Key_Return);
  EXPECT_EQ(String().path1, nullptr);
  EXPECT_EQ(page.PathRef1().Text(), "");
  EXPECT_EQ(page.PathRef1().Color(), CLR_GRAY);
  EXPECT_EQ(host.Calls(), "changed me");

  // The switches and the base length.
  page.IsXScale()->click();
  EXPECT_EQ(String().xscale, 0);
  EXPECT_EQ(host.Calls(), "changed me");
  type_text(Field("valMaxL").Edit(), "120");
  press_key(Field("valMaxL").Edit(), Qt::Key_Return);
  // The length is an object that may be missing, so its presence is checked before its value is
  // read.
  ASSERT_NE(String().length, nullptr);
  EXPECT_EQ(String().length->Value(), 120);
  EXPECT_EQ(Field("valMaxL").Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");

  // Off the path: everything back, coloured by the values.
  page.UseOnPath()->click();
  // The placement was only switched off, not lost: valX is green and valY red again, as before.
  EXPECT_TRUE(page.PathPanel()->isHidden());
  for (QWidget* control : page.PlacementControls()) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(Field("valX").Color(), CLR_GREEN);
  EXPECT_EQ(Field("valY").Color(), CLR_RED);
  EXPECT_EQ(page.OkScX()->ButtonScene().color_index, CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");
}

// The place the file holds is shown whether or not the text lies on a path; on a path the
// fields are disabled and gray.
TEST_F(StringPage, ThePlaceIsShownOnAPathToo) {
  const std::string wave = "~[draw_path <entry;name=wave>]~{moveto <x=0;y=0>}~{lineto <x=100;y=0>}~]";
  for (const bool on_path : {true, false}) {
    SCOPED_TRACE(on_path ? "on a path" : "at its point");
    // The path is named in both passes, so onpath is the only difference and the reference alone
    // must not disable the fields.
    OpenString(std::string("x=20;y=320;angle=0;text=\"a\";onpath=") + (on_path ? "yes" : "no") + ";path1=\"wave\"",
               wave);
    const struct {
      const char* name;
      const char* shown;
    } rows[] = {{"valX", "20"}, {"valY", "320"}, {"valAn", "0"}};
    for (const auto& row : rows) {
      EXPECT_EQ(Field(row.name).Text(), row.shown) << row.name;
      EXPECT_EQ(Field(row.name).Edit()->isEnabled(), !on_path) << row.name;
      EXPECT_EQ(Field(row.name).Color(), on_path ? CLR_GRAY : CLR_GREEN) << row.name;
    }
    EXPECT_EQ(host.Calls(), "");
  }
}

// ---- colours in an alarm section ----

TEST_F(StringPage, BlueButtonsOnlyInAnAlarmSection) {
  // Only the animations anCX and anSX are in use, so valX and the X scale can turn blue while valY
  // and the Y scale stay green. Those serve as a comparison within the same page.
  const std::string animated =
      "~[draw_string <entry;name=me;x=1;y=2;angle=0;scx=1.000;scy=1.000;text=\"a\";UseHRef=yes>]"
      "~{animation@anCX <used=yes>}~{animation@anSX <used=yes>}~]";
  // The same string is opened first at the top level and then inside a group of type ALARM; blue
  // for an animation is allowed only in the second.
  for (const bool in_alarm : {false, true}) {
    const std::string entries = in_alarm ? "~[foreach<group;type=ALARM;name=alarm>]" + animated + "~]" : animated;
    tool = page_test::tool_from(entries);
    ASSERT_TRUE(tool);
    // In the alarm pass the string lies in the group's own list, so the list to search and to
    // attach is that one and not the tool's.
    cDrawEntries* list = in_alarm ? entry_named(tool->List(), "alarm")->Group() : tool->List();
    entry = entry_named(list, "me");
    ASSERT_NE(entry, nullptr);
    // The page of the first pass is closed before the variable takes the new one.
    if (page) property_page_close(page);
    page = edit_obj_text_create(host);
    // The page is attached to its tool, entry and list before it is shown, so that the colours
    // read below belong to this entry.
    host.Attach(*page, *tool, entry, list);
    page->show();
    auto& text = *static_cast<TEditObjText*>(page.get());
    const TColorIndex animated_color = in_alarm ? CLR_BLUE : CLR_GREEN;
    EXPECT_EQ(Field("valX").Color(), animated_color) << in_alarm;
    EXPECT_EQ(Field("valY").Color(), CLR_GREEN) << in_alarm;
    EXPECT_EQ(text.OkScX()->ButtonScene().color_index, animated_color) << in_alarm;
    EXPECT_EQ(text.OkScY()->ButtonScene().color_index, CLR_GREEN) << in_alarm;
    // The link shows on the text's button in either list.
    EXPECT_EQ(text.ValText().Color(), CLR_BLUE) << in_alarm;
    EXPECT_EQ(host.Calls(), "") << in_alarm;
  }
}

// ---- the hyperlink ----

TEST_F(StringPage, TheLinkDialogAppliesOrCancels) {
  // The rows build on each other: cancelled and escaped leave the string as it was, applied sets
  // the link, and switched off starts from that link.
  auto& page = OpenString("x=1;y=2;angle=0;text=\"a\";UseHRef=no;href=\"\"");
  EXPECT_EQ(page.ValText().Color(), CLR_GREEN);
  // (answer) -> (flag, target, button, notification).
  const struct {
    const char* name;
    bool check;
    const char* typed;
    int key;  // 0: a button
    bool apply;
    uint8_t use;
    const char* href;
    TColorIndex color;
    const char* calls;
  } rows[] = {
      {"cancelled", true, "https://example.org/", 0, false, 0, "", CLR_GREEN, ""},
      {"escaped", true, "https://example.org/", Qt::Key_Escape, false, 0, "", CLR_GREEN, ""},
      {"applied", true, "https://example.org/a b", 0, true, 1, "https://example.org/a b", CLR_BLUE, "changed -"},
      {"switched off", true, nullptr, 0, true, 0, "https://example.org/a b", CLR_GREEN, "changed -"},
  };
  for (const auto& row : rows) {
    bool seen = false;
    // The answer is registered before EditHyperlink opens the dialog. The flag seen shows that the
    // dialog really came up; without it the checks inside could be skipped unnoticed.
    qln_test::answer<TFormHRefDef>([&](TFormHRefDef& dialog) {
      seen = true;
      // The dialog must start from the stored values, so a row after a cancelled one also shows
      // that nothing of the discarded input remains.
      EXPECT_EQ(dialog.UseHRef()->isChecked(), String().use_href != 0) << row.name;
      EXPECT_EQ(dialog.HRef()->text().toStdString(), String().href) << row.name;
      // The click toggles the box: it turns the link on in the first three rows and off in the
      // last. There the target is kept, so switching off loses no address.
      if (row.check) dialog.UseHRef()->click();
      if (row.typed) dialog.HRef()->setText(QString::fromStdString(row.typed));
      // Enter in the edit presses nothing and closes nothing.
      press_key(dialog.HRef(), Qt::Key_Return);
      EXPECT_TRUE(dialog.isVisible()) << row.name;
      if (row.key)
        press_key(dialog.HRef(), row.key);
      else
        (row.apply ? dialog.BtnApply() : dialog.BtnCancel())->click();
    });
    page.EditHyperlink();
    EXPECT_TRUE(seen) << row.name;
    EXPECT_EQ(String().use_href, row.use) << row.name;
    EXPECT_EQ(String().href, row.href) << row.name;
    EXPECT_EQ(page.ValText().Color(), row.color) << row.name;
    // An applied link is recorded as "changed -" and not as "changed me" like the other edits
    // here.
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
  }
}

// ---- the outline ----

TEST_F(StringPage, TheOutlineFollowsTheFontBeforeTheString) {
  // Gives the width of the outline built for "Hello" with the given commands ahead of it. A lambda
  // that returns a value cannot use ASSERT, so a missing path is reported and 0 returned, which
  // then fails the comparison with 20 below.
  auto bounds_width = [&](const std::string& before) {
    OpenString("x=10;y=50;angle=0;text=\"Hello\";lang=\"en\";cntr=\"US\";vrnt=\"\"", before);
    std::unique_ptr<cPath> path = build_outline_path(*page, entry, tool->List());
    EXPECT_NE(path, nullptr);
    if (!path) return 0.0;
    const rRectD box = path->Bounds();
    EXPECT_GT(box.x2, box.x1) << before;
    // Building the outline has to leave the tool's depth at 0.
    EXPECT_EQ(tool->depth, 0);
    return box.x2 - box.x1;
  };
  const double plain = bounds_width("");
  // The font stands before the string in the list, so its size reaches the outline only if the
  // commands ahead of the entry are taken into account.
  const double large = bounds_width("~{font <face=\"Arial\";size=60>}");
  EXPECT_GT(plain, 20);
  // Comparing widths instead of fixed numbers keeps the test independent of the exact shapes of
  // the font.
  EXPECT_GT(large, plain * 2) << plain << " " << large;
  EXPECT_TRUE(page->CanOutline());
}

}  // namespace
