/*
 * Reads and writes JNG streams, in which JDAT chunks hold the colour as JPEG and IDAT chunks hold
 * a deflated alpha channel, both decoded into one shared bitmap. ReadStream walks the chunks and
 * hands the first IDAT and the first JDAT to ReadRun, which builds the bitmap if needed and lets
 * the record's LoadChunk pull its whole run through cJNGRun. JHDR has to come before either, since
 * it supplies the bitmap's size and kind. WriteStream goes the other way: it lists the records,
 * and their SaveChunk methods take the pixels from the bitmap being saved. mJHDR points at a
 * record in the chunk list, so it is cleared whenever that list is dropped.
 */
#include "framework/codecs/zef_jng.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_colors.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png_data.h"

// ---- errors ----

namespace {

constexpr rErrorText cnJNGErrors[] = {
    {errJNGJHDRNotFirst, "errJNGJHDRNotFirst", "JHDR chunk is not first."},
    {errJNGMultipleJHDR, "errJNGMultipleJHDR", "Multiple occurences of JHDR chunk is not allowed."},
    {errJNGBuildBitmap, "errJNGBuildBitmap", "Failed to initialize the internal bitmap."},
    {errJNGReadingJPEG, "errJNGReadingJPEG", "Failed reading internal JPEG stream."},
    {errJNGJHDRNotFound, "errJNGJHDRNotFound", "JHDR chunk not found."},
    {errJNGInvalidCType, "errJNGInvalidCType", "Encountered invalid Color Type."},
    {errJNGInvalidDepth, "errJNGInvalidDepth", "Encountered invalid Bit Depth."},
};

constexpr char cnJNGOpenTag[] = "{cImageJNG.Open}";
constexpr char cnJNGSaveTag[] = "{cImageJNG.SaveFrom}";

// The data of a run of chunks of one type, read in pieces straight from the flow. Each
// chunk's CRC is checked as soon as its last byte has been read, before that piece is
// used; chunks of the passed-over types are skipped unread; any other chunk ends the run
// (the colour) or fails it (the alpha). Nothing is taken into memory for a chunk, so its
// length costs nothing before its bytes are there.
class cJNGRun {
public:
  struct rKind {
    const char* type;      // the chunks whose data is read
    const char* skipped1;  // chunks passed over
    const char* skipped2;  // null when there is one kind only
    bool other_fails;      // any other chunk raises 301 with its type; else it ends the run
    const char* read_tag;
    const char* seek_tag;
  };

  // The flow stands at the header of the first chunk of the run.
  cJNGRun(cFlow& flow, const rKind& kind) : mFlow(flow), mKind(kind) {}

  // Up to size bytes into buffer; 0 at the end of the run.
  int32_t Read(uint8_t* buffer, int32_t size) {
    while (!mEnded) {
      if (mRemaining > 0) {
        // A read stops at the end of the current chunk, so the stored CRC is never mistaken for
        // data. With 100 bytes left and a size of 4096 the caller gets 100, and the next call
        // opens the next chunk.
        const int32_t n = int32_t(std::min<int64_t>(mRemaining, std::max(size, 0)));
        if (n <= 0) return 0;
        if (!mFlow.Read(buffer, n)) raise_png_error(errPNGFlowCorrupted, mKind.read_tag);
        mCRC = crc32_update(mCRC, buffer, n);
        mRemaining -= uint32_t(n);
        if (mRemaining == 0) CheckCRC();
        return n;
      }
      NextChunk();
    }
    return 0;
  }

  // Reads what is left of the current chunk into its CRC and checks it: data after the
  // end of the coded stream is guarded like the rest.
  void Finish(uint8_t* scratch, int32_t size) {
    // Stops at the end of the current chunk without opening another. Further chunks of the run
    // stay unread here, and ReadStream passes over them later. Nothing happens if the chunk was
    // already read to its end.
    while (!mEnded && mRemaining > 0 && Read(scratch, size) > 0) {
    }
  }

private:
  void CheckCRC() {
    uint8_t stored[4];
    if (!mFlow.Read(stored, 4)) raise_png_error(errPNGFlowCorrupted, mKind.read_tag);
    // The running CRC starts as all ones and is inverted only here, as PNG defines it.
    if (png_get32(stored) != (mCRC ^ 0xFFFFFFFFu)) raise_png_error(errPNGInvalidCRC, "{lcrc<>ccrc}");
  }

  // Called only when the current chunk is used up. It either opens a chunk of the wanted type,
  // steps over one, or ends the run; after a step mRemaining is still 0, so the loop in Read calls
  // it again.
  void NextChunk() {
    uint8_t head[8];
    if (!mFlow.Read(head, 8)) raise_png_error(errPNGFlowCorrupted, mKind.read_tag);
    const uint32_t length = png_get32(head);
    if (length > cnPNGMaxChunkLength) raise_png_error(errPNGInvalidChunkSize, "{dt_size>2^31-1}");
    const char* type = reinterpret_cast<const char*>(head + 4);
    if (std::memcmp(type, mKind.type, 4) == 0) {
      // The CRC of a chunk covers its type as well as its data, but not its length, so the sum
      // begins with the four type bytes.
      mCRC = crc32_update(0xFFFFFFFFu, type, 4);
      mRemaining = length;
      // An empty chunk only carries its CRC.
      if (length == 0) CheckCRC();
      return;
    }
    if (std::memcmp(type, mKind.skipped1, 4) == 0 || (mKind.skipped2 && std::memcmp(type, mKind.skipped2, 4) == 0)) {
      // The extra 4 bytes are the CRC of the skipped chunk, which is not checked here.
      if (!mFlow.Seek(mFlow.Curr() + int64_t(length) + 4)) raise_error(errZEFCall, mKind.seek_tag);
      return;
    }
    if (mKind.other_fails) raise_png_error(errPNGInvalidChunkType, "{\"" + std::string(type, 4) + "\"}");
    // The header of the foreign chunk has been consumed by now. ReadRun makes up for this by
    // seeking to a position it noted beforehand.
    mEnded = true;
  }

  cFlow& mFlow;
  // Held by reference, so the kind must outlive the run; the two kinds below are constants of the
  // namespace.
  const rKind& mKind;
  uint32_t mRemaining = 0;
  uint32_t mCRC = 0;
  bool mEnded = false;
};

// Colour and alpha chunks may be interleaved in the stream, so each run passes over the chunks of
// the other. The alpha run fails at any further type, while the colour run just ends there, for
// example at a JSEP.
constexpr cJNGRun::rKind cnAlphaRun{"IDAT", "JDAT", nullptr, true, "{f.Read}", "{f.Seek}"};
constexpr cJNGRun::rKind cnColorRun{"JDAT", "JDAA", "IDAT", false, "{mFlow.Read}", "{mFlow.Seek}"};

// The codec that owns a record; records are made by it alone.
cImageJNG& owner_of(cPNGChunkOwner* png) {
  auto* jng = png ? dynamic_cast<cImageJNG*>(png->Image()) : nullptr;
  if (!jng) raise_error(errInvariant, "{mPng=NIL}");
  return *jng;
}

}  // namespace

std::unique_ptr<cExceptionString> jng_error_string(int32_t code) {
  return unit_error_string(code, jng_error_string, cnJNGErrors);
}

void raise_jng_error(int32_t code, std::string_view tag) { raise_unit_error(code, jng_error_string, tag); }

// ---- JHDR ----

namespace {

const rPNGChunkHeader cnAlphaHeader{13, {'I', 'H', 'D', 'R'}};

}  // namespace

cJNG_JHDR::cJNG_JHDR(cImagePNG* png, const rPNGChunkHeader& header)
    : cPNG_Chunk(png, header), mAlphaHeader(std::make_unique<cPNG_IHDR>(png, cnAlphaHeader)) {}

cJNG_JHDR::cJNG_JHDR(const cJNG_JHDR& other) : cPNG_Chunk(other), rJNGHeader(other) {
  // The alpha header is copied too, so that each JHDR owns its own. Its codec pointer and the
  // list's IHDR link still have to be set for the copy, which RelinkJHDR does.
  mAlphaHeader.reset(static_cast<cPNG_IHDR*>(other.mAlphaHeader->Clone()));
  if (!mAlphaHeader) throw std::bad_alloc();
}

cJNG_JHDR::~cJNG_JHDR() = default;

cPNG_Chunk* cJNG_JHDR::Clone() const { return CloneOf(*this); }

// Reads the 16 bytes of JHDR and builds from them a stand-alone PNG header, so that code written
// for PNG chunks finds the IHDR it expects although a JNG stream has none.
bool cJNG_JHDR::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    uint8_t b[16];
    if (!Read(b, 16)) raise_png_error(errPNGFlowCorrupted, "{Self.Read}");
    width = png_get32(b);
    height = png_get32(b + 4);
    color_type = b[8];
    sample_depth = b[9];
    compression = b[10];
    interlace = b[11];
    alpha_depth = b[12];
    alpha_compression = b[13];
    alpha_filter = b[14];
    alpha_interlace = b[15];
    // As in PNG: larger sizes would turn negative as bitmap sizes.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) raise_png_error(errPNGInvalidImageDims, "{dx or dy > 2^31-1}");
    // Only grey or colour matters for this type: both alpha variants map to the plain PNG type,
    // because the alpha travels in chunks of its own.
    uint8_t png_type = cnCM_Grey;
    switch (color_type) {
      case cnJNG_Grey:
      case cnJNG_GreyAlpha: png_type = cnCM_Grey; break;
      case cnJNG_Color:
      case cnJNG_ColorAlpha: png_type = cnCM_RGB; break;
      default: raise_jng_error(errJNGInvalidCType, "{mData.ctype}");
    }
    cPNG_IHDR& alpha = *mAlphaHeader;
    alpha.mPng = mPng;
    alpha.width = width;
    alpha.height = height;
    alpha.color_type = png_type;
    alpha.compression = alpha_compression;
    alpha.filter = alpha_filter;
    alpha.interlace = alpha_interlace;
    // The grey levels serve the tRNS and bKGD samples of the 8-bit colour data, whatever
    // the depth of the alpha channel.
    alpha.bit_depth = 8;
    alpha.Derive();
    // Set only after Derive has run, so that what it works out rests on 8 bits. Moving this line
    // up would tie those values to the alpha depth.
    alpha.bit_depth = alpha_depth;
    alpha.row_bytes = png_row_bytes(width, png_type, alpha_depth);
    // The list only borrows the header, which this JHDR owns, so the link is good for as long as
    // the JHDR exists. cJNG_JDAT::LoadChunk takes its grey levels through it.
    if (cPNG_Entry* list = List()) list->IHDR = &alpha;
  });
}

bool cJNG_JHDR::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    cBitmap* bitmap = mPng ? mPng->SaveBitmap() : nullptr;
    if (!bitmap) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    // The same test decides in WriteStream whether an IDAT is written. The two must agree, or the
    // header would announce an alpha channel that does not follow, or hide one that does.
    const bool alpha = bitmap->Is32Bit();
    width = uint32_t(bitmap->Width());
    height = uint32_t(bitmap->Height());
    color_type = alpha ? cnJNG_ColorAlpha : cnJNG_Color;
    sample_depth = 8;
    compression = 8;
    interlace = 0;
    alpha_depth = alpha ? 8 : 0;
    alpha_compression = alpha_filter = alpha_interlace = 0;
    uint8_t b[16];
    png_put32(b, width);
    png_put32(b + 4, height);
    const uint8_t rest[8] = {color_type,  sample_depth,      compression,  interlace,
                             alpha_depth, alpha_compression, alpha_filter, alpha_interlace};
    std::memcpy(b + 8, rest, 8);
    mHdr.dt_size = 16;
    png_write_chunk(*flow, "JHDR", b, 16);
  });
}

// ---- the alpha channel ----

cPNG_Chunk* cJNG_IDAT::Clone() const { return CloneOf(*this); }

// Expects the flow at the header of the first IDAT, where ReadRun puts it, and decodes the whole
// run row by row. The buffer holds no data on entry: it is working space for the compressed input.
bool cJNG_IDAT::LoadChunk(cFlow* flow, const uint8_t* buffer, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, buffer, header, size);
  return Guarded([&] {
    cImageJNG& jng = owner_of(mPng);
    if (!jng.mJHDR) raise_jng_error(errJNGJHDRNotFound, "{cImageJNG(mPng).JHDR=NIL}");
    const cJNG_JHDR& jhdr = *jng.mJHDR;
    if (jhdr.alpha_compression != 0) raise_error(errInvariant, "{cImageJNG(mPng).JHDR.mData.acompr<>0}");
    const int depth = jhdr.alpha_depth;
    // Depths of 2, 4 and 16 are refused, and so is 0, which means that an IDAT in a stream
    // declared without alpha ends the reading.
    if (depth != 1 && depth != 8) raise_jng_error(errJNGInvalidDepth, "{decode=NIL}");
    if (!flow || !buffer || size <= 0) raise_contract_error(errPreCondition, "{flow,buffer}");
    cBitmap* bitmap = jng.CommonBitmap();
    if (!bitmap || !bitmap->Order()) raise_error(errInvariant, "{mPng.Bitmap=NIL}");

    cJNGRun run(*flow, cnAlphaRun);
    // The cast is needed because the inherited signature takes a const buffer; ReadRun passes the
    // codec's own mReadBuffer, which may be written to.
    uint8_t* input = const_cast<uint8_t*>(buffer);
    const tPNGFeed feed = [&](const uint8_t*& data, int32_t& n) {
      n = run.Read(input, size);
      // The inflater asks only while rows are still missing, so an empty answer means that the
      // data stopped too early.
      if (n <= 0) raise_png_error(errPNGFlowCorrupted, "{mFeed}");
      data = input;
    };
    cPNGInflate inflater;
    inflater.Start();

    const int64_t width = bitmap->Width(), height = bitmap->Height();
    // Rows are packed and rounded up to whole bytes: 10 samples take (10 + 7) / 8 = 2 bytes at
    // depth 1 and 10 bytes at depth 8.
    const int64_t row_bytes = (width * depth + 7) / 8;
    cPNGRowReader rows(inflater, feed, mPng->Image(), "{Self.LoadRow}");
    rows.Setup(row_bytes, jng.Settings().cpu_path);
    // A 24-bit bitmap has no alpha to take the samples: they are decoded and dropped.
    const bool store = bitmap->Is32Bit();
    const int64_t step = bitmap->PixelGeometry()->bytes_per_unit;
    const int alpha_offset = bitmap->Order()[3];

    for (int64_t y = 0; y < height; ++y) {
      // The alpha has no percentage of its own: the callback is only asked to go on.
      jng.Progress(-99.99, "{cJNG_IDAT.LoadChunk}");
      // The filter distance is 1 byte at both depths, since no sample is wider than that. Rows
      // have to be taken in order, as PNG filters refer to the row before.
      const uint8_t* s = rows.Next(row_bytes, 1);
      if (store) {
        uint8_t* d = bitmap->Data() + y * bitmap->Stride() + alpha_offset;
        if (depth == 8) {
          for (int64_t x = 0; x < width; ++x, d += step) *d = s[x];
        } else {
          // The leftmost sample sits in the highest bit. For x = 10 this reads byte 1 and shifts
          // by 7 - 2 = 5; a set bit becomes 255, fully opaque.
          for (int64_t x = 0; x < width; ++x, d += step) *d = (s[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        }
      }
    }
    run.Finish(input, size);
  });
}

// Gathers the alpha bytes of each row into a plain 8-bit grey row, then filters and deflates it as
// PNG image data. The bitmap must be a 32-bit one, which WriteStream ensures by adding this record
// for no other kind.
bool cJNG_IDAT::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    cImageJNG& jng = owner_of(mPng);
    const cBitmap* bitmap = jng.SaveBitmap();
    if (!bitmap || !bitmap->Order()) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    if (!bitmap->Is32Bit()) raise_error(errInvariant, "{mPng.mSaveBitmap.PixelGeometry.pixel_format}");
    cPNGDeflate deflater(mPng->Image(), "{Self.SaveIDAT}");
    const int64_t width = bitmap->Width(), height = bitmap->Height();
    // Each row is one byte longer than its samples because the filter type precedes them: 100 by
    // 50 pixels make 101 * 50 = 5050 bytes to compress.
    deflater.Start(jng.Settings().compression_level, (width + 1) * height, jng.Settings().whole_stream_limit);
    cPNGRowFilter filter;
    filter.Setup(width, 1, jng.Settings().cpu_path);
    const int64_t step = bitmap->PixelGeometry()->bytes_per_unit;
    const int alpha_offset = bitmap->Order()[3];
    const bool no_filter = jng.Settings().no_filter;
    double last = -1.0;
    for (int64_t y = 0; y < height; ++y) {
      const uint8_t* s = bitmap->Data() + y * bitmap->Stride() + alpha_offset;
      uint8_t* raw = filter.Raw();
      for (int64_t x = 0; x < width; ++x, s += step) raw[x] = *s;
      int32_t type = 0;
      const uint8_t* row = filter.Choose(no_filter, type);
      if (!deflater.SaveData(*flow, row, width + 1)) raise_png_error(errPNGSaveRow, "{Self.SaveData}");
      jng.ProgressRows(y + 1, height, last, "{cJNG_IDAT.SaveChunk}");
    }
    if (!deflater.SaveFinish(*flow)) raise_png_error(errPNGSaveRow, "{Self.SaveFinish}");
  });
}

// ---- the colour ----

cJNG_JDAT::~cJNG_JDAT() { mem_free(mBlock); }

// Not CloneOf: a copy must not share the writer's block.
cPNG_Chunk* cJNG_JDAT::Clone() const {
  try {
    // The copy starts with no codec and no block. Until it is attached to a cImageJNG, its
    // LoadChunk and SaveChunk fail in owner_of.
    return new cJNG_JDAT(nullptr, mHdr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Here the JPEG reader does the pulling: it asks the run for bytes whenever it needs some, so the
// data and size arguments are not used for input and ReadRun passes null and 0.
bool cJNG_JDAT::LoadChunk(cFlow* flow, const uint8_t* data, const rPNGChunkHeader* header, int32_t size) {
  cPNG_Chunk::LoadChunk(flow, data, header, size);
  return Guarded([&] {
    cImageJNG& jng = owner_of(mPng);
    if (!flow) raise_contract_error(errPreCondition, "{flow=NIL}");
    cBitmap* bitmap = jng.CommonBitmap();
    if (!bitmap || !bitmap->Order()) raise_error(errInvariant, "{mPng.Bitmap=NIL}");
    const cPNG_Entry* list = List();
    const uint8_t* grey_levels = list && list->IHDR ? list->IHDR->sample_table : nullptr;

    cJNGRun run(*flow, cnColorRun);
    cJPEGReader reader(&jng, [&run](uint8_t* buffer, int32_t n) { return run.Read(buffer, n); });
    reader.ReadHeader(jng.mDctMethod);
    // The JPEG stream states its own size, independent of JHDR. Since the bitmap was made from
    // JHDR, a different size must be refused before Decode writes rows into it.
    if (reader.Width() != bitmap->Width() || reader.Height() != bitmap->Height()) {
      raise_png_error(errPNGInvalidImageDims, "{cinfo:dims<>mPng.Bitmap:dims}");
    }
    double last = -1.0;
    reader.Decode(*bitmap, grey_levels, [&](int64_t done, int64_t total) {
      if (done > 0) jng.ProgressRows(done, total, last, "{cJNG_JDAT.LoadChunk}");
    });
    uint8_t scratch[4096];
    // The JPEG reader may stop before the chunk does; reading the remainder brings the chunk's CRC
    // to its check.
    run.Finish(scratch, int32_t(sizeof scratch));
  });
}

// Writes the gathered bytes as one JDAT chunk and empties the block. A failed write is raised
// again, because Guarded only answers false and the encoder would otherwise carry on with a full
// block.
void cJNG_JDAT::FlushOut(cFlow& flow) {
  if (!Guarded([&] { png_write_chunk(flow, "JDAT", mBlock, uint32_t(mBlockUsed), "{mFlow.Write}"); })) {
    raise_error(errSubFnCall, "{FlushOut}");
  }
  mBlockUsed = 0;
}

bool cJNG_JDAT::SaveChunk(cFlow* flow) {
  return Guarded([&] {
    cImageJNG& jng = owner_of(mPng);
    const cBitmap* bitmap = jng.SaveBitmap();
    if (!bitmap || !bitmap->Order()) raise_contract_error(errPreCondition, "{mSaveBitmap=NIL}");
    if (!flow) raise_contract_error(errPreCondition, "{flow=NIL}");
    // Allocated on the first save, reused by later ones and freed by the destructor.
    if (!mBlock && !mem_alloc(mBlock, cnPNGIDATSize)) raise_error(errNEnoughMem, "{mem_alloc}");
    mBlockUsed = 0;
    // The library's output is gathered into chunks of cnPNGIDATSize bytes.
    cJPEGWriter writer(&jng, [&](const uint8_t* bytes, int32_t count) {
      while (count > 0) {
        // The block is never full at this point, as it is flushed the moment it fills up, so n is
        // at least 1 and the loop always advances. With 10 bytes free and 25 arriving, 10 complete
        // the chunk and 15 open the next one.
        const int32_t n = std::min(count, cnPNGIDATSize - mBlockUsed);
        std::memcpy(mBlock + mBlockUsed, bytes, size_t(n));
        mBlockUsed += n;
        bytes += n;
        count -= n;
        if (mBlockUsed == cnPNGIDATSize) FlushOut(*flow);
      }
      return true;
    });
    double last = -1.0;
    writer.Encode(*bitmap, jng.mQuality, [&](int64_t done, int64_t total) {
      if (done > 0) jng.ProgressRows(done, total, last, "{cJNG_JDAT.SaveChunk}");
    });
    // Writes the shorter last chunk. If the output ended exactly on a block boundary nothing is
    // left, and no empty JDAT is written.
    if (mBlockUsed > 0) FlushOut(*flow);
  });
}

// ---- the codec ----

cImageJNG::cImageJNG(tImageProgress callback)
    : cImagePNG(std::move(callback)), mMaxPixels(cImageJPEG::cnDefaultMaxPixels) {}

cImageJNG::~cImageJNG() = default;

bool cImageJNG::BuildBitmap() {
  // Whichever of the two runs comes first makes the bitmap; the other finds it here and decodes
  // into the same pixels.
  if (CommonBitmap()) return true;
  return zef_guarded(this, false, [&] {
    if (!mJHDR) raise_jng_error(errJNGJHDRNotFound, "{JHDR=NIL}");
    const cJNG_JHDR& jhdr = *mJHDR;
    if (jhdr.width == 0 || jhdr.height == 0) raise_png_error(errPNGInvalidImageDims, "{dx or dy = 0}");
    // The size comes from the file: it is weighed before any pixel memory is taken.
    if (int64_t(jhdr.width) * jhdr.height > mMaxPixels) raise_error(errNEnoughMem, "{width*height>MaxPixels}");
    // The colour type alone decides whether the bitmap has alpha. An IDAT in a stream of a plain
    // type therefore meets a 24-bit bitmap and is decoded without being stored.
    NewBitmap(jhdr.width, jhdr.height, jhdr.color_type == cnJNG_GreyAlpha || jhdr.color_type == cnJNG_ColorAlpha);
    return true;
  });
}

void cImageJNG::EndRead() {
  cImagePNG::EndRead();
  // These two records are held by the codec itself and are not in the chunk list, so they are
  // released separately.
  mAlpha.reset();
  mColor.reset();
}

void cImageJNG::ReadStream(cFlow& flow) {
  mJHDR = nullptr;
  mAlpha.reset();
  mColor.reset();
  ResetChunks();
  if (!Settings().skip_signature_on_read) {
    uint8_t signature[8];
    if (!flow.Read(signature, 8)) raise_png_error(errPNGFlowCorrupted, "{flow.Read}");
    if (std::memcmp(signature, cnJNG_Signature, 8) != 0) raise_error(errInvariant, "{jngh<>cnJNG_Signature}");
  }
  Progress(0.0, cnJNGOpenTag);
  for (;;) {
    rPNGChunkHeader header;
    ReadChunkHeader(flow, header);
    rPNGChunkFlags flags;
    if (!CheckType(header, flags)) raise_png_error(errPNGInvalidChunkType, "{CheckType}");
    const bool jhdr = png_type_is(header, "JHDR");
    // Tested before the position of JHDR, because a second JHDR would also find the list filled
    // and be reported as not first.
    if (jhdr && mJHDR) raise_jng_error(errJNGMultipleJHDR, "{JHDR<>NIL}");
    if (jhdr && mChunks->Count() > 0) raise_jng_error(errJNGJHDRNotFirst, "{mChunks.Count>0}");
    const bool alpha = png_type_is(header, "IDAT");
    if (alpha || png_type_is(header, "JDAT")) {
      // Only the first run of each is decoded; the reader comes back after its first
      // chunk, so later chunks of the run and chunks between them pass through here.
      if (alpha ? bool(mAlpha) : bool(mColor)) {
        SkipChunk(flow, header);
      } else {
        ReadRun(flow, header, alpha);
      }
      continue;
    }
    // A JSEP carries nothing to decode, and JDAA holds alpha coded as JPEG, which this reader
    // passes over; such a stream still yields its colour.
    if (png_type_is(header, "JSEP") || png_type_is(header, "JDAA")) {
      SkipChunk(flow, header);
      continue;
    }
    cPNG_Chunk* record = ReadListedChunk(flow, header, flags, jhdr ? new cJNG_JHDR(this, header) : nullptr);
    // Kept at once, because a later IDAT or JDAT needs the dimensions from this record when
    // ReadRun builds the bitmap.
    if (jhdr) mJHDR = static_cast<cJNG_JHDR*>(record);
    if (png_type_is(header, "IEND")) break;
  }
  // A stream without colour data has no picture to show: it is refused, not answered
  // with a black one.
  if (!mColor) {
    if (!mJHDR) raise_jng_error(errJNGJHDRNotFound, "{JHDR=NIL}");
    raise_jng_error(errJNGReadingJPEG, "{JDAT=NIL}");
  }
  if (mChunks->bKGD) {
    const uint32_t background = mChunks->bKGD->Color();
    // The bitmap exists here: mColor is set, and ReadRun raises an error if it cannot build one.
    if (background != rgb_none) CommonBitmap()->SetBackground(background);
  }
  Progress(100.0, cnJNGOpenTag);
  if (!Settings().keep_chunks) {
    mJHDR = nullptr;
    mChunks.reset();
  }
}

void cImageJNG::ReadRun(cFlow& flow, const rPNGChunkHeader& header, bool alpha) {
  // cJNGRun reads chunk headers itself, so the flow goes back over the 8 bytes already taken. For
  // a header at 100 with 50 bytes of data, the flow is at 108, start is 100 and resume is 108 + 50
  // + 4 = 162.
  const int64_t start = flow.Curr() - 8;
  const int64_t resume = flow.Curr() + int64_t(header.dt_size) + 4;
  // Comes before BuildBitmap so that a mismatch is found ahead of the allocation. Once the colour
  // run has made the bitmap there is nothing left to save, and the check is left out.
  if (alpha && mJHDR && !CommonBitmap()) {
    png_check_data_fits(flow, mJHDR->width, mJHDR->height, cnCM_Grey, mJHDR->alpha_depth, false);
  }
  if (!flow.Seek(start)) raise_error(errZEFCall, "{flow.Seek}");
  if (alpha) {
    // Creating the record also marks the run as taken: ReadStream skips each later IDAT once
    // mAlpha is set, and each later JDAT once mColor is.
    mAlpha = std::make_unique<cJNG_IDAT>(this, header);
  } else {
    mColor = std::make_unique<cJNG_JDAT>(this, header);
  }
  if (!BuildBitmap()) raise_jng_error(errJNGBuildBitmap, "{BuildBitmap}");
  if (alpha) {
    // LoadChunk refuses a null or empty buffer, so the read buffer has to be there before the
    // call.
    EnsureReadBuffer(flow, 1);
    if (!mAlpha->LoadChunk(&flow, mReadBuffer, &header, mReadBufferSize)) {
      raise_jng_error(errJNGReadingJPEG, "{IDAT.LoadChunk}");
    }
  } else if (!mColor->LoadChunk(&flow, nullptr, &header, 0)) {
    raise_jng_error(errJNGReadingJPEG, "{JDAT.LoadChunk}");
  }
  // Returns to just behind the first chunk rather than staying at the end of the run. The run may
  // have jumped over chunks of the other kind, and ReadStream still has to meet those.
  if (!flow.Seek(resume)) raise_error(errZEFCall, "{flow.Seek}");
}

// Builds a fresh chunk list for the bitmap being saved, writes it and drops it again; chunks kept
// from an earlier reading are discarded by ResetChunks and do not reach the output.
void cImageJNG::WriteStream(cFlow& flow) {
  mJHDR = nullptr;
  ResetChunks();
  auto header_of = [](const char* type) {
    rPNGChunkHeader header{0, {}};
    std::memcpy(header.ch_type, type, 4);
    return header;
  };
  mJHDR = static_cast<cJNG_JHDR*>(AddNewChunk("JHDR", new cJNG_JHDR(this, header_of("JHDR"))));
  // A 24-bit bitmap gets no alpha record at all, in step with the alpha depth of 0 that
  // cJNG_JHDR::SaveChunk writes for it.
  if (mSaveBitmap->Is32Bit()) AddNewChunk("IDAT", new cJNG_IDAT(this, header_of("IDAT")));
  AddNewChunk("JDAT", new cJNG_JDAT(this, header_of("JDAT")));

  Progress(0.0, cnJNGSaveTag);
  if (!flow.Write(cnJNG_Signature, 8)) raise_png_error(errPNGFlowWrite, "{flow.Write}");
  SaveChunks(flow);
  mJHDR = nullptr;
  mChunks.reset();
  // IEND has no record in the list, so it is written directly once the listed chunks are out.
  png_write_chunk(flow, "IEND", nullptr, 0, "{flow.Write}");
  Progress(100.0, cnJNGSaveTag);
}

// Restores the links that copying the list cannot carry over: mJHDR must point at this codec's own
// record, found by its class. Without a list or a JHDR in it, mJHDR stays null.
void cImageJNG::RelinkJHDR(bool alpha_header_is_ihdr) {
  mJHDR = nullptr;
  if (!mChunks) return;
  for (void* item = mChunks->First(); item && !mJHDR; item = mChunks->Next(item)) {
    mJHDR = dynamic_cast<cJNG_JHDR*>(mChunks->EntryOf(item)->cobj);
  }
  if (!mJHDR) return;
  // The alpha header belongs to the JHDR and is not an entry of the list, so its codec pointer is
  // set by hand.
  mJHDR->AlphaHeader().mPng = this;
  if (alpha_header_is_ihdr) mChunks->IHDR = &mJHDR->AlphaHeader();
}

cImage* cImageJNG::Clone(bool deep, cImage*) {
  auto codec = std::make_unique<cImageJNG>(mProgress);
  codec->mDctMethod = mDctMethod;
  codec->mQuality = mQuality;
  codec->mMaxPixels = mMaxPixels;
  if (!zef_guarded(this, false, [&] {
        CloneChunksInto(*codec);
        // The argument is worked out on the source codec: the copy's IHDR is linked to its alpha
        // header only if the source's was.
        codec->RelinkJHDR(mJHDR && mChunks && mChunks->IHDR == &mJHDR->AlphaHeader());
        return true;
      })) {
    // If copying the chunks fails, the half-filled codec is freed by its unique_ptr and the caller
    // gets null; the pixels are dealt with only after this step.
    return nullptr;
  }
  return CloneInto(deep, std::move(codec));
}
