/*
 * Serves a lazily built tree of nodes, each holding the scan of its own sub-folders. SetFolder
 * makes and scans the roots; hasChildren and canFetchMore then answer from those scans, and
 * fetchMore turns a scan's non-empty entries into child nodes, scanning each in turn. Model
 * indexes carry raw node pointers, so nodes may be added or destroyed only inside the matching
 * begin and end calls. Node positions and kinds count from 1, while rows and the kind list count
 * from 0.
 */
#include "library/panels/com_library_tree.h"

#include <QColor>

#include "framework/core/zef_base_text.h"

cLibraryTreeModel::cLibraryTreeModel(std::vector<rLibraryType> kinds, QObject* parent)
    : QAbstractItemModel(parent), mKinds(std::move(kinds)) {}

cLibraryTreeModel::~cLibraryTreeModel() = default;

void cLibraryTreeModel::SetFolder(const std::string& folder) {
  // The reset must start before the roots are cleared, because the indexes a view holds point into
  // the nodes destroyed here.
  beginResetModel();
  mRoots.clear();
  mFolder = path_add_slash(folder);
  // The roots scan the same folders, one kind each: each folder is listed once for all, in a
  // store fresh for this pass, which the expansions then take listings from as they stand.
  mListings = cFolderListings();
  for (size_t k = 0; k < mKinds.size(); ++k) {
    auto root = std::make_unique<rLibraryNode>();
    root->is_root = true;
    root->caption = mKinds[k].caption;
    root->index = int32_t(k + 1);
    root->kind = int32_t(k + 1);
    Scan(*root, &mListings);
    mRoots.push_back(std::move(root));
  }
  endResetModel();
}

void cLibraryTreeModel::Scan(rLibraryNode& node, cFolderListings* pass) const {
  // Without a library folder the roots still exist, but have no sub-folders and so cannot expand.
  if (mFolder.empty()) return;
  node.subfolders.Scan(ListingMask(node), pass);
}

void cLibraryTreeModel::ScanBelow(rLibraryNode& node, const rThumbSubdir& folder) {
  // The folder's path is as its parent's scan expanded it: no mask to parse again.
  node.subfolders.ScanFolderKept(folder.path, Pattern(node), mListings);
}

std::string cLibraryTreeModel::Pattern(const rLibraryNode& node) const {
  const size_t kind = size_t(node.kind - 1);
  // Kind 1 takes mKinds[0]. A kind of 0 wraps to a huge size_t and fails the bound check like one
  // past the end, leaving the bare "*".
  return "*" + (kind < mKinds.size() ? mKinds[kind].extension : std::string());
}

std::string cLibraryTreeModel::NodeFolder(const rLibraryNode& node) const {
  // With mFolder "/lib/", a rel_path of "Arrows/Big" gives "/lib/Arrows/Big/", and a root gives
  // "/lib/" itself.
  return node.rel_path.empty() ? mFolder : mFolder + node.rel_path + "/";
}

std::string cLibraryTreeModel::ListingMask(const rLibraryNode& node) const {
  return NodeFolder(node) + Pattern(node);
}

const rLibraryNode& cLibraryTreeModel::RootOf(const rLibraryNode& node) {
  const rLibraryNode* walk = &node;
  while (walk->parent) walk = walk->parent;
  return *walk;
}

rLibraryNode* cLibraryTreeModel::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<rLibraryNode*>(index.internalPointer()) : nullptr;
}

QModelIndex cLibraryTreeModel::IndexOf(rLibraryNode* node) const {
  // The row comes from the stored index, so a node's index must stay its place in the parent's
  // list plus one: index 3 is row 2.
  return node ? createIndex(node->index - 1, 0, node) : QModelIndex();
}

QModelIndex cLibraryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const rLibraryNode* above = Node(parent);
  // An invalid parent stands for the invisible top level, whose rows are the roots.
  const auto& list = above ? above->children : mRoots;
  if (size_t(row) >= list.size()) return {};
  return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex cLibraryTreeModel::parent(const QModelIndex& child) const {
  const rLibraryNode* node = Node(child);
  return node ? IndexOf(node->parent) : QModelIndex();
}

int cLibraryTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const rLibraryNode* node = Node(parent);
  // This counts only the nodes already made: an unexpanded node reports 0 rows here while
  // hasChildren reports true.
  return int(node ? node->children.size() : mRoots.size());
}

int cLibraryTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool cLibraryTreeModel::hasChildren(const QModelIndex& parent) const {
  const rLibraryNode* node = Node(parent);
  if (!node) return !mRoots.empty();
  // Answered from the scan, so the view can offer to expand a node before its children exist.
  return node->subfolders.CountNonEmpty() > 0;
}

bool cLibraryTreeModel::canFetchMore(const QModelIndex& parent) const {
  const rLibraryNode* node = Node(parent);
  return node && !node->fetched && node->subfolders.CountNonEmpty() > 0;
}

void cLibraryTreeModel::fetchMore(const QModelIndex& parent) {
  rLibraryNode* node = Node(parent);
  if (!node || node->fetched) return;
  // Set before the count is checked, so a node without non-empty sub-folders is not tried again
  // until ShowEmptySubfolder clears the flag.
  node->fetched = true;
  const int32_t count = node->subfolders.CountNonEmpty();
  if (count <= 0) return;
  std::vector<std::unique_ptr<rLibraryNode>> made;
  for (int32_t n = 1; n <= count; ++n) {
    const rThumbSubdir* sub = node->subfolders.NonEmptyItem(n);
    if (!sub) break;
    auto child = std::make_unique<rLibraryNode>();
    child->caption = sub->name;
    // Under a root, "Arrows" stays "Arrows"; "Big" below it becomes "Arrows/Big".
    child->rel_path = node->rel_path.empty() ? sub->name : node->rel_path + "/" + sub->name;
    child->index = n;
    child->level = node->level + 1;
    child->parent = node;
    child->kind = node->kind;
    // Scanned before the rows are announced, so hasChildren is already right for the child when
    // the view first asks.
    ScanBelow(*child, *sub);
    made.push_back(std::move(child));
  }
  beginInsertRows(parent, 0, int(made.size()) - 1);
  node->children = std::move(made);
  endInsertRows();
}

QVariant cLibraryTreeModel::data(const QModelIndex& index, int role) const {
  const rLibraryNode* node = Node(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(node->caption);
    case Qt::ToolTipRole: return QString::fromStdString(node->is_root ? node->caption : node->rel_path);
    case Qt::ForegroundRole: return QColor(Qt::black);
    case ImageRole: return ImageOf(*node);
    case Qt::DecorationRole: {
      const size_t image = size_t(ImageOf(*node));
      // An index past the icons, or a negative one, which wraps to a huge size_t, gives no
      // picture.
      return image < mIcons.size() ? QVariant(mIcons[image]) : QVariant();
    }
    default: return {};
  }
}

QVariant cLibraryTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromLatin1("Items");
  return {};
}

int32_t cLibraryTreeModel::ImageOf(const rLibraryNode& node) const {
  if (!node.is_root) return mFolderImage;
  const size_t kind = size_t(node.kind - 1);
  // A kind without an entry in mRootImages falls back to its place in the kind order: kind 1 gives
  // image 0, kind 7 gives 6.
  return kind < mRootImages.size() ? mRootImages[kind] : node.kind - 1;
}

bool cLibraryTreeModel::ShowEmptySubfolder(const QModelIndex& index, int32_t position) {
  rLibraryNode* node = Node(index);
  // The position counts all scanned sub-folders, empty ones included, so it is not a row number:
  // if the first of three is empty, position 2 is row 0.
  if (!node || position < 1 || position > node->subfolders.Count()) return false;
  node->subfolders.SetHoldsItems(position);
  // The removal destroys the whole branch below the node, so node pointers into it must not be
  // used afterwards.
  if (!node->children.empty()) {
    beginRemoveRows(index, 0, int(node->children.size()) - 1);
    node->children.clear();
    endRemoveRows();
  }
  // Without this fetchMore would return at once. The node's own scan is reused, which keeps the
  // flag just changed; the new children are scanned again and start without children of their own.
  node->fetched = false;
  fetchMore(index);
  return true;
}
