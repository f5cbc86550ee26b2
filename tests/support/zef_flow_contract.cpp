/*
 * Runs each flow kind that a maker supplies through the same checks of reading, writing, seeking,
 * editing, resizing and copying. The tests take fresh flows from Make, give them known bytes, act
 * on them, and compare the outcome with values worked out on a plain std::string. Position and
 * LastIO must be checked before flow_content is called, because it seeks and reads and so changes
 * both. Where a refused operation has to be logged, the test looks for growth in log_count, so
 * entries made earlier do not matter.
 */
#include "support/zef_flow_contract.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/zef_test_flow.h"

namespace zef_test {

std::unique_ptr<cFlow> FlowContract::Make() {
  // The counter goes up before use, so names run flow1, flow2 and so on, and two flows in one test
  // never share a file. The folder belongs to the fixture, which outlives the flows a test body
  // keeps in local variables.
  auto flow = GetParam().make(mDir / ("flow" + std::to_string(++mMade)));
  // ASSERT macros need a function returning void, so a null flow is only recorded here and the
  // caller must stop itself with ASSERT_TRUE.
  EXPECT_NE(flow, nullptr);
  return flow;
}

std::string flow_content(cFlow& flow) {
  const int64_t size = flow.Size();
  EXPECT_GE(size, 0);
  // An empty flow, or a negative size already recorded as a failure, is answered without seeking
  // or reading.
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  EXPECT_TRUE(flow.Seek(0));
  // The whole content goes through one Read with a 32-bit count, so this helper serves flows below
  // 2 GiB.
  EXPECT_TRUE(flow.Read(bytes.data(), static_cast<int32_t>(size)));
  return bytes;
}

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// rFlowMaker.
void PrintTo(const rFlowMaker& maker, std::ostream* os) { *os << maker.name; }

// The name is used unchanged, so makers given to one instantiation need different names;
// GoogleTest rejects duplicates.
std::string flow_maker_name(const ::testing::TestParamInfo<rFlowMaker>& info) { return info.param.name; }

namespace {

// Bytes that differ from their neighbours, so a shifted or lost piece shows.
std::string pattern(int64_t size, int seed = 0) {
  std::string bytes(static_cast<size_t>(size), '\0');
  // Values run from 1 to 251 and never hit zero, so pattern bytes cannot be mistaken for the zero
  // gaps of Insert and SetSize. With seed 0 they start 1, 32, 63 and repeat after 251 bytes.
  for (int64_t i = 0; i < size; ++i) bytes[size_t(i)] = static_cast<char>((i * 31 + seed) % 251 + 1);
  return bytes;
}

std::string zeros(int64_t size) { return std::string(static_cast<size_t>(size), '\0'); }

// A flow without a log counts as zero entries, so the appearance of a log with a first entry still
// shows as growth.
int32_t log_count(const cFlow& flow) { return flow.Log() ? flow.Log()->Count() : 0; }

// Writes the bytes at the position in pieces of at most piece bytes.
void put(cFlow& flow, const std::string& bytes, int32_t piece = 7000) {
  for (size_t done = 0; done < bytes.size();) {
    // The last piece shrinks to what is left: 20000 bytes at 7000 go out as 7000, 7000 and 6000.
    // Empty bytes cause no Write at all.
    const auto n = static_cast<int32_t>(std::min<size_t>(size_t(piece), bytes.size() - done));
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(flow.Write(bytes.data() + done, n)) << "at " << done;
    done += size_t(n);
  }
}

// A flow holding the bytes, positioned at position.
void fill(cFlow& flow, const std::string& bytes, int64_t position) {
  // Expects a fresh flow at position 0, since the size check that follows counts these bytes
  // alone.
  put(flow, bytes);
  ASSERT_EQ(flow.Size(), int64_t(bytes.size()));
  ASSERT_TRUE(flow.Seek(position));
}

}  // namespace

// The support library links this file into every test program, not only those with flows
// (lld takes it for a weak copy of a libstdc++ function that GoogleTest asks for), and only
// the programs with flows instantiate the contract.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FlowContract);

TEST_P(FlowContract, StartsOpenEmptyAndScalable) {
  auto flow = Make();
  ASSERT_TRUE(flow);
  EXPECT_TRUE(flow->IsOpened());
  EXPECT_TRUE(flow->IsReadable());
  EXPECT_TRUE(flow->IsWritable());
  EXPECT_TRUE(flow->IsScalable());
  EXPECT_EQ(flow->Size(), 0);
  EXPECT_EQ(flow->Curr(), 0);
  // With nothing to read, position 0 is already the end.
  EXPECT_TRUE(flow->Eof());
}

TEST_P(FlowContract, WrittenBytesReadBackInOtherPieces) {
  struct Row {
    int32_t total, write_piece, read_piece;
  } rows[] = {
      {1, 1, 1}, {1000, 1, 7}, {10, 3, 4}, {6552, 6552, 1000}, {20000, 7000, 65520}, {150000, 65520, 33333},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.total << " in " << row.write_piece << " / " << row.read_piece);
    auto flow = Make();
    ASSERT_TRUE(flow);
    const std::string bytes = pattern(row.total, row.write_piece);
    put(*flow, bytes, row.write_piece);
    EXPECT_EQ(flow->Size(), row.total);
    EXPECT_EQ(flow->Curr(), row.total);
    // Eof follows from the position reaching the size; no failed read has to come first.
    EXPECT_TRUE(flow->Eof());
    // Size of the last piece written. Subtracting 1 before the remainder and adding it after keeps
    // an exact fit from giving 0: 6552 in pieces of 6552 gives 6552, and 20000 in pieces of 7000
    // gives 6000.
    EXPECT_EQ(flow->LastIO(), (row.total - 1) % row.write_piece + 1);

    ASSERT_TRUE(flow->Seek(0));
    EXPECT_FALSE(flow->Eof());
    std::string back;
    while (back.size() < bytes.size()) {
      // Never asks for more than is left, because a read across the end fails. Ten bytes in pieces
      // of 4 are read as 4, 4 and 2.
      const auto n = static_cast<int32_t>(std::min<size_t>(size_t(row.read_piece), bytes.size() - back.size()));
      std::string piece(size_t(n), '\0');
      ASSERT_TRUE(flow->Read(piece.data(), n)) << "at " << back.size();
      EXPECT_EQ(flow->LastIO(), n);
      back += piece;
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 150000 bytes.
    EXPECT_TRUE(back == bytes);
    EXPECT_TRUE(flow->Eof());
  }
}

TEST_P(FlowContract, WriteOverwritesThenGrows) {
  auto flow = Make();
  ASSERT_TRUE(flow);
  fill(*flow, "abcdef", 2);
  // XY replaces cd and leaves the size at 6. The next write starts at 4, replaces ef with 12 and
  // appends 34, so one call both overwrites and grows the flow to 8.
  ASSERT_TRUE(flow->Write("XY", 2));
  EXPECT_EQ(flow->Curr(), 4);
  EXPECT_EQ(flow->Size(), 6);
  ASSERT_TRUE(flow->Write("1234", 4));
  EXPECT_EQ(flow->Curr(), 8);
  EXPECT_EQ(flow->LastIO(), 4);
  EXPECT_EQ(flow_content(*flow), "abXY1234");

  // Writing nothing succeeds and changes nothing.
  ASSERT_TRUE(flow->Seek(3));
  EXPECT_TRUE(flow->Write("", 0));
  EXPECT_EQ(flow->LastIO(), 0);
  EXPECT_EQ(flow->Curr(), 3);
  EXPECT_EQ(flow->Size(), 8);
}

TEST_P(FlowContract, SeekStaysWithinTheStream) {
  auto flow = Make();
  ASSERT_TRUE(flow);
  fill(*flow, pattern(10), 4);
  struct Row {
    int64_t offset;
    // Offset 10 equals the size and is valid: it is the end position, where appending starts.
    // Offset 11 is the first one refused.
    bool ok;
  } rows[] = {{0, true}, {7, true}, {10, true}, {11, false}, {1000000, false}};
  for (const Row& row : rows) {
    // Starting from 4 each time makes a refused seek recognisable, as the position must still be 4
    // afterwards.
    ASSERT_TRUE(flow->Seek(4));
    const int32_t logged = log_count(*flow);
    EXPECT_EQ(flow->Seek(row.offset), row.ok) << row.offset;
    EXPECT_EQ(flow->Curr(), row.ok ? row.offset : 4) << row.offset;
    EXPECT_EQ(flow->Eof(), row.ok && row.offset == 10) << row.offset;
    // Checks both ways: a refused seek must log something and an accepted one must log nothing.
    EXPECT_EQ(log_count(*flow) > logged, !row.ok) << row.offset;
  }
}

TEST_P(FlowContract, ReadPastTheEndFailsAndReportsTheBytesMoved) {
  const std::string bytes = pattern(10);
  struct Row {
    int64_t position;
    // moved is the smaller of wanted and the bytes left after position: at 8 of 10, a request for
    // 4 moves 2.
    int32_t wanted, moved;
  } rows[] = {{8, 4, 2}, {0, 11, 10}, {0, 70000, 10}, {10, 1, 0}, {9, 2, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.wanted << " at " << row.position);
    auto flow = Make();
    ASSERT_TRUE(flow);
    fill(*flow, bytes, row.position);
    std::string buffer(size_t(row.wanted), '\0');
    const int32_t logged = log_count(*flow);
    // The read answers false yet still delivers the bytes there were, and the position ends at 10
    // rather than going back.
    EXPECT_FALSE(flow->Read(buffer.data(), row.wanted));
    EXPECT_GT(log_count(*flow), logged);
    EXPECT_EQ(flow->LastIO(), row.moved);
    EXPECT_EQ(buffer.substr(0, size_t(row.moved)), bytes.substr(size_t(row.position), size_t(row.moved)));
    EXPECT_EQ(flow->Curr(), 10);
    EXPECT_TRUE(flow->Eof());
  }
}

TEST_P(FlowContract, InsertOpensAZeroGap) {
  // The rows cover an empty flow, an insert of nothing, both ends, and gaps smaller and larger
  // than the tail that must move. With 10 bytes at 7000 of 20000, the 13000-byte tail overlaps its
  // own new place, so a copy in the wrong order would damage it.
  struct Row {
    int64_t size, offset;
    int32_t n;
  } rows[] = {
      {6, 0, 3}, {6, 2, 3}, {6, 5, 1}, {6, 3, 0}, {0, 0, 5}, {6, 6, 4},
      {20000, 3, 70000}, {20000, 7000, 10}, {20000, 19999, 6552},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.n << " at " << row.offset << " of " << row.size);
    auto flow = Make();
    ASSERT_TRUE(flow);
    const std::string bytes = pattern(row.size);
    fill(*flow, bytes, 0);
    ASSERT_TRUE(flow->Insert(row.offset, row.n));
    EXPECT_EQ(flow->LastIO(), row.n);
    // At the end kinds differ in where they leave the position.
    if (row.offset < row.size) {
      EXPECT_EQ(flow->Curr(), row.offset);
    }
    EXPECT_EQ(flow->Size(), row.size + row.n);
    std::string want = bytes;
    want.insert(size_t(row.offset), zeros(row.n));
    EXPECT_TRUE(flow_content(*flow) == want);
  }
}

TEST_P(FlowContract, DeleteRemovesTheRange) {
  // Deleting 1000 at 6000 of 20000 moves a 13000-byte tail down over part of itself. Other rows
  // empty the flow, remove exactly its tail, or remove nothing.
  struct Row {
    int64_t size, offset;
    int32_t n;
  } rows[] = {
      {6, 1, 2}, {6, 0, 6}, {6, 4, 2}, {6, 2, 0}, {20000, 100, 15000}, {20000, 6000, 1000}, {20000, 19990, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.n << " at " << row.offset << " of " << row.size);
    auto flow = Make();
    ASSERT_TRUE(flow);
    const std::string bytes = pattern(row.size);
    fill(*flow, bytes, 0);
    ASSERT_TRUE(flow->Delete(row.offset, row.n));
    EXPECT_EQ(flow->LastIO(), row.n);
    EXPECT_EQ(flow->Curr(), row.offset);
    EXPECT_EQ(flow->Size(), row.size - row.n);
    std::string want = bytes;
    want.erase(size_t(row.offset), size_t(row.n));
    EXPECT_TRUE(flow_content(*flow) == want);
  }
}

TEST_P(FlowContract, CropCutsTheEnd) {
  struct Row {
    int64_t size, n;
  } rows[] = {{6, 2}, {6, 6}, {6, 0}, {20000, 15000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.n << " of " << row.size);
    auto flow = Make();
    ASSERT_TRUE(flow);
    const std::string bytes = pattern(row.size);
    fill(*flow, bytes, 1);
    // The argument is the number of bytes to drop, not the size to keep: 15000 of 20000 leaves
    // 5000.
    ASSERT_TRUE(flow->Crop(row.n));
    EXPECT_EQ(flow->LastIO(), row.n);
    EXPECT_EQ(flow->Size(), row.size - row.n);
    EXPECT_EQ(flow->Curr(), row.size - row.n);
    EXPECT_TRUE(flow->Eof());
    EXPECT_TRUE(flow_content(*flow) == bytes.substr(0, size_t(row.size - row.n)));
  }
}

TEST_P(FlowContract, SetSizeGrowsWithZerosOrCuts) {
  struct Row {
    int64_t size, new_size;
  } rows[] = {{6, 10}, {6, 3}, {6, 0}, {0, 7}, {20000, 100000}, {20000, 6552}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.size << " to " << row.new_size);
    auto flow = Make();
    ASSERT_TRUE(flow);
    const std::string bytes = pattern(row.size);
    // Starts at the end so that the position of 0 expected after SetSize cannot be left over from
    // before, except for the empty flow.
    fill(*flow, bytes, row.size);
    ASSERT_TRUE(flow->SetSize(row.new_size));
    // LastIO is the size of the change in either direction: 6 to 10 gives 4, and 6 to 3 gives 3.
    EXPECT_EQ(flow->LastIO(), std::max(row.size, row.new_size) - std::min(row.size, row.new_size));
    EXPECT_EQ(flow->Curr(), 0);
    EXPECT_EQ(flow->Size(), row.new_size);
    // substr stops at the end of bytes, so growing from 6 to 10 keeps all 6 and the next line adds
    // 4 zeros; when cutting, it adds none.
    std::string want = bytes.substr(0, size_t(row.new_size));
    want += zeros(row.new_size - int64_t(want.size()));
    EXPECT_TRUE(flow_content(*flow) == want);
  }
}

TEST_P(FlowContract, EditsOutsideTheStreamFailAndChangeNothing) {
  const std::string bytes = pattern(10);
  struct Row {
    // Each edit reaches one byte too far for a flow of 10: 8 + 3 and 0 + 11 both end at 11.
    const char* name;
    std::function<bool(cFlow&)> edit;
  } rows[] = {
      {"delete past the end", [](cFlow& f) { return f.Delete(8, 3); }},
      {"delete beyond the size", [](cFlow& f) { return f.Delete(0, 11); }},
      {"crop beyond the size", [](cFlow& f) { return f.Crop(11); }},
  };
  for (const Row& row : rows) {
    auto flow = Make();
    ASSERT_TRUE(flow);
    fill(*flow, bytes, 3);
    const int32_t logged = log_count(*flow);
    EXPECT_FALSE(row.edit(*flow)) << row.name;
    EXPECT_GT(log_count(*flow), logged) << row.name;
    EXPECT_EQ(flow->Size(), 10) << row.name;
    EXPECT_TRUE(flow_content(*flow) == bytes) << row.name;
  }
}

namespace {

// The other end of a copy: a flow of the kind under test or a plain vector flow.
enum class ePartner { SameKind, Vector };
// From calls CopyFrom, making the flow under test the target; To calls CopyTo, making it the
// source.
enum class eDirection { From, To };

}  // namespace

TEST_P(FlowContract, CopyMovesBytesBetweenFlows) {
  const int32_t sizes[] = {1, 100, 65520, 65521, 200000};
  for (ePartner partner_kind : {ePartner::SameKind, ePartner::Vector}) {
    for (eDirection direction : {eDirection::From, eDirection::To}) {
      for (int32_t n : sizes) {
        SCOPED_TRACE(testing::Message() << (partner_kind == ePartner::Vector ? "vector " : "same kind ")
                                        << (direction == eDirection::From ? "CopyFrom " : "CopyTo ") << n);
        auto flow = Make();
        ASSERT_TRUE(flow);
        std::unique_ptr<cFlow> partner =
            partner_kind == ePartner::Vector ? std::make_unique<VectorFlow>() : Make();
        ASSERT_TRUE(partner);
        cFlow& source = direction == eDirection::From ? *partner : *flow;
        cFlow& target = direction == eDirection::From ? *flow : *partner;
        // The 5 extra bytes are 3 before the copied range and 2 after it, so a copy that starts at
        // the wrong place or runs too far changes the result.
        const std::string bytes = pattern(int64_t(n) + 5, 3);
        fill(source, bytes, 3);
        // Position 1 means X must survive while Y is overwritten, even when only one byte is
        // copied.
        fill(target, "XY", 1);

        const bool ok = direction == eDirection::From ? flow->CopyFrom(&source, n) : flow->CopyTo(&target, n);
        ASSERT_TRUE(ok);
        EXPECT_EQ(flow->LastIO(), n);
        EXPECT_EQ(source.Curr(), 3 + int64_t(n));
        EXPECT_EQ(target.Curr(), 1 + int64_t(n));
        EXPECT_TRUE(flow_content(target) == "X" + bytes.substr(3, size_t(n)));
        EXPECT_TRUE(flow_content(source) == bytes);
      }
    }
  }
}

TEST_P(FlowContract, CopyOfNothingSucceeds) {
  for (eDirection direction : {eDirection::From, eDirection::To}) {
    SCOPED_TRACE(direction == eDirection::From ? "CopyFrom" : "CopyTo");
    auto flow = Make();
    auto partner = Make();
    ASSERT_TRUE(flow && partner);
    // Both flows stand at their ends, so copying nothing must succeed even with no byte left to
    // read.
    fill(*flow, "abc", 3);
    fill(*partner, "defg", 4);
    const bool ok = direction == eDirection::From ? flow->CopyFrom(partner.get(), 0) : flow->CopyTo(partner.get(), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(flow->LastIO(), 0);
    EXPECT_EQ(flow->Curr(), 3);
    EXPECT_EQ(partner->Curr(), 4);
    EXPECT_EQ(flow_content(*flow), "abc");
    EXPECT_EQ(flow_content(*partner), "defg");
  }
}

TEST_P(FlowContract, CopyBeyondTheSourceFailsAndChangesNothing) {
  for (eDirection direction : {eDirection::From, eDirection::To}) {
    SCOPED_TRACE(direction == eDirection::From ? "CopyFrom" : "CopyTo");
    auto flow = Make();
    auto partner = Make();
    ASSERT_TRUE(flow && partner);
    cFlow& source = direction == eDirection::From ? *partner : *flow;
    cFlow& target = direction == eDirection::From ? *flow : *partner;
    fill(source, "0123456789", 5);
    fill(target, "abc", 0);
    const int32_t logged = log_count(*flow);
    // Only 5 bytes remain after position 5, so 6 are refused as a whole. Unlike a short Read,
    // nothing is moved and both positions stay put.
    const bool ok = direction == eDirection::From ? flow->CopyFrom(&source, 6) : flow->CopyTo(&target, 6);
    EXPECT_FALSE(ok);
    EXPECT_GT(log_count(*flow), logged);
    EXPECT_EQ(source.Curr(), 5);
    EXPECT_EQ(target.Curr(), 0);
    EXPECT_EQ(flow_content(target), "abc");

    // No partner at all.
    EXPECT_FALSE(direction == eDirection::From ? flow->CopyFrom(nullptr, 1) : flow->CopyTo(nullptr, 1));
  }
}

}  // namespace zef_test
