// Settings files, profiles and composition documents reach the attribute records of the
// tools as arbitrary bytes: every record's Read runs at every token, and the shadow's at
// every entry with each of its names. None may crash or hang. A Read that refuses its token
// changes neither the record nor the cursor; one that reads leaves the cursor on a
// structure's close or at the end. What a record read that way writes reads back into a
// fresh record; written with its values rounded so, a record reads back into one that
// equals it and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

template <class F>
std::string written(F&& write) {
  cWriteFlow flow;
  if (!flow.Rewrite()) fault();
  write(flow);
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size())))) fault();
  return text;
}

template <class R>
std::string block_of(const R& record) {
  return written([&](cWriteFlow& flow) { record.Write(flow, "  "); });
}

// A fresh record read from the first structure of the text, which must be its block.
template <class R>
std::unique_ptr<R> read_fresh(const std::string& text) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) fault();
  const rTCToken* start = parser.First();
  while (start && start->type != TCT_STRUCTURE) start = start->next;
  auto record = R::Create();
  const rTCToken* cursor = start;
  if (!record->Read(cursor)) fault();
  if (!cursor || cursor != start->pair) fault();
  return record;
}

template <class R>
void read_record(const rTCToken* start) {
  static const std::string fresh = block_of(*R::Create());
  auto record = R::Create();
  const rTCToken* cursor = start;
  if (!record->Read(cursor)) {
    if (cursor != start) fault();
    // Only a structure start can come near being read; the others are refused at once.
    if (start->type == TCT_STRUCTURE && block_of(*record) != fresh) fault();
    return;
  }
  if (cursor && cursor->type != TCT_STRUCTURE_END) fault();
  // Doubles are written with two decimals, so a value read with more comes back rounded
  // once; from then on a record is written and read back unchanged.
  const auto rounded = read_fresh<R>(block_of(*record));
  const std::string text = block_of(*rounded);
  const auto again = read_fresh<R>(text);
  if (!again->Equals(rounded.get()) || block_of(*again) != text) fault();
}

// A shadow read back from the line it writes.
rShadowAttr shadow_read_back(const rShadowAttr& shadow, std::string_view name, std::string& line) {
  line = written([&](cWriteFlow& flow) { shadow.Write(flow, "", name); });
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(line.data(), int64_t(line.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) fault();
  rShadowAttr again;
  if (!again.Read(parser.First(), name)) fault();
  return again;
}

void read_shadow(const rTCToken* token) {
  for (const char* name : {"", "text", "shape", "arrow"}) {
    rShadowAttr shadow;
    shadow.shd_radix = 17;
    if (!shadow.Read(token, name)) {
      if (shadow.shd_radix != 17) fault();
      continue;
    }
    // Rounded to two decimals once, as the records are.
    std::string line, again_line;
    const rShadowAttr rounded = shadow_read_back(shadow, name, line);
    const rShadowAttr again = shadow_read_back(rounded, name, line);
    shadow_read_back(again, name, again_line);
    if (!again.Equals(&rounded) || again_line != line) fault();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) fault();
  cParserZodiZero parser;
  if (!parser.Open(&flow)) return 0;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    read_record<rTShapeAttr>(token);
    read_record<rTLineAttr>(token);
    read_record<rTMagnAttr>(token);
    read_record<rTNumbering>(token);
    read_shadow(token);
  }
  return 0;
}
