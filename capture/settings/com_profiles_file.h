// A profiles file: the document that keeps one list of named profiles (a tool's, the
// composer's scene profiles) in a section of its own, in the user data folder or, for the
// factory lists, the program folder.
//
//   (the header of capture_write_header, with the file's content text)
//   ~\profiles@tool_annotation\      the section
//
//     ~[profiles]                 cProfiles::Write, all but the first item ("<Default>");
//       ...                       left out when the list holds nothing else
//     ~]
//
//   ~\\                          its end
//
// The owners decide what "<Default>" and "<Last>" hold before and after a read; this unit
// only moves a list to and from its file.
#pragma once

#include <string>
#include <string_view>

class cProfiles;

struct rProfilesFile {
  std::string_view base_name;  // the file is base_name + ".profiles": "tool-annotation"
  std::string_view section;    // the section's label: "tool_annotation"
  std::string_view content;    // the content line's text
};

enum eProfilesFileRead {
  PROFILES_FILE_MISSING,     // the file could not be opened
  PROFILES_FILE_UNPARSABLE,  // it opened but is no ZodiZero document
  PROFILES_FILE_READ,        // parsed; the section or its block may have been missing
};

// The file's whole text, the save time now.
std::string profiles_file_text(const rProfilesFile& file, const cProfiles& list);

// Writes the file into the folder through a temporary file renamed over the old one: false,
// with the old file and no temporary one left, on any failure.
bool profiles_file_save(std::string_view folder, const rProfilesFile& file, const cProfiles& list);

// Appends the profiles of the file's section in the bytes to the list; the list is untouched
// unless the answer is PROFILES_FILE_READ. A record that cannot be read ends the walk.
eProfilesFileRead profiles_file_read(std::string_view bytes, const rProfilesFile& file, cProfiles& list);

// The same from the file in the folder.
eProfilesFileRead profiles_file_load(std::string_view folder, const rProfilesFile& file, cProfiles& list);
