/*
 * Moves a list of named profiles to and from one labelled section of a ZodiZero text document.
 * Saving builds the complete text in memory and only then hands it to the file write, so an error
 * while building leaves the old file alone. Loading takes the whole file into memory, finds the
 * section and appends its records to the caller's list, which is not emptied first.
 */
#include "capture/settings/com_profiles_file.h"

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_config.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

constexpr std::string_view cnProfilesSection = "profiles";
constexpr std::string_view cnProfilesExtension = ".profiles";
// A profiles file of the user's holds a few records per profile: anything larger is no such file.
constexpr int64_t cnProfilesFileMaxBytes = int64_t(64) << 20;

std::string profiles_file_path(std::string_view folder, const rProfilesFile& file) {
  return path_add_slash(folder) + std::string(file.base_name) + std::string(cnProfilesExtension);
}

}  // namespace

// Raises an error when the memory flow cannot be opened, so a caller that needs a plain answer
// guards the call as profiles_file_save does.
std::string profiles_file_text(const rProfilesFile& file, const cProfiles& list) {
  cWriteFlow flow;
  if (!flow.Rewrite()) raise_error(errEInOutError, "{cWriteFlow.Rewrite}");
  capture_write_header(flow, file.content);
  zodizero_write_section_start(flow, cnProfilesSection, file.section);
  list.Write(flow, "  ", 1);
  flow.WriteLine("");
  zodizero_write_section_end(flow);
  return capture_flow_text(flow);
}

bool profiles_file_save(std::string_view folder, const rProfilesFile& file, const cProfiles& list) {
  if (folder.empty()) return false;
  std::string text;
  int32_t code = 0;
  std::string tag;
  if (!zef_guarded_code(code, tag, false, [&] {
        text = profiles_file_text(file, list);
        return true;
      }))
    return false;
  return file_write_whole(profiles_file_path(folder, file), text);
}

eProfilesFileRead profiles_file_read(std::string_view bytes, const rProfilesFile& file, cProfiles& list) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return PROFILES_FILE_UNPARSABLE;
  const rTCToken* token = parser.First();
  rTCMatch section;
  while (token && !tblocks_section_match(token, cnProfilesSection, file.section, &section)) token = token->next;
  // A document without the section still answers PROFILES_FILE_READ with the list unchanged; the
  // caller cannot tell it from an empty section.
  if (!token) return PROFILES_FILE_READ;
  // A record that cannot be read ends the walk; what was read before it stays.
  int32_t code = 0;
  std::string tag;
  // The guard's result is not used: a walk cut short by an error and a complete one give the same
  // answer.
  zef_guarded_code(code, tag, false, [&] {
    for (token = token->next; token && !tblocks_closes(token, &section); token = token->next) {
      // A read leaves the cursor on the block's close, or null when the tokens end first.
      if (list.Read(token) && !token) break;
    }
    return true;
  });
  return PROFILES_FILE_READ;
}

eProfilesFileRead profiles_file_load(std::string_view folder, const rProfilesFile& file, cProfiles& list) {
  std::string bytes;
  // An empty folder answers missing before any path is built or file opened.
  if (folder.empty() || !file_read_whole(profiles_file_path(folder, file), bytes, cnProfilesFileMaxBytes))
    return PROFILES_FILE_MISSING;
  return profiles_file_read(bytes, file, list);
}
