// Every document, settings file and message reaches the ZodiZero parser as arbitrary bytes:
// it must not crash or hang, must answer each input with tokens or a logged failure, and
// must read alike with its look-ahead loops (over bytes for single-byte pages) and one
// TextPoint per step; the query helpers must answer every property it makes without
// raising.
// Seeds reach: cZodiZeroParse::Metadata cZodiZeroParse::DataSequence
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_windows.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

void add_text(std::string& out, const rTCText* text) {
  if (!text) fault();
  for (int32_t i = 1; i <= text->Length(); ++i) out += std::to_string(text->Get(i)) + ",";
}

void add_value(std::string& out, const rTCValue& value);

// Every reader's helpers answer each property without raising: the parser never makes a
// value they cannot read.
void query(std::string& out, const rTCProperty* p) {
  std::string text;
  int32_t integer = 0;
  double real = 0;
  bool flag = false;
  uint32_t color = 0;
  try {
    out += tblocks_property_text(p, text) ? "t" + std::to_string(text.size()) : "";
    out += tblocks_property_integer(p, integer) ? "i" + std::to_string(integer) : "";
    out += tblocks_property_float(p, real) ? "f" : "";
    out += tblocks_property_flag(p, flag) ? (flag ? "+" : "-") : "";
    out += tblocks_property_boolean(p, flag) ? (flag ? "y" : "n") : "";
    out += tblocks_property_reference(p, text) ? "r" : "";
    out += tblocks_property_color(p, color) ? "c" + std::to_string(color) : "";
  } catch (...) {
    fault();
  }
}

void add_properties(std::string& out, const cTCProperties* list) {
  if (!list) return;
  int32_t count = 0;
  for (const rTCProperty* p = list->First(); p; p = p->next, ++count) {
    out += p->variable ? "#" : "";
    out += p->name;
    out += "=";
    add_value(out, p->value);
    query(out, p);
    out += ";";
    if (p->partner && p->partner->partner != p) fault();
  }
  if (count != list->Count()) fault();
}

void add_deref_path(std::string& out, const cTCDeref* path) {
  if (!path) fault();
  int32_t steps = 0;
  for (const rTCDerefStep* step = path->First(); step; step = step->next, ++steps) {
    out += "." + std::string(step->name);
    if (!step->indexes) continue;
    int32_t indexes = 0;
    for (const rTCIndexItem* index = step->indexes->First(); index; index = index->next, ++indexes) {
      if (index->kind == 0) {
        out += "[" + std::to_string(index->index) + "]";
      } else {
        out += "[";
        add_deref_path(out, index->path);
        out += "]";
      }
    }
    if (indexes != step->indexes->Count()) fault();
  }
  if (steps != path->Count()) fault();
}

void add_entries(std::string& out, const cTCEntries* list) {
  if (!list) fault();
  int32_t count = 0;
  for (const rTCEntry* entry = list->First(); entry; entry = entry->next, ++count) {
    add_value(out, entry->value);
    out += ",";
  }
  if (count != list->Count()) fault();
}

void add_value(std::string& out, const rTCValue& value) {
  out += std::to_string(value.kind) + ":";
  switch (value.kind) {
    case TCV_INTEGER: out += std::to_string(value.integer) + (value.flag ? "h" : ""); break;
    case TCV_REAL: out += std::to_string(value.real); break;
    case TCV_BOOLEAN: out += std::to_string(value.boolean); break;
    case TCV_DATA: add_text(out, value.data); break;
    case TCV_WORD:
    case TCV_LABEL:
    case TCV_WORD_LABEL:
    case TCV_REFERENCE: out += value.text; break;
    case TCV_DEREF: add_deref_path(out, value.deref); break;
    case TCV_LIST:
      out += "[";
      add_entries(out, value.list);
      out += "]";
      break;
    case TCV_RECORD:
      if (!value.record) fault();
      out += "(";
      add_properties(out, value.record);
      out += ")";
      break;
    case TCV_CAST:
      if (!value.cast) fault();
      out += "&" + std::string(value.cast->name) + "(";
      add_value(out, value.cast->value);
      out += ")";
      break;
    default: break;
  }
}

// The bytes of a raw block; its flow stands at the start.
void add_raw(std::string& out, cWriteFlow* flow, size_t size) {
  if (!flow) return;  // a block the input ended in
  const int64_t bytes = flow->Size();
  if (bytes < 0 || size_t(bytes) > size || flow->Curr() != 0) fault();
  std::string raw(size_t(bytes), '\0');
  if (bytes > 0 && (!flow->Read(raw.data(), int32_t(bytes)) || !flow->Seek(0))) fault();
  out += "raw" + std::to_string(bytes) + ":" + raw;
}

// What a parse read, in a form two parses can be compared by.
std::string parse_signature(const cParserZodiZero& parser, size_t size) {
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
      case TCT_METADATA_END: {
        const rTCT_METADATA* record = token->metadata;
        out += std::string(record->name) + "/" + std::to_string(record->kind);
        if (record->kind == TCM_PROPERTIES || record->kind == TCM_ENUM) add_properties(out, record->properties);
        if (record->kind == TCM_LIST) add_entries(out, record->entries);
        if (record->kind == TCM_VALUE) add_value(out, *record->value);
        break;
      }
      case TCT_STRUCTURE:
      case TCT_STRUCTURE_END:
        if (token->structure) out += std::string(token->structure->name) + "@" + std::string(token->structure->label);
        break;
      case TCT_INSERTABLE: {
        const rTCT_INSERTABLE* record = token->insertable;
        out += std::to_string(record->kind) + std::string(record->name);
        if (record->kind == TCI_DATA) add_text(out, record->text);
        if (record->kind == TCI_NAMED) add_properties(out, record->properties);
        if (record->kind == TCI_DEREF) add_deref_path(out, record->deref);
        if (record->kind == TCI_CAST) add_value(out, record->cast->value);
        break;
      }
      case TCT_EMBEDDED: add_raw(out, token->embedded, size); break;
      case TCT_DELIMITER: add_text(out, token->delimiter); break;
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

  // Through flows, from which raw data is lifted: with the look-ahead loops, and one
  // TextPoint per step (a progress function turns them off).
  auto through_flow = [&](const cParserZodiZero::tProgress& progress) {
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
    cEncoding encoding;
    if (size > 0 && (!flow.Open() || encoding.AttachFlow(&flow, EU_BYTE, 0) != int32_t(size))) fault();
    cParserZodiZero parser;
    parser.OpenEncoding(&encoding, progress);
    return parse_signature(parser, size);
  };
  const std::string read = through_flow({});
  if (through_flow([](cParserZodiZero*, double) { return true; }) != read) fault();

  // Over the text in memory, as the rich text parses.
  cEncoding string_encoding;
  string_encoding.AttachCharString(text, 0);
  cParserZodiZero in_memory;
  in_memory.OpenEncoding(&string_encoding);
  parse_signature(in_memory, size);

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
  // A page is read as bytes by the look-ahead loops, translated where they keep them: it
  // must read alike one TextPoint per step.
  auto through_page = [&](const cParserZodiZero::tProgress& progress) {
    cEncodingWindows1252 page;
    page.AttachCharString(text, 0);
    cParserZodiZero parser;
    parser.OpenEncoding(&page, progress);
    return parse_signature(parser, size);
  };
  if (through_page({}) != through_page([](cParserZodiZero*, double) { return true; })) fault();

  // Through a flow, as files are read, with tag maps, and without them as bytes of the
  // default page.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) fault();
  cParserZodiZero mapped(true);
  mapped.Open(&flow);
  const std::string with_maps = parse_signature(mapped, size);
  cMemoryFlow again = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!again.Open()) fault();
  cParserZodiZero plain;
  plain.Open(&again);
  if (parse_signature(plain, size) != with_maps) fault();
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
