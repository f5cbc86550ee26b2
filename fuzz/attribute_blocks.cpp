// Settings files, profiles and composition documents reach the attribute records of the
// tools and scenes, the profile and skin lists and the account lists as arbitrary bytes:
// every record's Read runs at every token, the shadow's at every entry with each of its
// names, and so do the lists' (the accounts under a fixed pass phrase). None may crash or
// hang. A Read that refuses its token changes neither the record nor the cursor; one that
// reads leaves the cursor on a structure's close or at the end. What a record read that way
// writes reads back into a fresh record; written with its values rounded so, a record reads
// back into one that equals it and writes the same bytes again. The lists alike: what one
// read writes reads back into a list that writes the same bytes. A password that does not
// decipher reads as some text, never as a failed block.
// Seeds reach: cProfiles::Write rGradient::Write
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/records/com_accounts.h"
#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_profiles.h"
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

// The first structure of the text, parsed with the parser kept.
struct rParsedText {
  std::string text;
  cMemoryFlow input;
  cParserZodiZero parser;
  const rTCToken* start = nullptr;

  explicit rParsedText(std::string written)
      : text(std::move(written)), input(cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()))) {
    if (!input.Open() || !parser.Open(&input)) fault();
    start = parser.First();
    while (start && start->type != TCT_STRUCTURE) start = start->next;
  }
};

// A list's Read at the token (read(list, cursor) answers it), then the list written
// (write(list) answers its text) read back into a fresh list that writes the same bytes.
template <class L, class Read, class Write>
void read_list(const rTCToken* start, Read&& read, Write&& write) {
  L list;
  const rTCToken* cursor = start;
  if (!read(list, cursor)) {
    if (cursor != start || list.Count() != 0) fault();
    return;
  }
  if (cursor && cursor->type != TCT_STRUCTURE_END) fault();
  // Doubles come back rounded once, as the records' do.
  const std::string text = write(list);
  if (list.Count() == 0) {
    if (!text.empty()) fault();
    return;
  }
  const rParsedText once(text);
  L rounded;
  const rTCToken* at = once.start;
  if (!read(rounded, at) || at != once.start->pair) fault();
  const std::string rounded_text = write(rounded);
  const rParsedText twice(rounded_text);
  L again;
  at = twice.start;
  if (!read(again, at) || at != twice.start->pair || write(again) != rounded_text) fault();
}

constexpr std::string_view cnFuzzPhrase = "fuzz phrase";

template <class L>
void read_accounts(const rTCToken* start, std::string_view label) {
  read_list<L>(
      start, [&](L& list, const rTCToken*& cursor) { return list.Read(cursor, label, cnFuzzPhrase); },
      [&](const L& list) { return written([&](cWriteFlow& flow) { list.Write(flow, "  ", label, cnFuzzPhrase); }); });
}

void read_lists(const rTCToken* start) {
  read_list<cProfiles>(
      start, [](cProfiles& list, const rTCToken*& cursor) { return list.Read(cursor); },
      [](const cProfiles& list) { return written([&](cWriteFlow& flow) { list.Write(flow, "  ", 0); }); });
  read_list<cSkinFiles>(
      start, [](cSkinFiles& list, const rTCToken*& cursor) { return list.Read(cursor); },
      [](const cSkinFiles& list) { return written([&](cWriteFlow& flow) { list.Write(flow, "  "); }); });
  read_accounts<cEmLogin>(start, "smtp");
  read_accounts<cUpLogin>(start, "ftp");
  read_accounts<cTwLogin>(start, "twitter");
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
    read_record<rTAnnotAttr>(token);
    read_record<rTTextAttr>(token);
    read_record<rComposition>(token);
    read_shadow(token);
    read_lists(token);
  }
  return 0;
}
