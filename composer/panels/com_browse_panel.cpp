/*
 * Fills a dock panel with a folder tree, a path box and the thumbnails of one folder's composition
 * files, and runs the commands on them. The setting path_proj ties the parts together: a change in
 * the tree writes it, then sets the box text and lists the folder, and deleting or renaming lists
 * from it again. The constructor builds and wires the widgets but lists nothing, so Start has to
 * follow it. While Start runs, mUpdating keeps the tree's and the box's reports from acting on a
 * folder that is not settled yet.
 */
#include "composer/panels/com_browse_panel.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "elements/files/com_document_signatures.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"
#include "library/panels/form_add_vlib.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_remove.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

// Both ways of opening a file, the command and the drop, hand this text to the unsaved-changes
// question.
constexpr const char* cnOpenAction = "Open another Composition";


std::vector<std::string> browse_bookmarks() {
  return bookmarks_read(gCaptureCommons ? gCaptureCommons->BrowseBookmarks.get() : nullptr);
}

// Dereferences gCaptureCommons without a test, so AddBookmark and RemoveBookmark return early when
// there are no settings.
void browse_bookmarks_store(const std::vector<std::string>& marks) { bookmarks_write(*gCaptureCommons->BrowseBookmarks, marks); }

// Returns a copy, so a listing keeps its folder text even if path_proj is rewritten meanwhile.
std::string browse_path_proj() { return gCaptureCommons ? gCaptureCommons->path_proj : std::string(); }

}  // namespace

// Stacks the widgets from top to bottom; the tree's stretch of 2 and the thumbnails' 3 share the
// spare height 2 to 3. The last lines set default functions for the canvas rectangle, the name
// question and the rename, which the setters can replace.
TBrowsePanel::TBrowsePanel(QWidget* parent, iComposeWindow& window, TThumbSizeMenu* size_menu)
    : QWidget(parent), mWindow(window), mSizeMenu(size_menu) {
  setObjectName("PanelBrowseBody");
  setMinimumWidth(150);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  mRow = new TFolderRow(this, "SpTBXItem17", "Refresh");
  mRefresh = mRow->Refresh();
  mPath = mRow->Box();
  mPlus = mRow->Plus();
  mMinus = mRow->Minus();
  column->addWidget(mRow);

  BuildTree();
  column->addWidget(mTree, 2);

  mHeading = new TQLNHeading(this);
  mHeading->setObjectName("headBrowse");
  mHeading->setFixedHeight(26);
  mHeading->SetFullHeight(true);
  mHeading->SetFontSize(8);
  mHeading->SetCaptionText("Files View");
  struct rToolRow {
    const char* image;
    const char* hint;
    void (TBrowsePanel::*handler)();
  };
  // The rows must keep the order of eBrowseTool: the loop index becomes the index in mTools, and
  // EnableItemTools picks its buttons by the enum's values.
  const rToolRow tools[BROWSE_TOOL_COUNT] = {
      {"..\\edit_del.png", "Remove File(s)", &TBrowsePanel::RemoveFiles},
      {"..\\edit_rename.png", "Rename File", &TBrowsePanel::RenameFile},
      {"..\\edit_size.png", "Set Size of Thumbnails", &TBrowsePanel::ShowBrowseThumbSizeMenu},
      {"..\\edit_reload.png", "Reload Current Folder", &TBrowsePanel::ReloadBrowseFolder},
      {"..\\edit_open.png", "Open Current File", &TBrowsePanel::OpenCurrentFile},
  };
  for (int32_t i = 0; i < BROWSE_TOOL_COUNT; ++i) {
    // Copied out of the row because the lambda outlives the local table.
    const auto handler = tools[i].handler;
    mTools[i] = mHeading->AddTool(tools[i].image, tools[i].hint, [this, handler](TQLNHeading*) { (this->*handler)(); });
  }
  column->addWidget(mHeading);
  mTip = new QLabel(QString::fromLatin1("   Tip: Drag & Drop Thumbnails to Open saved screenshots"), this);
  mTip->setObjectName("browseTip");
  mTip->setTextFormat(Qt::PlainText);
  mTip->setWordWrap(true);
  column->addWidget(mTip);
  // Made before the control, which receives a raw pointer to it; the destructor takes them down in
  // the opposite order.
  mScene = std::make_unique<TThumbScene>();
  mFiles = new TThumbControl(this, mScene.get());
  mFiles->setObjectName("viewFiles");
  mFiles->SetEmptyText("No Files Found ...");
  mFiles->setMinimumHeight(80);
  mFiles->SetOnDoubleClick([this](TThumbControl*) { OpenCurrentFile(); });
  mFiles->SetOnDrag([this](int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
    FileItemDragDrop(x, y, item, phase, accept);
  });
  column->addWidget(mFiles, 3);
  EnableItemTools(false);

  // A menu made here has the panel as its parent and goes with it; one passed in is not deleted by
  // the panel.
  if (!mSizeMenu) mSizeMenu = new TThumbSizeMenu(this);

  connect(mRefresh, &QToolButton::clicked, this, [this] { RefreshTree(); });
  connect(mPlus, &QToolButton::clicked, this, [this] { AddBookmark(true); });
  connect(mMinus, &QToolButton::clicked, this, [this] { RemoveBookmark(); });
  mRow->OnExit = [this] { PathBoxExit(); };
  mRow->OnEnter = [this] { mFiles->setFocus(); };

  // Worked out again at each call, so a canvas that has moved or been resized since is measured
  // where it is now. Without a canvas the rectangle is empty.
  mCanvasRect = [this] {
    TCaptureControl* canvas = mWindow.Canvas();
    if (!canvas) return QRect();
    return QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
  };
  mAskName = [this](const std::string& folder, std::string& name, const std::string& extension, int32_t x, int32_t y) {
    return library_name_ask(mWindow.Form() ? mWindow.Form() : this,
                            {.left = x, .top = y, .heading = "Rename File", .root = folder, .extension = extension,
                             .rename = true},
                            name);
  };
  mRename = file_rename_within_folder;
}

// A waiting drop is cancelled first because its callback uses this panel. The control is deleted
// by hand: left to the QWidget destructor it would go after the members, when mScene has already
// been freed.
TBrowsePanel::~TBrowsePanel() {
  if (mDropTimer) mDropTimer->Cancel();
  // The control goes before its scene.
  delete mFiles;
  mFiles = nullptr;
  mScene.reset();
}

// The folder the tree reports is ignored; TreeChanged asks the tree for its path itself.
void TBrowsePanel::BuildTree() {
  mTree = new TFolderTree(this);
  mTree->OnChanged = [this](const std::string&) { TreeChanged(); };
}

// Holds mUpdating while it moves the tree, so a change reported meanwhile neither writes path_proj
// nor lists; the single listing comes at the end.
void TBrowsePanel::Start() {
  mUpdating = true;
  FillBookmarkBox();
  if (gCaptureCommons) {
    mFiles->SetThumbSize(thumb_class_size(gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow));
    // A reference, so the corrections below change the setting itself.
    std::string& path_proj = gCaptureCommons->path_proj;
    // Tested without trailing blanks, so a path of blanks counts as unset.
    if (trim_right(path_proj).empty() || !dir_exists(trim_right(path_proj))) path_proj = compositions_folder();
    path_proj = folder_shown(path_proj);
    if (!same_folder(path_proj, TreePath())) {
      SetTreePath(path_proj);
      mPath->setEditText(folder_qpath(path_proj));
      // Bookmarks the text in the path box, which is why the box is set first.
      AddBookmark(false);
    }
  }
  mUpdating = false;
  ListCompositions(browse_path_proj());
}

// ---- the listing ----

void TBrowsePanel::ListCompositions(const std::string& folder) {
  // The former view goes first, so the list does not mix two folders.
  mFiles->ClearViews();
  std::string mask = folder_shown(folder);
  if (mask.empty() || mask.back() != '/') mask += '/';
  mask += "*" + std::string(cnCompositionExtension);
  mFiles->AddView(mask, cnCompositionSignature, THUMB_KIND_FILE);
  mFiles->Reload();
  // Asked after Reload, since the buttons depend on the new items.
  EnableItemTools(mFiles->FirstItem() != nullptr);
}

// Leaves the tree and path_proj alone, so ReloadBrowseFolder can bring the list back.
void TBrowsePanel::ClearBrowseList() {
  mFiles->ClearViews();
  mFiles->Reload();
  mFiles->Refresh();
  EnableItemTools(false);
}

// Takes the tree's folder as the right one. The box text must be set before ListShownFolder, which
// reads its folder from the box, and the current file's name must be taken before the listing
// replaces the items.
void TBrowsePanel::ReloadBrowseFolder() {
  if (gCaptureCommons) gCaptureCommons->path_proj = TreePath();
  mPath->setEditText(folder_qpath(browse_path_proj()));
  const std::string keep = CurrentFile();
  ListShownFolder(keep);
  // Qt remembers setFocus on a hidden widget and applies it once the widget is shown, so a hidden
  // panel is left out.
  if (isVisible()) mFiles->setFocus();
}

void TBrowsePanel::ListShownFolder(const std::string& keep) {
  ListCompositions(folder_path_text(mPath->currentText()));
  if (!keep.empty()) mFiles->SelectByName(keep);
  mFiles->Refresh();
}

// Gives the name as a copy, which outlives the item; empty when nothing is current.
std::string TBrowsePanel::CurrentFile() const {
  rThumbItem* current = mFiles->Current();
  return current ? current->file_name : std::string();
}

// The reload button is left out and stays usable in an empty folder.
void TBrowsePanel::EnableItemTools(bool on) {
  for (eBrowseTool tool : {BROWSE_TOOL_REMOVE, BROWSE_TOOL_RENAME, BROWSE_TOOL_SIZE, BROWSE_TOOL_OPEN})
    if (mTools[tool]) mHeading->SetToolEnabled(mTools[tool], on);
}

bool TBrowsePanel::ToolEnabled(eBrowseTool tool) const { return mTools[tool] && mTools[tool]->enabled; }

// ---- folders ----

std::string TBrowsePanel::TreePath() const { return mTree->Path(); }

void TBrowsePanel::SetTreePath(const std::string& folder) { mTree->SetPath(folder); }

// The common end of every folder change outside Start, whether clicked in the tree or made through
// SetTreePath. An empty path, with no folder current, leaves the last setting and listing in
// place.
void TBrowsePanel::TreeChanged() {
  if (mUpdating) return;
  const std::string path = TreePath();
  if (path.empty()) return;
  if (gCaptureCommons) gCaptureCommons->path_proj = path;
  mPath->setEditText(folder_qpath(path));
  mPath->setToolTip(folder_qpath(path));
  ListCompositions(path);
}

void TBrowsePanel::RefreshTree() { mTree->Refresh(); }

void TBrowsePanel::PathBoxExit() {
  if (!mUpdating) folder_box_exit(*mRow, *mTree, browse_path_proj());
}

void TBrowsePanel::FillBookmarkBox() { mRow->FillBookmarks(browse_bookmarks()); }

// Adds the folder named in the path box, and stores and refills when bookmark_add reports a
// change. by_click decides the focus alone, so the call from Start does not pull it into the box.
void TBrowsePanel::AddBookmark(bool by_click) {
  if (!gCaptureCommons) return;
  std::vector<std::string> marks = browse_bookmarks();
  if (bookmark_add(marks, folder_path_text(mPath->currentText()))) {
    browse_bookmarks_store(marks);
    FillBookmarkBox();
  }
  if (by_click) mPath->setFocus();
}

// bookmark_remove also picks the folder to go to next. The list is stored and the box refilled
// before the tree moves, because the move runs TreeChanged, which sets the box text and lists that
// folder.
void TBrowsePanel::RemoveBookmark() {
  if (!gCaptureCommons) return;
  std::vector<std::string> marks = browse_bookmarks();
  std::string next;
  if (!bookmark_remove(marks, folder_path_text(mPath->currentText()), browse_path_proj(), next)) return;
  browse_bookmarks_store(marks);
  FillBookmarkBox();
  SetTreePath(next);
  mFiles->setFocus();
}

void TBrowsePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Leaves 75 pixels to the rest of the row: a panel 300 wide gives a box of 225, and below 135
  // the box stays at 60.
  mPath->setFixedWidth(std::max(60, width() - 75));
}

// ---- the heading's commands ----

QPoint TBrowsePanel::BelowHeading() const { return mHeading->mapToGlobal(QPoint(3, mHeading->height() + 5)); }

// A true result from confirm_save_changes ends the command. The file name is read after the
// question, so it is the item current at that moment.
void TBrowsePanel::OpenCurrentFile() {
  if (confirm_save_changes(&mWindow, cnOpenAction)) return;
  const std::string file = CurrentFile();
  if (file.empty()) return;
  mWindow.ShowCompositionTab(false);
  OpenCompositionFile(mWindow, file);
}

void TBrowsePanel::RemoveFiles() {
  // No value means the listing is left as it is; an empty string means list again with nothing to
  // select; otherwise it names the file to select.
  const std::optional<std::string> kept =
      remove_listed_items(compose_boxes(mWindow), *mFiles,
                          {remove_files_title, remove_files_text, 370, BelowHeading(), "Removing Files ..."});
  if (!kept) return;
  const std::string& keep = *kept;
  ListCompositions(browse_path_proj());
  if (!keep.empty()) mFiles->SelectByName(keep);
  mFiles->Refresh();
  mFiles->setFocus();
}

// The box function holds a reference to the window, so the result must not outlive it.
rListedBoxes compose_boxes(iComposeWindow& window) {
  return {.box = [&window](const rMessageBoxOptions& options) { return window.MessageBox(options); },
          .owner = window.Form()};
}

void TBrowsePanel::RenameFile() {
  rThumbItem* current = mFiles->Current();
  if (!current) return;
  const std::optional<std::string> now = rename_listed_file(compose_boxes(mWindow), mAskName, mRename,
                                                            current->file_name, current->caption, BelowHeading());
  if (!now) return;
  // The new listing replaces the items, so current must not be used from here on.
  ListCompositions(browse_path_proj());
  mFiles->SelectByName(*now);
  mFiles->Refresh();
  mFiles->setFocus();
}

void TBrowsePanel::ShowBrowseThumbSizeMenu() {
  if (!gCaptureCommons) return;
  // The menu may be shared with another panel, so this panel's size values and handler are bound
  // right before each popup.
  mSizeMenu->Bind(gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow,
                  [this](uint8_t size_class, std::optional<int32_t> size) { SetThumbKind(size_class, size); });
  mSizeMenu->PopupCentred(QCursor::pos().x(), mHeading->mapToGlobal(QPoint(0, mHeading->height())).y());
}

// A class above THUMB_SIZE_CUSTOM is lowered to it. Without a size the stored custom size stays
// and is still passed on, ready for the next time that class is chosen.
void TBrowsePanel::SetThumbKind(uint8_t size_class, std::optional<int32_t> size) {
  if (!gCaptureCommons) return;
  gCaptureCommons->thkn_brow = std::min<uint8_t>(size_class, THUMB_SIZE_CUSTOM);
  if (size) gCaptureCommons->thsz_brow = *size;
  thumb_size_apply(*mFiles, gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow);
}

// ---- dragging a thumbnail ----

void TBrowsePanel::FileItemDragDrop(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
  // Every phase gets its answer in accept; phase 1, the drop, goes on to open the file.
  const bool inside = canvas_drop_inside(mCanvasRect ? mCanvasRect() : QRect(), x, y);
  accept = inside ? 1 : 0;
  if (phase != 1 || !inside || !item) return;
  // Kept by name, because the item may be gone when the timer fires.
  mDroppedFile = item->file_name;
  // A second drop within the 100 ms replaces the first, so one file is opened. The delay also lets
  // the drag handler return before a question box can appear. The tests of mDropTimer, here and in
  // DropPending, rely on it being null when no timer waits.
  if (mDropTimer) mDropTimer->Cancel();
  mDropTimer = TDelayed::Create(100, [this](cBase*) { OpenDroppedComposition(); }, &mDropTimer);
}

// Works from the stored name, so a selection changed since the drop does not matter.
void TBrowsePanel::OpenDroppedComposition() {
  if (mDroppedFile.empty()) return;
  if (confirm_save_changes(&mWindow, cnOpenAction)) return;
  mWindow.ShowCompositionTab(false);
  OpenCompositionFile(mWindow, mDroppedFile);
}
