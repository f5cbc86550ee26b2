#include "framework/core/zef_base_flow.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_memory.h"

namespace {

constexpr int64_t cnChunkLimit = std::numeric_limits<int32_t>::max();

// Bytes of the stream form of a chunk before its data: allocated and used.
constexpr int32_t cnChunkHeader = 8;

// The pool takes its memory in large blocks that grow from the first size, doubling, to the
// last, so the pool of a small stream stays small.
constexpr int64_t cnPooledBlock = cMemoryFlowChunk::cnPooledBlock;
constexpr int64_t cnFirstPiece = int64_t(16) << 10;
constexpr int64_t cnLastPiece = int64_t(2) << 20;
constexpr int64_t cnBlockAlign = 16;
// The first block cut from each of the pool's allocations begins half way into a span of 256
// bytes, and a write flow's blocks of whole KiB keep that place after it. Readers copy a flow
// out in blocks of whole KiB from its start, and on the processors we measure on, the C
// library's copy of 4 KiB ran at 55-60 % of its speed from a source in the first half of such
// a span against most destinations, and at full speed from half way in against all of them.
constexpr int64_t cnRunSpan = 256;
constexpr int64_t cnRunStart = 128;

// The transfer buffer of a copy, released on every path.
class CopyBuffer {
public:
  explicit CopyBuffer(int32_t size) { mem_alloc(mData, size); }
  ~CopyBuffer() { mem_free(mData); }
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  unsigned char* data() const { return mData; }

private:
  unsigned char* mData = nullptr;
};

}  // namespace

// ---- cMemoryFlowChunk ----

cMemoryFlowChunk::cMemoryFlowChunk() : cArray(static_cast<int32_t>(sizeof(rMemoryChunk)), 6, ARRAY_NEXT) {}

cMemoryFlowChunk::~cMemoryFlowChunk() {
  Clear();
  for (void* piece : mPool) mem_free_large(piece);
}

void cMemoryFlowChunk::AddPiece(int64_t least) {
  // Each allocation takes the bytes passed over to its first block's place on top, so a small
  // stream still fits the pool's first allocation whole.
  const int64_t last = mPool.empty() ? 0 : mem_large_size(mPool.back()) - cnRunSpan;
  const int64_t size = std::max(std::clamp(2 * last, cnFirstPiece, cnLastPiece), least) + cnRunSpan;
  void* piece = nullptr;
  if (!mem_alloc_large(piece, size)) return;
  try {
    mPool.push_back(piece);
  } catch (const std::bad_alloc&) {
    mem_free_large(piece);
    return;
  }
  const auto at = static_cast<int64_t>(reinterpret_cast<uintptr_t>(piece) % cnRunSpan);
  const int64_t skip = (cnRunStart - at + cnRunSpan) % cnRunSpan;
  mPoolFree = static_cast<unsigned char*>(piece) + skip;
  mPoolLeft = (mem_large_size(piece) - skip) / cnBlockAlign * cnBlockAlign;
}

bool cMemoryFlowChunk::NewBlock(rMemoryChunk& chunk, int64_t size, int64_t filled) {
  chunk.data = nullptr;
  chunk.pooled = false;
  if (size <= 0 || size > cnChunkLimit) return false;
  if (size <= cnPooledBlock) {
    const int64_t rounded = (size + cnBlockAlign - 1) / cnBlockAlign * cnBlockAlign;
    if (rounded > mPoolLeft) AddPiece(rounded);
    // Without memory for a piece the block is taken on its own.
    if (rounded <= mPoolLeft) {
      chunk.data = mPoolFree;
      chunk.pooled = true;
      mPoolFree += rounded;
      mPoolLeft -= rounded;
    }
  }
  if (!chunk.data && !mem_alloc(chunk.data, size)) return false;
  filled = std::clamp<int64_t>(filled, 0, size);
  std::memset(chunk.data + filled, 0, static_cast<size_t>(size - filled));
  return true;
}

void cMemoryFlowChunk::FreeBlock(rMemoryChunk& chunk) {
  if (!chunk.pooled) mem_free(chunk.data);
  chunk.data = nullptr;
  chunk.pooled = false;
}

void cMemoryFlowChunk::FinalizeItems(void* first, int32_t count) {
  auto* chunk = static_cast<rMemoryChunk*>(first);
  for (int32_t i = 0; i < count && chunk; ++i, chunk = NextChunk(chunk)) {
    FreeBlock(*chunk);
    chunk->allocated = 0;
    chunk->used = 0;
  }
}

bool cMemoryFlowChunk::CopyItems(const void* source, void* target, int32_t count) {
  const auto* from = static_cast<const rMemoryChunk*>(source);
  auto* to = static_cast<rMemoryChunk*>(target);
  for (int32_t i = 0; i < count; ++i) {
    if (!from || !to) return false;
    FreeBlock(*to);
    to->allocated = 0;
    to->used = 0;
    if (from->data) {
      // A failed copy leaves the target chunk empty; the target list frees what was copied.
      // The target is another list, whose pool this one cannot reach: its own blocks.
      if (!mem_alloc(to->data, from->allocated)) return false;
      std::memcpy(to->data, from->data, static_cast<size_t>(from->used));
      std::memset(to->data + from->used, 0, static_cast<size_t>(from->allocated - from->used));
    }
    to->allocated = from->allocated;
    to->used = from->used;
    from = static_cast<const rMemoryChunk*>(Next(from));
    to = static_cast<rMemoryChunk*>(Next(to));
  }
  return true;
}

bool cMemoryFlowChunk::WriteItems(const void* first, int32_t count, cFlow* flow) {
  const auto* chunk = static_cast<const rMemoryChunk*>(first);
  for (int32_t i = 0; i < count; ++i) {
    if (!chunk) return false;
    unsigned char header[cnChunkHeader];
    put_le32(header, chunk->allocated);
    put_le32(header + 4, chunk->used);
    if (!flow->Write(header, cnChunkHeader)) return false;
    if (chunk->used > 0 && !flow->Write(chunk->data, chunk->used)) return false;
    chunk = static_cast<const rMemoryChunk*>(Next(chunk));
  }
  return true;
}

bool cMemoryFlowChunk::ReadItems(void* first, int32_t count, cFlow* flow) {
  auto* chunk = static_cast<rMemoryChunk*>(first);
  for (int32_t i = 0; i < count; ++i) {
    if (!chunk) return false;
    unsigned char header[cnChunkHeader];
    if (!flow->Read(header, cnChunkHeader)) return false;
    const auto allocated = static_cast<int32_t>(get_le32(header));
    const auto used = static_cast<int32_t>(get_le32(header + 4));
    if (allocated < 0 || used < 0 || used > allocated) return false;
    // A chunk read over an existing one keeps its block only when the sizes agree: the
    // used bytes must fit the block they are read into.
    if (chunk->data && chunk->allocated != allocated) {
      FreeBlock(*chunk);
      chunk->allocated = 0;
      chunk->used = 0;
    }
    if (!chunk->data && allocated > 0 && !NewBlock(*chunk, allocated)) return false;
    chunk->allocated = allocated;
    chunk->used = 0;
    if (used > 0 && !flow->Read(chunk->data, used)) return false;
    chunk->used = used;
    if (allocated > used) std::memset(chunk->data + used, 0, static_cast<size_t>(allocated - used));
    chunk = NextChunk(chunk);
  }
  return true;
}

int32_t cMemoryFlowChunk::StreamItemMinBytes() const { return cnChunkHeader; }

cArray* cMemoryFlowChunk::NewEmptyCopy() const { return new (std::nothrow) cMemoryFlowChunk(); }

// ---- cMemoryFlow: construction ----

cMemoryFlow::cMemoryFlow() : cMemoryFlow(rSetup{}) {}

cMemoryFlow::cMemoryFlow(const rSetup& setup)
    : mInitialData(setup.data),
      mFixed(setup.fixed),
      mInitialSize(setup.initial_size),
      mMaximum(setup.maximum),
      mGranularity(setup.granularity),
      mGrowing(setup.growing) {}

cMemoryFlow::rSetup cMemoryFlow::FixedSetup(bool fixed, int64_t size, const void* data) {
  rSetup setup;
  setup.data = data;
  setup.initial_size = size > 0 ? size : 0;
  setup.fixed = fixed;
  if (fixed) setup.granularity = 0;
  return setup;
}

cMemoryFlow::rSetup cMemoryFlow::BoundedSetup(const void* data, int64_t initial_size, int64_t maximum,
                                              int64_t granularity) {
  rSetup setup;
  setup.data = data;
  setup.maximum = maximum > 0 ? maximum : 0;
  setup.initial_size = initial_size > 0 ? initial_size : 0;
  if (setup.maximum > 0 && setup.maximum < setup.initial_size) setup.initial_size = setup.maximum;
  setup.granularity = granularity > 0 ? granularity : cnDefaultGranularity;
  return setup;
}

cMemoryFlow cMemoryFlow::CreateOnMemory(const void* data, int64_t size) {
  return cMemoryFlow(FixedSetup(false, size, data));
}

cMemoryFlow cMemoryFlow::CreateFixed(bool fixed, int64_t size, const void* data) {
  return cMemoryFlow(FixedSetup(fixed, size, data));
}

cMemoryFlow cMemoryFlow::CreateBounded(const void* data, int64_t initial_size, int64_t maximum,
                                       int64_t granularity) {
  return cMemoryFlow(BoundedSetup(data, initial_size, maximum, granularity));
}

// Dropping the chunk list closes an open stream.
cMemoryFlow::~cMemoryFlow() = default;

int64_t cMemoryFlow::AllocationSize(int64_t n) const {
  if (mGranularity <= 0) return n;
  // A multiple of the step is rounded one step up, so a full chunk still has room.
  return n < mGranularity ? mGranularity : (n / mGranularity + 1) * mGranularity;
}

int64_t cMemoryFlow::GrowthSize(int64_t n, int64_t size) const {
  int64_t allocated = AllocationSize(n);
  if (mGrowing && mGranularity > 0) {
    // Still cut from the pool, so a large stream's chunks lie end to end.
    const int64_t grown = std::min(size, cnPooledBlock) / mGranularity * mGranularity;
    allocated = std::max(allocated, grown);
  }
  // A step that would pass the largest chunk falls back to the exact size.
  return allocated > cnChunkLimit ? n : allocated;
}

// ---- cMemoryFlow: helpers ----

rMemoryChunk* cMemoryFlow::ChunkAt(int64_t offset, int64_t& start) const {
  start = 0;
  if (!mChunks) return nullptr;
  rChunkMark from{mChunks->FirstChunk(), 0};
  if (mFound.chunk && mFound.start <= offset) from = mFound;
  if (mTail.chunk && mTail.start <= offset && mTail.start > from.start) from = mTail;
  if (!from.chunk) return nullptr;
  start = from.start;
  rMemoryChunk* chunk = from.chunk;
  while (offset >= start + chunk->used) {
    rMemoryChunk* next = mChunks->NextChunk(chunk);
    if (!next) {
      // At or past the end: the next append walks from here.
      mTail = {chunk, start};
      start += chunk->used;
      return nullptr;
    }
    start += chunk->used;
    chunk = next;
  }
  mFound = {chunk, start};
  return chunk;
}

bool cMemoryFlow::BytesInPlace(const unsigned char*& run, int64_t& size) const {
  run = nullptr;
  size = 0;
  if (!mChunks) return false;
  int64_t start = 0;
  const rMemoryChunk* chunk = ChunkAt(mPosition, start);
  if (!chunk) return true;
  run = chunk->data + (mPosition - start);
  size = chunk->used - (mPosition - start);
  for (const rMemoryChunk* next = mChunks->NextChunk(chunk); next; next = mChunks->NextChunk(next)) {
    if (next->data != run + size) return false;
    size += next->used;
  }
  return true;
}

int64_t cMemoryFlow::UsedBytes() const {
  rChunkMark at = mTail.chunk ? mTail : rChunkMark{mChunks->FirstChunk(), 0};
  if (!at.chunk) return 0;
  for (rMemoryChunk* next; (next = mChunks->NextChunk(at.chunk)) != nullptr; at.chunk = next) at.start += at.chunk->used;
  mTail = at;
  return at.start + at.chunk->used;
}

void cMemoryFlow::SetChunks(std::unique_ptr<cMemoryFlowChunk> chunks) {
  mChunks = std::move(chunks);
  mFound = {};
  mTail = {};
  CloseRoom();
}

void cMemoryFlow::OpenRoom() {
  CloseRoom();
  rMemoryChunk* last = mTail.chunk;
  if (!last || !last->data || mFixed || mMaximum > 0 || last->next || mPosition != mTail.start + last->used) return;
  mRoomAt = last->data + last->used;
  mRoomEnd = last->data + last->allocated;
}

// ---- cMemoryFlow: opening ----

bool cMemoryFlow::OpenAs(eOpen how) {
  return zef_guarded(this, false, [&] {
    if (IsOpened()) raise_error(errInvariant, "{IsOpened}");
    // The list is taken over only when everything worked, so a failed open stays closed.
    auto chunks = std::make_unique<cMemoryFlowChunk>();
    int64_t moved = 0;
    if (mInitialSize > 0) {
      auto* chunk = static_cast<rMemoryChunk*>(chunks->Append(1));
      if (!chunk) raise_error(errNEnoughMem, "{mChunks.Append=NIL}");
      // The initial data is copied over the whole block, so only a block without it is cleared.
      const bool copied = mInitialData && how != eOpen::Rewrite;
      if (!chunks->NewBlock(*chunk, mInitialSize, copied ? mInitialSize : 0)) {
        raise_error(errNEnoughMem, "{mem_alloc}");
      }
      chunk->allocated = chunk->used = static_cast<int32_t>(mInitialSize);
      if (copied) {
        std::memcpy(chunk->data, mInitialData, static_cast<size_t>(mInitialSize));
        moved = mInitialSize;
      }
    }
    SetChunks(std::move(chunks));
    mPosition = how == eOpen::Append ? mInitialSize : 0;
    mLastIO = moved;
    return true;
  });
}

bool cMemoryFlow::Open() { return OpenAs(eOpen::Open); }
bool cMemoryFlow::Append() { return OpenAs(eOpen::Append); }
bool cMemoryFlow::Rewrite() { return OpenAs(eOpen::Rewrite); }

bool cMemoryFlow::Close() {
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    SetChunks(nullptr);
    mPosition = 0;
    mLastIO = 0;
    return true;
  });
}

// ---- cMemoryFlow: queries ----

int64_t cMemoryFlow::Size() {
  return zef_guarded(this, cnUndefinedValue, [&]() -> int64_t {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    return UsedBytes();
  });
}

bool cMemoryFlow::Eof() {
  return zef_guarded(this, false, [&] {
    const int64_t size = Size();
    if (size == cnUndefinedValue) raise_error(errZEFCall, "{sz=cnUndefinedValue}");
    return mPosition == size;
  });
}

bool cMemoryFlow::Seek(int64_t offset) {
  CloseRoom();
  return zef_guarded(this, false, [&] {
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    const int64_t size = Size();
    if (size == cnUndefinedValue) raise_error(errZEFCall, "{sz=cnUndefinedValue}");
    if (offset < 0 || offset > size) raise_error(errInvariant, "{offs out_of_range}");
    mPosition = offset;
    return true;
  });
}

// ---- cMemoryFlow: transfers ----

bool cMemoryFlow::ReadLongWay(void* buffer, int32_t size) {
  CloseRoom();
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    int64_t start = 0;
    rMemoryChunk* chunk = ChunkAt(mPosition, start);
    if (!chunk) raise_error(errInvariant, "{invalid mOffset}");
    auto* out = static_cast<unsigned char*>(buffer);
    int64_t wanted = size;
    int64_t inside = mPosition - start;
    // Chunks cut in turn from one piece of the pool lie end to end: while each next chunk's
    // bytes begin where the last ones ended, they are gathered into one run and go out in
    // one copy, as from one block: a copy for each chunk of 1 KiB read a large stream at
    // two thirds of that speed.
    const unsigned char* run = nullptr;
    int64_t run_size = 0;
    rChunkMark found;
    while (wanted > 0 && chunk) {
      const int64_t piece = std::min<int64_t>(chunk->used - inside, wanted);
      if (piece > 0) {
        const unsigned char* from = chunk->data + inside;
        if (from != run + run_size) {
          if (run_size > 0) std::memcpy(out, run, static_cast<size_t>(run_size));
          out += run_size;
          run = from;
          run_size = 0;
        }
        run_size += piece;
        wanted -= piece;
      }
      found = {chunk, start};
      start += chunk->used;
      chunk = mChunks->NextChunk(chunk);
      inside = 0;
    }
    if (run_size > 0) std::memcpy(out, run, static_cast<size_t>(run_size));
    // The next read in order starts in the chunk this one ended in.
    if (found.chunk) mFound = found;
    const int64_t moved = size - wanted;
    mPosition += moved;
    mLastIO = moved;
    // What was there has been delivered; the position stands at the end.
    if (wanted > 0) raise_error(errInvariant, "{Eof=true}");
    return true;
  });
}

bool cMemoryFlow::AppendPastTail(const unsigned char* in, int32_t size) {
  rMemoryChunk* last = mTail.chunk;
  if (!last || size <= 0 || mFixed || mMaximum > 0 || mPosition != mTail.start + last->used || last->next) {
    return false;
  }
  CloseRoom();
  const int32_t room = std::min(last->allocated - last->used, size);
  const int32_t left = size - room;
  rMemoryChunk* fresh = nullptr;
  int64_t allocated = 0;
  if (left > 0) {
    fresh = static_cast<rMemoryChunk*>(mChunks->Append(1));
    if (!fresh) return false;
    allocated = GrowthSize(left, mPosition + room);
    if (!mChunks->NewBlock(*fresh, allocated, left)) {
      mChunks->DeleteLast(1);
      return false;
    }
  }
  std::memcpy(last->data + last->used, in, static_cast<size_t>(room));
  last->used += room;
  if (fresh) {
    std::memcpy(fresh->data, in + room, static_cast<size_t>(left));
    fresh->allocated = static_cast<int32_t>(allocated);
    fresh->used = left;
    mTail = {fresh, mPosition + room};
  }
  mPosition += size;
  mLastIO = size;
  OpenRoom();
  return true;
}

bool cMemoryFlow::Write(const void* buffer, int32_t size) {
  // Appending, the step that composing a document takes most, goes straight in: within the
  // room of the last chunk, or past it into a new one.
  if (unsigned char* room = TakeTailRoom(size)) {
    std::memcpy(room, buffer, static_cast<size_t>(size));
    return true;
  }
  if (AppendPastTail(static_cast<const unsigned char*>(buffer), size)) return true;
  CloseRoom();
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    const auto* in = static_cast<const unsigned char*>(buffer);
    int64_t left = size;
    // Overwrite what is there.
    int64_t start = 0;
    rMemoryChunk* chunk = ChunkAt(mPosition, start);
    int64_t inside = mPosition - start;
    while (left > 0 && chunk) {
      const int64_t piece = std::min<int64_t>(chunk->used - inside, left);
      if (piece > 0) {
        std::memcpy(chunk->data + inside, in, static_cast<size_t>(piece));
        in += piece;
        left -= piece;
        mPosition += piece;
        mLastIO += piece;
      }
      chunk = mChunks->NextChunk(chunk);
      inside = 0;
    }
    if (left <= 0) return true;

    // The end was reached: grow, within the maximum.
    if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    int64_t refused = 0;
    if (mMaximum > 0) {
      const int64_t current = Size();
      if (current == cnUndefinedValue) raise_error(errZEFCall, "{Self.Size}");
      const int64_t room = std::max<int64_t>(mMaximum - current, 0);
      if (left > room) {
        refused = left - room;
        left = room;
      }
    }
    rMemoryChunk* last = mChunks->LastChunk();
    if (last && left > 0) {
      const int64_t piece = std::min<int64_t>(last->allocated - last->used, left);
      if (piece > 0) {
        std::memcpy(last->data + last->used, in, static_cast<size_t>(piece));
        last->used += static_cast<int32_t>(piece);
        in += piece;
        left -= piece;
        mPosition += piece;
        mLastIO += piece;
      }
    }
    if (left > 0) {
      auto* fresh = static_cast<rMemoryChunk*>(mChunks->Append(1));
      if (!fresh) raise_error(errNEnoughMem, "{mChunks.Append}");
      if (mChunks->NextChunk(fresh)) raise_contract_error(errInvariant, "{chnk<>NIL}");
      const int64_t allocated = GrowthSize(left, mPosition);
      if (!mChunks->NewBlock(*fresh, allocated, left)) {
        mChunks->DeleteLast(1);
        raise_error(errNEnoughMem, "{mem_alloc}");
      }
      fresh->allocated = static_cast<int32_t>(allocated);
      std::memcpy(fresh->data, in, static_cast<size_t>(left));
      fresh->used = static_cast<int32_t>(left);
      mPosition += left;
      mLastIO += left;
      last = fresh;
    }
    // The position stands at the end, in the last chunk: the next append goes straight in.
    if (last) mTail = {last, mPosition - last->used};
    OpenRoom();
    // What was written stays written.
    if (refused > 0) raise_error(errInvariant, "{sz>mMaximum}");
    return true;
  });
}

// ---- cMemoryFlow: edits ----

void cMemoryFlow::RebuildOneChunk(int64_t offset, int64_t remove, int64_t insert, const char* tag) {
  const int64_t old_size = UsedBytes();
  const int64_t new_size = old_size - remove + insert;
  auto chunks = std::make_unique<cMemoryFlowChunk>();
  auto* fresh = static_cast<rMemoryChunk*>(chunks->Append(1));
  if (!fresh) raise_error(errNEnoughMem, "{nChunks.Append}");
  int64_t allocated = AllocationSize(new_size);
  // A chunk holds at most 2 GiB - 1 bytes: a step past that falls back to the exact size,
  // and a larger content cannot be had in one block.
  if (allocated > cnChunkLimit) allocated = new_size;
  if (allocated > 0 && !chunks->NewBlock(*fresh, allocated)) raise_error(errNEnoughMem, "{mem_alloc}");
  fresh->allocated = static_cast<int32_t>(allocated);

  // The block is zero-filled, so the inserted bytes and the unused rest need no writing.
  int64_t written = 0;
  int64_t start = 0;
  for (const rMemoryChunk* chunk = mChunks->FirstChunk(); chunk; chunk = mChunks->NextChunk(chunk)) {
    if (!chunk->data && chunk->used > 0) raise_contract_error(errInvariant, "{chnk=NIL}");
    const int64_t end = start + chunk->used;
    // Bytes before the offset keep their place; bytes after the removed range move.
    const int64_t head_end = std::min(end, offset);
    if (head_end > start) {
      std::memcpy(fresh->data + start, chunk->data, static_cast<size_t>(head_end - start));
      written += head_end - start;
    }
    const int64_t tail_begin = std::max(start, offset + remove);
    if (end > tail_begin) {
      std::memcpy(fresh->data + tail_begin - remove + insert, chunk->data + (tail_begin - start),
                  static_cast<size_t>(end - tail_begin));
      written += end - tail_begin;
    }
    start = end;
  }
  written += insert;
  if (written != new_size) raise_contract_error(errInvariant, tag);
  fresh->used = static_cast<int32_t>(new_size);
  SetChunks(std::move(chunks));
}

void cMemoryFlow::InsertBytes(int64_t offset, int64_t size) {
  CloseRoom();
  mLastIO = 0;
  if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
  if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
  if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
  const int64_t old_size = Size();
  if (old_size == cnUndefinedValue) raise_error(errZEFCall, "{Self.Size}");
  if (mMaximum > 0 && old_size + size > mMaximum) raise_error(errInvariant, "{sz>mMaximum}");
  if (offset < 0) raise_error(errInvariant, "{offs<0}");
  if (offset > old_size) raise_error(errInvariant, "{offs>size}");

  int64_t start = 0;
  rMemoryChunk* chunk = ChunkAt(offset, start);
  if (chunk && chunk == mChunks->LastChunk() && chunk->allocated - chunk->used >= size) {
    const int64_t inside = offset - start;
    std::memmove(chunk->data + inside + size, chunk->data + inside, static_cast<size_t>(chunk->used - inside));
    std::memset(chunk->data + inside, 0, static_cast<size_t>(size));
    chunk->used += static_cast<int32_t>(size);
  } else {
    RebuildOneChunk(offset, 0, size, "{nwch.size<>flsz+sz}");
  }
  mLastIO = size;
  mPosition = offset == old_size ? old_size + size : offset;
}

void cMemoryFlow::DeleteBytes(int64_t offset, int64_t size) {
  CloseRoom();
  mLastIO = 0;
  if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
  if (!IsScalable()) raise_error(errInvariant, "{not IsScalable}");
  if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
  const int64_t old_size = Size();
  if (old_size == cnUndefinedValue) raise_error(errZEFCall, "{Self.Size}");
  if (old_size - size < 0) raise_error(errInvariant, "{size-sz<0}");
  if (offset < 0) raise_error(errInvariant, "{offs<0}");
  if (offset > old_size - size) raise_error(errInvariant, "{offs+sz>size}");

  int64_t start = 0;
  rMemoryChunk* chunk = ChunkAt(offset, start);
  if (chunk && chunk == mChunks->LastChunk() && offset + size <= start + chunk->used) {
    const int64_t inside = offset - start;
    const int64_t tail = chunk->used - inside - size;
    std::memmove(chunk->data + inside, chunk->data + inside + size, static_cast<size_t>(tail));
    std::memset(chunk->data + chunk->used - size, 0, static_cast<size_t>(size));
    chunk->used -= static_cast<int32_t>(size);
  } else {
    RebuildOneChunk(offset, size, 0, "{nwch.size<>flsz-sz}");
  }
  mLastIO = size;
  mPosition = offset;
}

bool cMemoryFlow::Insert(int64_t offset, int32_t size) {
  return zef_guarded(this, false, [&] {
    InsertBytes(offset, size);
    return true;
  });
}

bool cMemoryFlow::Delete(int64_t offset, int32_t size) {
  return zef_guarded(this, false, [&] {
    DeleteBytes(offset, size);
    return true;
  });
}

bool cMemoryFlow::Crop(int64_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = 0;
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    DeleteBytes(Size() - size, size);
    return true;
  });
}

bool cMemoryFlow::SetSize(int64_t size) {
  return zef_guarded(this, false, [&] {
    const int64_t old_size = Size();
    if (old_size == cnUndefinedValue) raise_error(errZEFCall, "{Self.Size}");
    if (size == old_size) return true;
    if (size < 0) {
      mLastIO = 0;
      raise_error(errInvariant, "{size-sz<0}");
    }
    if (size > old_size) {
      InsertBytes(old_size, size - old_size);
    } else {
      DeleteBytes(size, old_size - size);
    }
    mPosition = 0;
    return true;
  });
}

// ---- cMemoryFlow: copies ----

void flow_copy_blocks(cFlow& reader, cFlow& writer, int32_t size, unsigned char* buffer, int32_t block,
                      const char* read_tag, const char* write_tag, int64_t& moved) {
  int32_t done = 0;
  while (done < size) {
    const int32_t piece = std::min(size - done, block);
    if (!reader.Read(buffer, piece)) {
      moved = done;
      raise_error(errZEFCall, read_tag);
    }
    if (!writer.Write(buffer, piece)) {
      moved = int64_t(done) + writer.LastIO();
      raise_error(errZEFCall, write_tag);
    }
    done += piece;
  }
  moved = size;
}

void cMemoryFlow::CopyBlocks(cFlow& reader, cFlow& writer, int32_t size, const char* read_tag,
                             const char* write_tag) {
  // Nothing to move is a copy that succeeded.
  if (size == 0) {
    mLastIO = 0;
    return;
  }
  CopyBuffer buffer(std::min(size, cnCopyBlock));
  if (!buffer.data()) raise_error(errNEnoughMem, "{mem_alloc}");
  flow_copy_blocks(reader, writer, size, buffer.data(), cnCopyBlock, read_tag, write_tag, mLastIO);
}

bool cMemoryFlow::CopyFrom(cFlow* source, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = cnUndefinedValue;
    if (!source) raise_contract_error(errPreCondition, "{fl=NIL}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    if (!source->IsOpened()) raise_error(errInvariant, "{not fl.IsOpened}");
    if (!source->IsReadable()) raise_error(errInvariant, "{not fl.IsReadable}");
    if (source->Curr() + size > source->Size()) raise_error(errInvariant, "{fl.Curr + sz > fl.Size}");
    if (Curr() + size > Size() && !IsScalable()) raise_error(errInvariant, "{not IsScalable}");
    CopyBlocks(*source, *this, size, "{fl.Read}", "{Self.Write}");
    return true;
  });
}

bool cMemoryFlow::CopyTo(cFlow* target, int32_t size) {
  return zef_guarded(this, false, [&] {
    mLastIO = cnUndefinedValue;
    if (!target) raise_contract_error(errPreCondition, "{fl=NIL}");
    if (size < 0) raise_contract_error(errPreCondition, "{sz<0}");
    if (!IsOpened()) raise_error(errInvariant, "{not IsOpened}");
    if (!target->IsOpened()) raise_error(errInvariant, "{not fl.IsOpened}");
    if (!target->IsWritable()) raise_error(errInvariant, "{not fl.IsWritable}");
    if (Curr() + size > Size()) raise_error(errInvariant, "{Curr+sz>Size}");
    if (target->Curr() + size > target->Size() && !target->IsScalable())
      raise_error(errInvariant, "{not fl.IsScalable}");
    CopyBlocks(*this, *target, size, "{Self.Read}", "{fl.Write}");
    return true;
  });
}

// ---- cMemoryFlow: clone ----

cFlow* cMemoryFlow::Clone() {
  return zef_guarded(this, static_cast<cFlow*>(nullptr), [&]() -> cFlow* {
    auto copy = std::make_unique<cMemoryFlow>();
    if (mChunks) {
      std::unique_ptr<cArray> chunks(mChunks->Clone(nullptr));
      if (!chunks) raise_error(errNEnoughMem, "{mChunks.Clone}");
      copy->mChunks.reset(static_cast<cMemoryFlowChunk*>(chunks.release()));
    }
    copy->mInitialData = mInitialData;
    copy->mFixed = mFixed;
    copy->mInitialSize = mInitialSize;
    copy->mMaximum = mMaximum;
    copy->mGranularity = mGranularity;
    copy->mGrowing = mGrowing;
    copy->mPosition = mPosition;
    copy->mLastIO = mLastIO;
    return copy.release();
  });
}

// ---- cWriteFlow ----

cWriteFlow::cWriteFlow() : cMemoryFlow(GrowingSetup()) {}

cMemoryFlow::rSetup cWriteFlow::GrowingSetup() {
  rSetup setup = BoundedSetup(nullptr, 1024, 0, 1024);
  setup.growing = true;
  return setup;
}

cWriteFlow cWriteFlow::CreateFixed(bool fixed, int64_t size, const void* data) {
  return cWriteFlow(FixedSetup(fixed, size, data));
}

bool cWriteFlow::Write(const void* buffer, int32_t size) {
  if (!cMemoryFlow::Write(buffer, size)) return false;
  if (size > 0) mBytesWritten += size;
  return true;
}

void cWriteFlow::WriteTextLongWay(std::string_view text) {
  if (text.empty()) return;
  if (text.size() > size_t(std::numeric_limits<int32_t>::max()) ||
      !Write(text.data(), static_cast<int32_t>(text.size())))
    raise_error(errZEFCall, "{not cWriteFlow.Write}");
}

void cWriteFlow::WriteLineLongWay(std::string_view text) {
  // One write of the text and its line end; a line of a document fits the buffer on the
  // stack, so composing takes no memory of its own.
  char buffer[256];
  std::string long_line;
  char* line = buffer;
  const size_t size = text.size() + 2;
  if (size > sizeof buffer) {
    if (size > size_t(std::numeric_limits<int32_t>::max())) raise_error(errZEFCall, "{not cWriteFlow.Write}");
    long_line.resize(size);
    line = long_line.data();
  }
  if (!text.empty()) std::memcpy(line, text.data(), text.size());
  line[size - 2] = '\r';
  line[size - 1] = '\n';
  if (!Write(line, static_cast<int32_t>(size))) raise_error(errZEFCall, "{not cWriteFlow.Write}");
}
