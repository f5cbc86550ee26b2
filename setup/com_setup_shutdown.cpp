/*
 * Asks this user's running program to exit and waits for it, then sets the autostart entry and the
 * seed settings. The request logic talks to the user only through a view, so the printed lines and
 * the windows share one course of events: request, wait window, repeated lock checks, and the
 * warning if the program stays. The waits go through one replaceable sleep function guarded by a
 * lock. The autostart part settles the installed program's places first and writes the seed file
 * last, because each step reads what the one before left.
 */
#include "setup/com_setup_shutdown.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_instance.h"
#include "setup/com_local_files.h"
#include "setup/com_setup_state.h"

namespace {

std::mutex gSleepLock;
tSetupSleep gSleep;

}  // namespace

std::string exit_first_text(std::string_view word) {
  const std::string w(word);
  return "Application You are going to ~<b>" + w + " ~)is running now~>.~(p) " +
         "~<ct=Green>Please exit the running application to continue with " + w + ".~> ";
}

std::string exit_first_plain(std::string_view word) {
  const std::string w(word);
  return std::string(cnExitFirstCaption) + ": Application You are going to " + w +
         " is running now. Please exit the running application to continue with " + w + ".";
}

// ---- views ----

void cShutdownPrinter::WaitShow(std::string_view message) {
  // The message carries blanks meant for the wait window; a printed line goes without them. The
  // flush brings it out before the wait begins, even when the output is a pipe.
  const std::string line = trim(message);
  std::fprintf(mOut, "%s\n", line.c_str());
  std::fflush(mOut);
}

void cShutdownPrinter::ExitFirst(std::string_view word) {
  std::fprintf(mOut, "%s\n", exit_first_plain(word).c_str());
  std::fflush(mOut);
}

cShutdownWindowView::cShutdownWindowView(QWidget* window) : mWindow(window) {}

cShutdownWindowView::~cShutdownWindowView() = default;

void cShutdownWindowView::WaitShow(std::string_view message) { mWait = wait_window_show(message, nullptr); }

void cShutdownWindowView::WaitHide() { mWait.reset(); }

void cShutdownWindowView::ExitFirst(std::string_view word) {
  message_box({.kind = 0,
               .title = std::string(cnExitFirstCaption),
               .text = exit_first_text(word),
               .buttons = DLG_BIT_OK,
               .width = 420,
               .height = 240,
               .owner_form = mWindow,
               .position = PLACE_CENTER,
               .default_result = DLG_RESULT_OK});
}

// ---- waiting ----

tSetupSleep setup_sleep_set(tSetupSleep sleep) {
  std::lock_guard lock(gSleepLock);
  // The swap leaves the former function in the parameter, so the caller gets it back and can
  // restore it later.
  std::swap(gSleep, sleep);
  return sleep;
}

void setup_sleep(int32_t ms) {
  // The function is copied under the lock and called after its release, so a long wait does not
  // block setup_sleep_set, and a replacement may itself call it without a deadlock.
  tSetupSleep sleep;
  {
    std::lock_guard lock(gSleepLock);
    sleep = gSleep;
  }
  if (sleep) {
    sleep(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// ---- closing the running program ----

bool ensure_application_closed(iShutdownView& view, std::string_view word, const rCloseOptions& options) {
  const std::string folder = instance_folder();
  if (options.requested) *options.requested = false;
  // With hold, the first successful Acquire both answers "not running" and keeps the lock, so no
  // copy can start between this check and the caller's work.
  const auto running = [&] {
    // A lock that cannot be had although nobody holds it (no usable folder) stops nothing.
    if (options.hold) return !options.hold->Acquire(folder, cnApplicationProgramName) &&
                             instance_running(folder, cnApplicationProgramName);
    return instance_running(folder, cnApplicationProgramName);
  };
  if (!running()) return false;
  if (!instance_send_message(folder, cnApplicationProgramName, cnAppCloseMessage, cnCloseWaitMs)) {
    view.ExitFirst(word);
    return true;
  }
  if (options.requested) *options.requested = true;
  view.WaitShow(cnExitingMessage);
  // At most 5 waits of 2000 ms, so up to 10 seconds; the loop ends early at the first check that
  // finds the program gone.
  bool still = true;
  for (int round = 0; round < cnCloseWaitRounds && still; ++round) {
    setup_sleep(cnCloseWaitMs);
    still = running();
  }
  view.WaitHide();
  if (still) view.ExitFirst(word);
  return still;
}

// ---- autostart and the seed settings ----

bool write_capture_config(const rSetupState& state) {
  return save_capture_config_seed(state.destination + "iData/",
                                  autostart_registered(state.application, state.current_user), state.current_user);
}

bool update_autostart(const rSetupState& state, const rAutostartChoice& choice) {
  installs_settle(state.application);
  const bool registered = autostart_registered(state.application, state.current_user);
  if (!choice.box_shown) return registered;
  if (choice.ticked && !registered) {
    // The autostart folder made for the entry is the installation's to remove again: the
    // record, stored by now, learns of it.
    cMadeFolders made;
    // Noted before the entry is written, while a missing folder can still be told from one that
    // was there already.
    made.Note(autostart_folder(state.current_user));
    register_autostart(state.application, state.current_user);
    if (!state.data_folder.empty()) uninstall_config_add_folders(state.data_folder, made.Made());
  } else if (!choice.ticked && registered) {
    unregister_autostart(state.current_user);
  }
  // Comes after the entry was changed, since the seed file records the entry's state as read at
  // this moment.
  if (!state.skip_settings) write_capture_config(state);
  return autostart_registered(state.application, state.current_user);
}
