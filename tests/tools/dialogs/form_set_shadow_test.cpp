// The shadow attributes dialog driven offscreen: its three openings, the shadow's controls,
// the shadow profiles with their file, the clipboard, Apply and Cancel, the colour pop-up;
// and its preview drawn into a bitmap.
#include "tools/dialogs/form_set_shadow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_image.h"
#include "support/zef_test_render.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

using zef_test::BitmapPtr;

// The program's shadow profiles as a fresh run has them, in a data folder of the test's own.
class ShadowDialog : public ::testing::Test {
protected:
  // The environment variables are set before installs_settle and load_shadow_profiles run, so that
  // folders taken from them lie inside dir and not in the home of whoever runs the tests.
  void SetUp() override {
    qln_test::register_color_icons();
    embedded_files_register();  // the default shadow's sample picture
    env.Set("HOME", (dir / "home").c_str());
    env.Set("XDG_DATA_HOME", (dir / "data").c_str());
    env.Set("XDG_STATE_HOME", (dir / "state").c_str());
    env.Set("XDG_CONFIG_HOME", (dir / "config").c_str());
    std::filesystem::create_directories(dir / "program");
    installs_settle(dir / "program/Quellon-Pictavon");
    // The program-wide list is moved aside, not copied, and TearDown moves the same object back.
    // Until then gShadowProfiles is a new list filled by load_shadow_profiles.
    mKept = std::move(gShadowProfiles);
    gShadowProfiles = std::make_unique<cProfiles>();
    load_shadow_profiles();
    gShadowClipboard.reset();
    settings.tool_shape = rTShapeAttr::Create();
  }
  // The dialogs go first, while the profile list they worked with still exists; then the kept list
  // returns and the clipboard is emptied for the next test.
  void TearDown() override {
    dialogs.clear();
    gShadowProfiles = std::move(mKept);
    gShadowClipboard.reset();
    installs_settle("");
  }
  // Takes the options by value to fill in the fixture's settings. The returned reference stays
  // valid when more dialogs are opened, because the vector holds pointers and growing it doesn't
  // move the dialogs themselves.
  TFormSetShadow& Open(rSetShadowOptions options) {
    options.settings = &settings;
    dialogs.push_back(std::make_unique<TFormSetShadow>(options));
    dialogs.back()->show();
    return *dialogs.back();
  }
  // Opens on object, with fallback as the default shadow and no picture. The dialog edits its own
  // Working() copy, so a test can compare object before and after Apply.
  TFormSetShadow& OpenImage() {
    return Open(set_shadow_for_image(nullptr, 40, 30, object.get(), fallback.get(), nullptr, nullptr));
  }
  // Reads the file anew at each call, so a result taken before a click doesn't show what the click
  // saved.
  std::string ProfileFile() { return zef_test::read_file(data_folder() + "tool-shadow.profiles"); }
  // Joins the names in list order with one space, for example "<Default> <Last> Near", so a single
  // comparison checks both which profiles exist and their order.
  static std::string Names() {
    std::string out;
    for (const rToolProfile* item = gShadowProfiles->FirstRecord(); item; item = gShadowProfiles->NextRecord(item))
      out += (out.empty() ? "" : " ") + item->name;
    return out;
  }

  // Members are destroyed in reverse order: dialogs before the records and settings they point to,
  // and env before the folder that its variables name.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  rCaptureCommons settings;
  std::unique_ptr<rShadowAttr> object = rShadowAttr::Create();
  std::unique_ptr<rShadowAttr> fallback = rShadowAttr::Create();
  std::vector<std::unique_ptr<TFormSetShadow>> dialogs;

private:
  std::unique_ptr<cProfiles> mKept;
};

TEST_F(ShadowDialog, TheThreeOpenings) {
  BitmapPtr image = zef_test::bitmap_of(50, 40, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF808080u; });
  struct rCase {
    rSetShadowOptions options;
    const char* caption;
    bool picture;
    bool default_box;
  };
  // The default opening has no separate object: fallback is itself the target, so there is no "as
  // default" box to show. It is given no picture either, yet one is expected, the sample picture.
  // The magnifier has the box but no picture.
  const rCase cases[] = {
      {set_shadow_for_default(nullptr, 40, 30, fallback.get(), nullptr), "Default Image Shadow Properties", true, false},
      {set_shadow_for_image(nullptr, 40, 30, object.get(), fallback.get(), image.get(), nullptr),
       "Image Shadow Properties", true, true},
      {set_shadow_for_magnifier(nullptr, 40, 30, object.get(), fallback.get(), nullptr),
       "Magnifier Effect Shadow Properties", false, true},
  };
  for (const rCase& c : cases) {
    TFormSetShadow& d = Open(c.options);
    EXPECT_EQ(d.Caption(), c.caption);
    EXPECT_EQ(d.PreviewPicture() != nullptr, c.picture) << c.caption;
    EXPECT_EQ(d.AsDefault()->isVisible(), c.default_box) << c.caption;
    EXPECT_FALSE(d.AsDefault()->Checked()) << c.caption;
    // The openings were asked for at (40, 30), and the window comes up 2 pixels lower.
    EXPECT_EQ(d.pos(), QPoint(40, 32)) << c.caption;
    d.Cancel();
  }
  // dialogs[1] is the second case, the image opening. Comparing pointers shows that the preview
  // uses the caller's bitmap itself and not a copy.
  EXPECT_EQ(dialogs[1]->PreviewPicture(), image.get());
}

TEST_F(ShadowDialog, TheUseSwitchMakesADropShadowAndHeadingsShowAsDiagonals) {
  // Each pair is the stored type and the type after switching the shadow on: 3 stays 3, while 0, 2
  // and 9 become 1. Type 1 is shown by radio 0 and type 3 by radio 1.
  const struct {
    uint8_t type;
    uint8_t after;
  } types[] = {{0, 1}, {2, 1}, {3, 3}, {9, 1}};
  for (const auto& c : types) {
    // The shadow must start switched off, or ticking the box below would be no change and the type
    // would not be adjusted.
    object->shd_using = false;
    object->shd_type = c.type;
    TFormSetShadow& d = OpenImage();
    d.Group().Use()->SetChecked(true);
    EXPECT_TRUE(d.Working().shd_using);
    EXPECT_EQ(d.Working().shd_type, c.after) << int(c.type);
    EXPECT_EQ(d.Group().TypeRadio(c.after == 1 ? 0 : 1)->Checked(), true) << int(c.type);
    d.Cancel();
  }
  object->shd_head = 7;
  TFormSetShadow& d = OpenImage();
  EXPECT_TRUE(d.Group().HeadingRadio(3)->Checked());
}

TEST_F(ShadowDialog, TheProfileRuleSelectsAUserProfileOrLast) {
  auto far = rShadowAttr::Create();
  far->shd_ofset = 9;
  // "Far" comes after <Default> and <Last>, so its index in the box is 2. RecordAt counts from 1,
  // so the <Last> record read below with RecordAt(2) is index 1 in the box.
  gShadowProfiles->Append("Far", std::move(far));
  TFormSetShadow& d = OpenImage();
  EXPECT_EQ(d.ProfileBox()->currentIndex(), 0);  // the defaults
  EXPECT_FALSE(d.DeleteProfileButton()->isEnabled());
  // An offset of 9 makes the working shadow equal to "Far", and the box selects it without anyone
  // choosing it. The 7 further down matches no profile, so the box goes to <Last>, which takes the
  // edited value. Delete is enabled just for the user's own profile.
  d.Group().Offset()->SetValue(9);
  EXPECT_EQ(d.ProfileBox()->currentIndex(), 2);
  EXPECT_TRUE(d.DeleteProfileButton()->isEnabled());
  d.Group().Offset()->SetValue(7);
  EXPECT_EQ(d.ProfileBox()->currentIndex(), 1);
  EXPECT_FALSE(d.DeleteProfileButton()->isEnabled());
  EXPECT_DOUBLE_EQ(gShadowProfiles->RecordAt(2)->Record<rShadowAttr>()->shd_ofset, 7);
  // Choosing a profile loads it.
  d.ProfileBox()->setCurrentIndex(2);
  EXPECT_DOUBLE_EQ(d.Working().shd_ofset, 9);
  EXPECT_DOUBLE_EQ(d.Group().Offset()->Value(), 9);
}

TEST_F(ShadowDialog, AddOverwriteAndRemoveEachSaveTheFile) {
  TFormSetShadow& d = OpenImage();
  // Stands in for the window that asks for a name. Returning true means OK, and a position of -1
  // asks for a new profile instead of replacing one.
  d.RunNameForm = [](int32_t& position, std::string& name) {
    position = -1;
    name = "Near";
    return true;
  };
  d.Group().Offset()->SetValue(1);
  d.AddProfileButton()->click();
  EXPECT_EQ(Names(), "<Default> <Last> Near");
  EXPECT_NE(ProfileFile().find("~<name = \"Near\" >"), std::string::npos);
  // The new profile is third in the list, and the box counts from 0.
  EXPECT_EQ(d.ProfileBox()->currentIndex(), 3 - 1);

  d.Group().Offset()->SetValue(2);
  d.RunNameForm = [](int32_t& position, std::string& name) {
    // Position 3, counted from 1, is "Near": the entry is replaced and renamed in place, so the
    // list keeps three names.
    position = 3;
    name = "Nearer";
    return true;
  };
  d.AddProfileButton()->click();
  EXPECT_EQ(Names(), "<Default> <Last> Nearer");
  const std::string file = ProfileFile();
  // The closing quote is part of the search text; without it "Nearer" would match as well.
  EXPECT_EQ(file.find("\"Near\""), std::string::npos) << file;
  EXPECT_NE(file.find("~<name = \"Nearer\" >"), std::string::npos) << file;
  // The inner search gives the starting point, so an offset written before the name <Last> doesn't
  // count. If <Last> were absent, the outer search would start at npos and fail too.
  EXPECT_NE(file.find("shd_ofset = 2.00;", file.find("\"<Last>\"")), std::string::npos) << file;

  d.ProfileBox()->setCurrentIndex(2);
  std::string asked;
  // Answers no and keeps the question, to check that it names the profile and that a refusal
  // leaves the list alone.
  d.AskRemove = [&](const std::string& question) {
    asked = question;
    return false;
  };
  d.DeleteProfileButton()->click();
  EXPECT_EQ(Names(), "<Default> <Last> Nearer");
  EXPECT_NE(asked.find("\"Nearer\""), std::string::npos);
  d.AskRemove = [](const std::string&) { return true; };
  d.DeleteProfileButton()->click();
  EXPECT_EQ(Names(), "<Default> <Last>");
  EXPECT_EQ(ProfileFile().find("Nearer"), std::string::npos);
}

TEST_F(ShadowDialog, AShadowCopiedElsewherePastesWithAllNineFields) {
  // Each of the nine fields is set by hand, so that a field left out of the copy or the paste
  // would show up in Equals.
  auto copied = rShadowAttr::Create();
  copied->shd_using = true;
  copied->shd_type = 3;
  copied->shd_head = 1;
  copied->shd_radix = 7.5;
  copied->shd_ofset = 4.25;
  copied->shd_usebl = false;
  copied->shd_shclr = 0x40102030;
  copied->shd_sfout = true;
  copied->shd_sfosz = 12;
  shadow_clipboard_copy(*copied);
  TFormSetShadow& d = OpenImage();
  // This dialog edits one shadow, so it has one heading and index 0 is the one to paste into.
  ASSERT_EQ(d.Headings().Count(), 1);
  d.Headings().Paste(0);
  EXPECT_TRUE(d.Working().Equals(copied.get()));
  // The controls must follow the pasted record too: the outline box is ticked, and type 3 shows on
  // radio 1.
  EXPECT_TRUE(d.Group().UseOutline()->Checked());
  EXPECT_TRUE(d.Group().TypeRadio(1)->Checked());
}

TEST_F(ShadowDialog, ApplyWritesTargetAndDefaultWhenTickedCancelNeither) {
  const rShadowAttr before = *object;
  // Cancel goes first: it leaves object and fallback as they were, so the Apply pass starts from
  // the same state and before still describes the untouched record.
  for (bool apply : {false, true}) {
    TFormSetShadow& d = OpenImage();
    d.Group().Use()->SetChecked(true);
    d.Group().Radius()->SetValue(11);
    d.AsDefault()->SetChecked(true);
    if (apply)
      d.ApplyButton()->click();
    else
      d.CancelButton()->click();
    EXPECT_EQ(d.result(), apply ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(object->shd_using, apply);
    EXPECT_EQ(fallback->shd_using, apply);
    EXPECT_DOUBLE_EQ(object->shd_radix, apply ? 11 : before.shd_radix);
  }
  // Without the box ticked only the target changes.
  object = rShadowAttr::Create();
  fallback = rShadowAttr::Create();
  TFormSetShadow& d = OpenImage();
  d.Group().Use()->SetChecked(true);
  d.ApplyButton()->click();
  EXPECT_TRUE(object->shd_using);
  EXPECT_FALSE(fallback->shd_using);
}

TEST_F(ShadowDialog, APalettePickKeepsTheAlpha) {
  object->shd_using = true;
  // The alpha 0x80 has to survive: a palette cell of 0xFFrrggbb gives 0x80rrggbb in the working
  // shadow. The object keeps 0x80123456, because nothing has been applied.
  object->shd_shclr = 0x80123456;
  TFormSetShadow& d = OpenImage();
  TQLNColorButton* button = d.Group().Color();
  ASSERT_TRUE(button->OnClick);
  button->OnClick(button);
  cColorPopup& popup = d.ColorPopup();
  // A shadow colour has no gradient, so the pop-up doesn't offer the item for using one.
  EXPECT_FALSE(popup.UseGradientAction()->isVisible());
  popup.ClickPalette(3, 2);
  EXPECT_EQ(d.Working().shd_shclr, 0x80000000u | (popup.PaletteCell(3, 2) & 0xFFFFFF));
  EXPECT_EQ(object->shd_shclr, 0x80123456u);
}

// ---- preview ----

TEST(ShadowPreview, WherePicturesGo) {
  auto off = rShadowAttr::Create();
  auto drop = rShadowAttr::Create();
  drop->shd_using = true;
  auto cast = rShadowAttr::Create();
  cast->shd_using = true;
  cast->shd_type = 2;
  auto none = rShadowAttr::Create();
  none->shd_using = true;
  none->shd_type = 0;
  const auto grey = [](int32_t, int32_t) { return 0xFF808080u; };
  BitmapPtr small = zef_test::bitmap_of(100, 80, bmf_32BGRA, grey);
  BitmapPtr large = zef_test::bitmap_of(1920, 1080, bmf_32BGRA, grey);
  struct rCase {
    // The expected box is for a view of 200 by 200. Without a picture it is the view inset on each
    // side: 20 with the shadow off (160 wide), 40 for a drop shadow (120) and 50 for 3D (100).
    // Type 0 is laid out like a drop shadow.
    const char* name;
    const cBitmap* picture;
    const rShadowAttr* shadow;
    double x, y, width, height;
    // True for a picture larger than the view. The box then carries the picture's own size at the
    // origin, 1920 by 1080, and the scaling is left to the drawing. A smaller picture is centred
    // unscaled: (200 - 100) / 2 = 50 and (200 - 80) / 2 = 60.
    bool fitted;
  };
  const rCase cases[] = {
      {"off", nullptr, off.get(), 20, 20, 160, 160, false},
      {"drop", nullptr, drop.get(), 40, 40, 120, 120, false},
      {"3D", nullptr, cast.get(), 50, 50, 100, 100, false},
      {"kind 0", nullptr, none.get(), 40, 40, 120, 120, false},
      {"small picture", small.get(), drop.get(), 50, 60, 100, 80, false},
      {"large picture", large.get(), drop.get(), 0, 0, 1920, 1080, true},
  };
  for (const rCase& c : cases) {
    const rShadowPreviewBox box = shadow_preview_box(200, 200, c.picture, *c.shadow);
    EXPECT_DOUBLE_EQ(box.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(box.y, c.y) << c.name;
    EXPECT_DOUBLE_EQ(box.width, c.width) << c.name;
    EXPECT_DOUBLE_EQ(box.height, c.height) << c.name;
    EXPECT_EQ(box.fitted, c.fitted) << c.name;
  }
}

// A green picture larger than the view lands inside the 20 px margin, centred; the margin
// keeps the checker.
TEST(ShadowPreview, ALargePictureIsFittedInsideTwentyPixels) {
  BitmapPtr picture = zef_test::bitmap_of(400, 100, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF00FF00u; });
  auto off = rShadowAttr::Create();
  zef_test::rCanvas view(259, 252);
  draw_shadow_preview(view.rs, 259, 252, *off, picture.get(), nullptr);
  // 219 wide, so 219 / 4 high, centred in the height.
  const int32_t top = int32_t(126 - 219 / 8.0) + 2, bottom = int32_t(126 + 219 / 8.0) - 2;
  EXPECT_TRUE(view.Is(130, 126, zef_test::cnGreen));
  EXPECT_TRUE(view.Is(22, 126, zef_test::cnGreen));
  EXPECT_TRUE(view.Is(236, top, zef_test::cnGreen));
  EXPECT_TRUE(view.Is(236, bottom, zef_test::cnGreen));
  // Across, the picture covers 20 to 239, so 17 and 241 lie just outside it while 22 and 236 above
  // lie just inside.
  EXPECT_FALSE(view.Is(17, 126, zef_test::cnGreen));
  EXPECT_FALSE(view.Is(241, 126, zef_test::cnGreen));
  EXPECT_FALSE(view.Is(130, top - 5, zef_test::cnGreen));
  EXPECT_TRUE(view.Inked(0, 0));  // the frame
}

// Over a transparent picture the whole rectangle casts a shadow under its middle; with the
// outline option only a band along its edge does, from an outline that itself stays unseen.
TEST(ShadowPreview, TheOutlineOptionCastsFromAnAlmostTransparentOutline) {
  // Alpha is 0 throughout, so ink in the middle can come from the shadow alone. The picture is 120
  // wide in a view of 200 and ends at 160, which puts column 162 just past its right edge.
  BitmapPtr picture = zef_test::bitmap_of(120, 120, bmf_32BGRA, [](int32_t, int32_t) { return 0x00FFFFFFu; });
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  shadow->shd_shclr = 0xFF000000;
  shadow->shd_usebl = false;
  for (bool outline : {false, true}) {
    shadow->shd_sfout = outline;
    zef_test::rCanvas view(200, 200);
    draw_shadow_preview(view.rs, 200, 200, *shadow, picture.get(), nullptr);
    EXPECT_EQ(view.Inked(100, 100), !outline) << outline;
    EXPECT_TRUE(view.Inked(162, 100)) << outline;  // the shadowed band along the right edge
  }
}

// The picture kept scaled to the view draws as the picture scaled on every render, its
// half-transparent pixels included (the kept colours are pre-multiplied), and is made again
// only when the picture or the view size changes, not when the shadow does.
TEST(ShadowPreview, TheKeptPictureDrawsAsARescaledOneAndIsMadeAgainOnlyOnChange) {
  // Alpha runs through its whole range across the picture, so blending errors show. At x = 10, y =
  // 6 it is 56, with red 30 and green 42.
  const auto ramp = [](int32_t x, int32_t y) {
    return uint32_t((x * 5 + y) % 256) << 24 | uint32_t(x * 3 & 255) << 16 | uint32_t(y * 7 & 255) << 8 | 0x40u;
  };
  BitmapPtr large = zef_test::bitmap_of(400, 300, bmf_32BGRA, ramp);
  BitmapPtr small = zef_test::bitmap_of(90, 70, bmf_32BGRA, ramp);
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  cKeptLayer cache;
  // Draws the same scene twice, once without a cache as the reference and once with it, and
  // compares the pixels. Just the second drawing can raise cache.Made().
  const auto same_as_rescaled = [&](int32_t side, cBitmap* picture) {
    zef_test::rCanvas rescaled(side, side), kept(side, side);
    draw_shadow_preview(rescaled.rs, side, side, *shadow, picture, nullptr);
    draw_shadow_preview(kept.rs, side, side, *shadow, picture, nullptr, &cache);
    return kept.Same(rescaled);
  };
  struct rStep {
    const char* name;
    std::function<void()> change;
    int32_t side;
    cBitmap* picture;
    // The running total of layers made, not the number made in this step. The steps build on each
    // other, so their order matters.
    int32_t made;
  };
  const rStep steps[] = {
      {"first render", [] {}, 259, large.get(), 1},
      {"again", [] {}, 259, large.get(), 1},
      {"shadow moved", [&] { shadow->shd_ofset = 9; }, 259, large.get(), 1},
      {"shadow off", [&] { shadow->shd_using = false; }, 259, large.get(), 1},
      {"picture serial", [&] { large->IncSerial(); }, 259, large.get(), 2},
      {"view size", [] {}, 200, large.get(), 3},
      {"other picture", [] {}, 200, small.get(), 4},
      {"forgotten", [&] { cache.Forget(); }, 200, small.get(), 5},
  };
  for (const rStep& step : steps) {
    step.change();
    EXPECT_TRUE(same_as_rescaled(step.side, step.picture)) << step.name;
    EXPECT_EQ(cache.Made(), step.made) << step.name;
  }
}

}  // namespace

// The keyboard in the shadow dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(ShadowDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // The return type must be written out: without it the lambda would return a dialog by value, and
  // a dialog can't be copied. Each call opens a new dialog, which the fixture owns until TearDown.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return OpenImage(); });
}
