// The scene option windows over a recording composer: what each control stores, which
// request it makes, the profile sync, loading, single instance, and that the panel's
// routines and the windows give the same requests.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/options/com_scene_fields.h"
#include "composer/options/com_scene_option_windows.h"
#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "composer/options/form_margin.h"
#include "composer/options/form_reflection.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_label.h"
#include "framework/raster/zef_colors.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test.h"
#include "tools/common/com_validate_edit.h"

namespace {

// Turns requests into lines of text kept in call order, so a test can compare a whole sequence
// with a list of strings. Order counts as much as content: where a change makes a request, the
// expected lists put it before the profile sync.
class cRecordingScene : public iSceneRequests {
public:
  std::vector<std::string> calls;
  void RequestRender(uint32_t extra, bool now, int32_t delay_ms) override {
    // Extra 0, not now and 100 ms give "render 0 100"; with now set the same call gives "render 0
    // now 100". The expected strings in the rows depend on this exact spacing.
    calls.push_back("render " + std::to_string(extra) + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void RequestRelayout(bool now, int32_t delay_ms) override {
    calls.push_back(std::string("relayout") + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void RequestBackgroundRender(uint32_t extra, bool now, int32_t delay_ms) override {
    calls.push_back("background " + std::to_string(extra) + (now ? " now " : " ") + std::to_string(delay_ms));
  }
  void SyncSceneProfile(bool mark) override { calls.push_back(mark ? "sync mark" : "sync"); }
};

using tCalls = std::vector<std::string>;
// The sync with mark set. A sync without the mark is recorded as "sync" and so fails a comparison
// with this text.
const std::string kSync = "sync mark";

// Googletest builds a new fixture for each test, so settings and recorded calls do not carry over
// between tests. The settings and the scene must stay declared before the edit, which is
// initialized from both.
struct OptionWindowFixture : ::testing::Test {
  rCaptureCommons commons;
  cRecordingScene scene;
  rSceneEdit edit{commons, scene};
  // Follows the pointer at each call, so it gives the current record even after a test has put a
  // new one in commons. A reference kept across such a replacement would dangle.
  rComposition& c() { return *commons.composition; }
};

// ---- border ----

struct rBorderRow {
  const char* name;
  // Runs on the fresh record before the window exists, so the window loads what it sets.
  std::function<void(rComposition&)> setup;
  std::function<void(TFormBorder&)> act;
  std::function<bool(const rComposition&)> stored;
  // The complete expected sequence; an empty list means the action must neither request nor sync.
  tCalls calls;
};

using BorderWindow = OptionWindowFixture;

// Each row loads a window from a prepared record, works one control and checks both the stored
// value and the calls. The value is stored and synced even while the border is off; the render
// request depends on whether the change would be seen. Rounding counts as seen when either the
// border or the background is on.
TEST_F(BorderWindow, EachControlStoresClampsAndRequests) {
  const std::string render = "render 0 100";
  // The last row enables the radius spin by hand, because loading leaves it disabled while
  // rounding is off. It shows that the handler itself holds back the request, not just the
  // disabled control.
  const std::vector<rBorderRow> rows = {
      {"width 0 stores 1", [](rComposition& s) { s.df_border = true; },
       [](TFormBorder& w) { w.bordWidth->SetValue(0); }, [](const rComposition& s) { return s.bo_width == 1; },
       {render, kSync}},
      {"radius 1500 stores 999", [](rComposition& s) { s.df_border = s.bo_rnduse = true; },
       [](TFormBorder& w) { w.bordRound->SetValue(1500); }, [](const rComposition& s) { return s.bo_rndpxs == 999; },
       {render, kSync}},
      {"border off: width stored and synced, no request", [](rComposition& s) { s.df_border = false; },
       [](TFormBorder& w) { w.bordWidth->SetValue(7); }, [](const rComposition& s) { return s.bo_width == 7; },
       {kSync}},
      {"border off: colour stored and synced, no request", [](rComposition& s) { s.df_border = false; },
       [](TFormBorder& w) {
         // Stands in for the colour dialog, which would otherwise wait for a person. The chosen
         // value has alpha 0x80, so the row also shows that a colour that is not opaque is stored
         // whole.
         w.ChooseColor = [](uint32_t* argb, QPoint) { *argb = 0x8000FF00u; return true; };
         w.bordColor->OnClick(w.bordColor);
       },
       [](const rComposition& s) { return s.bo_color == 0x8000FF00u; }, {kSync}},
      {"colour dialog cancelled: nothing", [](rComposition& s) { s.df_border = true; },
       [](TFormBorder& w) {
         // Writes 1 and then reports a cancel, so the row proves that the return value decides and
         // not what was left in argb. The record must keep 0xFFFF0000, the colour a new record
         // starts with.
         w.ChooseColor = [](uint32_t* argb, QPoint) { *argb = 1; return false; };
         w.bordColor->OnClick(w.bordColor);
       },
       [](const rComposition& s) { return s.bo_color == 0xFFFF0000u; }, {}},
      {"rounded ticked, border off, background on", [](rComposition& s) { s.df_border = false, s.df_backgr = true; },
       [](TFormBorder& w) { w.bordRndUse->SetChecked(true); },
       [](const rComposition& s) { return s.bo_rnduse; }, {render, kSync}},
      {"rounded ticked, border and background off", [](rComposition& s) { s.df_border = s.df_backgr = false; },
       [](TFormBorder& w) { w.bordRndUse->SetChecked(true); },
       [](const rComposition& s) { return s.bo_rnduse; }, {kSync}},
      {"radius with rounding off requests nothing", [](rComposition& s) { s.df_border = true, s.bo_rnduse = false; },
       [](TFormBorder& w) { w.bordRound->setEnabled(true), w.bordRound->SetValue(40); },
       [](const rComposition& s) { return s.bo_rndpxs == 40; }, {kSync}},
  };
  for (const rBorderRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new record for each row, so a value stored by one row cannot make the next one pass.
    commons.composition = std::make_unique<rComposition>();
    row.setup(c());
    TFormBorder window(0, 0, edit);
    window.UpdateControls();
    // Cleared after loading and just before the action, so the comparison sees nothing but the
    // calls the action caused.
    scene.calls.clear();
    row.act(window);
    EXPECT_TRUE(row.stored(c()));
    EXPECT_EQ(scene.calls, row.calls);
  }
}

// Loading sets controls from code, and that must not be taken for a user's change. If it were, the
// handlers would add requests and syncs to a mere reload.
TEST_F(BorderWindow, ProfileChosenUpdatesAllFourControlsWithoutStoring) {
  TFormBorder window(0, 0, edit);
  window.show();
  EXPECT_FALSE(window.bordRound->isEnabled());
  scene.calls.clear();
  // The composer replaces the settings (a profile chosen) and reloads the window.
  c().bo_width = 12, c().bo_color = 0x11223344u, c().bo_rnduse = true, c().bo_rndpxs = 55;
  // Changing the record alone does not reach the controls; this call copies the values over and
  // also sets the enabled state of the radius from bo_rnduse.
  window.UpdateControls();
  EXPECT_EQ(window.bordWidth->Value(), 12);
  EXPECT_EQ(window.bordColor->ButtonColor(), 0x11223344u);
  EXPECT_TRUE(window.bordRndUse->Checked());
  EXPECT_EQ(window.bordRound->Value(), 55);
  EXPECT_TRUE(window.bordRound->isEnabled());
  EXPECT_TRUE(scene.calls.empty());
  window.close();
}

// Follows one slot through open, open again, close and open anew. The second command must give
// back the same pointer while the count stays at 1.
TEST_F(BorderWindow, CommandTwiceRaisesOneWindowAndAfterClosingAFreshOneOpens) {
  // A QPointer turns null by itself when its window is deleted, so the slot needs no clearing when
  // the user closes the window.
  QPointer<TFormBorder> slot;
  // The window comes from the heap because closing it also deletes it.
  const std::function<TFormBorder*()> make = [this] { return new TFormBorder(300, 200, edit); };
  TFormBorder* first = option_window_open(slot, make);
  EXPECT_EQ(option_windows_open(OPTION_BORDER), 1);
  EXPECT_EQ(option_window_open(slot, make), first);
  EXPECT_EQ(option_windows_open(OPTION_BORDER), 1);
  first->close();
  // Closing only queues the deletion, and no event loop runs here to carry it out, so the deferred
  // deletes are delivered by hand. After this line first points to freed memory and must not be
  // used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(slot.isNull());
  EXPECT_EQ(option_windows_open(OPTION_BORDER), 0);
  TFormBorder* second = option_window_open(slot, make);
  EXPECT_FALSE(slot.isNull());
  EXPECT_EQ(option_windows_open(OPTION_BORDER), 1);
  EXPECT_TRUE(second->isVisible());
  second->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(slot.isNull());
}

// Opens the kinds through the composer's own holder instead of a slot per test. A second Open of a
// kind must return the window already there, and Window must agree with it.
TEST_F(BorderWindow, ComposerOpensEachKindOnceBesideItsDock) {
  QWidget composer;
  composer.setGeometry(400, 100, 600, 400);
  // The dock is a child of the composer and is freed with it, so it needs no delete.
  auto* dock = new QWidget(&composer);
  dock->setGeometry(0, 0, 200, 400);
  composer.show();
  cSceneOptionWindows windows(edit);
  std::vector<std::string> captions;
  for (eOptionWindow kind : cSceneOptionWindows::Kinds()) {
    // Collected in the order of Kinds, so the comparison after the loop fixes the order of the
    // kinds as well as their headings.
    captions.push_back(option_window_heading(kind));
    TOptionWindow* first = windows.Open(kind, dock);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(windows.Open(kind, dock), first);
    EXPECT_EQ(windows.Window(kind), first);
    EXPECT_EQ(option_windows_open(kind), 1);
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Margin Settings", "Scene Border Settings", "Reflection Settings",
                                                "Background Settings", "Output Image Resize Settings"}));
  // The point lies 125 pixels left of the dock's left edge and 2 below its top. With the
  // composer's contents at (400, 100) and the dock in its corner, that is (275, 102) on the
  // screen.
  EXPECT_EQ(option_window_point(dock), dock->mapToGlobal(QPoint(-125, 2)));
  option_windows_close_all();
  // Without this the windows would still wait for deletion and the holder's pointers would not yet
  // be null. The holder itself lives on, so the loop below reads its state after the windows are
  // gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (eOptionWindow kind : cSceneOptionWindows::Kinds()) {
    EXPECT_EQ(windows.Window(kind), nullptr);
    EXPECT_EQ(option_windows_open(kind), 0);
  }
}

// Every option window shows its controls whole at first show: grown from its designed size
// to what the fonts in use need, without a scroll bar, every control inside the box, and
// what stands outside the box (the heading, the footnote or the row in its place) inside the
// window and off the box.
TEST_F(BorderWindow, EachKindShowsItsControlsWholeWithoutAScrollBar) {
  QWidget composer;
  composer.setGeometry(400, 100, 600, 400);
  auto* dock = new QWidget(&composer);
  dock->setGeometry(0, 0, 200, 400);
  composer.show();
  cSceneOptionWindows windows(edit);
  for (eOptionWindow kind : cSceneOptionWindows::Kinds()) {
    SCOPED_TRACE(option_window_heading(kind));
    TOptionWindow* window = windows.Open(kind, dock);
    ASSERT_NE(window, nullptr);
    // Lets the queued show and layout events run, so the geometry read below is that of the window
    // as displayed.
    QApplication::processEvents();
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // Starts at (0, 0) because the children's geometry is measured from the scrolled widget's
    // corner, which meets the viewport's corner while nothing is scrolled.
    const QRect viewport(QPoint(0, 0), scroll->viewport()->size());
    // Direct children only: a deeper child gives its geometry relative to its own parent, which
    // cannot be compared with the viewport.
    for (QWidget* child : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isHidden()) continue;
      EXPECT_TRUE(viewport.contains(child->geometry())) << child->metaObject()->className() << " "
                                                        << child->objectName().toStdString();
    }
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // The scroll area is skipped because it would intersect itself. Hidden children take no room
      // on screen, so their geometry does not matter.
      if (child->isHidden() || child == scroll) continue;
      SCOPED_TRACE(child->metaObject()->className());
      EXPECT_TRUE(window->rect().contains(child->geometry()));
      EXPECT_FALSE(child->geometry().intersects(scroll->geometry()))
          << child->geometry().y() << " within the box's " << scroll->geometry().y() << ".."
          << scroll->geometry().bottom();
    }
  }
  option_windows_close_all();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- margin ----

using MarginWindow = OptionWindowFixture;

// With the height not separate, one edit of the width changes two fields and two controls but
// makes a single relayout request. Setting the height spin from code must not add a second one.
TEST_F(MarginWindow, WidthMarginCarriesTheHeightWhileNotSeparate) {
  TFormMargin window(0, 0, edit);
  window.UpdateControls();
  scene.calls.clear();
  window.margX->SetValue(30);
  EXPECT_EQ(c().mg_margdx, 30);
  EXPECT_EQ(c().mg_margdy, 30);
  EXPECT_EQ(window.margY->Value(), 30);
  EXPECT_EQ(scene.calls, (tCalls{"relayout 100", kSync}));
}

// The green note as drawn: the darkest tenth of its ink (the strokes' inside; thin strokes
// of a small font seldom reach the full colour) reads at least 4.5:1 on the box's colour.
TEST_F(MarginWindow, TheNoteReadsAtFourAndAHalfToOne) {
  auto* window = new TFormMargin(0, 0, edit);
  window->show();
  QApplication::processEvents();
  TQLNLabel* note = nullptr;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    auto* label = dynamic_cast<TQLNLabel*>(child);
    // The note is found by the start of its caption; rfind from position 0 can match nowhere else.
    // If the caption's leading markup changes, this search must change with it.
    if (label && label->LabelScene().caption.rfind("~<ct=", 0) == 0) note = label;
  }
  ASSERT_NE(note, nullptr);
  const QImage shot = note->grab().toImage();
  const auto rgb = [](QRgb c) { return color_rgb(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))); };
  // The corner pixel stands for the ground colour, which holds as long as no letter is drawn
  // there.
  const uint32_t ground = rgb(shot.pixel(0, 0));
  std::vector<double> ink;
  // Pixels with a contrast under 1.5 count as ground or as the faint edge of a stroke and are left
  // out. Counting them would pull the measured tenth towards the ground.
  for (int32_t y = 0; y < shot.height(); ++y)
    for (int32_t x = 0; x < shot.width(); ++x)
      if (const double contrast = color_contrast(rgb(shot.pixel(x, y)), ground); contrast >= 1.5) ink.push_back(contrast);
  // Guards the index below against an empty list, and fails when the note is hardly drawn instead
  // of judging a few stray pixels.
  ASSERT_GT(ink.size(), 500u) << "the note's text";
  // Strongest contrast first, so the element at size / 10 is about the weakest of the top tenth.
  // With 1000 ink pixels it is ink[100], and the 100 before it read at least as well.
  std::sort(ink.begin(), ink.end(), std::greater<>());
  EXPECT_GE(ink[ink.size() / 10], 4.5) << "on " << std::hex << ground;
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turning the fixed ratio on has a chain of effects: the separate height is cleared and its box
// disabled, and the height then follows the width. That is why the height of 40 becomes 15, the
// width's value.
TEST_F(MarginWindow, FixedRatioUnticksAndDisablesTheSeparateHeight) {
  c().mg_diffdy = true, c().mg_margdx = 15, c().mg_margdy = 40;
  TFormMargin window(0, 0, edit);
  window.UpdateControls();
  ASSERT_TRUE(window.margDiffY->Checked());
  window.margFixedAR->SetChecked(true);
  EXPECT_TRUE(c().mg_aspuse);
  EXPECT_FALSE(c().mg_diffdy);
  EXPECT_FALSE(window.margDiffY->Checked());
  EXPECT_FALSE(window.margDiffY->Enabled());
  EXPECT_EQ(c().mg_margdy, 15);
  EXPECT_EQ(window.margY->Value(), 15);
  EXPECT_FALSE(window.margY->isEnabled());
}

// Loading writes to the record in this one case: the stored height of 77 becomes the width's 20.
// It does so without a request or a sync.
TEST_F(MarginWindow, OpeningWithHeightNotSeparateStoresTheCopy) {
  c().mg_diffdy = false, c().mg_margdx = 20, c().mg_margdy = 77;
  TFormMargin window(0, 0, edit);
  window.UpdateControls();
  EXPECT_EQ(c().mg_margdy, 20);
  EXPECT_EQ(window.margY->Value(), 20);
  EXPECT_TRUE(scene.calls.empty());
}

// Text that is not a number, an empty text and 0 are ignored and leave 2.5 in place. Other values
// are held within 0.01 to 10, so 25 becomes 10 and 0.001 becomes 0.01. Typing the value already
// stored syncs the profile but asks for no relayout.
TEST_F(MarginWindow, CustomRatioTexts) {
  struct rRow {
    const char* typed;
    double stored;
    const char* shown;  // nullptr: the text stays as typed
    tCalls calls;
  };
  const std::vector<rRow> rows = {
      {"0", 2.5, nullptr, {}},
      {"word", 2.5, nullptr, {}},
      {"", 2.5, nullptr, {}},
      {"25", 10.0, "10.00", {"relayout 100", kSync}},
      {"0.001", 0.01, "0.01", {"relayout 100", kSync}},
      {"1.5", 1.5, nullptr, {"relayout 100", kSync}},
      {"2.5", 2.5, nullptr, {kSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.typed);
    // The value edit is enabled only with the fixed ratio on and choice 3, the custom one. The
    // start value of 2.5 is what the ignored rows must leave untouched.
    c().mg_aspuse = true, c().mg_aspect = 3, c().mg_ascust = 2.5;
    TFormMargin window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    // What the edit's change handler gets, whatever the filter let through.
    EXPECT_EQ(scene_set_custom_ratio(edit, row.typed).ignored, row.calls.empty());
    if (row.shown) {
      scene.calls.clear();
      // Put back so that the typed text is a change once more. Otherwise the clamped value would
      // equal the stored one and the relayout would not be requested.
      c().mg_ascust = 2.5;
      // Typed into the visible edit, as the keyboard does.
      auto* typed = window.margARVal->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
      ASSERT_NE(typed, nullptr);
      typed->setText(row.typed);
      EXPECT_EQ(window.margARVal->Text(), row.shown);
    }
    EXPECT_DOUBLE_EQ(c().mg_ascust, row.stored);
    EXPECT_EQ(scene.calls, row.calls);
  }
}

// Checks which ratio controls can be used for each pair of stored flag and choice. The separate
// height is open exactly while the fixed ratio is off.
TEST_F(MarginWindow, Enabling) {
  struct rRow {
    bool aspuse;
    uint8_t aspect;
    bool radios, value, diff_y;
    int checked;
  };
  // A stored choice of 7 ticks the last radio, but the value edit stays disabled: it needs a
  // stored 3, not merely the last radio shown as ticked.
  const std::vector<rRow> rows = {
      {false, 0, false, false, true, 0}, {false, 3, false, false, true, 3}, {true, 1, true, false, false, 1},
      {true, 3, true, true, false, 3},   {true, 7, true, false, false, 3},
  };
  {
    c().mg_aspuse = true, c().mg_aspect = 1;
    TFormMargin window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    // The four boxes act as radio buttons, so clicking the ticked one must tick it again. Without
    // that no ratio would be chosen, and a request would be made for no change.
    window.margAR[1]->SetChecked(false);  // the chosen ratio clicked again
    EXPECT_TRUE(window.margAR[1]->Checked());
    EXPECT_TRUE(scene.calls.empty());
  }
  for (const rRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.aspuse) + "/" + std::to_string(row.aspect));
    c().mg_aspuse = row.aspuse, c().mg_aspect = row.aspect;
    TFormMargin window(0, 0, edit);
    window.UpdateControls();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(window.margAR[i]->Enabled(), row.radios);
      EXPECT_EQ(window.margAR[i]->Checked(), i == row.checked);
    }
    EXPECT_EQ(window.margARVal->isEnabled(), row.value);
    EXPECT_EQ(window.margAR1->Enabled(), row.value);
    EXPECT_EQ(window.margDiffY->Enabled(), row.diff_y);
  }
}

// ---- reflection ----

using ReflectionWindow = OptionWindowFixture;

// The gap is held at -99 or above and the span at 100 or below. A new record has gap 0 and span
// 50, so the rows also show that changing one leaves the other alone.
TEST_F(ReflectionWindow, GapAndSpan) {
  struct rRow {
    const char* name;
    bool reflec;
    std::function<void(TFormReflection&)> act;
    double gap;
    int32_t span;
    tCalls calls;
  };
  const std::vector<rRow> rows = {
      {"gap -150 stores -99", true, [](TFormReflection& w) { w.reflGap->SetValue(-150); }, -99, 50,
       {"relayout 100", kSync}},
      {"gap 2.5", true, [](TFormReflection& w) { w.reflGap->SetValue(2.5); }, 2.5, 50, {"relayout 100", kSync}},
      {"span 150 stores 100", true, [](TFormReflection& w) { w.reflSpan->SetValue(150); }, 0, 100,
       {"relayout 100", kSync}},
      {"reflection off: synced, no request", false, [](TFormReflection& w) { w.reflGap->SetValue(-150); }, -99, 50,
       {kSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = std::make_unique<rComposition>();
    // Off makes the change invisible in the picture, so the value is stored and synced but no
    // relayout is requested.
    c().df_reflec = row.reflec;
    TFormReflection window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    row.act(window);
    EXPECT_DOUBLE_EQ(c().df_rflgap, row.gap);
    EXPECT_EQ(c().df_rfspan, row.span);
    EXPECT_EQ(scene.calls, row.calls);
  }
}

// ---- background ----

using BackgroundWindow = OptionWindowFixture;

// At least one of the two sources stays on. The rule is not symmetric: ticking the image clears
// the colour, while ticking the colour leaves the image on, and the last source cannot be switched
// off without the colour coming back.
TEST_F(BackgroundWindow, SolidColorAndImageKeepOneOn) {
  struct rRow {
    const char* name;
    bool use_color, use_image;
    std::function<void(TFormBackground&)> act;
    bool color_after, image_after;
  };
  const std::vector<rRow> rows = {
      {"unticking Solid Color with Image off re-ticks it", true, false,
       [](TFormBackground& w) { w.backSolid->SetChecked(false); }, true, false},
      {"ticking Image clears Solid Color", true, false, [](TFormBackground& w) { w.backImage->SetChecked(true); },
       false, true},
      {"ticking Solid Color with Image on keeps both", false, true,
       [](TFormBackground& w) { w.backSolid->SetChecked(true); }, true, true},
      {"unticking Image falls back to the colour", false, true,
       [](TFormBackground& w) { w.backImage->SetChecked(false); }, true, false},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The record is shared by the rows here, so both flags are written for each row before the
    // window loads them.
    c().bc_useclr = row.use_color, c().bc_useimg = row.use_image;
    TFormBackground window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    row.act(window);
    EXPECT_EQ(c().bc_useclr, row.color_after);
    EXPECT_EQ(c().bc_useimg, row.image_after);
    EXPECT_EQ(window.backSolid->Checked(), row.color_after);
    EXPECT_EQ(window.backImage->Checked(), row.image_after);
    // The button has Qt's enabled flag and one of its own, and it is usable only when both are
    // set.
    EXPECT_EQ(window.backSolClr->isEnabled() && window.backSolClr->Enabled(), row.color_after);
    EXPECT_EQ(window.BrowseUsable(), row.image_after);
    EXPECT_EQ(scene.calls.back(), kSync);
  }
}

// The scale applies to modes 2, 3 and 4, the offsets to 2 and 3 only. A stored mode of 9 is shown
// as the last one, 5, while the record keeps the 9.
TEST_F(BackgroundWindow, FillModeDecidesScaleAndOffsets) {
  struct rRow {
    uint8_t stored;
    int shown;
    bool scale, offsets;
  };
  const std::vector<rRow> rows = {{0, 0, false, false}, {1, 1, false, false}, {2, 2, true, true},
                                  {3, 3, true, true},   {4, 4, true, false},  {5, 5, false, false},
                                  {9, 5, false, false}};
  for (const rRow& row : rows) {
    SCOPED_TRACE(int(row.stored));
    // The scale box is ticked in advance, so whether the scale spin is enabled depends on the fill
    // mode alone.
    c().bc_useimg = true, c().bc_iscuse = true, c().bc_imgapp = row.stored;
    TFormBackground window(0, 0, edit);
    window.UpdateControls();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(window.backFill[i]->Checked(), i == row.shown);
    EXPECT_EQ(window.backUseScal->Enabled(), row.scale);
    EXPECT_EQ(window.backScale->isEnabled(), row.scale);
    EXPECT_EQ(window.backOffsX->isEnabled(), row.offsets);
    EXPECT_EQ(window.offsetLabels[1]->Enabled(), row.offsets);
    EXPECT_EQ(c().bc_imgapp, row.stored);  // loading writes nothing
  }
}

// A name asks for a new background only if it leads to a file other than the one whose image is
// held. Trailing blanks and a detour through "." still lead to the same file, so those rows merely
// sync.
TEST_F(BackgroundWindow, FileNameRequestsOnlyForAnotherFile) {
  // A folder of its own: the build and the sanitizer build run this test at the same time.
  const zef_test::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  const std::string held = (dir / "back.png").string();
  // The file has to exist on disk. The unnamed stream closes at the end of this statement, so its
  // content is written before a window looks at it.
  std::ofstream(held) << "x";
  const std::string other_case = (dir / "BACK.png").string();
  struct rRow {
    const char* name;
    std::string typed;
    tCalls calls;
  };
  const std::vector<rRow> rows = {
      {"same file with trailing blanks", held + "  ", {kSync}},
      {"same file by another path", (dir / "." / "back.png").string(), {kSync}},
      {"another letter case is another file", other_case, {"background 128 1000", kSync}},
      {"another file", (dir / "other.png").string(), {"background 128 1000", kSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    c().bc_useimg = true, c().bc_imgfnm = "";
    // This key names the file whose image is held, and the typed name is measured against it. The
    // stored name is empty and differs in all the rows, yet two of them make no request.
    commons.bg_key.image_file = held;
    TFormBackground window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    window.backImgFN->setText(QString::fromStdString(row.typed));
    EXPECT_EQ(scene.calls, row.calls);
  }
}

// Here each text is longer than the last, from "a" to "abcdefghijklmnopqrst", so each is another
// file name and makes its own request. The window does not merge them itself.
TEST_F(BackgroundWindow, TwentyKeystrokesQueueOneDelayedBackgroundRequestEach) {
  TFormBackground window(0, 0, edit);
  c().bc_useimg = true;
  window.UpdateControls();
  scene.calls.clear();
  window.backImgFN->setFocus();
  std::string typed;
  for (int i = 0; i < 20; ++i) {
    typed += char('a' + i);
    window.backImgFN->setText(QString::fromStdString(typed));
  }
  // Every keystroke asks with the 1000 ms delay: the canvas's debounce makes them one.
  EXPECT_EQ(std::count(scene.calls.begin(), scene.calls.end(), "background 128 1000"), 20);
  EXPECT_EQ(c().bc_imgfnm, typed);
}

// Follows a chosen file to the places that must agree: the folder kept for the next browse, the
// stored name and the visible edit. Filling the edit must not lead to a second request.
TEST_F(BackgroundWindow, BrowseStoresTheFolderAndTheName) {
  c().bc_useimg = false;
  TFormBackground window(0, 0, edit);
  window.UpdateControls();
  std::string asked;
  // Stands in for the file dialog and keeps the folder it was given. An empty asked therefore
  // means that the dialog was never reached.
  window.ChooseFile = [&asked](const std::string& folder) {
    asked = folder;
    return std::string("/pictures/summer/beach.jpg");
  };
  window.Browse();  // grey: nothing
  EXPECT_TRUE(asked.empty());
  // Browsing is refused while the image is off, so the box is ticked first; the calls this makes
  // are cleared before the browse that counts.
  window.backImage->SetChecked(true);
  scene.calls.clear();
  window.Browse();
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(commons.path_bcfn, "/pictures/summer/");
  EXPECT_EQ(c().bc_imgfnm, "/pictures/summer/beach.jpg");
  EXPECT_EQ(window.backImgFN->text().toStdString(), "/pictures/summer/beach.jpg");
  EXPECT_EQ(scene.calls, (tCalls{"background 128 1000", kSync}));
  // A folder that does not exist falls back to Images under the data folder, with a slash at the
  // end. An existing folder comes back exactly as given.
  EXPECT_EQ(background_browse_folder("/no/such/folder", "/data"), "/data/Images/");
  EXPECT_EQ(background_browse_folder(std::filesystem::temp_directory_path().string(), "/data"),
            std::filesystem::temp_directory_path().string());
}

// Values of the image ask for a background render after 100 ms, much sooner than the 1000 ms used
// while a name is typed. With the background off they are stored and synced only.
TEST_F(BackgroundWindow, ImageValuesRequestABackgroundRenderWhenChanged) {
  struct rRow {
    const char* name;
    bool backgr;
    std::function<void(TFormBackground&)> act;
    tCalls calls;
    // The scale of a new record. Rows that leave the scale alone need not name it, and the check
    // at the end then proves that they did not touch it.
    int32_t scale = 100;
  };
  const std::string back = "background 128 100";
  // No image is held in this test, so ticking fill only leads to a plain render with the same
  // extra value instead of a background render.
  const std::vector<rRow> rows = {
      {"scale 5 stores 10", true, [](TFormBackground& w) { w.backScale->SetValue(5); }, {back, kSync}, 10},
      {"opacity", true, [](TFormBackground& w) { w.backTransp->SetValue(12); }, {back, kSync}},
      {"offset", true, [](TFormBackground& w) { w.backOffsY->SetValue(-20000); }, {back, kSync}},
      {"fill mode Tile", true, [](TFormBackground& w) { w.backFill[2]->SetChecked(true); }, {back, kSync}},
      {"the chosen fill mode clicked again stays chosen", true,
       [](TFormBackground& w) {
         // Like the ratio boxes, the fill modes must keep one choice: the untick is undone at once
         // and nothing is requested or synced.
         w.backFill[1]->SetChecked(false);
         EXPECT_TRUE(w.backFill[1]->Checked());
       },
       {}},
      {"background off", false, [](TFormBackground& w) { w.backScale->SetValue(50); }, {kSync}, 50},
      {"fill only, no image held", true, [](TFormBackground& w) { w.backFillOnly->SetChecked(true); },
       {"render 128 100", kSync}},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = std::make_unique<rComposition>();
    c().df_backgr = row.backgr, c().bc_useimg = true;
    TFormBackground window(0, 0, edit);
    window.UpdateControls();
    scene.calls.clear();
    row.act(window);
    EXPECT_EQ(scene.calls, row.calls);
    EXPECT_EQ(c().bc_iscale, row.scale);
  }
}

// ---- panel and window ----

TEST_F(OptionWindowFixture, PanelAndWindowGiveTheSameRequestsAndSeeEachOthersChanges) {
  TFormBorder border(0, 0, edit);
  TFormMargin margin(0, 0, edit);
  border.UpdateControls();
  margin.UpdateControls();
  c().df_border = true;
  // The window's change.
  scene.calls.clear();
  border.bordWidth->SetValue(9);
  const tCalls from_window = scene.calls;
  // The panel's change of the same field goes through the same routine.
  c().bo_width = 3;
  scene.calls.clear();
  scene_set_border_width(edit, 9);
  EXPECT_EQ(scene.calls, from_window);
  // The panel's margin change shows in the open window after the composer's reload.
  margin.show();
  scene_set_margin_x(edit, 44);
  // The panel's routine changes the record but not the open window, which shows the old margin
  // until this reload. The height shows 44 too because it follows the width.
  option_windows_update_all();
  EXPECT_EQ(margin.margX->Value(), 44);
  EXPECT_EQ(margin.margY->Value(), 44);
  // The composer's release closes and frees what is open.
  option_windows_close_all();
  // Read before any deferred delete is delivered, so the count has to drop on closing and not only
  // when the window is freed.
  EXPECT_EQ(option_windows_open(OPTION_MARGIN), 0);
}

}  // namespace

namespace {

// Settings from a composition or profile may hold anything: each window shows them and
// writes nothing until a control is changed.
TEST_F(OptionWindowFixture, OddSettingsAreShownAndNothingIsWritten) {
  struct rRow {
    const char* name;
    std::function<void(rComposition&)> odd;
  };
  const std::vector<rRow> rows = {
      {"placement 9, scale 0, opacity 900, offsets far out",
       [](rComposition& s) { s.bc_imgapp = 9, s.bc_iscale = 0, s.bc_imgtrn = 900, s.bc_ioffsx = -99999; }},
      {"radius 0, width 1000", [](rComposition& s) { s.bo_rndpxs = 0, s.bo_width = 1000, s.bo_rnduse = true; }},
      {"negative margins, aspect 7, ratio 0", [](rComposition& s) {
         // Both margins are -5 because loading copies the width into the height while the height
         // is not separate. Two different values would be changed by that copy and fail the
         // comparison. The row with height 5000 turns the separate height on for the same reason.
         s.mg_margdx = -5, s.mg_margdy = -5, s.mg_aspect = 7, s.mg_ascust = 0, s.mg_aspuse = true;
       }},
      {"ratio 1e9, separate height", [](rComposition& s) { s.mg_ascust = 1e9, s.mg_diffdy = true, s.mg_margdy = 5000; }},
      {"gap and span out of range", [](rComposition& s) { s.df_rflgap = -1e6, s.df_rfspan = -3; }},
  };
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.name);
    commons.composition = std::make_unique<rComposition>();
    row.odd(c());
    // The copy is taken after the odd values are set and before a window exists, so a change made
    // by building or loading any of the four windows shows up as a difference.
    const auto before = rComposition::Create();
    before->Assign(commons.composition.get());
    scene.calls.clear();
    TFormBorder border(0, 0, edit);
    TFormMargin margin(0, 0, edit);
    TFormReflection reflection(0, 0, edit);
    TFormBackground background(0, 0, edit);
    for (TOptionWindow* window : std::vector<TOptionWindow*>{&border, &margin, &reflection, &background})
      window->UpdateControls();
    // The odd values may be shown limited to what a control can display, but the limited value
    // must not find its way back into the record.
    EXPECT_TRUE(c().Equals(before.get()));
    EXPECT_TRUE(scene.calls.empty());
  }
}

}  // namespace
