// The library name dialog offscreen: which names enable its button in either mode, what
// the add mode shows, and that the overwrite question guards an existing item.
#include "library/panels/form_add_vlib.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "tests/support/zef_test.h"

namespace {

using zef_test::TempDir;

// sendEvent delivers the press before it returns, so a test can check the dialog on the next line
// without running an event loop. The event carries no text, which makes this fit for command keys
// such as Enter and Escape; typed names go in through setText instead.
void key_in(QWidget* widget, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &down);
}

// The folders are made first because an ofstream does not create them. The stream is a temporary,
// so the file is written and closed by the end of the statement, before a dialog looks for it.
void touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "item";
}

// The comparison with the old name ignores case and outer spaces: " arrow  " is refused just like
// "Arrow". Of the names made of dots only "." and ".." are refused, so "..." stays acceptable.
TEST(LibraryNameDialog, RenameModeEnablesOnlyAnotherAcceptableName) {
  std::string name = "Arrow";
  TFormAddVLib form(nullptr, {.heading = "Rename File", .root = "/tmp", .extension = ".zvt", .rename = true}, &name);
  form.show();
  EXPECT_EQ(form.HeadingText(), "Rename File");
  EXPECT_EQ(form.NameLabel()->text(), "Rename To:");
  EXPECT_EQ(form.ApplyButton()->text(), "Rename");
  EXPECT_FALSE(form.BranchChoice()->isVisible());
  EXPECT_FALSE(form.ElementsChoice()->isVisible());
  EXPECT_FALSE(form.AddToBox()->isVisible());
  EXPECT_EQ(form.NameField()->text(), "Arrow");
  const struct {
    const char* typed;
    bool enabled;
  } cases[] = {
      {"Arrow", false}, {"ARROW", false}, {" arrow  ", false}, {"Arrow2", true},
      {"a/b", false},   {".", false},     {"..", false},       {"", false},     {"...", true},
  };
  // One form runs through the whole table, so the button must follow each change of text in both
  // directions: "Arrow2" enables it and the next name, "a/b", disables it again.
  for (const auto& c : cases) {
    form.NameField()->setText(c.typed);
    EXPECT_EQ(form.ApplyButton()->isEnabled(), c.enabled) << '"' << c.typed << '"';
  }
  // Enter on a disabled button does nothing; on an enabled one answers the trimmed name.
  form.NameField()->setText("arrow");
  key_in(form.NameField(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  form.NameField()->setText("  Pointer ");
  key_in(form.NameField(), Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), DLG_RESULT_OK);
  EXPECT_EQ(name, "Pointer");
}

// Both optional parts depend on what the options carry. The pair shows when a branch pointer is
// given, and the box when the sub-folder's path has a last name to print: "/lib/Tools/Arrows"
// gives "Arrows" with or without the closing slash, while "/" has none and hides the box.
TEST(LibraryNameDialog, AddModeShowsTheHeadingThePairAndTheSubFolderBox) {
  const struct {
    const char* sub_folder;
    bool pair;
    uint8_t branch;
    const char* add_to;  // "" hidden
  } cases[] = {
      {"", false, 0, ""},
      {"/lib/Tools/Arrows/", true, 0, "Add To the current \"../Arrows\" subfolder ..."},
      {"/lib/Tools/Arrows", true, 1, "Add To the current \"../Arrows\" subfolder ..."},
      {"/", true, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_folder);
    // Declared before the form because the options hold their addresses; they must outlive it.
    uint8_t branch = c.branch, add_to = 1;
    std::string name = "Item";
    TFormAddVLib form(nullptr,
                      {.heading = "Tools", .root = "/lib/Tools", .sub_folder = c.sub_folder, .extension = ".zvt",
                       .branch = c.pair ? &branch : nullptr, .add_to_sub = &add_to},
                      &name);
    form.show();
    EXPECT_EQ(form.HeadingText(), "Adding To Tools");
    EXPECT_EQ(form.NameLabel()->text(), "Library Item Name:");
    EXPECT_EQ(form.ApplyButton()->text(), "Add");
    EXPECT_EQ(form.BranchChoice()->isVisible(), c.pair);
    EXPECT_EQ(form.ElementsChoice()->isVisible(), c.pair);
    if (c.pair) {
      // A stored 1 checks the elements button and the 0 of the second case checks the branch
      // button, so exactly one of the pair is on.
      EXPECT_EQ(form.ElementsChoice()->isChecked(), c.branch == 1);
      EXPECT_EQ(form.BranchChoice()->isChecked(), c.branch != 1);
    }
    EXPECT_EQ(form.AddToBox()->isVisible(), *c.add_to != 0);
    if (*c.add_to) EXPECT_EQ(form.AddToBox()->text().toStdString(), c.add_to);
  }
}

TEST(LibraryNameDialog, AddStoresTheChoicesAndAsksBeforeOverwriting) {
  TempDir dir;
  const std::string root = (dir.path() / "Tools").string(), sub = (dir.path() / "Tools" / "Arrows").string();
  touch(dir.path() / "Tools" / "Taken.zvt");
  touch(dir.path() / "Tools" / "Arrows" / "Inner.zvt");
  // The name looks like the markup used in the question's own text, which lets the last case show
  // that it is quoted there and not interpreted.
  touch(dir.path() / "Tools" / "~<ct=red>.zvt");
  const struct {
    const char* typed;
    bool into_sub;
    int32_t answer;      // 0: no question expected
    const char* result;  // the name answered; "" the window stays open
  } cases[] = {
      {"Fresh", false, 0, "Fresh"},
      {"Taken", false, DLG_RESULT_NO, ""},
      {"Taken", false, DLG_RESULT_CANCEL, ""},
      {" Taken ", false, DLG_RESULT_YES, "Taken"},
      {"Taken", true, 0, "Taken"},  // the sub-folder holds no such item
      {"Inner", true, DLG_RESULT_NO, ""},
      {"Inner", false, 0, "Inner"},
      {"~<ct=red>", false, DLG_RESULT_YES, "~<ct=red>"},  // asked with the name as data
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.into_sub ? " into sub" : " into root"));
    // Both values start opposite to what the round expects, so the checks after the click pass
    // only if the dialog really wrote them.
    uint8_t branch = 0, add_to = c.into_sub ? 0 : 1;
    std::string name = "Item";
    TFormAddVLib form(nullptr,
                      {.heading = "Tools", .root = root, .sub_folder = sub, .extension = ".zvt", .branch = &branch,
                       .add_to_sub = &add_to},
                      &name);
    std::vector<rMessageBoxOptions> asked;
    // Stands in for the message box: it keeps a copy of the request and answers at once, so
    // click() returns with the question already settled.
    form.SetAsk([&](const rMessageBoxOptions& box) {
      asked.push_back(box);
      return c.answer;
    });
    form.show();
    form.AddToBox()->setChecked(c.into_sub);
    form.ElementsChoice()->setChecked(true);
    form.NameField()->setText(c.typed);
    form.ApplyButton()->click();
    // The choices are stored even when the overwrite is refused: the second case answers No and
    // keeps its window open, yet add_to and branch must have changed.
    EXPECT_EQ(add_to, c.into_sub ? 1 : 0);
    EXPECT_EQ(branch, 1);
    // An ASSERT, because the lines below index asked[0].
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(asked[0].title, "Overwrite ?");
      EXPECT_EQ(asked[0].kind, 3);
      EXPECT_EQ(asked[0].buttons, DLG_BIT_YES | DLG_BIT_NO);
      EXPECT_EQ(asked[0].default_result, DLG_RESULT_NO);
      EXPECT_EQ(asked[0].width, 400);
      EXPECT_EQ(asked[0].height, 210);
      std::string trimmed = c.typed;
      // For " Taken " the first erase drops the leading space, leaving "Taken "; the last
      // non-space is then at index 4, so the second erase cuts from index 5 and "Taken" remains.
      trimmed.erase(0, trimmed.find_first_not_of(' '));
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
      // the message is left open.
      EXPECT_EQ(asked[0].text.rfind("Library name ~<ct=blue>~(\"" + trimmed + "\")~> already exists.", 0), 0u);
    }
    const bool closes = *c.result != 0;
    EXPECT_EQ(form.isVisible(), !closes);
    EXPECT_EQ(name, closes ? c.result : "Item");
  }
}

// An item's name and its sub-folder are file names: in any script they show their
// characters, and the name answered (and looked for) is the file system's bytes.
TEST(LibraryNameDialog, NamesInAnyScriptAreTheFileSystemsBytes) {
  TempDir dir;
  const std::string note = "\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2\xE5\xAD\x97";
  const std::string arrows = "\xD0\xA1\xD1\x82\xD1\x80\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB8";
  const std::string root = (dir.path() / "Tools").string(), sub = (dir.path() / "Tools" / arrows).string();
  // The item exists only in the sub-folder, so the question comes up only if both the folder's and
  // the item's bytes survive the way through the dialog.
  touch(dir.path() / "Tools" / arrows / (note + ".zvt"));
  uint8_t branch = 0, add_to = 1;
  std::string name = note;
  TFormAddVLib form(nullptr,
                    {.heading = "Tools", .root = root, .sub_folder = sub, .extension = ".zvt", .branch = &branch,
                     .add_to_sub = &add_to},
                    &name);
  int32_t asked = 0;
  form.SetAsk([&](const rMessageBoxOptions&) {
    ++asked;
    return DLG_RESULT_YES;
  });
  form.show();
  EXPECT_EQ(form.NameField()->text(), QString::fromUtf8("Заметка 漢字"));
  EXPECT_EQ(form.AddToBox()->text(), QString::fromUtf8("Add To the current \"../Стрелки\" subfolder ..."));
  // Without this the lookup would go to the root, which holds no such item, and nothing would be
  // asked. The name is left as it was filled in, so it travels from bytes to text and back.
  form.AddToBox()->setChecked(true);
  form.ApplyButton()->click();
  EXPECT_EQ(asked, 1) << "the item of those bytes is there";
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(name, note);
}

TEST(LibraryNameDialog, RefusedNamesAndEscapeLeaveTheNameAlone) {
  for (const char* typed : {"a/b", "/", ".", "..", "   "}) {
    SCOPED_TRACE(typed);
    uint8_t add_to = 0;
    std::string name = "Item";
    TFormAddVLib form(nullptr, {.heading = "Tools", .root = "/nonexistent", .extension = ".zvt", .add_to_sub = &add_to},
                      &name);
    form.show();
    form.NameField()->setText(typed);
    EXPECT_FALSE(form.ApplyButton()->isEnabled());
    // Called directly, Apply goes past the disabled button, so it has to refuse the name by
    // itself. The same holds for the keypad's Enter on the next line.
    form.Apply();
    key_in(form.NameField(), Qt::Key_Enter);
    EXPECT_TRUE(form.isVisible());
    key_in(form.NameField(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), DLG_RESULT_CANCEL);
    EXPECT_EQ(name, "Item");
  }
}

}  // namespace
