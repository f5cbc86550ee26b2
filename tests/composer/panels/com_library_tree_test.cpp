// The library tree's model alone: a node made from its parent's listing scans the folder
// that listing named, whatever became of it between the two.
#include "library/panels/com_library_tree.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
      // The model keeps its listings: each of these must show as a fresh listing would.
      {"a folder gains a file of the kind",
       [](const zef_test::TempDir& dir) {
         make_file(dir / ("lib/A/E/w" + canvas_tool_extension(gCanvasTools[0])));
       },
       {"A", "A/B", "A/C", "A/C/deeper", "A/E"}},
      {"a folder loses its only file of the kind",
       [](const zef_test::TempDir& dir) { fs::remove(dir / ("lib/A/B/x" + canvas_tool_extension(gCanvasTools[0]))); },
       {"A", "A/C", "A/C/deeper"}},
      {"renamed, another folder moved to its name",
       [](const zef_test::TempDir& dir) {
         fs::rename(dir / "lib/A", dir / "lib/Was");
         fs::rename(dir / "outside", dir / "lib/A");
       },
       {"A", "A/D"}},
      {"replaced by a new folder",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/A");
         make_file(dir / ("lib/A/F/v" + canvas_tool_extension(gCanvasTools[0])));
       },
       {"A", "A/F"}},
      // Root reads it all the same: shown as a fresh listing shows it.
      {"made unreadable",
       [](const zef_test::TempDir& dir) { fs::permissions(dir / "lib/A", fs::perms::none); },
       geteuid() == 0 ? std::vector<std::string>{"A", "A/B", "A/C", "A/C/deeper"} : std::vector<std::string>{"A"}},
  };
  const std::string ext = canvas_tool_extension(gCanvasTools[0]);
  // At once: the change falls within the clock's tick of the listings, where the folders'
  // change times may not tell it; settled: the listings were taken well after the folders'
  // last change, as the model then trusts them.
  for (const bool settled : {false, true}) {
    for (const rCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (settled ? ", after the folders settled" : ", at once"));
      zef_test::TempDir dir;
      make_file(dir / ("lib/A/B/x" + ext));
      make_file(dir / ("lib/A/C/deeper/y" + ext));
      make_file(dir / ("outside/D/z" + ext));
      if (settled) ASSERT_TRUE(zef_test::wait_until_folders_settle(dir.path()));
      cLibraryTreeModel model(library_kinds());
      model.SetFolder(dir / "lib");
      // The roots' scans listed A; A is made, and scans its own folder, when its root opens.
      c.change(dir);
      const QModelIndex lines = model.index(0, 0);
      std::vector<std::string> shown;
      open_all(model, lines, shown);
      EXPECT_EQ(shown, c.lines);
      if (fs::exists(dir / "lib/A")) fs::permissions(dir / "lib/A", fs::perms::owner_all);
    }
  }
}

// Every kind's nodes opened over the kept listings, then the library changed and the tree made
// again from its roots: the nodes show the library as it is now.
TEST(LibraryTree, ANewTreeAfterAChangeShowsTheLibraryAsItIs) {
  zef_test::TempDir dir;
  const std::string tool = canvas_tool_extension(gCanvasTools[0]);
  const std::string other = canvas_tool_extension(gCanvasTools[1]);
  make_file(dir / ("lib/A/B/x" + tool));
  make_file(dir / ("lib/A/C/y" + other));
  ASSERT_TRUE(zef_test::wait_until_folders_settle(dir.path()));
  cLibraryTreeModel model(library_kinds());
  const auto open_kinds = [&] {
    model.SetFolder(dir / "lib");
    std::vector<std::string> first, second;
    open_all(model, model.index(0, 0), first);
    open_all(model, model.index(1, 0), second);
    return std::make_pair(first, second);
  };
  using tShown = std::pair<std::vector<std::string>, std::vector<std::string>>;
  EXPECT_EQ(open_kinds(), (tShown{{"A", "A/B"}, {"A", "A/C"}}));
  fs::rename(dir / ("lib/A/C/y" + other), dir / ("lib/A/C/y" + tool));
  EXPECT_EQ(open_kinds(), (tShown{{"A", "A/B", "A/C"}, {}}));
}

}  // namespace
