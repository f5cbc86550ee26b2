// The output resize routines over a recording composer, as the page (refit now in the
// output view while resizing is on) and as the window (notify: a refit only with
// apply-immediately, a change pending otherwise): what each stores and holds, when the
// output size is computed again, when the change is applied, the profile sync; the sides
// never both off, heading lines keeping the size, the list's lines and filter codes.
#include "composer/options/com_scene_resize.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/options/com_scene_panel_rules.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tests/composer/options/com_resize_test_support.h"

namespace {

using tCalls = std::vector<std::string>;

// Runs the resize routines through two edits that share one composition and one recorder: `page`,
// without notify flags, and `window`, with them. A typical row creates a fresh composition, sets
// the switches, clears the recorder, makes one change, and then compares the stored value and the
// complete list of calls. Most changes that affect the output size give size, refit, sync, and the
// refit is missing when nothing changed or the output is not shown. The remaining tests check the
// preset, filter and alignment lists and the mapping between their lines and stored codes.
const std::string kResizeSize = "size", kResizeSync = "sync mark", kResizeRefitNow = "refit now 100";

// Holds both edits at once, so a test can pick the behaviour it wants by passing `page` or
// `window` to the same routine.
struct ResizeFixture : ::testing::Test {
  rCaptureCommons commons;
  cResizeRecorder composer;
  rResizeNotify flags;
  rResizeEdit page{{commons, composer}, composer};
  // The pointer to the flags is the only difference from `page`. With it a change is noted as
  // pending, and the refit depends on `apply_immediately` instead of `df_resize`.
  rResizeEdit window{{commons, composer}, composer, &flags};
  // Goes through the pointer on each call, so it follows the tests that replace
  // `commons.composition`.
  rComposition& c() { return *commons.composition; }
};

// `setup` changes the fresh composition, `act` makes the one call under test, and `stored` judges
// the composition afterwards.
struct rResizeFieldRow {
  const char* name;
  std::function<void(rComposition&)> setup;
  std::function<void(const rResizeEdit&)> act;
  std::function<bool(const rComposition&)> stored;
  tCalls calls;  // as the page in the output view with resizing on
};

using ResizeFields = ResizeFixture;

// Values are cut to their range before they are compared with the stored one: sides to 1..9999,
// the scale to 1..999, the border width to at most 99. Fractions are dropped, so 640.9 equals the
// stored 640 and brings no refit, though the size is still computed.
TEST_F(ResizeFields, EachFieldStoresHoldsAndAppliesOnlyWhatChanged) {
  // For rows that start from the defaults of a fresh composition, such as a custom width of 640
  // and the predefined mode.
  const auto none = [](rComposition&) {};
  // Larger, border use and filter ask for a refit even when the value stays the same; mode, sides,
  // alignment, method and colour only when it differs. A chosen border colour is synced before the
  // refit, while the other fields sync last.
  const std::vector<rResizeFieldRow> rows = {
      {"custom width 0 holds 1", none, [](const rResizeEdit& e) { resize_set_side(e, false, 0); },
       [](const rComposition& s) { return s.rs_custdx == 1; }, {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"custom height 12000 holds 9999", none, [](const rResizeEdit& e) { resize_set_side(e, true, 12000.7); },
       [](const rComposition& s) { return s.rs_custdy == 9999; }, {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"the same width: size computed, nothing applied", none,
       [](const rResizeEdit& e) { resize_set_side(e, false, 640.9); },
       [](const rComposition& s) { return s.rs_custdx == 640; }, {kResizeSize, kResizeSync}},
      {"scale 1500 holds 999", none, [](const rResizeEdit& e) { resize_set_scale(e, 1500); },
       [](const rComposition& s) { return s.rs_rscale == 999; }, {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"scale -3 holds 1", none, [](const rResizeEdit& e) { resize_set_scale(e, -3); },
       [](const rComposition& s) { return s.rs_rscale == 1; }, {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"scale mode: the other two off", none, [](const rResizeEdit& e) { resize_set_mode(e, RESIZE_SCALE); },
       [](const rComposition& s) { return s.rs_scluse && !s.rs_preuse && !s.rs_cstuse; },
       {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"the chosen mode again applies nothing", none,
       [](const rResizeEdit& e) { resize_set_mode(e, RESIZE_PREDEFINED); },
       [](const rComposition& s) { return s.rs_preuse && !s.rs_scluse && !s.rs_cstuse; }, {kResizeSize, kResizeSync}},
      {"larger applies always", [](rComposition& s) { s.rs_larger = true; },
       [](const rResizeEdit& e) { resize_set_larger(e, true); }, [](const rComposition& s) { return s.rs_larger; },
       {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"alignment: no size computed", none, [](const rResizeEdit& e) { resize_set_align(e, true, 0); },
       [](const rComposition& s) { return s.rs_alvert == ALIGN_TOP; }, {kResizeRefitNow, kResizeSync}},
      {"the same alignment applies nothing", none, [](const rResizeEdit& e) { resize_set_align(e, false, 1); },
       [](const rComposition& s) { return s.rs_alhorz == ALIGN_CENTER; }, {kResizeSync}},
      {"border use applies always", none, [](const rResizeEdit& e) { resize_set_border_use(e, false); },
       [](const rComposition& s) { return !s.rs_brduse; }, {kResizeRefitNow, kResizeSync}},
      {"border 150 holds 99", none, [](const rResizeEdit& e) { resize_set_border_width(e, 150); },
       [](const rComposition& s) { return s.rs_outbrd == 99; }, {kResizeRefitNow, kResizeSync}},
      {"render to output", none, [](const rResizeEdit& e) { resize_set_method(e, false); },
       [](const rComposition& s) { return !s.rs_method; }, {kResizeRefitNow, kResizeSync}},
      {"the same method applies nothing", none, [](const rResizeEdit& e) { resize_set_method(e, true); },
       [](const rComposition& s) { return s.rs_method; }, {kResizeSync}},
      {"the same filter applies all the same", none, [](const rResizeEdit& e) { resize_set_filter(e, 5); },
       [](const rComposition& s) { return s.rs_filter == 12; }, {kResizeRefitNow, kResizeSync}},
      {"colour cancelled: nothing", none, [](const rResizeEdit& e) { resize_set_border_color(e, false, 0xFF00FF00u); },
       [](const rComposition& s) { return s.rs_brdclr == 0xFF000000u; }, {}},
      {"colour chosen: synced, then applied", none,
       [](const rResizeEdit& e) { resize_set_border_color(e, true, 0xFF00FF00u); },
       [](const rComposition& s) { return s.rs_brdclr == 0xFF00FF00u; }, {kResizeSync, kResizeRefitNow}},
      {"the same colour chosen: synced only", none,
       [](const rResizeEdit& e) { resize_set_border_color(e, true, 0xFF000000u); },
       [](const rComposition& s) { return s.rs_brdclr == 0xFF000000u; }, {kResizeSync}},
  };
  for (const rResizeFieldRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs the defaults back, since the "same value" rows rely on them and earlier rows
    // have changed the record.
    commons.composition = rComposition::Create();
    // Together with `output_view` below this meets both conditions for a refit by the page, so a
    // refit missing from a row means that the routine saw no change.
    c().df_resize = true;
    row.setup(c());
    composer.output_view = true;
    // Cleared after the setup, so that only calls made by `act` are compared.
    composer.calls.clear();
    row.act(page);
    EXPECT_TRUE(row.stored(c()));
    EXPECT_EQ(composer.calls, row.calls);
  }
}

// The same change is made three times. Only with both the output view shown and resizing on does
// the refit appear; with either one off the value is still stored, the size computed and the
// profile synced.
TEST_F(ResizeFields, PageRefitsOnlyTheShownOutputWithResizingOn) {
  struct rRow {
    bool output_view, resize;
    tCalls calls;
  };
  for (const rRow& row : {rRow{true, true, {kResizeSize, kResizeRefitNow, kResizeSync}}, rRow{true, false, {kResizeSize, kResizeSync}},
                          rRow{false, true, {kResizeSize, kResizeSync}}}) {
    SCOPED_TRACE(std::to_string(row.output_view) + std::to_string(row.resize));
    commons.composition = rComposition::Create();
    c().df_resize = row.resize;
    composer.output_view = row.output_view;
    composer.calls.clear();
    resize_set_scale(page, 50);
    EXPECT_EQ(c().rs_rscale, 50);
    EXPECT_EQ(composer.calls, row.calls);
  }
}

// The window's refit is recorded as "refit 100", without the "now" of the page. It needs both the
// output view and `apply_immediately`; in the other rows the change is only stored and noted.
TEST_F(ResizeFields, WindowNotifiesAndRefitsOnlyWithApplyImmediately) {
  struct rRow {
    bool output_view, immediately;
    tCalls calls;
  };
  for (const rRow& row : {rRow{true, true, {kResizeSize, "refit 100", kResizeSync}}, rRow{true, false, {kResizeSize, kResizeSync}},
                          rRow{false, true, {kResizeSize, kResizeSync}}}) {
    SCOPED_TRACE(std::to_string(row.output_view) + std::to_string(row.immediately));
    commons.composition = rComposition::Create();
    c().df_resize = false;  // the window does not look at it
    composer.output_view = row.output_view;
    // The second value resets `change_pending`, so finding it set afterwards proves that this
    // row's call did it.
    flags = {row.immediately, false};
    composer.calls.clear();
    resize_set_side(window, false, 320);
    EXPECT_EQ(composer.calls, row.calls);
    // Expected in all the rows, also in the one that has just asked for a refit.
    EXPECT_TRUE(flags.change_pending);
  }
}

// The scale change leaves a pending mark. Ticking the box then asks for one refit and clears the
// mark, so unticking and ticking again finds nothing pending and asks for none.
TEST_F(ResizeFields, TickingApplyImmediatelyRefitsAPendingChangeOnce) {
  composer.output_view = true;
  resize_set_scale(window, 50);
  EXPECT_TRUE(flags.change_pending);
  composer.calls.clear();
  resize_set_apply_immediately(window, true);
  EXPECT_EQ(composer.calls, (tCalls{"refit 100"}));
  EXPECT_FALSE(flags.change_pending);
  resize_set_apply_immediately(window, false);
  resize_set_apply_immediately(window, true);
  // The recorder was not cleared after the first refit, so the single entry shows that the second
  // tick added nothing.
  EXPECT_EQ(composer.calls, (tCalls{"refit 100"}));
  EXPECT_TRUE(flags.apply_immediately);
}

// Switching off the only side in use switches the other one on: width on and height off becomes
// width off and height on, reported in `other_switched`. If the other side is already on it stays
// as it is, and nothing is reported.
TEST_F(ResizeFields, CustomSidesAreNeverBothOff) {
  struct rRow {
    const char* name;
    bool x, y;         // before
    bool height, on;   // the click
    // `applied` is false only in the last row, where the click asks for the state already stored.
    bool want_x, want_y, switched, applied;
  };
  const std::vector<rRow> rows = {
      {"width off with height off", true, false, false, false, false, true, true, true},
      {"height off with width off", false, true, true, false, true, false, true, true},
      {"width off with height on", true, true, false, false, false, true, false, true},
      {"height on", true, false, true, true, true, true, false, true},
      {"width on again", true, false, false, true, true, false, false, false},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = rComposition::Create();
    c().rs_cdxuse = row.x, c().rs_cdyuse = row.y;
    composer.output_view = true;
    composer.calls.clear();
    const rSidesUsed sides = resize_set_side_use(page, row.height, row.on);
    EXPECT_EQ(sides.width, row.want_x);
    EXPECT_EQ(sides.height, row.want_y);
    // Tells the caller that the other check box has to be updated too, not only the one clicked.
    EXPECT_EQ(sides.other_switched, row.switched);
    EXPECT_EQ(c().rs_cdxuse, row.want_x);
    EXPECT_EQ(c().rs_cdyuse, row.want_y);
    const tCalls applied{kResizeSize, kResizeRefitNow, kResizeSync}, kept{kResizeSize, kResizeSync};
    // The size is computed and the profile synced either way; only the refit depends on a change.
    EXPECT_EQ(composer.calls, row.applied ? applied : kept);
  }
}

using ResizePresets = ResizeFixture;

TEST_F(ResizePresets, ListedWithTheirCaptionsAndRatios) {
  cPredSz sizes;
  resize_fill_presets(sizes);
  std::vector<std::string> lines;
  // A preset may have no caption text, so a null pointer is turned into an empty string before the
  // entry is built.
  for (const rPredSz* s = sizes.FirstSize(); s; s = s->next)
    lines.push_back(scene_preset_entry(s->width, s->height, s->caption.data ? s->caption.data : ""));
  EXPECT_EQ(lines, resize_preset_golden());
  // Keeps the constant in step with the filled list, headings and separators included.
  EXPECT_EQ(sizes.Count(), cnResizePresets);
  // Each size once: opening (the last match) and a heading choice (the first) agree.
  for (const rPredSz* s = sizes.FirstSize(); s; s = s->next)
    if (s->width != 0)
      EXPECT_EQ(resize_preset_first(sizes, s->width, s->height), scene_preset_index(sizes, s->width, s->height));
}

TEST_F(ResizePresets, HeadingsAndSeparatorsKeepTheSize) {
  cPredSz sizes;
  resize_fill_presets(sizes);
  struct rRow {
    const char* name;
    int32_t w, h, line;
    bool stored;
    // `shown` is the line to select afterwards; it is -1 when the stored size is not in the list,
    // as with 500 x 500.
    int32_t want_w, want_h, shown;
    tCalls calls;
  };
  const std::vector<rRow> rows = {
      {"Full Banner chosen", 640, 480, 33, true, 468, 60, 33, {kResizeSize, kResizeRefitNow, kResizeSync}},
      {"the current size chosen", 640, 480, 3, true, 640, 480, 3, {kResizeSize, kResizeSync}},
      {"a heading reselects the size's line", 640, 480, 25, false, 640, 480, 3, {kResizeSync}},
      {"an empty line", 468, 60, 14, false, 468, 60, 33, {kResizeSync}},
      {"a heading with a size not listed", 500, 500, 36, false, 500, 500, -1, {kResizeSync}},
      {"a line beyond the list", 640, 480, 41, false, 640, 480, 3, {kResizeSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = rComposition::Create();
    c().rs_preddx = row.w, c().rs_preddy = row.h;
    composer.output_view = true;
    composer.calls.clear();
    const rPresetChoice choice = resize_choose_preset(page, sizes, row.line);
    EXPECT_EQ(choice.stored, row.stored);
    EXPECT_EQ(choice.line, row.shown);
    EXPECT_EQ(c().rs_preddx, row.want_w);
    EXPECT_EQ(c().rs_preddy, row.want_h);
    // A refused line leaves only the sync, without the size computation that a stored choice
    // brings.
    EXPECT_EQ(composer.calls, row.calls);
  }
}

// The mixer stores the whole value, while the palette keeps the stored alpha: 0xFF00FF00 picked
// over 0x40000000 becomes 0x4000FF00.
TEST_F(ResizeFields, OuterBorderColourThroughThePopUpAppliesOnlyWhatChanged) {
  struct rRow {
    const char* name;
    std::function<void(rComposition&)> setup;
    std::function<void(const rResizeEdit&)> act;
    uint32_t stored;
    tCalls calls;
  };
  const auto none = [](rComposition&) {};
  // Gives the border a gradient in use, so that picking even the same colour has something to
  // switch off and must bring a refit.
  const auto used_gradient = [](rComposition& s) {
    s.rs_brdgrd = std::make_unique<rGradient>();
    s.rs_brdgrd->used = 1;
  };
  // The order of calls differs between the routines: a mixed or picked colour syncs first and then
  // refits, while "Use Gradient" refits first. Without a gradient it makes no call at all.
  const std::vector<rRow> rows = {
      {"mixer: another colour", none, [](const rResizeEdit& e) { resize_color_mixed(e, 0x80FF0000u); }, 0x80FF0000u,
       {kResizeSync, kResizeRefitNow}},
      {"mixer: the same colour", none, [](const rResizeEdit& e) { resize_color_mixed(e, 0xFF000000u); }, 0xFF000000u,
       {kResizeSync}},
      {"mixer: the same colour, a used gradient goes off", used_gradient,
       [](const rResizeEdit& e) { resize_color_mixed(e, 0xFF000000u); }, 0xFF000000u,
       {kResizeSync, kResizeRefitNow}},
      {"palette keeps the alpha", [](rComposition& s) { s.rs_brdclr = 0x40000000u; },
       [](const rResizeEdit& e) { resize_color_picked(e, 0xFF00FF00u); }, 0x4000FF00u,
       {kResizeSync, kResizeRefitNow}},
      {"Use Gradient without one: nothing", none, [](const rResizeEdit& e) { resize_color_use_gradient(e); },
       0xFF000000u, {}},
      {"Use Gradient flips it and applies", used_gradient, [](const rResizeEdit& e) { resize_color_use_gradient(e); },
       0xFF000000u, {kResizeRefitNow, kResizeSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = rComposition::Create();
    c().df_resize = true;
    row.setup(c());
    composer.output_view = true;
    composer.calls.clear();
    row.act(page);
    EXPECT_EQ(c().rs_brdclr, row.stored);
    EXPECT_EQ(composer.calls, row.calls);
  }
}

TEST(ResizeLists, FilterLinesMapToTheirCodes) {
  const std::vector<std::pair<std::string, uint8_t>> want = {
      {"None", 0},     {"Bilinear (fastest)", 1}, {"Hermite", 3}, {"Hanning", 2},  {"Hamming", 11},
      {"Kaiser", 12},  {"Gaussian", 14},          {"Quadric", 4}, {"Mitchell", 13}, {"Bicubic (slowest)", 5},
  };
  // The table is indexed by line, so it needs an entry for each of the `cnResizeFilters` lines.
  for (int32_t line = 0; line < cnResizeFilters; ++line) {
    EXPECT_EQ(resize_filter_caption(line), want[size_t(line)].first);
    EXPECT_EQ(resize_filter_code(line), want[size_t(line)].second);
    // The way back must give the same line, or a reopened window would show another filter than
    // the one stored.
    EXPECT_EQ(resize_filter_line(want[size_t(line)].second), line);
  }
  EXPECT_EQ(resize_filter_code(cnResizeFilters), 0);
  EXPECT_EQ(resize_filter_code(-1), 0);
  EXPECT_EQ(resize_filter_line(99), 0);
}

TEST(ResizeLists, AlignmentCodesAndLines) {
  struct rRow {
    bool vertical;
    int32_t line;
    uint8_t code;
  };
  for (const rRow& row : {rRow{true, 0, ALIGN_TOP}, rRow{true, 1, ALIGN_CENTER}, rRow{true, 2, ALIGN_BOTTOM},
                          rRow{false, 0, ALIGN_LEFT}, rRow{false, 1, ALIGN_CENTER}, rRow{false, 2, ALIGN_RIGHT}}) {
    // A new record and recorder for each row, so no alignment is left over from the row before.
    rCaptureCommons commons;
    cResizeRecorder composer;
    const rResizeEdit e{{commons, composer}, composer};
    resize_set_align(e, row.vertical, row.line);
    EXPECT_EQ(row.vertical ? commons.composition->rs_alvert : commons.composition->rs_alhorz, row.code);
    EXPECT_EQ(resize_align_line(row.code, row.vertical), row.line);
  }
  // A stored code out of place shows the last line.
  EXPECT_EQ(resize_align_line(ALIGN_LEFT, true), 2);
  // 7 is not taken as left or centre, so it falls to the last line as well.
  EXPECT_EQ(resize_align_line(7, false), 2);
}

// Two values must survive the reset: the `df_resize` switch and `rs_outwtm`. All the others
// changed below have to return to their defaults.
TEST_F(ResizeFields, ResetRestoresEveryResizeValueButTheSwitch) {
  commons.composition = rComposition::Create();
  c().df_resize = false;
  // Flipped away from its default, so a reset that wrote the default back would be noticed.
  c().rs_outwtm = !c().rs_outwtm;
  const bool layer = c().rs_outwtm;
  c().rs_preuse = false, c().rs_scluse = true, c().rs_rscale = 30, c().rs_filter = 3, c().rs_method = false;
  c().rs_larger = true, c().rs_brduse = true, c().rs_outbrd = 9, c().rs_alvert = ALIGN_TOP;
  composer.calls.clear();
  resize_reset(page);
  // The expected record is a fresh one with just the two kept values carried over, so one
  // comparison covers all the changed fields together.
  auto fresh = rComposition::Create();
  fresh->df_resize = false;
  fresh->rs_outwtm = layer;
  EXPECT_TRUE(c().Equals(fresh.get()));
  // No refit is expected, because resizing is off and the page refits only while it is on.
  EXPECT_EQ(composer.calls, (tCalls{kResizeSize, kResizeSync}));
}

}  // namespace
