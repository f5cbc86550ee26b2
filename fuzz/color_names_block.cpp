// Loads arbitrary bytes as the decompressed block of a colour-name table. The size field
// and both check values are made to match, so the input reaches the offsets and indexes
// of the families; a loaded table is then walked every way it can be searched.
// Seeds reach: cColorNamesList::Search
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_colors.h"
#include "framework/core/zef_zlib.h"

namespace {

// Follows a search to its end, reading every name it reports.
void walk(cColorNamesList& list, rColorFind& cf, bool found) {
  for (int steps = 0; found && steps < 100000; ++steps) {
    volatile size_t length = std::strlen(cf.found_name ? cf.found_name : cf.family_name);
    (void)length;
    found = list.FindNext(&cf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  if (block.size() >= 10) put_le32(block.data() + 6, uint32_t(block.size()));
  if (block.size() >= 18) put_le32(block.data() + 10, crc32_update(0xFFFFFFFFu, block.data() + 18, int64_t(block.size()) - 18));
  void* packed = nullptr;
  int64_t packed_size = 0;
  if (block.empty() || !zlib_compress(block.data(), int64_t(block.size()), packed, packed_size, 1)) return 0;
  std::vector<uint8_t> stored(8);
  put_le32(stored.data(), uint32_t(packed_size));
  put_le32(stored.data() + 4, crc32_update(0xFFFFFFFFu, packed, packed_size));
  stored.insert(stored.end(), static_cast<uint8_t*>(packed), static_cast<uint8_t*>(packed) + packed_size);
  mem_free(packed);

  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(stored.data(), int64_t(stored.size()));
  if (!flow.Open()) return 0;
  cColorNamesList list;
  if (!list.Open(&flow)) return 0;
  rColorFind cf{};
  walk(list, cf, list.FindFamily(&cf, ""));
  walk(list, cf, list.FindFamily(&cf, "enum_families"));
  walk(list, cf, list.FindFirst(&cf, "enum_by_name", ""));
  walk(list, cf, list.FindFirst(&cf, "enum_by_color", ""));
  walk(list, cf, list.FindFirst(&cf, "Gray", ""));
  std::vector<std::string> families;
  for (bool ok = list.FindFamily(&cf, "enum_families"); ok && families.size() < 1000; ok = list.FindNext(&cf)) {
    families.emplace_back(cf.family_name);
  }
  for (const std::string& family : families) {
    walk(list, cf, list.FindFamily(&cf, family));
    walk(list, cf, list.FindFirst(&cf, "red", family));
    walk(list, cf, list.FindFirst(&cf, "enum_by_color", family));
  }
  return 0;
}
