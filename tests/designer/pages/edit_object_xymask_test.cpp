// The positioned-object page offscreen over the recording host: the rows and captions by
// role, the image name of the rotation button, the alarm's radius and "Backwards", and the
// locale kept as stored.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

#include "designer/pages/edit_object_xymask.h"
#include "elements/kinds/com_skins_textobject.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::press_key;
using page_test::type_text;

// One page serves many roles, and the same controls and object fields change their meaning with
// the role. The first test pins down which rows appear under which captions, and the others check
// where the values of the rotation button, the alarm and the AM label are stored. Values filled in
// on opening go untold, while each edit is reported to the host once.
struct XYMaskPage : page_test::PageOnEntry {
  TEditObjectXYMask& OpenObject(const std::string& properties) {
    return Open<TEditObjectXYMask>("~{object <entry;name=me;" + properties + ">}");
  }
  rObject& Object() { return *object_of_entry(entry); }
  // The captions of the rows shown, in order, joined by ", ".
  std::string Shown(TEditObjectXYMask& page) {
    std::string shown;
    for (const char* row : {"valX", "valY", "valAn", "valScX", "valScY", "valText", "textLocale", "valRadius"}) {
      // Caption() may return null for a row, so the label is checked before it is used.
      QLabel* label = page.Caption(row);
      if (label && label->isVisibleTo(&page)) shown += (shown.empty() ? "" : ", ") + label->text().toStdString();
    }
    // The check box has no caption label, so its own text is added after " + ". An alarm therefore
    // ends in "radius + Backwards".
    if (page.UseBackward()->isVisibleTo(&page)) shown += " + " + page.UseBackward()->text().toStdString();
    return shown;
  }
};

TEST_F(XYMaskPage, RowsAndCaptionsByRole) {
  const struct {
    const char* role;
    const char* shown;
    bool scale_buttons;
  } rows[] = {
      {"BUTTON_CLOSE", "x, y", false},
      {"HOUR", "x, y", false},
      {"BUTTON_HISTORY", "x, y", false},
      {"BUTTON_ROTATE", "x, y, Sizing, Function, Image + Alternative Function", false},
      {"BUTTON_PERSP", "x, y, Sizing, Function, Image + Alternative Function", false},
      {"AM", "x, y, Rotation, Scaling X, Scaling Y, AM Label Text, Locale", true},
      {"PM", "x, y, Rotation, Scaling X, Scaling Y, PM Label Text, Locale", true},
      {"ALARM", "x, y, Angle Shift, Speed, Alarm Text, Locale, radius + Backwards", false},
  };
  for (const auto& row : rows) {
    auto& page = OpenObject(std::string("type=") + row.role);
    EXPECT_EQ(Shown(page), row.shown) << row.role;
    // The alarm shows the X scale's row as "Speed", yet without the scale buttons; only AM and PM
    // have those.
    EXPECT_EQ(page.OkScX()->isVisibleTo(&page), row.scale_buttons) << row.role;
    EXPECT_EQ(page.BtSc11()->isVisibleTo(&page), row.scale_buttons) << row.role;
    // x, y and the angle are made "0" also where hidden; nobody is told.
    for (const char* name : {"valX", "valY", "valAn"}) EXPECT_EQ(Field(name).Text(), "0") << row.role << name;
    EXPECT_EQ(host.Calls(), "") << row.role;
  }
}

TEST_F(XYMaskPage, TheRotationButtonsImageGoesIntoTheLanguageField) {
  // This role borrows fields: lang holds the image name shown in valRadius, mask the function, and
  // onpath the state of the "Alternative Function" box.
  auto& page = OpenObject("type=BUTTON_ROTATE;lang=\"old\";mask=\"rotate\";onpath=yes;scx=2");
  EXPECT_EQ(Field("valRadius").Text(), "old");
  EXPECT_EQ(page.ValText()->Text(), "rotate");
  EXPECT_TRUE(page.UseBackward()->isChecked());
  // The same check box sits at x 10 for this role and at 150 for the alarm.
  EXPECT_EQ(page.UseBackward()->x(), 10);
  EXPECT_EQ(page.ValScX()->value(), 2);
  EXPECT_FALSE(Field("valRadius").Button()->isVisibleTo(&page));
  type_text(Field("valRadius").Edit(), "..\\icons\\turn.png");
  press_key(Field("valRadius").Edit(), Qt::Key_Return);
  // The doubled backslashes are C++ escapes; the name is stored with single ones, just as typed.
  EXPECT_EQ(Object().lang, "..\\icons\\turn.png");
  EXPECT_EQ(host.Calls(), "changed me");
  // For this role the valRadius row writes to lang, so no radius value may be created in space.
  EXPECT_EQ(Object().space, nullptr);
}

TEST_F(XYMaskPage, TheAlarmGetsItsRadiusAndBackwardsIsShownUntold) {
  auto& page = OpenObject("type=ALARM;onpath=yes;lang=\"xxx\";cntr=\"xxx\"");
  // The text has no radius, so opening the page creates space with "0". The assertion stops the
  // test here if it is missing.
  ASSERT_NE(Object().space, nullptr);
  EXPECT_EQ(Field("valRadius").Text(), "0");
  EXPECT_TRUE(page.UseBackward()->isChecked());
  EXPECT_EQ(page.UseBackward()->x(), 150);
  EXPECT_EQ(page.TextLocale()->currentText().toStdString(), "No Encoding");
  EXPECT_NE(Element().find("lang=\"xxx\";cntr=\"xxx\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "");

  // The element was opened with onpath=yes, so one click clears the flag.
  page.UseBackward()->click();
  EXPECT_EQ(Object().onpath, 0);
  EXPECT_EQ(host.Calls(), "changed me");
  type_text(Field("valRadius").Edit(), "");
  press_key(Field("valRadius").Edit(), Qt::Key_Backspace);
  press_key(Field("valRadius").Edit(), Qt::Key_Return);
  // Emptying the field removes the value altogether instead of storing 0, and the field turns
  // grey.
  EXPECT_EQ(Object().space, nullptr);
  EXPECT_EQ(Field("valRadius").Color(), CLR_GRAY);
  EXPECT_EQ(host.Calls(), "changed me");
  page.ValScX()->setValue(3);
  EXPECT_EQ(Object().scx, 3);
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(XYMaskPage, AnAMLabelKeepsNoEncodingAndTakesItsText) {
  auto& page = OpenObject("type=AM;lang=\"xxx\";cntr=\"xxx\";mask=\"am\"");
  EXPECT_EQ(page.TextLocale()->currentText().toStdString(), "No Encoding");
  EXPECT_EQ(page.ValText()->Color(), CLR_GREEN);
  type_text(page.ValText()->Edit(), "vorm.");
  press_key(page.ValText()->Edit(), Qt::Key_Return);
  EXPECT_EQ(Object().mask, "vorm.");
  // A new label text must leave the "xxx" of "No Encoding" alone.
  EXPECT_EQ(Object().lang, "xxx");
  EXPECT_EQ(host.Calls(), "changed me");
}

}  // namespace
