// The install job: checks the package, unpacks it into the destination, makes the menu
// entries, the desktop icon and the uninstall entry, and writes the installation record. A
// new installation does all of it; an update unpacks again, keeps the user's help list and
// carries the earlier record's entries over.
//
//   auto state = std::make_shared<rSetupState>();             // setup/com_setup_state.h
//   state->destination = program_files_folder(true) + "Pictavon-Free/";
//   auto log = std::make_shared<cInstallLogPrinter>(stdout);  // or the window's list
//   auto job = make_worker<cInstallJob>(state, log);          // on the UI thread
//   job->SetOnFinish(...);                                    // post the end to the UI thread
//   job->Start(true);
//   ... state->success once the job has ended; a failure's text is its last log line
//
// The job runs without a window. It reports only through its log (each line as mark-up for
// the window and as plain text for a terminal) and the state. It holds both with shared
// ownership, so a job that outlives its window touches nothing freed.
//
// A system installation (root's) goes only into a folder that no other user can change
// (only_root_can_change), checked again when the job starts.
//
// Files are written to a temporary file beside each target and renamed over it: a running
// program's file is replaced (it runs on from the old one), a failure never leaves half a
// file, and a link in a file's place is replaced, never written through. Below the
// destination no level may be a symbolic link (mkdir_path refuses, "Cannot create directory
// of ..."), nor any folder an update of the old layout copies into. Files that start with
// the ELF magic are written 0755, all others 0644, folders 0755, the record 0644.
//
// The record lists every folder the installation made, inside the destination and outside
// it (the data, menu, desktop, state and configuration folders and any missing level above
// them), so that the uninstaller removes them once they are empty; an update carries the
// earlier record's over.
//
// A failure stops the job with one red line. Before the extraction began nothing is kept:
// the folders made for the installation go again while empty. Once files may have been
// written, the record is still stored when the data folder exists: what the job wrote so
// far and, for an update, the earlier record's items it did not produce again, so that the
// uninstaller (the package's first file) knows every file the job left.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/jobs/qln_worker.h"
#include "setup/com_local_files.h"

struct rSetupState;

// ---- the log ----

enum eInstallLine : uint8_t {
  LINE_STEP,     // a step begins ("Checking integrity of installation files ...")
  LINE_FILE,     // a file is unpacked
  LINE_DONE,     // the success lines at the end
  LINE_FAILED,   // the failure line, the last of a failed job
};

// One line: mark-up for the window's log (its names and messages quoted as literal text),
// and the same as plain text; plain is empty for lines that only the window shows.
struct rInstallLine {
  eInstallLine kind = LINE_STEP;
  std::string markup;
  std::string plain;
};

// Where the job's lines go, called on the job's thread: the window's list (which the UI
// thread shows under its own lock), standard output, or a test's list.
class iInstallLog {
public:
  virtual ~iInstallLog() = default;
  virtual void Add(const rInstallLine& line) = 0;
};

// Writes each line's plain text as a line of the stream (nothing for lines without one).
class cInstallLogPrinter : public iInstallLog {
public:
  explicit cInstallLogPrinter(std::FILE* out) : mOut(out) {}
  void Add(const rInstallLine& line) override;

private:
  std::FILE* mOut;
};

// Keeps every line, for tests.
class cInstallLogList : public iInstallLog {
public:
  void Add(const rInstallLine& line) override;
  std::vector<rInstallLine> Lines() const;

private:
  mutable std::mutex mLock;
  std::vector<rInstallLine> mLines;
};

// ---- the job ----

struct rInstallJobOptions {
  // The package's bytes, which must live as long as the job; none: the registered package
  // (package_registered), looked up when the job runs.
  std::optional<std::string_view> package{};
  // The running setup program's file, listed in the record when it lies in the destination;
  // empty: the file of this process (/proc/self/exe).
  std::string setup_program{};
  // Run on the job's thread before anything else: lets a test see the installing page
  // however small the package.
  std::function<void()> before_run{};
};

class cInstallJob : public cWorker {
  ZEF_KIND(cInstallJob, cWorker)

public:
  // Made on the UI thread: it settles the main program's places for the destination
  // (installs_settle), so that the per-user folders follow the program's own rule.
  cInstallJob(std::shared_ptr<rSetupState> state, std::shared_ptr<iInstallLog> log, rInstallJobOptions options = {});
  ~cInstallJob() override;

  // The steps, then JOB_DONE; or the failure line, the record as far as it goes, and
  // JOB_FAILED with the message logged as run-time error 294.
  void Run(TWorkerThread* thread) override;

private:
  class cDiskSink;
  friend class cDiskSink;

  void Install();
  void Folders();
  void ReadPrevious();
  void CheckPackage();
  void Extract();
  void ListSetupProgram();
  void MakeEntries();
  void RegisterUninstall();
  void CarryOver();
  void StoreRecord();
  void CopyOldLayout();
  // Fails unless the folder below the destination is a real one, made when missing.
  void RealFolder(const std::string& folder);
  void Succeeded();
  // After a failure: the record, when the extraction began and the data folder exists.
  void StoreRecordAfterFailure();
  void FailureLine(const std::exception* failure);

  void Log(eInstallLine kind, std::string markup, std::string plain);
  // A path line for a folder the installation made, once.
  void Path(const std::string& folder);
  // After a failure before the extraction: the folders made so far go again, when empty.
  void RemoveMadeFolders();
  // A shortcut's two link lines (the file asked for, then the one saved).
  void Shortcut(bool made, std::string_view failure, const std::string& asked, const std::string& saved);
  std::string_view Word() const;

  std::shared_ptr<rSetupState> mState;
  std::shared_ptr<iInstallLog> mLog;
  rInstallJobOptions mOptions;
  std::string mDestination;      // with "/"
  std::string mPathRecordFolder;  // where the main program leaves its ".path" records (per-user)
  std::string mLocalFolder;       // this user's data folder of the installed program (per-user)
  cUninstallRecord mRecord;
  cLocalFiles mPrevious;          // an update's earlier record
  rUninstallOptions mPreviousOptions;
  std::vector<std::string> mPreviousFolders;  // its path lines
  std::vector<std::string> mPathsWritten;     // the path lines of this record
  cMadeFolders mMade;             // folders outside the destination the job may make
  bool mExtracting = false;       // files may have been written
  bool mRecordClosed = false;     // the option lines and the section's end are written
};
