/*
 * Checks the dialog that asks for a profile's name: which names it takes, which entry it
 * preselects, and what it hands back. The dialog gets pointers to a position and a name, which
 * carry the caller's entry in and the answer out. Positions count from 1 over the whole list with
 * its two built-in entries, while rows count from 0 over the named profiles, so a named profile's
 * row is its position less 3.
 */
#include "tools/common/form_add_profile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_profiles.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// A key pressed in the widget, as the keyboard would.
void press(QWidget* widget, int key) {
  // sendEvent returns once the widget has handled the key, so the effect can be checked on the
  // next line. The release is sent even if the press closed the dialog, so the widget must still
  // exist then.
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &up);
}

// The built-in entries always take positions 1 and 2, so the first name passed in is at position
// 3.
std::unique_ptr<cProfiles> list_of(std::initializer_list<const char*> named) {
  auto list = std::make_unique<cProfiles>();
  list->Append("<Default>", rTAnnotAttr::Create());
  list->Append("<Last>", rTAnnotAttr::Create());
  for (const char* name : named) list->Append(name, rTAnnotAttr::Create());
  return list;
}

TEST(ProfileNameForm, NamesItAccepts) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"<Default>", false}, {"<default>", false}, {"<LAST>", false}, {"<Last>   ", false}, {"", false},
      {"    ", false},      {"<Default>x", true}, {" <Last>", true},  {"Mine  ", true},    {"a", true},
  };
  // Case and trailing blanks do not make a built-in name a new one, but a leading blank or any
  // further character does.
  for (const auto& c : cases) EXPECT_EQ(profile_name_acceptable(c.name), c.accepted) << '"' << c.name << '"';
  // The length is given because a plain literal would end at its first zero character and test the
  // empty name again.
  EXPECT_FALSE(profile_name_acceptable(std::string("\0\0", 2)));
}

TEST(ProfileNameForm, WithOnlyTheBuiltInEntriesItOffersANewNameAlone) {
  auto list = list_of({});
  int32_t position = 2;
  std::string name = "unchanged";
  TFormAddProfile form(nullptr, 10, 10, list.get(), &position, &name);
  form.show();
  EXPECT_FALSE(form.ExistingChoice()->isEnabled());
  EXPECT_TRUE(form.NewChoice()->isChecked());
  // The one row is the message below, not a profile, so a count of 1 does not mean that there is
  // an entry to rename.
  ASSERT_EQ(form.Grid()->count(), 1);
  EXPECT_EQ(form.Grid()->item(0)->text().toStdString(), "List is empty. Add some profiles first ...");
  EXPECT_EQ(form.RenameField()->text(), "");
  EXPECT_FALSE(form.SaveButton()->isEnabled());
  // The last text is an accepted one, so the Return that follows meets an enabled Save button and
  // must still leave the form open.
  for (const auto& [typed, enabled] : {std::pair{"<last>", false}, {"   ", false}, {"<Default>x", true}}) {
    form.NewNameField()->setText(typed);
    EXPECT_EQ(form.SaveButton()->isEnabled(), enabled) << typed;
  }
  // Return in the name field does not save.
  press(form.NewNameField(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(name, "unchanged");
}

TEST(ProfileNameForm, TheRowOfTheCallersEntryIsSelectedAndNamesTheRenameField) {
  auto list = list_of({"One", "Two", "Three"});
  // Positions 0 and 2 are no named profile and fall back to row 0. From 3 on the row follows the
  // position: 5 gives row 2, "Three".
  const struct {
    int32_t position;
    int32_t row;
    const char* rename;
  } cases[] = {{0, 0, "One"}, {2, 0, "One"}, {3, 0, "One"}, {4, 1, "Two"}, {5, 2, "Three"}};
  for (const auto& c : cases) {
    int32_t position = c.position;
    std::string name;
    TFormAddProfile form(nullptr, 10, 10, list.get(), &position, &name);
    form.show();
    EXPECT_TRUE(form.ExistingChoice()->isEnabled()) << c.position;
    EXPECT_FALSE(form.ExistingChoice()->isChecked()) << c.position;
    EXPECT_EQ(form.Grid()->count(), 3) << c.position;
    EXPECT_EQ(form.Grid()->currentRow(), c.row) << c.position;
    EXPECT_EQ(form.RenameField()->text().toStdString(), c.rename) << c.position;
    EXPECT_EQ(form.NewNameField()->text(), "") << c.position;
    // The row is selected although the grid is disabled; it waits for the user to pick the
    // existing choice.
    EXPECT_FALSE(form.Grid()->isEnabled()) << c.position;
  }
}

TEST(ProfileNameForm, SaveAnswersTheNewOrChosenEntryWithTheTrimmedName) {
  auto list = list_of({"One", "Two"});
  {
    int32_t position = 3;
    std::string name;
    TFormAddProfile form(nullptr, 10, 10, list.get(), &position, &name);
    // Set up before exec, which blocks until the dialog closes; the lambda does its work while
    // exec runs.
    qln_test::answer<TFormAddProfile>([](TFormAddProfile& f) {
      f.NewNameField()->setText(" Fresh \"one\"   ");
      f.SaveButton()->click();
    });
    EXPECT_EQ(form.exec(), 1);
    // A new entry is answered with -1, whatever position the caller passed in.
    EXPECT_EQ(position, -1);
    // Only trailing blanks are cut; the leading one and the quotes stay as typed.
    EXPECT_EQ(name, " Fresh \"one\"");
  }
  {
    int32_t position = 3;
    std::string name;
    TFormAddProfile form(nullptr, 10, 10, list.get(), &position, &name);
    qln_test::answer<TFormAddProfile>([](TFormAddProfile& f) {
      f.ExistingChoice()->click();
      EXPECT_TRUE(f.Grid()->isEnabled());
      EXPECT_FALSE(f.NewNameField()->isEnabled());
      EXPECT_FALSE(f.NewChoice()->isChecked());
      // Choosing a row refills the rename field, so the new text has to be typed after this step.
      f.Grid()->setCurrentRow(1);
      EXPECT_EQ(f.RenameField()->text(), "Two");
      f.RenameField()->setText("Second  ");
      f.SaveButton()->click();
    });
    EXPECT_EQ(form.exec(), 1);
    // Row 1 was chosen, and 1 + 3 gives position 4 in place of the caller's 3.
    EXPECT_EQ(position, 4);
    EXPECT_EQ(name, "Second");
  }
  {
    int32_t position = 4;
    std::string name = "kept";
    TFormAddProfile form(nullptr, 10, 10, list.get(), &position, &name);
    qln_test::answer<TFormAddProfile>([](TFormAddProfile& f) {
      f.NewNameField()->setText("Something");
      press(f.NewNameField(), Qt::Key_Escape);
    });
    // Escape ends with 2 where Save ends with 1, and the typed text reaches neither variable.
    EXPECT_EQ(form.exec(), 2);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(name, "kept");
  }
}

}  // namespace
