// The designer's settings: one record, gAppCommons, alive for the whole run, and its file
// "Pictavon-Tools-Designer.pictavon-tools-designer-config" in the data folder.
//
//   app_commons_unit_start();      // before any window: the record with its defaults
//   app_folders_unit_start();      // the folders of the running program, the help folder
//   std::vector<std::string> reopen, libraries;
//   load_app_commons(&reopen, &libraries);   // the window's create handler
//   ...
//   save_app_commons(&reopen, &libraries);   // at hide and in the close query
//   app_commons_unit_end();
//
// Only the UI thread reads and writes the record and the file.
//
// The file is ZodiZero text in CR LF lines: the publisher's header, the section
// "~\config@app_commons\" with one key line per setting ("  ~<noask_fu = yes >"), the
// three window placements, the eleven folders, the skin files, the recently used documents
// (~[MRU]) and library folders (~[VLF]) the window passes in, and the browse bookmarks. A
// list that is empty writes no block.
//
// Reading walks the section's tokens once. A key line whose token holds several keys
// applies only the first of them in the reader's order (the writer's, but scn_canv and
// auto_fit after the folders); a key given on two lines applies twice, so the later wins;
// unknown keys are passed over and keys the file lacks keep their values. A value of the
// wrong kind leaves its field, but app_skin and the folders, which are then empty.
//
// Saving writes a temporary file of the owner alone beside the settings file and renames
// it over it: a failed save keeps the old file whole and leaves no temporary file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/scenes/qln_commons_teml.h"

class cCharStringsList;
class cSkinFiles;

inline constexpr std::string_view cnAppCommonsFileName = "Pictavon-Tools-Designer.pictavon-tools-designer-config";
// Settings files are read up to this size; a larger one is refused as unreadable.
inline constexpr int64_t cnAppCommonsMaxBytes = int64_t(64) << 20;

// The version the designer's caption and About name.
inline constexpr std::string_view cnDesignerVersion = "1.10";

// The date and time texts of the pin pop-up's calendar and clock: English names whatever
// the locale, a short date shown as the long date ("dddddd"), and the locale's AM and PM
// texts ("AM" and "PM" where it has none).
struct rDateFormat {
  std::string short_date_format = "dddddd";
  std::array<std::string, 12> short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> long_month_names = {"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> long_day_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
  std::string am = "AM";
  std::string pm = "PM";
};

// The record for the locale's AM and PM texts (as the locale writes them): an empty text
// gives "AM" or "PM".
rDateFormat date_format_with(std::string_view am, std::string_view pm);
// The record for the environment's time locale (LC_ALL, LC_TIME, LANG): its AM and PM
// texts where they are plain ASCII, the settings' texts being bytes of the system code
// page; "AM" and "PM" otherwise.
rDateFormat date_format_from_locale();

// The settings, with their defaults. The keys of the file are the field names.
struct rAppCommons {
  bool noask_fu = true;   // stored only
  bool check_fu = false;  // "Check for Updates" at start
  bool sshow_ac = false;  // the help centre's "Auto Check"
  bool sshow_hc = false;  // the help centre at start
  bool lastf_ro = false;  // "Reopen last Opened File"
  bool lastf_is = false;  // a document was open when the designer last saved its settings
  bool donts_dw = false;  // no question before the help centre downloads
  std::string app_skin = "Office 2007 Blue";
  int32_t help_lid = 0;
  int32_t help_tab = -1;
  uint8_t scn_canv = 7;  // TECHNIC (eCanvasPattern)
  bool auto_fit = true;
  rFormConfig form_main;  // the designer window
  rFormConfig form_help;  // the help centre
  rFormConfig form_vadd;  // "Add Items to the Library"
  // Folders last used, each as the user picked it.
  std::string path_skin;  // skin files
  std::string path_bimg;  // images of elements, "Save As Image"
  std::string path_bsvg;  // SVG files
  std::string path_grad;  // gradient documents
  std::string path_glib;  // the gradient library
  std::string path_gimg;  // images of gradients
  std::string path_docs;  // tool documents
  std::string path_brow;  // the browse pane
  std::string path_vlib;  // the vector library
  std::string path_vadd;  // "Add Items to the Library"
  std::string path_embe;  // files embedded into elements
  std::unique_ptr<cSkinFiles> skin_files;             // always
  std::unique_ptr<cCharStringsList> BrowseBookmarks;  // always
  int32_t curr_filt = -1;  // the browse filter: 1 to 7, else all tools (browse_filter)
  int32_t drw_cw = -1;     // the drawing area's client size at the last hide
  int32_t drw_ch = -1;
  int32_t item_h = -1;  // panel heights: property page, library, browse thumbnails
  int32_t libr_h = -1;
  int32_t file_h = -1;
  int32_t dlg_crop_x = -1;  // the crop dialog's place
  int32_t dlg_crop_y = -1;
  int32_t dlg_grad_x = -1;  // the gradient editor's place
  int32_t dlg_grad_y = -1;
  // Thumbnail sizes: a size class (SMALL 0, MEDIUM 1, LARGE 2, CUSTOM 3) and a size.
  uint8_t thkn_vlib = 1;
  int32_t thsz_vlib = 100;
  uint8_t thkn_vadd = 1;
  int32_t thsz_vadd = 100;
  uint8_t thkn_grad = 3;
  int32_t thsz_grad = 30;
  uint8_t thkn_brow = 1;
  int32_t thsz_brow = 100;
  // Stored and read back; nothing uses them.
  double crad_base = 0.0;
  double crad_refv = 134.3;
  double crad_newv = 0.0;

  // ---- run time: not in the file ----
  bool week_numbers = false;  // the calendar shows week numbers
  bool week_monday = false;   // the calendar's weeks start on Monday
  rDateFormat date_format;
  uint8_t clock_mode = 1;  // clock_time_text's layout; never changes
  std::string am_text = "AM";
  std::string pm_text = "PM";

  // Every field at its default, both lists made and empty, the date format and the AM
  // and PM texts from the locale.
  rAppCommons();
  ~rAppCommons();
  rAppCommons(const rAppCommons&) = delete;
  rAppCommons& operator=(const rAppCommons&) = delete;
};

// The one record, from the unit start to the unit end.
extern rAppCommons* gAppCommons;

// Creates the record with its defaults; a second call keeps the first.
void app_commons_unit_start();
// Frees the record.
void app_commons_unit_end();
// The folders of the running program, as the main program settles its own
// (installs_unit_start: its folder the current folder, portable when it holds "Data/",
// the data folder made once, with its ".path" record and "iData/" seed); then
// gHelpCentreFolder is the data folder's "HelpCentre/".
void app_folders_unit_start();

// The settings file's full name: the data folder's cnAppCommonsFileName.
std::string app_commons_file();

// Writes gAppCommons and the two lists (null: none) to the settings file, app_skin taking
// the current skin's name first. False, the old file kept, when there is no record or the
// file cannot be written.
bool save_app_commons(const std::vector<std::string>* reopen, const std::vector<std::string>* libraries);
// Reads the settings file into gAppCommons, appending the stored documents and library
// folders to the lists (null: not read). False, the record unchanged, when there is no
// record or the file is missing, larger than cnAppCommonsMaxBytes or does not parse; true
// otherwise, also when the file has no settings section.
bool load_app_commons(std::vector<std::string>* reopen, std::vector<std::string>* libraries);

// The same between a record of one's own and bytes: the file's whole text (its save line
// now), and the reader, whose answer is load_app_commons's.
std::string app_commons_text(const rAppCommons& commons, const std::vector<std::string>* reopen,
                             const std::vector<std::string>* libraries);
bool app_commons_read(rAppCommons& commons, std::string_view bytes, std::vector<std::string>* reopen,
                      std::vector<std::string>* libraries);

// A default folder of the dialogs, with "/": "Tools/", "VectorLib/", "Images/",
// "Cliparts/" or "Skins/" of the data folder, or "Images/" of the documents folder. Made
// when missing; the data or documents folder itself when it cannot be made.
enum eDesignerFolder : uint8_t {
  DESIGNER_FOLDER_TOOLS,
  DESIGNER_FOLDER_VECTOR_LIB,
  DESIGNER_FOLDER_IMAGES,
  DESIGNER_FOLDER_CLIPARTS,
  DESIGNER_FOLDER_SKINS,
  DESIGNER_FOLDER_DOCUMENT_IMAGES,
};
std::string designer_folder(eDesignerFolder folder);

// ---- clock times ----

struct rClockTextOptions {
  bool force_seconds = false;  // the seconds also when they are 0
  bool no_suffix = false;      // no blank and AM or PM text after a 12-hour time
};

// The time of day in the record's clock_mode (0 counts as 4):
//   1  12 hours, "h:mm"     4  24 hours, "h:mm"
//   2  12 hours, "h:m"      5  24 hours, "h:m"
//   3  12 hours, "hh:mm"    6  24 hours, "hh:mm"
// Above 6 the text is left as it was, and the hour counts in 12 hours. The seconds follow
// when they are not 0 or are forced (":s" in modes 2 and 5, ":ss" otherwise), then a
// 12-hour time's suffix: a blank and pm_text for hours 12 to 23, am_text otherwise.
//   mode 1: 0:05:00 -> "12:05 AM", 13:05:09 -> "1:05:09 PM"
void clock_time_text(const rAppCommons& commons, int32_t hour, int32_t minute, int32_t second, std::string& text,
                     rClockTextOptions options = {});
