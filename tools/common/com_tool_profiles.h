// The profile lists of the annotation, text, magnifier, shape and line tools, the shadow
// dialog and the numbering: for each a user list, read from and written to its profiles
// file in the data folder, and for all but the shadow and numbering a factory list (the
// line and shape "presets"), read from the file of the same name in the program folder and
// never written. No window edits the numbering list: it is read at start and written at
// close, so its file keeps what it held.
//
//   load_annotation_profiles();            // at start-up, after the settings file: the
//   load_text_profiles();                  // user lists of all tools, then
//   load_magnifier_profiles();
//   load_annotation_factory_profiles();    // the factory lists
//   load_text_factory_profiles();
//   load_magnifier_factory_profiles();
//   ...
//   save_annotation_profiles();            // at close, after the settings file; and by a
//   save_text_profiles();                  // tool's dialog after each profile added,
//   save_magnifier_profiles();             // overwritten or deleted
//
// A user list always starts "<Default>" (the record's defaults, never written) and
// "<Last>" (the settings last edited that equal no named profile): a file that cannot be
// opened or parsed, or whose section holds no profiles, gives those two alone, and a file
// whose second entry is no "<Last>" of the tool's kind gets a default one inserted there,
// so the selection rule never overwrites a named profile. A factory list is taken as its
// file lists it (others find its profiles by position): "<Default>" and what the file
// holds, "<Default>" and "<Last>" when there is no file. The files are written through a
// temporary file renamed over the old one: a failed write keeps the old file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "capture/settings/com_profiles_file.h"

class cProfiles;

enum eToolProfiles : uint8_t {
  TOOL_PROFILES_ANNOTATION = 0,
  TOOL_PROFILES_TEXT = 1,
  TOOL_PROFILES_MAGNIFIER = 2,
  TOOL_PROFILES_SHAPE = 3,
  TOOL_PROFILES_LINE = 4,
  TOOL_PROFILES_SHADOW = 5,
  TOOL_PROFILES_NUMBERING = 6,
};

struct rToolProfilesKind {
  uint8_t kind;          // eProfileKind of the tool's records
  rProfilesFile file;    // base name, section and content text
};

// The tool's kind and file; the annotation tool's for a value outside eToolProfiles.
const rToolProfilesKind& tool_profiles_kind(uint8_t tool);

// The lists, made when the program starts and freed when it ends.
extern std::unique_ptr<cProfiles> gAnnotationProfiles;
extern std::unique_ptr<cProfiles> gAnnotationFactoryProfiles;
extern std::unique_ptr<cProfiles> gTextProfiles;
extern std::unique_ptr<cProfiles> gTextFactoryProfiles;
extern std::unique_ptr<cProfiles> gMagnifierProfiles;
extern std::unique_ptr<cProfiles> gMagnifierFactoryProfiles;
extern std::unique_ptr<cProfiles> gShapeProfiles;
extern std::unique_ptr<cProfiles> gShapePresets;
extern std::unique_ptr<cProfiles> gLineProfiles;
extern std::unique_ptr<cProfiles> gLinePresets;
extern std::unique_ptr<cProfiles> gShadowProfiles;
extern std::unique_ptr<cProfiles> gNumberingProfiles;

enum eToolProfilesRole : uint8_t {
  TOOL_PROFILES_USER = 0,     // the user's list, edited and written
  TOOL_PROFILES_FACTORY = 1,  // the program folder's, read only
};

// Empties the list and fills it from the bytes of a profiles file of the tool, by the rules
// above for the role: true when the bytes parsed.
bool tool_profiles_read(std::string_view bytes, uint8_t tool, uint8_t role, cProfiles& list);
// The same from the tool's file in the folder: false also when it cannot be opened.
bool tool_profiles_load(std::string_view folder, uint8_t tool, uint8_t role, cProfiles& list);
// Writes the list (all but its first entry) to the tool's file in the folder: false, with
// the old file kept, on any failure.
bool tool_profiles_save(std::string_view folder, uint8_t tool, const cProfiles& list);

// The routines of the lists: the user lists in data_folder(), the factory lists in
// app_folder(). Each answers false, doing nothing, when its list does not exist.
bool load_annotation_profiles();
bool load_annotation_factory_profiles();
bool save_annotation_profiles();
bool load_text_profiles();
bool load_text_factory_profiles();
bool save_text_profiles();
bool load_magnifier_profiles();
bool load_magnifier_factory_profiles();
bool save_magnifier_profiles();
bool load_shape_profiles();
bool load_shape_presets();
bool save_shape_profiles();
bool load_line_profiles();
bool load_line_presets();
bool save_line_profiles();
bool load_shadow_profiles();
bool save_shadow_profiles();
bool load_numbering_profiles();
bool save_numbering_profiles();

// The calling order of the main window: at start-up, after the settings file, the user
// lists (annotation, text, shape, line, shadow, numbering, magnifier), then the factory
// lists (shape, text, annotation, line, magnifier); at close, after the settings file, the
// user lists are written in the order they were read. The results are not checked.
void tool_profiles_start();
void tool_profiles_close();
