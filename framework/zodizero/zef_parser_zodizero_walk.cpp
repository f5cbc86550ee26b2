#include "framework/zodizero/zef_parser_zodizero_walk.h"

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

bool tblocks_walk_section(std::string_view bytes, std::string_view name, std::string_view label,
                          const std::function<bool(const rTCToken*& token)>& visit) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return false;
  rTCMatch section{};
  bool inside = false;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    if (!inside) {
      inside = tblocks_section_match(token, name, label, &section);
    } else if (tblocks_closes(token, &section) || !visit(token) || !token) {
      break;
    }
  }
  return true;
}
