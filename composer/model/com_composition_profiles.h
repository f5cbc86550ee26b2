// The composition profiles: named scene settings the user applies to a composition in one
// step, kept for the whole run in composition_profiles and stored in the data folder's
// "composition.profiles" (the profiles file of capture/settings/com_profiles_file.h, section
// "~\profiles@composition\").
//
//   load_composition_profiles();   // at start: "<Default>", then the file's ("<Last>" first)
//   ... the composer adds or deletes a profile ...
//   save_composition_profiles();   // after every change and at exit
//
// "<Default>" heads the list with fresh defaults and is never written. "<Last>" (the
// settings last used when they match no profile) is written like the user's and is made
// with defaults only when the file cannot be opened.
#pragma once

#include <string_view>

class cProfiles;
struct rComposition;
struct rProfilesFile;

// From composition_profiles_start to composition_profiles_end; null outside.
extern cProfiles* composition_profiles;

// The file's name, section and content line.
const rProfilesFile& composition_profiles_file();

// Makes the empty list once.
void composition_profiles_start();
void composition_profiles_end();

// Empties the list and fills it from the data folder's file: true when the file was opened
// and parsed. A missing file gives "<Default>" and a default "<Last>"; a file that does not
// parse "<Default>" alone. False without a list.
bool load_composition_profiles();
// Writes the list into the data folder's file through a temporary file renamed over it:
// false, with the old file and no temporary file left, when it cannot be written; false
// without a list.
bool save_composition_profiles();

// What a profile holds of the settings and is compared on: while "Different Y" is off the
// watermark's Y padding is its X padding, as the scene panel shows and keeps them (a fresh
// record holds 0 there, so without this fresh settings, once shown, matched no profile).
void composition_profile_form(rComposition& c);

// The same on a list and folder of one's own.
bool composition_profiles_load(std::string_view folder, cProfiles& list);
bool composition_profiles_save(std::string_view folder, const cProfiles& list);
