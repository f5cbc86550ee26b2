/*
 * Runs folder and path functions against a real file system: creation, removal, walking, listing,
 * stamps, masks, tree copies, scans, mount points and the temporary folder. The fixture gives a
 * test its own temporary folder; the test builds files, folders and links below it, calls a
 * function, and compares the answer with what std::filesystem, readdir or a written-out table
 * says. Several tests plant a link to a sibling folder, often called "outside", and then check
 * that nothing behind it was visited or changed. The current folder, TMPDIR and the descriptor
 * limit belong to the whole process, so a test that alters one puts it back or works in a child
 * process.
 */
#include "framework/system/zef_platform_file_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using zef_test::read_file;
using zef_test::write_file;

class DirTest : public ::testing::Test {
protected:
  zef_test::TempDir dir;
  // Initialised from dir, so it must stay declared after it. The final slash lets tests append a
  // relative name directly, and matches the form in which the functions return folders.
  std::string root = dir.path().string() + "/";
};

// Every entry of a scan: its name relative to the scanned folder, and its attributes.
std::vector<std::pair<std::string, uint16_t>> scan_all(const std::string& pattern, const std::string& folder) {
  // Null from dir_scan_first means no match and gives an empty result, so a missing folder and an
  // empty one look the same to the callers.
  std::vector<std::pair<std::string, uint16_t>> found;
  tDirScan scan = dir_scan_first(pattern);
  // The first call already holds an entry, so the body runs before dir_scan_next is asked for
  // another.
  for (bool more = scan != nullptr; more; more = dir_scan_next(scan.get())) {
    std::string name = scan->entry.FullName();
    EXPECT_EQ(name.substr(0, folder.size()), folder);
    found.emplace_back(name.substr(folder.size()), scan->attributes);
  }
  // Entries arrive in the system's order. Sorting by name bytes lets callers write a fixed list,
  // in which ".hidden" comes before "B.Png" and that before "a.png".
  std::sort(found.begin(), found.end());
  // Also reached with a null scan, when nothing matched. Closing must leave the caller's handle
  // empty, which the next line checks.
  dir_scan_close(scan);
  EXPECT_FALSE(scan);
  return found;
}

// Restores the current folder after a test that changes it.
class CurrentFolder {
public:
  CurrentFolder() : mSaved(fs::current_path()) {}
  // Tests declare this object in their body, so it runs before the fixture's members are
  // destroyed, and the process has left the temporary folder by then.
  ~CurrentFolder() { fs::current_path(mSaved); }

private:
  fs::path mSaved;
};

// ---- existence and creation ----

TEST_F(DirTest, ExistsTestsTheFolderPart) {
  write_file(root + "file.txt", "x");
  fs::create_directory(root + "sub");
  EXPECT_TRUE(dir_exists(root + "sub"));
  EXPECT_TRUE(dir_exists(root + "sub/"));
  EXPECT_FALSE(dir_exists(root + "file.txt"));
  EXPECT_FALSE(dir_exists(root + "missing"));
  EXPECT_FALSE(dir_exists(""));
  // A name object names its folder: "sub/file.txt" tests "sub/".
  cFileName in_sub(root + "sub/file.txt");
  EXPECT_TRUE(dir_exists_fn(&in_sub));
  EXPECT_EQ(in_sub.LastError(), errNone);
  // The doubled slash makes an empty level. The answer is false as for a missing folder, but the
  // error on the name object tells the two apart.
  cFileName bad(root + "a//b/");
  EXPECT_FALSE(dir_exists_fn(&bad));
  EXPECT_EQ(bad.LastError(), errPrivateCall);
}

TEST_F(DirTest, CreateMakesMissingLevelsOnlyWhenAsked) {
  fs::create_directory(root + "a");
  // Two levels are missing, b and c. Without cnDirRecursive the call must fail and leave a/b
  // unmade as well.
  EXPECT_FALSE(dir_create(root + "a/b/c", 0));
  EXPECT_FALSE(fs::exists(root + "a/b"));
  EXPECT_TRUE(dir_create(root + "a/b/c", cnDirRecursive));
  EXPECT_TRUE(fs::is_directory(root + "a/b/c"));
  EXPECT_TRUE(dir_create(root + "a/b/c/", 0));  // existing: nothing to do
  // The part after the last slash is a file name and is left out: only a/x/ is created. That is a
  // single missing level, so no recursive flag is needed.
  cFileName name(root + "a/x/y.txt");
  EXPECT_TRUE(dir_create_fn(&name, 0));
  EXPECT_TRUE(fs::is_directory(root + "a/x"));
  EXPECT_FALSE(fs::exists(root + "a/x/y.txt"));
}

TEST_F(DirTest, PrivateCreateMakesEveryNewLevelForTheOwner) {
  fs::create_directory(root + "a");
  // Set explicitly, because the mode create_directory gives depends on the umask and the last
  // check compares with exactly 0755.
  fs::permissions(root + "a", fs::perms(0755));
  EXPECT_TRUE(dir_create(root + "a/b/c", cnDirRecursive | cnDirPrivate));
  for (const char* level : {"a/b", "a/b/c"})
    EXPECT_EQ(fs::status(root + level).permissions() & fs::perms::all, fs::perms(0700)) << level;
  EXPECT_EQ(fs::status(root + "a").permissions() & fs::perms::all, fs::perms(0755)) << "an existing level stays";
}

TEST_F(DirTest, AFailedCreateRemovesTheLevelsItMade) {
  fs::create_directory(root + "a");
  // The last level cannot be made: its name is longer than the platform allows.
  cFileName name(root + "a/b/c/" + std::string(300, 'n') + "/");
  // a/b and a/b/c can be made before the long level fails, so the false answer has to come with
  // both removed again. The folder a was there before the call and marks where the undoing stops.
  EXPECT_FALSE(dir_create_fn(&name, cnDirRecursive));
  EXPECT_EQ(name.LastError(), errEInOutError);
  EXPECT_TRUE(fs::exists(root + "a"));
  EXPECT_FALSE(fs::exists(root + "a/b"));
}

TEST_F(DirTest, RelativeLevelsAreMadeInTheCurrentFolder) {
  CurrentFolder keep;
  // From here relative names resolve below root, so "rel/a/b" must appear as root + "rel/a/b". An
  // ASSERT, because otherwise the create would work in whatever folder the process started in.
  ASSERT_TRUE(dir_set_current(root));
  EXPECT_TRUE(dir_create("rel/a/b", cnDirRecursive));
  EXPECT_TRUE(fs::is_directory(root + "rel/a/b"));
  EXPECT_FALSE(dir_set_current(root + "missing"));
}

// ---- every level of a path, listed ----

TEST_F(DirTest, MakePathListsTheLevelsItMadeOutermostFirst) {
  struct Row {
    const char* name;
    std::vector<std::string> before;  // folders there first, below the test's folder
    std::string folder;
    // The levels the call is expected to report, relative to the row's folder, each ending in a
    // slash even if the request had none.
    std::vector<std::string> made;
  };
  // The reported names are cleaned up: with a already there, "a//./b/" reports just "a/b/", with
  // no empty or dot level. If everything exists, the call succeeds and reports nothing.
  const Row rows[] = {
      {"all missing", {}, "a/b/c/", {"a/", "a/b/", "a/b/c/"}},
      {"the inner ones", {"a", "a/b"}, "a/b/c/d/", {"a/b/c/", "a/b/c/d/"}},
      {"without its slash", {}, "a/b", {"a/", "a/b/"}},
      {"doubled slashes and dots", {"a"}, "a//./b/", {"a/b/"}},
      {"all there", {"a", "a/b"}, "a/b/", {}},
  };
  for (const Row& row : rows) {
    // A fresh folder for each row, as the rows reuse the names a, b and c and differ in which of
    // them exist beforehand.
    const zef_test::TempDir here;
    const std::string base = here.path().string() + "/";
    // create_directory makes one level at a time, so a row has to list "a" ahead of "a/b".
    for (const std::string& folder : row.before) fs::create_directory(base + folder);
    std::vector<std::string> made;
    EXPECT_TRUE(mkdir_path(base + row.folder, &made, {.mode = 0750})) << row.name;
    std::vector<std::string> expected;
    for (const std::string& level : row.made) expected.push_back(base + level);
    EXPECT_EQ(made, expected) << row.name;
    // Exactly the mode asked for, whatever the umask; what was there keeps its own.
    for (const std::string& level : made) EXPECT_EQ(zef_test::file_mode(level), 0750u) << row.name << " " << level;
  }
}

TEST_F(DirTest, MakePathEntersNoLinkBelowTheTrustedFolder) {
  const std::string dest = root + "dest/";
  fs::create_directories(root + "elsewhere/inside");
  // Despite its name this link leads to elsewhere, not to dest. A level made through it therefore
  // shows up under elsewhere.
  fs::create_directory_symlink(root + "elsewhere", root + "link-to-dest");
  fs::create_directories(dest + "iData");
  fs::create_directory_symlink(root + "elsewhere", dest + "iData/Tools");
  write_file(dest + "file", "x");
  struct Row {
    const char* name;
    std::string folder;
    // Passed as real_below: levels below this folder must be real folders, while the folder itself
    // and those above it may be reached through links. An empty string turns the check off.
    std::string trusted;
    bool done;
    std::vector<std::string> made;
  };
  // Compare dest + "iData/Tools/new/" with dest + "iData/Tools/free/": both pass the link Tools,
  // but the first is checked below dest and refused, and the second has no trusted folder and is
  // made inside elsewhere.
  const Row rows[] = {
      {"a link below refuses", dest + "iData/Tools/new/", dest, false, {}},
      {"a link as the last level refuses", dest + "iData/Tools/", dest, false, {}},
      {"a file where a folder must be", dest + "file/new/", dest, false, {}},
      {"missing levels below are made", dest + "x/y/", dest, true, {dest + "x/", dest + "x/y/"}},
      {"a missing trusted folder is made too", root + "t/u/", root + "t/", true, {root + "t/", root + "t/u/"}},
      {"a link at the trusted folder is the owner's", root + "link-to-dest/n/", root + "link-to-dest/", true,
       {root + "link-to-dest/n/"}},
      {"a link above the trusted folder too", root + "link-to-dest/inside/m/", root + "link-to-dest/inside/", true,
       {root + "link-to-dest/inside/m/"}},
      {"no trusted folder: the system resolves", dest + "iData/Tools/free/", "", true, {dest + "iData/Tools/free/"}},
      {"a relative folder", "rel/a/", "", false, {}},
      {"a dot-dot level", dest + "../up/", dest, false, {}},
  };
  // All rows work on one tree, in order. Each successful row makes levels that no earlier row
  // made; a new row has to keep to that or its list of made levels comes out short.
  for (const Row& row : rows) {
    std::vector<std::string> made;
    EXPECT_EQ(mkdir_path(row.folder, &made, {.real_below = row.trusted}), row.done) << row.name;
    EXPECT_EQ(made, row.made) << row.name;
  }
  EXPECT_FALSE(fs::exists(root + "elsewhere/new")) << "nothing was made through the link";
  EXPECT_TRUE(fs::exists(root + "elsewhere/free")) << "unless nothing was to be checked";
}

TEST_F(DirTest, SameFileIsDecidedByIdentity) {
  fs::create_directories(root + "a/b");
  fs::create_directory_symlink(root + "a", root + "link");
  EXPECT_TRUE(file_same(root + "a/b/", root + "link/b"));
  EXPECT_TRUE(file_same(root + "a/./b", root + "a/b/"));
  EXPECT_FALSE(file_same(root + "a/", root + "a/b/"));
  // A missing path has no identity to compare, so it is not the same file even as itself. Equal
  // text is not enough for a yes.
  EXPECT_FALSE(file_same(root + "missing/", root + "missing/"));
  EXPECT_FALSE(file_same("", ""));
}

// ---- removal ----

TEST_F(DirTest, RemoveTakesAnEmptyFolderOrTheWholeTree) {
  fs::create_directories(root + "tree/sub/deeper");
  write_file(root + "tree/sub/file.txt", "x");
  write_file(root + "tree/.hidden", "x");
  // One name object serves both calls: the failed one leaves errEInOutError on it, and the
  // recursive one must set it back to errNone.
  cFileName name(root + "tree/");
  EXPECT_FALSE(dir_remove(&name, 0));
  EXPECT_EQ(name.LastError(), errEInOutError);
  // The tree holds nested folders, a plain file and a hidden file; if any were passed over, the
  // last folder could not be removed.
  EXPECT_TRUE(dir_remove(&name, cnDirRecursive));
  EXPECT_EQ(name.LastError(), errNone);
  // dir_remove leaves the name as given, unlike rm_dir_all, which changes it.
  EXPECT_EQ(name.FullName(), root + "tree/");
  EXPECT_FALSE(fs::exists(root + "tree"));
}

TEST_F(DirTest, RecursiveRemoveNeverFollowsLinks) {
  fs::create_directories(root + "outside/inner");
  write_file(root + "outside/keep.txt", "keep");
  write_file(root + "outside/inner/keep.txt", "keep");
  fs::create_directories(root + "tree/sub");
  fs::create_directory_symlink(root + "outside", root + "tree/sub/folder_link");
  fs::create_symlink(root + "outside/keep.txt", root + "tree/file_link");
  fs::create_directory_symlink(root + "outside", root + "top_link");

  cFileName tree(root + "tree/");
  EXPECT_TRUE(rm_dir_all(&tree));
  // rm_dir_all leaves the name object holding the pattern it worked with. A caller that needs the
  // folder's name afterwards must keep a copy.
  EXPECT_EQ(tree.FullName(), root + "tree/*.*");
  EXPECT_FALSE(fs::exists(root + "tree"));
  // A link given as the folder itself is removed as a link.
  cFileName top(root + "top_link/");
  EXPECT_TRUE(rm_dir_all(&top));
  // is_symlink looks at the entry itself, so it proves the link is gone, while the two reads that
  // follow prove its target stayed.
  EXPECT_FALSE(fs::is_symlink(root + "top_link"));
  EXPECT_EQ(read_file(root + "outside/keep.txt"), "keep");
  EXPECT_EQ(read_file(root + "outside/inner/keep.txt"), "keep");
}

// Removing by name in the parent: no level below the given folder is passed through a link.
TEST_F(DirTest, RemoveBelowPassesThroughNoLinkBelowItsFolder) {
  struct Row {
    const char* name;
    std::string path;  // below root + "top/"
    eRemoveKind kind;
    // True means the goal is reached, not that something was deleted: a file already missing, or
    // one below a missing level, counts as done.
    bool done;
    // Kept apart from done because they can differ: for "a/file/x" the removal is refused, as a
    // file stands where a folder must be, yet nothing exists at that path either.
    bool gone;  // nothing is at path afterwards
  };
  const std::string top = root + "top/";
  // The kind must fit the entry. File takes files and links but no folder; EmptyFolder takes
  // neither a folder with contents nor a link to a folder.
  const Row rows[] = {
      {"a file", top + "a/file", eRemoveKind::File, true, true},
      {"a link, as itself", top + "a/link", eRemoveKind::File, true, true},
      {"an empty folder", top + "a/empty/", eRemoveKind::EmptyFolder, true, true},
      {"a folder that is not empty", top + "a", eRemoveKind::EmptyFolder, false, false},
      {"a folder as a file", top + "a/empty", eRemoveKind::File, false, false},
      {"a link as a folder", top + "a/folder_link", eRemoveKind::EmptyFolder, false, false},
      {"through a linked level", top + "a/folder_link/victim", eRemoveKind::File, false, false},
      {"through a linked level deeper", top + "a/folder_link/inner/victim", eRemoveKind::File, false, false},
      {"through a file", top + "a/file/x", eRemoveKind::File, false, true},
      {"missing", top + "a/missing", eRemoveKind::File, true, true},
      {"below a missing level", top + "gone/x", eRemoveKind::File, true, true},
      {"outside the folder", root + "outside/victim", eRemoveKind::File, false, false},
      {"by a dot component", top + "a/../../outside/victim", eRemoveKind::File, false, false},
      {"the folder itself, empty", top + "a/empty", eRemoveKind::EmptyFolder, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both trees are rebuilt for each row, so a removal in one row cannot change the outcome of
    // the next.
    fs::remove_all(root + "top");
    fs::remove_all(root + "outside");
    fs::create_directories(root + "outside/inner");
    write_file(root + "outside/victim", "keep");
    write_file(root + "outside/inner/victim", "keep");
    fs::create_directories(top + "a/empty");
    write_file(top + "a/file", "x");
    fs::create_symlink(root + "outside/victim", top + "a/link");
    fs::create_directory_symlink(root + "outside", top + "a/folder_link");
    // The row is recognised by its text, which must stay equal to the one in the table. It passes
    // a/empty as both the limit and the path, so the limit folder itself may be removed when
    // empty.
    const std::string folder = std::string(row.name) == "the folder itself, empty" ? top + "a/empty/" : top;
    EXPECT_EQ(remove_below(folder, row.path, row.kind), row.done);
    // symlink_status judges a link as an entry of its own. The slash is stripped first, as a path
    // ending in one would resolve the link to its target.
    EXPECT_EQ(!fs::exists(fs::symlink_status(path_remove_backslash(row.path))), row.gone);
    EXPECT_EQ(read_file(root + "outside/victim"), "keep");
    EXPECT_EQ(read_file(root + "outside/inner/victim"), "keep");
  }
  // Any depth: no level is named by its whole path, so a tree deeper than a path may name
  // goes, deepest first.
  fs::remove_all(root + "top");
  fs::create_directories(top);
  // The deep tree is built through descriptors: each level is made and opened relative to its
  // parent, since its full path soon exceeds what a system call accepts.
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::string> levels;
  std::string deep = top;
  const std::string level(200, 'd');
  for (int i = 0; i < 30 && fd >= 0; ++i) {
    EXPECT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
    // The child must be open before its parent is closed. If the open fails, fd becomes -1, the
    // loop stops and the ASSERT after it reports the failure.
    const int sub = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = sub;
    deep += level + "/";
    // Full path of each level, outermost first, so that the removal can run backwards over the
    // list.
    levels.push_back(deep);
  }
  ASSERT_GE(fd, 0);
  close(openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  close(fd);
  // Guards the test's own premise: 30 levels of 201 characters add 6030, more than Linux's
  // PATH_MAX of 4096.
  ASSERT_GT(deep.size(), size_t(PATH_MAX));
  EXPECT_TRUE(remove_below(top, deep + "f", eRemoveKind::File));
  // An EmptyFolder removal succeeds only once the level inside is gone, so the order from the
  // innermost outwards matters. The file f had to go first for the same reason.
  for (auto at = levels.rbegin(); at != levels.rend(); ++at) EXPECT_TRUE(remove_below(top, *at, eRemoveKind::EmptyFolder));
  EXPECT_TRUE(fs::is_empty(top));
}

// The walk: each folder's other entries first, then each sub-folder and its contents; a
// link is an entry of its own and what it leads to is never visited.
TEST_F(DirTest, WalkListsFilesBeforeFoldersAndNeverFollowsALink) {
  fs::create_directories(root + "outside");
  write_file(root + "outside/secret.txt", "x");
  fs::create_directories(root + "tree/b/c");
  write_file(root + "tree/a.txt", "a");
  write_file(root + "tree/b/c/d.txt", "d");
  fs::create_directory_symlink(root + "outside", root + "tree/b/folder_link");
  fs::create_symlink(root + "outside/secret.txt", root + "tree/file_link");
  std::vector<std::pair<std::string, eWalkEntry>> seen;
  // The lambda captures nothing and gets its list through the void pointer, so the type in its
  // cast must match the object passed as the last argument.
  ASSERT_TRUE(dir_walk(
      root + "tree",
      [](void* context, const std::string& name, eWalkEntry kind) {
        static_cast<std::vector<std::pair<std::string, eWalkEntry>>*>(context)->emplace_back(name, kind);
      },
      &seen));
  // Within a folder the system's order stands: compare each folder's entries as a set.
  const std::string t = root + "tree/";
  // Fatal on a mismatch, because the lines below index up to seen[5]. The six are a.txt,
  // file_link, b/, b/folder_link, b/c/ and b/c/d.txt.
  ASSERT_EQ(seen.size(), 6u);
  // The two entries of tree that are not folders come first, in either order, hence the set. From
  // b/ onwards each group has one member, so the positions are fixed.
  const std::set<std::pair<std::string, eWalkEntry>> top(seen.begin(), seen.begin() + 2);
  EXPECT_EQ(top, (std::set<std::pair<std::string, eWalkEntry>>{{t + "a.txt", WALK_FILE},
                                                              {t + "file_link", WALK_LINK}}));
  // Folders are reported with a final slash. A link has none, even one that leads to a folder.
  EXPECT_EQ(seen[2], std::make_pair(t + "b/", WALK_FOLDER));
  EXPECT_EQ(seen[3], std::make_pair(t + "b/folder_link", WALK_LINK));
  EXPECT_EQ(seen[4], std::make_pair(t + "b/c/", WALK_FOLDER));
  EXPECT_EQ(seen[5], std::make_pair(t + "b/c/d.txt", WALK_FILE));
  EXPECT_FALSE(dir_walk(root + "missing", [](void*, const std::string&, eWalkEntry) {}, nullptr));
}

// A tree deeper than the descriptors a process may hold is walked whole: the walk holds
// one folder open at a time.
TEST_F(DirTest, WalkGoesDeeperThanTheDescriptorsAProcessMayHold) {
  std::string deep = root + "tree/";
  // 300 levels against a limit of 64 descriptors: a walk that kept each parent open on the way
  // down would run out long before the end.
  for (int level = 0; level < 300; ++level) deep += "d/";
  fs::create_directories(deep);
  write_file(deep + "f.txt", "deep");
  // The limit is lowered in a child process, so the rest of the tests keep theirs.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Soft and hard limit alike.
    const rlimit few{64, 64};
    // The child leaves by _exit, so it neither runs the remaining tests nor flushes output buffers
    // inherited from the parent. Status 2 stands for a limit that could not be set, 1 for a walk
    // that fell short.
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
    struct rSeen {
      int folders = 0;
      bool file = false;
    } seen;
    const bool whole = dir_walk(
        root + "tree",
        [](void* context, const std::string& name, eWalkEntry kind) {
          auto& into = *static_cast<rSeen*>(context);
          // The starting folder is not reported as an entry, so the count must be exactly 300 and
          // not 301.
          if (kind == WALK_FOLDER) ++into.folders;
          into.file = into.file || name.ends_with("/f.txt");
        },
        &seen);
    _exit(whole && seen.folders == 300 && seen.file ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this has to hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "every level and the file, and the walk says it was whole";
}

// ---- listing one folder ----

using tListed = std::vector<std::pair<std::string, eWalkEntry>>;

// The visit function handed to dir_list and List: context must point to a tListed. It copies the
// name out of the view into a string, and its true asks the listing to go on.
bool keep_listed(void* context, std::string_view name, eWalkEntry kind, uint64_t) {
  static_cast<tListed*>(context)->emplace_back(name, kind);
  return true;
}

// What readdir gives for the folder, in its order, with the kinds as the listing tells them
// (and the inodes, when asked for).
tListed readdir_listing(const std::string& folder, std::vector<uint64_t>* inodes = nullptr) {
  tListed out;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list; the caller's check on the count keeps that
  // from passing as a match.
  if (!dir) return out;
  while (const dirent* found = readdir(dir)) {
    const std::string name = found->d_name;
    // The listing under test leaves out the two dot entries, so they are skipped here before
    // either the inode or the name is kept, which keeps the two lists in step.
    if (name == "." || name == "..") continue;
    if (inodes) inodes->push_back(uint64_t(found->d_ino));
    // The entry's own type, so a link to a folder is a link. The fifo in the test is none of the
    // three named types and becomes WALK_OTHER.
    const eWalkEntry kind = found->d_type == DT_DIR   ? WALK_FOLDER
                            : found->d_type == DT_LNK ? WALK_LINK
                            : found->d_type == DT_REG ? WALK_FILE
                                                      : WALK_OTHER;
    out.emplace_back(name, kind);
  }
  closedir(dir);
  return out;
}

TEST_F(DirTest, ListGivesReaddirsEntriesInItsOrder) {
  // Long names, so that the records take several reads of the kernel's listing.
  const std::string tree = root + "tree/";
  fs::create_directories(tree + "sub");
  // Forty equal letters and then the number: i = 0 gives forty a's and "0", i = 26 forty a's and
  // "26". The number keeps names with the same letter apart.
  for (int i = 0; i < 400; ++i) write_file(tree + std::string(40, char('a' + i % 26)) + std::to_string(i), "x");
  fs::create_directories(root + "outside");
  fs::create_directory_symlink(root + "outside", tree + "folder_link");
  ASSERT_EQ(mkfifo((tree + "pipe").c_str(), 0600), 0);
  std::vector<uint64_t> expected_inodes;
  const tListed expected = readdir_listing(tree, &expected_inodes);
  // 400 files plus sub, folder_link and pipe. Checked first, so that an empty reference list
  // cannot agree with an empty result.
  ASSERT_EQ(expected.size(), 403u);
  tListed listed;
  ASSERT_TRUE(dir_list(tree, keep_listed, &listed));
  EXPECT_EQ(listed, expected);
  std::vector<uint64_t> inodes;
  const auto keep_inode = [](void* kept, std::string_view, eWalkEntry, uint64_t inode) {
    static_cast<std::vector<uint64_t>*>(kept)->push_back(inode);
    return true;
  };
  ASSERT_TRUE(dir_list(tree, keep_inode, &inodes));
  EXPECT_EQ(inodes, expected_inodes);
  // Held open, the folder lists the same each time.
  const cOpenFolder open_tree(tree);
  // The second pass gives the same entries only if List starts again from the beginning of the
  // open folder.
  for (int pass = 0; pass < 2; ++pass) {
    listed.clear();
    ASSERT_TRUE(open_tree.List(keep_listed, &listed));
    EXPECT_EQ(listed, expected);
  }
  // A visit answering false ends the listing; held open, the folder then lists whole again.
  const auto stop_at_three = [](void* count, std::string_view, eWalkEntry, uint64_t) {
    return ++*static_cast<int32_t*>(count) < 3;
  };
  int32_t visits = 0;
  // Being stopped by the visit is not a failure: the answer is still true. False is kept for a
  // folder that could not be listed.
  EXPECT_TRUE(dir_list(tree, stop_at_three, &visits));
  EXPECT_EQ(visits, 3);
  const cOpenFolder stopped(tree);
  visits = 0;
  ASSERT_TRUE(stopped.List(stop_at_three, &visits));
  listed.clear();
  ASSERT_TRUE(stopped.List(keep_listed, &listed));
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(dir_list(root + "missing/", keep_listed, &listed));
  // Cut at its zero byte the name would be the existing tree, so a true here would mean the wrong
  // folder had been listed.
  EXPECT_FALSE(dir_list(std::string(root + "tree") + '\0', keep_listed, &listed));
}

TEST_F(DirTest, AFolderBelowOpensByItsNameAndNeverThroughALink) {
  fs::create_directories(root + "top/sub");
  fs::create_directories(root + "outside");
  write_file(root + "top/sub/inner.txt", "x");
  write_file(root + "outside/secret.txt", "s");
  fs::create_directory_symlink(root + "outside", root + "top/folder_link");
  write_file(root + "top/file.txt", "f");
  const cOpenFolder top(root + "top");
  ASSERT_TRUE(top.IsOpen());
  // Opened relative to the already open top, by one plain name. The ASSERT on List below covers
  // the opening as well.
  const cOpenFolder sub(top, "sub");
  tListed listed;
  ASSERT_TRUE(sub.List(keep_listed, &listed));
  EXPECT_EQ(listed, (tListed{{"inner.txt", WALK_FILE}}));
  // Not a folder, a link, another level, the folder above, no name: nothing opens.
  for (const char* name : {"folder_link", "file.txt", "sub/", "..", "", "missing"}) {
    const cOpenFolder below(top, name);
    EXPECT_FALSE(below.IsOpen()) << name;
    // Listing a folder that did not open must answer false, not succeed with no entries.
    EXPECT_FALSE(below.List(keep_listed, &listed)) << name;
  }
  // A parent that did not open passes its state on: the folder below it is not open either, and
  // the name is not looked up somewhere else.
  EXPECT_FALSE(cOpenFolder(cOpenFolder(root + "missing"), "sub").IsOpen());
}

// A stamp settles only when read more than two ticks and the change time's granularity after
// the change: a change within that margin could leave the change time as it was.
TEST(FolderStamp, SettlesOnlyPastTheClocksMargin) {
  // A fixed tick of 4 ms, so two ticks are 8 ms. All times in the table are given too, and no row
  // depends on the real clock.
  constexpr int64_t tick = 4'000'000;  // ns
  struct rCase {
    const char* name;
    int64_t changed_s, changed_ns, read_s, read_ns;
    bool settled;
  };
  // The granularity is read from the change time itself. 100 s + 120,000,000 ns is a whole number
  // of 10 ms steps, so the margin is 10 + 8 = 18 ms: a read 17 ms later is not settled, one 18 ms
  // and 1 ns later is. A time with no fraction counts as a two-second step, giving 2.008 s. At
  // 123,456,789 ns the step is 1 ns, and exactly 8 ms later is still too early.
  const rCase cases[] = {
      {"nanosecond times, within two ticks", 100, 123'456'789, 100, 131'456'789, false},
      {"nanosecond times, just past two ticks", 100, 123'456'789, 100, 131'456'791, true},
      {"nanosecond times, across a second", 100, 999'000'001, 101, 9'000'000, true},
      {"read before the change (clock set back)", 100, 123'456'789, 99, 900'000'000, false},
      {"read at the change", 100, 123'456'789, 100, 123'456'789, false},
      {"10 ms steps: the step and two ticks", 100, 120'000'000, 100, 137'000'000, false},
      {"10 ms steps, past the margin", 100, 120'000'000, 100, 138'000'001, true},
      {"whole seconds may be two-second steps", 100, 0, 101, 999'999'999, false},
      {"whole seconds, past two seconds and two ticks", 100, 0, 102, 8'000'001, true},
      {"long ago", 100, 5, 1'000'000, 0, true},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(folder_stamp_settled(c.changed_s, c.changed_ns, c.read_s, c.read_ns, tick), c.settled) << c.name;
}

// A folder's stamp vouches for its listing only while nothing changed the folder, and only once
// settled: every change to its entries or permissions, or another folder in its place, breaks it.
TEST_F(DirTest, AStampVouchesForAnUnchangedSettledFolderOnly) {
  // Opens the path anew on each call, so it stamps whatever folder is there now. That lets the
  // test notice a replaced folder.
  const auto stamp_of = [](const std::string& path) {
    rFolderStamp stamp;
    EXPECT_TRUE(cOpenFolder(path).Stamp(stamp)) << path;
    return stamp;
  };
  // Stamps again until the margin has passed. Up to 300 waits of 10 ms make 3 s, enough for the
  // coarsest case, two-second steps plus two short ticks.
  const auto settled_stamp = [&](const std::string& path) {
    rFolderStamp stamp = stamp_of(path);
    for (int32_t i = 0; i < 300 && !stamp.settled; ++i) {
      usleep(10'000);
      stamp = stamp_of(path);
    }
    EXPECT_TRUE(stamp.settled) << path;
    return stamp;
  };
  struct rCase {
    const char* name;
    // Gets the folder with its final slash, so a case can append a name directly.
    void (*change)(const std::string& folder);
  };
  const rCase cases[] = {
      {"a file made", [](const std::string& f) { write_file(f + "new.txt", "x"); }},
      {"a file removed", [](const std::string& f) { fs::remove(f + "old.txt"); }},
      {"a file renamed", [](const std::string& f) { fs::rename(f + "old.txt", f + "older.txt"); }},
      {"a folder made", [](const std::string& f) { fs::create_directory(f + "sub"); }},
      {"made unreadable", [](const std::string& f) { fs::permissions(f, fs::perms::none); }},
      {"another folder in its place",
       [](const std::string& f) {
         // The old folder is renamed, not removed: while it lives on, the new one cannot be given
         // its inode number. The new one gets the same old.txt, so its contents do not give it
         // away.
         const std::string bare = f.substr(0, f.size() - 1);
         fs::rename(bare, bare + "_was");
         fs::create_directory(bare);
         write_file(f + "old.txt", "x");
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = root + c.name + "/";
    fs::create_directories(folder);
    write_file(folder + "old.txt", "x");
    const rFolderStamp then = settled_stamp(folder);
    // The unchanged folder has to pass first; otherwise a Vouches that refused everything would
    // satisfy the check after the change.
    EXPECT_TRUE(then.Vouches(stamp_of(folder)));
    // After "made unreadable" the folder must still yield a stamp, since stamp_of expects one; a
    // stamp therefore may not depend on read permission.
    c.change(folder);
    // At once, within the same tick as the change, the stamp tells it.
    EXPECT_FALSE(then.Vouches(stamp_of(folder)));
    // Gives the owner access again after the case that took all permissions away, so the folder
    // can be read and cleaned up.
    fs::permissions(folder, fs::perms::owner_all);
  }
  rFolderStamp none;
  EXPECT_FALSE(cOpenFolder(root + "missing").Stamp(none));
}

// A folder below is stamped by name as it would open by name: the same folder's stamp, and
// none for what would not open (a link, a file, another level, the folder above).
TEST_F(DirTest, AFolderBelowIsStampedAsItWouldOpen) {
  fs::create_directories(root + "top/sub");
  fs::create_directories(root + "outside");
  fs::create_directory_symlink(root + "outside", root + "top/folder_link");
  write_file(root + "top/file.txt", "f");
  // Vouches needs a settled stamp, and these folders were changed a moment ago. Without the wait
  // the checks below would fail for that reason alone.
  ASSERT_TRUE(zef_test::wait_until_folders_settle(root + "top"));
  const cOpenFolder top(root + "top");
  rFolderStamp by_name, opened;
  ASSERT_TRUE(top.StampBelow("sub", by_name));
  ASSERT_TRUE(cOpenFolder(top, "sub").Stamp(opened));
  // Asked both ways, so each stamp is shown to be settled and to describe the same folder.
  EXPECT_TRUE(by_name.Vouches(opened));
  EXPECT_TRUE(opened.Vouches(by_name));
  for (const char* name : {"folder_link", "file.txt", "sub/", "..", ".", "", "missing"}) {
    rFolderStamp stamp;
    EXPECT_FALSE(top.StampBelow(name, stamp)) << name;
  }
}

// A folder stamped by its path, without opening it, has the stamp of the folder it would open
// to: at the last level a link is followed as cOpenFolder(path) follows it, or refused as a
// folder below refuses it, with or without a final "/". Anything that would not open has none.
TEST_F(DirTest, AFolderIsStampedByItsPathAsItWouldOpen) {
  fs::create_directories(root + "top/sub");
  fs::create_directories(root + "outside");
  fs::create_directory_symlink(root + "outside", root + "top/folder_link");
  write_file(root + "top/file.txt", "f");
  // Waits on root, as the cases stamp outside as well as top and sub.
  ASSERT_TRUE(zef_test::wait_until_folders_settle(root));
  struct rCase {
    std::string path;
    // Concerns the final component: folder_link has the stamp of outside under Follow and none
    // under Refuse, and a slash after it makes no difference.
    eLastLink last;
    std::string opens;  // the folder whose stamp it has; "" for none
  };
  const std::string top = root + "top";
  // Repeated slashes and a "." level are accepted, unlike in StampBelow, which takes a single
  // name. The path with a zero byte would name the existing top if cut there, and the last path,
  // at PATH_MAX + 1 characters, is too long; neither has a stamp.
  const rCase cases[] = {
      {top, eLastLink::Follow, top},
      {top + "/", eLastLink::Follow, top},
      {top + "/sub", eLastLink::Refuse, top + "/sub"},
      {top + "/sub/", eLastLink::Refuse, top + "/sub"},
      {top + "/sub//", eLastLink::Refuse, top + "/sub"},
      {top + "/./sub", eLastLink::Refuse, top + "/sub"},
      {top + "/folder_link", eLastLink::Follow, root + "outside"},
      {top + "/folder_link/", eLastLink::Follow, root + "outside"},
      {top + "/folder_link", eLastLink::Refuse, ""},
      {top + "/folder_link/", eLastLink::Refuse, ""},
      {top + "/file.txt", eLastLink::Follow, ""},
      {top + "/file.txt", eLastLink::Refuse, ""},
      {top + "/missing", eLastLink::Follow, ""},
      {top + std::string(1, '\0') + "/sub", eLastLink::Refuse, ""},
      {"", eLastLink::Follow, ""},
      {"/" + std::string(PATH_MAX, 'a'), eLastLink::Follow, ""},
  };
  for (const rCase& c : cases) {
    // Cuts the path that is longer than PATH_MAX, so a failure message stays readable.
    SCOPED_TRACE(c.path.substr(0, 200) + (c.last == eLastLink::Follow ? " following" : " refusing") + " a link");
    rFolderStamp by_path;
    ASSERT_EQ(folder_stamp_at(c.path, c.last, by_path), !c.opens.empty());
    // For these the refusal was the whole check; there is no folder to compare with.
    if (c.opens.empty()) continue;
    rFolderStamp opened;
    ASSERT_TRUE(cOpenFolder(c.opens).Stamp(opened));
    EXPECT_TRUE(by_path.Vouches(opened));
    EXPECT_TRUE(opened.Vouches(by_path));
  }
}

TEST(DirMask, MatchesAsListingsDo) {
  // A star takes any run of characters, an empty one included, and "?" takes exactly one. "*.tool"
  // matches "a.tool.tool" only if the star can stretch over the first ".tool", so a matcher must
  // not stop at the first fit. "*.*" matches "noext" although it has no dot. Letter case is
  // ignored, but the bytes E9 and C9 stay different.
  struct Row {
    const char* mask;
    const char* name;
    bool match;
  } rows[] = {
      // A star and a literal tail.
      {"*.tool", "a.tool", true},        {"*.tool", "A.TOOL", true},     {"*.TOOL", "a.Tool", true},
      {"*.tool", ".tool", true},         {"*.tool", "tool", false},      {"*.tool", "a.tool.tool", true},
      {"*.tool", "a.tool.png", false},   {"*.tool", "", false},          {"*.tool", "a.toolx", false},
      {"*x", "x", true},                 {"*x", "", false},              {"*\xe9", "A\xc9", false},
      // Stars and marks elsewhere.
      {"*", "", true},                   {"*.*", "noext", true},         {"a*.tool", "abc.tool", true},
      {"a*.tool", "b.tool", false},       {"*.t?ol", "x.tOol", true},     {"*a*b", "xaxxb", true},
      {"*a*b", "xbxa", false},           {"?", "", false},               {"a?c", "ABC", true},
      {"**.tool", "x.tool", true},       {"*.tool*", "x.tool", true},    {"abc", "ABC", true},
  };
  for (const Row& row : rows) EXPECT_EQ(dir_mask_match(row.mask, row.name), row.match) << row.mask << " " << row.name;
}

TEST(PathText, FolderPartAndDotComponents) {
  EXPECT_EQ(path_folder("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(path_folder("/a/b/"), "/a/b/");
  // Without a slash there is no folder part: the answer is empty, not "./".
  EXPECT_EQ(path_folder("c.txt"), "");
  // A whole component has to be "." or ".."; the second list shows that dots inside a longer name,
  // or three in a row, do not count.
  for (const char* dotted : {"..", ".", "../x", "a/../b", "/a/./b", "/a/.."})
    EXPECT_TRUE(path_has_dot_component(dotted)) << dotted;
  for (const char* plain : {"", "/", "a", "/a/b/", "a..b", ".hidden/x", "/a/...", "x.."})
    EXPECT_FALSE(path_has_dot_component(plain)) << plain;
}

TEST_F(DirTest, RecursiveRemoveRefusesNamesWithoutAFolder) {
  CurrentFolder keep;
  // Makes the temporary folder the current one, so a removal wrongly started from "x" or "" would
  // act here and take stays.txt with it.
  ASSERT_TRUE(dir_set_current(root));
  write_file(root + "stays.txt", "x");
  // The refused kinds: a name without a folder, the file system's root, a file directly in the
  // root, a folder reached by a dot component, and an empty name.
  struct Row {
    std::string name;
  } rows[] = {{"x"}, {"/"}, {"/x.txt"}, {root + "./"}, {root + "sub/../"}, {""}};
  for (const Row& row : rows) {
    cFileName name(row.name);
    EXPECT_FALSE(rm_dir_all(&name)) << row.name;
    // A refused name is left as given. The "*.*" ending appears on names that were accepted.
    EXPECT_EQ(name.FullName(), row.name);
  }
  EXPECT_FALSE(rm_dir_all(nullptr));
  EXPECT_TRUE(fs::exists(root + "stays.txt"));
}

// ---- copying trees ----

TEST_F(DirTest, CopyAllCopiesFilesAndFoldersButNoLinks) {
  fs::create_directories(root + "src/sub/deeper");
  write_file(root + "src/a.txt", "a");
  write_file(root + "src/sub/b.txt", "b");
  write_file(root + "src/sub/deeper/c", "c");
  fs::create_directories(root + "outside");
  write_file(root + "outside/secret", "s");
  fs::create_symlink(root + "outside/secret", root + "src/file_link");
  fs::create_directory_symlink(root + "outside", root + "src/folder_link");
  // The target already has sub and an older a.txt, so the copy must merge into an existing folder
  // and overwrite a file.
  fs::create_directories(root + "dst/sub");
  write_file(root + "dst/a.txt", "old");

  // The result counts files alone: a.txt, b.txt and c make 3, while sub, deeper and the two links
  // add nothing.
  EXPECT_EQ(dir_copy_all(root + "src", root + "dst"), 3);
  EXPECT_EQ(read_file(root + "dst/a.txt"), "a");
  EXPECT_EQ(read_file(root + "dst/sub/b.txt"), "b");
  EXPECT_EQ(read_file(root + "dst/sub/deeper/c"), "c");
  EXPECT_FALSE(fs::exists(root + "dst/file_link"));
  EXPECT_FALSE(fs::exists(root + "dst/folder_link"));
}

TEST_F(DirTest, CopyAllNeedsTwoSeparateExistingFolders) {
  fs::create_directories(root + "src/inner");
  write_file(root + "src/a.txt", "a");
  // Nothing is copied and the count is 0, because the target must exist already; it is not made on
  // the way.
  EXPECT_EQ(dir_copy_all(root + "src", root + "missing"), 0);
  EXPECT_FALSE(fs::exists(root + "missing"));
  // Into its own tree it would never end.
  EXPECT_EQ(dir_copy_all(root + "src", root + "src/inner"), 0);
  EXPECT_EQ(dir_copy_all(root + "src", root + "src"), 0);
  // The refusal comes before any work: not even a.txt reached the inner folder.
  EXPECT_EQ(zef_test::entries(root + "src/inner"), std::vector<std::string>{});
}

TEST_F(DirTest, CopyAllReplacesALinkInTheTargetInsteadOfWritingThroughIt) {
  fs::create_directories(root + "src/sub");
  write_file(root + "src/a.txt", "new");
  write_file(root + "src/sub/b.txt", "new");
  fs::create_directories(root + "outside");
  write_file(root + "outside/a.txt", "keep");
  fs::create_directories(root + "dst");
  fs::create_symlink(root + "outside/a.txt", root + "dst/a.txt");
  fs::create_directory_symlink(root + "outside", root + "dst/sub");
  // One of two files is copied. The link a.txt is replaced by a real file, but sub/b.txt would
  // have to pass the linked folder dst/sub, so it is left out and not counted.
  EXPECT_EQ(dir_copy_all(root + "src/", root + "dst/"), 1);
  EXPECT_EQ(read_file(root + "dst/a.txt"), "new");
  EXPECT_FALSE(fs::is_symlink(root + "dst/a.txt"));
  EXPECT_EQ(read_file(root + "outside/a.txt"), "keep");
  EXPECT_FALSE(fs::exists(root + "outside/b.txt"));
}

// ---- the scan ----

TEST_F(DirTest, ScanNeverYieldsDotEntriesAndMarksFolders) {
  fs::create_directory(root + "sub");
  write_file(root + "a.png", "1234");
  write_file(root + "B.Png", "");
  write_file(root + "noext", "");
  write_file(root + ".hidden", "");
  fs::create_directory_symlink(root + "sub", root + "sub_link");
  // Takes write permission from the owner as well, which is what the scan reports as
  // cnFileAttrReadOnly.
  chmod((root + "noext").c_str(), 0444);

  using tFound = std::vector<std::pair<std::string, uint16_t>>;
  // Folders come back with a final slash and hidden names are included. The list is in byte order
  // because scan_all sorts it.
  EXPECT_EQ(scan_all(root + "*.*", root), (tFound{{".hidden", cnFileAttrHidden},
                                                  {"B.Png", cnFileAttrNormal},
                                                  {"a.png", cnFileAttrNormal},
                                                  {"noext", cnFileAttrReadOnly},
                                                  {"sub/", cnFileAttrDirectory},
                                                  // A link is never marked as a folder.
                                                  {"sub_link", cnFileAttrNormal}}));
  EXPECT_EQ(scan_all(root + "*.PNG", root), (tFound{{"B.Png", cnFileAttrNormal}, {"a.png", cnFileAttrNormal}}));
  EXPECT_EQ(scan_all(root + "?.png", root), (tFound{{"B.Png", cnFileAttrNormal}, {"a.png", cnFileAttrNormal}}));
  // A pattern without wildcards is compared without regard to case too, and the entry keeps its
  // spelling on disk.
  EXPECT_EQ(scan_all(root + "NOEXT", root), (tFound{{"noext", cnFileAttrReadOnly}}));
  EXPECT_EQ(scan_all(root + "*.gif", root), tFound{});
  // A star in a name is a character like any other.
  write_file(root + "*ar.txt", "");
  // The file's own star must be matched by the pattern's star as ordinary text, and the result
  // must show the name unchanged.
  EXPECT_EQ(scan_all(root + "*R.TXT", root), (tFound{{"*ar.txt", cnFileAttrNormal}}));
  EXPECT_EQ(scan_all(root + "missing/*.*", root), tFound{});
  EXPECT_EQ(scan_all(root + "sub/*.*", root), tFound{});
}

TEST_F(DirTest, ScanGivesSizeAndTimes) {
  write_file(root + "a.bin", std::string(1234, 'x'));
  // An exact name is a valid pattern and gives one entry, so the dir_scan_next further down has
  // nothing left.
  tDirScan scan = dir_scan_first(root + "a.bin");
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->entry.FullName(), root + "a.bin");
  EXPECT_EQ(scan->size, 1234);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // The expected year is taken in UTC, because the scan's times are compared as UTC; local time
  // could differ around New Year.
  gmtime_r(&now, &utc);
  EXPECT_EQ(scan->modified.date.year, utc.tm_year + 1900);
  EXPECT_EQ(scan->accessed.date.year, utc.tm_year + 1900);
  // Just a lower bound, which accepts any creation time from the start of the Unix epoch.
  EXPECT_GE(scan->created.date.year, 1970);
  EXPECT_FALSE(dir_scan_next(scan.get()));
  // A null scan is accepted and answers that there is no more, so a caller need not test for it
  // first.
  EXPECT_FALSE(dir_scan_next(nullptr));
}

TEST_F(DirTest, RelativePatternsAreScannedFromTheCurrentFolder) {
  CurrentFolder keep;
  write_file(root + "x.txt", "");
  ASSERT_TRUE(dir_set_current(root));
  tDirScan scan = dir_scan_first("*.txt");
  ASSERT_TRUE(scan);
  // The current folder is known by its resolved path. If the temporary folder lies behind a link,
  // root itself would not compare equal, hence canonical.
  EXPECT_EQ(scan->entry.FullName(), fs::canonical(root).string() + "/x.txt");
  EXPECT_EQ(scan->directory->FullPath(), fs::canonical(root).string() + "/");
}

TEST_F(DirTest, AnEmptyPatternListsTheMountPoints) {
  std::set<std::string> found;
  tDirScan scan = dir_scan_first("");
  ASSERT_TRUE(scan);
  EXPECT_TRUE(scan->drive_list);
  // Starts at true because the ASSERT above has shown that there is a first entry.
  for (bool more = true; more; more = dir_scan_next(scan.get())) {
    const std::string& name = scan->entry.FullName();
    EXPECT_EQ(name.back(), '/') << name;
    // insert reports false for a name already in the set, so a mount point listed twice fails
    // here.
    EXPECT_TRUE(found.insert(name).second) << name;
  }
  EXPECT_EQ(found.count("/"), 1u);
  // No name object at all is accepted and also yields a scan.
  EXPECT_TRUE(dir_scan_first_fn(nullptr));
}

TEST_F(DirTest, TheMountPointThatHoldsAPath) {
  const std::vector<std::string> points = mount_points();
  ASSERT_FALSE(points.empty());
  EXPECT_NE(std::find(points.begin(), points.end(), "/"), points.end());
  // Needs a system with /proc mounted, as Linux normally has; it serves as a mount point whose
  // path is known in advance.
  EXPECT_NE(std::find(points.begin(), points.end(), "/proc/"), points.end());
  // The longest mount point that holds the nearest existing folder, through links.
  fs::create_directories(root + "a");
  fs::create_symlink("/proc/self", root + "to-proc");
  const std::string here = mount_point_of(root);
  ASSERT_FALSE(here.empty());
  // A mount point ends in a slash and a canonical path does not. Without removing it the prefix
  // test would fail if the temporary folder were itself a mount point.
  EXPECT_TRUE(fs::canonical(root).string().starts_with(path_remove_backslash(here)));
  struct Row {
    std::string path;
    std::string point;
  };
  // "a/not/yet" does not exist, so the nearest existing folder, a, decides. The link to-proc
  // counts where it leads, hence "/proc/". Relative and empty paths have no answer.
  for (const Row& row : {Row{root + "a/not/yet", here}, Row{"/proc/self/fd", "/proc/"}, Row{root + "to-proc", "/proc/"},
                         Row{"/", "/"}, Row{"relative/x", ""}, Row{"", ""}})
    EXPECT_EQ(mount_point_of(row.path), row.point) << row.path;
  // Walks up past yet and not to the first folder that exists, and returns it with a final slash.
  // A relative path gives an empty string.
  EXPECT_EQ(dir_nearest_existing(root + "a/not/yet"), root + "a/");
  EXPECT_EQ(dir_nearest_existing(root + "a"), root + "a/");
  EXPECT_EQ(dir_nearest_existing("x/y"), "");
}

// ---- the temporary folder ----

TEST_F(DirTest, TemporaryFolderComesFromTheEnvironment) {
  const char* saved = std::getenv("TMPDIR");
  // Copied before the first setenv, since the pointer from getenv may no longer hold the old value
  // afterwards.
  const std::string previous = saved ? saved : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  auto name = dir_temporary_name();
  ASSERT_TRUE(name);
  // TMPDIR was set without a final slash; the name comes back with one.
  EXPECT_EQ(name->FullName(), root);
  // A TMPDIR that names no existing folder is passed over, and /tmp/ is used in its place.
  setenv("TMPDIR", (root + "missing").c_str(), 1);
  cFileName fallback;
  EXPECT_TRUE(dir_temporary(&fallback));
  EXPECT_EQ(fallback.FullName(), "/tmp/");
  // The pointer is now used just as a sign that the variable was set. This keeps one set to an
  // empty string apart from one that did not exist, which has to be unset again.
  if (saved) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
