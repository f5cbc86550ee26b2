// The shape and line records: how their keys read, the copy of their gradients and the
// shadow a block brings or takes away.
#include "capture/records/com_shape_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "elements/model/com_gradient.h"
#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::RecordDocument;

// Wraps the keys in a block of the given tag and reads it into a fresh record. The tag has to be
// the one that R reads, or the read is refused.
template <class R>
std::unique_ptr<R> read_keys(const std::string& tag, const std::string& keys) {
  RecordDocument document("~[" + tag + " <" + keys + ">]\r\n~]\r\n");
  auto record = R::Create();
  // The non-fatal check is needed because the fatal one returns no value and cannot be used in a
  // function that returns the record.
  EXPECT_TRUE(document.Read(*record).answer) << keys;
  return record;
}

// Kind names must match in case but may be quoted, and an unknown one gives SHAPE_KIND_NONE, while
// a bare number gives SHAPE_KIND_RECTANGLE. Key names match in any case. Whole-number fields
// refuse fractions, so 8.5 sides reads as 6, and a quoted number is no number. Flags take yes, on
// and true; the digit 1 is false.
TEST(ShapeAttr, ReadsItsKeysByKind) {
  struct Row {
    const char* keys;
    std::function<bool(const rTShapeAttr&)> holds;
  } rows[] = {
      {"shp_kind = OVAL", [](const rTShapeAttr& s) { return s.shp_kind == SHAPE_KIND_NONE; }},
      {"shp_kind = \"ELLIPSE\"", [](const rTShapeAttr& s) { return s.shp_kind == SHAPE_KIND_ELLIPSE; }},
      {"shp_kind = star", [](const rTShapeAttr& s) { return s.shp_kind == SHAPE_KIND_NONE; }},
      {"shp_kind = 4", [](const rTShapeAttr& s) { return s.shp_kind == SHAPE_KIND_RECTANGLE; }},
      {"SHP_CORNS = 7;shp_sides = 8.5;shp_rlong = -3",
       [](const rTShapeAttr& s) { return s.shp_corns == 7 && s.shp_sides == 6 && s.shp_rlong == -3; }},
      {"shp_angle = 45;shp_round = 2.5;shp_borsz = \"1\"",
       [](const rTShapeAttr& s) { return s.shp_angle == 45 && s.shp_round == 2.5 && s.shp_borsz == 2; }},
      {"shp_usebo = YES;shp_rcorn = on;shp_circl = 1;shp_small = true",
       [](const rTShapeAttr& s) { return s.shp_usebo && s.shp_rcorn && !s.shp_circl && s.shp_small; }},
      {"shp_bgclr = none;shp_boclr = white",
       [](const rTShapeAttr& s) { return s.shp_bgclr == 0 && s.shp_boclr == 0xFFFFFFFF; }},
  };
  for (const Row& row : rows) {
    const auto shape = read_keys<rTShapeAttr>("tool_shape", row.keys);
    EXPECT_TRUE(row.holds(*shape)) << row.keys << "\n" << block_of(*shape);
  }
}

// The arrow size is a whole number, so 250.5 leaves it at 300, while the width accepts 3 as 3.0.
// In the colour the alpha comes last in the text but highest in the value: [0,128,255,64] is 00,
// 80, FF and 40 in hex, giving 0x400080FF.
TEST(LineAttr, ReadsItsKeysByKind) {
  struct Row {
    const char* keys;
    std::function<bool(const rTLineAttr&)> holds;
  } rows[] = {
      {"pen_frasz = 250.5", [](const rTLineAttr& l) { return l.pen_frasz == 300; }},
      {"pen_width = 3", [](const rTLineAttr& l) { return l.pen_width == 3.0; }},
      {"pen_toasz = 120;pen_toarr = yes;pen_frarr = no",
       [](const rTLineAttr& l) { return l.pen_toasz == 120 && l.pen_toarr && !l.pen_frarr; }},
      {"pen_color = [0,128,255,64]", [](const rTLineAttr& l) { return l.pen_color == 0x400080FF; }},
  };
  for (const Row& row : rows) {
    const auto line = read_keys<rTLineAttr>("tool_line", row.keys);
    EXPECT_TRUE(row.holds(*line)) << row.keys << "\n" << block_of(*line);
  }
}

TEST(ShapeAttr, AssignClonesTheFillGradientAndEmptiesTheBorderOne) {
  auto source = rTShapeAttr::Create();
  source->shp_bggrd = rGradient::Create();
  source->shp_bggrd->c2 = 0xFF00FF00;
  auto target = rTShapeAttr::Create();
  // The target starts with gradients and a shadow of its own, so the checks below show what an
  // assignment takes away as well as what it brings.
  target->shp_bogrd = rGradient::Create();
  target->shp_bggrd = rGradient::Create();
  target->shadow = rShadowAttr::Create();
  target->Assign(source.get());
  EXPECT_EQ(target->shp_bogrd, nullptr);
  ASSERT_NE(target->shp_bggrd, nullptr);
  // The gradient must be a separate copy, since changing the target's colour later would otherwise
  // change the source too.
  EXPECT_NE(target->shp_bggrd.get(), source->shp_bggrd.get());
  EXPECT_TRUE(target->shp_bggrd->Equals(source->shp_bggrd.get()));
  EXPECT_EQ(target->shadow, nullptr);
  // Two shapes that differ only in their fill gradients are equal.
  target->shp_bggrd->c2 = 0xFFFF0000;
  // A caller that uses Equals to detect changes will therefore not notice an edited fill gradient.
  EXPECT_TRUE(target->Equals(source.get()));
}

// A line takes only the shadow entry without a class. The one of class arrow is passed over, so
// the block counts as having none and the earlier shadow is dropped.
TEST(LineAttr, ABlockWithoutAShadowTakesTheShadowAway) {
  auto line = rTLineAttr::Create();
  line->shadow = rShadowAttr::Create();
  RecordDocument document("~[tool_line <pen_width = 4>]\r\n  ~{shadow_attr@arrow <shd_using = yes>}\r\n~]\r\n");
  EXPECT_TRUE(document.Read(*line).answer);
  EXPECT_EQ(line->shadow, nullptr);
  EXPECT_EQ(line->pen_width, 4);
  // A shadow entry without a class brings one back, read into a fresh shadow.
  RecordDocument with_shadow("~[tool_line <>]\r\n  ~{shadow_attr <shd_radix = 9>}\r\n~]\r\n");
  EXPECT_TRUE(with_shadow.Read(*line).answer);
  ASSERT_NE(line->shadow, nullptr);
  EXPECT_EQ(line->shadow->shd_radix, 9);
  // The entry gives only the radius; the offset of 3 is the default of a new shadow.
  EXPECT_EQ(line->shadow->shd_ofset, 3);
}

TEST(ShapeAttr, PassesOverWhatItDoesNotHold) {
  // Unknown structures (even one of its own tag), entries and text inside the block are
  // passed over whole; the last of two shadows is the one kept.
  const std::string text =
      "~[tool_shape <shp_corns = 8>]\r\n"
      "  ~[tool_shape <shp_corns = 99>]\r\n    ~{shadow_attr <shd_radix = 1>}\r\n  ~]\r\n"
      "  ~[gradient@other <c1=red>]~]\r\n"
      "  some text ~{unknown <shp_corns = 98>}\r\n"
      "  ~{shadow_attr <shd_radix = 1>}\r\n"
      "  ~{shadow_attr <shd_radix = 2>}\r\n"
      "~]\r\n";
  RecordDocument document(text);
  auto shape = rTShapeAttr::Create();
  const zef_test::rBlockRead read = document.Read(*shape);
  EXPECT_TRUE(read.answer);
  // Reading ends on the block's own closing token, not on that of the nested structure with the
  // same tag.
  EXPECT_EQ(read.end, read.start->pair);
  // Neither the 99 of the nested shape nor the 98 of the unknown entry may leak into the outer
  // record.
  EXPECT_EQ(shape->shp_corns, 8);
  ASSERT_NE(shape->shadow, nullptr);
  EXPECT_EQ(shape->shadow->shd_radix, 2);
  EXPECT_EQ(shape->shp_bogrd, nullptr);
  EXPECT_EQ(shape->shp_bggrd, nullptr);
}

// Neither the shape nor the gradient inside it is closed, yet the read succeeds and keeps the
// values found up to the end of the text.
TEST(ShapeAttr, ABlockThatNeverClosesIsReadToTheEnd) {
  RecordDocument document("~[tool_shape <shp_sides = 3>]\r\n  ~[gradient@shp_bggrd <c1=red>]\r\n  ~{shadow_attr <>}");
  auto shape = rTShapeAttr::Create();
  const zef_test::rBlockRead read = document.Read(*shape);
  EXPECT_TRUE(read.answer);
  // Without a closing token the cursor ends up null although the answer is true, so a caller must
  // check it before stepping on.
  EXPECT_EQ(read.end, nullptr);
  EXPECT_EQ(shape->shp_sides, 3);
  ASSERT_NE(shape->shp_bggrd, nullptr);
  EXPECT_EQ(shape->shp_bggrd->c1, 0xFFFF0000);
}

}  // namespace
