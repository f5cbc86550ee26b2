// The sub-folders of a library folder with their empty flags, deep items included.
#include "tools/browser/com_thumb_subdirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/zef_test.h"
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
