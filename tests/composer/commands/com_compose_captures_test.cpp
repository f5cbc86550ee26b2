// Pictures entering the composition: where captures and files land, which of them clear it,
// get a shadow, a rotation or the after-capture profile; what a missing window or bitmap
// changes; the "Can't Load" path; the framed display copies; the zoom steps; clearing.
#include "composer/commands/com_compose_captures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/model/com_composition_profiles.h"
#include "tests/composer/canvas/com_recording_composer.h"
#include "controls/scenes/qln_shell.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/dialogs/qln_message_box.h"
#include "capture/settings/com_installs.h"
#include "tests/support/zef_test_file.h"
#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_dest_fn.h"
#include "tests/composer/commands/com_fake_compose_window.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"

namespace {

using zef_test::BitmapPtr;

// Builds an opaque picture whose colour tells the position: green carries x * 3 and blue y * 5, so
// pixel (10, 5) has green 30 and blue 25. From x = 86 the product outgrows its eight bits and runs
// into red, and from y = 52 blue runs into green. Alpha stays 255 because the parts are joined
// with "or", so callers can rely on opacity at large sizes but should compare single channels near
// the top left.
BitmapPtr capture_picture(int32_t width, int32_t height) {
  return zef_test::bitmap_of(width, height, bmf_32BGRA,
                             [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3) << 8 | uint32_t(y * 5); });
}

// The base fixture for tests that work on the global composition. The tests share gCapture and
// gCaptureCommons, so a test that loops over cases empties the list itself at the end of each
// case; SetUp gives a fresh start per test, not per case.
class ComposeCaptures : public ::testing::Test {
protected:
  // state.Start() comes first because the lines after it write through gCaptureCommons. The
  // margins of 20 are the origin from which the expected places are counted, and rotation, scene
  // images and the profile are switched off so that a test turns on just what it examines.
  void SetUp() override {
    state.Start();
    gOpenComposerRequest = false;
    rComposition& s = *gCaptureCommons->composition;
    s.df_margin = true, s.ss_autosz = true, s.mg_margdx = 20, s.mg_margdy = 20;
    s.mg_aspuse = false, s.df_rotuse = false, s.df_reflec = false, s.bc_useimg = false, s.wm_imguse = false;
    gCaptureCommons->nw_afcapt = false;
    gCaptureCommons->ac_applyp = false;
  }
  void TearDown() override {
    gOpenComposerRequest = false;
    state.End();
  }

  // Adds a width x height picture as a capture or as a file's image.
  void Add(bool capture, int32_t width = 100, int32_t height = 50, iComposeWindow* into = nullptr, bool show = false,
           const std::string& title = "") {
    // The raw pointer is released because AddCapturedImage becomes the owner. It takes the pointer
    // by reference and sets it to null, which the check below relies on; a pointer left behind
    // would mean a leak or a second owner.
    cBitmap* bitmap = capture_picture(width, height).release();
    AddCapturedImage(into, bitmap,
                     {.cbox_r = width, .cbox_b = height, .title = title, .is_capture = capture, .show = show});
    EXPECT_EQ(bitmap, nullptr) << "taken over";
  }
  // Gives the places in list order, which is the order of adding. It takes gCaptureLock itself and
  // releases it on return, so call it before taking the lock in the test body.
  std::vector<std::pair<double, double>> Offsets() {
    std::vector<std::pair<double, double>> offsets;
    std::lock_guard hold(gCaptureLock);
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e)) offsets.emplace_back(e->offs_x, e->offs_y);
    return offsets;
  }

  cComposeTestState state;
  cFakeComposeWindow window;
};

// Each case adds its pictures in turn and compares the places that are left. With margin 20 and
// step 50 the third picture lands at 20 + 2 * 50 = 120. In the last case two file images lie at 20
// and 70 when the capture arrives; it empties the list and starts again at 20, so a single place
// remains.
TEST_F(ComposeCaptures, AutomaticPlacesStepAndOnlyCapturesClearWhenAsked) {
  using tPlaces = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    bool new_after_capture;
    std::vector<bool> captures;  // in order: a capture, else a file's image
    tPlaces places;
  };
  const Case cases[] = {
      {"three captures step 50 from the margin", false, {true, true, true}, {{20, 20}, {70, 70}, {120, 120}}},
      {"every capture replaces the composition", true, {true, true, true}, {{20, 20}}},
      {"a file's image never clears", true, {true, false, false}, {{20, 20}, {70, 70}, {120, 120}}},
      {"a capture after files clears them", true, {false, false, true}, {{20, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, since the first one needs it off and the others on.
    gCaptureCommons->nw_afcapt = c.new_after_capture;
    for (bool capture : c.captures) Add(capture);
    EXPECT_EQ(Offsets(), c.places);
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
}

// The shadow depends on two conditions together: the default shadow is in use and the picture is
// not a capture. Rotation applies to captures too, and it changes the bounding box while the
// source picture keeps its width.
TEST_F(ComposeCaptures, EntryTakesShadowRotationAndTitleByItsKind) {
  struct Case {
    const char* name;
    bool capture;
    bool shadow_on;
    double rotation;
    bool expect_shadow;
    // For the rotated case the box is 100 * cos 30 + 50 * sin 30 = 86.6 + 25 = 111.6 wide and 50 +
    // 43.3 = 93.3 high. The checks allow half a unit, so rounding the box to whole pixels still
    // passes.
    double width, height;  // of the bounding box
  };
  const Case cases[] = {
      {"a capture gets no shadow", true, true, 0, false, 100, 50},
      {"a file's image gets the default shadow", false, true, 0, true, 100, 50},
      {"no default shadow, none", false, false, 0, false, 100, 50},
      // The box of the corners rotated by 30 degrees.
      {"rotated 30 degrees", true, false, 30, false, 100 * std::cos(M_PI / 6) + 50 * std::sin(M_PI / 6),
       100 * std::sin(M_PI / 6) + 50 * std::cos(M_PI / 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCaptureCommons->shadow_attr->shd_using = c.shadow_on;
    // The angle counts only while df_rotuse is on, so both are set from the one number: 0 means
    // switched off.
    gCaptureCommons->composition->df_rotuse = c.rotation != 0;
    gCaptureCommons->composition->df_rangle = c.rotation;
    Add(c.capture, 100, 50, nullptr, false, "Window title");
    std::lock_guard hold(gCaptureLock);
    const rCapEntry* e = gCapture->FirstEntry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, CAP_IMAGE);
    EXPECT_EQ(e->iscapt, c.capture);
    EXPECT_EQ(e->shadow != nullptr, c.expect_shadow);
    if (e->shadow) EXPECT_TRUE(e->shadow->shd_using) << "a copy of the default";
    EXPECT_NEAR(e->rang, c.rotation, 1e-9);
    EXPECT_NEAR(e->bbox_r - e->bbox_l, c.width, 0.5);
    EXPECT_NEAR(e->bbox_b - e->bbox_t, c.height, 0.5);
    EXPECT_EQ(gCaptureCommons->doc_title, "Window title");
    ASSERT_TRUE(e->img_display);
    // The display copy is 4 wider than the source because it carries a 2-pixel frame on each side,
    // while the source keeps its 100.
    EXPECT_EQ(e->img_display->Width(), 104);
    EXPECT_EQ(e->img_source->Width(), 100);
    gCapture->Clear();
  }
}

// The profile is looked up by name and changes the composition only if it is switched on, exists,
// and the list is empty before the picture is added. A list that holds just a line already counts
// as non-empty.
TEST_F(ComposeCaptures, AfterCaptureProfileAppliesOnlyToAnEmptyComposition) {
  auto profile = rComposition::Create();
  profile->mg_margdx = 7;
  // The profile turns the automatic size off and each case starts with it off as well, yet the
  // first case expects it on. So applying a profile to a first picture switches the automatic size
  // on by itself, whatever the profile says.
  profile->ss_autosz = false;
  composition_profiles->Append("Seven", std::move(profile));
  struct Case {
    const char* name;
    bool apply;
    const char* profile;
    bool non_empty;
    int32_t margin;
    bool automatic;
  };
  const Case cases[] = {
      {"applied to the first picture", true, "Seven", false, 7, true},
      {"switched off", false, "Seven", false, 20, false},
      {"no such profile", true, "Missing", false, 20, false},
      {"the composition holds objects", true, "Seven", true, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is taken before Add and read after it, so the profile's values have to arrive
    // in this same object. Replacing the composition object instead would leave s dangling.
    rComposition& s = *gCaptureCommons->composition;
    // Put back for every case, because the applied profile overwrites them. The fixed 640 differs
    // from the 500 expected later, so a width that was not recomputed shows up.
    s.mg_margdx = 20, s.ss_autosz = false, s.ss_width = 640, s.ss_height = 480;
    gCaptureCommons->ac_applyp = c.apply;
    gCaptureCommons->ac_profil = c.profile;
    if (c.non_empty) {
      std::lock_guard hold(gCaptureLock);
      // One bare line object is enough to make the list non-empty; it needs no picture.
      gCapture->AppendEntry()->kind = CAP_LINE;
    }
    Add(true);
    EXPECT_EQ(s.mg_margdx, c.margin);
    EXPECT_EQ(s.ss_autosz, c.automatic);
    if (c.automatic) EXPECT_EQ(s.ss_width, 500);
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
}

// Showing has two routes. Without a window the request is left in gOpenComposerRequest for someone
// else to act on; with a window the composition is presented directly and the flag stays off.
TEST_F(ComposeCaptures, ShowingAsksTheShellWithoutWindowAndPresentsWithOne) {
  // A named variable is needed because the parameter is a reference that the call can set to null.
  cBitmap* none = nullptr;
  AddCapturedImage(&window, none, {.is_capture = true, .show = true});
  EXPECT_TRUE(window.calls.empty()) << "an empty bitmap does nothing at all";
  EXPECT_TRUE(IsCompositionEmpty());
  EXPECT_FALSE(gOpenComposerRequest);

  Add(true, 100, 50, nullptr, false);
  EXPECT_FALSE(gOpenComposerRequest) << "show off: nothing is shown";
  Add(true, 100, 50, nullptr, true);
  EXPECT_TRUE(gOpenComposerRequest);
  // Cleared so that the check after the next Add proves the window route does not raise it again.
  gOpenComposerRequest = false;

  Add(true, 100, 50, &window, true);
  EXPECT_FALSE(gOpenComposerRequest);
  const std::vector<std::string> presented = {"output name", "send name", "new command", "dimensions", "front"};
  // The whole list is compared, so the order counts too: names and command state are settled
  // before the window comes to the front, and an additional call fails the test as well.
  EXPECT_EQ(window.calls, presented);
}

// Both pictures are added with show off, so the calls recorded are the image requests alone. The
// second Add finds a non-empty list and requests nothing, which is why the two entries appear
// once.
TEST_F(ComposeCaptures, FirstPictureRequestsTheSceneImagesItUses) {
  rComposition& s = *gCaptureCommons->composition;
  s.df_backgr = s.bc_useimg = true;
  s.bc_imgfnm = state.Path("back.png");
  s.df_waterm = s.wm_imguse = true;
  s.wm_imgfnm = state.Path("mark.png");
  Add(true, 100, 50, &window, false);
  Add(true, 100, 50, &window, false);
  const std::vector<std::string> requested = {"background render 0 after 100", "watermark render after 100"};
  EXPECT_EQ(window.calls, requested) << "only for the first picture";
}

// Covers both ends of the remembered folder: choosing a file stores its folder, even when the
// picture then proves unreadable, and the dialog starts from the stored folder or from a fallback.
// Cancelling stores nothing.
TEST_F(ComposeCaptures, AddingAFileRemembersItsFolderAndKeepsTheCompositionWhenUnreadable) {
  std::filesystem::create_directories(state.Path("pictures"));
  const std::string good = state.Path("pictures/good.png");
  const std::string bad = state.Path("pictures/bad.png");
  {
    BitmapPtr picture = capture_picture(30, 20);
    ASSERT_TRUE(write_image_file(picture.get(), good, OUTPUT_PNG));
  }
  std::ofstream(bad, std::ios::binary) << "not a picture";
  // One picture is present beforehand, so a failed load can be told from one that empties the
  // list: the count must stay 1 rather than drop to 0. The readable file comes last because it
  // raises the count to 2 for good.
  Add(true);
  struct Case {
    const char* name;
    std::string file;
    bool added;
  };
  const Case cases[] = {
      {"cancelled", "", false},
      {"an unreadable file", bad, false},
      {"a PNG file", good, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    gCaptureCommons->path_imgs.clear();
    window.files = {c.file};
    EXPECT_EQ(AddImageAtPoint(window, 0, 0), c.added);
    // The stored folder ends with a slash, and it is emptied before each case so that a value from
    // the case before cannot pass for a new one.
    EXPECT_EQ(gCaptureCommons->path_imgs, c.file.empty() ? "" : state.Path("pictures") + "/");
    EXPECT_EQ(window.Called("box Can't Load"), !c.file.empty() && !c.added);
    if (window.Called("box Can't Load")) {
      EXPECT_EQ(window.boxes.back().text, "Failed to load image ~)~<ct=Blue>\"~(\"" + bad + "\")\"~> ...");
      EXPECT_EQ(window.boxes.back().kind, 1);
    }
    std::lock_guard hold(gCaptureLock);
    EXPECT_EQ(gCapture->Count(), c.added ? 2 : 1);
  }
  ASSERT_FALSE(window.questions.empty());
  EXPECT_EQ(window.questions.back().title, "Add Image ...");
  // No remembered folder: the user's pictures folder, else the documents folder, else the
  // home; never the program's data folder.
  const std::string home = state.Path("home") + "/";
  // The steps build on each other and are not undone: each adds a folder that ranks above those
  // already there, so the expected answer moves from the home to Documents, to Pictures, to the
  // folder named in the configuration. Reordering the rows would break the expectations.
  struct rStart {
    const char* name;
    std::function<void()> step;
    std::string folder;
  };
  const rStart starts[] = {
      {"the home", [&] { std::filesystem::create_directories(home); }, home},
      {"the documents folder", [&] { std::filesystem::create_directories(home + "Documents"); }, home + "Documents/"},
      {"the pictures folder", [&] { std::filesystem::create_directories(home + "Pictures"); }, home + "Pictures/"},
      {"the pictures folder user-dirs.dirs names",
       [&] {
         std::filesystem::create_directories(home + "Bilder");
         std::filesystem::create_directories(state.Path("config"));
         // The temporary stream is closed at the end of the statement, so the text is on disk
         // before the dialog's start folder is worked out. $HOME is written literally and has to
         // be expanded by the reader.
         std::ofstream(state.Path("config/user-dirs.dirs")) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
       },
       home + "Bilder/"},
      {"a remembered folder that is gone", [&] { gCaptureCommons->path_imgs = state.Path("gone/"); }, home + "Bilder/"},
  };
  // This folder exists on purpose: if the search did consider the program's data folder, it would
  // have something to find there.
  std::filesystem::create_directories(data_folder() + "Images");
  for (const rStart& start : starts) {
    SCOPED_TRACE(start.name);
    // Emptied before the step, not after it, because the last step stores a folder of its own.
    gCaptureCommons->path_imgs.clear();
    start.step();
    // An empty answer cancels the dialog, but the question is recorded all the same, and with it
    // the folder offered.
    window.files = {""};
    AddImageAtPoint(window, 0, 0);
    EXPECT_EQ(window.questions.back().folder, start.folder);
  }
}

// The entry keeps its identity, its shadow and, with a fixed scene size, its place; its picture,
// size, content box and crop are renewed. With the automatic size a lone 200 x 100 object goes to
// (20, 20) and the scene becomes 200 + 2 * 20 = 240 by 100 + 2 * 20 = 140. A failed or cancelled
// load changes none of this.
TEST_F(ComposeCaptures, ReplacingAPictureKeepsTheObjectAndLaysTheSceneOutAgain) {
  std::filesystem::create_directories(state.Path("pictures"));
  const std::string small = state.Path("pictures/small.png");
  const std::string bad = state.Path("pictures/bad.png");
  {
    BitmapPtr picture = capture_picture(200, 100);
    ASSERT_TRUE(write_image_file(picture.get(), small, OUTPUT_PNG));
  }
  std::ofstream(bad, std::ios::binary) << "not a picture";
  struct Case {
    const char* name;
    bool autocompute;
    std::string file;
    bool replaced;
    std::pair<double, double> size, place;     // the object's after the command
    std::pair<int32_t, int32_t> scene;
  };
  const Case cases[] = {
      // A lone object moves to the margin origin and the scene shrinks around it.
      {"autocompute", true, small, true, {200, 100}, {20, 20}, {240, 140}},
      // Nothing moves and the fixed size stays.
      {"fixed scene size", false, small, true, {200, 100}, {100, 60}, {900, 700}},
      {"an unreadable file", false, bad, false, {800, 600}, {100, 60}, {900, 700}},
      {"cancelled", true, "", false, {800, 600}, {100, 60}, {900, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rComposition& settings = *gCaptureCommons->composition;
    // The size is fixed while the starting state is built, so that Add and the hand-set place are
    // not laid out automatically. The case's own setting is applied just before the replacement.
    settings.ss_autosz = false, settings.ss_width = 900, settings.ss_height = 700;
    Add(false, 800, 600);
    rCapEntry* entry = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      entry = gCapture->FirstEntry();
      // The place, shadow and crop differ from what Add gave, so each can be seen to survive or to
      // be reset.
      entry->offs_x = 100, entry->offs_y = 60;
      entry->shadow = rShadowAttr::Create();
      entry->crop_l = entry->crop_t = entry->crop_r = entry->crop_b = 10;
    }
    settings.ss_autosz = c.autocompute;
    window.calls.clear();
    window.files = {c.file};
    EXPECT_EQ(ReplaceEntryImage(window, entry), c.replaced);
    EXPECT_EQ(window.Called("box Can't Load"), c.file == bad);
    {
      std::lock_guard hold(gCaptureLock);
      // The same pointer must still head the list: other holders of the entry, such as a
      // selection, stay valid because the picture changes inside it and no new entry is made.
      ASSERT_EQ(gCapture->FirstEntry(), entry);
      EXPECT_EQ(std::make_pair(entry->dims_dx, entry->dims_dy), c.size);
      EXPECT_EQ(std::make_pair(entry->offs_x, entry->offs_y), c.place);
      // What is cut from each side: nothing of a new picture, the old cut of a kept one.
      const int32_t cut = c.replaced ? 0 : 10;
      EXPECT_EQ(std::make_tuple(entry->crop_l, entry->crop_t, entry->crop_r, entry->crop_b),
                std::make_tuple(cut, cut, cut, cut));
      EXPECT_EQ(entry->cbox_r - entry->cbox_l, int32_t(c.size.first));
      EXPECT_EQ(entry->cbox_b - entry->cbox_t, int32_t(c.size.second));
      EXPECT_EQ(entry->img_source->Width(), int32_t(c.size.first));
      EXPECT_EQ(entry->img_display->Width(), int32_t(c.size.first) + 4) << "framed copy of the new picture";
      EXPECT_NE(entry->shadow, nullptr);
      // Checked after a replacement alone, as the other cases do not lay the scene out again.
      if (c.replaced) EXPECT_EQ(std::make_pair(gCapture->scene_dx, gCapture->scene_dy), c.scene);
    }
    if (c.replaced) {
      EXPECT_TRUE(window.Called("dimensions"));
      // The wait window is gone before anything else is shown.
      EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "wait off"), 1);
    }
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
}

// The entry is checked before any dialog opens: it must be in the composition's list and must be
// an image. A wrong kind, an entry outside the list and null are each turned away without a single
// call to the window.
TEST_F(ComposeCaptures, ReplacingTakesOnlyAnImageOfTheComposition) {
  Add(false, 80, 60);
  rCapEntry* image = nullptr;
  rCapEntry stray;
  {
    std::lock_guard hold(gCaptureLock);
    image = gCapture->FirstEntry();
    image->kind = CAP_MAGN;
  }
  // An answer stands ready, so a dialog opened by mistake would leave a trace in window.calls
  // instead of passing for a cancelled one.
  window.files = {"/never/asked.png"};
  EXPECT_FALSE(ReplaceEntryImage(window, image));
  EXPECT_FALSE(ReplaceEntryImage(window, &stray));
  EXPECT_FALSE(ReplaceEntryImage(window, nullptr));
  EXPECT_TRUE(window.calls.empty()) << "no dialog for an object that is no image";
  {
    std::lock_guard hold(gCaptureLock);
    // The kind is put back so that the following refusal is due to the empty picture and not to
    // the kind.
    image->kind = CAP_IMAGE;
  }
  // A picture with no pixels is refused and the object keeps its own.
  EXPECT_FALSE(ReplaceEntryPicture(&window, image, tCapBitmap()));
  std::lock_guard hold(gCaptureLock);
  EXPECT_EQ(image->dims_dx, 80);
}

// Writes fail past this many bytes while it lives (root ignores folder permissions).
class cFileSizeLimit {
public:
  // Lowers the limit for the whole process, so keep the object's life down to the one write that
  // should fail; writes to other regular files would hit it as well.
  explicit cFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mOld);
    // A write past the limit also raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write returns an error instead, which is the failure the test wants to
    // see.
    mSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = mOld;
    // The soft limit alone is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is lifted before the old signal handling returns, so there is no moment in which a
  // long write could end the process.
  ~cFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mSignal);
  }

private:
  rlimit mOld{};
  void (*mSignal)(int) = nullptr;
};

// The chosen filter decides the format and the extension: "shot.png" typed with filter 3 is
// written as "shot.jng", and "plain" with filter 1 gains ".png". The content is checked by its
// first bytes, so a wrong format under the right name fails too.
TEST_F(ComposeCaptures, SavingAPictureWritesTheChosenFormatAndNeverCostsAnEarlierFile) {
  std::filesystem::create_directories(state.Path("saved"));
  const std::string folder = state.Path("saved") + "/";
  // These 44 bytes exceed the limit of 16 on purpose. If saving opened the existing file and wrote
  // into it directly, the text would be cut or lost; the check compares its full length.
  const std::string kept = "an earlier file, larger than the limit below";
  std::vector<std::string> opened;
  // Replaces the program's link opener with one that records the address, so no viewer starts. The
  // function refers to the local vector, which is why the previous opener has to be put back
  // before the test ends.
  const tLinkOpener previous = link_opener_set([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* name;
    std::string typed;
    int32_t filter;
    bool fail;             // the write fails half-way
    std::string written;   // the file, empty: none
    std::string signature;
  };
  const Case cases[] = {
      {"JNG chosen, .png typed", folder + "shot.png", 3, false, folder + "shot.jng", "\x8BJNG"},
      {"PNG without extension", folder + "plain", 1, false, folder + "plain.png", "\x89PNG"},
      {"BMP", folder + "b.bmp", 4, false, folder + "b.bmp", "BM"},
      {"cancelled", "", 1, false, "", ""},
      {"a failing write", folder + "keep.png", 1, true, folder + "keep.png", kept},
  };
  std::ofstream(folder + "keep.png", std::ios::binary) << kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Add(false, 200, 100);
    rCapEntry* entry = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      entry = gCapture->FirstEntry();
    }
    // The remembered folder does not exist, so the dialog has to fall back to "Captured" in the
    // documents folder. After a choice the folder typed is stored, even if the write then fails;
    // after cancelling the old value remains.
    gCaptureCommons->path_simg = "/nowhere/";
    window.calls.clear();
    window.boxes.clear();
    window.files = {c.typed};
    window.filter = c.filter;
    opened.clear();
    bool saved = false;
    {
      // The inner block ends the limit right after the save, before the checks and later cases
      // write or read anything.
      std::unique_ptr<cFileSizeLimit> limit;
      if (c.fail) limit = std::make_unique<cFileSizeLimit>(16);
      saved = SaveEntryImage(window, entry);
    }
    EXPECT_EQ(saved, !c.written.empty() && !c.fail);
    EXPECT_EQ(window.questions.back().folder, documents_folder() + "Captured/");
    EXPECT_EQ(gCaptureCommons->path_simg, c.typed.empty() ? "/nowhere/" : folder);
    EXPECT_EQ(window.Called("box Can't Save"), c.fail);
    if (!c.written.empty()) {
      const std::string bytes = zef_test::read_file(c.written);
      EXPECT_EQ(bytes.substr(0, c.signature.size()), c.signature);
    }
    if (saved) {
      ASSERT_FALSE(window.boxes.empty());
      EXPECT_EQ(window.boxes.back().title, "Show Image ?");
      // Saving ends with a question whether to show the picture, and the opener receives the name
      // really written, so for the first case the address ends in shot.jng and not in the typed
      // shot.png.
      EXPECT_EQ(opened, std::vector<std::string>{"file://" + c.written});
    } else {
      EXPECT_TRUE(opened.empty());
    }
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
  // Only the chosen names were written: no temporary file is left behind.
  std::vector<std::string> names;
  // Runs after the failing case as well, so a partial file left by an interrupted write would
  // appear here as a fifth name. Sorting is needed because directory order is unspecified.
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.bmp", "keep.png", "plain.png", "shot.jng"}));
  link_opener_set(previous);
}

// The step grows with the zoom: 95 goes up by 5, 100 by 40, 1950 by 100 and 2000 by 500. Results
// stay between 20 and 900000, so 22 goes down by just 2 and 900000 stays put. At 600 the step down
// is 100 while 580 still goes up by 40, so a change to one range should be tried in both
// directions.
TEST(ComposeZoom, StepsByRange) {
  struct Case {
    int32_t zoom;
    bool plus;
    int32_t expected;
  };
  const Case cases[] = {
      {95, true, 100},      {100, true, 140},    {580, true, 620},    {1950, true, 2050},
      {2000, true, 2500},   {899800, true, 900000}, {900000, true, 900000}, {25, false, 20},
      {22, false, 20},      {20, false, 20},     {100, false, 60},    {600, false, 500},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zoom_step(c.zoom, c.plus), c.expected) << c.zoom << (c.plus ? " +" : " -");
}

// The expected values follow (scroll + client / 2) * new / old - client / 2 with a whole-number
// half. For the second row that is (400 + 400) * 800 / 1600 - 400 = 0. An old layer of 0 would be
// a division by zero, so the scroll is returned as it is.
TEST(ComposeZoom, TrackBarKeepsTheViewCentre) {
  struct Case {
    int32_t scroll, client, old_layer, new_layer, expected;
  };
  const Case cases[] = {
      {0, 800, 800, 1600, 400},     // the centre 400 becomes 800
      {400, 800, 1600, 800, 0},     // and back
      {100, 801, 1000, 2000, 600},  // client div 2: 400, the centre 500 becomes 1000
      {50, 600, 0, 900, 50},        // no old layer: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(zoom_centred_scroll(c.scroll, c.client, c.old_layer, c.new_layer), c.expected)
        << c.scroll << " in " << c.old_layer << " -> " << c.new_layer;
}

// A framed copy is 4 larger each way than its content. The reduced copy has its longer side at
// 1000 and the other cut down to a whole number: 3000 x 2000 gives 1000 x 666, and with the frame
// 1004 x 670. Captures go without it, whatever their size.
TEST(ComposeFramedImage, CopiesCarryAFrameAndLargeOnesAReducedCopy) {
  struct Case {
    const char* name;
    int32_t width, height;
    int32_t to_width, to_height;
    bool capture;
    int32_t framed_w, framed_h;
    int32_t reduced_w, reduced_h;  // 0: none
  };
  const Case cases[] = {
      {"small, own size", 100, 50, 0, 0, false, 104, 54, 0, 0},
      {"wide and large", 3000, 2000, 0, 0, false, 3004, 2004, 1004, 670},
      {"tall and large", 900, 1500, 0, 0, false, 904, 1504, 604, 1004},
      {"a large capture has no reduced copy", 3000, 2000, 0, 0, true, 3004, 2004, 0, 0},
      {"scaled to a size", 100, 50, 40, 20, false, 44, 24, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr source = capture_picture(c.width, c.height);
    tCapBitmap framed, reduced;
    EXPECT_TRUE(MakeFramedImage(source.get(), framed, reduced, false, c.to_width, c.to_height, c.capture));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->Width(), c.framed_w);
    EXPECT_EQ(framed->Height(), c.framed_h);
    // Where no reduced copy is due, the output must be left empty, as its presence is what tells a
    // caller that there is one.
    EXPECT_EQ(reduced != nullptr, c.reduced_w != 0);
    if (reduced) {
      EXPECT_EQ(reduced->Width(), c.reduced_w);
      EXPECT_EQ(reduced->Height(), c.reduced_h);
    }
    EXPECT_EQ(zef_test::pixel_at(*framed, 0, 0).a, 0) << "the frame is transparent";
    // The second pixel from the left and from the bottom still belongs to the 2-pixel frame, so
    // this catches a frame that is too thin at the opposite edge.
    EXPECT_EQ(zef_test::pixel_at(*framed, 1, framed->Height() - 2).a, 0);
    // With a target size the content is resampled, so a pixel of the copy no longer matches one of
    // the source. Unscaled, (12, 7) is source (10, 5) moved by the frame.
    if (c.to_width == 0) {
      const zef_test::rRGBA inside = zef_test::pixel_at(*framed, 12, 7), original = zef_test::pixel_at(*source, 10, 5);
      EXPECT_EQ(inside.a, 255);
      EXPECT_EQ(inside.g, original.g) << "drawn unscaled at (2, 2)";
      EXPECT_EQ(inside.b, original.b);
    }
  }
  tCapBitmap framed, reduced;
  EXPECT_FALSE(MakeFramedImage(nullptr, framed, reduced, false, 0, 0, false));
}

// Checks the copy against the renderer for straight and pre-multiplied sources alike. Alpha is x *
// 4 + y, which runs through 0 to 255 within the 64 x 16 picture, so errors that show at particular
// alpha values are caught.
TEST(ComposeFramedImage, UnscaledCopyMatchesTheSourceDrawnAtTheFrame) {
  // Translucent pixels of every alpha: the copy must be what drawing the source would give.
  BitmapPtr source = zef_test::bitmap_of(64, 16, bmf_32BGRA, [](int32_t x, int32_t y) {
    return uint32_t((x * 4 + y) & 255) << 24 | uint32_t(200 - y) << 16 | uint32_t(x * 3) << 8 | 90u;
  });
  // A clone is multiplied because Premultiply changes the pixels in place and the straight source
  // is still needed for the first round.
  BitmapPtr multiplied(source->Clone(64, 16, bm_auto, 0, 0, 0, 0));
  ASSERT_TRUE(multiplied && multiplied->Premultiply(0));
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied ? "pre-multiplied source" : "straight source");
    cBitmap* from = premultiplied ? multiplied.get() : source.get();
    tCapBitmap framed, reduced;
    ASSERT_TRUE(MakeFramedImage(from, framed, reduced, premultiplied, 0, 0, false));
    // The size is the source's plus the frame: 64 + 4 by 16 + 4.
    cBitmap drawn(68, 20, bmf_32BGRA);
    ASSERT_TRUE(drawn.Allocate(0, 0));
    {
      cSurfaceBitmap surface;
      cRendererSurface rs;
      ASSERT_TRUE(surface.Bind(&drawn, true) && rs.Attach(&surface));
      rs.Clear(0);
      rs.DrawBitmapPart(from, 0, 0, 64, 16, 2, 2, 64, 16, premultiplied, nullptr);
      // The renderer lets go of the surface here, and both end with the block, before the pixels
      // are read back.
      rs.Detach();
    }
    int32_t worst = 0;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 68; ++x) {
        const zef_test::rRGBA a = zef_test::pixel_at(*framed, x, y), b = zef_test::pixel_at(drawn, x, y);
        worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      }
    // One level per channel is allowed, since the two ways may round the multiplication by alpha
    // differently.
    EXPECT_LE(worst, 1);
  }
}

// The framed copy made in one pass and the reduced copy drawn after it (reading an opaque
// source as it lies, told so by the framing) hold the bytes the drawing gave: the source
// blitted into a cleared bitmap and pre-multiplied, and shrunk by a renderer of its own.
TEST(ComposeFramedImage, OnePassCopiesHoldTheDrawnBytes) {
  struct Case {
    const char* name;
    int32_t selector;
    int32_t width, height;
    // Translucency sits at (x + 3 * y) % n == 0. For n = 7 row 0 has it at x = 0, 7, 14 and row 1
    // at x = 4, 11, so rows that are nearly opaque are met with the exception in varying columns.
    // With n = 1 each pixel is translucent.
    int translucent_every;  // 0: opaque; n: every n-th pixel of a row at alpha 100 to 227
    bool premultiplied;
  };
  const Case cases[] = {
      {"opaque, wide", bmf_32BGRA, 1203, 301, 0, false},
      {"opaque, tall, already pre-multiplied", bmf_32BGRA, 301, 1102, 0, true},
      {"one translucent pixel in a row of seven", bmf_32BGRA, 1101, 203, 7, false},
      {"translucent throughout", bmf_32BGRA, 1002, 150, 1, false},
      {"opaque in another order", bmf_32RGBA, 1010, 99, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr source = zef_test::bitmap_of(c.width, c.height, c.selector, [&](int32_t x, int32_t y) {
      const bool clear = c.translucent_every != 0 && (x + 3 * y) % c.translucent_every == 0;
      const uint32_t alpha = clear ? uint32_t(100 + (x * 13 + y) % 128) : 255u;
      return alpha << 24 | uint32_t((x * 7 + y) & 255) << 16 | uint32_t((x ^ y) & 255) << 8 | uint32_t(y * 3 & 255);
    });
    if (c.premultiplied) ASSERT_TRUE(source->Premultiply(0));
    tCapBitmap framed, reduced;
    ASSERT_TRUE(MakeFramedImage(source.get(), framed, reduced, c.premultiplied, 0, 0, false));
    ASSERT_TRUE(framed && reduced);

    const int32_t sw = c.width, sh = c.height;
    // The sizes are worked out here independently of the code under test, with the fraction cut
    // off: 1203 x 301 gives 1000 x 250 and 301 x 1102 gives 273 x 1000. Rounding to nearest
    // instead could make the copies differ by a pixel.
    const int32_t rw = sw > sh ? 1000 : int32_t(double(sw) / sh * 1000);
    const int32_t rh = sw > sh ? int32_t(double(sh) / sw * 1000) : 1000;
    cBitmap drawn(sw + 4, sh + 4, bmf_32BGRA), shrunk(rw + 4, rh + 4, bmf_32BGRA);
    // The drawing below leaves the 2-pixel border untouched, so the border needs a defined value
    // of 0 for the byte comparison.
    drawn.SetBackground(0), shrunk.SetBackground(0);
    ASSERT_TRUE(drawn.Allocate(0, 0) && shrunk.Allocate(0, 0));
    {
      cSurfaceBitmap surface;
      cRendererSurface rs;
      ASSERT_TRUE(surface.Bind(&drawn, true) && rs.Attach(&surface));
      rs.BlitBitmap(source.get(), 2, 2, sw, sh, false);
      rs.Detach();
    }
    // The blit copies the source as it is, so a straight one must be multiplied afterwards. A
    // source that is multiplied already must not go through it a second time, which would darken
    // translucent pixels.
    if (!c.premultiplied) ASSERT_TRUE(drawn.Premultiply(0));
    {
      cSurfaceBitmap surface;
      cRendererSurface rs;
      ASSERT_TRUE(surface.Bind(&shrunk, true) && rs.Attach(&surface));
      // The filter must be the one used for the reduced copy, because the comparison demands equal
      // bytes and not just similar pixels.
      rs.SetImageFilter(1);
      rs.DrawBitmapPart(source.get(), 0, 0, sw, sh, 2, 2, rw, rh, c.premultiplied, nullptr);
      rs.Detach();
    }
    ASSERT_EQ(framed->Width(), drawn.Width());
    ASSERT_EQ(reduced->Width(), shrunk.Width());
    ASSERT_EQ(reduced->Height(), shrunk.Height());
    for (int32_t y = 0; y < drawn.Height(); ++y)
      ASSERT_EQ(std::memcmp(framed->ScanLine(y), drawn.ScanLine(y), size_t(drawn.Width()) * 4), 0) << "framed row " << y;
    for (int32_t y = 0; y < shrunk.Height(); ++y)
      ASSERT_EQ(std::memcmp(reduced->ScanLine(y), shrunk.ScanLine(y), size_t(shrunk.Width()) * 4), 0)
          << "reduced row " << y;
  }
}

// At a different size the source's own 2-pixel frame is dropped: the inner 20 x 10 of the 24 x 14
// source is stretched to 40 x 20 and framed anew, which makes 44 x 24. At the source's own size
// the whole is taken, so its red frame appears inside the new one.
TEST(ComposeFramedImage, ScaledTileTakesTheInnerPartOrTheWhole) {
  // A framed source: a 2-pixel red frame around green.
  BitmapPtr source = zef_test::bitmap_of(24, 14, bmf_32BGRA, [](int32_t x, int32_t y) {
    return x < 2 || y < 2 || x >= 22 || y >= 12 ? 0xFFFF0000u : 0xFF00FF00u;
  });
  tCapBitmap tile;
  ASSERT_TRUE(MakeScaledFramedImage(source.get(), tile, 40, 20));
  EXPECT_EQ(tile->Width(), 44);
  EXPECT_EQ(tile->Height(), 24);
  EXPECT_LT(zef_test::pixel_at(*tile, 2, 2).r, 40) << "the source's own frame is left out";
  // The same tile variable is passed again, so the call has to replace a bitmap that is already
  // there.
  ASSERT_TRUE(MakeScaledFramedImage(source.get(), tile, 24, 14));
  EXPECT_EQ(tile->Width(), 28);
  EXPECT_EQ(zef_test::pixel_at(*tile, 2, 2).r, 255) << "the same size: the whole source";
}

// Clearing must reset more than the list: the embedded background and watermark go together with
// the flags that announce them, as a flag left on would point to a picture that is gone. The scene
// falls back to its default width. On an empty composition the window is not even called.
TEST_F(ComposeCaptures, ClearingEmptiesTheListAndTheEmbeddedPictures) {
  clear_composition(&window);
  EXPECT_TRUE(window.calls.empty()) << "an empty composition: nothing";
  Add(true);
  rCaptureCommons& commons = *gCaptureCommons;
  commons.embedded_background.reset(capture_picture(8, 8).release());
  commons.composition->bc_embedded = true;
  commons.wm_image.reset(capture_picture(8, 8).release());
  commons.composition->wm_embedded = true;
  EXPECT_FALSE(IsCompositionEmpty());
  clear_composition(&window);
  EXPECT_TRUE(IsCompositionEmpty());
  EXPECT_FALSE(commons.embedded_background);
  EXPECT_FALSE(commons.wm_image);
  EXPECT_FALSE(commons.composition->bc_embedded);
  EXPECT_FALSE(commons.composition->wm_embedded);
  EXPECT_TRUE(window.Called("new command")) << "the composer shows the empty composition";
  EXPECT_EQ(gCapture->scene_dx, cCapture::cnDefaultSceneWidth);
}

}  // namespace

// ---- with an editing canvas ----

class ComposeCanvas : public ComposeCaptures {
protected:
  // The base part has to run first, as it sets up the global state the canvas works with. The
  // canvas size of 800 x 600 is what the fitting test measures its pictures against.
  void SetUp() override {
    ComposeCaptures::SetUp();
    embedded_files_register();
    canvas = std::make_unique<TCaptureControl>(nullptr, &recording);
    canvas->resize(800, 600);
    window.canvas = canvas.get();
  }
  // Undone in reverse: the window forgets the canvas, the canvas is destroyed, and then the global
  // state it refers to ends.
  void TearDown() override {
    window.canvas = nullptr;
    canvas.reset();
    ComposeCaptures::TearDown();
  }
  // Adds an object directly to the list, bypassing placing and layout. The pointer is used after
  // the lock is released, which works as long as the test does not clear the list in between.
  rCapEntry* Append(uint8_t kind) {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = kind;
    e->dims_dx = e->dims_dy = 40;
    return e;
  }

  // Declared before the canvas so that it is destroyed after it, because the canvas keeps a
  // pointer to it.
  cRecordingComposer recording;
  std::unique_ptr<TCaptureControl> canvas;
};

// When both are set, the selected object wins over the one under its pointer, and how tells which
// was found: 1 or 2, or 0 for none. Clearing drops both at once: in the first case the line would
// otherwise turn up as the next result.
TEST_F(ComposeCanvas, SelectionIsFoundAndClearedOnce) {
  rCapEntry* image = Append(CAP_IMAGE);
  rCapEntry* line = Append(CAP_LINE);
  struct Case {
    const char* name;
    rCapEntry* selected;
    rCapEntry* pointer;
    rCapEntry* expected;
    int32_t how;
  };
  const Case cases[] = {
      {"the selected object", image, line, image, 1},
      {"through its pointer or line", nullptr, line, line, 2},
      {"none", nullptr, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->Select(c.selected, c.pointer);
    // Starts at -1, a value no case expects, so the check proves that the function writes it even
    // when it finds nothing.
    int32_t how = -1;
    EXPECT_EQ(SelectedEntry(canvas.get(), how), c.expected);
    EXPECT_EQ(how, c.how);
    window.calls.clear();
    EXPECT_EQ(canvas_clear_selection(canvas.get(), &window), c.how != 0);
    EXPECT_EQ(window.Called("hint"), c.how != 0);
    EXPECT_EQ(SelectedEntry(canvas.get(), how), nullptr);
    EXPECT_FALSE(canvas_clear_selection(canvas.get(), &window)) << "nothing left to clear";
  }
  int32_t how = -1;
  EXPECT_EQ(SelectedEntry(nullptr, how), nullptr);
  EXPECT_EQ(how, 0);
}

// The sample goes only if the selected object is of a magnifier kind and is not locked. The frozen
// case has the same kind as the first one, so lock alone makes the difference.
TEST_F(ComposeCanvas, OnlyALiveMagnifierSampleIsDropped) {
  struct Case {
    const char* name;
    uint8_t kind;
    bool frozen;
    bool dropped;
  };
  const Case cases[] = {
      {"a magnifier", CAP_MAGN, false, true},
      {"a placed magnifier tool", CAP_TOOL_MAGNIF, false, true},
      {"a frozen sample", CAP_MAGN, true, false},
      {"an image", CAP_IMAGE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = Append(c.kind);
    e->lock = c.frozen;
    e->img_sample.reset(capture_picture(4, 4).release());
    canvas->Select(e, nullptr);
    canvas_drop_magnifier_sample(canvas.get());
    EXPECT_EQ(e->img_sample == nullptr, c.dropped);
    canvas->Select(nullptr, nullptr);
    // With nothing selected the call has no entry to work on and must simply return.
    canvas_drop_magnifier_sample(canvas.get());
  }
}

// The 200 x 100 picture fits the 800 x 600 canvas and is shown at 1:1; the 2000 x 1500 one exceeds
// it in both directions and is scaled to fit.
TEST_F(ComposeCanvas, PresentingFitsOnlyWhatTheCanvasCannotShowAtFullSize) {
  struct Case {
    const char* name;
    int32_t width, height;
    const char* zoom;
  };
  const Case cases[] = {
      {"a small picture at 1:1", 200, 100, "1:1"},
      {"a large picture fitted", 2000, 1500, "fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Add(true, c.width, c.height);
    window.calls.clear();
    PresentComposition(window);
    EXPECT_TRUE(window.Called(c.zoom));
    EXPECT_EQ(canvas->SceneWidth(), gCapture->scene_dx) << "the canvas takes the scene size";
    EXPECT_TRUE(window.Called("new command"));
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
}

// The canvas keeps plain pointers to entries. Emptying the list destroys them, so a selection or
// hover kept afterwards would refer to freed memory. Both ways of emptying have to tell the
// canvas.
TEST_F(ComposeCanvas, EmptyingOrReplacingTheListLetsTheCanvasGoOfItsEntries) {
  struct Case {
    const char* name;
    std::function<void()> empty;
  };
  const Case cases[] = {
      {"a capture starting a new composition",
       [&] {
         gCaptureCommons->nw_afcapt = true;
         Add(true, 100, 50, &window, false);
         // Switched off again at once so that the setting does not reach the next case.
         gCaptureCommons->nw_afcapt = false;
       }},
      {"clearing the composition", [&] { clear_composition(&window); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After c.empty() this pointer is no longer valid; the checks ask the canvas and do not look
    // through it.
    rCapEntry* old = Append(CAP_IMAGE);
    canvas->Select(old, nullptr);
    c.empty();
    EXPECT_EQ(canvas->Selected(), nullptr);
    EXPECT_EQ(canvas->Hovered(), nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->Clear();
  }
}

namespace {

// The designer is offered when the build has it; it starts as the program beside this one,
// and a start the system refuses says why.
TEST_F(ComposeCaptures, TheToolsDesignerStartsAsAProgramOrSaysWhyNot) {
  const std::filesystem::path sources = std::filesystem::path(ZEF_FIXTURES_DIR) / "../../programs/Pictavon-Tools-Designer";
  EXPECT_EQ(tools_designer_built(), std::filesystem::exists(sources)) << "decided by the build";

  const std::string program = app_folder() + "Pictavon-Tools-Designer";
  const std::string started = state.Path("designer-started");
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    std::filesystem::perms mode;
    bool starts;
    // The system error expected from the start: ENOENT when there is no file, EACCES when it lacks
    // the right to execute. The message must contain the system's own words for it.
    int32_t error;
  };
  const Case cases[] = {
      {"missing", "", std::filesystem::perms::none, false, ENOENT},
      {"a stand-in that runs", "#!/bin/sh\necho started > '" + started + "'\n", std::filesystem::perms::owner_all, true,
       0},
      {"not executable", "#!/bin/sh\n", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, false,
       EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins without the file, so neither the content nor the mode of the previous one
    // can carry over.
    std::filesystem::remove(program);
    if (!c.content.empty()) {
      std::ofstream(program) << c.content;
      // A file created by a stream has no execute right, so the script could not be started
      // without this.
      std::filesystem::permissions(program, c.mode);
    }
    window.calls.clear();
    window.boxes.clear();
    EXPECT_EQ(tools_editor(window), c.starts);
    EXPECT_EQ(window.Called("box Can't Start"), !c.starts);
    if (!c.starts) {
      const std::string text = window.boxes.back().text;
      EXPECT_NE(text.find(words_markup(std::strerror(c.error))), std::string::npos) << text;
      EXPECT_EQ(text, tools_designer_failure_text(program, c.error));
    } else {
      // The call returns without waiting for the program to finish its work, so the test looks for
      // the file up to 500 times at 10 ms, about 5 seconds, and goes on as soon as it appears.
      for (int i = 0; i < 500 && !std::filesystem::exists(started); ++i) usleep(10000);
      EXPECT_TRUE(std::filesystem::exists(started));
    }
  }
}

}  // namespace
