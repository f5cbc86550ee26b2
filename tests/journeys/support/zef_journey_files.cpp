/*
 * Decodes PNG and JPEG files into pixels of one layout, and cuts, counts, compares and writes such
 * pictures. Both PNG readers hand their source to png_read_with, which owns the libpng structures
 * and turns libpng's jumps on error into an empty image. The JPEG reader ends in the same layout
 * with alpha set to opaque, so pictures from either format compare directly. An empty image is the
 * one sign of a failed read, and the comparisons refuse it instead of treating two failures as
 * equal.
 */
#include "tests/journeys/support/zef_journey_files.h"

#include <png.h>
#include <unistd.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "tests/support/zef_test_file.h"

namespace zef_journey {

namespace {

// Signed on purpose: callers subtract two channels, and the difference may be negative.
int32_t channel(uint32_t pixel, int32_t shift) { return int32_t((pixel >> shift) & 0xFF); }

// Fills the image from libpng's reader, set up on a file or on memory by `source`.
template <class Source>
rJourneyImage png_read_with(Source source) {
  // With null handlers libpng keeps its default ones: an error prints its message and then jumps
  // to the setjmp point below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {};
  }
  rJourneyImage image;
  std::vector<uint8_t> rows;
  // An error in a libpng call further down lands here, so `source` and the read callback need no
  // error results of their own.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  source(png);
  png_read_info(png, info);
  // Every kind of PNG as 8-bit RGBA.
  png_set_expand(png);
  // Samples of 16 bits would take two bytes per channel and break the four bytes per pixel counted
  // on below.
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque alpha only where the picture has none; transparency already expanded from a
  // tRNS chunk is kept.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the conversions asked for above to the row layout; without it the rows would not be
  // known to be width * 4 bytes.
  png_read_update_info(png, info);
  const uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Bounds the buffer before it is allocated: 16384 x 16384 x 4 bytes is 1 GiB at most. The jump
  // shares the cleanup of libpng's own errors.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) longjmp(png_jmpbuf(png), 1);
  rows.resize(size_t(width) * height * 4);
  std::vector<png_bytep> pointers(height);
  for (uint32_t y = 0; y < height; ++y) pointers[y] = rows.data() + size_t(y) * width * 4;
  png_read_image(png, pointers.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  image.width = int32_t(width);
  image.height = int32_t(height);
  image.pixels.resize(size_t(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = rows.data() + i * 4;
    // libpng gives the bytes in the order R, G, B, A: 12 34 56 FF (hex) becomes 0xFF123456.
    image.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return image;
}

// A reading position in a string it does not own; the string must outlive the read.
struct rMemorySource {
  const std::string* bytes;
  size_t at = 0;
};

void memory_read(png_structp png, png_bytep out, png_size_t size) {
  auto* source = static_cast<rMemorySource*>(png_get_io_ptr(png));
  // Compares with what is left, not `at + size`, so a large size cannot wrap around. png_error
  // does not return, so the copy below runs only when enough bytes remain.
  if (source->bytes->size() - source->at < size) png_error(png, "cut short");
  std::copy_n(source->bytes->data() + source->at, size, out);
  source->at += size;
}

}  // namespace

// The result may be smaller than asked, and its origin is the clipped corner: x = -5 with width 20
// in a picture 100 wide gives columns 0 to 14, so width 15. Without overlap it is empty.
rJourneyImage rJourneyImage::Cut(rJourneyRect rect) const {
  const int32_t x1 = std::max(0, rect.x), y1 = std::max(0, rect.y);
  const int32_t x2 = std::min(width, rect.x + rect.width), y2 = std::min(height, rect.y + rect.height);
  rJourneyImage part;
  if (x2 <= x1 || y2 <= y1) return part;
  part.width = x2 - x1;
  part.height = y2 - y1;
  part.pixels.reserve(size_t(part.width) * size_t(part.height));
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) part.pixels.push_back(At(x, y));
  return part;
}

int64_t rJourneyImage::Count(uint32_t rgb, int32_t tolerance, rJourneyRect within) const {
  // An empty box means the whole picture, so a caller whose computed box came out empty counts
  // everything, not nothing.
  if (within.Empty()) within = {0, 0, width, height};
  int64_t count = 0;
  for (int32_t y = std::max(0, within.y); y < std::min(height, within.y + within.height); ++y) {
    for (int32_t x = std::max(0, within.x); x < std::min(width, within.x + within.width); ++x) {
      const uint32_t p = At(x, y);
      bool near = true;
      // Each channel must be near by itself: with tolerance 2, 0x122030 matches 0x102030 but
      // 0x132030 does not. Shift 24 is left out, so alpha plays no part.
      for (int32_t shift : {16, 8, 0}) near = near && std::abs(channel(p, shift) - channel(rgb, shift)) <= tolerance;
      count += near;
    }
  }
  return count;
}

bool same_pixels(const rJourneyImage& a, const rJourneyImage& b) {
  // Two empty pictures are not the same either, so cStillPicture never settles on failed grabs.
  if (a.width != b.width || a.height != b.height || a.Empty()) return false;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const uint32_t p = a.pixels[i], q = b.pixels[i];
    if ((p >> 24) != (q >> 24)) return false;
    // Where both pixels are fully transparent their colour cannot be seen, so it may differ.
    if ((p >> 24) != 0 && (p & 0xFFFFFF) != (q & 0xFFFFFF)) return false;
  }
  return true;
}

double mean_difference(const rJourneyImage& a, const rJourneyImage& b) {
  // The check for empty also keeps the division below from dividing by zero.
  if (a.width != b.width || a.height != b.height || a.Empty()) return -1;
  int64_t sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int32_t shift : {16, 8, 0}) sum += std::abs(channel(a.pixels[i], shift) - channel(b.pixels[i], shift));
  // Averaged over three channels per pixel: one pixel that differs by 30 in red alone gives 10.
  return double(sum) / double(a.pixels.size() * 3);
}

rJourneyImage read_png(const std::string& path) {
  // png_init_io does not take the file over; it is closed here on return, after a failed read too.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return {};
  return png_read_with([&](png_structp png) { png_init_io(png, file.get()); });
}

rJourneyImage read_png_bytes(const std::string& bytes) {
  rMemorySource source{&bytes};
  return png_read_with([&](png_structp png) { png_set_read_fn(png, &source, memory_read); });
}

rJourneyImage read_jpeg(const std::string& path) {
  const std::string bytes = zef_test::read_file(path);
  if (bytes.empty()) return {};
  tjhandle handle = tjInitDecompress();
  if (!handle) return {};
  rJourneyImage image;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The header is read first because its size decides how large the buffer for the decoder must
  // be.
  if (tjDecompressHeader3(handle, data, static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                          &colorspace) == 0 &&
      width > 0 && height > 0) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Pitch 0 means rows packed without padding, which is what the index i * 3 below relies on.
    if (tjDecompress2(handle, data, static_cast<unsigned long>(bytes.size()), rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT) == 0) {
      // The size is set only after a full decode, so a failure at any step leaves the image empty.
      image.width = width;
      image.height = height;
      image.pixels.resize(size_t(width) * size_t(height));
      for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    }
  }
  tjDestroy(handle);
  return image;
}

bool write_png(const std::string& path, const rJourneyImage& image) {
  if (image.Empty()) return false;
  // In the same folder, so that the rename stays within one file system; the process id keeps two
  // processes writing the same path apart.
  const std::string temporary = path + ".writing-" + std::to_string(getpid());
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(size_t(image.width) * 4);
  // Set between setjmp and a longjmp that libpng may take: volatile keeps it in memory.
  volatile bool written = false;
  // A libpng error while writing returns here with a nonzero value, skips the block and leaves
  // `written` false for the cleanup below.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, uint32_t(image.width), uint32_t(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y) {
      for (int32_t x = 0; x < image.width; ++x) {
        const uint32_t p = image.At(x, y);
        // The reverse of the packing in png_read_with: 0xAARRGGBB goes out as the bytes R, G, B,
        // A.
        row[size_t(x) * 4] = uint8_t(p >> 16), row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
        row[size_t(x) * 4 + 2] = uint8_t(p), row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that it runs even after a failed write; it also reports data that could
  // not be flushed.
  bool done = std::fclose(file) == 0 && written;
  // Only a complete file takes the final name, so a reader of `path` never finds half a picture.
  if (done) done = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!done) std::remove(temporary.c_str());
  return done;
}

}  // namespace zef_journey
