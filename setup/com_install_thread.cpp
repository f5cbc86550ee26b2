/*
 * Runs one setup on a worker thread: Run calls Install, whose steps check the package, unpack it,
 * add menu and uninstall entries or carry over an earlier record, and store the result. The steps
 * share mState, mRecord and mPrevious, so their order matters: Folders settles the data folder
 * that ReadPrevious loads from, and ReadPrevious must fill mPrevious before the package sinks mark
 * its items as found. A step fails by throwing, and Run then looks at mExtracting to choose
 * between storing a partial record and removing the new folders.
 */
#include "setup/com_install_thread.h"

#include <unistd.h>

#include <algorithm>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_message_box.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_install_package.h"
#include "setup/com_setup_state.h"

namespace {

constexpr std::string_view cnDocumentsFolder = "iDocs/";
// Compared with the result of upper_trimmed, so it must stay in upper case and keep its dot;
// otherwise it would not match and an update would write over the list.
constexpr std::string_view cnKeptType = ".HELP";  // an update keeps the user's help list
// The literal is in two parts because a hex escape takes in all hex digits that follow: in one
// piece, the E would be read as part of the number. The length of 4 leaves out the closing zero.
constexpr std::string_view cnElfMagic("\x7f" "ELF", 4);
constexpr int32_t cnFolderMode = 0755;

// The switch in Extract has no break after its failing cases and relies on this call not
// returning.
[[noreturn]] void fail(std::string_view message) { raise_error(errRunTime, message); }

std::string in_quotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Programs and libraries are executable; everything else is data.
int32_t file_mode_of(std::string_view bytes) { return bytes.starts_with(cnElfMagic) ? 0755 : 0644; }

std::string running_program() {
  std::string file;
  param_string(0, file);
  return file;
}

// The message of a failure's code, for a failure logged without a text of its own.
std::string failure_text(const std::exception& failure) {
  // Stays null when neither source knows the code; the result is then an empty string, which
  // FailureLine turns into "unspecified reason".
  std::unique_ptr<cExceptionString> text;
  if (const auto* error = dynamic_cast<const exError*>(&failure)) {
    // An error may bring its own message source for its codes; without one, the code is looked up
    // among the base messages.
    text = error->Provider() ? error->Provider()(error->Code()) : base_error_string(error->Code());
  } else {
    text = base_error_string(exception_code(&failure));
  }
  return text ? text->message : std::string();
}

// The extension records of the integrity pass, as they pass.
class cExtensionSink : public cPackageSink {
public:
  cExtensionSink(cUninstallRecord& record, cLocalFiles& previous, bool update)
      : mRecord(record), mPrevious(previous), mUpdate(update) {}
  bool Extension(const rInstEntry& entry) override {
    mRecord.Entry(RECORD_EXT, entry.name);
    // An extension that the new package brings again is marked, so that CarryOver does not list it
    // a second time.
    if (mUpdate)
      if (rLocalFile* item = mPrevious.Find(LOCAL_EXTENSION, entry.name)) item->found = true;
    return true;
  }
  // The integrity pass needs nothing from a file's bytes here; true lets it go on to the next
  // entry.
  bool File(const rInstEntry&, std::string_view) override { return true; }

private:
  cUninstallRecord& mRecord;
  cLocalFiles& mPrevious;
  bool mUpdate;
};

std::string corrupted(char letter) { return std::string("Installation file is corrupted (") + letter + ") ..."; }

}  // namespace

// ---- the log ----

void cInstallLogPrinter::Add(const rInstallLine& line) {
  if (line.plain.empty()) return;
  std::fprintf(mOut, "%s\n", line.plain.c_str());
  // Flushed after each line, so that progress shows at once even when the stream is a pipe or a
  // file and would be buffered.
  std::fflush(mOut);
}

void cInstallLogList::Add(const rInstallLine& line) {
  std::lock_guard lock(mLock);
  mLines.push_back(line);
}

// Returns a copy made under the lock, so the caller can read it while the job's thread goes on
// adding lines.
std::vector<rInstallLine> cInstallLogList::Lines() const {
  std::lock_guard lock(mLock);
  return mLines;
}

// ---- the disk ----

// Unpacks the extraction's folders and files below the destination, writing their record
// lines as it goes; a refused record keeps its message in failure.
class cInstallJob::cDiskSink : public cPackageSink {
public:
  explicit cDiskSink(cInstallJob& job) : mJob(job) {}

  bool Folder(const rInstEntry& entry) override { return Made(mJob.mDestination + entry.path); }

  // The record line and the found mark come before any writing. If the write then fails, the
  // record stored after the failure still names this file, once, and CarryOver does not add it
  // again.
  bool File(const rInstEntry& entry, std::string_view bytes) override {
    const bool update = mJob.mState->mode == SETUP_UPDATE;
    const std::string folder = mJob.mDestination + entry.path;
    const std::string name = folder + entry.name;
    // A long path wraps at its "/" rather than run past the log's edge.
    mJob.Log(LINE_FILE, "~<fs:pt=\"-3\">" + path_markup(name) + "~>~)", "  " + name);
    // File lines are relative to the destination, the same form in which the earlier record is
    // searched: "iDocs/" and "a.txt" give "iDocs/a.txt".
    const std::string relative = entry.path + entry.name;
    mJob.mRecord.Entry(RECORD_FILE, relative);
    if (update)
      if (rLocalFile* item = mJob.mPrevious.Find(LOCAL_FILE, relative)) item->found = true;
    // Kept as a full path, because the shortcuts use it as their target and the record's closing
    // options store it.
    if (entry.application) mJob.mState->application = name;
    if (!Made(folder)) return false;
    // By now the file is listed and marked, so leaving it unwritten does not drop it from the
    // record.
    if (update && upper_trimmed(string_extension(entry.name)) == cnKeptType) return true;
    rFile file;
    if (!file_create_temporary(file, name, {.mode = file_mode_of(bytes), .follow_link = false})) {
      failure = "Error creating " + in_quotes(name) + " ...";
      return false;
    }
    if (!file_write(file, bytes.data(), int64_t(bytes.size()))) {
      // Closed without a commit, so the target's name is not given to a file that is only partly
      // written.
      file_close(file);
      failure = "Error writing to " + in_quotes(name) + " ...";
      return false;
    }
    if (!file_commit_temporary(file)) {
      failure = "Error creating " + in_quotes(name) + " ...";
      return false;
    }
    return true;
  }

  // Set before each false return of Folder and File; Extract raises it as the job's failure when
  // the package reports PACKAGE_SINK_FAILED.
  std::string failure;

private:
  // Every missing level of the folder, each listed; none below the destination a link.
  bool Made(const std::string& folder) {
    std::vector<std::string> made;
    const bool done = mkdir_path(folder, &made, {.mode = cnFolderMode, .real_below = mJob.mDestination});
    // Listed even when mkdir_path failed further down, since the levels it had made by then are on
    // the disk and the uninstaller must know them.
    for (const std::string& level : made) mJob.Path(level);
    if (!done) failure = "Cannot create directory of " + in_quotes(folder) + " ...";
    return done;
  }

  cInstallJob& mJob;
};

// ---- the job ----

cInstallJob::cInstallJob(std::shared_ptr<rSetupState> state, std::shared_ptr<iInstallLog> log,
                         rInstallJobOptions options)
    : mState(std::move(state)), mLog(std::move(log)), mOptions(std::move(options)) {
  // Without a state or a log the job does not reach JOB_READY.
  if (!mState || !mLog) return;
  // An empty destination stays empty rather than gain a slash, so that Install refuses it instead
  // of taking it for the root folder.
  mDestination = mState->destination.empty() ? std::string() : path_add_slash(mState->destination);
  if (mState->current_user && mDestination.starts_with('/')) {
    // The program's own rule names its per-user folders after its folder; settling them
    // makes the user's data folder root when missing.
    mMade.Note(data_home_folder());
    installs_settle(mDestination + std::string(cnApplicationProgramName));
    mPathRecordFolder = path_record_folder();
    const rInstallPlaces& places = install_places();
    // Stays empty for a portable program, a system installation or a missing local root;
    // ListSetupProgram then compares with the destination alone.
    if (!places.portable && !places.local_root.empty()) mLocalFolder = places.local_root + places.program_folder_name;
  }
  SetState(JOB_READY);
}

cInstallJob::~cInstallJob() = default;

std::string_view cInstallJob::Word() const { return mState->mode == SETUP_UPDATE ? "Update" : "Installation"; }

void cInstallJob::Log(eInstallLine kind, std::string markup, std::string plain) {
  mLog->Add({kind, std::move(markup), std::move(plain)});
}

void cInstallJob::Path(const std::string& folder) {
  // Compared as plain text, so "/a/b" and "/a/b/" would count as two folders; callers should keep
  // to one form.
  if (std::find(mPathsWritten.begin(), mPathsWritten.end(), folder) != mPathsWritten.end()) return;
  mPathsWritten.push_back(folder);
  mRecord.Entry(RECORD_PATH, folder);
}

void cInstallJob::RemoveMadeFolders() {
  std::vector<std::string> made = mState->made_folders;
  for (const std::string& level : mMade.Made()) made.push_back(level);
  // Longest path first: a folder's path is longer than its parent's, so "/a/b/c/" goes before
  // "/a/b/", which may be empty only after that. rmdir refuses a folder that still holds
  // something, so nothing of the user's is lost.
  std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& level : made) rmdir(path_remove_backslash(level).c_str());
}

void cInstallJob::Run(TWorkerThread*) {
  if (mOptions.before_run) mOptions.before_run();
  mState->success = false;
  try {
    Install();
    SetState(JOB_DONE);
    return;
  } catch (const std::exception& failure) {
    // Comes before the attempt to store the record, because FailureLine reads the first logged
    // error and a second failure must not take that place.
    LogFailure(failure);
    StoreRecordAfterFailure();
    FailureLine(&failure);
  } catch (...) {
    StoreRecordAfterFailure();
    FailureLine(nullptr);
  }
  // Once extraction has begun the folders may hold files that the record lists, so they are left
  // for the uninstaller.
  if (!mExtracting) RemoveMadeFolders();
  // Set last, so that the failure line is in the log and the folders are settled by the time the
  // job counts as ended.
  SetState(JOB_FAILED);
}

void cInstallJob::Install() {
  // Catches an empty destination as well as a relative one, before any step touches the disk.
  if (!mDestination.starts_with('/')) fail("Cannot create directory of " + in_quotes(mDestination) + " ...");
  // Root writes only where no other user can plant a link or change what every user runs.
  if (!mState->current_user && !only_root_can_change(mDestination))
    fail("The destination " + in_quotes(mDestination) + " can be changed by users other than root ...");
  Folders();
  if (mState->mode == SETUP_UPDATE) ReadPrevious();
  CheckPackage();
  Extract();
  ListSetupProgram();
  if (mState->mode == SETUP_NEW) {
    MakeEntries();
    RegisterUninstall();
  } else {
    CarryOver();
  }
  // Stored before the copy for the old layout, so that a failure while copying still leaves a
  // complete record behind.
  StoreRecord();
  CopyOldLayout();
  Succeeded();
}

void cInstallJob::Folders() {
  rSetupState& state = *mState;
  // The old layout is recognised by its data folder alone, and only in an update. Its record lies
  // in the destination itself, while the current layout keeps it in cnDataFolder.
  state.old_layout = state.mode == SETUP_UPDATE && dir_exists(mDestination + std::string(cnOldDataFolder));
  if (state.old_layout) RealFolder(mDestination + std::string(cnOldDataFolder));
  state.data_folder = state.old_layout ? mDestination : mDestination + std::string(cnDataFolder);
  // The local folder counts only for an update of the current layout.
  if (state.mode != SETUP_UPDATE || state.old_layout) mLocalFolder.clear();
}

void cInstallJob::ReadPrevious() {
  if (load_uninstall_config(mPrevious, mState->data_folder, mPreviousOptions, &mPreviousFolders) != RECORD_LOADED)
    fail("Cannot update or upgrade (G2). Reinstallation is required.");
  // The list counts from 1. Clearing found on each item matters most: whatever is still unmarked
  // at the end is what CarryOver copies.
  for (int32_t i = 1; i <= mPrevious.Count(); ++i) {
    rLocalFile* item = mPrevious.At(i);
    item->active = true;
    item->failed = false;
    item->found = false;
  }
}

void cInstallJob::CheckPackage() {
  const bool update = mState->mode == SETUP_UPDATE;
  Log(LINE_STEP,
      update ? "Checking integrity of update files ...~) " : "Checking integrity of installation files ...~) ",
      update ? "Checking integrity of update files ..." : "Checking integrity of installation files ...");
  if (!mOptions.package) mOptions.package = package_registered();
  cExtensionSink sink(mRecord, mPrevious, update);
  const rPackageResult result = package_check(&sink, mOptions.package, mDestination.size());
  // The whole package is checked before Extract writes its first file, so a damaged one leaves an
  // installed program's files as they were.
  if (result.fault != PACKAGE_OK) fail(corrupted(package_fault_letter(result.fault, false)));
  mRecord.Blank();
}

void cInstallJob::Extract() {
  const bool update = mState->mode == SETUP_UPDATE;
  // The folders the checks made for the destination, outermost first.
  for (const std::string& folder : mState->made_folders) Path(folder);
  // The folder of the main program's ".path" records, for a new per-user installation; made
  // only once the package is known to be whole.
  if (!update && !mPathRecordFolder.empty()) {
    // Noted before it is created, as with the other folders outside the destination, so that mMade
    // can report it for the record or for removal.
    mMade.Note(mPathRecordFolder);
    dir_create(mPathRecordFolder, cnDirRecursive | cnDirPrivate);
  }
  Log(LINE_STEP, update ? "Extracting update files:~(p) " : "Extracting installation files:~(p) ",
      update ? "Extracting update files:" : "Extracting installation files:");
  cDiskSink sink(*this);
  // Raised before the call, not after it: a failure at the very first entry may already have left
  // folders or files, and Run must then store the record.
  mExtracting = true;
  const rPackageResult result = package_extract(sink, mOptions.package);
  switch (result.fault) {
    case PACKAGE_OK:
      return;
    case PACKAGE_SINK_FAILED:
      // The package only knows that the sink refused; the message with the file or folder name
      // comes from the sink.
      fail(sink.failure);
    case PACKAGE_INFLATE_FAILED:
    case PACKAGE_WRONG_LENGTH:
      fail(std::string("Error decompressing (") + package_fault_letter(result.fault, true) + ") " +
           in_quotes(mDestination + result.entry.path + result.entry.name) + " ...");
    default:
      fail(corrupted(package_fault_letter(result.fault, true)));
  }
}

void cInstallJob::ListSetupProgram() {
  const std::string program = mOptions.setup_program.empty() ? running_program() : mOptions.setup_program;
  const std::string folder = path_folder(program);
  if (!folder.empty() &&
      (file_same(folder, mDestination) || (!mLocalFolder.empty() && file_same(folder, mLocalFolder)))) {
    // Cuts the folder off the front: with the folder "/opt/app/" (9 characters), "/opt/app/setup"
    // is listed as "setup".
    const std::string name = program.substr(folder.size());
    mRecord.Entry(RECORD_FILE, name);
    if (mState->mode == SETUP_UPDATE)
      if (rLocalFile* item = mPrevious.Find(LOCAL_FILE, name)) item->found = true;
  }
  mRecord.Blank();
}

// The paths are taken by reference because the call that fills them stands in the same argument
// list as the first argument; they are read only in the body, after it has run. Copies might be
// made before they are filled.
void cInstallJob::Shortcut(bool made, std::string_view failure, const std::string& asked, const std::string& saved) {
  // Checked before the two lines are written, so a shortcut that could not be made leaves no link
  // in the record.
  if (!made) fail(failure);
  mRecord.Entry(RECORD_LINK, asked);
  mRecord.Entry(RECORD_LINK, saved);
}

void cInstallJob::MakeEntries() {
  const rSetupState& state = *mState;
  Log(LINE_STEP, "~(p)Creating Programs Group Folder ...~) ", "Creating Programs Group Folder ...");
  mRecord.Blank();
  const std::string icon = mDestination + std::string(cnPackedIconName);
  const std::string uninstaller = mDestination + std::string(cnUninstallerName);
  const std::string applications = applications_folder(state.current_user);
  if (!applications.empty()) mMade.Note(applications);
  rShellLinkFiles program;
  Shortcut(create_program_group_icon(state.current_user, cnEditionName, cnEditionName,
                                     {.target = state.application,
                                      .working_folder = mDestination,
                                      .icon_file = icon,
                                      .categories = cnEntryCategories},
                                     program),
           "Cannot create program group Application Icon ...", program.asked, program.saved);
  rShellLinkFiles remover;
  Shortcut(create_program_group_icon(state.current_user, cnEditionName, cnUninstallShortcutName,
                                     {.target = uninstaller,
                                      .working_folder = mDestination,
                                      .icon_file = icon,
                                      .caption = cnUninstallCaption,
                                      .categories = cnEntryCategories},
                                     remover),
           "Cannot create program group Uninstallation Icon ...", remover.asked, remover.saved);
  // Both shortcuts are made in the same group, so the first one's folders serve for the two of
  // them.
  mRecord.Entry(RECORD_GROUP, path_folder(program.asked));
  mRecord.Entry(RECORD_GROUP, path_folder(program.saved));
  // Every user shares no desktop: a system installation makes no icon.
  if (state.desktop_icon && state.current_user) {
    Log(LINE_STEP, "Creating Desktop Icon ...~) ", "Creating Desktop Icon ...");
    mMade.Note(desktop_folder(state.current_user));
    rShellLinkFiles desktop;
    Shortcut(create_desktop_icon(state.current_user, cnEditionName,
                                 {.target = state.application,
                                  .working_folder = mDestination,
                                  .icon_file = icon,
                                  .categories = cnEntryCategories},
                                 desktop),
             "Cannot create desktop icon ...", desktop.asked, desktop.saved);
  }
}

void cInstallJob::RegisterUninstall() {
  Log(LINE_STEP, "Registering Uninstallation ...~) ", "Registering Uninstallation ...");
  mRecord.Blank();
  std::string key_path;
  // Noted before the registration, which may be what creates this folder.
  mMade.Note(uninstall_entry_store(mState->current_user) + std::string(cnUninstallKeyFolder));
  if (!register_uninstall_entry(mState->current_user, cnEditionName, mDestination + std::string(cnUninstallerName),
                                cnProductPublisher, key_path))
    fail("Cannot create uninstallation entry ...");
  mRecord.Registry(key_path, mState->current_user);
}

// Adds what the earlier record lists and this run did not produce. If it held A, B and C and the
// package brought A and C, only B is added; if extraction stopped after A, both B and C are, so no
// installed file goes unlisted. The mode is tested here because the failure path calls this for
// new installations too.
void cInstallJob::CarryOver() {
  if (mState->mode != SETUP_UPDATE) return;
  for (int32_t i = 1; i <= mPrevious.Count(); ++i) {
    const rLocalFile& item = *mPrevious.At(i);
    if (!item.found) mRecord.Item(item);
  }
  // The folders the first installation made outside the destination stay its own to remove
  // (the walk finds those inside).
  for (const std::string& folder : mPreviousFolders)
    if (!folder.starts_with(mDestination)) Path(folder);
}

// Closes the record and saves it in a data folder that must already exist: dir_exists is tested
// first, so a missing one is an error and is not made by the mkdir_path call, which is there to
// refuse a link.
void cInstallJob::StoreRecord() {
  const rSetupState& state = *mState;
  for (const std::string& folder : mMade.Made()) Path(folder);
  // The desktop option uses the same condition as MakeEntries, so a system installation does not
  // claim an icon it did not make.
  mRecord.Finish({.desktop_icon = state.desktop_icon && state.current_user,
                  .only_current = state.current_user,
                  .is_power_user = !state.current_user,
                  .application = state.application});
  // Set before the save, so that a failed save does not lead StoreRecordAfterFailure to write the
  // closing lines a second time.
  mRecordClosed = true;
  // The data folder exists and, below the destination, is no link.
  if (!dir_exists(state.data_folder) ||
      !mkdir_path(state.data_folder, nullptr, {.mode = cnFolderMode, .real_below = mDestination}) ||
      !save_uninstall_config(state.data_folder, mRecord.Text()))
    fail("Finalization error (C1) ...");
}

void cInstallJob::RealFolder(const std::string& folder) {
  if (!mkdir_path(folder, nullptr, {.mode = cnFolderMode, .real_below = mDestination}))
    fail("Cannot create directory of " + in_quotes(folder) + " ...");
}

void cInstallJob::CopyOldLayout() {
  if (!mState->old_layout) return;
  // The programs of the old layout read their data from "Data/": it receives the new files.
  // Every folder the copy goes into is first made a real folder below the destination: a
  // link there would take the files out of the installation, over whatever it leads to.
  const std::string target = mDestination + std::string(cnOldDataFolder);
  for (std::string_view source : {cnDataFolder, cnDocumentsFolder}) {
    const std::string folder = mDestination + std::string(source);
    if (!dir_exists(folder)) continue;
    // Carries what the walk's callback needs through its untyped context pointer, as the lambda
    // captures nothing. The list starts with the target itself, so that it is checked along with
    // its subfolders.
    struct rTargets {
      size_t cut;
      std::string target;
      std::vector<std::string> folders;
    } targets{folder.size(), target, {target}};
    // The walk only gathers names; the folders are made after it and before the copy.
    dir_walk(
        folder,
        [](void* context, const std::string& name, eWalkEntry kind) {
          auto& into = *static_cast<rTargets*>(context);
          // Moves a source path under the target by cutting the source's length: for
          // "/opt/app/iDocs/" (15 characters), "/opt/app/iDocs/img" becomes "/opt/app/Data/img".
          if (kind == WALK_FOLDER) into.folders.push_back(into.target + name.substr(into.cut));
        },
        &targets);
    for (const std::string& level : targets.folders) RealFolder(level);
    dir_copy_all(folder, target);
  }
}

void cInstallJob::Succeeded() {
  // Run clears this at the start and only this line sets it, after the last step that can fail.
  mState->success = true;
  const bool update = mState->mode == SETUP_UPDATE;
  Log(LINE_DONE,
      std::string(update ? "~(p)~<b;ct=green>Update successfuly completed.~> "
                         : "~(p)~<b;ct=green>Installation successfuly completed.~> ") +
          "~(p)~<fs:pt=\"-2\">Note: By pressing the ~<b>Print~> button You can print this for later reference.~> " +
          "~(p)",
      update ? "Update successfuly completed." : "Installation successfuly completed.");
}

void cInstallJob::StoreRecordAfterFailure() {
  // Before the extraction nothing was written, and a failure while storing the record is
  // not tried again.
  if (!mExtracting || mRecordClosed || mState->data_folder.empty() || !dir_exists(mState->data_folder)) return;
  // This runs inside Run's catch blocks, where a new exception would leave Run before the failure
  // line and JOB_FAILED.
  try {
    // Must come before StoreRecord, which closes the record to further items.
    CarryOver();
    StoreRecord();
  } catch (const std::exception&) {
    // The failure line reports the first failure; this one changes nothing of it.
  }
}

void cInstallJob::FailureLine(const std::exception* failure) {
  const std::string word(Word());
  constexpr std::string_view cnNote =
      "~(p)~<fs:pt=\"-2\">Note: Press ~<b>Print~> button to print this for later reference.~> ";
  // Null stands for something thrown that is not a std::exception and so has no code or text to
  // show.
  if (!failure) {
    Log(LINE_FAILED, "~(p)~<b;ct=red>" + word + " failed for unknown reason.~> ", word + " failed for unknown reason.");
    return;
  }
  // The text of the job's first logged error, else the message of its code.
  std::string text;
  GetErrorText(0, text);
  if (text.empty()) text = failure_text(*failure);
  if (text.empty()) {
    Log(LINE_FAILED, "~(p)~<b;ct=red>" + word + " failed for unspecified reason.~> " + std::string(cnNote),
        word + " failed for unspecified reason.");
    return;
  }
  // The message may contain characters that mean something in the mark-up, so it is quoted for the
  // window; the plain line takes it as it is.
  Log(LINE_FAILED, "~(p)~<b;ct=red>" + word + " Failure: " + zodizero_literal(text) + "~>" + std::string(cnNote),
      word + " Failure: " + text);
}
