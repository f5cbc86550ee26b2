// Drag frames: a picture dragged in small steps over a 1920 x 1080 composition of 50 objects,
// each with a drop shadow (ten pictures, shapes, arrows, callouts and text boxes), follows
// the pointer, and the canvas's frame times are recorded while it does (the program writes
// them where PICTAVON_FRAME_TIMES says). Times are not asserted: the median and the worst
// frame are written to the output and to "drag-frames.txt" beside the screenshots.
#include "tests/journeys/quellon/quellon_journey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "tests/support/zef_test_image.h"

namespace quellon_journey {

namespace {

constexpr int32_t cnSceneWidth = 1920, cnSceneHeight = 1080;
constexpr int32_t cnPerKind = 10;
constexpr int32_t cnPictureWidth = 300, cnPictureHeight = 180;
// The dragged picture: the third of the pictures' row, the journeys' pattern, last in the
// list so that it is drawn over everything it passes (its ramp's corners stay in sight).
constexpr int32_t cnDragged = 2;
constexpr uint8_t cnShapeKinds[3] = {SHAPE_KIND_RECTANGLE, SHAPE_KIND_ELLIPSE, SHAPE_KIND_STAR};

std::unique_ptr<rShadowAttr> drop_shadow() {
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  return shadow;
}

// Object i of a kind (0 pictures, 1 shapes, 2 lines, 3 callouts, 4 text boxes): a grid of
// five columns, one band of two rows per kind, as the composition benchmarks lay them out.
void fill_object(rCapEntry& e, int32_t kind, int32_t i) {
  const double x = 20 + (i % 5) * 380 + (i / 5) * 40, y = 20 + kind * 210 + (i / 5) * 20;
  e.offs_x = x, e.offs_y = y;
  switch (kind) {
    case 0: {
      e.kind = CAP_IMAGE;
      e.dims_dx = cnPictureWidth, e.dims_dy = cnPictureHeight;
      // Uncropped: the crop box is the whole picture.
      e.cbox_r = cnPictureWidth, e.cbox_b = cnPictureHeight;
      const rJourneyImage pattern = pattern_picture(cnPictureWidth, cnPictureHeight);
      e.img_source = zef_test::bitmap_of(cnPictureWidth, cnPictureHeight, bmf_32BGRA, [&](int32_t px, int32_t py) {
        // The pattern for the dragged one; bands of colour, opaque, for the others.
        if (i == cnDragged) return pattern.At(px, py);
        return 0xFF000000u | uint32_t((px * 3 + i * 40) & 255) << 16 | uint32_t((py / 8 * 20) & 255) << 8 |
               uint32_t(i * 25 & 255);
      });
      e.shadow = drop_shadow();
      break;
    }
    case 1:
      e.kind = CAP_SHAPE;
      e.dims_dx = 300, e.dims_dy = 160;
      e.tool_shape = rTShapeAttr::Create();
      e.tool_shape->shp_kind = cnShapeKinds[i % 3];
      e.tool_shape->shp_usebo = true;
      e.tool_shape->shadow = drop_shadow();
      break;
    case 2:
      e.kind = CAP_LINE;
      e.lnfr_x = x, e.lnfr_y = y + 20;
      e.lnto_x = x + 320, e.lnto_y = y + 160;
      e.tool_line = rTLineAttr::Create();
      e.tool_line->pen_width = 3;
      e.tool_line->pen_toarr = true;
      e.tool_line->shadow = drop_shadow();
      break;
    case 3:
      e.kind = CAP_ANNOT;
      e.dims_dx = 200, e.dims_dy = 50;
      e.lnto_x = x + 100, e.lnto_y = y + 50;
      e.lnfr_x = x + 300, e.lnfr_y = y + 170;
      e.tool_annot = rTAnnotAttr::Create();
      e.tool_annot->shape_shadow = drop_shadow();
      e.text = "Callout " + std::to_string(i + 1);
      break;
    default:
      e.kind = CAP_TEXT;
      e.dims_dx = 220, e.dims_dy = 50;
      e.tool_text = rTTextAttr::Create();
      e.tool_text->shape_shadow = drop_shadow();
      e.text = "Text box number " + std::to_string(i + 1);
      break;
  }
}

// The 50 objects on a scene of a fixed 1920 x 1080, saved as a document: "" or the save's error.
std::string write_composition(const std::string& file_name) {
  cCapture capture;
  auto commons = rCaptureCommons::Create();
  commons->composition->ss_autosz = false;
  commons->composition->ss_width = cnSceneWidth;
  commons->composition->ss_height = cnSceneHeight;
  capture.fixed_size = true;
  capture.scene_dx = cnSceneWidth, capture.scene_dy = cnSceneHeight;
  for (int32_t kind = 0; kind < 5; ++kind)
    for (int32_t i = 0; i < cnPerKind; ++i)
      if (kind != 0 || i != cnDragged) fill_object(*capture.AppendEntry(), kind, i);
  fill_object(*capture.AppendEntry(), 0, cnDragged);
  auto save = make_worker<cSaveComposition>(file_name, nullptr,
                                            rCompositionPlace{.capture = &capture, .commons = commons.get()});
  save->Start(false);
  std::string error;
  if (save->State() != JOB_DONE) save->GetErrorText(errRunTime, error), error = "not saved: " + error;
  return error;
}

// The frames recorded so far: each line "<paint µs> <input µs>", their sum in ms.
std::vector<double> frames_of(const std::string& file_name) {
  std::vector<double> frames;
  std::ifstream in(file_name);
  long long paint = 0, input = 0;
  while (in >> paint >> input) frames.push_back(double(paint + input) / 1000.0);
  return frames;
}

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

TEST_F(Journey, DragFrames) {
  const std::string frames_file = home.Root() + "/frames.txt";
  setenv("PICTAVON_FRAME_TIMES", frames_file.c_str(), 1);
  Settings().sshow_ic = true;
  // Maximised: the canvas then shows the scene at its actual size.
  Settings().form_comp = {.max = true, .x = 0, .y = 0, .w = 1600, .h = 1000, .cw = 1590, .ch = 970};
  ASSERT_TRUE(Start());
  unsetenv("PICTAVON_FRAME_TIMES");
  const std::string document = Documents() + "/fifty.Screenshot";
  std::filesystem::create_directories(Documents());
  ASSERT_EQ(write_composition(document), "");
  ASSERT_TRUE(WaitComposerActive(10000));
  ASSERT_TRUE(WaitComposerActive());
  ASSERT_TRUE(Open(document));
  ASSERT_TRUE(WaitNoDialog());
  rJourneyRect shown;
  cStillPicture still(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the composition on the canvas, settled", [&] {
    shown = PatternOnCanvas(cnPictureWidth, cnPictureHeight);
    return !shown.Empty() && still.Settled(grab_rect(window_client(Composer())));
  }, 15000));
  ASSERT_TRUE(WaitComposerActive());
  save_screenshot("drag-frames-before.png", window_frame(Composer()));

  const rJourneyPoint click{shown.x + shown.width / 8, shown.y + shown.height / 2};
  // Selected by a click (its frame and handles drawn round it), the picture shows the pointer
  // that moves it: the press goes there once it does.
  const rJourneyRect canvas = window_client(Composer());
  input.MoveTo({click.x, canvas.y + canvas.height - 40});
  rJourneyImage plain;
  ASSERT_TRUE(wait_for("the pointer over the empty canvas", [&] {
    plain = cursor_image();
    return !plain.Empty();
  }));
  const rJourneyRect around{shown.x - 40, shown.y - 40, shown.width + 80, shown.height + 80};
  const rJourneyImage unselected = grab_rect(around);
  input.Click(click);
  ASSERT_TRUE(wait_for("the picture selected", [&] { return !same_pixels(grab_rect(around), unselected); }));
  // The composer shows the picture's own panel now, which may move the canvas: the press goes
  // where the picture lies then, away from the click so that the two are not a double click.
  cStillPicture settled(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for("the canvas settled after the selection", [&] {
    shown = PatternOnCanvas(cnPictureWidth, cnPictureHeight);
    return !shown.Empty() && settled.Settled(grab_rect(window_client(Composer())));
  }));
  const rJourneyPoint from{shown.x + shown.width / 3, shown.y + shown.height / 2};
  input.MoveTo(from);
  ASSERT_TRUE(wait_for("the moving pointer over the picture", [&] {
    const rJourneyImage now = cursor_image();
    return !now.Empty() && !same_pixels(now, plain);
  }));
  // Pressed on the pattern's ramp, dragged right and down in small steps a hand's 16 ms
  // apart, as a mouse reports a steady drag.
  constexpr int32_t cnSteps = 150, cnStepX = 2, cnStepY = 1;
  const size_t before = frames_of(frames_file).size();
  input.Press();
  for (int32_t step = 1; step <= cnSteps; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    input.MoveTo({from.x + step * cnStepX, from.y + step * cnStepY});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(16));
  input.Sync();
  const std::vector<double> all = frames_of(frames_file);
  save_screenshot("drag-frames-dragging.png", window_frame(Composer()));
  input.Release();

  // The picture lies where the drag left it once the composition is drawn again: at the
  // actual size its pixels are the pattern's own.
  const rJourneyPoint moved{shown.x + cnSteps * cnStepX, shown.y + cnSteps * cnStepY};
  const rJourneyImage corner = pattern_picture(cnPictureWidth, cnPictureHeight).Cut({8, 8, 24, 24});
  std::vector<rJourneyPoint> found;
  EXPECT_TRUE(wait_for("the picture where the drag left it", [&] {
    found = find_picture(grab_rect({moved.x - 20, moved.y - 20, 80, 80}), corner);
    return found.size() == 1 && std::abs(found[0].x - 28) <= 3 && std::abs(found[0].y - 28) <= 3;
  })) << found.size() << " places of its corner near " << moved.x << "," << moved.y;
  save_screenshot("drag-frames-after.png", window_frame(Composer()));

  // The frames of the drag: from the press to the last move.
  ASSERT_GT(all.size(), before);
  const std::vector<double> drag(all.begin() + std::ptrdiff_t(before), all.end());
  // A few even where each frame takes a tenth of a second (the sanitizer build).
  EXPECT_GE(drag.size(), 5u) << "frames recorded during the drag";
  const double median = median_of(drag), worst = *std::max_element(drag.begin(), drag.end());
  char line[200];
  std::snprintf(line, sizeof line, "drag over 50 objects with shadows, 1920 x 1080: %zu frames, median %.2f ms, worst %.2f ms\n",
                drag.size(), median, worst);
  std::fputs(line, stdout);
  std::ofstream(screenshot_path("drag-frames.txt")) << line;
}

}  // namespace quellon_journey
