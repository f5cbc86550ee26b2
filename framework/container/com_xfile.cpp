/*
 * Reads and writes a container of tagged chunks: a signature, then pictures, one document and data
 * blocks, then a bare end tag. For writing, the Add methods only queue pointers in mEntries, and
 * Close encodes and writes them in queue order. For reading, OpenRead walks the chunks once to
 * fill the same directory with positions and sizes, and the Read methods decode an entry on first
 * use and keep the result until it is detached or the file is closed. Failures are raised inside
 * the bodies and become return values in Guarded, which keeps the last error and its tag.
 */
#include "framework/container/com_xfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_zlib.h"

namespace {

// Indexed by chunk kind, so the order must follow the xk constants. Index 0 is both the end tag
// and the answer for a tag of no known kind.
constexpr char cnTags[8][5] = {"xEND", "xTHM", "xDOC", "xIMG", "xDAT", "xTHL", "xSHM", "xSHL"};
constexpr int32_t cnImageHeaderBytes = 12;
constexpr int32_t cnDataHeaderBytes = 8;
constexpr int32_t cnFlagBytes = 1;
constexpr int32_t cnCRCBytes = 4;
// Block of the read-back of an encoded picture.
constexpr int32_t cnReadBackBlock = 65520;
// Chunk sizes are stored in signed 32-bit fields, and the reader refuses a negative one, so no
// payload may be larger than this.
constexpr int64_t cnSizeLimit = std::numeric_limits<int32_t>::max();

// The signed 32-bit fields of the chunks.
int32_t get_i32(const uint8_t* bytes) { return static_cast<int32_t>(get_le32(bytes)); }

[[noreturn]] void fail(std::string_view tag) { raise_error(errRunTime, tag); }

bool is_picture(uint8_t kind) { return kind == xkTHM || kind == xkIMG || kind == xkTHL || kind == xkSHM || kind == xkSHL; }

void put_image_header(uint8_t* bytes, const rXImageHeader& header) {
  put_le32(bytes, header.width);
  put_le32(bytes + 4, header.height);
  put_le32(bytes + 8, header.key);
}

rXImageHeader get_image_header(const uint8_t* bytes) {
  return rXImageHeader{get_i32(bytes), get_i32(bytes + 4), get_i32(bytes + 8)};
}

void put_data_header(uint8_t* bytes, const rXDataHeader& header) {
  put_le32(bytes, header.length);
  put_le32(bytes + 4, header.key);
}

rXDataHeader get_data_header(const uint8_t* bytes) { return rXDataHeader{get_i32(bytes), get_i32(bytes + 4)}; }

// The standard CRC-32 of zlib and PNG over the pieces of a payload.
class rCRC {
public:
  // The running value stays uninverted between calls and only Value inverts it, so a header and a
  // body added one after the other give the same result as one joined block.
  void Add(const void* data, int64_t size) { mValue = crc32_update(mValue, data, size); }
  uint32_t Value() const { return ~mValue; }

private:
  uint32_t mValue = 0xFFFFFFFFu;
};

// The codec of a picture chunk: JNG for the lossy thumbnails, PNG for the others.
std::unique_ptr<cImage> picture_codec(uint8_t kind) {
  // Writing and reading both choose the codec here by kind alone, so a change to this choice makes
  // chunks already stored unreadable.
  if (kind == xkTHM || kind == xkSHM) return std::make_unique<cImageJNG>();
  return std::make_unique<cImagePNG>();
}

// A block of mem_alloc freed on every way out.
struct rOwnedBlock {
  uint8_t* data = nullptr;
  ~rOwnedBlock() { mem_free(data); }
  // Gives the block up to the caller: the field is cleared first, so the destructor does not free
  // what has just been handed over.
  uint8_t* Release() {
    uint8_t* taken = data;
    data = nullptr;
    return taken;
  }
};

// Stream operations that raise the container's failure.
void stream_read(cFlow& stream, void* buffer, int32_t size) {
  // A size of 0 succeeds without touching the stream.
  if (size > 0 && !stream.Read(buffer, size)) fail("{stream.Read}");
}

void stream_write(cFlow& stream, const void* buffer, int32_t size) {
  if (size > 0 && !stream.Write(buffer, size)) fail("{stream.Write}");
}

void stream_seek(cFlow& stream, int64_t position) {
  if (!stream.Seek(position)) fail("{stream.Seek}");
}

void stream_write_le32(cFlow& stream, int32_t value) {
  uint8_t bytes[4];
  put_le32(bytes, value);
  stream_write(stream, bytes, 4);
}

int32_t stream_read_le32(cFlow& stream) {
  uint8_t bytes[4];
  stream_read(stream, bytes, 4);
  return get_i32(bytes);
}

// Bytes the stream holds after its position.
int64_t stream_remaining(cFlow& stream, int64_t size) { return size - stream.Curr(); }

// A stop asked for by the callback is raised like any other failure, so it ends the whole of
// Close, which then answers false with the file still open.
void report(const std::function<void(int32_t, int32_t, bool&)>& progress, int32_t index, int32_t count) {
  if (!progress) return;
  bool stop = false;
  progress(index, count, stop);
  if (stop) fail("{progress stop}");
}

// What the entry holds in slot; with detach the caller takes it over and the entry owns
// nothing any more.
template <class T>
T* hand_over(rXEntry& entry, T*& slot, bool detach) {
  // Without detach the caller only borrows the object, which lives until the directory is cleared.
  // One owned flag is enough for the three slots because an entry fills only the slot of its kind.
  // After a detach the slot is null, so the next read decodes the chunk from the stream again.
  T* held = slot;
  if (detach) {
    slot = nullptr;
    entry.owned = false;
  }
  return held;
}

}  // namespace

std::string_view xfile_tag(uint8_t kind) { return kind <= xkSHL ? std::string_view(cnTags[kind], 4) : std::string_view(); }

// The end tag is not searched for and answers xkNone, just as an unknown tag does, so
// ReadDirectory has to test for the end before it calls this.
uint8_t xfile_kind(const char tag[4]) {
  for (uint8_t kind = xkTHM; kind <= xkSHL; ++kind) {
    if (std::memcmp(tag, cnTags[kind], 4) == 0) return kind;
  }
  return xkNone;
}

// ---- cXEntries ----

cXEntries::cXEntries() : cObjectArray(int32_t(sizeof(rXEntry)), 5, ARRAY_NEXT) {}

// Cleared here, while the object is still a cXEntries: a virtual call made from the base
// destructor would no longer reach the FinalizeItems of this class.
cXEntries::~cXEntries() { Clear(); }

rXEntry* cXEntries::Add(uint8_t kind) {
  auto* entry = static_cast<rXEntry*>(Append(1));
  if (!entry) return nullptr;
  entry->kind = kind;
  // A kind beyond the table takes the end tag instead of reading past cnTags.
  std::memcpy(entry->tag, cnTags[kind <= xkSHL ? kind : 0], 4);
  return entry;
}

// The key counts only for images and data blocks; the other kinds match on kind alone and callers
// pass 0. The first match in directory order wins, so a later chunk with the same kind and key is
// not reached.
rXEntry* cXEntries::Find(uint8_t kind, int32_t key) const {
  for (rXEntry* entry = FirstEntry(); entry; entry = NextEntry(entry)) {
    if (entry->kind != kind) continue;
    if (kind == xkIMG && entry->image.key != key) continue;
    if (kind == xkDAT && entry->data.key != key) continue;
    return entry;
  }
  return nullptr;
}

int32_t cXEntries::CountKind(uint8_t kind) const {
  int32_t count = 0;
  for (rXEntry* entry = FirstEntry(); entry; entry = NextEntry(entry)) count += entry->kind == kind ? 1 : 0;
  return count;
}

// Only entries that decoded their content own it. Queued entries point at the caller's objects,
// which must survive the clearing, so for them the pointers are just dropped.
void cXEntries::FinalizeItems(void* first, int32_t count) {
  auto* entry = static_cast<rXEntry*>(first);
  for (int32_t i = 0; i < count && entry; ++i, entry = NextEntry(entry)) {
    if (entry->owned) {
      if (entry->bitmap) entry->bitmap->Release();
      delete entry->document;
      mem_free(entry->block);
    }
    entry->bitmap = nullptr;
    entry->document = nullptr;
    entry->block = nullptr;
    entry->owned = false;
  }
}

// Copying is refused, because two entries with the same owned pointers would release them twice.
bool cXEntries::CopyItems(const void*, void*, int32_t) { return false; }
cArray* cXEntries::NewEmptyCopy() const { return new (std::nothrow) cXEntries(); }

// ---- cImageList ----

cImageList::cImageList() : cObjectArray(int32_t(sizeof(rImageListItem)), 5, ARRAY_NEXT) {}

cImageList::~cImageList() { Clear(); }

rImageListItem* cImageList::Add(int32_t key) {
  auto* item = static_cast<rImageListItem*>(Append(1));
  if (item) item->key = key;
  return item;
}

// Add does not look for a key already in use, so with duplicates the item added first is the one
// found.
rImageListItem* cImageList::Find(int32_t key) const {
  for (auto* item = static_cast<rImageListItem*>(First()); item; item = static_cast<rImageListItem*>(Next(item))) {
    if (item->key == key) return item;
  }
  return nullptr;
}

// Unlike cXEntries there is no owned flag: the list releases the image and frees the data of each
// item, so whatever is put into an item must be the list's to give up.
void cImageList::FinalizeItems(void* first, int32_t count) {
  auto* item = static_cast<rImageListItem*>(first);
  for (int32_t i = 0; i < count && item; ++i, item = static_cast<rImageListItem*>(Next(item))) {
    if (item->image) item->image->Release();
    item->image = nullptr;
    mem_free(item->data);
    item->data_length = 0;
  }
}

bool cImageList::CopyItems(const void*, void*, int32_t) { return false; }
cArray* cImageList::NewEmptyCopy() const { return new (std::nothrow) cImageList(); }

// ---- cXFile: opening and closing ----

cXFile::cXFile(int64_t document_limit)
    : mEntries(std::make_unique<cXEntries>()), mDocumentLimit(std::max<int64_t>(document_limit, 1)) {}

// Queued entries are written by Close alone; destroying a file that is open for writing drops
// them.
cXFile::~cXFile() = default;

// The common frame of the public operations: it forgets the previous error, runs the body, and on
// a raised error answers failure with the code and tag left in mLastError and mLastTag. A guarded
// method called from inside another one would wipe the outer one's error state, so the bodies use
// only unguarded helpers.
template <class R, class F>
R cXFile::Guarded(R failure, F&& body) {
  mLastError = 0;
  mLastTag.clear();
  return zef_guarded_code(mLastError, mLastTag, failure, std::forward<F>(body));
}

// The mode alone is not enough, since Begin sets it before the signature has been read or written;
// mOpened becomes true only when opening has succeeded.
void cXFile::RequireMode(uint8_t mode) const {
  if (!mOpened || mMode != mode) fail(mode == xmRead ? "{not open for reading}" : "{not open for writing}");
}

void cXFile::Begin(cFlow* stream, std::string_view signature, uint8_t mode) {
  if (mOpened) fail("{IsOpened}");
  // The length is stored in one byte.
  if (signature.empty() || signature.size() > 255) fail("{signature length}");
  if (!stream || !stream->IsOpened()) fail("{stream=NIL or not IsOpened}");
  mStream = stream;
  // The container may start anywhere in the stream. The writer measures from this point, and the
  // signature is expected or written here.
  mStart = stream->Curr();
  mMode = mode;
  mSignatureBytes = 0;
  // Drops what a failed OpenRead may have left in the directory.
  mEntries->Clear();
}

bool cXFile::OpenRead(cFlow* stream, std::string_view signature) {
  return Guarded(false, [&] {
    Begin(stream, signature, xmRead);
    try {
      ReadDirectory(signature);
    } catch (...) {
      // The entries read so far stay in the directory, but nothing can be read from them.
      mMode = xmClosed;
      throw;
    }
    mOpened = true;
    return true;
  });
}

// Fills the directory without decoding anything. Each chunk is a 4-byte tag, a 4-byte payload
// size, the payload and a 4-byte CRC; the end tag stands alone, with neither size nor CRC. The
// CRCs are not checked here but in ReadPayload, when a chunk is actually read.
void cXFile::ReadDirectory(std::string_view signature) {
  cFlow& stream = *mStream;
  // Sizes are checked against the stream's length before anything is seeked over or
  // allocated, so a stream that cannot tell its length cannot be read safely.
  const int64_t size = stream.Size();
  if (size < 0) fail("{stream.Size}");

  const auto n = static_cast<int32_t>(signature.size());
  uint8_t stored[256];
  // Length byte and text are checked together: a signature of 5 characters needs 6 bytes left.
  if (stream_remaining(stream, size) < 1 + n) fail("{signature}");
  stream_read(stream, stored, 1);
  if (stored[0] != n) fail("{signature}");
  stream_read(stream, stored, n);
  if (std::memcmp(stored, signature.data(), size_t(n)) != 0) fail("{signature}");
  mSignatureBytes = 1 + n;

  for (;;) {
    // Truncated within the chunks: the end tag is missing.
    if (stream_remaining(stream, size) < 4) fail("{xEND}");
    char tag[4];
    stream_read(stream, tag, 4);
    if (std::memcmp(tag, cnTags[xkNone], 4) == 0) return;
    // The position kept for an entry is that of its size field, right after the tag. ReadPayload
    // seeks there and reads the size again.
    const int64_t position = stream.Curr();
    if (stream_remaining(stream, size) < 4) fail("{xEND}");
    const int32_t payload = stream_read_le32(stream);
    // The payload and its CRC must lie within the stream.
    if (payload < 0 || payload > stream_remaining(stream, size) - cnCRCBytes) fail("{chunk size}");

    // A chunk whose tag is damaged (or of a kind this program does not know) is stepped
    // over, so the chunks after it still read.
    const uint8_t kind = xfile_kind(tag);
    if (kind != xkNone) {
      rXEntry* entry = mEntries->Add(kind);
      if (!entry) fail("{mEntries.Add}");
      entry->position = position;
      entry->size = payload;
      // Headers that do not fit the payload are left zero: the chunk then cannot be found
      // by key or does not read.
      if (kind == xkIMG && payload >= cnImageHeaderBytes) {
        uint8_t header[cnImageHeaderBytes];
        stream_read(stream, header, cnImageHeaderBytes);
        entry->image = get_image_header(header);
      } else if (kind == xkDAT && payload >= cnDataHeaderBytes) {
        uint8_t header[cnDataHeaderBytes];
        stream_read(stream, header, cnDataHeaderBytes);
        entry->data = get_data_header(header);
      }
    }
    // Computed from position, so it does not matter whether a header was read above. A chunk whose
    // tag is at offset 10 has position 14; with a payload of 100 the next tag is at 14 + 4 + 100 +
    // 4 = 122.
    stream_seek(stream, position + 4 + payload + cnCRCBytes);
  }
}

bool cXFile::OpenWrite(cFlow* stream, std::string_view signature) {
  return Guarded(false, [&] {
    Begin(stream, signature, xmWrite);
    try {
      const auto n = static_cast<uint8_t>(signature.size());
      stream_write(*stream, &n, 1);
      stream_write(*stream, signature.data(), n);
    } catch (...) {
      mMode = xmClosed;
      throw;
    }
    mSignatureBytes = 1 + int32_t(signature.size());
    mOpened = true;
    return true;
  });
}

// When writing fails, the file stays open and its queue is kept, so Close can be called again;
// WriteEntries then starts over right after the signature.
bool cXFile::Close(const tProgress& progress) {
  return Guarded(false, [&] {
    if (!mOpened) fail("{not IsOpened}");
    if (mMode == xmWrite) WriteEntries(progress);
    mOpened = false;
    mMode = xmClosed;
    mEntries->Clear();
    return true;
  });
}

// ---- cXFile: queueing ----

rXEntry* cXFile::Thumbnail() const {
  // The four thumbnail kinds share one place: AddThumbnail refuses a second one of whatever kind,
  // and in a file that holds several this order decides which is read.
  for (uint8_t kind : {xkTHM, xkTHL, xkSHM, xkSHL}) {
    if (rXEntry* entry = mEntries->Find(kind, 0)) return entry;
  }
  return nullptr;
}

bool cXFile::AddThumbnail(cBitmap* bitmap, bool lossless, bool alternate) {
  return Guarded(false, [&] {
    RequireMode(xmWrite);
    if (!bitmap || !bitmap->IsOpened()) fail("{bitmap=NIL or not IsOpened}");
    if (Thumbnail()) fail("{thumbnail exists}");
    const uint8_t kind = alternate ? (lossless ? xkSHL : xkSHM) : (lossless ? xkTHL : xkTHM);
    rXEntry* entry = mEntries->Add(kind);
    if (!entry) fail("{mEntries.Add}");
    // The size is noted now but the pixels are encoded in Close, so the caller must keep the
    // bitmap alive and unchanged until then. The same holds for images, documents and data blocks.
    entry->image = rXImageHeader{bitmap->Width(), bitmap->Height(), 0};
    entry->bitmap = bitmap;
    return true;
  });
}

bool cXFile::AddDocument(cWriteFlow* document, bool compress) {
  return Guarded(false, [&] {
    RequireMode(xmWrite);
    if (!document || !document->IsOpened()) fail("{document=NIL or not IsOpened}");
    if (mEntries->Find(xkDOC, 0)) fail("{document exists}");
    rXEntry* entry = mEntries->Add(xkDOC);
    if (!entry) fail("{mEntries.Add}");
    entry->document_flag = compress ? 1 : 0;
    entry->document = document;
    return true;
  });
}

int32_t cXFile::AddImage(cBitmap* bitmap) {
  return Guarded(int32_t(0), [&] {
    RequireMode(xmWrite);
    if (!bitmap || !bitmap->IsOpened()) fail("{bitmap=NIL or not IsOpened}");
    // Keys count from 1 in the order of adding, which leaves 0 free as the answer for failure.
    // They stay unique because nothing removes a single queued entry.
    const int32_t key = ImageCount() + 1;
    rXEntry* entry = mEntries->Add(xkIMG);
    if (!entry) fail("{mEntries.Add}");
    entry->image = rXImageHeader{bitmap->Width(), bitmap->Height(), key};
    entry->bitmap = bitmap;
    return key;
  });
}

int32_t cXFile::AddData(const void* data, int32_t length) {
  return Guarded(int32_t(0), [&] {
    RequireMode(xmWrite);
    if (!data || length < 1) fail("{data=NIL or length<1}");
    // The payload holds the header too and its size must fit 32 bits.
    if (length > cnSizeLimit - cnDataHeaderBytes) fail("{data length}");
    const int32_t key = DataCount() + 1;
    rXEntry* entry = mEntries->Add(xkDAT);
    if (!entry) fail("{mEntries.Add}");
    entry->data = rXDataHeader{length, key};
    // Only read while writing; the entry never owns a queued block.
    entry->block = const_cast<void*>(data);
    return key;
  });
}

// ---- cXFile: writing ----

void cXFile::WriteEntries(const tProgress& progress) {
  cFlow& stream = *mStream;
  // Goes back to just behind the signature, wherever the stream was left since OpenWrite or by an
  // earlier attempt to close.
  stream_seek(stream, mStart + mSignatureBytes);
  const int32_t count = mEntries->Count();
  int32_t index = 0;
  for (rXEntry* entry = mEntries->FirstEntry(); entry; entry = mEntries->NextEntry(entry)) {
    ++index;
    report(progress, index, count);
    if (is_picture(entry->kind)) {
      WritePicture(*entry, index, count, progress);
    } else if (entry->kind == xkDOC) {
      WriteDocument(*entry, index, count, progress);
    } else {
      WriteData(*entry);
    }
  }
  stream_write(stream, cnTags[xkNone], 4);
  // Counts from the signature's length byte up to and including the end tag.
  mContainerSize = stream.Curr() - mStart;
}

// The codec writes straight into the stream, so neither the size nor the CRC is known beforehand.
// The size is written as 0 and patched afterwards, and the CRC is computed by reading the picture
// back, so the stream must allow reading and seeking as well as writing.
void cXFile::WritePicture(rXEntry& entry, int32_t index, int32_t count, const tProgress& progress) {
  cFlow& stream = *mStream;
  std::unique_ptr<cImage> codec = picture_codec(entry.kind);
  // The image holds a share of the caller's bitmap, so every way out leaves the bitmap as
  // the caller had it; adopting sets the background, which is put back.
  cImage holder(0, 0, 0);
  cBitmap* bitmap = entry.bitmap;
  const uint32_t background = bitmap->Background();
  // A share that was not adopted is still ours, so it is released here before failing.
  if (!holder.AdoptBitmap(bitmap->Share())) {
    bitmap->Release();
    bitmap->SetBackground(background);
    fail("{cImage.AdoptBitmap}");
  }

  stream_write(stream, entry.tag, 4);
  entry.position = stream.Curr();
  stream_write_le32(stream, 0);
  uint8_t header[cnImageHeaderBytes];
  put_image_header(header, entry.image);
  stream_write(stream, header, cnImageHeaderBytes);
  const int64_t picture = stream.Curr();
  const bool saved = codec->SaveFrom(&stream, &holder);
  // Put back before the result is looked at, so a failed save restores it too.
  bitmap->SetBackground(background);
  if (!saved) fail("{cImage.SaveFrom}");
  const int64_t length = stream.Curr() - picture;
  // An empty picture is refused because ReadPayload demands at least one byte after the header.
  // The upper limit keeps the sum with the 12 header bytes within 32 bits.
  if (length < 1 || length > cnSizeLimit - cnImageHeaderBytes) fail("{picture length}");
  report(progress, index, count);

  entry.size = int32_t(length) + cnImageHeaderBytes;
  stream_seek(stream, entry.position);
  stream_write_le32(stream, entry.size);
  stream_seek(stream, picture);
  rCRC crc;
  crc.Add(header, cnImageHeaderBytes);
  rOwnedBlock buffer;
  const auto block = int32_t(std::min<int64_t>(length, cnReadBackBlock));
  if (!mem_alloc(buffer.data, block)) fail("{mem_alloc}");
  // A picture of 100000 bytes is read in steps of 65520 and 34480. The loop ends exactly behind
  // the picture, which is where the CRC has to go, so no seek is needed before writing it.
  for (int64_t done = 0; done < length;) {
    const auto step = int32_t(std::min<int64_t>(length - done, block));
    stream_read(stream, buffer.data, step);
    crc.Add(buffer.data, step);
    done += step;
  }
  stream_write_le32(stream, int32_t(crc.Value()));
}

void cXFile::WriteDocument(rXEntry& entry, int32_t index, int32_t count, const tProgress& progress) {
  cFlow& stream = *mStream;
  cWriteFlow& document = *entry.document;
  // The text is taken from the start of the document up to the number of bytes written to it, and
  // the document's position is moved by this.
  const int32_t text_size = document.BytesWritten();
  rOwnedBlock text;
  // An empty document cannot be stored: it could not be read back.
  if (!mem_alloc(text.data, text_size)) fail("{mem_alloc}");
  if (!document.Seek(0) || !document.Read(text.data, text_size)) fail("{document.Read}");

  rOwnedBlock deflated;
  const uint8_t* payload = text.data;
  int64_t payload_size = text_size;
  // Flag 0 stores the text as it is and 1 stores it as a zlib stream. The reader applies
  // mDocumentLimit only to inflated text, so only that case is held to it here.
  if (entry.document_flag != 0) {
    // A text the reader would not inflate is refused here, before anything is lost.
    if (text_size > mDocumentLimit) fail("{document size}");
    void* out = nullptr;
    int64_t out_size = 0;
    if (!zlib_compress(text.data, text_size, out, out_size, 9)) fail("{zlib_compress}");
    deflated.data = static_cast<uint8_t*>(out);
    payload = deflated.data;
    payload_size = out_size;
  }
  // Checked on the stored form, since deflating can make a text that does not compress slightly
  // longer.
  if (payload_size > cnSizeLimit - cnFlagBytes) fail("{document size}");

  stream_write(stream, entry.tag, 4);
  entry.position = stream.Curr();
  entry.size = int32_t(payload_size) + cnFlagBytes;
  stream_write_le32(stream, entry.size);
  report(progress, index, count);
  stream_write(stream, &entry.document_flag, cnFlagBytes);
  stream_write(stream, payload, int32_t(payload_size));
  rCRC crc;
  // The flag is part of the payload and so of the CRC; the tag and the size field are not covered
  // in any kind of chunk.
  crc.Add(&entry.document_flag, cnFlagBytes);
  crc.Add(payload, payload_size);
  stream_write_le32(stream, int32_t(crc.Value()));
}

void cXFile::WriteData(rXEntry& entry) {
  cFlow& stream = *mStream;
  stream_write(stream, entry.tag, 4);
  entry.position = stream.Curr();
  // The chunk size counts the header and the header's own length does not: 16 bytes of data give a
  // length of 16 and a chunk size of 24.
  entry.size = entry.data.length + cnDataHeaderBytes;
  stream_write_le32(stream, entry.size);
  uint8_t header[cnDataHeaderBytes];
  put_data_header(header, entry.data);
  stream_write(stream, header, cnDataHeaderBytes);
  stream_write(stream, entry.block, entry.data.length);
  rCRC crc;
  crc.Add(header, cnDataHeaderBytes);
  crc.Add(entry.block, entry.data.length);
  stream_write_le32(stream, int32_t(crc.Value()));
}

// ---- cXFile: reading ----

void cXFile::ReadPayload(rXEntry& entry, int32_t head_size, uint8_t* head, uint8_t*& body, int32_t& body_size) {
  cFlow& stream = *mStream;
  const int64_t size = stream.Size();
  if (size < 0) fail("{stream.Size}");
  stream_seek(stream, entry.position);
  if (stream_remaining(stream, size) < 4) fail("{chunk size}");
  const int32_t payload = stream_read_le32(stream);
  // The size was checked at open; a stream that changed since is not trusted either.
  if (payload != entry.size || payload > stream_remaining(stream, size) - cnCRCBytes) fail("{chunk size}");
  // At least one byte must follow the head: an image payload of 20 leaves a body of 8, while one
  // of 12 is refused.
  if (payload - head_size < 1) fail("{chunk size}");
  body_size = payload - head_size;
  stream_read(stream, head, head_size);
  rOwnedBlock block;
  if (!mem_alloc(block.data, body_size)) fail("{mem_alloc}");
  stream_read(stream, block.data, body_size);
  const auto stored = uint32_t(stream_read_le32(stream));
  rCRC crc;
  crc.Add(head, head_size);
  crc.Add(block.data, body_size);
  if (crc.Value() != stored) fail("{CRC}");
  // Set only on success. The callers pass the field of an rOwnedBlock, so the block is freed there
  // unless they release it.
  body = block.Release();
}

void cXFile::DecodePicture(rXEntry& entry) {
  std::unique_ptr<cImage> codec = picture_codec(entry.kind);
  uint8_t header[cnImageHeaderBytes];
  rOwnedBlock body;
  int32_t body_size = 0;
  ReadPayload(entry, cnImageHeaderBytes, header, body.data, body_size);
  // Taken again from the bytes the CRC has just covered; the values noted at open were read
  // without that check.
  entry.image = get_image_header(header);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(body.data, body_size);
  if (!flow.Open()) fail("{cMemoryFlow.Open}");
  if (!codec->Open(&flow)) fail("{cImage.Open}");
  cBitmap* bitmap = codec->DetachBitmap();
  if (!bitmap) fail("{cImage.DetachBitmap}");
  // The bitmap no longer belongs to the codec, so it outlives the codec and the compressed bytes,
  // which go at the end of this method. Setting owned makes the directory release it unless it is
  // detached.
  entry.bitmap = bitmap;
  entry.owned = true;
}

void cXFile::DecodeDocument(rXEntry& entry) {
  uint8_t flag = 0;
  rOwnedBlock body;
  int32_t body_size = 0;
  ReadPayload(entry, cnFlagBytes, &flag, body.data, body_size);
  entry.document_flag = flag;
  rOwnedBlock inflated;
  const uint8_t* text = body.data;
  int64_t text_size = body_size;
  // Any flag other than 0 is read as zlib data. The limit bounds what a small chunk can make the
  // reader allocate.
  if (flag != 0) {
    void* out = nullptr;
    int64_t out_size = 0;
    if (!zlib_decompress(body.data, body_size, out, out_size, mDocumentLimit)) fail("{zlib_decompress}");
    inflated.data = static_cast<uint8_t*>(out);
    text = inflated.data;
    text_size = out_size;
  }
  if (text_size < 1) fail("{document empty}");
  std::unique_ptr<cWriteFlow> document(new cWriteFlow(cWriteFlow::CreateFixed(true, text_size, nullptr)));
  if (!document->Open() || !document->Write(text, int32_t(text_size))) fail("{cWriteFlow.Write}");
  // The unique_ptr lets go only after the text is written, so a document that fails to open or
  // fill is deleted and the entry stays undecoded.
  entry.document = document.release();
  entry.owned = true;
}

void cXFile::DecodeData(rXEntry& entry) {
  uint8_t header[cnDataHeaderBytes];
  rOwnedBlock body;
  int32_t body_size = 0;
  ReadPayload(entry, cnDataHeaderBytes, header, body.data, body_size);
  const rXDataHeader stored = get_data_header(header);
  // The length in the header must describe the bytes the chunk holds.
  if (stored.length != body_size || stored.key != entry.data.key) fail("{data length}");
  entry.block = body.Release();
  entry.owned = true;
}

cBitmap* cXFile::ReadThumbnail(bool detach, bool& alternate) {
  return Guarded<cBitmap*>(nullptr, [&]() -> cBitmap* {
    RequireMode(xmRead);
    rXEntry* entry = Thumbnail();
    if (!entry) fail("{no thumbnail}");
    // Set before decoding, so the caller gets it even when the picture then fails to decode;
    // without a thumbnail it is left untouched.
    alternate = entry->kind == xkSHM || entry->kind == xkSHL;
    if (!entry->bitmap) DecodePicture(*entry);
    return hand_over(*entry, entry->bitmap, detach);
  });
}

cWriteFlow* cXFile::ReadDocument(bool detach) {
  return Guarded<cWriteFlow*>(nullptr, [&]() -> cWriteFlow* {
    RequireMode(xmRead);
    rXEntry* entry = mEntries->Find(xkDOC, 0);
    if (!entry) fail("{no document}");
    if (!entry->document) DecodeDocument(*entry);
    // A document kept from an earlier call stands wherever its last reader left it, so each call
    // returns it at the start.
    if (!entry->document->Seek(0)) fail("{document.Seek}");
    return hand_over(*entry, entry->document, detach);
  });
}

cBitmap* cXFile::ReadImage(int32_t key, bool detach) {
  return Guarded<cBitmap*>(nullptr, [&]() -> cBitmap* {
    RequireMode(xmRead);
    rXEntry* entry = mEntries->Find(xkIMG, key);
    if (!entry) fail("{no image}");
    if (!entry->bitmap) DecodePicture(*entry);
    return hand_over(*entry, entry->bitmap, detach);
  });
}

bool cXFile::ReadData(int32_t key, bool detach, void*& data, int32_t& length) {
  return Guarded(false, [&] {
    RequireMode(xmRead);
    rXEntry* entry = mEntries->Find(xkDAT, key);
    if (!entry) fail("{no data}");
    if (!entry->block) DecodeData(*entry);
    length = entry->data.length;
    // With detach the block becomes the caller's to free as memory of mem_alloc; otherwise it is
    // valid only until Close.
    data = hand_over(*entry, entry->block, detach);
    return true;
  });
}

bool cXFile::HasDocument() const { return mOpened && mEntries->Find(xkDOC, 0) != nullptr; }

// Answers 0 unless the file is open, so entries left by a failed OpenRead are not counted.
// AddImage takes its next key from here, after RequireMode has made sure the file is open.
int32_t cXFile::ImageCount() const { return mOpened ? mEntries->CountKind(xkIMG) : 0; }

int32_t cXFile::DataCount() const { return mOpened ? mEntries->CountKind(xkDAT) : 0; }
