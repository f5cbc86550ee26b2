/*
 * Checks how cFileName splits a name into drive, folder, name and extension, composes new texts
 * from those parts, expands relative names and copies itself. The tables hand in a text and
 * compare exact strings. Error state lives in the name object and is set by const getters too: a
 * getter that fails overwrites what an earlier call left, which fixes the order of the checks. A
 * name without text, an empty text and a text that cannot be parsed are three different states,
 * each with its own answers.
 */
#include "framework/system/zef_platform_file_name.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "framework/core/zef_base_error.h"

namespace {

// ---- splitting ----

TEST(FileName, SplitsIntoItsParts) {
  struct Row {
    std::string text;
    // A lone "/" at the front is the drive, and path and directory include it. The extension
    // starts at the last dot of the final part: "file.tar.gz" gives ".gz" and "x..y" gives "x."
    // and ".y", while the last dot of "notes." and ".." stays in the name.
    const char *drive, *path, *directory, *name, *extension, *name_with_extension;
    // Folder parts, with the root counted as one: "/a/b/file.txt" has "/", "a/" and "b/", so 3,
    // and "a/b/file.txt" has 2.
    int32_t levels;
  } rows[] = {
      {"/a/b/file.txt", "/", "/a/b/", "/a/b/", "file", ".txt", "file.txt", 3},
      {"a/b/file.txt", "", "a/b/", "a/b/", "file", ".txt", "file.txt", 2},
      {"file.txt", "", "", "", "file", ".txt", "file.txt", 0},
      {"file.tar.gz", "", "", "", "file.tar", ".gz", "file.tar.gz", 0},
      {".cfg", "", "", "", "", ".cfg", ".cfg", 0},
      {"/dir/.cfg", "/", "/dir/", "/dir/", "", ".cfg", ".cfg", 2},
      {"notes.", "", "", "", "notes.", "", "notes.", 0},
      {"x..y", "", "", "", "x.", ".y", "x..y", 0},
      {"..", "", "", "", "..", "", "..", 0},
      {"/", "/", "/", "/", "", "", "", 1},
      {"/data/", "/", "/data/", "/data/", "", "", "", 2},
      {"../a/x", "", "../a/", "../a/", "x", "", "x", 2},
      {"/a/b/..", "/", "/a/b/", "/a/b/", "..", "", "..", 3},
      // Dots that other systems refuse at the end of a folder name are plain names here.
      {"./x", "", "./", "./", "x", "", "x", 1},
      {"x./y", "", "x./", "x./", "y", "", "y", 1},
      {".../y", "", ".../", ".../", "y", "", "y", 1},
      // Colons, backslashes and wildcards are ordinary characters.
      {"a:b", "", "", "", "a:b", "", "a:b", 0},
      {"C:\\dir\\x.png", "", "", "", "C:\\dir\\x", ".png", "C:\\dir\\x.png", 0},
      {"/tmp/*.*", "/", "/tmp/", "/tmp/", "*", ".*", "*.*", 2},
      {"a?b*", "", "", "", "a?b*", "", "a?b*", 0},
      {"", "", "", "", "", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const cFileName name(row.text);
    EXPECT_EQ(name.Drive(), row.drive);
    EXPECT_EQ(name.Path(), row.path);
    EXPECT_EQ(name.FullPath(), row.directory);
    EXPECT_EQ(name.Name(), row.name);
    EXPECT_EQ(name.Extension(), row.extension);
    EXPECT_EQ(name.NameWithExtension(), row.name_with_extension);
    EXPECT_EQ(name.PathLevels(), row.levels);
    EXPECT_EQ(name.LastError(), errNone);
    EXPECT_EQ(name.FullName(), row.text);
  }
}

TEST(FileName, RefusedNamesTellTheCodeAndOffset) {
  struct Row {
    // A std::string and not a char pointer, because two rows hold a zero byte that would end a C
    // string; their lengths are given explicitly.
    std::string text;
    int32_t code;
    // The offset counts from 0 and points at the second of two slashes: in "/a/b//" that is 5.
    const char* tag;
    int32_t levels;  // reached before the fault
  } rows[] = {
      {"a//b", errCharNotExpected, "{// at offs 2}", 1},
      {"//x", errCharNotExpected, "{// at offs 1}", 0},
      {"/a/b//", errCharNotExpected, "{// at offs 5}", 3},
      {std::string("a\0b", 3), errCharNotAllowed, "{#0 at offs 1}", 0},
      {std::string("/x/\0", 4), errCharNotAllowed, "{#0 at offs 3}", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    const cFileName name(row.text);
    EXPECT_EQ(name.PathLevels(), row.levels);
    // The parse's own code and tag have to be read here: Name() below replaces them with
    // errPrivateCall.
    EXPECT_EQ(name.LastError(), row.code);
    EXPECT_EQ(name.LastErrorTag(), row.tag);
    // The part getters answer nothing and say that the parse failed.
    EXPECT_EQ(name.Name(), "");
    EXPECT_EQ(name.LastError(), errPrivateCall);
    EXPECT_EQ(name.LastErrorTag(), "{Self.scan_buffer}");
    // The name itself is kept as assigned.
    EXPECT_EQ(name.FullName(), row.text);
  }
}

TEST(FileName, ANameWithoutTextDiffersFromTheEmptyText) {
  // Default construction leaves no text at all, and then even Path and FullName record
  // errInvariant; the empty text further down is a valid name whose parts are empty.
  const cFileName none;
  EXPECT_FALSE(none.HasText());
  EXPECT_EQ(none.Path(), "");
  EXPECT_EQ(none.LastError(), errInvariant);
  EXPECT_EQ(none.FullName(), "");
  EXPECT_EQ(none.LastError(), errInvariant);

  const cFileName empty("");
  EXPECT_TRUE(empty.HasText());
  EXPECT_EQ(empty.Path(), "");
  EXPECT_EQ(empty.LastError(), errNone);
}

TEST(FileName, PathLevelsCountFromOne) {
  struct Row {
    const char* text;
    // Levels start at 1. With three levels, 0 and 4 both miss and give "{from=NIL}", while a name
    // with no folder part gives "{path=NIL}".
    int32_t index;
    const char* part;
    int32_t code;
    const char* tag;
  } rows[] = {
      {"/a/b/file.txt", 1, "/", errNone, ""},
      {"/a/b/file.txt", 2, "a/", errNone, ""},
      {"/a/b/file.txt", 3, "b/", errNone, ""},
      {"/a/b/file.txt", 0, "", errInvariant, "{from=NIL}"},
      {"/a/b/file.txt", 4, "", errInvariant, "{from=NIL}"},
      {"a/bc/x", 1, "a/", errNone, ""},
      {"a/bc/x", 2, "bc/", errNone, ""},
      {"file.txt", 1, "", errInvariant, "{path=NIL}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " level " << row.index);
    const cFileName name(row.text);
    EXPECT_EQ(name.PathPart(row.index), row.part);
    EXPECT_EQ(name.LastError(), row.code);
    EXPECT_EQ(name.LastErrorTag(), row.tag);
  }
  EXPECT_EQ(cFileName("/a/b/file.txt").LastPathPart(), "b/");
  EXPECT_EQ(cFileName("/data/").LastPathPart(), "data/");
  EXPECT_EQ(cFileName("file.txt").LastPathPart(), "");
}

TEST(FileName, PartsAreHeldUntilTheNameChanges) {
  cFileName name("/a/shot.jpg");
  // The getter returns a reference to a string held in the name, so a second call must give the
  // same address. The pointer is not used after SetExtension, which makes the held part out of
  // date.
  const std::string* first = &name.Extension();
  EXPECT_EQ(&name.Extension(), first);
  EXPECT_EQ(name.PathPart(2), "a/");
  EXPECT_EQ(name.PathPart(1), "/");  // another level replaces the held one
  // The dot may be left out, and the held ".jpg" must be dropped here or the next getter would
  // still answer it.
  ASSERT_TRUE(name.SetExtension("png"));
  EXPECT_EQ(name.Extension(), ".png");
  EXPECT_EQ(name.FullName(), "/a/shot.png");
}

// ---- composing ----

TEST(FileName, ChangesComposeTheNewText) {
  struct Row {
    const char* before;  // null: a name without text
    const char* operation;
    // SetFullPath replaces drive and folders together, SetPath the folders only: "/a/x.png"
    // becomes "/b/x.png" with "/b" and "/c/d/x.png" with "c/d". A missing slash after the folder
    // is added. IncreasePath adds below the last folder, keeps "f.txt" relative as "sub/f.txt",
    // but starts at the root when there was no text: "/sub/".
    std::function<bool(cFileName&)> change;
    const char* after;
  } rows[] = {
      {"shot", "SetExtension png", [](cFileName& n) { return n.SetExtension("png"); }, "shot.png"},
      {"shot.jpg", "SetExtension png", [](cFileName& n) { return n.SetExtension("png"); }, "shot.png"},
      {"shot.jpg", "SetExtension .gif", [](cFileName& n) { return n.SetExtensionChars(".gif"); }, "shot.gif"},
      {"shot.jpg", "SetExtension empty", [](cFileName& n) { return n.SetExtension(""); }, "shot"},
      {nullptr, "SetExtension on nothing", [](cFileName& n) { return n.SetExtension("png"); }, ".png"},
      {"/a/x.png", "SetName", [](cFileName& n) { return n.SetName("y"); }, "/a/y.png"},
      {"/a/", "SetName on a folder", [](cFileName& n) { return n.SetNameChars("y"); }, "/a/y"},
      {"/a/x.png", "SetFullPath", [](cFileName& n) { return n.SetFullPath("/b"); }, "/b/x.png"},
      {"/a/x.png", "SetFullPath empty", [](cFileName& n) { return n.SetFullPath(""); }, "x.png"},
      {nullptr, "SetFullPath on nothing", [](cFileName& n) { return n.SetFullPathChars("/b"); }, "/b/"},
      {"/a/x.png", "SetPath", [](cFileName& n) { return n.SetPath("c/d"); }, "/c/d/x.png"},
      {"a/x.png", "SetPath empty", [](cFileName& n) { return n.SetPath(""); }, "x.png"},
      {"a/x", "SetDrive root", [](cFileName& n) { return n.SetDrive("/"); }, "/a/x"},
      {"/a/x", "SetDrive empty", [](cFileName& n) { return n.SetDrive(""); }, "a/x"},
      {"/a/x", "SetDrive mount", [](cFileName& n) { return n.SetDrive("/mnt/usb/"); }, "/mnt/usb/a/x"},
      {"/data/file.txt", "IncreasePath", [](cFileName& n) { return n.IncreasePath("sub"); }, "/data/sub/file.txt"},
      {"/data/file.txt", "IncreasePath root", [](cFileName& n) { return n.IncreasePath("/"); }, "/data/file.txt"},
      {"/data/file.txt", "IncreasePath /sub/", [](cFileName& n) { return n.IncreasePath("/sub/"); },
       "/data/sub/file.txt"},
      // A relative name stays relative.
      {"a/f.txt", "IncreasePath relative", [](cFileName& n) { return n.IncreasePath("sub"); }, "a/sub/f.txt"},
      {"f.txt", "IncreasePath without path", [](cFileName& n) { return n.IncreasePath("sub/"); }, "sub/f.txt"},
      {nullptr, "IncreasePath on nothing", [](cFileName& n) { return n.IncreasePath("sub"); }, "/sub/"},
      {nullptr, "AssignParts", [](cFileName& n) { return n.AssignParts("/a", "x", "txt"); }, "/a/x.txt"},
      {nullptr, "AssignParts no path", [](cFileName& n) { return n.AssignPartsChars("", "x", ".txt"); }, "x.txt"},
      {nullptr, "AssignParts folder", [](cFileName& n) { return n.AssignParts("/a/", "x", ""); }, "/a/x"},
      {nullptr, "AssignAllParts root", [](cFileName& n) { return n.AssignAllParts("/", "a/b", "x", "txt"); },
       "/a/b/x.txt"},
      {nullptr, "AssignAllParts rooted path", [](cFileName& n) { return n.AssignAllParts("", "a", "x", ""); },
       "/a/x"},
      {nullptr, "AssignAllParts root name", [](cFileName& n) { return n.AssignAllParts("/", "", "x", ""); }, "/x"},
      {nullptr, "AssignAllParts mount", [](cFileName& n) { return n.AssignAllParts("/mnt", "/a", "", ""); },
       "/mnt/a/"},
      {"/a", "AddBackslash", [](cFileName& n) { return n.AddBackslash(); }, "/a/"},
      {"/a/", "AddBackslash twice", [](cFileName& n) { return n.AddBackslash(); }, "/a/"},
      {"", "AddBackslash on the empty text", [](cFileName& n) { return n.AddBackslash(); }, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    cFileName name;
    // Null must skip Assign: assigning "" would make an empty text, which behaves differently, for
    // instance AddBackslash succeeds on it and fails without text.
    if (row.before) name.Assign(row.before);
    EXPECT_TRUE(row.change(name));
    EXPECT_EQ(name.FullName(), row.after);
  }
}

TEST(FileName, AFailedChangeKeepsTheOldName) {
  cFileName name("a//b.png");
  // Replacing one part needs the others from the parse, and the double slash makes that fail, so
  // the change stops before the text is touched.
  EXPECT_FALSE(name.SetExtension("jpg"));
  EXPECT_EQ(name.LastError(), errPrivateCall);
  EXPECT_EQ(name.FullName(), "a//b.png");
  EXPECT_FALSE(name.IncreasePath("x"));
  EXPECT_FALSE(name.SetFullPath("/c"));
  EXPECT_EQ(name.FullName(), "a//b.png");

  cFileName none;
  EXPECT_FALSE(none.AddBackslash());
  EXPECT_FALSE(none.Expand());
  EXPECT_EQ(none.LastError(), errInvariant);
  // An empty addition is refused, although the table above accepts "/" as one that changes
  // nothing.
  EXPECT_FALSE(cFileName("/a/").IncreasePath(""));
}

TEST(FileName, ExpandResolvesAgainstTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Taken at run time, as the tests may be started from any folder. If that is the root, the table
  // uses an empty prefix, so "/y/z" is expected and not "//y/z".
  const std::string here = cwd;
  struct Row {
    const char* text;
    std::string expanded;
  } rows[] = {
      {"/a/b/../c/", "/a/c/"},
      {"/a/./b", "/a/b"},
      {"/..", "/"},
      {"x/../y/./z", (here == "/" ? "" : here) + "/y/z"},
      {".", here},
  };
  for (const Row& row : rows) {
    cFileName name(row.text);
    EXPECT_TRUE(name.Expand()) << row.text;
    EXPECT_EQ(name.FullName(), row.expanded) << row.text;
  }
}

TEST(FileName, LongNamesGoToThePlatformUnchanged) {
  // Both parts exceed the usual Linux limits of 255 bytes for one part and 4096 for a path, so a
  // fixed buffer of that size would cut the name.
  const std::string long_name = "/" + std::string(300, 'a') + "/" + std::string(5000, 'b') + ".txt";
  cFileName name(long_name);
  EXPECT_EQ(name.SystemName(), long_name);
  EXPECT_EQ(name.FullName(), long_name);
  EXPECT_EQ(name.Extension(), ".txt");
  auto clone = name.Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->SystemName(), long_name);
  EXPECT_EQ(clone->Extension(), ".txt");
}

TEST(FileName, CloneCopiesTextAndErrorState) {
  cFileName source("a//b.png");
  // Called only for its failure, which records errPrivateCall; without it the clone would have no
  // such state to show.
  source.Name();
  auto clone = source.Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->LastError(), errPrivateCall);
  EXPECT_EQ(clone->FullName(), "a//b.png");
  EXPECT_TRUE(clone->Identify(cFileName::TypeId()));
  EXPECT_TRUE(clone->Identify(cBase::TypeId()));
}

TEST(FileName, ProviderNamesItsCodesAndHandsOnTheRest) {
  struct Row {
    int32_t code;
    const char* name;
  } rows[] = {{errInvalidPathString, "errInvalidPathString"},
              {errCharNotAllowed, "errCharNotAllowed"},
              {errCharNotExpected, "errCharNotExpected"},
              {errSeqNotComplete, "errSeqNotComplete"},
              {errInvariant, "errInvariant"}};
  for (const Row& row : rows) {
    auto text = file_name_error_string(row.code);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->valid) << row.code;
    EXPECT_EQ(text->name, row.name);
    EXPECT_FALSE(text->message.empty());
  }
  EXPECT_EQ(file_name_error_string(errCharNotAllowed)->message,
            "cFileName string contains character which is not allowed.");
  // A code the provider does not know still gives a result to read, marked as not valid.
  EXPECT_FALSE(file_name_error_string(303)->valid);
}

}  // namespace
