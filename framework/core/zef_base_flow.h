// cFlow: the framework's stream, an abstract byte sequence with a 64-bit position.
// Every reader and writer of a file format works on a cFlow. cMemoryFlow keeps the bytes
// in memory; cWriteFlow composes text in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_error.h"

// "Undefined" for sizes and counters.
constexpr int64_t cnUndefinedValue = -1;

class cFlow : public cException {
  ZEF_KIND(cFlow, cException)

public:
  // A copy of the stream (null when the kind cannot be copied); the caller owns it.
  virtual cFlow* Clone() { return nullptr; }
  // Open the existing data at position 0; Append opens it at the end; Rewrite as new data.
  virtual bool Open() { return true; }
  virtual bool Append() { return true; }
  virtual bool Rewrite() { return true; }
  virtual bool Close() { return true; }
  // Byte length, -1 when it cannot be told.
  virtual int64_t Size() { return 0; }
  virtual int64_t Curr() { return 0; }
  virtual bool Eof() { return true; }
  virtual bool Seek(int64_t offset) { return offset == 0; }
  virtual bool IsOpened() { return true; }
  virtual bool IsReadable() { return false; }
  virtual bool IsWritable() { return false; }
  // Whether the stream can grow and shrink.
  virtual bool IsScalable() { return false; }
  // Reads exactly size bytes at the position.
  virtual bool Read(void* buffer, int32_t size) { (void)buffer; (void)size; return false; }
  // Writes size bytes at the position, overwriting and then growing.
  virtual bool Write(const void* buffer, int32_t size) { (void)buffer; (void)size; return false; }
  // Opens a gap of size zero bytes at offset.
  virtual bool Insert(int64_t offset, int32_t size) { (void)offset; (void)size; return false; }
  virtual bool Delete(int64_t offset, int32_t size) { (void)offset; (void)size; return false; }
  // Removes the last size bytes.
  virtual bool Crop(int64_t size) { (void)size; return false; }
  virtual bool SetSize(int64_t size) { (void)size; return false; }
  // Move size bytes between the positions of two streams.
  virtual bool CopyFrom(cFlow* source, int32_t size) { (void)source; (void)size; return false; }
  virtual bool CopyTo(cFlow* target, int32_t size) { (void)target; (void)size; return false; }
  // Bytes the last operation moved.
  virtual int32_t LastIO() { return 0; }
};

// The block loop of CopyFrom and CopyTo, shared by the kinds of flow: moves size bytes from
// reader to writer through buffer, in blocks of at most block bytes. moved counts the bytes
// that reached the writer, also when a block fails: a failed read raises 287 with
// read_tag, a failed write 287 with write_tag.
void flow_copy_blocks(cFlow& reader, cFlow& writer, int32_t size, unsigned char* buffer, int32_t block,
                      const char* read_tag, const char* write_tag, int64_t& moved);

// One chunk of a memory stream: a block of which the first used bytes hold stream data;
// the room after them is zero.
struct rMemoryChunk {
  void* next;  // kept by the list
  unsigned char* data;
  int32_t allocated;
  int32_t used;
  bool pooled;  // the block lies in the list's pool, released with the list
};

// The chunk list of a memory stream. Each chunk owns its block. Stream form of a chunk:
// allocated (4 bytes), used (4 bytes), then the used bytes.
//
// A stream that grows by many small chunks (a write flow starts with 1 KiB) would spend most
// of its time in the allocator, more the larger it grew: small blocks are cut from large
// pieces of the list's own pool instead, which the list releases as a whole.
// The first block of each of the pool's allocations begins half way into a span of 256 bytes,
// where copies of whole KiB out of it run at full speed (the .cpp says why).
class cMemoryFlowChunk : public cArray {
public:
  // The largest block cut from the pool; larger ones are taken on their own.
  static constexpr int64_t cnPooledBlock = int64_t(64) << 10;

  cMemoryFlowChunk();
  ~cMemoryFlowChunk() override;

  rMemoryChunk* FirstChunk() const { return static_cast<rMemoryChunk*>(First()); }
  rMemoryChunk* LastChunk() const { return static_cast<rMemoryChunk*>(Last()); }
  // The list links its chunks through their first field.
  static rMemoryChunk* NextChunk(const rMemoryChunk* chunk) {
    return chunk ? static_cast<rMemoryChunk*>(chunk->next) : nullptr;
  }

  // Gives a chunk without a block one of size bytes whose bytes from filled on are zero
  // (the caller writes the first filled); false without memory or for a size that does
  // not fit a chunk, the chunk left without a block.
  bool NewBlock(rMemoryChunk& chunk, int64_t size, int64_t filled = 0);
  // Takes a chunk's block away (a pooled one stays in the pool until the list goes).
  static void FreeBlock(rMemoryChunk& chunk);

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  bool ReadItems(void* first, int32_t count, cFlow* flow) override;
  bool WriteItems(const void* first, int32_t count, cFlow* flow) override;
  int32_t StreamItemMinBytes() const override;
  cArray* NewEmptyCopy() const override;

private:
  // A new piece of the pool for at least least bytes; nothing without memory.
  void AddPiece(int64_t least);

  std::vector<void*> mPool;            // pieces of mem_alloc_large, newest last
  unsigned char* mPoolFree = nullptr;  // the unused part of the newest piece
  int64_t mPoolLeft = 0;
};

// A stream over a list of memory chunks. Closed after construction; Open, Append and
// Rewrite start it from the initial data and size, Close drops the content.
class cMemoryFlow : public cFlow {
  ZEF_KIND(cMemoryFlow, cFlow)

public:
  static constexpr int64_t cnDefaultGranularity = 6552;
  // Largest transfer buffer of CopyFrom and CopyTo.
  static constexpr int32_t cnCopyBlock = 65520;

  // An empty stream without initial data. The named constructors below build in place
  // (the class cannot be moved): cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, n);
  // on the heap: new cMemoryFlow(cMemoryFlow::CreateOnMemory(data, n)).
  cMemoryFlow();
  // Open will copy size bytes from data; a size of 0 or below means no initial content.
  // The data stays the caller's and must live as long as the stream may be opened.
  static cMemoryFlow CreateOnMemory(const void* data, int64_t size);
  // As CreateOnMemory; a fixed stream cannot grow or shrink: it is read and overwritten
  // within its initial size only.
  static cMemoryFlow CreateFixed(bool fixed, int64_t size, const void* data);
  // A stream that never grows beyond maximum (0 or below: no limit), with a first chunk of
  // initial_size bytes and new chunks in steps of granularity (0 or below: 6,552).
  static cMemoryFlow CreateBounded(const void* data, int64_t initial_size, int64_t maximum, int64_t granularity);
  ~cMemoryFlow() override;

  cFlow* Clone() override;
  bool Open() override;
  bool Append() override;
  bool Rewrite() override;
  bool Close() override;
  int64_t Size() override;
  int64_t Curr() override { return mPosition; }
  bool Eof() override;
  bool Seek(int64_t offset) override;
  bool IsOpened() override { return mChunks != nullptr; }
  bool IsReadable() override { return true; }
  bool IsWritable() override { return true; }
  bool IsScalable() override { return !mFixed; }
  // Within the chunk the last read ended in, the bytes go out in one copy, without a walk
  // over the chunks; inline, so a reader that holds the flow's own type takes this step at
  // the call.
  bool Read(void* buffer, int32_t size) override {
    if (const unsigned char* from = TakeFoundBytes(size)) {
      std::memcpy(buffer, from, static_cast<size_t>(size));
      return true;
    }
    return ReadLongWay(buffer, size);
  }
  bool Write(const void* buffer, int32_t size) override;
  bool Insert(int64_t offset, int32_t size) override;
  bool Delete(int64_t offset, int32_t size) override;
  bool Crop(int64_t size) override;
  bool SetSize(int64_t size) override;
  bool CopyFrom(cFlow* source, int32_t size) override;
  bool CopyTo(cFlow* target, int32_t size) override;
  int32_t LastIO() override { return mLastIO == cnUndefinedValue ? 0 : static_cast<int32_t>(mLastIO); }

  // The chunks while the stream is open, else null.
  cMemoryFlowChunk* Chunks() const { return mChunks.get(); }
  // The bytes from the position to the end in place, when they lie in one run of memory
  // (chunks cut in turn from one block lie end to end): their first in run, their count in
  // size (null and 0 at the end). False, for a reader to copy them out, when they are split
  // over separate blocks or the stream is not open.
  bool BytesInPlace(const unsigned char*& run, int64_t& size) const;
  int64_t Granularity() const { return mGranularity; }
  int64_t Maximum() const { return mMaximum; }
  int64_t InitialSize() const { return mInitialSize; }
  // Bytes of a new chunk that must hold n bytes.
  int64_t AllocationSize(int64_t n) const;
  // Bytes of a new last chunk that must hold n bytes past size bytes of content: as
  // AllocationSize, and in a growing stream at least the content's size in whole steps, up
  // to the largest pooled block.
  int64_t GrowthSize(int64_t n, int64_t size) const;

protected:
  // Room for size bytes at the end of the last chunk, when the position stands at the end
  // of a stream that may grow without a limit: the bytes count as written (position and
  // LastIO move past them) and the caller fills them in. Null, with nothing changed, when
  // they do not fit there: Write then takes the long way. Inline: composing a document
  // takes this step for nearly every line, so it is one compare against the room that the
  // last write at the end left open (mRoomAt).
  unsigned char* TakeTailRoom(int32_t size) {
    // Sizes of 0 and below wrap past any room.
    if (static_cast<uint64_t>(int64_t(size) - 1) >= static_cast<uint64_t>(mRoomEnd - mRoomAt)) return nullptr;
    unsigned char* room = mRoomAt;
    mRoomAt += size;
    mTail.chunk->used += size;
    mPosition += size;
    mLastIO = size;
    return room;
  }

  struct rSetup {
    const void* data = nullptr;
    bool fixed = false;
    int64_t initial_size = 0;
    int64_t maximum = 0;
    int64_t granularity = cnDefaultGranularity;
    // New last chunks grow with the content (GrowthSize).
    bool growing = false;
  };
  explicit cMemoryFlow(const rSetup& setup);
  static rSetup FixedSetup(bool fixed, int64_t size, const void* data);
  static rSetup BoundedSetup(const void* data, int64_t initial_size, int64_t maximum, int64_t granularity);

private:
  enum class eOpen { Open, Append, Rewrite };
  bool OpenAs(eOpen how);
  // The bytes of a read that lies within the chunk the last read ended in (mFound), the
  // position and LastIO moved past them; null, with nothing changed, in any other case.
  const unsigned char* TakeFoundBytes(int32_t size) {
    const rMemoryChunk* chunk = mFound.chunk;
    if (!chunk || size <= 0) return nullptr;
    const int64_t inside = mPosition - mFound.start;
    if (inside < 0 || inside + size > chunk->used) return nullptr;
    mPosition += size;
    mLastIO = size;
    return chunk->data + inside;
  }
  bool ReadLongWay(void* buffer, int32_t size);
  // Opens the last chunk's room to TakeTailRoom when the position stands at the end of a
  // stream that may grow without a limit; else closes it. Every step that moves the
  // position or changes the chunks other than TakeTailRoom closes it first.
  void OpenRoom();
  void CloseRoom() { mRoomAt = mRoomEnd = nullptr; }
  // An append at the end of a stream that may grow without a limit, past the last chunk's
  // room: fills that room and puts the rest into a new chunk. False, with nothing changed,
  // in any other case or without memory: Write then takes the long way, which reports it.
  bool AppendPastTail(const unsigned char* in, int32_t size);
  // Unguarded bodies shared by the edits; they raise on failure.
  void InsertBytes(int64_t offset, int64_t size);
  void DeleteBytes(int64_t offset, int64_t size);
  // Replaces the chunks by one chunk holding the content with remove bytes at offset
  // taken out and insert zero bytes put in their place.
  void RebuildOneChunk(int64_t offset, int64_t remove, int64_t insert, const char* tag);
  // The block loop of CopyFrom and CopyTo; raises with the tags on a failed block.
  void CopyBlocks(cFlow& reader, cFlow& writer, int32_t size, const char* read_tag, const char* write_tag);
  // The chunk holding offset and the stream offset where that chunk starts; null when
  // the offset is at or past the end.
  rMemoryChunk* ChunkAt(int64_t offset, int64_t& start) const;
  int64_t UsedBytes() const;
  // Takes over a new chunk list (null: closed) and forgets the marks into the old one.
  void SetChunks(std::unique_ptr<cMemoryFlowChunk> chunks);

  // A chunk and the stream offset where it starts. While the list stands only its last
  // chunk changes size, so a mark stays true and walks can start from it instead of the
  // first chunk: appending and reading in order no longer walk the whole list each time.
  struct rChunkMark {
    rMemoryChunk* chunk = nullptr;
    int64_t start = 0;
  };

  const void* mInitialData = nullptr;
  bool mFixed = false;
  std::unique_ptr<cMemoryFlowChunk> mChunks;
  int64_t mInitialSize = 0;
  int64_t mMaximum = 0;
  int64_t mGranularity = cnDefaultGranularity;
  bool mGrowing = false;
  int64_t mPosition = 0;
  int64_t mLastIO = 0;
  mutable rChunkMark mFound;  // the chunk ChunkAt found last
  mutable rChunkMark mTail;   // the last chunk a walk reached
  // The room of mTail's chunk open to appends (OpenRoom); empty when closed.
  unsigned char* mRoomAt = nullptr;
  unsigned char* mRoomEnd = nullptr;
};

// A memory stream for composing text: Rewrite, WriteLine and WriteText as often as needed,
// Seek to 0, then copy BytesWritten bytes to a file stream. The size is not the text's
// length: Rewrite makes a zero-filled first chunk of 1,024 bytes that the text overwrites.
// Chunks past it double with the text, from 1 KiB up to 64 KiB: a document of megabytes is
// read back in long runs, and its chunk records stay few enough to be kept in the caches.
class cWriteFlow final : public cMemoryFlow {
public:
  // A first chunk of 1,024 bytes, growth in steps of 1,024 that grow with the text, no
  // maximum.
  cWriteFlow();
  static cWriteFlow CreateFixed(bool fixed, int64_t size, const void* data);

  bool Write(const void* buffer, int32_t size) override;
  // Total of successful Write sizes since construction.
  int32_t BytesWritten() const { return mBytesWritten; }
  // Write the text's bytes (nothing for an empty text); WriteLine adds CR LF. Both raise
  // 287 "{not cWriteFlow.Write}" on failure, for callers composing inside a guarded block.
  // Within the last chunk's room the bytes go straight in.
  void WriteText(std::string_view text) {
    if (text.empty()) return;
    if (text.size() <= size_t(std::numeric_limits<int32_t>::max())) {
      if (unsigned char* room = TakeTailRoom(static_cast<int32_t>(text.size()))) {
        std::memcpy(room, text.data(), text.size());
        mBytesWritten += static_cast<int32_t>(text.size());
        return;
      }
    }
    WriteTextLongWay(text);
  }
  void WriteLine(std::string_view text) {
    if (text.size() <= size_t(std::numeric_limits<int32_t>::max()) - 2) {
      const int32_t size = static_cast<int32_t>(text.size()) + 2;
      if (unsigned char* room = TakeTailRoom(size)) {
        if (!text.empty()) std::memcpy(room, text.data(), text.size());
        room[size - 2] = '\r';
        room[size - 1] = '\n';
        mBytesWritten += size;
        return;
      }
    }
    WriteLineLongWay(text);
  }

private:
  explicit cWriteFlow(const rSetup& setup) : cMemoryFlow(setup) {}
  static rSetup GrowingSetup();
  void WriteTextLongWay(std::string_view text);
  void WriteLineLongWay(std::string_view text);

  int32_t mBytesWritten = 0;
};
