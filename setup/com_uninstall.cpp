/*
 * Works out what an uninstallation may remove before it removes anything, then carries that plan
 * out. uninstall_run has the application closed, lets uninstall_plan fill an rUninstallPlan from
 * the disk and the installation record, and hands it to uninstall_execute unless the plan holds a
 * stop text. The planner reads the disk through iUninstallDisk and keeps a step only when its path
 * lies inside one of the plan's roots; execution looks the root up again for each step. The
 * uninstaller's own file is left out of the files the planner lists, so uninstall_self_delete has
 * to follow a run that ended with UNINSTALL_DONE, with the parent levels that run handed back.
 */
#include "setup/com_uninstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_instance.h"
#include "platform/zef_platform_keyfile.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"

namespace {

// The messages are joined with this pair, and cUninstallPrinter::Failure splits them at the same
// pair, so both must change together.
constexpr std::string_view cnCrLf = "\r\n";
// group_allowed cuts exactly this many characters off an entry's file name to get the group
// folder's name.
constexpr std::string_view cnDesktopType = ".desktop";
// The first line of a ".path" record is read up to this many bytes.
constexpr size_t cnPathLineMax = 260;
// A record larger than the setup program ever writes is not read.
constexpr int64_t cnRecordBytesMax = cnRecordMaxBytes;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The last component of a path, without a final "/".
std::string_view last_name(std::string_view path) {
  // One final "/" is dropped: "/opt/app/" gives "app", and "/" alone gives an empty name.
  if (path.ends_with('/')) path.remove_suffix(1);
  const size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The part behind the installation folder, empty outside it.
std::string relative_to(std::string_view folder, std::string_view name) {
  // A plain prefix test, so the folder must carry its final "/": "/opt/app/" turns
  // "/opt/app/bin/x" into "bin/x" and gives nothing for "/opt/application/x".
  if (folder.empty() || !name.starts_with(folder)) return {};
  return std::string(name.substr(folder.size()));
}

bool has_control(std::string_view text) {
  // Read as unsigned, since a signed char would make the bytes of UTF-8 text negative and so count
  // them as below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The entries the setup writes, by the names it gives them: in the group, the program's
// and the uninstaller's; on the desktop, the program's.
std::string entry_name(std::string_view shortcut) { return shortcut_file_name(shortcut); }

// One of those entries, in a group the record names or on the desktop: a record names no
// other program's launcher.
bool link_allowed(std::string_view link, const std::vector<std::string>& groups, std::string_view desktop) {
  if (!link.starts_with('/') || path_has_dot_component(link) || has_control(link)) return false;
  // Whole strings are compared, so the groups must end with "/" and a link spelled in another way
  // is refused.
  for (const std::string& group : groups)
    for (std::string_view shortcut : {cnEditionName, cnUninstallShortcutName})
      if (link == group + entry_name(shortcut)) return true;
  return !desktop.empty() && link == std::string(desktop) + entry_name(cnEditionName);
}

// The setup's group folder in the applications folder, with "/", when the record names it.
std::string group_allowed(std::string_view group, std::string_view applications) {
  if (applications.empty() || has_control(group)) return {};
  // The group's folder is named like the program's entry file without its type: with an entry file
  // "X.desktop" and applications "/a/", the one group accepted is "/a/X/". A record that names it
  // without the final "/" still matches, and the path built here is returned, not the record's
  // text.
  std::string own = entry_name(cnEditionName);
  own = std::string(applications) + own.substr(0, own.size() - cnDesktopType.size()) + "/";
  return path_add_slash(group) == own ? own : std::string();
}

std::string line_of(std::string_view text) {
  // Without a line end the search gives npos, and substr then takes the whole text.
  const size_t end = text.find_first_of("\r\n");
  return std::string(text.substr(0, end));
}

}  // namespace

// ---- places ----

rUninstallPlaces uninstall_places_of(std::string_view own_name, bool old_layout, std::string_view folder_name,
                                     std::string_view common_root, std::string_view local_root) {
  rUninstallPlaces places;
  places.own_name = own_name;
  places.installation_folder = path_folder(own_name);
  // A name without a folder leaves the other places empty; uninstall_plan answers an empty
  // installation folder with a stop text.
  if (places.installation_folder.empty()) return places;
  // Without a given name the installation folder's last component serves: "/opt/app/" gives
  // "app/". The final "/" is kept because this name is appended to the roots below and compared
  // with program_folder_name_of.
  places.folder_name = folder_name.empty() ? std::string(last_name(places.installation_folder)) + "/"
                                           : path_add_slash(folder_name);
  places.old_layout = old_layout;
  // In the old layout the record lies directly in the installation folder and there is no common
  // folder, so the planner neither looks for ".path" records nor enters the user's data folder.
  places.data_folder = old_layout ? places.installation_folder
                                  : places.installation_folder + std::string(cnDataFolder);
  places.record_file = places.data_folder + std::string(cnRecordFileName);
  // A root that is unknown leaves its folder empty, and the planner passes over empty folders.
  // Joining the name to an empty root would give a relative path instead.
  if (!old_layout && !common_root.empty()) places.common_folder = path_add_slash(common_root) + places.folder_name;
  if (!local_root.empty()) places.user_data_folder = path_add_slash(local_root) + places.folder_name;
  return places;
}

rUninstallPlaces uninstall_places(std::string_view own_name) {
  const std::string folder = path_folder(own_name);
  // The folder name follows the main program's own rule, as its ".path" records do.
  installs_settle(folder + std::string(cnApplicationProgramName));
  // The old layout is told by the old data folder's presence. The test for an empty folder comes
  // first, as the bare name would otherwise be looked up in the working directory.
  // install_places() is read after installs_settle so that it answers for this folder.
  return uninstall_places_of(own_name, !folder.empty() && dir_exists(folder + std::string(cnOldDataFolder)),
                             install_places().program_folder_name, common_app_data_folder(),
                             local_app_data_folder());
}

// The home folder is given for the user's hive only; MadeFolders compares with it so that the home
// is never planned for removal.
rEntryFolders entry_folders(bool current_user) {
  return {.applications = applications_folder(current_user),
          .desktop = desktop_folder(current_user),
          .entry_store = uninstall_entry_store(current_user),
          .autostart = autostart_folder(current_user),
          .home = current_user ? home_folder() : std::string()};
}

rUninstallRights uninstall_rights() { return {.administrator = is_administrator() || is_power_users_member()}; }

// ---- the disk ----

std::vector<iUninstallDisk::rEntry> cUninstallDisk::Walk(const std::string& folder) {
  std::vector<rEntry> entries;
  dir_walk(
      folder,
      [](void* context, const std::string& name, eWalkEntry kind) {
        // Whatever is not WALK_FOLDER is noted as no folder, and WalkFolder then lists it among
        // the files.
        static_cast<std::vector<rEntry>*>(context)->push_back({name, kind == WALK_FOLDER});
      },
      &entries);
  return entries;
}

// Works in two passes: the walk collects names by their extension, then each one that lies
// directly in the folder is opened for its first line. A missing folder gives an empty list.
std::vector<iUninstallDisk::rPathRecord> cUninstallDisk::PathRecords(const std::string& folder) {
  std::vector<rPathRecord> records;
  // The folder itself is entered only as a real folder: a link there leads elsewhere.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return records;
  dir_walk(
      folder,
      [](void* context, const std::string& name, eWalkEntry kind) {
        auto& found = *static_cast<std::vector<rPathRecord>*>(context);
        // Only the folder's own entries, and only regular files.
        if (kind != WALK_FILE || upper_trimmed(string_extension(name)) != upper_trimmed(cnPathRecordType)) return;
        found.push_back({name, {}});
      },
      &records);
  const std::string base = path_add_slash(folder);
  std::vector<rPathRecord> own;
  for (rPathRecord& record : records) {
    // The walk goes into subfolders too, so the parent is compared: for "/x/" the record
    // "/x/a.path" stays and "/x/sub/b.path" is dropped.
    if (path_folder(record.file) != base) continue;
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting for a writer
    // when the name turns out to be a pipe. The fstat on the open descriptor then decides whether
    // the bytes count.
    const int fd = open(record.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      // A single read serves, as only the first line matters; of the bytes read at most 260 are
      // searched, and a longer line is cut there.
      char buffer[cnPathLineMax + 2];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      struct stat st {};
      if (got > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        record.line = line_of(std::string_view(buffer, std::min(size_t(got), cnPathLineMax)));
      close(fd);
    }
    // A record that cannot be read still belongs to the folder; it names no folder.
    own.push_back(std::move(record));
  }
  return own;
}

// The final "/" goes first because lstat on "link/" would follow the link and describe its target.
// With it removed a link is seen as a link and refused.
bool cUninstallDisk::OwnFolder(const std::string& folder) {
  struct stat info {};
  return lstat(path_remove_backslash(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == geteuid();
}

// Returns whether the whole file was read and reports the ownership test apart in trusted: a
// record that fails that test is still read, and it is the planner that refuses it.
bool cUninstallDisk::Record(const std::string& file, std::string& bytes, bool& trusted) {
  trusted = false;
  bytes.clear();
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool read_whole = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= cnRecordBytesMax) {
    // The owner must be the running user or root, and neither the group nor others may write: mode
    // 0644 passes, 0664 does not. The values come from the open descriptor, so they describe the
    // very file that is read, even if the name is replaced meanwhile.
    trusted = (info.st_uid == geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    // read may deliver less than asked, hence the loop. An error or an early end leaves done short
    // of the size, and the record counts as unread; an empty file counts as read, with no bytes.
    while (done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += size_t(got);
    }
    read_whole = done == bytes.size();
  }
  close(fd);
  return read_whole;
}

// Looks at the name itself, so a link whose target is gone still exists here and can be removed or
// reported.
bool cUninstallDisk::Exists(const std::string& path) {
  struct stat info {};
  return lstat(path_remove_backslash(path).c_str(), &info) == 0;
}

bool cUninstallDisk::EntryValue(const std::string& file, std::string_view group, std::string_view key,
                                std::string& value) {
  return key_file_read(file, group, key, value);
}

// Compares device and inode, since inode numbers are unique only within one file system. Links are
// followed, so two spellings of one folder are the same; a path that is empty or cannot be
// examined equals nothing, not even itself.
bool cUninstallDisk::SameFolder(const std::string& a, const std::string& b) {
  struct stat one {}, other {};
  return !a.empty() && !b.empty() && stat(a.c_str(), &one) == 0 && stat(b.c_str(), &other) == 0 &&
         S_ISDIR(one.st_mode) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// ---- the plan ----

bool path_inside(std::string_view path, std::string_view folder) {
  // The final "/" keeps "/opt/app/" from taking in "/opt/application/x", and a dot component is
  // refused because "/opt/app/../x" starts with the folder yet leaves it. The folder itself counts
  // as inside, so callers that need something below it must compare further.
  return !folder.empty() && folder.ends_with('/') && folder.starts_with('/') && path.starts_with(folder) &&
         !path_has_dot_component(path);
}

namespace {

// Fills the plan in three calls that must keep their order. Survey lists what lies on the disk and
// sizes mPlanned, Record loads the record and the options, and Deletions matches the two; without
// Survey its marks would be written past the end of mPlanned.
class cPlanner {
public:
  cPlanner(rUninstallPlan& plan, iUninstallDisk& disk) : mPlan(plan), mDisk(disk) {}

  // Steps 3 to 6.
  void Survey() {
    const rUninstallPlaces& places = mPlan.places;
    Root(places.installation_folder);
    // Files go straight into mPlan.found, folders are held back in mFolders until the end of this
    // method.
    WalkFolder(places.installation_folder);
    // The data folder and its records are this installation's only while no other one of
    // the same folder name uses them.
    const std::string other = OtherInstallation();
    const std::string& data = places.user_data_folder;
    bool walked = false;
    if (!places.old_layout && !places.common_folder.empty() && other.empty()) {
      // The parent is the root here because Entries later plans that parent as a level to remove
      // once it is empty.
      Root(path_folder(path_remove_backslash(places.common_folder)));
      AddFolder(places.common_folder);
      for (const iUninstallDisk::rPathRecord& record : mDisk.PathRecords(places.common_folder)) {
        if (path_folder(record.file) != places.common_folder) continue;
        AddFile(record.file);
        // A record is listed whatever its line says, but its line must name the data folder before
        // that folder is entered. One match is enough; walked keeps a second record from listing
        // the same files again.
        if (walked || !DataFolderAccepted(record.line)) continue;
        walked = true;
        Root(data);
        AddFolder(data);
        WalkFolder(data);
      }
    }
    if (!walked && !places.old_layout && !data.empty() && mDisk.Exists(data))
      mPlan.left.push_back({data, other.empty() ? "no record of this installation names it"
                                                : "the installation in " + quoted(other) + " uses it too"});
    cLocalFiles& found = mPlan.found;
    // Folders follow the files in reverse order. The walk names a folder before its contents, so
    // "a/" and "a/b/" become "a/b/" and "a/", and each can be empty by the time its removal comes.
    for (int32_t i = mFolders.Count(); i >= 1; --i) {
      const rLocalFile& folder = *mFolders.At(i);
      rLocalFile* item = found.Append(LOCAL_FOLDER, folder.name);
      if (item) item->relative_name = folder.relative_name;
    }
    for (int32_t i = 1; i <= found.Count(); ++i) found.At(i)->active = true;
    // Positions in found start at 1, so slot 0 is unused. Nothing may be appended to found after
    // this, or its position would have no mark.
    mPlanned.assign(size_t(found.Count()) + 1, false);
  }

  // Steps 7 and 8; false when the sequence stops.
  bool Record(const rUninstallRights& rights) {
    const rUninstallPlaces& places = mPlan.places;
    std::string bytes;
    bool trusted = false;
    const bool read = mDisk.Record(places.record_file, bytes, trusted);
    rUninstallOptions& options = mPlan.options;
    // The tests run from left to right, so the record's bytes are parsed only after the read and
    // the ownership test passed. The application must be a file below the installation folder; the
    // sizes are compared because path_inside accepts the folder itself. Any failure ends in the
    // same stop text.
    if (!read || !trusted || read_uninstall_config(mRecord, std::move(bytes), options, &mMadeFolders) != RECORD_LOADED ||
        !path_inside(options.application, places.installation_folder) ||
        options.application.size() == places.installation_folder.size() || options.application.ends_with('/')) {
      mPlan.stop = uninstall_database_text(places.installation_folder);
      return false;
    }
    // This can be asked only now, as the record itself says who installed the application.
    if (options.is_power_user && !rights.administrator) {
      mPlan.stop = uninstall_rights_text();
      return false;
    }
    return true;
  }

  // Steps 9 to 14, with the emptied levels of the entry store and the state folder.
  void Deletions() {
    // Steps are executed in the order planned here. Files takes the recorded names, Types what is
    // left of the recorded extensions, and Folders comes after both because it removes only empty
    // folders. Files and Types share mPlanned, so a file gets one step.
    Files();
    Types();
    Folders();
    Entries();
  }

private:
  void Root(const std::string& folder) {
    if (!folder.empty()) mPlan.roots.push_back(folder);
  }

  void AddFile(const std::string& name) {
    rLocalFile* item = mPlan.found.Append(LOCAL_FILE, name);
    // A file of the common or data folder lies outside the installation folder and gets an empty
    // relative name, so a recorded file name does not match it and its removal depends on Types.
    if (item) item->relative_name = relative_to(mPlan.places.installation_folder, name);
  }

  void AddFolder(const std::string& name) {
    rLocalFile* item = mFolders.Append(LOCAL_FOLDER, name);
    if (item) item->relative_name = relative_to(mPlan.places.installation_folder, name);
  }

  // Files first, then each folder and its contents; the uninstaller's own file is never
  // listed.
  void WalkFolder(const std::string& folder) {
    for (const iUninstallDisk::rEntry& entry : mDisk.Walk(folder)) {
      if (!path_inside(entry.name, folder)) continue;
      if (entry.folder) {
        AddFolder(entry.name);
      } else if (entry.name != mPlan.places.own_name) {
        AddFile(entry.name);
      }
    }
  }

  // The folder of another installation whose data folder has this one's name, as the
  // uninstall entry of either hive names it; empty when there is none.
  std::string OtherInstallation() {
    const rUninstallPlaces& places = mPlan.places;
    // Both hives are asked, because a user's installation and the machine's can have the same
    // program folder name and so use the same data folder.
    for (const bool current_user : {true, false}) {
      const std::string entry =
          uninstall_entry_file_in(mDisk.Entries(current_user).entry_store,
                                  std::string(cnUninstallKeyFolder) + std::string(cnEditionName));
      std::string command;
      if (entry.empty() || !mDisk.EntryValue(entry, cnUninstallGroup, "UninstallString", command)) continue;
      const std::string folder = path_folder(command);
      // An entry whose folder is gone is stale and holds nothing back, and one that leads to this
      // installation, even through a link, is not another one.
      if (folder.empty() || folder.front() != '/' || path_has_dot_component(folder) || !mDisk.Exists(folder) ||
          mDisk.SameFolder(folder, places.installation_folder))
        continue;
      if (program_folder_name_of(command) == places.folder_name) return folder;
    }
    return {};
  }

  // Whether a desktop entry starts a program of this installation in its folder.
  bool EntryOwned(const std::string& file) {
    const std::string& folder = mPlan.places.installation_folder;
    std::string exec, path;
    // Both keys must be present and both must lead to this installation's folder; an entry that
    // only starts the program from elsewhere is reported, not removed.
    if (!mDisk.EntryValue(file, "Desktop Entry", "Exec", exec) ||
        !mDisk.EntryValue(file, "Desktop Entry", "Path", path))
      return false;
    const std::string program = autostart_exec_program(exec);
    return !program.empty() && mDisk.SameFolder(path_folder(program), folder) && mDisk.SameFolder(path, folder);
  }

  bool DataFolderAccepted(std::string_view line) const {
    const std::string& data = mPlan.places.user_data_folder;
    // The record only confirms the data folder worked out beforehand and cannot choose one: with
    // data "/d/app/" the lines "/d/app" and "/d/app/" are accepted and "/d/other" is not. The
    // folder must also be a real one owned by the running user.
    if (data.empty() || line.empty() || line.front() != '/' || path_has_dot_component(line)) return false;
    return path_add_slash(line) == data && mDisk.OwnFolder(data);
  }

  // The gate for the plan's steps: a path inside none of the roots is dropped without a word, and
  // its item in found then stays active. A found of 0 means that the step has no item there, as
  // with links and entries.
  void Step(eUninstallOp op, const std::string& path, int32_t found = 0) {
    for (const std::string& root : mPlan.roots)
      if (path_inside(path, root)) {
        mPlan.steps.push_back({op, path, found});
        if (found > 0) mPlanned[size_t(found)] = true;
        return;
      }
  }

  // A link or entry file: removed when it is this installation's, reported when another's.
  void Owned(eUninstallOp op, const std::string& file, bool owned) {
    // A file that is already gone is neither planned nor reported as left behind.
    if (!mDisk.Exists(file)) return;
    if (owned) {
      Step(op, file);
    } else {
      mPlan.left.push_back({file, "it belongs to another installation"});
    }
  }

  // Each recorded file name takes at most one file, by its path below the installation folder:
  // "bin/tool" takes "/opt/app/bin/tool". A name recorded twice finds its file marked and plans
  // nothing more.
  void Files() {
    for (int32_t r = 1; r <= mRecord.Count(); ++r) {
      const rLocalFile& entry = *mRecord.At(r);
      if (entry.kind != LOCAL_FILE || !relative_name_usable(entry.name)) continue;
      for (int32_t i = 1; i <= mPlan.found.Count(); ++i) {
        const rLocalFile& item = *mPlan.found.At(i);
        if (item.kind == LOCAL_FILE && !mPlanned[size_t(i)] && item.relative_name == entry.name) {
          Step(OP_DELETE_FILE, item.name, i);
          break;
        }
      }
    }
  }

  void Types() {
    for (int32_t r = 1; r <= mRecord.Count(); ++r) {
      const rLocalFile& entry = *mRecord.At(r);
      // A type needs the dot and at least one character after it, so "." alone or a path is passed
      // over.
      if (entry.kind != LOCAL_EXTENSION || entry.name.size() < 2 || entry.name.front() != '.' ||
          entry.name.find('/') != std::string::npos)
        continue;
      const std::string type = upper_trimmed(entry.name);
      // Letter case does not count, so a recorded ".png" also takes "a.PNG". The search covers all
      // listed files, those of the data folder included when it was walked.
      for (int32_t i = 1; i <= mPlan.found.Count(); ++i) {
        const rLocalFile& item = *mPlan.found.At(i);
        if (item.kind == LOCAL_FILE && !mPlanned[size_t(i)] && upper_trimmed(string_extension(item.name)) == type)
          Step(OP_DELETE_FILE, item.name, i);
      }
    }
  }

  // Folders are planned whether the record names them or not, in the deepest-first order Survey
  // gave them; one that still holds something stays, since only empty ones are removed.
  void Folders() {
    for (int32_t i = 1; i <= mPlan.found.Count(); ++i)
      if (mPlan.found.At(i)->kind == LOCAL_FOLDER) Step(OP_REMOVE_FOLDER, mPlan.found.At(i)->name, i);
  }

  void Entries() {
    const bool current_user = mPlan.options.only_current;
    const rEntryFolders folders = mDisk.Entries(current_user);
    // These roots are added only now because the record decides which hive they belong to. Without
    // them Step would drop every link, group and entry.
    Root(folders.applications);
    Root(folders.desktop);
    Root(folders.entry_store);
    // The groups are gathered before the links, since link_allowed accepts a menu entry only
    // inside one of them, wherever the record lists its group.
    std::vector<std::string> groups;
    for (int32_t r = 1; r <= mRecord.Count(); ++r) {
      const rLocalFile& entry = *mRecord.At(r);
      if (entry.kind != LOCAL_GROUP) continue;
      const std::string group = group_allowed(entry.name, folders.applications);
      if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    // Remembers the links already handled, so a link recorded twice is planned or reported once.
    std::set<std::string> links;
    for (int32_t r = 1; r <= mRecord.Count(); ++r) {
      const rLocalFile& entry = *mRecord.At(r);
      if (entry.kind == LOCAL_SHORTCUT && link_allowed(entry.name, groups, folders.desktop) &&
          links.insert(entry.name).second)
        Owned(OP_DELETE_LINK, entry.name, EntryOwned(entry.name));
    }
    // After the links, because a group is removed only when it is empty.
    for (const std::string& group : groups) Step(OP_REMOVE_GROUP, group);
    bool entry_deleted = false;
    for (int32_t r = 1; r <= mRecord.Count(); ++r) {
      const rLocalFile& entry = *mRecord.At(r);
      // A registry line of the other hive is passed over: the store opened here belongs to the
      // hive in the options.
      if (entry.kind != LOCAL_REGISTRY || entry.current_user != current_user) continue;
      const std::string file = uninstall_entry_file_in(folders.entry_store, entry.name);
      if (file.empty()) continue;
      std::string command;
      const bool owned = mDisk.EntryValue(file, cnUninstallGroup, "UninstallString", command) &&
                         mDisk.SameFolder(path_folder(command), mPlan.places.installation_folder);
      Owned(OP_DELETE_ENTRY, file, owned);
      // Set even when the entry was missing or belongs to another installation. The levels planned
      // below are removed only when empty, so an entry that stays keeps them too.
      entry_deleted = true;
    }
    // The levels that stand in for registry keys and the records' shared folder go once
    // they are empty.
    if (entry_deleted) {
      // The inner level comes before the store that holds it, or the store would not be empty yet.
      Step(OP_REMOVE_LEVEL, folders.entry_store + std::string(cnUninstallKeyFolder));
      Step(OP_REMOVE_LEVEL, folders.entry_store);
    }
    const std::string& common = mPlan.places.common_folder;
    if (!common.empty()) Step(OP_REMOVE_LEVEL, path_folder(path_remove_backslash(common)));
    MadeFolders(folders, groups);
  }

  // The folders the setup made outside the installation folder, as its path lines name
  // them: only standard folders it may have made and their parents, never the root or the
  // home; each removed when empty, deepest first, those above the installation folder after
  // it.
  void MadeFolders(const rEntryFolders& folders, const std::vector<std::string>& groups) {
    const rUninstallPlaces& places = mPlan.places;
    // The places a recorded folder is measured against: it is accepted when it is one of them or a
    // parent of one. With "/home/u/.local/share/applications/" among them, "/home/u/.local/share"
    // is accepted and "/home/u/Pictures" is not.
    std::vector<std::string> known = {places.installation_folder, folders.applications, folders.desktop,
                                      folders.entry_store + std::string(cnUninstallKeyFolder), folders.autostart,
                                      places.common_folder, path_folder(path_remove_backslash(places.user_data_folder))};
    known.insert(known.end(), groups.begin(), groups.end());
    std::vector<std::string> accepted;
    for (const std::string& recorded : mMadeFolders) {
      // The final "/" makes the prefix test below end at a whole component. The size test then
      // refuses "/", and the installation folder with what lies below it is left to the other
      // steps.
      const std::string folder = path_add_slash(recorded);
      if (folder.size() < 2 || folder.front() != '/' || path_has_dot_component(folder) || has_control(folder) ||
          folder == folders.home || path_inside(folder, places.installation_folder))
        continue;
      const bool standard = std::any_of(known.begin(), known.end(), [&](const std::string& place) {
        return !place.empty() && place.starts_with(folder);
      });
      if (standard && std::find(accepted.begin(), accepted.end(), folder) == accepted.end()) accepted.push_back(folder);
    }
    // A path is longer than that of any folder above it, so sorting by length puts the deepest
    // first; unrelated folders of equal length keep the record's order.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : accepted) {
      // A parent of the installation folder cannot be empty while the uninstaller still lies
      // there, so it waits in above for uninstall_self_delete; the others are removed by
      // uninstall_execute.
      if (places.installation_folder.starts_with(folder)) {
        mPlan.above.push_back(folder);
      } else {
        mPlan.made.push_back(folder);
      }
    }
  }

  rUninstallPlan& mPlan;
  iUninstallDisk& mDisk;
  // Folders in the order they were met, held until Survey appends them to mPlan.found in reverse.
  cLocalFiles mFolders{MATCH_RELATIVE_NAME};
  cLocalFiles mRecord{MATCH_NAME};
  std::vector<std::string> mMadeFolders;  // the record's path lines
  // By position in mPlan.found: true once the item has a step.
  std::vector<bool> mPlanned;
};

}  // namespace

void uninstall_plan(rUninstallPlan& plan, const rUninstallPlaces& places, iUninstallDisk& disk,
                    const rUninstallRights& rights) {
  plan.places = places;
  // A relative or empty folder stops the plan before the disk is read, as no path could be held to
  // a root below it.
  if (places.installation_folder.empty() || !places.installation_folder.starts_with('/')) {
    plan.stop = uninstall_database_text(places.installation_folder);
    return;
  }
  cPlanner planner(plan, disk);
  planner.Survey();
  if (planner.Record(rights)) planner.Deletions();
}

// ---- its execution ----

namespace {

// The innermost of the plan's folders that holds the path: every level below it is entered
// without following a link.
std::string root_of(const rUninstallPlan& plan, const std::string& path) {
  // Stays empty when no root holds the path, and uninstall_execute then counts the step as not
  // done.
  std::string best;
  for (const std::string& root : plan.roots)
    if (path_inside(path, root) && root.size() > best.size()) best = root;
  return best;
}

}  // namespace

// A step that fails does not end the run: the rest is still tried and the outcome is noted on the
// item in plan.found, from which the counts for the message are taken.
rUninstallResult uninstall_execute(rUninstallPlan& plan) {
  for (const rUninstallStep& step : plan.steps) {
    const std::string root = root_of(plan, step.path);
    bool done = false;
    switch (step.op) {
      case OP_DELETE_FILE:
      case OP_DELETE_LINK:
      case OP_DELETE_ENTRY:
        done = !root.empty() && remove_below(root, step.path, eRemoveKind::File);
        break;
      case OP_REMOVE_FOLDER:
      case OP_REMOVE_GROUP:
      case OP_REMOVE_LEVEL:
        done = !root.empty() && remove_below(root, step.path, eRemoveKind::EmptyFolder);
        break;
    }
    // Steps for links, entries, groups and levels carry 0 and have no item, so their failure does
    // not show in the counts.
    if (step.found > 0 && step.found <= plan.found.Count()) {
      rLocalFile& item = *plan.found.At(step.found);
      item.active = !done;
      item.failed = !done;
    }
  }
  // The autostart entry's name follows the application's folder.
  const rUninstallOptions& options = plan.options;
  if (!options.application.empty()) {
    installs_settle(options.application);
    if (autostart_registered(options.application, options.only_current)) unregister_autostart(options.only_current);
  }
  // Each by its name in its parent, only when empty.
  for (const std::string& folder : plan.made) remove_below(folder, folder, eRemoveKind::EmptyFolder);
  rUninstallResult result;
  result.failed = plan.found.CountFailed();
  result.present = plan.found.CountPresent();
  // Failures come before leftovers, so with both present only the failed count is told.
  if (result.failed > 0) {
    result.message = uninstall_failed_text(result.failed, plan.places.installation_folder);
  } else if (result.present > 0) {
    result.message = uninstall_unrecognized_text(result.present, plan.places.installation_folder);
  }
  // Filled independently of the message; uninstall_run shows it only when there is no message.
  if (!plan.left.empty()) result.notice = uninstall_left_text(plan.left);
  return result;
}

// ---- the messages ----

std::string uninstall_running_text() {
  return "Application is running now. " + std::string(cnCrLf) + std::string(cnCrLf) +
         "Please, exit running application first,     " + std::string(cnCrLf) +
         "then press the \"Uninstall\" button again ...    ";
}

std::string uninstall_database_text(std::string_view installation_folder) {
  return "Failed to load the Uninstallation Database. " + std::string(cnCrLf) + std::string(cnCrLf) +
         "You can try to unistall by manually deleting the content of directory    " + std::string(cnCrLf) +
         quoted(installation_folder);
}

std::string uninstall_rights_text() {
  return "Current user cannot uninstall application. " + std::string(cnCrLf) + std::string(cnCrLf) +
         "This application was installed by Administrator or Power user.   " + std::string(cnCrLf) +
         "Log in with sufficient user rights to uninstall ... ";
}

std::string uninstall_failed_text(int32_t count, std::string_view installation_folder) {
  return "Failed to uninstall " + std::to_string(count) + " files. " + std::string(cnCrLf) + std::string(cnCrLf) +
         "You can try to unistall by manually deleting the content of directory" + std::string(cnCrLf) +
         quoted(installation_folder);
}

std::string uninstall_unrecognized_text(int32_t count, std::string_view installation_folder) {
  return "Installation folder contains " + std::to_string(count) + " unrecognized files. " + std::string(cnCrLf) +
         std::string(cnCrLf) + "You can try to unistall by manually deleting the content of directory" +
         std::string(cnCrLf) + quoted(installation_folder);
}

std::string uninstall_survey_text() {
  return "Please, Help us improve this software by telling us why you chose to uninstall it.   " +
         std::string(cnCrLf) + std::string(cnCrLf) +
         "WOULD YOU TELL US WHY YOU ARE UNINSTALLING THIS APPLICATION ?  " + std::string(cnCrLf) +
         std::string(cnCrLf);
}

std::string uninstall_left_text(const std::vector<rLeftInPlace>& left) {
  std::string text = "Uninstallation completed. These were left in place:" + std::string(cnCrLf);
  for (const rLeftInPlace& item : left) text += std::string(cnCrLf) + quoted(item.path) + " (" + item.reason + ")";
  return text;
}

std::string uninstall_survey_address() {
  return std::string(cnProductSite) + std::string(cnSurveyPath) + url_encode(cnUninstallerVersion);
}

// ---- the whole sequence ----

namespace {

// The close request's own boxes are the uninstaller's one message.
class cQuietShutdownView : public iShutdownView {
public:
  void WaitShow(std::string_view) override {}
  void WaitHide() override {}
  void ExitFirst(std::string_view) override {}
};

}  // namespace

eUninstallEnd uninstall_run(const rUninstallPlaces& places, iUninstallView& view, const rUninstallRunOptions& options,
                            std::vector<std::string>* above) {
  view.WaitShow();
  // Lives until this function returns, so a lock taken through hold lasts while the files are
  // removed.
  cInstanceLock lock;
  bool requested = false;
  cQuietShutdownView quiet;
  // A true answer means that the application still runs; nothing has been planned or removed by
  // then.
  if (ensure_application_closed(quiet, "uninstall", {.hold = &lock, .requested = &requested})) {
    view.WaitHide();
    view.Failure(uninstall_running_text());
    return UNINSTALL_RUNNING;
  }
  if (!requested) setup_sleep(cnCloseWaitMs);
  cUninstallDisk disk;
  rUninstallPlan plan;
  uninstall_plan(plan, places, disk, uninstall_rights());
  if (!plan.stop.empty()) {
    view.WaitHide();
    view.Failure(plan.stop);
    return UNINSTALL_FAILED;
  }
  const rUninstallResult result = uninstall_execute(plan);
  view.WaitHide();
  if (!result.message.empty()) {
    view.Failure(result.message);
    return UNINSTALL_FAILED;
  }
  // Handed out only on success; after a failure the caller's list is left untouched.
  if (above) *above = plan.above;
  if (!result.notice.empty()) view.Notice(result.notice);
  // With the option off the view is not asked at all, and the address is opened only after a yes.
  if (options.survey && view.Survey()) link_open(uninstall_survey_address());
  return UNINSTALL_DONE;
}

// Returns whether the installation folder is gone. Must come after uninstall_run, since a folder
// that still holds anything else stays.
bool uninstall_self_delete(const rUninstallPlaces& places, const std::vector<std::string>& above) {
  const std::string& folder = places.installation_folder;
  if (folder.empty()) return false;
  // On Linux a running program's file can be removed; the process keeps running from it until it
  // ends. The results are not looked at here, because removing the folder below fails if either
  // file stayed.
  for (const std::string& file : {places.own_name, places.record_file})
    if (path_inside(file, folder)) remove_below(folder, file, eRemoveKind::File);
  const bool gone = remove_below(folder, folder, eRemoveKind::EmptyFolder);
  // The levels come deepest first, so removing one can empty the next. They are tried only once
  // the folder itself is gone, and those that hold other things stay.
  if (gone)
    for (const std::string& level : above)
      if (folder.starts_with(level) && level != folder) remove_below(level, level, eRemoveKind::EmptyFolder);
  return gone;
}

namespace {

class cUninstallPrinter : public iUninstallView {
public:
  explicit cUninstallPrinter(std::FILE* out) : mOut(out) {}
  void WaitShow() override { Line(trim(cnWorkMessage)); }
  void WaitHide() override {}
  void Failure(std::string_view text) override {
    size_t start = 0;
    // Prints each non-empty line without its trailing padding: "A.  \r\n\r\nB  " gives "A." and
    // "B". The last piece sets start two past the text's size, which ends the loop.
    while (start <= text.size()) {
      size_t end = text.find(cnCrLf, start);
      if (end == std::string_view::npos) end = text.size();
      const std::string line = trim_right(text.substr(start, end - start));
      if (!line.empty()) Line(line);
      start = end + cnCrLf.size();
    }
  }
  void Notice(std::string_view text) override { Failure(text); }
  bool Survey() override { return false; }

private:
  void Line(std::string_view line) {
    // The length is passed along because a string_view need not end with a zero byte. The flush
    // shows the line at once, even when the stream is buffered and the work goes on.
    std::fprintf(mOut, "%.*s\n", int(line.size()), line.data());
    std::fflush(mOut);
  }
  std::FILE* mOut;
};

}  // namespace

int uninstall_command_yes(const rUninstallPlaces& places, std::FILE* err) {
  cUninstallPrinter view(err);
  std::vector<std::string> above;
  if (uninstall_run(places, view, {.survey = false}, &above) != UNINSTALL_DONE) return 1;
  // A folder that stays is only mentioned: the exit code is still 0, and 1 is kept for a run that
  // did not end with UNINSTALL_DONE.
  if (!uninstall_self_delete(places, above)) {
    const std::string line = "The folder \"" + places.installation_folder + "\" stays: it is not empty.";
    std::fprintf(err, "%s\n", line.c_str());
  }
  return 0;
}
