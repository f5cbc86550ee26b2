#include "framework/codecs/zef_png_data.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"

namespace {

// Runs a step whose failure is recorded in the owner's log and answered with false.
template <class F>
bool png_step(cBase* owner, F&& body) {
  return zef_guarded(owner, false, [&] {
    body();
    return true;
  });
}

std::string zlib_tag(const char* call, const z_stream& z) {
  return std::string("{") + call + ":" + (z.msg ? z.msg : "") + "}";
}

#if defined(__SSE2__)
// Pixels of 3 or 4 bytes filtered with Sub, Average or Paeth depend on the pixel to their
// left, so they are undone one pixel at a time with the pixel's bytes side by side in
// 16-bit lanes.
// Loads a pixel into 16-bit lanes. A 3-byte pixel is read with the next byte (a 4-byte load
// is much faster than assembling 3 bytes) unless it is the last one of the row.
template <int Bpp>
inline __m128i load_pixel(const uint8_t* p, bool last) {
  uint32_t v = 0;
  if (Bpp == 4 || !last) {
    std::memcpy(&v, p, 4);
  } else {
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

template <int Bpp>
inline void store_pixel(uint8_t* p, __m128i v) {
  const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  std::memcpy(p, &bytes, Bpp);
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }
inline __m128i select16(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
inline __m128i loadu(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeu(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The Paeth predictor of 8 samples in 16-bit lanes.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
  const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
  const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
  // Ties go to the left byte, then the one above.
  return select16(_mm_cmpeq_epi16(smallest, pa), a, select16(_mm_cmpeq_epi16(smallest, pb), b, c));
}

// The Paeth predictor of 16 bytes.
inline __m128i paeth_bytes(__m128i a, __m128i b, __m128i c) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = paeth16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z), _mm_unpacklo_epi8(c, z));
  const __m128i hi = paeth16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z), _mm_unpackhi_epi8(c, z));
  return _mm_packus_epi16(lo, hi);
}

template <int Bpp>
bool unfilter_pixels(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t n) {
  if (filter < 1 || filter > 4 || filter == 2 || n % Bpp != 0) return false;
  const __m128i low = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (int64_t i = 0; i < n; i += Bpp) {
    const bool last = i + Bpp >= n;
    __m128i x = load_pixel<Bpp>(row + i, last);
    if (filter == 1) {
      x = _mm_add_epi16(x, a);
    } else {
      const __m128i b = load_pixel<Bpp>(prior + i, last);
      if (filter == 3) {
        x = _mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1));
      } else {
        x = _mm_add_epi16(x, paeth16(a, b, c));
        c = b;
      }
    }
    a = _mm_and_si128(x, low);
    store_pixel<Bpp>(row + i, a);
  }
  return true;
}
#endif

// ---- unfiltering ----

template <int Bpp>
void unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t n, int32_t bpp_runtime) {
#if defined(__SSE2__)
  if constexpr (Bpp == 3 || Bpp == 4) {
    if (unfilter_pixels<Bpp>(filter, row, prior, n)) return;
  }
#endif
  const int64_t bpp = Bpp > 0 ? Bpp : bpp_runtime;
  const int64_t first = std::min(bpp, n);
  switch (filter) {
    case 1:
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      break;
    case 2: {
      int64_t i = 0;
#if defined(__SSE2__)
      for (; i + 16 <= n; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
      }
#endif
      for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
      break;
    }
    case 3:
      for (int64_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
      break;
    case 4:
      // With no left neighbour the predictor is always the byte above.
      for (int64_t i = 0; i < first; ++i) row[i] = uint8_t(row[i] + prior[i]);
      for (int64_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + png_paeth(row[i - bpp], prior[i], prior[i - bpp]));
      break;
    default: break;
  }
}

// ---- row decoders ----

// A bitmap layout: byte offsets of red, green, blue and alpha, and bytes per pixel.
template <int R, int G, int B, int A, int Bytes>
struct tLayout {
  static constexpr int r = R, g = G, b = B, a = A, bytes = Bytes;
};
using fBGR = tLayout<2, 1, 0, 3, 3>;
using fRGB = tLayout<0, 1, 2, 3, 3>;
using fBGRA = tLayout<2, 1, 0, 3, 4>;
using fRGBA = tLayout<0, 1, 2, 3, 4>;

struct rDecode {
  const uint8_t* table;         // sample table
  const uint8_t (*palette)[3];  // grey levels or palette entries, 256 of them
  const uint8_t* alphas;        // palette alphas, or null
  int32_t alpha_count;
};
// Decodes count pixels of src into dst, step bytes apart.
using tRowDecoder = void (*)(const rDecode& c, const uint8_t* src, int64_t count, uint8_t* dst, int64_t step);

// Grey and palette samples through the level or palette table.
template <class F, int Depth>
void decode_indexed(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d, int64_t step) {
  const uint8_t(*pal)[3] = c.palette;
  for (int64_t x = 0; x < n; ++x, d += step) {
    unsigned v;
    if constexpr (Depth == 8) {
      v = s[x];
    } else if constexpr (Depth == 16) {
      v = s[2 * x];
    } else {
      constexpr int per = 8 / Depth;
      v = (s[x / per] >> (8 - Depth * (x % per + 1))) & ((1 << Depth) - 1);
    }
    d[F::r] = pal[v][0];
    d[F::g] = pal[v][1];
    d[F::b] = pal[v][2];
    if constexpr (F::bytes == 4) {
      if (int32_t(v) < c.alpha_count) d[F::a] = c.alphas[v];
    }
  }
}

// Colour samples (and alpha) of 8 or 16 bits; 16-bit samples keep their high byte.
template <class F, int Channels, bool Wide, bool Table>
void decode_direct(const rDecode& c, const uint8_t* s, int64_t n, uint8_t* d, int64_t step) {
  constexpr int w = Wide ? 2 : 1;
  const uint8_t* t = c.table;
  auto map = [t](uint8_t v) { return Table ? t[v] : v; };
  for (int64_t x = 0; x < n; ++x, s += Channels * w, d += step) {
    if constexpr (Channels <= 2) {
      const uint8_t v = map(s[0]);
      d[F::r] = v;
      d[F::g] = v;
      d[F::b] = v;
      if constexpr (Channels == 2 && F::bytes == 4) d[F::a] = s[w];
    } else {
      d[F::r] = map(s[0]);
      d[F::g] = map(s[w]);
      d[F::b] = map(s[2 * w]);
      if constexpr (Channels == 4 && F::bytes == 4) d[F::a] = s[3 * w];
    }
  }
}

template <class F, int Channels>
tRowDecoder direct(uint8_t depth, bool identity) {
  switch (depth) {
    case 8: return identity ? decode_direct<F, Channels, false, false> : decode_direct<F, Channels, false, true>;
    case 16: return identity ? decode_direct<F, Channels, true, false> : decode_direct<F, Channels, true, true>;
    default: return nullptr;
  }
}

template <class F>
tRowDecoder choose_decoder(uint8_t color_type, uint8_t depth, bool identity) {
  switch (color_type) {
    case cnCM_Grey:
      if (depth == 16) return decode_indexed<F, 16>;
      [[fallthrough]];  // grey levels are looked up like palette entries
    case cnCM_Palette:
      switch (depth) {
        case 1: return decode_indexed<F, 1>;
        case 2: return decode_indexed<F, 2>;
        case 4: return decode_indexed<F, 4>;
        case 8: return decode_indexed<F, 8>;
        default: return nullptr;
      }
    case cnCM_RGB: return direct<F, 3>(depth, identity);
    case cnCM_GreyAlpha: return direct<F, 2>(depth, identity);
    case cnCM_RGBA: return direct<F, 4>(depth, identity);
    default: return nullptr;
  }
}

tRowDecoder choose_decoder(uint8_t pixel_format, uint8_t color_type, uint8_t depth, bool identity) {
  switch (pixel_format) {
    case px24BGR: return choose_decoder<fBGR>(color_type, depth, identity);
    case px24RGB: return choose_decoder<fRGB>(color_type, depth, identity);
    case px32BGRA: return choose_decoder<fBGRA>(color_type, depth, identity);
    case px32RGBA: return choose_decoder<fRGBA>(color_type, depth, identity);
    default: return nullptr;
  }
}

// Blends count pixels over the background by their alpha: opaque pixels keep their colour,
// transparent ones take the background's.
void blend_row(uint8_t* d, int64_t n, int64_t step, const uint8_t* o, const uint8_t bg[3]) {
  for (int64_t x = 0; x < n; ++x, d += step) {
    const int a = d[o[3]];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const int t = (d[o[c]] - bg[c]) * a;
      d[o[c]] = uint8_t(bg[c] + (t >= 0 ? (t + 127) / 255 : -((127 - t) / 255)));
    }
  }
}

// ---- the writer's row encoders ----

void encode_row(const uint8_t* s, int64_t width, int bytes, const uint8_t* o, bool alpha, uint8_t* d) {
  if (!alpha && bytes == 3 && o[0] == 2 && o[1] == 1 && o[2] == 0) {
    for (int64_t x = 0; x < width; ++x, s += 3, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
    return;
  }
  for (int64_t x = 0; x < width; ++x, s += bytes) {
    *d++ = s[o[0]];
    *d++ = s[o[1]];
    *d++ = s[o[2]];
    if (alpha) *d++ = s[o[3]];
  }
}

// Bytes d from 2 to the end that repeat one of the two bytes before.
int64_t filter_score(const uint8_t* c, int64_t n) {
  int64_t score = 0;
  int64_t d = 2;
#if defined(__SSE2__)
  for (; d + 16 <= n; d += 16) {
    const __m128i v = loadu(c + d);
    const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(v, loadu(c + d - 1)), _mm_cmpeq_epi8(v, loadu(c + d - 2)));
    score += __builtin_popcount(unsigned(_mm_movemask_epi8(same)));
  }
#endif
  for (; d < n; ++d) score += (c[d] == c[d - 1]) | (c[d] == c[d - 2]);
  return score;
}

// ---- passes ----

// A pass over the image data: its first row and column and its row and column steps.
struct rPass {
  int64_t y0, x0, dy, dx;
  // Rows and columns of the pass in an image of height and width pixels.
  int64_t Height(int64_t height) const { return (height + dy - y0 - 1) / dy; }
  int64_t Width(int64_t width) const { return (width + dx - x0 - 1) / dx; }
};

constexpr rPass cnAdam7Passes[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                    {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
constexpr rPass cnWholeImage[1] = {{0, 0, 1, 1}};

// The seven passes of Adam7, or the one pass of an image without interlacing.
std::span<const rPass> image_passes(bool adam7) {
  return adam7 ? std::span<const rPass>(cnAdam7Passes) : std::span<const rPass>(cnWholeImage);
}

}  // namespace

// ---- public helpers ----

void png_unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t size, int32_t bpp) {
  switch (bpp) {
    case 1: unfilter<1>(filter, row, prior, size, bpp); break;
    case 2: unfilter<2>(filter, row, prior, size, bpp); break;
    case 3: unfilter<3>(filter, row, prior, size, bpp); break;
    case 4: unfilter<4>(filter, row, prior, size, bpp); break;
    case 6: unfilter<6>(filter, row, prior, size, bpp); break;
    case 8: unfilter<8>(filter, row, prior, size, bpp); break;
    default: unfilter<0>(filter, row, prior, size, std::max(bpp, 1)); break;
  }
}

namespace {

// Deflate packs at most 1032 bytes into one.
constexpr int64_t cnZlibMaxRatio = 1032;

// Bytes of the uncompressed image data (filter bytes included); the largest int64_t when
// it does not fit.
int64_t png_image_data_size(int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7) {
  constexpr int64_t cnMax = std::numeric_limits<int64_t>::max();
  int64_t total = 0;
  for (const rPass& pass : image_passes(adam7)) {
    const int64_t pass_width = pass.Width(width);
    const int64_t pass_height = pass.Height(height);
    if (pass_width <= 0 || pass_height <= 0) continue;
    const int64_t row = png_row_bytes(pass_width, color_type, depth);
    if (row <= 0) continue;
    int64_t bytes = 0;
    if (__builtin_mul_overflow(row + 1, pass_height, &bytes) || __builtin_add_overflow(total, bytes, &total)) return cnMax;
  }
  return total;
}

}  // namespace

void png_check_data_fits(cFlow& flow, int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7) {
  const int64_t flow_size = flow.Size();
  if (flow_size < 0) return;
  const int64_t data = png_image_data_size(width, height, color_type, depth, adam7);
  if (data / cnZlibMaxRatio > flow_size - flow.Curr() + 64) raise_png_error(errPNGInvalidImageDims, "{dx*dy>flow.Size}");
}

// ---- the writer's filter choice ----

cPNGRowFilter::cPNGRowFilter() = default;

cPNGRowFilter::~cPNGRowFilter() {
  for (uint8_t*& row : mRows) mem_free(row);
}

void cPNGRowFilter::Setup(int64_t row_bytes, int32_t bpp) {
  for (uint8_t*& row : mRows) {
    mem_free(row);
    if (!mem_alloc(row, row_bytes + 1)) raise_error(errNEnoughMem, "{mem_alloc}");
    std::memset(row, 0, size_t(row_bytes + 1));
  }
  mRowBytes = row_bytes;
  mBpp = std::max(bpp, 1);
}

const uint8_t* cPNGRowFilter::Choose(bool no_filter, int32_t& filter) {
  const int64_t n = mRowBytes, bpp = mBpp;
  const uint8_t* raw = mRows[5] + 1;
  const uint8_t* prior = mRows[0] + 1;
  filter = 0;
  if (!no_filter) {
    uint8_t* sub = mRows[1] + 1;
    uint8_t* up = mRows[2] + 1;
    uint8_t* avg = mRows[3] + 1;
    uint8_t* pae = mRows[4] + 1;
    const int64_t first = std::min(bpp, n);
    for (int64_t i = 0; i < first; ++i) {
      sub[i] = raw[i];
      up[i] = uint8_t(raw[i] - prior[i]);
      avg[i] = uint8_t(raw[i] - (prior[i] >> 1));
      pae[i] = uint8_t(raw[i] - prior[i]);
    }
    int64_t i = first;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
      const __m128i x = loadu(raw + i), a = loadu(raw + i - bpp), b = loadu(prior + i), c = loadu(prior + i - bpp);
      storeu(sub + i, _mm_sub_epi8(x, a));
      storeu(up + i, _mm_sub_epi8(x, b));
      // The rounded-up average less the carried-out bit is (a + b) div 2.
      const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
      storeu(avg + i, _mm_sub_epi8(x, mean));
      storeu(pae + i, _mm_sub_epi8(x, paeth_bytes(a, b, c)));
    }
#endif
    for (; i < n; ++i) {
      sub[i] = uint8_t(raw[i] - raw[i - bpp]);
      up[i] = uint8_t(raw[i] - prior[i]);
      avg[i] = uint8_t(raw[i] - ((raw[i - bpp] + prior[i]) >> 1));
      pae[i] = uint8_t(raw[i] - png_paeth(raw[i - bpp], prior[i], prior[i - bpp]));
    }
    int64_t best = filter_score(raw, n);
    for (int k = 1; k <= 4; ++k) {
      const int64_t score = filter_score(mRows[k] + 1, n);
      if (score > best) best = score, filter = k;
    }
  }
  // The raw row becomes the next row's prior and the type-0 candidate.
  std::swap(mRows[0], mRows[5]);
  mRows[filter][0] = uint8_t(filter);
  return mRows[filter];
}

// ---- deflate into IDAT chunks ----

cPNGDeflate::cPNGDeflate(cBase* log_owner, const char* save_idat_tag) : mLogOwner(log_owner), mSaveTag(save_idat_tag) {}

cPNGDeflate::~cPNGDeflate() { End(); }

void cPNGDeflate::End() {
  if (mStream) {
    deflateEnd(mStream);
    delete mStream;
    mStream = nullptr;
  }
  mem_free(mOut);
}

void cPNGDeflate::Start(int32_t level) {
  End();
  if (!mem_alloc(mOut, cnPNGIDATSize)) raise_error(errNEnoughMem, "{mem_alloc}");
  mStream = new z_stream{};
  if (deflateInit2(mStream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    const std::string tag = zlib_tag("deflateInit", *mStream);
    delete mStream;
    mStream = nullptr;
    raise_error(errZLibCall, tag);
  }
  mStream->next_out = mOut;
  mStream->avail_out = cnPNGIDATSize;
}

void cPNGDeflate::WriteBlock(cFlow& flow, int32_t count) {
  if (!png_step(mLogOwner, [&] { png_write_chunk(flow, "IDAT", mOut, uint32_t(count)); })) {
    raise_png_error(errPNGSaveIDAT, mSaveTag);
  }
  mStream->next_out = mOut;
  mStream->avail_out = cnPNGIDATSize;
}

bool cPNGDeflate::SaveData(cFlow& flow, const uint8_t* bytes, int64_t count) {
  return png_step(mLogOwner, [&] {
    if (!mStream) raise_error(errInvariant, "{deflateInit}");
    while (count > 0) {
      const uInt piece = uInt(std::min<int64_t>(count, int64_t(1) << 30));
      mStream->next_in = const_cast<Bytef*>(bytes);
      mStream->avail_in = piece;
      while (mStream->avail_in > 0) {
        const int result = deflate(mStream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) raise_error(errZLibCall, zlib_tag("deflate", *mStream));
        if (mStream->avail_out == 0) WriteBlock(flow, cnPNGIDATSize);
      }
      bytes += piece;
      count -= piece;
    }
  });
}

bool cPNGDeflate::SaveFinish(cFlow& flow) {
  return png_step(mLogOwner, [&] {
    if (!mStream) raise_error(errInvariant, "{deflateInit}");
    mStream->next_in = nullptr;
    mStream->avail_in = 0;
    int result;
    do {
      result = deflate(mStream, Z_FINISH);
      if (result != Z_OK && result != Z_STREAM_END) raise_error(errZLibCall, zlib_tag("deflate", *mStream));
      const int32_t produced = cnPNGIDATSize - int32_t(mStream->avail_out);
      if (produced > 0) WriteBlock(flow, produced);
    } while (result != Z_STREAM_END);
    End();
  });
}

// ---- inflate from pieces ----

cPNGInflate::cPNGInflate() = default;
cPNGInflate::~cPNGInflate() { End(); }

void cPNGInflate::End() {
  if (mStream) {
    inflateEnd(mStream);
    delete mStream;
    mStream = nullptr;
  }
}

void cPNGInflate::Start() {
  End();
  mStream = new z_stream{};
  mEnded = false;
  if (inflateInit(mStream) != Z_OK) {
    const std::string tag = zlib_tag("inflateInit", *mStream);
    delete mStream;
    mStream = nullptr;
    raise_error(errZLibCall, tag);
  }
  // The chunk CRCs already guard every compressed byte, and the rows are complete before
  // the trailer is reached: the running Adler-32 would be computed for nothing.
  inflateValidate(mStream, 0);
}

void cPNGInflate::Fill(uint8_t* out, int64_t count, const tPNGFeed& feed) {
  if (!mStream) raise_error(errInvariant, "{inflateInit}");
  while (count > 0) {
    const uInt piece = uInt(std::min<int64_t>(count, int64_t(1) << 30));
    mStream->next_out = out;
    mStream->avail_out = piece;
    while (mStream->avail_out > 0) {
      // A finished stream gives no more bytes: the rows it lacks are missing.
      if (mEnded) raise_png_error(errPNGLoadRow, "{inflate:stream end}");
      if (mStream->avail_in == 0) {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        feed(data, size);
        if (!data || size <= 0) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<=0}");
        mStream->next_in = const_cast<Bytef*>(data);
        mStream->avail_in = uInt(size);
      }
      const int result = inflate(mStream, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        mEnded = true;
      } else if (result != Z_OK) {
        raise_error(errZLibCall, zlib_tag("inflate", *mStream));
      }
    }
    out += piece;
    count -= piece;
  }
}

// ---- rows of the decoders ----

cPNGRowReader::cPNGRowReader(cPNGInflate& inflater, const tPNGFeed& feed, cBase* log_owner, const char* row_tag)
    : mInflater(inflater), mFeed(feed), mLogOwner(log_owner), mRowTag(row_tag) {}

cPNGRowReader::~cPNGRowReader() {
  mem_free(mCurrent);
  mem_free(mPrior);
}

void cPNGRowReader::Setup(int64_t row_bytes) {
  for (uint8_t** row : {&mCurrent, &mPrior}) {
    mem_free(*row);
    if (!mem_alloc(*row, row_bytes + 1)) raise_error(errNEnoughMem, "{mem_alloc}");
  }
  StartPass(row_bytes);
}

void cPNGRowReader::StartPass(int64_t row_bytes) { std::memset(mPrior, 0, size_t(row_bytes + 1)); }

const uint8_t* cPNGRowReader::Next(int64_t row_bytes, int32_t bpp) {
  if (!png_step(mLogOwner, [&] { mInflater.Fill(mCurrent, row_bytes + 1, mFeed); })) {
    raise_png_error(errPNGLoadRow, mRowTag);
  }
  png_unfilter_row(mCurrent[0], mCurrent + 1, mPrior + 1, row_bytes, bpp);
  // The row just read is the prior of the next one.
  std::swap(mCurrent, mPrior);
  return mPrior + 1;
}

// ---- the image-data record ----

cPNG_IDAT::~cPNG_IDAT() = default;

cPNG_Chunk* cPNG_IDAT::Clone() const { return CloneOf(*this); }

namespace {

// The compressed input of one IDAT run, read straight from the flow into the codec's
// buffer, with the CRC of every chunk checked at its end.
class cIDATRun {
public:
  cIDATRun(cFlow& flow, uint8_t* buffer, int32_t buffer_size, const rPNGChunkHeader& first)
      : mFlow(flow), mBuffer(buffer), mBufferSize(buffer_size), mRemaining(first.dt_size),
        mCRC(crc32_update(0xFFFFFFFFu, first.ch_type, 4)) {}

  void Feed(const uint8_t*& data, int32_t& size) {
    // Zero-length chunks may sit anywhere in the run: they only carry a CRC.
    while (mRemaining == 0) NextChunk();
    const int32_t n = int32_t(std::min<int64_t>(mRemaining, mBufferSize));
    if (n <= 0) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<=0}");
    if (!mFlow.Read(mBuffer, n)) raise_png_error(errPNGFlowCorrupted, "{z.avail_in<>f.LastIO}");
    mCRC = crc32_update(mCRC, mBuffer, n);
    mRemaining -= uint32_t(n);
    data = mBuffer;
    size = n;
  }

  // Reads what is left of the current chunk into the CRC, then checks it.
  void Finish() {
    while (mRemaining > 0) {
      const int32_t n = int32_t(std::min<int64_t>(mRemaining, mBufferSize));
      if (!mFlow.Read(mBuffer, n)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
      mCRC = crc32_update(mCRC, mBuffer, n);
      mRemaining -= uint32_t(n);
    }
    CheckCRC();
  }

private:
  void CheckCRC() {
    uint8_t stored[4];
    if (!mFlow.Read(stored, 4)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
    if (png_get32(stored) != (mCRC ^ 0xFFFFFFFFu)) raise_png_error(errPNGInvalidCRC, "{lcrc<>ccrc}");
  }

  void NextChunk() {
    CheckCRC();
    uint8_t head[8];
    if (!mFlow.Read(head, 8)) raise_png_error(errPNGFlowCorrupted, "{f.Read}");
    if (std::memcmp(head + 4, "IDAT", 4) != 0) raise_png_error(errPNGMissingNextIDAT, "{chnk.ch_type<>cnCT_IDAT}");
    mRemaining = png_get32(head);
    if (mRemaining > cnPNGMaxChunkLength) raise_png_error(errPNGInvalidChunkSize, "{dt_size>2^31-1}");
    mCRC = crc32_update(0xFFFFFFFFu, head + 4, 4);
  }

  cFlow& mFlow;
  uint8_t* mBuffer;
  int32_t mBufferSize;
  uint32_t mRemaining;
  uint32_t mCRC;
};

}  // namespace

bool cPNG_IDAT::LoadChunk(cFlow* flow, const uint8_t* buffer, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, buffer, header, size);
  return Guarded([&] {
    cPNG_Entry* list = List();
    if (!list || !list->IHDR) raise_png_error(errPNGIHDRNotFound, "{mPng.mChunks.IHDR=NIL}");
    if (!flow || !buffer || size <= 0 || !header) raise_contract_error(errPreCondition, "{flow,buffer}");
    cIDATRun run(*flow, const_cast<uint8_t*>(buffer), size, *header);
    const bool adam7 = list->IHDR->interlace == 1;
    cPNGInflate inflater;
    inflater.Start();
    const bool done = Guarded([&] {
      tPNGFeed feed = [&run](const uint8_t*& data, int32_t& n) { run.Feed(data, n); };
      DecodeRows(inflater, feed, adam7);
    });
    if (!done) {
      raise_png_error(adam7 ? errPNGLoadAdam7Interlaced : errPNGLoadNonInterlaced, adam7 ? "{LoadA7}" : "{LoadNI}");
    }
    run.Finish();
  });
}

void cPNG_IDAT::DecodeRows(cPNGInflate& inflater, const tPNGFeed& feed, bool adam7) {
  const cPNG_Entry& list = *List();
  const cPNG_IHDR& ihdr = *list.IHDR;
  cBitmap* bitmap = mPng->Image()->CommonBitmap();
  if (!bitmap || !bitmap->Order()) raise_error(errInvariant, "{mPng.Bitmap=NIL}");

  rDecode decode{ihdr.sample_table, ihdr.grey_palette, nullptr, 0};
  if (ihdr.color_type == cnCM_Palette) {
    if (!list.PLTE) raise_png_error(errPNGPaletteChunkNF, "{mPalette=NIL}");
    decode.palette = list.PLTE->entries;
    if (alpha && list.tRNS && list.tRNS->alpha_count > 0) {
      decode.alphas = list.tRNS->alphas;
      decode.alpha_count = list.tRNS->alpha_count;
    }
  }
  bool identity = true;
  for (int i = 0; i < 256 && identity; ++i) identity = ihdr.sample_table[i] == i;
  const tRowDecoder decoder =
      choose_decoder(bitmap->PixelGeometry()->pixel_format, ihdr.color_type, ihdr.bit_depth, identity);
  if (!decoder) raise_png_error(errPNGInvalidCTypeDepth, "{decode=NIL}");

  // Blending over the background, when the image has alpha and a background but no key.
  bool blend = false;
  uint8_t background[3] = {};
  if (alpha && bitmap->Is32Bit() && mPng->Settings().blend_over_background && list.bKGD &&
      !(list.tRNS && list.tRNS->KeyColor() != rgb_none)) {
    const uint32_t color = list.bKGD->Color();
    if (color != rgb_none) {
      blend = true;
      color_split_rgb(color, background[0], background[1], background[2]);
    }
  }

  const int64_t row_bytes = ihdr.row_bytes;
  const int32_t bpp = png_bytes_per_pixel(ihdr.color_type, ihdr.bit_depth);
  cPNGRowReader rows(inflater, feed, mPng->Image(), "{LoadRow}");
  rows.Setup(row_bytes);

  const uint8_t* order = bitmap->Order();
  const int64_t bytes = bitmap->PixelGeometry()->bytes_per_unit;
  const int64_t width = bitmap->Width(), height = bitmap->Height();
  const int64_t total = adam7 ? 7 * height : height;
  const char* tag = adam7 ? "{cPNG_IDAT.LoadA7}" : "{cPNG_IDAT.LoadNI}";
  int64_t done = 0;
  double last = -1.0;

  for (const rPass& pass : image_passes(adam7)) {
    const int64_t pass_width = pass.Width(width);
    const int64_t pass_bytes = png_row_bytes(pass_width, ihdr.color_type, ihdr.bit_depth);
    if (pass_width <= 0 || pass_bytes <= 0) continue;
    rows.StartPass(pass_bytes);
    for (int64_t y = pass.y0; y < height; y += pass.dy) {
      const uint8_t* row = rows.Next(pass_bytes, bpp);
      uint8_t* target = bitmap->Data() + y * bitmap->Stride() + pass.x0 * bytes;
      decoder(decode, row, pass_width, target, pass.dx * bytes);
      if (blend) blend_row(target, pass_width, pass.dx * bytes, order, background);
      mPng->ReportRows(++done, total, last, tag);
    }
  }
}

bool cPNG_IDAT::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    const cPNG_Entry* list = List();
    if (!list || !list->IHDR) raise_png_error(errPNGIHDRNotFound, "{mPng.mChunks.IHDR=NIL}");
    const cPNG_IHDR& ihdr = *list->IHDR;
    cBitmap* bitmap = mPng->SaveBitmap();
    if (!bitmap || !bitmap->Order()) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    if (ihdr.bit_depth != 8 || (ihdr.color_type != cnCM_RGB && ihdr.color_type != cnCM_RGBA)) {
      raise_png_error(errPNGInvalidCTypeDepth, "{encode=NIL}");
    }
    const bool with_alpha = ihdr.color_type == cnCM_RGBA;
    cPNGDeflate deflater(mPng->Image(), "{SaveIDAT}");
    deflater.Start(mPng->Settings().compression_level);
    cPNGRowFilter filter;
    filter.Setup(ihdr.row_bytes, with_alpha ? 4 : 3);

    const uint8_t* order = bitmap->Order();
    const int bytes = bitmap->PixelGeometry()->bytes_per_unit;
    const int64_t height = bitmap->Height();
    const bool no_filter = mPng->Settings().no_filter;
    double last = -1.0;
    for (int64_t y = 0; y < height; ++y) {
      encode_row(bitmap->Data() + y * bitmap->Stride(), bitmap->Width(), bytes, order, with_alpha, filter.Raw());
      int32_t type = 0;
      const uint8_t* row = filter.Choose(no_filter, type);
      if (!deflater.SaveData(*flow, row, ihdr.row_bytes + 1)) raise_png_error(errPNGSaveRow, "{SaveData}");
      mPng->ReportRows(y + 1, height, last, "{cPNG_IDAT.SaveChunk}");
    }
    if (!deflater.SaveFinish(*flow)) raise_png_error(errPNGSaveRow, "{SaveFinish}");
  });
}
