// The tool bar's state: adding entries, radio groups, alternatives, hints, the glow phase,
// merged redraws and the column layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/widgets/qln_toolbar.h"
#include "framework/raster/zef_bitmaps.h"

namespace {

// An opened image of one w x h bitmap, owned by the entry it is given to.
cImage* icon(int32_t w, int32_t h) {
  auto* image = new cImage(w, h, 0);
  auto* bm = new cBitmap(w, h, bmf_32BGRA);
  EXPECT_TRUE(bm->Allocate(w, h));
  EXPECT_TRUE(image->AdoptBitmap(bm));
  return image;
}

struct rBar {
  rBar() {
    state.Redraw = [this] { ++redraws; };
  }
  rToolbarEntry* Add(int32_t column, int32_t w, int32_t h, int32_t group = 0, bool down = false) {
    return state.AddEntry("hint", column, icon(w, h), true, [this](rToolbarEntry* e) { clicks.push_back(e); },
                          group, down);
  }
  cToolbarState state;
  int32_t redraws = 0;
  std::vector<rToolbarEntry*> clicks;
};

TEST(Toolbar, AddEntryRefusesMissingOrUnopenedImages) {
  rBar bar;
  EXPECT_EQ(bar.state.AddEntry("a", 1, nullptr, false, nullptr, 0, false), nullptr);
  cImage closed(4, 4, 0);
  EXPECT_EQ(bar.state.AddEntry("b", 1, &closed, false, nullptr, 0, false), nullptr);
  EXPECT_EQ(bar.state.entries.Count(), 0u);
  bar.state.AddAlternative("c", &closed, false, 1);
  EXPECT_EQ(bar.state.alternatives.Count(), 0u);
}

TEST(Toolbar, GroupsKeepAtMostOneEntryDown) {
  rBar bar;
  rToolbarEntry* a = bar.Add(1, 10, 10, 1, true);
  rToolbarEntry* b = bar.Add(1, 10, 10, 1, false);  // a new grouped entry releases the group
  EXPECT_FALSE(a->down);
  EXPECT_FALSE(b->down);
  bar.state.SetEntryDown(a, true);
  rToolbarEntry* plain1 = bar.Add(2, 10, 10);
  rToolbarEntry* plain2 = bar.Add(2, 10, 10);
  bar.state.SetEntryDown(plain1, true);
  bar.state.SetEntryDown(plain2, true);  // group 0 releases too when set down
  EXPECT_TRUE(a->down);
  EXPECT_FALSE(plain1->down);
  EXPECT_TRUE(plain2->down);
  bar.state.SetEntryDown(b, true);
  EXPECT_FALSE(a->down);
  EXPECT_TRUE(b->down);
  // Disabling releases.
  bar.state.SetEntryEnabled(b, false);
  EXPECT_FALSE(b->down);
  // Entries of another bar are ignored.
  rBar other;
  rToolbarEntry* stranger = other.Add(1, 10, 10);
  const int32_t before = bar.redraws;
  bar.state.SetEntryDown(stranger, true);
  bar.state.SetEntryEnabled(stranger, false);
  EXPECT_EQ(bar.redraws, before);
  EXPECT_FALSE(stranger->down);
}

TEST(Toolbar, ReleaseOverTogglesGroupedEntriesAndFires) {
  rBar bar;
  rToolbarEntry* a = bar.Add(1, 10, 10, 2, true);
  rToolbarEntry* b = bar.Add(1, 10, 10, 2, false);
  bar.state.SetEntryDown(a, true);
  // Press a, release over a: the down entry of the group comes up and still fires.
  bar.state.pressed = a;
  bar.state.hovered = a;
  bar.state.ReleaseOver();
  EXPECT_FALSE(a->down);
  EXPECT_FALSE(b->down);
  ASSERT_EQ(bar.clicks.size(), 1u);
  EXPECT_EQ(bar.clicks[0], a);
  // Press b, release elsewhere: nothing.
  bar.state.pressed = b;
  bar.state.hovered = nullptr;
  bar.state.ReleaseOver();
  bar.state.hovered = a;
  bar.state.ReleaseOver();
  EXPECT_EQ(bar.clicks.size(), 1u);
  EXPECT_FALSE(b->down);
}

TEST(Toolbar, AlternativesAndHints) {
  rBar bar;
  rToolbarEntry* e = bar.Add(1, 10, 10);
  e->hint = "Own";
  bar.state.AddAlternative("Other", icon(5, 5), true, 7);
  bar.state.SetEntryAlternative(e, 7);
  bar.state.hovered = e;
  EXPECT_EQ(bar.state.HintText(), "Other");
  bar.state.SetEntryAlternative(e, 99);  // unknown key: own image and hint again
  EXPECT_EQ(e->alternative, nullptr);
  EXPECT_EQ(bar.state.HintText(), "Own");
  e->on_menu = [](rToolbarEntry*) {};
  EXPECT_EQ(bar.state.HintText(), "Own\r\n(Click triangle or Right Click for menu)");
  bar.state.SetEntryEnabled(e, false);
  EXPECT_EQ(bar.state.HintText(), "Own\r\n(Not available now)");
  bar.state.hovered = nullptr;
  EXPECT_EQ(bar.state.HintText(), "");
}

TEST(Toolbar, GlowPhaseSwingsBetweenMinus110And160) {
  cToolbarState state;
  int32_t low = 0, high = 0;
  for (int32_t i = 0; i < 200; ++i) {
    state.StepGlow();
    low = std::min(low, state.glow_phase);
    high = std::max(high, state.glow_phase);
  }
  EXPECT_EQ(low, -110);
  EXPECT_EQ(high, 160);
}

TEST(Toolbar, BeginUpdateMergesRedraws) {
  rBar bar;
  rToolbarEntry* a = bar.Add(1, 10, 10, 1);
  rToolbarEntry* b = bar.Add(1, 10, 10, 1);
  bar.state.BeginUpdate();
  bar.state.SetEntryDown(a, true);
  bar.state.SetEntryDown(b, true);
  bar.state.SetEntryEnabled(a, false);
  EXPECT_EQ(bar.redraws, 0);
  bar.state.EndUpdate();
  EXPECT_EQ(bar.redraws, 1);
  bar.state.BeginUpdate();
  bar.state.EndUpdate();  // nothing changed: no redraw
  EXPECT_EQ(bar.redraws, 1);
  bar.state.ReleaseGroup(5);  // nothing released: no redraw
  EXPECT_EQ(bar.redraws, 1);
}

TEST(Toolbar, Layout) {
  struct rCase {
    const char* name;
    double width, height;
    std::vector<std::pair<int32_t, int32_t>> icons;  // column 1, sizes
    bool placed;
    bool scaled;
    double scale;
    double x0, width0;
  };
  // Spacing 10, row gap 10; one column of width W - 20.
  const std::vector<rCase> cases = {
      {"no entries", 100, 100, {}, false, false, 1.0, 0, 0},
      {"column of 2 px", 22, 100, {{10, 10}}, false, false, 1.0, 0, 0},
      {"narrow icon centred", 60, 100, {{20, 20}}, true, false, 1.0, 20, 20},
      {"wide icon scaled to column", 60, 100, {{80, 40}}, true, false, 1.0, 10, 40},
      {"too tall column shrinks", 60, 50, {{20, 20}, {20, 20}}, true, true, 50.0 / 70.0, 20, 20},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rBar bar;
    for (const auto& [w, h] : c.icons) bar.Add(1, w, h);
    double last = 0;
    const rToolbarLayout layout = bar.state.entries.Layout(c.width, c.height, 10, 10, last);
    EXPECT_EQ(layout.scaled, c.scaled);
    if (c.scaled) {  // the scale only counts when scaled
      EXPECT_NEAR(layout.scale, c.scale, 1e-9);
    }
    for (size_t i = 0; i < bar.state.entries.Count(); ++i) EXPECT_EQ(bar.state.entries.Item(i)->placed, c.placed);
    if (c.placed) {
      EXPECT_NEAR(bar.state.entries.Item(0)->x, c.x0, 1e-9);
      EXPECT_NEAR(bar.state.entries.Item(0)->width, c.width0, 1e-9);
    }
  }
}

}  // namespace
