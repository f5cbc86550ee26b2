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
