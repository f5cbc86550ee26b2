// Directory functions of the file unit: test, create (with every missing level, rolled
// back on failure), remove (also whole trees) and copy trees, set the current folder, find
// the temporary folder; and the directory scan, which walks the entries matching a pattern
// one by one, or the mount points, delivering each entry as a cFileName with size,
// attributes and times.
//
// A directory name ends with "/": the functions that take a cFileName work on its
// directory part, so "/data/sub" names the folder "/data/". Recursive removal and copy
// never go through a symbolic link: a link is removed itself, never what it points to, and
// a copy leaves links out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file_name.h"

// Attribute bits of a scanned entry.
constexpr uint16_t cnFileAttrArchive = 0x1;
constexpr uint16_t cnFileAttrReadOnly = 0x2;    // the owner may not write it
constexpr uint16_t cnFileAttrHidden = 0x4;      // its name begins with "."
constexpr uint16_t cnFileAttrSystem = 0x8;      // a device, pipe or socket
constexpr uint16_t cnFileAttrDirectory = 0x20;  // a folder; never set for a symbolic link
constexpr uint16_t cnFileAttrCompressed = 0x80;
constexpr uint16_t cnFileAttrTemporary = 0x200;
constexpr uint16_t cnFileAttrNormal = 0x400;  // none of the others

struct rDirHandle;

// One scan, from dir_scan_first to dir_scan_close (or the end of the owning pointer).
struct rDirScan {
  rDirScan();
  ~rDirScan();
  rDirScan(const rDirScan&) = delete;
  rDirScan& operator=(const rDirScan&) = delete;

  std::unique_ptr<rDirHandle> handle;  // none in drive-list mode
  std::vector<std::string> drives;     // the mount points, in drive-list mode
  size_t position = 0;                 // next mount point to deliver
  bool drive_list = false;
  std::string mask;                     // what entry names must match
  cFileName entry;                      // the current entry's full name; folders end with "/"
  std::unique_ptr<cFileName> directory;  // the expanded pattern; none in drive-list mode
  int64_t size = 0;
  uint16_t attributes = 0;
  rDateTime created;  // UTC, as the file system stores them
  rDateTime modified;
  rDateTime accessed;
};

using tDirScan = std::unique_ptr<rDirScan>;

bool dir_exists(std::string_view directory);
bool dir_exists_fn(cFileName* name);
bool dir_create(std::string_view directory, int32_t flags);
bool dir_create_fn(cFileName* name, int32_t flags);
bool dir_remove(cFileName* name, int32_t flags);
// Removes the folder with everything in it; the name is left set to the pattern of its
// entries ("/tmp/x/*.*"). A name without a folder, and the root, are refused.
bool rm_dir_all(cFileName* name);
// Copies the regular files and folders of the source tree into the target folder (both
// must exist), overwriting files; answers the number of files copied. A target inside the
// source is refused.
int32_t dir_copy_all(std::string_view source, std::string_view target);
bool dir_set_current(std::string_view directory);

// Makes every missing level of an absolute folder, outermost first, each with exactly the
// options' permissions (the umask aside), and appends the full name of each level it made,
// ending with "/", to made (may be null):
//
//   std::vector<std::string> made;
//   mkdir_path("/opt/P/iData/Tools/", &made, {.real_below = "/opt/P/"});
//   // made: "/opt/P/iData/", "/opt/P/iData/Tools/" when only "/opt/P/" was there
//
// Levels at or above real_below are taken as the system resolves them (a link there is the
// owner's choice); every level below it must be a real folder, existing or made here, and is
// entered without following a link, so nothing is made or written through a symbolic link
// planted below it. A link or anything but a folder there refuses, as does a level that
// cannot be made; the answer is then false, with the levels made so far kept and listed.
// An empty real_below, or one that is no ancestor of the folder, checks no level.
struct rMakePathOptions {
  int32_t mode = 0755;
  std::string_view real_below{};
};
bool mkdir_path(std::string_view folder, std::vector<std::string>* made, const rMakePathOptions& options = {});
// Removes one entry at or below a folder without passing through a link below it: the
// folder is opened as the system resolves it (the owner's choice), every level between it
// and the entry is entered through the one above it without following a link, and the
// entry is removed by its name in its parent (a link itself, never what it leads to; a
// folder only when empty). The folder itself is removed by its name in its own parent. No
// level is named by its full path, so any depth works. True when the entry is gone (also
// when it was not there); false when the path does not lie at or below the folder, a level
// on the way is a link or no folder, or the removal fails.
//
//   remove_below("/home/u/.local/share/applications/", "/home/u/.local/share/applications/P/a.desktop",
//                eRemoveKind::File);   // refused when "P" is a link
enum class eRemoveKind : uint8_t { File, EmptyFolder };
bool remove_below(std::string_view folder, std::string_view path, eRemoveKind kind);
// Walks the tree below a folder depth first without ever following a link: in each folder
// the visitor first sees every entry that is not a folder (in the order the folder lists
// them), then each sub-folder followed by its own contents. Names are full (the folder with
// "/" and the entry's name; folders end with "/"). Only the top folder is reached as the
// system resolves it; every level below is entered through its parent without following a
// link (openat with O_NOFOLLOW), so a link is seen as an entry of its own and what it
// leads to is never visited. One folder is held open at a time, whatever the depth: the
// walk goes back up through "..", checked to be the folder it came from. A folder that
// cannot be opened or read whole is passed over and the walk goes on; a folder moved away
// meanwhile ends it. False when the walk was not whole: the top folder could not be opened,
// or any folder was passed over or moved.
enum eWalkEntry : uint8_t {
  WALK_FILE,    // a regular file
  WALK_LINK,    // a symbolic link, whatever it leads to
  WALK_OTHER,   // a device, pipe or socket
  WALK_FOLDER,
};
using tWalkVisit = void (*)(void* context, const std::string& full_name, eWalkEntry kind);
bool dir_walk(std::string_view folder, tWalkVisit visit, void* context);
// The entries of one folder ("." and ".." left out) by name and kind, in the order the folder
// lists them: the kinds as the listing tells them, a stat only where the file system does
// not, links never followed. Much cheaper than a scan, which stats every entry for its
// size and times. The inode is the listing's own (for a mount point, that of the folder it
// covers, not the one a stat finds). A visit answering false ends the listing. False when the
// folder cannot be opened.
using tListVisit = bool (*)(void* context, std::string_view name, eWalkEntry kind, uint64_t inode);
bool dir_list(std::string_view folder, tListVisit visit, void* context);

// What tells whether a folder still lists as it did: its identity (device and inode) and the
// time of its last change, read from the open folder, with whether a listing taken after this
// stamp can stand for later ones. Any change to a folder's entries (made, removed, renamed in
// or out) or to its permissions sets its change time anew, but only to the file system's
// clock, which moves in ticks and is cut to the file system's granularity: a change made
// within that margin of the stamp's change time could leave it equal. So a stamp is settled
// only when it was read more than that margin after the change time, as version-control
// tools treat racy timestamps; an unsettled stamp vouches for nothing.
//
//   rFolderStamp then;
//   open.Stamp(then);  open.List(visit, &kept);          // the stamp before the listing
//   ...
//   rFolderStamp now;
//   if (open_again.Stamp(now) && then.Vouches(now)) use(kept);  // as a listing now would give
struct rFolderStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changed_s = 0;
  int64_t changed_ns = 0;
  bool settled = false;
  // Whether a listing taken after this stamp gives the entries a listing would give at the
  // time of the later stamp now.
  bool Vouches(const rFolderStamp& now) const {
    return settled && device == now.device && inode == now.inode && changed_s == now.changed_s &&
           changed_ns == now.changed_ns;
  }
};
// Whether a folder changed at `changed` (its change time) and stamped at `read` (the system's
// clock just before) is settled, with the coarse clock's tick: the margin is two ticks and the
// change time's granularity, which its trailing decimal zeros bound from above (a time whose
// nanoseconds are 0 may come from a file system of two-second steps).
bool folder_stamp_settled(int64_t changed_s, int64_t changed_ns, int64_t read_s, int64_t read_ns, int64_t tick_ns);
// The stamp of the folder at a path without opening it: one system call where opening,
// stamping and closing take three. With eLastLink::Follow as cOpenFolder(path) opens it (a
// link at the last level is followed), with eLastLink::Refuse as a folder below opens by name
// (a link there is no folder; a final "/" does not make it one). Levels above the last are
// resolved as the system resolves them, links too: a caller that must not pass through a link
// checks that the stamp is of the entry it expects (device and inode). False when that is no
// folder or cannot be read.
enum class eLastLink : uint8_t { Follow, Refuse };
bool folder_stamp_at(std::string_view path, eLastLink last, rFolderStamp& stamp);

// A folder held open, for code that lists a folder and then folders below it: a folder
// below opens by its name in this one, so its path is not walked again, and never through
// a symbolic link. List answers as dir_list, and may be called again (each call lists the
// folder from its start).
//
//   cOpenFolder top("/lib/");
//   top.List(visit, &found);                 // found.folders: the names of its folders
//   cOpenFolder sub(top, found.folders[0]);  // "/lib/<name>/", if still a folder
class cOpenFolder {
public:
  explicit cOpenFolder(std::string_view path);                   // "" is the current folder
  cOpenFolder(const cOpenFolder& above, std::string_view name);  // a folder in above
  ~cOpenFolder();
  cOpenFolder(const cOpenFolder&) = delete;
  cOpenFolder& operator=(const cOpenFolder&) = delete;

  bool IsOpen() const { return mFolder >= 0; }
  bool List(tListVisit visit, void* context) const;
  // The folder's stamp now; take it before the listing it is to vouch for. False when the
  // folder is not open or its status cannot be read.
  bool Stamp(rFolderStamp& stamp) const;
  // The stamp of the folder below by name, as cOpenFolder(*this, name) would open it, without
  // opening it. False when that is no folder (a link is none) or cannot be read.
  bool StampBelow(std::string_view name, rFolderStamp& stamp) const;

private:
  int mFolder = -1;
  mutable bool mRead = false;  // listed before: the next listing starts from the top again
};

// Whether a name matches a listing mask as dir_scan_first matches them.
bool dir_mask_match(std::string_view mask, std::string_view name);

// The process's temporary folder ($TMPDIR when it is a folder, else /tmp), with a final "/".
bool dir_temporary(cFileName* name);
std::unique_ptr<cFileName> dir_temporary_name();

// The mount points of this process's view of the file system, each once, with "/" ("/",
// "/proc/", "/home/"), in the system's order.
std::vector<std::string> mount_points();
// The path itself when it is an existing folder, else its nearest existing parent, with
// "/"; empty for a relative path.
std::string dir_nearest_existing(std::string_view path);
// The mount point that holds a path's nearest existing folder, resolved through links; empty
// for a relative path or when none can be told.
std::string mount_point_of(std::string_view path);

// The first entry matching the pattern ("/data/*.png"; "*.*" and "*" match every name;
// case is ignored), or null when none does. An empty pattern lists the mount points
// ("/", "/home/", ...). "." and ".." never appear.
tDirScan dir_scan_first(std::string_view pattern);
tDirScan dir_scan_first_fn(const cFileName* pattern);
// Moves to the next entry; false at the end.
bool dir_scan_next(rDirScan* scan);
void dir_scan_close(tDirScan& scan);
