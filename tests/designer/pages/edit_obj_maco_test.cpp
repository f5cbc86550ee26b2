// The composition mode page offscreen over the recording host: the list of the 29 modes, the
// preview at once and the element on the fifth tick, a return within the pause, a close while
// a mode is pending, a stored mode past the list, and the preview's pixels by mode.
#include "designer/pages/edit_obj_maco.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/zef_base_lists.h"
#include "framework/render/context/zef_composition.h"
#include "tests/designer/pages/com_style_page_fixture.h"

namespace {

using page_test::pixel_near;

struct MaCoPage : page_test::StylePage {
  TEditObjMaCo& OpenMode(uint8_t mode) {
    return OpenKind<TEditObjMaCo>("~<mastercomposition=XOR>", DK_MASTER_COMPOSITION, [=](rDrawEntry& e) {
      e.name = "me";
      e.value.keywords[0] = mode;
    });
  }
  // The user's choice in the list, as the arrows or the drop-down make it.
  static void Choose(TEditObjMaCo& page, int32_t index) { page.BlendMode()->setCurrentIndex(index); }
  static void Ticks(TEditObjMaCo& page, int32_t count) {
    for (int32_t i = 0; i < count; ++i) page.Delayed().Tick();
  }
};

TEST_F(MaCoPage, TheListNamesTheModesAndShowingStartsNothing) {
  auto& page = OpenMode(COMPOSITION_MULTIPLY);
  QComboBox* list = page.BlendMode();
  ASSERT_EQ(list->count(), 29);
  EXPECT_FALSE(list->isEditable());
  EXPECT_EQ(list->maxVisibleItems(), 20);
  const struct {
    int32_t index;
    const char* text;
  } names[] = {{0, "Normal Alpha Blending"}, {1, "Clear"},   {12, "XOR"},         {14, "Minus"},
               {15, "Multiply"},             {20, "Color Dodge"}, {26, "Contrast"}, {28, "Invert RGB"}};
  for (const auto& name : names) EXPECT_EQ(list->itemText(name.index).toStdString(), name.text);
  EXPECT_EQ(list->currentIndex(), COMPOSITION_MULTIPLY);
  EXPECT_FALSE(page.HasPending());
  Ticks(page, 10);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MaCoPage, AChoiceShowsAtOnceAndIsWrittenOnTheFifthTick) {
  auto& page = OpenMode(COMPOSITION_ALPHA);
  PreviewAt(page.Preview(), 72, 150);
  EXPECT_EQ(page.Preview().Scene().LastWidth(), 145);
  Choose(page, COMPOSITION_MULTIPLY);
  // The preview renders again at its next paint; the element waits.
  EXPECT_EQ(page.Preview().Scene().LastWidth(), -1);
  EXPECT_EQ(entry->value.keywords[0], COMPOSITION_ALPHA);
  for (int32_t tick = 1; tick <= 4; ++tick) {
    Ticks(page, 1);
    EXPECT_EQ(entry->value.keywords[0], COMPOSITION_ALPHA) << tick;
  }
  EXPECT_EQ(host.Calls(), "");
  Ticks(page, 1);
  EXPECT_EQ(entry->value.keywords[0], COMPOSITION_MULTIPLY);
  // Written under the lock, told after it.
  EXPECT_EQ(host.Calls(), "changed me");
  Ticks(page, 10);
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(MaCoPage, StepsWithinThePauseWriteOnlyTheLast) {
  auto& page = OpenMode(COMPOSITION_ALPHA);
  // Stepping on starts the pause again: the last mode is written once.
  for (int32_t mode = 1; mode <= 4; ++mode) {
    Choose(page, mode);
    Ticks(page, 3);
  }
  EXPECT_EQ(entry->value.keywords[0], COMPOSITION_ALPHA);
  Ticks(page, 2);
  EXPECT_EQ(entry->value.keywords[0], 4);
  EXPECT_EQ(host.ChangedCount(), 1);
  host.Calls();
  // Back to the stored mode within the pause: nothing is written, nobody is told.
  Choose(page, COMPOSITION_XOR);
  Ticks(page, 2);
  Choose(page, 4);
  Ticks(page, 10);
  EXPECT_EQ(entry->value.keywords[0], 4);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MaCoPage, AModePendingAtCloseIsWrittenOnceUnderTheLock) {
  auto& page = OpenMode(COMPOSITION_ALPHA);
  Choose(page, COMPOSITION_XOR);
  Ticks(page, 2);
  EXPECT_TRUE(page.HasPending());
  property_page_close(this->page);
  EXPECT_EQ(entry->value.keywords[0], COMPOSITION_XOR);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(MaCoPage, AStoredModePastTheListSelectsNothingAndNothingIsWrittenUnasked) {
  auto& page = OpenMode(200);
  EXPECT_EQ(page.BlendMode()->currentIndex(), -1);
  page.FlushPending();
  Ticks(page, 10);
  EXPECT_EQ(entry->value.keywords[0], 200);
  // The preview draws by alpha meanwhile.
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 0, 100), 0xFF000000u));
  // A list left without a choice never writes -1.
  Choose(page, COMPOSITION_DST);
  Choose(page, -1);
  Ticks(page, 10);
  EXPECT_EQ(entry->value.keywords[0], 200);
  EXPECT_EQ(host.Calls(), "");
  Choose(page, COMPOSITION_DST);
  page.FlushPending();
  EXPECT_EQ(entry->value.keywords[0], COMPOSITION_DST);
  EXPECT_EQ(host.ChangedCount(), 1);
}

TEST_F(MaCoPage, ThePictureIsOpenedWithThePage) {
  auto& page = OpenMode(COMPOSITION_ALPHA);
  EXPECT_EQ(page.Picture() != nullptr, resource_find("..\\comp_img.png") != nullptr);
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 55, 145, 242));
}

// ---- the preview on a canvas of its own ----

zef_test::rRGBA maco_pixel(int32_t mode, int32_t x, int32_t y, cBitmap* picture = nullptr) {
  zef_test::rCanvas canvas(145, 242);
  paint_checker_preview(canvas.rs, 145, 242, [&](cRendererSurface& rs, int32_t width, int32_t height) {
    maco_preview_draw(rs, width, height, mode, picture);
  });
  return canvas.At(x, y);
}

TEST(MaCoPreview, TheModeChangesTheOverlapOnly) {
  // Where the square lies over the disc, and where the disc shows alone.
  const zef_test::rRGBA normal = maco_pixel(COMPOSITION_ALPHA, 72, 150), xored = maco_pixel(COMPOSITION_XOR, 72, 150);
  EXPECT_FALSE(pixel_near(normal, (0xFFu << 24) | (xored.r << 16) | (xored.g << 8) | xored.b, 10))
      << normal << " / " << xored;
  const zef_test::rRGBA multiply = maco_pixel(COMPOSITION_MULTIPLY, 72, 150);
  EXPECT_FALSE(pixel_near(normal, (0xFFu << 24) | (multiply.r << 16) | (multiply.g << 8) | multiply.b, 10));
  for (int32_t mode : {int32_t(COMPOSITION_ALPHA), int32_t(COMPOSITION_XOR), int32_t(COMPOSITION_MULTIPLY)}) {
    const zef_test::rRGBA disc = maco_pixel(mode, 72, 215);
    EXPECT_GT(disc.r, 240) << mode << ": " << disc;
    EXPECT_LT(disc.b, 120) << mode << ": " << disc;
    // The frame is drawn whatever the mode.
    EXPECT_TRUE(pixel_near(maco_pixel(mode, 0, 120), 0xFF000000u)) << mode;
    EXPECT_TRUE(pixel_near(maco_pixel(mode, 144, 120), 0xFF000000u)) << mode;
  }
  // A mode past the list blends by alpha.
  const zef_test::rRGBA past = maco_pixel(200, 72, 150);
  EXPECT_TRUE(pixel_near(past, (0xFFu << 24) | (normal.r << 16) | (normal.g << 8) | normal.b, 2));
}

TEST(MaCoPreview, ThePictureStandsCentredAtTheTop) {
  auto picture = zef_test::bitmap_of(40, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF00FF00u; });
  EXPECT_TRUE(pixel_near(maco_pixel(COMPOSITION_ALPHA, 53, 16, picture.get()), 0xFF00FF00u));
  EXPECT_TRUE(pixel_near(maco_pixel(COMPOSITION_ALPHA, 91, 35, picture.get()), 0xFF00FF00u));
  EXPECT_FALSE(pixel_near(maco_pixel(COMPOSITION_ALPHA, 51, 16, picture.get()), 0xFF00FF00u));
  EXPECT_FALSE(pixel_near(maco_pixel(COMPOSITION_ALPHA, 72, 37, picture.get()), 0xFF00FF00u));
}

}  // namespace
