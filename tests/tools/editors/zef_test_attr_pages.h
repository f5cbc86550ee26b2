// Helpers for the tests of the tool pane's pages: a tool root whose lock reports what a
// watched value was each time it was taken and given back, so that a test sees whether a
// page wrote the tool outside the lock.
#pragma once

#include <functional>
#include <vector>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"

namespace zef_test {

struct LockSpy : rSkinObject {
  void Lock() override {
    ++depth;
    if (watch) at_lock.push_back(watch());
  }
  void Unlock() override {
    --depth;
    if (watch) at_unlock.push_back(watch());
  }
  // Whether the watched value changed only while the lock was held: from `before` to
  // `after`, each lock taking it as the last one left it.
  bool ChangedOnlyUnderTheLock(double before, double after) const {
    if (at_lock.size() != at_unlock.size()) return false;
    double last = before;
    for (size_t i = 0; i < at_lock.size(); ++i) {
      if (at_lock[i] != last) return false;
      last = at_unlock[i];
    }
    return last == after;
  }
  void Clear() {
    at_lock.clear();
    at_unlock.clear();
  }
  std::function<double()> watch;
  std::vector<double> at_lock, at_unlock;
  int depth = 0;
};

}  // namespace zef_test
