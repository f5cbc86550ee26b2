// The scene panel's border and background colour buttons over a recording composer: what
// the mixer, a palette pick, the gradient editor and "Use Gradient" store, and that they
// request only on a real change with the section on.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_fields.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "tools/kit/com_color_choice.h"

namespace {

// Checks what editing a scene colour or gradient stores and which requests follow. The recorder
// turns each request into a line of text, and a test compares the whole list, so a missing, extra
// or reordered call fails. The fixture ties one settings record and one recorder into the edit
// handed to the routines under test. Table rows share that state, so each row resets the calls and
// the gradient before it acts. A derived fixture adds a folder holding one file and covers giving
// up an embedded background.
class cColorRecorder : public iSceneRequests {
public:
  std::vector<std::string> calls;
  void RequestRender(uint32_t extra, bool now, int32_t delay_ms) override {
    // The delay is written only when `now` is false: extra 128 with a delay of 100 gives "render
    // 128 100", while an immediate one gives "render 128 now".
    calls.push_back("render " + std::to_string(extra) + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void RequestRelayout(bool, int32_t) override { calls.push_back("relayout"); }
  void RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) override {
    calls.push_back("background " + std::to_string(extra) + (now ? " now" : " " + std::to_string(delay_ms)));
  }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
};

using tColorCalls = std::vector<std::string>;

// Members are initialised in the order they are declared, so `commons` and `scene` must stay above
// `edit`, which is built from them.
struct SceneColors : ::testing::Test {
  rCaptureCommons commons;
  cColorRecorder scene;
  rSceneEdit edit{commons, scene};
  rBackgroundEditor panel;  // the panel's: sampling bit, values without their own switch
  rComposition& c() { return *commons.composition; }
  // The hook is a global and may hold a lambda that refers to a finished test's row, so it must be
  // cleared before another test runs.
  void TearDown() override { gGradientEditorHook = nullptr; }
  void HoldGradient(std::unique_ptr<rGradient>& slot, bool used) {
    slot = rGradient::Create();
    slot->used = used ? 1 : 0;
  }
};

// Each row starts from the colour 0x11223344. A mixed value is stored whole, while a palette pick
// keeps the old alpha: 0xFFAABBCC is stored as 0x11AABBCC, and 0xFF223344 therefore changes
// nothing. A gradient in use counts as a change even when the colour stays the same, because
// choosing a colour switches it off.
TEST_F(SceneColors, MixerAndPaletteRequestOnlyOnAChange) {
  struct rCase {
    const char* name;
    eSceneColor which;
    // With the section off the value is still stored and the profile synced, but nothing is
    // rendered.
    bool section;
    bool image_held;  // a generated background image
    int gradient;     // 0 none, 1 held unused, 2 held used
    bool palette;
    uint32_t value;
    uint32_t stored;
    tColorCalls calls;
  } const cases[] = {
      {"border, new colour", SCENE_COLOR_BORDER, true, false, 0, false, 0x80123456, 0x80123456,
       {"render 0 100", "sync mark"}},
      {"border, same colour", SCENE_COLOR_BORDER, true, false, 0, false, 0x11223344, 0x11223344, {"sync mark"}},
      {"border, same colour, gradient in use goes off", SCENE_COLOR_BORDER, true, false, 2, false, 0x11223344,
       0x11223344, {"render 0 100", "sync mark"}},
      {"border, same colour, unused gradient", SCENE_COLOR_BORDER, true, false, 1, false, 0x11223344, 0x11223344,
       {"sync mark"}},
      {"border off", SCENE_COLOR_BORDER, false, false, 2, false, 0xFF000000, 0xFF000000, {"sync mark"}},
      {"palette keeps alpha", SCENE_COLOR_BORDER, true, false, 0, true, 0xFFAABBCC, 0x11AABBCC,
       {"render 0 100", "sync mark"}},
      {"palette, same colour but alpha", SCENE_COLOR_BORDER, true, false, 0, true, 0xFF223344, 0x11223344,
       {"sync mark"}},
      {"background, no image held", SCENE_COLOR_BACKGROUND, true, false, 0, false, 0xFF00FF00, 0xFF00FF00,
       {"render 128 100", "sync mark"}},
      {"background, image held", SCENE_COLOR_BACKGROUND, true, true, 0, true, 0xFF00FF00, 0x1100FF00,
       {"background 128 100", "sync mark"}},
      {"background off", SCENE_COLOR_BACKGROUND, false, true, 2, false, 0xFF00FF00, 0xFF00FF00, {"sync mark"}},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    scene.calls.clear();
    const bool border = k.which == SCENE_COLOR_BORDER;
    uint32_t& color = border ? c().bo_color : c().df_bckclr;
    std::unique_ptr<rGradient>& gradient = border ? c().bo_grad : c().bc_bckgrd;
    color = 0x11223344;
    gradient.reset();
    if (k.gradient) HoldGradient(gradient, k.gradient == 2);
    (border ? c().df_border : c().df_backgr) = k.section;
    // A held image decides which request a background change makes: "background" with one, a plain
    // "render" without.
    if (k.image_held)
      commons.bg_image.reset(new cBitmap(2, 2, 1));
    else
      commons.bg_image.reset();

    if (k.palette)
      scene_color_picked(edit, panel, k.which, k.value);
    else
      scene_color_mixed(edit, panel, k.which, k.value);
    EXPECT_EQ(color, k.stored);
    EXPECT_EQ(gradient != nullptr, k.gradient != 0);  // a gradient stays stored, unused
    // This holds for the rows with the section off too, where the gradient started in use.
    if (gradient) EXPECT_EQ(gradient->used, 0);
    EXPECT_EQ(scene.calls, k.calls);
  }
}

TEST_F(SceneColors, GradientEditorResults) {
  struct rCase {
    const char* name;
    bool held;       // a gradient before the call
    int32_t result;  // the editor's answer
    bool after;      // a gradient after it
    tColorCalls calls;
  } const cases[] = {
      {"use on a new gradient", false, 1, true, {"render 0 100", "sync mark"}},
      {"use on a held one", true, 1, true, {"render 0 100", "sync mark"}},
      {"cancel leaves no new gradient", false, 2, false, {"sync mark"}},
      {"cancel keeps a held one", true, 2, true, {"sync mark"}},
      {"remove a fresh gradient is no change", false, 3, false, {"sync mark"}},
      {"remove a held one", true, 3, false, {"render 0 100", "sync mark"}},
  };
  // Set once for all rows, because a render is expected only while the border section is on.
  c().df_border = true;
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    scene.calls.clear();
    c().bo_grad.reset();
    // The held gradient starts unused, so the answer 1 is a real change and must bring a render.
    if (k.held) HoldGradient(c().bo_grad, false);
    // Takes the editor's place and only returns the row's answer. It refers to `k`, so it is valid
    // only within this pass of the loop.
    gGradientEditorHook = [&k](rGradient&, int32_t, int32_t, rCaptureCommons&) { return k.result; };
    EXPECT_EQ(scene_color_edit_gradient(edit, panel, SCENE_COLOR_BORDER, 10, 20), k.result);
    // Must stop the test on failure, since the next line dereferences the gradient.
    ASSERT_EQ(c().bo_grad != nullptr, k.after);
    if (k.after) EXPECT_EQ(c().bo_grad->used, k.result == 1 ? 1 : 0);
    EXPECT_EQ(scene.calls, k.calls);
  }
}

// Without a hook the result is 0 and not even the profile is synced, unlike a cancel (2), which
// still syncs.
TEST_F(SceneColors, NoEditorChangesNothing) {
  c().df_border = true;
  EXPECT_EQ(scene_color_edit_gradient(edit, panel, SCENE_COLOR_BORDER, 0, 0), 0);
  EXPECT_EQ(c().bo_grad, nullptr);
  EXPECT_TRUE(scene.calls.empty());
}

TEST_F(SceneColors, UseGradientFlipsAHeldOneOnly) {
  c().df_border = true;
  scene_color_use_gradient(edit, panel, SCENE_COLOR_BORDER);
  EXPECT_TRUE(scene.calls.empty());  // none held: "Use Gradient" is disabled
  HoldGradient(c().bo_grad, false);
  scene_color_use_gradient(edit, panel, SCENE_COLOR_BORDER);
  EXPECT_EQ(c().bo_grad->used, 1);
  scene_color_use_gradient(edit, panel, SCENE_COLOR_BORDER);
  EXPECT_EQ(c().bo_grad->used, 0);
  // The calls are not cleared between the two flips, so the list holds both pairs.
  EXPECT_EQ(scene.calls, (tColorCalls{"render 0 100", "sync mark", "render 0 100", "sync mark"}));
  c().df_border = false;
  scene.calls.clear();
  scene_color_use_gradient(edit, panel, SCENE_COLOR_BORDER);
  EXPECT_EQ(scene.calls, (tColorCalls{"sync mark"}));
}

}  // namespace

namespace {

// ---- the embedded background ----

struct SceneUnembed : SceneColors {
  std::filesystem::path folder;
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("scene_unembed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test looks at it. Its one byte is no picture; the tests need only an existing file.
    std::ofstream(folder / "back.png") << "x";
  }
  void TearDown() override {
    // With an error code `remove_all` reports a failure instead of throwing, so cleaning up cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // This override replaces the base one, so the hook stays set unless the base is called here.
    SceneColors::TearDown();
  }
  // Leaves the colour fill off, so a test can tell when the routine switches it back on.
  void Embed(const std::string& name) {
    commons.embedded_background.reset(new cBitmap(2, 2, 1));
    c().bc_embedded = true;
    c().bc_useimg = true;
    c().bc_useclr = false;
    c().bc_imgfnm = name;
  }
};

TEST_F(SceneUnembed, AsksUnlessTheFileCanBeReadAgain) {
  EXPECT_TRUE(scene_unembed_asks(""));
  EXPECT_TRUE(scene_unembed_asks((folder / "gone.png").string()));  // the mend: the picture would be lost
  EXPECT_TRUE(scene_unembed_asks(folder.string()));                 // a folder is no picture
  EXPECT_FALSE(scene_unembed_asks((folder / "back.png").string()));
}

TEST_F(SceneUnembed, WithANameThePictureIsAskedFromTheFileAgain) {
  const std::string name = (folder / "back.png").string();
  Embed(name);
  commons.bg_key.image_file = name;  // the held picture was made from it
  const rBackgroundFill fill = scene_unembed_background(edit, panel);
  EXPECT_EQ(commons.embedded_background, nullptr);
  EXPECT_FALSE(c().bc_embedded);
  EXPECT_EQ(c().bc_imgfnm, name);
  EXPECT_TRUE(fill.use_image);
  EXPECT_FALSE(fill.use_color);
  // The wait is 1000 here, against the 100 that colour changes ask for.
  EXPECT_EQ(scene.calls, (tColorCalls{"background 128 1000", "sync mark"}));
}

// With no file to go back to, image use goes off and colour use, which `Embed` left off, comes on.
// The request is then a plain render.
TEST_F(SceneUnembed, WithoutANameTheColourComesBack) {
  Embed("");
  const rBackgroundFill fill = scene_unembed_background(edit, panel);
  EXPECT_EQ(commons.embedded_background, nullptr);
  EXPECT_FALSE(c().bc_embedded);
  EXPECT_FALSE(c().bc_useimg);
  EXPECT_TRUE(fill.use_color && !fill.use_image);
  EXPECT_EQ(scene.calls, (tColorCalls{"render 128 100", "sync mark"}));
}

}  // namespace
