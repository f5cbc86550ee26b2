// The tools library pane as its tests read and drive it: the tree's paths opened all the
// way ("Lines/Arrows"), a path selected, the captions the listing shows and its current one.
#pragma once

#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "composer/panels/com_library_pane.h"
#include "library/panels/com_library_tree.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_scene.h"

namespace library_walk {

// Every node below the roots, the tree opened all the way: "Lines/Arrows/Red".
inline std::vector<std::string> tree_paths(TLibraryPane& pane) {
  std::vector<std::string> out;
  cLibraryTreeModel& model = *pane.Model();
  std::function<void(const QModelIndex&, const std::string&)> walk = [&](const QModelIndex& parent,
                                                                         const std::string& path) {
    if (model.canFetchMore(parent)) model.fetchMore(parent);
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex child = model.index(row, 0, parent);
      const std::string name = path + model.data(child).toString().toStdString();
      if (parent.isValid()) out.push_back(name);
      walk(child, name + "/");
    }
  };
  walk(QModelIndex(), "");
  return out;
}

// Selects the node of a path such as "Lines/Arrows" (a root alone: "Lines").
inline void select(TLibraryPane& pane, const std::string& path) {
  cLibraryTreeModel& model = *pane.Model();
  QModelIndex at;
  size_t from = 0;
  while (from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (model.canFetchMore(at)) model.fetchMore(at);
    QModelIndex found;
    for (int row = 0; row < model.rowCount(at); ++row)
      if (model.data(model.index(row, 0, at)).toString().toStdString() == part) found = model.index(row, 0, at);
    ASSERT_TRUE(found.isValid()) << path;
    at = found;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  pane.Tree()->setCurrentIndex(at);
}

// The captions of the listed items, in order.
inline std::vector<std::string> listed(TLibraryPane& pane) {
  std::vector<std::string> captions;
  cThumbList& items = pane.Thumbs()->Browser().Items();
  for (int32_t i = 1; i <= items.Count(); ++i) captions.push_back(items.Item(i)->caption);
  return captions;
}

inline std::string current(TLibraryPane& pane) {
  rThumbItem* item = pane.Thumbs()->Current();
  return item ? item->caption : "(none)";
}

}  // namespace library_walk
