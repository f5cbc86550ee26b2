// The date and time zone page offscreen over the recording host: the caption and mask by
// role, the locale shown without a write, the "0" of show, and the text-on-path panel.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_object_text.h"
#include "elements/kinds/com_skins_textobject.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::enter_reference;
using page_test::press_key;
using page_test::type_text;

// The tests open date and time zone elements and compare the page's fields, their colours, the
// object behind them and the calls the host recorded. Fields turn green when they hold a value and
// grey when they are empty or out of use. The path test is one long sequence in which each step
// starts from the state the last one left.
struct MaskedTextPage : page_test::PageOnEntry {
  TEditObjectText& OpenText(const std::string& properties, const std::string& before = "") {
    return Open<TEditObjectText>(before + "~{object <entry;name=me;" + properties + ">}");
  }
  rObject& Object() { return *object_of_entry(entry); }
};

TEST_F(MaskedTextPage, CaptionMaskAndTheZerosOfShow) {
  const struct {
    const char *role, *caption;
  } rows[] = {{"DATE", "Date Mask"}, {"TZONE", "Time Zone Label"}};
  for (const auto& row : rows) {
    auto& page = OpenText(std::string("type=") + row.role + ";mask=\"DD.MM\"");
    EXPECT_EQ(page.LbText()->text().toStdString(), row.caption);
    EXPECT_EQ(page.ValText()->Text(), "DD.MM");
    EXPECT_EQ(page.ValText()->Color(), CLR_GREEN);
    for (const char* name : {"valX", "valY", "valAn"}) EXPECT_EQ(Field(name).Text(), "0") << name;
    EXPECT_EQ(host.Calls(), "") << row.role;
    // Emptying the mask and pressing Return stores an empty string, and the field turns from green
    // to grey.
    type_text(page.ValText()->Edit(), "");
    press_key(page.ValText()->Edit(), Qt::Key_Backspace);
    press_key(page.ValText()->Edit(), Qt::Key_Return);
    EXPECT_EQ(Object().mask, "");
    EXPECT_EQ(page.ValText()->Color(), CLR_GRAY);
    EXPECT_EQ(host.Calls(), "changed me");
  }
}

TEST_F(MaskedTextPage, TheLocaleIsShownAndNeverWrittenByShow) {
  const struct {
    const char *codes, *shown;
  } rows[] = {
      {"lang=\"xxx\";cntr=\"xxx\"", "No Encoding"},
      {"lang=\"\";cntr=\"\"", "Autodetect Locale"},
      {"lang=\"de\";cntr=\"\"", "Autodetect Locale"},
      {"lang=\"de\";cntr=\"DE\"", "German (Germany) de-DE"},
  };
  // Here "de" without a country falls back to "Autodetect Locale", where the digits page shows "No
  // Encoding". In both cases the stored codes stay as they were.
  for (const auto& row : rows) {
    auto& page = OpenText(std::string("type=DATE;") + row.codes);
    EXPECT_EQ(page.TextLocale()->currentText().toStdString(), row.shown) << row.codes;
    EXPECT_NE(Element().find(row.codes), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "") << row.codes;
  }
  auto& page = OpenText("type=DATE;lang=\"de\";cntr=\"\"");
  // Row 1 is "No Encoding", stored as "xxx" in both language and country, so the two joined give
  // six letters. Both are written, but the host is told once.
  page.TextLocale()->setCurrentIndex(1);
  EXPECT_EQ(Object().lang + Object().cntr, "xxxxxx");
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(MaskedTextPage, TextOnPathDisablesThePlacementAndRestoresIt) {
  auto& page = OpenText("type=TZONE;x=\"1+\";y=3", "~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=0>}~]");
  EXPECT_FALSE(page.PathPanel()->isVisibleTo(&page));
  EXPECT_EQ(Field("valY").Color(), CLR_GREEN);
  page.UseOnPath()->click();
  EXPECT_EQ(Object().onpath, 1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_TRUE(page.PathPanel()->isVisibleTo(&page));
  // With the text on a path, the placement controls are disabled and their fields grey, although
  // y=3 is still stored.
  for (QWidget* control : page.PlacementControls()) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  for (const char* name : {"valX", "valY", "valAn"}) EXPECT_EQ(Field(name).Color(), CLR_GRAY) << name;
  // The only path in the text is "p", so the list has one entry.
  EXPECT_EQ(page.PathRef1()->Combo()->count(), 1);

  // A name that finds no path ends empty and grey.
  EXPECT_TRUE(enter_reference(*page.PathRef1(), "nowhere", -1));
  EXPECT_EQ(page.PathRef1()->Text(), "");
  EXPECT_EQ(page.PathRef1()->Color(), CLR_GRAY);
  EXPECT_EQ(Object().path, nullptr);
  // No path was set before, so an unknown name changes nothing and the host is not told.
  EXPECT_EQ(host.Calls(), "");
  EXPECT_TRUE(enter_reference(*page.PathRef1(), "p", -1));
  EXPECT_EQ(page.PathRef1()->Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");

  // A base length typed, then emptied: removed.
  TPageValueField& length = Field("valMaxL");
  type_text(length.Edit(), "40");
  press_key(length.Edit(), Qt::Key_Return);
  // length is a pointer that is null without a value: Return on "40" creates it, and Return on the
  // emptied field removes it again.
  ASSERT_NE(Object().length, nullptr);
  type_text(length.Edit(), "");
  press_key(length.Edit(), Qt::Key_Backspace);
  press_key(length.Edit(), Qt::Key_Return);
  EXPECT_EQ(Object().length, nullptr);
  EXPECT_EQ(length.Color(), CLR_GRAY);
  // This reading throws away the calls made by the two length edits, so the next expectation sees
  // only the click.
  host.Calls();

  page.IsLCut()->click();
  // The comparison goes by the box's own state, so it holds whichever way the click turned it.
  EXPECT_EQ(Object().lcut, page.IsLCut()->isChecked() ? 1 : 0);
  EXPECT_EQ(host.Calls(), "changed me");

  page.UseOnPath()->click();
  for (QWidget* control : page.PlacementControls()) EXPECT_TRUE(control->isEnabled());
  // The y value outlived the time on the path, so its field is green again without being typed
  // anew.
  EXPECT_EQ(Field("valY").Color(), CLR_GREEN);
  EXPECT_FALSE(page.PathPanel()->isVisibleTo(&page));
}

TEST_F(MaskedTextPage, ScalesAndOneToOne) {
  auto& page = OpenText("type=DATE;scx=1;scy=1");
  page.ScaleOneToOne();
  // Both scales are already 1, so the button has nothing to change and nobody is told.
  EXPECT_EQ(host.Calls(), "");
  // A value set in the spin edit is applied directly, with no Return needed.
  page.ValScX()->setValue(3);
  EXPECT_EQ(Object().scx, 3);
  EXPECT_EQ(host.Calls(), "changed me");
  page.ScaleOneToOne();
  EXPECT_EQ(page.ValScX()->value(), 1);
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
