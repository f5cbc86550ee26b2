// The numbering record: its text style, texts with quotes, alignments and its badge.
#include "capture/records/com_numbering_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"
#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::RecordDocument;

// A text style is a bracketed set of exact names. Reading stops at the first name it does not know
// and keeps the bits gathered so far, so [TEXT_ITALIC,text_bold,TEXT_UNDERLINE] gives italic
// alone, and a single name without brackets gives 0. Values of the wrong kind are not converted:
// the number 12 leaves num_cust empty, and 10.5 for the font size reads as 12.
TEST(NumberingAttr, ReadsItsKeysByKind) {
  struct Row {
    const char* keys;
    std::function<bool(const rTNumbering&)> holds;
  } rows[] = {
      {"txt_fattr = none", [](const rTNumbering& n) { return n.txt_fattr == 0; }},
      {"txt_fattr = [TEXT_ITALIC,TEXT_BOLD]", [](const rTNumbering& n) { return n.txt_fattr == (TEXT_BOLD | TEXT_ITALIC); }},
      {"txt_fattr = TEXT_BOLD", [](const rTNumbering& n) { return n.txt_fattr == 0; }},
      {"txt_fattr = [TEXT_ITALIC,text_bold,TEXT_UNDERLINE]", [](const rTNumbering& n) { return n.txt_fattr == TEXT_ITALIC; }},
      {"num_alhor = ALIGN_MIDDLE;num_alver = ALIGN_BOTTOM",
       [](const rTNumbering& n) { return n.num_alhor == ALIGN_NONE && n.num_alver == ALIGN_BOTTOM; }},
      {"num_alhor = 3", [](const rTNumbering& n) { return n.num_alhor == ALIGN_LEFT; }},
      {"txt_fface = Tahoma;num_cust = 12", [](const rTNumbering& n) { return n.txt_fface == "Tahoma" && n.num_cust.empty(); }},
      {"txt_fsize = 10.5;shift_x = -2;shift_y = 0.5",
       [](const rTNumbering& n) { return n.txt_fsize == 12 && n.shift_x == -2 && n.shift_y == 0.5; }},
  };
  for (const Row& row : rows) {
    RecordDocument document(std::string("~[numbering <") + row.keys + ">]~]");
    auto numbering = rTNumbering::Create();
    EXPECT_TRUE(document.Read(*numbering).answer) << row.keys;
    // A failed row prints its keys and the whole record as written, which shows what the reader
    // made of them.
    EXPECT_TRUE(row.holds(*numbering)) << row.keys << "\n" << block_of(*numbering);
  }
}

// A quote inside a text is doubled and the whole is then quoted, so the text ends in three quotes:
// two for the one after hi and one that closes the value.
TEST(NumberingAttr, ACustomTextWithQuotesIsWrittenAlikeTwice) {
  auto numbering = rTNumbering::Create();
  numbering->num_cust = "say \"hi\"";
  const std::string text = block_of(*numbering);
  EXPECT_NE(text.find(";num_cust = \"say \"\"hi\"\"\";"), std::string::npos) << text;
  RecordDocument document(text);
  auto back = rTNumbering::Create();
  EXPECT_TRUE(document.Read(*back).answer);
  EXPECT_EQ(back->num_cust, "say \"hi\"");
  // The second writing must match the first, or quotes would pile up each time the settings are
  // loaded and saved.
  EXPECT_EQ(block_of(*back), text);
}

// A value read as negative zero must be written as a number that reads back, or the whole
// settings file would no longer parse.
TEST(NumberingAttr, ANegativeZeroIsWrittenAsZero) {
  RecordDocument document("~[numbering <shift_y = -0.00;shift_x = -0.0>]~]");
  auto numbering = rTNumbering::Create();
  EXPECT_TRUE(document.Read(*numbering).answer);
  const std::string text = block_of(*numbering);
  EXPECT_NE(text.find(";shift_x = 0.00;shift_y = 0.00>]"), std::string::npos) << text;
  RecordDocument again(text);
  auto back = rTNumbering::Create();
  // A shift of 1 beforehand makes the comparison below depend on the zero really being read from
  // the text.
  back->shift_y = 1;
  EXPECT_TRUE(again.Read(*back).answer);
  EXPECT_TRUE(back->Equals(numbering.get()));
}

// Equality looks at the badge's colour and at whether it has a shadow, but passes over the text
// gradient.
TEST(NumberingAttr, TheBadgeCountsAndIsKeptWhenTheBlockHasNone) {
  const auto fresh = rTNumbering::Create();
  auto other = rTNumbering::Create();
  other->shape.shp_bgclr = 0xFFFFFFFE;
  EXPECT_FALSE(other->Equals(fresh.get()));
  // With the colour restored, the gradient set next is the only difference left, so the equality
  // that follows is about it alone.
  other->shape.shp_bgclr = fresh->shape.shp_bgclr;
  other->txt_grad = rGradient::Create();
  EXPECT_TRUE(other->Equals(fresh.get()));
  // A shadow with nothing but default values still makes the records differ, since the other has
  // none.
  other->shape.shadow = rShadowAttr::Create();
  EXPECT_FALSE(other->Equals(fresh.get()));

  // A block without a badge shape leaves the badge, its shadow included, as it was.
  auto numbering = rTNumbering::Create();
  numbering->shape.shp_sides = 9;
  numbering->shape.shadow = rShadowAttr::Create();
  RecordDocument without("~[numbering <num_using = yes>]\r\n~]\r\n");
  EXPECT_TRUE(without.Read(*numbering).answer);
  EXPECT_TRUE(numbering->num_using);
  EXPECT_EQ(numbering->shape.shp_sides, 9);
  EXPECT_NE(numbering->shape.shadow, nullptr);
  // One with a badge shape reads it by the shape's own rules.
  RecordDocument with("~[numbering <>]\r\n  ~[tool_shape <shp_kind = STAR>]\r\n  ~]\r\n~]\r\n");
  // The record still has 9 sides and a shadow from above. The badge block names only the kind, so
  // the sides stay, while the shadow goes because the block holds no shadow entry.
  EXPECT_TRUE(with.Read(*numbering).answer);
  EXPECT_EQ(numbering->shape.shp_kind, SHAPE_KIND_STAR);
  EXPECT_EQ(numbering->shape.shp_sides, 9);
  EXPECT_EQ(numbering->shape.shadow, nullptr);
}

// The three radii tell the entries apart: only the one of class text, with radius 2, is taken. The
// entry without a class and the one of class shape do not reach the badge's shadow, although they
// stand directly in the numbering block.
TEST(NumberingAttr, TheTextShadowIsTheEntryNamedText) {
  RecordDocument document(
      "~[numbering <>]\r\n  ~{shadow_attr <shd_radix = 1>}\r\n  ~{shadow_attr@text <shd_radix = 2>}\r\n"
      "  ~{shadow_attr@shape <shd_radix = 3>}\r\n~]\r\n");
  auto numbering = rTNumbering::Create();
  EXPECT_TRUE(document.Read(*numbering).answer);
  ASSERT_NE(numbering->text_shadow, nullptr);
  EXPECT_EQ(numbering->text_shadow->shd_radix, 2);
  EXPECT_EQ(numbering->shape.shadow, nullptr);
}

}  // namespace
