// The framework's PNG codec (its own chunk and row code over libdeflate, zlib for the
// higher levels; chunk CRCs checked, the Adler-32 of the image data not) against two peers
// on the same pictures: a screenshot-like 1920 x 1080 RGB image (flat areas, text-like
// detail, a gradient and a photo-like patch), a 1024 x 768 RGBA image with soft alpha, and a
// 1024 x 768 palette image.
// - libpng 1.6 over zlib 1.2.13 (libpng-dev, zlib1g-dev): the common choice, which checks
//   chunk CRCs and the Adler-32; it reads and writes BGR(A) rows with png_set_bgr.
// - libspng 0.7 (libspng-dev, over zlib), the peer a user picks for speed, in its fast
//   configuration: SPNG_CTX_IGNORE_ADLER32 (CRCs checked, as ours), decoding to
//   SPNG_FMT_RGB8 or SPNG_FMT_RGBA8, encoding from RGB(A) rows to a buffer with
//   SPNG_ENCODE_TO_BUFFER (it has no BGR order, so it is given the picture's RGB rows and
//   is spared the swap the other two make).
// Decoding reads the same files (written by libpng with its defaults) into rows; before
// timing, libspng's rows are checked against the picture. Encoding writes the same pixels at
// zlib level 1 and memory level 8, each library with its default filter choice (the palette
// picture is written as RGB: the framework's writer makes RGB and RGBA only); the files are
// compared by size. Ends with a line per measure and peer: both times, "ratio
// framework/<peer>" (the peer's time over the framework's, above 1: the framework is faster)
// and for encoding both file sizes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_libpng.h"
#include "bench/bench_support.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_png.h"

namespace {

using zef_bench::Bytes;
using zef_bench::libpng_read;
using zef_bench::libpng_write;

// A picture as libpng rows: RGB, RGBA or palette indices.
struct Picture {
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGB;
  int channels = 3;
  std::vector<uint8_t> pixels;      // rows of width * channels bytes, top down
  std::vector<png_color> palette;   // palette pictures only
  Bytes file;                       // written by libpng with its defaults
  std::unique_ptr<cImage> image;    // the same pixels as a framework bitmap
  std::vector<uint8_t> rgb;         // RGB or RGBA rows, palettes expanded
};

uint8_t* at(Picture& p, int x, int y) { return p.pixels.data() + (size_t(y) * p.width + x) * p.channels; }

void fill_rect(Picture& p, int x0, int y0, int w, int h, const uint8_t* c) {
  for (int y = std::max(y0, 0); y < std::min(y0 + h, p.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + w, p.width); ++x) std::memcpy(at(p, x, y), c, size_t(p.channels));
}

Picture screenshot() {
  Picture p;
  p.width = 1920, p.height = 1080, p.channels = 3, p.color_type = PNG_COLOR_TYPE_RGB;
  p.pixels.resize(size_t(p.width) * p.height * 3);
  std::mt19937 random(42);
  const uint8_t desktop[3] = {58, 110, 165};
  fill_rect(p, 0, 0, p.width, p.height, desktop);
  // Windows: a title bar with a gradient, a light frame, a white page of text lines.
  for (int w = 0; w < 4; ++w) {
    const int x0 = 40 + w * 430, y0 = 30 + w * 60, ww = 900, wh = 800;
    const uint8_t frame[3] = {212, 208, 200}, page[3] = {255, 255, 255};
    fill_rect(p, x0, y0, ww, wh, frame);
    for (int y = y0; y < y0 + 26 && y < p.height; ++y)
      for (int x = x0; x < x0 + ww && x < p.width; ++x) {
        const uint8_t t = uint8_t(255 * (x - x0) / ww);
        const uint8_t c[3] = {uint8_t(10 + t / 3), uint8_t(36 + t / 3), uint8_t(106 + t / 2)};
        std::memcpy(at(p, x, y), c, 3);
      }
    fill_rect(p, x0 + 6, y0 + 60, ww - 12, wh - 66, page);
    // Text: glyph cells of 7 x 13 with anti-aliased strokes, in lines with gaps.
    for (int line = 0; line < 40; ++line) {
      const int ty = y0 + 70 + line * 18;
      int tx = x0 + 14;
      const int words = 6 + int(random() % 8);
      for (int word = 0; word < words; ++word) {
        const int letters = 2 + int(random() % 8);
        for (int l = 0; l < letters; ++l, tx += 7) {
          for (int gy = 2; gy < 12; ++gy)
            for (int gx = 1; gx < 6; ++gx) {
              if (random() % 3 != 0 || tx + gx >= p.width || ty + gy >= p.height) continue;
              const uint8_t ink = uint8_t(random() % 2 ? 0 : 96 + random() % 128);
              const uint8_t c[3] = {ink, ink, ink};
              if (tx + gx < x0 + ww - 8 && ty + gy < y0 + wh - 8) std::memcpy(at(p, tx + gx, ty + gy), c, 3);
            }
        }
        tx += 7;
      }
    }
  }
  // Icons and a photo-like patch of smooth noise.
  for (int i = 0; i < 12; ++i) {
    const uint8_t c[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    fill_rect(p, 1860, 20 + i * 70, 48, 48, c);
  }
  for (int y = 700; y < 1000; ++y)
    for (int x = 1400; x < 1800; ++x) {
      uint8_t* d = at(p, x, y);
      d[0] = uint8_t(128 + 60 * std::sin(x * 0.02) + random() % 20);
      d[1] = uint8_t(100 + 50 * std::cos(y * 0.03) + random() % 20);
      d[2] = uint8_t(90 + (x + y) % 60 + random() % 10);
    }
  return p;
}

Picture rgba_picture() {
  Picture p;
  p.width = 1024, p.height = 768, p.channels = 4, p.color_type = PNG_COLOR_TYPE_RGBA;
  p.pixels.resize(size_t(p.width) * p.height * 4);
  std::mt19937 random(7);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint8_t* d = at(p, x, y);
      const double dx = x - 512.0, dy = y - 384.0, r = std::sqrt(dx * dx + dy * dy);
      d[0] = uint8_t(x / 4);
      d[1] = uint8_t(y / 3);
      d[2] = uint8_t(255 - x / 4);
      d[3] = r < 200 ? 255 : r > 380 ? 0 : uint8_t(255 * (380 - r) / 180);
      if (r > 150 && r < 170) d[0] = d[1] = d[2] = uint8_t(random() % 256);  // a noisy ring
    }
  return p;
}

Picture palette_picture() {
  Picture p;
  p.width = 1024, p.height = 768, p.channels = 1, p.color_type = PNG_COLOR_TYPE_PALETTE;
  p.pixels.resize(size_t(p.width) * p.height);
  for (int i = 0; i < 256; ++i) p.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)});
  std::mt19937 random(3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double v = 128 + 60 * std::sin(x * 0.013) * std::cos(y * 0.017) + 60 * std::sin((x + y) * 0.005);
      *at(p, x, y) = uint8_t(int(v) + int(random() % 3));
    }
  return p;
}

// ---- libspng ----

// Decodes into RGB or RGBA rows (palettes expanded), the Adler-32 unchecked.
bool spng_read(const Bytes& file, std::vector<uint8_t>& pixels, bool alpha) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
  if (!ctx) return false;
  const int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  size_t size = 0;
  bool done = spng_set_png_buffer(ctx, file.data(), file.size()) == 0 && spng_decoded_image_size(ctx, format, &size) == 0;
  if (done) {
    pixels.resize(size);
    done = spng_decode_image(ctx, pixels.data(), size, format, 0) == 0;
  }
  spng_ctx_free(ctx);
  return done;
}

// Writes RGB or RGBA rows at the zlib level, memory level 8; empty on failure.
Bytes spng_write(int width, int height, bool alpha, const std::vector<uint8_t>& rows, int level) {
  Bytes out;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!ctx) return out;
  spng_ihdr ihdr{};
  ihdr.width = uint32_t(width);
  ihdr.height = uint32_t(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  if (spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1) == 0 && spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level) == 0 &&
      spng_set_option(ctx, SPNG_IMG_MEM_LEVEL, 8) == 0 && spng_set_ihdr(ctx, &ihdr) == 0 &&
      spng_encode_image(ctx, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t size = 0;
    int error = 0;
    auto* data = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    if (data && error == 0) out.assign(data, data + size);
    std::free(data);
  }
  spng_ctx_free(ctx);
  return out;
}

// ---- the pictures ----

std::unique_ptr<cImage> to_image(const Picture& p) {
  const bool alpha = p.color_type == PNG_COLOR_TYPE_RGBA;
  auto* bitmap = new cBitmap(p.width, p.height, alpha ? bmf_32BGRA : bmf_24BGR);
  bitmap->Allocate(0, 0);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* d = bitmap->ScanLine(y);
    const uint8_t* s = p.pixels.data() + size_t(y) * p.width * p.channels;
    for (int x = 0; x < p.width; ++x, s += p.channels, d += alpha ? 4 : 3) {
      const uint8_t* c = p.color_type == PNG_COLOR_TYPE_PALETTE ? &p.palette[*s].red : s;
      d[0] = c[2];
      d[1] = c[1];
      d[2] = c[0];
      if (alpha) d[3] = s[3];
    }
  }
  auto image = std::make_unique<cImage>(0, 0, 0);
  image->AdoptBitmap(bitmap);
  return image;
}

std::map<std::string, Picture>& pictures() {
  static std::map<std::string, Picture> all = [] {
    std::map<std::string, Picture> made;
    made["screenshot"] = screenshot();
    made["rgba"] = rgba_picture();
    made["palette"] = palette_picture();
    for (auto& [name, p] : made) {
      p.file = libpng_write(p.width, p.height, p.color_type, p.palette, p.pixels.data(), size_t(p.width) * p.channels,
                            false, -1);
      p.image = to_image(p);
      if (p.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (uint8_t index : p.pixels) {
          const png_color& c = p.palette[index];
          p.rgb.insert(p.rgb.end(), {c.red, c.green, c.blue});
        }
      } else {
        p.rgb = p.pixels;
      }
    }
    return made;
  }();
  return all;
}

// ---- benchmarks ----

void BM_decode_framework(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  for (auto _ : state) {
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory(p.file.data(), int64_t(p.file.size()));
    flow.Open();
    cImagePNG codec;
    if (!codec.Open(&flow)) state.SkipWithError("framework decode failed");
    cBitmap* bitmap = codec.DetachBitmap();
    benchmark::DoNotOptimize(bitmap->Data());
    bitmap->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * p.channels);
}

void BM_decode_libpng(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  for (auto _ : state) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!libpng_read(p.file, pixels, width, height)) state.SkipWithError("libpng decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * p.channels);
}

void BM_decode_libspng(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  const bool alpha = p.color_type == PNG_COLOR_TYPE_RGBA;
  for (auto _ : state) {
    std::vector<uint8_t> pixels;
    if (!spng_read(p.file, pixels, alpha)) state.SkipWithError("libspng decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * p.width * p.height * p.channels);
}

void BM_encode_framework(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  int64_t size = 0;
  for (auto _ : state) {
    cMemoryFlow flow;
    flow.Open();
    cImagePNG codec;
    if (!codec.SaveFrom(&flow, p.image.get())) state.SkipWithError("framework encode failed");
    size = flow.Size();
  }
  state.counters["file_bytes"] = double(size);
}

void BM_encode_libpng(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  cBitmap* bitmap = p.image->Bitmap(0);
  const bool alpha = bitmap->Is32Bit();
  int64_t size = 0;
  for (auto _ : state) {
    const Bytes out = libpng_write(p.width, p.height, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, {},
                                   bitmap->Data(), size_t(bitmap->Stride()), true, 1);
    if (out.empty()) state.SkipWithError("libpng encode failed");
    size = int64_t(out.size());
  }
  state.counters["file_bytes"] = double(size);
}

void BM_encode_libspng(benchmark::State& state, const std::string& name) {
  const Picture& p = pictures().at(name);
  const bool alpha = p.color_type == PNG_COLOR_TYPE_RGBA;
  int64_t size = 0;
  for (auto _ : state) {
    const Bytes out = spng_write(p.width, p.height, alpha, p.rgb, 1);
    if (out.empty()) state.SkipWithError("libspng encode failed");
    size = int64_t(out.size());
  }
  state.counters["file_bytes"] = double(size);
}

// libspng decodes the files to the pictures' pixels and its files read back the same, so
// neither of its figures is of a wrong result.
bool check_libspng() {
  for (auto& [name, p] : pictures()) {
    const bool alpha = p.color_type == PNG_COLOR_TYPE_RGBA;
    std::vector<uint8_t> decoded, again;
    if (!spng_read(p.file, decoded, alpha) || decoded != p.rgb ||
        !spng_read(spng_write(p.width, p.height, alpha, p.rgb, 1), again, alpha) || again != p.rgb) {
      std::fprintf(stderr, "png_bench: libspng does not give the %s picture back\n", name.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* names[] = {"screenshot", "rgba", "palette"};
  zef_bench::rMainRun run;
  run.prepare = [&] {
    for (const char* name : names) {
      const std::string n = name;
      benchmark::RegisterBenchmark(("decode/framework/" + n).c_str(), BM_decode_framework, n)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("decode/libpng/" + n).c_str(), BM_decode_libpng, n)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("decode/libspng/" + n).c_str(), BM_decode_libspng, n)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("encode/framework/" + n).c_str(), BM_encode_framework, n)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("encode/libpng/" + n).c_str(), BM_encode_libpng, n)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("encode/libspng/" + n).c_str(), BM_encode_libspng, n)->Unit(benchmark::kMillisecond);
    }
    return check_libspng();  // also makes the pictures before timing starts
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    for (const char* peer : {"libpng", "libspng"}) {
      for (const char* step : {"decode", "encode"}) {
        for (const char* name : names) {
          const std::string ours = std::string(step) + "/framework/" + name;
          const std::string theirs = std::string(step) + "/" + peer + "/" + name;
          std::string sizes;
          const double our_size = reporter.Counter(ours, "file_bytes");
          const double their_size = reporter.Counter(theirs, "file_bytes");
          if (our_size > 0 && their_size > 0) {
            char text[96];
            std::snprintf(text, sizeof text, ", bytes framework %.0f %s %.0f", our_size, peer, their_size);
            sizes = text;
          }
          zef_bench::print_time_ratio(reporter, std::string(step) + " " + name, ours, theirs, peer, "ms", sizes);
        }
      }
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
