// Runs the Qt event loop of a test program for a while, for tests of timers and of work that
// reaches the UI thread through events. Header only: the programs that use it link Qt.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cstdint>
#include <thread>

namespace zef_test {

// Handles events, objects freed with deleteLater included, until done() holds or ms have
// passed; answers done().
template <class F>
bool run_events_until(F done, int32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Handles events for ms.
inline void run_events(int32_t ms) {
  run_events_until([] { return false; }, ms);
}

}  // namespace zef_test
