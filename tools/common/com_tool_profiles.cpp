/*
 * Fills and saves the profile lists of the tools, each described by one row of a table that the
 * tool code selects. Every load goes through fill_list, which puts a "<Default>" entry first,
 * reads the file or the given bytes, and then sees to "<Last>" according to the list's role. User
 * lists come from the data folder and are saved back there; factory lists and presets come from
 * the application folder and have no save routine. tool_profiles_start has to run before
 * tool_profiles_close, which writes whatever the user lists then hold.
 */
#include "tools/common/com_tool_profiles.h"

#include <utility>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_text.h"

namespace {

constexpr std::string_view cnProfileDefault = "<Default>";
// Both written and searched for: with another text here, reserve_last would no longer recognise
// the entry in files saved earlier and would insert a second one.
constexpr std::string_view cnProfileLastName = "<Last>";

// Indexed directly by the tool code, so the rows must stay in the order of the TOOL_PROFILES
// values. The first field is the record kind given to default entries, the braces describe the
// file.
const rToolProfilesKind cnToolProfiles[] = {
    {PROFILE_ANNOT, {"tool-annotation", "tool_annotation", "Quellon Pictavon Annotation Tool Profiles"}},
    {PROFILE_TEXT, {"tool-text", "tool_text", "Quellon Pictavon Text Tool Profiles"}},
    {PROFILE_MAGNIFIER, {"tool-magnifier", "tool_magn", "Quellon Pictavon Magnifier Tool Profiles"}},
    {PROFILE_SHAPE, {"tool-shape", "tool_shape", "Quellon Pictavon Shape Tool Profiles"}},
    {PROFILE_LINE, {"tool-line", "tool_line", "Quellon Pictavon Line Tool Profiles"}},
    {PROFILE_SHADOW, {"tool-shadow", "attr_shadow", "Quellon Pictavon Shadow Attributes Profiles"}},
    {PROFILE_NUMBERING, {"tool-numbering", "attr_numb", "Quellon Pictavon Numbering Profiles"}},
};

// A record of the kind with its type's defaults; none for a kind outside the table.
template <size_t I = 1>
tProfileRecord default_profile_record(uint8_t kind) {
  // Walks the variant's alternatives at compile time until the index equals kind, so the kind
  // codes must match the positions in tProfileRecord. Kind 3, for example, fails at I = 1 and 2
  // and creates the third alternative's record. The constexpr test also ends the recursion before
  // variant_alternative_t gets an index out of range.
  if constexpr (I < std::variant_size_v<tProfileRecord>) {
    using R = typename std::variant_alternative_t<I, tProfileRecord>::element_type;
    if (kind == I) return tProfileRecord(std::in_place_index<I>, R::Create());
    return default_profile_record<I + 1>(kind);
  } else {
    // Reached for kind 0 and for kinds past the last alternative: the value is alternative 0,
    // which the search skips by starting at 1.
    return tProfileRecord();
  }
}

void append_default(cProfiles& list, std::string_view name, uint8_t kind) {
  rToolProfile* item = list.Add();
  if (!item) return;
  item->name = name;
  item->kind = kind;
  item->record = default_profile_record(kind);
}

// Position 2 is where the selection rule keeps the settings that equal no profile: when
// the file put anything else there (a named profile, a "<Last>" of another kind), a
// default "<Last>" goes in before it.
void reserve_last(cProfiles& list, uint8_t kind) {
  // Positions count from 1. A "<Last>" that holds no record does not qualify either and is pushed
  // down like any other entry.
  const rToolProfile* second = list.RecordAt(2);
  if (second && second->kind == kind && second->HoldsRecord() && same_key(second->name, cnProfileLastName)) return;
  std::vector<rToolProfile> rest;
  // The entries are moved out before Delete removes their places. With <Default>, A, B, rest takes
  // A and B, Delete(2, 2) leaves <Default>, and the list ends as <Default>, <Last>, A, B.
  for (rToolProfile* item = list.RecordAt(2); item; item = list.NextRecord(item)) rest.push_back(std::move(*item));
  if (list.Count() > 1) list.Delete(2, list.Count() - 1);
  append_default(list, cnProfileLastName, kind);
  for (rToolProfile& moved : rest)
    if (rToolProfile* item = list.Add()) *item = std::move(moved);
}

// A non-null bytes is read instead of the folder. The result is true only when the read succeeded;
// after a false one the list can still be used, since its default entries are added regardless.
bool fill_list(std::string_view folder, const std::string_view* bytes, uint8_t tool, uint8_t role, cProfiles& list) {
  const rToolProfilesKind& kind = tool_profiles_kind(tool);
  list.Clear();
  append_default(list, cnProfileDefault, kind.kind);
  const eProfilesFileRead read =
      bytes ? profiles_file_read(*bytes, kind.file, list) : profiles_file_load(folder, kind.file, list);
  // A user list gets its "<Last>" whatever the read gave. A factory list gets one only when the
  // file is missing; otherwise it keeps what the read left.
  if (role == TOOL_PROFILES_USER)
    reserve_last(list, kind.kind);
  else if (read == PROFILES_FILE_MISSING)
    append_default(list, cnProfileLastName, kind.kind);
  return read == PROFILES_FILE_READ;
}

// A list pointer that is null counts as a failed load, and nothing is read.
bool load_list(const std::unique_ptr<cProfiles>& list, uint8_t tool, uint8_t role, const std::string& folder) {
  return list && tool_profiles_load(folder, tool, role, *list);
}

bool save_list(const std::unique_ptr<cProfiles>& list, uint8_t tool) {
  return list && tool_profiles_save(data_folder(), tool, *list);
}

}  // namespace

// The lists exist, empty, from static initialisation on; loading refills the same object, so a
// pointer to a list stays good across loads, though pointers to its entries do not.
std::unique_ptr<cProfiles> gAnnotationProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gAnnotationFactoryProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gTextProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gTextFactoryProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gMagnifierProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gMagnifierFactoryProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gShapeProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gShapePresets = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gLineProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gLinePresets = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gShadowProfiles = std::make_unique<cProfiles>();
std::unique_ptr<cProfiles> gNumberingProfiles = std::make_unique<cProfiles>();

const rToolProfilesKind& tool_profiles_kind(uint8_t tool) {
  // A code past the table gets the annotation row, so the reference is always valid.
  return tool < std::size(cnToolProfiles) ? cnToolProfiles[tool] : cnToolProfiles[0];
}

bool tool_profiles_read(std::string_view bytes, uint8_t tool, uint8_t role, cProfiles& list) {
  // The address is passed even for empty bytes, so they are still parsed and never replaced by a
  // file from a folder.
  return fill_list({}, &bytes, tool, role, list);
}

bool tool_profiles_load(std::string_view folder, uint8_t tool, uint8_t role, cProfiles& list) {
  return fill_list(folder, nullptr, tool, role, list);
}

bool tool_profiles_save(std::string_view folder, uint8_t tool, const cProfiles& list) {
  return profiles_file_save(folder, tool_profiles_kind(tool).file, list);
}

// For one tool, the user and factory loaders use the same table row; only the folder, the role and
// the list differ.
bool load_annotation_profiles() { return load_list(gAnnotationProfiles, TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_USER, data_folder()); }
bool load_annotation_factory_profiles() {
  return load_list(gAnnotationFactoryProfiles, TOOL_PROFILES_ANNOTATION, TOOL_PROFILES_FACTORY, app_folder());
}
bool save_annotation_profiles() { return save_list(gAnnotationProfiles, TOOL_PROFILES_ANNOTATION); }
bool load_text_profiles() { return load_list(gTextProfiles, TOOL_PROFILES_TEXT, TOOL_PROFILES_USER, data_folder()); }
bool load_text_factory_profiles() { return load_list(gTextFactoryProfiles, TOOL_PROFILES_TEXT, TOOL_PROFILES_FACTORY, app_folder()); }
bool save_text_profiles() { return save_list(gTextProfiles, TOOL_PROFILES_TEXT); }
bool load_magnifier_profiles() { return load_list(gMagnifierProfiles, TOOL_PROFILES_MAGNIFIER, TOOL_PROFILES_USER, data_folder()); }
bool load_magnifier_factory_profiles() {
  return load_list(gMagnifierFactoryProfiles, TOOL_PROFILES_MAGNIFIER, TOOL_PROFILES_FACTORY, app_folder());
}
bool save_magnifier_profiles() { return save_list(gMagnifierProfiles, TOOL_PROFILES_MAGNIFIER); }
bool load_shape_profiles() { return load_list(gShapeProfiles, TOOL_PROFILES_SHAPE, TOOL_PROFILES_USER, data_folder()); }
bool load_shape_presets() { return load_list(gShapePresets, TOOL_PROFILES_SHAPE, TOOL_PROFILES_FACTORY, app_folder()); }
bool save_shape_profiles() { return save_list(gShapeProfiles, TOOL_PROFILES_SHAPE); }
bool load_line_profiles() { return load_list(gLineProfiles, TOOL_PROFILES_LINE, TOOL_PROFILES_USER, data_folder()); }
bool load_line_presets() { return load_list(gLinePresets, TOOL_PROFILES_LINE, TOOL_PROFILES_FACTORY, app_folder()); }
bool save_line_profiles() { return save_list(gLineProfiles, TOOL_PROFILES_LINE); }
bool load_shadow_profiles() { return load_list(gShadowProfiles, TOOL_PROFILES_SHADOW, TOOL_PROFILES_USER, data_folder()); }
bool save_shadow_profiles() { return save_list(gShadowProfiles, TOOL_PROFILES_SHADOW); }
bool load_numbering_profiles() {
  return load_list(gNumberingProfiles, TOOL_PROFILES_NUMBERING, TOOL_PROFILES_USER, data_folder());
}
bool save_numbering_profiles() { return save_list(gNumberingProfiles, TOOL_PROFILES_NUMBERING); }

// Each call fills its own list, so none depends on another. The results are dropped because a
// failed load still leaves the default entries.
void tool_profiles_start() {
  load_annotation_profiles();
  load_text_profiles();
  load_shape_profiles();
  load_line_profiles();
  load_shadow_profiles();
  load_numbering_profiles();
  load_magnifier_profiles();
  load_shape_presets();
  load_text_factory_profiles();
  load_annotation_factory_profiles();
  load_line_presets();
  load_magnifier_factory_profiles();
}

// Saves the seven user lists only. A failed save does not keep the following ones from being
// tried.
void tool_profiles_close() {
  save_annotation_profiles();
  save_text_profiles();
  save_shape_profiles();
  save_line_profiles();
  save_shadow_profiles();
  save_numbering_profiles();
  save_magnifier_profiles();
}
