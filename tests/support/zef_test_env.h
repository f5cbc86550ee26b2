// Environment variables set for the length of a test and restored afterwards, so tests of
// the folder rules can point every XDG root into a temporary folder.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zef_test {

class ScopedEnv {
public:
  ScopedEnv() = default;
  ~ScopedEnv() {
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Sets the variable; a null value unsets it.
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) { Set(name, value.c_str()); }
  // A user of the test's own: the home and the data, state and config roots in the folder
  // ("home", "share", "state", "config").
  void SetUserFolders(const std::string& folder) {
    Set("HOME", folder + "/home");
    Set("XDG_DATA_HOME", folder + "/share");
    Set("XDG_STATE_HOME", folder + "/state");
    Set("XDG_CONFIG_HOME", folder + "/config");
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

}  // namespace zef_test
