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
#include "composer/panels/form_add_vlib.h"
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
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_remove.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"
#include "tools/gradients/com_gradient_files.h"

namespace {

constexpr const char* cnOpenAction = "Open another Composition";

QString browse_qpath(const std::string& folder) { return QFile::decodeName(QByteArray::fromStdString(folder)); }
std::string browse_path_text(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A folder as the tree and the box show it: no trailing "/" but for the root.
std::string browse_folder_shown(std::string_view folder) {
  std::string text = trim_right(folder);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::vector<std::string> browse_bookmarks() {
  std::vector<std::string> marks;
  if (!gCaptureCommons) return marks;
  const cCharStringsList& list = *gCaptureCommons->BrowseBookmarks;
  for (int32_t i = 1; i <= list.Count(); ++i) marks.emplace_back(cCharStringsList::Text(list.At(i)));
  return marks;
}

void browse_bookmarks_store(const std::vector<std::string>& marks) {
  cCharStringsList& list = *gCaptureCommons->BrowseBookmarks;
  list.Clear();
  for (const std::string& mark : marks) list.Add(mark);
}

std::string browse_path_proj() { return gCaptureCommons ? gCaptureCommons->path_proj : std::string(); }

std::string rename_failure_text(std::string_view file, std::string_view name) {
  return "Cannot rename ~<ct=Green>" + library_markup_name(file) + "~> to ~<ct=Green>" + library_markup_name(name) +
         "~>~(p)Both files are kept as they were.";
}

}  // namespace

TBrowsePanel::TBrowsePanel(QWidget* parent, iComposeWindow& window, TThumbSizeMenu* size_menu)
    : QWidget(parent), mWindow(window), mSizeMenu(size_menu) {
  setObjectName("PanelBrowseBody");
  setMinimumWidth(150);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  auto* row = new QHBoxLayout();
  row->setContentsMargins(2, 2, 2, 0);
  row->setSpacing(2);
  mImages = std::make_unique<cMenuImages>();
  mImages->Add(1, "..\\help_refresh.png", 0);
  mImages->Add(2, "..\\tool_plus.png", 0);
  mImages->Add(3, "..\\tool_minus.png", 0);
  mDraw = std::make_unique<cCustomDraw>(mImages.get());
  auto tool_button = [this, row](const char* name, int32_t image, const char* text, const char* hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QString::fromLatin1(text));
    button->setIcon(menu_icon(mDraw.get(), image));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
  };
  mRefresh = tool_button("SpTBXItem17", 1, "Refresh", "Refresh");
  mPath = new QComboBox(this);
  mPath->setObjectName("shellPath");
  mPath->setEditable(true);
  mPath->setInsertPolicy(QComboBox::NoInsert);
  mPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mPath->setMinimumContentsLength(8);
  row->addWidget(mPath, 1);
  mPlus = tool_button("itemBPlus", 2, "+", "Add Folder Bookmark");
  mMinus = tool_button("itemBMinus", 3, "-", "Remove Folder Bookmark");
  column->addLayout(row);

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
  const rToolRow tools[BROWSE_TOOL_COUNT] = {
      {"..\\edit_del.png", "Remove File(s)", &TBrowsePanel::RemoveFiles},
      {"..\\edit_rename.png", "Rename File", &TBrowsePanel::RenameFile},
      {"..\\edit_size.png", "Set Size of Thumbnails", &TBrowsePanel::ShowBrowseThumbSizeMenu},
      {"..\\edit_reload.png", "Reload Current Folder", &TBrowsePanel::ReloadBrowseFolder},
      {"..\\edit_open.png", "Open Current File", &TBrowsePanel::OpenCurrentFile},
  };
  for (int32_t i = 0; i < BROWSE_TOOL_COUNT; ++i) {
    const auto handler = tools[i].handler;
    mTools[i] = mHeading->AddTool(tools[i].image, tools[i].hint, [this, handler](TQLNHeading*) { (this->*handler)(); });
  }
  column->addWidget(mHeading);
  mTip = new QLabel(QString::fromLatin1("   Tip: Drag & Drop Thumbnails to Open saved screenshots"), this);
  mTip->setObjectName("browseTip");
  mTip->setTextFormat(Qt::PlainText);
  mTip->setWordWrap(true);
  column->addWidget(mTip);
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

  if (!mSizeMenu) mSizeMenu = new TThumbSizeMenu(this);

  connect(mRefresh, &QToolButton::clicked, this, [this] { RefreshTree(); });
  connect(mPlus, &QToolButton::clicked, this, [this] { AddBookmark(true); });
  connect(mMinus, &QToolButton::clicked, this, [this] { RemoveBookmark(); });
  connect(mPath, &QComboBox::activated, this, [this](int) { PathBoxExit(); });
  mPath->lineEdit()->installEventFilter(this);
  mPath->installEventFilter(this);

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

TBrowsePanel::~TBrowsePanel() {
  if (mDropTimer) mDropTimer->Cancel();
  // The control goes before its scene.
  delete mFiles;
  mFiles = nullptr;
  mScene.reset();
  // The buttons' icons draw through mDraw.
  delete mRefresh;
  delete mPlus;
  delete mMinus;
}

void TBrowsePanel::BuildTree() {
  mTree = new QTreeView(this);
  mTree->setObjectName("shellTree");
  mTree->setHeaderHidden(true);
  mTree->setUniformRowHeights(true);
  connect(mTree->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int) {
    KeepScroll();
    FollowCurrent();
  });
  for (QObject* part : std::initializer_list<QObject*>{mTree, mTree->viewport(), mTree->verticalScrollBar()})
    part->installEventFilter(this);
  MakeTreeModel(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

void TBrowsePanel::MakeTreeModel(QDir::Filters filter) {
  mModel = new QFileSystemModel(mTree);
  mModel->setOptions(QFileSystemModel::DontWatchForChanges);
  mModel->setFilter(filter);
  mModel->setRootPath(QString::fromLatin1("/"));
  connect(mModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    FollowCurrent();
    const auto pending = std::find(mPendingLoads.begin(), mPendingLoads.end(), path);
    if (pending == mPendingLoads.end()) return;
    mPendingLoads.erase(pending);
    KeepScroll();
  });
  // A large folder's rows arrive in parts and are sorted later: the tree follows each step.
  connect(mModel, &QAbstractItemModel::layoutChanged, this, [this] {
    QTimer::singleShot(0, this, [this] { FollowCurrent(); });
  });
  mTree->setModel(mModel);
  mTree->setRootIndex(mModel->index(QString::fromLatin1("/")));
  for (int column = 1; column < mModel->columnCount(); ++column) mTree->hideColumn(column);
  connect(mTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { TreeChanged(); });
}

void TBrowsePanel::Start() {
  mUpdating = true;
  FillBookmarkBox();
  if (gCaptureCommons) {
    mFiles->SetThumbSize(thumb_class_size(gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow));
    std::string& path_proj = gCaptureCommons->path_proj;
    if (trim_right(path_proj).empty() || !dir_exists(trim_right(path_proj))) path_proj = compositions_folder();
    path_proj = browse_folder_shown(path_proj);
    if (!same_folder(path_proj, TreePath())) {
      SetTreePath(path_proj);
      mPath->setEditText(browse_qpath(path_proj));
      AddBookmark(false);
    }
  }
  mUpdating = false;
  ListCompositions(browse_path_proj());
}

// ---- the listing ----

void TBrowsePanel::ListCompositions(const std::string& folder) {
  mFiles->ClearViews();
  std::string mask = browse_folder_shown(folder);
  if (mask.empty() || mask.back() != '/') mask += '/';
  mask += "*" + std::string(cnCompositionExtension);
  mFiles->AddView(mask, cnCompositionSignature, THUMB_KIND_FILE);
  mFiles->Reload();
  EnableItemTools(mFiles->FirstItem() != nullptr);
}

void TBrowsePanel::ClearBrowseList() {
  mFiles->ClearViews();
  mFiles->Reload();
  mFiles->Refresh();
  EnableItemTools(false);
}

void TBrowsePanel::ReloadBrowseFolder() {
  if (gCaptureCommons) gCaptureCommons->path_proj = TreePath();
  mPath->setEditText(browse_qpath(browse_path_proj()));
  const std::string keep = CurrentFile();
  ListShownFolder(keep);
  if (isVisible()) mFiles->setFocus();
}

void TBrowsePanel::ListShownFolder(const std::string& keep) {
  ListCompositions(browse_path_text(mPath->currentText()));
  if (!keep.empty()) mFiles->SelectByName(keep);
  mFiles->Refresh();
}

std::string TBrowsePanel::CurrentFile() const {
  rThumbItem* current = mFiles->Current();
  return current ? current->file_name : std::string();
}

void TBrowsePanel::EnableItemTools(bool on) {
  for (eBrowseTool tool : {BROWSE_TOOL_REMOVE, BROWSE_TOOL_RENAME, BROWSE_TOOL_SIZE, BROWSE_TOOL_OPEN})
    if (mTools[tool]) mHeading->SetToolEnabled(mTools[tool], on);
}

bool TBrowsePanel::ToolEnabled(eBrowseTool tool) const { return mTools[tool] && mTools[tool]->enabled; }

// ---- folders ----

std::string TBrowsePanel::TreePath() const {
  const QModelIndex current = mTree->currentIndex();
  return current.isValid() ? browse_path_text(mModel->filePath(current)) : std::string();
}

void TBrowsePanel::SetTreePath(const std::string& folder) {
  const QModelIndex index = mModel->index(browse_qpath(browse_folder_shown(folder)));
  if (!index.isValid()) return;
  if (index == mTree->currentIndex()) {
    // The tree reports no change for its own folder: the panel follows it anyway.
    TreeChanged();
    return;
  }
  // The folders above it open; they read their rows later, and the tree shows the
  // folder once they have come.
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) mTree->expand(parent);
  mTree->setCurrentIndex(index);
  mTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
  mFollowing = true;
}

void TBrowsePanel::FollowCurrent() {
  // Until the user takes the tree in hand.
  if (!mFollowing || mRestoring || !mTree->currentIndex().isValid()) return;
  mTree->scrollTo(mTree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TBrowsePanel::TreeChanged() {
  if (mUpdating) return;
  const std::string path = TreePath();
  if (path.empty()) return;
  if (gCaptureCommons) gCaptureCommons->path_proj = path;
  mPath->setEditText(browse_qpath(path));
  mPath->setToolTip(browse_qpath(path));
  ListCompositions(path);
}

void TBrowsePanel::RefreshTree() {
  // Without a watcher the model keeps what it read: a new one reads again. The folders
  // open now are opened again, and the scroll position is set back as they arrive.
  const int32_t kept = mTree->verticalScrollBar()->value();
  const QString current = mModel->filePath(mTree->currentIndex());
  std::vector<QString> expanded;
  std::vector<QModelIndex> walk{mTree->rootIndex()};
  while (!walk.empty()) {
    const QModelIndex parent = walk.back();
    walk.pop_back();
    for (int row = 0; row < mModel->rowCount(parent); ++row) {
      const QModelIndex child = mModel->index(row, 0, parent);
      if (!mTree->isExpanded(child)) continue;
      expanded.push_back(mModel->filePath(child));
      walk.push_back(child);
    }
  }
  const bool was = mUpdating;
  mUpdating = true;
  QFileSystemModel* old = mModel;
  const QDir::Filters filter = old->filter();
  mTree->setModel(nullptr);
  delete old;
  MakeTreeModel(filter);
  mKeptScroll = kept;
  mFollowing = false;
  mRestoring = true;
  // A folder that never reports ends the restoring too.
  QTimer::singleShot(3000, this, [this] {
    mRestoring = false;
    mPendingLoads.clear();
  });
  mPendingLoads.assign(1, QString::fromLatin1("/"));
  for (const QString& path : expanded) {
    mPendingLoads.push_back(path);
    mTree->expand(mModel->index(path));
  }
  if (!current.isEmpty()) mTree->setCurrentIndex(mModel->index(current));
  KeepScroll();
  mUpdating = was;
}

void TBrowsePanel::KeepScroll() {
  if (!mRestoring) return;
  // Rows above the kept position arrive folder by folder: the position is set again as the
  // range grows, until every folder has come and the position holds.
  QScrollBar* bar = mTree->verticalScrollBar();
  bar->setValue(mKeptScroll);
  if (mPendingLoads.empty() && bar->value() == mKeptScroll) mRestoring = false;
}

void TBrowsePanel::PathBoxExit() {
  if (mUpdating) return;
  const std::string text = browse_path_text(mPath->currentText());
  switch (folder_box_step(text, browse_path_proj())) {
    case FOLDER_KEEP: break;
    case FOLDER_MOVE: {
      const std::string folder = browse_folder_shown(text);
      SetTreePath(folder);
      if (!same_folder(TreePath(), folder)) mPath->setEditText(browse_qpath(browse_path_proj()));
      break;
    }
    case FOLDER_RESTORE: mPath->setEditText(browse_qpath(browse_path_proj())); break;
  }
}

void TBrowsePanel::FillBookmarkBox() {
  const bool was = mUpdating;
  mUpdating = true;
  const QString text = mPath->currentText();
  mPath->clear();
  for (const std::string& mark : browse_bookmarks()) mPath->addItem(browse_qpath(mark));
  mPath->setEditText(text);
  mUpdating = was;
}

void TBrowsePanel::AddBookmark(bool by_click) {
  if (!gCaptureCommons) return;
  std::vector<std::string> marks = browse_bookmarks();
  if (bookmark_add(marks, browse_path_text(mPath->currentText()))) {
    browse_bookmarks_store(marks);
    FillBookmarkBox();
  }
  if (by_click) mPath->setFocus();
}

void TBrowsePanel::RemoveBookmark() {
  if (!gCaptureCommons) return;
  std::vector<std::string> marks = browse_bookmarks();
  std::string next;
  if (!bookmark_remove(marks, browse_path_text(mPath->currentText()), browse_path_proj(), next)) return;
  browse_bookmarks_store(marks);
  FillBookmarkBox();
  SetTreePath(next);
  mFiles->setFocus();
}

bool TBrowsePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mTree || watched == mTree->viewport() || watched == mTree->verticalScrollBar()) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress) {
      // The user scrolls or chooses: the tree stops following its folder and keeping a
      // refreshed position.
      mFollowing = false;
      mRestoring = false;
      mPendingLoads.clear();
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == mPath->lineEdit() || watched == mPath) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        PathBoxExit();
        mFiles->setFocus();
        return true;
      }
    } else if (event->type() == QEvent::FocusOut && watched == mPath->lineEdit() && !mPath->view()->isVisible()) {
      PathBoxExit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TBrowsePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Moved while hidden, the tree could not scroll: it shows its folder now and as the
  // folders above it arrive.
  if (!mTree->currentIndex().isValid()) return;
  mTree->scrollTo(mTree->currentIndex(), QAbstractItemView::PositionAtCenter);
  mFollowing = true;
}

void TBrowsePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  mPath->setFixedWidth(std::max(60, width() - 75));
}

// ---- the heading's commands ----

QPoint TBrowsePanel::BelowHeading() const { return mHeading->mapToGlobal(QPoint(3, mHeading->height() + 5)); }

void TBrowsePanel::OpenCurrentFile() {
  if (confirm_save_changes(&mWindow, cnOpenAction)) return;
  const std::string file = CurrentFile();
  if (file.empty()) return;
  mWindow.ShowCompositionTab(false);
  OpenCompositionFile(mWindow, file);
}

void run_listed_job(iComposeWindow& window, cWorker& job, const std::string& text, const std::string& failure_title) {
  window.MessageBox({.kind = 4,
                     .title = "Wait please ...",
                     .text = text,
                     .buttons = DLG_BIT_CANCEL,
                     .width = 390,
                     .height = 200,
                     .owner_form = window.Form(),
                     .position = 1,
                     .job = &job});
  // The box may close before the job ends (Escape): it is stopped here.
  job.Abort(false);
  std::string error;
  if (job.State() == JOB_FAILED) job.GetErrorText(errRunTime, error);
  // A cancelled job fails without a text: nothing to report.
  if (!error.empty())
    window.MessageBox({.kind = 1,
                       .title = failure_title,
                       .text = error,
                       .buttons = DLG_BIT_OK,
                       .width = 400,
                       .height = 200,
                       .owner_form = window.Form(),
                       .position = 1});
}

std::optional<std::string> remove_listed_items(iComposeWindow& window, TThumbControl& list,
                                               const rRemoveQuestion& question) {
  cThumbBrowser& browser = list.Browser();
  const int32_t marked = browser.SelectedCount();
  rThumbItem* current = list.Current();
  std::string keep;
  if (marked <= 0) {
    if (!current) return std::nullopt;
    keep = gradient_library_neighbour(browser);
  }
  const int32_t answer = window.MessageBox({.kind = 3,
                                            .title = question.title(marked),
                                            .text = question.text(marked, current ? current->caption : ""),
                                            .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                            .width = question.width,
                                            .height = 210,
                                            .owner_form = window.Form(),
                                            .position = 6,
                                            .default_result = DLG_RESULT_NO,
                                            .left = question.at.x(),
                                            .top = question.at.y()});
  if (answer != DLG_RESULT_YES) return std::nullopt;
  auto job = make_worker<cVLibRemove>(current, browser.Items());
  run_listed_job(window, *job, question.progress, "Remove Failure");
  return keep;
}

void TBrowsePanel::RemoveFiles() {
  const std::optional<std::string> kept = remove_listed_items(
      mWindow, *mFiles,
      {remove_files_title, remove_files_text, 370, BelowHeading(), "Removing Files ..."});
  if (!kept) return;
  const std::string& keep = *kept;
  ListCompositions(browse_path_proj());
  if (!keep.empty()) mFiles->SelectByName(keep);
  mFiles->Refresh();
  mFiles->setFocus();
}

bool canvas_drop_inside(const QRect& canvas, int32_t x, int32_t y) {
  // Bounds inclusive: the right and bottom edge pixels' outer side counts too.
  return !canvas.isEmpty() && x >= canvas.left() && x <= canvas.left() + canvas.width() && y >= canvas.top() &&
         y <= canvas.top() + canvas.height();
}

std::optional<std::string> rename_listed_file(iComposeWindow& window, const tBrowseNameAsker& ask,
                                              const tBrowseRenamer& rename, const std::string& file,
                                              const std::string& shown_name, const QPoint& at) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  const std::string extension = string_extension(file.substr(folder.size()));
  std::string name = shown_name;
  std::string new_file;
  for (;;) {
    if (!ask || !ask(folder, name, extension, at.x(), at.y())) return std::nullopt;
    eFileRename result = rename(file, name, false, new_file);
    if (result == RENAME_ASK) {
      // Another file holds the name: it is replaced only when the user says so.
      const int32_t answer = window.MessageBox({.kind = 3,
                                                .title = "Overwrite ?",
                                                .text = library_overwrite_text(trim(name)),
                                                .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                                .owner_form = window.Form(),
                                                .position = 6,
                                                .default_result = DLG_RESULT_NO,
                                                .left = at.x(),
                                                .top = at.y()});
      if (answer != DLG_RESULT_YES) continue;
      result = rename(file, name, true, new_file);
    }
    if (result == RENAME_REFUSED) continue;
    if (result == RENAME_FAILED) {
      window.MessageBox({.kind = 1,
                         .title = "Rename Failure",
                         .text = rename_failure_text(file, trim(name)),
                         .buttons = DLG_BIT_OK,
                         .width = 400,
                         .height = 200,
                         .owner_form = window.Form(),
                         .position = 1});
      return file;
    }
    return new_file;
  }
}

void TBrowsePanel::RenameFile() {
  rThumbItem* current = mFiles->Current();
  if (!current) return;
  const std::optional<std::string> now = rename_listed_file(mWindow, mAskName, mRename, current->file_name,
                                                            current->caption, BelowHeading());
  if (!now) return;
  ListCompositions(browse_path_proj());
  mFiles->SelectByName(*now);
  mFiles->Refresh();
  mFiles->setFocus();
}

void TBrowsePanel::ShowBrowseThumbSizeMenu() {
  if (!gCaptureCommons) return;
  mSizeMenu->Bind(gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow,
                  [this](uint8_t size_class, std::optional<int32_t> size) { SetThumbKind(size_class, size); });
  mSizeMenu->PopupCentred(QCursor::pos().x(), mHeading->mapToGlobal(QPoint(0, mHeading->height())).y());
}

void TBrowsePanel::SetThumbKind(uint8_t size_class, std::optional<int32_t> size) {
  if (!gCaptureCommons) return;
  gCaptureCommons->thkn_brow = std::min<uint8_t>(size_class, THUMB_SIZE_CUSTOM);
  if (size) gCaptureCommons->thsz_brow = *size;
  thumb_size_apply(*mFiles, gCaptureCommons->thkn_brow, gCaptureCommons->thsz_brow);
}

// ---- dragging a thumbnail ----

void TBrowsePanel::FileItemDragDrop(int32_t x, int32_t y, rThumbItem* item, uint8_t phase, uint8_t& accept) {
  const bool inside = canvas_drop_inside(mCanvasRect ? mCanvasRect() : QRect(), x, y);
  accept = inside ? 1 : 0;
  if (phase != 1 || !inside || !item) return;
  mDroppedFile = item->file_name;
  if (mDropTimer) mDropTimer->Cancel();
  mDropTimer = TDelayed::Create(100, [this](cBase*) { OpenDroppedComposition(); }, &mDropTimer);
}

void TBrowsePanel::OpenDroppedComposition() {
  if (mDroppedFile.empty()) return;
  if (confirm_save_changes(&mWindow, cnOpenAction)) return;
  mWindow.ShowCompositionTab(false);
  OpenCompositionFile(mWindow, mDroppedFile);
}
