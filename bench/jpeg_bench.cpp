// The framework's JPEG codec (cImageJPEG over libjpeg62-turbo's libjpeg API) against
// libjpeg-turbo's TurboJPEG API (libturbojpeg0-dev 2.1), the one a user picks for speed,
// on a 1920 x 1080 picture with flat areas, sharp detail and smooth photo-like parts:
// - decoding the same file (written by TurboJPEG) into BGR rows: ours with its default, the
//   accurate integer DCT and fancy upsampling; TurboJPEG's tjDecompress2 to TJPF_BGR with
//   its defaults, the same two. Before timing, both decoded pictures must be equal;
// - encoding the same BGR pixels as a baseline JPEG at quality 85, 4:2:0, standard Huffman
//   tables: ours through SaveFrom into a memory flow, TurboJPEG's tjCompress2 from TJPF_BGR
//   with TJFLAG_ACCURATEDCT (the integer DCT ours uses) into a buffer it allocates. Before
//   timing, both files must decode to equal pixels; the file sizes are printed.
//   TurboJPEG's default, the fast DCT, gives other pixels: timed as a labelled reference.
// Ends with a line per measure: both times and "ratio framework/turbojpeg" (TurboJPEG's
// time over the framework's, above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/core/zef_base_flow.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

constexpr int cnWidth = 1920;
constexpr int cnHeight = 1080;
constexpr int cnQuality = 85;
// How far the two encoded files, decoded, may differ in one channel.
constexpr int cnEncodeTolerance = 0;

// The picture as a framework image of px24BGR rows.
struct rPicture {
  std::unique_ptr<cImage> image;
  cBitmap* bitmap = nullptr;  // owned by image
  std::vector<uint8_t> file;  // written by TurboJPEG
};

// TurboJPEG's default DCT for encoding is the fast, less accurate one; TJFLAG_ACCURATEDCT
// asks for the accurate integer DCT, which our writer uses.
std::vector<uint8_t> turbo_encode(tjhandle handle, const cBitmap& bitmap, int flags = TJFLAG_ACCURATEDCT) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(handle, bitmap.Data(), cnWidth, int(bitmap.Stride()), cnHeight, TJPF_BGR, &buffer,
                                 &size, TJSAMP_420, cnQuality, flags);
  std::vector<uint8_t> out;
  if (!failed) out.assign(buffer, buffer + size);
  tjFree(buffer);
  return out;
}

bool turbo_decode(tjhandle handle, const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels) {
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, file.data(), file.size(), &width, &height, &subsampling, &colorspace) != 0)
    return false;
  pixels.resize(size_t(width) * size_t(height) * 3);
  return tjDecompress2(handle, file.data(), file.size(), pixels.data(), width, width * 3, height, TJPF_BGR, 0) == 0;
}

// Decodes with the framework into a bitmap the caller releases; null on failure.
cBitmap* framework_decode(const std::vector<uint8_t>& file) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(file.data(), int64_t(file.size()));
  if (!flow.Open()) return nullptr;
  cImageJPEG codec;
  if (!codec.Open(&flow)) return nullptr;
  return codec.DetachBitmap();
}

// The rows of a bitmap without their padding.
std::vector<uint8_t> packed_rows(const cBitmap& bitmap) {
  std::vector<uint8_t> rows;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = const_cast<cBitmap&>(bitmap).ScanLine(y);
    rows.insert(rows.end(), row, row + size_t(bitmap.Width()) * 3);
  }
  return rows;
}

const rPicture& picture() {
  static const rPicture made = [] {
    rPicture p;
    auto* bitmap = new cBitmap(cnWidth, cnHeight, bmf_24BGR);
    if (!bitmap->Allocate(0, 0)) std::abort();
    std::mt19937 random(5);
    for (int32_t y = 0; y < cnHeight; ++y) {
      uint8_t* row = bitmap->ScanLine(y);
      for (int32_t x = 0; x < cnWidth; ++x) {
        uint8_t* d = row + 3 * x;
        if (x < 640) {  // flat panels with text-like strokes
          const bool ink = (y / 14) % 2 == 0 && (x * 7 + y) % 11 < 3;
          d[0] = d[1] = d[2] = ink ? 20 : 240;
        } else {  // smooth shapes with a little noise, as a photograph
          const double v = std::sin(x * 0.011) * std::cos(y * 0.017);
          const int noise = int(random() % 12);
          d[0] = uint8_t(120 + 90 * v + noise);
          d[1] = uint8_t(100 + 60 * std::sin((x + y) * 0.004) + noise);
          d[2] = uint8_t(140 - 80 * v + noise);
        }
      }
    }
    p.image = std::make_unique<cImage>(0, 0, 0);
    p.image->AdoptBitmap(bitmap);
    p.bitmap = bitmap;
    tjhandle handle = tjInitCompress();
    p.file = turbo_encode(handle, *bitmap);
    tjDestroy(handle);
    return p;
  }();
  return made;
}

// Both decode the file to the same pixels, and both files decode (with TurboJPEG) to the
// same pixels: neither side's figure is of other work.
bool check_same() {
  const rPicture& p = picture();
  if (p.file.empty()) return false;
  tjhandle handle = tjInitDecompress();
  std::vector<uint8_t> theirs;
  bool same = turbo_decode(handle, p.file, theirs);
  cBitmap* ours = framework_decode(p.file);
  same = same && ours && packed_rows(*ours) == theirs;
  if (ours) ours->Release();
  if (!same) std::fprintf(stderr, "jpeg_bench: the decoded pictures differ\n");
  cMemoryFlow flow;
  cImageJPEG codec(0, cnQuality);
  std::vector<uint8_t> ours_again;
  bool encoded = flow.Open() && codec.SaveFrom(&flow, p.image.get());
  std::vector<uint8_t> file(size_t(encoded ? flow.Size() : 0));
  if (encoded) {
    encoded = flow.Seek(0) && flow.Read(file.data(), int32_t(file.size()));
  }
  // The picture TurboJPEG's own file decodes to is theirs, above.
  const bool decoded = encoded && turbo_decode(handle, file, ours_again) && ours_again.size() == theirs.size();
  int largest = decoded ? 0 : 256;
  for (size_t i = 0; decoded && i < ours_again.size(); ++i)
    largest = std::max(largest, std::abs(int(ours_again[i]) - int(theirs[i])));
  std::printf("encoded files decoded: largest difference %d\n", largest);
  const bool same_files = largest <= cnEncodeTolerance;
  if (!same_files) std::fprintf(stderr, "jpeg_bench: the encoded files decode to different pictures\n");
  std::printf("files at quality %d: framework %zu bytes, turbojpeg %zu bytes\n", cnQuality, file.size(),
              p.file.size());
  tjDestroy(handle);
  return same && same_files;
}

void BM_decode_framework(benchmark::State& state) {
  const rPicture& p = picture();
  for (auto _ : state) {
    cBitmap* bitmap = framework_decode(p.file);
    if (!bitmap) {
      state.SkipWithError("framework decode failed");
      break;
    }
    benchmark::DoNotOptimize(bitmap->Data());
    bitmap->Release();
  }
}

void BM_decode_turbojpeg(benchmark::State& state) {
  const rPicture& p = picture();
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    std::vector<uint8_t> pixels;
    if (!turbo_decode(handle, p.file, pixels)) {
      state.SkipWithError("TurboJPEG decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(handle);
}

void BM_encode_framework(benchmark::State& state) {
  const rPicture& p = picture();
  for (auto _ : state) {
    cMemoryFlow flow;
    cImageJPEG codec(0, cnQuality);
    if (!flow.Open() || !codec.SaveFrom(&flow, p.image.get())) {
      state.SkipWithError("framework encode failed");
      break;
    }
    benchmark::DoNotOptimize(flow.Size());
  }
}

void BM_encode_turbojpeg(benchmark::State& state, int flags) {
  const rPicture& p = picture();
  tjhandle handle = tjInitCompress();
  for (auto _ : state) {
    const std::vector<uint8_t> file = turbo_encode(handle, *p.bitmap, flags);
    if (file.empty()) {
      state.SkipWithError("TurboJPEG encode failed");
      break;
    }
    benchmark::DoNotOptimize(file.data());
  }
  tjDestroy(handle);
}

BENCHMARK(BM_decode_framework)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode_turbojpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode_framework)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_encode_turbojpeg, accurate, TJFLAG_ACCURATEDCT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_encode_turbojpeg, fast_dct, 0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [] { return check_same(); };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "decode 1920 x 1080", "BM_decode_framework", "BM_decode_turbojpeg",
                                "turbojpeg", "ms");
    zef_bench::print_time_ratio(reporter, "reference, not the same output: encode with TurboJPEG's default fast DCT",
                                "BM_encode_framework", "BM_encode_turbojpeg/fast_dct", "turbojpeg", "ms");
    zef_bench::print_time_ratio(reporter, "encode 1920 x 1080 at quality 85", "BM_encode_framework",
                                "BM_encode_turbojpeg/accurate", "turbojpeg", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
