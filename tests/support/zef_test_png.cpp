/*
 * Builds PNG streams byte by byte and checks finished ones. In png_encode the samples are packed
 * into rows, filtered, compressed with zlib, cut into IDAT chunks and joined behind the signature;
 * the steps are separate functions, so a test can replace one and assemble an unusual stream
 * itself. In the other direction, png_chunk_types walks a stream and verifies its CRCs, and
 * python_png_pixels has a Python script decode it in another process.
 */
#include "zef_test_png.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zef_test.h"

namespace zef_test {

namespace {

// PNG stores its integers with the high byte first: 258 becomes 0, 0, 1, 2.
void put32(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// Picks the neighbour closest to a + b - c, and ties go to left, then up, then upper left, an
// order a decoder must share. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5,
// 5 and 0, and c is chosen.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Packs one row of samples (x0, x0 + dx, ...) of the picture.
Bytes pack_row(const PngPicture& p, uint32_t y, uint32_t x0, uint32_t dx) {
  const int channels = png_channels(p.color_type);
  Bytes row;
  uint32_t bits = 0, filled = 0;
  for (uint32_t x = x0; x < p.width; x += dx) {
    for (int c = 0; c < channels; ++c) {
      const uint16_t v = p.at(x, y, c);
      if (p.depth == 16) {
        row.push_back(uint8_t(v >> 8));
        row.push_back(uint8_t(v));
      } else if (p.depth == 8) {
        row.push_back(uint8_t(v));
      } else {
        // Samples below 8 bits are gathered from the high end of the byte. The depths 1, 2 and 4
        // divide 8, so filled reaches exactly 8 and no sample is split. A value must fit its
        // depth, or its upper bits would spill into the sample before it.
        bits = bits << p.depth | v;
        filled += p.depth;
        if (filled == 8) {
          row.push_back(uint8_t(bits));
          bits = filled = 0;
        }
      }
    }
  }
  // The last byte is filled up with zero bits at its low end. Three 2-bit samples 1, 2, 3 give
  // 0x1B with 6 bits filled, which is shifted by 2 to 0x6C.
  if (filled > 0) row.push_back(uint8_t(bits << (8 - filled)));
  return row;
}

// Works from unfiltered bytes: raw is this row and prior the row above as it was before filtering.
// An empty prior stands for a row of zeros, and so do the bytes left of the first pixel. An
// unknown type is written as the filter byte with the data unchanged, which allows a deliberately
// invalid stream.
Bytes filter_row(uint8_t type, const Bytes& raw, const Bytes& prior, int bpp) {
  Bytes out{type};
  for (size_t i = 0; i < raw.size(); ++i) {
    const int a = i >= size_t(bpp) ? raw[i - bpp] : 0;
    const int b = prior.empty() ? 0 : prior[i];
    const int c = i >= size_t(bpp) && !prior.empty() ? prior[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1: predicted = a; break;
      case 2: predicted = b; break;
      case 3: predicted = (a + b) / 2; break;
      case 4: predicted = paeth(a, b, c); break;
      default: break;
    }
    // The difference wraps modulo 256: a raw byte 5 under a predicted 10 is stored as 251, and a
    // decoder gets 5 back by adding 10.
    out.push_back(uint8_t(raw[i] - predicted));
  }
  return out;
}

}  // namespace

int png_channels(uint8_t color_type) {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    // Grey (0) and palette (3) have one sample per pixel; an unknown type is treated the same way.
    default: return 1;
  }
}

uint16_t& PngPicture::at(uint32_t x, uint32_t y, int channel) {
  // The index counts samples, not bytes. In an RGB picture 4 wide, channel 2 of pixel (1, 2) is (2
  // * 4 + 1) * 3 + 2 = 29. The vector's at() throws when the index lies past the samples.
  return samples.at((size_t(y) * width + x) * png_channels(color_type) + channel);
}
uint16_t PngPicture::at(uint32_t x, uint32_t y, int channel) const {
  return samples.at((size_t(y) * width + x) * png_channels(color_type) + channel);
}

Bytes png_scanlines(const PngPicture& p, bool adam7, const std::vector<uint8_t>& filters) {
  // The columns are first row, first column, row step and column step of an Adam7 pass.
  static const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                   {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
  // The filters look back by whole bytes, at least one: 16-bit RGB gives 6, while 1-bit grey gives
  // 0 and is raised to 1.
  const int bpp = std::max(1, png_channels(p.color_type) * p.depth / 8);
  Bytes out;
  size_t row_index = 0;
  for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
    const uint32_t y0 = adam7 ? passes[pass][0] : 0, x0 = adam7 ? passes[pass][1] : 0;
    const uint32_t dy = adam7 ? passes[pass][2] : 1, dx = adam7 ? passes[pass][3] : 1;
    // A pass without columns must not leave filter bytes behind. A picture 4 wide has nothing in
    // the second pass, which starts at column 4. A pass without rows needs no test, as its loop
    // does not run.
    if (x0 >= p.width) continue;
    // Starts empty for each pass, since the first row of a pass is predicted from zeros and not
    // from the pass before.
    Bytes prior;
    for (uint32_t y = y0; y < p.height; y += dy) {
      const Bytes raw = pack_row(p, y, x0, dx);
      // The row counter runs on across the passes, so the filters keep rotating there. The list
      // must not be empty, because its size is the divisor.
      const Bytes row = filter_row(filters[row_index++ % filters.size()], raw, prior, bpp);
      out.insert(out.end(), row.begin(), row.end());
      prior = raw;
    }
  }
  return out;
}

Bytes png_zlib(const Bytes& raw, int level) {
  // compressBound gives the worst case, so the buffer is large enough; compress2 then puts the
  // real length into size, and the vector is cut to it.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK) throw std::runtime_error("compress2");
  out.resize(size);
  return out;
}

Bytes png_chunk(std::string_view type, const Bytes& data) {
  Bytes out;
  put32(out, uint32_t(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length field.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
  // zlib answers its initial value for a null buffer, which an empty vector may give.
  if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
  put32(out, uint32_t(crc));
  return out;
}

Bytes png_ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t color_type, uint8_t interlace) {
  Bytes data;
  put32(data, width);
  put32(data, height);
  data.insert(data.end(), {depth, color_type, 0, 0, interlace});
  return png_chunk("IHDR", data);
}

Bytes png_idats(const Bytes& compressed, size_t piece) {
  Bytes out;
  // The last chunk takes what is left: 2500 bytes in pieces of 1000 give 1000, 1000 and 500. The
  // piece must be above 0 or the loop would not advance; empty input gives no chunk.
  for (size_t at = 0; at < compressed.size(); at += piece) {
    const size_t n = std::min(piece, compressed.size() - at);
    const Bytes chunk = png_chunk("IDAT", Bytes(compressed.begin() + long(at), compressed.begin() + long(at + n)));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

Bytes png_file(const std::vector<Bytes>& chunks) {
  Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

Bytes png_encode(const PngPicture& picture, const PngOptions& options) {
  // The adam7 flag turns into the interlace byte, 0 or 1, so the header agrees with the row order
  // png_scanlines uses below.
  std::vector<Bytes> chunks{png_ihdr(picture.width, picture.height, picture.depth, picture.color_type, options.adam7)};
  chunks.insert(chunks.end(), options.before_idat.begin(), options.before_idat.end());
  chunks.push_back(png_idats(png_zlib(png_scanlines(picture, options.adam7, options.filters)), options.idat_piece));
  chunks.insert(chunks.end(), options.after_idat.begin(), options.after_idat.end());
  chunks.push_back(png_chunk("IEND", {}));
  return png_file(chunks);
}

bool png_chunk_types(const Bytes& file, std::vector<std::string>& types) {
  types.clear();
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return false;
  size_t at = 8;
  // A chunk takes at least 12 bytes: length, type and CRC of 4 each. The loop therefore never
  // reads a length field past the end.
  while (at + 12 <= file.size()) {
    const uint32_t n = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    // The declared length is checked before the CRC is computed, as otherwise a wrong length would
    // lead reads beyond the file.
    if (at + 12 + n > file.size()) return false;
    const uLong crc = crc32(0, file.data() + at + 4, uInt(4 + n));
    const size_t c = at + 8 + n;
    const uint32_t stored = uint32_t(file[c]) << 24 | file[c + 1] << 16 | file[c + 2] << 8 | file[c + 3];
    if (crc != stored) return false;
    types.emplace_back(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    at = c + 4;
  }
  // One to eleven bytes left over make the answer false. After a failure, types still holds the
  // chunks accepted up to that point.
  return at == file.size();
}

// A decoder that shares nothing with the framework: 8-bit samples of every colour type,
// non-interlaced, the five filters, CRCs checked, chunk order of the critical chunks.
static const char* const cnPythonDecoder = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
at, chunks, idat, plte, trns = 8, [], b'', None, None
while at < len(data):
    n, kind = struct.unpack_from('>I4s', data, at)
    body = data[at + 8:at + 8 + n]
    crc, = struct.unpack_from('>I', data, at + 8 + n)
    assert zlib.crc32(kind + body) & 0xffffffff == crc, 'crc'
    chunks.append(kind.decode('ascii'))
    if kind == b'IHDR':
        w, h, depth, ctype, comp, filt, inter = struct.unpack('>IIBBBBB', body)
    elif kind == b'IDAT':
        assert chunks[-2] in ('IDAT',) or 'IDAT' not in chunks[:-1], 'IDAT run'
        idat += body
    elif kind == b'PLTE':
        plte = body
    elif kind == b'tRNS':
        trns = body
    at += 12 + n
assert chunks[0] == 'IHDR' and chunks[-1] == 'IEND', 'order'
assert depth == 8 and inter == 0 and comp == 0 and filt == 0, 'depth'
channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * channels
assert len(raw) == h * (stride + 1), 'size'
prior = bytearray(stride)
print(w, h)
for y in range(h):
    f = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - channels] if i >= channels else 0
        b = prior[i]
        c = prior[i - channels] if i >= channels else 0
        if f == 1: p = a
        elif f == 2: p = b
        elif f == 3: p = (a + b) // 2
        elif f == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            p = a if pa <= pb and pa <= pc else b if pb <= pc else c
        else:
            assert f == 0, 'filter'
            p = 0
        row[i] = (row[i] + p) & 255
    pixels = []
    for x in range(w):
        s = row[x * channels:(x + 1) * channels]
        if ctype == 0: r = g = b_ = s[0]; a_ = 255
        elif ctype == 2: r, g, b_ = s; a_ = 255
        elif ctype == 3: r, g, b_ = plte[3 * s[0]:3 * s[0] + 3]; a_ = trns[s[0]] if trns and s[0] < len(trns) else 255
        elif ctype == 4: r = g = b_ = s[0]; a_ = s[1]
        else: r, g, b_, a_ = s
        if ctype == 2 and trns and struct.unpack('>HHH', trns) == (r, g, b_): a_ = 0
        pixels.append('%d,%d,%d,%d' % (r, g, b_, a_))
    print(' '.join(pixels))
    prior = row
)";

std::string python_png_pixels(const Bytes& file, bool& failed) {
  failed = false;
  // Without python3 the result is empty and failed stays false, so a caller can tell a missing
  // interpreter from a refused stream.
  if (!python_available()) return {};
  TempDir dir;
  const std::string png = dir / "picture.png", script = dir / "decode.py", out = dir / "pixels.txt";
  // The stream objects are temporaries that close at the end of their statements, so both files
  // are fully written before the command starts.
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(script) << cnPythonDecoder;
  const std::string command = "python3 '" + script + "' '" + png + "' > '" + out + "' 2>/dev/null";
  // A failed assertion in the script ends it with a nonzero status. Rows printed before that are
  // still returned, so failed has to be looked at as well as the text.
  failed = std::system(command.c_str()) != 0;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zef_test
