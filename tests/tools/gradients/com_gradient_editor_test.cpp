// The gradient editor's model: the controls both ways with their clamps, the kind buttons,
// the randomizer with its history and tools, the animation and the results of Apply.
#include "tools/gradients/com_gradient_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/render/context/zef_gradient.h"
#include "support/zef_test.h"

namespace {

// Two end colours and two stops, each of a different colour and all opaque. The randomizer test
// relies on exactly these two stops and their offsets, 0.2 and 0.7.
std::unique_ptr<rGradient> three_stops() {
  auto g = rGradient::Create();
  g->c1 = 0xFF102030;
  g->c2 = 0xFF405060;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.2, 0xFF111111);
  g->stops->AddStop(0.7, 0xFF222222);
  return g;
}

// The part of a gradient that the randomizer tests compare. The stops are a copy of its own, so a
// snapshot stays as it was when the working gradient is randomized again.
struct rSet {
  uint32_t c1, c2;
  std::unique_ptr<cColorEntries> stops;
};
rSet set_of(const rGradient& g) { return {g.c1, g.c2, color_entries_copy(g.stops.get())}; }
// Looks at the two colours and the stops only; gradients that differ in kind, angle or distances
// still count as the same here.
bool same_gradient(const rGradient& g, const rSet& s) {
  return g.c1 == s.c1 && g.c2 == s.c2 && color_entries_equal(g.stops.get(), s.stops.get());
}

TEST(GradientEditorControls, KindButtonsBothWays) {
  struct Case {
    uint8_t kind;
    int32_t button;
  };
  // Button 10 is the catch-all: it stands for the bitmap kind and for kinds without a button of
  // their own, including a number such as 200 that may come from a file.
  const Case cases[] = {
      {GRADIENT_LINEAR_X, 0}, {GRADIENT_RADIAL_FOCUS, 3}, {GRADIENT_XY_SQRT, 8}, {GRADIENT_AUTO_CONTOUR, 9},
      {GRADIENT_BITMAP, 10},  {GRADIENT_CONTOUR, 10},      {GRADIENT_NONE, 10},   {GRADIENT_GOURAUD_TRIANGLES, 10},
      {200, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(grad_kind_button(c.kind), c.button) << int(c.kind);
  // From button to kind and back must give the same button. The other direction cannot hold,
  // because several kinds share button 10.
  for (int32_t b = 0; b < cnGradKindButtons; ++b) EXPECT_EQ(grad_kind_button(grad_kind_of_button(b)), b);
  EXPECT_STREQ(grad_kind_button_caption(9), "Contour");

  // CONTOUR from a file shows "Bitmap" and keeps 10 until another button is clicked.
  auto g = rGradient::Create();
  g->kind = GRADIENT_CONTOUR;
  cGradientEditor editor(g.get(), std::mt19937(1));
  EXPECT_EQ(grad_kind_button(editor.Working()->kind), cnGradKindBitmapButton);
  // Writing another control must not turn the kind into the one its button stands for, or opening
  // and editing a contour gradient would make it a bitmap.
  editor.Write(GRAD_CTL_D1, 5);
  EXPECT_EQ(editor.Working()->kind, GRADIENT_CONTOUR);
  // WriteKind returns flags for what has to be repainted, here both the preview and the transform.
  EXPECT_EQ(editor.WriteKind(9), GRAD_REPAINT_PREVIEW | GRAD_REPAINT_TRANSFORM);
  EXPECT_EQ(editor.Working()->kind, GRADIENT_AUTO_CONTOUR);

  const uint8_t kinds[] = {GRADIENT_BITMAP, GRADIENT_RADIAL_FOCUS, GRADIENT_LINEAR_X};
  for (uint8_t kind : kinds) {
    EXPECT_STREQ(grad_flip_caption(kind), kind == GRADIENT_BITMAP ? "Bitmap" : "Flip Stops");
    EXPECT_EQ(grad_focus_visible(kind), kind == GRADIENT_RADIAL_FOCUS);
  }
}

TEST(GradientEditorControls, ValuesClampAndScaleBothWays) {
  struct Case {
    eGradControl control;
    double typed;
    double shown;                       // what the control shows afterwards
    // A pointer to member lets one loop check a different field in each row.
    double rGradient::*field;           // the double field written, or none
    double stored;
  };
  // The two period controls show the stored value x100, the other distortion controls in this
  // table x10, and distances, angle and skew as they are: 250 typed as the period is stored as
  // 2.5. Rounding belongs to the display alone, so 12.6 shows as 13 but is stored as 12.6.
  const Case cases[] = {
      {GRAD_CTL_D2, 12000, 9999, &rGradient::d2, 9999},
      {GRAD_CTL_D1, -5, 0, &rGradient::d1, 0},
      {GRAD_CTL_D1, 12.6, 13, &rGradient::d1, 12.6},  // shown rounded
      {GRAD_CTL_DSPE, 250, 250, &rGradient::dspe, 2.5},
      {GRAD_CTL_DIPE, 7, 7, &rGradient::dipe, 0.07},
      {GRAD_CTL_DSAM, 35, 35, &rGradient::dsam, 3.5},
      {GRAD_CTL_DIAM, 5, 5, &rGradient::diam, 0.5},
      {GRAD_CTL_DSPH, -12, -12, &rGradient::dsph, -1.2},
      {GRAD_CTL_DIPH, 3, 3, &rGradient::diph, 0.3},
      {GRAD_CTL_RANG, 400, 360, &rGradient::rang, 360},
      {GRAD_CTL_SKWX, 0.3, 0.3, &rGradient::skwx, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(grad_control_info(c.control).caption);
    // A null gradient is allowed: the editor then works on a gradient of its own. Each row gets a
    // new editor, so no earlier write can hide a wrong clamp.
    cGradientEditor editor(nullptr, std::mt19937(1));
    editor.Write(c.control, c.typed);
    EXPECT_DOUBLE_EQ(editor.Working()->*c.field, c.stored);
    EXPECT_DOUBLE_EQ(editor.Value(c.control), c.shown);
  }
  struct Whole {
    eGradControl control;
    double typed;
    int32_t rGradient::*field;
    int32_t stored;
  };
  // Whole-number fields are cut and not rounded, so 99.9 steps become 99, and they are held to
  // their range: 300 gives alpha 255, and 1 step becomes 2.
  const Whole wholes[] = {
      {GRAD_CTL_ALPHA, 300, &rGradient::alpha, 255}, {GRAD_CTL_ALPHA, -1, &rGradient::alpha, 0},
      {GRAD_CTL_STEPS, 1, &rGradient::steps, 2},     {GRAD_CTL_STEPS, 5000, &rGradient::steps, 4096},
      {GRAD_CTL_STEPS, 99.9, &rGradient::steps, 99}, {GRAD_CTL_MAXS, 0, &rGradient::maxs, 1},
      {GRAD_CTL_MAXS, 150, &rGradient::maxs, 99},    {GRAD_CTL_DSMS, 25.7, &rGradient::dsms, 25},
  };
  for (const Whole& c : wholes) {
    SCOPED_TRACE(grad_control_info(c.control).caption);
    cGradientEditor editor(nullptr, std::mt19937(1));
    editor.Write(c.control, c.typed);
    EXPECT_EQ(editor.Working()->*c.field, c.stored);
    EXPECT_EQ(editor.Value(c.control), c.stored);
  }
  // Shown from a record: the period x100 and the others x10, rounded; an unknown
  // distortion checks "Wave".
  auto g = rGradient::Create();
  // 1.234 x 100 = 123.4 shows as 123, and 12.36 x 10 = 123.6 shows as 124.
  g->dspe = 1.234;
  g->dsam = 12.36;
  g->dist = 9;
  cGradientEditor editor(g.get(), std::mt19937(1));
  EXPECT_EQ(editor.Value(GRAD_CTL_DSPE), 123);
  EXPECT_EQ(editor.Value(GRAD_CTL_DSAM), 124);
  EXPECT_EQ(editor.Value(GRAD_CTL_DIST), GRADIENT_DIST_WAVE);
  // A non-finite value changes nothing.
  EXPECT_EQ(editor.Write(GRAD_CTL_D2, std::numeric_limits<double>::quiet_NaN()), 0);
  // 1000 is what a newly created gradient holds, as this test never sets d2.
  EXPECT_EQ(editor.Working()->d2, 1000);
}

// The seed is fixed, so each run makes the same three sets: the one the editor opened with and one
// from each Randomize.
TEST(GradientEditorRandomizer, UndoAndRedoWalkTheHistory) {
  auto caller = three_stops();
  cGradientEditor editor(caller.get(), std::mt19937(7));
  EXPECT_FALSE(editor.UndoEnabled());
  EXPECT_FALSE(editor.RedoEnabled());
  const rSet first = set_of(*editor.Working());
  editor.Randomize();
  const rSet second = set_of(*editor.Working());
  EXPECT_FALSE(same_gradient(*editor.Working(), first));
  EXPECT_TRUE(editor.UndoEnabled());
  EXPECT_FALSE(editor.RedoEnabled());
  editor.Randomize();
  const rSet third = set_of(*editor.Working());

  struct Step {
    const char* name;
    void (cGradientEditor::*action)();
    const rSet* shows;
    bool undo, redo;
  };
  // The rows are one walk and depend on their order, each starting where the last one ended. An
  // undo at the first set stays there, and the walk ends on the third set with nothing left to
  // redo.
  const Step steps[] = {
      {"undo", &cGradientEditor::Undo, &second, true, true},
      {"undo", &cGradientEditor::Undo, &first, false, true},
      {"undo at the start", &cGradientEditor::Undo, &first, false, true},
      {"redo", &cGradientEditor::Redo, &second, true, true},
      {"redo", &cGradientEditor::Redo, &third, true, false},
      {"undo", &cGradientEditor::Undo, &second, true, true},
      {"redo after undo", &cGradientEditor::Redo, &third, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    (editor.*s.action)();
    EXPECT_TRUE(same_gradient(*editor.Working(), *s.shows));
    EXPECT_EQ(editor.UndoEnabled(), s.undo);
    EXPECT_EQ(editor.RedoEnabled(), s.redo);
  }
  // New, Load and Apply keep the history.
  const int32_t kept = editor.History().Count();
  editor.New();
  EXPECT_EQ(editor.History().Count(), kept);
  editor.Apply();
  EXPECT_EQ(editor.History().Count(), kept);
  // New changed the working gradient but neither the history nor the place in it. That place is
  // still the third set, so one undo leads to the second.
  editor.Undo();
  EXPECT_TRUE(same_gradient(*editor.Working(), second));
}

TEST(GradientEditorRandomizer, StopsTooAndItsMaximum) {
  // Off: the count and offsets stay, only colours change; all opaque, channels 0..254.
  auto caller = three_stops();
  cGradientEditor editor(caller.get(), std::mt19937(3));
  for (int32_t i = 0; i < 20; ++i) {
    editor.Randomize();
    const rGradient& g = *editor.Working();
    ASSERT_EQ(g.stops->Count(), 2);
    // Stops are counted from 1, so with a count of 2 the valid positions are 1 and 2.
    EXPECT_EQ(g.stops->At(1)->offs, 0.2);
    EXPECT_EQ(g.stops->At(2)->offs, 0.7);
    for (uint32_t c : {g.c1, g.c2, g.stops->At(1)->color}) {
      EXPECT_EQ(c >> 24, 0xFFu);
      for (int shift : {0, 8, 16}) EXPECT_NE((c >> shift) & 0xFF, 0xFFu);
    }
  }
  // On with maxs 1: 0 or 1 stops, both seen over a run; with 5 never more than 5.
  for (int32_t maxs : {1, 5}) {
    // Seed and number of rounds belong together: the checks below need both extremes to turn up
    // within these 60 draws.
    cGradientEditor e(caller.get(), std::mt19937(11));
    e.Write(GRAD_CTL_STOO, 1);
    e.Write(GRAD_CTL_MAXS, maxs);
    std::set<int32_t> counts;
    for (int32_t i = 0; i < 60; ++i) {
      e.Randomize();
      const cColorEntries* stops = e.Working()->stops.get();
      // A gradient without stops may have no list at all, which counts as 0.
      counts.insert(stops ? stops->Count() : 0);
      if (stops) {
        for (int32_t k = 1; k <= stops->Count(); ++k) EXPECT_TRUE(stops->At(k)->offs >= 0 && stops->At(k)->offs < 1);
      }
    }
    // The set is sorted, so its first element is the smallest count seen and its last the largest.
    // The largest must equal maxs, which shows both that the limit holds and that it is reached.
    EXPECT_EQ(*counts.begin(), 0);
    EXPECT_EQ(*counts.rbegin(), maxs);
  }
}

TEST(GradientEditorAnimation, TicksRestartsAndApply) {
  auto caller = rGradient::Create();
  cGradientEditor editor(caller.get(), std::mt19937(1));
  // Refers to the working gradient itself, so the test can put the animation at a chosen point
  // without going through the controls and their scaling.
  rGradient& g = *editor.Working();
  g.dxph = 0;
  editor.Write(GRAD_CTL_DIPE, 50);  // 0.5 per tick
  editor.Write(GRAD_CTL_DXPE, 1);
  editor.StartAnimation();
  EXPECT_TRUE(editor.Animating());
  editor.Tick();
  editor.Tick();
  // Two ticks of 0.5 add 1.0 to a period that started at 1.0; the control shows it x100, as 200.
  EXPECT_DOUBLE_EQ(g.dspe, 2.0);
  EXPECT_EQ(editor.Value(GRAD_CTL_DSPE), 200);
  // Running up to the limit turns the step; toggling "+/-" restarts it at dipe.
  g.dspe = 99.8;
  // 99.8 + 0.5 would pass the limit, so the step turns negative and the period runs back down.
  editor.Tick();
  EXPECT_LT(g.step_period, 0);
  editor.Write(GRAD_CTL_DXPE, 0);
  EXPECT_DOUBLE_EQ(g.step_period, 0.5);
  editor.Write(GRAD_CTL_DXPE, 1);
  // Set by hand to show that writing 1 over a 1 restarts the step as well; the write counts, not a
  // change of value.
  g.step_period = -0.5;
  editor.Write(GRAD_CTL_DXPE, 1);
  EXPECT_DOUBLE_EQ(g.step_period, 0.5);
  // The interval: dsms, at least 1 ms.
  editor.Write(GRAD_CTL_DSMS, 0);
  EXPECT_EQ(editor.AnimationInterval(), 1);
  editor.Write(GRAD_CTL_DSMS, 40);
  EXPECT_EQ(editor.AnimationInterval(), 40);
  // Apply hands the animated values over.
  const double animated = g.dspe;
  EXPECT_EQ(editor.Apply(), cnGradientApplied);
  EXPECT_EQ(caller->dspe, animated);
  EXPECT_EQ(caller->step_period, 0.5);
}

TEST(GradientEditorResults, ApplyTakesTheWorkingCopy) {
  zef_test::TempDir dir;
  auto caller = three_stops();
  // Clone returns a raw pointer that the caller owns, hence the unique_ptr around it.
  const auto original = std::unique_ptr<rGradient>(caller->Clone());
  {
    // Without Apply the caller's record never changes.
    cGradientEditor editor(caller.get(), std::mt19937(1));
    editor.Randomize();
    editor.Write(GRAD_CTL_D2, 77);
    EXPECT_TRUE(caller->Equals(original.get()));
  }
  // Asked again once the editor is gone, as its destruction must not write to the caller's
  // gradient either.
  EXPECT_TRUE(caller->Equals(original.get()));

  cGradientEditor editor(caller.get(), std::mt19937(1));
  editor.Write(GRAD_CTL_RANG, 30);
  editor.Randomize();
  // Taken before Apply, so the comparison does not depend on what Apply leaves in the working
  // gradient.
  const auto expected = std::unique_ptr<rGradient>(editor.Working()->Clone());
  EXPECT_EQ(editor.Apply(), cnGradientApplied);
  EXPECT_TRUE(caller->Equals(expected.get()));

  // Without a caller's gradient Apply does nothing.
  cGradientEditor alone(nullptr, std::mt19937(1));
  EXPECT_EQ(alone.Apply(), 0);

  // From the library the current item is loaded first; a failed load stops Apply.
  auto doc = rGradient::Create();
  doc->kind = GRADIENT_XY;
  ASSERT_TRUE(gradient_document_write(dir / "item.Gradient", doc.get()));
  auto target = three_stops();
  const auto target_before = std::unique_ptr<rGradient>(target->Clone());
  cGradientEditor library(target.get(), std::mt19937(1));
  // The file cannot be loaded, so Apply returns 0 and stops before it touches the target.
  EXPECT_EQ(library.Apply(dir / "missing.Gradient"), 0);
  EXPECT_TRUE(target->Equals(target_before.get()));
  EXPECT_EQ(library.Apply(dir / "item.Gradient"), cnGradientApplied);
  // With a path the target takes the gradient from the file, not the working copy made from its
  // own colours and stops when the editor opened.
  EXPECT_TRUE(target->Equals(doc.get()));
}

}  // namespace
