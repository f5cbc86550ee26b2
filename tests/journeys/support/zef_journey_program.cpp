/*
 * Starts a built program with a journey user's environment and finds its windows, tray icon and
 * kernel counts from outside. The window searches go through the desktop's current client windows
 * afresh on each call and keep those whose class is the program's name and whose process id is
 * this process's. Nothing found is cached, so a result holds only for the moment of the call.
 */
#include "tests/journeys/support/zef_journey_program.h"

#include <cstdlib>
#include <fstream>

#include "tests/journeys/support/zef_journey_wait.h"

namespace zef_journey {

std::string programs_folder() { return ZEF_JOURNEY_PROGRAMS; }

cJourneyProgram::cJourneyProgram(const cJourneyHome& home, const std::string& name,
                                 const std::vector<std::string>& arguments)
    : cJourneyProcess(programs_folder() + "/" + name, arguments, home.Environment()), mName(name) {}

// Gives the first match in the order of client_windows. An empty title is found at position 0 of
// any title, so it matches every window of the program.
tJourneyWindow cJourneyProgram::Window(std::string_view title) const {
  for (tJourneyWindow window : client_windows())
    if (window_class(window) == mName && window_pid(window) == Pid() &&
        window_title(window).find(title) != std::string::npos)
      return window;
  return 0;
}

std::vector<tJourneyWindow> cJourneyProgram::ViewableWindows() const {
  std::vector<tJourneyWindow> found;
  for (tJourneyWindow window : client_windows())
    if (window_class(window) == mName && window_pid(window) == Pid() && window_viewable(window))
      found.push_back(window);
  return found;
}

// Unlike Window, it passes over windows that are not viewable, so a dialog created but not yet
// shown is not found.
tJourneyWindow cJourneyProgram::OtherWindow(tJourneyWindow main, std::string_view title) const {
  for (tJourneyWindow window : client_windows())
    if (window != main && window_class(window) == mName && window_pid(window) == Pid() && window_viewable(window) &&
        window_title(window).find(title) != std::string::npos)
      return window;
  return 0;
}

bool cJourneyProgram::WaitOtherWindow(tJourneyWindow main, std::string_view title, tJourneyWindow& window,
                                      int32_t ms) const {
  return wait_for("a dialog \"" + std::string(title) + "\" viewable and active",
                  [&] {
                    // Assigned on each try, so after a failed wait `window` holds the last result:
                    // 0, or a window that was found but not active.
                    window = OtherWindow(main, title);
                    return window && active_window() == window;
                  },
                  ms);
}

tJourneyWindow cJourneyProgram::TrayIcon() const { return tray_icon(mName); }

int64_t cJourneyProgram::MainThreadCount(const char* name) const {
  // On Linux the main thread's id equals the process id, hence the same number twice in the path.
  const std::string pid = std::to_string(Pid());
  std::ifstream status("/proc/" + pid + "/task/" + pid + "/status");
  // With the colon the whole name must match, and the comparison starts at the line's beginning:
  // "voluntary_ctxt_switches" does not pick up "nonvoluntary_ctxt_switches". atoll then skips the
  // blanks before the number.
  const std::string key = std::string(name) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, key.size(), key) == 0) return std::atoll(line.c_str() + key.size());
  return -1;
}

}  // namespace zef_journey
