// The clock record: the face geometry of a layout, the digit table from the registered
// glyph pictures, the arrow outlines, the hands of a time, and the defaults of its
// settings and style.
#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_clock.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path.h"
#include "support/zef_test_resources.h"

namespace {

// Gives the name under which a glyph picture is hidden later on. Indexes 0 to 9 are the digits and
// 10 is the dot, the same order as the glyph table, so 7 gives "..\digit_i7.svg" and 10 gives
// "..\digit_idot.svg".
std::string digit_name(size_t index) {
  return "..\\digit_i" + (index < 10 ? std::to_string(index) : std::string("dot")) + ".svg";
}

// Compares with EXPECT_DOUBLE_EQ, which allows only a few units of rounding, so it suits corners
// that come out almost exactly. Corners built from scaled margins are checked with EXPECT_NEAR
// instead.
void expect_clock_rect(const rRectD& rect, double x1, double y1, double x2, double y2, const std::string& what) {
  EXPECT_DOUBLE_EQ(rect.x1, x1) << what;
  EXPECT_DOUBLE_EQ(rect.y1, y1) << what;
  EXPECT_DOUBLE_EQ(rect.x2, x2) << what;
  EXPECT_DOUBLE_EQ(rect.y2, y2) << what;
}

// Whether every sub-path of the outline ends with a close.
bool closed(const cPath& path) {
  agg::path_storage& v = path.Vertices();
  // An empty outline counts as not closed; otherwise a path that was never built would pass.
  if (v.total_vertices() == 0) return false;
  bool open = false;
  for (unsigned i = 0; i < v.total_vertices(); ++i) {
    double x = 0, y = 0;
    const unsigned command = v.vertex(i, &x, &y);
    if (agg::is_move_to(command)) {
      // A second move-to while a sub-path is still open means the previous one ended without a
      // close.
      if (open) return false;
      open = true;
    } else if (agg::is_end_poly(command)) {
      // AGG ends a polygon with an end-poly command whose close flag is separate, so an end
      // without that flag still leaves the outline open.
      if (!agg::is_closed(command)) return false;
      open = false;
    }
  }
  // Catches a last sub-path that runs to the end of the vertices with no end command.
  return !open;
}

}  // namespace

// The square of side d is centred in the one of side s, so it starts at (s - d) / 2. The other
// sizes scale with d alone: margin 0.12 d, a 0.075 d, b 0.24 d, c 0.048 d. For 380 and 300 the
// square starts at 40, the margin is 36, and the face runs from 40 + 36 = 76 to 340 - 36 = 304.
TEST(ClockLayout, TheFaceIsTheCentredSquareLessItsMargin) {
  struct Row {
    double s, d;
    double square, face1, face2, margin, a, b, c;
  } rows[] = {
      {380, 300, 40, 76, 304, 36, 22.5, 72, 14.4},
      {380, 360, 10, 53.2, 326.8, 43.2, 27, 86.4, 17.28},
      {200, 200, 0, 24, 176, 24, 15, 48, 9.6},
      {100, 200, -50, -26, 126, 24, 15, 48, 9.6},  // a square larger than the outer one
  };
  for (const Row& row : rows) {
    const std::string what = std::to_string(row.s) + " " + std::to_string(row.d);
    rClockCommons clock;
    clock.Layout(row.s, row.d);
    EXPECT_DOUBLE_EQ(clock.face.outer, row.s) << what;
    EXPECT_DOUBLE_EQ(clock.face.inner, row.d) << what;
    EXPECT_NEAR(clock.face.margin, row.margin, 1e-9) << what;
    EXPECT_NEAR(clock.face.a, row.a, 1e-9) << what;
    EXPECT_NEAR(clock.face.b, row.b, 1e-9) << what;
    EXPECT_NEAR(clock.face.c, row.c, 1e-9) << what;
    expect_clock_rect(clock.face.square, row.square, row.square, row.square + row.d, row.square + row.d, what);
    EXPECT_NEAR(clock.face.face.x1, row.face1, 1e-9) << what;
    EXPECT_NEAR(clock.face.face.y1, row.face1, 1e-9) << what;
    EXPECT_NEAR(clock.face.face.x2, row.face2, 1e-9) << what;
    EXPECT_NEAR(clock.face.face.y2, row.face2, 1e-9) << what;
    const rRectD& f = clock.face.face;
    // The copy is held against the computed face, not the table row, because it must match the
    // face itself and not merely lie within 1e-9 of the expected value.
    expect_clock_rect(clock.face.face_copy, f.x1, f.y1, f.x2, f.y2, what + " copy");
  }
}

TEST(ClockLayout, BothArrowOutlinesAreClosedAndRebuiltByEveryLayout) {
  rClockCommons clock;
  // The outlines and the gradient stay null until the first Layout, so they can't be used on a
  // freshly built record.
  EXPECT_EQ(clock.arrow_first, nullptr);
  EXPECT_EQ(clock.arrow_second, nullptr);
  EXPECT_EQ(clock.arrow_gradient, nullptr);
  clock.Layout(380, 300);
  ASSERT_NE(clock.arrow_first, nullptr);
  ASSERT_NE(clock.arrow_second, nullptr);
  ASSERT_NE(clock.arrow_gradient, nullptr);
  EXPECT_TRUE(closed(*clock.arrow_first));
  EXPECT_TRUE(closed(*clock.arrow_second));
  // The boxes are kept by value because the second Layout below replaces the outlines they were
  // measured from.
  const rRectD first = clock.arrow_first->Bounds(), second = clock.arrow_second->Bounds();
  // Both lie about the centre, inside the inner square.
  for (const rRectD& box : {first, second}) {
    // A minimum width rules out a collapsed outline, which would pass the limits below.
    EXPECT_GT(box.x2 - box.x1, 50);
    // The inner square of this layout runs from 40 to 340; one unit of slack is allowed on each
    // side.
    EXPECT_GE(box.x1, 40 - 1);
    EXPECT_LE(box.x2, 340 + 1);
    EXPECT_GE(box.y1, 40 - 1);
    EXPECT_LE(box.y2, 340 + 1);
  }

  clock.Layout(380, 200);
  ASSERT_NE(clock.arrow_first, nullptr);
  EXPECT_TRUE(closed(*clock.arrow_first));
  EXPECT_TRUE(closed(*clock.arrow_second));
  // Smaller radii: narrower outlines, not the old ones again.
  EXPECT_LT(clock.arrow_first->Bounds().x2 - clock.arrow_first->Bounds().x1, first.x2 - first.x1);
  EXPECT_LT(clock.arrow_second->Bounds().x2 - clock.arrow_second->Bounds().x1, second.x2 - second.x1);
}

TEST(ClockLayout, TheArrowGradientRunsFromWhiteToDimGrey) {
  rClockCommons clock;
  clock.Layout(380, 300);
  cGradientLinearX& g = *clock.arrow_gradient;
  EXPECT_TRUE(g.IsDrawable());
  EXPECT_TRUE(g.TieTo());
  EXPECT_TRUE(g.FitTo());
  EXPECT_EQ(g.D1(), 0);
  EXPECT_EQ(g.D2(), 100);
  struct Stop {
    double offset;
    uint8_t r, g, b, a;
  } want[] = {{0.0, 255, 255, 255, 255}, {0.2, 255, 255, 255, 220}, {1.0, 0x69, 0x69, 0x69, 200}};
  size_t i = 0;
  for (const rColorStop* stop = g.FirstStop(); stop != nullptr; stop = g.NextStop(), ++i) {
    // Stops the walk before an extra stop could index past the expected table; the count after the
    // loop catches a missing one.
    ASSERT_LT(i, std::size(want));
    EXPECT_DOUBLE_EQ(stop->offset, want[i].offset) << i;
    EXPECT_EQ(stop->color[0], want[i].r) << i;
    EXPECT_EQ(stop->color[1], want[i].g) << i;
    EXPECT_EQ(stop->color[2], want[i].b) << i;
    EXPECT_EQ(stop->color[3], want[i].a) << i;
  }
  EXPECT_EQ(i, std::size(want));
}

// Angles are in degrees, counter-clockwise from three o'clock and wrapped into 0 to 360, so twelve
// is 90. The hour hand moves 30 per hour and 0.5 per minute and ignores seconds; the minute hand
// moves 6 per minute and 0.1 per second. At 3:15:15 the hour hand is at 90 - 90 - 7.5 = -7.5,
// which wraps to 352.5, and the minute hand at 90 - 90 - 1.5, which wraps to 358.5.
TEST(ClockTime, TheHandsTurnFromTwelveOClock) {
  struct Row {
    uint16_t hour, minute, second;
    double hour_angle, minute_angle, second_angle;
  } rows[] = {
      {0, 0, 0, 90, 90, 90},
      {3, 15, 15, 352.5, 358.5, 0},
      {6, 30, 30, 255, 267, 270},
      {21, 45, 45, 157.5, 175.5, 180},
      {12, 0, 59, 90, 84.1, 96},
  };
  for (const Row& row : rows) {
    rClockCommons clock;
    const rDate date{.day = 2, .month = 3, .year = 2024, .day_of_week = 7};
    clock.SetTime(date, rTime{.hour = row.hour, .minute = row.minute, .second = row.second});
    EXPECT_NEAR(clock.hands.hour, row.hour_angle, 1e-9) << row.hour << ":" << row.minute << ":" << row.second;
    EXPECT_NEAR(clock.hands.minute, row.minute_angle, 1e-9) << row.hour << ":" << row.minute << ":" << row.second;
    EXPECT_NEAR(clock.hands.second, row.second_angle, 1e-9) << row.hour << ":" << row.minute << ":" << row.second;
    // SetTime also keeps the time and date it was given, besides deriving the angles.
    EXPECT_EQ(clock.time.second, row.second);
    EXPECT_EQ(clock.date.year, 2024);
  }
}

TEST(ClockDigits, TheTableTakesTheRegisteredPicturesAtOnePointFourTimes) {
  // Ten digits and the dot make eleven. They have to be registered before any record is built,
  // because the digit table is already filled when the constructor returns.
  ASSERT_EQ(zef_test::register_source_files("resources/digits", "digit_i"), 11);
  // The table as the glyph set reads it, at the pictures' own size.
  const std::unique_ptr<rDigitGlyphSet> plain = digit_glyph_set_create(false);
  // With a widest of 0 the scaled comparisons below would hold for an empty table too.
  ASSERT_GT(plain->widest, 0);
  {
    rClockCommons clock;
    EXPECT_DOUBLE_EQ(clock.digits->widest, 1.4 * plain->widest);
    for (size_t i = 0; i < 11; ++i) {
      const rDigitGlyph& digit = clock.digits->glyphs[i];
      ASSERT_NE(digit.image, nullptr) << digit_name(i);
      const double width = digit.bounds.x2 - digit.bounds.x1;
      // The offset is the room a glyph leaves beside the widest one, after scaling; the widest
      // glyph itself gets 0.
      EXPECT_NEAR(digit.offset, 1.4 * (plain->widest - width), 1e-9) << digit_name(i);
    }
    EXPECT_DOUBLE_EQ(clock.digit_matrix.sx, 1.4);
    EXPECT_DOUBLE_EQ(clock.digit_matrix.sy, 1.4);
  }
  // The widest picture missing: the next widest decides, and the missing entry is empty.
  size_t widest = 0;
  for (size_t i = 0; i < 11; ++i) {
    const rRectD& b = plain->glyphs[i].bounds;
    // On a tie the last of the equally wide glyphs is taken.
    if (b.x2 - b.x1 == plain->widest) widest = i;
  }
  {
    // The picture must be hidden before the clock is constructed, since the table is read at that
    // point.
    zef_test::cHiddenResource hidden(digit_name(widest));
    rClockCommons clock;
    EXPECT_EQ(clock.digits->glyphs[widest].image, nullptr);
    // A missing glyph has offset 0, not the full widest width that an empty box would give by the
    // formula above.
    EXPECT_EQ(clock.digits->glyphs[widest].offset, 0);
    // Not strictly less, because another glyph may be just as wide as the hidden one.
    EXPECT_LE(clock.digits->widest, 1.4 * plain->widest);
    EXPECT_GT(clock.digits->widest, 0);
    for (size_t i = 0; i < 11; ++i)
      if (i != widest) EXPECT_NE(clock.digits->glyphs[i].image, nullptr) << digit_name(i);
  }
  // None registered: the widest digit stays 0 and every entry is empty.
  {
    std::vector<std::unique_ptr<zef_test::cHiddenResource>> hidden;
    for (size_t i = 0; i < 11; ++i) hidden.push_back(std::make_unique<zef_test::cHiddenResource>(digit_name(i)));
    rClockCommons clock;
    EXPECT_EQ(clock.digits->widest, 0);
    for (const rDigitGlyph& digit : clock.digits->glyphs) {
      EXPECT_EQ(digit.image, nullptr);
      EXPECT_EQ(digit.offset, 0);
    }
  }
}

TEST(ClockDefaults, SettingsStyleAndStateHoldTheWidgetsDefaults) {
  const rClockSettings settings;
  struct Flags {
    const char* group;
    // Values of every group are widened to int32_t so that one vector comparison serves them all;
    // it checks the length as well as the contents.
    std::vector<int32_t> got, want;
  } groups[] = {
      {"flags1", {settings.flags1.begin(), settings.flags1.end()}, {1, 1, 0, 0, 0, 1, 0, 0, 0}},
      {"numbers1", {settings.numbers1.begin(), settings.numbers1.end()}, {200, 20, 180}},
      {"flags2",
       {settings.flags2.begin(), settings.flags2.end()},
       {1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1}},
      {"number2", {settings.number2}, {60}},
      {"flags3", {settings.flags3.begin(), settings.flags3.end()}, {0, 0}},
      {"numbers3", {settings.numbers3.begin(), settings.numbers3.end()}, std::vector<int32_t>(16, 0)},
      {"flag4", {settings.flag4}, {1}},
      {"numbers4", {settings.numbers4.begin(), settings.numbers4.end()}, {10, 7}},
  };
  for (const Flags& group : groups) EXPECT_EQ(group.got, group.want) << group.group;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(settings.web_link.rfind("https://", 0), 0u);

  const rClockStyle style;
  EXPECT_EQ(style.name, "Default");
  EXPECT_EQ(style.flag, 1);
  const uint32_t colors[18] = {0xFF828282, 0xFF141414, 0xFFFAFAFA, 0xFFDCDCDC, 0xFF000000, 0xFF000000,
                               0xFF000000, 0xFFFF0000, 0xFFB2E4CD, 0xFF000000, 0xFF000000, 0xFF008000,
                               0xFF16394D, 0xFFDCDCDC, 0x96000000, 0x96FFFFFF, 0xFF000000, 0xFF646464};
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(style.colors[i], colors[i]) << "colour " << i + 1;
  EXPECT_EQ(std::vector<int32_t>(style.flags.begin(), style.flags.end()),
            (std::vector<int32_t>{1, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(style.flag2, 0);
  EXPECT_EQ(style.number, 255);
  for (const std::string& text : style.texts) EXPECT_TRUE(text.empty());
  struct Font {
    const char* face;
    int32_t size;
    uint8_t flag;
  } fonts[] = {{"Tahoma", 31, 0}, {"Tahoma", 30, 1}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(style.fonts[i].face, fonts[i].face) << "font " << i + 1;
    EXPECT_EQ(style.fonts[i].size, fonts[i].size) << "font " << i + 1;
    EXPECT_EQ(style.fonts[i].flag, fonts[i].flag) << "font " << i + 1;
  }

  // Neither Layout nor SetTime is called here, so these are the values the record has straight
  // after construction.
  const rClockCommons clock;
  EXPECT_EQ(clock.state, 0);
  EXPECT_EQ(clock.values, (std::array<double, 5>{0, 0, 0, 0, -1.0}));
  EXPECT_EQ(clock.extra_numbers, (std::array<int32_t, 2>{7, 7}));
  EXPECT_EQ(clock.date.day, 0);
  EXPECT_EQ(clock.date.month, 0);
  EXPECT_EQ(clock.date.year, 0);
  EXPECT_EQ(clock.second_style, nullptr);
  // The pointer is tested first, so a missing hit object fails the expectation instead of being
  // dereferenced.
  for (const auto& hit : clock.hits) EXPECT_TRUE(hit && hit->HitInterior());
  for (const auto& group : clock.hit_groups)
    for (const auto& hit : group) EXPECT_TRUE(hit && hit->HitInterior());
}
