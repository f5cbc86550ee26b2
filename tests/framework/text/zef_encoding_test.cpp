/*
 * Checks how cEncoding reads, copies and edits text taken from strings, zero-terminated arrays,
 * flows, byte buffers and other encodings. Most tests are tables: each row is run against an
 * encoding, and the row's name is streamed into the failure message. Three ways of reading are
 * covered: a cursor that moves both ways, a forward-only data-feeding session with its own
 * position, and raw copies of the stored units. Attached texts are read in place of being owned
 * and refuse edits, while adopted ones are own copies that can be changed and widened. The bulk
 * session reads are judged by comparing them with one-by-one DFRead calls on an identical second
 * source.
 */
#include "framework/text/zef_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_fullstring.h"
#include "support/zef_test_encoding.h"
#include "support/zef_test_flow.h"

namespace {

using zef_test::kEnd;
using zef_test::points_of;
using zef_test::tPoints;
using zef_test::walk;

// One text held in every kind of source an encoding can attach to, so that the same table
// of cursor moves runs over each of them.
class Sources {
public:
  // Builds every form from the same bytes, so one expected result fits them all. An instance
  // should stay where it was built: inner is attached to this object's narrow, and full is
  // released by the destructor.
  explicit Sources(const std::string& text) : narrow(text), wide(text.begin(), text.end()) {
    full = fullstring_create(0);
    fullstring_setlength(full, int32_t(text.size()), 32);
    for (size_t i = 0; i < text.size(); ++i) {
      // The cast keeps bytes from 0x80 up positive: 0xFF becomes 255, where a signed char would
      // give -1, which reads as an error code rather than a TextPoint.
      full[i] = static_cast<unsigned char>(text[i]);
      full_chars.push_back(static_cast<unsigned char>(text[i]));
      // Spells out a little-endian 32-bit unit: 'a' becomes the bytes 61 00 00 00. The 16-bit form
      // below does the same with a single zero byte.
      for (int b = 0; b < 4; ++b) bytes32.push_back(b == 0 ? text[i] : '\0');
      bytes16.push_back(text[i]);
      bytes16.push_back('\0');
    }
    // AttachFullChars is given no length, so the array needs a closing zero. It is not part of the
    // text and does not count in the expected length.
    full_chars.push_back(0);
    flow.bytes.assign(text.begin(), text.end());
    // Has to come after narrow is filled, since inner reads from it for the "other encoding" kind.
    inner.AttachCharString(narrow, 0);
  }
  ~Sources() { fullstring_free(full); }

  struct Kind {
    const char* name;
    // Answers the number of TextPoints attached, or a negative code. The Sources is a parameter
    // rather than a capture, so one table of kinds can serve a fresh Sources for each row.
    std::function<int32_t(Sources&, cEncoding&)> attach;
  };
  // Three kinds (chars, wide chars, full chars) find their end at a zero, so a text run over this
  // table must not contain one: "a\0b" would have length 1 there and 3 elsewhere.
  static std::vector<Kind> kinds() {
    return {
        {"char string", [](Sources& s, cEncoding& e) { return e.AttachCharString(s.narrow, 0); }},
        {"wide string", [](Sources& s, cEncoding& e) { return e.AttachWideString(s.wide, 0); }},
        {"full string", [](Sources& s, cEncoding& e) { return e.AttachFullString(s.full, 0); }},
        {"chars", [](Sources& s, cEncoding& e) { return e.AttachChars(s.narrow.c_str(), 0); }},
        {"wide chars", [](Sources& s, cEncoding& e) { return e.AttachWideChars(s.wide.c_str(), 0); }},
        {"full chars", [](Sources& s, cEncoding& e) { return e.AttachFullChars(s.full_chars.data(), 0); }},
        {"flow", [](Sources& s, cEncoding& e) { return e.AttachFlow(&s.flow, EU_BYTE, 0); }},
        {"buffer of 16-bit units",
         [](Sources& s, cEncoding& e) { return e.AttachBuffer(s.bytes16.data(), EU_WIDE, int32_t(s.bytes16.size()), 0); }},
        {"buffer of 32-bit units",
         [](Sources& s, cEncoding& e) { return e.AttachBuffer(s.bytes32.data(), EU_FULL, int32_t(s.bytes32.size()), 0); }},
        {"other encoding", [](Sources& s, cEncoding& e) { return e.AttachEncoding(&s.inner); }},
        {"own 8-bit copy", [](Sources& s, cEncoding& e) { return e.AdoptCharString(s.narrow, 0, false); }},
        {"own copy from a flow",
         [](Sources& s, cEncoding& e) { return e.AdoptFlowRange(&s.flow, EU_BYTE, 0, int64_t(s.flow.bytes.size()), 0, false); }},
    };
  }

  std::string narrow;
  std::u16string wide;
  tFullChar* full = nullptr;
  std::vector<int32_t> full_chars;
  std::string bytes16, bytes32;
  zef_test::VectorFlow flow;
  cEncoding inner;
};

enum class Op { First, Last, Next, Prior, Get, SetPosition, Position, Length };

struct Step {
  Op op;
  // Used by Get and SetPosition alone; the other operations ignore it and their rows carry 0.
  int32_t arg;
  // A TextPoint, kEnd, a position or a length, depending on the operation.
  int32_t expected;
};

int32_t run(cEncoding& e, const Step& step) {
  switch (step.op) {
    case Op::First: return e.First();
    case Op::Last: return e.Last();
    case Op::Next: return e.Next();
    case Op::Prior: return e.Prior();
    case Op::Get: return e.Get(step.arg);
    case Op::SetPosition: return e.SetPosition(step.arg);
    case Op::Position: return e.Position();
    case Op::Length: return e.Length();
  }
  // Reached only by a value outside the enum, because each enumerator returns from the switch.
  return 0;
}

// ---- the cursor ----

TEST(Encoding, CursorMovesOverEverySourceKind) {
  // The rows fix the cursor's model: Position is the 1-based index of the TextPoint that Next will
  // read, and Prior reads the one before it. In "abc", First answers 'a' and leaves position 2, so
  // Prior answers 'a' again and goes back to 1. Last leaves position 4, one after the end.
  // SetPosition cannot reach that place: it clamps 9 to 3 and -5 to 1. An empty text has position
  // 0.
  struct Row {
    const char* name;
    std::string text;
    // Run in order on one encoding, so each step starts from the cursor the previous one left;
    // after a failure, later mismatches in the same row may be mere consequences.
    std::vector<Step> steps;
  } rows[] = {
      {"empty text", "",
       {{Op::Length, 0, 0}, {Op::First, 0, kEnd}, {Op::Next, 0, kEnd}, {Op::Last, 0, kEnd}, {Op::Prior, 0, kEnd},
        {Op::Get, 1, kEnd}, {Op::Position, 0, 0}}},
      {"first, then prior reads it again", "abc",
       {{Op::Position, 0, 1}, {Op::First, 0, 'a'}, {Op::Position, 0, 2}, {Op::Prior, 0, 'a'}, {Op::Position, 0, 1},
        {Op::Next, 0, 'a'}, {Op::Next, 0, 'b'}}},
      {"last stands after the end", "abc",
       {{Op::Last, 0, 'c'}, {Op::Position, 0, 4}, {Op::Next, 0, kEnd}, {Op::Prior, 0, 'c'}, {Op::Prior, 0, 'b'}}},
      {"positions are clamped", "abc",
       {{Op::SetPosition, 0, 1}, {Op::Next, 0, 'a'}, {Op::SetPosition, -5, 1}, {Op::Next, 0, 'a'},
        {Op::SetPosition, 9, 3}, {Op::Next, 0, 'c'}, {Op::SetPosition, 2, 2}, {Op::Next, 0, 'b'}}},
      {"get stands after the TextPoint", "abc",
       {{Op::Get, 0, kEnd}, {Op::Get, 4, kEnd}, {Op::Get, 2, 'b'}, {Op::Position, 0, 3}, {Op::Next, 0, 'c'},
        {Op::Prior, 0, 'c'}}},
      {"prior at the start", "x", {{Op::Prior, 0, kEnd}, {Op::Next, 0, 'x'}, {Op::Next, 0, kEnd}, {Op::Prior, 0, 'x'}}},
  };
  for (const Sources::Kind& kind : Sources::kinds()) {
    for (const Row& row : rows) {
      // Made anew for each row and declared before the encoding, so that it is destroyed after the
      // encoding that reads from it.
      Sources sources(row.text);
      cEncoding e;
      // A fatal check, because the steps mean nothing without the text. It ends the whole test, so
      // the remaining kinds and rows are not run.
      ASSERT_EQ(kind.attach(sources, e), int32_t(row.text.size())) << kind.name << ": " << row.name;
      for (size_t i = 0; i < row.steps.size(); ++i)
        EXPECT_EQ(run(e, row.steps[i]), row.steps[i].expected) << kind.name << ": " << row.name << ", step " << i;
    }
  }
}

// The start is a 0-based offset, while positions count from 1 at the first TextPoint kept:
// skipping 2 of "hello" leaves "llo", so Get(4) is already past the end. Each attach replaces the
// source that the encoding had before.
TEST(Encoding, AttachStartsInsideTheSource) {
  const std::string text = "hello";
  cEncoding e;
  EXPECT_EQ(e.AttachCharString(text, 2), 3);
  EXPECT_EQ(walk(e), points_of("llo"));
  EXPECT_EQ(e.Get(0), kEnd);
  EXPECT_EQ(e.Get(4), kEnd);
  EXPECT_TRUE(e.IsAttached());
  EXPECT_FALSE(e.IsAdopted());

  // Flows and memory blocks start at a byte; units are little-endian.
  const unsigned char units[] = {0xAA, 0x41, 0x00, 0xAC, 0x20};
  // Starting at byte 1 skips 0xAA and leaves four bytes, hence two units: 41 00 is 'A' and AC 20
  // is 0x20AC.
  EXPECT_EQ(e.AttachBuffer(units, EU_WIDE, 5, 1), 2);
  EXPECT_EQ(walk(e), (tPoints{'A', 0x20AC, kEnd}));
  zef_test::VectorFlow flow;
  flow.bytes = {'x', 'y', 0x01, 0x00, 0x01, 0x00, 'z'};
  // The range begins at byte 2 and is 4 bytes long: 01 00 01 00 makes the single unit 0x00010001.
  EXPECT_EQ(e.AttachFlowRange(&flow, EU_FULL, 2, 4, 0), 1);
  EXPECT_EQ(walk(e), (tPoints{0x10001, kEnd}));
  // The last argument skips within the range: bytes 1 to 3 are 'y', 1, 0, and skipping one leaves
  // two. The zero is an ordinary TextPoint here, because a range has a known length and needs no
  // terminator.
  EXPECT_EQ(e.AttachFlowRange(&flow, EU_BYTE, 1, 3, 1), 2);
  EXPECT_EQ(walk(e), (tPoints{0x01, 0x00, kEnd}));
}

// Sources that are null, closed, out of bounds or circular must all give the same code. For
// example, a range of 2 bytes from byte 1 would need 3 bytes, but the flow has 2. Only the code is
// checked, not what the encoding holds afterwards.
TEST(Encoding, AttachRefusesWhatItCannotRead) {
  const std::string text = "abc";
  zef_test::VectorFlow flow;
  flow.bytes = {'a', 'b'};
  cMemoryFlow closed;
  cEncoding e;
  ASSERT_EQ(e.AttachCharString(text, 0), 3);
  struct Row {
    const char* name;
    std::function<int32_t()> attach;
  } rows[] = {
      {"start past the end", [&] { return e.AttachCharString(text, 4); }},
      {"negative start", [&] { return e.AttachCharString(text, -1); }},
      {"null full string", [&] { return e.AttachFullString(nullptr, 0); }},
      {"null chars", [&] { return e.AttachChars(nullptr, 0); }},
      {"null flow", [&] { return e.AttachFlow(nullptr, EU_BYTE, 0); }},
      {"unit width 3", [&] { return e.AttachFlow(&flow, 3, 0); }},
      {"closed flow", [&] { return e.AttachFlow(&closed, EU_BYTE, 0); }},
      {"range past the flow's end", [&] { return e.AttachFlowRange(&flow, EU_BYTE, 1, 2, 0); }},
      {"null buffer", [&] { return e.AttachBuffer(nullptr, EU_BYTE, 0, 0); }},
      {"buffer start past its size", [&] { return e.AttachBuffer("ab", EU_BYTE, 2, 3); }},
      {"itself", [&] { return e.AttachEncoding(&e); }},
  };
  for (const Row& row : rows) EXPECT_EQ(row.attach(), errEncoding_WrongInputParameters) << row.name;
}

// With c reading b and b reading a, attaching a to c would close a loop in which no read ever
// reaches a text. So the whole chain counts, not just the direct partner. A refused call must also
// leave the old text attached, which the walks after it confirm.
TEST(Encoding, EncodingsNeverReadThemselvesInACircle) {
  const std::string text = "ab";
  cEncoding a, b, c;
  a.AttachCharString(text, 0);
  ASSERT_EQ(b.AttachEncoding(&a), 2);
  ASSERT_EQ(c.AttachEncoding(&b), 2);
  EXPECT_EQ(a.AttachEncoding(&c), errEncoding_WrongInputParameters);
  EXPECT_EQ(walk(c), points_of("ab"));
  EXPECT_EQ(a.AdoptEncoding(&a, false), errEncoding_WrongInputParameters);
  EXPECT_EQ(walk(a), points_of("ab"));
}

// Without a text, calls differ in how they say so: Length and ReadRaw give the not-associated
// code, First answers kEnd as for an empty text, Position is 0 and Modify reports a write failure.
// Adopt still delivers an object, itself without a text.
TEST(Encoding, NotAssociated) {
  cEncoding e;
  EXPECT_FALSE(e.IsAssociated());
  EXPECT_EQ(e.Length(), errEncoding_NotAssociated);
  EXPECT_EQ(e.First(), kEnd);
  EXPECT_EQ(e.Position(), 0);
  char buffer[4];
  int32_t size = 4;
  EXPECT_EQ(e.ReadRaw(buffer, size, false), errEncoding_NotAssociated);
  EXPECT_EQ(e.Modify(1, 'a'), errEncoding_DataWriteFailure);
  std::unique_ptr<cEncoding> same = e.Adopt(true);
  ASSERT_NE(same, nullptr);
  EXPECT_FALSE(same->IsAssociated());
}

// ---- own copies ----

TEST(Encoding, AdoptChoosesTheNarrowestUnits) {
  // The largest TextPoint decides the width for the whole copy: up to 0xFF fits one byte, up to
  // 0xFFFF two, and beyond that four. One euro sign between letters therefore makes every unit two
  // bytes wide.
  struct Row {
    const char* name;
    std::vector<int32_t> text;
    int32_t width;
    uint8_t kind;
  } rows[] = {
      {"ASCII", {'a', 'b'}, EU_BYTE, DS_CHARSTRING},
      {"Latin-1", {'a', 0xFF}, EU_BYTE, DS_CHARSTRING},
      {"euro sign", {'a', 0x20AC, 'b'}, EU_WIDE, DS_WIDESTRING},
      {"beyond the BMP", {0x20AC, 0x1F600}, EU_FULL, DS_FULLSTRING},
  };
  for (const Row& row : rows) {
    std::vector<int32_t> chars = row.text;
    chars.push_back(0);
    cEncoding e;
    EXPECT_EQ(e.AdoptFullChars(chars.data(), 0, false), int32_t(row.text.size())) << row.name;
    EXPECT_EQ(e.DataSource().unit_width, row.width) << row.name;
    EXPECT_EQ(e.DataSource().kind, row.kind) << row.name;
    EXPECT_TRUE(e.IsAdopted() && e.IsResizable()) << row.name;
    tPoints expected = row.text;
    expected.push_back(kEnd);
    EXPECT_EQ(walk(e), expected) << row.name;
  }
}

// The flag decides whether ~($hex) sequences are turned into their TextPoint: "~($20AC)" is one
// 16-bit unit when expanded and eight plain characters when not.
TEST(Encoding, AdoptSkipsAndExpands) {
  cEncoding e;
  EXPECT_EQ(e.AdoptCharString("xx~($41)b", 2, true), 2);
  EXPECT_EQ(walk(e), points_of("Ab"));
  EXPECT_EQ(e.AdoptCharString("~($20AC)", 0, true), 1);
  EXPECT_EQ(e.DataSource().unit_width, EU_WIDE);
  EXPECT_EQ(e.AdoptCharString("~($20AC)", 0, false), 8);
  EXPECT_EQ(e.AdoptCharString("ab", 2, false), 0) << "skipping the whole text leaves it empty";
  EXPECT_TRUE(e.IsAdopted());
  EXPECT_EQ(e.Length(), 0);
  // A null buffer of size 0 is a valid empty text to copy, though AttachBuffer refuses the same
  // arguments. With size 1 it is refused here too.
  EXPECT_EQ(e.AdoptBuffer(nullptr, EU_BYTE, 0, 0, false), 0);
  EXPECT_TRUE(e.IsAdopted());
  EXPECT_EQ(e.AdoptBuffer(nullptr, EU_BYTE, 1, 0, false), errEncoding_WrongInputParameters);
}

// The argument asks for a copy. With false, an attached text yields a second encoding attached to
// the same text from the same start, so "llo" and not "hello". An own copy is duplicated even with
// false.
TEST(Encoding, AdoptCopiesOrAttachesTheSameText) {
  const std::string text = "hello";
  cEncoding attached;
  attached.AttachCharString(text, 2);
  std::unique_ptr<cEncoding> same = attached.Adopt(false);
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->IsAttached());
  EXPECT_EQ(walk(*same), points_of("llo"));
  std::unique_ptr<cEncoding> copy = attached.Adopt(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsAdopted());
  EXPECT_EQ(walk(*copy), points_of("llo"));

  // An own copy is always copied, in its own unit width.
  const int32_t wide[] = {'a', 0x1F600, 0};
  cEncoding own;
  own.AdoptFullChars(wide, 0, false);
  std::unique_ptr<cEncoding> twin = own.Adopt(false);
  ASSERT_NE(twin, nullptr);
  EXPECT_TRUE(twin->IsAdopted());
  EXPECT_EQ(twin->DataSource().unit_width, EU_FULL);
  EXPECT_EQ(walk(*twin), (tPoints{'a', 0x1F600, kEnd}));
  // Each own copy needs its own storage, or an edit through one encoding would show in the other.
  EXPECT_NE(twin->DataSource().data.fullstring, own.DataSource().data.fullstring);
}

// An own copy of the text, made so that its unit width is the row's.
void make_copy(cEncoding& e, const std::vector<int32_t>& text) {
  // The closing zero marks the end for AdoptFullChars, so the text itself must not contain a 0.
  std::vector<int32_t> chars = text;
  chars.push_back(0);
  // A fatal check inside a helper leaves only the helper: the calling test carries on with an
  // encoding that does not hold the expected text.
  ASSERT_EQ(e.AdoptFullChars(chars.data(), 0, false), int32_t(text.size()));
}

// Edits go through one table so that result, text, length, width and cursor are checked for each.
// An index outside the text answers kEnd and changes nothing; that includes inserting at length +
// 1, so text is appended through SetLength instead.
TEST(Encoding, EditsOfOwnCopies) {
  const std::vector<int32_t> abc{'a', 'b', 'c'}, wide{'a', 0x20AC}, full{'a', 0x1F600};
  enum class Edit { Modify, Insert, Delete, SetLength };
  struct Row {
    const char* name;
    std::vector<int32_t> before;
    Edit edit;
    // The meaning depends on the edit: for SetLength, index is the new length and text_point the
    // fill. Count matters to Insert and Delete alone, and Delete ignores text_point.
    int32_t index, count, text_point;
    // Modify answers the TextPoint it replaced, Insert and Delete how many were put in or taken
    // out, SetLength the new length. Deleting 10 from position 2 of six is cut to the 5 that
    // exist.
    int32_t result;
    std::vector<int32_t> after;
    // Modify widens the units when needed but does not narrow them: replacing the euro sign in a
    // 2-byte copy by 'e' leaves width 2, though both letters would now fit in bytes.
    int32_t width_after;
    int32_t next_after;  // what Next answers after the edit
  } rows[] = {
      {"modify", abc, Edit::Modify, 2, 0, 'x', 'b', {'a', 'x', 'c'}, 1, 'x'},
      {"modify widens to 16 bits", abc, Edit::Modify, 1, 0, 0x100, 'a', {0x100, 'b', 'c'}, 2, 0x100},
      {"modify widens to 32 bits", abc, Edit::Modify, 3, 0, 0x1F600, 'c', {'a', 'b', 0x1F600}, 4, 0x1F600},
      {"modify a wide copy", wide, Edit::Modify, 2, 0, 'e', 0x20AC, {'a', 'e'}, 2, 'e'},
      {"modify a full copy", full, Edit::Modify, 2, 0, 0x10FFFF, 0x1F600, {'a', 0x10FFFF}, 4, 0x10FFFF},
      {"modify with a negative TextPoint", abc, Edit::Modify, 1, 0, -1, errEncoding_TextPointOutOfRange, abc, 1, 'a'},
      {"modify before the first", abc, Edit::Modify, 0, 0, 'x', kEnd, abc, 1, 'a'},
      {"modify after the last", abc, Edit::Modify, 4, 0, 'x', kEnd, abc, 1, 'a'},
      {"modify an empty copy", {}, Edit::Modify, 1, 0, 'x', kEnd, {}, 1, kEnd},
      {"insert", abc, Edit::Insert, 2, 2, 'x', 2, {'a', 'x', 'x', 'b', 'c'}, 1, 'x'},
      {"insert widens", abc, Edit::Insert, 1, 1, 0x20AC, 1, {0x20AC, 'a', 'b', 'c'}, 2, 0x20AC},
      {"insert into a full copy", full, Edit::Insert, 2, 3, 'z', 3, {'a', 'z', 'z', 'z', 0x1F600}, 4, 'z'},
      {"insert nothing", abc, Edit::Insert, 1, 0, 'x', errEncoding_WrongInputParameters, abc, 1, 'a'},
      {"insert into an empty copy", {}, Edit::Insert, 1, 1, 'x', kEnd, {}, 1, kEnd},
      {"insert after the last", abc, Edit::Insert, 4, 1, 'x', kEnd, abc, 1, 'a'},
      {"insert a negative TextPoint", abc, Edit::Insert, 1, 1, -5, errEncoding_TextPointOutOfRange, abc, 1, 'a'},
      {"delete cut at the end", {'a', 'b', 'c', 'd', 'e', 'f'}, Edit::Delete, 2, 10, 0, 5, {'a'}, 1, kEnd},
      {"delete inside", abc, Edit::Delete, 1, 1, 0, 1, {'b', 'c'}, 1, 'b'},
      {"delete from a full copy", full, Edit::Delete, 1, 1, 0, 1, {0x1F600}, 4, 0x1F600},
      {"delete nothing", abc, Edit::Delete, 1, 0, 0, errEncoding_WrongInputParameters, abc, 1, 'a'},
      {"delete before the first", abc, Edit::Delete, 0, 1, 0, kEnd, abc, 1, 'a'},
      {"delete from an empty copy", {}, Edit::Delete, 1, 1, 0, kEnd, {}, 1, kEnd},
      {"grow with spaces", {'a', 'b'}, Edit::SetLength, 5, 0, ' ', 5, {'a', 'b', ' ', ' ', ' '}, 1, 'a'},
      {"shrink", {'a', 'b'}, Edit::SetLength, 1, 0, ' ', 1, {'a'}, 1, 'a'},
      {"shrink to nothing", abc, Edit::SetLength, 0, 0, ' ', 0, {}, 1, kEnd},
      {"grow an empty copy", {}, Edit::SetLength, 2, 0, 'z', 2, {'z', 'z'}, 4, 'z'},
      {"grow widens to 16 bits", {'a', 'b'}, Edit::SetLength, 3, 0, 0x20AC, 3, {'a', 'b', 0x20AC}, 2, 'a'},
      {"grow widens to 32 bits", wide, Edit::SetLength, 3, 0, 0x1F600, 3, {'a', 0x20AC, 0x1F600}, 4, 'a'},
      {"grow a full copy", full, Edit::SetLength, 3, 0, 'q', 3, {'a', 0x1F600, 'q'}, 4, 'a'},
      {"negative length", abc, Edit::SetLength, -1, 0, ' ', errEncoding_DataWriteFailure, abc, 1, 'a'},
      {"negative fill", abc, Edit::SetLength, 4, 0, -1, errEncoding_DataWriteFailure, abc, 1, 'a'},
  };
  for (const Row& row : rows) {
    cEncoding e;
    make_copy(e, row.before);
    // Gives each row the same starting cursor, so that Next shows what the edit did to it. A
    // successful Modify, Insert or Delete puts the cursor at its index, while a refused edit
    // leaves it on the first TextPoint.
    e.SetPosition(1);
    int32_t result = 0;
    switch (row.edit) {
      case Edit::Modify: result = e.Modify(row.index, row.text_point); break;
      case Edit::Insert: result = e.Insert(row.index, row.count, row.text_point); break;
      case Edit::Delete: result = e.Delete(row.index, row.count); break;
      case Edit::SetLength: result = e.SetLength(row.index, row.text_point); break;
    }
    EXPECT_EQ(result, row.result) << row.name;
    // Has to be asked before walk, which reads through the same encoding and would move the
    // cursor.
    EXPECT_EQ(e.Next(), row.next_after) << row.name;
    tPoints after = row.after;
    after.push_back(kEnd);
    EXPECT_EQ(walk(e), after) << row.name;
    EXPECT_EQ(e.Length(), int32_t(row.after.size())) << row.name;
    // When the text is empty both before and after, the row's width is not checked. An empty copy
    // that grows is: made from full chars, it gets 4-byte units even for 'z'.
    if (!row.before.empty() || !row.after.empty()) {
      EXPECT_EQ(e.DataSource().unit_width, row.width_after) << row.name;
    }
  }
}

// Last leaves the cursor at 6. Cutting the text to two TextPoints moves it to 2, on the last one,
// and not to 3 behind it, so Next still reads 'b'.
TEST(Encoding, ShrinkingMovesTheCursorOntoTheLastTextPoint) {
  cEncoding e;
  make_copy(e, {'a', 'b', 'c', 'd', 'e'});
  e.Last();
  EXPECT_EQ(e.SetLength(2, ' '), 2);
  EXPECT_EQ(e.Next(), 'b');
  EXPECT_EQ(e.Next(), kEnd);
}

// The arguments would be valid for an own copy, so the refusal comes from the text being attached.
// Even shortening is refused.
TEST(Encoding, AttachedTextsAreNeverEdited) {
  const std::string text = "abc";
  cEncoding e;
  e.AttachCharString(text, 0);
  EXPECT_EQ(e.Modify(1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.Insert(1, 1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.Delete(1, 1), errEncoding_DataWriteFailure);
  EXPECT_EQ(e.SetLength(1, 'x'), errEncoding_DataWriteFailure);
  EXPECT_EQ(text, "abc");
}

// ---- raw units ----

TEST(Encoding, ReadRawCopiesUnitsWithTheKeyInFront) {
  const std::string ab = "ab";
  const int32_t euro[] = {'a', 0x20AC, 0};
  const int32_t smile[] = {0x1F600, 0};
  cEncoding narrow, wide, full, other;
  narrow.AttachCharString(ab, 0);
  wide.AdoptFullChars(euro, 0, false);
  full.AdoptFullChars(smile, 0, false);
  other.AttachEncoding(&narrow);
  // The units come out as stored, in little-endian order, with the key for their width in front if
  // asked for. An encoding attached to another one delivers 32-bit units whatever the source's
  // width: "ab" gives 2 bytes from narrow but 8 through other. The strings contain zeros, so their
  // lengths are given explicitly.
  struct Row {
    const char* name;
    cEncoding* encoding;
    bool with_key;
    std::string expected;
  } rows[] = {
      {"8-bit with key", &narrow, true, "~{cp<#ASCII>}ab"},
      {"8-bit", &narrow, false, "ab"},
      {"16-bit with key", &wide, true, std::string("~{cp<#UCS-2>}a\0\xAC\x20", 17)},
      {"32-bit", &full, false, std::string("\x00\xF6\x01\x00", 4)},
      {"another encoding's TextPoints", &other, false, std::string("a\0\0\0b\0\0\0", 8)},
  };
  for (const Row& row : rows) {
    char buffer[64];
    // The filler makes an overrun visible: the byte right behind the result must still be '#'.
    std::memset(buffer, '#', sizeof(buffer));
    int32_t size = sizeof(buffer);
    EXPECT_EQ(row.encoding->ReadRaw(buffer, size, row.with_key), int32_t(row.expected.size())) << row.name;
    EXPECT_EQ(size, int32_t(sizeof(buffer))) << row.name;
    EXPECT_EQ(std::string(buffer, row.expected.size()), row.expected) << row.name;
    EXPECT_EQ(buffer[row.expected.size()], '#') << row.name;
  }

  char small[4];
  int32_t size = 4;
  // The 13 characters of the key plus 2 bytes of text need 15, which is the answer although the
  // buffer holds 4. The size, passed by reference, becomes 0 to show that it did not fit.
  EXPECT_EQ(narrow.ReadRaw(small, size, true), 15);
  EXPECT_EQ(size, 0);
  // Must be set again before each call, since the previous one changed it to 0.
  size = 4;
  EXPECT_EQ(narrow.ReadRaw(nullptr, size, false), errEncoding_WrongInputParameters);
  size = -1;
  EXPECT_EQ(narrow.ReadRaw(small, size, false), errEncoding_WrongInputParameters);
}

// The range is "abc" inside the flow and one unit is skipped, so the raw copy begins at byte 2 of
// the flow and stops before 'y'.
TEST(Encoding, ReadRawOfAFlowRange) {
  zef_test::VectorFlow flow;
  flow.bytes = {'x', 'a', 'b', 'c', 'y'};
  cEncoding e;
  ASSERT_EQ(e.AttachFlowRange(&flow, EU_BYTE, 1, 3, 1), 2);
  char buffer[8] = {};
  int32_t size = 8;
  EXPECT_EQ(e.ReadRaw(buffer, size, false), 2);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  flow.fail_after = 0;
  EXPECT_EQ(e.ReadRaw(buffer, size, false), errEncoding_DataWriteFailure);
}

// ---- the data-feeding session ----

TEST(Encoding, DataFeedingSessionReadsOnceThroughCursorMoves) {
  // The session keeps its own place: Last moves the cursor to the end, yet the next DFRead still
  // answers 'b'. DFCount is what remains and DFPosition what has been read, so after DFStart on
  // "abc" they are 2 and 1. One code reports both a read without a session and a second start.
  const std::string text = "abc";
  cEncoding e;
  e.AttachCharString(text, 0);
  EXPECT_EQ(e.DFRead(), errEncoding_ExistingSession) << "no session yet";
  EXPECT_EQ(e.DFCount(), 0);
  EXPECT_EQ(e.DFStart(), 'a');
  EXPECT_EQ(e.DFStart(), errEncoding_ExistingSession);
  EXPECT_EQ(e.Last(), 'c');
  EXPECT_EQ(e.DFCount(), 2);
  EXPECT_EQ(e.DFPosition(), 1);
  EXPECT_EQ(e.DFRead(), 'b');
  EXPECT_EQ(e.DFRead(), 'c');
  EXPECT_EQ(e.DFPosition(), 3);
  // Once the text is read, moving the cursor must not bring back the last TextPoint.
  EXPECT_EQ(e.DFRead(), kEnd);
  EXPECT_EQ(e.First(), 'a');
  EXPECT_EQ(e.DFRead(), kEnd);
  EXPECT_EQ(e.DFRead(), kEnd);

  cEncoding empty;
  const std::string nothing;
  empty.AttachCharString(nothing, 0);
  EXPECT_EQ(empty.DFStart(), kEnd);
  cEncoding unassociated;
  EXPECT_EQ(unassociated.DFStart(), kEnd);
}

// Blocks must deliver what DFRead delivers one by one, over every source and for every
// block size, and leave the session where those reads would have left it.
TEST(Encoding, DataFeedingBlocksReadAsSingleReadsDo) {
  // With 16 characters, DFStart takes one and the blocks deliver the other 15 plus kEnd as a last
  // element. Capacity 5 thus gives blocks of 5, 5, 5 and 1, while 64 gets everything in one call.
  const std::string text = "k=~(p) some text";
  for (const Sources::Kind& kind : Sources::kinds()) {
    for (int32_t capacity : {1, 2, 5, 64}) {
      SCOPED_TRACE(std::string(kind.name) + ", blocks of " + std::to_string(capacity));
      // Two separate sources, so that reading one flow cannot move the other's read position.
      Sources one_source(text), block_source(text);
      cEncoding one, blocks;
      ASSERT_GE(kind.attach(one_source, one), 0);
      ASSERT_GE(kind.attach(block_source, blocks), 0);
      tPoints singles{one.DFStart()};
      // Entry i holds the position after i + 1 TextPoints. DFPositionOf takes the 1-based number
      // of the next TextPoint, which is why it is asked for count + 1 and compared with entry
      // count - 1.
      std::vector<int32_t> positions{one.DFPosition()};
      while (singles.back() >= 0) {
        singles.push_back(one.DFRead());
        positions.push_back(one.DFPosition());
      }
      tPoints read{blocks.DFStart()};
      std::vector<int32_t> buffer(size_t(capacity), 0);
      while (read.back() >= 0) {
        const int32_t stored = blocks.DFReadBlock(buffer.data(), capacity);
        // Also guards the loop: a block of nothing would leave the last value unchanged and repeat
        // forever.
        ASSERT_GE(stored, 1);
        read.insert(read.end(), buffer.begin(), buffer.begin() + stored);
      }
      EXPECT_EQ(read, singles);
      // Every TextPoint's position, asked after the whole text was read ahead.
      for (int32_t count = 1; count <= int32_t(text.size()); ++count)
        EXPECT_EQ(blocks.DFPositionOf(count + 1), positions[size_t(count - 1)]) << "TextPoint " << count;
      EXPECT_EQ(blocks.DFRead(), kEnd);
    }
  }
}

// A reader of bytes (DFByteTable, DFReadBytes) gets what DFRead delivers, over every source:
// byte units read in bulk, others through DFReadBlock once DFReadBytes answers 0.
TEST(Encoding, DataFeedingBytesReadAsSingleReadsDo) {
  // The bytes 0x80 and 0xFF are there to catch a reader that treats bytes as signed and takes them
  // for negative codes.
  const std::string text = "k=~(p) some\x80text\xFF";
  for (const Sources::Kind& kind : Sources::kinds()) {
    for (int32_t capacity : {1, 5, 64}) {
      SCOPED_TRACE(std::string(kind.name) + ", blocks of " + std::to_string(capacity));
      Sources one_source(text), byte_source(text);
      cEncoding one, bytes;
      ASSERT_GE(kind.attach(one_source, one), 0);
      ASSERT_GE(kind.attach(byte_source, bytes), 0);
      tPoints singles{one.DFStart()};
      while (singles.back() >= 0) singles.push_back(one.DFRead());

      // Gives the TextPoint for each byte value, which for this class is the value itself. It is
      // filled only if DFByteTable answers true, so it must not be used for wider units.
      int32_t table[256];
      const bool byte_units = bytes.DataSource().unit_width == EU_BYTE;
      ASSERT_EQ(bytes.DFByteTable(table), byte_units);
      if (byte_units) {
        for (int32_t b = 0; b < 256; ++b) ASSERT_EQ(table[b], b);
      }
      tPoints read{bytes.DFStart()};
      std::vector<uint8_t> block(size_t(capacity), 0);
      std::vector<int32_t> buffer(size_t(capacity), 0);
      bool in_bytes = byte_units;
      while (read.back() >= 0) {
        if (in_bytes) {
          const int32_t got = bytes.DFReadBytes(block.data(), capacity);
          for (int32_t k = 0; k < got; ++k) read.push_back(table[block[size_t(k)]]);
          if (got > 0) continue;
          // DFReadBytes answers only a count and cannot tell the end from a failure. After a 0 the
          // reader changes to DFReadBlock for good, which delivers the closing kEnd and ends the
          // loop.
          in_bytes = false;
        }
        const int32_t stored = bytes.DFReadBlock(buffer.data(), capacity);
        ASSERT_GE(stored, 1);
        read.insert(read.end(), buffer.begin(), buffer.begin() + stored);
      }
      EXPECT_EQ(read, singles);
      EXPECT_EQ(bytes.DFReadBytes(block.data(), capacity), 0) << "past the end";
    }
  }
  // Without a session, buffer or capacity there is nothing to read.
  cEncoding e;
  e.AttachCharString(text, 0);
  uint8_t block[4];
  EXPECT_EQ(e.DFReadBytes(block, 4), 0);
  e.DFStart();
  EXPECT_EQ(e.DFReadBytes(nullptr, 4), 0);
  EXPECT_EQ(e.DFReadBytes(block, 0), 0);
  EXPECT_EQ(e.DFReadBytes(block, 4), 4);
  EXPECT_EQ(e.DFRead(), ')') << "after k and the four bytes =~(p";
}

TEST(Encoding, DataFeedingBlocksStopAtTheFailingUnit) {
  zef_test::VectorFlow flow;
  flow.bytes.assign({'a', 'b', 'c', 'd', 'e', 'f'});
  cEncoding e;
  ASSERT_EQ(e.AttachFlow(&flow, EU_BYTE, 0), 6);
  ASSERT_EQ(e.DFStart(), 'a');
  flow.fail_after = 2;  // two more single-byte reads succeed
  int32_t buffer[8] = {};
  // The failure takes a place in the block: 'b' and 'c' are stored, then the error code, and the
  // count of 3 includes it. A reader has to look at the last value stored, not just at the count.
  ASSERT_EQ(e.DFReadBlock(buffer, 8), 3);
  EXPECT_EQ(tPoints(buffer, buffer + 3), (tPoints{'b', 'c', errEncoding_DataReadFailure}));
  EXPECT_EQ(e.DFReadBlock(nullptr, 8), 0);
  EXPECT_EQ(e.DFReadBlock(buffer, 0), 0);

  cEncoding no_session;
  // Without a session the block holds one element, the error code, whereas DFReadBytes answers 0
  // in that case.
  ASSERT_EQ(no_session.DFReadBlock(buffer, 8), 1);
  EXPECT_EQ(buffer[0], errEncoding_ExistingSession);
}

TEST(Encoding, DataFeedingBlocksOfADerivedClassTranslateEachUnit) {
  // A class that translates its units reads its blocks through its own DFRead.
  class cShifted : public cEncoding {
  public:
    tTextPoint DFRead() override {
      const tTextPoint value = cEncoding::DFRead();
      // Negative values are codes and must pass unchanged: adding one to -2 would turn it into -1,
      // a different error.
      return value < 0 ? value : value + 1;
    }
  };
  const std::string text = "abc";
  cShifted e;
  e.AttachCharString(text, 0);
  // DFStart goes through the overridden DFRead as well, so the first TextPoint is already
  // translated.
  EXPECT_EQ(e.DFStart(), 'b');
  int32_t buffer[8] = {};
  ASSERT_EQ(e.DFReadBlock(buffer, 8), 3);
  EXPECT_EQ(tPoints(buffer, buffer + 3), (tPoints{'c', 'd', kEnd}));
}

// Offsets count from the start of the attached range, not of the flow, so the leading '#' is not
// seen. After 'k' and '=' DFPosition is 2, which can be passed on directly: the four bytes from
// there are "1234". Reading 4 from offset 3 would need 7 of the 6 bytes and is refused, as is a
// read of 0 bytes.
TEST(Encoding, DataFeedingSessionLiftsRawBytesOutOfAFlow) {
  zef_test::VectorFlow flow;
  flow.bytes = {'#', 'k', '=', '1', '2', '3', '4'};
  cEncoding e;
  ASSERT_EQ(e.AttachFlowRange(&flow, EU_BYTE, 1, 6, 0), 6);
  char raw[4] = {};
  EXPECT_FALSE(e.DFRawRead(2, 2, raw)) << "no session";
  EXPECT_EQ(e.DFStart(), 'k');
  EXPECT_EQ(e.DFRead(), '=');
  EXPECT_TRUE(e.DFRawRead(e.DFPosition(), 4, raw));
  EXPECT_EQ(std::string(raw, 4), "1234");
  EXPECT_FALSE(e.DFRawRead(3, 4, raw)) << "past the range";
  EXPECT_FALSE(e.DFRawRead(6, 0, raw));
  EXPECT_FALSE(e.DFRawRead(-1, 1, raw));
  // Byte offsets of positions, from the text's start; the size after the last.
  EXPECT_EQ(e.DFRawOffset(2), 2);
  EXPECT_EQ(e.DFRawOffset(6), 6);
  EXPECT_EQ(e.DFRawOffset(7), -1);
  EXPECT_EQ(e.DFRawOffset(-1), -1);

  const std::string text = "abc";
  cEncoding s;
  s.AttachCharString(text, 0);
  s.DFStart();
  EXPECT_FALSE(s.DFRawRead(0, 1, raw)) << "only flows";

  // Units of two bytes: offsets in bytes.
  zef_test::VectorFlow wide_flow;
  wide_flow.bytes = {'a', 0, 'b', 0, 'c', 0};
  cEncoding wide;
  ASSERT_EQ(wide.AttachFlow(&wide_flow, EU_WIDE, 0), 3);
  EXPECT_EQ(wide.DFRawOffset(1), -1) << "no session";
  EXPECT_EQ(wide.DFStart(), 'a');
  // Position 1 lies behind one 2-byte unit, hence byte 2; position 3 is the end of the text, byte
  // 6.
  EXPECT_EQ(wide.DFRawOffset(1), 2);
  EXPECT_EQ(wide.DFRawOffset(3), 6);
}

// ---- representable TextPoints ----

TEST(Encoding, RepresentableTextPointsWalkTheBlocks) {
  // No text is attached, as these answers depend on the class alone. Representable TextPoints form
  // blocks with gaps: after 0x7FF comes 0x900, and 0x900 steps back to 0x7FF. A value inside a
  // gap, such as the surrogate 0xD800, has no neighbours in either direction.
  cEncoding e;
  EXPECT_EQ(e.FirstTextPoint(), 0);
  EXPECT_EQ(e.LastTextPoint(), 0xE01EF);
  EXPECT_EQ(e.TextPointCount(), 115670);
  struct Row {
    int32_t from, next, prior;
  } rows[] = {
      {0, 1, errEncoding_TextPointOutOfRange},
      {0x7FF, 0x900, 0x7FE},
      {0x900, 0x901, 0x7FF},
      {0xD800, errEncoding_TextPointOutOfRange, errEncoding_TextPointOutOfRange},
      {0xFFFD, 0x10000, 0xFFFC},
      {0xE01EF, errEncoding_TextPointOutOfRange, 0xE01EE},
      {-1, errEncoding_TextPointOutOfRange, errEncoding_TextPointOutOfRange},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(e.NextTextPoint(row.from), row.next) << std::hex << row.from;
    EXPECT_EQ(e.PriorTextPoint(row.from), row.prior) << std::hex << row.from;
  }
  int32_t count = 0;
  // Zero is itself a TextPoint, so the loop runs while the value is not negative and stops at the
  // out-of-range code. Counting every step checks the stated total against the blocks.
  for (int32_t t = e.FirstTextPoint(); t >= 0; t = e.NextTextPoint(t)) ++count;
  EXPECT_EQ(count, e.TextPointCount());
}

// ---- class-level operations and codes ----

TEST(Encoding, ClassTexts) {
  cEncoding e;
  // Reused for each call, so the exact comparisons also show that the texts are replaced and not
  // appended to.
  std::string text;
  e.Key(text);
  EXPECT_EQ(text, "");
  const std::u16string wide = u"a";
  e.AttachWideString(wide, 0);
  e.Key(text);
  EXPECT_EQ(text, "~{cp<#UCS-2>}");
  e.Name(text);
  EXPECT_EQ(text, "UCS");
  e.Description(text);
  EXPECT_EQ(text, "<group> Universal <region> World <full> Universal Multiple-Octet Coded Character Set "
                  "<standard> ISO/IEC 10646");
  // Unlike Adopt, CreateSame passes on only the class: the new encoding has no text although this
  // one is attached.
  std::unique_ptr<cEncoding> same = e.CreateSame();
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->Identify(cEncoding::TypeId()));
  EXPECT_FALSE(same->IsAssociated());
}

// Codes from outside the encoding's own negative range, such as 203, are answered too. An unknown
// code still yields an object, marked as not valid, so callers test that flag.
TEST(Encoding, ErrorStrings) {
  struct Row {
    int32_t code;
    const char* name;
    const char* message;
  } rows[] = {
      {-17, "errEncoding_ExistingSession", "There is a problem with existing data feeding session."},
      {-2, "errEncoding_NoDataAtThatPosition", "Reading of data past the end of the range (not error)."},
      {-1, "errEncoding_WrongInputParameters", "Initialization parameters were not valid."},
      {203, "errNEnoughMem", "Not enough free memory in the system."},
  };
  for (const Row& row : rows) {
    std::unique_ptr<cExceptionString> text = encoding_error_string(row.code);
    ASSERT_TRUE(text && text->valid) << row.code;
    EXPECT_EQ(text->name, row.name);
    EXPECT_EQ(text->message, row.message);
  }
  EXPECT_FALSE(encoding_error_string(-18)->valid);
}

}  // namespace
