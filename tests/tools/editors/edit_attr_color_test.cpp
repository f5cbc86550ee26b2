// The colour page of the tool pane offscreen: what each palette and the mixer write into the
// attribute's colour command, which alpha they keep, and when the change handler runs.
#include "tools/editors/edit_attr_color.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <vector>

#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/model/com_skins.h"
#include "tools/kit/com_color_grid.h"

namespace {

// Fixture with one fill colour entry and the page bound to it. The page is declared after the
// entry, the attribute and the pool it points to, so it is destroyed before them.
struct ColorPage : ::testing::Test {
  ColorPage() {
    entry.kind = DK_FILL_COLOR;
    // Half alpha (0x80) differs from the 0xFF of the palette colours, so a lost alpha shows up in
    // the result.
    entry.value.color = 0x80FF0000u;
    attr.mKind = ATTR_COLOR;
    attr.mEntry = &entry;
    page.Bind(&attr, &attr, [this](rToolAttr* a) { changes.push_back(a); });
  }

  rDrawEntry entry;
  rToolAttr attr;
  cPoolWebSafe pool;
  TEditAttrColor page{nullptr, &pool};
  std::vector<rToolAttr*> changes;
};

TEST_F(ColorPage, PalettesKeepTheAlphaTheMixerSetsItAndOnlyRealChangesAreReported) {
  struct rCase {
    const char* what;
    bool mixer;
    uint32_t chosen;    // the palette's cell or the mixer's answer
    bool mixer_ok;
    uint32_t expected;  // the attribute's colour afterwards
    bool reported;
  };
  // A palette pick replaces only the low 24 bits: 0xFF00FF00 over 0x80FF0000 gives 0x8000FF00.
  // Picking 0xFFFF0000 therefore gives the old value again and counts as no change. The mixer's
  // answer is taken whole, alpha included.
  const rCase cases[] = {
      {"palette keeps alpha", false, 0xFF00FF00u, true, 0x8000FF00u, true},
      {"palette same colour", false, 0xFFFF0000u, true, 0x80FF0000u, false},
      {"mixer sets alpha", true, 0x2000FF00u, true, 0x2000FF00u, true},
      {"mixer same colour", true, 0x80FF0000u, true, 0x80FF0000u, false},
      {"mixer cancelled", true, 0xFF0000FFu, false, 0x80FF0000u, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry is written behind the page's back, so SyncPalette must follow to bring the
    // controls up to date before the case runs.
    entry.value.color = 0x80FF0000u;
    page.SyncPalette();
    changes.clear();
    uint32_t shown_to_mixer = 0;
    // This mixer overwrites its argument even when it returns false, so the cancelled case proves
    // that the page drops the colour and does not merely find it untouched.
    page.RunMixerWindow = [&](uint32_t& color, int32_t, int32_t) {
      shown_to_mixer = color;
      color = c.chosen;
      return c.mixer_ok;
    };
    if (c.mixer) {
      page.MixerClick();
      EXPECT_EQ(shown_to_mixer, 0x80FF0000u);
    } else {
      page.PaletteClick(c.chosen);
    }
    EXPECT_EQ(entry.value.color, c.expected);
    EXPECT_EQ(page.MixerButton()->ButtonColor(), c.expected);
    EXPECT_EQ(changes.size(), c.reported ? 1u : 0u);
    if (c.reported) EXPECT_EQ(changes.front(), &attr);
  }
}

TEST_F(ColorPage, QuickPaletteCellsPickThroughTheSameRule) {
  cColorPaletteGrid* quick = page.QuickPalette();
  ASSERT_GT(quick->Columns(), 0);
  const uint32_t cell = quick->Cell(0, 0);
  quick->Click(0, 0);
  EXPECT_EQ(entry.value.color, (0x80000000u | (cell & 0xFFFFFFu)));
  // The quick palette frames the colour now set.
  EXPECT_EQ(quick->Marked(), 0);
}

TEST_F(ColorPage, WebSafePopupMarksThePoolsColourAndAPickClosesIt) {
  ASSERT_GT(pool.Count(), 0);
  const uint32_t in_pool = pool.ColorAt(3, 5);
  entry.value.color = 0x40000000u | (in_pool & 0xFFFFFFu);
  page.WebColorsClick();
  cColorPaletteGrid* web = page.WebPalette();
  EXPECT_EQ(web->Columns(), pool.Columns());
  EXPECT_EQ(web->Rows(), pool.Rows());
  ASSERT_GE(web->Marked(), 0);
  // Marked() counts cells row by row: with 10 columns, index 23 would be column 3, row 2.
  EXPECT_EQ(web->Cell(web->Marked() % web->Columns(), web->Marked() / web->Columns()) & 0xFFFFFFu,
            in_pool & 0xFFFFFFu);
  // A colour outside the pool marks nothing.
  entry.value.color = 0xFF123457u;
  // The popup is closed and opened again because the entry was changed directly; the mark is
  // worked out anew on opening.
  page.WebMenu()->close();
  page.WebColorsClick();
  EXPECT_EQ(web->Marked(), -1);
  web->Click(0, 0);
  // The alpha is now 0xFF, taken from the colour set directly above and not from the earlier 0x40.
  EXPECT_EQ(entry.value.color, 0xFF000000u | (pool.ColorAt(0, 0) & 0xFFFFFFu));
  EXPECT_FALSE(page.WebMenu()->isVisible());
}

TEST_F(ColorPage, AnAttributeWithoutAColourCommandIsLeftAlone) {
  rDrawEntry other;
  other.kind = DK_PEN_WIDTH;
  other.value.number = 2.5;
  rToolAttr width;
  width.mKind = ATTR_PENWIDTH;
  width.mEntry = &other;
  page.Bind(&width, &width, [this](rToolAttr* a) { changes.push_back(a); });
  // The mixer accepts with a real colour, so an untouched width cannot be put down to a cancelled
  // window.
  page.RunMixerWindow = [](uint32_t& color, int32_t, int32_t) {
    color = 0xFF00FF00u;
    return true;
  };
  page.PaletteClick(0xFF00FF00u);
  page.MixerClick();
  EXPECT_EQ(page.AttrColor(), 0u);
  EXPECT_DOUBLE_EQ(other.value.number, 2.5);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
