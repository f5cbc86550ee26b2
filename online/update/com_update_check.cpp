/*
 * Finds out whether the site offers a newer signed release and, when the user agrees, downloads,
 * checks and starts it. The silent job and the interactive check both go through
 * update_info_fetch, which lets the parser see the document only after its signature verified. The
 * silent job merely sets gUpdateAvailable, while check_for_update asks the user and hands a
 * cDownloadUpdate job to a message box that stays up meanwhile. update_version_newer is applied
 * twice: to the version the document names, before the offer, and to the stamp inside the
 * downloaded program, before it is started. A failing step in the job raises an error, and
 * check_for_update reads the job's state and error text once the box has closed.
 */
#include "online/update/com_update_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_parser_zodizero_walk.h"
#include "online/send/com_send_frame.h"
#include "platform/zef_platform_process.h"
#include "platform/zef_platform_trust.h"

namespace {

// One text serves a signature that did not come, one that does not verify and a file that cannot
// be read back.
constexpr const char* cnCorrupted = "Downloaded data are corrupted ! Try again later.";
constexpr const char* cnApplyFailed = "Failed to apply downloaded updates !";
constexpr const char* cnNoKey =
    "No key: updates are off.~(p) This copy of the program was built without the key that its updates are signed "
    "with, so it cannot check them. ";
constexpr const char* cnNotNewer = "The downloaded update is not newer than the running version: it was not started.";

// A quoted text property of an entry's list; empty when missing or not a text.
std::string update_text_property(const rTCToken* token, std::string_view name) {
  const cTCProperties* properties = tblocks_token_properties(token);
  if (!properties) return {};
  for (const rTCProperty* property = properties->First(); property; property = property->next) {
    // The first property with the name decides: if it is not a text the answer is empty, and a
    // later one of the same name is not tried.
    if (property->variable || !zodizero_names_same(property->name, name)) continue;
    std::string text;
    // Only a data sequence counts: a bare number or word is not the text the site writes.
    if (property->value.kind == TCV_DATA && tblocks_property_text(property, text)) return text;
    return {};
  }
  return {};
}

bool update_is_entry(const rTCToken* token, std::string_view name) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), name, "", nullptr);
}

// A release number's dotted parts; count 0 for any other form.
struct rReleaseNumber {
  // Views into the text given to release_number_read, so that text must outlive the number.
  std::array<std::string_view, 4> parts{};
  size_t count = 0;
};

// Cuts the text at its dots: "3.20" gives "3" and "20" with count 2. One bad part refuses the
// whole text, so "3..1", "3." and "" all give count 0.
rReleaseNumber release_number_read(std::string_view text) {
  rReleaseNumber number;
  for (size_t begin = 0;;) {
    // npos is the largest size_t, so min turns "no further dot" into the end of the text and the
    // last part is cut like the others.
    const size_t dot = std::min(text.find('.', begin), text.size());
    const std::string_view part = text.substr(begin, dot - begin);
    // The count is tested before the part is stored, so a fifth part, as in "1.2.3.4.5", refuses
    // the text instead of being written past the array.
    if (number.count == number.parts.size() || part.empty() || part.size() > 9 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return {};
    }
    number.parts[number.count++] = part;
    // Only the last part ends at the text's end. After a closing dot the loop runs once more and
    // meets an empty part.
    if (dot == text.size()) return number;
    begin = dot + 1;
  }
}

// Whole numbers compared: -1, 0 or 1.
int release_compare_whole(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // With the leading zeros gone, more digits mean a larger number, and equal lengths compare as
  // text: "9" is below "10" by length, "19" below "21" by its first digit. Nothing is converted,
  // so nothing can overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a == b ? 0 : (a < b ? -1 : 1);
}

// The digits after a decimal point compared ("3" is "30", above "20"; "100" below "20").
int release_compare_fraction(std::string_view a, std::string_view b) {
  // The shorter text is read as if filled up with zeros, so "2" equals "20", and 3.2 and 3.20 are
  // the same release.
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const char x = i < a.size() ? a[i] : '0';
    const char y = i < b.size() ? b[i] : '0';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// A link to the site, its address shown.
std::string site_link(const std::string& site) { return "~<href=\"" + site + "\">" + site + "~>"; }

// The title is translated here, but the text must come already translated and as markup: callers
// pass foreign text through send_markup_literal first.
void box_alone(uint8_t kind, std::string_view title, std::string_view text, int32_t width, int32_t height,
               const rUpdateCheck& check) {
  message_box({.kind = kind,
               .title = ui_text(title),
               .text = std::string(text),
               .buttons = DLG_BIT_OK,
               .width = width,
               .height = height,
               .owner_form = check.owner,
               .position = PLACE_CENTER,
               .taskbar = uint8_t(check.taskbar ? 1 : 0)});
}

}  // namespace

// ---- the document ----

bool update_info_read(std::string_view bytes, rUpdateInfo& info) {
  // Cleared first, so an entry the document lacks leaves no value from an earlier use of info.
  info = {};
  return tblocks_walk_section(bytes, "updates", "history", [&info](const rTCToken* token) {
    if (update_is_entry(token, "current")) {
      info.setup_address = update_text_property(token, "url");
      info.version = update_text_property(token, "version");
    } else if (update_is_entry(token, "history")) {
      info.history_address = update_text_property(token, "url");
    }
    return true;
  });
}

bool update_info_fetch(std::string_view address, std::string_view key, rUpdateInfo& info) {
  info = {};
  std::string bytes, signature;
  // The signature is not asked for when the document itself could not be had.
  if (!fetch_document(address, bytes) || !fetch_document(update_signature_address(address), signature)) return false;
  // fetch_document is given no limit, so the signature's length is tested here, before it reaches
  // the verification: 4096 bytes pass, 4097 do not.
  if (signature.size() > cnUpdateSignatureMaxBytes || verify_trust_bytes(bytes, signature, key) != TRUST_VALID)
    return false;
  return update_info_read(bytes, info);
}

std::string update_signature_address(std::string_view address) {
  // The fragment goes first, so that a "?" inside it is not taken for a query: "a.run#b?c" becomes
  // "a.run.sig".
  address = address.substr(0, address.find('#'));
  // Without a query this is the end of the address: ".sig" comes last and the second substr yields
  // an empty text.
  const size_t query = std::min(address.find('?'), address.size());
  return std::string(address.substr(0, query)) + ".sig" + std::string(address.substr(query));
}

std::string update_release_of(std::string_view program_bytes) {
  // The stamp's opening, without its version: the stamp itself ends in its version.
  const std::string_view stamp(cnReleaseStamp);
  // Cut just after the first ":", the opening is found in a program of another version too, where
  // the whole stamp would match only the running one.
  const std::string_view opening = stamp.substr(0, stamp.find(':') + 1);
  // The first occurrence decides; a later one is not tried, even when this one lacks its end mark.
  const size_t at = program_bytes.find(opening);
  if (at == std::string_view::npos) return {};
  // The version and the byte 1 that closes it must lie within 32 bytes, so a version has at most
  // 31 characters. Without the closing byte the answer is empty, not a cut version.
  const std::string_view rest = program_bytes.substr(at + opening.size(), 32);
  const size_t end = rest.find('\x01');
  if (end == std::string_view::npos) return {};
  return std::string(rest.substr(0, end));
}

bool update_version_newer(std::string_view running, std::string_view published) {
  const rReleaseNumber old_number = release_number_read(running);
  const rReleaseNumber new_number = release_number_read(published);
  // Count 0 marks a text that could not be read. On either side it gives false, so such a version
  // never leads to an update.
  if (old_number.count == 0 || new_number.count == 0) return false;
  for (size_t i = 0; i < new_number.parts.size(); ++i) {
    // A part left out counts as 0.
    const std::string_view a = i < old_number.count ? old_number.parts[i] : "0";
    const std::string_view b = i < new_number.count ? new_number.parts[i] : "0";
    // The first unequal part settles it. Running 3.20 against published 3.3: the whole parts tie,
    // then '2' is below '3', order is -1 and the answer true. Running 3.3 against 3.100: '3' is
    // above '1', order is 1 and the answer false.
    const int order = i == 1 ? release_compare_fraction(a, b) : release_compare_whole(a, b);
    if (order != 0) return order < 0;
  }
  // Equal in all four parts is not newer, so the running release is not offered again.
  return false;
}

std::string update_file_name(std::string_view setup_address) {
  const size_t end = setup_address.find_first_of("?#");
  if (end != std::string_view::npos) setup_address = setup_address.substr(0, end);
  const size_t slash = setup_address.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? setup_address : setup_address.substr(slash + 1);
  // The bar on a leading dot also keeps out "." and "..", and 200 bytes leave room for the ".sig"
  // that is added to the name later.
  bool plain = !last.empty() && last.size() <= 200 && last.front() != '.';
  // Read as unsigned, so the bytes of UTF-8 letters, 0x80 and up, pass; as signed char they could
  // be negative and fail the lower bound.
  for (unsigned char c : last) plain = plain && c >= 0x20 && c != 0x7F && c != ':';
  return plain ? std::string(last) : std::string("setup");
}

std::string update_folder() {
  // The closing slash is part of the result: check_for_update appends the file name straight to
  // it.
  const std::string folder = data_folder() + "Updates/";
  if (!dir_exists(folder)) dir_create(folder, cnDirPrivate);
  // Ours alone, whatever made it: a setup program waits here before it runs.
  chmod(folder.c_str(), 0700);
  return folder;
}

bool update_user_privileged() {
  const std::string folder = app_folder();
  struct stat info {};
  // A folder that is unknown, cannot be examined or is no directory counts as not writable.
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // By the folder's permissions, as they apply to this user (the superuser is not exempt).
  mode_t bit = S_IWOTH;
  // The classes exclude each other, as in the system's own check: the owner is judged by the
  // owner's bit alone, even when the group or others may write.
  if (info.st_uid == geteuid()) {
    bit = S_IWUSR;
  } else if (info.st_gid == getegid()) {
    bit = S_IWGRP;
  }
  // Both tests must pass. The bit holds for the superuser too: in a folder of mode 0555 access
  // would succeed, but the missing bit gives false. access in turn catches what the bits do not
  // show, such as a read-only file system.
  return (info.st_mode & bit) != 0 && access(folder.c_str(), W_OK) == 0;
}

// ---- the silent check ----

cUpdatesCheck::cUpdatesCheck(std::string_view address, std::string_view version, std::string_view key)
    : mAddress(address), mVersion(version), mKey(key) {
  // The texts are kept as strings, not views, because Run reads them later on another thread, when
  // the caller's texts may be gone.
  SetState(JOB_READY);
}

void cUpdatesCheck::Run(TWorkerThread*) {
  RunGuarded([this] {
    rUpdateInfo info;
    // The tests run from left to right, so without a key no request is made. A failure leaves
    // gUpdateAvailable as it was; the job never clears it.
    if (!mKey.empty() && update_info_fetch(mAddress, mKey, info) && !info.setup_address.empty() &&
        !info.version.empty() &&
        update_version_newer(mVersion, info.version))
      gUpdateAvailable = true;
  });
}

std::shared_ptr<cUpdatesCheck> update_check_start(std::string_view address, std::string_view version,
                                                  std::string_view key) {
  auto job = make_worker<cUpdatesCheck>(address, version, key);
  job->Start(true);
  return job;
}

// ---- the download ----

cDownloadUpdate::cDownloadUpdate(std::string_view setup_address, std::string_view destination, std::string_view key,
                                 std::string_view running)
    : mSetupAddress(setup_address), mDestination(destination), mKey(key), mRunning(running) {
  SetState(JOB_READY);
}

std::string cDownloadUpdate::ProgressMessage(int64_t received, int64_t size) {
  return "Downloading: " + int_to_text(2, 0, received) + " of " + int_to_text(2, 0, size);
}

void cDownloadUpdate::FailAndDelete(std::string_view text) {
  // Both removals come before the error is raised, since nothing after raise_error runs. Their
  // results are not looked at, as the signature file may never have been written.
  file_remove(mDestination);
  file_remove(mDestination + ".sig");
  raise_error(errRunTime, text);
}

void cDownloadUpdate::Run(TWorkerThread*) {
  RunGuarded([this] {
    if (mSetupAddress.empty() || mDestination.empty()) raise_error(errRunTime, "Updates not found on server ! (code 1)");
    // Each failing case relies on raise_error not returning; otherwise it would run on into the
    // next case. The code in the text tells the causes apart: 1 for nothing fetched, 2 for fewer
    // than cnUpdateMinBytes, 3 and 4 for the disk.
    switch (Download(mSetupAddress, mDestination, {.min_bytes = cnUpdateMinBytes})) {
      case DOWNLOAD_OK: break;
      case DOWNLOAD_NOT_FOUND:
      case DOWNLOAD_STOPPED: raise_error(errRunTime, "Updates not found on server ! (code 1)");
      case DOWNLOAD_TOO_SHORT: raise_error(errRunTime, "Updates not found on server ! (code 2)");
      case DOWNLOAD_TOO_LARGE: raise_error(errRunTime, "Failed to process downloaded data !");
      case DOWNLOAD_CREATE_FAILED: raise_error(errRunTime, "Failed to write downloaded data to disk ! (code 3)");
      case DOWNLOAD_WRITE_FAILED: raise_error(errRunTime, "Failed to write downloaded data to disk ! (code 4)");
    }
    // The signature comes from beside the program on the site, into the file verify_trust reads.
    if (Download(update_signature_address(mSetupAddress), mDestination + ".sig",
                 {.min_bytes = 1, .max_bytes = cnUpdateSignatureMaxBytes}) != DOWNLOAD_OK)
      FailAndDelete(cnCorrupted);
    SetMessage("Verifying downloaded data ...");
    // When signatures cannot be checked at all, the program is refused, not let through.
    if (!gTrustAvailable || verify_trust(mDestination, mKey) != TRUST_VALID) FailAndDelete(cnCorrupted);
    // The signature says the project made it, not that it is newer: an old release, validly
    // signed, is refused by the version its own bytes carry.
    std::string program;
    if (!file_read_whole(mDestination, program, cnFileMaxBytes)) FailAndDelete(cnCorrupted);
    const std::string release = update_release_of(program);
    // The version the document announced plays no part here. With 3.20 running, a document naming
    // 3.30 beside a program stamped 3.10 ends in refusal, and so does a program without a stamp.
    if (release.empty() || !update_version_newer(mRunning, release)) FailAndDelete(cnNotNewer);
    // Executable only now that it is known to be ours.
    if (chmod(mDestination.c_str(), 0700) != 0) FailAndDelete(cnApplyFailed);
    // The last step, so a job that ends done has started the setup program. It is started detached
    // because the caller then ends this program.
    if (!process_start_detached(mDestination, {"-update"})) FailAndDelete(cnApplyFailed);
  });
}

// ---- the interactive check ----

void TFormUpdates::OpenHistory() {
  if (!link_open(mAddress)) show_web_open_failure(nullptr, mAddress, mOwner, PLACE_CENTER);
}

std::string program_update_key() {
#ifdef ZEF_UPDATE_KEY_TEXT
  return ZEF_UPDATE_KEY_TEXT;
#else
  // The empty key is the sign for "updates off" that cUpdatesCheck::Run and check_for_update both
  // test before they fetch anything.
  return {};
#endif
}

rUpdateCheck program_update_check(QWidget* owner, bool taskbar) {
  // wait_window and quiet keep their defaults, so this check shows its wait window and its status
  // boxes. The names must stay in the order in which rUpdateCheck declares them.
  return {.owner = owner,
          .address = update_information_address(),
          .taskbar = taskbar,
          .version = cnProgramVersion,
          .site = cnProductSite,
          .key = program_update_key()};
}

bool check_for_update(const rUpdateCheck& check) {
  // Without the key nothing the site sends could be trusted: say so instead of asking it.
  if (check.key.empty()) {
    if (!check.quiet) box_alone(2, "Update Check Status", ui_text(cnNoKey), 380, 200, check);
    return false;
  }
  std::unique_ptr<TFormWait> wait;
  if (check.wait_window) wait = wait_window_show("    Checking for a new update ... ", check.owner);
  rUpdateInfo info;
  // Runs on the calling thread and returns only when both fetches are over, which is why the wait
  // window is put up before it.
  const bool fetched = update_info_fetch(check.address, check.key, info);
  // Closed on success and failure alike, before another box appears; without a wait window the
  // pointer is null and this does nothing.
  wait.reset();
  if (!fetched) {
    if (!check.quiet)
      box_alone(0, "Update Check Unsuccessful",
                ui_text("There was a problem retrieving update informations from the Internet.~(p) Check please, if "
                        "you can reach our ") +
                    site_link(check.site) + ui_text(" site. "),
                350, 250, check);
    return false;
  }
  const uint8_t taskbar = check.taskbar ? 1 : 0;
  const std::string current = ui_text("Current version is ~<ct=blue>") + send_markup_literal(check.version) + "~>.~(p) ";
  std::unique_ptr<TFormUpdates> history;
  // Stays null when the document names no history page, and then neither box below gets the
  // history button.
  if (!info.history_address.empty()) history = std::make_unique<TFormUpdates>(check.owner, info.history_address);
  // "Release Version History" opens the page and leaves the box open.
  auto history_button = [&](cButton* next) {
    // The button keeps this plain pointer, so history must live until its box has closed, and the
    // lambda may be called only when history is set.
    TFormUpdates* holder = history.get();
    return cButton::CreateWithFont(DLG_YES, ui_text("Release Version History"), 0, 170, 7.5, next,
                                   [holder](TFormDlg*) { holder->OpenHistory(); });
  };

  // A verified document that lacks the address or the version ends here too, as "no newer
  // version".
  if (info.setup_address.empty() || info.version.empty() || !update_version_newer(check.version, info.version)) {
    if (check.quiet) return false;
    // Buttons are made from last to first, since each takes the one that follows it.
    cButton* close = cButton::Create(DLG_CANCEL, ui_text("Close"), 0, nullptr);
    message_box({.kind = 2,
                 .title = ui_text("Update Check Status"),
                 .text = current + ui_text("~<ct=green>There is no newer version available.~> "),
                 .buttons = uint16_t(history ? DLG_BIT_YES | DLG_BIT_CANCEL : DLG_BIT_CANCEL),
                 .width = 380,
                 .height = 200,
                 .owner_form = check.owner,
                 .position = PLACE_CENTER,
                 .chain = history ? history_button(close) : close,
                 .taskbar = taskbar});
    return false;
  }

  cButton* chain = nullptr;
  if (history) {
    chain = history_button(cButton::CreateWithWidth(
        DLG_NO, ui_text("Yes, Update Now"), 0, 120, cButton::CreateWithWidth(DLG_CANCEL, ui_text("Not Now"), 0, 90, nullptr)));
  } else {
    chain = cButton::CreateWithWidth(DLG_NO, ui_text("Yes, Update Now"), 0, 150,
                                     cButton::CreateWithWidth(DLG_CANCEL, ui_text("Not Now"), 0, 90, nullptr));
  }
  // quiet is not asked here: an available update puts its question even in a quiet check.
  const int32_t answer =
      message_box({.kind = 3,
                   .title = ui_text("Application Update Available"),
                   .text = current + ui_text("There is a newer version ~<ct=green>") + send_markup_literal(info.version) +
                           ui_text("~> available.~(p) ~<ct=green>Do you wish to update to this newer version ?~> "),
                   .buttons = uint16_t((history ? DLG_BIT_YES : 0) | DLG_BIT_NO | DLG_BIT_CANCEL),
                   .width = 450,
                   .height = 240,
                   .owner_form = check.owner,
                   .position = PLACE_CENTER,
                   .default_result = DLG_RESULT_NO,
                   .chain = chain,
                   .taskbar = taskbar});
  history.reset();
  // DLG_YES is taken by the history button, so "Yes, Update Now" carries DLG_NO and the result NO
  // is the user's consent. Every other result leaves without an update.
  if (answer != DLG_RESULT_NO) return false;

  // Tested before the download, so nothing is fetched for a user who could not replace the
  // program.
  if (!update_user_privileged()) {
    if (!check.quiet)
      box_alone(0, "Insufficient privileges",
                ui_text("You must be logged in as an administrator when updating this program. "), 350, 190, check);
    return false;
  }

  auto job = make_worker<cDownloadUpdate>(info.setup_address, update_folder() + update_file_name(info.setup_address),
                                          check.key, check.version);
  // The box gets the job as a plain pointer; the shared pointer in this function keeps the job
  // alive until after the box has closed and its state has been read.
  message_box({.kind = 4,
               .title = ui_text("Wait please ..."),
               .text = ui_text("Wait please, downloading updates for version ~<ct=green>") +
                       send_markup_literal(info.version) + ui_text("~> from ") + site_link(check.site) +
                       ui_text(".~(p) After finishing the download, update process will automatically continue.~(p) If "
                               "you wish to stop the update process now,~) press the ~<b>Cancel~> button. "),
               .buttons = DLG_BIT_CANCEL,
               .width = 500,
               .height = 310,
               .owner_form = check.owner,
               .position = PLACE_CENTER,
               .chain = cButton::Create(DLG_CANCEL, ui_text("Cancel"), 0, nullptr),
               .job = job.get(),
               .taskbar = taskbar});
  // The box may have been closed by Cancel with the download still going, so the job is told to
  // stop before its state is read.
  job->Abort(false);
  // Done means that Run got past every check and started the setup program, so the caller may now
  // close.
  if (job->State() == JOB_DONE) return true;
  // A user who cancelled gets no failure box. Any other failure is shown, even in a quiet check.
  if (job->State() == JOB_FAILED && !job->UserCancelled()) {
    std::string failure;
    job->GetErrorText(errRunTime, failure);
    box_alone(1, "Updates Download Failure", send_markup_literal(failure), 400, 200, check);
  }
  return false;
}
