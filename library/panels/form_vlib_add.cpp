/*
 * The window lists the library files of a folder as thumbnails and returns the names of the marked
 * ones. Showing it picks the first folder; later changes go through TakeFolder, which remembers
 * the folder and calls ShowFolder to refill the browser. The menus and tools set the selected
 * flags in the browser's item list, and Apply reads them back, lets the user settle name clashes
 * and fills the result. Settings are used through pointers, so choices reach the caller's storage
 * as they are made.
 */
#include "library/panels/form_vlib_add.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>

#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_teml.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file_dir.h"
#include "library/model/com_library_rules.h"
#include "library/panels/form_vlib_over.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace {

constexpr int32_t cnAddFormWidth = 620, cnAddFormHeight = 520;
constexpr char cnNothingToAdd[] =
    "~<ct=blue>No selected items found.~>~(p)You can select items with mouse (while holding the Ctrl or Shift key), "
    "or with PLUS, MINUS and SPACE key. Selected items will be shown with Yellow text.~(p)~<ct=green>Please, select "
    "items to add first.~>";

// The folder of the running program.
std::string program_folder() {
  std::string program;
  param_string(0, program);
  const std::string folder = std::filesystem::path(program).parent_path().string();
  // "/opt/app/tool" gives "/opt/app"; a bare "tool" has no parent path and gives ".".
  return folder.empty() ? std::string(".") : folder;
}

std::string with_slash(std::string_view folder) { return path_add_slash(folder); }

}  // namespace

// The result points into commons, which must therefore outlive any form using it. What the form
// writes through these pointers lands directly in those fields.
rLibraryAddSettings library_add_settings(rCaptureCommons& commons) {
  return {.folder = &commons.path_vadd,
          .thumb_class = &commons.thkn_vadd,
          .thumb_size = &commons.thsz_vadd,
          .placement = &commons.form_vadd};
}

// The result vector is borrowed and may be null. The three callbacks set here hold the modal
// steps: the message box, the folder dialog and the clash window.
TFormVLibAdd::TFormVLibAdd(QWidget* owner, const rLibraryAddOptions& options, std::vector<std::string>* result)
    : TLibraryDialog(owner, "..\\edit_add.png", "Add Items to the Library"),
      mOptions(options),
      mResult(result),
      mScene(std::make_unique<TThumbScene>()) {
  resize(cnAddFormWidth, cnAddFormHeight);
  mAsk = [](const rMessageBoxOptions& box) { return message_box(box); };
  // A cancelled folder dialog gives an empty string, which TakeFolder ignores.
  mFolderAsk = [this](const std::string& start) {
    return file_name_from_qstring(QFileDialog::getExistingDirectory(this, "Select Path with Library Items ...",
                                                                    qstring_from_file_name(start)));
  };
  mClashRun = [](TFormVLibOver& form) { return int32_t(form.exec()); };
  Build();
}

TFormVLibAdd::~TFormVLibAdd() {
  // As a child widget the browser would otherwise be deleted by the base class destructor, which
  // runs after the members, mScene among them, are gone.
  delete mBrowser;  // before the scene it shows
  mBrowser = nullptr;
}

void TFormVLibAdd::Build() {
  TQLNHeading* heading = Heading();
  mOpenTool = heading->AddTool("..\\edit_opendir.png", "Open current path", [this](TQLNHeading*) { OpenFolder(); });
  // The entries depend on the files now listed, so the menu is rebuilt at each press. The tool
  // callbacks read the menu pointers only when pressed, which is why the menus can be created
  // further down.
  mSelectionTool = heading->AddTool("..\\edit_selects.png", "Select or Clear Items", [this](TQLNHeading*) {
    BuildSelectionMenu();
    PopUnderHeading(mSelectionMenu);
  });
  mSizeTool = heading->AddTool("..\\edit_size.png", "Set Size of Thumbnails",
                                [this](TQLNHeading*) { PopUnderHeading(mSizeMenu); });
  QFrame* panel = Body();
  auto* body = new QVBoxLayout(panel);
  body->setContentsMargins(8, 6, 8, 8);
  body->setSpacing(6);
  auto* label = new QLabel("Folder with source items", panel);
  body->addWidget(label);
  auto* folder_row = new QHBoxLayout();
  mFolder = new QLineEdit(panel);
  label->setBuddy(mFolder);
  folder_row->addWidget(mFolder, 1);
  mChangeFolder = new QPushButton("Change Folder", panel);
  // Keeps Enter from pressing this button as the dialog's default; Enter in the edit beside it is
  // handled by EnterIn.
  mChangeFolder->setAutoDefault(false);
  folder_row->addWidget(mChangeFolder);
  body->addLayout(folder_row);

  auto* tools = new QToolBar(panel);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* select_all = tools->addAction("Select All (add all)");
  QAction* clear_all = tools->addAction("Clear All (add none)");
  body->addWidget(tools);

  mBrowser = new TThumbControl(panel, mScene.get());
  // The stored size is applied only if both parts are given. This runs before the fallbacks below,
  // so without settings the browser keeps its own initial size.
  if (mOptions.settings.thumb_class && mOptions.settings.thumb_size)
    mBrowser->SetThumbSize(thumb_class_size(*mOptions.settings.thumb_class, *mOptions.settings.thumb_size));
  body->addWidget(mBrowser, 1);

  const std::string add_to = library_add_to_caption(mOptions.sub_folder);
  mAddTo = new QCheckBox(qstring_from_text(add_to), panel);
  mAddTo->setVisible(!add_to.empty());
  mAddTo->setChecked(mOptions.add_to_sub && *mOptions.add_to_sub != 0);
  body->addWidget(mAddTo);

  body->addLayout(ButtonRow("Add", mApply, mCancel));

  mSelectionMenu = new QMenu(this);
  menu_popup_track(mSelectionMenu);
  // Without settings the size choice lasts as long as the window.
  if (!mOptions.settings.thumb_class) mOptions.settings.thumb_class = &mOwnClass;
  if (!mOptions.settings.thumb_size) mOptions.settings.thumb_size = &mOwnSize;
  // Copied after the fallbacks, so the menu and its callback always hold valid pointers. Both use
  // the same two variables, and the callback applies the values they hold at that moment.
  uint8_t* size_class = mOptions.settings.thumb_class;
  int32_t* size = mOptions.settings.thumb_size;
  mSizeMenu = thumb_size_menu_create(this, size_class, size,
                                     [this, size_class, size] { thumb_size_apply(*mBrowser, *size_class, *size); });

  connect(select_all, &QAction::triggered, this, [this] { SelectAll(true); });
  connect(clear_all, &QAction::triggered, this, [this] { SelectAll(false); });
  connect(mChangeFolder, &QPushButton::clicked, this, [this] { ChangeFolder(); });
  connect(mApply, &QPushButton::clicked, this, [this] { Apply(); });
  WatchKeys();
}

void TFormVLibAdd::PopUnderHeading(QMenu* menu) {
  // Below the heading, at the pointer's horizontal position.
  menu->popup(QPoint(QCursor::pos().x(), Heading()->mapToGlobal(QPoint(0, Heading()->height())).y()));
}

// Does not touch the remembered folder; that is left to TakeFolder. The old views are cleared
// first, or the previous folder's files would stay listed, and one Reload follows after the views
// for all types are added.
void TFormVLibAdd::ShowFolder(const std::string& folder) {
  mShownFolder = folder;
  mBrowser->ClearViews();
  for (const rLibraryType& type : mOptions.types)
    mBrowser->AddView(with_slash(folder) + "*" + type.extension, type.header, THUMB_KIND_FILE);
  mBrowser->Reload();
}

void TFormVLibAdd::TakeFolder(const std::string& folder) {
  // Naming the folder already shown does nothing, so the marks made in it survive.
  if (folder.empty() || same_folder(folder, mShownFolder)) return;
  if (mOptions.settings.folder) *mOptions.settings.folder = folder;
  mFolder->setText(qstring_from_file_name(folder));
  ShowFolder(folder);
}

void TFormVLibAdd::ChangeFolder() {
  // With no callback set the empty string makes this a no-op.
  TakeFolder(mFolderAsk ? mFolderAsk(mShownFolder) : std::string());
}

void TFormVLibAdd::OpenFolder() {
  // The shown folder is empty until the first show, hence the fallback to the working folder.
  const std::string folder = mShownFolder.empty() ? std::string(".") : mShownFolder;
  link_open(folder, folder);  // a failure is ignored
}

// The first two entries select and clear everything; the later ones belong to the types that have
// files. The entries carry only text, so the loop pairs them with types by order and relies on
// library_selection_menu keeping the order of mOptions.types.
void TFormVLibAdd::BuildSelectionMenu() {
  mSelectionMenu->clear();
  std::vector<std::string> files;
  cThumbList& items = mBrowser->Browser().Items();
  // The list counts from 1, so Count() itself is the last valid index.
  for (int32_t i = 1; i <= items.Count(); ++i) files.push_back(items.Item(i)->file_name);
  const std::vector<int32_t> counts = library_type_counts(mOptions.types, files);
  const std::vector<std::string> entries = library_selection_menu(mOptions.types, counts);
  size_t type = 0;
  for (size_t e = 0; e < entries.size(); ++e) {
    // A separator takes up an entry index but no type, which is why type advances separately from
    // e.
    if (entries[e] == "-") {
      mSelectionMenu->addSeparator();
      continue;
    }
    QAction* action = mSelectionMenu->addAction(qstring_from_text(entries[e]));
    if (e == 0) {
      connect(action, &QAction::triggered, this, [this] { SelectAll(true); });
    } else if (e == 1) {
      connect(action, &QAction::triggered, this, [this] { SelectAll(false); });
    } else {
      while (type < counts.size() && counts[type] == 0) ++type;
      // With counts 2, 0, 5 the first type entry takes type 0 and the next skips type 1 and takes
      // type 2. Running out of types ends the loop before it indexes past the vector.
      if (type >= mOptions.types.size()) break;
      // Copied and captured by value, because the action fires long after this function has
      // returned.
      const std::string extension = mOptions.types[type++].extension;
      connect(action, &QAction::triggered, this, [this, extension] {
        cThumbList& list = mBrowser->Browser().Items();
        // Adds to the present marks without clearing others, so several types can be picked in
        // turn. Letter case is ignored: "a.PNG" matches ".png".
        for (int32_t i = 1; i <= list.Count(); ++i) {
          rThumbItem* item = list.Item(i);
          if (chars_equal(string_extension(item->file_name), extension, TEXT_IGNORE_CASE)) item->selected = true;
        }
        mBrowser->Refresh();
      });
    }
  }
}

// The flags are set directly in the list, so the browser has to be refreshed to show them.
void TFormVLibAdd::SelectAll(bool on) {
  cThumbList& items = mBrowser->Browser().Items();
  for (int32_t i = 1; i <= items.Count(); ++i) items.Item(i)->selected = on;
  mBrowser->Refresh();
}

void TFormVLibAdd::Apply() {
  cThumbList& items = mBrowser->Browser().Items();
  // These point into the browser's list and hold only as long as it is not reloaded, so nothing in
  // this method may call ShowFolder.
  std::vector<rThumbItem*> selected;
  for (int32_t i = 1; i <= items.Count(); ++i)
    if (items.Item(i)->selected) selected.push_back(items.Item(i));
  if (selected.empty()) {
    mAsk({.kind = 2,
          .title = "Nothing to Add",
          .text = cnNothingToAdd,
          .buttons = DLG_BIT_OK,
          .width = 440,
          .height = 260,
          .owner_form = this});
    // The form stays open with the browser focused, ready for marking items by key.
    mBrowser->setFocus();
    return;
  }
  if (mAddTo->isVisibleTo(this) && mOptions.add_to_sub) *mOptions.add_to_sub = mAddTo->isChecked() ? 1 : 0;
  // Read back from the caller's byte, so a hidden box still follows the value passed in. A null
  // pointer counts as not into the sub-folder.
  const bool into_sub = mOptions.add_to_sub && *mOptions.add_to_sub != 0;
  std::vector<rLibraryItem> chosen;
  // Built in the same order as selected, so the item index in a clash is valid for both vectors.
  for (rThumbItem* item : selected) chosen.push_back({item->file_name});
  const std::vector<rLibraryClash> clashes = library_clashes(chosen, mOptions.root, mOptions.sub_folder, into_sub);
  if (!clashes.empty()) {
    std::vector<rClashEntry> entries;
    for (const rLibraryClash& clash : clashes) {
      const rThumbItem* item = selected[size_t(clash.item)];
      entries.push_back({.added = item->file_name,
                         .existing = clash.existing,
                         .signature = item->view ? item->view->signature : std::string(),
                         .item = clash.item});
    }
    // The clash window gets the entries by address, and the overwrite flags are read from them
    // once it has closed.
    TFormVLibOver over(this, -1, -1, &entries);
    // Any other answer returns to this window with the marks unchanged and no result written.
    if (mClashRun(over) != DLG_RESULT_OK) return;
    // Declined items lose their mark and so drop out of the result: of 5 marked with 2 clashes and
    // one overwrite refused, 4 names are returned. If every item clashes and none is to be
    // overwritten, the form still closes with OK and an empty result.
    for (const rClashEntry& entry : entries)
      if (!entry.overwrite) selected[size_t(entry.item)]->selected = false;
    mBrowser->Refresh();
  }
  if (mResult) {
    // Earlier contents of the caller's vector are replaced, not extended.
    mResult->clear();
    for (rThumbItem* item : selected)
      if (item->selected) mResult->push_back(item->file_name);
  }
  done(DLG_RESULT_OK);
}

void TFormVLibAdd::showEvent(QShowEvent* event) {
  TLibraryDialog::showEvent(event);
  // A placement that was never captured counts as unset, and the window is then placed by default.
  if (mOptions.settings.placement && !mOptions.settings.placement->IsUnset())
    mOptions.settings.placement->ApplyTo(this, false);
  else
    window_move_onscreen(this, -1, -1);
  const std::string remembered = mOptions.settings.folder ? *mOptions.settings.folder : std::string();
  // A remembered folder that no longer exists gives way to the program's folder. ShowFolder is
  // called directly, so this substitute is not stored as the remembered folder, and showing the
  // window again reloads the list even for an unchanged folder.
  const std::string folder = !remembered.empty() && dir_exists(remembered) ? remembered : program_folder();
  mFolder->setText(qstring_from_file_name(folder));
  ShowFolder(folder);
  mBrowser->setFocus(Qt::OtherFocusReason);
}

void TFormVLibAdd::hideEvent(QHideEvent* event) {
  // Captured on every hide, so the placement is kept after Cancel as well as after OK.
  if (mOptions.settings.placement) mOptions.settings.placement->CaptureFrom(this);
  TLibraryDialog::hideEvent(event);
}

// Enter in the folder edit takes the typed folder.
bool TFormVLibAdd::EnterIn(QObject* watched) {
  if (watched != mFolder) return false;
  // Enter counts as handled even if the typed folder is empty or already shown, so it never goes
  // on to the "Add" button.
  TakeFolder(trim(file_name_from_qstring(mFolder->text())));
  return true;
}

// The browser takes its navigation keys from the window.
bool TFormVLibAdd::KeyIn(QObject* watched, QKeyEvent* key) {
  if (watched != mBrowser) return false;
  // Qt reports the same key value for PLUS on the keypad and on the main keys, so the keypad
  // modifier is passed along too. A code of 0 means the browser has no use for the key, and it is
  // left to normal handling.
  const int32_t code = thumb_key_code(key->key(), key->modifiers() & Qt::KeypadModifier);
  if (code == 0) return false;
  mBrowser->KeyDown(code);
  return true;
}
