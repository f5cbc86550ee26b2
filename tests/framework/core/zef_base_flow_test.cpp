/*
 * Checks the in-memory stream, its write-only-by-name relative cWriteFlow and the list of chunks
 * that holds their bytes. Most tests run an operation, then compare position, last IO, newest log
 * tag, chunk layout and content with values worked out by hand or with a plain string that
 * undergoes the same edits. Small granularities force chunk borders into short texts, so that
 * edits and reads have to cross them. A stream must be opened with Open, Append or Rewrite before
 * it is used, and closing it drops its chunks. The last tests store chunk lists in a stream and
 * read them back.
 */
#include "framework/core/zef_base_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_memory.h"
#include "support/zef_flow_contract.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_image.h"

namespace {

// ---- the stream contract over memory streams ----

std::unique_ptr<cFlow> opened(std::unique_ptr<cMemoryFlow> flow) {
  // EXPECT is used because ASSERT returns without a value and so does not compile in a function
  // with a result. A failed opening is reported and the stream is still handed on.
  EXPECT_TRUE(flow->Open());
  return flow;
}

// The macro runs the shared stream tests once for each maker, and each maker must hand over a
// stream that is already open. The text passed to a maker is not needed for memory streams. The
// last maker sets a maximum of 1 << 30 bytes, which brings in the bounded paths while leaving
// ample room.
ZEF_FLOW_CONTRACT(
    MemoryFlow,
    zef_test::rFlowMaker{"Default", [](const std::string&) { return opened(std::make_unique<cMemoryFlow>()); }},
    // Tiny chunks put a chunk border inside nearly every operation.
    zef_test::rFlowMaker{"SmallSteps",
                         [](const std::string&) {
                           // The object is built in place from the factory's result.
                           // std::make_unique would bind that result to a reference and need a
                           // copy or move constructor instead.
                           return opened(std::unique_ptr<cMemoryFlow>(
                               new cMemoryFlow(cMemoryFlow::CreateBounded(nullptr, 0, 0, 16))));
                         }},
    zef_test::rFlowMaker{"Bounded", [](const std::string&) {
                           return opened(std::unique_ptr<cMemoryFlow>(
                               new cMemoryFlow(cMemoryFlow::CreateBounded(nullptr, 0, 1 << 30, 0))));
                         }});

// ---- helpers ----

using zef_test::flow_content;

void write(cFlow& flow, const std::string& text) {
  // ASSERT leaves just this helper when a write fails; the calling test goes on, and its later
  // checks of content or size have to notice.
  ASSERT_TRUE(flow.Write(text.data(), static_cast<int32_t>(text.size())));
}

// (allocated, used) of each chunk in list order.
using tChunkSizes = std::vector<std::pair<int32_t, int32_t>>;

tChunkSizes chunk_sizes(const cMemoryFlow& flow) {
  tChunkSizes sizes;
  const cMemoryFlowChunk* chunks = flow.Chunks();
  // A closed stream has no chunk list, so it gives an empty answer, the same as a list without
  // chunks.
  if (!chunks) return sizes;
  for (const rMemoryChunk* c = chunks->FirstChunk(); c; c = chunks->NextChunk(c)) sizes.emplace_back(c->allocated, c->used);
  return sizes;
}

using zef_test::last_message;

// A stream of granularity 16 with chunks (16, 16), (16, 16), (16, 8) holding 40 bytes.
std::unique_ptr<cMemoryFlow> three_chunks(const std::string& bytes) {
  // New chunks take the granularity times (n / 16 + 1). The first 10 bytes get a chunk of 16. The
  // next 10 put 6 into its room and 4 into a second chunk. The last 20 put 12 into that one and 8
  // into a third, which keeps 8 bytes of room. Tests below rely on these borders at 16 and 32.
  auto flow = std::unique_ptr<cMemoryFlow>(new cMemoryFlow(cMemoryFlow::CreateBounded(nullptr, 0, 0, 16)));
  EXPECT_TRUE(flow->Open());
  EXPECT_TRUE(flow->Write(bytes.data(), 10));
  EXPECT_TRUE(flow->Write(bytes.data() + 10, 10));
  EXPECT_TRUE(flow->Write(bytes.data() + 20, 20));
  EXPECT_EQ(chunk_sizes(*flow), (tChunkSizes{{16, 16}, {16, 16}, {16, 8}}));
  return flow;
}

// Forty different characters, so that a byte that ends up in the wrong place shows in a
// comparison.
const std::string cnForty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

// ---- kind and construction ----

TEST(MemoryFlow, KindAnswersItsOwnAndItsAncestors) {
  cMemoryFlow flow;
  cWriteFlow text;
  struct Row {
    const char* name;
    const cBase* object;
    int32_t kind;
    bool expected;
  } rows[] = {
      {"memory flow", &flow, cMemoryFlow::TypeId(), true},  {"flow", &flow, cFlow::TypeId(), true},
      {"exception", &flow, cException::TypeId(), true},    {"base", &flow, cBase::TypeId(), true},
      {"not a list", &flow, cArray::TypeId(), false},       {"write flow", &text, cMemoryFlow::TypeId(), true},
  };
  for (const Row& row : rows) EXPECT_EQ(is_framework_object(row.object, row.kind), row.expected) << row.name;
  // The start-up takes the id right after the one of cFlow.
  EXPECT_EQ(cMemoryFlow::TypeId(), cFlow::TypeId() + 1);
}

TEST(MemoryFlow, OpeningStartsFromTheInitialData) {
  const char data[] = "0123456789";
  // A block too large for the pool: it comes from memory just used by others.
  constexpr int64_t large = int64_t(1) << 20;
  std::string large_data(size_t(large), '\0');
  // The first term alone repeats after 256 bytes. The second shifts the pattern by one for each
  // 4,096 bytes, so that neighbouring blocks of 4 KiB differ and a swapped one is found.
  for (size_t i = 0; i < large_data.size(); ++i) large_data[i] = char(i * 7 + i / 4096);
  const std::string large_zeros(size_t(large), '\0');
  auto large_on_memory = [&] { return cMemoryFlow::CreateOnMemory(large_data.data(), large); };
  enum eHow { Open, Append, Rewrite };
  // The last IO after opening is the number of initial bytes copied in. It is 0 where the stream
  // starts with zero bytes, that is after Rewrite or when no data was given. Append differs from
  // Open just in the position, which is then the end. A size below 0 counts as 0.
  struct Row {
    const char* name;
    std::function<cMemoryFlow()> make;
    eHow how;
    std::string content;
    int64_t position;
    int32_t last_io;
  } rows[] = {
      {"on memory, open", [&] { return cMemoryFlow::CreateOnMemory(data, 10); }, Open, "0123456789", 0, 10},
      {"on memory, append", [&] { return cMemoryFlow::CreateOnMemory(data, 10); }, Append, "0123456789", 10, 10},
      {"on memory, rewrite", [&] { return cMemoryFlow::CreateOnMemory(data, 10); }, Rewrite, std::string(10, '\0'), 0, 0},
      {"on memory of 0 bytes", [&] { return cMemoryFlow::CreateOnMemory(data, 0); }, Open, "", 0, 0},
      {"on memory below 0", [&] { return cMemoryFlow::CreateOnMemory(data, -5); }, Append, "", 0, 0},
      {"empty", [] { return cMemoryFlow(); }, Open, "", 0, 0},
      {"fixed", [&] { return cMemoryFlow::CreateFixed(true, 4, data); }, Append, "0123", 4, 4},
      {"bounded, cut to the maximum", [&] { return cMemoryFlow::CreateBounded(data, 10, 6, 0); }, Open, "012345", 0, 6},
      {"bounded without data", [] { return cMemoryFlow::CreateBounded(nullptr, 5, 0, 0); }, Open, std::string(5, '\0'), 0, 0},
      {"1 MiB on memory, open", large_on_memory, Open, large_data, 0, int32_t(large)},
      {"1 MiB on memory, rewrite", large_on_memory, Rewrite, large_zeros, 0, 0},
      {"1 MiB without data", [] { return cMemoryFlow::CreateBounded(nullptr, large, 0, 0); }, Open, large_zeros, 0, 0},
  };
  for (const Row& row : rows) {
    // Memory of the block's size, filled and freed just before: what a new block may get.
    for (int i = 0; i < 4; ++i) {
      void* used = nullptr;
      // One byte more than the content keeps the request above 0 for the rows with empty content.
      // The pattern 0xA5 would show up in a block that was expected to be zero-filled but was not.
      ASSERT_TRUE(mem_alloc(used, int64_t(row.content.size()) + 1));
      std::memset(used, 0xA5, row.content.size() + 1);
      mem_free(used);
    }
    cMemoryFlow flow = row.make();
    EXPECT_FALSE(flow.IsOpened()) << row.name;
    const bool ok = row.how == Open ? flow.Open() : row.how == Append ? flow.Append() : flow.Rewrite();
    ASSERT_TRUE(ok) << row.name;
    // Position and last IO are compared before flow_content runs, so that nothing it does with the
    // stream can disturb them.
    EXPECT_EQ(flow.Curr(), row.position) << row.name;
    EXPECT_EQ(flow.LastIO(), row.last_io) << row.name;
    EXPECT_EQ(flow_content(flow), row.content) << row.name;
  }
}

TEST(MemoryFlow, SettingsOfTheConstructors) {
  // The factory's last arguments are initial size, maximum and granularity. A maximum of 0 means
  // no limit, and a granularity of 0 or below becomes 6,552, except in a fixed stream, which does
  // not grow and reports 0. An initial size above the maximum is cut to it, as 300 is to 100.
  struct Row {
    const char* name;
    cMemoryFlow flow;
    bool scalable;
    int64_t initial, maximum, granularity;
  } rows[] = {
      {"empty", cMemoryFlow(), true, 0, 0, 6552},
      {"on memory", cMemoryFlow::CreateOnMemory(nullptr, 30), true, 30, 0, 6552},
      {"fixed", cMemoryFlow::CreateFixed(true, 30, nullptr), false, 30, 0, 0},
      {"not fixed", cMemoryFlow::CreateFixed(false, 30, nullptr), true, 30, 0, 6552},
      {"bounded", cMemoryFlow::CreateBounded(nullptr, 30, 100, 64), true, 30, 100, 64},
      {"bounded, cut", cMemoryFlow::CreateBounded(nullptr, 300, 100, 64), true, 100, 100, 64},
      {"bounded, defaults", cMemoryFlow::CreateBounded(nullptr, -1, -1, -1), true, 0, 0, 6552},
  };
  for (Row& row : rows) {
    EXPECT_EQ(row.flow.IsScalable(), row.scalable) << row.name;
    EXPECT_EQ(row.flow.InitialSize(), row.initial) << row.name;
    EXPECT_EQ(row.flow.Maximum(), row.maximum) << row.name;
    EXPECT_EQ(row.flow.Granularity(), row.granularity) << row.name;
  }
}

TEST(MemoryFlow, ReopeningDropsTheContent) {
  const char data[] = "abc";
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(data, 3);
  ASSERT_TRUE(flow.Open());
  // Opening twice is refused and logged, yet the stream stays open and usable: the write below
  // still works.
  EXPECT_FALSE(flow.Open());
  EXPECT_EQ(flow.LastErrorCode(), errInvariant);
  EXPECT_EQ(last_message(flow), "{IsOpened}");
  EXPECT_FALSE(flow.Rewrite());
  // Four bytes over an initial three both overwrite and extend, so after the reopening neither
  // "xyz!" nor its length may be left.
  write(flow, "xyz!");
  ASSERT_TRUE(flow.Close());
  EXPECT_EQ(flow.Curr(), 0);
  EXPECT_EQ(flow.Chunks(), nullptr);
  ASSERT_TRUE(flow.Open());
  EXPECT_EQ(flow_content(flow), "abc");
  // Destruction closes the open stream; the sanitizer build checks that nothing leaks.
}

TEST(MemoryFlow, OperationsOnAClosedStreamFail) {
  // The partner is open and readable, so the copy rows can fail for one reason alone: the stream
  // under test is closed.
  cMemoryFlow partner = cMemoryFlow::CreateOnMemory("abc", 3);
  ASSERT_TRUE(partner.Open());
  char buffer[4] = {};
  // Eof and SetSize report errZEFCall, with tags that name the size they could not get, while the
  // other rows report the closed state directly. Size answers -1 on failure, so its row turns that
  // into false.
  struct Row {
    const char* name;
    std::function<bool(cMemoryFlow&)> run;
    int32_t code;
    const char* tag;
  } rows[] = {
      {"Close", [](cMemoryFlow& f) { return f.Close(); }, errInvariant, "{not IsOpened}"},
      {"Size", [](cMemoryFlow& f) { return f.Size() != -1; }, errInvariant, "{not IsOpened}"},
      {"Eof", [](cMemoryFlow& f) { return f.Eof(); }, errZEFCall, "{sz=cnUndefinedValue}"},
      {"Seek", [](cMemoryFlow& f) { return f.Seek(0); }, errInvariant, "{not IsOpened}"},
      {"Read", [&](cMemoryFlow& f) { return f.Read(buffer, 1); }, errInvariant, "{not IsOpened}"},
      {"Write", [](cMemoryFlow& f) { return f.Write("a", 1); }, errInvariant, "{not IsOpened}"},
      {"Insert", [](cMemoryFlow& f) { return f.Insert(0, 1); }, errInvariant, "{not IsOpened}"},
      {"Delete", [](cMemoryFlow& f) { return f.Delete(0, 1); }, errInvariant, "{not IsOpened}"},
      {"Crop", [](cMemoryFlow& f) { return f.Crop(1); }, errInvariant, "{not IsOpened}"},
      {"SetSize", [](cMemoryFlow& f) { return f.SetSize(1); }, errZEFCall, "{Self.Size}"},
      {"CopyFrom", [&](cMemoryFlow& f) { return f.CopyFrom(&partner, 1); }, errInvariant, "{not IsOpened}"},
      {"CopyTo", [&](cMemoryFlow& f) { return f.CopyTo(&partner, 0); }, errInvariant, "{not IsOpened}"},
  };
  for (const Row& row : rows) {
    // A new stream for each row, so that the log and the position show the effect of that one
    // call.
    cMemoryFlow flow;
    EXPECT_FALSE(row.run(flow)) << row.name;
    EXPECT_EQ(flow.LastErrorCode(), row.code) << row.name;
    EXPECT_EQ(last_message(flow), row.tag) << row.name;
    EXPECT_EQ(flow.Curr(), 0) << row.name;
    EXPECT_FALSE(flow.IsOpened()) << row.name;
  }
}

// ---- reading and writing ----

TEST(MemoryFlow, TransfersAtTheEdges) {
  // A read past the end is not all or nothing: 4 bytes wanted at 8 of 10 deliver 2, move the
  // position to 10 and then fail. At the end even a read of 0 bytes fails, while a write of 0
  // bytes succeeds there. A refused seek keeps the old position.
  struct Row {
    const char* name;
    int64_t position;
    std::function<bool(cMemoryFlow&)> run;
    bool ok;
    const char* tag;
    int32_t last_io;
    int64_t position_after;
  } rows[] = {
      {"read 4 at 8", 8, [](cMemoryFlow& f) { char b[4]; return f.Read(b, 4); }, false, "{Eof=true}", 2, 10},
      {"read 0 at the end", 10, [](cMemoryFlow& f) { char b[1]; return f.Read(b, 0); }, false, "{invalid mOffset}", 0, 10},
      {"read 0 inside", 3, [](cMemoryFlow& f) { char b[1]; return f.Read(b, 0); }, true, "", 0, 3},
      {"read below 0", 3, [](cMemoryFlow& f) { char b[1]; return f.Read(b, -4); }, true, "", 0, 3},
      {"write 0 at the end", 10, [](cMemoryFlow& f) { return f.Write("", 0); }, true, "", 0, 10},
      // Seeking leaves the last IO of the open.
      {"seek to the size", 2, [](cMemoryFlow& f) { return f.Seek(10); }, true, "", 10, 10},
      {"seek past the size", 2, [](cMemoryFlow& f) { return f.Seek(11); }, false, "{offs out_of_range}", 10, 2},
      {"seek below 0", 2, [](cMemoryFlow& f) { return f.Seek(-1); }, false, "{offs out_of_range}", 10, 2},
  };
  for (const Row& row : rows) {
    cMemoryFlow flow = cMemoryFlow::CreateOnMemory("0123456789", 10);
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(flow.Seek(row.position));
    // Cleared after the setup, so an empty message and code 0 below mean that the operation itself
    // logged nothing.
    flow.ClearLog();
    EXPECT_EQ(row.run(flow), row.ok) << row.name;
    EXPECT_EQ(last_message(flow), row.tag) << row.name;
    EXPECT_EQ(flow.LastErrorCode(), row.ok ? 0 : errInvariant) << row.name;
    EXPECT_EQ(flow.LastIO(), row.last_io) << row.name;
    EXPECT_EQ(flow.Curr(), row.position_after) << row.name;
  }
}

TEST(MemoryFlow, NewChunksFollowTheGranularity) {
  // A new chunk gets 6,552 * (n / 6,552 + 1) bytes, so one that starts empty has at least one
  // spare byte. For 10,000 that is 13,104. After a first write of 100, the next 10,000 put 6,452
  // into the room left and the other 3,548 into a new chunk of 6,552.
  struct Row {
    const char* name;
    std::vector<int32_t> writes;
    tChunkSizes chunks;
  } rows[] = {
      {"10,000 bytes", {10000}, {{13104, 10000}}},
      {"a multiple of the step goes one step up", {6552}, {{13104, 6552}}},
      {"100 bytes", {100}, {{6552, 100}}},
      {"the last chunk's room is filled first", {100, 10000}, {{6552, 6552}, {6552, 3548}}},
      {"a chunk filled exactly", {6552, 6552}, {{13104, 13104}}},
      {"a full chunk is followed by a new one", {6552, 6552, 1}, {{13104, 13104}, {6552, 1}}},
  };
  for (const Row& row : rows) {
    cMemoryFlow flow;
    ASSERT_TRUE(flow.Open());
    int64_t total = 0;
    for (int32_t n : row.writes) {
      const std::string bytes(static_cast<size_t>(n), 'x');
      ASSERT_TRUE(flow.Write(bytes.data(), n)) << row.name;
      total += n;
      EXPECT_EQ(flow.LastIO(), n) << row.name;
    }
    EXPECT_EQ(chunk_sizes(flow), row.chunks) << row.name;
    EXPECT_EQ(flow.Size(), total) << row.name;
    EXPECT_EQ(flow.Curr(), total) << row.name;
  }
  // AllocationSize is asked on a stream that was not opened: the answer depends on the settings
  // alone. 13,104 is twice the step and therefore gives three steps, 19,656.
  cMemoryFlow steps;
  struct Step {
    int64_t n, allocated;
  } steps_rows[] = {{1, 6552}, {6551, 6552}, {6552, 13104}, {10000, 13104}, {13104, 19656}};
  for (const Step& s : steps_rows) EXPECT_EQ(steps.AllocationSize(s.n), s.allocated) << s.n;
}

TEST(MemoryFlow, WritingAcrossChunksKeepsTheirOrder) {
  auto flow = three_chunks(cnForty);
  // Position 12 lies inside the first chunk and the text ends inside the third, so one call has to
  // fill the rest of the first, the whole second and part of the last.
  ASSERT_TRUE(flow->Seek(12));
  write(*flow, "<spanning all three chunks>");  // 27 bytes: 12..38
  EXPECT_EQ(flow->Curr(), 39);
  write(*flow, "!!!");  // 1 byte over, 2 into the room of the last chunk
  EXPECT_EQ(chunk_sizes(*flow), (tChunkSizes{{16, 16}, {16, 16}, {16, 10}}));
  EXPECT_EQ(flow_content(*flow), "0123456789ab<spanning all three chunks>!!!");
}

// Appends, overwrites, reads, inserts and deletes in a random mix on tiny chunks, checked
// against a plain string after each step: the stream remembers where it last found a chunk,
// and no edit may leave it trusting a stale place.
TEST(MemoryFlow, RandomTransfersAndEditsAgreeWithAModel) {
  cMemoryFlow flow = cMemoryFlow::CreateBounded(nullptr, 0, 0, 16);
  ASSERT_TRUE(flow.Open());
  std::string model;
  // A fixed seed, so a failing step number can be reached again with the same sequence.
  std::mt19937 random(20261213);
  // Answers a number from 0 to n, both included, so positions at the very start and the very end
  // come up.
  auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % (n + 1)); };
  for (int step = 0; step < 3000; ++step) {
    const size_t size = model.size();
    const size_t at = below(size);
    const int kind = int(random() % 10);
    if (kind < 4) {  // overwrite and extend, most often at the end
      const size_t pos = kind < 2 ? size : at;
      // Up to 39 bytes against chunks of 16: a write may be empty, stay in one chunk or touch
      // several.
      std::string bytes(random() % 40, char('a' + step % 26));
      ASSERT_TRUE(flow.Seek(int64_t(pos))) << step;
      ASSERT_TRUE(flow.Write(bytes.data(), int32_t(bytes.size()))) << step;
      // The model is lengthened first, so that replace finds as many bytes as it is to overwrite.
      // With size 10 and 5 bytes at 8 it grows to 13, then bytes 8 to 12 are replaced.
      model.resize(std::max(size, pos + bytes.size()));
      model.replace(pos, bytes.size(), bytes);
    } else if (kind < 7) {  // read a part (a read at the end fails, as the contract says)
      if (at == size) continue;
      // The length lies between 1 and what is left. The skip above makes sure that at least one
      // byte is left, as otherwise the subtraction would wrap round.
      const size_t length = 1 + below(size - at - 1);
      std::string bytes(length, '\0');
      ASSERT_TRUE(flow.Seek(int64_t(at))) << step;
      ASSERT_TRUE(flow.Read(bytes.data(), int32_t(length))) << step;
      ASSERT_EQ(bytes, model.substr(at, length)) << step;
      // Eof must hold exactly when the read ended at the last byte, in both directions.
      ASSERT_EQ(flow.Eof(), at + length == size) << step;
    } else if (kind < 8) {  // insert zero bytes
      const size_t length = random() % 20;
      ASSERT_TRUE(flow.Insert(int64_t(at), int32_t(length))) << step;
      model.insert(at, length, '\0');
    } else {  // delete
      // Limited by what is left after the position and by 20, so the deletion is one the stream
      // has to accept. It may be 0 bytes long.
      const size_t length = below(std::min<size_t>(size - at, 20));
      ASSERT_TRUE(flow.Delete(int64_t(at), int32_t(length))) << step;
      model.erase(at, length);
    }
    ASSERT_EQ(flow.Size(), int64_t(model.size())) << step;
  }
  // Reads during the loop compare parts; this compares the whole, which also catches bytes that no
  // random read touched.
  EXPECT_EQ(flow_content(flow), model);
}

// ---- reads across chunk borders ----

// A stream laid out in chunks, and the bytes it holds, kept apart from the stream.
struct rLaidOut {
  std::unique_ptr<cMemoryFlow> flow;
  std::string mirror;
};

// Lines of varied length composed into a write flow: chunks growing from 1 KiB, cut end to
// end from the list's pool, with a gap wherever the pool takes new memory.
rLaidOut composed_lines(size_t bytes) {
  auto flow = std::make_unique<cWriteFlow>();
  // Rewrite leaves a stream of 1,024 zero bytes, which the lines then overwrite. The amount asked
  // for must therefore be at least 1,024, or zero bytes would remain behind the lines and the
  // mirror would be too short.
  EXPECT_TRUE(flow->Rewrite());
  std::string mirror;
  for (int i = 0; mirror.size() < bytes; ++i) {
    // The fill runs from 0 to 96 letters and the number grows, so line ends fall at changing
    // distances from the chunk borders.
    const std::string line = std::to_string(i) + std::string(size_t(i % 97), char('a' + i % 26));
    flow->WriteLine(line);
    mirror += line + "\r\n";
  }
  return {std::move(flow), std::move(mirror)};
}

// Chunks as a stored chunk list gives them: in one pool, where a chunk with room, an
// empty chunk and a chunk without a block lie before the next chunk's bytes.
rLaidOut stored_chunks() {
  // The used bytes add up to 62: 8, 0, 16, 5, 0, 16, 1 and 16. A reader that copied whole
  // allocations, or took the gap after "abcdefgh" for content, would not give the mirror.
  struct Chunk {
    int32_t allocated;
    std::string bytes;
  } chunks[] = {{16, "abcdefgh"}, {16, ""}, {16, "ijklmnopqrstuvwx"}, {32, "yz012"}, {0, ""},
                {16, "3456789ABCDEFGHI"}, {1, "J"}, {16, "KLMNOPQRSTUVWXYZ"}};
  auto le32 = [](int32_t n) {
    std::string bytes(4, '\0');
    put_le32(reinterpret_cast<unsigned char*>(bytes.data()), uint32_t(n));
    return bytes;
  };
  // The stored form is the number of chunks, then for each chunk its allocated size, its used size
  // and the used bytes, with the numbers as four bytes, lowest first. Here that makes 4 + 8 * 8 +
  // 62 = 130 bytes.
  std::string form = le32(int32_t(std::size(chunks)));
  std::string mirror;
  for (const Chunk& c : chunks) {
    form += le32(c.allocated) + le32(int32_t(c.bytes.size())) + c.bytes;
    mirror += c.bytes;
  }
  cMemoryFlow store = cMemoryFlow::CreateOnMemory(form.data(), int64_t(form.size()));
  EXPECT_TRUE(store.Open());
  auto flow = std::make_unique<cMemoryFlow>();
  EXPECT_TRUE(flow->Open());
  // Reads into the list of an open stream directly, past the stream's own methods. The stream must
  // take its size from the new chunks afterwards, which the callers check.
  EXPECT_TRUE(flow->Chunks()->ReadFrom(&store));
  return {std::move(flow), std::move(mirror)};
}

// Reads length bytes at at into a buffer of sentinels: what the mirror holds there arrives,
// a read past the end delivers the bytes up to it and fails, and no byte lands past what
// was delivered.
void expect_read(cMemoryFlow& flow, const std::string& mirror, int64_t at, int32_t length, const std::string& what) {
  SCOPED_TRACE(what + ", " + std::to_string(length) + " bytes at " + std::to_string(at));
  const int64_t size = int64_t(mirror.size());
  // The bytes that can be delivered: for 4 bytes at 60 of 62 that is 2, so the read has to fail
  // with last IO 2. The length must be at least 1, because a read of 0 bytes at the end fails
  // although nothing is missing.
  const int64_t there = std::clamp<int64_t>(size - at, 0, length);
  ASSERT_TRUE(flow.Seek(at));
  flow.ClearLog();
  // Eight spare bytes after the wanted length catch a copy that runs on. After a short read the
  // undelivered part of the buffer must keep the sentinel too.
  std::string buffer(size_t(length) + 8, '\xA5');
  const bool ok = flow.Read(buffer.data(), length);
  EXPECT_EQ(ok, there == length);
  // Two tags tell the failures apart: a read that starts at the end has no valid place to read
  // from, while one that starts earlier runs into the end on its way.
  EXPECT_EQ(last_message(flow), ok ? "" : at == size ? "{invalid mOffset}" : "{Eof=true}");
  EXPECT_EQ(flow.LastIO(), there);
  EXPECT_EQ(flow.Curr(), at + there);
  ASSERT_EQ(buffer.substr(0, size_t(there)), mirror.substr(size_t(at), size_t(there)));
  EXPECT_EQ(buffer.substr(size_t(there)), std::string(buffer.size() - size_t(there), '\xA5'));
}

// A read gathers the bytes of chunks that lie end to end into one copy: in every layout
// below, reads starting just before, at and after every chunk border, of lengths around the
// chunk sizes and up to past the end, in an order that seeks back and forth, and reads in
// order through the whole stream, deliver what the mirror holds.
TEST(MemoryFlow, ReadsAcrossChunkBordersAgreeWithAMirror) {
  // Each row builds its stream afresh and returns it with the mirror, so no row depends on what an
  // earlier one did to its chunks.
  struct Row {
    const char* name;
    std::function<rLaidOut()> lay_out;
  } rows[] = {
      {"lines over several pieces of the pool", [] { return composed_lines(size_t(128) << 10); }},
      {"the same lines cloned, a block for each chunk",
       [] {
         rLaidOut lines = composed_lines(size_t(40) << 10);
         std::unique_ptr<cFlow> clone(lines.flow->Clone());
         EXPECT_NE(clone, nullptr);
         // release() gives up the clone without deleting it and the new pointer takes it over, so
         // it has one owner throughout. The mirror is moved, as the original stream goes away
         // here.
         return rLaidOut{std::unique_ptr<cMemoryFlow>(static_cast<cMemoryFlow*>(clone.release())),
                         std::move(lines.mirror)};
       }},
      {"stored chunks with room, empty ones and one without a block", stored_chunks},
      {"chunks too large for the pool",
       [] {
         // With a step of 70,000, the five writes of 50,000 fill three chunks completely and leave
         // 40,000 bytes in a fourth. Most of the borders therefore fall inside a write and not
         // between two.
         auto flow = std::unique_ptr<cMemoryFlow>(new cMemoryFlow(cMemoryFlow::CreateBounded(nullptr, 0, 0, 70000)));
         EXPECT_TRUE(flow->Open());
         std::string mirror;
         for (int i = 0; i < 5; ++i) {
           const std::string bytes(50000, char('a' + i));
           write(*flow, bytes);
           mirror += bytes;
         }
         return rLaidOut{std::move(flow), std::move(mirror)};
       }},
      {"cropped into one chunk, then grown by lines again",
       [] {
         rLaidOut lines = composed_lines(size_t(40) << 10);
         EXPECT_TRUE(lines.flow->Crop(100));
         EXPECT_TRUE(lines.flow->Crop(5000));
         // Crop takes its bytes from the end, so the two calls together remove 5,100 bytes and the
         // mirror loses the same number.
         lines.mirror.resize(lines.mirror.size() - 5100);
         EXPECT_TRUE(lines.flow->Seek(lines.flow->Size()));
         for (int i = 0; i < 200; ++i) {
           const std::string line = "again " + std::to_string(i);
           static_cast<cWriteFlow&>(*lines.flow).WriteLine(line);
           lines.mirror += line + "\r\n";
         }
         return lines;
       }},
      {"rewritten short: the zero-filled first chunk",
       [] {
         rLaidOut lines = composed_lines(size_t(20) << 10);
         auto& flow = static_cast<cWriteFlow&>(*lines.flow);
         EXPECT_TRUE(flow.Close());
         EXPECT_TRUE(flow.Rewrite());
         flow.WriteLine("short");
         // "short" with its line end takes 7 bytes of the zero-filled 1,024; the other 1,017 stay
         // zero and belong to the content.
         lines.mirror = "short\r\n" + std::string(1024 - 7, '\0');
         return lines;
       }},
      {"one byte", [] {
         auto flow = std::unique_ptr<cMemoryFlow>(new cMemoryFlow(cMemoryFlow::CreateOnMemory("x", 1)));
         EXPECT_TRUE(flow->Open());
         return rLaidOut{std::move(flow), "x"};
       }},
  };
  for (const Row& row : rows) {
    rLaidOut laid = row.lay_out();
    cMemoryFlow& flow = *laid.flow;
    const std::string& mirror = laid.mirror;
    const int64_t size = int64_t(mirror.size());
    ASSERT_EQ(flow.Size(), size) << row.name;

    // Chunk borders, a byte or two to each side, the first byte and the end.
    std::vector<int64_t> starts = {0, size};
    int64_t border = 0;
    for (const auto& [allocated, used] : chunk_sizes(flow)) {
      border += used;
      // The clamp keeps the starts inside the stream near its two ends. Empty chunks give the same
      // border again, and the sort and unique below remove such repeats.
      for (int64_t d = -2; d <= 1; ++d) starts.push_back(std::clamp<int64_t>(border + d, 0, size));
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // From both ends in turn: every read seeks far back or far ahead of the last one.
    for (size_t front = 0, back = starts.size(); front < back;) {
      // The sum is the number of starts taken so far: on an even count the next comes from the
      // front, on an odd one from the back. Five starts are visited in the order 0, 4, 1, 3, 2.
      const int64_t at = (front + starts.size() - back) % 2 == 0 ? starts[front++] : starts[--back];
      for (int64_t length : {int64_t(1), int64_t(2), int64_t(15), int64_t(17), int64_t(1023), int64_t(1024),
                             int64_t(1025), int64_t(4096), int64_t(70001), size - at, size - at + 1}) {
        // At the end of the stream the length size - at is 0 and is left out, since expect_read
        // needs at least one byte. The last length, one more, is the shortest read that must fail.
        if (length <= 0) continue;
        expect_read(flow, mirror, at, int32_t(length), row.name);
        // A failed ASSERT in expect_read leaves just that helper, so the test has to ask for it
        // and stop itself.
        if (HasFatalFailure()) return;
      }
    }

    // In order through the whole stream, in blocks, the last one past the end.
    for (int32_t block : {1, 1000, 4096}) {
      // Single bytes are read just from the smaller layouts, because this pass needs one call for
      // each byte.
      if (block == 1 && size > 50000) continue;
      ASSERT_TRUE(flow.Seek(0));
      std::string read;
      std::string buffer(size_t(block), '\0');
      for (int64_t left = size; left > 0; left -= block) {
        // The last block may be longer than what is left. The read then fails but still delivers
        // its part, and LastIO tells how much of the buffer to take. With 62 bytes and a block of
        // 1,000, the one read fails and yields 62.
        const bool whole = left >= block;
        EXPECT_EQ(flow.Read(buffer.data(), block), whole) << row.name << ", block " << block;
        read.append(buffer, 0, size_t(flow.LastIO()));
      }
      EXPECT_EQ(read, mirror) << row.name << ", block " << block;
      EXPECT_EQ(flow.Curr(), size) << row.name << ", block " << block;
    }
  }
}

// Each of a list's pool allocations places its first block half way into a span of 256 bytes,
// and a write flow's blocks of whole KiB keep that place: reads in KiB blocks from the start then
// copy at full speed. In every layout below, each run of pooled blocks begins there (every
// block of a write flow does), no two blocks share a byte, and the stream holds what was
// written.
TEST(MemoryFlowChunk, PooledRunsBeginHalfWayIntoA256ByteSpan) {
  // Static, so the lambda below can use it without capturing it, and so it outlives the streams
  // built on it.
  static const std::string initial(40000, 'i');
  struct Row {
    // A run is a series of pooled blocks that follow one another without a gap. A new run means
    // that the next block came from another place in the pool.
    const char* name;
    std::function<rLaidOut()> lay_out;
    bool whole_kib;    // every block a whole number of KiB
    size_t runs;       // at least this many runs
    int64_t first_run; // the bytes of the first run, when known
  } rows[] = {
      // Chunks of 1, 1, 2, 4 and 8 KiB fill the pool's first allocation of 16 KiB.
      {"lines over the pool's large allocations", [] { return composed_lines(size_t(5) << 20); }, true, 4, 16 << 10},
      {"lines over its small allocations", [] { return composed_lines(size_t(40) << 10); }, true, 3, 16 << 10},
      {"a first block larger than the pool's first allocation, then steps of 6,552",
       [] {
         auto flow = std::unique_ptr<cMemoryFlow>(
             new cMemoryFlow(cMemoryFlow::CreateBounded(initial.data(), int64_t(initial.size()), 0, 0)));
         EXPECT_TRUE(flow->Open());
         EXPECT_TRUE(flow->Seek(flow->Size()));
         std::string mirror = initial;
         for (int i = 0; i < 60; ++i) {
           const std::string bytes(size_t(4999 + i), char('a' + i % 26));
           write(*flow, bytes);
           mirror += bytes;
         }
         return rLaidOut{std::move(flow), std::move(mirror)};
       },
       false, 2, 0},
      {"stored chunks with room, empty ones and one without a block", stored_chunks, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rLaidOut laid = row.lay_out();
    const cMemoryFlowChunk& chunks = *laid.flow->Chunks();
    std::vector<std::pair<uintptr_t, uintptr_t>> blocks;
    size_t runs = 0;
    uintptr_t run_end = 0;
    int64_t first_run = 0;
    for (const rMemoryChunk* c = chunks.FirstChunk(); c; c = chunks.NextChunk(c)) {
      if (!c->data) continue;
      const auto at = reinterpret_cast<uintptr_t>(c->data);
      // The whole allocation counts as the block, its unused room included, since a later append
      // may write there.
      blocks.emplace_back(at, at + uintptr_t(c->allocated));
      if (!c->pooled) continue;
      // A run must start at remainder 128. A block whose size is a multiple of 1,024 moves the
      // address by whole spans of 256, so in those layouts each block keeps the remainder and is
      // checked as well.
      if (at != run_end || row.whole_kib) EXPECT_EQ(at % 256, 128u) << "block " << blocks.size();
      // Adds 1 when a gap came before this block. The end starts at 0, which is no block's
      // address, so the first pooled block opens the first run.
      runs += at != run_end;
      if (runs == 1) first_run += c->allocated;
      // The next block in a run starts at the following multiple of 16. A block of 6,552 bytes
      // therefore ends its place at 6,560, and without the rounding the next one would be counted
      // as a new run.
      run_end = at + (uintptr_t(c->allocated) + 15) / 16 * 16;
    }
    EXPECT_GE(runs, row.runs);
    if (row.first_run > 0) EXPECT_EQ(first_run, row.first_run);
    // Sorted by address, two blocks that overlap show up in a comparison of neighbours. Blocks
    // outside the pool take part here, though not in the count of runs.
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(blocks[i - 1].second, blocks[i].first) << "block " << i;
    EXPECT_EQ(flow_content(*laid.flow), laid.mirror);
  }
}

// ---- edits ----

TEST(MemoryFlow, InsertInTheLastChunkOrIntoOneNewChunk) {
  // The last chunk starts at 32 with 8 of 16 bytes used. Inserting 9 there needs 17, so the stream
  // is rebuilt as one chunk: 49 bytes get 64. An insert into an earlier chunk or at the very end
  // rebuilds too, even with room to spare. The position stays at the offset, except at the end,
  // where it goes behind the new bytes.
  struct Row {
    const char* name;
    int64_t offset;
    int32_t n;
    tChunkSizes chunks;
    int64_t position;
  } rows[] = {
      {"in the last chunk, with room", 36, 3, {{16, 16}, {16, 16}, {16, 11}}, 36},
      {"in the last chunk, filling its room", 32, 8, {{16, 16}, {16, 16}, {16, 16}}, 32},
      {"in the last chunk, without room", 33, 9, {{64, 49}}, 33},
      {"in an earlier chunk", 5, 3, {{48, 43}}, 5},
      {"at the start", 0, 1, {{48, 41}}, 0},
      {"at the end", 40, 2, {{48, 42}}, 42},
  };
  for (const Row& row : rows) {
    auto flow = three_chunks(cnForty);
    ASSERT_TRUE(flow->Insert(row.offset, row.n)) << row.name;
    EXPECT_EQ(chunk_sizes(*flow), row.chunks) << row.name;
    EXPECT_EQ(flow->Curr(), row.position) << row.name;
    // An insert reports the zero bytes it added as its last IO.
    EXPECT_EQ(flow->LastIO(), row.n) << row.name;
    std::string want = cnForty;
    want.insert(static_cast<size_t>(row.offset), std::string(static_cast<size_t>(row.n), '\0'));
    EXPECT_EQ(flow_content(*flow), want) << row.name;
    // The room after the used bytes is zero.
    const rMemoryChunk* last = flow->Chunks()->LastChunk();
    for (int32_t i = last->used; i < last->allocated; ++i) ASSERT_EQ(last->data[i], 0) << row.name << " at " << i;
  }
}

TEST(MemoryFlow, InsertOnAShortText) {
  struct Row {
    int64_t offset;
    int32_t n;
    std::string content;
    int64_t position;
  } rows[] = {
      {0, 5, std::string(5, '\0') + "abc", 0},
      {3, 2, "abc" + std::string(2, '\0'), 5},
  };
  // The same rule for the position on a single chunk: an insert at 0 leaves it at 0, one at the
  // end of "abc" moves it from 3 to 5.
  for (const Row& row : rows) {
    cMemoryFlow flow;
    ASSERT_TRUE(flow.Open());
    write(flow, "abc");
    ASSERT_TRUE(flow.Insert(row.offset, row.n)) << row.offset;
    EXPECT_EQ(flow.Curr(), row.position) << row.offset;
    EXPECT_EQ(flow_content(flow), row.content) << row.offset;
  }
}

TEST(MemoryFlow, DeleteInTheLastChunkOrIntoOneNewChunk) {
  // A deletion within the last chunk shortens that chunk and keeps it even when it becomes empty.
  // One that touches an earlier chunk joins what is left in a single new chunk: 37 bytes get 48,
  // and nothing at all still gets one step of 16.
  struct Row {
    const char* name;
    int64_t offset;
    int32_t n;
    tChunkSizes chunks;
  } rows[] = {
      {"in the last chunk", 34, 4, {{16, 16}, {16, 16}, {16, 4}}},
      {"the whole last chunk", 32, 8, {{16, 16}, {16, 16}, {16, 0}}},
      {"in an earlier chunk", 2, 3, {{48, 37}}},
      {"across chunks", 14, 4, {{48, 36}}},
      {"everything", 0, 40, {{16, 0}}},
  };
  for (const Row& row : rows) {
    auto flow = three_chunks(cnForty);
    ASSERT_TRUE(flow->Delete(row.offset, row.n)) << row.name;
    EXPECT_EQ(chunk_sizes(*flow), row.chunks) << row.name;
    EXPECT_EQ(flow->Curr(), row.offset) << row.name;
    EXPECT_EQ(flow->LastIO(), row.n) << row.name;
    std::string want = cnForty;
    want.erase(static_cast<size_t>(row.offset), static_cast<size_t>(row.n));
    EXPECT_EQ(flow_content(*flow), want) << row.name;
    const rMemoryChunk* last = flow->Chunks()->LastChunk();
    // Deleted bytes must not linger in the room after the used part; the appends and inserts
    // tested here count on finding zeros there.
    for (int32_t i = last->used; i < last->allocated; ++i) ASSERT_EQ(last->data[i], 0) << row.name << " at " << i;
  }

  // "abcdef" in one chunk: the two freed bytes after the used part are cleared.
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  write(flow, "abcdef");
  ASSERT_TRUE(flow.Delete(1, 2));
  EXPECT_EQ(flow_content(flow), "adef");
  const rMemoryChunk* chunk = flow.Chunks()->FirstChunk();
  // Four bytes are left, so places 4 and 5, which held "ef" before the rest moved down, must now
  // be zero.
  EXPECT_EQ(chunk->data[4], 0);
  EXPECT_EQ(chunk->data[5], 0);
}

TEST(MemoryFlow, EditsRefuseWhatTheStreamCannotDo) {
  const char data[] = "0123456789";
  // Refusals come before changes, so each row expects the content untouched. The extreme values
  // try the arithmetic of the checks: INT64_MAX plus a length of 1 does not fit into 64 bits, yet
  // the offset must be found to lie past the end, and INT64_MIN must be found to be below 0.
  struct Row {
    const char* name;
    std::function<cMemoryFlow()> make;
    std::function<bool(cMemoryFlow&)> edit;
    int32_t code;
    const char* tag;
  } rows[] = {
      {"insert into a fixed stream", [&] { return cMemoryFlow::CreateFixed(true, 10, data); },
       [](cMemoryFlow& f) { return f.Insert(0, 1); }, errInvariant, "{not IsScalable}"},
      {"delete from a fixed stream", [&] { return cMemoryFlow::CreateFixed(true, 10, data); },
       [](cMemoryFlow& f) { return f.Delete(0, 1); }, errInvariant, "{not IsScalable}"},
      {"crop a fixed stream", [&] { return cMemoryFlow::CreateFixed(true, 10, data); },
       [](cMemoryFlow& f) { return f.Crop(1); }, errInvariant, "{not IsScalable}"},
      {"grow a fixed stream", [&] { return cMemoryFlow::CreateFixed(true, 10, data); },
       [](cMemoryFlow& f) { return f.SetSize(11); }, errInvariant, "{not IsScalable}"},
      {"insert below 0 bytes", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Insert(0, -1); }, errPreCondition, "{sz<0}"},
      {"insert beyond the maximum", [&] { return cMemoryFlow::CreateBounded(data, 10, 12, 0); },
       [](cMemoryFlow& f) { return f.Insert(0, 3); }, errInvariant, "{sz>mMaximum}"},
      {"insert before the start", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Insert(-1, 1); }, errInvariant, "{offs<0}"},
      {"insert past the end", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Insert(11, 1); }, errInvariant, "{offs>size}"},
      {"delete below 0 bytes", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Delete(0, -1); }, errPreCondition, "{sz<0}"},
      {"delete more than there is", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Delete(0, 11); }, errInvariant, "{size-sz<0}"},
      {"delete before the start", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Delete(-1, 1); }, errInvariant, "{offs<0}"},
      {"delete past the end", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Delete(8, 3); }, errInvariant, "{offs+sz>size}"},
      {"delete from a far offset", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Delete(INT64_MAX, 1); }, errInvariant, "{offs+sz>size}"},
      {"crop below 0 bytes", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Crop(INT64_MIN); }, errPreCondition, "{sz<0}"},
      {"crop more than there is", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.Crop(11); }, errInvariant, "{size-sz<0}"},
      {"size below 0", [&] { return cMemoryFlow::CreateOnMemory(data, 10); },
       [](cMemoryFlow& f) { return f.SetSize(INT64_MIN); }, errInvariant, "{size-sz<0}"},
  };
  for (const Row& row : rows) {
    cMemoryFlow flow = row.make();
    ASSERT_TRUE(flow.Open()) << row.name;
    // Position 4 is neither the start nor the end, so a refused edit that moved the position
    // anyway is noticed.
    ASSERT_TRUE(flow.Seek(4)) << row.name;
    EXPECT_FALSE(row.edit(flow)) << row.name;
    EXPECT_EQ(flow.LastErrorCode(), row.code) << row.name;
    EXPECT_EQ(last_message(flow), row.tag) << row.name;
    // Opening had set the last IO to 10; a refused edit sets it back to 0.
    EXPECT_EQ(flow.LastIO(), 0) << row.name;
    EXPECT_EQ(flow.Curr(), 4) << row.name;
    EXPECT_EQ(flow_content(flow), "0123456789") << row.name;
  }
}

TEST(MemoryFlow, SetSizeToTheSameSizeKeepsThePosition) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory("abc", 3);
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(flow.Seek(2));
  // Asking for the size the stream already has changes nothing, and the position stays at 2. A
  // real change of size puts the position at 0 and fills new bytes with zeros.
  EXPECT_TRUE(flow.SetSize(3));
  EXPECT_EQ(flow.Curr(), 2);
  EXPECT_TRUE(flow.SetSize(5));
  EXPECT_EQ(flow.Curr(), 0);
  // The length is given because a string made from the literal alone would stop at the first zero
  // byte.
  EXPECT_EQ(flow_content(flow), std::string("abc\0\0", 5));
}

// ---- fixed and bounded streams ----

TEST(MemoryFlow, FixedStreamOverwritesButNeverGrows) {
  char data[] = "0123456789";
  cMemoryFlow flow = cMemoryFlow::CreateFixed(true, 10, data);
  ASSERT_TRUE(flow.Open());
  EXPECT_FALSE(flow.IsScalable());
  ASSERT_TRUE(flow.Seek(2));
  write(flow, "ab");
  ASSERT_TRUE(flow.Seek(8));
  // Four bytes at 8 of 10: two are stored and the call still answers false. A caller has to look
  // at LastIO to learn how much arrived.
  EXPECT_FALSE(flow.Write("XYZW", 4));
  EXPECT_EQ(last_message(flow), "{not IsScalable}");
  // What fitted was written.
  EXPECT_EQ(flow.LastIO(), 2);
  EXPECT_EQ(flow.Size(), 10);
  EXPECT_EQ(flow_content(flow), "01ab4567XY");
  // The caller's memory is only the source of the first content.
  EXPECT_STREQ(data, "0123456789");

  cMemoryFlow source = cMemoryFlow::CreateOnMemory("abcdef", 6);
  ASSERT_TRUE(source.Open());
  ASSERT_TRUE(flow.Seek(7));
  // Unlike Write, this copy is refused as a whole, as 7 + 4 passes the size of 10. The source has
  // not moved either: the next copy still gets "abc" from its start.
  EXPECT_FALSE(flow.CopyFrom(&source, 4));
  EXPECT_EQ(last_message(flow), "{not IsScalable}");
  EXPECT_TRUE(flow.CopyFrom(&source, 3));
  EXPECT_EQ(flow_content(flow), "01ab456abc");
}

TEST(MemoryFlow, BoundedStreamStopsAtItsMaximum) {
  // With steps of 8, the first 15 bytes get a chunk of 16. Of the next ten, one goes into its room
  // and four into a new chunk of 8, which reaches the maximum of 20. The maximum limits the bytes
  // in use and not the 24 allocated.
  cMemoryFlow flow = cMemoryFlow::CreateBounded(nullptr, 0, 20, 8);
  ASSERT_TRUE(flow.Open());
  write(flow, "0123456789abcde");
  EXPECT_FALSE(flow.Write("fghijklmno", 10));
  EXPECT_EQ(flow.LastErrorCode(), errInvariant);
  EXPECT_EQ(last_message(flow), "{sz>mMaximum}");
  EXPECT_EQ(flow.LastIO(), 5);
  EXPECT_EQ(flow.Curr(), 20);
  EXPECT_EQ(flow_content(flow), "0123456789abcdefghij");
  EXPECT_EQ(chunk_sizes(flow), (tChunkSizes{{16, 16}, {8, 4}}));
  // Overwriting inside is still allowed.
  ASSERT_TRUE(flow.Seek(18));
  write(flow, "XY");
  // The position is now 20, the maximum, so not even one byte fits and the last IO is 0.
  EXPECT_FALSE(flow.Write("Z", 1));
  EXPECT_EQ(flow.LastIO(), 0);
  // Deleting makes room under the maximum again, so an insert of the same length brings the size
  // back to exactly 20.
  EXPECT_TRUE(flow.Delete(0, 5));
  EXPECT_TRUE(flow.Insert(0, 5));
  EXPECT_EQ(flow.Size(), 20);
}

// ---- copies ----

TEST(MemoryFlow, CopyFailuresAreTagged) {
  cFlow closed_kind;  // opened, but neither readable nor writable
  struct Row {
    const char* name;
    // The failure is logged on the stream whose method was called, whichever of the two streams
    // caused it. The unreadable and unwritable partners are refused even for 0 bytes, so these
    // checks come before the transfer starts.
    std::function<bool(cMemoryFlow& self, cMemoryFlow& other)> run;
    int32_t code;
    const char* tag;
    int32_t last_io;
  } rows[] = {
      {"from nothing", [](cMemoryFlow& s, cMemoryFlow&) { return s.CopyFrom(nullptr, 1); }, errPreCondition, "{fl=NIL}", 0},
      {"from, below 0", [](cMemoryFlow& s, cMemoryFlow& o) { return s.CopyFrom(&o, -1); }, errPreCondition, "{sz<0}", 0},
      {"from a closed stream",
       [](cMemoryFlow& s, cMemoryFlow& o) {
         o.Close();
         return s.CopyFrom(&o, 1);
       },
       errInvariant, "{not fl.IsOpened}", 0},
      {"from an unreadable stream", [&](cMemoryFlow& s, cMemoryFlow&) { return s.CopyFrom(&closed_kind, 0); },
       errInvariant, "{not fl.IsReadable}", 0},
      {"from beyond the source", [](cMemoryFlow& s, cMemoryFlow& o) { return s.CopyFrom(&o, 11); }, errInvariant,
       "{fl.Curr + sz > fl.Size}", 0},
      {"to nothing", [](cMemoryFlow& s, cMemoryFlow&) { return s.CopyTo(nullptr, 1); }, errPreCondition, "{fl=NIL}", 0},
      {"to, below 0", [](cMemoryFlow& s, cMemoryFlow& o) { return s.CopyTo(&o, -1); }, errPreCondition, "{sz<0}", 0},
      {"to a closed stream",
       [](cMemoryFlow& s, cMemoryFlow& o) {
         o.Close();
         return s.CopyTo(&o, 1);
       },
       errInvariant, "{not fl.IsOpened}", 0},
      {"to an unwritable stream", [&](cMemoryFlow& s, cMemoryFlow&) { return s.CopyTo(&closed_kind, 0); },
       errInvariant, "{not fl.IsWritable}", 0},
      {"to, beyond this stream", [](cMemoryFlow& s, cMemoryFlow& o) { return s.CopyTo(&o, 11); }, errInvariant,
       "{Curr+sz>Size}", 0},
  };
  for (const Row& row : rows) {
    cMemoryFlow self = cMemoryFlow::CreateOnMemory("0123456789", 10);
    cMemoryFlow other = cMemoryFlow::CreateOnMemory("abcdefghij", 10);
    // Both streams are open at position 0 with 10 bytes, so 11 is the smallest length that goes
    // too far.
    ASSERT_TRUE(self.Open() && other.Open());
    EXPECT_FALSE(row.run(self, other)) << row.name;
    EXPECT_EQ(self.LastErrorCode(), row.code) << row.name;
    EXPECT_EQ(last_message(self), row.tag) << row.name;
    EXPECT_EQ(self.LastIO(), row.last_io) << row.name;
  }
}

TEST(MemoryFlow, CopyThatFailsMidwayTellsTheBytesMoved) {
  const std::string bytes(200000, 'q');
  {
    // The source stops delivering after the first block.
    zef_test::VectorFlow source;
    source.bytes.assign(bytes.begin(), bytes.end());
    // The source gives out exactly one block, so the copy fails on its second read. What had
    // arrived stays in the target, and LastIO tells its length.
    source.fail_after = cMemoryFlow::cnCopyBlock;
    cMemoryFlow target;
    ASSERT_TRUE(target.Open());
    EXPECT_FALSE(target.CopyFrom(&source, 150000));
    EXPECT_EQ(last_message(target), "{fl.Read}");
    EXPECT_EQ(target.LastErrorCode(), errZEFCall);
    EXPECT_EQ(target.LastIO(), cMemoryFlow::cnCopyBlock);
    EXPECT_EQ(target.Size(), cMemoryFlow::cnCopyBlock);
  }
  {
    // The target reaches its maximum in the second block.
    zef_test::VectorFlow source;
    source.bytes.assign(bytes.begin(), bytes.end());
    cMemoryFlow target = cMemoryFlow::CreateBounded(nullptr, 0, 100000, 0);
    ASSERT_TRUE(target.Open());
    EXPECT_FALSE(target.CopyFrom(&source, 150000));
    EXPECT_EQ(last_message(target), "{Self.Write}");
    // The last IO includes the part of the second block that the failing write still stored, and
    // not just whole blocks.
    EXPECT_EQ(target.LastIO(), 100000);
    EXPECT_EQ(target.Size(), 100000);
    // The failing write left its own record before the copy's.
    ASSERT_GE(target.Log()->Count(), 2);
    // The last record belongs to the copy and names the step that failed; the one before it, made
    // by the write, gives the cause.
    EXPECT_EQ(target.Log()->Record(target.Log()->Count() - 1)->Message(), "{sz>mMaximum}");
  }
  {
    // The target refuses the second block.
    cMemoryFlow source = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
    ASSERT_TRUE(source.Open());
    zef_test::VectorFlow target;
    target.fail_after = cMemoryFlow::cnCopyBlock;
    EXPECT_FALSE(source.CopyTo(&target, 150000));
    EXPECT_EQ(last_message(source), "{fl.Write}");
    // Counted are the bytes the target has accepted; the second block was read from the source but
    // does not count.
    EXPECT_EQ(source.LastIO(), cMemoryFlow::cnCopyBlock);
  }
}

// ---- clone ----

TEST(MemoryFlow, CloneCopiesContentAndState) {
  auto flow = three_chunks(cnForty);
  ASSERT_TRUE(flow->Seek(7));
  // Clone answers a pointer to the base type that the caller owns. The cast below checks that the
  // object really is a memory stream.
  std::unique_ptr<cFlow> clone(flow->Clone());
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<cMemoryFlow*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsOpened());
  EXPECT_EQ(copy->Curr(), 7);
  EXPECT_EQ(copy->Granularity(), 16);
  EXPECT_EQ(chunk_sizes(*copy), chunk_sizes(*flow));
  EXPECT_NE(dynamic_cast<cMemoryFlowChunk*>(copy->Chunks()), nullptr);
  // Equal sizes alone would also fit a copy that points at the same blocks, so the addresses are
  // compared too.
  EXPECT_NE(copy->Chunks()->FirstChunk()->data, flow->Chunks()->FirstChunk()->data);
  // The two streams no longer share bytes.
  write(*flow, "#######");
  EXPECT_EQ(flow_content(*copy), cnForty);
  EXPECT_EQ(flow_content(*flow), "0123456#######efghijklmnopqrstuvwxyzABCD");

  cMemoryFlow closed = cMemoryFlow::CreateFixed(true, 10, "0123456789");
  // Cloning a closed stream takes over its settings and its initial data, so that the clone opens
  // with the same content.
  std::unique_ptr<cFlow> closed_clone(closed.Clone());
  ASSERT_NE(closed_clone, nullptr);
  EXPECT_FALSE(closed_clone->IsOpened());
  EXPECT_FALSE(closed_clone->IsScalable());
  ASSERT_TRUE(closed_clone->Open());
  EXPECT_EQ(flow_content(*closed_clone), "0123456789");
}

// ---- cWriteFlow ----

TEST(WriteFlow, CountsTheBytesOfSuccessfulWrites) {
  cWriteFlow flow;
  // Rewrite creates 1,024 zero bytes at once. Size is therefore 1,024 from the start, and
  // BytesWritten is what tells how much text there is: "ab" and its line end make 4.
  ASSERT_TRUE(flow.Rewrite());
  flow.WriteLine("ab");
  EXPECT_EQ(flow.BytesWritten(), 4);
  EXPECT_EQ(flow.Size(), 1024);
  EXPECT_EQ(chunk_sizes(flow), (tChunkSizes{{1024, 1024}}));
  flow.WriteText("");
  flow.WriteText("xyz");
  flow.WriteLine("");
  // The empty text adds nothing, "xyz" adds 3 and the empty line its two line-end bytes, which
  // makes 4 + 3 + 2 = 9.
  EXPECT_EQ(flow.BytesWritten(), 9);

  // Typical use: the composed text goes to another stream.
  cMemoryFlow out;
  ASSERT_TRUE(out.Open());
  ASSERT_TRUE(flow.Seek(0));
  // The copy starts at 0 and takes BytesWritten bytes, so the zero bytes behind the text stay out
  // of the target. This works because the text was written in one go from the start.
  ASSERT_TRUE(flow.CopyTo(&out, flow.BytesWritten()));
  EXPECT_EQ(flow_content(out), "ab\r\nxyz\r\n");

  // Text beyond the first chunk grows the stream in steps of 1,024.
  ASSERT_TRUE(flow.Seek(1024));
  flow.WriteText(std::string(1500, 't'));
  EXPECT_EQ(chunk_sizes(flow), (tChunkSizes{{1024, 1024}, {2048, 1500}}));
  EXPECT_EQ(flow.BytesWritten(), 1509);
}

// A document of several MiB grows through chunks that double from 1 KiB to 64 KiB, cut from
// several blocks of memory of the list's pool: every byte stays where it was written,
// every chunk but the last is full and as large as the text before it (in whole KiB, at most
// 64 KiB), and edits, copies and clones after it see the same content.
TEST(WriteFlow, GrowingLargeKeepsEveryLine) {
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  std::string model;
  for (int i = 0; model.size() < (size_t(3) << 20); ++i) {
    const std::string line = "line " + std::to_string(i) + std::string(size_t(i % 300), char('a' + i % 26));
    flow.WriteLine(line);
    model += line + "\r\n";
  }
  EXPECT_EQ(flow.BytesWritten(), int64_t(model.size()));
  const tChunkSizes sizes = chunk_sizes(flow);
  // Chunks of 1, 1, 2, 4, 8, 16 and 32 KiB hold the first 64 KiB. The remaining 3,008 KiB need at
  // least 47 chunks of 64 KiB, which makes 54 or more.
  ASSERT_GT(sizes.size(), 50u);
  int32_t before = 0;
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    // Each chunk is as large as the text before it, within the two limits: after 0 and 1,024 bytes
    // it is 1,024, after 2,048 it is 2,048, and from 65,536 on it stays at 65,536.
    const int32_t grown = std::clamp(before / 1024 * 1024, 1024, 64 << 10);
    ASSERT_EQ(sizes[i], std::make_pair(grown, grown)) << "chunk " << i;
    before += grown;
  }
  ASSERT_EQ(sizes.back().first, 64 << 10);
  const rMemoryChunk* last = flow.Chunks()->LastChunk();
  for (int32_t i = last->used; i < last->allocated; ++i) ASSERT_EQ(last->data[i], 0) << "room at " << i;
  EXPECT_EQ(flow_content(flow), model);

  // An overwrite across chunk borders, a write at the end after it, and the copies.
  ASSERT_TRUE(flow.Seek(5000));
  write(flow, std::string(3000, '#'));
  model.replace(5000, 3000, std::string(3000, '#'));
  ASSERT_TRUE(flow.Seek(flow.Size()));
  write(flow, "end");
  model += "end";
  EXPECT_EQ(flow_content(flow), model);
  std::unique_ptr<cFlow> clone(flow.Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(flow_content(*clone), model);
  ASSERT_TRUE(flow.Insert(100, 7));
  model.insert(100, std::string(7, '\0'));
  EXPECT_EQ(flow_content(flow), model);
  EXPECT_EQ(chunk_sizes(flow).size(), 1u) << "an insert before the last chunk rebuilds one chunk";
}

// Texts and lines go in at the position: appended at the end (a line that just fills the
// last chunk's room, then one past it), written over the content anywhere before it, the
// last chunk included.
TEST(WriteFlow, TextsGoWhereThePositionIs) {
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  // 1,020 bytes leave room for four, which "bc" and its line end fill exactly. The line "d" then
  // opens a second chunk with 3 bytes.
  std::string model(1020, 'a');
  flow.WriteText(model);
  flow.WriteLine("bc");
  model += "bc\r\n";
  EXPECT_EQ(chunk_sizes(flow), (tChunkSizes{{1024, 1024}}));
  flow.WriteLine("d");
  model += "d\r\n";
  EXPECT_EQ(chunk_sizes(flow), (tChunkSizes{{1024, 1024}, {1024, 3}}));
  struct Row {
    int64_t at;
    bool line;
    const char* text;
  } rows[] = {{2, true, "XY"}, {1023, false, "QR"}, {1025, false, "Z"}, {1027, true, "end"}, {0, false, "*"}};
  for (const Row& row : rows) {
    ASSERT_TRUE(flow.Seek(row.at));
    const std::string written = std::string(row.text) + (row.line ? "\r\n" : "");
    if (row.line) {
      flow.WriteLine(row.text);
    } else {
      flow.WriteText(row.text);
    }
    // At the end there is nothing to replace, so the count is 0 and the text is added: the row at
    // 1,027 lengthens the model by 5 to 1,032.
    model.replace(size_t(row.at), std::min(written.size(), model.size() - size_t(row.at)), written);
    EXPECT_EQ(flow.Curr(), row.at + int64_t(written.size())) << row.text;
    EXPECT_EQ(flow_content(flow), model) << row.text;
  }
  // Overwritten bytes count again, so the sum is that of the writes and exceeds the size of the
  // stream.
  EXPECT_EQ(flow.BytesWritten(), 1020 + 4 + 3 + 4 + 2 + 1 + 5 + 1);
}

// Lines and texts appended straight into the last chunk's room, mixed with every step that
// moves the position or changes the chunks (seeks, reads, overwrites, inserts, deletes, crops,
// sizes, a reopening), against a string of what was written: sizes that fill the room
// exactly, pass it by one, are empty or larger than the largest chunk. A room left open
// across such a step writes the next line in the wrong place.
TEST(WriteFlow, AppendsAfterEveryStepAgreeWithAModel) {
  enum eStep { Line, Text, SeekTo, ReadAt, Insert, Delete, Crop, SetSize, Reopen };
  struct Row {
    eStep step;
    int64_t at;  // where the step acts, counted back from the end when negative (-1: the end);
                 // lines and texts go where the position is
    int64_t n;   // the text's length, the bytes read, inserted, deleted, cropped, the new size
  };
  // The sizes are chosen to meet the borders. From 1,024 on, the line of 1,020 letters ends at
  // 2,046, the empty line fills the chunk at 2,048 and the text of 1 byte has to open the next
  // one. A new row shifts the borders met by those after it.
  const Row rows[] = {
      {Line, 0, 0},        {Text, 0, 0},         {SeekTo, -1, 0},     {Line, 0, 1020},      {Line, 0, 0},
      {Text, 0, 1},        {Text, 0, 1023},      {Line, 0, 2046},     {Text, 0, 4095},      {ReadAt, 100, 3000},
      {Line, 0, 60},       {SeekTo, 10, 0},      {Line, 0, 30},       {SeekTo, -1, 0},      {Text, 0, 7},
      {ReadAt, 5000, -1},  {Text, 0, 5000},      {Insert, -1, 10},    {Line, 0, 3},         {Insert, 500, 40},
      {SeekTo, -1, 0},     {Line, 0, 90000},     {Line, 0, 5},        {Insert, -8, 4},      {Line, 0, 6},
      {SeekTo, -1, 0},     {Line, 0, 7},         {Delete, -21, 20},   {Line, 0, 8},
      {Delete, 1000, 3000}, {SeekTo, -1, 0},     {Text, 0, 70000},    {Crop, 0, 100},       {Line, 0, 13},
      {SetSize, 0, 200000}, {Line, 0, 11},       {SetSize, 0, 150000}, {SeekTo, -1, 0},     {Text, 0, 65536},
      {SeekTo, 2048, 0},   {Line, 0, 4000},      {SeekTo, -1, 0},     {Line, 0, 21},        {Reopen, 0, 0},
      {Line, 0, 1021},     {SeekTo, -1, 0},      {Line, 0, 0},        {Text, 0, 131072},    {Line, 0, 9},
  };
  cWriteFlow flow;
  ASSERT_TRUE(flow.Rewrite());
  // Rewrite gives the stream 1,024 zero bytes with the position at 0, and the model has to start
  // the same way.
  std::string model(1024, '\0');
  int64_t at = 0;     // the model's position
  int64_t total = 0;  // the bytes written by lines and texts
  std::mt19937 random(20261217);
  auto text_of = [&](int64_t n) {
    std::string text(size_t(n), '\0');
    for (char& c : text) c = char('a' + random() % 26);
    return text;
  };
  // Writes as the stream does: over what lies at the position, past the end where needed, with the
  // position left behind the last byte. The total grows by the full length, overwritten bytes
  // included.
  auto put = [&](const std::string& bytes) {
    model.resize(std::max(model.size(), size_t(at) + bytes.size()));
    model.replace(size_t(at), bytes.size(), bytes);
    at += int64_t(bytes.size());
    total += int64_t(bytes.size());
  };
  // -1 stands for the end and -8 for seven bytes before it. The row that deletes 20 bytes at -21
  // therefore removes exactly the last 20.
  auto place = [&](int64_t where) { return where < 0 ? int64_t(model.size()) + 1 + where : where; };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE("step " + std::to_string(index++));
    switch (row.step) {
      case Line:
      case Text: {
        const std::string text = text_of(row.n);
        if (row.step == Line) {
          flow.WriteLine(text);
          put(text + "\r\n");
        } else {
          flow.WriteText(text);
          put(text);
        }
        break;
      }
      case SeekTo:
        at = place(row.at);
        ASSERT_TRUE(flow.Seek(at));
        break;
      case ReadAt: {  // n of -1: up to the end
        // The length is taken from the model and not from the stream, so a wrong stream size
        // cannot make the read fit.
        const int64_t n = row.n == -1 ? int64_t(model.size()) - row.at : row.n;
        std::string bytes(size_t(n), '\0');
        ASSERT_TRUE(flow.Seek(row.at));
        ASSERT_TRUE(flow.Read(bytes.data(), int32_t(n)));
        ASSERT_EQ(bytes, model.substr(size_t(row.at), size_t(n)));
        at = row.at + n;
        break;
      }
      case Insert: {
        const int64_t where = place(row.at);
        ASSERT_TRUE(flow.Insert(where, int32_t(row.n)));
        model.insert(size_t(where), size_t(row.n), '\0');
        // The model has grown already, so its size less n is the old end. An insert there moves
        // the position behind the new zeros; elsewhere it stays at the place of the insert.
        at = where == int64_t(model.size()) - row.n ? int64_t(model.size()) : where;
        break;
      }
      case Delete: {
        const int64_t where = place(row.at);
        ASSERT_TRUE(flow.Delete(where, int32_t(row.n)));
        model.erase(size_t(where), size_t(row.n));
        at = where;
        break;
      }
      case Crop:
        ASSERT_TRUE(flow.Crop(row.n));
        model.resize(model.size() - size_t(row.n));
        // Crop leaves the position at the new end, so the line after it is appended.
        at = int64_t(model.size());
        break;
      case SetSize:
        ASSERT_TRUE(flow.SetSize(row.n));
        model.resize(size_t(row.n), '\0');
        // Position 0 holds for a real change of size. The same size would keep the position, so a
        // SetSize row must ask for a size the stream does not have at that step.
        at = 0;
        break;
      case Reopen:
        ASSERT_TRUE(flow.Close());
        // The total is not reset here, because BytesWritten goes on counting through Close and
        // Rewrite.
        ASSERT_TRUE(flow.Rewrite());
        model.assign(1024, '\0');
        at = 0;
        break;
    }
    // Checked without moving the position or touching the room: the next step starts where
    // this one left the stream.
    ASSERT_EQ(flow.Curr(), at);
    ASSERT_EQ(flow.Size(), int64_t(model.size()));
    ASSERT_EQ(flow.BytesWritten(), total);
    const rMemoryChunk* last = flow.Chunks()->LastChunk();
    // The room must be zero after each step, also where a step has just shortened the last chunk.
    for (int32_t i = last->used; i < last->allocated; ++i) ASSERT_EQ(last->data[i], 0) << "room at " << i;
    // The content is read from a clone, so the stream itself keeps its position and whatever it
    // remembers for the next append.
    std::unique_ptr<cFlow> clone(flow.Clone());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(flow_content(*clone), model);
  }
  EXPECT_EQ(flow_content(flow), model);
}

TEST(WriteFlow, FailedWritesRaiseAndCountNothing) {
  struct Row {
    const char* name;
    std::function<void(cWriteFlow&)> write;
  } rows[] = {
      {"text", [](cWriteFlow& f) { f.WriteText("abcde"); }},
      {"line", [](cWriteFlow& f) { f.WriteLine("abc"); }},
  };
  for (const Row& row : rows) {
    // Four bytes in all: "abcde" is one too long, and so is "abc" once its line end is added.
    cWriteFlow flow = cWriteFlow::CreateFixed(true, 4, nullptr);
    ASSERT_TRUE(flow.Rewrite());
    try {
      row.write(flow);
      ADD_FAILURE() << row.name << ": no exception";
    } catch (const exError& e) {
      EXPECT_EQ(e.Code(), errZEFCall) << row.name;
      // The failure shows twice. The exception says which call gave up, and the log of the stream
      // holds the reason from the write below it.
      EXPECT_EQ(e.Message(), "{not cWriteFlow.Write}") << row.name;
    }
    // A failed write adds nothing to the count, not even for a part that may have fitted.
    EXPECT_EQ(flow.BytesWritten(), 0) << row.name;
    EXPECT_EQ(last_message(flow), "{not IsScalable}") << row.name;
  }
  // An empty text writes nothing, so it cannot fail.
  cWriteFlow closed;
  EXPECT_NO_THROW(closed.WriteText(""));
  // An empty line is not empty to the stream: its line end has to be written, which a closed
  // stream refuses.
  EXPECT_THROW(closed.WriteLine(""), exError);
}

// ---- stream forms through a memory stream ----

TEST(MemoryFlowChunk, StreamFormIsAllocatedUsedAndTheUsedBytes) {
  cMemoryFlowChunk chunks;
  // Append(2) adds two items and answers the first of them; the second is reached through the
  // list.
  auto* first = static_cast<rMemoryChunk*>(chunks.Append(2));
  ASSERT_NE(first, nullptr);
  rMemoryChunk* second = chunks.NextChunk(first);
  for (auto [chunk, text] : {std::pair{first, "0123456789"}, std::pair{second, "abc"}}) {
    chunk->allocated = 16;
    ASSERT_TRUE(mem_alloc(chunk->data, 16));
    // The list is given a block with zeroed room, as the streams keep theirs. The test does not
    // free the block itself.
    std::memset(chunk->data, 0, 16);
    chunk->used = static_cast<int32_t>(std::strlen(text));
    std::memcpy(chunk->data, text, static_cast<size_t>(chunk->used));
  }
  cMemoryFlow flow;
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(chunks.WriteTo(&flow));
  // The count 2 comes first, then 16 and 10 with ten bytes, then 16 and 3 with three. The room
  // after the used bytes is not stored. Lengths are given because the literals contain zero bytes.
  const std::string expected = std::string("\x02\0\0\0", 4) + std::string("\x10\0\0\0\x0a\0\0\0", 8) + "0123456789" +
                               std::string("\x10\0\0\0\x03\0\0\0", 8) + "abc";
  EXPECT_EQ(flow_content(flow), expected);

  // Read back into a list whose chunks have blocks of other sizes.
  cMemoryFlowChunk back;
  // Three items against the two that are stored, so reading has to change the number of items as
  // well as the blocks they hold.
  auto* old = static_cast<rMemoryChunk*>(back.Append(3));
  for (rMemoryChunk* c = old; c; c = back.NextChunk(c)) {
    c->allocated = 4;
    ASSERT_TRUE(mem_alloc(c->data, 4));
  }
  ASSERT_TRUE(flow.Seek(0));
  ASSERT_TRUE(back.ReadFrom(&flow));
  ASSERT_EQ(back.Count(), 2);
  const rMemoryChunk* a = back.FirstChunk();
  const rMemoryChunk* b = back.NextChunk(a);
  EXPECT_EQ(a->allocated, 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data), size_t(a->used)), "0123456789");
  EXPECT_EQ(b->allocated, 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data), size_t(b->used)), "abc");

  // More used bytes than allocated ones are refused.
  cMemoryFlow bad;
  ASSERT_TRUE(bad.Open());
  // One chunk that claims 2 allocated bytes and 3 used ones. The three bytes are present, so the
  // refusal must come from comparing the two sizes and not from running out of data.
  write(bad, std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12) + "abc");
  ASSERT_TRUE(bad.Seek(0));
  cMemoryFlowChunk refused;
  EXPECT_FALSE(refused.ReadFrom(&bad));
  EXPECT_EQ(refused.LastError(), errArrayRead);
}

TEST(MemoryFlowChunk, ChunksOfAStreamRoundTrip) {
  auto flow = three_chunks(cnForty);
  cMemoryFlow store;
  ASSERT_TRUE(store.Open());
  ASSERT_TRUE(flow->Chunks()->WriteTo(&store));
  // Four bytes for the count, two sizes of four bytes for each of the three chunks, and the 40
  // bytes of text: 68 in all.
  EXPECT_EQ(store.Size(), 4 + 3 * 8 + 40);
  ASSERT_TRUE(store.Seek(0));
  cMemoryFlowChunk back;
  ASSERT_TRUE(back.ReadFrom(&store));
  std::string joined;
  tChunkSizes sizes;
  for (const rMemoryChunk* c = back.FirstChunk(); c; c = back.NextChunk(c)) {
    joined.append(reinterpret_cast<const char*>(c->data), size_t(c->used));
    sizes.emplace_back(c->allocated, c->used);
  }
  EXPECT_EQ(joined, cnForty);
  EXPECT_EQ(sizes, chunk_sizes(*flow));
}

TEST(MemoryFlowChunk, ListsTravelThroughAMemoryStream) {
  for (uint8_t mode : {ARRAY_PLAIN, ARRAY_NEXT_PREV}) {
    // The item size includes the links, none in the plain mode and two in the other, so both modes
    // carry 5 bytes of payload.
    cArray list(cArray::cnLinkSize * (mode == ARRAY_PLAIN ? 0 : 2) + 5, 6, mode);
    ASSERT_NE(list.Append(3000), nullptr);
    // The fill depends on the item's number, so items that change places are noticed unless they
    // lie a multiple of 200 apart.
    for (int32_t i = 1; i <= list.Count(); ++i) std::memset(list.Payload(list.Item(i)), i % 200, 5);
    cMemoryFlow flow;
    ASSERT_TRUE(flow.Open());
    ASSERT_TRUE(list.WriteTo(&flow));
    // Just the payloads are stored, without the links, so both modes give the same 15,004 bytes.
    EXPECT_EQ(flow.Size(), 4 + 3000 * 5);
    ASSERT_TRUE(flow.Seek(0));
    cArray back(list.ItemSize(), 6, mode);
    ASSERT_TRUE(back.ReadFrom(&flow));
    ASSERT_EQ(back.Count(), 3000);
    for (int32_t i = 1; i <= back.Count(); ++i)
      ASSERT_EQ(std::memcmp(back.Payload(back.Item(i)), list.Payload(list.Item(i)), 5), 0) << i;
    // The end is reached exactly, so the list has read neither less nor more than it wrote.
    EXPECT_TRUE(flow.Eof());
  }
}

}  // namespace
