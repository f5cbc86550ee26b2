// The open tool saved as a picture: "Save As Image ..." from the canvas's right-click menu,
// the PNG filter and a name typed into the save dialog, "Show Image ?" answered No; the file
// holds the design at the size it has on the canvas, on transparency. Then the help centre
// opened from the Help menu and closed.
#include <filesystem>
#include <string>

#include "tests/journeys/designer/designer_journey.h"

namespace designer_journey {

namespace {

namespace fs = std::filesystem;

// The document's frame on the canvas: a dashed blue line around the design.
bool frame_blue(uint32_t rgb) { return blue(rgb) > 200 && red(rgb) < 170 && green(rgb) < 170; }

}  // namespace

TEST_F(Journey, DesignerImage) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  const std::string pictures = home.Home() + "/Pictures";
  fs::create_directories(pictures);
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));
  // The picture takes the size of the design's frame on the canvas, at the zoom the open
  // fitted it to: the canvas inside its border, once the fitted view holds still.
  const rJourneyRect canvas{client.x + client.width * 35 / 100, client.y + client.height * 22 / 100,
                            client.width * 65 / 100 - 20, client.height * 66 / 100};
  cStillPicture fitted(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the design fitted", [&] { return fitted.Settled(grab_rect(canvas)); }));
  const rJourneyRect frame = grab_rect(canvas).InkBox(frame_blue);
  ASSERT_FALSE(frame.Empty());

  // ---- the canvas's menu, its last item ----
  ASSERT_TRUE(ClickForMenu({design.x + 10, design.y + 10}, "the canvas's menu", 3));
  save_screenshot("designer_image_menu.png");
  input.Key("Up");
  input.Key("Return");
  tJourneyWindow dialog = 0;
  // Titled after what is saved: the whole design (no thumbnail box is focused).
  ASSERT_TRUE(WaitDialog("Save Scene As an Image", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the save dialog"));
  save_screenshot("designer_image_dialog.png", window_frame(dialog));
  // PNG is the first filter, the one the dialog offers; the name goes without extension.
  ASSERT_TRUE(input.Type(pictures + "/callout"));
  // A Return that comes while the dialog still completes the typed folder goes into that
  // folder, the name staying typed: a user presses it again.
  bool saved = false;
  for (int32_t attempt = 0; attempt < 3 && !saved; ++attempt) {
    input.Key("Return");
    saved = holds_within([&] { return !window_viewable(dialog); }, 1500);
  }
  ASSERT_TRUE(saved) << "the save dialog gone";
  // The question bears the program's title; "Show Image ?" is its heading.
  tJourneyWindow question = 0;
  ASSERT_TRUE(WaitDialog(cnCaption, question));
  ASSERT_TRUE(WaitDrawn(question, "the question"));
  save_screenshot("designer_image_question.png", window_frame(question));
  // Yes has the focus; No is next to it.
  input.Key("Tab");
  input.Key("Return");
  ASSERT_TRUE(WaitNoDialog());

  const rJourneyImage image = read_png(pictures + "/callout.png");
  ASSERT_FALSE(image.Empty());
  EXPECT_NEAR(image.width, frame.width, 3);
  EXPECT_NEAR(image.height, frame.height, 3);
  EXPECT_EQ(image.At(0, image.height - 1) >> 24, 0u) << "a transparent corner";
  EXPECT_GT(image.At(image.width / 4, image.height / 4) >> 24, 0u) << "the callout's body";

  // ---- the help centre from the Help menu, closed by keyboard ----
  ASSERT_TRUE(MenuKeys({"Right", "Right", "Down"}, "the Help menu"));
  save_screenshot("designer_image_help_menu.png");
  input.Key("Return");
  tJourneyWindow help = 0;
  ASSERT_TRUE(WaitDialog("", help));
  ASSERT_TRUE(WaitDrawn(help, "the help centre"));
  save_screenshot("designer_image_help.png", window_frame(help));
  input.Chord({"Alt_L", "F4"});
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(CloseByKeyboard());
}

}  // namespace designer_journey
