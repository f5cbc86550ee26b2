#include "tools/browser/com_thumb_header.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "controls/jobs/qln_commons_names.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file_flow.h"

namespace {

using tThumbBitmap = std::unique_ptr<cBitmap, rBitmapRelease>;

// The bytes of one header being read, with the position of the next one.
struct rHeaderCursor {
  const char* text;
  int64_t size;
  int64_t at = 0;

  bool AtEnd() const { return at >= size; }
  char Peek() const { return text[at]; }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++at;
  }
  bool Take(char c) {
    SkipBlanks();
    if (AtEnd() || Peek() != c) return false;
    ++at;
    return true;
  }
};

// A decimal value with an optional sign; false on no digits or more than 18 of them (no
// size of a thumbnail comes near, and the value then cannot overflow).
bool header_number(std::string_view text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > 18) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One "key=value" of the header into the block; unknown keys change nothing. False for a
// value that is no number (geo aside) and a crc outside 32 bits.
bool header_key(std::string_view key, std::string_view value, rTemlBitmapBlock& block) {
  if (key == "geo") {
    block.geo = pixel_order_from_name(value);
    return true;
  }
  int64_t* field = key == "dx"     ? &block.dx
                   : key == "dy"   ? &block.dy
                   : key == "blsz" ? &block.blsz
                   : key == "bfsz" ? &block.bfsz
                   : key == "dtsz" ? &block.dtsz
                                   : nullptr;
  if (key != "crc" && !field) return true;
  int64_t number = 0;
  if (!header_number(value, number)) return false;
  if (field) {
    *field = number;
    return true;
  }
  // Writers of either sign of the same 32 bits are read alike.
  if (number < std::numeric_limits<int32_t>::min() || number > int64_t(std::numeric_limits<uint32_t>::max()))
    return false;
  block.crc = uint32_t(number);
  return true;
}

// The claims of a header checked against the bytes after it; a block larger than any
// thumbnail's encoding could be is refused before it is read.
bool thumb_block_fits(const rTemlBitmapBlock& block, int64_t available) {
  constexpr int64_t cnMaxText = int64_t(1) << 28;
  return block.blsz <= cnMaxText && teml_bitmap_block_fits(block, available, cnThumbMaxPixels);
}

}  // namespace

bool thumb_header_parse(const void* data, int64_t size, rThumbHeader& header) {
  header = rThumbHeader{};
  if (!data || size <= int64_t(cnThumbHeaderStart.size())) return false;
  rHeaderCursor c{static_cast<const char*>(data), std::min<int64_t>(size, cnThumbHeaderMax)};
  if (std::string_view(c.text, cnThumbHeaderStart.size()) != cnThumbHeaderStart) return false;
  c.at = int64_t(cnThumbHeaderStart.size());
  if (!c.Take('<')) return false;
  // The properties up to ">": "key=value" pairs separated by ";".
  const int64_t start = c.at;
  while (!c.AtEnd() && c.Peek() != '>') ++c.at;
  if (c.AtEnd()) return false;
  std::string_view list(c.text + start, size_t(c.at - start));
  ++c.at;
  if (!c.Take('}')) return false;
  while (!list.empty()) {
    const size_t end = std::min(list.find(';'), list.size());
    const std::string_view pair = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    if (trimmed(pair).empty()) continue;
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;
    if (!header_key(trimmed(pair.substr(0, equals)), trimmed(pair.substr(equals + 1)), header.block)) return false;
  }
  header.data_offset = int32_t(c.at);
  return true;
}

cBitmap* thumb_header_read(const void* data, int64_t size) {
  rThumbHeader header;
  if (!thumb_header_parse(data, size, header)) return nullptr;
  if (!thumb_block_fits(header.block, size - header.data_offset)) return nullptr;
  tThumbBitmap bitmap(new cBitmap(1, 1, bmf_32BGRA));
  if (!teml_bitmap_decode(header.block, static_cast<const char*>(data) + header.data_offset, bitmap.get()))
    return nullptr;
  return bitmap.release();
}

cBitmap* thumb_load_file(std::string_view file_name, std::string_view signature) {
  cFileFlow flow(file_name, cnFileModeRead);
  if (!flow.Open()) return nullptr;
  return thumb_load_flow(flow, signature);
}

cBitmap* thumb_load_flow(cFlow& flow, std::string_view signature) {
  if (!signature.empty()) {
    cXFile container;
    if (container.OpenRead(&flow, signature)) {
      bool alternate = false;
      if (cBitmap* thumbnail = container.ReadThumbnail(true, alternate)) return thumbnail;
    }
  }
  // Not a container of the view, or one without a readable thumbnail: the raw header.
  const int64_t size = flow.Size();
  char head[cnThumbHeaderMax];
  const int32_t head_size = int32_t(std::min<int64_t>(size, cnThumbHeaderMax));
  if (head_size <= 0 || !flow.Seek(0) || !flow.Read(head, head_size)) return nullptr;
  rThumbHeader header;
  if (!thumb_header_parse(head, head_size, header)) return nullptr;
  if (!thumb_block_fits(header.block, size - header.data_offset)) return nullptr;
  void* text = nullptr;
  if (!mem_alloc(text, header.block.blsz)) return nullptr;
  tThumbBitmap bitmap(new cBitmap(1, 1, bmf_32BGRA));
  const bool read = flow.Seek(header.data_offset) && flow.Read(text, int32_t(header.block.blsz)) &&
                    teml_bitmap_decode(header.block, text, bitmap.get());
  mem_free(text);
  return read ? bitmap.release() : nullptr;
}
