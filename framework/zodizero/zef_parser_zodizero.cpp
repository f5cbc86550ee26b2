/*
 * Supplies the memory and text access under a ZodiZero token list, the opening of a flow for
 * parsing, and the helpers that write document lines. Open attaches an encoding to the flow and
 * passes it to OpenEncoding; the records of a list come out of its pool, which serves requests
 * from its newest block and gives everything back at once, so pointers and views into a list end
 * with Clear. On the writing side, zodizero_quoted does the escaping that the headers, literals
 * and non-word names rely on.
 */
#include "framework/zodizero/zef_parser_zodizero.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/text/zef_encoding_windows.h"

// ---- errors ----

std::unique_ptr<cExceptionString> zodizero_error_string(int32_t code) {
  static constexpr rErrorText cnCodes[] = {
      {errZodiZeroParser, "errZodiZeroParser", "ZodiZero parser failure."},
      {errZodiZeroSyntaxError, "errZodiZeroSyntaxError", "Unexpected syntax input."},
      {errZodiZeroUnfinishedTag, "errZodiZeroUnfinishedTag", "Encountered an unfinished ZodiZero Tag."},
  };
  return unit_error_string(code, zodizero_error_string, cnCodes);
}

// ---- pool ----

struct cZodiZeroPool::rBlock {
  rBlock* next;
  size_t size;
  // Marks where the payload begins; NewBlock asks for this offset plus the wanted bytes, and size
  // counts from here, without the header.
  alignas(std::max_align_t) unsigned char data[1];
};

namespace {

// Blocks grow with the list, so a small document takes little and a large one few blocks.
// Blocks of huge pages are asked a little short of whole pages, so that with the headers
// they fill them instead of taking another one for a few bytes.
constexpr size_t cnFirstBlock = 4096;
constexpr size_t cnLargestBlock = size_t(8) << 20;
constexpr size_t cnHeaderRoom = 256;

}  // namespace

// Large blocks are kept between parses and come in huge pages (mem_alloc_large): a large
// document then costs a few page faults instead of one per 4 KiB.
cZodiZeroPool::rBlock* cZodiZeroPool::NewBlock(size_t size) {
  rBlock* block = nullptr;
  if (!mem_alloc_large(block, int64_t(offsetof(rBlock, data) + size))) throw std::bad_alloc();
  // The rest of the block's last page is the pool's too.
  block->size = size_t(mem_large_size(block)) - offsetof(rBlock, data);
  return block;
}

void cZodiZeroPool::FreeBlock(rBlock* block) { mem_free_large(block); }

void* cZodiZeroPool::AllocateInNewBlock(size_t size, size_t alignment) {
  size_t wanted = mBlocks ? std::min(mBlocks->size * 2, cnLargestBlock) : cnFirstBlock;
  // Rounds to the nearest whole number of huge pages, then takes off the header room: 1.4 pages
  // become one page less 256 bytes, 1.5 become two less 256.
  if (wanted >= cnHugePage) wanted = (wanted + cnHugePage / 2) / cnHugePage * cnHugePage - cnHeaderRoom;
  // A request larger than the planned block wins. Adding the alignment covers the worst skip, so
  // the Allocate below fits and does not come back here: 10000 bytes aligned to 8 as the first
  // request ask for 10008, not 4096.
  wanted = std::max(wanted, size + alignment);
  // NewBlock may throw, so it runs before any member changes and a failure leaves the pool as it
  // was. Afterwards the bytes left in the previous block are given up.
  rBlock* block = NewBlock(wanted);
  block->next = mBlocks;
  mBlocks = block;
  mFree = block->data;
  mLeft = block->size;
  return Allocate(size, alignment);
}

std::string_view cZodiZeroPool::Copy(std::string_view text) {
  if (text.empty()) return {};
  // Copies exactly the text's bytes, with no terminating NUL, so the view must not be used as a C
  // string.
  auto* copy = static_cast<char*>(Allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void cZodiZeroPool::Release() {
  // Destructors run first because the objects and their records lie inside the blocks freed below.
  for (rDestroy* record = mDestroy; record; record = record->next) record->destroy(record->object);
  mDestroy = nullptr;
  while (mBlocks) {
    rBlock* next = mBlocks->next;
    FreeBlock(mBlocks);
    mBlocks = next;
  }
  // With no free pointer the next Allocate starts a new block, so the pool can be used again, and
  // a second Release finds nothing to do.
  mFree = nullptr;
  mLeft = 0;
}

// ---- token list ----

void cZodiZeroTokens::Clear() {
  // The list and the maps point into the pool, so they are emptied before its memory goes.
  mList = {};
  mMaps.clear();
  mPool.Release();
}

rTCTagMap* cZodiZeroTokens::Map(const rTCToken* token) const {
  const auto found = mMaps.find(token);
  return found == mMaps.end() ? nullptr : found->second;
}

void cZodiZeroTokens::SetMap(const rTCToken* token, rTCTagMap* map) { mMaps[token] = map; }

// ---- texts ----

tTextPoint rTCText::Get(int32_t index) const {
  if (index < 1 || index > count) return errEncoding_NoDataAtThatPosition;
  const unsigned char* at = Units() + size_t(index - 1) * unit_width;
  tTextPoint value = 0;
  // Goes from the highest byte down, as units are little-endian: the two bytes 34 12 (hex) give
  // 12, then 1234.
  for (int32_t b = unit_width - 1; b >= 0; --b) value = value << 8 | at[b];
  return value;
}

bool rTCText::CharString(std::string& text) const {
  text.clear();
  if (unit_width != EU_BYTE) {
    // Wider units are chosen only for a TextPoint above 255.
    return count == 0;
  }
  text.assign(reinterpret_cast<const char*>(Units()), size_t(count));
  return true;
}

int32_t rTCText::AttachTo(cEncoding& encoding) const {
  return encoding.AttachBuffer(Units(), unit_width, count * unit_width, 0);
}

// ---- parser ----

cParserZodiZero::cParserZodiZero(bool map_flag)
    : mTokens(std::make_unique<cZodiZeroTokens>()), mMapFlag(map_flag) {}

cParserZodiZero::~cParserZodiZero() = default;

bool cParserZodiZero::Open(cFlow* flow, const tProgress& progress) {
  if (mOpened) return true;
  // Owned by this call, so it lives until OpenEncoding has returned.
  std::unique_ptr<cEncoding> encoding;
  bool empty = false;
  const bool attached = zef_guarded(this, false, [&] {
    if (!flow) raise_unit_error(errZodiZeroParser, zodizero_error_string, "{flow=NIL}");
    if (!flow->IsOpened()) raise_unit_error(errZodiZeroParser, zodizero_error_string, "{not flow.IsOpened}");
    int32_t code = 0;
    encoding = encoding_attach_flow(flow, EU_BYTE, "", code);
    // An empty file is an empty document, not a failure.
    empty = !encoding && code == errEncoding_NoDataAtThatPosition;
    if (!encoding && !empty)
      raise_unit_error(errZodiZeroParser, zodizero_error_string, "{not encoding_attach(flow,1)}");
    return true;
  });
  if (!attached) return false;
  if (empty) {
    // No token is appended, yet the parser counts as opened, and a later Open returns true without
    // looking at its flow.
    mOpened = true;
    return true;
  }
  return OpenEncoding(encoding.get(), progress);
}

bool zodizero_names_same(std::string_view a, std::string_view b) { return same_key(a, b); }

// ---- writing ----

void zodizero_write_header(cWriteFlow& flow, std::string_view content, const rDate& date, const rTime& time) {
  flow.WriteLine("~}");
  flow.WriteLine("~{#ZodiZero = 1.00 }");
  flow.WriteLine("~{#Content  = " + zodizero_quoted(content) + " }");
  flow.WriteLine("~{#LastSave = " + zodizero_quoted(date_to_text(date) + ";" + time_to_text(time)) + " }");
  flow.WriteLine("");
}

namespace {

constexpr std::string_view cnPublisherAuthor = "The Quellon-Pictavon authors. All rights reserved.";
constexpr std::string_view cnPublisherHome = "https://www.example.com/quellon-pictavon/";
constexpr std::string_view cnPublisherSupport = "https://www.example.com/quellon-pictavon/support/";

}  // namespace

// The lines shared with zodizero_write_header are written out again here, so a change to the
// common ones has to be made in both.
void zodizero_write_publisher_header(cWriteFlow& flow, std::string_view content, const rDate& date,
                                     const rTime& time) {
  flow.WriteLine("~}");
  flow.WriteLine("~{#ZodiZero = 1.00 }");
  flow.WriteLine("~{#Content  = " + zodizero_quoted(content) + " }");
  flow.WriteLine("~{#Author   = " + zodizero_quoted(cnPublisherAuthor) + " }");
  flow.WriteLine("~{#HTTP     = [" + zodizero_quoted(cnPublisherHome) + "," + zodizero_quoted(cnPublisherSupport) +
                 "] }");
  flow.WriteLine("~{#LastSave = " + zodizero_quoted(date_to_text(date) + ";" + time_to_text(time)) + " }");
  flow.WriteLine("");
}

void zodizero_write_section_start(cWriteFlow& flow, std::string_view name, std::string_view label) {
  // The name and label go in as given, without quoting.
  std::string line = "~\\";
  line += name;
  if (!label.empty()) {
    line += '@';
    line += label;
  }
  line += '\\';
  flow.WriteLine(line);
  flow.WriteLine("");
}

void zodizero_write_section_end(cWriteFlow& flow) { flow.WriteLine("~\\\\"); }

void zodizero_write_setting(cWriteFlow& flow, std::string_view key, std::string_view value) {
  std::string line = "  ~<";
  line += key;
  line += " = ";
  line += value;
  line += " >";
  flow.WriteLine(line);
}

std::string zodizero_literal(std::string_view text) {
  // Quotes are doubled inside the sequence: say "hi" becomes ~("say ""hi""").
  return text.empty() ? std::string() : "~(" + zodizero_quoted(text) + ")";
}

std::string zodizero_literal_of(std::u32string_view characters) {
  const cCodePageMap& page = codepage_map<cnCodePage1252>();
  std::string markup;
  // Collects neighbouring characters that fit the code page until one does not: A, U+6F22, B come
  // out as ~("A")~($6F22)~("B").
  std::string run;
  for (char32_t c : characters) {
    // Surrogates and values past U+10FFFF are replaced before the lookup, so the code written is a
    // valid one.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    const int32_t code = page.ToCode(tTextPoint(c));
    if (code >= 0 && code <= 0xFF) {
      run += char(code);
      continue;
    }
    // An empty run adds nothing, so references in a row stand directly side by side.
    markup += zodizero_literal(run);
    run.clear();
    // The longest reference, ~($10FFFF), takes 11 bytes with its NUL.
    char reference[16];
    std::snprintf(reference, sizeof reference, "~($%X)", unsigned(c));
    markup += reference;
  }
  return markup + zodizero_literal(run);
}

std::string zodizero_quoted(std::string_view text) {
  // A quoted part holds no control character: each is written as a code between parts.
  static constexpr char cnHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    // Compared as unsigned, since where char is signed a byte from 128 up would be negative and
    // pass for a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32) {
      // Closes the current part, adds the code as two hex digits and opens the next part. A lone
      // tab therefore gives ""+$09+"", with an empty part on each side.
      out += "\"+$";
      out += cnHex[u >> 4];
      out += cnHex[u & 15];
      out += "+\"";
    } else {
      if (c == '"') out += '"';
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string zodizero_word_or_quoted(std::string_view text) {
  // Tests ASCII ranges directly, so accented letters do not count and the locale has no influence.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The emptiness test comes first because front() needs a character; an empty text ends up as a
  // pair of quotes. Left_2 stays bare, while 2nd and top-left are quoted.
  bool word = !text.empty() && letter(text.front());
  for (size_t i = 1; word && i < text.size(); ++i) word = letter(text[i]) || (text[i] >= '0' && text[i] <= '9');
  return word ? std::string(text) : zodizero_quoted(text);
}
