/*
 * Builds the pane that pairs a folder tree with thumbnails of the tool files in the chosen folder,
 * and hands a picked file to the document commands. The setting path_brow is the state its parts
 * share: the tree, the folder box and the reloads read or write it, and ReloadBrowseView turns a
 * folder and the current filter into one thumbnail view per kind. The constructor only creates and
 * wires the widgets; Start must follow to fill them. While mUpdating is set, the tree and folder
 * box callbacks do nothing. The free functions at the end switch between two dock panes and need
 * no panel.
 */
#include "designer/window/com_designer_browse.h"

#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "capture/settings/com_installs.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_browse_filters.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/window/com_designer_documents.h"
#include "elements/files/com_tool_kinds.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"
#include "library/model/com_library_rules.h"
#include "library/panels/com_folder_tree.h"
#include "library/panels/com_listed_items.h"
#include "library/panels/form_add_vlib.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
#include "tools/browser/com_thumb_scene.h"

namespace {

// The heading's tools the listing enables while it has files.
constexpr const char* cnItemTools[] = {"Remove File(s)", "Rename File", "Set Size of Thumbnails", "Open Current File"};

// The kind rows a filter lists, in the kind table's order.
std::vector<const rToolKind*> filter_kinds(int32_t curr_filt) {
  const rFileFilter& filter = browse_filter(curr_filt);
  std::vector<const rToolKind*> kinds;
  // A filter whose kind is 0 takes every row; any other needs both kind and subtype to match. The
  // pointers refer to the table's own rows, not to copies.
  for (const rToolKind& row : cnToolKinds)
    if (filter.kind == 0 || (uint8_t(filter.kind) == row.kind && filter.subtype == row.subtype)) kinds.push_back(&row);
  return kinds;
}

}  // namespace

std::string browse_heading_caption(int32_t curr_filt) {
  return "Files View - " + std::string(browse_filter(curr_filt).caption);
}

std::vector<std::string> browse_view_masks(const std::string& folder, int32_t curr_filt) {
  std::string base = folder_shown(folder);
  // Exactly one slash must stand before the star: "D:/Tools" becomes "D:/Tools/", "D:/Tools/"
  // stays as it is, and an empty base becomes "/".
  if (base.empty() || base.back() != '/') base += '/';
  std::vector<std::string> masks;
  // The masks follow the order of filter_kinds, because ReloadBrowseView pairs the two lists by
  // index.
  for (const rToolKind* kind : filter_kinds(curr_filt)) masks.push_back(base + "*" + std::string(kind->extension));
  return masks;
}

TDesignerBrowsePanel::TDesignerBrowsePanel(iDocumentWindow& window, QSplitter* split) : mWindow(window) {
  setObjectName("PanelBrowseBody");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);

  // The designer's own pictures of reloading, adding and removing.
  mRow = new TFolderRow(this, "itemRelo", "Reload Folders",
                        {.refresh = "..\\edit_reload.png", .plus = "..\\edit_add.png", .minus = "..\\edit_del.png"});
  mReload = mRow->Refresh();
  mPath = mRow->Box();
  mPlus = mRow->Plus();
  mMinus = mRow->Minus();
  column->addWidget(mRow);

  // Created without a parent; the splitter adopts it in addWidget below, as it does the files
  // widget.
  mTree = new TFolderTree(nullptr);
  mTree->OnChanged = [this](const std::string& folder) { TreeChanged(folder); };
  mHeading = new TQLNHeading();
  mHeading->setObjectName("headBrowse");
  mHeading->setFixedHeight(26);
  mHeading->SetFullHeight(true);
  mHeading->SetFontSize(8);
  mHeading->SetCaptionText("Files View");
  // The scene belongs to this panel through the unique_ptr while the control is a Qt child, so the
  // two have separate lifetimes and the destructor has to order them.
  mScene = std::make_unique<TThumbScene>();
  mFiles = new TThumbControl(nullptr, mScene.get());
  mFiles->setObjectName("viewFiles");
  mFiles->SetEmptyText("No Files Found ...");
  mFiles->setMinimumHeight(60);
  mFiles->SetOnDoubleClick([this](TThumbControl*) { OpenBrowsedFile(); });
  mFiles->SetOnDrag([this](int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
    DropBrowseItem(x, y, item, phase, accept);
  });
  auto* files = new QWidget();
  auto* files_column = new QVBoxLayout(files);
  files_column->setContentsMargins(0, 0, 0, 0);
  files_column->setSpacing(1);
  files_column->addWidget(mHeading);
  files_column->addWidget(mFiles, 1);
  // The splitter comes from the window but becomes a child of this panel here, so it is destroyed
  // with the panel.
  split->setParent(this);
  split->addWidget(mTree);
  split->addWidget(files);
  // Extra height goes to the tree (stretch 1), while the files below (stretch 0) keep theirs when
  // the pane is resized.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  column->addWidget(split, 1);

  connect(mReload, &QToolButton::clicked, this, [this] { RefreshTree(); });
  connect(mPlus, &QToolButton::clicked, this, [this] { AddBookmark(true); });
  connect(mMinus, &QToolButton::clicked, this, [this] { RemoveBookmark(); });
  mRow->OnExit = [this] { PathBoxExit(); };
  mRow->OnEnter = [this] { mFiles->setFocus(); };
  // The default way to ask for a new name, which SetNameAsker can replace. The name goes in and
  // comes back through the same reference, and x and y place the box on the screen.
  mAskName = [this](const std::string& folder, std::string& name, const std::string& extension, int32_t x, int32_t y) {
    return library_name_ask(
        mWindow.DialogOwner(),
        {.left = x, .top = y, .heading = "Rename File", .root = folder, .extension = extension, .rename = true}, name);
  };
}

// A pending drop calls back into this panel, so it is cancelled first. The control is deleted by
// hand because QWidget deletes its children only after the members, mScene among them, have been
// destroyed.
TDesignerBrowsePanel::~TDesignerBrowsePanel() {
  if (mDropTimer) mDropTimer->Cancel();
  // The control goes before its scene.
  delete mFiles;
  mFiles = nullptr;
  mScene.reset();
}

void TDesignerBrowsePanel::Start() {
  rAppCommons& commons = mWindow.Settings();
  // Holds back TreeChanged and PathBoxExit while the box and tree are being filled; the folder is
  // listed once, at the end.
  mUpdating = true;
  FillBookmarkBox();
  // The data folder's tools otherwise (looked at, not made).
  std::string& path_brow = commons.path_brow;
  // path_brow is a reference into the settings, so the fallback and the form given by folder_shown
  // are stored there and not just used here. A path of blanks counts as unset.
  if (trim_right(path_brow).empty() || !dir_exists(trim_right(path_brow))) path_brow = data_folder() + "Tools/";
  path_brow = folder_shown(path_brow);
  mTree->SetPath(path_brow);
  mPath->setEditText(folder_qpath(path_brow));
  // AddBookmark reads the folder from the box, so the edit text has to be set before it. False
  // leaves the focus where it is.
  AddBookmark(false);
  mUpdating = false;
  ReloadBrowseView(path_brow);
}

// ---- the listing ----

void TDesignerBrowsePanel::ReloadBrowseView(const std::string& folder) {
  const int32_t filter = mWindow.Settings().curr_filt;
  mFiles->ClearViews();
  mHeading->SetCaptionText(browse_heading_caption(filter));
  const std::vector<const rToolKind*> kinds = filter_kinds(filter);
  const std::vector<std::string> masks = browse_view_masks(folder, filter);
  // Both lists come from the same filter in the same order, so index i names the same kind in
  // each. With a filter for a single kind this adds one view.
  for (size_t i = 0; i < kinds.size(); ++i) mFiles->AddView(masks[i], tool_kind_header(*kinds[i]), THUMB_KIND_FILE);
  mFiles->Reload();
  // Asked after Reload, since the first item tells whether the new listing holds any file.
  EnableItemTools(mFiles->FirstItem() != nullptr);
}

void TDesignerBrowsePanel::ReloadBrowseFolder() {
  rAppCommons& commons = mWindow.Settings();
  const std::string tree = mTree->Path();
  // A tree without a path leaves the stored folder as it is, and that one is listed instead.
  if (!tree.empty()) commons.path_brow = tree;
  mPath->setEditText(folder_qpath(commons.path_brow));
  rThumbItem* current = mFiles->Current();
  // The name is copied because the item belongs to the listing that ReloadBrowseView clears next.
  const std::string keep = current ? current->file_name : std::string();
  ReloadBrowseView(folder_path_text(mPath->currentText()));
  if (!keep.empty()) mFiles->SelectByName(keep);
  mFiles->Refresh();
  if (isVisible()) mFiles->setFocus();
}

// Tools are found by their hint text, so the strings in cnItemTools must equal the hints given to
// the heading; a reworded hint would drop its tool from this switch. Tools with other hints keep
// their state.
void TDesignerBrowsePanel::EnableItemTools(bool on) {
  // A tool whose command is not there yet stays disabled.
  for (const auto& tool : mHeading->HeadingScene().Tools())
    for (const char* hint : cnItemTools)
      if (tool->hint == hint) mHeading->SetToolEnabled(tool.get(), on && tool->OnClick != nullptr);
}

// ---- folders ----

void TDesignerBrowsePanel::TreeChanged(const std::string& folder) {
  if (mUpdating) return;
  // Stored before listing, because the item commands list path_brow again through ListAgain.
  mWindow.Settings().path_brow = folder;
  mPath->setEditText(folder_qpath(folder));
  mPath->setToolTip(folder_qpath(folder));
  ReloadBrowseView(folder);
}

void TDesignerBrowsePanel::RefreshTree() { mTree->Refresh(); }

void TDesignerBrowsePanel::PathBoxExit() {
  if (!mUpdating) folder_box_exit(*mRow, *mTree, mWindow.Settings().path_brow);
}

// The settings' list can still be null here, as StoreBookmarks creates it only on the first write.
void TDesignerBrowsePanel::FillBookmarkBox() { mRow->FillBookmarks(bookmarks_read(mWindow.Settings().BrowseBookmarks.get())); }

void TDesignerBrowsePanel::StoreBookmarks(const std::vector<std::string>& marks) {
  rAppCommons& commons = mWindow.Settings();
  if (!commons.BrowseBookmarks) commons.BrowseBookmarks = std::make_unique<cCharStringsList>();
  bookmarks_write(*commons.BrowseBookmarks, marks);
  FillBookmarkBox();
}

void TDesignerBrowsePanel::AddBookmark(bool by_click) {
  rAppCommons& commons = mWindow.Settings();
  std::vector<std::string> marks = bookmarks_read(commons.BrowseBookmarks.get());
  // Settings and box are rewritten only when bookmark_add reports a change to the list. Start
  // comes through here too, so the folder it opens gets bookmarked.
  if (bookmark_add(marks, folder_shown(folder_path_text(mPath->currentText())))) {
    StoreBookmarks(marks);
  }
  if (by_click) mPath->setFocus();
}

void TDesignerBrowsePanel::RemoveBookmark() {
  rAppCommons& commons = mWindow.Settings();
  std::vector<std::string> marks = bookmarks_read(commons.BrowseBookmarks.get());
  std::string next;
  // The last one gone, the tree goes to the tool documents' folder.
  const std::string fallback = commons.path_docs.empty() ? data_folder() + "Tools/" : commons.path_docs;
  // On false nothing is stored and the tree stays; otherwise next holds the folder to show.
  if (!bookmark_remove(marks, folder_path_text(mPath->currentText()), fallback, next)) return;
  StoreBookmarks(marks);
  // mUpdating is not set here, so a change the tree reports runs through TreeChanged, which
  // updates path_brow, the box and the listing.
  mTree->SetPath(next);
  mFiles->setFocus();
}

// ---- the heading's item commands ----

QPoint TDesignerBrowsePanel::BelowHeading() const { return mHeading->mapToGlobal(QPoint(3, mHeading->height() + 5)); }

// Unlike ReloadBrowseFolder this lists path_brow without asking the tree, and takes the focus even
// if the panel is hidden. An empty name selects nothing.
void TDesignerBrowsePanel::ListAgain(const std::string& current) {
  ReloadBrowseView(mWindow.Settings().path_brow);
  if (!current.empty()) mFiles->SelectByName(current);
  mFiles->Refresh();
  mFiles->setFocus();
}

// The box callback captures this panel, so the result must not outlive it.
rListedBoxes TDesignerBrowsePanel::Boxes() {
  return {.box = [this](const rMessageBoxOptions& options) { return mWindow.Message(options); },
          .owner = mWindow.DialogOwner()};
}

void TDesignerBrowsePanel::RemoveFiles() {
  const std::optional<std::string> keep = remove_listed_items(
      Boxes(), *mFiles, {remove_files_title, remove_files_text, 370, BelowHeading(), "Removing Files ..."});
  // No value leaves the listing alone, while an empty string still lists the folder again, just
  // without selecting a file.
  if (keep) ListAgain(*keep);
}

void TDesignerBrowsePanel::RenameFile() {
  rThumbItem* current = mFiles->Current();
  if (!current) return;
  // The asker supplies the new name and file_rename_within_folder is passed in to do the renaming.
  // A returned value is the file to select after listing again.
  const std::optional<std::string> now = rename_listed_file(Boxes(), mAskName, file_rename_within_folder,
                                                            current->file_name, current->caption, BelowHeading());
  if (now) ListAgain(*now);
}

// ---- opening ----

void TDesignerBrowsePanel::OpenFile(const std::string& file) {
  if (file.empty()) return;
  // ReopenDocument leaves the Reopen list alone, so the file is added here, and only after a
  // successful load; a stopped or failed one keeps the list's order.
  if (ReopenDocument(mWindow, file, DOCUMENT_ASK)) mWindow.ReopenAdd(file);
}

void TDesignerBrowsePanel::OpenBrowsedFile() {
  rThumbItem* current = mFiles->Current();
  if (current) OpenFile(current->file_name);
}

void TDesignerBrowsePanel::DropBrowseItem(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
  // Until SetCanvasRect has been called, a null rectangle is tested.
  const bool inside = canvas_drop_inside(mCanvasRect ? mCanvasRect() : QRect(), x, y);
  accept = inside ? 1 : 0;
  // accept is already answered for every phase; only phase 1, inside the canvas and with an item,
  // goes on to open a file.
  if (phase != 1 || !inside || !item) return;
  // The name is copied, so the delayed opening does not depend on the item still being listed.
  mDroppedFile = item->file_name;
  // A newer drop replaces a waiting one: with drops at 0 and 60 ms, only the second file opens, at
  // about 160 ms.
  if (mDropTimer) mDropTimer->Cancel();
  // The delay lets the drag handler return before OpenFile can put up its question or progress
  // box. DropPending and the destructor test this pointer.
  mDropTimer = TDelayed::Create(100, [this](cBase*) { OpenDroppedFile(); }, &mDropTimer);
}

void TDesignerBrowsePanel::OpenDroppedFile() { OpenFile(mDroppedFile); }

// ---- the panel switch ----

bool panel_shown(const QDockWidget* pane) {
  // A null pane, or one without a content widget, counts as not shown, so callers need not check.
  return pane && pane->isVisible() && pane->widget() && !pane->widget()->isHidden();
}

ePanelSwitch panel_switch_state(const QDockWidget* browse, const QDockWidget* editor) {
  const bool b = panel_shown(browse), e = panel_shown(editor);
  if (b && !e) return SWITCH_BROWSE;
  if (e && !b) return SWITCH_EDITOR;
  return SWITCH_NEITHER;
}

void panel_switch_show(QMainWindow& window, QDockWidget* show, QDockWidget* other) {
  // -1 means there is no width to carry over, and the function then ends before resizing. The
  // other pane's width has to be read before that pane is hidden below: if it is 320 wide, the
  // shown pane is asked to be 320 too.
  int32_t width = -1;
  if (show->isHidden()) {
    // Taking the place of the other pane in the same dock: its width too.
    if (panel_shown(other) && !other->isFloating() && !show->isFloating() &&
        window.dockWidgetArea(other) == window.dockWidgetArea(show))
      width = other->width();
    show->show();
  }
  // Panes sharing a dock as tabs take turns by the chosen tab; any other gives way.
  if (window.tabifiedDockWidgets(show).contains(other)) {
    // The other pane stays open behind its tab; hiding it would take the tab away.
    show->raise();
  } else {
    other->hide();
  }
  if (width <= 0) return;
  window.resizeDocks({show}, {width}, Qt::Horizontal);
  // The dock lays itself out again once the other pane has gone: the width is given again
  // then.
  QTimer::singleShot(0, show, [&window, show, width] {
    // Having show as the timer's context drops the call if that pane is destroyed first. The
    // window is captured by reference and must still exist. A pane already at the width is left
    // alone.
    if (show->width() != width) window.resizeDocks({show}, {width}, Qt::Horizontal);
  });
}
