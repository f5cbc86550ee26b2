// The library's add dialog and clash window offscreen, over folders of their own: which
// folder shows, "Nothing to Add", which selected items clash and which are added after the
// clash window, the selection and size menus, the folder commands and the placement.
#include "library/panels/form_vlib_add.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons_teml.h"
#include "framework/core/zef_platform.h"
#include "library/panels/form_vlib_over.h"
#include "support/zef_test.h"
#include "tools/browser/com_thumb_control.h"

namespace fs = std::filesystem;

namespace {

// The key is handled before the call returns, so the folder, the list and the result can be
// checked right after it.
void key_to(QWidget* widget, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &down);
}

// A library with an "Arrows" sub-folder and a source folder beside it:
//   lib/A.zvt  lib/Arrows/  src/A.zvt src/B.zvt src/C.zvb src/D.txt
class LibraryAdd : public testing::Test {
protected:
  // A.zvt lies in both folders and is the one possible clash. B and C exist only in the source,
  // and D.txt has an extension of neither type, so it must not be listed. The dialog opens on the
  // source because options() passes the address of `folder`.
  void SetUp() override {
    for (const char* file : {"lib/A.zvt", "src/A.zvt", "src/B.zvt", "src/C.zvb", "src/D.txt"}) {
      fs::create_directories((dir.path() / file).parent_path());
      std::ofstream(dir.path() / file) << "item";
    }
    fs::create_directories(dir.path() / "lib/Arrows");
    folder = src();
  }
  std::string lib() const { return (dir.path() / "lib").string(); }
  std::string src() const { return (dir.path() / "src").string(); }
  std::string in(const char* name) const { return (dir.path() / name).string(); }
  // The dialog gets addresses of the fixture's members and writes the user's choices back through
  // them. A form must therefore not outlive the fixture, and a change made to a member between two
  // open() calls reaches the next form.
  rLibraryAddOptions options() {
    return {.root = lib(),
            .sub_folder = (dir.path() / "lib/Arrows").string(),
            .types = {{"Tools", ".zvt", "TOOL 1"}, {"Branches", ".zvb", "BRANCH 1"}},
            .add_to_sub = &add_to_sub,
            .settings = {.folder = &folder, .thumb_class = &thumb_class, .thumb_size = &thumb_size,
                         .placement = &placement}};
  }
  // The dialog shown, answering boxes into `asked` and the clash window by `clash`.
  std::unique_ptr<TFormVLibAdd> open() {
    auto form = std::make_unique<TFormVLibAdd>(nullptr, options(), &result);
    form->SetAsk([this](const rMessageBoxOptions& box) {
      asked.push_back(box);
      return DLG_RESULT_OK;
    });
    // Runs in place of the modal window. The lines are recorded before `clash` acts on them, and
    // the list is cleared first, so it describes the latest run only.
    form->SetClashRun([this](TFormVLibOver& over) {
      over.show();
      ++clash_runs;
      clashes.clear();
      for (int32_t i = 0; i < over.List()->topLevelItemCount(); ++i)
        clashes.push_back(over.List()->topLevelItem(i)->text(1).toStdString());
      // Calling an empty std::function would throw, so a test that sets no `clash` gets a plain
      // OK.
      return clash ? clash(over) : DLG_RESULT_OK;
    });
    form->show();
    return form;
  }
  // The browser's items are counted from 1, hence the loop to Count() inclusive. Captions come
  // without the extension, in the list's own order, and the tests compare that order too.
  static std::vector<std::string> captions(TFormVLibAdd& form, bool selected_only) {
    std::vector<std::string> out;
    cThumbList& items = form.Browser()->Browser().Items();
    for (int32_t i = 1; i <= items.Count(); ++i)
      if (!selected_only || items.Item(i)->selected) out.push_back(items.Item(i)->caption);
    return out;
  }
  // Only switches selection on: items already selected stay so, and a name that is not listed is
  // passed over without a failure.
  static void select(TFormVLibAdd& form, std::initializer_list<const char*> names) {
    cThumbList& items = form.Browser()->Browser().Items();
    for (int32_t i = 1; i <= items.Count(); ++i)
      for (const char* name : names)
        if (items.Item(i)->caption == name) items.Item(i)->selected = true;
  }

  zef_test::TempDir dir;
  std::string folder;
  // Class 1 shows thumbnails of 110 pixels; the 100 below is the custom size and has no effect
  // until the custom class is taken.
  uint8_t thumb_class = 1, add_to_sub = 0;
  int32_t thumb_size = 100;
  rFormConfig placement;
  // A marker value: it tells a dialog that left the result alone from one that emptied it.
  std::vector<std::string> result = {"untouched"};
  std::vector<rMessageBoxOptions> asked;
  std::function<int32_t(TFormVLibOver&)> clash;
  std::vector<std::string> clashes;
  int32_t clash_runs = 0;
};

// The first form finds its folder; the second is given one that does not exist and falls back to
// the folder of the running program.
TEST_F(LibraryAdd, ShowsTheRememberedFolderElseTheProgramsOneViewPerType) {
  auto form = open();
  EXPECT_EQ(form->FolderField()->text().toStdString(), src());
  EXPECT_EQ(captions(*form, false), (std::vector<std::string>{"A", "B", "C"}));
  // One view for each entry of the options' types, so two, although three files are listed.
  EXPECT_EQ(form->Browser()->Browser().Views().Count(), 2);
  EXPECT_EQ(form->Browser()->Browser().ThumbSize(), 110);
  EXPECT_TRUE(form->AddToBox()->isVisible());
  EXPECT_EQ(form->AddToBox()->text().toStdString(), "Add To the current \"../Arrows\" subfolder ...");

  folder = in("gone");
  auto fallback = open();
  std::string program;
  param_string(0, program);
  EXPECT_EQ(fs::path(fallback->Folder()), fs::path(program).parent_path());
  EXPECT_EQ(folder, in("gone"));  // only a folder the user takes is remembered
}

// The empty selection is caught before the clash search, so the clash window is never run, and the
// box's OK does not close the dialog.
TEST_F(LibraryAdd, NothingSelectedSaysSoAndStaysOpen) {
  auto form = open();
  form->ApplyButton()->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Nothing to Add");
  EXPECT_EQ(asked[0].kind, 2);
  EXPECT_EQ(asked[0].buttons, DLG_BIT_OK);
  EXPECT_EQ(asked[0].width, 440);
  EXPECT_EQ(asked[0].height, 260);
  EXPECT_EQ(asked[0].text.rfind("~<ct=blue>No selected items found.~>", 0), 0u);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(result, std::vector<std::string>{"untouched"});
  EXPECT_EQ(clash_runs, 0);
}

// Clashes are looked for in the folder the items would go to. src/A.zvt meets lib/A.zvt there, but
// the empty Arrows folder holds nothing to meet, and lib/A.zvt added from lib itself is not
// counted as clashing with itself.
TEST_F(LibraryAdd, ClashesAndWhatIsAdded) {
  const struct {
    const char* name;
    bool from_library;   // browse the library folder itself
    bool into_sub;
    int32_t answer;      // of the clash window
    bool uncheck_first;  // the user unchecks the first clash line
    std::vector<std::string> clashes;
    // Holds full paths, while the clash lines show bare file names. An unchecked clash line drops
    // just that item: without A the result is B and C.
    std::vector<std::string> added;  // {"untouched"}: the dialog stays open
  } cases[] = {
      {"no clash from the library itself", true, false, 0, false, {}, {in("lib/A.zvt")}},
      {"clash continued", false, false, DLG_RESULT_OK, false, {"A.zvt"}, {in("src/A.zvt"), in("src/B.zvt"), in("src/C.zvb")}},
      {"clash unchecked", false, false, DLG_RESULT_OK, true, {"A.zvt"}, {in("src/B.zvt"), in("src/C.zvb")}},
      {"clash cancelled", false, false, DLG_RESULT_CANCEL, true, {"A.zvt"}, {"untouched"}},
      {"into the sub-folder", false, true, 0, false, {}, {in("src/A.zvt"), in("src/B.zvt"), in("src/C.zvb")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rounds share the fixture's members, so each one sets them all again before open() reads
    // them.
    folder = c.from_library ? lib() : src();
    add_to_sub = 0;
    result = {"untouched"};
    clash_runs = 0;
    clashes.clear();
    // Called from inside click(), while the clash window is up, so an unchecked line is in place
    // before the answer goes back.
    clash = [&](TFormVLibOver& over) {
      if (c.uncheck_first) over.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
      return c.answer;
    };
    auto form = open();
    form->SelectAll(true);
    form->AddToBox()->setChecked(c.into_sub);
    form->ApplyButton()->click();
    EXPECT_EQ(add_to_sub, c.into_sub ? 1 : 0);
    EXPECT_EQ(clash_runs, c.clashes.empty() ? 0 : 1);
    EXPECT_EQ(clashes, c.clashes);
    EXPECT_EQ(result, c.added);
    // The marker left in the result doubles as the sign that the dialog refused to close.
    const bool open_still = c.added == std::vector<std::string>{"untouched"};
    EXPECT_EQ(form->isVisible(), open_still);
    // Cancel in the clash window leaves the selection as it was.
    if (open_still) EXPECT_EQ(captions(*form, true), (std::vector<std::string>{"A", "B", "C"}));
  }
}

// A type gets its "Plus All " entry only while the folder shows an item of it. With C.zvb gone the
// Branches entry disappears and Tools becomes the last one.
TEST_F(LibraryAdd, SelectionMenuCountsTypesAndPlusAllSelectsOneType) {
  const struct {
    const char* removed;  // a file deleted first, "" none
    std::vector<std::string> entries;
    std::vector<std::string> after_plus;  // "A" selected, then the last "Plus All "
  } cases[] = {
      {"", {"Select All", "Clear All", "", "Plus All Tools", "Plus All Branches"}, {"A", "C"}},
      {"src/C.zvb", {"Select All", "Clear All", "", "Plus All Tools"}, {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed);
    // The file stays deleted for the following rounds, so a case added after this one would start
    // without it.
    if (*c.removed) fs::remove(dir.path() / c.removed);
    auto form = open();
    form->BuildSelectionMenu();
    std::vector<std::string> entries;
    // A separator is an action with empty text, which is the "" in the expected lists.
    for (QAction* action : form->SelectionMenu()->actions()) entries.push_back(action->text().toStdString());
    EXPECT_EQ(entries, c.entries);
    // "Plus All " of the last type adds its items to the selection.
    select(*form, {"A"});
    // With C present the last entry is Branches and turns {A} into {A, C}, leaving B alone;
    // without C it is Tools and gives {A, B}.
    form->SelectionMenu()->actions().back()->trigger();
    EXPECT_EQ(captions(*form, true), c.after_plus);
    // Index 1 is "Clear All", which stands there in both menus.
    form->SelectionMenu()->actions()[1]->trigger();
    EXPECT_TRUE(captions(*form, true).empty());
  }
  // An empty folder offers only the first two.
  folder = in("lib/Arrows");
  auto empty = open();
  empty->BuildSelectionMenu();
  // Two actions means that the separator is left out as well when no type follows it.
  EXPECT_EQ(empty->SelectionMenu()->actions().size(), 2);
}

TEST_F(LibraryAdd, SizeMenuStoresTheClassAndCustomSizeAndKeepsTheCurrentItem) {
  auto form = open();
  TThumbControl* browser = form->Browser();
  ASSERT_TRUE(browser->SelectByName(in("src/B.zvt")));
  QMenu* menu = form->SizeMenu();
  // The form starts in class 1, so the order 0, 2, 1 makes each trigger a real change of size.
  const struct {
    int32_t action;  // index among the checkable items
    uint8_t size_class;
    int32_t pixels;
  } cases[] = {{0, 0, 64}, {2, 2, 160}, {1, 1, 110}};
  // Skips the entries that cannot be checked, so that an index here equals the class it sets: 0 to
  // 2 are the fixed sizes and 3 is the custom one.
  std::vector<QAction*> classes;
  for (QAction* action : menu->actions())
    if (action->isCheckable()) classes.push_back(action);
  ASSERT_EQ(classes.size(), 4u);
  for (const auto& c : cases) {
    classes[size_t(c.action)]->trigger();
    EXPECT_EQ(thumb_class, c.size_class);
    EXPECT_EQ(browser->Browser().ThumbSize(), c.pixels);
    // Current() is asked again after each change and B must still be the answer, so a new size may
    // not lose the user's place in the list.
    ASSERT_TRUE(browser->Current());
    EXPECT_EQ(browser->Current()->caption, "B");
  }
  // The spin's value is taken by Enter while the menu shows: class "Custom", the size stored.
  menu->popup(QPoint(0, 0));
  auto* spin = menu->findChild<QSpinBox*>();
  ASSERT_TRUE(spin);
  // The spin shows the stored custom size, 100, and not the 110 pixels now on screen.
  EXPECT_EQ(spin->value(), 100);
  EXPECT_TRUE(classes[1]->isChecked());
  spin->setValue(90);
  // setValue alone does not emit editingFinished, so the signal is raised by hand to act as the
  // Enter key.
  Q_EMIT spin->editingFinished();
  EXPECT_EQ(thumb_class, 3);
  EXPECT_EQ(thumb_size, 90);
  EXPECT_EQ(browser->Browser().ThumbSize(), 90);
  EXPECT_EQ(browser->Current()->caption, "B");
}

// A chosen folder counts as another one only if it is a different place on disk, not merely a
// different spelling. The link and the closing slash both lead to src, so the remembered text
// stays as it was.
TEST_F(LibraryAdd, FolderCommandsRememberOnlyAnotherFolder) {
  fs::create_directory_symlink(dir.path() / "src", dir.path() / "link");
  auto form = open();
  std::vector<std::string> opened;
  // Setting an opener returns the one before it. The replacement refers to the local `opened`, so
  // the old one must be put back before the test ends; for that reason the checks up to there are
  // EXPECTs, which do not leave the function.
  const tLinkOpener was = link_opener_set([&](const std::string& url) { return opened.push_back(url), true; });
  // The rows depend on their order: each starts in the folder the one before it left. lib() moves
  // away from src, which makes the last row a real change back.
  const struct {
    std::string chosen;
    std::string remembered;
    size_t items;
  } cases[] = {
      {"", src(), 3},                    // cancelled
      {in("link"), src(), 3},            // the same folder under another name
      {src() + "/", src(), 3},
      {lib(), lib(), 1},
      {in("src"), in("src"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The folder question must start from the folder now shown, whichever row set it.
    form->SetFolderAsk([&](const std::string& start) {
      EXPECT_EQ(start, form->Folder());
      return c.chosen;
    });
    form->ChangeFolder();
    EXPECT_EQ(folder, c.remembered);
    EXPECT_EQ(form->Folder(), c.remembered);
    EXPECT_EQ(captions(*form, false).size(), c.items);
  }
  // Enter in the folder field takes a typed folder; an empty one changes nothing.
  form->FolderField()->setText(" ");
  key_to(form->FolderField(), Qt::Key_Return);
  EXPECT_EQ(form->Folder(), src());
  form->FolderField()->setText(QString::fromStdString(lib()));
  key_to(form->FolderField(), Qt::Key_Return);
  EXPECT_EQ(form->Folder(), lib());
  EXPECT_EQ(folder, lib());
  // Enter in the field was used up by the folder change and did not press the Add button.
  EXPECT_TRUE(form->isVisible());
  form->OpenFolder();
  link_opener_set(was);
  ASSERT_EQ(opened.size(), 1u);
  // Only looks for the path inside the address, so the form of the address around it is left open.
  EXPECT_NE(opened[0].find(lib()), std::string::npos);
  // Escape closes with Cancel and leaves the result alone.
  key_to(form->Browser(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), DLG_RESULT_CANCEL);
  EXPECT_EQ(result, std::vector<std::string>{"untouched"});
}

// Folders are file names: one in any script (its bytes UTF-8) shows its characters, and a
// folder typed so is the one of those bytes.
TEST_F(LibraryAdd, AFolderInAnyScriptShowsAndIsTakenAsItsBytes) {
  const std::string notes = in("\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8 \xE6\xBC\xA2");
  fs::create_directories(notes);
  std::ofstream(fs::path(notes) / "E.zvt") << "item";
  folder = notes;
  auto form = open();
  EXPECT_EQ(form->FolderField()->text(), QString::fromStdString(dir.path().string()) + QString::fromUtf8("/Заметки 漢"));
  EXPECT_EQ(captions(*form, false), std::vector<std::string>{"E"});
  // Leaves the folder first, so that typing it again below is a real change and not a repeat of
  // what is shown.
  form->FolderField()->setText(QString::fromStdString(src()));
  key_to(form->FolderField(), Qt::Key_Return);
  EXPECT_EQ(form->Folder(), src());
  form->FolderField()->setText(QString::fromStdString(dir.path().string()) + QString::fromUtf8("/Заметки 漢"));
  key_to(form->FolderField(), Qt::Key_Return);
  // The typed characters must come back as exactly the bytes the folder was created with.
  EXPECT_EQ(form->Folder(), notes);
  EXPECT_EQ(folder, notes);
}

TEST(LibraryClashWindow, AFileNameInAnyScriptShowsItsCharacters) {
  std::vector<rClashEntry> entries(1);
  // The file need not exist for its line to show. Column 1 takes the part after the last slash, so
  // "/src/" is not displayed.
  entries[0].added = "/src/\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB0 \xE6\xBC\xA2.zvt";
  TFormVLibOver form(nullptr, -1, -1, &entries);
  form.show();
  ASSERT_EQ(form.List()->topLevelItemCount(), 1);
  EXPECT_EQ(form.List()->topLevelItem(0)->text(1), QString::fromUtf8("Заметка 漢.zvt"));
}

// Follows a placement through one cycle: a first form stores it in the commons, the commons go to
// text and back, and a second form opens from what was read.
TEST_F(LibraryAdd, PlacementFormVaddRoundTripsThroughTheSettingsFile) {
  rCaptureCommons commons;
  commons.path_vadd = src();
  commons.thkn_vadd = 2;
  EXPECT_TRUE(commons.form_vadd.IsUnset());
  rLibraryAddOptions first = options();
  // The settings point into `commons`, so what the form stores on closing lands there. Class 2
  // from thkn_vadd gives the 160 pixels checked below.
  first.settings = library_add_settings(commons);
  {
    TFormVLibAdd form(nullptr, first, &result);
    form.show();
    EXPECT_EQ(form.Browser()->Browser().ThumbSize(), 160);
    form.resize(500, 420);
    form.move(40, 30);
    form.hide();
  }
  ASSERT_FALSE(commons.form_vadd.IsUnset());
  // The record is packed: its fields are read by value.
  const auto frame = [](const rFormConfig& c) { return std::vector<int32_t>{c.x, c.y, c.w, c.h}; };
  // Copied to plain variables because EXPECT_EQ takes its arguments by reference, which a packed
  // field cannot be bound to.
  const int32_t client_width = commons.form_vadd.cw, client_height = commons.form_vadd.ch;
  EXPECT_EQ(client_width, 500);
  EXPECT_EQ(client_height, 420);

  rCaptureCommons back;
  // Everything the second form gets has to come through this text: `back` starts from defaults and
  // shares nothing with `commons`.
  ASSERT_TRUE(capture_config_read(back, capture_config_text(commons, nullptr, nullptr), nullptr, nullptr));
  EXPECT_EQ(frame(back.form_vadd), frame(commons.form_vadd));
  rLibraryAddOptions second = options();
  second.settings = library_add_settings(back);
  TFormVLibAdd again(nullptr, second, &result);
  again.show();
  EXPECT_EQ(again.width(), 500);
  EXPECT_EQ(again.height(), 420);
  EXPECT_EQ(again.Folder(), src());
  // Hiding a form nobody moved must leave the same four numbers; otherwise the window would creep
  // a little with each use.
  again.hide();
  EXPECT_EQ(frame(back.form_vadd), frame(commons.form_vadd));
}

TEST(LibraryClashWindow, LinesChecksAndButtons) {
  // The window works on these entries through the pointer it is given, so the vector must not grow
  // or shrink while a form is open.
  std::vector<rClashEntry> entries(2);
  entries[0].added = "/src/Arrow.zvt";
  entries[1].added = "/src/Star.zvb";
  entries[1].overwrite = false;
  const struct {
    const char* step;
    std::function<void(TFormVLibOver&)> act;
    bool first, second;
    int32_t closed;  // 0: still open
  } cases[] = {
      {"as given", [](TFormVLibOver&) {}, true, false, 0},
      {"uncheck a line", [](TFormVLibOver& f) { f.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked); }, false,
       false, 0},
      {"select all", [](TFormVLibOver& f) { f.CheckAllItem()->trigger(); }, true, true, 0},
      {"clear all", [](TFormVLibOver& f) { f.ClearAllItem()->trigger(); }, false, false, 0},
      {"enter on the list", [](TFormVLibOver& f) { key_to(f.List(), Qt::Key_Return); }, true, false, 0},
      {"continue", [](TFormVLibOver& f) { f.ApplyButton()->click(); }, true, false, DLG_RESULT_OK},
      {"escape", [](TFormVLibOver& f) { key_to(f.List(), Qt::Key_Escape); }, true, false, DLG_RESULT_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    entries[0].overwrite = true;
    entries[1].overwrite = false;
    TFormVLibOver form(nullptr, -1, -1, &entries);
    form.show();
    ASSERT_EQ(form.List()->topLevelItemCount(), 2);
    EXPECT_EQ(form.List()->currentItem(), form.List()->topLevelItem(0));
    EXPECT_EQ(form.Focused(), &entries[0]);
    EXPECT_EQ(form.List()->topLevelItem(0)->text(0), "");
    EXPECT_EQ(form.List()->topLevelItem(0)->text(1), "Arrow.zvt");
    EXPECT_EQ(form.List()->topLevelItem(1)->text(1), "Star.zvb");
    EXPECT_EQ(form.ApplyButton()->text(), "Continue  && Overwrite Selected Items");
    c.act(form);
    EXPECT_EQ(entries[0].overwrite, c.first);
    EXPECT_EQ(entries[1].overwrite, c.second);
    for (int32_t i = 0; i < 2; ++i) {
      const bool on = form.List()->topLevelItem(i)->checkState(0) == Qt::Checked;
      EXPECT_EQ(on, i == 0 ? c.first : c.second);
      EXPECT_EQ(form.List()->topLevelItem(i)->foreground(1).color(), on ? QColor(0, 128, 0) : QColor(0, 0, 0)) << i;
    }
    EXPECT_EQ(form.isVisible(), c.closed == 0);
    if (c.closed) EXPECT_EQ(form.result(), c.closed);
  }
  // Moving the focus previews the focused entry.
  TFormVLibOver form(nullptr, -1, -1, &entries);
  form.show();
  form.List()->setCurrentItem(form.List()->topLevelItem(1));
  EXPECT_EQ(form.Focused(), &entries[1]);
}

}  // namespace
