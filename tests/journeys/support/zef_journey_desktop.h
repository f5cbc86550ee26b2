// The desktop a journey runs on, inside the display that xvfb-run gives: a window manager
// (openbox), a compositing manager (xcompmgr) and a tray host (trayer), each started by the
// journey and awaited until it serves; and the processes of the desktop and of the programs
// under test, started with posix_spawn and ended only by their own ids.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zef_journey {

// A process of the journey's own; still running when the object goes, it is asked to end
// (SIGTERM) and, after a while, made to (SIGKILL), by its id.
class cJourneyProcess {
public:
  // `program`: a path, or a name looked up on PATH. `environment`: "NAME=value" items; the
  // test program's own when empty.
  cJourneyProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {});
  virtual ~cJourneyProcess();
  cJourneyProcess(const cJourneyProcess&) = delete;
  cJourneyProcess& operator=(const cJourneyProcess&) = delete;

  bool Started() const { return mPid > 0; }
  int32_t Pid() const { return mPid; }
  bool Running();
  // Waits up to ms (scaled) for the end, without a failure: true once it ended.
  bool Wait(int32_t ms);
  // The exit status; -1 while it runs or when a signal ended it.
  int32_t ExitCode();
  // Asks it to end and waits for that.
  void Stop();

private:
  int32_t mPid = -1;
  bool mEnded = false;
  int mStatus = 0;
};

// openbox, xcompmgr and trayer (a 48 x 24 panel at the top left), up and serving once the
// constructor returns, else not Ready() after a test failure that names what did not come.
// Ended in reverse order with the object.
class cJourneyDesktop {
public:
  cJourneyDesktop();
  ~cJourneyDesktop();
  cJourneyDesktop(const cJourneyDesktop&) = delete;
  cJourneyDesktop& operator=(const cJourneyDesktop&) = delete;
  bool Ready() const { return mReady; }

private:
  std::vector<std::unique_ptr<cJourneyProcess>> mPrograms;
  bool mReady = false;
};

}  // namespace zef_journey
