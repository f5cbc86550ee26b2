/*
 * Builds a throwaway folder tree for one user, describes it to programs as environment variables,
 * and writes and lists files in it. The constructor sets the root that every path is derived from,
 * so it decides whether the rest has a place to work in. The destructor removes the tree unless a
 * variable asks to keep it.
 */
#include "tests/journeys/support/zef_journey_home.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "tests/support/zef_test_file.h"

extern char** environ;

namespace zef_journey {

namespace fs = std::filesystem;

cJourneyHome::cJourneyHome() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/journey-XXXXXX";
  // mkdtemp fills in the X's of the pattern in place. On failure mRoot stays empty, which the
  // destructor takes as nothing to remove.
  if (!mkdtemp(pattern.data())) return;
  mRoot = pattern;
  for (const std::string& folder : {Home(), Data(), Config(), State(), Runtime()}) fs::create_directories(folder);
  // Set explicitly because create_directories leaves the mode to the umask, while a runtime folder
  // must be open to its owner alone.
  chmod(Runtime().c_str(), 0700);
}

cJourneyHome::~cJourneyHome() {
  // ZEF_JOURNEY_KEEP_HOME keeps it for a person to look into.
  std::error_code ignored;
  if (!mRoot.empty() && !std::getenv("ZEF_JOURNEY_KEEP_HOME")) fs::remove_all(mRoot, ignored);
}

std::vector<std::string> cJourneyHome::Environment() const {
  const std::pair<const char*, std::string> own[] = {
      {"HOME", Home()},          {"XDG_DATA_HOME", Data()},      {"XDG_CONFIG_HOME", Config()},
      {"XDG_STATE_HOME", State()}, {"XDG_RUNTIME_DIR", Runtime()}, {"QT_QPA_PLATFORM", "xcb"},
  };
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view item(*variable);
    // An entry without '=' counts as a name in full, since substr then runs to the end.
    const std::string_view name = item.substr(0, item.find('='));
    const bool replaced = std::any_of(std::begin(own), std::end(own), [&](const auto& pair) { return name == pair.first; });
    // The user's documents and desktop folders are this user's too.
    if (!replaced && name.substr(0, 4) != "XDG_") environment.emplace_back(item);
  }
  // Added last, after the inherited values of the same names were left out, so each of these names
  // appears once.
  for (const auto& [name, value] : own) environment.push_back(std::string(name) + "=" + value);
  return environment;
}

bool cJourneyHome::Write(const std::string& relative, const std::string& bytes) const {
  // `relative` must not begin with a slash: joining an absolute path would drop the root.
  const fs::path path = fs::path(mRoot) / relative;
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  try {
    zef_test::write_file(path.string(), bytes);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::vector<std::string> cJourneyHome::Files() const {
  std::vector<std::string> files;
  std::error_code ignored;
  // The error_code forms do not throw: a root that cannot be opened gives the end iterator, and so
  // an empty list.
  for (auto entry = fs::recursive_directory_iterator(mRoot, ignored); entry != fs::recursive_directory_iterator();
       entry.increment(ignored))
    if (!entry->is_directory(ignored)) files.push_back(fs::relative(entry->path(), mRoot).string());
  // Directory order is unspecified; sorting lets a caller compare the list with a fixed one.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace zef_journey
