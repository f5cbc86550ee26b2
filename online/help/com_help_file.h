// The help centre's files: the item list ("Quellon-Pictavon.help"), the status file
// ("Quellon-Pictavon.help-stats") and the proxy document the web site answers with, the
// list in memory (rHelpFile) with the tabs that group its items, the merge of a downloaded
// list, and the record the window hands its caller (rOpenParams).
//
//   rHelpFile list(data_folder() + "Quellon-Pictavon.help");
//   cFileFlow flow(list.file_name, cnFileModeRead);
//   if (!flow.Open() || !list.Read(&flow)) list.Reset();
//   help_status_read(list, data_folder() + "Quellon-Pictavon.help-stats");
//   list.BuildTabs();
//
// Lists come from the web: a reader never trusts them. Nothing in a list chooses where a
// file goes or which host is asked: help_item_local_path keeps every item below
// "HelpCentre/" of the data folder, and help_item_address keeps every fetch on the site.
// Writers save through a temporary file renamed over the old one, so a failed save keeps
// the old file whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_platform.h"

class cFlow;

enum eHelpItemKind : uint8_t {
  HELP_NONE = 0,
  HELP_CHM = 1,
  HELP_JPEG = 2,
  HELP_PNG = 3,
  HELP_SCREENSHOT = 4,
  HELP_HTTP = 5,
  HELP_PDF = 6,
  HELP_WEBVIDEO = 7,
  HELP_FAQ = 8,
  HELP_EXE = 9,
  HELP_ZIP = 10,
  HELP_BREAK = 11,  // a separator line
};

enum eHelpSort : uint8_t { HELP_SORT_NONE = 0, HELP_SORT_DATE = 1, HELP_SORT_ORDER = 2 };

enum eHelpSizeUnit : uint8_t { HELP_SIZE_NONE = 0, HELP_SIZE_KB = 1, HELP_SIZE_MB = 2 };

// Where an item is, worked out on the user's machine; never stored.
enum eHelpLocalState : uint8_t { HELP_LOCAL_NONE = 0, HELP_LOCAL_ON_DISK = 1, HELP_LOCAL_DOWNLOADABLE = 2 };

// The member names the documents write; a value outside the table is "NONE".
std::string help_kind_to_text(uint8_t kind);
std::string help_sort_to_text(uint8_t sort);
std::string help_size_unit_to_text(uint8_t unit);
// The member of that exact name (case counts); any other text is 0 (NONE).
uint8_t help_kind_from_text(std::string_view text);
uint8_t help_sort_from_text(std::string_view text);
uint8_t help_size_unit_from_text(std::string_view text);

// The day number of a calendar date (days since 30 December 1899); 0 for a date that is
// not one (31.02., month 13, year 0): such an entry sorts last, newest first.
double help_date_value(const rDate& date);

struct rHelpEntry {
  bool isnew = false;  // new since the previous list (the merge sets it)
  int32_t id = 0;      // only ids above 0 are written, get a path, have a status
  int32_t order = 0;   // position on a tab sorted by ORDER
  rDate date{};
  uint8_t kind = HELP_NONE;
  std::string size;  // as written, "1.5"
  uint8_t size_unit = HELP_SIZE_NONE;
  int32_t rev = 0;
  uint32_t color = 0;  // 0: none
  bool nopen = false;  // no Open offered, never shown as unopened
  std::string title;
  std::string group;  // the tab that shows it
  std::string dlink;  // the item on the site (relative), or the address of HTTP and WEBVIDEO
  std::string alink;  // another address, for a help file that cannot be shown here
  std::string plink;  // the preview image on the site (relative)
  std::string dpath;  // the folder below "HelpCentre/" that receives it; empty: that folder
  std::string ftype;
  std::string stype;
  std::string comment;  // mark-up
  // From the status file.
  int32_t views = 0;
  int32_t drev = 0;  // the revision downloaded
  // Run time.
  double date_value = 0;
  uint8_t local_state = HELP_LOCAL_NONE;
  bool on_new_tab = false;
  std::string local_path;
  bool checked = false;
};

class cHelpEntries : public tArray<rHelpEntry> {
public:
  // The first entry with the id; null when none.
  rHelpEntry* FindById(int32_t id) const;
};

struct rHelpTab {
  std::string name;
  uint8_t sort = HELP_SORT_NONE;
  bool stored = false;                 // from the document, written back; the fixed tabs are not
  std::vector<rHelpEntry*> refs;       // the entries it shows, not owned
  void* tab_item = nullptr;            // the window's, not owned
  int32_t visible_index = -1;
  int32_t top_node = -1;
  int32_t focused_node = -1;
};

// Newest first (date_value descending); ascending order.
void help_refs_sort_by_date(std::vector<rHelpEntry*>& refs);
void help_refs_sort_by_order(std::vector<rHelpEntry*>& refs);

class cHelpTabs : public tArray<rHelpTab> {
public:
  // The first tab whose name has the same upper_trimmed key; null when none.
  rHelpTab* FindByName(std::string_view name) const;
  // The first tab of that visible index; null when none or negative.
  rHelpTab* FindByIndex(int32_t index) const;
};

struct rEntryStat {
  int32_t id = 0;
  int32_t views = 0;
  int32_t drev = 0;
};

// The fixed tabs, through the translation hook.
std::string help_tab_welcome();
std::string help_tab_new();
std::string help_tab_support();

// Which program's documents: the content lines of the headers differ.
enum eHelpProgram : uint8_t { HELP_MAIN_PROGRAM = 0, HELP_DESIGNER = 1 };

struct rHelpFile {
  explicit rHelpFile(std::string_view file = {}, uint8_t program = HELP_MAIN_PROGRAM)
      : file_name(file), program(program) {}

  std::string file_name;  // where Write writes
  uint8_t program;        // eHelpProgram
  std::string welcome;    // mark-up of the "Welcome" tab
  std::unique_ptr<cHelpEntries> entries;
  std::unique_ptr<cHelpTabs> tabs;

  // Replaces the lists by the document in the opened flow. False, changing nothing, when
  // the flow is not opened or does not parse; true otherwise, also without a help section.
  bool Read(cFlow* flow);
  // The document into file_name, through a temporary file: false, the old file kept, when
  // the name is empty, a list is missing or the file cannot be written.
  bool Write() const;
  // Empty lists, then BuildTabs.
  bool Reset();
  // The tabs' references and the fixed tabs; false when a list is missing.
  bool BuildTabs();
  // The downloaded list replaces this one (entries, tabs, welcome), its entries marked new
  // where this list had no entry of the id or a lower revision (separators never).
  void TakeUpdate(rHelpFile* update);
  // The largest id of the entries; 0 for none.
  int32_t HighestId() const;

  // The document as Write writes it.
  std::string Text() const;
};

// The status file: views and downloaded revision of each entry with an id above 0.
std::string help_status_text(const rHelpFile& list);
// False without an entry list or when the file cannot be written (the old file kept).
bool help_status_write(const rHelpFile& list, std::string_view file_name);
// Takes views and drev by id from the file; false, changing nothing, without an entry list
// or when the file is missing or does not parse.
bool help_status_read(rHelpFile& list, std::string_view file_name);
// The same from bytes.
bool help_status_read_bytes(rHelpFile& list, std::string_view bytes);

// The proxy document's list address ("url") and list id ("lid", 0 when missing or not a
// number); false when the bytes do not parse. An address is cleared first.
bool help_proxy_read(std::string_view bytes, std::string& url, int32_t& lid);

// What the help-centre window hands its caller.
struct rOpenParams {
  uint8_t action = HELP_NONE;  // the kind of the chosen item; 0: nothing
  std::string target;          // local path, or the address of HTTP and WEBVIDEO
  std::string alternative;     // the item's alink
  std::string comment;
  std::string title;
  int32_t result = 0;  // 1 open the item, 3 download the newer list
};

// The folder every help item lives in, below the data folder.
inline constexpr std::string_view cnHelpCentreFolder = "HelpCentre/";

// Where an item lives: data folder + "HelpCentre/" + dpath (plain components, at most four
// levels) + the last component of dlink (a plain name). Empty, so the item cannot be
// downloaded, when dpath or dlink would lead anywhere else. The data folder ends with "/".
std::string help_item_local_path(std::string_view data_folder, std::string_view dpath, std::string_view dlink);
// Where the preview image of an item is looked for: data folder + "HelpCentre/" + the last
// component of plink; empty when that is not a plain name.
std::string help_preview_local_path(std::string_view data_folder, std::string_view plink);
// The address of a relative link on the site: the site address with "/", then the link's
// segments ("\" as "/"), each percent-encoded. Empty for a link with a scheme, a leading
// "/" or "\", "..", "@", "?", "#" or a control character.
std::string help_item_address(std::string_view site, std::string_view link);
// A link that is itself an address (dlink of HTTP and WEBVIDEO, every alink): taken only
// when it is an absolute http or https address without control characters or blanks;
// else empty.
std::string help_web_address(std::string_view link);
