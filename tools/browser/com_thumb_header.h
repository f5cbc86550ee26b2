// Thumbnails of library files: the raw thumbnail header some files begin with, and the
// loader of an item of kind 1, which takes the container's thumbnail chunk first.
//
// The raw header lies within a file's first 255 bytes:
//
//   ~{bitmap@thumbnail <crc=..;dtsz=..;bfsz=..;blsz=..;geo=BGRA;dx=..;dy=..>}<blsz bytes>
//
// The blsz bytes after "}" are Base64 text whose CRC-32 (started at 0xFFFFFFFF, not
// inverted) is crc; they decode to bfsz bytes of zlib data that inflate to dtsz bytes of
// pixels, dx x dy in the order geo names (RGB, BGR, RGBA, BGRA, ARGB, ABGR). The header is
// only read, never written.
//
// Files are outside input: every size is checked in 64 bits against the bytes present and
// against the others before memory is taken, a picture has at most cnThumbMaxPixels, and
// inflating stops at dtsz. Nothing here raises or logs: a failure answers null.
#pragma once

#include <cstdint>
#include <string_view>

#include "controls/scenes/qln_commons_teml.h"

class cBitmap;
class cFlow;

// The header's text and the bytes it may take at most (its "}" included).
inline constexpr std::string_view cnThumbHeaderStart = "~{bitmap@thumbnail";
inline constexpr int32_t cnThumbHeaderMax = 255;
// The largest thumbnail, in pixels: 2^24.
inline constexpr int64_t cnThumbMaxPixels = int64_t(1) << 24;

// The header read from the start of the bytes.
struct rThumbHeader {
  rTemlBitmapBlock block;
  int32_t data_offset = 0;  // where the Base64 text begins: just after "}"
};

// Parses the header at the start of the bytes: the start text, " <", the keys as key=value
// separated by ";" (unknown keys are passed over, a key that is missing reads 0), ">" and
// "}" within the first cnThumbHeaderMax bytes. Values are decimal; crc may be written
// signed. False when the bytes hold no such header; the sizes are not checked here.
bool thumb_header_parse(const void* data, int64_t size, rThumbHeader& header);

// The bitmap of bytes that begin with a raw header and hold its whole block; null when the
// header or anything it claims fails. The caller owns the answer (Release).
cBitmap* thumb_header_read(const void* data, int64_t size);

// The thumbnail of a file of kind 1: the container's thumbnail chunk when the file is a
// container with the signature, else the raw header's picture; null when neither reads or
// the file cannot be opened. Straight alpha, as stored; the caller owns it (Release).
cBitmap* thumb_load_file(std::string_view file_name, std::string_view signature);
// The same over an opened flow, read from its start.
cBitmap* thumb_load_flow(cFlow& flow, std::string_view signature);
