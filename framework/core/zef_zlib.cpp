#include "framework/core/zef_zlib.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_memory.h"

namespace {

// One zlib call takes at most this many bytes of input or output.
constexpr int64_t kMaxChunk = std::numeric_limits<uInt>::max();

// Ends the stream on every path once it was initialised.
class ZStream {
public:
  explicit ZStream(bool compress) : mCompress(compress) {}
  ~ZStream() {
    if (!mOpen) return;
    if (mCompress) {
      deflateEnd(&mStream);
    } else {
      inflateEnd(&mStream);
    }
  }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;

  void Open(int level) {
    int result;
    if (mCompress) {
      result = deflateInit2(&mStream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    } else {
      result = inflateInit(&mStream);
    }
    if (result < 0) raise_error(errZLibCall, mCompress ? "{deflateInit:" : "{inflateInit:", Message(result), "}");
    mOpen = true;
  }

  // One step; true when the stream has ended.
  bool Step(bool last_input) {
    int result;
    if (mCompress) {
      result = deflate(&mStream, last_input ? Z_FINISH : Z_NO_FLUSH);
    } else {
      result = inflate(&mStream, Z_NO_FLUSH);
    }
    if (result == Z_STREAM_END) return true;
    // Anything but progress fails, Z_NEED_DICT included: no dictionary will ever be given.
    if (result != Z_OK) raise_error(errZLibCall, mCompress ? "{deflate:" : "{inflate:", Message(result), "}");
    return false;
  }

  z_stream& Raw() { return mStream; }
  // When zlib has taken all it was given, the next chunk of the input (at most kMaxChunk).
  void Feed(const uint8_t*& input, int64_t& input_left) {
    if (mStream.avail_in != 0 || input_left <= 0) return;
    const int64_t chunk = std::min(input_left, kMaxChunk);
    mStream.next_in = const_cast<Bytef*>(input);
    mStream.avail_in = static_cast<uInt>(chunk);
    input += chunk;
    input_left -= chunk;
  }

private:
  std::string Message(int result) const { return mStream.msg ? mStream.msg : zError(result); }

  z_stream mStream{};
  bool mCompress;
  bool mOpen = false;
};

// Releases the work buffer on every path.
struct WorkBuffer {
  uint8_t* data = nullptr;
  int64_t capacity = 0;
  ~WorkBuffer() { mem_free(data); }
};

int64_t grown_capacity(int64_t input_size, int64_t produced) {
  const int64_t headroom = std::numeric_limits<int64_t>::max() - produced;
  if (input_size > headroom / 2) return std::numeric_limits<int64_t>::max();
  return 2 * input_size + produced;
}

// Runs one whole block through deflate or inflate. The output is limited to max_size bytes.
bool zlib_run(bool compress, const void* data, int64_t size, void*& out_buffer, int64_t& out_size, int level,
              int64_t max_size) {
  try {
    if (!data || size < 0) raise_contract_error(errPreCondition, "{src=NIL or ssz<0}");
    max_size = std::max<int64_t>(max_size, 0);
    // One byte beyond the bound shows that the output would exceed it.
    const int64_t cap = max_size == zlib_unlimited ? zlib_unlimited : max_size + 1;

    ZStream stream(compress);
    stream.Open(level);
    z_stream& z = stream.Raw();

    const auto* input = static_cast<const uint8_t*>(data);
    int64_t input_left = size;
    WorkBuffer work;
    int64_t produced = 0;
    for (;;) {
      if (produced == work.capacity) {
        // Output space used up (or none yet): a larger buffer takes over what was produced.
        const int64_t capacity = std::min(grown_capacity(size, produced), cap);
        if (capacity <= work.capacity) return false;  // beyond max_size
        if (!(work.data ? mem_realloc(work.data, capacity) : mem_alloc(work.data, capacity)))
          raise_error(errNEnoughMem, "{mem_alloc}");
        work.capacity = capacity;
      }
      stream.Feed(input, input_left);
      const auto space = static_cast<uInt>(std::min(work.capacity - produced, kMaxChunk));
      z.next_out = work.data + produced;
      z.avail_out = space;
      const bool ended = stream.Step(input_left == 0);
      produced += space - z.avail_out;
      if (ended) break;
    }
    if (produced > max_size) return false;

    // The work buffer, cut to its content, is the result.
    if (!mem_realloc(work.data, produced)) raise_error(errNEnoughMem, "{mem_alloc}");
    out_buffer = std::exchange(work.data, nullptr);
    out_size = produced;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool zlib_compress(const void* data, int64_t size, void*& out_buffer, int64_t& out_size, int level) {
  return zlib_run(true, data, size, out_buffer, out_size, level, zlib_unlimited);
}

bool zlib_decompress(const void* data, int64_t size, void*& out_buffer, int64_t& out_size, int64_t max_size) {
  return zlib_run(false, data, size, out_buffer, out_size, Z_DEFAULT_COMPRESSION, max_size);
}

bool zlib_decompress_into(const void* data, int64_t size, void* out, int64_t capacity, int64_t& out_size) {
  out_size = 0;
  if (!data || size <= 0 || !out || capacity < 0) return false;
  try {
    ZStream stream(false);
    stream.Open(Z_DEFAULT_COMPRESSION);
    z_stream& z = stream.Raw();
    const auto* input = static_cast<const uint8_t*>(data);
    auto* output = static_cast<uint8_t*>(out);
    int64_t input_left = size;
    // One spare byte after the buffer shows a block that would inflate beyond it.
    uint8_t spare = 0;
    for (;;) {
      stream.Feed(input, input_left);
      const bool full = out_size == capacity;
      const auto space = full ? uInt(1) : static_cast<uInt>(std::min(capacity - out_size, kMaxChunk));
      z.next_out = full ? &spare : output + out_size;
      z.avail_out = space;
      const uInt before_in = z.avail_in;
      const bool ended = stream.Step(input_left == 0);
      if (full && z.avail_out == 0) return false;  // more than capacity
      if (!full) out_size += space - z.avail_out;
      if (ended) return true;
      // No progress with all input given: the block is cut short.
      if (input_left == 0 && z.avail_in == before_in && z.avail_out == space) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}
