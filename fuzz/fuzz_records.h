// The attribute record the drawing fuzz targets draw: read from the first block of its
// kind in a document made of the input's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace zef_fuzz {

// The record of the first structure of its block in the document; a fresh one when there
// is none or the document does not parse.
template <class R>
std::unique_ptr<R> record_from(const std::string& text) {
  auto record = R::Create();
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return record;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    const rTCToken* cursor = token;
    if (record->Read(cursor)) break;
  }
  return record;
}

}  // namespace zef_fuzz
