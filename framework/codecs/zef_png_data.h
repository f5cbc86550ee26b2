// PNG image data: the row filters, the inflate and deflate streams that carry the rows
// through IDAT chunks, and the image-data record cPNG_IDAT that decodes into and encodes
// from a bitmap. The JNG codec codes its alpha channel with the same pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/codecs/zef_png_chunks.h"

struct z_stream_s;
class cBase;

// The size of the IDAT chunks the writers make.
constexpr int32_t cnPNGIDATSize = 65520;

// Undoes the filter of one row in place: row and prior are the row's data bytes without
// the filter byte, prior the previous row's (zeros for the first row of an image or pass),
// bpp the filter distance. Filter types above 4 leave the row as it is.
void png_unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prior, int64_t size, int32_t bpp,
                      ePNGCpuPath path = ePNGCpuPath::best);

// Bytes of the uncompressed image data (filter bytes included, every Adam7 pass); the
// largest int64_t when it does not fit.
int64_t png_image_data_size(int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7);

// Inflates a whole zlib stream in one call when it holds exactly size bytes: true with
// out filled and, when end is given, the offset right after the deflate data in *end.
// False, with out undefined, for anything else (a damaged or short stream, more data than
// size, a preset dictionary, a window of more than 32 KiB or a declared window the data
// may reach past, no memory): the caller then inflates it in pieces with zlib, which finds
// the same failures and reports them with its codes. The Adler-32 is not checked, as the
// inflater in pieces does not check it.
bool png_inflate_whole(const uint8_t* stream, int64_t stream_size, uint8_t* out, int64_t size,
                       int64_t* end = nullptr);

// The image data of that geometry must fit in what is left of the flow at zlib's best
// ratio: a header that claims more cannot make a reader take memory for pixels that are
// not there. Raises 302 "{dx*dy>flow.Size}"; nothing for a flow of unknown size.
void png_check_data_fits(cFlow& flow, int64_t width, int64_t height, uint8_t color_type, uint8_t depth, bool adam7);

// The Paeth predictor.
inline uint8_t png_paeth(int a, int b, int c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int pc = a + b - 2 * c < 0 ? 2 * c - a - b : a + b - 2 * c;
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The writer's choice of filter per row. Each candidate buffer holds the filter-type byte
// followed by the row, so a chosen row goes to the deflater in one piece.
class cPNGRowFilter {
public:
  cPNGRowFilter();
  ~cPNGRowFilter();
  cPNGRowFilter(const cPNGRowFilter&) = delete;
  cPNGRowFilter& operator=(const cPNGRowFilter&) = delete;

  // Zeroed buffers for rows of row_bytes; raises 203 "{mem_alloc}".
  void Setup(int64_t row_bytes, int32_t bpp, ePNGCpuPath path = ePNGCpuPath::best);
  // Where the caller puts the next raw row (row_bytes bytes).
  uint8_t* Raw() const { return mRows[5] + 1; }
  // Filters the raw row and answers the chosen candidate: its filter byte, then the row
  // (row_bytes + 1 bytes). With no_filter every row is written with filter type 0.
  // Candidates are scored by how many of their bytes 2 to the end repeat one of the two
  // bytes before; the highest score wins, the lower type on a tie.
  const uint8_t* Choose(bool no_filter, int32_t& filter);

private:
  uint8_t* mRows[6] = {};  // [0] prior raw row, [1] Sub, [2] Up, [3] Average, [4] Paeth, [5] raw
  int64_t mRowBytes = 0;
  int32_t mBpp = 1;
  bool mPopcount = false;  // the processor's POPCNT counts the scores
};

// A deflate stream whose output goes out as IDAT chunks of cnPNGIDATSize bytes.
// Failures are recorded in the log owner's log and answered with false.
class cPNGDeflate {
public:
  // save_idat_tag is the tag of a chunk that cannot be written (316).
  cPNGDeflate(cBase* log_owner, const char* save_idat_tag);
  ~cPNGDeflate();
  cPNGDeflate(const cPNGDeflate&) = delete;
  cPNGDeflate& operator=(const cPNGDeflate&) = delete;

  // A stream of total bytes at zlib's level (-1 to 9; others raise 286 "{deflateInit:}").
  // At levels 0 and 1 and up to whole_limit bytes they are gathered and deflated in one
  // call by SaveFinish, with libdeflate at the level whose output measured no larger than
  // zlib's at this one; the zlib header names the level asked for, as zlib writes it. At
  // other levels, beyond whole_limit, or when memory for the whole stream cannot be had,
  // zlib deflates them as they come (window bits 15, memory level 8). Raises 286 or 203.
  void Start(int32_t level, int64_t total, int64_t whole_limit);
  // Deflates (or gathers) the bytes, writing an IDAT chunk each time the output block fills.
  bool SaveData(cFlow& flow, const uint8_t* bytes, int64_t count);
  // Finishes the stream and writes the rest as IDAT chunks.
  bool SaveFinish(cFlow& flow);

private:
  void WriteBlock(cFlow& flow, int32_t count);
  void FinishWhole(cFlow& flow);
  void End();

  cBase* mLogOwner;
  const char* mSaveTag;
  z_stream_s* mStream = nullptr;
  uint8_t* mOut = nullptr;
  // The whole stream's bytes while they are gathered.
  uint8_t* mWhole = nullptr;
  int64_t mWholeSize = 0;
  int64_t mWholeUsed = 0;
  int32_t mLevel = 0;
};

// Hands the inflater its next piece of compressed input: data and a size above 0, or raises.
using tPNGFeed = std::function<void(const uint8_t*& data, int32_t& size)>;

// An inflate stream over compressed input that arrives in pieces.
class cPNGInflate {
public:
  cPNGInflate();
  ~cPNGInflate();
  cPNGInflate(const cPNGInflate&) = delete;
  cPNGInflate& operator=(const cPNGInflate&) = delete;

  // Raises 286 "{inflateInit:...}".
  void Start();
  // Fills count bytes, asking feed for input whenever the stream has none. A zlib error
  // raises 286 "{inflate:...}"; a stream that ends before the bytes are filled raises 314
  // instead of waiting for output that cannot come.
  void Fill(uint8_t* out, int64_t count, const tPNGFeed& feed);

private:
  void End();
  z_stream_s* mStream = nullptr;
  bool mEnded = false;
};

// The decoder's side of the rows, as cPNGRowFilter is the writer's: each row is inflated
// with its filter byte and unfiltered against the row before it, or taken from image data
// inflated as a whole and unfiltered where it lies.
class cPNGRowReader {
public:
  // A row the inflater cannot fill is recorded in log_owner's log and raises 314 with
  // row_tag. The inflater and the feed must outlive the reader.
  cPNGRowReader(cPNGInflate& inflater, const tPNGFeed& feed, cBase* log_owner, const char* row_tag);
  ~cPNGRowReader();
  cPNGRowReader(const cPNGRowReader&) = delete;
  cPNGRowReader& operator=(const cPNGRowReader&) = delete;

  // Buffers for rows of up to row_bytes, the first row's prior zeroed; raises 203
  // "{mem_alloc}". The rows are unfiltered with the code of path.
  void Setup(int64_t row_bytes, ePNGCpuPath path = ePNGCpuPath::best);
  // Rows come from these size bytes of inflated image data instead of the inflater; the
  // data stays the caller's and is unfiltered in place. Call before the first row.
  void UseInflated(uint8_t* data, int64_t size);
  // The rows of an Adam7 pass start against a row of zeros again.
  void StartPass(int64_t row_bytes);
  // The next row of row_bytes, unfiltered with the filter distance bpp; valid until the
  // row after it is read.
  const uint8_t* Next(int64_t row_bytes, int32_t bpp);

private:
  cPNGInflate& mInflater;
  const tPNGFeed& mFeed;
  cBase* mLogOwner;
  const char* mRowTag;
  uint8_t* mCurrent = nullptr;
  uint8_t* mPrior = nullptr;
  ePNGCpuPath mPath = ePNGCpuPath::best;
  // Inflated image data: the rows, the next one's offset, the prior of the next row (the
  // zeros of mPrior at the start of a pass).
  uint8_t* mInflated = nullptr;
  int64_t mInflatedSize = 0;
  int64_t mAt = 0;
  const uint8_t* mLastRow = nullptr;
};

// The image data of a PNG: LoadChunk decodes the run of IDAT chunks that starts at the
// flow's position into the codec's bitmap; SaveChunk writes the codec's bitmap being saved.
class cPNG_IDAT : public cPNG_Chunk {
public:
  using cPNG_Chunk::cPNG_Chunk;
  ~cPNG_IDAT() override;
  cPNG_Chunk* Clone() const override;
  // flow stands after the first IDAT header; buffer is the codec's reading buffer, lent
  // for the compressed input. True when all rows were decoded and the CRC of the chunk in
  // which they ended matched; the flow then stands after that CRC. Image data within the
  // codec's whole_stream_limit is first read as the whole run of IDAT chunks (every CRC
  // checked) and inflated in one call; the flow then stands after the chunk in which the
  // deflate data ends, which is the chunk the rows end in unless the stream's closing bits
  // spill into the next. When that does not succeed, the flow goes back and the run is
  // decoded in pieces, which reports what is wrong with it.
  bool LoadChunk(cFlow* flow, const uint8_t* buffer, const rPNGChunkHeader* header, int32_t size) override;
  bool SaveChunk(cFlow* flow) override;

  // Decode with alpha into a 32-bit bitmap (set by the reader).
  bool alpha = false;
  // The tRNS colour key of a grey or RGB image becomes the alpha while the rows are
  // decoded, by the file's own samples at their full depth (set by the reader, with alpha).
  bool color_key = false;

private:
  // Inflates, unfilters and decodes every row (or every pass row) into the bitmap.
  void DecodeRows(cPNGRowReader& rows, bool adam7);
};
