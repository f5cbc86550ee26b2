/*
 * Shows the library's groups as a tree above the thumbnails of the selected group, manages the
 * files listed there, and turns a double-clicked or dropped item into a canvas tool or an import.
 * ListSelectedFolder is the centre: it lists whatever node is current, and reloading, choosing a
 * kind and the item commands all end in it. When the code moves the selection itself it sets
 * mReloading, so the tree's signal does not list a second time. Contact with the surroundings goes
 * through mCalls; the constructor fills some of its empty entries and the others are tested before
 * use. The library is first read by ReloadLibraryFolders, not by the constructor.
 */
#include "composer/panels/com_library_pane.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "library/model/com_library_copy.h"
#include "library/model/com_library_rules.h"
#include "library/panels/com_library_tree.h"
#include "library/panels/form_add_vlib.h"
#include "library/panels/form_vlib_add.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_remove.h"
#include "tools/browser/com_thumb_size_menu.h"
#include "tools/gradients/com_gradient_files.h"

// Builds two headings with three buttons each, the tree under the first and the thumbnails under
// the second. The scene is used as given and is not freed here.
TLibraryPane::TLibraryPane(QWidget* parent, iComposeWindow& window, TThumbScene* scene, TThumbSizeMenu* size_menu,
                           rLibraryPaneCalls calls)
    : QWidget(parent), mWindow(window), mCalls(std::move(calls)), mSizeMenu(size_menu) {
  setObjectName("PanelStylesBody");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  struct rToolRow {
    const char* image;
    const char* hint;
    void (TLibraryPane::*handler)();
  };
  // The order must match eLibraryTool, because a row's index is also its index in mTools. The
  // first three rows belong to the upper heading and the last three to the lower one.
  const rToolRow tools[LIB_TOOL_COUNT] = {
      {"..\\edit_folder.png", "Set Library Folder", &TLibraryPane::ShowLibraryFolderMenu},
      {"..\\edit_reload.png", "Reload Library Folders", &TLibraryPane::ReloadLibraryFolders},
      {"..\\edit_add.png", "Add Library Items", &TLibraryPane::AddLibraryItems},
      {"..\\edit_del.png", "Delete Item(s)", &TLibraryPane::DeleteLibraryItems},
      {"..\\edit_rename.png", "Rename Item", &TLibraryPane::RenameLibraryItem},
      {"..\\edit_size.png", "Set Size of Thumbnails", &TLibraryPane::ShowLibThumbSizeMenu},
  };
  // Makes a heading, adds it to the column and gives it three buttons from row first on: the lower
  // heading starts at the delete row and takes delete, rename and size.
  auto heading = [&](const char* name, const char* caption, int32_t first) {
    auto* made = new TQLNHeading(this);
    made->setObjectName(name);
    made->setFixedHeight(26);
    made->SetFullHeight(true);
    made->SetFontSize(8);
    made->SetCaptionText(caption);
    for (int32_t i = first; i < first + 3; ++i) {
      // A copy, since the table is gone when a button is clicked.
      const auto handler = tools[i].handler;
      mTools[i] = made->AddTool(tools[i].image, tools[i].hint, [this, handler](TQLNHeading*) { (this->*handler)(); });
    }
    column->addWidget(made);
    return made;
  };
  mHeadLib = heading("headLib", "Library Groups", LIB_TOOL_FOLDER);

  mModel = new cLibraryTreeModel(library_kinds(), this);
  mImages = std::make_unique<cMenuImages>();
  const char* const images[8] = {"..\\tool_line.png",  "..\\tool_ellipse.png", "..\\tool_rectangle.png",
                                 "..\\tool_shape.png", "..\\tool_text.png",    "..\\tool_anno.png",
                                 "..\\tool_magn.png",  "..\\tool_folder.png"};
  // Image numbers start at 1, so images[0] is number 1 and the folder picture is number 8; the
  // icon loop below asks for the same numbers.
  for (int32_t i = 0; i < 8; ++i) mImages->Add(i + 1, images[i], 0);
  // Holds a plain pointer to mImages, which therefore has to live as long as mDraw is used.
  mDraw = std::make_unique<cCustomDraw>(mImages.get());
  std::vector<QIcon> icons;
  for (int32_t i = 0; i < 8; ++i) icons.push_back(menu_icon(mDraw.get(), i + 1));
  mModel->SetIcons(std::move(icons));
  mTree = new QTreeView(this);
  mTree->setObjectName("vtLib");
  mTree->setHeaderHidden(true);
  mTree->setUniformRowHeights(true);
  mTree->setRootIsDecorated(true);
  mTree->viewport()->setCursor(Qt::PointingHandCursor);
  mTree->setModel(mModel);
  // Connected after setModel, because setModel gives the view a new selection model and a
  // connection made earlier would stay with the old one.
  connect(mTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) {
            // While mReloading is set, the method that moved the selection does the listing
            // itself.
            if (!mReloading) ListSelectedFolder();
          });
  // The model is reset on every reload: the selection model stays, its signal stays bound.
  column->addWidget(mTree, 2);

  mHeadGroup = heading("headLibGroup", "Library Listing", LIB_TOOL_DELETE);
  mTip = new QLabel(QString::fromLatin1("   Tip: Double Click on Library item to set it as current annotation Tool"),
                    this);
  mTip->setObjectName("libTip");
  mTip->setTextFormat(Qt::PlainText);
  mTip->setWordWrap(true);
  column->addWidget(mTip);
  mThumbs = new TThumbControl(this, scene);
  mThumbs->setObjectName("viewLib");
  mThumbs->setMinimumHeight(80);
  mThumbs->SetMultiSelect(true);
  mThumbs->SetOnDoubleClick([this](TThumbControl*) { LibItemDblClick(); });
  mThumbs->SetOnDrag([this](int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
    LibItemDragDrop(x, y, item, phase, accept);
  });
  column->addWidget(mThumbs, 3);
  // Nothing is listed yet, so the item buttons start disabled.
  EnableItemTools(false);
  if (gCaptureCommons) mThumbs->SetThumbSize(thumb_class_size(gCaptureCommons->thkn_tlib, gCaptureCommons->thsz_tlib));

  if (!mSizeMenu) mSizeMenu = new TThumbSizeMenu(this);
  BuildMenu();

  // Fills the gaps alone: a function the caller supplied is kept, which lets a test answer in
  // place of a dialog.
  if (!mCalls.ask_name)
    mCalls.ask_name = [this](const std::string& folder, std::string& name, const std::string& extension, int32_t x,
                             int32_t y) {
      return library_name_ask(mWindow.Form() ? mWindow.Form() : this,
                              {.left = x, .top = y, .heading = "Rename Item", .root = folder, .extension = extension,
                               .rename = true},
                              name);
    };
  if (!mCalls.rename) mCalls.rename = file_rename_within_folder;
  if (!mCalls.browse_folder)
    mCalls.browse_folder = [](const std::string& title, const std::string& start) {
      // Starts empty, and BrowseLibraryFolder takes a blank answer as no choice.
      std::string folder;
      browse_for_folder(title, start, true, folder);
      return folder;
    };
  if (!mCalls.add_items)
    mCalls.add_items = [this](const rLibraryAddOptions& options, std::vector<std::string>& files) {
      // The dialog writes into files, the caller's list. Accepting it without any file counts as a
      // cancel.
      TFormVLibAdd form(mWindow.Form() ? mWindow.Form() : this, options, &files);
      return form.exec() == QDialog::Accepted && !files.empty();
    };
}

// Both timers are cancelled first because their callbacks use this pane.
TLibraryPane::~TLibraryPane() {
  if (mDropTimer) mDropTimer->Cancel();
  if (mUseTimer) mUseTimer->Cancel();
  // The tree's icons draw through mDraw: the tree and its model go first, telling nothing
  // to the listing (whose thumbnails the composer may have freed already).
  mTree->selectionModel()->disconnect(this);
  // Left to Qt, the tree and the model would be deleted as children in the QWidget destructor,
  // after mDraw and mImages are gone.
  delete mTree;
  mTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

// Builds the folder menu once; the fixed entries stay and FillRecentMenu renews the recent ones.
void TLibraryPane::BuildMenu() {
  mFolderMenu = new QMenu(this);
  mFolderMenu->setObjectName("popupLibF");
  mRecentMenu = mFolderMenu->addMenu(QString::fromLatin1("Change Library Folder"));
  mRecentMenu->setObjectName("vlibRecents");
  // The menu is the connection's context, so the handler, which uses the pane, is dropped together
  // with the menu.
  auto item = [](QMenu* menu, const char* name, const char* caption, auto handler) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, menu, handler);
    return action;
  };
  item(mRecentMenu, "vlibBrowse", "Browse Folder", [this] { BrowseLibraryFolder(); });
  item(mRecentMenu, "SpTBXItem20", "Default Tools Path (Read-Only)", [this] { UseDefaultToolsPath(); });
  item(mRecentMenu, "SpTBXItem21", "Current User Tools Path", [this] { UseUserToolsPath(); });
  // The recent folders follow this separator, since addAction appends at the end.
  mRecentMenu->addSeparator()->setObjectName("vlibRList");
  item(mFolderMenu, "SpTBXItem18", "Open Library Folder", [this] { OpenLibraryFolder(); });
  // The recent entries are read when the menu opens: other windows may have changed them.
  connect(mRecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
  FillRecentMenu();
}

// Takes out just the entries it added before, tracked in mRecentItems, so repeated calls do not
// pile up duplicates. deleteLater keeps the old actions alive until control is back in the event
// loop, in case a menu event is still being handled.
void TLibraryPane::FillRecentMenu() {
  for (QAction* old : mRecentItems) {
    mRecentMenu->removeAction(old);
    old->deleteLater();
  }
  // Cleared before the test below, so without a stored list the submenu shows no recent folders.
  mRecentItems.clear();
  if (!gCaptureCommons || !gCaptureCommons->TLF) return;
  for (const std::string& folder : *gCaptureCommons->TLF) {
    QAction* action = mRecentMenu->addAction(qstring_from_file_name(folder));
    action->setObjectName("vlibRListItem");
    // The folder is captured by value, as the list may change while the entry is still in the
    // menu.
    connect(action, &QAction::triggered, this, [this, folder] { UseRecentFolder(folder); });
    mRecentItems.push_back(action);
  }
}

// ---- the tree and the listing ----

std::string TLibraryPane::LibraryFolder() const { return path_add_slash(mCalls.folder ? mCalls.folder() : std::string()); }

// Sets the model's folder, then makes the first kind current. The model must be filled first,
// because the index is taken from its new rows.
void TLibraryPane::ReloadLibraryFolders() {
  mModel->SetFolder(LibraryFolder());
  const QModelIndex first = mModel->index(0, 0);
  if (first.isValid()) {
    // Listed once below, whether or not the tree reports the change.
    mReloading = true;
    mTree->setCurrentIndex(first);
    mReloading = false;
    if (isVisible()) mTree->setFocus();
  }
  // Runs without a first row too, so thumbnails of the former folder do not stay behind.
  ListSelectedFolder();
}

// Kinds count from 1 and rows from 0, so kind 3 selects row 2. A kind below 1 or without a row
// returns false, and so does the kind that is already current; in those cases selection, focus and
// listing stay untouched.
bool TLibraryPane::SelectKindRoot(int32_t kind) {
  const QModelIndex root = kind >= 1 ? mModel->index(kind - 1, 0) : QModelIndex();
  if (!root.isValid() || root == mTree->currentIndex()) return false;
  // Keeps the selection signal quiet, as the listing is called directly below.
  mReloading = true;
  mTree->setCurrentIndex(root);
  mReloading = false;
  mTree->scrollTo(root);
  mTree->setFocus();
  ListSelectedFolder();
  return true;
}

// Can be null when the tree has no current row; each caller tests for that.
const rLibraryNode* TLibraryPane::SelectedNode() const { return mModel->Node(mTree->currentIndex()); }

// Clears the views before looking at the node. With no node or no library folder none is added, so
// the reload leaves the list empty and the item buttons disabled.
void TLibraryPane::ListSelectedFolder() {
  const rLibraryNode* node = SelectedNode();
  mThumbs->ClearViews();
  if (node && !mModel->Folder().empty()) {
    // The group shown: its kind, or the folder below it by its name (a file name, in the
    // code page the heading draws).
    mHeadGroup->SetCaptionText(node->is_root ? node->caption
                                             : text_from_qstring(qstring_from_file_name(node->caption)));
    const std::vector<rLibraryType>& kinds = mModel->Kinds();
    // A node's kind starts at 1 and the vector at 0, so kind 1 reads kinds[0]. A kind of 0 would
    // turn into a huge index through the cast, so listed nodes must have a kind of at least 1.
    mThumbs->AddView(mModel->ListingMask(*node), kinds[size_t(node->kind - 1)].header, THUMB_KIND_FILE);
  }
  mThumbs->Reload();
  mThumbs->Refresh();
  EnableItemTools(mThumbs->FirstItem() != nullptr);
}

// Covers the lower heading's buttons; those of the upper one stay usable, so items can be added to
// an empty group.
void TLibraryPane::EnableItemTools(bool on) {
  for (eLibraryTool tool : {LIB_TOOL_DELETE, LIB_TOOL_RENAME, LIB_TOOL_SIZE})
    if (mTools[tool]) mHeadGroup->SetToolEnabled(mTools[tool], on);
}

bool TLibraryPane::ToolEnabled(eLibraryTool tool) const { return mTools[tool] && mTools[tool]->enabled; }

std::string TLibraryPane::CurrentFile() const {
  rThumbItem* current = mThumbs->Current();
  return current ? current->file_name : std::string();
}

// The shared ending of adding, deleting and renaming. The file is selected after the listing,
// since the items it is searched among are made there.
void TLibraryPane::ListAgain(const std::string& current) {
  ListSelectedFolder();
  if (!current.empty()) mThumbs->SelectByName(current);
  mThumbs->Refresh();
  mThumbs->setFocus();
}

QPoint TLibraryPane::BelowListingHeading() const { return mHeadGroup->mapToGlobal(QPoint(3, mHeadGroup->height() + 5)); }

// ---- the folder menu ----

void TLibraryPane::ShowLibraryFolderMenu() {
  FillRecentMenu();
  const int32_t bottom = mHeadLib->mapToGlobal(QPoint(0, mHeadLib->height())).y();
  // Opens at the heading's lower edge, 20 pixels left of the pointer: a pointer at x 400 puts the
  // menu at 380.
  mFolderMenu->popup(QPoint(QCursor::pos().x() - 20, bottom));
}

// The path reaches the reload through the setting alone: ReloadLibraryFolders asks mCalls.folder,
// so that function has to report path_tlib for the new folder to show.
void TLibraryPane::SetLibraryPath(const std::string& path) {
  if (gCaptureCommons) gCaptureCommons->path_tlib = path;
  ReloadLibraryFolders();
}

void TLibraryPane::BrowseLibraryFolder() {
  const std::string current = LibraryFolder();
  const std::string chosen = mCalls.browse_folder ? mCalls.browse_folder("Select Library Folder Path ...", current)
                                                  : std::string();
  // A blank answer or the folder already shown changes nothing, not even the recent list. The
  // slash is added because LibraryFolder has gone through path_add_slash as well.
  if (trim_right(chosen).empty() || same_folder(path_add_slash(trim_right(chosen)), current)) return;
  if (gCaptureCommons) {
    // The list may not exist until the first folder is chosen, which is why FillRecentMenu tests
    // the pointer.
    if (!gCaptureCommons->TLF) gCaptureCommons->TLF = std::make_unique<std::vector<std::string>>();
    recent_folder_add(*gCaptureCommons->TLF, chosen, cnLibraryRecentCount);
  }
  FillRecentMenu();
  SetLibraryPath(chosen);
}

void TLibraryPane::UseDefaultToolsPath() { SetLibraryPath(path_add_slash(app_folder()) + "iData/Tools/"); }

// No slash is added between the parts, so this relies on data_folder ending with one.
void TLibraryPane::UseUserToolsPath() { SetLibraryPath(data_folder() + "Tools/"); }

void TLibraryPane::UseRecentFolder(const std::string& folder) { SetLibraryPath(folder); }

void TLibraryPane::OpenLibraryFolder() {
  std::string folder = LibraryFolder();
  // An empty folder becomes ".", the program's current directory.
  if (folder.empty()) folder = ".";
  link_open(folder, folder);  // a failure is ignored
}

// ---- the item commands ----

void TLibraryPane::AddLibraryItems() {
  if (!gCaptureCommons) return;
  const std::string root = LibraryFolder();
  const rLibraryNode* node = SelectedNode();
  // With root "/lib/" and rel_path "Lines/Thin" this is "/lib/Lines/Thin/". A node without a
  // rel_path leaves it empty, and the files go to the root.
  const std::string sub = node && !node->rel_path.empty() ? root + node->rel_path + "/" : std::string();
  // Starts at 1 when a subfolder is selected. The dialog receives its address through the options
  // and may change it, so it is read again after add_items returns.
  uint8_t add_to_sub = sub.empty() ? 0 : 1;
  rLibraryAddOptions options{.root = root,
                             .sub_folder = sub,
                             .types = mModel->Kinds(),
                             .add_to_sub = &add_to_sub,
                             .settings = library_add_settings(*gCaptureCommons)};
  std::vector<std::string> files;
  // The list is tested as well, because a supplied add_items may return true without files.
  if (!mCalls.add_items || !mCalls.add_items(options, files) || files.empty()) return;
  // Declared before the job that receives its address, so it is destroyed after the job.
  cCharStringsList sources;
  for (const std::string& file : files) sources.Add(file);
  auto job = make_worker<cTLibCopy>(add_to_sub && !sub.empty() ? sub : root, &sources);
  run_listed_job(compose_boxes(mWindow), *job, "Adding Library Items ...", "Copy Failure");
  // The result of the job is not consulted, so files copied before a failure show up too.
  // CurrentFile is evaluated before ListAgain clears the list.
  ListAgain(CurrentFile());
}

void TLibraryPane::DeleteLibraryItems() {
  const std::optional<std::string> keep = remove_listed_items(
      compose_boxes(mWindow), *mThumbs,
      {library_delete_title, library_delete_text, 350, BelowListingHeading(), "Removing Library Items ..."});
  // No value leaves the listing alone; an empty name lists again without selecting anything.
  if (keep) ListAgain(*keep);
}

void TLibraryPane::RenameLibraryItem() {
  rThumbItem* current = mThumbs->Current();
  if (!current) return;
  const std::optional<std::string> now =
      rename_listed_file(compose_boxes(mWindow), mCalls.ask_name, mCalls.rename, current->file_name, current->caption,
                         BelowListingHeading());
  if (!now) return;
  // Renews the items, so current is not to be used after this.
  ListAgain(*now);
}

void TLibraryPane::ShowLibThumbSizeMenu() {
  if (!gCaptureCommons) return;
  // Binds the library's own pair of size settings. The compositions panel has another pair, so the
  // two can show different sizes through one shared menu.
  mSizeMenu->Bind(gCaptureCommons->thkn_tlib, gCaptureCommons->thsz_tlib,
                  [this](uint8_t size_class, std::optional<int32_t> size) { SetThumbKind(size_class, size); });
  mSizeMenu->PopupCentred(QCursor::pos().x(), mHeadGroup->mapToGlobal(QPoint(0, mHeadGroup->height())).y());
}

void TLibraryPane::SetThumbKind(uint8_t size_class, std::optional<int32_t> size) {
  if (!gCaptureCommons) return;
  // Limits the class to THUMB_SIZE_CUSTOM; the custom size below changes only when one was given.
  gCaptureCommons->thkn_tlib = std::min<uint8_t>(size_class, THUMB_SIZE_CUSTOM);
  if (size) gCaptureCommons->thsz_tlib = *size;
  thumb_size_apply(*mThumbs, gCaptureCommons->thkn_tlib, gCaptureCommons->thsz_tlib);
}

// ---- double click and drop ----

void TLibraryPane::LibItemDblClick() {
  // A further double click within the 200 ms restarts the wait, so the item is used once. The name
  // is not kept: UseLibraryItem takes the item that is current when the timer fires.
  if (mUseTimer) mUseTimer->Cancel();
  mUseTimer = TDelayed::Create(200, [this](cBase*) { UseLibraryItem(); }, &mUseTimer);
}

// Makes the current item the tool of its kind. It returns false without reloading anything when
// there is no item or node, the kind has no canvas tool, the data folder is empty or
// canvas_tool_make_current fails.
bool TLibraryPane::UseLibraryItem() {
  rThumbItem* current = mThumbs->Current();
  const rLibraryNode* node = SelectedNode();
  if (!current || !node || node->kind < 1 || node->kind > cnCanvasToolCount) return false;
  const int32_t kind = node->kind;
  // Kind 2 uses row 1; the range test above keeps the index between 0 and cnCanvasToolCount - 1.
  rCanvasToolRow& row = gCanvasTools[kind - 1];
  const std::string folder = data_folder();
  if (folder.empty()) return false;
  if (!canvas_tool_make_current(row, folder, current->file_name)) return false;
  // Without current_kind this is 0, which differs from every kind let through above, so
  // reload_kind then gets true as its second argument. With kind 2 already shown and an item of
  // kind 2 it gets false.
  const int32_t shown = mCalls.current_kind ? mCalls.current_kind() : 0;
  if (mCalls.reload_kind) mCalls.reload_kind(kind, shown != kind);
  return true;
}

void TLibraryPane::LibItemDragDrop(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
  // Without a canvas_rect function an empty rectangle is tested.
  const bool inside = canvas_drop_inside(mCalls.canvas_rect ? mCalls.canvas_rect() : QRect(), x, y);
  accept = inside ? 1 : 0;
  if (phase != 1 || !inside || !item) return;
  // Stored by name, since the listing may have changed when the timer fires.
  mDroppedFile = item->file_name;
  if (mDropTimer) mDropTimer->Cancel();
  // Has its own timer, so a drop and a waiting double click do not cancel each other.
  mDropTimer = TDelayed::Create(100, [this](cBase*) { ImportDroppedTool(); }, &mDropTimer);
}

// Hands the stored file to the import function and leaves gCanvasTools alone, unlike a double
// click. Without that function a drop has no effect, although the drag was accepted.
void TLibraryPane::ImportDroppedTool() {
  if (mDroppedFile.empty() || !mCalls.import) return;
  mCalls.import(mDroppedFile);
}
