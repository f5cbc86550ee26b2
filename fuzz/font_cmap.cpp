// A font's 'cmap' table comes from a font file: cmap_mapper gets arbitrary bytes as the
// table, and the map it makes is asked for code points in every plane and for every word
// the table holds. The table is exactly the input's bytes, so a read outside it is a
// finding.
// Seeds reach: cCharMapFormat4::UnicodeToGlyph cCharMapFormat12::UnicodeToGlyph
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/zef_base_bytes.h"
#include "framework/render/text/zef_font_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<cCharMap> map = cmap_mapper(std::make_unique<tFontTable>(data, data + size));
  if (!map) return 0;
  const tFontTable& table = map->Table();
  volatile uint32_t sink = 0;
  for (uint32_t plane = 0; plane <= 0x10; ++plane) {
    for (uint32_t low = 0; low < 0x10000; low += 251) sink = sink + map->UnicodeToGlyph(plane << 16 | low);
  }
  for (uint32_t ch : {0u, 0xFFFFu, 0x10000u, 0x10FFFFu, 0x110000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    sink = sink + map->UnicodeToGlyph(ch);
  }
  // The segment and group bounds the table names are where the lookups turn.
  for (size_t i = 0; i + 4 <= table.size(); i += 2) {
    const uint32_t word = get_be16(table.data() + i);
    sink = sink + map->UnicodeToGlyph(word) + map->UnicodeToGlyph(word + 1) + map->UnicodeToGlyph(word - 1);
    sink = sink + map->UnicodeToGlyph(get_be32(table.data() + i));
  }
  return 0;
}
