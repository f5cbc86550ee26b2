/*
 * Does the help centre's network work as worker jobs: asking the site for a newer item list,
 * merging that list into the local one, and downloading items with their preview images. The check
 * stores the list's address behind a lock and then raises a flag; merge_help_updates later passes
 * that address to the merge job, so a check has to succeed first. The merge and the downloads
 * raise a failure as an error text inside RunGuarded, and help_job_run shows it after the progress
 * box has closed. help_refresh_run joins the questions and the check for the window, and leaves
 * the merge itself to its caller.
 */
#include "online/help/com_help_jobs.h"

#include <mutex>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/system/zef_platform_file.h"
#include "online/send/com_send_frame.h"

namespace {

// Both statics are built on first use, so no start-up order between source files matters. The
// string is shared by threads: hold this lock for as long as the reference from list_address() is
// in use.
std::mutex& list_address_lock() {
  static std::mutex lock;
  return lock;
}

std::string& list_address() {
  static std::string address;
  return address;
}

// Being noreturn matters to the switches below: their failure cases have no break and rely on this
// call not coming back.
[[noreturn]] void help_fail(std::string_view text) { raise_error(errRunTime, ui_text(text)); }

// "https://host[:port]" of an address, lower-cased; empty unless it is an https address
// whose host part holds no user name.
std::string https_origin(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.size() <= scheme.size()) return {};
  std::string origin;
  for (size_t i = 0; i < scheme.size(); ++i) origin += char(std::tolower(static_cast<unsigned char>(address[i])));
  if (origin != scheme) return {};
  const size_t end = address.find_first_of("/?#", scheme.size());
  const std::string_view host = address.substr(scheme.size(), end == std::string_view::npos ? end : end - scheme.size());
  if (host.empty() || host.find('@') != std::string_view::npos) return {};
  for (char c : host) origin += char(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

// The heartbeat's text: "Downloading " and the name in double quotes, cut to length.
std::string downloading_text(std::string_view name, int64_t length) {
  return ui_text("Downloading ") + "\"" + string_shorten(name, length, "...") + "\"";
}

}  // namespace

// ---- the list address and the proxy ----

std::string help_list_address() {
  // The copy is made while the lock is held, so the caller's string is unaffected by a later set.
  std::lock_guard lock(list_address_lock());
  return list_address();
}

void help_list_address_set(std::string_view address) {
  std::lock_guard lock(list_address_lock());
  list_address().assign(address);
}

// The outputs are cleared before the fetch, so a failed fetch leaves an empty address and id 0
// instead of values from an earlier call.
bool help_proxy_fetch(std::string_view address, std::string& url, int32_t& lid) {
  url.clear();
  lid = 0;
  std::string bytes;
  if (!fetch_document(address, bytes)) return false;
  return help_proxy_read(bytes, url, lid);
}

// The proxy document may name a list on its own origin and nowhere else. An unusable proxy address
// yields an empty origin, which cannot equal the non-empty one required of the list.
bool help_list_address_allowed(std::string_view list_address, std::string_view proxy_address) {
  if (help_web_address(list_address).empty()) return false;  // blanks, control characters
  const std::string origin = https_origin(list_address);
  return !origin.empty() && origin == https_origin(proxy_address);
}

// ---- the check ----

cHelpUpdatesCheck::cHelpUpdatesCheck(std::string_view proxy_address, int32_t list_id)
    : mProxyAddress(proxy_address), mListId(list_id) {
  SetState(JOB_READY);
}

void cHelpUpdatesCheck::Run(TWorkerThread*) {
  RunGuarded([this] {
    // Flags and address are reset before the fetch, so a check that fails or is stopped does not
    // leave the result of an earlier one standing. With mListId 41, an answer of 42 is an update
    // and 41 is not.
    gHelpUpdatesAvailable = false;
    gHelpMergeRequest = false;
    help_list_address_set({});
    std::string url;
    int32_t lid = 0;
    // A list id of 0 or below is no list: it never makes an update.
    if (help_proxy_fetch(mProxyAddress, url, lid) && !url.empty() && lid > 0 && lid > mListId &&
        help_list_address_allowed(url, mProxyAddress)) {
      // The address is in place before the flag that makes anyone read it.
      help_list_address_set(url);
      gHelpUpdatesAvailable = true;
    }
  });
}

// Records the user's cancel before stopping the worker, so the mark is already there when the job
// reacts to the stop. A later call with false does not clear it.
bool cHelpUpdatesCheck::Abort(bool user_cancel) {
  if (user_cancel) mUserCancelled.store(true);
  return cWorker::Abort(false);
}

std::shared_ptr<cHelpUpdatesCheck> help_updates_check_start(std::string_view proxy_address, int32_t list_id) {
  auto job = make_worker<cHelpUpdatesCheck>(proxy_address, list_id);
  job->Start(true);
  return job;
}

// ---- the merge ----

cHelpUpdatesMerge::cHelpUpdatesMerge(std::string_view list_address, std::string_view local_list,
                                     std::string_view installed_list, uint8_t program)
    : mListAddress(list_address), mLocalList(local_list), mInstalledList(installed_list), mProgram(program) {
  SetState(JOB_READY);
}

void cHelpUpdatesMerge::Run(TWorkerThread*) {
  RunGuarded([this] {
    std::string bytes;
    // An empty address means no check has found a list; it is reported like a missing file,
    // without a request.
    const eDownloadOutcome fetched = mListAddress.empty() ? DOWNLOAD_NOT_FOUND : Fetch(mListAddress, bytes);
    // Tested first to keep its own message; each other outcome except DOWNLOAD_OK ends as code 1
    // in the next line.
    if (fetched == DOWNLOAD_TOO_LARGE) help_fail("Failed to process downloaded data ! (code 3)");
    if (fetched != DOWNLOAD_OK) help_fail("File not found on server ! (code 1)");
    if (int64_t(bytes.size()) < cnHelpMinBytes) help_fail("File not found on server ! (code 2)");
    cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
    if (!input.Open()) help_fail("Failed to process downloaded data ! (code 3)");
    // Built without a file name because it is merged and not saved: Write refuses an empty name.
    rHelpFile update({}, mProgram);
    if (!update.Read(&input)) help_fail("Failed to process downloaded data ! (code 4)");

    rHelpFile local(mLocalList, mProgram);
    // Until a first merge has written the local list, the installed one serves as the base. It is
    // just read: local carries mLocalList as its name, so Write goes there whichever source was
    // used.
    const std::string& source = file_exists(mLocalList) ? mLocalList : mInstalledList;
    std::string local_bytes;
    if (!file_read_whole(source, local_bytes, cnDocumentMaxBytes)) help_fail("Can't load local data ! (code 5)");
    cMemoryFlow local_input = cMemoryFlow::CreateOnMemory(local_bytes.data(), int64_t(local_bytes.size()));
    if (!local_input.Open() || !local.Read(&local_input)) help_fail("Can't parse local data ! (code 6)");
    // The old entries serve to mark what is new: id 7 at revision 3 is marked when the local list
    // had id 7 at revision 2. Nothing on disk has changed up to here, so any failure above leaves
    // the local list as it was.
    local.TakeUpdate(&update);
    if (!local.Write()) help_fail("Failed to save the new Help Results (code 7) ! Not enough disk space ?");
    // Set after the save has succeeded, and taken from the merged list, whose entries are the
    // downloaded ones.
    gHelpNewestListId = local.HighestId();
  });
}

// ---- one item ----

bool help_preview_fetch(cDownloadJob& job, std::string_view data_folder, std::string_view site, std::string_view plink) {
  // An image already on disk counts as success without a request. Both callers ignore the result,
  // so a missing preview does not make its item fail.
  const std::string target = help_preview_local_path(data_folder, plink);
  if (target.empty()) return false;
  if (file_exists(target)) return true;
  const std::string address = help_item_address(site, plink);
  return !address.empty() && job.Download(address, target, {.min_bytes = cnHelpMinBytes}) == DOWNLOAD_OK;
}

cDownloadFileFromLink::cDownloadFileFromLink(std::string_view site, std::string_view link,
                                             std::string_view preview_link, std::string_view display_name,
                                             std::string_view destination)
    : mSite(site),
      mLink(link),
      mPreviewLink(preview_link),
      mDisplayName(display_name),
      mDestination(destination),
      mData(data_folder()) {
  // The destination is the caller's full path, while the preview's place is worked out from the
  // data folder read above, when the job is made.
  SetState(JOB_READY);
}

std::string cDownloadFileFromLink::ProgressMessage(int64_t, int64_t) {
  return downloading_text(mDisplayName, 20);
}

void cDownloadFileFromLink::Run(TWorkerThread*) {
  RunGuarded([this] {
    const std::string address = help_item_address(mSite, mLink);
    if (address.empty() || mDestination.empty()) help_fail("File not found on server ! (code 1)");
    // A stopped download shares the text of a missing file; after a user's cancel help_job_run
    // does not show it.
    switch (Download(address, mDestination, {.min_bytes = cnHelpMinBytes})) {
      case DOWNLOAD_OK: break;
      case DOWNLOAD_NOT_FOUND:
      case DOWNLOAD_STOPPED: help_fail("File not found on server ! (code 1)");
      case DOWNLOAD_TOO_SHORT: help_fail("File not found on server ! (code 2)");
      case DOWNLOAD_TOO_LARGE: help_fail("Failed to process downloaded data !");
      case DOWNLOAD_CREATE_FAILED: help_fail("Failed to create destination file !");
      case DOWNLOAD_WRITE_FAILED: help_fail("Failed to write downloaded file ! (Not enough disk space ?)");
    }
    // Runs once the item itself is in place, and is skipped after a cancel so that no further
    // download starts.
    if (!mPreviewLink.empty() && !UserCancelled()) help_preview_fetch(*this, mData, mSite, mPreviewLink);
  });
}

// ---- every checked item ----

cDownloadFilesByList::cDownloadFilesByList(std::string_view site, cHelpEntries* entries)
    : mSite(site), mData(data_folder()), mEntries(entries) {
  SetProgressTitle(ui_text("Wait please ..."));
  // Run uses mEntries without testing it, so the job is made ready only when there is a list. The
  // list is not owned and has to outlive the job.
  SetState(entries ? JOB_READY : JOB_NEW);
}

std::string cDownloadFilesByList::ProgressMessage(int64_t, int64_t) {
  std::string title;
  {
    // Run replaces the title while this text may be asked for from another thread; the lock is
    // held just long enough to copy it.
    std::lock_guard lock(mTitleLock);
    title = mCurrentTitle;
  }
  // Building the message also refreshes the box's title: the third of twelve checked items reads
  // "3 of 12".
  SetProgressTitle(int_to_text(0, 0, mCurrent.load()) + ui_text(" of ") +
                                                            int_to_text(0, 0, mToFetch));
  return downloading_text(title, 30);
}

void cDownloadFilesByList::Run(TWorkerThread*) {
  RunGuarded([this] {
    // A separate pass counts the checked items first, so the total is known before the first
    // download starts. The list counts from 1.
    mToFetch = 0;
    const int32_t count = mEntries->Count();
    for (int32_t i = 1; i <= count; ++i)
      if (mEntries->At(i)->checked) ++mToFetch;
    for (int32_t i = 1; i <= count; ++i) {
      rHelpEntry& entry = *mEntries->At(i);
      if (!entry.checked) continue;
      mCurrent.fetch_add(1);
      {
        std::lock_guard lock(mTitleLock);
        mCurrentTitle = entry.title;
      }
      // Each failure text starts with the item's name, because one job covers many items. The
      // first failure ends the whole run: items already fetched keep their files and new revision,
      // later ones are untouched.
      const std::string prefix = ui_text("File ") + "\"" + entry.title + "\"";
      const std::string address = help_item_address(mSite, entry.dlink);
      const std::string target = help_item_local_path(mData, entry.dpath, entry.dlink);
      // Either one is empty when the entry's links would lead off the site or outside the help
      // folder, so such an item is refused before any request.
      if (address.empty() || target.empty()) raise_error(errRunTime, prefix + ui_text(" not found on server ! (code 1)"));
      switch (Download(address, target, {.min_bytes = cnHelpMinBytes})) {
        case DOWNLOAD_OK: break;
        case DOWNLOAD_NOT_FOUND:
        case DOWNLOAD_STOPPED: raise_error(errRunTime, prefix + ui_text(" not found on server ! (code 1)"));
        case DOWNLOAD_TOO_SHORT: raise_error(errRunTime, prefix + ui_text(" not found on server ! (code 2)"));
        case DOWNLOAD_TOO_LARGE: raise_error(errRunTime, prefix + ui_text(" - Failed to process downloaded data !"));
        case DOWNLOAD_CREATE_FAILED:
          raise_error(errRunTime, prefix + ui_text(" - Failed to create destination file !"));
        case DOWNLOAD_WRITE_FAILED:
          raise_error(errRunTime, prefix + ui_text(" - Failed to write downloaded file ! (Not enough disk space ?)"));
      }
      // Recorded after the download has succeeded: an entry with rev 3 and drev 2 now has drev 3.
      // This changes the list in memory; the status file is not written here.
      entry.local_path = target;
      entry.drev = entry.rev;
      if (!entry.plink.empty() && !UserCancelled()) help_preview_fetch(*this, mData, mSite, entry.plink);
    }
  });
}

// ---- under the progress box ----

bool help_job_run(cDownloadJob& job, const rHelpJobBox& box) {
  message_box({.kind = 4,
               .title = ui_text("Wait please ..."),
               .text = box.message,
               .buttons = DLG_BIT_CANCEL,
               .width = box.width,
               .height = box.height,
               .owner_form = box.owner,
               .position = PLACE_CENTER,
               .chain = cButton::Create(DLG_CANCEL, ui_text("Cancel"), 0, nullptr),
               .job = &job,
               .taskbar = uint8_t(box.taskbar ? 1 : 0)});
  // Stops a thread the box left running (Escape); nothing once it has ended.
  job.Abort(false);
  // Read once, after the stop, so both tests below judge the same value. A job that finished
  // counts as success even if Cancel was pressed at the last moment.
  const uint8_t state = job.State();
  if (state == JOB_DONE) return true;
  if (state == JOB_FAILED && !job.UserCancelled()) {
    std::string failure;
    job.GetErrorText(errRunTime, failure);
    // The failure text can contain an item's title from a downloaded list, so it goes through
    // send_markup_literal before it reaches a box that reads mark-up.
    message_box({.kind = 1,
                 .title = ui_text("Download Failure"),
                 .text = send_markup_literal(failure),
                 .buttons = DLG_BIT_OK,
                 .width = 300,
                 .height = 150,
                 .owner_form = box.owner,
                 .position = PLACE_CENTER,
                 .taskbar = uint8_t(box.taskbar ? 1 : 0)});
  }
  return false;
}

bool merge_help_updates(QWidget* owner, std::string_view installed_list, bool taskbar, std::string_view local_list,
                        uint8_t program) {
  // The address is copied into the job here; a check started later does not change what this merge
  // fetches.
  auto job = make_worker<cHelpUpdatesMerge>(help_list_address(), local_list, installed_list, program);
  return help_job_run(*job, {.owner = owner,
                             .message = ui_text("Downloading updates of Content of Help Centre ... ~(p) "),
                             .taskbar = taskbar});
}

bool ask_help_update(QWidget* owner, bool taskbar) {
  // The button results do not match their captions: "Yes" carries DLG_NO and "No" carries
  // DLG_CANCEL. DLG_RESULT_NO therefore means agreement, here as the default and in the return
  // below.
  const int32_t answer = message_box(
      {.kind = 3,
       .title = ui_text("Help Centre Update Available"),
       .text = ui_text("There is an update of Help Centre content available.~(p) ~<ct=green>Do you wish to download "
                       "the List of new items now ?~> "),
       .buttons = DLG_BIT_NO | DLG_BIT_CANCEL,
       .width = 350,
       .height = 220,
       .owner_form = owner,
       .position = PLACE_CENTER,
       .default_result = DLG_RESULT_NO,
       .chain = cButton::CreateWithWidth(DLG_NO, ui_text("Yes"), 0, 90,
                                         cButton::CreateWithWidth(DLG_CANCEL, ui_text("No"), 0, 90, nullptr)),
       .taskbar = uint8_t(taskbar ? 1 : 0)});
  // Cleared whatever the answer, so the global flag does not raise the same offer again.
  gHelpUpdatesAvailable = false;
  return answer == DLG_RESULT_NO;
}

// ---- the window's "Check for Updates" ----

eHelpRefreshEnd help_refresh_run(rHelpRefresh& refresh) {
  eHelpRefreshEnd end = HELP_REFRESH_NOTHING;
  // An update already known needs no second check or connection question, just the offer.
  // HELP_REFRESH_MERGE tells the caller to run the merge.
  if (refresh.update_available) {
    if (ask_help_update(refresh.window, false)) end = HELP_REFRESH_MERGE;
    refresh.quiet = false;
    return end;
  }
  if (refresh.list_id <= 0) return end;
  // dont_ask may be null; the question then comes up on each check and the tick is not kept.
  if (!refresh.dont_ask || !*refresh.dont_ask) {
    bool dont_show = refresh.dont_ask && *refresh.dont_ask;
    const int32_t answer =
        message_box({.kind = 3,
                     .title = ui_text("Allow Internet Connection ?"),
                     .text = ui_text("You must be connected to the Internet to check for updates of the Content of "
                                     "this Help Centre.~(p) ~<ct=Green>Download from ~<b>") +
                             send_markup_literal(https_origin(refresh.proxy_address)) + "~> now ?~> ",
                     .buttons = DLG_BIT_YES | DLG_BIT_CANCEL,
                     .width = 430,
                     .height = 220,
                     .owner_form = refresh.window,
                     .position = PLACE_CENTER,
                     .default_result = DLG_RESULT_CANCEL,
                     .dont_show = &dont_show});
    if (refresh.dont_ask) *refresh.dont_ask = dont_show;
    if (answer != DLG_RESULT_YES) {
      // Refusing the connection also switches off the automatic check, if it was on and the window
      // supplied the callback.
      if (refresh.auto_check && refresh.uncheck_auto_check) refresh.uncheck_auto_check();
      refresh.quiet = false;
      return end;
    }
  }
  auto job = make_worker<cHelpUpdatesCheck>(refresh.proxy_address, refresh.list_id);
  message_box({.kind = 4,
               .title = ui_text("Wait please ..."),
               .text = ui_text("Checking for updates of Content of this Help Centre ... ~(p) "),
               .buttons = DLG_BIT_CANCEL,
               .width = 350,
               .height = 190,
               .owner_form = refresh.window,
               .position = PLACE_CENTER,
               .chain = cButton::Create(DLG_CANCEL, ui_text("Cancel"), 0, nullptr),
               .job = job.get()});
  // The box can close while the check is still running; this stops it without marking it as
  // cancelled by the user.
  job->Abort(false);
  // Copied before ask_help_update clears the global. The copy stays true after a "No", so the next
  // run with this record goes straight to the offer.
  refresh.update_available = gHelpUpdatesAvailable;
  // A check that did not finish says nothing. quiet holds back the "no updates" message but not
  // the offer of a found update.
  if (job->State() == JOB_DONE) {
    if (refresh.update_available) {
      if (ask_help_update(refresh.window, false)) end = HELP_REFRESH_MERGE;
    } else if (!refresh.quiet) {
      message_box({.kind = 2,
                   .title = ui_text("Update Check Status"),
                   .text = ui_text("No new Help Centre updates found."),
                   .buttons = DLG_BIT_OK,
                   .width = 350,
                   .height = 180,
                   .owner_form = refresh.window,
                   .position = PLACE_CENTER});
    }
  }
  // quiet covers this one run; the next check with the same record reports its result.
  refresh.quiet = false;
  return end;
}
