#include "programs/Quellon-Pictavon/form_main_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_shell.h"

namespace {

// What the fakes saw, in order: "capture k w" (kind, window), "pick r" (root windows only),
// "release", "open", "consent", "update", "help check", "help centre", "merge", "delay ms".
struct rTickLog {
  std::vector<std::string> events;
  std::vector<std::function<void()>> delayed;
  bool composer = false;
  bool open_fails = false;
  bool pick_confirms = false;
  // Each capture's word on the composer: it went for the capture and comes back on failure.
  std::vector<bool> reopens;
  int32_t consent_answer = DLG_RESULT_NO;
  // What the user leaves in "Don't show this dialog next time": -1 as it came, 0 unticked, 1 ticked.
  int32_t consent_dont_show = -1;
  bool consent_box_came_ticked = false;
  std::string consent_text;
  bool merge_succeeds = true;
  bool update_started = false;
  int32_t waits = 0;

  // Runs the calls waiting on their timers.
  void FireDelayed() {
    auto calls = std::move(delayed);
    delayed.clear();
    for (auto& call : calls) call();
  }
  bool Saw(const std::string& event) const {
    for (const std::string& e : events) {
      if (e == event) return true;
    }
    return false;
  }
};

class RequestTick : public ::testing::Test {
protected:
  void SetUp() override {
    capture_commons_unit_start();
    commons = gCaptureCommons;
    capture_requests_reset();
    gOverlayWindow = 0;
    // Quiet by default: no consent, no composer, no help centre at start.
    commons->noask_fu = true;
    commons->sshow_ic = false;
    commons->sshow_hc = false;

    calls.composer_open = [this] { return log.composer; };
    calls.release_composer = [this] {
      log.events.push_back("release");
      log.composer = false;
    };
    calls.open_composer = [this] {
      log.events.push_back("open");
      log.composer = !log.open_fails;
      return !log.open_fails;
    };
    calls.message_box = [this](const rMessageBoxOptions& options) {
      log.events.push_back("consent");
      log.consent_text = options.text;
      if (options.dont_show) {
        log.consent_box_came_ticked = *options.dont_show;
        if (log.consent_dont_show >= 0) *options.dont_show = log.consent_dont_show == 1;
      }
      return log.consent_answer;
    };
    calls.start_update_check = [this](const std::string& address, const std::string& version) {
      log.events.push_back("update " + address + " " + version);
    };
    calls.start_help_check = [this](const std::string&, int32_t id) {
      log.events.push_back("help check " + std::to_string(id));
    };
    calls.show_help_centre = [this](bool owner_is_main, bool, bool merged) {
      log.events.push_back(std::string("help centre") + (owner_is_main ? " main" : " composer") +
                           (merged ? " merged" : ""));
    };
    calls.merge_help_updates = [this](const std::string&, bool, const std::string&) {
      log.events.push_back("merge");
      return log.merge_succeeds;
    };
    calls.help_updates_indicator = [this](bool shown) {
      log.events.push_back(shown ? "indicator on" : "indicator off");
    };
    calls.check_for_update = [this](const std::string&, bool, const std::string&) {
      log.events.push_back("check");
      return log.update_started;
    };
    seams.do_capture = [this](const rCaptureRequest& request) {
      log.events.push_back("capture " + std::to_string(request.kind) + " " + std::to_string(request.window) +
                           (request.rect ? " framed" : ""));
      log.reopens.push_back(request.reopen_composer);
      return true;
    };
    seams.interactive_pick = [this](bool root_only) {
      log.events.push_back(std::string("pick ") + (root_only ? "root" : "any"));
      gCaptureConfirmed = log.pick_confirms;
      gPickedWindow = 77;
      gPickedRect = {.y1 = 0, .x1 = 0, .x2 = 10, .y2 = 10};
    };
    seams.foreground_window = [] { return tXWindow(11); };
    seams.window_under_cursor = [] { return tXWindow(22); };
    seams.frame_rect = [](tXWindow, rRectI& rect) {
      rect = {.y1 = 0, .x1 = 0, .x2 = 5, .y2 = 5};
      return true;
    };
    seams.delayed = [this](int32_t ms, std::function<void()> call) {
      log.events.push_back("delay " + std::to_string(ms));
      log.delayed.push_back(std::move(call));
    };
    seams.opening_wait = [this](bool shown) { log.waits += shown ? 1 : -1; };
    seams.close_main_window = [this] { log.events.push_back("close"); };
  }
  void TearDown() override {
    capture_requests_reset();
    capture_commons_unit_end();
  }
  // Ticks past the start-up machine (states 3, 4 and 5), forgetting what it did.
  void PastStartup() {
    for (int32_t i = 0; i < 3; ++i) tick.Tick();
    log.events.clear();
  }

  rCaptureCommons* commons = nullptr;
  rTickLog log;
  rCaptureCalls calls;
  rTraySeams seams;
  cRequestTick tick{calls, seams};
};

TEST_F(RequestTick, StartupRunsStatesThreeFourFiveOnConsecutiveTicks) {
  commons->sshow_hc = true;
  const std::vector<std::vector<std::string>> steps = {{}, {}, {"help centre main"}, {}, {}};
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    log.events.clear();
    tick.Tick();
    EXPECT_EQ(log.events, steps[i]);
  }
  EXPECT_FALSE(gStartupPending);
  EXPECT_EQ(gStartupState, 5);
}

TEST_F(RequestTick, StartupWithTheComposerOpensItOnTheThirdTick) {
  commons->sshow_ic = true;
  commons->sshow_hc = true;
  commons->check_fu = true;
  commons->help_lid = 9;
  struct rStep {
    uint8_t state_after;
    std::vector<std::string> events;
  };
  // The composer asked for by state 4 comes before state 5, which finds it open.
  const std::vector<rStep> steps = {
      {4, {"update https://pictavon.example.org/Quellon-Pictavon.update 3.20", "help check 9"}},
      {5, {}},
      {5, {"open"}},
      {5, {"help centre composer"}},
      {5, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    log.events.clear();
    tick.Tick();
    EXPECT_EQ(log.events, steps[i].events);
    EXPECT_EQ(gStartupState, steps[i].state_after);
    EXPECT_EQ(gShellBusy, 0);
  }
  EXPECT_FALSE(gStartupPending);
}

// Capture before composer before start-up step before update before help updates.
TEST_F(RequestTick, OneRequestATickInPriorityOrder) {
  PastStartup();
  gHelpMergeRequest = true;
  gHelpUpdatesAvailable = true;
  gUpdateAvailable = true;
  gStartupPending = true;
  gStartupState = 5;
  commons->sshow_hc = false;
  gOpenComposerRequest = true;
  gCaptureRequest = CAPTURE_REQUEST_ATRANSP;
  const std::vector<std::string> expected = {
      "capture 2 0",    // the capture
      "open",           // the composer
      "",               // the start-up step (state 5 with nothing to show)
      "delay 3000",     // the delayed update check
      "",               // help updates: the open composer's indicator
      "merge",          // merging them
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    log.events.clear();
    tick.Tick();
    if (i == 4) {
      EXPECT_EQ(log.events, std::vector<std::string>{"indicator on"});
    } else if (expected[i].empty()) {
      EXPECT_TRUE(log.events.empty());
    } else {
      ASSERT_FALSE(log.events.empty());
      EXPECT_EQ(log.events.front(), expected[i]);
    }
  }
}

TEST_F(RequestTick, CapturesByCode) {
  struct rCase {
    uint8_t code;
    bool confirms;
    std::vector<std::string> events;
  };
  const std::vector<rCase> cases = {
      {1, false, {"capture 3 11 framed"}},
      {2, false, {"capture 3 22 framed"}},
      {3, false, {"capture 2 0"}},
      {4, true, {"pick root", "capture 3 77 framed"}},
      {5, true, {"pick any", "capture 3 77 framed"}},
      {6, true, {"pick root", "capture 2 77 framed"}},
      {6, false, {"pick root"}},
      {7, false, {"delay 200", "capture 1 0"}},
      {8, false, {"delay 200", "capture 0 0"}},
  };
  PastStartup();
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.code));
    log.events.clear();
    log.pick_confirms = c.confirms;
    gCaptureRequest = c.code;
    tick.Tick();
    EXPECT_EQ(gCaptureRequest, 0);
    log.FireDelayed();
    EXPECT_EQ(log.events, c.events);
    EXPECT_FALSE(gOpenComposerRequest);
  }
}

// Every capture the composer went away for carries that along (the routine asks for the
// composer again when nothing was captured); one taken without a composer does not, and
// neither does one of a later tick. The monitors' captures run after a delay, by which time
// the tick has forgotten the composer.
TEST_F(RequestTick, ACaptureTheComposerWentForSaysSo) {
  PastStartup();
  for (uint8_t code = CAPTURE_REQUEST_AWINDOW; code <= CAPTURE_REQUEST_ALL; ++code) {
    for (const bool composer : {true, false}) {
      SCOPED_TRACE(std::to_string(code) + (composer ? " from the composer" : " without it"));
      log.events.clear();
      log.reopens.clear();
      log.pick_confirms = true;
      log.composer = composer;
      gCaptureRequest = code;
      tick.Tick();
      if (composer) tick.Tick();  // the first tick only released the composer
      log.FireDelayed();
      EXPECT_EQ(log.reopens, std::vector<bool>{composer});
      EXPECT_FALSE(gReopenComposer);
    }
  }
}

// The capture never runs inside the composer's lifetime: the composer is released, the
// capture waits for it to go, and a cancelled pick opens it again.
TEST_F(RequestTick, ACaptureWaitsForTheComposerToGo) {
  struct rCase {
    const char* name;
    bool composer_goes;
    bool confirms;
    bool reopens;
  };
  const std::vector<rCase> cases = {
      {"goes at once, pick confirmed", true, true, false},
      {"goes at once, pick cancelled", true, false, true},
      {"takes a few ticks", false, false, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    capture_requests_reset();
    PastStartup();
    log.composer = true;
    log.pick_confirms = c.confirms;
    if (!c.composer_goes) calls.release_composer = [this] { log.events.push_back("release"); };
    gCaptureRequest = CAPTURE_REQUEST_IWINDOW;
    tick.Tick();
    EXPECT_EQ(log.events, std::vector<std::string>{"release"});
    EXPECT_EQ(gCaptureRequest, CAPTURE_REQUEST_IWINDOW);
    if (!c.composer_goes) {
      // Released once only, however long it takes.
      tick.Tick();
      tick.Tick();
      EXPECT_EQ(log.events, std::vector<std::string>{"release"});
      log.composer = false;
    }
    log.events.clear();
    tick.Tick();
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "pick root");
    EXPECT_FALSE(gReopenComposer);
    EXPECT_EQ(gOpenComposerRequest, c.reopens);
    gOpenComposerRequest = false;
    calls.release_composer = [this] {
      log.events.push_back("release");
      log.composer = false;
    };
  }
}

TEST_F(RequestTick, ComposerOpensOnlyWhenIdleAndAbsent) {
  struct rCase {
    const char* name;
    int32_t busy;
    bool composer;
    bool fails;
    bool opens;
  };
  const std::vector<rCase> cases = {
      {"idle", 0, false, false, true},
      {"shell busy", 1, false, false, false},
      {"already open", 0, true, false, false},
      {"creation fails", 0, false, true, true},
  };
  PastStartup();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.events.clear();
    gShellBusy = c.busy;
    log.composer = c.composer;
    log.open_fails = c.fails;
    gOpenComposerRequest = true;
    tick.Tick();
    // The request is gone whatever happened, and the wait window with it.
    EXPECT_FALSE(gOpenComposerRequest);
    EXPECT_EQ(log.Saw("open"), c.opens);
    EXPECT_EQ(log.waits, 0);
    gShellBusy = 0;
  }
}

TEST_F(RequestTick, RunDelayStartsOnceAndClosesAfterAStartedUpdate) {
  PastStartup();
  gUpdateAvailable = true;
  tick.Tick();
  EXPECT_TRUE(tick.RunDelayRunning());
  gUpdateAvailable = true;
  tick.Tick();
  tick.Tick();
  EXPECT_EQ(log.events, std::vector<std::string>{"delay 3000"});
  // The flag waits while the timer runs.
  EXPECT_TRUE(gUpdateAvailable);
  log.update_started = true;
  log.FireDelayed();
  EXPECT_FALSE(tick.RunDelayRunning());
  EXPECT_EQ(log.events, (std::vector<std::string>{"delay 3000", "check", "close"}));
}

// The close request is served by the event loop of whatever waits or asks at the time; once
// it was taken the tick goes on from there, and must start nothing more.
TEST_F(RequestTick, NothingStartsOnceTheProgramCloses) {
  PastStartup();
  // Taken while the opening wait window came up: the composer is not made.
  seams.opening_wait = [this](bool shown) {
    log.waits += shown ? 1 : -1;
    if (shown) tick.Close();
  };
  gOpenComposerRequest = true;
  tick.Tick();
  EXPECT_FALSE(log.Saw("open"));
  EXPECT_FALSE(log.composer);
  EXPECT_EQ(log.waits, 0) << "the wait window went all the same";

  // Afterwards every request waits unserved, and the timer may sleep.
  gCaptureRequest = CAPTURE_REQUEST_ATRANSP;
  gOpenComposerRequest = true;
  gUpdateAvailable = true;
  gHelpMergeRequest = true;
  EXPECT_FALSE(tick.Pending());
  tick.Tick();
  tick.HotKey(cnCaptureHotkeyId);
  tick.RunDelayTimer();
  EXPECT_TRUE(log.events.empty());
}

// The question comes with its box ticked: one answer holds unless the user unticks it.
TEST_F(RequestTick, ConsentIsAskedOnceUnlessTheBoxIsUnticked) {
  struct rCase {
    const char* name;
    bool check_fu, noask_fu;
    int32_t answer;
    int32_t dont_show;  // as the user leaves the box: -1 untouched, 0 unticked, 1 ticked
    bool asked, checks;
    bool noask_after;
  };
  const std::vector<rCase> cases = {
      {"yes", false, false, DLG_RESULT_YES, -1, true, true, true},
      {"no", false, false, DLG_RESULT_NO, -1, true, false, true},
      {"no, ask again", false, false, DLG_RESULT_NO, 0, true, false, false},
      {"closed", false, false, DLG_RESULT_CANCEL, -1, true, false, true},
      {"allowed before", true, false, 0, -1, false, true, false},
      {"not to be asked", false, true, 0, -1, false, false, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    capture_requests_reset();
    log.events.clear();
    log.consent_box_came_ticked = false;
    commons->check_fu = c.check_fu;
    commons->noask_fu = c.noask_fu;
    log.consent_answer = c.answer;
    log.consent_dont_show = c.dont_show;
    for (int32_t i = 0; i < 6; ++i) tick.Tick();
    int32_t asked = 0, checks = 0;
    for (const std::string& e : log.events) {
      asked += e == "consent";
      checks += e.rfind("update ", 0) == 0;
    }
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_TRUE(log.consent_box_came_ticked);
      // The question in plain words: "new updates", "No private information".
      EXPECT_EQ(log.consent_text.find("a new updates"), std::string::npos);
      EXPECT_NE(log.consent_text.find("checking for new updates"), std::string::npos);
      EXPECT_NE(log.consent_text.find("No private information is being sent"), std::string::npos);
    }
    EXPECT_EQ(checks, c.checks ? 1 : 0);
    EXPECT_EQ(commons->check_fu, c.checks);
    EXPECT_EQ(commons->noask_fu, c.noask_after);
    // The next start asks again only when the box was unticked.
    capture_requests_reset();
    log.events.clear();
    for (int32_t i = 0; i < 6; ++i) tick.Tick();
    EXPECT_EQ(log.Saw("consent"), !c.noask_after && !c.checks);
  }
}

TEST_F(RequestTick, ShellBusyDropsAnOpenRequestFromStartup) {
  // A start-up step that asks for the composer while a modal window is open loses it.
  commons->sshow_ic = true;
  gShellBusy = 1;
  for (int32_t i = 0; i < 5; ++i) tick.Tick();
  EXPECT_FALSE(log.Saw("open"));
  EXPECT_FALSE(gOpenComposerRequest);
}

TEST_F(RequestTick, HelpUpdatesWaitForTheComposerAndMergeOpensTheHelpCentre) {
  struct rCase {
    const char* name;
    bool composer;
    bool merge_succeeds;
    std::vector<std::string> events;
    bool pending;
  };
  const std::vector<rCase> cases = {
      {"no composer", false, true, {"merge", "help centre main merged"}, false},
      {"composer", true, true, {"indicator on", "merge", "indicator off", "help centre composer merged"}, false},
      {"merge fails", false, false, {"merge"}, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    capture_requests_reset();
    PastStartup();
    log.composer = c.composer;
    log.merge_succeeds = c.merge_succeeds;
    gHelpNewestListId = 12;
    commons->help_lid = 3;
    gHelpUpdatesAvailable = true;
    tick.Tick();
    EXPECT_EQ(gHelpUpdatesPending, !c.composer);
    gHelpMergeRequest = true;
    tick.Tick();
    EXPECT_EQ(log.events, c.events);
    EXPECT_EQ(gHelpUpdatesPending, c.pending);
    EXPECT_EQ(commons->help_lid, c.merge_succeeds ? 12 : 3);
  }
}

TEST_F(RequestTick, TheKeyByItsModeAndAfterCaptureSetting) {
  struct rCase {
    uint8_t cap_what;
    uint8_t aft_captr;
    bool menu_open;
    std::vector<std::string> events;  // at once, then after the timers and one tick
    uint8_t request;                  // raised at once
  };
  const std::vector<rCase> cases = {
      {1, 0, false, {"capture 3 11 framed"}, 0},
      {2, 0, false, {"capture 3 22 framed"}, 0},
      {3, 0, false, {"capture 2 0"}, 0},
      {1, 1, false, {"delay 200", "capture 3 11 framed"}, 0},
      {2, 1, false, {"delay 200", "capture 3 22 framed"}, 0},
      {3, 1, false, {"delay 200", "capture 2 0"}, 0},
      {4, 0, false, {"pick root"}, 4},
      {5, 1, false, {"pick any"}, 5},
      {8, 0, false, {"delay 200", "capture 0 0"}, 8},
      {1, 0, true, {}, 0},
      {0, 0, false, {}, 0},
      {9, 0, false, {}, 0},
  };
  PastStartup();
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.cap_what) + " after " + std::to_string(c.aft_captr) +
                 (c.menu_open ? " menu open" : ""));
    log.events.clear();
    commons->cap_what = c.cap_what;
    commons->aft_captr = c.aft_captr;
    gMenuPopupActive = c.menu_open ? 1 : 0;
    tick.HotKey(cnCaptureHotkeyId);
    EXPECT_EQ(gCaptureRequest, c.request);
    log.FireDelayed();
    tick.Tick();
    log.FireDelayed();
    EXPECT_EQ(log.events, c.events);
    // Another hot-key id is not ours.
    log.events.clear();
    tick.HotKey(cnCaptureHotkeyId + 1);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(gCaptureRequest, 0);
  }
}

}  // namespace
