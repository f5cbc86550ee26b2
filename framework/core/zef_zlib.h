// Compression of one whole memory block with zlib, in the zlib format (header and Adler-32
// trailer, window bits 15).
#pragma once

#include <cstdint>
#include <limits>

// No bound on the size of a decompressed block.
inline constexpr int64_t zlib_unlimited = std::numeric_limits<int64_t>::max();

// On success out_buffer is a new block of exactly out_size bytes, taken with mem_alloc and
// freed by the caller with mem_free; out_buffer must be null on entry. Failures answer false,
// record nothing and leave both out variables as they were: the caller raises its own error.
// Empty input answers false.
bool zlib_compress(const void* data, int64_t size, void*& out_buffer, int64_t& out_size, int level);
// max_size bounds the decompressed size: a block that would inflate beyond it answers false
// without taking more memory, so blocks from outside input cannot exhaust memory.
bool zlib_decompress(const void* data, int64_t size, void*& out_buffer, int64_t& out_size,
                     int64_t max_size = zlib_unlimited);
// Inflates a whole zlib block into the caller's buffer of capacity bytes, for data whose size
// is known before (a picture's rows): no buffer of its own, no copy. out_size is the count
// written; false (out_size as far as it got) when the block is damaged, does not end within
// the buffer, or would inflate beyond capacity.
bool zlib_decompress_into(const void* data, int64_t size, void* out, int64_t capacity, int64_t& out_size);
