// What the setup program and the uninstaller do to the main program from outside: ask a
// running copy to exit before its files change, and, once a new installation succeeded,
// set its autostart entry and write its seed settings file.
//
//   cShutdownPrinter printed(stderr);                        // the path without a window
//   if (ensure_application_closed(printed, "update")) return 1;   // it still runs: stop
//   ...
//   cShutdownWindowView shown(window);                        // the wizard's
//   if (ensure_application_closed(shown, "upgrade")) return;
//   ...
//   update_autostart(*state, {.box_shown = true, .ticked = box->GetChecked()});
//
// The running copy is the one of this user: its instance lock and socket
// (platform/zef_platform_instance.h) in this user's folder. Copies under other users answer
// only their own user and are not asked; replacing files by renaming leaves them running on
// their old files. The lock alone tells whether the program runs: no lock, no request.
//
// Threads: the UI thread (the window's view shows windows) or the main thread of the path
// without a window. The waits go through setup_sleep, which tests replace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;
class TFormWait;
class cInstanceLock;
struct rSetupState;

// The close request the tray program answers by closing without questions.
inline constexpr uint32_t cnAppCloseMessage = 1123;
// How long a request may take to be received, and how long each wait for the program to exit
// lasts; a program that took the request gets this many waits (its windows close, its threads
// end, and on a busy machine that can take longer than one).
inline constexpr int32_t cnCloseWaitMs = 2000;
inline constexpr int cnCloseWaitRounds = 5;
inline constexpr std::string_view cnExitingMessage = "    Exiting Running Application ... ";
inline constexpr std::string_view cnExitFirstCaption = "Exit Application First";

// What the user sees while the program is asked to exit. The words are "update",
// "upgrade" (the setup program) and the uninstaller's own.
class iShutdownView {
public:
  virtual ~iShutdownView() = default;
  // The wait window, shown after the request went out and until the wait is over.
  virtual void WaitShow(std::string_view message) = 0;
  virtual void WaitHide() = 0;
  // "Exit Application First": the program still runs after a request.
  virtual void ExitFirst(std::string_view word) = 0;
};

// The message of "Exit Application First" as mark-up, and as one plain line.
std::string exit_first_text(std::string_view word);
std::string exit_first_plain(std::string_view word);

// Prints each to a stream, one line each: the path without a window.
class cShutdownPrinter : public iShutdownView {
public:
  explicit cShutdownPrinter(std::FILE* out) : mOut(out) {}
  void WaitShow(std::string_view message) override;
  void WaitHide() override {}
  void ExitFirst(std::string_view word) override;

private:
  std::FILE* mOut;
};

// The wait window (without owner) and the warning box, 420 x 240 with OK, centred on the
// window.
class cShutdownWindowView : public iShutdownView {
public:
  explicit cShutdownWindowView(QWidget* window);
  ~cShutdownWindowView() override;
  void WaitShow(std::string_view message) override;
  void WaitHide() override;
  void ExitFirst(std::string_view word) override;

private:
  QWidget* mWindow;
  std::unique_ptr<TFormWait> mWait;
};

// The setup's waits: the thread sleeps, unless a test put its own in place. Answers the
// previous one; an empty one gives back the sleep.
using tSetupSleep = std::function<void(int32_t ms)>;
tSetupSleep setup_sleep_set(tSetupSleep sleep);
void setup_sleep(int32_t ms);

// True when the main program still runs and the caller must stop. Without its lock: false
// at once. Otherwise one close request (waiting up to cnCloseWaitMs for its receipt); when it
// was received, the wait window shows and the lock is asked again after each wait of
// cnCloseWaitMs, up to cnCloseWaitRounds of them. When the program still runs, or no request
// could be sent: "Exit Application First" and true.
//
// With hold, the program counts as running while its lock cannot be taken, and the lock is
// taken and kept in hold once it can: a copy started afterwards ends at once. requested
// tells whether a request went out.
struct rCloseOptions {
  cInstanceLock* hold = nullptr;
  bool* requested = nullptr;
};
bool ensure_application_closed(iShutdownView& view, std::string_view word, const rCloseOptions& options = {});

// ---- autostart and the seed settings ----

// What the finish page offers: its autostart box shows only after a successful new
// installation.
struct rAutostartChoice {
  bool box_shown = false;
  bool ticked = false;
};

// Settles the main program's places for the installed application (installs_settle), so
// that the entry's name follows the program's own rule; then, only when the box is shown,
// writes the entry when ticked and missing (an entry of that name for another program
// counts as missing and is replaced; an autostart folder made for it is added to the
// installation record), removes it when clear and present, and, unless the state says to
// skip the settings, writes the seed settings file. Answers whether the entry is there
// afterwards.
bool update_autostart(const rSetupState& state, const rAutostartChoice& choice);
// The seed settings file in the destination's "iData/": start_ww as the entry is now,
// OnlyCurr as the installation's hive. False when it cannot be written; nothing is shown.
bool write_capture_config(const rSetupState& state);
