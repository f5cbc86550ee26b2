/*
 * Starts child processes with posix_spawn, follows them by pid, and builds the journey's desktop
 * from three of them, one after the other. Running() alone reaps a child and keeps its status;
 * Wait(), ExitCode() and Stop() all go through it. The desktop's constructor returns at the first
 * part that does not come up, leaving mReady false, and the parts already started stay in
 * mPrograms until the destructor ends them.
 */
#include "tests/journeys/support/zef_journey_desktop.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_wait.h"
#include "tests/journeys/support/zef_journey_window.h"

extern char** environ;

namespace zef_journey {

cJourneyProcess::cJourneyProcess(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment) {
  // argv[0] is the last path component: "/a/b/tool" gives "tool". For a bare name rfind gives
  // npos, and npos + 1 wraps to 0, so the whole name stays.
  std::vector<std::string> words{program.substr(program.rfind('/') + 1)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not grow or change from here until the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char** env = environment.empty() ? environ : envp.data();
  pid_t pid = -1;
  const bool path = program.find('/') != std::string::npos;
  const int failed = path ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env)
                          : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), env);
  // On failure mPid keeps its -1, which Started() and Running() read as no process.
  if (failed == 0) mPid = pid;
}

cJourneyProcess::~cJourneyProcess() { Stop(); }

bool cJourneyProcess::Running() {
  if (mPid <= 0 || mEnded) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs. Once reaped, its pid may be used again by the system, so
  // mEnded keeps later calls from waiting on it or signalling it.
  if (waitpid(mPid, &status, WNOHANG) == mPid) {
    mEnded = true;
    mStatus = status;
    return false;
  }
  return true;
}

bool cJourneyProcess::Wait(int32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(ms));
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int32_t cJourneyProcess::ExitCode() {
  if (Running() || !mEnded) return -1;
  return WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1;
}

void cJourneyProcess::Stop() {
  if (!Running()) return;
  kill(mPid, SIGTERM);
  if (Wait(5000)) return;
  kill(mPid, SIGKILL);
  Wait(5000);
}

cJourneyDesktop::cJourneyDesktop() {
  if (!journey_display_check()) return;
  struct rPart {
    const char* program;
    std::vector<std::string> arguments;
    bool (*up)();
    const char* sign;
  };
  const rPart parts[] = {
      {"openbox", {"--sm-disable"}, window_manager_up, "openbox's _NET_SUPPORTING_WM_CHECK"},
      // Server-side compositing: composited by client-side damage, a window's later paints
      // sometimes never reached the screen the journeys read (1 run in 25 of the designer's).
      {"xcompmgr", {"-a"}, compositor_up, "xcompmgr's _NET_WM_CM_S0"},
      {"trayer",
       {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "48", "--height", "24", "--SetDockType",
        "true"},
       tray_host_up, "trayer's _NET_SYSTEM_TRAY_S0"},
  };
  for (const rPart& part : parts) {
    cJourneyProcess* process = mPrograms.emplace_back(std::make_unique<cJourneyProcess>(part.program, part.arguments)).get();
    if (!process->Started()) {
      ADD_FAILURE() << part.program << " could not be started (scripts/install-deps installs it)";
      return;
    }
    // The wait also ends when the process dies, instead of using up its limit; the second
    // Running() then tells that case from a part that came up.
    if (!wait_for(part.sign, [&] { return part.up() || !process->Running(); }, 10000) || !process->Running()) return;
    if (part.up == window_manager_up && !window_manager_serving(10000)) {
      fail_with_screenshot("openbox claimed the screen but frames no window");
      return;
    }
  }
  // The panel is where icons are embedded: mapped before the first program looks for it.
  mReady = wait_for("trayer's panel mapped", [] {
    for (tJourneyWindow window : client_windows())
      if (window_class(window) == "trayer" && window_viewable(window)) return true;
    return false;
  });
}

// A vector does not promise the order in which it destroys its elements, so they are popped one by
// one from the back.
cJourneyDesktop::~cJourneyDesktop() {
  while (!mPrograms.empty()) mPrograms.pop_back();
}

}  // namespace zef_journey
