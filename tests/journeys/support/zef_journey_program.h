// A program under test, started as a user starts it: build/bin/<name> with a journey
// user's environment (posix_spawn), ended by its id when the journey leaves it running.
// What it does is read from outside: its exit status, its windows (by WM_CLASS, which Qt
// names after the program), its tray icon and the counts /proc keeps of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_home.h"
#include "tests/journeys/support/zef_journey_screen.h"

namespace zef_journey {

class cJourneyProgram : public cJourneyProcess {
public:
  cJourneyProgram(const cJourneyHome& home, const std::string& name, const std::vector<std::string>& arguments = {});

  const std::string& Name() const { return mName; }
  // Its client window whose title holds `title` (any when empty), viewable or not; 0 when
  // none. Told by WM_CLASS and process id, so another copy's windows do not count.
  tJourneyWindow Window(std::string_view title = {}) const;
  // Its viewable client windows.
  std::vector<tJourneyWindow> ViewableWindows() const;
  // A viewable window of it besides `main` (a dialog, an editor) whose title holds `title`
  // (any when empty); 0 when none.
  tJourneyWindow OtherWindow(tJourneyWindow main, std::string_view title = {}) const;
  // Waits until such a window is viewable and active (a failure naming it when it is not);
  // `window` is it then.
  bool WaitOtherWindow(tJourneyWindow main, std::string_view title, tJourneyWindow& window, int32_t ms = 5000) const;
  // Its icon embedded in the tray host's panel, 0 when none.
  tJourneyWindow TrayIcon() const;
  // A "Name: value" count of /proc/<pid>/task/<pid>/status, the main thread's own
  // ("voluntary_ctxt_switches"); -1 when it cannot be read.
  int64_t MainThreadCount(const char* name) const;

private:
  std::string mName;
};

// The folder of the built programs (build/bin).
std::string programs_folder();

}  // namespace zef_journey
