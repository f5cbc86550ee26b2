// The sub-folders of a library folder with their empty flags, deep items included.
#include "tools/browser/com_thumb_subdirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/zef_test.h"
#include "support/zef_test_file.h"
#include "tests/tools/browser/com_test_thumbs.h"

namespace {

std::string listing(const cThumbSubdirs& dirs) {
  std::string s;
  for (int32_t i = 1; i <= dirs.Count(); ++i) s += dirs.Item(i).name + (dirs.Item(i).empty ? "- " : "+ ");
  return s;
}

TEST(ThumbSubdirs, ScanSortsInAnyCaseAndFlagsEmptyFolders) {
  zef_test::TempDir dir;
  com_test::write_file(dir / "lib/beta/one.tool", "x");
  com_test::write_file(dir / "lib/Alpha/two.TOOL", "x");
  com_test::write_file(dir / "lib/gamma/three.png", "x");
  std::filesystem::create_directories(dir / "lib/delta");
  // Items only deeper down: the folder leads to them, so it is not empty.
  com_test::write_file(dir / "lib/Deep/a/b/c/red.tool", "x");
  // A folder named like the mask is no file.
  std::filesystem::create_directories(dir / "lib/epsilon/inner.tool");
  com_test::write_file(dir / "lib/file.tool", "x");

  cThumbSubdirs dirs;
  dirs.Scan(dir / "lib/*.tool");
  EXPECT_EQ(listing(dirs), "Alpha+ beta+ Deep+ delta- epsilon- gamma- ");
  EXPECT_EQ(dirs.Item(1).path, dir / "lib/Alpha/");
  EXPECT_EQ(dirs.CountNonEmpty(), 3);
  EXPECT_EQ(dirs.NonEmptyItem(1)->name, "Alpha");
  EXPECT_EQ(dirs.NonEmptyItem(3)->name, "Deep");
  EXPECT_EQ(dirs.NonEmptyItem(4), nullptr);
  EXPECT_EQ(dirs.NonEmptyItem(0), nullptr);
  // Another mask over the same folders.
  dirs.Scan(dir / "lib/*.png");
  EXPECT_EQ(listing(dirs), "Alpha- beta- Deep- delta- epsilon- gamma+ ");
  // A folder that is not there lists nothing.
  dirs.Scan(dir / "none/*.tool");
  EXPECT_EQ(dirs.Count(), 0);
}

// Scans of several masks through one pass of listings flag the folders as scans without it,
// and the pass's listings are those of its time: a file added after them counts at the next
// pass.
TEST(ThumbSubdirs, ScansThroughOnePassAsWithoutIt) {
  zef_test::TempDir dir;
  com_test::write_file(dir / "lib/a/one.tool", "x");
  com_test::write_file(dir / "lib/a/b/two.png", "x");
  com_test::write_file(dir / "lib/c/d/e/three.svg", "x");
  com_test::write_file(dir / "lib/c/four.PNG", "x");
  std::filesystem::create_directories(dir / "lib/empty/deeper");
  std::filesystem::create_directories(dir / "lib/f/named.tool");
  std::filesystem::create_directory_symlink(dir / "lib/a", dir / "lib/f/link");
  const char* masks[] = {"lib/*.tool", "lib/*.png", "lib/*.svg", "lib/*", "lib/c/*.svg", "lib/a/*.png", "none/*"};
  cFolderListings pass;
  for (const char* mask : masks) {
    cThumbSubdirs alone, shared;
    alone.Scan(dir / mask);
    shared.Scan(dir / mask, &pass);
    EXPECT_EQ(listing(shared), listing(alone)) << mask;
    for (int32_t i = 1; i <= alone.Count() && i <= shared.Count(); ++i)
      EXPECT_EQ(shared.Item(i).path, alone.Item(i).path) << mask;
  }
  com_test::write_file(dir / "lib/empty/deeper/late.tool", "x");
  cThumbSubdirs kept, next;
  kept.Scan(dir / "lib/*.tool", &pass);
  EXPECT_EQ(listing(kept), "a+ c- empty- f- ");
  cFolderListings next_pass;
  next.Scan(dir / "lib/*.tool", &next_pass);
  EXPECT_EQ(listing(next), "a+ c- empty+ f- ");
}

// A tree scans a folder below by the path its parent's scan gave (ScanFolder), not by a mask
// parsed again: the two agree whatever became of the folder since the parent's scan.
TEST(ThumbSubdirs, AFolderBelowScansByItsPathAsByItsMask) {
  struct rCase {
    const char* name;
    void (*change)(const zef_test::TempDir& dir);
  };
  const rCase cases[] = {
      {"unchanged", [](const zef_test::TempDir&) {}},
      {"vanished", [](const zef_test::TempDir& dir) { std::filesystem::remove_all(dir / "lib/a"); }},
      {"swapped for a link to a folder",
       [](const zef_test::TempDir& dir) {
         std::filesystem::remove_all(dir / "lib/a");
         std::filesystem::create_directory_symlink(dir / "outside", dir / "lib/a");
       }},
      // Root reads it all the same: the two ways agree either way.
      {"unreadable",
       [](const zef_test::TempDir& dir) {
         std::filesystem::permissions(dir / "lib/a", std::filesystem::perms::none);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    zef_test::TempDir dir;
    com_test::write_file(dir / "lib/a/b/one.tool", "x");
    std::filesystem::create_directories(dir / "lib/a/c");
    // Names a mask or a parse could take for something else.
    com_test::write_file(dir / "lib/a/x*y/deep/two.tool", "x");
    com_test::write_file(dir / "lib/a/.hidden/three.TOOL", "x");
    com_test::write_file(dir / "lib/a/sp ace\\q?/four.png", "x");
    com_test::write_file(dir / "outside/d/five.tool", "x");
    std::filesystem::create_directories(dir / "outside/e");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "lib/a/link");
    cThumbSubdirs top;
    top.Scan(dir / "lib/*.tool");
    ASSERT_EQ(listing(top), "a+ ");
    c.change(dir);
    const std::string folder = top.Item(1).path;
    cThumbSubdirs by_mask, by_path;
    by_mask.Scan(folder + "*.tool");
    by_path.ScanFolder(folder, "*.tool");
    EXPECT_EQ(listing(by_path), listing(by_mask));
    for (int32_t i = 1; i <= by_mask.Count() && i <= by_path.Count(); ++i)
      EXPECT_EQ(by_path.Item(i).path, by_mask.Item(i).path);
    if (std::string(c.name) == "unchanged") EXPECT_EQ(listing(by_path), ".hidden+ b+ c- sp ace\\q?- x*y+ ");
    if (std::filesystem::exists(dir / "lib/a"))
      std::filesystem::permissions(dir / "lib/a", std::filesystem::perms::owner_all);
  }
}

// A folder's scan through the listings its parent's scan kept flags the folders as a fresh
// scan does, whatever became of the folder since: at once (within the clock's tick of the
// listings, where the folder's change time may not tell) and after the listings settled, when
// folders whose kept listings stand are stamped by their paths (names a path could take for
// something else among them), and with the library reached through a link.
TEST(ThumbSubdirs, ScansThroughKeptListingsAsAFreshScanWould) {
  namespace fs = std::filesystem;
  struct rCase {
    const char* name;
    void (*change)(const zef_test::TempDir& dir);
  };
  const rCase cases[] = {
      {"unchanged", [](const zef_test::TempDir&) {}},
      {"gains a matching file", [](const zef_test::TempDir& dir) { com_test::write_file(dir / "lib/a/c/new.tool", "x"); }},
      {"a folder below gains one", [](const zef_test::TempDir& dir) { com_test::write_file(dir / "lib/a/c/d/new.tool", "x"); }},
      {"loses its matching file", [](const zef_test::TempDir& dir) { fs::remove(dir / "lib/a/b/one.tool"); }},
      {"its file renamed to another kind",
       [](const zef_test::TempDir& dir) { fs::rename(dir / "lib/a/b/one.tool", dir / "lib/a/b/one.png"); }},
      {"renamed, another folder renamed to its name",
       [](const zef_test::TempDir& dir) {
         fs::rename(dir / "lib/a", dir / "lib/was_a");
         fs::rename(dir / "lib/other", dir / "lib/a");
       }},
      {"replaced by a new folder",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/a");
         com_test::write_file(dir / "lib/a/c/two.tool", "x");
       }},
      {"swapped for a link to a folder",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/a");
         fs::create_directory_symlink(dir / "lib/other", dir / "lib/a");
       }},
      {"a folder below swapped for a link",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/a/b");
         fs::create_directory_symlink(dir / "lib/other/e", dir / "lib/a/b");
       }},
      {"vanished", [](const zef_test::TempDir& dir) { fs::remove_all(dir / "lib/a"); }},
      // Root reads it all the same: the two ways agree either way.
      {"unreadable", [](const zef_test::TempDir& dir) { fs::permissions(dir / "lib/a", fs::perms::none); }},
      {"a folder below made unreadable",
       [](const zef_test::TempDir& dir) { fs::permissions(dir / "lib/a/c/d", fs::perms::none); }},
      {"a hidden folder's folder gains one",
       [](const zef_test::TempDir& dir) { com_test::write_file(dir / "lib/a/.hidden/deep/new.TOOL", "x"); }},
      {"a folder of dots, stars and spaces gains one below",
       [](const zef_test::TempDir& dir) { com_test::write_file(dir / "lib/a/.../x*y. \\?/new.tool", "x"); }},
      {"a folder named like the kind gains a file of it",
       [](const zef_test::TempDir& dir) { com_test::write_file(dir / "lib/a/c/named.tool/new.tool", "x"); }},
      {"a folder two below swapped for a link",
       [](const zef_test::TempDir& dir) {
         fs::remove_all(dir / "lib/a/c/d");
         fs::create_directory_symlink(dir / "lib/other/e", dir / "lib/a/c/d");
       }},
  };
  for (const bool through_link : {false, true}) {
    for (const bool settled : {false, true}) {
      for (const rCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (settled ? ", after the listings settled" : ", at once") +
                     (through_link ? ", through a link" : ""));
        zef_test::TempDir dir;
        com_test::write_file(dir / "lib/a/b/one.tool", "x");
        fs::create_directories(dir / "lib/a/c/d");
        fs::create_directories(dir / "lib/a/c/named.tool");
        fs::create_directories(dir / "lib/a/.hidden/deep");
        fs::create_directories(dir / "lib/a/.../x*y. \\?");
        com_test::write_file(dir / "lib/other/e/three.tool", "x");
        fs::create_directories(dir / "lib/other/f");
        fs::create_directory_symlink(dir / "lib", dir / "lib_link");
        if (settled) ASSERT_TRUE(zef_test::wait_until_folders_settle(dir / "lib"));
        const std::string top = dir / (through_link ? "lib_link/" : "lib/");
        const std::string folder = top + "a/";
        cFolderListings kept;
        cThumbSubdirs parent, node, fresh;
        parent.ScanFolderKept(top, "*.tool", kept);
        ASSERT_EQ(listing(parent), "a+ other+ ");
        c.change(dir);
        node.ScanFolderKept(folder, "*.tool", kept);
        fresh.ScanFolder(folder, "*.tool");
        EXPECT_EQ(listing(node), listing(fresh));
        for (int32_t i = 1; i <= node.Count() && i <= fresh.Count(); ++i)
          EXPECT_EQ(node.Item(i).path, fresh.Item(i).path);
        if (settled && std::string(c.name) == "unchanged") {
          // Nothing changed: the scans again take every listing kept.
          const int64_t taken = kept.ListingsTaken();
          node.ScanFolderKept(folder, "*.tool", kept);
          parent.ScanFolderKept(top, "*.tool", kept);
          EXPECT_EQ(kept.ListingsTaken(), taken);
          EXPECT_EQ(listing(node), "...- .hidden- b+ c- ");
        }
        for (const char* below : {"lib/a", "lib/a/c/d"})
          if (fs::exists(dir / below)) fs::permissions(dir / below, fs::perms::owner_all);
      }
    }
  }
}

TEST(ThumbSubdirs, FollowsNoLinkAndStopsAtTheDepthLimit) {
  zef_test::TempDir dir;
  com_test::write_file(dir / "outside/far.tool", "x");
  std::filesystem::create_directories(dir / "lib/linked");
  std::filesystem::create_directory_symlink(dir / "outside", dir / "lib/linked/to_outside");
  // A link back up would loop without the rule.
  std::filesystem::create_directory_symlink(dir / "lib", dir / "lib/linked/loop");
  // 32 levels below the listed folder hold the file; 33 do not count.
  std::string near = "lib/near", far = "lib/far";
  for (int32_t i = 1; i < cnThumbSubdirDepth; ++i) near += "/d";
  for (int32_t i = 1; i <= cnThumbSubdirDepth; ++i) far += "/d";
  com_test::write_file(dir / (near + "/x.tool"), "x");
  com_test::write_file(dir / (far + "/x.tool"), "x");

  cThumbSubdirs dirs;
  dirs.Scan(dir / "lib/*.tool");
  EXPECT_EQ(listing(dirs), "far- linked- near+ ");
}

}  // namespace
