// The gradient page of the tool pane offscreen, over the callout of the view fixtures with
// its gradient attribute: what each answer of the gradient editor window leaves in the
// element, that the window edits a copy, that the element is written only under the root's
// lock, when the change handler runs, and where the window is first placed.
#include "tools/editors/edit_attr_gradient.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_gradient.h"
#include "tests/support/zef_test_image.h"
#include "tests/tools/editors/zef_test_attr_pages.h"
#include "tests/views/zef_test_views.h"
#include "tools/kit/com_color_choice.h"

namespace {

constexpr uint32_t cnStored = 0xFFFFFFFFu;  // c1 of the fixture's gradient
constexpr uint32_t cnEdited = 0xFF00C000u;  // what the window makes of c1
constexpr double cnNone = -1;               // the watched value without a gradient

struct GradientPage : ::testing::Test {
  GradientPage() {
    root = zef_test::full_callout();
    attrs.Collect(root.get());
    attr = cToolAttrs::FindKind(&attrs, ATTR_GRADIENT);
    element = attr ? gradient_of_entry(attr->mEntry) : nullptr;
    page.Bind(attr, attr, [this](rToolAttr* a) {
      changes.push_back(a);
      EXPECT_EQ(spy.depth, 0) << "the handler renders: never under the lock";
    }, &spy);
    spy.watch = [this] { return element->gradient ? double(element->gradient->c1) : cnNone; };
  }
  void TearDown() override { gGradientEditorHook = nullptr; }

  std::unique_ptr<rSkinSingleRoot> root;
  cToolAttrs attrs{"", ""};
  rToolAttr* attr = nullptr;
  rObjGradient* element = nullptr;
  zef_test::LockSpy spy;
  rCaptureCommons settings;
  TEditAttrGradient page{nullptr, &settings};
  std::vector<rToolAttr*> changes;
};

TEST_F(GradientPage, EachAnswerOfTheWindowLeavesTheElementAsTheUserChose) {
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->gradient, nullptr);
  ASSERT_EQ(element->gradient->c1, cnStored);
  const std::unique_ptr<rGradient> fixture_gradient(element->gradient->Clone());
  struct rCase {
    const char* what;
    bool had;          // the element has a gradient when the window opens
    int32_t answer;    // 1 Apply, 2 Cancel, 3 Discard
    double after;      // the element's c1 afterwards, or cnNone
    bool reported;
  };
  const rCase cases[] = {
      {"cancel without", false, 2, cnNone, false},
      {"cancel with", true, 2, cnStored, false},
      {"discard without", false, 3, cnNone, false},
      {"discard with", true, 3, cnNone, true},
      {"apply without", false, 1, cnEdited, true},
      {"apply with", true, 1, cnEdited, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    element->gradient.reset(c.had ? fixture_gradient->Clone() : nullptr);
    page.ShowGradient();
    changes.clear();
    spy.Clear();
    bool opened = false;
    page.RunGradientEditor = [&](rGradient& gradient, int32_t, int32_t) {
      opened = true;
      EXPECT_EQ(spy.depth, 0) << "the window runs an event loop: never under the lock";
      // A gradient of the element's own, or a new one with the defaults.
      if (c.had) {
        EXPECT_TRUE(gradient.Equals(fixture_gradient.get()));
        EXPECT_NE(&gradient, element->gradient.get()) << "the window edits a copy";
      } else {
        EXPECT_TRUE(gradient.Equals(rGradient::Create().get()));
        EXPECT_EQ(element->gradient, nullptr);
      }
      gradient.c1 = cnEdited;
      gradient.DropRenderer();
      return c.answer;
    };
    const double before = spy.watch();
    page.EditorClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(spy.watch(), c.after);
    EXPECT_TRUE(spy.ChangedOnlyUnderTheLock(before, c.after));
    EXPECT_EQ(changes, c.reported ? std::vector<rToolAttr*>{attr} : std::vector<rToolAttr*>{});
    // The button and the preview show what the element holds.
    if (c.after == cnNone) {
      EXPECT_EQ(page.ShownGradient(), nullptr);
      EXPECT_EQ(page.EditorButton()->ColorButtonScene().gradient, nullptr);
    } else {
      ASSERT_NE(page.ShownGradient(), nullptr);
      EXPECT_TRUE(page.ShownGradient()->Equals(element->gradient.get()));
      EXPECT_NE(page.EditorButton()->ColorButtonScene().gradient, nullptr);
    }
  }
}

TEST_F(GradientPage, ABitmapGradientOfTheToolKeepsItsPictureWhileItNamesTheSameImage) {
  ASSERT_NE(element, nullptr);
  struct rCase {
    const char* what;
    const char* image;  // what the window makes of bmpfn
    bool kept;
  };
  const rCase cases[] = {{"same image", "pic.png", true}, {"another image", "other.png", false}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // As a tool file gives it: the picture from the container, no file loading.
    element->gradient = rGradient::Create();
    element->gradient->kind = GRADIENT_BITMAP;
    element->gradient->bmpfn = "pic.png";
    element->gradient->file_loading = false;
    element->gradient->bitmap_cache = zef_test::bitmap_of(2, 2, bmf_32BGRA, [](int32_t x, int32_t) {
      return x ? 0xFF000000u : 0xFFFFFFFFu;
    });
    const cBitmap* picture = element->gradient->bitmap_cache.get();
    page.ShowGradient();
    ASSERT_NE(page.ShownGradient(), nullptr);
    EXPECT_EQ(page.ShownGradient()->bitmap_cache.get(), picture) << "the preview shares the picture";
    page.RunGradientEditor = [&](rGradient& gradient, int32_t, int32_t) {
      gradient.c1 = cnEdited;
      gradient.bmpfn = c.image;
      return 1;
    };
    page.EditorClick();
    EXPECT_EQ(element->gradient->c1, cnEdited);
    EXPECT_EQ(element->gradient->bitmap_cache.get(), c.kept ? picture : nullptr);
  }
}

TEST_F(GradientPage, TheWindowIsFirstPlacedBelowTheButtonAndAStoredPlaceIsKept) {
  ASSERT_NE(element, nullptr);
  page.move(200, 100);
  page.show();
  struct rCase {
    const char* what;
    int32_t x, y;          // stored before the click
    bool follows_button;   // stored afterwards: the point below the button
  };
  const rCase cases[] = {
      {"never placed", -1, -1, true},
      {"placed", 40, 50, false},
      {"placed at a corner", 0, 0, false},
      {"one coordinate placed", -1, 30, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings.form_grad.x = c.x;
    settings.form_grad.y = c.y;
    QPoint asked(-9, -9);
    page.RunGradientEditor = [&](rGradient&, int32_t x, int32_t y) {
      asked = QPoint(x, y);
      return 2;
    };
    page.EditorClick();
    const QPoint below = page.EditorButton()->mapToGlobal(QPoint(0, page.EditorButton()->height() + 6));
    EXPECT_EQ(asked, below);
    EXPECT_EQ(QPoint(settings.form_grad.x, settings.form_grad.y), c.follows_button ? below : QPoint(c.x, c.y));
  }
}

TEST_F(GradientPage, WithoutAWindowOrForAnotherKindNothingChanges) {
  ASSERT_NE(element, nullptr);
  // The default opens the program's window through its hook; none is installed here, and
  // an element without gradient gets none.
  const std::unique_ptr<rGradient> held = std::move(element->gradient);
  TEditAttrGradient fresh(nullptr, &settings);
  fresh.Bind(attr, attr, [this](rToolAttr* a) { changes.push_back(a); }, &spy);
  fresh.EditorClick();
  EXPECT_EQ(element->gradient, nullptr);
  element->gradient.reset(held->Clone());
  // A colour attribute has no gradient element to edit.
  rToolAttr* color = cToolAttrs::FindKind(&attrs, ATTR_COLOR);
  ASSERT_NE(color, nullptr);
  bool opened = false;
  page.Bind(color, color, [this](rToolAttr* a) { changes.push_back(a); }, &spy);
  page.RunGradientEditor = [&](rGradient&, int32_t, int32_t) {
    opened = true;
    return 3;
  };
  page.EditorClick();
  page.ShowGradient();
  EXPECT_FALSE(opened);
  EXPECT_EQ(page.ShownGradient(), nullptr);
  EXPECT_NE(element->gradient, nullptr);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
