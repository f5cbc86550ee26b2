/*
 * Keeps one process-wide list of named scene settings and moves it to and from the profiles file
 * of a folder. The start call must come before the load and save wrappers, which answer false
 * while the list is null. The variants taking a folder and a list do the work, so they also run
 * without the shared list.
 */
#include "composer/model/com_composition_profiles.h"

#include <memory>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_installs.h"
#include "capture/settings/com_profiles_file.h"

cProfiles* composition_profiles = nullptr;

namespace {

constexpr rProfilesFile cnCompositionProfilesFile{
    .base_name = "composition",
    .section = "composition",
    .content = "Quellon Pictavon Composition Profiles",
};

}  // namespace

const rProfilesFile& composition_profiles_file() { return cnCompositionProfilesFile; }

void composition_profiles_start() {
  if (!composition_profiles) composition_profiles = new cProfiles;
}

void composition_profiles_end() {
  delete composition_profiles;
  composition_profiles = nullptr;
}

// With wm_diff_y off, X padding 12 and Y padding 0 become 12 and 12; with it on, the Y padding
// stays 0.
void composition_profile_form(rComposition& c) {
  if (!c.wm_diff_y) c.wm_padd_y = c.wm_padd_x;
}

namespace {

std::unique_ptr<rComposition> fresh_profile() {
  std::unique_ptr<rComposition> c = rComposition::Create();
  composition_profile_form(*c);
  return c;
}

}  // namespace

bool composition_profiles_load(std::string_view folder, cProfiles& list) {
  // The list is emptied first, so loading again does not double the entries, and "<Default>" goes
  // in before the file is read to stay at the head.
  list.Clear();
  list.Append("<Default>", fresh_profile());
  switch (profiles_file_load(folder, cnCompositionProfilesFile, list)) {
    case PROFILES_FILE_MISSING:
      list.Append("<Last>", fresh_profile());
      return false;
    case PROFILES_FILE_UNPARSABLE:
      return false;
    case PROFILES_FILE_READ:
      break;
  }
  return true;
}

bool composition_profiles_save(std::string_view folder, const cProfiles& list) {
  return profiles_file_save(folder, cnCompositionProfilesFile, list);
}

bool load_composition_profiles() {
  return composition_profiles && composition_profiles_load(data_folder(), *composition_profiles);
}

bool save_composition_profiles() {
  return composition_profiles && composition_profiles_save(data_folder(), *composition_profiles);
}
