// The gradient library's folder tree without a display: a root for the library folder and,
// below each node, one node per sub-folder that holds gradient documents in it or deeper.
// Each node scans its sub-folders once, when its children are first asked for, so a large
// library costs nothing until it is opened.
//
//   cGradientLibraryTree tree;
//   tree.Reset(settings.path_glib);
//   for (int32_t i = 0; i < tree.Root()->ChildCount(); ++i) show(tree.Root()->Child(i)->name);
//   browser.list(tree.Folder(node));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/browser/com_thumb_subdirs.h"

struct rGradLibNode {
  uint8_t kind = 0;      // 1 the root, 0 a sub-folder
  std::string name;      // the folder's own name
  std::string rel_path;  // below the library folder, ending with "/"; empty for the root
  int32_t level = 0;     // 0 for the root
  int32_t index = 0;     // among its parent's children, from 0
  rGradLibNode* parent = nullptr;

  // The sub-folders with gradients, scanned on the first call.
  int32_t ChildCount();
  // The node of the index-th of them (from 0), made on first call; null beyond the count.
  rGradLibNode* Child(int32_t index);

private:
  friend class cGradientLibraryTree;
  void Scan();
  std::string mLibrary;  // the library folder, ending with "/"
  bool mScanned = false;
  cThumbSubdirs mSubdirs;
  std::vector<std::unique_ptr<rGradLibNode>> mChildren;
};

class cGradientLibraryTree {
public:
  // Empties the tree and makes one root for the folder; no root when it is not a folder.
  void Reset(std::string_view library_folder);
  void Clear() { mRoot.reset(); }
  rGradLibNode* Root() const { return mRoot.get(); }
  // The folder a node lists: the library folder joined with its relative path.
  std::string Folder(const rGradLibNode* node) const;

private:
  std::string mLibrary;
  std::unique_ptr<rGradLibNode> mRoot;
};
