// The tools library's folder tree as a Qt item model: one root per tool kind, and below
// each the sub-folders of the library folder that hold files of that kind.
//
//   cLibraryTreeModel model(kinds);            // the tool kinds in their order (1 to 7)
//   model.SetFolder(ToolsLibraryFolder());     // the seven roots, each folder listed once for all
//   tree->setModel(&model);                    // children are made when a node expands
//   std::string mask = model.ListingMask(tree->currentIndex());   // ".../Arrows/*.VectorLineTool"
//
// A node's sub-folders are scanned (cThumbSubdirs) when the node is made; its children are
// made when the view first asks for them (fetchMore, on expansion), each scanning its own
// folder then, so a large library costs one level per expansion. The model keeps the folders'
// listings from SetFolder on (cFolderListings): an expansion takes a folder's kept listing
// only while the folder's stamp vouches for it, so each node shows what a fresh listing would,
// and a folder that its parent's scan or another kind's nodes listed is not listed again. A folder is listed under
// a kind when it or a folder below it holds files of the kind: items that lie only deeper
// stay reachable, and such a folder lists nothing itself. Nodes start collapsed.
//
// UI thread only.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_skins_object.h"
#include "tools/browser/com_thumb_subdirs.h"

// One node: a kind's root or a sub-folder under it.
struct rLibraryNode {
  bool is_root = false;
  std::string caption;   // the kind's plural caption, or the folder's name
  std::string rel_path;  // the folder below the library folder, "" for a root; no "/" at the end
  cThumbSubdirs subfolders;
  int32_t index = 0;     // among its siblings from 1 (the kind for a root)
  int32_t level = 0;     // 0 for a root
  rLibraryNode* parent = nullptr;
  int32_t kind = 0;      // 1 to 7, inherited from the root
  bool fetched = false;  // the children were made
  std::vector<std::unique_ptr<rLibraryNode>> children;
};

class cLibraryTreeModel : public QAbstractItemModel {
public:
  // The role of a node's image index: a root's kind image (0 to 6), 7 for a folder.
  static constexpr int ImageRole = Qt::UserRole + 1;

  explicit cLibraryTreeModel(std::vector<rLibraryType> kinds, QObject* parent = nullptr);
  ~cLibraryTreeModel() override;

  // Drops every node and makes the roots again over the folder (with or without "/").
  void SetFolder(const std::string& folder);
  // The library folder, ending with "/" (empty before SetFolder).
  const std::string& Folder() const { return mFolder; }
  const std::vector<rLibraryType>& Kinds() const { return mKinds; }

  // The images of the nodes by image index (kinds 0 to 6, folders 7); none by default.
  void SetIcons(std::vector<QIcon> icons) { mIcons = std::move(icons); }
  // Other image indexes: the roots' in the kinds' order, and the folders'.
  void SetImageIndexes(std::vector<int32_t> roots, int32_t folder) {
    mRootImages = std::move(roots);
    mFolderImage = folder;
  }
  // The node's image index.
  int32_t ImageOf(const rLibraryNode& node) const;
  // Clears the empty flag of the node's sub-folder at the position (from 1) of its list and
  // makes the node's children again from the list it keeps, so that the folder shows and can
  // take items. False for an invalid node or position.
  bool ShowEmptySubfolder(const QModelIndex& node, int32_t position);

  // The node of an index; null for an invalid one.
  rLibraryNode* Node(const QModelIndex& index) const;
  // The node's folder ending with "/".
  std::string NodeFolder(const rLibraryNode& node) const;
  // The mask that lists the node's own files: its folder, "*" and the kind's extension.
  std::string ListingMask(const rLibraryNode& node) const;
  // The root of a node.
  static const rLibraryNode& RootOf(const rLibraryNode& node);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  void Scan(rLibraryNode& node, cFolderListings* pass = nullptr) const;
  // Scans a child made from its parent's entry for the folder.
  void ScanBelow(rLibraryNode& node, const rThumbSubdir& folder);
  // The node's kind's files: "*" and the extension.
  std::string Pattern(const rLibraryNode& node) const;
  QModelIndex IndexOf(rLibraryNode* node) const;

  std::vector<rLibraryType> mKinds;
  std::vector<QIcon> mIcons;
  std::vector<int32_t> mRootImages;
  int32_t mFolderImage = 7;
  std::string mFolder;
  std::vector<std::unique_ptr<rLibraryNode>> mRoots;
  cFolderListings mListings;  // since SetFolder
};
