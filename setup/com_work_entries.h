// The setup window's log: the install job appends its lines on its own thread, the window
// shows them on the UI thread. A line is mark-up; the text shown is every line in order and
// a closing paragraph.
//
//   auto log = std::make_shared<cWorkEntries>();
//   auto job = make_worker<cInstallJob>(state, log);     // Add on the job's thread
//   ...
//   if (log->TakeChanged()) show(log->Text());          // each tick on the UI thread
//
// Threads: the lines are kept under the list's lock. The changed flag is atomic and read
// without the lock: a line added while a tick clears it raises it again, and the next tick
// shows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "setup/com_install_thread.h"

class cWorkEntries : public iInstallLog {
public:
  // The job's lines: their mark-up.
  void Add(const rInstallLine& line) override { Add(line.markup); }
  // A line of the wizard's own (mark-up).
  void Add(std::string_view text);
  // Whether lines came since the last call (or the last Text); clears the flag.
  bool TakeChanged() { return mChanged.exchange(false); }
  bool Changed() const { return mChanged.load(); }
  // Every line in order and "~(p)"; clears the changed flag.
  std::string Text();
  void Clear();
  int32_t Count() const;

private:
  mutable std::mutex mLock;
  std::vector<std::string> mLines;
  // Raised when the list is made, so the first tick shows it.
  std::atomic<bool> mChanged{true};
};
