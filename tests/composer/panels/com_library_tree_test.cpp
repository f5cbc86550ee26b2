// The library tree's model alone: a node made from its parent's listing scans the folder
// that listing named, whatever became of it between the two.
#include "composer/panels/com_library_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "composer/canvas/com_canvas_modes.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace fs = std::filesystem;

namespace {

void make_file(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  zef_test::write_file(path, "x");
}

// Every node below the index, each opened, by its path below the library, in the model's order.
void open_all(cLibraryTreeModel& model, const QModelIndex& parent, std::vector<std::string>& out) {
  if (model.canFetchMore(parent)) model.fetchMore(parent);
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    out.push_back(model.Node(child)->rel_path);
    open_all(model, child, out);
  }
}

TEST(LibraryTree, ANodeScansTheFolderItsParentListedWhateverBecameOfIt) {
  struct rCase {
    const char* name;
    void (*change)(const zef_test::TempDir& dir);
    std::vector<std::string> lines;  // the first kind's tree, opened whole
  };
  const rCase cases[] = {
      {"unchanged", [](const zef_test::TempDir&) {}, {"A", "A/B", "A/C", "A/C/deeper"}},
      {"vanished: shown, with nothing below",
       [](const zef_test::TempDir& dir) { fs::remove_all(dir / "lib/A"); }, {"A"}},
      // The folder is opened as the system resolves its path, as it always was.
      {"swapped for a link to a folder: the link's folders",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/A");
         fs::create_directory_symlink(dir / "outside", dir / "lib/A");
       },
       {"A", "A/D"}},
      {"a link to a folder beside its folders: left out",
       [](const zef_test::TempDir& dir) { fs::create_directory_symlink(dir / "outside", dir / "lib/A/L"); },
       {"A", "A/B", "A/C", "A/C/deeper"}},
  };
  const std::string ext = canvas_tool_extension(gCanvasTools[0]);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir dir;
    make_file(dir / ("lib/A/B/x" + ext));
    make_file(dir / ("lib/A/C/deeper/y" + ext));
    make_file(dir / ("outside/D/z" + ext));
    cLibraryTreeModel model(library_kinds());
    model.SetFolder(dir / "lib");
    // The roots' scans listed A; A is made, and scans its own folder, when its root opens.
    c.change(dir);
    const QModelIndex lines = model.index(0, 0);
    std::vector<std::string> shown;
    open_all(model, lines, shown);
    EXPECT_EQ(shown, c.lines);
  }
}

}  // namespace
