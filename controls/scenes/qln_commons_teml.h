// ZodiZero blocks several readers and writers share: a list of texts written as a block of
// numbered lines, the placement of a window (rFormConfig) written as a "FormConfig" block,
// and pictures embedded in a document as a "bitmap" entry followed by its raw data.
//
//   teml_write_strings(flow, "  ", &recent, "recent_files");
//   ...
//   for (const rTCToken* token = first; token; token = token->next) {
//     if (teml_read_strings(token, &recent, "recent_files")) continue;  // now on its "~]"
//     if (config.Read(token, "form_comp")) continue;
//   }
//
// Readers take the document's tokens as the parser made them and leave a found block's
// cursor on its closing token. Names and labels compare as the query helpers compare them:
// without regard to ASCII case and trailing blanks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class cBitmap;
class cWriteFlow;
struct rTCToken;

// ---- string lists ----

// Nothing for a null or empty list. Otherwise one line each: indent + "~[" + name + "]";
// per text, numbered from 1 with at least two digits: indent + "  ~<ln01=" + the text in
// double quotes (quotes doubled) + ">"; last indent + "~]". Raises 287 when the flow fails.
void teml_write_strings(cWriteFlow& writer, std::string_view indent, const std::vector<std::string>* list,
                        std::string_view name);
// False (list untouched) for a null list or when cursor is not the start of a structure of
// that name. Otherwise the list is emptied and refilled, in the order of the file, with the
// text of every property whose name begins with "ln" (the number is not read) in the spans
// up to the structure's end; values that are no text are passed over. The cursor is left on
// the closing token (on the last token when the document ends first). True.
bool teml_read_strings(const rTCToken*& cursor, std::vector<std::string>* list, std::string_view name);

// ---- path lists ----

// Nothing for an empty list. Otherwise an empty line, indent + "~[" + name + "]", per path
// indent + "  ~<" + key + "=" + the path in double quotes (quotes doubled) + ">", and
// indent + "~]": the recently used files and folders of the settings files.
void teml_write_paths(cWriteFlow& writer, std::string_view indent, std::string_view name, std::string_view key,
                      const std::vector<std::string>& paths);
// False (cursor untouched) unless cursor opens a structure of that name. Otherwise every
// property named key with a text value inside it is handed to append, in the file's order,
// and the cursor is left on the closing token (null when the document ends first). True.
bool teml_read_paths(const rTCToken*& cursor, std::string_view name, std::string_view key,
                     const std::function<void(const std::string&)>& append);

// ---- window placements ----

#pragma pack(push, 1)
// One window's placement: maximised, the outer rectangle in screen pixels and the client
// size. Packed to the 25 bytes settings keep. "Unset" when x, y, w and h are all -1.
struct rFormConfig {
  bool max = false;
  int32_t x = -1;
  int32_t y = -1;
  int32_t w = -1;
  int32_t h = -1;
  int32_t cw = -1;
  int32_t ch = -1;

  // Not maximised, every number -1.
  void Init();
  void Done() {}
  bool IsUnset() const;
  // Takes the window's frame position and size, client size and maximised state (a
  // maximised window keeps the normal place already held); true when x, y, w, h or max
  // changed (the client size alone does not count). False for null.
  bool CaptureFrom(const QWidget* window);
  // The client gets cw x ch (unless position_only: it keeps its size) and the frame's corner
  // goes to (x, y), whole on the monitor holding most of it (window_restore_in). A record
  // unset, off every monitor or with a client below 1 pixel centres the window on the screen
  // at the size it has. Maximised: that normal place first, then maximised. Frames come
  // from the window manager after mapping: a window placed before it is shown (its native
  // window is made here) ends with its frame where it was and its client the size it was.
  void ApplyTo(QWidget* window, bool position_only) const;
  // indent + "~[FormConfig@" + name + "]" ("~[FormConfig]" without a name), the lines
  // "  ~<max=yes>" (or no), "  ~<x  =..>", "  ~<y  =..>", "  ~<w  =..>", "  ~<h  =..>",
  // "  ~<cw =..>", "  ~<ch =..>" after the indent, and indent + "~]". Raises 287 when the
  // flow fails.
  void Write(cWriteFlow& writer, std::string_view indent, std::string_view name) const;
  // False when cursor is not the start of a "FormConfig" structure labelled name (an empty
  // name: one without label). Otherwise the spans up to its end set max ("true", "on" or
  // "yes" in any case) and the numbers they name; what they do not name keeps its value.
  // The cursor is left on the closing token (on the last token when the document ends
  // first). True.
  bool Read(const rTCToken*& cursor, std::string_view name);
};
#pragma pack(pop)
static_assert(sizeof(rFormConfig) == 25, "settings keep the packed record");

// ---- embedded pictures ----

// Largest picture an embedded entry may hold, in pixels: 2^28, as the image readers allow.
inline constexpr int64_t cnEmbeddedBitmapMaxPixels = int64_t(1) << 28;

// Reads the entry "~{bitmap@name <geo=..;dx=..;dy=..;crc=..;blsz=..;bfsz=..;dtsz=..;
// delimiter=..>}" and the raw block after it into the bitmap. geo names the pixel order
// (RGB, BGR, RGBA, BGRA, ARGB or ABGR), dx and dy the size; the block is blsz bytes of
// Base64 text whose CRC-32 (started at FFFFFFFF, not inverted) is crc, decoding to bfsz
// bytes of a zlib stream that inflates to dtsz bytes, the rows of the picture as they lie.
// False for any missing or wrong property, size, CRC or encoding and for a picture larger
// than cnEmbeddedBitmapMaxPixels; every size is checked before memory is taken for it. A
// bitmap that held pixels may be closed afterwards. Nothing is logged.
bool teml_bitmap_read(const rTCToken* entry, cBitmap* bitmap, std::string_view name);

// The sizes and checksum of an encoded picture block, as a "bitmap" entry or a raw
// thumbnail header names them; sizes are 64-bit so that claims are checked before use.
struct rTemlBitmapBlock {
  uint8_t geo = 0;  // pixel-format selector, bmf_24RGB .. bmf_32ABGR
  int64_t dx = 0, dy = 0;
  uint32_t crc = 0;
  int64_t blsz = 0, bfsz = 0, dtsz = 0;
};
// Whether the claims hold together before anything is read: a pixel order of the six, sizes
// above 0, blsz within the available bytes, at most max_pixels pixels, dtsz the pixel data
// of dx x dy in that order, and bfsz no more than blsz Base64 characters can hold.
bool teml_bitmap_block_fits(const rTemlBitmapBlock& block, int64_t available, int64_t max_pixels);
// Decodes blsz bytes of text (checked by teml_bitmap_block_fits first) into the bitmap:
// CRC, Base64 to exactly bfsz bytes, inflating to exactly dtsz bytes (stopping there).
// False on any mismatch; a bitmap that held pixels may be closed afterwards.
bool teml_bitmap_decode(const rTemlBitmapBlock& block, const void* text, cBitmap* bitmap);
