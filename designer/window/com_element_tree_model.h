// cElementTreeModel: the open tool as a tree for the element tree "vtList": one top row per
// display list (a branch) and below it the list's entries, the lists of groups nested to
// any depth. Rows are made when the view first asks for them (a branch's or a group's
// row count is its list's count), so a large tool costs only what is shown.
//
//   cElementTreeModel model(root);                 // a branch per display list
//   view->setModel(&model);
//   model.OnChecked = [&](rTreeNodeData& node, bool on) { ... };   // the user ticked
//   ... an entry inserted into list at position 3 ...
//   model.Refill(model.IndexOf(branch_node));     // its rows made again
//
// The model reads the lists without the root's lock: the UI thread is the only one that
// changes them, and it does so before it tells the model. Each node's data lives in the
// model until its rows are made again (Refill) or the model goes; OnNodesFreed names the
// node data freed so that nobody keeps it.
//
// UI thread only.
#pragma once

#include <QAbstractItemModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIcon;
class cDrawEntries;
class rSkinObject;
struct rDrawEntry;

// What a node of the tree stands for.
enum eTreeNodeType : uint8_t { NODE_LIST = 1, NODE_ENTRY = 2 };

struct rTreeNodeData {
  uint8_t type = NODE_LIST;
  // 0 for a display list, 1 for its entries, 2 and more inside groups.
  int32_t level = 0;
  // The list that holds the entry; null for a display-list node.
  cDrawEntries* list = nullptr;
  // The display list of a list node; null for an entry node.
  cDrawEntries* branch = nullptr;
  // The entry of an entry node; null for a list node.
  rDrawEntry* entry = nullptr;

  // The list a node's children come from: the branch, or a group's list; null otherwise.
  cDrawEntries* ChildList() const;
  // The list the heading tools and the insert menu act on: the branch, or the containing
  // list.
  cDrawEntries* OwnList() const { return type == NODE_LIST ? branch : list; }

  // The model's: the parent node (null at the top), the row, the child rows once made.
  rTreeNodeData* parent = nullptr;
  int32_t row = 0;
  bool children_made = false;
  std::vector<std::unique_ptr<rTreeNodeData>> children;
};

class cElementTreeModel : public QAbstractItemModel {
public:
  // A branch per display list of the root (none without a root). Not owned.
  explicit cElementTreeModel(rSkinObject* root, QObject* parent = nullptr);
  ~cElementTreeModel() override;

  rSkinObject* Root() const { return mRoot; }
  // The node of an index (null for the invisible root), and the index of a node.
  static rTreeNodeData* Node(const QModelIndex& index);
  QModelIndex IndexOf(const rTreeNodeData* node) const;
  // The node of a list (top level) or of an entry of that list, searching the rows made
  // so far and making those on the way; null when it is not in the tree.
  rTreeNodeData* FindBranch(const cDrawEntries* list);
  rTreeNodeData* FindEntry(const cDrawEntries* list, const rDrawEntry* entry);

  // The rows below the index made again from its list (all of them without a valid index).
  void Refill(const QModelIndex& parent);
  // The row's caption, tick and image shown again.
  void NodeChanged(const QModelIndex& index);
  // Every row's caption, tick and image shown again (the rows stay).
  void AllChanged();

  // The user ticked or unticked a node (setData of the check state): the handler does
  // what ticking does; the model shows the new state.
  std::function<void(rTreeNodeData& node, bool on)> OnChecked;
  // Node data the model frees (a Refill), before it goes.
  std::function<void(const rTreeNodeData& node)> OnNodesFreed;
  // The image of a node: by the list's id for a branch, by the kind for an entry.
  std::function<QIcon(const rTreeNodeData& node)> IconOf;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  // The children of the node (the top rows for null), made on first need.
  std::vector<std::unique_ptr<rTreeNodeData>>& Children(rTreeNodeData* node) const;
  void MakeChildren(rTreeNodeData* node, std::vector<std::unique_ptr<rTreeNodeData>>& into) const;
  void Forget(const rTreeNodeData& node);
  rTreeNodeData* FindIn(std::vector<std::unique_ptr<rTreeNodeData>>& rows, const cDrawEntries* list,
                        const rDrawEntry* entry, int32_t depth);

  rSkinObject* mRoot;
  mutable bool mTopMade = false;
  mutable std::vector<std::unique_ptr<rTreeNodeData>> mTop;
};
