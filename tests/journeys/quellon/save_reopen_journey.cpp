// Save and reopen: a composition saved with Ctrl+S, the composer closed and brought back
// from the tray, a new composition started and the document opened with Ctrl+O exports
// the same image as before, pixel for pixel.
#include "tests/journeys/quellon/quellon_journey.h"

namespace quellon_journey {

TEST_F(Journey, SaveAndReopen) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow();
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  const rJourneyImage before = ExportPng();
  ASSERT_FALSE(before.Empty());

  // Ctrl+S asks for a name: the composition has none. It is kept in the compositions folder
  // the question opens in.
  const std::string document = Documents() + "/kept.Screenshot";
  ASSERT_TRUE(SaveAs(document));

  // Closed, and back from the tray icon.
  ASSERT_TRUE(CloseAndShowFromTray());
  ASSERT_TRUE(wait_for("the composition still on the canvas", [&] { return PatternInComposer(); }));

  // A new composition (the saved one is left without a question), then the document.
  ASSERT_TRUE(PressUntil({"Control_L", "n"}, [&] { return !PatternInComposer() && TilesShown(); },
                         "the empty composition's start tiles"));
  ASSERT_TRUE(Open(document));
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(wait_for("the document on the canvas", [&] { return PatternInComposer(); }));
  ASSERT_TRUE(WaitComposerActive());
  save_screenshot("save-reopen-composer.png", window_frame(Composer()));
  const rJourneyImage after = ExportPng();
  EXPECT_TRUE(same_pixels(after, before)) << after.width << " x " << after.height;
}

}  // namespace quellon_journey
