// The cap_entries block comes from documents of anywhere: any bytes read as mark-up and
// then as the block must give a list or nothing, without crashing, hanging or leaking. No
// entry may keep a view of another kind than its own, and a list that was read writes a
// block that reads back to the same text.
// Seeds reach: cCapture::Write
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "composer/model/com_capture.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

// The list's block as text; the reading of the text into the list when read is given.
std::string block_text(const cCapture& capture) {
  cWriteFlow flow;
  if (!flow.Rewrite() || !capture.Write(flow, "")) std::abort();
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size()))) std::abort();
  return text;
}

bool read_block(cCapture& capture, const void* data, size_t size) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  cParserZodiZero parser;
  if (!input.Open() || !parser.Open(&input)) return false;
  const rTCToken* token = parser.First();
  while (token && token->type != TCT_STRUCTURE) token = token->next;
  return capture.Read(token);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  cCapture capture;
  if (!read_block(capture, data, size)) {
    if (capture.Count() > 1) std::abort();  // a failed read leaves no entries (or the old list)
    return 0;
  }
  for (const rCapEntry* entry = capture.FirstEntry(); entry; entry = capture.NextEntry(entry))
    if (entry->tool_view && !kind_view_matches(entry->kind, entry->tool_view.get())) std::abort();
  const std::string text = block_text(capture);
  cCapture again;
  if (!read_block(again, text.data(), text.size()) || block_text(again) != text) std::abort();
  return 0;
}
