// cXFile: the chunked container that holds every composition document, tool file and
// library item. After a signature (the document header of the caller's format) come tagged
// chunks, each with a 32-bit little-endian payload size and the CRC-32 of its payload: at
// most one thumbnail picture, at most one ZodiZero document, images and data blocks
// numbered from 1, and the bare end tag "xEND".
//
//   writing:  cXFile x; x.OpenWrite(&flow, signature);
//             x.AddThumbnail(bm, true, false); x.AddDocument(&doc, true); x.AddImage(bm); ...
//             x.Close(progress);           // writes everything; the objects stay the caller's
//   reading:  cXFile x; x.OpenRead(&flow, signature);
//             cWriteFlow* doc = x.ReadDocument(false); cBitmap* bm = x.ReadImage(1, false); ...
//             x.Close();                   // frees what was read without detach
//
// The stream stays the caller's: the container never opens, closes or frees it. Writing
// reads each encoded picture back for its CRC, so a stream given to OpenWrite must be
// readable as well as writable.
//
// Operations never raise and record nothing in a log: a refusal or failure answers false, 0
// or null and leaves its code (294 errRunTime for the container's own failures) and a tag in
// LastError and LastTag, so the caller can word its own message.
//
// Reading trusts nothing in the file: every size is checked against what the stream still
// holds before it is seeked over or allocated, a chunk whose CRC fails is not returned while
// the other chunks still read, a chunk with a tag the container does not know is stepped
// over, and an inflated document may not grow beyond the container's document limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/zef_base_array.h"

class cBitmap;
class cFlow;
class cWriteFlow;

// Chunk kinds, as the directory stores them.
enum eXChunkKind : uint8_t {
  xkNone = 0,
  xkTHM = 1,  // "xTHM": thumbnail, JNG
  xkDOC = 2,  // "xDOC": the document
  xkIMG = 3,  // "xIMG": image, PNG
  xkDAT = 4,  // "xDAT": data block
  xkTHL = 5,  // "xTHL": thumbnail, PNG
  xkSHM = 6,  // "xSHM": alternate thumbnail, JNG
  xkSHL = 7,  // "xSHL": alternate thumbnail, PNG
};

// Container modes.
enum : uint8_t {
  xmClosed = 0,
  xmRead = 1,
  xmWrite = 2,
};

// The largest document text a container inflates on reading, and so the largest it
// compresses on writing (a document it writes always reads back), unless it is made with a
// limit of its own.
inline constexpr int64_t cnXFileDocumentLimit = int64_t(256) << 20;

// The 4-byte tag of a kind ("xTHM" ...), "xEND" for xkNone.
std::string_view xfile_tag(uint8_t kind);
// The kind of a 4-byte tag, xkNone for "xEND" and for tags the container does not know.
uint8_t xfile_kind(const char tag[4]);

// First in every picture chunk (12 bytes in the file).
struct rXImageHeader {
  int32_t width;
  int32_t height;
  int32_t key;  // 0 for thumbnails, the image's number from 1 for "xIMG"
};

// First in every data chunk (8 bytes in the file).
struct rXDataHeader {
  int32_t length;  // data bytes after the header
  int32_t key;     // the block's number from 1
};

// One chunk of the directory. While writing, the objects are the caller's queued ones; while
// reading, they are decoded on request and owned by the entry until a read detaches them.
struct rXEntry {
  void* next;        // kept by the list
  uint8_t kind;      // eXChunkKind
  int64_t position;  // stream position of the chunk's size field
  char tag[4];
  int32_t size;  // payload bytes
  rXImageHeader image;
  uint8_t document_flag;  // 0: the text is stored as it is; else it is a zlib stream
  rXDataHeader data;
  bool owned;
  cBitmap* bitmap;       // thumbnail or image
  cWriteFlow* document;  // the document's text
  void* block;           // data block; a queued one is only read
};

// The chunk directory, in file (or queue) order.
class cXEntries : public cObjectArray {
  ZEF_KIND(cXEntries, cObjectArray)

public:
  cXEntries();
  ~cXEntries() override;

  rXEntry* Entry(int32_t index) const { return static_cast<rXEntry*>(Item(index)); }
  rXEntry* FirstEntry() const { return static_cast<rXEntry*>(First()); }
  rXEntry* NextEntry(const rXEntry* entry) const { return static_cast<rXEntry*>(Next(entry)); }
  // A new zero-filled entry at the end; null when the list cannot grow.
  rXEntry* Add(uint8_t kind);
  // The first entry of the kind; "xIMG" entries must also carry the key in their image
  // header, "xDAT" entries in their data header; other kinds ignore the key.
  rXEntry* Find(uint8_t kind, int32_t key) const;
  // Entries of the kind.
  int32_t CountKind(uint8_t kind) const;

protected:
  // Frees the objects the entries own: bitmaps are released, documents destroyed, data
  // blocks freed with mem_free.
  void FinalizeItems(void* first, int32_t count) override;
  // Entries hold objects: they are neither copied nor streamed.
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// Store of images and data blocks by key, filled from containers by the element model.
struct rImageListItem {
  void* next;  // kept by the list
  int32_t key;
  cBitmap* image;  // owned: released with the item
  void* data;      // owned: freed with mem_free
  int32_t data_length;
};

class cImageList : public cObjectArray {
  ZEF_KIND(cImageList, cObjectArray)

public:
  cImageList();
  ~cImageList() override;

  // A new empty item with the key at the end; null when the list cannot grow.
  rImageListItem* Add(int32_t key);
  // The first item with the key, null when none.
  rImageListItem* Find(int32_t key) const;

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

class cXFile {
public:
  // Called before each queued entry is written, and once more after a picture is encoded or
  // a document compressed (index from 1, count of entries); setting stop fails the Close.
  using tProgress = std::function<void(int32_t index, int32_t count, bool& stop)>;

  explicit cXFile(int64_t document_limit = cnXFileDocumentLimit);
  // Frees the directory and everything read without detach; writes nothing.
  ~cXFile();
  cXFile(const cXFile&) = delete;
  cXFile& operator=(const cXFile&) = delete;

  // Refused when the container is open, the signature is empty or longer than 255 bytes, or
  // the stream is null or not opened. OpenRead also fails for a stream that does not begin
  // with the signature, a chunk size beyond what the stream holds, and a missing "xEND".
  bool OpenRead(cFlow* stream, std::string_view signature);
  bool OpenWrite(cFlow* stream, std::string_view signature);
  // Reading: closes and frees what was read without detach. Writing: writes the queued
  // entries in order and "xEND"; on failure the container stays open for writing.
  bool Close(const tProgress& progress = nullptr);

  // Writing only. The objects stay the caller's and must stay alive and unchanged until
  // Close. A second thumbnail or document is refused.
  bool AddThumbnail(cBitmap* bitmap, bool lossless, bool alternate);
  bool AddDocument(cWriteFlow* document, bool compress);
  // The new image's or block's key, 0 when refused.
  int32_t AddImage(cBitmap* bitmap);
  int32_t AddData(const void* data, int32_t length);

  // Reading only. Without detach the container keeps what it decoded and answers the same
  // object again, until Close; with detach the caller owns the answer (bitmaps are released
  // with Release, documents deleted, data blocks freed with mem_free) and a later read
  // decodes the chunk anew. A damaged chunk answers null or false.
  cBitmap* ReadThumbnail(bool detach, bool& alternate);
  // Rewound to position 0.
  cWriteFlow* ReadDocument(bool detach);
  cBitmap* ReadImage(int32_t key, bool detach);
  bool ReadData(int32_t key, bool detach, void*& data, int32_t& length);

  // Open and holding an "xDOC" entry.
  bool HasDocument() const;
  // Entries of "xIMG" and "xDAT"; 0 when closed.
  int32_t ImageCount() const;
  int32_t DataCount() const;

  bool IsOpened() const { return mOpened; }
  uint8_t Mode() const { return mMode; }
  // Bytes written by the last successful Close in write mode.
  int64_t ContainerSize() const { return mContainerSize; }
  int64_t DocumentLimit() const { return mDocumentLimit; }
  const cXEntries& Entries() const { return *mEntries; }
  // Code and tag of the last refused or failed operation; 0 and "" after a success.
  int32_t LastError() const { return mLastError; }
  const std::string& LastTag() const { return mLastTag; }

private:
  template <class R, class F>
  R Guarded(R failure, F&& body);
  void RequireMode(uint8_t mode) const;
  // The checks and settings OpenRead and OpenWrite share.
  void Begin(cFlow* stream, std::string_view signature, uint8_t mode);
  void ReadDirectory(std::string_view signature);
  void WriteEntries(const tProgress& progress);
  void WritePicture(rXEntry& entry, int32_t index, int32_t count, const tProgress& progress);
  void WriteDocument(rXEntry& entry, int32_t index, int32_t count, const tProgress& progress);
  void WriteData(rXEntry& entry);
  // Reads a chunk's payload for an entry: head_size bytes into head, the rest into a new
  // block of body_size bytes (the caller frees it with mem_free), checking the CRC.
  void ReadPayload(rXEntry& entry, int32_t head_size, uint8_t* head, uint8_t*& body, int32_t& body_size);
  void DecodePicture(rXEntry& entry);
  void DecodeDocument(rXEntry& entry);
  void DecodeData(rXEntry& entry);
  rXEntry* Thumbnail() const;

  bool mOpened = false;
  std::unique_ptr<cXEntries> mEntries;
  int64_t mContainerSize = 0;
  int64_t mStart = 0;
  int32_t mSignatureBytes = 0;
  cFlow* mStream = nullptr;
  uint8_t mMode = xmClosed;
  int32_t mLastError = 0;
  std::string mLastTag;
  int64_t mDocumentLimit;
};
