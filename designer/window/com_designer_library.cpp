/*
 * Runs the library pane: a tree of the open document's library types, the thumbnails of the chosen
 * node, and the commands on files and folders. BuildLibraryPane wires the menus and heading tools;
 * RebuildLibraryTree then makes a fresh model from the current document, and a change of the
 * current node leads to LibraryChange, which refills the thumbnails. Adding, renaming and deleting
 * also end in LibraryChange, and then restore the selection by file name rather than by item.
 * Document types are read under the root's lock and used afterwards as copies.
 */
#include "designer/window/com_designer_library.h"

#include <QAction>
#include <QDialog>
#include <QCursor>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "library/model/com_library_copy.h"
#include "library/model/com_library_rules.h"
#include "library/panels/com_library_tree.h"
#include "library/panels/com_listed_items.h"
#include "library/panels/form_add_vlib.h"
#include "library/panels/form_vlib_add.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
#include "tools/browser/com_thumb_size_menu.h"
#include "views/com_tool_attrs.h"

namespace {

// This holder and the two below start empty, and an empty one lets the real dialog run. A function
// put here replaces the dialog for the whole process, not for one window.
std::function<std::string(const std::string&, const std::string&)>& folder_answer() {
  static std::function<std::string(const std::string&, const std::string&)> answer;
  return answer;
}

std::function<bool(const rLibraryNameOptions&, std::string&)>& name_answer() {
  static std::function<bool(const rLibraryNameOptions&, std::string&)> answer;
  return answer;
}

std::function<bool(const rLibraryAddOptions&, std::vector<std::string>&)>& add_items_answer() {
  static std::function<bool(const rLibraryAddOptions&, std::vector<std::string>&)> answer;
  return answer;
}

}  // namespace

// Fills two lists that run in step: types[i] and ids[i] describe the same library type. The
// document is read without locking here, so callers hold the root's lock around the call.
std::vector<rLibraryType> document_library_types(rSkinObject& root, std::vector<uint8_t>& ids) {
  std::vector<rLibraryType> types;
  ids.clear();
  const int32_t count = root.LibraryTypeCount();
  for (int32_t index = 1; index <= count; ++index) {
    rLibraryType type;
    const uint8_t id = root.LibraryType(index, type);
    // An id of 0 ends the list early, even when the count promised more; nothing is added for it,
    // so the lists stay equally long.
    if (id == 0) break;
    types.push_back(std::move(type));
    ids.push_back(id);
  }
  return types;
}

std::string empty_subfolder_caption(const std::string& name) { return "Add \"" + name + "\""; }

// Tries numbers from 1 upwards and returns the first free name without its extension. With the
// caption "Box" and Box00001 and Box00002 taken, the answer is "Box00003"; a gap left by a deleted
// file is used again.
std::string library_proposed_name(const std::string& caption, const std::string& extension,
                                  const std::function<bool(const std::string& file_name)>& taken) {
  for (int32_t n = 1; n <= 99999; ++n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", int(n));
    const std::string name = caption + digits;
    if (!taken(name + extension)) return name;
  }
  // With all 99999 numbers taken the bare caption is the answer, and taken is not asked about it.
  return caption;
}

std::string library_proposed_name(const std::string& folder, const std::string& caption, const std::string& extension) {
  // The slash is added once here, because the test below joins folder and file name by plain
  // concatenation.
  const std::string base = path_add_slash(folder);
  return library_proposed_name(caption, extension,
                               [&](const std::string& file_name) { return library_entry_present(base + file_name); });
}

// ---- TFormDesigner: the library pane ----

void TFormDesigner::SetFolderAnswer(std::function<std::string(const std::string&, const std::string&)> answer) {
  folder_answer() = std::move(answer);
}

void TFormDesigner::SetNameAnswer(std::function<bool(const rLibraryNameOptions&, std::string&)> answer) {
  name_answer() = std::move(answer);
}

void TFormDesigner::SetAddItemsAnswer(
    std::function<bool(const rLibraryAddOptions&, std::vector<std::string>&)> answer) {
  add_items_answer() = std::move(answer);
}

bool TFormDesigner::AskLibraryName(const rLibraryNameOptions& options, std::string& name) {
  // An installed answer fills name itself and its result stands for the dialog's; true means that
  // a name was given.
  if (name_answer()) return name_answer()(options, name);
  return library_name_ask(this, options, name);
}

// Gives the shared listing routines this window's own Message, so that their boxes take the same
// path as its other boxes. The closure holds this, so the result must not outlive the window.
rListedBoxes TFormDesigner::ListedBoxes() {
  return {.box = [this](const rMessageBoxOptions& options) { return Message(options); }, .owner = this};
}

// Screen position measured from the heading's lower left corner: with a heading 24 pixels high, 3
// and 5 give the point 3, 29 inside it, mapped to the screen. Without that heading the mouse
// position serves instead.
QPoint TFormDesigner::BelowHeading(const char* heading, int32_t dx, int32_t dy) const {
  const TQLNHeading* made = Heading(heading);
  if (!made) return QCursor::pos();
  return made->mapToGlobal(QPoint(dx, made->height() + dy));
}

void TFormDesigner::BuildLibraryPane() {
  // The tree, the thumbnails, the headings and the popupLibF menu have to exist before this runs,
  // since they are looked up or used here without a check.
  mLibTree = findChild<QTreeView*>("vtLib");
  mLibTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mLibTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { LibraryContextPopup(at); });
  // Stored under the same sum that RebuildLibraryTree uses to fetch the folder icon; the two have
  // to change together.
  mMenuImages->Add(cnTreeListImage + cnLibraryFolderImage, "..\\edit_folder.png", 0);

  // The thumbnails start the import.
  mLibThumbs->SetOnDoubleClick([this](TThumbControl*) { ImportCurrentLibraryItem(); });
  mLibThumbs->SetOnDrag([this](int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
    bool over = false;
    // Phase 1 is the drop itself; in other phases the call just reports whether the pointer is
    // over the canvas, and accept passes that back to the drag.
    DropLibraryItem(x, y, item, phase == 1, over);
    accept = over ? 1 : 0;
  });

  // The size menu both panes share; it replaces the plain one the window made.
  delete findChild<QMenu*>("popupThSize");
  mThumbSizeMenu = new TThumbSizeMenu(this);
  mThumbSizeMenu->setObjectName("popupThSize");

  mLibFolderMenu = findChild<QMenu*>("popupLibF");
  mLibRecentMenu = mLibFolderMenu->addMenu(qstring_from_text("Change Library Folder"));
  mLibRecentMenu->setObjectName("vlibRecents");
  menu_popup_track(mLibRecentMenu);
  // Refilled whenever it is about to open, so it shows the recent folders as they are then.
  connect(mLibRecentMenu, &QMenu::aboutToShow, this, [this] { FillLibraryFolderMenu(); });
  QAction* open = mLibFolderMenu->addAction(qstring_from_text("Open Library Folder"));
  open->setObjectName("vlibOpen");
  connect(open, &QAction::triggered, this, [this] { OpenLibraryFolderClick(); });
  FillLibraryFolderMenu();

  // Pairs a heading tool's key with the method that its click runs. A key with no tool behind it
  // is skipped by the loop below.
  const std::pair<const char*, void (TFormDesigner::*)()> tools[] = {
      {"headLib/Set Library Folder", &TFormDesigner::LibraryFolderMenuClick},
      {"headLib/Reload Library Folders", &TFormDesigner::ReloadLibraryFolders},
      {"headLibGroup/Set Size of Thumbnails", &TFormDesigner::LibraryThumbSizeMenuClick},
      {"headLib/Add Library Items", &TFormDesigner::AddLibraryItemsClick},
      {"headLibGroup/Delete Item(s)", &TFormDesigner::DeleteLibraryItemsClick},
      {"headLibGroup/Rename Item", &TFormDesigner::RenameLibraryItemClick},
      {"Add to the Library", &TFormDesigner::AddToLibraryClick},
  };
  // The init-capture copies the method pointer into the closure, which lives on after this local
  // table is gone.
  for (const auto& [key, handler] : tools)
    if (rToolItem* tool = HeadingTool(key)) tool->OnClick = [this, handler = handler](TQLNHeading*) { (this->*handler)(); };
  // These two tools work without an open document, so they are switched on here and
  // ClearLibraryTree leaves them alone.
  for (const char* key : {"headLib/Set Library Folder", "headLib/Reload Library Folders"})
    if (rToolItem* tool = HeadingTool(key)) Heading("headLib")->SetToolEnabled(tool, true);
  // Comes last because it needs the thumbnails and tools set up above: it installs an empty model
  // and switches off the tools that need types or items.
  ClearLibraryTree();
}

void TFormDesigner::FillLibraryFolderMenu() {
  mLibRecentMenu->clear();
  QAction* browse = mLibRecentMenu->addAction(qstring_from_text("Browse Folder"));
  browse->setObjectName("vlibBrowse");
  connect(browse, &QAction::triggered, this, [this] { BrowseLibraryFolderClick(); });
  mLibRecentMenu->addSeparator()->setObjectName("vlibRList");
  for (const std::string& folder : mLibraries) {
    QAction* item = mLibRecentMenu->addAction(qstring_from_file_name(folder));
    item->setObjectName("vlibRListItem");
    // The folder is captured by value, since mLibraries can change while the menu entry still
    // exists.
    connect(item, &QAction::triggered, this, [this, folder] { RecentLibraryFolderClick(folder); });
  }
}

// ---- the tree ----

void TFormDesigner::RebuildLibraryTree() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  std::vector<rLibraryType> types;
  std::vector<uint8_t> ids;
  if (root) {
    // Held just while the types are copied out; building the model and listing the folders happen
    // after the lock is released.
    const cToolRootLock hold(root.get());
    types = document_library_types(*root, ids);
  }
  auto* model = new cLibraryTreeModel(std::move(types), this);
  // Icons are indexed by type id, with the folder image in the last place, hence the size of one
  // more than its index. An id beyond that gets no icon but is still added to images, which has to
  // stay in step with the types.
  std::vector<QIcon> icons(size_t(cnLibraryFolderImage + 1));
  std::vector<int32_t> images;
  for (uint8_t id : ids) {
    if (id < icons.size()) icons[id] = menu_icon(mMenuDraw.get(), cnTreeListImage + id);
    images.push_back(id);
  }
  icons[cnLibraryFolderImage] = menu_icon(mMenuDraw.get(), cnTreeListImage + cnLibraryFolderImage);
  model->SetIcons(std::move(icons));
  model->SetImageIndexes(std::move(images), cnLibraryFolderImage);
  // With no document or no library types the model gets no folder, and the tree stays empty.
  if (!ids.empty()) model->SetFolder(GetLibraryFolder());
  mLibListIds = std::move(ids);
  if (rToolItem* tool = HeadingTool("headLib/Add Library Items"))
    Heading("headLib")->SetToolEnabled(tool, !mLibListIds.empty());

  // The view is given the new model before the old one is deleted, so it never shows a destroyed
  // model.
  cLibraryTreeModel* old = mLibModel;
  mLibModel = model;
  mLibTree->setModel(model);
  delete old;
  // setModel gives the view a new selection model, so this connection has to be made again after
  // each change of model.
  connect(mLibTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { LibraryChange(); });
  const QModelIndex first = model->index(0, 0);
  if (first.isValid()) mLibTree->setCurrentIndex(first);
  // Called directly as well, because a tree without rows sets no current index and so sends no
  // signal, yet the old thumbnails must still go.
  LibraryChange();
}

void TFormDesigner::ClearLibraryTree() {
  mLibListIds.clear();
  if (rToolItem* tool = HeadingTool("headLib/Add Library Items")) Heading("headLib")->SetToolEnabled(tool, false);
  cLibraryTreeModel* old = mLibModel;
  mLibModel = new cLibraryTreeModel({}, this);
  mLibTree->setModel(mLibModel);
  delete old;
  // No selection signal is connected for the empty model, so the thumbnails and their tools are
  // brought up to date by this call.
  LibraryChange();
}

void TFormDesigner::ReloadLibraryFolders() {
  RebuildLibraryTree();
  const QModelIndex first = mLibModel->index(0, 0);
  if (!first.isValid()) return;
  mLibTree->scrollTo(first, QAbstractItemView::PositionAtTop);
  // Focus moves only when the tree is on screen, so a reload behind another pane does not take the
  // keyboard away.
  if (mLibTree->isVisible()) mLibTree->setFocus();
}

// Makes the thumbnails follow the tree's current node. Without a node the views are cleared and
// the reload empties the list, while the group heading keeps its last caption.
void TFormDesigner::LibraryChange() {
  const rLibraryNode* node = mLibModel ? mLibModel->Node(mLibTree->currentIndex()) : nullptr;
  mLibThumbs->ClearViews();
  if (node) {
    const rLibraryNode& root = cLibraryTreeModel::RootOf(*node);
    Heading("headLibGroup")->SetCaptionText(root.caption);
    const std::vector<rLibraryType>& kinds = mLibModel->Kinds();
    // node->kind counts from 1 and the vector from 0, so kind 1 reads kinds[0].
    mLibThumbs->AddView(mLibModel->ListingMask(*node), kinds[size_t(node->kind - 1)].header, THUMB_KIND_FILE);
  }
  mLibThumbs->Reload();
  mLibThumbs->Refresh();
  // Delete, rename and size are enabled by what is actually listed, so a node whose folder holds
  // no matching file switches them off.
  const bool items = mLibThumbs->FirstItem() != nullptr;
  for (const char* key : {"headLibGroup/Delete Item(s)", "headLibGroup/Rename Item", "headLibGroup/Set Size of Thumbnails"})
    if (rToolItem* tool = HeadingTool(key)) Heading("headLibGroup")->SetToolEnabled(tool, items);
}

void TFormDesigner::LibraryContextPopup(const QPoint& at) {
  const QModelIndex index = mLibTree->indexAt(at);
  const rLibraryNode* node = mLibModel ? mLibModel->Node(index) : nullptr;
  if (!node) return;
  // The clicked row becomes current first, because ShowEmptySubfolderClick works on the current
  // index and not on the clicked one.
  mLibTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  mPopupAddLib->clear();
  for (int32_t position = 1; position <= node->subfolders.Count(); ++position) {
    const rThumbSubdir& folder = node->subfolders.Item(position);
    if (!folder.empty) continue;
    QAction* item = mPopupAddLib->addAction(qstring_from_file_name(empty_subfolder_caption(folder.name)));
    // Keeps the place in the node's full list, counted from 1, as subfolders that are not empty
    // get no menu entry. With A filled and B and C empty, the menu shows B and C carrying 2 and 3.
    item->setData(position);
  }
  if (mPopupAddLib->actions().isEmpty()) return;
  QAction* chosen = RunMenu(*mPopupAddLib, QCursor::pos());
  if (chosen) ShowEmptySubfolderClick(chosen->data().toInt());
}

void TFormDesigner::ShowEmptySubfolderClick(int32_t position) {
  const QModelIndex index = mLibTree->currentIndex();
  if (!mLibModel || !mLibModel->ShowEmptySubfolder(index, position)) return;
  mLibTree->expand(index);
}

// ---- the folder menu ----

void TFormDesigner::LibraryFolderMenuClick() {
  FillLibraryFolderMenu();
  TQLNHeading* heading = Heading("headLib");
  const int32_t bottom = heading->mapToGlobal(QPoint(0, heading->height())).y();
  // Opens just under the heading and 20 pixels left of the mouse, whatever the mouse's height
  // within the heading.
  mLibFolderMenu->popup(QPoint(QCursor::pos().x() - 20, bottom));
}

// Changes the library folder from a dialog: the setting is written first, then the recent list and
// its menu, and the reload comes last because the new tree takes its folder from GetLibraryFolder.
void TFormDesigner::BrowseLibraryFolderClick() {
  const std::string current = GetLibraryFolder();
  const std::string title = "Select Library Folder Path ...";
  std::string chosen;
  if (folder_answer()) {
    chosen = folder_answer()(title, current);
  } else {
    browse_for_folder(title, current, true, chosen);
  }
  chosen = trim_right(chosen);
  // The same folder, however it is written, changes nothing.
  if (chosen.empty() || same_folder(path_add_slash(chosen), current)) return;
  // The path is stored with a closing slash, while the recent list below receives the folder as it
  // was chosen.
  if (gAppCommons) gAppCommons->path_vlib = path_add_slash(chosen);
  recent_folder_add(mLibraries, chosen, cnDesignerLibraryRecent);
  FillLibraryFolderMenu();
  ReloadLibraryFolders();
}

// Leaves mLibraries alone, so picking a recent folder does not reorder the menu.
void TFormDesigner::RecentLibraryFolderClick(const std::string& folder) {
  if (gAppCommons) gAppCommons->path_vlib = path_add_slash(folder);
  ReloadLibraryFolders();
}

void TFormDesigner::OpenLibraryFolderClick() {
  std::string folder = path_remove_backslash(GetLibraryFolder());
  // An empty path would name nothing to open, so the current directory stands in for it.
  if (folder.empty()) folder = ".";
  link_open(folder, folder);  // a failure is ignored
}

// ---- the thumbnail sizes ----

void TFormDesigner::LibraryThumbSizeMenuClick() {
  rAppCommons& commons = Settings();
  // Both panes share one menu, so it is bound to the right settings before each opening. The flag
  // in the callback, true for the library, leads the choice back to the pane that opened it.
  mThumbSizeMenu->Bind(commons.thkn_vlib, commons.thsz_vlib,
                       [this](uint8_t size_class, std::optional<int32_t> size) { ThumbSizeChosen(true, size_class, size); });
  TQLNHeading* heading = Heading("headLibGroup");
  mThumbSizeMenu->PopupCentred(QCursor::pos().x(), heading->mapToGlobal(QPoint(0, heading->height())).y());
}

void TFormDesigner::BrowseThumbSizeMenuClick() {
  rAppCommons& commons = Settings();
  mThumbSizeMenu->Bind(commons.thkn_brow, commons.thsz_brow, [this](uint8_t size_class, std::optional<int32_t> size) {
    ThumbSizeChosen(false, size_class, size);
  });
  TQLNHeading* heading = Heading("headBrowse");
  mThumbSizeMenu->PopupCentred(QCursor::pos().x(), heading->mapToGlobal(QPoint(0, heading->height())).y());
}

void TFormDesigner::ThumbSizeChosen(bool library, uint8_t size_class, std::optional<int32_t> size) {
  rAppCommons& commons = Settings();
  uint8_t& kind = library ? commons.thkn_vlib : commons.thkn_brow;
  int32_t& custom = library ? commons.thsz_vlib : commons.thsz_brow;
  // A size class above THUMB_SIZE_CUSTOM is cut down to it, so the setting holds no class beyond
  // the custom one.
  kind = std::min<uint8_t>(size_class, THUMB_SIZE_CUSTOM);
  // A choice without a size leaves the stored custom size as it was, ready for the next time the
  // custom class is used.
  if (size) custom = *size;
  if (library) {
    ApplyLibraryThumbSize();
  } else {
    ApplyBrowseThumbSize();
  }
}

void TFormDesigner::ApplyLibraryThumbSize() {
  const rAppCommons& commons = Settings();
  if (mLibThumbs) thumb_size_apply(*mLibThumbs, commons.thkn_vlib, commons.thsz_vlib);
}

void TFormDesigner::ApplyBrowseThumbSize() {
  const rAppCommons& commons = Settings();
  if (mFileThumbs) thumb_size_apply(*mFileThumbs, commons.thkn_brow, commons.thsz_brow);
}

// ---- the item commands ----

void TFormDesigner::AddLibraryItemsClick() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root) return;
  std::vector<rLibraryType> types;
  {
    const cToolRootLock hold(root.get());
    std::vector<uint8_t> ids;
    // Read afresh from the document rather than taken from the tree's model, so the dialog offers
    // the types it has now.
    types = document_library_types(*root, ids);
  }
  if (types.empty()) return;
  const std::string folder = path_add_slash(GetLibraryFolder());
  const rLibraryNode* node = mLibModel ? mLibModel->Node(mLibTree->currentIndex()) : nullptr;
  // With the folder "/lib/" and a node at "Boxes" this is "/lib/Boxes/". A node without a relative
  // path gives an empty text, and into_sub then starts at 0.
  const std::string sub = node && !node->rel_path.empty() ? folder + node->rel_path + "/" : std::string();
  uint8_t into_sub = sub.empty() ? 0 : 1;
  // The options carry the address of into_sub, so the dialog can change the target; it is read
  // again when the copy job is made.
  const rLibraryAddOptions options{.root = folder, .sub_folder = sub, .types = types, .add_to_sub = &into_sub};
  std::vector<std::string> files;
  bool chosen = false;
  if (add_items_answer()) {
    chosen = add_items_answer()(options, files);
  } else {
    cShellBusy busy;
    TFormVLibAdd form(this, options, &files);
    chosen = form.exec() == QDialog::Accepted;
  }
  if (!chosen || files.empty()) return;
  cCharStringsList sources;
  for (const std::string& file : files) sources.Add(file);
  auto job = make_worker<cTLibCopy>(into_sub && !sub.empty() ? sub : folder, &sources);
  run_listed_job(ListedBoxes(), *job, "Adding Library Items ...", "Copy Failure");
  // The name is copied before LibraryChange clears the views, as the current item cannot be relied
  // on after that.
  const std::string current = mLibThumbs->Current() ? mLibThumbs->Current()->file_name : std::string();
  LibraryChange();
  if (!current.empty()) mLibThumbs->SelectByName(current);
  mLibThumbs->setFocus();
}

void TFormDesigner::RenameLibraryItemClick() {
  rThumbItem* current = mLibThumbs->Current();
  if (!current) return;
  // Adapts the listing's way of asking for a name to this window's AskLibraryName, which keeps an
  // installed answer working for renames too.
  const tBrowseNameAsker ask = [this](const std::string& folder, std::string& name, const std::string& extension,
                                      int32_t x, int32_t y) {
    return AskLibraryName(
        {.left = x, .top = y, .heading = "Rename Item", .root = folder, .extension = extension, .rename = true}, name);
  };
  const std::optional<std::string> now =
      rename_listed_file(ListedBoxes(), ask, file_rename_within_folder, current->file_name, current->caption,
                         BelowHeading("headLibGroup", 3, 5));
  // No value means that nothing was renamed, so the list and its selection stay untouched.
  // Otherwise the new name is selected after the refill.
  if (!now) return;
  LibraryChange();
  mLibThumbs->SelectByName(*now);
  mLibThumbs->Refresh();
  mLibThumbs->setFocus();
}

void TFormDesigner::DeleteLibraryItemsClick() {
  const std::optional<std::string> keep =
      remove_listed_items(ListedBoxes(), *mLibThumbs,
                          {library_delete_title, library_delete_text, 350, BelowHeading("headLibGroup", 3, 5),
                           "Removing Library Items ..."});
  // Three outcomes: no value leaves the list as it is, an empty name refills it without selecting
  // anything, and a name is selected again after the refill.
  if (!keep) return;
  LibraryChange();
  if (!keep->empty()) mLibThumbs->SelectByName(*keep);
  mLibThumbs->Refresh();
  mLibThumbs->setFocus();
}
