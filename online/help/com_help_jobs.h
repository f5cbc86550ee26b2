// The help centre's traffic with the web site: the check for a newer item list (a job, run
// silently at start or under a progress box), the merge of the newer list into the local one,
// the download of one item with its preview and of every checked item, the question whether
// to download the newer list, and the steps of the window's "Check for Updates" command.
//
//   auto check = help_updates_check_start(proxy_address, commons.help_lid);  // keep it
//   ... the tick sees gHelpUpdatesAvailable, asks, sets gHelpMergeRequest ...
//   if (merge_help_updates(owner, installed_list, taskbar, local_list)) commons.help_lid = gHelpNewestListId;
//
// Everything goes over https with the server verified. The list address a proxy names is
// taken only when it is https on the proxy's own host; items and previews are fetched only
// from help_item_address results and stored only at help_item_local_path and
// help_preview_local_path. Files replace what was there only once whole, so a failed
// download keeps the previous revision. Only a final 2xx reply counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "online/help/com_help_file.h"
#include "online/jobs/com_download.h"

class QWidget;

// The floor below which a document, item or preview counts as not found.
inline constexpr int64_t cnHelpMinBytes = 1500;

// The list address the last check found (empty: none); written by the checks' threads.
std::string help_list_address();
void help_list_address_set(std::string_view address);

// The proxy document at the address: its list address and list id (both cleared first);
// false without a 2xx reply or when the body does not parse.
bool help_proxy_fetch(std::string_view address, std::string& url, int32_t& lid);
// Whether a list address a proxy named may be fetched: https, on the host (and port) of the
// proxy's own address, without user names, blanks or control characters.
bool help_list_address_allowed(std::string_view list_address, std::string_view proxy_address);

// The check for a newer list: clears gHelpUpdatesAvailable, gHelpMergeRequest and the list
// address, then sets them when the proxy names an allowed list of an id above the current
// one. Always ends done: an unreachable site means no update.
class cHelpUpdatesCheck : public cWorker {
  ZEF_KIND(cHelpUpdatesCheck, cWorker)

public:
  cHelpUpdatesCheck(std::string_view proxy_address, int32_t list_id);
  void Run(TWorkerThread* thread) override;
  bool Abort(bool user_cancel) override;
  bool UserCancelled() const { return mUserCancelled.load(); }

private:
  std::string mProxyAddress;
  int32_t mListId;
  std::atomic<bool> mUserCancelled{false};
};

// The silent check at start: a check running on its own thread. The caller keeps the job
// until the program ends (dropping it lets a running check go).
std::shared_ptr<cHelpUpdatesCheck> help_updates_check_start(std::string_view proxy_address, int32_t list_id);

// Downloads the list at the address and merges it into the local list (read from the local
// file when it exists, else from the installed one), written to the local file; then
// gHelpNewestListId is the merged list's highest id. Fails with codes 1 to 7; the local file
// stays as it was on every failure.
class cHelpUpdatesMerge : public cDownloadJob {
  ZEF_KIND(cHelpUpdatesMerge, cDownloadJob)

public:
  cHelpUpdatesMerge(std::string_view list_address, std::string_view local_list, std::string_view installed_list,
                    uint8_t program = HELP_MAIN_PROGRAM);
  void Run(TWorkerThread* thread) override;
  bool HasProgress() const override { return false; }

protected:
  std::string ProgressMessage(int64_t, int64_t) override { return {}; }

private:
  std::string mListAddress, mLocalList, mInstalledList;
  uint8_t mProgram;
};

// One item of the site (link: the item's dlink) into destination, then its preview (plink,
// may be empty) where the window looks for it, unless that file exists; the preview's
// failures are ignored. Fails with the one-item texts.
class cDownloadFileFromLink : public cDownloadJob {
  ZEF_KIND(cDownloadFileFromLink, cDownloadJob)

public:
  cDownloadFileFromLink(std::string_view site, std::string_view link, std::string_view preview_link,
                        std::string_view display_name, std::string_view destination);
  void Run(TWorkerThread* thread) override;

protected:
  std::string ProgressMessage(int64_t received, int64_t size) override;

private:
  std::string mSite, mLink, mPreviewLink, mDisplayName, mDestination;
  std::string mData;  // the data folder, taken on the UI thread
};

// Every checked entry of the list, in order, each to help_item_local_path with its preview;
// a downloaded entry's drev becomes its rev. The first failure ends the job: the entries
// before it keep their new files and drev, later ones are not tried. The list belongs to
// the caller, which waits in the progress box while the job writes into it.
class cDownloadFilesByList : public cDownloadJob {
  ZEF_KIND(cDownloadFilesByList, cDownloadJob)

public:
  cDownloadFilesByList(std::string_view site, cHelpEntries* entries);
  void Run(TWorkerThread* thread) override;

protected:
  std::string ProgressMessage(int64_t received, int64_t size) override;

private:
  std::string mSite;
  std::string mData;  // the data folder, taken on the UI thread
  cHelpEntries* mEntries;
  int32_t mToFetch = 0;
  std::atomic<int32_t> mCurrent{0};
  mutable std::mutex mTitleLock;
  std::string mCurrentTitle;
};

// The preview of plink where the window looks for it (help_preview_local_path), fetched by
// the job from the site unless that file exists; false when it is not there afterwards.
bool help_preview_fetch(cDownloadJob& job, std::string_view data_folder, std::string_view site, std::string_view plink);

// Runs a help job under the progress box with the message (kind 4, "Wait please ...", a
// Cancel button) and answers whether it ended done; a failure the user did not cancel shows
// "Download Failure" with the job's text. The job is aborted afterwards in every case.
struct rHelpJobBox {
  QWidget* owner = nullptr;  // the window the boxes are centred on; null: the screen
  std::string message;
  int32_t width = 350, height = 190;
  bool taskbar = false;
};
bool help_job_run(cDownloadJob& job, const rHelpJobBox& box);

// merge_help_updates: the merge of help_list_address() under the progress box, centred on
// the screen; true when it ended done.
bool merge_help_updates(QWidget* owner, std::string_view installed_list, bool taskbar, std::string_view local_list,
                        uint8_t program = HELP_MAIN_PROGRAM);

// "Help Centre Update Available": true for "Yes"; gHelpUpdatesAvailable is false afterwards
// whatever the answer.
bool ask_help_update(QWidget* owner, bool taskbar);

// The window's "Check for Updates" command, as steps over what the window holds.
struct rHelpRefresh {
  QWidget* window = nullptr;
  bool update_available = false;  // in: opened with an update known; out: after the check
  int32_t list_id = 0;
  bool quiet = false;             // no "Update Check Status" box; cleared at the end
  std::string proxy_address;
  bool* dont_ask = nullptr;       // donts_dw: do not ask before going on line
  bool auto_check = false;        // sshow_ac
  std::function<void()> uncheck_auto_check;  // the window unticks its Auto Check box
};
enum eHelpRefreshEnd : uint8_t {
  HELP_REFRESH_NOTHING = 0,  // nothing more to do
  HELP_REFRESH_MERGE = 3,    // the user wants the newer list: the window closes with abort (3)
};
eHelpRefreshEnd help_refresh_run(rHelpRefresh& refresh);
