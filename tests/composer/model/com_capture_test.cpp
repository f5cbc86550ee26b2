// The composition list: what an entry writes, how the block reads back (kinds, booleans,
// views, pictures, failures), the entry defaults, Swap and the shape proportion rule.
#include "composer/model/com_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_flow.h"
#include "tests/support/zef_test_zodizero.h"
#include "views/com_view_kinds.h"

namespace {

// Drives cCapture through its text form and back: the tests fill a list or compose a block by
// hand, write or parse it, and look at the resulting lines or entries. capture_text and
// capture_read wrap Write and Read; entry_block and lines_of prepare input and split output. A
// successful read replaces what the list held, a failure inside the block leaves it empty, and a
// block of another name leaves it alone. The last tests use the list and the kind helpers without
// text.
std::string capture_text(const cCapture& capture, std::string_view indent = "") {
  return zef_test::write_text([&](cWriteFlow& flow) { EXPECT_TRUE(capture.Write(flow, indent)); });
}

// Reads the first structure of the text into the list.
bool capture_read(cCapture& capture, const std::string& text) {
  // Has to outlive the call to Read, since the cursor walks its tokens. A text without a structure
  // hands Read a null cursor.
  zef_test::ParsedText parsed(text);
  const rTCToken* cursor = parsed.First();
  while (cursor && cursor->type != TCT_STRUCTURE) cursor = cursor->next;
  return capture.Read(cursor);
}

// The lines of one entry's block as written, without the indent.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at CR LF and drops what follows the last one, so a missing final line end shows up as a
  // missing line.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The keys go in as they are and must bring their own indent and line ends.
std::string entry_block(const std::string& keys) {
  return "~[cap_entries]\r\n  ~[cap_entry]\r\n" + keys + "  ~]\r\n~]\r\n";
}

TEST(CaptureBlock, AnEmptyListWritesTwoLines) {
  cCapture capture;
  EXPECT_EQ(capture_text(capture, "  "), "  ~[cap_entries]\r\n  ~]\r\n");
}

TEST(CaptureBlock, AnEntryWritesItsKeysInOrder) {
  cCapture capture;
  rCapEntry* entry = capture.AppendEntry();
  entry->kind = CAP_IMAGE;
  entry->rang = 12.5;
  entry->offs_x = 10;
  entry->dcrr_dx = -3.5;
  entry->text = "say \"hi\"";
  entry->dref = 4;
  const std::vector<std::string> lines = lines_of(capture_text(capture));
  // Fatal, since the rows below index into the vector. 2 opening lines, 54 keys and 2 closing
  // lines make 58, with dref counted because it is above zero.
  ASSERT_EQ(lines.size(), 58u);
  const struct {
    size_t line;
    // Coordinates carry six decimals, the angle and the gap two. A quote inside a text is doubled,
    // so with the closing one three stand in a row.
    std::string text;
  } cases[] = {
      {0, "~[cap_entries]"},           {1, "  ~[cap_entry]"},
      {2, "    ~<kind = IMAGE>"},       {3, "    ~<edit = no>"},
      {6, "    ~<offs_x = 10.000000>"}, {8, "    ~<dcrr_dx = -3.500000>"},
      {10, "    ~<rang = 12.50>"},      {18, "    ~<p1x  = 0.000000>"},
      {25, "    ~<p4y  = 0.000000>"},   {29, "    ~<igap = 0.00>"},
      {30, "    ~<ispn = 50>"},         {44, "    ~<tran = 255>"},
      {45, "    ~<text = \"say \"\"hi\"\"\">"},
      {54, "    ~<lock = no>"},         {55, "    ~<dref = 4>"},
      {56, "  ~]"},                     {57, "~]"},
  };
  for (const auto& c : cases) EXPECT_EQ(lines[c.line], c.text) << c.line;
}

TEST(CaptureBlock, ContainerKeysAreWrittenOnlyAboveZero) {
  const struct {
    int32_t cref, rref, dref;
    // A negative reference is left out like a zero, so rref is missing from the last row.
    std::vector<std::string> lines;
  } cases[] = {
      {0, 0, 0, {}},
      {0, 0, 4, {"~<dref = 4>"}},
      {1, -2, 3, {"~<cref = 1>", "~<dref = 3>"}},
  };
  for (const auto& c : cases) {
    cCapture capture;
    rCapEntry* entry = capture.AppendEntry();
    entry->cref = c.cref;
    entry->rref = c.rref;
    entry->dref = c.dref;
    std::vector<std::string> found;
    // Keys are indented by four, so the name starts at index 6, after the ~< mark. The length test
    // comes first because the tests at index 6 and from 7 on need a line that long.
    for (const std::string& line : lines_of(capture_text(capture)))
      if (line.size() > 7 && std::string_view("crd").find(line[6]) != std::string_view::npos &&
          line.compare(7, 6, "ref = ") == 0)
        found.push_back(line.substr(4));
    EXPECT_EQ(found, c.lines) << c.dref;
  }
}

// Kind names must match in capitals, though quotes round them are accepted; an unknown name gives
// CAP_NONE and the read still succeeds. On and YES count as true, a bare 1 does not.
TEST(CaptureBlock, ReadsKindsAndBooleansAsTheBlockHasThem) {
  const struct {
    std::string keys;
    uint8_t kind;
    bool locked;
  } cases[] = {
      {"    ~<kind = image>\r\n", CAP_NONE, false},
      {"    ~<kind = TOOL_MAGNIF>\r\n", CAP_TOOL_MAGNIF, false},
      {"    ~<kind = \"LINE\">\r\n    ~<locked = On>\r\n", CAP_LINE, true},
      {"    ~<locked = 1>\r\n", CAP_NONE, false},
      {"    ~<locked = YES>\r\n", CAP_NONE, true},
  };
  for (const auto& c : cases) {
    cCapture capture;
    ASSERT_TRUE(capture_read(capture, entry_block(c.keys))) << c.keys;
    ASSERT_EQ(capture.Count(), 1) << c.keys;
    EXPECT_EQ(capture.FirstEntry()->kind, c.kind) << c.keys;
    EXPECT_EQ(capture.FirstEntry()->locked, c.locked) << c.keys;
  }
}

TEST(CaptureBlock, AnEntryWithoutKeysHasTheDefaults) {
  cCapture capture;
  ASSERT_TRUE(capture_read(capture, entry_block("")));
  const rCapEntry* entry = capture.FirstEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, CAP_NONE);
  EXPECT_EQ(entry->tran, 255);
  EXPECT_EQ(entry->igap, 0);
  EXPECT_EQ(entry->ispn, 50);
  EXPECT_EQ(entry->text, "");
}

// A mismatch is skipped without failing the read, and the keys after it are still taken. The whole
// number 7 does fit a floating point field.
TEST(CaptureBlock, AValueOfTheWrongKindLeavesTheField) {
  cCapture capture;
  ASSERT_TRUE(capture_read(capture, entry_block("    ~<tran = \"half\">\r\n    ~<text = 12>\r\n"
                                                "    ~<dims_dx = 7>\r\n")));
  EXPECT_EQ(capture.FirstEntry()->tran, 255);
  EXPECT_EQ(capture.FirstEntry()->text, "");
  EXPECT_EQ(capture.FirstEntry()->dims_dx, 7.0);
}

// The kind read before the view decides its class: an image gets no view, a rectangle tool a
// cViewSingle, a magnifier tool a cViewMagnifier.
TEST(CaptureBlock, ASkinViewMakesTheViewOfAToolKindOnly) {
  const std::string view = "    ~{skin_view <nodata=yes>}\r\n";
  cCapture capture;
  ASSERT_TRUE(capture_read(capture, entry_block("    ~<kind = IMAGE>\r\n" + view)));
  EXPECT_EQ(capture.FirstEntry()->tool_view, nullptr);
  ASSERT_TRUE(capture_read(capture, entry_block("    ~<kind = TOOL_RECT>\r\n" + view)));
  // The cast gives null for a view of another class, so this checks more than that a view exists.
  EXPECT_NE(dynamic_cast<cViewSingle*>(capture.FirstEntry()->tool_view.get()), nullptr);
  ASSERT_TRUE(capture_read(capture, entry_block("    ~<kind = TOOL_MAGNIF>\r\n" + view)));
  EXPECT_NE(dynamic_cast<cViewMagnifier*>(capture.FirstEntry()->tool_view.get()), nullptr);
}

TEST(CaptureBlock, AKindRepeatedAfterTheViewMustStillBeTheViews) {
  const std::string view = "    ~{skin_view <nodata=yes>}\r\n";
  const struct {
    std::string second_kind;
    bool read;
  } cases[] = {
      {"TOOL_ELL", true},       // the same view class
      {"TOOL_MAGNIF", false},   // a magnifier would meet a single-element view
      {"TEXT", false},          // no tool at all, with a view
  };
  for (const auto& c : cases) {
    cCapture capture;
    // Tells the outcomes apart: a good read replaces this entry and leaves 1, a refused one leaves
    // 0.
    capture.AppendEntry();
    const std::string keys = "    ~<kind = TOOL_RECT>\r\n" + view + "    ~<kind = " + c.second_kind + ">\r\n";
    EXPECT_EQ(capture_read(capture, entry_block(keys)), c.read) << c.second_kind;
    EXPECT_EQ(capture.Count(), c.read ? 1 : 0) << c.second_kind;
  }
}

TEST(CaptureBlock, ReadsTheRecordsAndTheShadowOfAnEntry) {
  cCapture source;
  rCapEntry* entry = source.AppendEntry();
  entry->kind = CAP_ANNOT;
  entry->tool_annot = rTAnnotAttr::Create();
  entry->tool_annot->txt_fsize = 31;
  entry->shadow = rShadowAttr::Create();
  entry->shadow->shd_using = true;
  // Does not belong to the kind CAP_ANNOT, yet must come back: a record is written because it is
  // there, not because the kind calls for it.
  entry->tool_line = rTLineAttr::Create();
  cCapture capture;
  ASSERT_TRUE(capture_read(capture, capture_text(source)));
  const rCapEntry* read = capture.FirstEntry();
  ASSERT_NE(read->tool_annot, nullptr);
  EXPECT_EQ(read->tool_annot->txt_fsize, 31);
  ASSERT_NE(read->shadow, nullptr);
  EXPECT_TRUE(read->shadow->shd_using);
  EXPECT_NE(read->tool_line, nullptr);
  EXPECT_EQ(read->tool_text, nullptr);
  EXPECT_EQ(read->tool_magn, nullptr);
}

TEST(CaptureBlock, AFailureInsideEmptiesTheList) {
  std::string text = "~[cap_entries]\r\n";
  // Two good entries stand before the broken one and two after it, so neither the part already
  // read nor the rest may stay in the list.
  for (int i = 1; i <= 5; ++i) {
    text += "  ~[cap_entry]\r\n    ~<kind = " + std::string(i == 3 ? "TOOL_TEXT" : "IMAGE") + ">\r\n";
    // The third entry's picture is broken.
    if (i == 3) text += "    ~{bitmap@cimg <geo=BGRA;dx=2;dy=2;crc=1;blsz=4;bfsz=3;dtsz=16;delimiter=\"!\">}AAAA!\r\n";
    text += "  ~]\r\n";
  }
  text += "~]\r\n";
  cCapture capture;
  capture.AppendEntry();
  EXPECT_FALSE(capture_read(capture, text));
  EXPECT_EQ(capture.Count(), 0);
}

TEST(CaptureBlock, AnotherBlockLeavesTheListAsItWas) {
  cCapture capture;
  capture.AppendEntry()->kind = CAP_LINE;
  // The block is named cap_entry, not cap_entries, so the read is refused before it touches the
  // list.
  EXPECT_FALSE(capture_read(capture, "~[cap_entry]\r\n~]\r\n"));
  ASSERT_EQ(capture.Count(), 1);
  EXPECT_EQ(capture.FirstEntry()->kind, CAP_LINE);
}

TEST(CaptureBlock, AFixtureRoundTripsByteForByte) {
  const std::string fixture = zef_test::read_file(zef_test::fixture("composer/cap_entries.txt"));
  ASSERT_FALSE(fixture.empty());
  cCapture capture;
  ASSERT_TRUE(capture_read(capture, fixture));
  EXPECT_EQ(capture.Count(), 3);
  // The indent has to be the one the fixture was saved with, or the texts differ from the first
  // byte.
  EXPECT_EQ(capture_text(capture, "  "), fixture);
}

TEST(CaptureList, SwapExchangesContentsNotPlaces) {
  cCapture capture;
  rCapEntry* first = capture.AppendEntry();
  capture.AppendEntry()->kind = CAP_LINE;
  rCapEntry* last = capture.AppendEntry();
  first->kind = CAP_IMAGE;
  first->text = "bottom";
  last->kind = CAP_TEXT;
  last->tool_text = rTTextAttr::Create();
  cCapture::Swap(first, last);
  // Addresses and links stay; kinds, texts and owned records trade places, so a pointer held
  // across the swap now sees the other object.
  EXPECT_EQ(capture.FirstEntry(), first);
  EXPECT_EQ(capture.LastEntry(), last);
  EXPECT_EQ(first->kind, CAP_TEXT);
  EXPECT_NE(first->tool_text, nullptr);
  EXPECT_EQ(last->kind, CAP_IMAGE);
  EXPECT_EQ(last->text, "bottom");
  EXPECT_EQ(capture.PrevEntry(last)->kind, CAP_LINE);
  EXPECT_EQ(capture.CountImages(), 1);
}

TEST(CaptureList, KindNamesAndShapeProportions) {
  EXPECT_EQ(kind_to_text(CAP_TOOL_CALLOUT), "TOOL_CALLOUT");
  EXPECT_EQ(kind_to_text(14), "NONE");
  EXPECT_EQ(kind_from_text("MAGN"), CAP_MAGN);
  EXPECT_EQ(kind_from_text("NONE"), CAP_NONE);
  const struct {
    uint8_t kind;
    bool circle, keeps;
  } cases[] = {
      {SHAPE_KIND_RECTANGLE, true, false}, {SHAPE_KIND_ELLIPSE, false, false}, {SHAPE_KIND_ELLIPSE, true, true},
      {0, false, true},                    {3, false, true},                   {4, false, true},
  };
  // A rectangle stays free even with the circle flag, an ellipse is bound by it, and kinds 0, 3
  // and 4 keep their proportions without it. The cast prints the kind as a number, not as a
  // character.
  for (const auto& c : cases) EXPECT_EQ(shape_keeps_aspect(c.kind, c.circle), c.keeps) << int(c.kind) << c.circle;
}

}  // namespace
