/*
 * Serves the program's waiting requests on the UI thread, one per tick, in a fixed order:
 * captures, opening the composer, the startup steps, then updates and help lists. Requests arrive
 * as shared flags set by the menu, the capture key or background checks; Tick clears a flag as it
 * takes the request up, and Pending tells the timer's owner whether to go on ticking. Work that
 * must wait goes through Later. Hooks in rTraySeams replace the real capture, pick and delay where
 * set, and most entry points do nothing once the tick is closed.
 */
#include "programs/Quellon-Pictavon/form_main_tick.h"

#include <memory>
#include <utility>

#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_shell.h"

namespace {

constexpr int32_t cnTickDelayMs = 200;
constexpr int32_t cnRunDelayMs = 3000;
constexpr const char* cnOpeningMessage = "    Opening Image Composer ... ";
// The same name is used in two folders: the program's own list and the user's list, which the
// merge brings together.
constexpr const char* cnHelpListName = "Quellon-Pictavon.help";

// The overlay headings of the interactive captures 4, 5 and 6.
constexpr const char* cnPickHeadings[3] = {
    "Interactive Capture of~)Window",
    "Interactive Capture of~)Window or Object",
    "Interactive Capture of~)Transparent Window with Shadow",
};

std::string consent_text() {
  return std::string("It is advised to Turn On checking for new updates.~(p) If allowed, program will (after run) "
                     "connect to our server at ~<href=\"") +
         cnProductSite + "\">" + cnProductSite +
         "~> to see, whether there are some new updates for you.~(p) No private information is being sent and the "
         "amount of data traffic is very small.~(p) ~<ct=green>Do you want to allow checking for new updates ?~> ";
}

}  // namespace

cRequestTick::cRequestTick(rCaptureCalls& calls, rTraySeams& seams, QWidget* owner)
    : mCalls(calls), mSeams(seams), mOwner(owner) {}

bool cRequestTick::ComposerOpen() const { return mCalls.composer_open && mCalls.composer_open(); }

// Runs the call once after the delay, without blocking. A hook gets the delay and the call and
// decides itself when to run it.
void cRequestTick::Later(int32_t ms, std::function<void()> call) {
  if (mSeams.delayed) {
    mSeams.delayed(ms, std::move(call));
    return;
  }
  TDelayed::Create(ms, [call = std::move(call)](cBase*) { call(); });
}

bool cRequestTick::Capture(const rCaptureRequest& request) {
  return mSeams.do_capture ? mSeams.do_capture(request) : DoCapture(request, mCalls);
}

// The rectangle is a local passed by pointer, so it is valid only during the Capture call. Window
// 0, or a frame that cannot be read, passes null instead.
void cRequestTick::CaptureNow(uint8_t kind, tXWindow window, bool with_frame, bool reopen) {
  rRectI rect{};
  bool framed = false;
  if (with_frame && window) {
    framed = mSeams.frame_rect ? mSeams.frame_rect(window, rect) : x11_frame_bounds(window, rect);
  }
  Capture({.kind = kind,
           .window = window,
           .rect = framed ? &rect : nullptr,
           .owner_form = mOwner,
           .reopen_composer = reopen});
}

void cRequestTick::CaptureActive(uint8_t code, bool reopen) {
  switch (code) {
    case CAPTURE_REQUEST_AWINDOW:
      // The window with the focus may be a child, so its top-level window is looked up before the
      // capture.
      CaptureNow(CAPTURE_KIND_WINDOW,
                 mSeams.foreground_window ? mSeams.foreground_window() : x11_window_root(x11_foreground_window()), true,
                 reopen);
      break;
    case CAPTURE_REQUEST_AOBJECT:
      // The window under the cursor itself, not its top level.
      CaptureNow(CAPTURE_KIND_WINDOW,
                 mSeams.window_under_cursor ? mSeams.window_under_cursor() : x11_window_under_pointer(), true, reopen);
      break;
    // Covers the transparent capture, which passes neither a window nor a frame.
    default:
      CaptureNow(CAPTURE_KIND_TRANSPARENT, 0, false, reopen);
      break;
  }
}

// Must name each flag that Tick serves: one missing here would let the timer sleep with its
// request unserved. gHelpUpdatesPending is left out, as it is a note for the startup's last step
// and not a request.
bool cRequestTick::Pending() const {
  if (mClosed) return false;
  return gFirstTick || gCaptureRequest != CAPTURE_REQUEST_NONE || gOpenComposerRequest || gStartupPending ||
         gUpdateAvailable || gHelpUpdatesAvailable || gHelpMergeRequest;
}

void cRequestTick::Tick() {
  ++ticks;
  if (mClosed) return;
  if (gFirstTick) {
    // The machine begins in state 3: the initial state 2 has nothing to do.
    gFirstTick = false;
    // There is no return here, so the first startup step runs in this same tick unless a capture
    // or an open request comes first.
    gStartupPending = true;
    gStartupState = 3;
  }
  if (gCaptureRequest != CAPTURE_REQUEST_NONE) {
    if (ComposerOpen()) {
      // The capture waits until the composer is gone; it opens again afterwards.
      if (!gReopenComposer && mCalls.release_composer) mCalls.release_composer();
      // The request stays set, so the ticks go on. The first one releases the composer, the
      // following ones find this flag set and merely wait, and once the composer is gone the
      // capture runs.
      gReopenComposer = true;
      return;
    }
    // A capture or a pick still running (its windows run event loops, and this tick with
    // them) keeps the request for a later tick instead of losing it.
    if (capture_running() || overlay_active()) return;
    const uint8_t code = gCaptureRequest;
    // Cleared before serving, because a capture can run event loops: a request raised meanwhile is
    // then kept for a later tick and not wiped out afterwards.
    gCaptureRequest = CAPTURE_REQUEST_NONE;
    ServeCapture(code, gReopenComposer);
    gReopenComposer = false;
    return;
  }
  if (gOpenComposerRequest) {
    gOpenComposerRequest = false;
    // A request that meets a busy shell or an open composer is dropped, not postponed.
    if (gShellBusy <= 0 && !ComposerOpen()) OpenComposer();
    return;
  }
  if (gStartupPending) {
    cShellBusy busy;
    // Cleared before the step, since the step sets it again when another one is to follow.
    gStartupPending = false;
    StartupStep(gStartupState);
    return;
  }
  if (gUpdateAvailable) {
    // If a delay is already running, the flag stays set and the timer keeps ticking; a new delay
    // of 3000 ms starts once the first has ended.
    if (!mRunDelayRunning) {
      gUpdateAvailable = false;
      mRunDelayRunning = true;
      Later(cnRunDelayMs, [this] { RunDelayTimer(); });
    }
    return;
  }
  if (gHelpUpdatesAvailable) {
    gHelpUpdatesAvailable = false;
    if (!ComposerOpen()) {
      // With no composer to show the indicator, the news is noted for the startup's last step.
      gHelpUpdatesPending = true;
    } else if (mCalls.help_updates_indicator) {
      mCalls.help_updates_indicator(true);
    }
    if (mCalls.help_centre_updates) mCalls.help_centre_updates(true);
    return;
  }
  if (gHelpMergeRequest) {
    gHelpMergeRequest = false;
    const bool no_composer = !ComposerOpen();
    const std::string data_list = data_folder() + cnHelpListName;
    const std::string program_list = app_folder() + cnHelpListName;
    // After a failed merge the request is gone, but the stored list id and the pending note stay
    // as they were.
    if (!mCalls.merge_help_updates || !mCalls.merge_help_updates(program_list, no_composer, data_list)) return;
    // StartupStep gives this id to the help check, so it moves on only after a merge that worked.
    if (gCaptureCommons) gCaptureCommons->help_lid = gHelpNewestListId;
    if (no_composer) {
      gHelpUpdatesPending = false;
    } else if (mCalls.help_updates_indicator) {
      mCalls.help_updates_indicator(false);
    }
    if (mCalls.show_help_centre) mCalls.show_help_centre(no_composer, false, true);
  }
}

void cRequestTick::ServeCapture(uint8_t code, bool reopen) {
  switch (code) {
    case CAPTURE_REQUEST_AWINDOW:
    case CAPTURE_REQUEST_AOBJECT:
    case CAPTURE_REQUEST_ATRANSP:
      CaptureActive(code, reopen);
      break;
    case CAPTURE_REQUEST_IWINDOW:
    case CAPTURE_REQUEST_IOBJECT:
    case CAPTURE_REQUEST_ITRANSP: {
      // Relies on the three interactive codes being consecutive: 4 picks heading 0 and 6 picks
      // heading 2.
      gOverlayHeading = cnPickHeadings[code - CAPTURE_REQUEST_IWINDOW];
      // Reset before the pick, so that an earlier confirmation cannot pass for this one.
      gCaptureConfirmed = false;
      // Only "Window or Object" may pick something below a top-level window.
      const bool root_only = code != CAPTURE_REQUEST_IOBJECT;
      if (mSeams.interactive_pick) {
        mSeams.interactive_pick(root_only);
      } else {
        interactive_pick_window(nullptr, root_only);
      }
      if (gCaptureConfirmed) {
        // A copy, so the rectangle behind the pointer stays the same even if the global changes
        // during the capture.
        const rRectI rect = gPickedRect;
        Capture({.kind = uint8_t(code == CAPTURE_REQUEST_ITRANSP ? CAPTURE_KIND_TRANSPARENT : CAPTURE_KIND_WINDOW),
                 .window = gPickedWindow,
                 .rect = &rect,
                 .owner_form = mOwner,
                 .reopen_composer = reopen});
      } else if (reopen) {
        // The composer was closed for this capture; after a cancelled pick the next tick is asked
        // to bring it back.
        gOpenComposerRequest = true;
      }
      break;
    }
    case CAPTURE_REQUEST_MONITOR:
    case CAPTURE_REQUEST_ALL: {
      const uint8_t kind = code == CAPTURE_REQUEST_MONITOR ? CAPTURE_KIND_MONITOR_AT_CURSOR : CAPTURE_KIND_ALL_MONITORS;
      // Both values are captured by copy: Tick clears gReopenComposer as soon as this method
      // returns, well before the 200 ms are over.
      Later(cnTickDelayMs,
            [this, kind, reopen] { Capture({.kind = kind, .owner_form = mOwner, .reopen_composer = reopen}); });
      break;
    }
    default:
      break;
  }
}

void cRequestTick::OpenComposer() {
  std::unique_ptr<TFormWait> wait;
  if (mSeams.opening_wait) {
    mSeams.opening_wait(true);
  } else {
    wait = wait_window_show(cnOpeningMessage, nullptr);
  }
  // The wait window goes whether or not the composer could be made; the request is gone.
  // A close request taken while the wait window came up leaves it unmade: making it only to
  // take it down again held the program's end up by seconds on a busy machine.
  const bool opened = !mClosed && mCalls.open_composer && mCalls.open_composer();
  if (mSeams.opening_wait) mSeams.opening_wait(false);
  wait.reset();
  (void)opened;
}

// Each step sets the next state and asks for another tick, so the sequence runs 3, 4, 5 and ends
// there, as state 5 raises nothing.
void cRequestTick::StartupStep(uint8_t state) {
  rCaptureCommons* commons = gCaptureCommons;
  switch (state) {
    case 2:
      gStartupState = 3;
      gStartupPending = true;
      break;
    case 3:
      if (commons) {
        // Asked before check_fu is read, so a Yes starts the checks in this same run.
        AskUpdateConsent();
        if (commons->check_fu) {
          if (mCalls.start_update_check) mCalls.start_update_check(update_information_address(), cnProgramVersion);
          if (commons->help_lid > 0 && mCalls.start_help_check)
            mCalls.start_help_check(help_proxy_address(), commons->help_lid);
        }
      }
      gStartupState = 4;
      gStartupPending = true;
      break;
    case 4:
      // Tick serves open requests before startup steps, so the composer is tried first and the
      // step after it already sees whether it is open.
      if (commons && commons->sshow_ic) gOpenComposerRequest = true;
      gStartupState = 5;
      gStartupPending = true;
      break;
    case 5:
      if (commons && commons->sshow_hc && mCalls.show_help_centre) {
        const bool no_composer = !ComposerOpen();
        mCalls.show_help_centre(no_composer, no_composer && gHelpUpdatesPending, false);
      }
      break;
    default:
      break;
  }
}

// The caller has checked that the settings exist. Nothing is asked when checks are already allowed
// or the user chose not to be asked.
void cRequestTick::AskUpdateConsent() {
  rCaptureCommons& commons = *gCaptureCommons;
  if (commons.check_fu || commons.noask_fu) return;
  // The box starts ticked: one answer is enough unless the user wants to be asked again.
  commons.noask_fu = true;
  rMessageBoxOptions options{
      .kind = 3,
      .title = "Check for Updates ?",
      .text = consent_text(),
      .buttons = DLG_BIT_YES | DLG_BIT_NO,
      .width = 520,
      .height = 340,
      .owner_form = mOwner,
      .chain = cButton::CreateWithWidth(DLG_YES, "Yes, Allow Update Checks", 6, 170,
                                        cButton::CreateWithWidth(DLG_NO, "No Update Checks", 7, 120, nullptr)),
      .dont_show = &commons.noask_fu,
  };
  const int32_t answer = mCalls.message_box ? mCalls.message_box(options) : message_box(options);
  // After a replacement box the button chain is still this method's to free; the built-in path
  // does not free it here.
  if (mCalls.message_box) cButton::FreeChain(options.chain);
  // Anything but Yes, including closing the box, leaves the checks off.
  commons.check_fu = answer == DLG_RESULT_YES;
}

void cRequestTick::RunDelayTimer() {
  // Cleared before the check, so that an update reported during it can start a new delay.
  mRunDelayRunning = false;
  // The program may have closed during the delay, so this is tested again here.
  if (mClosed || !mCalls.check_for_update) return;
  if (mCalls.check_for_update(update_information_address(), !ComposerOpen(), cnProgramVersion) &&
      mSeams.close_main_window) {
    // The setup program replaces us now.
    mSeams.close_main_window();
  }
}

void cRequestTick::HotKey(int32_t id) {
  // Presses are ignored while a menu is open, after closing, or for a foreign key number.
  if (mClosed || id != cnCaptureHotkeyId || gMenuPopupActive > 0 || !gCaptureCommons) return;
  const rCaptureCommons& commons = *gCaptureCommons;
  const uint8_t what = commons.cap_what;
  if (what >= CAPTURE_REQUEST_AWINDOW && what <= CAPTURE_REQUEST_ATRANSP) {
    if (commons.aft_captr == 1) {
      // Output without the composer: through the tick, once the key is up.
      Later(cnTickDelayMs, [what] { gCaptureRequest = what; });
      return;
    }
    // At once, into the open composer when there is one.
    CaptureActive(what, false);
    return;
  }
  // cap_what and the request codes share their numbers, so the value is passed on unchanged; one
  // outside the range does nothing.
  if (what >= CAPTURE_REQUEST_IWINDOW && what <= CAPTURE_REQUEST_ALL) gCaptureRequest = what;
}
