// What the PNG-family codecs and their chunk records share: the unit's codes and the
// settings of a codec. Apart from the codec so that the records below it raise the same codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class cExceptionString;
class cPNG_PLTE;
class cPNG_tRNS;

// Codes of the unit.
enum : int32_t {
  errPNGFlowCorrupted = 299,
  errPNGFlowWrite = 300,
  errPNGInvalidChunkType = 301,
  errPNGInvalidImageDims = 302,
  errPNGIHDRNotFirst = 303,
  errPNGNonConsecutiveIDAT = 304,
  errPNGMissingNextIDAT = 305,
  errPNGIHDRNotFound = 306,
  errPNGInvalidChunkSize = 307,
  errPNGLoadChunkFailed = 308,
  errPNGSaveChunkFailed = 309,
  errPNGUnknownCriticalChunk = 310,
  errPNGInvalidCRC = 311,
  errPNGLoadNonInterlaced = 312,
  errPNGLoadAdam7Interlaced = 313,
  errPNGLoadRow = 314,
  errPNGSaveRow = 315,
  errPNGSaveIDAT = 316,
  errPNGTooBigMemRequirement = 317,
  errPNGInvalidCTypeDepth = 318,
  errPNGFailedCreatingAlpha = 319,
  errPNGPaletteChunkNF = 320,
  errPNGInvalidPaletteTrans = 321,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> png_error_string(int32_t code);
// Raises one of the unit's codes.
[[noreturn]] void raise_png_error(int32_t code, std::string_view tag);

// Image data (filter bytes included) up to this size is inflated and deflated in one call
// over the whole stream, which is several times faster than zlib in pieces; larger data,
// and data whose buffers cannot be had, streams through zlib. The one-call paths take
// about the image data's size again in memory beside the bitmap.
constexpr int64_t cnPNGWholeStreamLimit = int64_t(256) << 20;

// Which code the PNG-family codecs run where it depends on the processor: the plain code
// every processor of the platform runs, or the fastest the processor offers (SSE4.1 for
// Paeth rows and channel order, in GCC builds their Paeth loop in AVX's encoding where
// there is AVX2, POPCNT for the writer's filter scores), found once at run time; sse41 and
// avx2 are best with the Paeth loop in that form (where the processor has it), so that
// tests reach both whatever the compiler prefers. All give the same bytes; tests run each.
enum class ePNGCpuPath : uint8_t { plain, best, sse41, avx2 };

// Settings of a codec; every caller of the system keeps the defaults.
struct rPNGSettings {
  bool skip_signature_on_read = false;  // Open starts at the first chunk header
  bool keep_chunks = false;             // Open leaves the chunk list filled
  bool blend_over_background = true;    // alpha images with a bKGD are blended over it
  bool skip_signature_on_write = false;
  bool no_filter = false;  // SaveFrom writes every row with filter type 0
  int32_t compression_level = 1;  // zlib's scale, -1 to 9
  int64_t whole_stream_limit = cnPNGWholeStreamLimit;  // 0: always in pieces
  ePNGCpuPath cpu_path = ePNGCpuPath::best;
  int32_t background_override[3] = {0, 0, 0};  // red, green, blue replacing the bKGD's when not 0
  cPNG_PLTE* external_plte = nullptr;  // palette used when the stream has none; not owned
  cPNG_tRNS* external_trns = nullptr;  // transparency used when the stream has none; not owned
};
