/*
 * Presents the root's display lists and their entries to a Qt view as a tree whose rows are built
 * on demand. Each node owns its child rows and the model owns the top ones, while every index
 * carries a raw pointer to its node. The view's questions pass through Node() and Children(),
 * which builds a missing level on first use. After a list has changed, Refill() must be called for
 * the node above it, because the built rows hold plain pointers to the entries.
 */
#include "designer/window/com_element_tree_model.h"

#include <QColor>
#include <QIcon>

#include "designer/model/com_element_tree_rules.h"
#include "designer/pages/edit_obj_kit.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "platform/zef_platform_qt.h"

cDrawEntries* rTreeNodeData::ChildList() const {
  if (type == NODE_LIST) return branch;
  return entry ? entry->Group() : nullptr;
}

cElementTreeModel::cElementTreeModel(rSkinObject* root, QObject* parent) : QAbstractItemModel(parent), mRoot(root) {}

cElementTreeModel::~cElementTreeModel() = default;

// The pointer is the one createIndex stored, so an index is usable only while its node lives: a
// plain index kept across a Refill of a node above it dangles.
rTreeNodeData* cElementTreeModel::Node(const QModelIndex& index) {
  return index.isValid() ? static_cast<rTreeNodeData*>(index.internalPointer()) : nullptr;
}

QModelIndex cElementTreeModel::IndexOf(const rTreeNodeData* node) const {
  return node ? createIndex(node->row, 0, const_cast<rTreeNodeData*>(node)) : QModelIndex();
}

void cElementTreeModel::MakeChildren(rTreeNodeData* node, std::vector<std::unique_ptr<rTreeNodeData>>& into) const {
  into.clear();
  if (!node) {
    // The top rows: one per display list of the root.
    const int32_t count = mRoot ? mRoot->ListCount() : 0;
    for (int32_t i = 1; i <= count; ++i) {
      auto row = std::make_unique<rTreeNodeData>();
      row->type = NODE_LIST;
      row->branch = mRoot->ListByIndex(i);
      // Numbered by the rows kept so far, not by i, so a null list leaves no gap: of lists 1 to 3
      // with the second null, 1 and 3 get rows 0 and 1, their places in the vector that index()
      // reads.
      row->row = int32_t(into.size());
      if (row->branch) into.push_back(std::move(row));
    }
    return;
  }
  cDrawEntries* list = node->ChildList();
  int32_t row = 0;
  for (rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    auto child = std::make_unique<rTreeNodeData>();
    child->type = NODE_ENTRY;
    child->level = node->level + 1;
    child->list = list;
    child->entry = entry;
    // A raw back pointer is enough: the parent sits in its own heap block, so it stays put when
    // the vector holding it grows or is moved.
    child->parent = node;
    child->row = row++;
    into.push_back(std::move(child));
  }
  // Set for an empty list too, so that Children() does not walk it again at each question.
  node->children_made = true;
}

// Const because the view's const questions end here, hence the mutable members. Rows made here are
// not announced by insert signals, as they were there all along from the view's side. The
// reference stays good until the next Refill.
std::vector<std::unique_ptr<rTreeNodeData>>& cElementTreeModel::Children(rTreeNodeData* node) const {
  if (!node) {
    if (!mTopMade) {
      MakeChildren(nullptr, mTop);
      mTopMade = true;
    }
    return mTop;
  }
  if (!node->children_made) MakeChildren(node, node->children);
  return node->children;
}

QModelIndex cElementTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  auto& rows = Children(Node(parent));
  if (size_t(row) >= rows.size()) return {};
  return createIndex(row, 0, rows[size_t(row)].get());
}

// A top row has no parent node, so IndexOf gives the invalid index, which Qt reads as the
// invisible root.
QModelIndex cElementTreeModel::parent(const QModelIndex& child) const {
  const rTreeNodeData* node = Node(child);
  return node ? IndexOf(node->parent) : QModelIndex();
}

int cElementTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return int(Children(Node(parent)).size());
}

int cElementTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool cElementTreeModel::hasChildren(const QModelIndex& parent) const {
  const rTreeNodeData* node = Node(parent);
  if (!node) return mRoot && mRoot->ListCount() > 0;
  // Asked without making the rows: a list that is not empty has some.
  const cDrawEntries* list = node->ChildList();
  return list && list->FirstEntry();
}

QVariant cElementTreeModel::data(const QModelIndex& index, int role) const {
  const rTreeNodeData* node = Node(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      if (node->type == NODE_LIST)
        return qstring_from_text(mRoot && node->branch ? mRoot->BranchCaptions(node->branch->list_id).caption : "");
      return node->entry ? page_qstring(element_node_caption(node->entry->kind, node->entry->role, node->entry->name))
                         : QVariant();
    case Qt::CheckStateRole: {
      // Read from the list or entry at each call and never cached, so a change made elsewhere
      // needs only NodeChanged to show.
      const bool on = node->type == NODE_LIST ? node->branch && node->branch->selected : node->entry && node->entry->show;
      return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole:
      return IconOf ? QVariant(IconOf(*node)) : QVariant();
    case Qt::ForegroundRole:
      return QColor(Qt::black);
    default:
      return {};
  }
}

// The model writes no flag itself: OnChecked has to change the list or entry first, and the signal
// then makes the view read the tick back through data(). If the handler refuses, the old tick
// returns. The index is used again after the handler, so the handler must leave this row in place.
bool cElementTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  rTreeNodeData* node = Node(index);
  if (!node || role != Qt::CheckStateRole) return false;
  const bool on = value.toInt() == Qt::Checked;
  if (OnChecked) OnChecked(*node, on);
  dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags cElementTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// Reports the deepest nodes first and only rows already made. It must run before the owning vector
// is cleared, since the handler receives a reference to the node itself.
void cElementTreeModel::Forget(const rTreeNodeData& node) {
  for (const auto& child : node.children) Forget(*child);
  if (OnNodesFreed) OnNodesFreed(node);
}

void cElementTreeModel::Refill(const QModelIndex& parent) {
  rTreeNodeData* node = Node(parent);
  // Without a valid index the whole tree is reset; the top rows are not rebuilt here but by the
  // next Children(nullptr).
  if (!node && !parent.isValid()) {
    beginResetModel();
    for (const auto& row : mTop) Forget(*row);
    mTop.clear();
    mTopMade = false;
    endResetModel();
    return;
  }
  if (!node) return;
  // Qt wants removal and insertion announced apart, each with its exact range: going from 4 rows
  // to 5 removes 0 to 3, then inserts 0 to 4.
  if (!node->children.empty()) {
    beginRemoveRows(parent, 0, int(node->children.size()) - 1);
    for (const auto& row : node->children) Forget(*row);
    node->children.clear();
    endRemoveRows();
  }
  // Built aside because beginInsertRows needs the count while the node still shows no children.
  // MakeChildren has raised children_made by then, so a question from the view in between gets the
  // empty vector instead of building the rows early.
  std::vector<std::unique_ptr<rTreeNodeData>> rows;
  MakeChildren(node, rows);
  if (!rows.empty()) {
    beginInsertRows(parent, 0, int(rows.size()) - 1);
    node->children = std::move(rows);
    endInsertRows();
  }
  node->children_made = true;
  NodeChanged(parent);
}

void cElementTreeModel::NodeChanged(const QModelIndex& index) {
  if (index.isValid()) dataChanged(index, index);
}

void cElementTreeModel::AllChanged() {
  // The layout is the same: the view asks every shown row again.
  layoutAboutToBeChanged();
  layoutChanged();
}

// Depth first, making rows as it descends. Top rows are at depth 0 and a list's entries at 1, so
// the limit of cnMaxGroupDepth + 1 still reaches the entries of the innermost allowed group.
rTreeNodeData* cElementTreeModel::FindIn(std::vector<std::unique_ptr<rTreeNodeData>>& rows, const cDrawEntries* list,
                                         const rDrawEntry* entry, int32_t depth) {
  // Groups nest at most cnMaxGroupDepth deep; the search never goes further.
  if (depth > cnMaxGroupDepth + 1) return nullptr;
  for (const auto& row : rows) {
    if (row->type == NODE_ENTRY && row->list == list && row->entry == entry) return row.get();
    if (row->ChildList())
      if (rTreeNodeData* found = FindIn(Children(row.get()), list, entry, depth + 1)) return found;
  }
  return nullptr;
}

// A null list finds nothing, since MakeChildren keeps no top row without a branch.
rTreeNodeData* cElementTreeModel::FindBranch(const cDrawEntries* list) {
  for (const auto& row : Children(nullptr))
    if (row->branch == list) return row.get();
  return nullptr;
}

// The search starts at the top and not at the given list, which may be a group's, so it can make
// the rows of branches that come before the right one.
rTreeNodeData* cElementTreeModel::FindEntry(const cDrawEntries* list, const rDrawEntry* entry) {
  if (!list || !entry) return nullptr;
  return FindIn(Children(nullptr), list, entry, 0);
}
