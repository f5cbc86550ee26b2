// The PNG codec: reads a PNG stream into one bitmap and writes a bitmap as PNG.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_png_chunks.h"

// The eight bytes every PNG stream begins with.
inline constexpr uint8_t cnPNG_Signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The first size of the reading buffer, and the largest chunk a read takes into memory.
inline constexpr int32_t cnSafeBlock = 65520;
inline constexpr int32_t cnPNG_MAXSAFE = 10;

class cImagePNG : public cImage, public cPNGChunkOwner {
  ZEF_KIND(cImagePNG, cImage)

public:
  explicit cImagePNG(tImageProgress callback = nullptr);
  ~cImagePNG() override;

  // A new codec with the same settings and a copy of the chunk list.
  cImage* Clone(bool deep, cImage* target) override;
  // Reads a PNG stream from the flow's position into one bitmap: 24-bit in the platform's
  // format, or 32-bit for images with alpha; a tRNS colour key becomes alpha 0.
  bool Open(cFlow* flow) override;
  // Writes Bitmap(0) of the image (24-bit as colour type 2, 32-bit as 6, depth 8) at the
  // flow's position: signature, IHDR, tRNS for a 24-bit bitmap with a transparent colour,
  // tIME, IDAT chunks of 65,520 bytes, IEND.
  bool SaveFrom(cFlow* flow, cImage* image) override;

  // True when the four type bytes are ASCII letters; flags from bit 5 of each.
  static bool CheckType(const rPNGChunkHeader& header, rPNGChunkFlags& flags);

  rPNGSettings& Settings() { return mSettings; }
  const rPNGSettings& Settings() const override { return mSettings; }
  // The chunk list of the last read or write (kept after a read with keep_chunks or a
  // failure); null when there is none.
  cPNG_Entry* Chunks() const override { return mChunks.get(); }
  // The bitmap being written, during SaveFrom.
  cBitmap* SaveBitmap() const override { return mSaveBitmap; }
  cImage* Image() override { return this; }
  void ReportRows(int64_t rows_done, int64_t total_rows, double& last, std::string_view tag) override {
    ProgressRows(rows_done, total_rows, last, tag);
  }

protected:
  friend class cPNG_Chunk;
  friend class cPNG_IDAT;

  // Steps of a read, shared with the JNG codec.
  // Empties the chunk list or makes it.
  void ResetChunks();
  // Reads a chunk header (299 "{flow.Read}"); a length above 2^31 - 1 raises 307.
  void ReadChunkHeader(cFlow& flow, rPNGChunkHeader& header);
  // Makes the reading buffer hold length bytes: 307 beyond the flow's size, 317 beyond
  // 655,200 bytes, 203 without memory. It never shrinks during a read.
  void EnsureReadBuffer(cFlow& flow, int64_t length);
  // Seeks past the chunk's data and CRC (287 "{flow.Seek}").
  void SkipChunk(cFlow& flow, const rPNGChunkHeader& header);
  // Adds the chunk to the list (301 when refused) and, when it has a record, reads its
  // data and CRC (299, 311) and loads it (308); an unknown critical chunk raises 310, an
  // unknown ancillary one is skipped. Answers the record, null for a skipped chunk.
  cPNG_Chunk* ReadListedChunk(cFlow& flow, rPNGChunkHeader& header, const rPNGChunkFlags& flags,
                              cPNG_Chunk* record);
  // Adds and loads the external PLTE or tRNS when the stream had none.
  void AddExternal(std::string_view type);
  // Steps of a write, shared with the JNG codec.
  // Appends a chunk of the type, empty, and answers its record: the given one, or a new
  // one of the type's kind when it has one. 301 when the list refuses it.
  cPNG_Chunk* AddNewChunk(std::string_view type, cPNG_Chunk* record);
  // Saves every record of the list in order; 309 when one fails.
  void SaveChunks(cFlow& flow);
  // Turns the unit's logged failure into a warning record without failing.
  void LogWarning(int32_t code, std::string_view tag);
  // Copies this codec's settings and list into the clone.
  void CloneChunksInto(cImagePNG& target) const;
  // Makes and adopts the bitmap of a read: 24-bit in the platform's format, or 32-bit for
  // alpha; the list's tRNS key is its transparent colour and its bKGD colour the
  // background. The colour channels are cleared with the transparent colour when set,
  // else with the background, unless that is opaque black. Raises 287.
  cBitmap& NewBitmap(uint32_t width, uint32_t height, bool alpha);
  // Frees the reading buffer at the end of a read.
  void FreeReadBuffer();

  // The stream itself: the body of Open after its checks and of SaveFrom after SaveSource.
  // The JNG codec reads and writes its own.
  virtual void ReadStream(cFlow& flow);
  virtual void WriteStream(cFlow& flow);
  // What Open lets go of when the read is over, either way: the reading buffer.
  virtual void EndRead() { FreeReadBuffer(); }

  std::unique_ptr<cPNG_Entry> mChunks;
  uint8_t* mReadBuffer = nullptr;
  int32_t mReadBufferSize = 0;
  cBitmap* mSaveBitmap = nullptr;

private:
  // Decodes the first IDAT run whose header was just read.
  void ReadImageData(cFlow& flow, const rPNGChunkHeader& header);

  rPNGSettings mSettings;
  // The tRNS colour key became alpha while the rows were decoded.
  bool mKeyDecoded = false;
};
