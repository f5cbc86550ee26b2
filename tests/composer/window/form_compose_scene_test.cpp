// The composer window's scene panel offscreen, the canvas recording what is queued: every
// sheet shows a stored record (any value), a field change reaches the settings, the queued
// request and the profile box, the switches and "Clear All" follow the settings, the profile
// box's "+" and "-", the tab rows and the scroll boxes, and the colour pop-up.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/model/com_composition_profiles.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/model/com_gradient.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tools/common/com_validate_edit.h"
#include "tools/kit/com_color_choice.h"
#include "tools/kit/com_color_popup.h"

namespace {

// The refresh bit every queued render carries.
constexpr uint8_t kRefresh = 0x02;

// Drives the scene panel by widget name and reads the outcome from the composition, the canvas
// queue or the profile box. Box and Find are made public because the lambdas of the field-change
// table reach them through a ComposeScenePanel reference, which protected access would refuse. A
// queue check is reliable only after Drain, since Queued also reports what earlier steps left
// behind.
class ComposeScenePanel : public ComposeWindow {
protected:
  void SetUp() override {
    // The base sets up first, then the profiles are loaded, so they are in place before a test
    // calls Open().
    ComposeWindow::SetUp();
    load_composition_profiles();
  }
  void TearDown() override {
    // The name answer and the gradient hook outlive the fixture, so a test that sets them must not
    // hand them to the next one. The name answer also holds a reference to a table row in its
    // test's body, which is gone by then.
    TFormCompose::SetProfileNameAnswer(nullptr);
    gGradientEditorHook = nullptr;
    ComposeWindow::TearDown();
  }

public:
  using ComposeWindow::Box;
  using ComposeWindow::Find;
  TSpinEditGauge* Spin(const char* name) { return Find<TSpinEditGauge>(name); }
  // A click on a check box as the mouse gives it (the box calls its handler).
  void Click(const char* name) {
    TQLNCheckBox* box = Box(name);
    // The new state is the opposite of the one shown, so callers need not know it. Read the box
    // again after a click, because a handler can put the state back, as a No to "Enable
    // Autocompute ?" does.
    box->SetChecked(!box->Checked());
  }
  // What the canvas holds queued (taken in, not yet due); serving it empties the queue.
  uint8_t Queued() {
    // Serving with the present time takes requests in without waiting for them to fall due, so the
    // flags read next still show them.
    window->Canvas()->ServeDeferred(std::chrono::steady_clock::now());
    return window->Canvas()->Updates().Flags();
  }
  // Empties the queue without sleeping, by passing times in the future. The first pass takes in
  // what was asked for, and the second, another hour on, finds it due.
  void Drain() {
    const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
    window->Canvas()->ServeDeferred(later);
    window->Canvas()->ServeDeferred(later + std::chrono::hours(1));
  }
  QComboBox* Profiles() { return Find<QComboBox>("SceneProfiles"); }
  std::string SelectedProfile() { return Profiles()->currentText().toStdString(); }
};

// ---- the sheets show any record ----

TEST_F(ComposeScenePanel, SheetsShowOutOfRangeRecordsByTheirTables) {
  TFormCompose& w = Open();
  rComposition& c = Scene();
  // Aspect 3 is the custom ratio, so margARCust must be the checked radio and the ratio field
  // shows mg_ascust.
  c.mg_aspect = 3;
  c.mg_ascust = 0;
  // The placements run from 0 to 5. A stored 9 must show as Center Fill, the same radio as 5, and
  // not leave the group without a mark.
  c.bc_imgapp = 9;
  c.bc_useimg = true;
  c.bc_iscale = 0;
  c.bc_ioffsx = std::numeric_limits<int32_t>::max();
  c.bc_ioffsy = std::numeric_limits<int32_t>::min();
  // For a vertical alignment of 7, the two watermark corner radios in the table below must both
  // stay unchecked.
  c.wm_alvert = 7;
  c.rs_filter = 200;
  c.rs_alhorz = 77;
  c.mg_aspuse = true;
  w.SyncControls();
  struct rCase {
    const char* box;
    bool checked;
  } const radios[] = {
      {"margARCust", true}, {"margAR43", false}, {"backFCentFil", true}, {"backFStretch", false},
      {"wmrk100R", false},  {"wmrk000L", false},
  };
  for (const rCase& k : radios) EXPECT_EQ(Box(k.box)->Checked(), k.checked) << k.box;
  EXPECT_EQ(Find<TValidateEdit>("margARVal")->Text(), "0.00");
  // Each field has its own fallback: filter 200 shows the first item, while horizontal alignment
  // 77 shows "Right".
  EXPECT_EQ(Find<QComboBox>("reszFilter")->currentIndex(), 0);
  EXPECT_EQ(Find<QComboBox>("reszAlignX")->currentText(), "Right");
  // The largest and smallest 32-bit values are held to the field's range, giving 9999 and -9999.
  EXPECT_EQ(Spin("backOffsX")->Value(), 9999);
  EXPECT_EQ(Spin("backOffsY")->Value(), -9999);
  // Center Fill neither scales nor tiles.
  EXPECT_FALSE(Spin("backScale")->isEnabled());
  EXPECT_FALSE(Spin("backOffsX")->isEnabled());
}

TEST_F(ComposeScenePanel, CanvasMenuChecksThePatternsItem) {
  TFormCompose& w = Open();
  auto* menu = Find<QMenu>("menuCanvas");
  struct rCase {
    uint8_t pattern;
    const char* checked;  // null: the items stay as they were
  } const cases[] = {{1, "Checkerboard"}, {4, "Gradient"}, {8, "Tic Tac Toe"}, {5, nullptr}, {0, nullptr}};
  // Carries the expected item from row to row, so the order of the table matters: patterns 5 and 0
  // come after 8 and must both leave "Tic Tac Toe" checked. The first row has to name an item, as
  // nothing is remembered yet.
  std::string last;
  for (const rCase& k : cases) {
    SCOPED_TRACE(int(k.pattern));
    gCaptureCommons->scn_canv = k.pattern;
    w.SyncCanvasMenu();
    std::vector<std::string> checked;
    for (QAction* item : menu->actions())
      if (item->isChecked()) checked.push_back(item->text().toStdString());
    const std::string expected = k.checked ? k.checked : last;
    // Comparing the whole list also proves that the previous item was unchecked, because two
    // checked items would give two names.
    EXPECT_EQ(checked, std::vector<std::string>{expected});
    last = expected;
  }
}

TEST_F(ComposeScenePanel, FillModesEnableScaleAndOffset) {
  TFormCompose& w = Open();
  Scene().bc_useimg = true;
  struct rCase {
    uint8_t placement;
    const char* radio;
    bool scale, offset;
  } const cases[] = {
      {0, "backFStretch", false, false}, {1, "backFFill", false, false},     {2, "backFTile", true, true},
      {3, "backFTileRfl", true, true},   {4, "backFCent", true, false},      {5, "backFCentFil", false, false},
  };
  // Scale belongs to the two tile modes and Center, offset to the tile modes only. Placement 4
  // therefore has scale without offset, which shows that the two are decided separately.
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.radio);
    Scene().bc_imgapp = k.placement;
    w.SyncControls();
    EXPECT_TRUE(Box(k.radio)->Checked());
    EXPECT_EQ(Spin("backScale")->isEnabled(), k.scale);
    EXPECT_EQ(Box("backUseScal")->Enabled(), k.scale);
    EXPECT_EQ(Spin("backOffsX")->isEnabled(), k.offset);
  }
  // Without the image none of them.
  Scene().bc_useimg = false;
  // Tile would enable both scale and offset, so the disabled fields below can only come from the
  // image switch being off.
  Scene().bc_imgapp = 2;
  w.SyncControls();
  EXPECT_FALSE(Spin("backScale")->isEnabled());
  EXPECT_FALSE(Box("backFTile")->Enabled());
}

TEST_F(ComposeScenePanel, FillingCopiesTheWidthValuesWhileDifferentIsOff) {
  TFormCompose& w = Open();
  rComposition& c = Scene();
  // With "different" off, SyncControls writes to the composition as well as to the widgets: the
  // height 5 becomes the width's 31, and the padding 1 becomes 12.5. Code that calls it must
  // expect these two fields to change.
  c.mg_diffdy = false;
  c.mg_margdx = 31;
  c.mg_margdy = 5;
  c.wm_diff_y = false;
  c.wm_padd_x = 12.5;
  c.wm_padd_y = 1;
  w.SyncControls();
  EXPECT_EQ(c.mg_margdy, 31);
  EXPECT_EQ(c.wm_padd_y, 12.5);
  EXPECT_EQ(Spin("margY")->Value(), 31);
  EXPECT_FALSE(Spin("margY")->isEnabled());
  EXPECT_FALSE(Spin("wmrkPaddY")->isEnabled());
  // Filling never marks the composition.
  EXPECT_FALSE(gCaptureModified);
}

TEST_F(ComposeScenePanel, SceneSizeGroupFollowsTheCompositionAndAsksBeforeAutocompute) {
  TFormCompose& w = Open();
  w.SyncControls();
  EXPECT_FALSE(Box("scszAuto")->Enabled());  // an empty composition
  AddImage(200, 100);
  // The fixed size is stored directly, so the first sync has to show 640 without any field having
  // been edited.
  Scene().ss_autosz = false;
  Scene().ss_width = 640;
  Scene().ss_height = 480;
  w.SyncControls();
  EXPECT_TRUE(Box("scszAuto")->Enabled());
  EXPECT_EQ(Spin("scszWidth")->Value(), 640);
  // No leaves everything as it was.
  answer = DLG_RESULT_NO;
  Click("scszAuto");
  // The list holds the title of each box raised so far. A single entry means that neither opening
  // the window nor syncing asked anything.
  EXPECT_EQ(boxes, std::vector<std::string>{"Enable Autocompute ?"});
  EXPECT_FALSE(Scene().ss_autosz);
  EXPECT_FALSE(Box("scszAuto")->Checked());
  EXPECT_EQ(Scene().ss_width, 640);
  // A width change queues the resize to the fixed size.
  Drain();
  Spin("scszWidth")->SetValue(700);
  EXPECT_EQ(Scene().ss_width, 700);
  // Comparing with 0x12 demands both bits. A plain non-zero test would pass with the refresh bit
  // 0x02 alone.
  EXPECT_EQ(Queued() & 0x12, 0x12);  // the resize to the fixed size with its refresh
  // Yes computes it again and empties the fields.
  answer = DLG_RESULT_YES;
  Click("scszAuto");
  EXPECT_TRUE(Scene().ss_autosz);
  EXPECT_FALSE(Spin("scszWidth")->isEnabled());
  EXPECT_TRUE(Spin("scszWidth")->Edit()->text().isEmpty());
}

// ---- a field change reaches the settings, the queue and the profile box ----

struct rFieldRow {
  // Names the row in the failure trace, and is also compared by text in the loop to leave one row
  // out of the last checks, so the two strings must stay the same.
  const char* name;
  // Runs before the sync and the drain, so what it switches on is neither counted as a change nor
  // left in the queue.
  std::function<void(rComposition&)> setup;
  // Makes the one user action under test. It goes through the widget, so the field's handler does
  // the storing and queueing.
  std::function<void(ComposeScenePanel&)> act;
  std::function<bool(const rComposition&)> stored;
  // 0xFF is a marker and not a mask: the row's queue is then not checked at all. With other
  // non-zero values, one matching bit is enough.
  uint8_t queued;  // canvas bits expected queued (0: none)
};

// Each row sets up the composition, shows it, empties the queue, makes one change through a
// widget, and then checks the stored value, the queued bits, the profile box and the modified
// flag. A new field needs only a new row.
TEST_F(ComposeScenePanel, FieldChangesStoreQueueAndSync) {
  TFormCompose& w = Open();
  const std::vector<rFieldRow> rows = {
      {"margin width copies the height and relays out", [](rComposition& c) { c.df_margin = true; },
       [](ComposeScenePanel& t) { t.Spin("margX")->SetValue(33); },
       [](const rComposition& c) { return c.mg_margdx == 33 && c.mg_margdy == 33; }, cnUpdateRebuild},
      {"margin off: stored, nothing queued", [](rComposition& c) { c.df_margin = false; },
       [](ComposeScenePanel& t) { t.Spin("margX")->SetValue(44); },
       [](const rComposition& c) { return c.mg_margdx == 44; }, 0},
      {"border width renders with the border on", [](rComposition& c) { c.df_border = true; },
       [](ComposeScenePanel& t) { t.Spin("bordWidth")->SetValue(9); },
       [](const rComposition& c) { return c.bo_width == 9; }, kRefresh},
      {"reflection span relays out", [](rComposition& c) { c.df_reflec = true; },
       [](ComposeScenePanel& t) { t.Spin("reflSpan")->SetValue(70); },
       [](const rComposition& c) { return c.df_rfspan == 70; }, cnUpdateRebuild},
      {"background scale asks for the picture with its switch on",
       [](rComposition& c) { c.df_backgr = c.bc_useimg = c.bc_iscuse = true, c.bc_imgapp = IMG_TILE; },
       [](ComposeScenePanel& t) { t.Spin("backScale")->SetValue(150); },
       [](const rComposition& c) { return c.bc_iscale == 150; }, cnUpdateBackground},
      {"background scale with its switch off: stored only",
       [](rComposition& c) { c.df_backgr = c.bc_useimg = true, c.bc_iscuse = false, c.bc_imgapp = IMG_TILE; },
       [](ComposeScenePanel& t) { t.Spin("backScale")->SetValue(160); },
       [](const rComposition& c) { return c.bc_iscale == 160; }, 0},
      {"a typed ratio of 25 is held to 10", [](rComposition& c) { c.df_margin = c.mg_aspuse = true, c.mg_aspect = 3; },
       [](ComposeScenePanel& t) { t.Find<TValidateEdit>("margARVal")->SetText("25"); },
       [](const rComposition& c) { return c.mg_ascust == 10.0; }, cnUpdateRebuild},
      {"fixed aspect switches the different height off",
       [](rComposition& c) { c.df_margin = c.mg_diffdy = true, c.mg_aspuse = false; },
       [](ComposeScenePanel& t) { t.Click("margFixedAR"); },
       [](const rComposition& c) { return c.mg_aspuse && !c.mg_diffdy; }, cnUpdateRebuild},
      {"checking the image switches the colour off", [](rComposition& c) { c.bc_useclr = true, c.bc_useimg = false; },
       [](ComposeScenePanel& t) { t.Click("backImage"); },
       [](const rComposition& c) { return c.bc_useimg && !c.bc_useclr; }, 0xFF},
      {"a typed file name asks for the picture", [](rComposition& c) { c.bc_useimg = true, c.bc_imgfnm.clear(); },
       [](ComposeScenePanel& t) { t.Find<QLineEdit>("backImgFN")->setText("/nowhere/back.png  "); },
       [](const rComposition& c) { return c.bc_imgfnm == "/nowhere/back.png"; }, cnUpdateBackground},
      {"the scene size has no say while computed", [](rComposition& c) { c.ss_autosz = true, c.ss_width = 500; },
       [](ComposeScenePanel& t) { t.Spin("scszWidth")->SetValue(800); },
       [](const rComposition& c) { return c.ss_width == 500; }, 0},
  };
  for (const rFieldRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The setup writes the record behind the widgets' backs, so the sync must follow before the
    // action. Otherwise a field could still be disabled or show an old value, and setting it would
    // test something else.
    row.setup(Scene());
    w.SyncControls();
    Drain();
    // Cleared after the sync, so a true flag at the end comes from this row's action.
    gCaptureModified = false;
    AddImage(10, 10);  // a composition with objects becomes modified by the sync
    row.act(*this);
    EXPECT_TRUE(row.stored(Scene()));
    if (row.queued == 0) {
      EXPECT_EQ(Queued(), 0);
    } else if (row.queued != 0xFF) {
      // Further bits are allowed, for example a refresh that goes along with a rebuild.
      EXPECT_TRUE(Queued() & row.queued) << int(Queued());
    }
    // The profile box names the profile equal to the settings: none, so "<Last>".
    if (std::string(row.name) != "the scene size has no say while computed") {
      EXPECT_EQ(SelectedProfile(), "<Last>");
      EXPECT_TRUE(gCaptureModified);
    }
    // Back to fresh settings and a matching profile box, so that a switch turned on by one row,
    // such as df_margin, does not decide what the next one queues.
    Scene().Assign(rComposition::Create().get());
    w.SyncSceneProfile(false);
  }
}

TEST_F(ComposeScenePanel, RatioTextsThatAreNoNumberChangeNothing) {
  TFormCompose& w = Open();
  Scene().mg_aspuse = true;
  Scene().mg_aspect = 3;
  Scene().mg_ascust = 2.5;
  w.SyncControls();
  struct rCase {
    const char* typed;
    double stored;
    const char* shown;
  } const cases[] = {{"0", 2.5, "0"}, {"word", 2.5, nullptr}, {"", 2.5, ""}, {"25", 10.0, "10.00"}, {"0.001", 0.01, "0.01"}};
  // Values out of range are held and the text is rewritten: "25" stores 10 and shows "10.00",
  // "0.001" stores 0.01. A "0", a word or an empty text keeps the stored 2.5, and "0" and the
  // empty text stay as typed.
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.typed);
    // Set again for each row, since a held value such as 10 would otherwise be what the next row
    // starts from.
    Scene().mg_ascust = 2.5;
    Find<TValidateEdit>("margARVal")->SetText(k.typed);
    EXPECT_EQ(Scene().mg_ascust, k.stored);
    // A null means that the text left in the field is not checked. Only the stored ratio counts
    // for "word".
    if (k.shown) EXPECT_EQ(Find<TValidateEdit>("margARVal")->Text(), k.shown);
  }
}

// ---- switches, rotation, "Clear All" ----

TEST_F(ComposeScenePanel, BothBoxesOfASwitchFollowItAndClearAllRevertsTwice) {
  TFormCompose& w = Open();
  w.SyncControls();
  // Pairs each sheet's own box with its quick box and the setting behind both. The member pointer
  // lets one loop check all seven.
  struct rCase {
    const char* own;
    const char* quick;
    bool rComposition::*flag;
  } const cases[] = {
      {"useRotation", "qick0", &rComposition::df_rotuse},  {"useMargin", "qick1", &rComposition::df_margin},
      {"useBackground", "qick2", &rComposition::df_backgr}, {"useBorder", "qick3", &rComposition::df_border},
      {"useReflection", "qick4", &rComposition::df_reflec}, {"useWatermark", "qick5", &rComposition::df_waterm},
      {"useResize", "qick6", &rComposition::df_resize},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.own);
    // The start value is read and not assumed, so the loop works whichever switches are on in
    // fresh settings. The two clicks, one on each box, bring the switch back to it.
    const bool before = Scene().*k.flag;
    Click(k.quick);
    EXPECT_EQ(Scene().*k.flag, !before);
    EXPECT_EQ(Box(k.own)->Checked(), !before);
    EXPECT_EQ(Box(k.quick)->Checked(), !before);
    Click(k.own);
    EXPECT_EQ(Scene().*k.flag, before);
    EXPECT_EQ(Box(k.quick)->Checked(), before);
  }
  // Makes sure at least one switch is on, so that clearing has something to take away and
  // reverting something to restore.
  Scene().df_border = true;
  w.SyncControls();
  std::vector<bool> before;
  for (const rCase& k : cases) before.push_back(Scene().*k.flag);
  auto* clear = Find<QPushButton>("qickClearAll");
  clear->click();
  EXPECT_TRUE(Scene().IsPlain());
  EXPECT_EQ(clear->text(), "Revert");
  EXPECT_TRUE(clear->isEnabled());
  for (const rCase& k : cases) EXPECT_FALSE(Box(k.own)->Checked()) << k.own;
  clear->click();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Scene().*cases[i].flag, before[i]) << cases[i].own;
  EXPECT_EQ(clear->text(), "Clear All");
  // A switch after "Clear All" leaves the revert state.
  clear->click();
  // The border is off after the clear, so this click turns it on. It also ends the revert state:
  // the next press of the button would clear again and not bring the old settings back.
  Click("qick3");
  EXPECT_EQ(clear->text(), "Clear All");
  EXPECT_TRUE(Scene().df_border);
}

TEST_F(ComposeScenePanel, RotationSpinGivesTheAngleToEntriesWithoutTheirOwn) {
  TFormCompose& w = Open();
  rCapEntry* free_entry = AddImage(50, 50);
  rCapEntry* own = AddImage(50, 50);
  // An entry marked this way keeps its angle of 5 when the scene's rotation changes. The other
  // entry takes the scene's angle.
  own->edit = true;
  own->rang = 5;
  Scene().df_rotuse = true;
  w.SyncControls();
  Drain();
  Spin("RotationSpin1")->SetValue(-30);
  EXPECT_EQ(Scene().df_rangle, -30);
  // The setting keeps its sign while the entry holds the angle in positive degrees: 360 - 30 =
  // 330.
  EXPECT_EQ(free_entry->rang, 330);
  EXPECT_EQ(own->rang, 5);
  EXPECT_TRUE(Queued() & cnUpdateRebuild);
  // The same angle again changes no entry and queues nothing.
  Drain();
  Spin("RotationSpin1")->SetValue(-30.0001);
  Spin("RotationSpin1")->SetValue(-30);
  // Throws away whatever the two steps above queued, so the check covers only setting -30 when the
  // field already holds it.
  Drain();
  Spin("RotationSpin1")->SetValue(-30);
  EXPECT_EQ(Queued(), 0);
}

// ---- the profile box ----

TEST_F(ComposeScenePanel, ProfileBoxAddsRenamesDeletesAndSavesEachTime) {
  TFormCompose& w = Open();
  // Showing filled the sheets, which copied the watermark's X padding into Y: fresh settings
  // still name "<Default>".
  auto* del = Find<QPushButton>("SceneProfDel");
  EXPECT_EQ(SelectedProfile(), "<Default>");
  EXPECT_FALSE(del->isEnabled());
  // A changed margin matches no named profile, so the box moves to "<Last>". Like "<Default>",
  // that one cannot be deleted, and the button stays disabled.
  Scene().mg_margdx = 77;
  w.SyncSceneProfile(false);
  EXPECT_EQ(SelectedProfile(), "<Last>");
  EXPECT_FALSE(del->isEnabled());

  const std::string file = (std::filesystem::path(data_folder()) / "composition.profiles").string();
  // The first row adds "Wide" to the two built-in entries, making three. The second gives position
  // 3 and the name "Wider", which renames it, so the count stays at three.
  struct rCase {
    const char* name;
    int32_t position;  // -1 new
    const char* selected;
    int32_t count;
  } const cases[] = {{"Wide", -1, "Wide", 3}, {"Wider", 3, "Wider", 3}};
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The file is removed before each press, so finding it afterwards proves that this press saved
    // it.
    std::filesystem::remove(file);
    // Stands in for the name dialog: the position and name go back through the references, and
    // returning true accepts them.
    TFormCompose::SetProfileNameAnswer([&k](int32_t& position, std::string& name) {
      position = k.position;
      name = k.name;
      return true;
    });
    Find<QPushButton>("SceneProfAdd")->click();
    EXPECT_EQ(SelectedProfile(), k.selected);
    EXPECT_EQ(Profiles()->count(), k.count);
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(file));
  }
  // "-" asks; No keeps it, Yes deletes it, saves, and the settings go back into "<Last>".
  std::filesystem::remove(file);
  answer = DLG_RESULT_NO;
  del->click();
  EXPECT_EQ(Profiles()->count(), 3);
  EXPECT_FALSE(std::filesystem::exists(file));
  answer = DLG_RESULT_YES;
  del->click();
  // Two questions in total, both from "-". The two presses of "+" before them raised no box.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Question", "Question"}));
  EXPECT_EQ(Profiles()->count(), 2);
  EXPECT_EQ(SelectedProfile(), "<Last>");
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ComposeScenePanel, EmbeddedPicturesDoNotKeepSettingsFromTheirProfile) {
  TFormCompose& w = Open();
  struct rCase {
    bool rComposition::*flag;
  } const cases[] = {{&rComposition::bc_embedded}, {&rComposition::wm_embedded}};
  for (const rCase& k : cases) {
    // Fresh settings for each row, so the embedded flag is the only difference from "<Default>"
    // and the box must ignore it.
    Scene().Assign(rComposition::Create().get());
    Scene().*k.flag = true;
    w.SyncSceneProfile(false);
    EXPECT_EQ(SelectedProfile(), "<Default>");
    // Choosing a profile keeps the embedded picture's flag.
    Profiles()->setCurrentIndex(1);
    EXPECT_TRUE(Scene().*k.flag);
  }
}

TEST_F(ComposeScenePanel, ChoosingAProfileShowsItsSettings) {
  TFormCompose& w = Open();
  Scene().mg_margdx = Scene().mg_margdy = 55;
  w.SyncSceneProfile(false);  // into "<Last>"
  // Going back to fresh settings selects "<Default>" and must leave "<Last>" with its 55, or
  // choosing it below would have nothing to bring back.
  Scene().Assign(rComposition::Create().get());
  w.SyncSceneProfile(false);
  w.SyncControls();
  EXPECT_EQ(SelectedProfile(), "<Default>");
  Profiles()->setCurrentIndex(1);
  EXPECT_EQ(Scene().mg_margdx, 55);
  EXPECT_EQ(Spin("margX")->Value(), 55);
}

// ---- navigation ----

TEST_F(ComposeScenePanel, TabRowsMarkThePageShownAndWheelMovesByAThird) {
  TFormCompose& w = Open();
  // As opened: the first row marks the first page, the other rows nothing.
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(w.SceneRowMarked(r), r == 0 ? 0 : -1) << r;
  // The seven pages are spread over rows of two, three and two items. Page 4 is thus item 2 of the
  // second row, and page 6 item 1 of the third. Page 9 does not exist and falls back to page 0.
  struct rCase {
    int32_t page;
    int32_t marked[3];
  } const cases[] = {{0, {0, -1, -1}}, {1, {1, -1, -1}}, {2, {-1, 0, -1}}, {4, {-1, 2, -1}},
                     {6, {-1, -1, 1}}, {9, {0, -1, -1}}};
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.page);
    w.ShowScenePage(k.page);
    EXPECT_EQ(w.SceneTabs()->currentIndex(), k.page < 7 ? k.page : 0);
    for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(w.SceneRowMarked(r), k.marked[r]) << r;
  }
  // A click on a row item shows its page.
  Q_EMIT w.SceneTabRow(2)->tabBarClicked(0);
  EXPECT_EQ(w.SceneTabs()->currentIndex(), 5);

  // The watermark page is taller than the panel: a notch moves it 40 pixels, -1 nothing.
  w.Panel(PANEL_SCENE)->show();
  auto* scroll = Find<QScrollArea>("ScrollWatermark");
  scroll->resize(240, 200);
  QApplication::processEvents();
  QScrollBar* bar = scroll->verticalScrollBar();
  // Leaves room for a full 40 pixel step, so the moves below are not cut short at the bottom.
  ASSERT_GT(bar->maximum(), 100);
  struct rWheel {
    int32_t delta;
    int32_t moved;
  } const wheels[] = {{-120, 40}, {-1, 0}, {120, -40}};
  // A third of 120 is 40, and a third of -1 comes to 0 in whole pixels. The downward turn has to
  // come first, since at the top an upward one could not move.
  for (const rWheel& k : wheels) {
    const int32_t before = bar->value();
    QWheelEvent turn(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, k.delta),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &turn);
    EXPECT_EQ(bar->value() - before, k.moved) << k.delta;
    EXPECT_FALSE(turn.isAccepted());  // the panel behind sees it too
  }
}

// ---- the colour pop-up ----

TEST_F(ComposeScenePanel, ColourPopUpStoresThroughTheSceneRules) {
  TFormCompose& w = Open();
  Scene().df_border = true;
  // An alpha of 0x80, neither clear nor opaque, so that losing it in the palette pick would show.
  Scene().bo_color = 0x80102030;
  w.SyncControls();
  cColorPopup* popup = w.SceneColorPopup();
  ASSERT_NE(popup, nullptr);
  auto* border = Find<TQLNColorButton>("bordColor");
  border->OnClick(border);
  EXPECT_TRUE(popup->Menu()->isVisible());
  // The counter is above zero while the menu is open and must be back at zero once a pick closes
  // it.
  EXPECT_GT(gMenuPopupActive, 0);
  EXPECT_FALSE(popup->GradientEditorAction()->isEnabled());  // no editor hook yet
  EXPECT_FALSE(popup->UseGradientAction()->isEnabled());     // no gradient held
  EXPECT_EQ(popup->PaletteColumns() * popup->PaletteRows(), 40);
  // A palette pick keeps the alpha and queues the border render.
  Drain();
  popup->ClickPalette(0, 0);
  EXPECT_FALSE(popup->Menu()->isVisible());
  EXPECT_EQ(gMenuPopupActive, 0);
  EXPECT_EQ(Scene().bo_color >> 24, 0x80u);
  // Only the lower 24 bits come from the palette cell. The top byte is the button's own alpha,
  // checked on its own above.
  EXPECT_EQ(Scene().bo_color & 0xFFFFFF, popup->PaletteCell(0, 0) & 0xFFFFFF);
  EXPECT_TRUE(Queued() & kRefresh);
  EXPECT_EQ(SelectedProfile(), "<Last>");

  // The mixer switches a used gradient off.
  Scene().bo_grad = rGradient::Create();
  Scene().bo_grad->used = true;
  // Replaces the mixer window, so nothing modal opens. Returning true accepts the colour, and here
  // its alpha is taken as well: 0x80 becomes 0xFF, unlike with a palette pick.
  popup->RunMixerWindow = [](uint32_t& color, bool, int32_t, int32_t) {
    color = 0xFF00FF00;
    return true;
  };
  border->OnRClick(border);  // a used gradient: the editor, which is not there
  EXPECT_TRUE(Scene().bo_grad->used);
  popup->Mixer(popup->Bound());
  EXPECT_EQ(Scene().bo_color, 0xFF00FF00u);
  EXPECT_FALSE(Scene().bo_grad->used);
  // The gradient is only switched off. The object stays with the border, so its stops are not
  // lost.
  ASSERT_NE(Scene().bo_grad, nullptr);

  // A cancelled editor on the background button leaves no gradient.
  gGradientEditorHook = [](rGradient&, int32_t, int32_t, rCaptureCommons&) { return 2; };
  auto* back = Find<TQLNColorButton>("backSolClr");
  back->OnClick(back);
  EXPECT_TRUE(popup->GradientEditorAction()->isEnabled());
  // The menu is closed before the edit, and Bound() must still give the background button it was
  // opened for.
  popup->Menu()->close();
  popup->EditGradient(popup->Bound());
  EXPECT_EQ(Scene().bc_bckgrd, nullptr);
}

// ---- the background picture ----

TEST_F(ComposeScenePanel, EmbeddingNeedsAReadableFileAndUnembeddingWithoutOneAsks) {
  TFormCompose& w = Open();
  Scene().bc_useimg = true;
  Scene().bc_useclr = false;
  Scene().bc_imgfnm = (dir.path() / "missing.png").string();
  w.SyncControls();
  Click("backEmbed");
  EXPECT_FALSE(Scene().bc_embedded);
  EXPECT_FALSE(Box("backEmbed")->Checked());
  // The failed embedding is silent: the flag and the box go back to off without a message.
  EXPECT_TRUE(boxes.empty());

  // An embedded picture whose file is gone: the question first; No keeps it.
  Scene().bc_embedded = true;
  w.SyncControls();
  EXPECT_FALSE(Find<QLineEdit>("backImgFN")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("backImgFN")->text().isEmpty());
  answer = DLG_RESULT_NO;
  Click("backEmbed");
  EXPECT_EQ(boxes, std::vector<std::string>{"Discard Image ?"});
  EXPECT_TRUE(Scene().bc_embedded);
  EXPECT_TRUE(Box("backEmbed")->Checked());
  answer = DLG_RESULT_YES;
  Click("backEmbed");
  EXPECT_FALSE(Scene().bc_embedded);
  // The file name stays in the composition while the picture is embedded. Only the field was
  // emptied, and it is filled from there again.
  EXPECT_EQ(Find<QLineEdit>("backImgFN")->text().toStdString(), Scene().bc_imgfnm);

  // A readable file is embedded; un-embedding it then asks nothing and names it again.
  const std::string picture = (dir.path() / "back.png").string();
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
  Scene().bc_imgfnm = picture;
  w.SyncControls();
  // The discard questions from above are dropped, so an empty list at the end means this round
  // asked nothing.
  boxes.clear();
  Click("backEmbed");
  EXPECT_TRUE(Scene().bc_embedded);
  // The picture itself is held in the shared settings, beside the composition's flag. Both must
  // change together, and un-embedding below lets go of the picture.
  EXPECT_NE(gCaptureCommons->embedded_background, nullptr);
  EXPECT_FALSE(Find<QLineEdit>("backImgFN")->isEnabled());
  Click("backEmbed");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(Scene().bc_embedded);
  EXPECT_EQ(gCaptureCommons->embedded_background, nullptr);
  EXPECT_EQ(Find<QLineEdit>("backImgFN")->text().toStdString(), picture);
  EXPECT_EQ(Scene().bc_imgfnm, picture);
}

}  // namespace
