/*
 * Parses the bytes in memory and goes through the token chain in two stages: until a section
 * matches, tokens are only tested, and after that each one is checked as the section's end before
 * the visitor gets it.
 */
#include "framework/zodizero/zef_parser_zodizero_walk.h"

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

bool tblocks_walk_section(std::string_view bytes, std::string_view name, std::string_view label,
                          const std::function<bool(const rTCToken*& token)>& visit, eSectionSeen* seen) {
  if (seen) *seen = SECTION_NOT_MET;
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return false;
  rTCMatch section{};
  eSectionSeen how = SECTION_NOT_MET;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    if (how == SECTION_NOT_MET) {
      if (tblocks_section_match(token, name, label, &section)) how = SECTION_MET;
    } else if (tblocks_closes(token, &section)) {
      how = SECTION_ENDED;
      break;
    } else if (!visit(token) || !token) {
      // A visitor that moved the token to null stops here too, before the loop would read its
      // next.
      break;
    }
  }
  if (seen) *seen = how;
  return true;
}
