// The progress card offscreen: the swing and the turn of the animation, the labels of the
// mode and the progress, a missing picture, the redraws with Animate off, and the start
// hook the window sets.
#include "setup/com_setup_anim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "support/zef_test_resources.h"
#include "tests/setup/com_setup_test.h"

using namespace setup_test;

namespace {

// A card of the setup window's panel size, shown by a view without a window; its timer is
// stopped and its clock reads the test's time.
struct rCardFixture {
  rCardFixture() {
    register_pictures();
    card = std::make_unique<TAnimScene>();
    card->StopTimer();
    card->SetClockSource([this](rDate& date, rTime& time) {
      date = rDate{.day = 4, .month = 5, .year = 2024, .day_of_week = 7};
      time = now;
    });
    card->SetControl(&view);
    card->SetMessage("Wait please, performing Update ...");
  }
  ~rCardFixture() { card->SetControl(nullptr); }
  rPixels Render() {
    tScenePicture picture(card.get());
    return pixels_of(picture.Bitmap());
  }

  qln_test::cFakeView view{152, 328};
  rTime now{.hour = 10, .minute = 20, .second = 30};
  std::unique_ptr<TAnimScene> card;
};

// Inside the band of the labels from y1 to y2 of the panel.
auto band(int32_t y1, int32_t y2) {
  return [y1, y2](int32_t, int32_t y) { return y >= y1 && y < y2; };
}

}  // namespace

TEST(SetupCard, AFullTurnTakes720TicksAndTheSwingStaysNear50) {
  rCardFixture f;
  f.card->SetAnimate(true);
  EXPECT_EQ(f.card->Rotation(), 360);
  EXPECT_FALSE(f.card->RotateForward());
  double low = 0, high = 0;
  int swing_turns = 0;
  bool up = f.card->SwingUp();
  for (int tick = 1; tick <= 1440; ++tick) {
    f.card->Tick();
    low = std::min(low, f.card->Swing());
    high = std::max(high, f.card->Swing());
    if (f.card->SwingUp() != up) ++swing_turns, up = f.card->SwingUp();
    if (tick == 719) EXPECT_EQ(f.card->Rotation(), 0.5);
    if (tick == 720) {
      EXPECT_EQ(f.card->Rotation(), 0);
      EXPECT_TRUE(f.card->RotateForward());
    }
  }
  EXPECT_EQ(f.card->Rotation(), 360);
  EXPECT_FALSE(f.card->RotateForward());
  // The swing turns at the first step beyond 50 and beyond -50.
  const double step = std::numbers::pi / 12;
  EXPECT_GT(high, 50);
  EXPECT_LE(high, 50 + step);
  EXPECT_LT(low, -50);
  EXPECT_GE(low, -50 - step);
  EXPECT_GE(swing_turns, 4);

  // Without Animate nothing moves.
  f.card->SetAnimate(false);
  const double swing = f.card->Swing(), rotation = f.card->Rotation();
  for (int i = 0; i < 10; ++i) f.card->Tick();
  EXPECT_EQ(f.card->Swing(), swing);
  EXPECT_EQ(f.card->Rotation(), rotation);
}

TEST(SetupCard, TheLabelsFollowTheModeAndTheProgress) {
  rCardFixture f;
  struct Row {
    eInstallMode mode;
    int32_t progress;
    std::array<std::string, 3> mode_lines, progress_lines;
  } rows[] = {
      {INSTALL_NEW, 0, {"Installing", "Full", "version"}, {"Installation", "progress:", "0 %"}},
      {INSTALL_NEW, 37, {"Installing", "Full", "version"}, {"Installation", "progress:", "37 %"}},
      {INSTALL_UPDATE, 100, {"Updating", "existing", "version"}, {"Update", "progress:", "100 %"}},
  };
  for (const Row& row : rows) {
    f.card->SetMode(row.mode);
    f.card->SetProgress(row.progress);
    EXPECT_EQ(f.card->ModeLines(), row.mode_lines) << row.progress;
    EXPECT_EQ(f.card->ProgressLines(), row.progress_lines) << row.progress;
  }

  // What the picture shows: the mode's lines from 8/15 of the height, the progress's from
  // 12/15; a change of one leaves the rest of the picture as it was.
  const int32_t mode_top = 328 * 8 / 15 - 4, progress_top = 328 * 12 / 15 - 4;
  f.card->SetMode(INSTALL_NEW);
  f.card->SetProgress(37);
  const rPixels installing = f.Render();
  f.card->SetMode(INSTALL_UPDATE);
  const rPixels updating = f.Render();
  EXPECT_GT(differing(installing, updating, 32, band(mode_top, progress_top)), 50);
  EXPECT_GT(differing(installing, updating, 32, band(progress_top, progress_top + 20)), 20);
  EXPECT_EQ(differing(installing, updating, 0, band(0, mode_top)), 0);
  f.card->SetProgress(38);
  const rPixels further = f.Render();
  EXPECT_GT(differing(updating, further, 32, band(progress_top + 25, 327)), 10);
  EXPECT_EQ(differing(updating, further, 0, band(0, progress_top + 25)), 0);
  // The mode in green.
  int64_t green = 0;
  for (int32_t y = mode_top; y < progress_top; ++y)
    for (int32_t x = 0; x < 152; ++x) {
      const uint32_t p = updating.At(x, y);
      if (((p >> 8) & 0xFF) > 80 && ((p >> 16) & 0xFF) < 60 && (p & 0xFF) < 60) ++green;
    }
  EXPECT_GT(green, 20);
}

TEST(SetupCard, TheCardIsDrawnWithoutAMissingPicture) {
  rPixels with, without;
  {
    rCardFixture f;
    EXPECT_TRUE(f.card->HasPicture());
    with = f.Render();
  }
  {
    zef_test::cHiddenResource hidden("..\\tran_inst.png");
    rCardFixture f;
    EXPECT_FALSE(f.card->HasPicture());
    without = f.Render();
  }
  ASSERT_EQ(without.width, 152);
  // The card's place: the picture with it, the checkerboard without; the labels alike.
  const auto card_area = [](int32_t x, int32_t y) { return x > 8 && x < 144 && y > 110 && y < 148; };
  EXPECT_GT(differing(with, without, 16, card_area), 1000);
  EXPECT_EQ(differing(with, without, 0, band(328 * 8 / 15 - 4, 327)), 0);
  // The checkerboard's squares without the picture: white and light blue.
  const uint32_t light = without.At(20, 130);
  EXPECT_TRUE(light == 0xFFFFFFFFu || channel_distance(light, 0xFFD0D0FFu) <= 2) << std::hex << light;
}

TEST(SetupCard, WithAnimateOffItRedrawsOnlyWhenTheSecondChanges) {
  rCardFixture f;
  f.card->Tick();
  int32_t repaints = f.view.repaints;
  for (int i = 0; i < 5; ++i) f.card->Tick();
  EXPECT_EQ(f.view.repaints, repaints);
  f.now.second = 31;
  f.card->Tick();
  EXPECT_EQ(f.view.repaints, repaints + 1);
  f.card->Tick();
  EXPECT_EQ(f.view.repaints, repaints + 1);
  EXPECT_DOUBLE_EQ(f.card->Clock().hands.second, 90 - 31 * 6 + 360);

  // Animated, every tick redraws.
  f.card->SetAnimate(true);
  repaints = f.view.repaints;
  for (int i = 0; i < 5; ++i) f.card->Tick();
  EXPECT_EQ(f.view.repaints, repaints + 5);
}

TEST(SetupCard, TheStartHookRunsOnceAtTheFirstTickAfterTheTrigger) {
  rCardFixture f;
  int starts = 0;
  f.card->SetStartHook([&] { ++starts; });
  f.card->Tick();
  EXPECT_EQ(starts, 0);
  f.card->TriggerStart();
  EXPECT_TRUE(f.card->StartTriggered());
  EXPECT_EQ(starts, 0);
  f.card->Tick();
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(f.card->StartTriggered());
  f.card->Tick();
  EXPECT_EQ(starts, 1);
  // Armed twice before a tick: one start.
  f.card->TriggerStart();
  f.card->TriggerStart();
  f.card->Tick();
  f.card->Tick();
  EXPECT_EQ(starts, 2);
}

TEST(SetupCard, ALongMessageIsSetSmallerAboveThePicture) {
  rCardFixture f;
  struct Row {
    const char* message;
    bool smaller;
  };
  for (const Row& row : {Row{"Welcome to the Pictavon Free 3.20 Installer.", false},
                         Row{"You must agree with License conditions to proceed further.", true},
                         Row{"Now, choose the destination directory for installation files ...", true},
                         Row{"Wait please, performing Update ...", false}}) {
    SCOPED_TRACE(row.message);
    f.card->SetMessage(row.message);
    f.Render();
    EXPECT_GT(f.card->StatusHeight(), 0);
    EXPECT_LE(f.card->StatusHeight(), 160) << "three lines at the card's size";
    EXPECT_EQ(f.card->StatusSize() < 32, row.smaller);
  }
}

TEST(SetupCard, TheCardIsTheFaceOfItsClock) {
  rCardFixture f;
  const rClockCommons& clock = f.card->Clock();
  EXPECT_EQ(clock.face.outer, cnCardClockOuter);
  EXPECT_EQ(clock.face.inner, cnCardClockInner);
  EXPECT_NEAR(f.card->Card().x1, 53.2, 1e-9);
  EXPECT_NEAR(f.card->Card().x2, 326.8, 1e-9);
  // The two settings the setup program changes.
  EXPECT_EQ(clock.settings.flags2[4], 1);
  EXPECT_EQ(clock.style.colors[11], 0xFFFFFFFFu);
  // The time the card reads at each tick.
  f.card->Tick();
  EXPECT_EQ(clock.time.minute, 20);
  EXPECT_EQ(clock.date.year, 2024);
}
