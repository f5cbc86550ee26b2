// Reads arbitrary bytes as a container and reads every chunk its directory lists: no crash,
// no hang, and memory bounded by what the bytes can hold. What reads is written into a new
// container, which must read back the same. For inputs of odd length the stored CRCs are
// made to fit first, so that changed payloads reach the document, data and picture readers.
// Seeds reach: cXFile::WritePicture cImageJNG::ReadStream
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

const char kSignature[] = "~{ZodiZero <format=\"Pictavon Screenshot\";version=1.0>}";

using BitmapPtr = std::unique_ptr<cBitmap, rBitmapRelease>;

struct rBlockFree {
  void operator()(void* block) const { mem_free(block); }
};

// Walks the chunks as far as their sizes allow and stores the CRC each payload has.
void fit_crcs(std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  size_t at = 1 + size_t(bytes[0]);
  while (at + 8 <= bytes.size()) {
    const auto size = static_cast<int32_t>(get_le32(&bytes[at + 4]));
    if (size < 0 || bytes.size() - (at + 8) < size_t(size) + 4) return;
    const uint32_t crc = ~crc32_update(0xFFFFFFFFu, &bytes[at + 8], size);
    put_le32(&bytes[at + 8 + size_t(size)], crc);
    at += 12 + size_t(size);
  }
}

std::string text_of(cWriteFlow& flow) {
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size()))) __builtin_trap();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size);
  if (size % 2 == 1) fit_crcs(input);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(input.data(), int64_t(input.size()));
  if (!flow.Open()) return 0;
  cXFile reader;
  if (!reader.OpenRead(&flow, kSignature)) return 0;

  // Every listed chunk is read twice, once kept by the container and once detached; what the
  // detached reads give is kept for the rewrite.
  BitmapPtr thumbnail;
  bool alternate = false;
  std::unique_ptr<cWriteFlow> document;
  struct rImage {
    int32_t key;
    BitmapPtr bitmap;
  };
  std::unique_ptr<rImage[]> images(new rImage[size_t(reader.Entries().Count())]);
  int32_t image_count = 0;
  struct rData {
    int32_t key;
    std::unique_ptr<void, rBlockFree> block;
    int32_t length;
  };
  std::unique_ptr<rData[]> blocks(new rData[size_t(reader.Entries().Count())]);
  int32_t block_count = 0;

  for (const rXEntry* entry = reader.Entries().FirstEntry(); entry; entry = reader.Entries().NextEntry(entry)) {
    switch (entry->kind) {
      case xkDOC: {
        cWriteFlow* kept = reader.ReadDocument(false);
        cWriteFlow* taken = reader.ReadDocument(true);
        if ((kept != nullptr) != (taken != nullptr) || (kept && kept != taken)) __builtin_trap();
        if (taken && !document) document.reset(taken);
        else delete taken;
        break;
      }
      case xkIMG: {
        cBitmap* kept = reader.ReadImage(entry->image.key, false);
        BitmapPtr taken(reader.ReadImage(entry->image.key, true));
        if ((kept != nullptr) != (taken != nullptr)) __builtin_trap();
        if (taken && int64_t(taken->Width()) * taken->Height() <= (int64_t(1) << 20)) {
          images[size_t(image_count++)] = rImage{entry->image.key, std::move(taken)};
        }
        break;
      }
      case xkDAT: {
        void* block = nullptr;
        int32_t length = 0;
        if (reader.ReadData(entry->data.key, false, block, length) != reader.ReadData(entry->data.key, true, block, length)) {
          __builtin_trap();
        }
        if (block) blocks[size_t(block_count++)] = rData{entry->data.key, std::unique_ptr<void, rBlockFree>(block), length};
        break;
      }
      default: {
        cBitmap* kept = reader.ReadThumbnail(false, alternate);
        BitmapPtr taken(reader.ReadThumbnail(true, alternate));
        if ((kept != nullptr) != (taken != nullptr)) __builtin_trap();
        if (taken && !thumbnail && int64_t(taken->Width()) * taken->Height() <= (int64_t(1) << 20)) {
          thumbnail = std::move(taken);
        }
        break;
      }
    }
  }
  if (!reader.Close()) __builtin_trap();

  // Written again, the readable parts read back the same, in order and with keys from 1.
  cMemoryFlow out;
  if (!out.Open()) return 0;
  cXFile writer;
  if (!writer.OpenWrite(&out, kSignature)) __builtin_trap();
  if (thumbnail && !writer.AddThumbnail(thumbnail.get(), true, alternate)) __builtin_trap();
  if (document && !writer.AddDocument(document.get(), false)) __builtin_trap();
  for (int32_t i = 0; i < image_count; ++i) {
    if (writer.AddImage(images[size_t(i)].bitmap.get()) != i + 1) __builtin_trap();
  }
  for (int32_t i = 0; i < block_count; ++i) {
    if (writer.AddData(blocks[size_t(i)].block.get(), blocks[size_t(i)].length) != i + 1) __builtin_trap();
  }
  if (!writer.Close()) __builtin_trap();

  if (!out.Seek(0)) __builtin_trap();
  cXFile again;
  if (!again.OpenRead(&out, kSignature)) __builtin_trap();
  if (again.ImageCount() != image_count || again.DataCount() != block_count) __builtin_trap();
  if (document) {
    cWriteFlow* back = again.ReadDocument(false);
    if (!back || text_of(*back) != text_of(*document)) __builtin_trap();
  }
  for (int32_t i = 0; i < image_count; ++i) {
    cBitmap* back = again.ReadImage(i + 1, false);
    cBitmap* image = images[size_t(i)].bitmap.get();
    if (!back || back->Width() != image->Width() || back->Height() != image->Height()) __builtin_trap();
  }
  for (int32_t i = 0; i < block_count; ++i) {
    void* back = nullptr;
    int32_t length = 0;
    if (!again.ReadData(i + 1, false, back, length) || length != blocks[size_t(i)].length ||
        std::memcmp(back, blocks[size_t(i)].block.get(), size_t(length)) != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
