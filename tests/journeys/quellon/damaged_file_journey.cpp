// Damaged file: Ctrl+O on a copy of a document with flipped bytes, and on an empty file,
// says "Can't Open" with its reason; after Return the composition on the canvas is the one
// before, and exports as before, pixel for pixel.
#include "tests/journeys/quellon/quellon_journey.h"

#include <filesystem>

#include "tests/support/zef_test_file.h"

namespace quellon_journey {

namespace fs = std::filesystem;

TEST_F(Journey, DamagedFile) {
  ASSERT_TRUE(Start());
  const auto target = PatternWindow(480, 320);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  const rJourneyImage before = ExportPng();
  ASSERT_FALSE(before.Empty());

  // In the compositions folder, where the question opens: each document is named by its name
  // alone, as a user names it (a whole path passes the name box's completion lists).
  const std::string document = Documents() + "/kept.Screenshot";
  ASSERT_TRUE(SaveAs(document));

  // A copy with bytes flipped all through its second half, where its picture lies, and an
  // empty file.
  std::string bytes = zef_test::read_file(document);
  ASSERT_GT(bytes.size(), 4000u) << document;
  for (const size_t tenth : {5, 6, 7, 8, 9}) {
    const size_t at = bytes.size() * tenth / 10;
    for (size_t i = at; i < at + 3; ++i) bytes[i] = char(~bytes[i]);
  }
  const std::string flipped = Documents() + "/flipped.Screenshot", empty = Documents() + "/empty.Screenshot";
  zef_test::write_file(flipped, bytes);
  zef_test::write_file(empty, "");

  for (const std::string& file : {flipped, empty}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(Open(file));
    // The load's "Wait please" box may come and go first: "Can't Open" is the box with the
    // red heading of an error, painted, active.
    tJourneyWindow refusal = 0;
    ASSERT_TRUE(wait_for("\"Can't Open\" shown and active", [&] {
      refusal = Dialog();
      return refusal && active_window() == refusal && grab_rect(window_client(refusal)).Count(0xA61E1E, 8) > 2000;
    }));
    save_screenshot("damaged-file-cant-open-" + fs::path(file).stem().string() + ".png", window_frame(refusal));
    ASSERT_TRUE(input.Key("Return"));
    ASSERT_TRUE(WaitNoDialog());
    EXPECT_TRUE(wait_for("the composition still on the canvas", [&] { return PatternInComposer(); }));
    const rJourneyImage after = ExportPng();
    EXPECT_TRUE(same_pixels(after, before)) << after.width << " x " << after.height;
  }
}

}  // namespace quellon_journey
