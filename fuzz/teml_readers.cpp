// Settings and documents reach the readers of string lists, window placements and embedded
// pictures as arbitrary bytes: every structure is offered to the list and placement readers
// and every entry to the picture reader. None may crash or hang; a block reader must leave
// its cursor on the block's end (or the document's last token), and the picture reader must
// answer a picture of the size it claimed.
// Seeds reach: rFormConfig::Write teml_bitmap_decode
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/scenes/qln_commons_teml.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

// The cursor a block reader left: the start itself when nothing was found; else the block's
// end, or the document's last token when the document ends first.
void check_cursor(const rTCToken* start, const rTCToken* cursor, bool found) {
  if (!cursor) fault();
  if (!found) {
    if (cursor != start) fault();
    return;
  }
  if (cursor->next && cursor->type != TCT_STRUCTURE_END) fault();
  for (const rTCToken* token = start; token; token = token->next)
    if (token == cursor) return;
  fault();
}

void read_structure(const rTCToken* start) {
  const rTCT_STRUCTURE* record = start->structure;
  if (!record) return;
  const std::string name(record->name), label(record->label);

  std::vector<std::string> list{"before"};
  const rTCToken* cursor = start;
  const bool strings = teml_read_strings(cursor, &list, name);
  check_cursor(start, cursor, strings);
  if (!strings && (list.size() != 1 || list[0] != "before")) fault();

  rFormConfig config;
  cursor = start;
  const bool placed = config.Read(cursor, label);
  check_cursor(start, cursor, placed);
  if (!placed) return;
  // A placement read back from what it writes is the same.
  cWriteFlow flow;
  if (!flow.Rewrite()) fault();
  config.Write(flow, "  ", "");
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!flow.Seek(0) || !flow.Read(text.data(), flow.BytesWritten())) fault();
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) fault();
  rFormConfig again{!config.max, 0, 0, 0, 0, 0, 0};
  const rTCToken* first = parser.First();
  while (first && first->type != TCT_STRUCTURE) first = first->next;
  if (!again.Read(first, "")) fault();
  if (again.max != config.max || again.x != config.x || again.y != config.y || again.w != config.w ||
      again.h != config.h || again.cw != config.cw || again.ch != config.ch)
    fault();
}

void read_entry(const rTCToken* entry) {
  const rTCT_METADATA* record = entry->metadata;
  if (!record) return;
  cBitmap* bitmap = new cBitmap(1, 1, bmf_24RGB);
  if (teml_bitmap_read(entry, bitmap, record->label)) {
    if (!bitmap->IsOpened() || int64_t(bitmap->Width()) * bitmap->Height() > cnEmbeddedBitmapMaxPixels) fault();
  }
  bitmap->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  // Through a flow, as settings files are read: raw blocks are lifted out of flows only.
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!flow.Open()) fault();
  cParserZodiZero parser;
  if (!parser.Open(&flow)) return 0;
  for (const rTCToken* token = parser.First(); token; token = token->next) {
    if (token->type == TCT_STRUCTURE) read_structure(token);
    if (token->type == TCT_METADATA) read_entry(token);
  }
  return 0;
}
