#include "library/panels/com_folder_tree.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"
#include "library/model/com_library_rules.h"
#include "platform/zef_platform_qt.h"

namespace {

// Pictures and types by kind alone: the platform's provider tells a file's type by its
// contents, which the model asks for every entry it reads, on the UI thread.
class cFolderIconProvider : public QFileIconProvider {
public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return QFileIconProvider::icon(Drive);
    return QFileIconProvider::icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    return QString::fromLatin1(info.isDir() ? "Folder" : "File");
  }
};

}  // namespace

QString folder_qpath(const std::string& folder) { return qstring_from_file_name(folder); }

std::string folder_path_text(const QString& path) { return file_name_from_qstring(path); }

std::string folder_shown(std::string_view folder) {
  std::string text = trim_right(folder);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent), mIcons(std::make_unique<cFolderIconProvider>()) {
  setObjectName("shellTree");
  setHeaderHidden(true);
  setUniformRowHeights(true);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int) {
    KeepScroll();
    FollowCurrent();
  });
  for (QObject* part : std::initializer_list<QObject*>{this, viewport(), verticalScrollBar()})
    part->installEventFilter(this);
  MakeModel(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

TFolderTree::~TFolderTree() {
  // The model goes before the provider it refers to.
  setModel(nullptr);
  delete mModel;
  mModel = nullptr;
}

void TFolderTree::MakeModel(QDir::Filters filter) {
  mModel = new QFileSystemModel(this);
  mModel->setIconProvider(mIcons.get());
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
  setModel(mModel);
  setRootIndex(mModel->index(QString::fromLatin1("/")));
  for (int column = 1; column < mModel->columnCount(); ++column) hideColumn(column);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex&, const QModelIndex&) {
    if (mRebuilding || !OnChanged) return;
    const std::string path = Path();
    if (!path.empty()) OnChanged(path);
  });
}

std::string TFolderTree::Path() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? folder_path_text(mModel->filePath(current)) : std::string();
}

void TFolderTree::SetPath(const std::string& folder) {
  const QModelIndex index = mModel->index(folder_qpath(folder_shown(folder)));
  if (!index.isValid()) return;
  if (index == currentIndex()) {
    // The tree reports no change for its own folder: the panel follows it anyway.
    if (OnChanged) OnChanged(Path());
    return;
  }
  // The folders above it open; they read their rows later, and the tree shows the
  // folder once they have come.
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
  setCurrentIndex(index);
  scrollTo(index, QAbstractItemView::PositionAtCenter);
  mFollowing = true;
}

void TFolderTree::FollowCurrent() {
  // Until the user takes the tree in hand.
  if (!mFollowing || mRestoring || !currentIndex().isValid()) return;
  scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TFolderTree::Refresh() {
  // Without a watcher the model keeps what it read: a new one reads again. The folders
  // open now are opened again, and the scroll position is set back as they arrive.
  const int32_t kept = verticalScrollBar()->value();
  const QString current = mModel->filePath(currentIndex());
  std::vector<QString> expanded;
  std::vector<QModelIndex> walk{rootIndex()};
  while (!walk.empty()) {
    const QModelIndex parent = walk.back();
    walk.pop_back();
    for (int row = 0; row < mModel->rowCount(parent); ++row) {
      const QModelIndex child = mModel->index(row, 0, parent);
      if (!isExpanded(child)) continue;
      expanded.push_back(mModel->filePath(child));
      walk.push_back(child);
    }
  }
  mRebuilding = true;
  QFileSystemModel* old = mModel;
  const QDir::Filters filter = old->filter();
  setModel(nullptr);
  delete old;
  MakeModel(filter);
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
    expand(mModel->index(path));
  }
  if (!current.isEmpty()) setCurrentIndex(mModel->index(current));
  KeepScroll();
  mRebuilding = false;
}

void TFolderTree::KeepScroll() {
  if (!mRestoring) return;
  // Rows above the kept position arrive folder by folder: the position is set again as the
  // range grows, until every folder has come and the position holds.
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(mKeptScroll);
  if (mPendingLoads.empty() && bar->value() == mKeptScroll) mRestoring = false;
}

bool TFolderTree::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress) {
    // The user scrolls or chooses: the tree stops following its folder and keeping a
    // refreshed position.
    mFollowing = false;
    mRestoring = false;
    mPendingLoads.clear();
  }
  return QTreeView::eventFilter(watched, event);
}

void TFolderTree::focusInEvent(QFocusEvent* event) {
  const bool was = mRebuilding;
  if (!currentIndex().isValid()) mRebuilding = true;
  QTreeView::focusInEvent(event);
  mRebuilding = was;
}

void TFolderTree::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  // Moved while hidden, the tree could not scroll: it shows its folder now and as the
  // folders above it arrive.
  if (!currentIndex().isValid()) return;
  scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
  mFollowing = true;
}

// ---- the tool row ----

TFolderRow::TFolderRow(QWidget* parent, const char* refresh_name, const char* refresh_hint,
                       const rFolderRowPictures& pictures)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 0);
  row->setSpacing(2);
  mImages = std::make_unique<cMenuImages>();
  mImages->Add(1, pictures.refresh, 0);
  mImages->Add(2, pictures.plus, 0);
  mImages->Add(3, pictures.minus, 0);
  mDraw = std::make_unique<cCustomDraw>(mImages.get());
  auto tool_button = [this, row](const char* name, int32_t image, const char* text, const char* hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QString::fromLatin1(text));
    const QIcon icon = menu_icon(mDraw.get(), image);
    button->setIcon(icon);
    if (icon.isNull()) button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
  };
  mRefresh = tool_button(refresh_name, 1, "Refresh", refresh_hint);
  mPath = new QComboBox(this);
  mPath->setObjectName("shellPath");
  mPath->setEditable(true);
  mPath->setInsertPolicy(QComboBox::NoInsert);
  mPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  mPath->setMinimumContentsLength(8);
  row->addWidget(mPath, 1);
  mPlus = tool_button("itemBPlus", 2, "+", "Add Folder Bookmark");
  mMinus = tool_button("itemBMinus", 3, "-", "Remove Folder Bookmark");
  connect(mPath, &QComboBox::activated, this, [this](int) {
    if (!mFilling && OnExit) OnExit();
  });
  mPath->lineEdit()->installEventFilter(this);
  mPath->installEventFilter(this);
}

TFolderRow::~TFolderRow() {
  // The buttons' icons draw through mDraw.
  delete mRefresh;
  delete mPlus;
  delete mMinus;
}

std::string TFolderRow::Text() const { return folder_path_text(mPath->currentText()); }

void TFolderRow::SetText(const std::string& folder) { mPath->setEditText(folder_qpath(folder)); }

void TFolderRow::FillBookmarks(const std::vector<std::string>& marks) {
  mFilling = true;
  const QString text = mPath->currentText();
  mPath->clear();
  for (const std::string& mark : marks) mPath->addItem(folder_qpath(mark));
  mPath->setEditText(text);
  mFilling = false;
}

bool TFolderRow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (OnExit) OnExit();
      if (OnEnter) OnEnter();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == mPath->lineEdit() && !mPath->view()->isVisible()) {
    if (OnExit) OnExit();
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<std::string> bookmarks_read(const cCharStringsList* list) {
  std::vector<std::string> marks;
  if (!list) return marks;
  for (int32_t i = 1; i <= list->Count(); ++i) marks.emplace_back(cCharStringsList::Text(list->At(i)));
  return marks;
}

void bookmarks_write(cCharStringsList& list, const std::vector<std::string>& marks) {
  list.Clear();
  for (const std::string& mark : marks) list.Add(mark);
}

void folder_box_exit(TFolderRow& row, TFolderTree& tree, const std::string& shown) {
  const std::string text = row.Text();
  switch (folder_box_step(text, shown)) {
    case FOLDER_KEEP: break;
    case FOLDER_MOVE: {
      const std::string folder = folder_shown(text);
      tree.SetPath(folder);
      if (!same_folder(tree.Path(), folder)) row.SetText(shown);
      break;
    }
    case FOLDER_RESTORE: row.SetText(shown); break;
  }
}
