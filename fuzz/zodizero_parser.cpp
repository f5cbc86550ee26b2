// Every document, settings file and message reaches the ZodiZero parser as arbitrary bytes:
// it must not crash or hang, must answer each input with tokens or a logged failure, and
// must read alike with its look-ahead loops, one TextPoint per step and with tag maps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/zef_base_error.h"
#include "framework/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/zef_encoding.h"
#include "framework/zef_encoding_cjk.h"
#include "framework/zef_encoding_windows.h"
#include "framework/zef_parser_zodizero.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

void add_text(std::string& out, const rTCText* text) {
  if (!text) fault();
  for (int32_t i = 1; i <= text->Length(); ++i) out += std::to_string(text->Get(i)) + ",";
}

void add_properties(std::string& out, const cTCProperties* list) {
  if (!list) return;
  int32_t count = 0;
  for (const rTCProperty* p = list->First(); p; p = p->next, ++count) {
    out += p->variable ? "#" : "";
    out += p->name;
    out += "=" + std::to_string(p->value.kind) + ";";
    if (p->partner && p->partner->partner != p) fault();
  }
  if (count != list->Count()) fault();
}

// What a parse read, in a form two parses can be compared by.
std::string signature(const cParserZodiZero& parser, size_t size) {
  std::string out;
  int64_t count = 0;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    ++count;
    out += "|" + std::to_string(token->type) + ":";
    if (token->pair && token->pair->pair != token) fault();
    switch (token->type) {
      case TCT_TEXT: add_text(out, token->text); break;
      case TCT_SPACES:
      case TCT_NBSPACES: out += std::to_string(token->count); break;
      case TCT_CONTROL:
        out += std::to_string(token->control->kind) + "/" + std::to_string(token->control->count);
        if (token->control->text.size() > size) fault();
        break;
      case TCT_SECTION:
      case TCT_SECTION_END:
        if (token->section) {
          out += std::string(token->section->name) + "@" + std::string(token->section->label);
          add_properties(out, token->section->properties);
          // An end by name takes the first start of its name, even one an earlier end took.
          if (const rTCT_SECTION* partner = token->section->partner)
            if (partner->name != token->section->name || partner->label != token->section->label) fault();
        }
        break;
      case TCT_PROPERTIES:
      case TCT_PROPERTIES_END: add_properties(out, token->properties); break;
      case TCT_METADATA:
      case TCT_METADATA_END:
        out += std::string(token->metadata->name) + "/" + std::to_string(token->metadata->kind);
        break;
      case TCT_STRUCTURE:
      case TCT_STRUCTURE_END:
        if (token->structure) out += std::string(token->structure->name) + "@" + std::string(token->structure->label);
        break;
      case TCT_INSERTABLE:
        out += std::to_string(token->insertable->kind) + std::string(token->insertable->name);
        if (token->insertable->kind == TCI_DATA) add_text(out, token->insertable->text);
        break;
      default: break;
    }
  }
  // Every token takes at least one TextPoint of the input.
  if (count != parser.Tokens()->Count() || count > int64_t(size)) fault();
  if (const cExceptionLog* log = parser.Log()) {
    if (parser.IsOpened() || !log->LastRecord()) fault();
    out += "!" + std::to_string(log->LastRecord()->code) + std::string(log->LastRecord()->Message()) + "@" +
           std::to_string(parser.FailurePosition());
  } else if (!parser.IsOpened()) {
    fault();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), encodings_register_windows(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);

  cEncoding fast_encoding;
  fast_encoding.AttachCharString(text, 0);
  cParserZodiZero fast;
  fast.OpenEncoding(&fast_encoding);
  const std::string read = signature(fast, size);

  cEncoding step_encoding;
  step_encoding.AttachCharString(text, 0);
  cParserZodiZero stepwise;
  stepwise.OpenEncoding(&step_encoding, [](cParserZodiZero*, double) { return true; });
  if (signature(stepwise, size) != read) fault();

  // Through a code page, which reads its session in blocks: they must hold what single
  // reads give, bytes the page leaves undefined included.
  cEncodingWindows1252 single, blocks;
  single.AttachCharString(text, 0);
  blocks.AttachCharString(text, 0);
  std::vector<int32_t> singles{single.DFStart()}, in_blocks{blocks.DFStart()};
  while (singles.back() != errEncoding_NoDataAtThatPosition) {
    if (singles.size() > size + 1) fault();
    singles.push_back(single.DFRead());
  }
  int32_t block[7];
  while (in_blocks.back() != errEncoding_NoDataAtThatPosition) {
    if (in_blocks.size() > size + 1) fault();
    const int32_t stored = blocks.DFReadBlock(block, 7);
    if (stored < 1) fault();
    in_blocks.insert(in_blocks.end(), block, block + stored);
  }
  if (in_blocks != singles) fault();
  cEncodingWindows1252 page;
  page.AttachCharString(text, 0);
  cParserZodiZero through_page;
  through_page.OpenEncoding(&page);
  signature(through_page, size);

  // Through a flow, as files are read, with tag maps.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) fault();
  cParserZodiZero mapped(true);
  mapped.Open(&flow);
  signature(mapped, size);
  for (const rTCToken* token = mapped.First(); token; token = token->next)
    if (const rTCTagMap* map = mapped.Map(token)) {
      int32_t covered = 0;
      for (const rTCTagMapEntry* entry = map->entries->First(); entry; entry = entry->next) {
        if (entry->start != covered + 1 || entry->count <= 0) fault();
        covered += entry->count;
      }
      if (covered != map->text->Length()) fault();
    }
  return 0;
}
