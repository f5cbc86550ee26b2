// The value and zoom pages of the tool pane offscreen, over tools read from the view
// fixtures: what each control shows of a tool value (out of range ones included), what it
// writes, that it writes under the root's lock, and when the change handler runs.
#include "tools/editors/edit_attr_value.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "elements/kinds/com_skins_merge.h"
#include "tests/tools/editors/zef_test_attr_pages.h"
#include "tests/views/zef_test_views.h"

namespace {

using zef_test::full_callout;
using zef_test::LockSpy;
using zef_test::tool_fixture;

// Fixture shared by the value and zoom pages. It keeps only the spy and the list of changes; tools
// and pages are locals of the tests, so a watch that captures them must not be called after they
// are gone.
struct ValuePages : ::testing::Test {
  void Bind(TEditAttrBase& page, rToolAttr* attr) {
    page.Bind(attr, attr, [this](rToolAttr* a) {
      changes.push_back(a);
      EXPECT_EQ(spy.depth, 0) << "the handler renders: never under the lock";
    }, &spy);
  }
  LockSpy spy;
  std::vector<rToolAttr*> changes;
};

// Finds an attribute and notes a missing one as a non-fatal failure, so callers still have to
// assert before using the result.
rToolAttr* attr_of(cToolAttrs& attrs, uint8_t kind) {
  rToolAttr* attr = cToolAttrs::FindKind(&attrs, kind);
  EXPECT_NE(attr, nullptr) << int(kind);
  return attr;
}

TEST_F(ValuePages, TheValuePageShowsWidthsAndSpacingsWithinItsControlsAndWritesOnlyChanges) {
  auto root = full_callout();
  ASSERT_NE(root, nullptr);
  cToolAttrs attrs("", "");
  attrs.Collect(root.get());
  struct rCase {
    const char* what;
    uint8_t kind;
    double stored;
    const char* caption;
    double edit_max;
    double shown;  // the spin edit
    int slider;
  };
  // The slider drops the fraction and does not round, so 12.75 gives 12. The spin edit and the
  // slider are limited separately: width 250 shows fully in the edit while the slider stops at 99,
  // and -3 shows as 0 in both.
  const rCase cases[] = {
      {"width", ATTR_PENWIDTH, 2.5, "Width (px)", 999, 2.5, 2},
      {"width beyond the slider", ATTR_PENWIDTH, 250, "Width (px)", 999, 250, 99},
      {"huge width", ATTR_PENWIDTH, 1e9, "Width (px)", 999, 999, 99},
      {"negative width", ATTR_PENWIDTH, -3, "Width (px)", 999, 0, 0},
      {"spacing", ATTR_TEXTSPACING, 12.75, "Spacing (px)", 99, 12.75, 12},
      {"spacing tops at 99", ATTR_TEXTSPACING, 250, "Spacing (px)", 99, 99, 99},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    rToolAttr* attr = attr_of(attrs, c.kind);
    ASSERT_NE(attr, nullptr);
    attr->mEntry->value.number = c.stored;
    // A new page for each case, so nothing shown for the previous value can carry over.
    TEditAttrValue page(nullptr);
    Bind(page, attr);
    changes.clear();
    page.ShowValue();
    EXPECT_EQ(page.Caption()->text().toStdString(), c.caption);
    // The page itself is never shown, so isVisible would be false for any child; isVisibleTo tells
    // whether the edit would appear along with the page.
    EXPECT_TRUE(page.Edit()->isVisibleTo(&page));
    EXPECT_EQ(page.Edit()->maximum(), c.edit_max);
    EXPECT_DOUBLE_EQ(page.Edit()->value(), c.shown);
    EXPECT_EQ(page.Slider()->minimum(), 0);
    EXPECT_EQ(page.Slider()->maximum(), 99);
    EXPECT_EQ(page.Slider()->value(), c.slider);
    // Showing held the value to the controls but wrote nothing.
    EXPECT_EQ(attr->mEntry->value.number, c.stored);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(spy.at_lock.empty());

    // The slider writes whole numbers; the spin edit follows it.
    spy.watch = [attr] { return attr->mEntry->value.number; };
    // No case leaves the slider at 40 beforehand, so the signal is sure to fire.
    page.Slider()->setValue(40);
    EXPECT_EQ(attr->mEntry->value.number, 40);
    EXPECT_DOUBLE_EQ(page.Edit()->value(), 40);
    // The spin edit writes its own value; the slider follows, held to its end.
    page.Edit()->setValue(c.edit_max);
    // The slider moves to 99 to follow the edit, and that move must not write 99 over the edit's
    // 999.
    EXPECT_EQ(attr->mEntry->value.number, c.edit_max);
    EXPECT_EQ(page.Slider()->value(), 99);
    // The same value again is no change.
    page.EditChange(c.edit_max);
    // Two changes for three inputs: 40 and the maximum. The repeated maximum goes straight to the
    // handler, as the spin box would send no signal for it.
    EXPECT_EQ(changes.size(), 2u);
    // Each write happened under the lock: old value when taken, new when given back.
    EXPECT_EQ(spy.at_lock, (std::vector<double>{c.stored, 40}));
    EXPECT_EQ(spy.at_unlock, (std::vector<double>{40, c.edit_max}));
    // The spy lives longer than this case's page and should record nothing outside the steps
    // watched; the next case also expects an empty at_lock after showing.
    spy.watch = nullptr;
    spy.at_lock.clear();
    spy.at_unlock.clear();
  }
}

TEST_F(ValuePages, TheValuePageShowsNothingForAnotherKindAndWritesNothing) {
  rDrawEntry width;
  width.kind = DK_PEN_WIDTH;
  width.value.number = 4;
  struct rCase {
    const char* what;
    uint8_t kind;
  };
  // The entry is a valid pen width throughout, so the attribute's kind decides. The last case has
  // a kind the page does handle, but over an entry that does not fit it.
  const rCase cases[] = {{"colour kind", ATTR_COLOR}, {"zoom kind", ATTR_MG_ZOOM}, {"spacing on a width", ATTR_TEXTSPACING}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    rToolAttr attr;
    attr.mKind = c.kind;
    attr.mEntry = &width;
    TEditAttrValue page(nullptr);
    Bind(page, &attr);
    page.ShowValue();
    EXPECT_FALSE(page.Edit()->isVisibleTo(&page));
    EXPECT_FALSE(page.Slider()->isVisibleTo(&page));
    // The hidden controls' handlers are called directly, with values other than the stored 4, so a
    // write would be noticed.
    page.SliderChange(20);
    page.EditChange(30);
    EXPECT_EQ(width.value.number, 4);
    EXPECT_TRUE(changes.empty());
  }
}

TEST_F(ValuePages, TheZoomPageKeepsTheStoredRangeItsSliderTheLensBand) {
  auto root = tool_fixture("magnifier.txt", TOOL_MAGNIFIER);
  ASSERT_NE(root, nullptr);
  cToolAttrs attrs("", "");
  attrs.Collect(root.get());
  rToolAttr* attr = attr_of(attrs, ATTR_MG_ZOOM);
  ASSERT_NE(attr, nullptr);
  auto* lens = dynamic_cast<rObjShapeMerge*>(attr->mEntry->Element());
  ASSERT_NE(lens, nullptr);
  struct rCase {
    int32_t stored;
    int shown, slider;
  };
  // The edit holds the zoom to 100..2000 and the slider to 100..500, each on its own: 800 shows as
  // 800 and 500, and 5000 as 2000 and 500.
  const rCase shows[] = {{250, 250, 250}, {800, 800, 500}, {2000, 2000, 500}, {-5, 100, 100}, {5000, 2000, 500}};
  for (const rCase& c : shows) {
    SCOPED_TRACE(c.stored);
    lens->dzoom = c.stored;
    TEditAttrZoom page(nullptr);
    Bind(page, attr);
    changes.clear();
    page.ShowValue();
    EXPECT_EQ(page.Edit()->minimum(), 100);
    EXPECT_EQ(page.Edit()->maximum(), 2000);
    EXPECT_EQ(page.Edit()->suffix().toStdString(), " %");
    EXPECT_EQ(page.Slider()->minimum(), 100);
    EXPECT_EQ(page.Slider()->maximum(), 500);
    EXPECT_EQ(page.Edit()->value(), c.shown);
    EXPECT_EQ(page.Slider()->value(), c.slider);
    EXPECT_EQ(lens->dzoom, c.stored) << "unwritten until changed";
    EXPECT_TRUE(changes.empty());
  }

  TEditAttrZoom page(nullptr);
  Bind(page, attr);
  // Set after Bind, so ShowValue is needed to bring the controls to 800 and 500 before the steps
  // start.
  lens->dzoom = 800;
  page.ShowValue();
  changes.clear();
  // The zoom is a 32-bit integer, which a double holds exactly, so the recorded values can be
  // compared for equality.
  spy.watch = [lens] { return lens->dzoom; };
  struct rStep {
    const char* what;
    bool slider;
    int value;
    int32_t zoom;
    int slider_after;
    size_t changes;
  };
  // At 1500 the slider moves from 300 to its end at 500, and the zoom must stay 1500: a control
  // that merely follows may not write its own limited value back.
  const rStep steps[] = {
      {"slider", true, 300, 300, 300, 1},
      {"spin beyond the slider", false, 1500, 1500, 500, 2},
      {"spin top", false, 2000, 2000, 500, 3},
      {"same again", false, 2000, 2000, 500, 3},
      {"slider bottom", true, 100, 100, 100, 4},
  };
  for (const rStep& s : steps) {
    SCOPED_TRACE(s.what);
    // The slider goes through its signal, the spin edit through its handler, which must then also
    // bring the edit's shown value into line.
    if (s.slider)
      page.Slider()->setValue(s.value);
    else
      page.EditChange(s.value);
    EXPECT_EQ(lens->dzoom, s.zoom);
    EXPECT_EQ(page.Edit()->value(), s.zoom);
    EXPECT_EQ(page.Slider()->value(), s.slider_after);
    EXPECT_EQ(changes.size(), s.changes);
  }
  // Four locks for five steps, as the repeat takes none. Each value seen on taking the lock equals
  // the one seen at the previous release, so nothing was written in between.
  EXPECT_EQ(spy.at_lock, (std::vector<double>{800, 300, 1500, 2000}));
  EXPECT_EQ(spy.at_unlock, (std::vector<double>{300, 1500, 2000, 100}));
}

}  // namespace
