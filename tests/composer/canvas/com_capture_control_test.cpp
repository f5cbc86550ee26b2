// The editing canvas: cursors by mode and part, modes with their headings and buttons, the
// built-in tools and the user's current tool files, the selection's tool bar, cropping,
// zoom and the large-zoom notice, the hover search, keys and wheel, the deferred update
// served through the composer, the end of the output view, and what the canvas shares with
// its composition scene: the published view, the flags and the queued requests.
#include "composer/canvas/com_capture_control.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_canvas_composer.h"
#include "tests/composer/canvas/com_canvas_harness.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "capture/settings/com_main_startup.h"
#include "controls/widgets/qln_start_entries.h"
#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_lists.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "support/zef_test_render.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

using namespace std::chrono_literals;

// Records a filled rectangle into the region, as the overlay's drawing does.
void record(cHitTest& region, double x1, double y1, double x2, double y2) {
  // The canvas is a throwaway target: drawing needs one, but only the region that Rectangle fills
  // along the way is kept. Its 1200 x 1000 pixels cover the coordinates the tests record, the
  // farthest being the line end at 710.
  zef_test::rCanvas canvas(1200, 1000);
  canvas.rs.Rectangle(&region, x1, y1, x2, y2);
}

// Base of the canvas tests. The inherited Start and End set up and take down the shared model, the
// recording composer and the control; tests drive the control directly and then read
// composer.calls, where each request to the composer stands as a string in the order it came.
class CaptureControl : public ::testing::Test, protected cCanvasFixture {
protected:
  void SetUp() override {
    Start();
    // Many expected figures rest on this client size: the empty scene's 572 x 452 fits into it at
    // 1:1, while a view of 1096 x 596 does not and is fitted.
    control->resize(800, 600);
  }
  void TearDown() override {
    // The control goes before the scene because attach_scene handed it the scene's bare pointer;
    // in the other order the control would hold a pointer to a destroyed scene. End comes last,
    // after both users of the model are gone.
    control.reset();
    scene.reset();
    End();
  }
  rCapEntry* add(uint8_t kind, double x, double y, double w, double h) { return Add(kind, x, y, w, h); }
  void write_file(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given on every platform. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before a canvas tries to read it.
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  // Gives an empty string when the resource is not registered, so a caller has to check for that
  // before using the bytes. The length is passed along because tool data may hold zero bytes, at
  // which a plain C string would end.
  std::string embedded_bytes(const char* name) {
    const rResource* item = resource_find(name);
    return item ? std::string(static_cast<const char*>(item->data), size_t(item->size)) : std::string();
  }

  // The mode's built-in tool, loaded as the canvas loads it without a ".current" file.
  std::unique_ptr<rSkinSingleRoot> builtin_tool(int32_t mode) {
    rCanvasToolRow& row = *canvas_tool_row(mode);
    // A ".current" file takes precedence over the built-in tool, so one left by an earlier load
    // would be picked up instead. The from_builtin flag checked below proves that the fallback was
    // really taken.
    std::filesystem::remove(folder / (std::string(row.base_name) + ".current"));
    std::unique_ptr<rSkinSingleRoot> root = canvas_tool_load(row, folder.path().string() + "/", nullptr);
    EXPECT_TRUE(row.from_builtin);
    return root;
  }

  // Gives the canvas a composition scene. Without a canvas of its own (null) it renders only
  // when a test calls its pass, so the flags stay where a test put them.
  TCaptureScene& attach_scene(cSceneView* canvas = nullptr) {
    scene = std::make_unique<TCaptureScene>(canvas, nullptr);
    control->SetScenes(scene.get(), nullptr, nullptr);
    return *scene;
  }

  std::unique_ptr<TCaptureScene> scene;
};

// ---- cursors ----

TEST(CanvasCursor, ByModeAndPart) {
  // One row of the table: the mode, the part under the pointer and the surrounding state go in,
  // the cursor comes out. canvas_cursor is a free function of these three, so the test needs
  // neither a widget nor the fixture.
  struct rCase {
    const char* name;
    int32_t mode, part;
    rCursorState state;
    rCanvasCursor want;
  };
  // Each state departs from the default in a single field, so a failing row points at the field
  // that was misread.
  const rCursorState plain{};
  rCursorState selected{};
  selected.hovered_is_selected = true;
  rCursorState away{};
  away.foreground = false;
  rCursorState here{};
  here.foreground = true;
  rCursorState bars{};
  bars.bar_pressed = true;
  rCursorState unchecked{};
  unchecked.check = false;
  rCursorState tile{};
  tile.start_tile = true;
  // The rows repeat HP_ROTATE under several modes to pin the precedence. Edit and callout show the
  // handle's cursor 12, zoom and add image keep their own 3 and 22 over the same handle, and no
  // mode or a held bar gives the plain arrow. A part code without a cursor, such as 40, also falls
  // back to the arrow.
  const rCase cases[] = {
      {"no mode", CM_NONE, HP_ROTATE, plain, {0, STD_ARROW}},
      {"edit, nothing", CM_EDIT, HP_NONE, plain, {0, STD_ARROW}},
      {"edit, body of another", CM_EDIT, HP_BODY, plain, {5, STD_ARROW}},
      {"edit, body of the selection", CM_EDIT, HP_BODY, selected, {8, STD_ARROW}},
      {"edit, perspective frame as the body", CM_EDIT, HP_PERSP_AREA, selected, {8, STD_ARROW}},
      {"edit, rotate", CM_EDIT, HP_ROTATE, plain, {12, STD_ARROW}},
      {"edit, proportional size", CM_EDIT, HP_RESIZE, plain, {11, STD_ARROW}},
      {"edit, side left", CM_EDIT, HP_SIDE_LEFT, plain, {9, STD_ARROW}},
      {"edit, side bottom", CM_EDIT, HP_SIDE_BOTTOM, plain, {10, STD_ARROW}},
      {"edit, crop top", CM_EDIT, HP_CROP_TOP, plain, {0, STD_SIZE_NS}},
      {"edit, crop area", CM_EDIT, HP_CROP_AREA, plain, {0, STD_SIZE_ALL}},
      {"edit, crop top right", CM_EDIT, HP_CROP_TR, plain, {0, STD_SIZE_NESW}},
      {"edit, crop bottom right", CM_EDIT, HP_CROP_BR, plain, {0, STD_SIZE_NWSE}},
      {"edit, scene right", CM_EDIT, HP_SCENE_RIGHT, plain, {0, STD_SIZE_WE}},
      {"edit, line end", CM_EDIT, HP_LINE_END, plain, {29, STD_ARROW}},
      {"edit, zoom in", CM_EDIT, HP_ZOOM_IN, plain, {99, STD_HAND}},
      {"edit, perspective edge", CM_EDIT, HP_PERSP_TOP, plain, {5, STD_ARROW}},
      {"edit, an unknown code", CM_EDIT, 40, plain, {0, STD_ARROW}},
      {"pan, foreground", CM_PAN, HP_ROTATE, here, {1, STD_ARROW}},
      {"pan, in the background", CM_PAN, HP_NONE, away, {0, STD_ARROW}},
      {"zoom over a handle", CM_ZOOM, HP_ROTATE, plain, {3, STD_CROSS}},
      {"add image over a handle", CM_ADD_IMAGE, HP_ROTATE, plain, {22, STD_CROSS}},
      {"callout, nothing", CM_CALLOUT, HP_NONE, plain, {21, STD_ARROW}},
      {"callout over a handle", CM_CALLOUT, HP_ROTATE, plain, {12, STD_ARROW}},
      {"text", CM_TEXT, HP_NONE, plain, {24, STD_CROSS}},
      {"shape", CM_SHAPE, HP_NONE, plain, {36, STD_CROSS}},
      {"line", CM_LINE, HP_NONE, plain, {28, STD_CROSS}},
      {"ellipse", CM_ELLIPSE, HP_NONE, plain, {25, STD_CROSS}},
      {"rectangle", CM_RECTANGLE, HP_NONE, plain, {27, STD_CROSS}},
      {"magnifier", CM_MAGNIFIER, HP_NONE, plain, {35, STD_CROSS}},
      {"a bar held", CM_EDIT, HP_ROTATE, bars, {0, STD_ARROW}},
      {"not checked", CM_TEXT, HP_NONE, unchecked, {0, STD_ARROW}},
      {"a start tile", CM_EDIT, HP_NONE, tile, {99, STD_HAND}},
  };
  for (const rCase& c : cases) {
    // All rows fail at the same line below, so the trace adds the row's name to the message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canvas_cursor(c.mode, c.part, c.state), c.want);
  }
}

// ---- modes and tools ----

TEST_F(CaptureControl, SetModeShowsTheToolOrHidesThePane) {
  control->SetMode(CM_TEXT);
  // The whole list is compared, so an extra, missing or reordered call fails too, not just a wrong
  // one.
  const std::vector<std::string> text = {"focus modes", "hint", "press 6", "default off",
                                         "tool properties", "heading Current Annotation Tool: Text", "tool preview"};
  EXPECT_EQ(composer.calls, text);
  // Slots count from one and the tool table from zero: slot 5 is gCanvasTools[4], and slot 0 means
  // that the mode has no tool.
  EXPECT_EQ(control->ToolSlot(), 5);
  // An assertion rather than an expectation: two null pointers would pass the comparison on the
  // next line.
  ASSERT_NE(control->Tool(CM_TEXT), nullptr);
  EXPECT_EQ(gCanvasTools[4].root, control->Tool(CM_TEXT));

  composer.calls.clear();
  control->SetMode(CM_TEXT);  // the same mode: no heading nor hint, the preview again
  EXPECT_EQ(composer.calls, (std::vector<std::string>{"focus modes", "press 6", "default off", "tool properties",
                                                      "tool preview"}));

  composer.calls.clear();
  control->SetMode(CM_PAN);
  // Pan has no tool of its own, so the heading carries no tool name, the pane is hidden instead of
  // filled, and the slot and the attributes checked below are empty.
  EXPECT_EQ(composer.calls, (std::vector<std::string>{"focus modes", "hint", "press 2", "heading Current Annotation Tool",
                                                      "hide pane", "lib add off", "default off", "tool preview"}));
  EXPECT_EQ(control->ToolSlot(), 0);
  EXPECT_EQ(control->ToolAttrs(), nullptr);

  composer.calls.clear();
  control->SetMode(CM_NONE);
  // The button press is the third call after a real mode change, behind the focus and the hint.
  // Reading it with at() makes a shorter list fail with an exception instead of reading past its
  // end.
  EXPECT_EQ(composer.calls.at(2), "press 0");  // releases the group

  // Leaving the zoom mode drops an unfinished rubber band.
  control->SetMode(CM_ZOOM);
  // Set by hand in place of a press and a drag, which would need a laid-out view; only the reset
  // on leaving the mode is under test.
  control->mDragging = true;
  control->SetMode(CM_EDIT);
  EXPECT_FALSE(control->mDragging);
}

// Each row prepares the tool folder and the registered resources, loads the tool into a fresh
// canvas and compares three results: whether a tool is there, whether it came from the built-in
// set, and whether the loading box was shown.
TEST_F(CaptureControl, ToolsLoadFromTheCurrentFileElseTheBuiltInTool) {
  struct rCase {
    const char* name;
    int32_t mode;
    std::string current;  // the user's ".current" file, none when empty
    bool registered;      // the built-in tools are there
    bool loaded, from_builtin, boxed;
  };
  // The bytes of a real tool serve as the user's file in the first row. They must not be empty,
  // because an empty text in the table means "write no file" and the row would then test the
  // built-in tool instead.
  const std::string ellipse = embedded_bytes("..\\embed_ellipse1.tool");
  ASSERT_FALSE(ellipse.empty());
  // A file that cannot be read as a tool is not an error for the user: the built-in tool takes its
  // place and from_builtin turns true. That flag is also true when nothing could be loaded, as in
  // the last row. The 600000 bytes of the large file are what brings up the box; the short broken
  // file loads without it.
  const rCase cases[] = {
      {"the current file", CM_ELLIPSE, ellipse, true, true, false, false},
      {"a broken current file", CM_ELLIPSE, "not a tool", true, true, true, false},
      {"a large broken file loads behind the box", CM_ELLIPSE, std::string(600000, 'x'), true, true, true, true},
      {"no current file", CM_MAGNIFIER, "", true, true, true, false},
      {"neither", CM_LINE, "", false, false, true, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    const rCanvasToolRow& row = *canvas_tool_row(c.mode);
    const std::string current = std::string(row.base_name) + ".current";
    // Three rows use the ellipse tool, so the file of the row before has to go first. Otherwise a
    // row without a file of its own could read a leftover.
    std::filesystem::remove(folder / current);
    if (!c.current.empty()) write_file(current, c.current);
    // Taking the resources away is the only way to reach the case where neither source has a tool.
    // They are registered again right after the load, so the rows and tests that follow find them.
    if (!c.registered) resources_release();
    composer.calls.clear();
    // A new canvas for each row, because one that had already loaded this mode's tool could not
    // show what this row's file leads to.
    TCaptureControl canvas(nullptr, &composer);
    canvas.SetToolFolder(folder.path().string() + "/");
    canvas.LoadTool(c.mode);
    if (!c.registered) embedded_files_register();
    EXPECT_EQ(canvas.Tool(c.mode) != nullptr, c.loaded);
    EXPECT_EQ(row.from_builtin, c.from_builtin);
    // The row and the canvas must agree even when nothing was loaded; then both are null.
    EXPECT_EQ(row.root, canvas.Tool(c.mode));
    ASSERT_NE(canvas.ToolAttrs(), nullptr) << "the attributes exist for their settings file";
    EXPECT_EQ(canvas.ToolAttrs()->mSettingsFile, folder / (std::string(row.base_name) + ".settings"));
    // rfind with position 0 asks whether the text starts with the title. The emptiness check comes
    // first because a row that loads without the box may record no call at all, and calls[0] would
    // then read outside the list.
    EXPECT_EQ(!composer.calls.empty() && composer.calls[0].rfind("box Loading Annotation Tool ...", 0) == 0, c.boxed);
    EXPECT_FALSE(composer.Called("box could not start the job")) << "the box runs the job on a thread";
  }
}

// A canvas started without a data folder (a bench, a program whose folders could not be
// made) keeps tool settings in memory: a name relative to the current folder would leave
// settings files wherever it was started.
TEST_F(CaptureControl, WithoutADataFolderToolSettingsAreWrittenNowhere) {
  TCaptureControl canvas(nullptr, &composer);
  canvas.SetToolFolder("");
  canvas.LoadTool(CM_CALLOUT);
  ASSERT_NE(canvas.ToolAttrs(), nullptr);
  EXPECT_EQ(canvas.ToolAttrs()->mSettingsFile, "");
  // Marks the settings as changed so that Save has a reason to write. The tag read below then
  // shows that the missing file name stopped it, not the lack of changes.
  canvas.ToolAttrs()->mChanged = true;
  EXPECT_FALSE(canvas.ToolAttrs()->Save());
  EXPECT_EQ(canvas.ToolAttrs()->LastFailureTag(), "{no settings file}");
  canvas.LoadTool(CM_MAGNIFIER);  // saves the callout's settings on the way
  // The bare name is relative to the current folder, the very place where a settings file would
  // turn up if the empty folder were simply put in front of the name.
  EXPECT_FALSE(std::filesystem::exists(std::string(canvas_tool_row(CM_CALLOUT)->base_name) + ".settings"));
}

// The built-in tools as the canvas loads them when the user has no ".current" file, drawn
// by the views the canvas draws them with.
TEST_F(CaptureControl, TheBuiltInMagnifierFillsItsLensWithThePicture) {
  std::unique_ptr<rSkinSingleRoot> root = builtin_tool(CM_MAGNIFIER);
  ASSERT_NE(root, nullptr);
  // The view gets a bare pointer and the tool stays owned by root. Since root is declared first it
  // is destroyed last, so the view never outlives its tool.
  cViewMagnifier lens(root.get());
  ASSERT_TRUE(lens.Prepare()) << "the lens shape lies beside the lens, where the view records it";
  // The box runs from 25 to 325 both ways, which puts the lens centre at (25 + 325) / 2 = 175, the
  // point sampled below.
  EXPECT_NEAR(lens.mLensBox.mX1, 25, 0.5);
  EXPECT_NEAR(lens.mLensBox.mX2, 325, 0.5);
  EXPECT_NEAR(lens.mLensBox.mY1, 25, 0.5);
  EXPECT_NEAR(lens.mLensBox.mY2, 325, 0.5);
  // One colour throughout, so scaling or shifting the picture inside the lens cannot change the
  // sampled value, and the comparison holds for exact channel values.
  zef_test::BitmapPtr picture = zef_test::bitmap_of(64, 64, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF2040E0u; });
  zef_test::rCanvas canvas(350, 350);
  cFontWinTT font;
  lens.Draw(&canvas.rs, &font, {.image = picture.get(), .x = 0, .y = 0, .width = 64, .height = 64}, {});
  // The source pixel is read through the same kind of helper as the drawn one instead of being
  // written out as numbers, so the test does not depend on the order of the colour bytes.
  const zef_test::rRGBA shown = canvas.At(175, 175), source = zef_test::pixel_at(*picture, 32, 32);
  EXPECT_EQ(std::vector<int>({shown.r, shown.g, shown.b}), std::vector<int>({source.r, source.g, source.b}))
      << "the picture inside the lens";
  // One pixel inside the top edge at y 25, on the lens's vertical centre line, where the border is
  // drawn over the picture.
  EXPECT_EQ(canvas.At(175, 26).r, 90) << "its border in the tool's pen";
  EXPECT_TRUE(canvas.IsWhite(5, 5)) << "nothing outside it";
}

// Checks the tool's own size first, then draws it into a box of another size and shape, so the
// extent can only match if the picture was really stretched to the drag.
TEST_F(CaptureControl, TheBuiltInShapeDrawsItsPictureOverTheDraggedBox) {
  std::unique_ptr<rSkinSingleRoot> root = builtin_tool(CM_SHAPE);
  ASSERT_NE(root, nullptr);
  cViewShape shape(root.get());
  ASSERT_TRUE(shape.Layout());
  EXPECT_EQ(shape.Width(), 180) << "the shape box has a size";
  EXPECT_EQ(shape.Height(), 180);
  zef_test::rCanvas canvas(300, 200);
  cFontWinTT font;
  // The drag runs from right to left, x from 260 to 20. The extent checked below is in order
  // again, with 20 on the left and 260 on the right, so the view has to swap the ends itself.
  shape.Draw(&canvas.rs, &font, 260, 30, 20, 170, {});
  ASSERT_TRUE(shape.mExtent.mValid) << "the tool has a picture the view draws";
  EXPECT_NEAR(shape.Left(), 20, 1);
  EXPECT_NEAR(shape.Right(), 260, 1);
  EXPECT_NEAR(shape.Top(), 30, 1);
  EXPECT_NEAR(shape.Bottom(), 170, 1);
  // The centre of the dragged box: (20 + 260) / 2 = 140 and (30 + 170) / 2 = 100.
  EXPECT_FALSE(canvas.IsWhite(140, 100)) << "the shape fills the box";
  EXPECT_TRUE(canvas.IsWhite(10, 10)) << "nothing outside it";
}

// Samples three points instead of comparing a whole picture: the release point for the body, a
// point on the line back to the press point, and one well off that line. The second is (126, 200),
// from 40 + 260 / 3 and 260 - 180 / 3 in whole numbers.
TEST_F(CaptureControl, TheBuiltInCalloutDrawsItsPointerToTheStartPoint) {
  std::unique_ptr<rSkinSingleRoot> root = builtin_tool(CM_CALLOUT);
  ASSERT_NE(root, nullptr);
  cViewCallout callout(root.get());
  ASSERT_TRUE(callout.Prepare());
  // Pressed at (40, 260), released at (300, 80): the body centres on the release point and
  // the pointer runs back to the press point.
  callout.SetPlacement(300, 80, 40, 260);
  zef_test::rCanvas canvas(420, 300);
  cFontWinTT font;
  // The layout needs the canvas and the font to measure the text, and it depends on the placement
  // set above, so it comes after SetPlacement and before Draw.
  ASSERT_TRUE(callout.Layout(&canvas.rs, &font, 1));
  callout.Draw(&canvas.rs, &font, {});
  EXPECT_FALSE(canvas.IsWhite(300, 80)) << "the body";
  // Along the pointer, outside the body: a third of the way from the press point on.
  EXPECT_FALSE(canvas.IsWhite(40 + 260 / 3, 260 - 180 / 3)) << "the pointer";
  // Straight above the press point and level with the body, in the corner that the slanting
  // pointer passes at a distance. A shape that filled the whole box between the two points would
  // colour it.
  EXPECT_TRUE(canvas.IsWhite(40, 80)) << "nothing beside it";
}

TEST_F(CaptureControl, ToolChangedMarkEnablesTheLibraryAndResetButtons) {
  control->SetMode(CM_SHAPE);
  composer.calls.clear();
  // Switching the mark off first gives a known start, and shows that both buttons are told, not
  // only the one that changes.
  control->ShowToolChanged(false);
  EXPECT_EQ(composer.calls, (std::vector<std::string>{"lib add off", "reset off"}));
  control->ShowToolChanged(true);
  EXPECT_EQ(composer.calls.back(), "reset on");
  // The mark stays with the row when another mode is chosen and back.
  control->SetMode(CM_LINE);
  // Row 3 is the shape tool's, marked while its mode was on. The line mode chosen since then must
  // not have cleared it.
  EXPECT_TRUE(gCanvasTools[3].attrs_changed);
}

// Goes through the cases that give no thumbnail (tool not loaded, another mode, a tool without
// visible text) and, between them, draws two real ones whose alpha bytes are counted.
TEST_F(CaptureControl, TextToolThumbnailOnlyWhenTheTextLaysOut) {
  EXPECT_EQ(control->RenderTextToolPreview(CM_TEXT, 160, 160), nullptr) << "before the tool is loaded";
  control->SetMode(CM_TEXT);
  EXPECT_EQ(control->RenderTextToolPreview(CM_LINE, 160, 160), nullptr) << "only the Text mode";
  struct rCase {
    const char* name;
    int32_t width, height;
  };
  // The first bitmap is roomy and the second far smaller than the text, so both ways of placing
  // the text are run. The text must leave the corners free in both.
  for (const rCase& c : {rCase{"centred", 160, 160}, rCase{"mapped onto a small bitmap", 12, 8}}) {
    SCOPED_TRACE(c.name);
    // The function returns a bitmap that the caller owns; the smart pointer releases it at the end
    // of each round.
    std::unique_ptr<cBitmap, rBitmapRelease> shown(control->RenderTextToolPreview(CM_TEXT, c.width, c.height));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->Width(), c.width);
    // Both sums use the alpha byte, the fourth of each 32-bit pixel, at x * 4 + 3. Alpha is never
    // negative, so a corner sum of 0 means that both corners are fully transparent.
    int32_t opaque = 0, corners = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x) opaque += shown->ScanLine(y)[x * 4 + 3] != 0 ? 1 : 0;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{c.width - 1, c.height - 1}}) corners += shown->ScanLine(y)[x * 4 + 3];
    EXPECT_GT(opaque, 0) << "the text is drawn";
    EXPECT_EQ(corners, 0) << "on a transparent bitmap";
  }
  // A tool whose text shows nothing gives no thumbnail.
  control->SetTool(CM_TEXT, tool_root_create(TOOL_TYPE, TYPE_TOOL_TEXT));
  EXPECT_EQ(control->RenderTextToolPreview(CM_TEXT, 160, 160), nullptr);
}

// ---- selection ----

TEST_F(CaptureControl, SelectShowsTheKindsToolbarEntries) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool pset, locked;
    rObjectToolbarState want;
  };
  // The expected values follow the entry's flags. The third is 101 when pset is on and the fifth
  // is 102 when the entry is locked; otherwise they are 0. The line shows the exception: its pset
  // is on, yet the third stays 0 because lines have no perspective. The placed tools differ from
  // the others in the last value.
  const rCase cases[] = {
      {"image", CAP_IMAGE, false, false, {100, true, 0, true, 0, false}},
      {"annotation, transformed", CAP_ANNOT, true, false, {3, true, 101, true, 0, false}},
      {"text, locked", CAP_TEXT, false, true, {2, true, 0, true, 102, false}},
      {"shape", CAP_SHAPE, false, false, {1, true, 0, true, 0, false}},
      {"line: no perspective", CAP_LINE, true, false, {4, false, 0, true, 0, false}},
      {"magnifier", CAP_MAGN, false, false, {5, true, 0, true, 0, false}},
      {"placed line tool: no window", CAP_TOOL_LINE, false, false, {0, false, 0, true, 0, false, false}},
      {"placed text tool", CAP_TOOL_TEXT, true, true, {0, true, 101, true, 102, false, false}},
      {"placed magnifier", CAP_TOOL_MAGNIF, false, false, {0, false, 0, true, 0, false, false}},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add(c.kind, 0, 0, 10, 10);
    // Set before Select, which reads both flags to build the tool bar.
    e->pset = c.pset, e->locked = c.locked;
    composer.calls.clear();
    control->Select(e, nullptr);
    EXPECT_EQ(composer.toolbar, c.want);
    // The tool bar comes first; the panel changes then stand between "updating" and "updated", and
    // that bracket must be closed after each selection.
    EXPECT_EQ(composer.calls, (std::vector<std::string>{"object toolbar", "updating", "geometry", "image panel",
                                                        "updated"}));
  }
  // The same object again leaves the tool bar alone; none releases it all.
  composer.calls.clear();
  control->Select(control->Selected(), nullptr);
  EXPECT_FALSE(composer.Called("object toolbar"));
  rCapEntry* line = add(CAP_LINE, 0, 0, 1, 1);
  // The second argument is the pointer selection, used for entries such as lines. With no ordinary
  // selection beside it, it is the entry that Shown returns.
  control->Select(nullptr, line);
  EXPECT_EQ(control->Shown(), line);
  control->Select(nullptr, nullptr);
  EXPECT_EQ(composer.toolbar, rObjectToolbarState{});
}

// The sides of a crop are added per axis and compared with the 40 x 30 image. 20 + 20 takes the
// full width and is refused, 20 + 19 = 39 leaves one column and is allowed; 15 + 15 takes the full
// height.
TEST_F(CaptureControl, CropNeedsAnUnlockedImageWithACropLeavingPixels) {
  struct rCase {
    const char* name;
    uint8_t kind;
    bool locked;
    int32_t l, t, r, b;
    bool can;
  };
  const rCase cases[] = {
      {"cropped left", CAP_IMAGE, false, 5, 0, 0, 0, true},
      {"no crop", CAP_IMAGE, false, 0, 0, 0, 0, false},
      {"locked", CAP_IMAGE, true, 5, 0, 0, 0, false},
      {"crops all the width", CAP_IMAGE, false, 20, 0, 20, 0, false},
      {"crops all the height", CAP_IMAGE, false, 0, 15, 0, 15, false},
      {"one pixel left", CAP_IMAGE, false, 20, 0, 19, 0, true},
      {"not an image", CAP_SHAPE, false, 5, 0, 0, 0, false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add(c.kind, 0, 0, 40, 30);
    // The bitmap has the same 40 x 30 pixels as the entry, so one unit of crop is one pixel and
    // the sums in the table can be read directly.
    e->img_source.reset(new cBitmap(40, 30, bmf_32BGRA));
    e->locked = c.locked;
    e->crop_l = c.l, e->crop_t = c.t, e->crop_r = c.r, e->crop_b = c.b;
    control->Select(e, nullptr);
    // Takes no argument: it judges the current selection, so Select has to run before it. The
    // result goes to the canvas and to the tool bar, and both are checked.
    control->UpdateCanCrop();
    EXPECT_EQ(control->CanCrop(), c.can);
    EXPECT_EQ(composer.toolbar.crop_enabled, c.can && c.kind == CAP_IMAGE);
  }
}

// ---- zoom ----

// The zoom box says "Fit" for the fitted view (zoom 100) and the real scale otherwise: the
// scene's pixels on the screen per scene pixel, "100 %" at 1:1.
TEST_F(CaptureControl, ZoomLabelAndTheLargeZoomNotice) {
  struct rCase {
    const char* name;
    bool actual;
    int32_t percent;
    int32_t view_width, view_height;
    bool dont_znf;
    int32_t zoom;
    const char* label;  // null: the real scale
    bool notice;
  };
  // The rows build on each other: the one with zeros expects the 250 left by the row before it.
  // View sizes are percentages of the 800 x 600 client, so 40001 gives 800 x 400.01 = 320008. The
  // notice starts above 40000, not at it, and stays away at 1:1 or when dont_znf is set.
  const rCase cases[] = {
      {"fitted", false, 100, 800, 600, false, 100, "label Fit", false},
      {"plain", false, 250, 2000, 1500, false, 250, nullptr, false},
      {"0 keeps the zoom and the view", false, 0, 0, 0, false, 250, nullptr, false},
      {"40000", false, 40000, 320000, 240000, false, 40000, nullptr, false},
      {"40001", false, 40001, 320008, 240006, false, 40001, nullptr, true},
      {"40001 when told not to", false, 40001, 320008, 240006, true, 40001, nullptr, false},
      {"1:1 never warns", true, 50000, 900, 700, false, 50000, "label 100 %", false},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the zoom call, which decides about the notice at once.
    gCaptureCommons->dont_znf = c.dont_znf;
    composer.calls.clear();
    if (c.actual)
      control->SetZoomActualSize(c.percent, c.view_width, c.view_height, 33, false);
    else
      control->SetZoom(c.percent, c.view_width, c.view_height, true);
    EXPECT_EQ(control->Zoom(), c.zoom);
    const double scale = control->SceneToContent().sx;
    // The expected label is worked out from the canvas's own transform, so the box has to agree
    // with what is drawn and not with the zoom number. A scale of 2.5 gives "label 250 %".
    const std::string real = "label " + std::to_string(int64_t(std::nearbyint(scale * 100))) + " %";
    EXPECT_EQ(composer.calls.at(0), c.label ? std::string(c.label) : real);
    if (!c.label && !c.actual) {
      EXPECT_GT(scale, 1) << "a zoom above the fitted view enlarges the scene";
    }
    EXPECT_EQ(composer.Called("large zoom"), c.notice);
    EXPECT_EQ(control->ActualSize(), c.actual);
    // The margin belongs to the 1:1 view only; back in the zoomed view it has to read 0 instead of
    // the value used last.
    EXPECT_EQ(control->ActualMargin(), c.actual ? 33 : 0);
    // The shared setting remembers the kind of view, not whether the zoom is 100: it is on after a
    // zoom of 250 as well and goes off only for 1:1.
    EXPECT_EQ(gCaptureCommons->auto_fit, !c.actual);
  }
  gCaptureCommons->dont_znf = false;
}

// One rule for the zoom box: the fitted view, or the real scale rounded to a whole per cent.
TEST(ZoomCaption, FitOrTheRealScale) {
  // The fitted flag wins over any scale. A tiny scale such as 0.004 would round to "0 %" and is
  // held at "1 %", while zero, negative and not-a-number scales cannot be shown as a percentage
  // and read "Fit". The scale 0.746 shows that the value is rounded, not cut off.
  struct rCase {
    bool fitted;
    double scale;
    const char* caption;
  } const cases[] = {
      {true, 0.4, "Fit"},          {false, 1, "100 %"},        {false, 0.746, "75 %"}, {false, 2.5, "250 %"},
      {false, 0.004, "1 %"},       {false, 400.0, "40000 %"},  {false, 0, "Fit"},     {false, -1, "Fit"},
      {false, std::nan(""), "Fit"},
  };
  for (const rCase& c : cases) EXPECT_EQ(zoom_caption(c.fitted, c.scale), c.caption) << c.scale;
}

// With no entry in the list the canvas falls back to its default scene size. ChooseZoom then picks
// 1:1 if the scene and its margins fit the client, and the fitted view otherwise; the two halves
// of the test lie on either side of that limit.
TEST_F(CaptureControl, EmptyCompositionKeepsTheDefaultSceneAndChoosesTheView) {
  EXPECT_EQ(control->SceneWidth(), 500);
  EXPECT_EQ(control->SceneHeight(), 380);
  // 500 x 380: margin round(380 x 8 / 84) = 36, extent 572 x 452 inside 800 x 600: 1:1.
  control->ChooseZoom();
  EXPECT_TRUE(control->ActualSize());
  EXPECT_EQ(control->ViewWidth(), 572);
  EXPECT_EQ(control->ViewHeight(), 452);
  EXPECT_EQ(control->Zoom(), 72);  // round(572 / 8)
  EXPECT_TRUE(composer.Called("client 800x600"));
  EXPECT_TRUE(composer.Called("track 72"));
  // 560 is less than the 572 that 1:1 needs, so the width alone forces the fitted view even though
  // the height still fits. The fitted view is as wide as the client.
  control->resize(560, 600);
  control->ChooseZoom();
  EXPECT_FALSE(control->ActualSize());
  EXPECT_EQ(control->Zoom(), 100);
  EXPECT_EQ(control->ViewWidth(), 560);
}

// ---- hover ----

TEST_F(CaptureControl, HoverSearchOrder) {
  // The order of adding is the order of stacking: the line ends up on top, the text beneath it and
  // the image at the bottom.
  rCapEntry* below = add(CAP_IMAGE, 0, 0, 100, 100);
  rCapEntry* above = add(CAP_TEXT, 0, 0, 100, 100);
  rCapEntry* line = add(CAP_LINE, 0, 0, 100, 100);
  // Image and text get the same body, 10 to 90, and the line's pointer covers only 40 to 60 inside
  // it. So (50, 50) lies on all three and (20, 20) on image and text only, which lets one pair of
  // points show who wins.
  for (rCapEntry* e : {below, above}) {
    e->hit_body = std::make_unique<cHitTest>();
    record(*e->hit_body, 10, 10, 90, 90);
  }
  line->hit_pointer = std::make_unique<cHitTest>();
  record(*line->hit_pointer, 40, 40, 60, 60);
  // The canvas's own regions are filled by hand instead of by drawing the overlay. They lie apart
  // from each other and from the entries, so each probe can hit just one.
  record(*control->HitRegion(HP_ROTATE), 200, 200, 210, 210);
  record(*control->HitRegion(HP_CROP_AREA), 300, 300, 340, 340);
  record(*control->HitRegion(HP_PERSP_AREA), 400, 400, 440, 440);
  record(*control->HitRegion(HP_PERSP_C2), 500, 500, 510, 510);
  record(*control->HitRegion(HP_SCENE_RIGHT), 600, 0, 610, 600);
  record(*control->HitRegion(HP_LINE_END), 700, 700, 710, 710);

  struct rCase {
    const char* name;
    int32_t mode;
    rCapEntry* selected;
    rCapEntry* pointer;
    int32_t cx, cy, x, y;
    bool ctrl, shift;
    int32_t part;
    rCapEntry* hovered;
  };
  // cx and cy are the point in the content, x and y the point in the client; they differ only once
  // the canvas is scrolled. The perspective frame lies at 400 to 440: content 420 with client 20
  // finds it, and content 1420 with client 420 must not.
  const rCase cases[] = {
      {"topmost entry first: the line's pointer", CM_EDIT, nullptr, nullptr, 50, 50, 50, 50, false, false,
       HP_POINTER, line},
      {"then the text's body", CM_EDIT, nullptr, nullptr, 20, 20, 20, 20, false, false, HP_BODY, above},
      {"Shift keeps the selection under others", CM_EDIT, below, nullptr, 20, 20, 20, 20, false, true, HP_BODY,
       below},
      {"a handle of the selection before entries", CM_EDIT, below, nullptr, 205, 205, 205, 205, false, false,
       HP_ROTATE, nullptr},
      {"handles only with a selection", CM_EDIT, nullptr, nullptr, 205, 205, 205, 205, false, false, HP_NONE,
       nullptr},
      {"a perspective corner hovers the selection", CM_EDIT, below, nullptr, 505, 505, 505, 505, false, false,
       HP_PERSP_C2, below},
      {"scrolled: the perspective frame at the content point", CM_EDIT, below, nullptr, 420, 420, 20, 20, false,
       false, HP_PERSP_AREA, below},
      {"scrolled: the client point misses the frame", CM_EDIT, below, nullptr, 1420, 1420, 420, 420, false, false,
       HP_NONE, nullptr},
      {"scene edges without a selection", CM_EDIT, nullptr, nullptr, 605, 300, 605, 300, false, false,
       HP_SCENE_RIGHT, nullptr},
      {"the pointer selection's handles", CM_EDIT, nullptr, line, 705, 705, 705, 705, false, false, HP_LINE_END,
       nullptr},
      {"crop area in edit mode", CM_EDIT, below, nullptr, 320, 320, 320, 320, false, false, HP_CROP_AREA, nullptr},
      {"crop area ends the handles in a tool mode", CM_TEXT, below, nullptr, 320, 320, 320, 320, false, false,
       HP_NONE, nullptr},
      {"text mode skips images", CM_TEXT, nullptr, nullptr, 20, 20, 20, 20, false, false, HP_BODY, above},
      {"line mode: lines only", CM_LINE, nullptr, nullptr, 20, 20, 20, 20, false, false, HP_NONE, nullptr},
      {"line mode finds the line", CM_LINE, nullptr, nullptr, 50, 50, 50, 50, false, false, HP_POINTER, line},
      {"Ctrl in a tool mode: no entries", CM_TEXT, nullptr, nullptr, 20, 20, 20, 20, true, false, HP_NONE, nullptr},
      {"Ctrl in a tool mode: the crop area", CM_TEXT, nullptr, nullptr, 320, 320, 320, 320, true, false,
       HP_CROP_AREA, nullptr},
      {"Ctrl in a tool mode: the frame", CM_MAGNIFIER, nullptr, nullptr, 420, 420, 0, 0, true, false, HP_PERSP_AREA,
       nullptr},
      {"pan tests nothing", CM_PAN, below, nullptr, 205, 205, 205, 205, false, false, HP_NONE, nullptr},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The search depends on both the mode and the selection, so both are set before it runs.
    control->SetMode(c.mode);
    control->Select(c.selected, c.pointer);
    control->HoverAt(c.cx, c.cy, c.x, c.y, c.ctrl, c.shift);
    EXPECT_EQ(control->HoverPart(), c.part);
    EXPECT_EQ(control->Hovered(), c.hovered);
  }
}

// Moves the pointer on and off one tile and watches two things: which tile is hovered, and how
// often the composer is asked for a new hint.
TEST_F(CaptureControl, StartTilesAreHoveredOnlyOverAnEmptyCompositionInTheForeground) {
  std::unique_ptr<cStartEntries> own;
  // The list is a global that may already exist. It is created only when missing, and own then
  // holds it until the end of the test; the comma puts both assignments under the if.
  if (!gStartEntries) own = std::make_unique<cStartEntries>(), gStartEntries = own.get();
  rStartTile* tile = gStartEntries->AddEntry("Tile", "", "", 100, 100, 50, 50, nullptr);
  ASSERT_NE(tile, nullptr);
  // The tile holds its region by a bare pointer, so the old one is deleted before it is replaced
  // by a region that covers the tile without any drawing.
  delete tile->hitTest;
  tile->hitTest = new cHitTest();
  record(*tile->hitTest, 100, 100, 150, 150);
  control->SetMode(CM_EDIT);

  composer.foreground = false;
  control->HoverAt(120, 120, 120, 120, false, false);
  EXPECT_EQ(gStartEntries->hovered, nullptr) << "in the background";

  composer.foreground = true;
  composer.calls.clear();
  control->HoverAt(120, 120, 120, 120, false, false);
  EXPECT_EQ(gStartEntries->hovered, tile);
  EXPECT_EQ(composer.calls, std::vector<std::string>{"hint"});
  control->UpdateCursor(true);
  // The same cursor that the table at the top expects for a start tile, this time reached through
  // a real hover.
  EXPECT_EQ(control->CurrentCursor(), (rCanvasCursor{99, STD_HAND}));
  control->HoverAt(121, 121, 121, 121, false, false);
  // The count covers both hovers: a move within the same tile must not ask for the hint again, or
  // it would be renewed with each step of the mouse.
  EXPECT_EQ(composer.Count("hint"), 1) << "the same tile again";
  control->HoverAt(10, 10, 10, 10, false, false);
  EXPECT_EQ(gStartEntries->hovered, nullptr);

  // The entry lies at 0 to 10, far from the probe at 120. So the tile is given up because the list
  // is no longer empty, not because the entry covers it.
  add(CAP_IMAGE, 0, 0, 10, 10);
  control->HoverAt(120, 120, 120, 120, false, false);
  EXPECT_EQ(gStartEntries->hovered, nullptr) << "a composition hides the start screen";
  // The hovered pointer is dropped before its tile goes. A list made here is destroyed with own,
  // so the global must not keep pointing at it; a list that was there before only loses its tiles.
  gStartEntries->hovered = nullptr;
  if (own) gStartEntries = nullptr;
  else gStartEntries->Clear();
}

// The list held by another thread, as a render pass holds it, until the object goes.
class cListHeldElsewhere {
public:
  // Returns only once the other thread has the lock. Without the wait a test could run its tick
  // before the lock was taken and pass or fail by chance.
  cListHeldElsewhere() { mHeld.get_future().wait(); }
  // Lets the thread leave its wait and then joins it; destroying a thread that can still be joined
  // would end the program. After the join the lock is free again for the test thread.
  ~cListHeldElsewhere() {
    mRelease.set_value();
    mThread.join();
  }

private:
  // Declared before the thread, because members are built in this order and the thread uses both
  // promises as soon as it starts.
  std::promise<void> mHeld, mRelease;
  // A second thread is needed because a lock tried on the thread that already holds it does not
  // behave as it would against a render pass on another thread.
  std::thread mThread{[this] {
    std::lock_guard hold(gCaptureLock);
    mHeld.set_value();
    mRelease.get_future().wait();
  }};
};

// A tick adds the scroll position to the client point before it searches, and gives up without a
// result when it cannot have the list. Both are shown with one body at 10 to 90 and a scroll of
// 30.
TEST_F(CaptureControl, TickHoversAtTheContentPointUnlessTheListIsHeld) {
  TRenderingSceneDirect content;
  // Larger than the 800 x 600 client, so there is something to scroll. Compose runs before
  // SetScroll because the content size has to be known first.
  control->AddLayer(0, 0, 3000, 2000, &content, false, false);
  control->Compose();
  control->SetScroll(0, 30);
  control->SetMode(CM_EDIT);
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 100, 100);
  e->hit_body = std::make_unique<cHitTest>();
  record(*e->hit_body, 10, 10, 90, 90);
  auto tick = [&](int32_t x, int32_t y) {
    bool handled = false;
    control->HoverTick(x, y, handled);
  };

  {
    // A render holds the list: this tick's hover is skipped.
    const cListHeldElsewhere render;
    tick(50, 50);
    EXPECT_EQ(control->HoverPart(), HP_NONE);
  }

  tick(50, 50);  // content (50, 80)
  EXPECT_EQ(control->HoverPart(), HP_BODY);
  EXPECT_EQ(control->Hovered(), e);
  tick(50, 70);  // content (50, 100): below the body
  EXPECT_EQ(control->HoverPart(), HP_NONE);
  {
    // A document job holds the list: the tick touches nothing, the overlay draws nothing.
    cCaptureJobMark job;
    // The tick before ended on HP_NONE, and (50, 50) would find the body again. The part still
    // being HP_NONE therefore shows that the search was skipped.
    tick(50, 50);
    EXPECT_EQ(control->HoverPart(), HP_NONE);
    control->Repaint();
    control->Compose();
    // Row 599 is the last of the client's 600. The frame along the edge is black, so the first
    // byte of that row is 0 with the frame and not 0 without it.
    EXPECT_NE(control->ComposeBitmap()->ScanLine(599)[0], 0) << "no frame";
  }
  control->Repaint();
  control->Compose();
  EXPECT_EQ(control->ComposeBitmap()->ScanLine(599)[0], 0) << "the frame";
  // The layer's scene lives on this function's stack, so it has to leave the canvas before the
  // function ends; TearDown destroys the control only later.
  control->ClearLayers(true);
}

// First finds an entry in the edit mode, then changes the mode while the search is blocked. An
// empty result can then only come from SetMode itself.
TEST_F(CaptureControl, AModeChangeForgetsWhatWasUnderThePointer) {
  TRenderingSceneDirect content;
  control->AddLayer(0, 0, 3000, 2000, &content, false, false);
  control->Compose();
  control->SetMode(CM_EDIT);
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 100, 100);
  e->hit_body = std::make_unique<cHitTest>();
  record(*e->hit_body, 10, 10, 90, 90);
  bool handled = false;
  control->HoverTick(50, 50, handled);
  // Must hold before going on: with nothing hovered here, the check that the mode change forgets
  // it would prove nothing.
  ASSERT_EQ(control->Hovered(), e);

  // The render thread holds the list when the mode changes, so the tick cannot search again:
  // a press in the drawing mode must not find the picture of the edit mode under it.
  {
    const cListHeldElsewhere render;
    control->SetMode(CM_LINE);
    handled = false;
    control->HoverTick(50, 50, handled);
    EXPECT_EQ(control->Hovered(), nullptr);
    EXPECT_EQ(control->HoverPart(), HP_NONE);
  }

  control->SetMode(CM_LINE);  // the same mode again keeps a fresh result
  handled = false;
  control->HoverTick(50, 50, handled);
  const rCapEntry* found = control->Hovered();
  control->SetMode(CM_LINE);
  EXPECT_EQ(control->Hovered(), found);
  control->ClearLayers(true);
}

TEST_F(CaptureControl, PlacedTextAndCalloutToolsAreLaidOutAgain) {
  rCapEntry* text = add(CAP_TOOL_TEXT, 0, 0, 10, 10);
  rCapEntry* image = add(CAP_IMAGE, 0, 0, 10, 10);
  // Both entries get the same kind of view, so only the kind of the entry can make the difference.
  // It also makes the casts below valid for both.
  text->tool_view = kind_make_view(CAP_TOOL_TEXT);
  image->tool_view = kind_make_view(CAP_TOOL_TEXT);  // not a placed tool: left alone
  relayout_placed_tools();
  EXPECT_TRUE(static_cast<cViewText*>(text->tool_view.get())->mNeedsLayout);
  EXPECT_FALSE(static_cast<cViewText*>(image->tool_view.get())->mNeedsLayout);
}

// ---- keys and wheel ----

TEST_F(CaptureControl, KeysMoveAnUnlockedSelectionAndDDeletes) {
  struct rCase {
    const char* name;
    int key;
    bool select, locked;
    double x, y;
    bool removed;
  };
  // x and y are the expected position afterwards, starting from (10, 10): a key moves the entry by
  // one unit. D asks for the removal even when nothing is selected, while the moving keys need a
  // selection that is not locked.
  const rCase cases[] = {
      {"E right", Qt::Key_E, true, false, 11, 10, false},  {"Q left", Qt::Key_Q, true, false, 9, 10, false},
      {"S down", Qt::Key_S, true, false, 10, 11, false},   {"W up", Qt::Key_W, true, false, 10, 9, false},
      {"locked stays", Qt::Key_E, true, true, 10, 10, false}, {"no selection", Qt::Key_E, false, false, 10, 10, false},
      {"D removes", Qt::Key_D, false, false, 10, 10, true},  {"another key", Qt::Key_A, true, false, 10, 10, false},
  };
  gCaptureCommons->composition->ss_autosz = false;  // the content stays where it is
  gCapture->fixed_size = true;
  const TCaptureScene& flags = attach_scene();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add(CAP_SHAPE, 10, 10, 50, 50);
    e->locked = c.locked;
    control->Select(c.select ? e : nullptr, nullptr);
    composer.calls.clear();
    // Clears what the row before left behind, since the flag stays on after a move and would hide
    // a row that wrongly sets it.
    control->SetModified(false);
    control->CanvasKeyDown(c.key);
    EXPECT_DOUBLE_EQ(e->offs_x, c.x);
    EXPECT_DOUBLE_EQ(e->offs_y, c.y);
    EXPECT_EQ(composer.Called("remove"), c.removed);
    // Worked out from the expected position, so the modified mark has to follow an actual move: a
    // key that is ignored must not mark the composition.
    const bool moved = c.x != 10 || c.y != 10;
    EXPECT_EQ(control->Modified(), moved);
    EXPECT_EQ(flags.mModified.load(), moved) << "the scene's flag";
    EXPECT_EQ(composer.Called("modified"), moved);
  }
}

// The canvas takes the arrows and Delete itself, as the composer's key preview hands them
// on: a focused canvas edits with them wherever the keys come from.
TEST_F(CaptureControl, TheArrowsNudgeAndDeleteRemovesThroughTheCanvasItself) {
  struct rCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers keys;
    double x, y;
    bool removed;
  } const cases[] = {
      {"Right", Qt::Key_Right, Qt::NoModifier, 11, 10, false}, {"Left", Qt::Key_Left, Qt::NoModifier, 9, 10, false},
      {"Down", Qt::Key_Down, Qt::NoModifier, 10, 11, false},   {"Up", Qt::Key_Up, Qt::NoModifier, 10, 9, false},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, 10, 10, true}, {"e", Qt::Key_E, Qt::NoModifier, 11, 10, false},
      {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, 10, 10, false},
  };
  gCaptureCommons->composition->ss_autosz = false;  // the content stays where it is
  gCapture->fixed_size = true;
  attach_scene();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = add(CAP_SHAPE, 10, 10, 50, 50);
    control->Select(e, nullptr);
    composer.calls.clear();
    // sendEvent delivers straight to the widget and returns after the handling, so the event may
    // live on the stack and the position can be checked at once. It goes through the widget's own
    // key handler, unlike the direct call in the test above.
    QKeyEvent press(QEvent::KeyPress, c.key, c.keys);
    QApplication::sendEvent(control.get(), &press);
    EXPECT_DOUBLE_EQ(e->offs_x, c.x);
    EXPECT_DOUBLE_EQ(e->offs_y, c.y);
    EXPECT_EQ(composer.Called("remove"), c.removed);
    // The selection is given up before the entry leaves the list, so the canvas keeps no pointer
    // to it. The lock covers the removal because the list is shared with the render pass.
    control->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

// A move changes what lies under the lens. The frozen magnifier keeps its sampled picture all the
// same, while the live one drops the old sample.
TEST_F(CaptureControl, AKeyMovedMagnifierKeepsItsPictureOnlyWhenFrozen) {
  gCaptureCommons->composition->ss_autosz = false;
  gCapture->fixed_size = true;
  attach_scene();
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "live");
    rCapEntry* e = add(CAP_MAGN, 10, 10, 50, 50);
    // This is lock, not locked: it freezes the picture but not the position, so both rows expect
    // the entry to move to 11.
    e->lock = frozen;
    e->img_sample.reset(new cBitmap(8, 8, bmf_32BGRA));
    control->Select(e, nullptr);
    control->CanvasKeyDown(Qt::Key_E);
    EXPECT_DOUBLE_EQ(e->offs_x, 11);
    EXPECT_EQ(e->img_sample != nullptr, frozen);
  }
}

// The numbers are offsets of the four corners from the plain 200 x 100 box, in the order top left,
// bottom left, bottom right, top right. Raising both bottom corners by 45 leaves sides of 100 - 45
// = 55, the shortest still accepted; 46 leaves 54.
TEST_F(CaptureControl, PerspectiveValidNeedsLongSidesAndConvexity) {
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 200, 100);
  struct rCase {
    const char* name;
    double p[4][2];
    bool valid;
  };
  // For a corner bent inwards the diagonal between its neighbours decides, here from (0, 100) to
  // (200, 0). The top left corner at (150, 80) lies beyond it, as 150 / 200 + 80 / 100 = 1.55 is
  // more than 1, so the shape is no longer convex. At (20, 10) the sum is 0.2 and the shape is
  // accepted.
  const rCase cases[] = {
      {"the plain box", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
      {"a side of 55", {{0, 0}, {0, -45}, {0, -45}, {0, 0}}, true},
      {"a side of 54", {{0, 0}, {0, -46}, {0, -46}, {0, 0}}, false},
      {"a corner pulled across", {{150, 80}, {0, 0}, {0, 0}, {0, 0}}, false},
      {"bent inwards but convex", {{20, 10}, {0, 0}, {0, 0}, {0, 0}}, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The check reads the offsets from the canvas's working copy and takes only the box from the
    // entry. The entry's own perspective fields play no part, which is how a step can be tried
    // before it is stored.
    std::copy(&c.p[0][0], &c.p[0][0] + 8, &control->mWorkP[0][0]);
    EXPECT_EQ(control->PerspectiveValid(*e), c.valid);
  }
}

// The wheel acts on the part found by the last hover, so each row records a region for its handle,
// hovers it and then turns the wheel. The end of the test covers a refused step and an entry
// without perspective.
TEST_F(CaptureControl, WheelEditsThePerspectiveOnItsHandles) {
  gCaptureCommons->composition->ss_autosz = false;
  gCapture->fixed_size = true;
  rCapEntry* e = add(CAP_IMAGE, 0, 0, 200, 200);
  e->pset = true;
  // Present but empty, so the hover cannot take the entry's body for one of the handles.
  e->hit_body = std::make_unique<cHitTest>();
  control->SetMode(CM_EDIT);
  control->Select(e, nullptr);
  struct rCase {
    const char* name;
    int32_t part, delta;
    double p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y;
  };
  // One notch moves the corners of an edge by 5 units in opposite directions along it. Wheel up
  // lengthens the edge, so the left one grows from 200 to 210, and wheel down shortens it, the
  // bottom one to 190. On the whole frame each corner moves outwards on both axes.
  const rCase cases[] = {
      {"left edge up", HP_PERSP_LEFT, 120, 0, -5, 0, 5, 0, 0, 0, 0},
      {"bottom edge down the wheel", HP_PERSP_BOTTOM, -120, 0, 0, 5, 0, -5, 0, 0, 0},
      {"right edge", HP_PERSP_RIGHT, 120, 0, 0, 0, 0, 0, 5, 0, -5},
      {"top edge", HP_PERSP_TOP, 120, -5, 0, 0, 0, 0, 0, 5, 0},
      {"the whole frame", HP_PERSP_AREA, 120, -5, -5, -5, 5, 5, 5, 5, -5},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the plain box; otherwise the steps would add up and the expected
    // offsets would depend on the order of the rows.
    e->p1x = e->p1y = e->p2x = e->p2y = e->p3x = e->p3y = e->p4x = e->p4y = 0;
    e->puse = false;
    record(*control->HitRegion(c.part), 0, 0, 50, 50);
    control->HoverAt(10, 10, 10, 10, false, false);
    ASSERT_EQ(control->HoverPart(), c.part);
    EXPECT_TRUE(control->CanvasMouseWheel(c.delta, false));
    const double want[8] = {c.p1x, c.p1y, c.p2x, c.p2y, c.p3x, c.p3y, c.p4x, c.p4y};
    const double got[8] = {e->p1x, e->p1y, e->p2x, e->p2y, e->p3x, e->p3y, e->p4x, e->p4y};
    for (int32_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
    EXPECT_TRUE(e->puse);
    // The rows use the same spot for their handles, so a region left filled could answer for the
    // next row's part.
    control->HitRegion(c.part)->Clear();
  }
  // A rejected step changes nothing but counts as handled.
  e->p1x = e->p1y = e->p2x = e->p2y = e->p3x = e->p3y = e->p4x = e->p4y = 0;
  // A notch down on the left edge takes 5 from each end: 58 - 10 = 48, below the 55 that a side
  // needs. The step is therefore dropped, and puse stays off.
  e->dims_dy = 58, e->puse = false;
  record(*control->HitRegion(HP_PERSP_LEFT), 0, 0, 50, 50);
  control->HoverAt(10, 10, 10, 10, false, false);
  EXPECT_TRUE(control->CanvasMouseWheel(-120, false));
  EXPECT_DOUBLE_EQ(e->p1y, 0);
  EXPECT_FALSE(e->puse);
  // Without pset the canvas scrolls instead.
  TRenderingSceneDirect content;
  control->AddLayer(0, 0, 3000, 2000, &content, false, false);
  control->Compose();  // the content size
  control->SetScroll(0, 500);
  e->pset = false;
  EXPECT_TRUE(control->CanvasMouseWheel(120, false));
  // A notch of 120 scrolls up by 120 pixels, 500 - 120 = 380. The pointer is still over the left
  // edge's handle, so it is pset alone that decides between editing and scrolling.
  EXPECT_EQ(control->GetScrollY(), 380);
  EXPECT_DOUBLE_EQ(e->p1y, 0);
  control->ClearLayers(true);
}

// ---- the deferred update ----

TEST_F(CaptureControl, DeferredUpdateServesTheComposerOnce) {
  // The time is handed to ServeDeferred, so the test uses a made-up clock and never has to sleep.
  const auto t0 = std::chrono::steady_clock::time_point{} + 10s;
  gCaptureCommons->composition->ss_autosz = false;
  gCapture->fixed_size = true;
  add(CAP_SHAPE, 10, 10, 50, 50);
  attach_scene();

  // The delay of 100 ms counts from the first ServeDeferred after the request. At 50 ms nothing
  // may have happened yet, and at exactly 100 ms the update is due.
  control->RequestUpdate(cnUpdateWatermark | cnUpdateBackground | cnUpdateResample, 100);
  control->ServeDeferred(t0);
  control->ServeDeferred(t0 + 50ms);
  EXPECT_TRUE(composer.calls.empty());
  control->ServeDeferred(t0 + 100ms);
  EXPECT_EQ(composer.calls, (std::vector<std::string>{"watermark", "background", "refresh scene"}));
  // These three parts refresh pictures only; the composition itself did not change, so it must not
  // be marked as modified.
  EXPECT_FALSE(control->Modified());

  // A rebuild: served once, marks the composition modified; nothing while a document
  // job holds the list.
  composer.calls.clear();
  control->RequestUpdate(cnUpdateRebuild | cnUpdateBackground, 100);
  control->ServeDeferred(t0 + 1s);
  {
    // The delay is long over by now, so only the running job holds the request back. It must be
    // kept, not dropped: the same time serves it once the mark is gone.
    cCaptureJobMark job;
    control->ServeDeferred(t0 + 2s);
    EXPECT_TRUE(composer.calls.empty());
  }
  control->ServeDeferred(t0 + 2s);
  EXPECT_EQ(composer.Count("geometry"), 1);
  // Together with a rebuild the background is not prepared at once. It is left as a pending flag,
  // to be taken up by the render pass that follows.
  EXPECT_FALSE(composer.Called("background"));
  EXPECT_TRUE(control->Modified());
  EXPECT_TRUE(control->BackgroundPending());
  control->ServeDeferred(t0 + 3s);
  EXPECT_EQ(composer.Count("geometry"), 1);

  composer.calls.clear();
  // The refit takes the place of the rebuild: the composer hears "zoom out" and nothing else, not
  // even the geometry.
  control->RequestUpdate(cnUpdateRefit | cnUpdateRebuild, 100);
  control->ServeDeferred(t0 + 4s);
  control->ServeDeferred(t0 + 5s);
  EXPECT_EQ(composer.calls, std::vector<std::string>{"zoom out"});
}

// ---- rebuild, resize and the output view ----

TEST_F(CaptureControl, RebuildTakesTheSceneSizeAndRefitsTheView) {
  add(CAP_SHAPE, 0, 0, 1000, 500);
  // Without the default margin the scene is exactly as large as its content, so the sizes below
  // can be read off the entry. The view adds its own margin of round(500 x 8 / 84) = 48 on each
  // side, which gives 1096 x 596.
  gCaptureCommons->composition->df_margin = false;
  composer.calls.clear();
  control->RebuildScene();
  EXPECT_EQ(control->SceneWidth(), 1000);
  EXPECT_EQ(control->SceneHeight(), 500);
  // 1096 x 596 does not go into 800 x 600: fitted.
  EXPECT_FALSE(control->ActualSize());
  EXPECT_EQ(control->Zoom(), 100);
  EXPECT_TRUE(composer.Called("output view off"));
  EXPECT_TRUE(composer.Called("track 100"));
  EXPECT_EQ(composer.calls.back(), "updated");

  // The same size again: no refit, the geometry panel still.
  composer.calls.clear();
  control->RebuildScene();
  EXPECT_FALSE(composer.Called("track 100"));
  EXPECT_TRUE(composer.Called("geometry"));

  // A hand-fixed size narrower by 600 pixels fits at 1:1.
  composer.calls.clear();
  control->ResizeScene(-600, false, 0, false);
  EXPECT_EQ(control->SceneWidth(), 400);
  EXPECT_TRUE(control->ActualSize());
  EXPECT_TRUE(composer.Called("scene size"));
  EXPECT_FALSE(composer.Called("geometry")) << "the content did not move";
}

TEST_F(CaptureControl, LeavingTheOutputViewDropsTheImage) {
  // A scene of this test's own, hiding the fixture's member of the same name. It is built on the
  // control because leaving the output view has to reach back to the canvas.
  TCaptureScene scene(control.get(), nullptr);
  control->SetScenes(&scene, nullptr, nullptr);
  add(CAP_SHAPE, 0, 0, 100, 100);
  // The composition's size differs from the 1000 x 500 of the output image, so the view extent
  // tells which of the two is shown.
  gCapture->scene_dx = 300, gCapture->scene_dy = 200;
  scene.SetOutputImage(new cBitmap(1000, 500, bmf_32BGRA));
  EXPECT_EQ(control->GetViewExtent().width, 1096) << "the output view shows the output image";
  control->LeaveOutputView();
  EXPECT_EQ(scene.OutputImage(), nullptr);
  EXPECT_EQ(control->SceneWidth(), 300);
  // The margin follows the scene again: round(200 x 8 / 84) = 19 on each side, where the output
  // image had 48.
  EXPECT_EQ(control->GetViewExtent().width, 300 + 2 * 19);
  EXPECT_EQ(composer.calls, (std::vector<std::string>{"output view off", "preview toolbar"}));
  // The local scene ends with this function and the control only in TearDown, so the canvas must
  // let go of the scene here.
  control->SetScenes(nullptr, nullptr, nullptr);
}

// ---- what the composition scene's render pass shares with the canvas ----

// The left scene edge's hit area lies where the canvas's own view places the scene: the
// render pass drew with the snapshot the canvas published.
void expect_left_edge_at_view(TCaptureScene& scene, const TCaptureControl& control) {
  zef_test::rCanvas target(control.ViewWidth(), control.ViewHeight());
  scene.RenderCanvas(target.rs, control.ViewWidth(), control.ViewHeight());
  // Chosen as the canvas itself would: the 1:1 view is placed by its margin, the other is fitted
  // into the view size.
  const rViewPlace place = control.ActualSize() ? control.ActualSizeTransform()
                                                : control.FitTransform(control.ViewWidth(), control.ViewHeight());
  // One scene pixel takes (x2 - x1) / scene width on the target, and the line lies that far left
  // of the scene's own edge.
  const double x = place.x1 - (place.x2 - place.x1) / control.SceneWidth();  // the edge line at scene x -1
  // Half way down the edge, far from the corners, where other hit areas could interfere.
  const double y = (place.y1 + place.y2) / 2;
  EXPECT_NE(scene.SceneEdgeHit(2)->HitAtF(x, y), 0) << "at " << x;
  // A miss only 4 pixels further left pins the line's place. A pass that drew with an outdated
  // zoom, margin or scene size would put it elsewhere and fail one of the two checks.
  EXPECT_EQ(scene.SceneEdgeHit(2)->HitAtF(x - 4, y), 0) << "left of " << x;
}

// Each way to change the view is run in turn, and after each one the published snapshot is
// compared with the expected size, with the canvas's own values and, where the edges can be hit,
// with a real render pass.
TEST_F(CaptureControl, ViewChangesPublishTheSnapshotTheRenderPassReads) {
  rComposition& c = *gCaptureCommons->composition;
  c.ss_autosz = false;
  c.df_backgr = false;
  c.rs_method = false;
  gCapture->fixed_size = true;
  add(CAP_SHAPE, 10, 10, 50, 50);
  gCapture->scene_dx = 300, gCapture->scene_dy = 200;
  TCaptureScene& published = attach_scene(control.get());
  // The size was written into the composition by hand; this call brings it to the canvas, so the
  // first row starts from 300 x 200.
  control->TakeSceneSize();
  control->SetZoom(100, 800, 600, false);
  struct rCase {
    const char* name;
    std::function<void()> change;
    int32_t width, height;  // the scene size the render pass is to read; 0: the output image's
    bool actual;
    bool probe;  // the edges have hit areas (not in the output view or an empty composition)
  };
  // The rows continue from each other's state. Zeros as zoom and view size keep those of the row
  // before, so "another margin" changes the margin alone, and the hand resize takes 100 from the
  // 300 of the earlier rows.
  const rCase cases[] = {
      {"zoom, fitted into another view", [&] { control->SetZoom(250, 900, 700, false); }, 300, 200, false, true},
      {"1:1 at a margin", [&] { control->SetZoomActualSize(100, 700, 500, 30, false); }, 300, 200, true, true},
      {"another margin", [&] { control->SetZoomActualSize(0, 0, 0, 12, false); }, 300, 200, true, true},
      {"fitted again", [&] { control->SetZoom(0, 0, 0, true); }, 300, 200, false, true},
      {"a hand resize refits at 1:1", [&] { control->ResizeScene(-100, false, 0, false); }, 200, 200, true, true},
      {"the output view takes the output's size", [&] { ASSERT_TRUE(published.RenderOutput(true, false)); }, 0, 0,
       true, false},
      {"leaving it takes the scene's again", [&] { control->LeaveOutputView(); }, 200, 200, true, true},
      {"the empty composition",
       [&] {
         {
           // The list is emptied under its lock, in a block of its own, so the lock is released
           // again before TakeSceneSize is called.
           std::lock_guard hold(gCaptureLock);
           while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
         }
         control->TakeSceneSize();
       },
       cCapture::cnDefaultSceneWidth, cCapture::cnDefaultSceneHeight, true, false},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    k.change();
    const rCanvasViewState view = published.ViewState();
    const cBitmap* output = published.OutputImage();
    // A width of 0 in the table stands for the output view, so the output image has to be there in
    // that row and in no other.
    ASSERT_EQ(output != nullptr, k.width == 0);
    EXPECT_EQ(view.scene_width, output ? output->Width() : k.width);
    EXPECT_EQ(view.scene_height, output ? output->Height() : k.height);
    // If the image happened to be 200 wide like the scene, the width check above would pass even
    // with a snapshot that was never renewed.
    if (output) EXPECT_NE(output->Width(), 200) << "the output differs from the scene";
    EXPECT_EQ(view.actual_size, k.actual);
    EXPECT_EQ(view.scene_width, control->SceneWidth());
    EXPECT_EQ(view.scene_height, control->SceneHeight());
    EXPECT_EQ(view.zoom, control->Zoom());
    EXPECT_EQ(view.actual_size, control->ActualSize());
    EXPECT_EQ(view.actual_margin, control->ActualMargin());
    if (k.probe) expect_left_edge_at_view(published, *control);
  }
  control->SetScenes(nullptr, nullptr, nullptr);
}

// Counts the overlay's invalidations and the thread each ran on.
class cCountingOverlay : public TRenderingScene {
public:
  // Noting the thread instead of just counting lets the test prove both how often the overlay was
  // invalidated and that it happened on the UI thread.
  void Invalidate(bool, int32_t, int32_t) override { threads.push_back(std::this_thread::get_id()); }
  std::vector<std::thread::id> threads;
};

// Follows one request through three stages: the tick sets flags in the scene, a render pass on
// another thread takes them, and what it asks for arrives only when the UI thread handles its
// events.
TEST_F(CaptureControl, RenderPassRequestsReachTheComposerOnTheUiThreadOnly) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 10s;
  rComposition& c = *gCaptureCommons->composition;
  c.ss_autosz = false;
  c.df_backgr = false;  // no picture of the wrong size asks on its own
  gCapture->fixed_size = true;
  add(CAP_SHAPE, 10, 10, 50, 50);
  TCaptureScene& shared = attach_scene();
  cCountingOverlay overlay;
  control->SetScenes(&shared, &overlay, nullptr);
  struct rCase {
    const char* name;
    uint8_t bits;
    bool modified, background, resample;  // the scene's flags after the tick
    std::vector<std::string> requests;    // after the render pass, on the UI thread
  };
  // Only a rebuild leaves flags for the render pass. The background flag then leads to a request
  // to the composer, and the resample flag turns its value from 0 into 128. Without a rebuild the
  // tick does the work itself, so no flag and no later request remain.
  const rCase cases[] = {
      {"a rebuild invalidates the overlay", cnUpdateRebuild, true, false, false, {}},
      {"with the background", cnUpdateRebuild | cnUpdateBackground, true, true, false, {"background render 0 after 1"}},
      {"and the sampling surface", cnUpdateRebuild | cnUpdateBackground | cnUpdateResample, true, true, true,
       {"background render 128 after 1"}},
      {"a refresh prepares the background at once", cnUpdateBackground | cnUpdateResample, false, false, false, {}},
  };
  // Runs on through all the rows, so the time never goes back. Each row takes two ticks a second
  // apart: the first starts the 100 ms delay and the second is well past it.
  int32_t second = 0;
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    composer.calls.clear();
    composer.threads.clear();
    overlay.threads.clear();
    control->RequestUpdate(k.bits, 100);
    control->ServeDeferred(t0 + std::chrono::seconds(++second));
    control->ServeDeferred(t0 + std::chrono::seconds(++second));
    // One source of truth: what the tick set is what the scene holds.
    EXPECT_EQ(shared.mModified.load(), k.modified);
    EXPECT_EQ(shared.mBackgroundPending.load(), k.background);
    EXPECT_EQ(shared.mResamplePending.load(), k.resample);
    EXPECT_EQ(control->Modified(), k.modified);
    EXPECT_EQ(control->BackgroundPending(), k.background);
    EXPECT_EQ(control->ResamplePending(), k.resample);
    // Drops what the tick itself told the composer, so that only the requests of the render pass
    // are left to compare.
    composer.calls.clear();

    // A real second thread, as in the program. After the join its work is complete, so the lists
    // can be read here without a race.
    std::thread render([&] {
      zef_test::rCanvas target(200, 200);
      shared.RenderCanvas(target.rs, 200, 200);
    });
    render.join();
    EXPECT_TRUE(composer.calls.empty()) << "nothing reaches the composer on the render thread";
    EXPECT_TRUE(overlay.threads.empty());
    EXPECT_FALSE(control->Modified() || control->BackgroundPending() || control->ResamplePending())
        << "the pass took the flags";
    // The requests wait in the UI thread's event queue until this call. That they appear now, and
    // not before, shows that they were queued and not called directly.
    QCoreApplication::processEvents();
    EXPECT_EQ(composer.calls, k.requests);
    for (const std::thread::id& thread : composer.threads) EXPECT_EQ(thread, std::this_thread::get_id());
    // Only a modified composition moves the overlay's handles, so the rows that rebuild expect
    // exactly one invalidation and the plain refresh none.
    EXPECT_EQ(overlay.threads.size(), k.modified ? 1u : 0u);
    for (const std::thread::id& thread : overlay.threads) EXPECT_EQ(thread, std::this_thread::get_id());
  }
  // The overlay is local to this test and the control lives on until TearDown, so the canvas has
  // to drop its pointer first.
  control->SetScenes(nullptr, nullptr, nullptr);
}

// On the screen: the backdrop around the view, the frame along the edges and, while the
// composition's render is held, the placeholder with its grid and running seconds. The
// screenshot (composer_canvas_x11.png) is for a person to look at.
TEST(OnX11, TheCanvasWithBackdropFrameAndRenderingPlaceholder) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  // Another test may have left the commons in place. They are created here only when missing, and
  // only then deleted at the end.
  const bool own_commons = !gCaptureCommons;
  if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
  gCaptureCommons->scn_canv = CANVAS_PATTERN_CHECKER;
  composer_model_start();
  {
    // The block ends the window and the scenes before the model is taken down. The composer is
    // declared first and so outlives the window and the canvas inside it.
    cRecordingComposer composer;
    QWidget window;
    window.setGeometry(0, 0, 820, 620);
    // Not deleted by hand: the window is the parent and destroys the canvas with itself.
    auto* canvas = new TCaptureControl(&window, &composer);
    canvas->setGeometry(10, 10, 800, 600);
    TCheckerScene backdrop;
    qln_test::tRecordingScene<TRenderingSceneThread> composition;
    composition.color = 0xFFFFFFFFu;
    // With the latch closed the render thread stops inside the composition's pass, so the layer
    // stays busy and the placeholder has time to appear.
    composition.latch.Close();  // the render stays busy
    canvas->SetScenes(nullptr, nullptr, &backdrop);
    canvas->ChooseZoom();  // the empty scene at 1:1: 572 x 452
    canvas->AddLayer(0, 0, 800, 600, &backdrop, false, true);
    canvas->AddLayer(0, 0, canvas->ViewWidth(), canvas->ViewHeight(), &composition, true, false);
    canvas->mWaitLatest = true;
    window.show();
    window.activateWindow();
    // Waits for the render to be really stuck at the latch and for the canvas to know it; a fixed
    // pause could take the picture before either.
    ASSERT_TRUE(qln_test::pump_until([&] { return composition.latch.WaitReached(1, 0) && canvas->LayerBusy(); }));
    qln_test::pump(400);
    canvas->clearFocus();  // the focus frame would cover the canvas's own
    canvas->Repaint();
    qln_test::pump(200);

    const QImage shot = window.grab().toImage();
    const QString path = qln_test::screenshot_path("composer_canvas_x11.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
    // Takes canvas coordinates and maps them to the window, where the canvas starts at (10, 10).
    // The mask drops the alpha byte, so only the colour is compared.
    auto at = [&](int x, int y) { return shot.pixel(canvas->mapTo(&window, QPoint(x, y))) & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), 0x000000u) << "the frame";
    EXPECT_EQ(at(799, 599), 0x000000u);
    // The placeholder's outline runs along the fitted view's top-left corner.
    const rViewPlace place = canvas->FitTransform(canvas->ViewWidth(), canvas->ViewHeight());
    // Counts the columns where the outline's row differs from the row 3 pixels below it. That
    // needs no fixed line colour over the patterned ground, and the 5 pixels left out at each end
    // keep the corners out of the count.
    int32_t grey = 0;
    for (int x = int(place.x1) + 5; x < int(place.x2) - 5; ++x)
      grey += at(x, int(std::lround(place.y1))) != at(x, int(std::lround(place.y1)) + 3) ? 1 : 0;
    EXPECT_GT(grey, 100) << "the outline";
    // The render thread is still waiting at the latch. It has to be let go before the layers and
    // the scene are cleared away, or its pass could never end.
    composition.latch.Open();
    canvas->ClearLayers(false);
  }
  composer_model_end();
  if (own_commons) {
    // After composer_model_end, so the model can still reach the commons while it shuts down. The
    // global is then set back to null, so a later test sees that it has to create its own.
    delete gCaptureCommons;
    gCaptureCommons = nullptr;
  }
}

}  // namespace
