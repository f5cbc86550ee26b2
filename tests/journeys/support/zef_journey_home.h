// A user of the journey's own: a fresh HOME with its own XDG folders (data, config, state)
// and a private runtime folder (mode 0700), removed with the object. Settings files are
// written into it before a program starts, and what a program left there is read back.
#pragma once

#include <string>
#include <vector>

namespace zef_journey {

class cJourneyHome {
public:
  cJourneyHome();
  ~cJourneyHome();
  cJourneyHome(const cJourneyHome&) = delete;
  cJourneyHome& operator=(const cJourneyHome&) = delete;

  // The folders: "<root>/home", ".../home/.local/share", ".../home/.config",
  // ".../home/.local/state" and "<root>/run".
  const std::string& Root() const { return mRoot; }
  std::string Home() const { return mRoot + "/home"; }
  std::string Data() const { return Home() + "/.local/share"; }
  std::string Config() const { return Home() + "/.config"; }
  std::string State() const { return Home() + "/.local/state"; }
  std::string Runtime() const { return mRoot + "/run"; }

  // The test program's environment with this user's folders, for a program on the X
  // display (QT_QPA_PLATFORM=xcb).
  std::vector<std::string> Environment() const;
  // Writes a file under the root (folders made as needed); false when that failed.
  bool Write(const std::string& relative, const std::string& bytes) const;
  // Every file under the root, as paths relative to it, sorted.
  std::vector<std::string> Files() const;

private:
  std::string mRoot;
};

}  // namespace zef_journey
