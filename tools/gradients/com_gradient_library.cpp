/*
 * Builds a folder tree on demand: Reset makes only the root, and Child makes a node when it is
 * first asked for. ChildCount and Child both go through Scan, which runs once per node, so folders
 * added later appear only after another Reset.
 */
#include "tools/gradients/com_gradient_library.h"

#include "framework/system/zef_platform_file_dir.h"
#include "framework/system/zef_platform_file_name.h"
#include "tools/gradients/com_gradient_files.h"

void rGradLibNode::Scan() {
  if (mScanned) return;
  mScanned = true;
  mSubdirs.Scan(mLibrary + rel_path + std::string(cnGradientMask));
  mChildren.resize(size_t(mSubdirs.CountNonEmpty()));
}

int32_t rGradLibNode::ChildCount() {
  Scan();
  return int32_t(mChildren.size());
}

rGradLibNode* rGradLibNode::Child(int32_t i) {
  Scan();
  if (i < 0 || size_t(i) >= mChildren.size()) return nullptr;
  if (!mChildren[size_t(i)]) {
    // Children count from 0 but NonEmptyItem from 1, so Child(0) takes item 1.
    const rThumbSubdir* dir = mSubdirs.NonEmptyItem(i + 1);
    if (!dir) return nullptr;
    auto node = std::make_unique<rGradLibNode>();
    node->kind = 0;
    node->name = dir->name;
    node->rel_path = rel_path + dir->name + "/";
    node->level = level + 1;
    node->index = i;
    node->parent = this;
    node->mLibrary = mLibrary;
    mChildren[size_t(i)] = std::move(node);
  }
  return mChildren[size_t(i)].get();
}

void cGradientLibraryTree::Reset(std::string_view library_folder) {
  // Every node handed out before is destroyed here, so callers must not keep pointers across a
  // Reset.
  mRoot.reset();
  mLibrary = gradient_with_slash(library_folder);
  if (mLibrary.empty() || !dir_exists(mLibrary)) return;
  mRoot = std::make_unique<rGradLibNode>();
  mRoot->kind = 1;
  const cFileName name(mLibrary);
  mRoot->name = name.LastPathPart();
  if (!mRoot->name.empty() && mRoot->name.back() == '/') mRoot->name.pop_back();
  if (mRoot->name.empty()) mRoot->name = mLibrary;
  mRoot->mLibrary = mLibrary;
}

std::string cGradientLibraryTree::Folder(const rGradLibNode* node) const {
  return node ? mLibrary + node->rel_path : mLibrary;
}
