// Inflates arbitrary bytes as the container file does with its document chunk: bounded, and
// a success must answer a block of the reported size. Inflating into a buffer of exactly that
// size gives the same bytes; one byte less fails, and so does a bound one byte below it
// (the 16 MiB bound alone is beyond what short inputs reach).
// Seeds reach: zlib_decompress_into
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  void* out = nullptr;
  int64_t out_size = 0;
  if (zlib_decompress(data, int64_t(size), out, out_size, int64_t(16) << 20)) {
    if (out_size <= 0 || out_size > (int64_t(16) << 20)) __builtin_trap();
    volatile uint8_t last = static_cast<uint8_t*>(out)[out_size - 1];
    (void)last;
    std::vector<uint8_t> into(size_t(out_size) + 1);
    int64_t written = 0;
    if (!zlib_decompress_into(data, int64_t(size), into.data(), out_size, written) || written != out_size ||
        std::memcmp(into.data(), out, size_t(out_size)) != 0)
      __builtin_trap();
    if (zlib_decompress_into(data, int64_t(size), into.data(), out_size - 1, written)) __builtin_trap();
    void* short_out = nullptr;
    int64_t short_size = 0;
    if (zlib_decompress(data, int64_t(size), short_out, short_size, out_size - 1) || short_out) __builtin_trap();
    mem_free(out);
  }
  return 0;
}
