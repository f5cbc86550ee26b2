/*
 * Reads and writes the help centre's list document and its separate status document, sorts the
 * entries into tabs, and turns the links of an entry into local paths and web addresses. Parsing
 * fills entries and tabs but does not connect them: BuildTabs does that with plain pointers, so it
 * has to run after Read or TakeUpdate has replaced the lists. View counts and seen revisions live
 * in the status document alone and are matched to the entries by id, so they are read after the
 * list. The path and address functions answer an empty string for whatever they refuse.
 */
#include "online/help/com_help_file.h"

#include <algorithm>
#include <unordered_map>

#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_base_translate.h"
#include "framework/raster/zef_colors.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"
#include "framework/zodizero/zef_parser_zodizero_walk.h"

namespace {

// A word's position is its numeric value, so "PNG" reads as 3, and the order must match the
// constants used with it. The words themselves are stored in documents: a renamed one would read
// as NONE from existing files.
constexpr std::string_view cnHelpKindNames[] = {"NONE", "CHM", "JPEG", "PNG", "SCREENSHOT", "HTTP",
                                                "PDF",  "WEBVIDEO", "FAQ", "EXE", "ZIP", "BREAK"};
constexpr std::string_view cnHelpSortNames[] = {"NONE", "DATE", "ORDER"};
constexpr std::string_view cnHelpSizeUnitNames[] = {"NONE", "KB", "MB"};

template <size_t N>
std::string help_name_of(const std::string_view (&names)[N], uint8_t value) {
  // A value beyond the table is written as its first word, "NONE", instead of reading past the
  // end.
  return std::string(value < N ? names[value] : names[0]);
}

template <size_t N>
uint8_t help_value_of(const std::string_view (&names)[N], std::string_view text) {
  // The match is exact, capitals included; an unknown word gives 0, the position of "NONE".
  for (size_t i = 0; i < N; ++i)
    if (names[i] == text) return uint8_t(i);
  return 0;
}

// Help documents are read up to this size: a list of many thousand items stays far below.
constexpr int64_t cnHelpFileMaxBytes = int64_t(32) << 20;

// A local folder below "HelpCentre/" is at most this deep.
constexpr int32_t cnHelpFolderLevels = 4;

std::string help_flow_text(cWriteFlow& flow) {
  // After writing, the flow stands at its end, so it is rewound before the read. A failed read
  // raises instead of answering a partial text, which keeps Write from saving half a document.
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size()))))
    raise_error(errEInOutError, "{cWriteFlow.Read}");
  return text;
}

const rTCProperty* help_property(const cTCProperties* properties, std::string_view name) {
  if (!properties) return nullptr;
  // The first property of that name wins, and variables are passed over. help_read_head walks the
  // properties itself, so there a repeated key is read again over the earlier one.
  for (const rTCProperty* property = properties->First(); property; property = property->next)
    if (!property->variable && zodizero_names_same(property->name, name)) return property;
  return nullptr;
}

int32_t help_integer(const cTCProperties* properties, std::string_view name) {
  int32_t value = 0;
  tblocks_property_integer(help_property(properties, name), value);
  return value;
}

std::string help_text(const cTCProperties* properties, std::string_view name) {
  std::string text;
  tblocks_property_text(help_property(properties, name), text);
  return text;
}

// The raw block after an entry with a delimiter; empty without one.
std::string help_raw_block(const rTCToken* entry) {
  // The block is a token of its own directly behind the entry, so only the next token is looked
  // at.
  const rTCToken* raw = entry->next;
  if (!raw || raw->type != TCT_EMBEDDED || !raw->embedded) return {};
  cWriteFlow* flow = raw->embedded;
  std::string text(size_t(flow->BytesWritten()), '\0');
  const bool read = text.empty() || (flow->Seek(0) && flow->Read(text.data(), int32_t(text.size())));
  // Rewound again so that a later reader of the same token starts at the first byte.
  flow->Seek(0);
  return read ? text : std::string();
}

bool help_is_entry(const rTCToken* token, std::string_view name) {
  return tblocks_entry_match(token, tc_meta_kinds(TCM_PLAIN, TCM_PROPERTIES), name, "", nullptr);
}

// The keys of an entry's opening tag.
void help_read_head(rHelpEntry& entry, const cTCProperties* properties) {
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property; property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    if (zodizero_names_same(name, "isnew")) {
      tblocks_property_boolean(property, entry.isnew);
    } else if (zodizero_names_same(name, "id")) {
      tblocks_property_integer(property, entry.id);
    } else if (zodizero_names_same(name, "order")) {
      tblocks_property_integer(property, entry.order);
    } else if (zodizero_names_same(name, "rev")) {
      tblocks_property_integer(property, entry.rev);
    } else if (zodizero_names_same(name, "date")) {
      std::string text;
      tblocks_property_text(property, text);
      text_to_date(text, entry.date);
      // The calendar check decides whether the date counts: 30 February gives 0, and the date is
      // then blanked too, so that the shown date and the sort value agree.
      entry.date_value = help_date_value(entry.date);
      if (entry.date_value == 0) entry.date = rDate{};
    } else if (zodizero_names_same(name, "type")) {
      std::string text;
      tblocks_property_text(property, text);
      entry.kind = help_kind_from_text(text);
    } else if (zodizero_names_same(name, "size")) {
      tblocks_property_text(property, entry.size);
      // The unit travels as the type of the property: size:MB="1.5" gives the text "1.5" and unit
      // 2. Without a type there is no unit.
      entry.size_unit = property->type ? help_size_unit_from_text(property->type->name) : uint8_t(HELP_SIZE_NONE);
    }
  }
}

// The keys of a span inside an entry.
void help_read_span(rHelpEntry& entry, const cTCProperties* properties) {
  struct rTextKey {
    std::string_view name;
    std::string rHelpEntry::*field;
  };
  // Pairs each key with the field it fills. A new text key needs a line here and one in the table
  // of rHelpFile::Text, or it is lost when the list is saved.
  static constexpr rTextKey cnTextKeys[] = {
      {"title", &rHelpEntry::title}, {"group", &rHelpEntry::group}, {"dlink", &rHelpEntry::dlink},
      {"alink", &rHelpEntry::alink}, {"plink", &rHelpEntry::plink}, {"dpath", &rHelpEntry::dpath},
      {"ftype", &rHelpEntry::ftype}, {"stype", &rHelpEntry::stype},
  };
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property; property = property->next) {
    if (property->variable) continue;
    for (const rTextKey& key : cnTextKeys)
      if (zodizero_names_same(property->name, key.name)) tblocks_property_text(property, entry.*key.field);
    if (zodizero_names_same(property->name, "color")) tblocks_property_color(property, entry.color);
    if (zodizero_names_same(property->name, "nopen")) tblocks_property_boolean(property, entry.nopen);
  }
}

// A raw block is written with the delimiter "$$$$", followed by a number when the text
// itself would end the block early (a text read with a delimiter of its own may hold it).
std::string help_raw_entry(std::string_view name, std::string_view text) {
  std::string delimiter = "$$$$";
  // The delimiter is searched in text and delimiter joined, and must first occur exactly where the
  // text ends. This also catches a text ending in "$": "a$" plus "$$$$" matches at 1 instead of 2,
  // so "$$$$1" is tried, which is first found at 2.
  for (int32_t n = 1; (std::string(text) + delimiter).find(delimiter) != text.size(); ++n)
    delimiter = "$$$$" + int_to_text(0, 0, n);
  return "~{" + std::string(name) + " <delimiter=\"" + delimiter + "\">}" + std::string(text) + delimiter;
}

std::string help_quoted_line(std::string_view key, std::string_view value) {
  return "  ~<" + std::string(key) + "=" + zodizero_quoted(value) + ">";
}

void help_write_header(cWriteFlow& flow, uint8_t program, std::string_view what) {
  std::string content = "Quellon ";
  if (program == HELP_MAIN_PROGRAM) content += std::string(cnProductWord) + " ";
  content += what;
  capture_write_header(flow, content);
}

bool help_save(std::string_view file_name, const std::string& text) {
  if (file_name.empty()) return false;
  // Mode 0600 lets the file's owner alone read and write it.
  return file_write_whole(file_name, text, {.mode = 0600, .follow_link = false});
}

// A plain name: no "." or "..", no "/" or "\" and no control character.
bool help_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
  // 0x20, and names in UTF-8 would be refused.
  for (const char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// The last component of a relative site path; "\" and "/" both separate.
std::string_view help_last_component(std::string_view link) {
  // "docs/en/guide.pdf" gives "guide.pdf". A link ending in a separator gives an empty name, which
  // help_plain_name then refuses.
  const size_t cut = link.find_last_of("/\\");
  return cut == std::string_view::npos ? link : link.substr(cut + 1);
}

// RFC 3986's unreserved characters as they are, every other byte as "%" and two digits.
std::string help_segment_encode(std::string_view segment) {
  static constexpr char cnHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, so a space becomes "%20" and a two-byte UTF-8 letter becomes two groups. "%"
  // itself turns into "%25": links are taken as plain text, not as already encoded.
  for (const char c : segment) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (is_ascii_letter(c) || is_ascii_digit(b) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += cnHex[b >> 4];
      out += cnHex[b & 15];
    }
  }
  return out;
}

bool help_has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

std::string help_kind_to_text(uint8_t kind) { return help_name_of(cnHelpKindNames, kind); }
std::string help_sort_to_text(uint8_t sort) { return help_name_of(cnHelpSortNames, sort); }
std::string help_size_unit_to_text(uint8_t unit) { return help_name_of(cnHelpSizeUnitNames, unit); }
uint8_t help_kind_from_text(std::string_view text) { return help_value_of(cnHelpKindNames, text); }
uint8_t help_sort_from_text(std::string_view text) { return help_value_of(cnHelpSortNames, text); }
uint8_t help_size_unit_from_text(std::string_view text) { return help_value_of(cnHelpSizeUnitNames, text); }

double help_date_value(const rDate& date) {
  const int32_t y = date.year, m = date.month, d = date.day;
  // 0 stands for "no date". Refusing years below 1 also keeps yy from going negative, which the
  // truncating divisions below rely on.
  if (y < 1 || m < 1 || m > 12 || d < 1) return 0;
  static constexpr int32_t cnMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > cnMonthDays[m - 1] + (m == 2 && leap ? 1 : 0)) return 0;
  // Days from the civil calendar (proleptic Gregorian), then moved to the 1899-12-30 epoch.
  const int32_t yy = m <= 2 ? y - 1 : y;
  // Years are counted from March, which puts the leap day last, in eras of 400 years or 146097
  // days. For 1970-01-01, yy is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
  // 719468 is 0, so the result is 25569.
  const int32_t era = yy / 400;
  const int32_t yoe = yy - era * 400;
  const int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days_since_1970 = int64_t(era) * 146097 + doe - 719468;
  return double(days_since_1970 + 25569);
}

rHelpEntry* cHelpEntries::FindById(int32_t id) const {
  // Positions start at 1. With a repeated id the first entry is the one found, a rule TakeUpdate
  // keeps in its table of revisions.
  for (int32_t i = 1; i <= Count(); ++i)
    if (At(i)->id == id) return At(i);
  return nullptr;
}

void help_refs_sort_by_date(std::vector<rHelpEntry*>& refs) {
  // Newest first; entries of the same date stay in list order, and an undated one, at 0, falls
  // behind those with a present-day date.
  std::stable_sort(refs.begin(), refs.end(),
                   [](const rHelpEntry* a, const rHelpEntry* b) { return a->date_value > b->date_value; });
}

void help_refs_sort_by_order(std::vector<rHelpEntry*>& refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const rHelpEntry* a, const rHelpEntry* b) { return a->order < b->order; });
}

rHelpTab* cHelpTabs::FindByName(std::string_view name) const {
  for (int32_t i = 1; i <= Count(); ++i)
    if (same_key(At(i)->name, name)) return At(i);
  return nullptr;
}

rHelpTab* cHelpTabs::FindByIndex(int32_t index) const {
  // Without this test, an index of -1 would find a tab whose visible_index is -1.
  if (index < 0) return nullptr;
  for (int32_t i = 1; i <= Count(); ++i)
    if (At(i)->visible_index == index) return At(i);
  return nullptr;
}

// BuildTabs both names the built-in tabs and looks them up with these texts, so the two uses have
// to go through the same functions.
std::string help_tab_welcome() { return ui_text("Welcome"); }
std::string help_tab_new() { return ui_text("New"); }
std::string help_tab_support() { return ui_text("Support"); }

// ---- the list document ----

bool rHelpFile::Read(cFlow* flow) {
  if (!flow || !flow->IsOpened()) return false;
  cParserZodiZero parser;
  if (!parser.Open(flow)) return false;
  // The document is parsed into new lists that replace the present ones only at the end. A flow
  // that can't be parsed, or an error raised midway, leaves the object as it was.
  auto read_entries = std::make_unique<cHelpEntries>();
  auto read_tabs = std::make_unique<cHelpTabs>();
  // Starts from the present text, so a document without a welcome entry keeps it.
  std::string read_welcome = welcome;
  // Tokens count only inside the help section, and those of an entry only until its structure
  // closes. The section's end stops the loop, so later sections are not read. A document without
  // the section still answers true, with empty lists.
  enum { OUTSIDE, SECTION, ENTRY } state = OUTSIDE;
  rTCMatch section{}, structure{};
  rHelpEntry* entry = nullptr;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    if (state == OUTSIDE) {
      if (tblocks_section_match(token, "help", "centre", &section)) state = SECTION;
    } else if (state == SECTION) {
      if (tblocks_closes(token, &section)) break;
      if (help_is_entry(token, "tab")) {
        const cTCProperties* properties = tblocks_token_properties(token);
        rHelpTab* tab = read_tabs->Add();
        if (!tab) raise_error(errNEnoughMem, "{tabs.Add}");
        tab->name = help_text(properties, "group");
        tab->sort = help_sort_from_text(help_text(properties, "sort"));
        // Marks the tab as part of the document. Text writes only such tabs, so the ones BuildTabs
        // adds never get into the file.
        tab->stored = true;
      } else if (tblocks_structure_match(token, "entry", "", &structure)) {
        entry = read_entries->Add();
        if (!entry) raise_error(errNEnoughMem, "{entries.Add}");
        help_read_head(*entry, tblocks_token_properties(token));
        state = ENTRY;
      } else if (help_is_entry(token, "welcome")) {
        read_welcome = help_raw_block(token);
      }
    } else {
      if (tblocks_closes(token, &structure)) {
        state = SECTION;
      } else if (token->type == TCT_PROPERTIES) {
        // An entry may spread its keys over several spans; each adds to the same entry.
        help_read_span(*entry, token->properties);
      } else if (help_is_entry(token, "comment")) {
        entry->comment = help_raw_block(token);
      }
    }
  }
  entries = std::move(read_entries);
  tabs = std::move(read_tabs);
  welcome = std::move(read_welcome);
  return true;
}

std::string rHelpFile::Text() const {
  cWriteFlow flow;
  if (!flow.Rewrite()) raise_error(errEInOutError, "{cWriteFlow.Rewrite}");
  help_write_header(flow, program, "Help Centre");
  flow.WriteLine("~\\help@centre\\");
  flow.WriteLine("");
  if (!welcome.empty()) {
    flow.WriteLine(help_raw_entry("welcome", welcome));
    flow.WriteLine("");
  }
  for (int32_t i = 1; tabs && i <= tabs->Count(); ++i) {
    const rHelpTab& tab = *tabs->At(i);
    if (tab.stored)
      flow.WriteLine("~{tab <group=" + zodizero_quoted(tab.name) + ";sort=" + help_sort_to_text(tab.sort) + ">}");
  }
  flow.WriteLine("");
  for (int32_t i = 1; entries && i <= entries->Count(); ++i) {
    const rHelpEntry& e = *entries->At(i);
    // An entry without a positive id is not saved, whatever its kind; the status document leaves
    // it out by the same test.
    if (e.id <= 0) continue;
    std::string line = "~[entry <id=" + int_to_text(0, 0, e.id);
    line += ";date=\"" + date_to_text(e.date) + "\"";
    line += ";type=" + help_kind_to_text(e.kind);
    line += ";size:" + help_size_unit_to_text(e.size_unit) + "=" + zodizero_quoted(e.size);
    line += ";rev=" + int_to_text(0, 0, e.rev);
    line += std::string(";isnew=") + (e.isnew ? "yes" : "no");
    // Fields at their empty value are left out from here on: order 0, empty texts, colour 0, nopen
    // off and an empty comment.
    if (e.order > 0) line += ";order=" + int_to_text(0, 0, e.order);
    flow.WriteLine(line + ">]");
    flow.WriteLine("");
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"title", &e.title}, {"group", &e.group}, {"dlink", &e.dlink}, {"alink", &e.alink},
        {"plink", &e.plink}, {"dpath", &e.dpath}, {"ftype", &e.ftype}, {"stype", &e.stype},
    };
    for (const auto& [key, value] : texts)
      if (!value->empty()) flow.WriteLine(help_quoted_line(key, *value));
    if (e.color != 0) flow.WriteLine("  ~<color=" + color_to_text_rgb(e.color) + ">");
    if (e.nopen) flow.WriteLine("  ~<nopen=\"yes\">");
    if (!e.comment.empty()) {
      flow.WriteLine("");
      flow.WriteLine("  " + help_raw_entry("comment", e.comment));
    }
    flow.WriteLine("");
    flow.WriteLine("~]");
    flow.WriteLine("");
  }
  flow.WriteLine("");
  flow.WriteLine("~\\\\");
  return help_flow_text(flow);
}

bool rHelpFile::Write() const {
  if (file_name.empty() || !entries || !tabs) return false;
  std::string text;
  int32_t code = 0;
  std::string tag;
  // The whole text is made before the file is touched, so an error raised while making it answers
  // false and leaves the existing file alone.
  if (!zef_guarded_code(code, tag, false, [&] {
        text = Text();
        return true;
      }))
    return false;
  return help_save(file_name, text);
}

bool rHelpFile::Reset() {
  // With no entries, BuildTabs leaves just the Welcome and Support tabs. The welcome text is not
  // cleared.
  entries = std::make_unique<cHelpEntries>();
  tabs = std::make_unique<cHelpTabs>();
  return BuildTabs();
}

bool rHelpFile::BuildTabs() {
  if (!entries || !tabs) return false;
  // The refs may point to entries of a list that has since been replaced, so they are dropped
  // before any tab is used.
  for (int32_t i = 1; i <= tabs->Count(); ++i) {
    tabs->At(i)->refs.clear();
    tabs->At(i)->tab_item = nullptr;
  }
  if (!tabs->FindByName(help_tab_welcome())) {
    // Welcome goes in at position 1, ahead of the document's tabs, while New and Support are added
    // later behind them.
    rHelpTab* tab = static_cast<rHelpTab*>(tabs->Insert(1, 1));
    if (!tab) return false;
    tab->name = help_tab_welcome();
  }
  int32_t fresh = 0;
  for (int32_t i = 1; i <= entries->Count(); ++i) {
    rHelpEntry* entry = entries->At(i);
    entry->on_new_tab = false;
    // An entry whose group names no tab appears nowhere, not even on New. With a tab "Guides" and
    // two entries in it, one of them new, Guides gets two refs and New gets one.
    rHelpTab* tab = tabs->FindByName(entry->group);
    if (!tab) continue;
    tab->refs.push_back(entry);
    if (entry->isnew) {
      entry->on_new_tab = true;
      ++fresh;
    }
  }
  if (fresh > 0) {
    rHelpTab* tab = tabs->FindByName(help_tab_new());
    // A New tab that came with the document keeps its own sort; only one made here is set to sort
    // by date.
    if (!tab) {
      tab = tabs->Add();
      if (!tab) return false;
      tab->name = help_tab_new();
      tab->sort = HELP_SORT_DATE;
    }
    for (int32_t i = 1; i <= entries->Count(); ++i)
      if (entries->At(i)->on_new_tab) tab->refs.push_back(entries->At(i));
  }
  if (!tabs->FindByName(help_tab_support())) {
    rHelpTab* tab = tabs->Add();
    if (!tab) return false;
    tab->name = help_tab_support();
  }
  // Sorting waits until the refs are complete. A tab with neither sort keeps the order of the
  // list.
  for (int32_t i = 1; i <= tabs->Count(); ++i) {
    rHelpTab* tab = tabs->At(i);
    if (tab->sort == HELP_SORT_DATE) help_refs_sort_by_date(tab->refs);
    if (tab->sort == HELP_SORT_ORDER) help_refs_sort_by_order(tab->refs);
  }
  return true;
}

void rHelpFile::TakeUpdate(rHelpFile* update) {
  if (!update || !update->entries || !entries) return;
  welcome = update->welcome;
  // The revision of the first local entry of each id, as FindById would find it: one walk
  // instead of one per downloaded entry.
  std::unordered_map<int32_t, int32_t> revisions;
  revisions.reserve(size_t(entries->Count()));
  // emplace ignores an id that is already there, so the first entry's revision stands.
  for (int32_t i = 1; i <= entries->Count(); ++i) revisions.emplace(entries->At(i)->id, entries->At(i)->rev);
  for (int32_t i = 1; i <= update->entries->Count(); ++i) {
    rHelpEntry* entry = update->entries->At(i);
    entry->isnew = false;
    if (entry->kind == HELP_BREAK) continue;
    const auto local = revisions.find(entry->id);
    // Newness is judged against the local list, not taken from the update. With local revision 2,
    // a downloaded 3 is new and a 2 is not; an id unknown here is new. Breaks never are.
    entry->isnew = local == revisions.end() || local->second < entry->rev;
  }
  // The former lists move into update and live as long as it does. The tabs' refs don't fit the
  // new entries until BuildTabs has run, and the view counts stay behind with the old entries.
  if (update->tabs) std::swap(tabs, update->tabs);
  std::swap(entries, update->entries);
}

int32_t rHelpFile::HighestId() const {
  // 0 when the list is empty or has no positive id.
  int32_t highest = 0;
  for (int32_t i = 1; entries && i <= entries->Count(); ++i) highest = std::max(highest, entries->At(i)->id);
  return highest;
}

// ---- the status file ----

std::string help_status_text(const rHelpFile& list) {
  cWriteFlow flow;
  if (!flow.Rewrite()) raise_error(errEInOutError, "{cWriteFlow.Rewrite}");
  help_write_header(flow, list.program, "Help Files Status");
  flow.WriteLine("~\\help@status\\");
  flow.WriteLine("");
  // An entry that was never viewed gets its line too, with the counts it holds.
  for (int32_t i = 1; list.entries && i <= list.entries->Count(); ++i) {
    const rHelpEntry& e = *list.entries->At(i);
    if (e.id <= 0) continue;
    flow.WriteLine("  ~{stat <id=" + int_to_text(0, 0, e.id) + ";views=" + int_to_text(0, 0, e.views) +
                   ";drev=" + int_to_text(0, 0, e.drev) + ">}");
  }
  flow.WriteLine("");
  flow.WriteLine("~\\\\");
  return help_flow_text(flow);
}

bool help_status_write(const rHelpFile& list, std::string_view file_name) {
  if (!list.entries) return false;
  std::string text;
  int32_t code = 0;
  std::string tag;
  if (!zef_guarded_code(code, tag, false, [&] {
        text = help_status_text(list);
        return true;
      }))
    return false;
  return help_save(file_name, text);
}

bool help_status_read_bytes(rHelpFile& list, std::string_view bytes) {
  if (!list.entries) return false;
  // The counts are gathered first and applied only when the section parsed, so a broken document
  // changes no entry.
  std::vector<rEntryStat> stats;
  const bool parsed = tblocks_walk_section(bytes, "help", "status", [&stats](const rTCToken* token) {
    if (help_is_entry(token, "stat")) {
      const cTCProperties* properties = tblocks_token_properties(token);
      stats.push_back({help_integer(properties, "id"), help_integer(properties, "views"), help_integer(properties, "drev")});
    }
    return true;
  });
  if (!parsed) return false;
  // Sorted once so that each entry can be found by a binary search. The sort is stable and
  // lower_bound finds the first match, so of two lines for id 5, with 2 and then 9 views, the 2 is
  // taken.
  std::stable_sort(stats.begin(), stats.end(), [](const rEntryStat& a, const rEntryStat& b) { return a.id < b.id; });
  for (int32_t i = 1; i <= list.entries->Count(); ++i) {
    rHelpEntry* entry = list.entries->At(i);
    if (entry->id <= 0) continue;
    const auto found = std::lower_bound(stats.begin(), stats.end(), entry->id,
                                        [](const rEntryStat& stat, int32_t id) { return stat.id < id; });
    // An entry without a line keeps its present counts, and lines of unknown ids are ignored.
    if (found == stats.end() || found->id != entry->id) continue;
    entry->views = found->views;
    entry->drev = found->drev;
  }
  return true;
}

bool help_status_read(rHelpFile& list, std::string_view file_name) {
  if (!list.entries) return false;
  std::string bytes;
  if (!file_read_whole(file_name, bytes, cnHelpFileMaxBytes)) return false;
  return help_status_read_bytes(list, bytes);
}

// ---- the proxy document ----

bool help_proxy_read(std::string_view bytes, std::string& url, int32_t& lid) {
  // Both results are cleared first, so nothing of an earlier call remains in them.
  url.clear();
  lid = 0;
  return tblocks_walk_section(bytes, "proxy", "help_centre", [&url, &lid](const rTCToken* token) {
    if (token->type == TCT_PROPERTIES) {
      const rTCProperty* property = help_property(token->properties, "url");
      if (property) tblocks_property_text(property, url);
      property = help_property(token->properties, "lid");
      // A lid that is not a number falls back to 0, even when an earlier block gave one.
      if (property && !tblocks_property_integer(property, lid)) lid = 0;
    }
    return true;
  });
}

// ---- local paths and addresses ----

std::string help_item_local_path(std::string_view data_folder, std::string_view dpath, std::string_view dlink) {
  // An empty data folder is refused, since the result would otherwise be a path relative to
  // wherever the program runs.
  if (data_folder.empty()) return {};
  std::string folder = path_add_slash(data_folder) + std::string(cnHelpCentreFolder);
  if (!dpath.empty()) {
    if (dpath.front() == '/' || dpath.front() == '\\') return {};
    const std::string path = backslashes_to_slashes(dpath);
    int32_t levels = 0;
    size_t start = 0;
    // Each part is checked before it joins the path. "guides\en" adds two levels, "a//b" is
    // refused for its empty part, and "a/" passes because the loop ends behind the last slash. A
    // fifth level is refused.
    while (start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string_view part = std::string_view(path).substr(start, end - start);
      // A drive ("C:") is no plain name either.
      if (!help_plain_name(part) || part.find(':') != std::string_view::npos) return {};
      if (++levels > cnHelpFolderLevels) return {};
      folder += std::string(part) + "/";
      start = end + 1;
    }
  }
  // Only the last component of the link is used: with the folder "guides", "docs/start.pdf" lands
  // at "guides/start.pdf". Items with the same folder and file name therefore share one local
  // file.
  const std::string_view name = help_last_component(dlink);
  if (!help_plain_name(name) || name.find(':') != std::string_view::npos) return {};
  return folder + std::string(name);
}

std::string help_preview_local_path(std::string_view data_folder, std::string_view plink) {
  // Previews lie directly in the help centre's folder, without a sub-folder.
  return help_item_local_path(data_folder, "", plink);
}

std::string help_item_address(std::string_view site, std::string_view link) {
  if (link.empty() || site.empty()) return {};
  // A link may only be a path on the site: ":" would allow a scheme or port, "@" a user, "?" a
  // query and "#" a fragment.
  if (link.find_first_of("@?#:") != std::string_view::npos || help_has_control(link)) return {};
  const std::string path = backslashes_to_slashes(link);
  std::string address = path_add_slash(site);
  size_t start = 0;
  // The loop ends only after checking a last segment, unlike the one for local paths, so "docs/"
  // is refused for the empty part behind its slash. "docs\a b.pdf" becomes the site followed by
  // "docs/a%20b.pdf".
  while (true) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    // A leading "/" (an empty first segment), "//" and a trailing "/" leave the path form.
    if (part.empty() || part == ".." || part == ".") return {};
    if (start > 0) address += '/';
    address += help_segment_encode(part);
    if (end == path.size()) break;
    start = end + 1;
  }
  return address;
}

std::string help_web_address(std::string_view link) {
  if (help_has_control(link) || link.find(' ') != std::string_view::npos) return {};
  std::string scheme, host, path;
  const std::string lower = upper_ascii(link.substr(0, std::min<size_t>(link.size(), 8)));
  if (lower.rfind("HTTP://", 0) != 0 && lower.rfind("HTTPS://", 0) != 0) return {};
  url_split(link, scheme, host, path, '/', false);
  // A host must be there and hold no "@". The link is then answered as it was given, not rebuilt
  // from its parts.
  if (host.empty() || host.find('@') != std::string::npos) return {};
  return std::string(link);
}
