// The font page of the tool pane offscreen, over the callout of the view fixtures with its
// font attribute and the tests' pinned fonts: the families it lists, what it shows of a
// stored font (aliases and out-of-range sizes included), what each control writes, that it
// writes under the root's lock, and when the change handler runs.
#include "tools/editors/edit_attr_font.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_font.h"
#include "framework/render/text/zef_font_files.h"
#include "tests/tools/editors/zef_test_attr_pages.h"
#include "tests/views/zef_test_views.h"

namespace {

// Fixture that binds the page to the callout's font attribute with a lock spy in place of the
// root's lock. The page is declared after the root, the attributes and the spy, so it goes before
// them.
struct FontPage : ::testing::Test {
  FontPage() {
    root = zef_test::full_callout();
    attrs.Collect(root.get());
    attr = cToolAttrs::FindKind(&attrs, ATTR_FONT);
    // The font stays null when the attribute, its entry or the element type is missing; tests that
    // use it assert on it first, because Watched() dereferences it.
    font = attr && attr->mEntry ? dynamic_cast<rObjFont*>(attr->mEntry->Element()) : nullptr;
    page.Bind(attr, attr, [this](rToolAttr* a) {
      changes.push_back(a);
      EXPECT_EQ(spy.depth, 0) << "the handler renders: never under the lock";
    }, &spy);
  }
  // The font as one number: a change of any part changes it.
  double Watched() const {
    // Size 14.5 contributes 145 and the controls' top size 999 contributes 9990, so within that
    // range the size stays below the 1e7 step between two face values.
    return double(std::hash<std::string>{}(font->face) % 1000) * 1e7 + font->size * 10 + font->attr;
  }
  std::string ShownFace() const { return page.FaceBox()->currentText().toStdString(); }

  std::unique_ptr<rSkinSingleRoot> root;
  cToolAttrs attrs{"", ""};
  rToolAttr* attr = nullptr;
  rObjFont* font = nullptr;
  zef_test::LockSpy spy;
  TEditAttrFont page{nullptr};
  std::vector<rToolAttr*> changes;
};

TEST_F(FontPage, TheFaceListIsTheInstalledFamiliesAndArialIsPreselectedByItsAlias) {
  std::vector<std::string> listed;
  for (int i = 0; i < page.FaceBox()->count(); ++i) listed.push_back(page.FaceBox()->itemText(i).toStdString());
  // Comparing whole vectors checks the order of the families too, not just their presence.
  EXPECT_EQ(listed, font_families());
  // MatchFixedString ignores case, so an "arial" row would be found as well.
  EXPECT_EQ(page.FaceBox()->findText("Arial", Qt::MatchFixedString), -1) << "an alias is no family of its own";
  EXPECT_EQ(page.FaceBox()->maxVisibleItems(), 15);
  // Before any font is shown the page stands on "Arial".
  EXPECT_EQ(ShownFace(), "Liberation Sans");
  EXPECT_EQ(page.SizeBox()->minimum(), 0);
  EXPECT_EQ(page.SizeBox()->maximum(), 999);
}

TEST_F(FontPage, ShowingHoldsTheStoredFontToTheControlsAndWritesNothing) {
  ASSERT_NE(font, nullptr);
  struct rCase {
    const char* face;
    double size;
    uint8_t attr;
    const char* shown_face;  // "" for no row
    int shown_size;
    bool bold, italic;
  };
  // The size box cuts off fractions (20.75 shows 20) and holds the rest to 0..999: 1e9 shows 999,
  // while -4 and a NaN show 0. Faces match without regard to case, and an unknown or empty face
  // selects no row.
  const rCase cases[] = {
      {"Arial", 14, TEXT_BOLD, "Liberation Sans", 14, true, false},
      {"DejaVu Sans", 20.75, TEXT_ITALIC, "DejaVu Sans", 20, false, true},
      {"dejavu sans", 8, TEXT_BOLD | TEXT_ITALIC, "DejaVu Sans", 8, true, true},
      {"Courier New", 0, 0, "Liberation Mono", 0, false, false},
      {"Verdana", 1e9, 0, "DejaVu Sans", 999, false, false},
      {"Made-Up Face 4711", -4, 0, "", 0, false, false},
      {"", std::numeric_limits<double>::quiet_NaN(), 0, "", 0, false, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.face);
    font->face = c.face;
    font->size = c.size;
    font->attr = c.attr;
    const double before = Watched();
    // The watch is set before ShowFont so that a lock taken while showing would leave an entry in
    // at_lock.
    spy.watch = [this] { return Watched(); };
    page.ShowFont();
    EXPECT_EQ(ShownFace(), c.shown_face);
    EXPECT_EQ(page.SizeBox()->value(), c.shown_size);
    EXPECT_EQ(page.BoldAction()->isChecked(), c.bold);
    EXPECT_EQ(page.ItalicAction()->isChecked(), c.italic);
    EXPECT_EQ(font->face, c.face) << "unwritten until changed";
    // A NaN is unequal to itself, so comparing Watched() before and after would fail even with the
    // font untouched.
    if (std::isnan(c.size))
      EXPECT_TRUE(std::isnan(font->size));
    else
      EXPECT_EQ(Watched(), before);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(spy.at_lock.empty());
    spy.watch = nullptr;
  }
}

// Runs one sequence of steps on a single page, so the expected font and the change count of a step
// build on those of the step before.
TEST_F(FontPage, EachControlWritesItsPartUnderTheLockAndReportsRealChanges) {
  ASSERT_NE(font, nullptr);
  font->face = "Arial";
  font->size = 14.5;
  font->attr = TEXT_BOLD;
  // The controls must show the stored font before the first step; the size box then stands at 14
  // while 14.5 is stored.
  page.ShowFont();
  const double before = Watched();
  spy.watch = [this] { return Watched(); };
  struct rStep {
    const char* what;
    std::function<void()> act;
    const char* face;
    double size;
    uint8_t attr;
    size_t changes;
  };
  // The repeats and the whole size call the handlers directly, because Qt's boxes send no change
  // signal when set to the value they already show. SizeChange(14) is still a real change, as it
  // is compared with the stored 14.5 and not with the box.
  const rStep steps[] = {
      {"face", [&] { page.FaceBox()->setCurrentIndex(page.FaceBox()->findText("DejaVu Serif")); }, "DejaVu Serif", 14.5,
       TEXT_BOLD, 1},
      {"the face again", [&] { page.FaceChange(page.FaceBox()->currentIndex()); }, "DejaVu Serif", 14.5, TEXT_BOLD, 1},
      {"the shown whole size", [&] { page.SizeChange(14); }, "DejaVu Serif", 14, TEXT_BOLD, 2},
      {"the same size", [&] { page.SizeChange(14); }, "DejaVu Serif", 14, TEXT_BOLD, 2},
      {"size", [&] { page.SizeBox()->setValue(30); }, "DejaVu Serif", 30, TEXT_BOLD, 3},
      {"bold off", [&] { page.BoldAction()->trigger(); }, "DejaVu Serif", 30, 0, 4},
      {"italic on", [&] { page.ItalicAction()->trigger(); }, "DejaVu Serif", 30, TEXT_ITALIC, 5},
      {"bold on", [&] { page.BoldClick(); }, "DejaVu Serif", 30, TEXT_BOLD | TEXT_ITALIC, 6},
      {"size 0", [&] { page.SizeBox()->setValue(0); }, "DejaVu Serif", 0, TEXT_BOLD | TEXT_ITALIC, 7},
  };
  for (const rStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(font->face, s.face);
    EXPECT_EQ(font->size, s.size);
    EXPECT_EQ(font->attr, s.attr);
    // The flags share one byte, so switching bold must leave the italic bit alone: "bold on" after
    // "italic on" ends with both set.
    EXPECT_EQ(page.BoldAction()->isChecked(), bool(s.attr & TEXT_BOLD));
    EXPECT_EQ(page.ItalicAction()->isChecked(), bool(s.attr & TEXT_ITALIC));
    EXPECT_EQ(changes.size(), s.changes);
  }
  EXPECT_TRUE(spy.ChangedOnlyUnderTheLock(before, Watched()));
  // Seven of the nine steps change the font. The two repeats take no lock at all, so the
  // comparison with the stored value comes before locking.
  EXPECT_EQ(spy.at_lock.size(), 7u);
  for (rToolAttr* a : changes) EXPECT_EQ(a, attr);
}

TEST_F(FontPage, AnAttributeOfAnotherKindIsLeftAlone) {
  rToolAttr* width = cToolAttrs::FindKind(&attrs, ATTR_PENWIDTH);
  ASSERT_NE(width, nullptr);
  // Binding again replaces the font attribute from the constructor, so the calls below reach the
  // page with a width that has no font element.
  page.Bind(width, width, [this](rToolAttr* a) { changes.push_back(a); }, &spy);
  page.ShowFont();
  page.SizeChange(40);
  page.BoldClick();
  page.FaceChange(0);
  EXPECT_EQ(page.FontElement(), nullptr);
  EXPECT_TRUE(changes.empty());
  // Depth 0 shows that no lock is still held, and the empty list that none was taken.
  EXPECT_TRUE(spy.at_lock.empty() && spy.depth == 0);
}

}  // namespace
