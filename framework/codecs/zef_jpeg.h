// JPEG reading and writing on the system's JPEG library (its version-62 interface).
//
// cImageJPEG reads a JPEG file into a 24-bit bitmap and writes an image's bitmap as a
// baseline JPEG. Under it, cJPEGReader and cJPEGWriter code one JPEG stream from any byte
// source into a bitmap and from a bitmap into any byte sink, so that JPEG streams inside
// other containers (the JDAT chunks of a JNG file) share the same glue: the library's
// errors come back as 299 (errJPEGError) with the library's message and code in the tag,
// its warnings and trace messages are recorded in the owner's log without stopping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/raster/zef_bitmaps.h"

class cFlow;

// Codes of the unit.
enum : int32_t {
  errJPEGError = 299,
};

// Names the unit's codes and hands the others to the base provider.
std::unique_ptr<cExceptionString> jpeg_error_string(int32_t code);

// Where a reader takes the bytes of a JPEG stream from: fills up to size bytes of buffer
// and answers how many it gave, 0 at the end of the data. It may raise: the reader stops
// and the error reaches its caller.
using tJPEGRead = std::function<int32_t(uint8_t* buffer, int32_t size)>;
// Where a reader takes the bytes of a JPEG stream from when they lie in memory already: sets
// data to the next of them and answers how many, 0 at the end of the data. The library
// reads them where they lie: no copy into the reader's buffer, and its fast Huffman path
// (512 bytes a block ahead) runs up to the last MCUs instead of stopping near the end of
// every buffer. They must stay, unchanged, until the reader is gone. It may raise like
// tJPEGRead.
using tJPEGView = std::function<int64_t(const uint8_t*& data)>;
// Where a writer puts the bytes of a JPEG stream: false when they could not all be stored
// (the library's write error follows). It may raise like tJPEGRead.
using tJPEGWrite = std::function<bool(const uint8_t* data, int32_t size)>;
// Asked before every row with the rows done so far and the total, and once more with
// rows_done = total after the last row; it stops the coder by raising.
using tJPEGRowHook = std::function<void(int64_t rows_done, int64_t total)>;
// The library's progress monitor: asked with the percentage done whenever it changes;
// false stops the coder at once with 297 (errProgressBreak) and the stop tag.
using tJPEGMonitor = std::function<bool(double percent)>;

// A flow from its current position on; with limit >= 0 no more than limit bytes of it (a
// stream embedded in a larger one).
tJPEGRead jpeg_flow_read(cFlow* flow, int64_t limit = -1);
// size bytes at data; the block stays the caller's and must outlive the reader.
tJPEGRead jpeg_memory_read(const void* data, int64_t size);
// size bytes at data in place; the block stays the caller's and must outlive the reader.
tJPEGView jpeg_memory_view(const void* data, int64_t size);
// The bytes of a memory flow from its position to its end in place, when they lie in one
// run of memory (a flow opened on a block, or written in chunks cut in turn from one); the
// flow then stands at its end, as after reading them. Null for any other flow and for a
// split memory flow, which are read through tJPEGRead. The flow must not change
// while the reader lives.
tJPEGView jpeg_flow_view(cFlow* flow);
// Writes at the flow's position.
tJPEGWrite jpeg_flow_write(cFlow* flow);

// What the coders share: the library's error manager and progress monitor, and the link
// to the owner whose log receives the library's messages.
class cJPEGCoder {
public:
  cJPEGCoder(const cJPEGCoder&) = delete;
  cJPEGCoder& operator=(const cJPEGCoder&) = delete;

  // Installs the library's progress monitor; false from the monitor raises 297 with
  // stop_tag.
  void SetMonitor(tJPEGMonitor monitor, std::string stop_tag);
  // The monitor's closing report: 100.0 once more when the last value reported was not
  // 100.0; its answer is ignored.
  void FinalReport();

  // At most this many of the library's messages are recorded in the owner's log in one
  // operation: a damaged progressive stream can raise dozens of warnings per input byte.
  static constexpr int32_t cnMessageLimit = 1000;
  // More scans than this in one stream stop the reader: every scan passes over the whole
  // picture, so a stream of many tiny scans would keep it busy for hours.
  static constexpr int32_t cnScanLimit = 1000;

  struct rGlue;  // the library's side, defined in the .cpp

protected:
  explicit cJPEGCoder(cException* owner);
  ~cJPEGCoder();

  // Raises the failure that stopped the library: an error of a callback as it was
  // raised, else 299 with the library's message and code.
  [[noreturn]] void RaiseFailure();

  std::unique_ptr<rGlue> mGlue;
};

// Reads one JPEG stream into a bitmap: ReadHeader, then Decode.
class cJPEGReader : public cJPEGCoder {
public:
  // owner receives the library's warnings and trace messages in its log.
  cJPEGReader(cException* owner, tJPEGRead read);
  cJPEGReader(cException* owner, tJPEGView view);
  ~cJPEGReader();

  // Reads the header up to the first scan, with dct_method as the library's DCT method
  // (0 the accurate integer method, 1 the fast one, 2 floating point). A colour space
  // other than grey or RGB output (CMYK, YCCK) is refused with 299 and the library's
  // "Unsupported color conversion request".
  void ReadHeader(uint8_t dct_method);
  int32_t Width() const;
  int32_t Height() const;
  // 1 for a grey picture, 3 for a colour one.
  int32_t Components() const;

  // Decodes every row into bitmap, which must be opened at Width x Height in a 24-bit or
  // 32-bit format; alpha is left as it is. Colour rows take red, green and blue as they
  // are; a grey row takes each sample s as grey_levels[s] in red, green and blue (the
  // identity when grey_levels is null), and the bitmap then owns a 256-entry palette of
  // those levels. before_row may be null. With neither before_row nor a monitor, colour
  // rows of three bytes are asked of the library several at a time.
  void Decode(cBitmap& bitmap, const uint8_t* grey_levels, const tJPEGRowHook& before_row);
  // The rows Decode has written whole, from the top; after a failure, the rows from this
  // one on are those it did not finish.
  int32_t RowsDone() const { return mRowsDone; }

  struct rSource;  // the library's source manager, defined in the .cpp

private:
  tJPEGRead mRead;
  tJPEGView mView;
  bool mHeader = false;
  int32_t mRowsDone = 0;
};

// Writes a bitmap as one baseline JPEG stream.
class cJPEGWriter : public cJPEGCoder {
public:
  cJPEGWriter(cException* owner, tJPEGWrite write);
  ~cJPEGWriter();

  // The bitmap's red, green and blue (alpha is dropped) as a sequential baseline JPEG of
  // the quality (0..100) with the library's other defaults: YCbCr with 2x2 chroma
  // subsampling, standard Huffman tables, a JFIF marker. before_row may be null. With
  // neither before_row nor a monitor, rows the library reads as they lie are given to it
  // several at a time.
  void Encode(const cBitmap& bitmap, int32_t quality, const tJPEGRowHook& before_row);

  // The write function is given the stream in blocks of this size, the last one shorter,
  // so that a stop or failure midway leaves only whole blocks written. Into a file each
  // block is a call to the system: at 4 KiB those calls took a tenth of a save.
  static constexpr int32_t cnBlockSize = 65536;

  struct rDestination;  // the library's destination manager, defined in the .cpp

private:
  tJPEGWrite mWrite;
};

// The JPEG codec: Open reads a JPEG file into a px24BGR bitmap (grey pictures with a
// 256-entry grey palette attached), SaveFrom writes Bitmap(0) of an image as a baseline
// JPEG at the flow's position.
class cImageJPEG : public cImage {
  ZEF_KIND(cImageJPEG, cImage)

public:
  // option: the library's DCT method for reading (0: the accurate integer method);
  // quality: 0..100 for writing.
  explicit cImageJPEG(uint8_t option = 0, int32_t quality = 85, tImageProgress callback = nullptr);

  cImage* Clone(bool deep, cImage* target) override;
  bool Open(cFlow* flow) override;
  bool SaveFrom(cFlow* flow, cImage* image) override;

  uint8_t Option() const { return mOption; }
  int32_t Quality() const { return mQuality; }
  // Pictures of more pixels are refused with 203 before any pixel memory is taken.
  int64_t MaxPixels() const { return mMaxPixels; }
  void SetMaxPixels(int64_t pixels) { mMaxPixels = pixels; }

  // 2^28 pixels: a 24-bit bitmap of 768 MiB.
  static constexpr int64_t cnDefaultMaxPixels = int64_t(1) << 28;

private:
  uint8_t mOption;
  int32_t mQuality;
  int64_t mMaxPixels = cnDefaultMaxPixels;
};
