/*
 * Checks that pen, fill and shadow snapshots agree with the graphics state they are taken from.
 * Snapshots and states are flattened into maps from field name to text, and expect_part_of then
 * compares each snapshot entry with the state's entry of the same name. The tests go from
 * construction with and without defaults to Capture, after which the source state is changed to
 * show that the snapshot keeps its own lists, tile and line pattern. Gradients are the exception,
 * as their pointers are taken over unchanged.
 */
#include "framework/render/context/zef_style_snapshots.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/render/context/zef_graphics_state_agg.h"
#include "framework/render/context/zef_surface.h"
#include "support/zef_test_render.h"

namespace {

using zef_test::fill_fields;
using zef_test::pen_fields;
using zef_test::shadow_fields;
using zef_test::state_fields;
using zef_test::tFields;

// Every field a snapshot holds has the value the state of the same name holds.
void expect_part_of(const tFields& snapshot, const tFields& state, const std::string& what) {
  // An empty map would pass the loop without comparing anything. A failed ASSERT leaves only this
  // helper, so the calling test carries on with its next check.
  ASSERT_FALSE(snapshot.empty());
  for (const auto& [name, value] : snapshot) {
    // Must come before state.at(name), which throws on a missing key.
    ASSERT_TRUE(state.count(name)) << what << ": " << name;
    EXPECT_EQ(value, state.at(name)) << what << ": " << name;
  }
}

TEST(StyleSnapshots, DefaultsAreThoseOfAFreshState) {
  const rGraphicsState fresh;
  const tFields state = state_fields(fresh);
  const cPen pen(true);
  const cFill fill(true);
  const cShadow shadow(true);
  expect_part_of(pen_fields(pen), state, "pen");
  expect_part_of(fill_fields(fill), state, "fill");
  expect_part_of(shadow_fields(shadow), state, "shadow");
  // The values the defaults stand for.
  const tFields p = pen_fields(pen), f = fill_fields(fill), s = shadow_fields(shadow);
  // Literal values are needed as well, since the comparison with a fresh state would still pass if
  // both sides changed together.
  const std::pair<std::string, std::string> cases[] = {
      {p.at("lineStyle"), "1"},          {p.at("lineWidth"), "1"},
      {p.at("markerBaseScale"), "1"},    {p.at("miterLimit"), "4"},
      {p.at("penColor"), "0,0,0,255/255"}, {p.at("lineCap"), "0"},
      {p.at("lineJoin"), "0"},           {p.at("pipelineTransforms"), "1"},
      {p.at("dashes"), "0 from 0"},      {p.at("beginMarker"), "0"},
      {p.at("finalMarker"), "0"},        {p.at("vertexMarker"), "0"},
      {f.at("fillMode"), "1"},           {f.at("fillColor"), "255,255,255,255/255"},
      {f.at("fillRule"), "0"},           {f.at("fillGradient"), "0/null"},
      {s.at("shadowMode"), "0"},         {s.at("shadowDirection"), "3"},
      {s.at("shadowEffect"), "1"},       {s.at("shadowBlur"), "5"},
      {s.at("shadowDistance"), "5"},     {s.at("shadowColor"), "127,127,127,255/255"},
      {s.at("shadowFromFill"), "1"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
  EXPECT_EQ(pen.linePatternCopied, 1);
  EXPECT_EQ(fill.fillPattern, nullptr);
}

TEST(StyleSnapshots, WithoutDefaultsEveryFieldIsZero) {
  const cPen pen(false);
  const cFill fill(false);
  const cShadow shadow(false);
  for (const tFields& fields : {pen_fields(pen), fill_fields(fill), shadow_fields(shadow)}) {
    for (const auto& [name, value] : fields) {
      // Numbers are 0, lists empty, colours transparent black, pointers null.
      EXPECT_TRUE(value == "0" || value == "0,0,0,0/0" || value == "0 from 0" || value == "0 0 0" ||
                  value == "0/null" || value == "null" || value == "0 0" || value == "0,0,0,0,0" ||
                  value == "0 0 0 0,0 0 0 0")
          << name << " = " << value;
    }
  }
  EXPECT_EQ(pen.linePatternCopied, 0);
  EXPECT_EQ(pen.linePattern, nullptr);
}

TEST(StyleSnapshots, ACaptureHoldsOneCopyOfEachListAndIgnoresLaterChanges) {
  rGraphicsState state;
  state.dashes.Add(4, 2);
  state.dashes.Add(1, 1);
  state.dashes.SetStart(3);
  state.beginMarker.Add(CUSTOM_MOVE_TO, -4, 0);
  state.beginMarker.Add(CUSTOM_LINE_TO, 4, -3);
  state.finalMarker.Add(CUSTOM_MOVE_TO, 1, 1);
  state.vertexMarker.Add(CUSTOM_CLOSE);
  state.lineWidth = 6;
  state.penColor = paint_color(10, 20, 30, 40);
  state.penAlpha = 40;
  // The address is only a recognisable value: no cGradient lives there, so reading through the
  // pointer would be undefined.
  auto* gradient = reinterpret_cast<cGradient*>(&state);  // only referred to
  state.penGradient = gradient;
  state.penGradientKind = 3;

  cPen pen(false);
  pen.Capture(state);
  // The second capture shows that lists are replaced, not appended to: two dash entries stay 2,
  // where appending would give 4.
  pen.Capture(state);
  EXPECT_EQ(pen.dashes.Count(), 2);
  EXPECT_EQ(pen.dashes.Start(), 3);
  EXPECT_EQ(pen.beginMarker.Count(), 2);
  EXPECT_EQ(pen.finalMarker.Count(), 1);
  EXPECT_EQ(pen.vertexMarker.Count(), 1);
  EXPECT_EQ(pen.penGradient, gradient);
  expect_part_of(pen_fields(pen), state_fields(state), "captured pen");

  // Changing or clearing the state afterwards leaves the snapshot as it was.
  const tFields before = pen_fields(pen);
  state.ResetPen();
  state.ResetDashes();
  state.ResetBeginMarker();
  state.ResetPenColor();
  EXPECT_EQ(pen_fields(pen), before);
  // At counts from 1, so At(2) is the LINE_TO added second, with y of -3. The state's own marker
  // has been reset by now, so the value can only come from the pen's copy.
  EXPECT_EQ(pen.beginMarker.At(2)->p1y, -3);

  rGraphicsState fill_state;
  fill_state.fillColor = paint_color(1, 2, 3, 4);
  fill_state.fillAlpha = 4;
  fill_state.fillRule = FILL_EVENODD;
  fill_state.waveOrder = 2;
  ASSERT_TRUE(fill_state.fillPattern->Allocate(3, 2));
  // Pixels take four bytes, so index 4 is the first byte of the second pixel in the second row.
  fill_state.fillPattern->Row(1)[4] = 77;
  fill_state.patternOn = 1;
  cFill fill(false);
  fill.Capture(fill_state);
  expect_part_of(fill_fields(fill), state_fields(fill_state), "captured fill");
  ASSERT_NE(fill.fillPattern, nullptr);
  // The tile is copied deeply: clearing the source byte below must leave 77 in the snapshot.
  EXPECT_NE(fill.fillPattern.get(), fill_state.fillPattern.get());
  fill_state.fillPattern->Row(1)[4] = 0;
  EXPECT_EQ(fill.fillPattern->Row(1)[4], 77);
  EXPECT_EQ(fill.fillPattern->Width(), 3);
  // Without a tile (patternOn 0) the snapshot holds none, even over an earlier one.
  fill_state.patternOn = 0;
  fill.Capture(fill_state);
  EXPECT_EQ(fill.fillPattern, nullptr);

  rGraphicsState shadow_state;
  shadow_state.shadowMode = SHADOW_CAST;
  shadow_state.shadowCast[1] = 50;
  shadow_state.shadowGradient = reinterpret_cast<cGradientColorRamp*>(&shadow_state);
  cShadow shadow(false);
  shadow.Capture(shadow_state);
  expect_part_of(shadow_fields(shadow), state_fields(shadow_state), "captured shadow");
  shadow_state.shadowCast[1] = 0;
  EXPECT_EQ(shadow.shadowCast[1], 50);
}

TEST(StyleSnapshots, APenCopiesTheLinePatternOnItsFilter) {
  rGraphicsState state;
  cPen pen(false);
  pen.Capture(state);
  ASSERT_NE(pen.linePattern, nullptr);
  EXPECT_EQ(pen.linePatternCopied, 1);
  // Filters are compared by address, because filter() refers to one of two shared global objects.
  EXPECT_EQ(&pen.linePattern->pattern->filter(), &gLinePatternBilinear);
  state.antiAlias = 0;
  // Has to follow the antiAlias change, as the rebuilt pattern takes its filter from that flag: 0
  // gives the nearest one.
  state.RebuildLinePattern();
  EXPECT_EQ(&state.linePattern->pattern->filter(), &gLinePatternNearest);
  pen.Capture(state);
  EXPECT_EQ(&pen.linePattern->pattern->filter(), &gLinePatternNearest);
  // Equal filters do not mean a shared pattern; the pen owns a separate object.
  EXPECT_NE(&*pen.linePattern->pattern, &*state.linePattern->pattern);
}

}  // namespace
