/*
 * Turns the designer's settings record into text and back, driven by one table that ties each key
 * to a record field, so that reading and writing share one description of the keys. Saving builds
 * the whole text first and only then hands it to the file writer. Loading takes the file's bytes
 * whole and walks the section token by token, trying the key table on property tokens and the
 * block readers on the rest. Both answer false until the global record exists and the data folder
 * is settled. The dialogs' default folders and the clock texts are worked out here too.
 */
#include "designer/model/com_app_commons.h"

#include <langinfo.h>
#include <locale.h>

#include <utility>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "controls/jobs/qln_commons_names.h"
#include "controls/scenes/qln_shell.h"
#include "controls/scenes/qln_skin.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_parser_zodizero_walk.h"
#include "framework/zodizero/zef_record_fields.h"
#include "online/help/com_help_file.h"

// Null before the unit start and again after the unit end; saving and loading test for that and
// answer false.
rAppCommons* gAppCommons = nullptr;

namespace {

using A = rAppCommons;

// One key line: "  ~<" literal value end.
struct rAppKey {
  // Carries the key for lookups, the literal that opens the value on a written line, and the
  // functions that read and write the member.
  tRecordField<A> field;
  std::string_view end = " >";
};

template <auto Member>
constexpr rAppKey flag_key(std::string_view literal) {
  return {field_flag<Member>(literal)};
}
template <auto Member>
constexpr rAppKey integer_key(std::string_view literal) {
  return {field_integer<Member>(literal)};
}
template <auto Member>
constexpr rAppKey real_key(std::string_view literal) {
  return {field_decimals<Member, 3>(literal)};
}
template <auto Member>
constexpr rAppKey size_class_key(std::string_view literal) {
  return {field_named<Member, size_class_to_name, size_class_from_name>(literal)};
}
// Folders close their line without a blank.
template <auto Member>
constexpr rAppKey folder_key(std::string_view literal) {
  return {field_text<Member>(literal), ">"};
}

// Every key in the reader's order: the first row a key line names is the one it sets. The
// writer's order differs only in scn_canv and auto_fit, which it writes after help_tab.
constexpr rAppKey cnAppKeys[] = {
    flag_key<&A::noask_fu>("noask_fu = "),
    flag_key<&A::check_fu>("check_fu = "),
    flag_key<&A::sshow_hc>("sshow_hc = "),
    flag_key<&A::sshow_ac>("sshow_ac = "),
    flag_key<&A::lastf_ro>("lastf_ro = "),
    flag_key<&A::lastf_is>("lastf_is = "),
    flag_key<&A::donts_dw>("donts_dw = "),
    {field_text<&A::app_skin>("app_skin = ")},
    integer_key<&A::help_lid>("help_lid = "),
    integer_key<&A::help_tab>("help_tab = "),
    folder_key<&A::path_skin>("path_skin = "),
    folder_key<&A::path_bimg>("path_bimg = "),
    folder_key<&A::path_bsvg>("path_bsvg = "),
    folder_key<&A::path_grad>("path_grad = "),
    folder_key<&A::path_glib>("path_glib = "),
    folder_key<&A::path_gimg>("path_gimg = "),
    folder_key<&A::path_docs>("path_docs = "),
    folder_key<&A::path_brow>("path_brow = "),
    folder_key<&A::path_vlib>("path_vlib = "),
    folder_key<&A::path_vadd>("path_vadd = "),
    folder_key<&A::path_embe>("path_embe = "),
    {field_named<&A::scn_canv, canvas_pattern_to_name, canvas_pattern_from_name>("scn_canv = ")},
    flag_key<&A::auto_fit>("auto_fit = "),
    integer_key<&A::curr_filt>("curr_filt = "),
    integer_key<&A::drw_cw>("drw_cw = "),
    integer_key<&A::drw_ch>("drw_ch = "),
    integer_key<&A::item_h>("item_h = "),
    integer_key<&A::libr_h>("libr_h = "),
    integer_key<&A::file_h>("file_h = "),
    integer_key<&A::dlg_crop_x>("dlg_crop_x = "),
    integer_key<&A::dlg_crop_y>("dlg_crop_y = "),
    integer_key<&A::dlg_grad_x>("dlg_grad_x = "),
    integer_key<&A::dlg_grad_y>("dlg_grad_y = "),
    size_class_key<&A::thkn_vlib>("thkn_vlib = "),
    integer_key<&A::thsz_vlib>("thsz_vlib = "),
    size_class_key<&A::thkn_vadd>("thkn_vadd = "),
    integer_key<&A::thsz_vadd>("thsz_vadd = "),
    size_class_key<&A::thkn_grad>("thkn_grad = "),
    integer_key<&A::thsz_grad>("thsz_grad = "),
    size_class_key<&A::thkn_brow>("thkn_brow = "),
    integer_key<&A::thsz_brow>("thsz_brow = "),
    real_key<&A::crad_base>("crad_base = "),
    real_key<&A::crad_refv>("crad_refv = "),
    real_key<&A::crad_newv>("crad_newv = "),
};

// The three window placements in the file's order.
constexpr std::pair<std::string_view, rFormConfig A::*> cnPlacements[] = {
    {"form_main", &A::form_main}, {"form_help", &A::form_help}, {"form_vadd", &A::form_vadd}};

constexpr std::string_view cnContent = "Quellon Pictavon Tools Designer application commons";

// The default folders of the dialogs: below the documents folder or the data folder.
struct rDefaultFolder {
  // True puts the folder below the documents folder, false below the data folder.
  bool documents;
  std::string_view name;
};
// Indexed by eDesignerFolder, so the rows must keep the enum's order. "Images/" stands twice: row
// 2 is the data folder's, row 5 the documents folder's.
constexpr rDefaultFolder cnDefaultFolders[] = {
    {false, "Tools/"}, {false, "VectorLib/"}, {false, "Images/"},
    {false, "Cliparts/"}, {false, "Skins/"}, {true, "Images/"},
};

// Returns a pointer into cnAppKeys itself, not a copy, because write_keys steps from row to row
// with it. Null when no row has the key.
const rAppKey* app_key(std::string_view key) {
  for (const rAppKey& row : cnAppKeys)
    if (row.field.key == key) return &row;
  return nullptr;
}

// ---- writing ----

// The keys from first to last, both included, in the table's order.
void write_keys(cWriteFlow& flow, const A& commons, std::string_view first, std::string_view last) {
  // Both ends point into the same array, so they can be compared and stepped between. An unknown
  // key at either end, or a first key that stands after the last, writes nothing.
  const rAppKey* to = app_key(last);
  for (const rAppKey* row = app_key(first); row && to && row <= to; ++row) {
    // For noask_fu at true the parts are "  ~<", "noask_fu = ", "yes" and " >", which give "
    // ~<noask_fu = yes >".
    std::string line = "  ~<";
    line += row->field.literal;
    row->field.write(commons, line);
    line += row->end;
    flow.WriteLine(line);
  }
}

// The five write_keys ranges together cover each row of cnAppKeys once. A row added inside a range
// is written without further change; one added after crad_newv, or between auto_fit and curr_filt,
// would be read but not written until a range here takes it in.
void write_commons(cWriteFlow& flow, const A& commons, const std::vector<std::string>* reopen,
                   const std::vector<std::string>* libraries) {
  capture_write_header(flow, cnContent);
  flow.WriteLine("~\\config@app_commons\\");
  flow.WriteLine("");
  write_keys(flow, commons, "noask_fu", "help_tab");
  write_keys(flow, commons, "scn_canv", "auto_fit");
  for (const auto& [name, member] : cnPlacements) (commons.*member).Write(flow, "  ", name);
  write_keys(flow, commons, "path_skin", "path_embe");
  commons.skin_files->Write(flow, "  ");
  flow.WriteLine("");
  write_keys(flow, commons, "curr_filt", "curr_filt");
  flow.WriteLine("");
  write_keys(flow, commons, "drw_cw", "crad_newv");
  if (reopen) teml_write_paths(flow, "  ", "MRU", "file", *reopen);
  if (libraries) teml_write_paths(flow, "  ", "VLF", "path", *libraries);
  std::vector<std::string> bookmarks;
  // The list counts from 1, so the last index is Count() itself. The texts are copied into a
  // vector because teml_write_paths is given the other two lists in that form.
  for (int32_t i = 1; i <= commons.BrowseBookmarks->Count(); ++i)
    bookmarks.emplace_back(cCharStringsList::Text(commons.BrowseBookmarks->At(i)));
  teml_write_paths(flow, "  ", "BrowseBookmarks", "path", bookmarks);
  flow.WriteLine("");
  flow.WriteLine("~\\\\");
}

// ---- reading ----

// A key line: the first row of the table the token names takes it, with the first
// property of that name; the token's other keys are passed over.
void read_keys(A& commons, const rTCToken* token) {
  // The rows are the outer loop, so the table's order decides and not the order within the token:
  // a token holding help_tab and then noask_fu sets noask_fu alone.
  for (const rAppKey& row : cnAppKeys) {
    for (const rTCProperty* property = token->properties->First(); property; property = property->next) {
      if (!zef_fields_detail::property_is(*property, row.field.key)) continue;
      row.field.read(commons, *property);
      return;
    }
  }
}

// A block of the section: a placement, the skin files or one of the three lists. True when
// one took the token (the cursor then on its close, or null).
bool read_block(A& commons, const rTCToken*& cursor, std::vector<std::string>* reopen,
                std::vector<std::string>* libraries, std::vector<std::string>& bookmarks) {
  // The readers are tried in turn and the first to take the token ends the search. The cursor is
  // the caller's own, passed by reference, so the section walk goes on from where the block's
  // reader left it.
  for (const auto& [name, member] : cnPlacements)
    if ((commons.*member).Read(cursor, name)) return true;
  return commons.skin_files->Read(cursor) ||
         teml_read_paths(cursor, "MRU", "file",
                         [&](const std::string& text) {
                           // With a null list the block is still read and its paths are dropped,
                           // so its tokens do not come back to the walk as separate ones.
                           if (reopen) reopen->push_back(text);
                         }) ||
         teml_read_paths(cursor, "VLF", "path",
                         [&](const std::string& text) {
                           if (libraries) libraries->push_back(text);
                         }) ||
         teml_read_paths(cursor, "BrowseBookmarks", "path",
                         [&](const std::string& text) { bookmarks.push_back(text); });
}

// The locale's AM or PM text when it is plain printable ASCII; empty otherwise.
std::string ascii_or_empty(const char* text) {
  std::string result = text ? text : "";
  // Bytes above 0x7F fail whether char is signed or not: signed they are negative and so below
  // 0x20, unsigned they are above 0x7E. One such byte empties the whole text.
  for (const char c : result)
    if (c < 0x20 || c > 0x7E) return {};
  return result;
}

}  // namespace

// ---- the date format ----

rDateFormat date_format_with(std::string_view am, std::string_view pm) {
  // Each text falls back by itself: an empty am with "pm" gives "AM" and "pm".
  rDateFormat format;
  format.am = am.empty() ? "AM" : std::string(am);
  format.pm = pm.empty() ? "PM" : std::string(pm);
  return format;
}

rDateFormat date_format_from_locale() {
  // A locale object of its own: the process's locale is whatever the application object
  // made of it, and the time locale alone is wanted here.
  const locale_t time_locale = newlocale(LC_TIME_MASK, "", locale_t(nullptr));
  // newlocale fails when the environment names a locale that is not installed; both texts then
  // take their defaults.
  if (time_locale == locale_t(nullptr)) return date_format_with({}, {});
  const std::string am = ascii_or_empty(nl_langinfo_l(AM_STR, time_locale));
  const std::string pm = ascii_or_empty(nl_langinfo_l(PM_STR, time_locale));
  // Freed only now that both texts are copied into strings, since nl_langinfo_l's pointers may not
  // outlive the locale object.
  freelocale(time_locale);
  return date_format_with(am, pm);
}

// ---- the record ----

rAppCommons::rAppCommons()
    : skin_files(std::make_unique<cSkinFiles>()),
      BrowseBookmarks(std::make_unique<cCharStringsList>()),
      date_format(date_format_from_locale()),
      am_text(date_format.am),
      pm_text(date_format.pm) {}

// Defined here and not in the header, where cSkinFiles and cCharStringsList are only declared:
// unique_ptr needs the complete types to delete them.
rAppCommons::~rAppCommons() = default;

void app_commons_unit_start() {
  if (!gAppCommons) gAppCommons = new rAppCommons();
}

void app_commons_unit_end() {
  delete gAppCommons;
  // Cleared so that a later save or load answers false instead of using the freed record, and so
  // that a new unit start makes a fresh one.
  gAppCommons = nullptr;
}

void app_folders_unit_start() {
  // Has to come first, because the next line builds on data_folder().
  installs_unit_start();
  gHelpCentreFolder = data_folder() + std::string(cnHelpCentreFolder);
}

// With an empty data folder this would be a bare file name, relative to the current folder; saving
// and loading therefore test the folder before they use it.
std::string app_commons_file() { return data_folder() + std::string(cnAppCommonsFileName); }

// ---- the file ----

std::string app_commons_text(const rAppCommons& commons, const std::vector<std::string>* reopen,
                             const std::vector<std::string>* libraries) {
  cWriteFlow flow;
  // Raises instead of returning an empty text, so a direct caller has to be ready for the error;
  // save_app_commons catches it with its guard.
  if (!flow.Rewrite()) raise_error(errEInOutError, "{cWriteFlow.Rewrite}");
  write_commons(flow, commons, reopen, libraries);
  return capture_flow_text(flow);
}

bool app_commons_read(rAppCommons& commons, std::string_view bytes, std::vector<std::string>* reopen,
                      std::vector<std::string>* libraries) {
  // Tested here as well as in the file read, for callers that bring their own bytes. Exactly 64
  // MiB is still accepted.
  if (int64_t(bytes.size()) > cnAppCommonsMaxBytes) return false;
  // The bookmarks are the file's alone: collected here, they replace the record's once
  // the file has parsed.
  std::vector<std::string> bookmarks;
  int32_t code = 0;
  std::string tag;
  bool read = false;
  // Two answers are kept apart: parsed tells that no error was raised, read is the walk's own
  // result. Success needs both.
  const bool parsed = zef_guarded_code(code, tag, false, [&] {
    read = tblocks_walk_section(bytes, "config", "app_commons", [&](const rTCToken*& token) {
      if (token->type == TCT_PROPERTIES && token->properties)
        read_keys(commons, token);
      else
        read_block(commons, token, reopen, libraries, bookmarks);  // other tokens are passed over
      return true;
    });
    return true;
  });
  if (!parsed || !read) return false;
  // Reached only on success. A file without a bookmark block therefore empties the record's list,
  // whereas the caller's two lists are only appended to.
  commons.BrowseBookmarks->Clear();
  for (const std::string& path : bookmarks) commons.BrowseBookmarks->Add(path);
  return true;
}

bool save_app_commons(const std::vector<std::string>* reopen, const std::vector<std::string>* libraries) {
  if (!gAppCommons) return false;
  rAppCommons& commons = *gAppCommons;
  // Has to precede the building of the text, which takes app_skin from the record. The record
  // keeps the new name even when the save then fails.
  commons.app_skin = skin_current().name;
  std::string text;
  int32_t code = 0;
  std::string tag;
  // An error raised while the text is built ends the save here, before the settings file is
  // touched.
  if (!zef_guarded_code(code, tag, false, [&] {
        text = app_commons_text(commons, reopen, libraries);
        return true;
      }))
    return false;
  if (data_folder().empty()) return false;
  return file_write_whole(app_commons_file(), text, {.mode = 0600, .follow_link = false});
}

bool load_app_commons(std::vector<std::string>* reopen, std::vector<std::string>* libraries) {
  if (!gAppCommons || data_folder().empty()) return false;
  std::string bytes;
  if (!file_read_whole(app_commons_file(), bytes, cnAppCommonsMaxBytes)) return false;
  return app_commons_read(*gAppCommons, bytes, reopen, libraries);
}

// ---- folders ----

std::string designer_folder(eDesignerFolder folder) {
  // The value indexes the table unchecked, so it must be one of the six enumerators.
  const rDefaultFolder& row = cnDefaultFolders[folder];
  return subfolder_made(row.documents ? documents_folder() : data_folder(), row.name);
}

// ---- clock times ----

void clock_time_text(const rAppCommons& commons, int32_t hour, int32_t minute, int32_t second, std::string& text,
                     rClockTextOptions options) {
  const int32_t mode = commons.clock_mode == 0 ? 4 : commons.clock_mode;
  std::string suffix;
  if (mode <= 3 || mode > 6) {
    // Chosen before the hour is reduced: 13 becomes 1 just below and would then count as morning.
    if (!options.no_suffix) suffix = " " + (hour >= 12 && hour <= 23 ? commons.pm_text : commons.am_text);
    // 0 becomes 12, 12 stays, 13 becomes 1 and 23 becomes 11. Hours outside 0 to 23 stay as they
    // are and take the AM text.
    if (hour == 0)
      hour = 12;
    else if (hour >= 13 && hour <= 23)
      hour -= 12;
  }
  // Pads 0 to 9 only: 5 gives "05", while 12 and negative values are written as they are.
  auto two = [](int32_t value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); };
  // Modes 1 and 4 pad the minute alone, 2 and 5 nothing, 3 and 6 both.
  const bool unpadded = mode == 2 || mode == 5;
  // Up to mode 6 the caller's text is replaced. Above 6 it is kept and the rest is appended: in
  // mode 7, "x" at 13:05:09 becomes "x:09 PM".
  if (mode <= 6) {
    const bool padded = mode == 3 || mode == 6;
    // 13:05 gives "1:5" in mode 2, "01:05" in mode 3 and "13:05" in mode 6, before any suffix.
    text = (padded ? two(hour) : std::to_string(hour)) + ":" + (unpadded ? std::to_string(minute) : two(minute));
  }
  // 9:07:03 ends as "9:7:3" in mode 5 and "9:07:03" in mode 4. A second of 0 is left out unless
  // forced, and mode 4 then gives "9:07:00".
  if (second != 0 || options.force_seconds) text += ":" + (unpadded ? std::to_string(second) : two(second));
  text += suffix;
}
