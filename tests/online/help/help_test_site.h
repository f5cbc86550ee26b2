// What the help window's tests share: a portable program in a temporary folder whose data
// folder holds a help list of given tabs and items, a status file and files already on disk
// below "HelpCentre/". The program's folders are settled while the site lives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "capture/settings/com_installs.h"
#include "framework/system/zef_platform_file.h"
#include "online/help/com_help_file.h"
#include "online/help/form_help.h"
#include "tests/support/zef_test.h"

namespace help_test {

// One item of the list, in the list's own order of fields.
struct rSiteItem {
  int32_t id;
  uint8_t kind;
  const char* title;
  const char* group;
  const char* dlink = "";
  const char* plink = "";
  int32_t rev = 1;
  const char* size = "";
  uint8_t unit = HELP_SIZE_NONE;
  bool isnew = false;
  uint32_t color = 0;
  const char* comment = "";
};

struct rSite {
  std::string welcome;
  std::vector<const char*> tabs;
  std::vector<rSiteItem> items;
  std::string status;                                     // the status file's text
  std::vector<std::pair<std::string, std::string>> files;  // name below "HelpCentre/", bytes
};

class LocalSite {
public:
  explicit LocalSite(const rSite& site) {
    std::filesystem::create_directories(dir.path() / "prog/Data/HelpCentre");
    installs_settle(dir / "prog/Quellon-Pictavon");
    gHelpLastTab = gHelpTopNode = gHelpFocusedNode = -1;
    rHelpFile list(ListFile());
    list.Reset();
    list.welcome = site.welcome;
    for (const char* name : site.tabs) {
      rHelpTab* tab = list.tabs->Add();
      tab->name = name;
      tab->stored = true;
    }
    for (const rSiteItem& item : site.items) {
      rHelpEntry* entry = list.entries->Add();
      entry->id = item.id;
      entry->kind = item.kind;
      entry->title = item.title;
      entry->group = item.group;
      entry->dlink = item.dlink;
      entry->plink = item.plink;
      entry->rev = item.rev;
      entry->size = item.size;
      entry->size_unit = item.unit;
      entry->isnew = item.isnew;
      entry->color = item.color;
      entry->comment = item.comment;
    }
    mWritten = list.Write() && file_write_whole(StatusFile(), site.status);
    for (const auto& [name, bytes] : site.files) mWritten = file_write_whole(Centre() + name, bytes) && mWritten;
  }
  ~LocalSite() { installs_settle(""); }
  LocalSite(const LocalSite&) = delete;
  LocalSite& operator=(const LocalSite&) = delete;

  // Every file was written.
  bool Written() const { return mWritten; }
  std::string Data() const { return dir / "prog/Data/"; }
  std::string Centre() const { return Data() + "HelpCentre/"; }
  std::string ListFile() const { return Data() + "Quellon-Pictavon.help"; }
  std::string StatusFile() const { return Data() + "Quellon-Pictavon.help-stats"; }

  zef_test::TempDir dir;

private:
  bool mWritten = false;
};

}  // namespace help_test
