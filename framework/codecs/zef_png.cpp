/*
 * Turns a PNG stream into one bitmap and back, with a list of chunk records as the shared state of
 * both directions. A read walks the chunks in stream order: records other than IDAT go through the
 * list, and the first IDAT makes the bitmap from what the list holds by then, so palette,
 * transparency and background must be known before it. A write fills the list first and then saves
 * it in that order. Steps fail by raising, and the public entry points turn that into false or
 * null. One reading buffer serves the whole read and is released when it ends.
 */
#include "framework/codecs/zef_png.h"

#include <algorithm>
#include <cstring>

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_colors.h"
#include "framework/codecs/zef_png_data.h"

namespace {

constexpr char cnPNGOpenTag[] = "{cImagePNG.Open}";
constexpr char cnPNGSaveTag[] = "{cImagePNG.SaveFrom}";

}  // namespace

// ---- the codec ----

cImagePNG::cImagePNG(tImageProgress callback) : cImage(0, 0, 0) { mProgress = std::move(callback); }

// The records point back at this codec through mPng. Resetting the list here destroys them while
// all members still live; left to implicit destruction, mSettings, declared after mChunks, would
// go first.
cImagePNG::~cImagePNG() {
  FreeReadBuffer();
  mChunks.reset();
}

void cImagePNG::FreeReadBuffer() {
  mem_free(mReadBuffer);
  mReadBufferSize = 0;
}

// Bit 5 (value 32) is what tells a lower-case ASCII letter from its capital, so each flag is 32 or
// 0, not 1. In "tRNS" the t (0x74) gives ancillary = 32 and the R (0x52) private_bit = 0; in
// "CgBI" the C gives 0 and the g 32. The flags are complete only when the answer is true.
bool cImagePNG::CheckType(const rPNGChunkHeader& header, rPNGChunkFlags& flags) {
  flags = {};
  for (char c : header.ch_type) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  flags.ancillary = uint8_t(header.ch_type[0] & 32);
  flags.private_bit = uint8_t(header.ch_type[1] & 32);
  flags.reserved = uint8_t(header.ch_type[2] & 32);
  flags.safe_to_copy = uint8_t(header.ch_type[3] & 32);
  return true;
}

void cImagePNG::ResetChunks() {
  if (mChunks) {
    mChunks->Clear();
  } else {
    mChunks = std::make_unique<cPNG_Entry>();
  }
}

// Raises and catches at once, so that the log receives an ordinary exception with its code and tag
// while the read goes on.
void cImagePNG::LogWarning(int32_t code, std::string_view tag) {
  try {
    raise_png_error(code, tag);
  } catch (const std::exception& e) {
    log_exception(&e, this);
  }
}

// The length counts the data alone, without type and CRC. Capping it here is what lets
// ReadListedChunk cast it to int32_t without getting a negative size.
void cImagePNG::ReadChunkHeader(cFlow& flow, rPNGChunkHeader& header) {
  uint8_t bytes[8];
  if (!flow.Read(bytes, 8)) raise_png_error(errPNGFlowCorrupted, "{flow.Read}");
  header.dt_size = png_get32(bytes);
  std::memcpy(header.ch_type, bytes + 4, 4);
  if (header.dt_size > cnPNGMaxChunkLength) raise_png_error(errPNGInvalidChunkSize, "{dt_size>2^31-1}");
}

// The old contents are lost when the buffer grows, so call this before reading a chunk's data. A
// negative flow size means unknown and turns off the test against it.
void cImagePNG::EnsureReadBuffer(cFlow& flow, int64_t length) {
  if (mReadBuffer && mReadBufferSize >= length) return;
  const int64_t flow_size = flow.Size();
  int64_t size = length;
  // The first block is taken larger than asked, to spare later allocations: a 13-byte chunk in a
  // flow of 10,000 bytes gets 10,000, in a flow of 1 MB 65,520. Growth afterwards is to the exact
  // length, say 70,000.
  if (!mReadBuffer) size = std::max<int64_t>(flow_size >= 0 ? std::min<int64_t>(flow_size, cnSafeBlock) : cnSafeBlock, length);
  if (flow_size >= 0 && size > flow_size) raise_png_error(errPNGInvalidChunkSize, "{aloc>flow.Size}");
  if (size > int64_t(cnSafeBlock) * cnPNG_MAXSAFE) {
    raise_png_error(errPNGTooBigMemRequirement, "{aloc>cnSafeBlock*cnPNG_MAXSAFE}");
  }
  FreeReadBuffer();
  if (!mem_alloc(mReadBuffer, std::max<int64_t>(size, 1))) raise_error(errNEnoughMem, "{mem_alloc}");
  mReadBufferSize = int32_t(std::max<int64_t>(size, 1));
}

// The 4 is the CRC, which is passed over unchecked. The sum is made in 64 bits because a length
// near 2^31 would overflow 32.
void cImagePNG::SkipChunk(cFlow& flow, const rPNGChunkHeader& header) {
  if (!flow.Seek(flow.Curr() + int64_t(header.dt_size) + 4)) raise_error(errZEFCall, "{flow.Seek}");
}

// Expects the flow just behind the 8 header bytes and leaves it at the next chunk header, whether
// the chunk was loaded or skipped.
cPNG_Chunk* cImagePNG::ReadListedChunk(cFlow& flow, rPNGChunkHeader& header, const rPNGChunkFlags& flags,
                                       cPNG_Chunk* record) {
  rPNGEntry* entry = mChunks->AddChunk(header, this, record, {}, flags);
  if (!entry) raise_png_error(errPNGInvalidChunkType, "{entry=NIL}");
  if (!entry->cobj) {
    if (!flags.ancillary) raise_png_error(errPNGUnknownCriticalChunk, "{not flags.ancillary}");
    SkipChunk(flow, header);
    return nullptr;
  }
  const int32_t size = int32_t(header.dt_size);
  // An empty chunk such as IEND needs no buffer, but its CRC, then over the type alone, is still
  // read and compared.
  if (size > 0) {
    EnsureReadBuffer(flow, size);
    if (!flow.Read(mReadBuffer, size)) raise_png_error(errPNGFlowCorrupted, "{flow.Read}");
  }
  uint8_t stored[4];
  if (!flow.Read(stored, 4)) raise_png_error(errPNGFlowCorrupted, "{flow.Read}");
  // The CRC covers type and data. It is compared before LoadChunk so that damaged bytes never
  // reach the record.
  if (png_get32(stored) != png_chunk_crc(header.ch_type, mReadBuffer, size)) {
    raise_png_error(errPNGInvalidCRC, "{lcrc<>ccrc}");
  }
  if (!entry->cobj->LoadChunk(&flow, mReadBuffer, nullptr, size)) {
    raise_png_error(errPNGLoadChunkFailed, "{entry.cobj.LoadChunk}");
  }
  return entry->cobj;
}

// The record is loaded without flow, buffer or size, since the stream has no bytes for it. The
// type must be one for which the list makes a record: the result is used without a null test.
void cImagePNG::AddExternal(std::string_view type) {
  if (!AddNewChunk(type, nullptr)->LoadChunk(nullptr, nullptr, nullptr, 0)) {
    raise_png_error(errPNGLoadChunkFailed, "{entry.cobj.LoadChunk}");
  }
}

cPNG_Chunk* cImagePNG::AddNewChunk(std::string_view type, cPNG_Chunk* record) {
  rPNGChunkHeader header{0, {}};
  rPNGEntry* entry = mChunks->AddChunk(header, this, record, type, rPNGChunkFlags{});
  if (!entry) raise_png_error(errPNGInvalidChunkType, "{mChunks.AddChunk}");
  return entry->cobj;
}

// Each entry must have a record. That holds for the list WriteStream builds, but a list from a
// read may contain entries without one.
void cImagePNG::SaveChunks(cFlow& flow) {
  for (void* item = mChunks->First(); item; item = mChunks->Next(item)) {
    if (!mChunks->EntryOf(item)->cobj->SaveChunk(&flow)) {
      raise_png_error(errPNGSaveChunkFailed, "{entry.cobj.SaveChunk}");
    }
  }
}

// Until AdoptBitmap succeeds the unique_ptr owns the bitmap and frees it if a step raises;
// release() then leaves it to the image.
cBitmap& cImagePNG::NewBitmap(uint32_t width, uint32_t height, bool alpha) {
  const int32_t selector = !alpha ? bmf_default : platform_pixel_format() == px24RGB ? bmf_32RGBA : bmf_32BGRA;
  std::unique_ptr<cBitmap, rBitmapRelease> bitmap(new cBitmap(int32_t(width), int32_t(height), selector));
  if (mChunks->tRNS) bitmap->SetTransparentColor(mChunks->tRNS->KeyColor());
  const uint32_t background = mChunks->bKGD ? mChunks->bKGD->Color() : rgb_none;
  if (background != rgb_none) bitmap->SetBackground(background);
  if (!bitmap->Allocate(0, 0) || !AdoptBitmap(bitmap.get())) raise_error(errZEFCall, "{mCommonImageSpace.Create}");
  cBitmap& adopted = *bitmap.release();
  // Adopting gives the bitmap the image's background; the stream's own comes first.
  if (background != rgb_none) adopted.SetBackground(background);
  // Without a bKGD chunk, Background() is here whatever adoption set, so the image's own
  // background can be the clearing colour.
  const uint32_t color = adopted.TransparentColor() != rgb_none ? adopted.TransparentColor() : adopted.Background();
  if (color != rgb_none && color != 0xFF000000u && !adopted.Clear(color, -1, nullptr, 0)) {
    raise_error(errZEFCall, "{Bitmap.Clear}");
  }
  return adopted;
}

// A codec that already holds an image is refused. EndRead follows the guarded part, so it runs
// after a failed read as well.
bool cImagePNG::Open(cFlow* flow) {
  const bool ok = zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    if (!flow) raise_contract_error(errPreCondition, "{flow=NIL}");
    if (!flow->IsOpened()) raise_contract_error(errPreCondition, "{not flow.IsOpened}");
    ReadStream(*flow);
    return true;
  });
  EndRead();
  return ok;
}

// On success the flow stands behind IEND, and bytes after it are not looked at. A failure leaves
// the list as far as it was filled.
void cImagePNG::ReadStream(cFlow& flow) {
  ResetChunks();
  mKeyDecoded = false;
  if (!mSettings.skip_signature_on_read) {
    uint8_t signature[8];
    if (!flow.Read(signature, 8)) raise_png_error(errPNGFlowCorrupted, "{flow.Read}");
    if (std::memcmp(signature, cnPNG_Signature, 8) != 0) raise_error(errInvariant, "{pngh<>cnPNG_Signature}");
  }
  Progress(0.0, cnPNGOpenTag);
  // Critical private chunks (CgBI) may precede IHDR; they are counted while they lead.
  int32_t leading = 0;
  bool image_read = false;
  for (;;) {
    rPNGChunkHeader header;
    ReadChunkHeader(flow, header);
    rPNGChunkFlags flags;
    if (!CheckType(header, flags)) raise_png_error(errPNGInvalidChunkType, "{CheckType}");
    // With no leading chunk, any earlier entry makes IHDR late, and a second IHDR fails the same
    // way. After one leading CgBI both the count and leading are 1, so IHDR passes.
    if (png_type_is(header, "IHDR") && mChunks->Count() > leading) {
      raise_png_error(errPNGIHDRNotFirst, "{mChunks.Count>0}");
    }
    if (png_type_is(header, "IDAT")) {
      if (image_read) {
        // Only the first run is image data; later chunks are noted and passed over.
        LogWarning(errPNGNonConsecutiveIDAT, "[warning]");
        SkipChunk(flow, header);
      } else {
        // This must consume the whole run and leave the flow at a chunk header, because the loop
        // reads one next. An IDAT met after it therefore belongs to a later run.
        ReadImageData(flow, header);
        image_read = true;
      }
      continue;
    }
    const cPNG_Chunk* record = ReadListedChunk(flow, header, flags, nullptr);
    if (record && !flags.ancillary && flags.private_bit && mChunks->Count() == leading + 1) ++leading;
    if (png_type_is(header, "IEND")) break;
  }
  // A stream without image data has no picture to show: it is refused, not answered empty.
  if (!image_read) {
    if (!mChunks->IHDR) raise_png_error(errPNGIHDRNotFound, "{mChunks.IHDR=NIL}");
    raise_png_error(errPNGMissingNextIDAT, "{IDAT=NIL}");
  }
  cBitmap* bitmap = CommonBitmap();
  // A colour key the rows met while they were decoded is in their alpha already; one that
  // came after the image data is matched against the decoded colours.
  if (mChunks->tRNS && bitmap && !mKeyDecoded) {
    bitmap->SetTransparentColor(mChunks->tRNS->KeyColor());
    if (bitmap->TransparentColor() != rgb_none && !bitmap->ConvertTransparencyToAlpha(0, 0, 0)) {
      raise_error(errZEFCall, "{Bitmap.ConvertTransparencyToAlpha}");
    }
  }
  Progress(100.0, cnPNGOpenTag);
  if (!mSettings.keep_chunks) mChunks.reset();
}

// The external records come first because the alpha decision below reads the list's tRNS. They
// stand in only where the stream brought none.
void cImagePNG::ReadImageData(cFlow& flow, const rPNGChunkHeader& header) {
  if (mSettings.external_plte && !mChunks->PLTE) AddExternal("PLTE");
  if (mSettings.external_trns && !mChunks->tRNS) AddExternal("tRNS");
  if (!mChunks->IHDR) raise_png_error(errPNGIHDRNotFound, "{mChunks.IHDR=NIL}");
  const cPNG_IHDR& ihdr = *mChunks->IHDR;
  if (ihdr.width == 0 || ihdr.height == 0) raise_png_error(errPNGInvalidImageDims, "{dx or dy = 0}");
  // Checked before NewBitmap, so that dimensions refused here cost no pixel memory.
  png_check_data_fits(flow, ihdr.width, ihdr.height, ihdr.color_type, ihdr.bit_depth, ihdr.interlace == 1);

  auto idat = std::make_unique<cPNG_IDAT>(this, header);
  const cPNG_tRNS* trns = mChunks->tRNS;
  // A colour key is matched against the samples as the file has them, before gamma and
  // before 16-bit samples lose their low byte: colours those map onto the key stay opaque.
  idat->color_key = trns && (ihdr.color_type == cnCM_Grey || ihdr.color_type == cnCM_RGB) &&
                    trns->KeyColor() != rgb_none;
  idat->alpha = ihdr.color_type == cnCM_GreyAlpha || ihdr.color_type == cnCM_RGBA ||
                (ihdr.color_type == cnCM_Palette && trns && trns->alpha_count > 0) || idat->color_key;
  cBitmap& bitmap = NewBitmap(ihdr.width, ihdr.height, idat->alpha);

  // Asking for 1 byte only makes sure that a buffer exists. Unlike other records, the IDAT one
  // gets the flow and the buffer's capacity, not a loaded chunk, so image data need not fit into
  // the buffer.
  EnsureReadBuffer(flow, 1);
  if (!idat->LoadChunk(&flow, mReadBuffer, &header, mReadBufferSize)) {
    raise_png_error(errPNGLoadChunkFailed, "{IDAT.LoadChunk}");
  }
  if (idat->color_key) {
    // The key has become alpha: the bitmap has no transparent colour left, as after a
    // conversion of the colour to alpha.
    bitmap.SetTransparentColor(rgb_none);
    mKeyDecoded = true;
  }
}

// The records reach the bitmap through SaveBitmap(), so it is set before writing starts and
// cleared on success and failure alike.
bool cImagePNG::SaveFrom(cFlow* flow, cImage* image) {
  const bool ok = zef_guarded(this, false, [&] {
    mSaveBitmap = SaveSource(flow, image);
    WriteStream(*flow);
    return true;
  });
  mSaveBitmap = nullptr;
  return ok;
}

// The order of the AddNewChunk calls is the order in the file. tRNS is added for 24-bit formats
// only; a 32-bit bitmap carries its transparency in its alpha channel.
void cImagePNG::WriteStream(cFlow& flow) {
  ResetChunks();
  const uint8_t format = mSaveBitmap->PixelGeometry()->pixel_format;
  AddNewChunk("IHDR", nullptr);
  if (mSaveBitmap->TransparentColor() != rgb_none && (format == px24RGB || format == px24BGR)) {
    AddNewChunk("tRNS", nullptr);
  }
  AddNewChunk("tIME", nullptr);
  AddNewChunk("IDAT", new cPNG_IDAT(this, rPNGChunkHeader{0, {'I', 'D', 'A', 'T'}}));

  Progress(0.0, cnPNGSaveTag);
  if (!mSettings.skip_signature_on_write && !flow.Write(cnPNG_Signature, 8)) {
    raise_png_error(errPNGFlowWrite, "{flow.Write}");
  }
  SaveChunks(flow);
  mChunks.reset();
  // IEND has no data and no entry in the list, so it is written directly once all records are
  // saved.
  png_write_chunk(flow, "IEND", nullptr, 0);
  Progress(100.0, cnPNGSaveTag);
}

// The copied records still point at this codec, so each mPng is redirected to the target. Without
// a list only the settings are copied.
void cImagePNG::CloneChunksInto(cImagePNG& target) const {
  target.mSettings = mSettings;
  if (!mChunks) return;
  cArray* copy = mChunks->Clone();
  if (!copy) raise_error(errNEnoughMem, "{mChunks.Clone}");
  target.mChunks.reset(static_cast<cPNG_Entry*>(copy));
  for (void* item = target.mChunks->First(); item; item = target.mChunks->Next(item)) {
    if (cPNG_Chunk* record = target.mChunks->EntryOf(item)->cobj) record->mPng = &target;
  }
  // External records that were the list's own follow the list.
  if (mSettings.external_plte && mSettings.external_plte == mChunks->PLTE) {
    // Otherwise the clone would keep a pointer into this codec's list, which goes stale when that
    // list is emptied or destroyed. An external record outside the list stays shared by both
    // codecs.
    target.mSettings.external_plte = target.mChunks->PLTE;
  }
  if (mSettings.external_trns && mSettings.external_trns == mChunks->tRNS) {
    target.mSettings.external_trns = target.mChunks->tRNS;
  }
}

// The target argument is ignored. If copying the chunks fails, the half-filled codec is freed and
// null is returned.
cImage* cImagePNG::Clone(bool deep, cImage*) {
  auto codec = std::make_unique<cImagePNG>(mProgress);
  if (!zef_guarded(this, false, [&] {
        CloneChunksInto(*codec);
        return true;
      })) {
    return nullptr;
  }
  return CloneInto(deep, std::move(codec));
}
