// The shape tool settings dialog driven offscreen: the shape list both ways, the parameter
// spins per shape with their limits, the values each shape keeps apart, the shadow paste,
// and the right click on the colour buttons.
#include "tools/dialogs/form_tool_shape.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "elements/model/com_gradient.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/tools/dialogs/com_tool_dialog_keys.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_shadow_group.h"
#include "tools/kit/com_shadow_headings.h"
#include "tools/kit/com_shape_spins.h"
#include "tools/kit/com_tool_clipboards.h"

namespace {

// The fixture works on shape profiles of its own. Each dialog edits a working copy, so the object
// changes only when a test writes to it or applies.
class ShapeDialog : public ::testing::Test {
protected:
  void SetUp() override {
    qln_test::register_color_icons();
    mKept = std::move(gShapeProfiles);
    gShapeProfiles = std::make_unique<cProfiles>();
    gShapeProfiles->Append("<Default>", rTShapeAttr::Create());
    gShapeProfiles->Append("<Last>", rTShapeAttr::Create());
  }
  void TearDown() override {
    // The dialogs are destroyed while the test's profile list is still in place; only then does
    // the former list come back.
    dialogs.clear();
    gShapeProfiles = std::move(mKept);
    // The clipboard and the editor hook are globals outside the profile list and would otherwise
    // carry over into the next test.
    gShadowClipboard.reset();
    gGradientEditorHook = nullptr;
  }
  // Shows a new dialog on the object as it is at this moment, so a test sets the record first and
  // opens afterwards.
  TFormToolShape& Open() {
    rToolShapeOptions options = shape_for_object(nullptr, 40, 28, object.get(), tool.get(), nullptr);
    options.frame.settings = &settings;
    dialogs.push_back(std::make_unique<TFormToolShape>(options));
    dialogs.back()->show();
    return *dialogs.back();
  }
  static std::string Text(QLabel* label) { return label->text().toStdString(); }

  rCaptureCommons settings;
  std::unique_ptr<rTShapeAttr> object = rTShapeAttr::Create();
  std::unique_ptr<rTShapeAttr> tool = rTShapeAttr::Create();
  std::vector<std::unique_ptr<TFormToolShape>> dialogs;

private:
  std::unique_ptr<cProfiles> mKept;
};

// One row of the shape list. Six captions share four kinds: rcorn tells the two rectangles apart,
// and circl tells the circle from the ellipse.
struct rShapeItem {
  const char* caption;
  uint8_t kind;
  bool rcorn, circl;
};
// The position in this array is the position expected in the dialog's list, so the order has to
// match it.
const rShapeItem cnShapeItems[] = {
    {"Rectangle", SHAPE_KIND_RECTANGLE, false, false}, {"Rounded Rectangle", SHAPE_KIND_RECTANGLE, true, false},
    {"Circle", SHAPE_KIND_ELLIPSE, false, true},       {"Ellipse", SHAPE_KIND_ELLIPSE, false, false},
    {"Polygon", SHAPE_KIND_POLYGON, false, false},     {"Star", SHAPE_KIND_STAR, false, false},
};

// Every item is checked in both directions: a record with that kind and flag must select the item,
// and choosing the item must write kind and flag back.
TEST_F(ShapeDialog, TheSixItemsBothWays) {
  for (int32_t i = 0; i < 6; ++i) {
    const rShapeItem& item = cnShapeItems[i];
    SCOPED_TRACE(item.caption);
    // The record shows its item.
    object->shp_kind = item.kind;
    object->shp_rcorn = item.rcorn;
    object->shp_circl = item.circl;
    TFormToolShape& shown = Open();
    EXPECT_EQ(shown.ShapeList()->count(), 6);
    EXPECT_EQ(shown.ShapeList()->currentIndex(), i);
    EXPECT_EQ(shown.ShapeList()->currentText().toStdString(), item.caption);
    // The item chosen stores its kind and flag, from the opposite flags.
    object->shp_kind = item.kind == SHAPE_KIND_STAR ? SHAPE_KIND_RECTANGLE : SHAPE_KIND_STAR;
    // The start is always a different item, so the choice below is a real change; a combo box
    // reports nothing when its current index is set again. Star starts from a rectangle, the
    // others from a star, and the inverted flags show that the right value is written and not just
    // left over.
    object->shp_rcorn = !item.rcorn;
    object->shp_circl = !item.circl;
    TFormToolShape& d = Open();
    d.ShapeList()->setCurrentIndex(i);
    EXPECT_EQ(d.Working().shp_kind, item.kind);
    // The rounded flag means something only for rectangles, and the circle flag below only for
    // ellipses, so the other kinds make no claim about them.
    if (item.kind == SHAPE_KIND_RECTANGLE) {
      EXPECT_EQ(d.Working().shp_rcorn, item.rcorn);
    }
    if (item.kind == SHAPE_KIND_ELLIPSE) {
      EXPECT_EQ(d.Working().shp_circl, item.circl);
    }
  }
}

// Kind 9 belongs to no item. The dialog must show that as no selection and leave the record alone
// instead of turning it into some known shape.
TEST_F(ShapeDialog, AnUnknownKindSelectsNothingAndBlanksTheParameters) {
  object->shp_kind = 9;
  TFormToolShape& d = Open();
  EXPECT_EQ(d.ShapeList()->currentIndex(), -1);
  for (int32_t which = 0; which < 4; ++which) {
    EXPECT_FALSE(d.Spins().Spin(which)->isEnabled());
    EXPECT_EQ(Text(d.Spins().Label(which)), "");
  }
  d.Spins().Spin(0)->SetValue(15);  // ignored for a shape that does not use it
  EXPECT_EQ(d.Working().shp_kind, 9);
  // The defaults 10, 6 and 5 are all still there, so the 15 was not stored under any of the three
  // parameters the first field can stand for.
  EXPECT_DOUBLE_EQ(d.Working().shp_round, 10);
  EXPECT_EQ(d.Working().shp_sides, 6);
  EXPECT_EQ(d.Working().shp_corns, 5);
}

// The four fields are shared by all shapes, and the chosen item decides their captions, ranges and
// whether they can be used. An empty first caption in the table means that the shape has no first
// parameter; its range of 0 to 0 is then not checked.
TEST_F(ShapeDialog, ParameterCaptionsRangesAndBlanksPerShape) {
  struct rCase {
    int32_t item;
    const char* first;
    double minimum, maximum;
    bool angle, radii;
  } cases[] = {
      {0, "", 0, 0, false, false},          {1, "Rounding (px)", 1, 999, false, false},
      {2, "", 0, 0, false, false},          {3, "", 0, 0, false, false},
      {4, "Polygon sides", 3, 20, true, false}, {5, "Star corners", 2, 99, true, true},
  };
  TFormToolShape& d = Open();
  cShapeSpins& s = d.Spins();
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.item);
    d.ShapeList()->setCurrentIndex(c.item);
    EXPECT_EQ(Text(s.Label(0)), c.first);
    EXPECT_EQ(s.Spin(0)->isEnabled(), *c.first != 0);
    if (*c.first) {
      EXPECT_DOUBLE_EQ(s.Spin(0)->Minimum(), c.minimum);
      EXPECT_DOUBLE_EQ(s.Spin(0)->Maximum(), c.maximum);
    } else {
      // A disabled field must be blank as well, so that no number from the shape chosen before is
      // left standing in it.
      EXPECT_TRUE(s.Spin(0)->findChild<QLineEdit*>()->text().isEmpty());
    }
    // The two bytes are the degree sign in UTF-8, the encoding toStdString() returns.
    EXPECT_EQ(Text(s.Label(1)), c.angle ? "Angle (\xC2\xB0)" : "");
    EXPECT_EQ(s.Spin(1)->isEnabled(), c.angle);
    EXPECT_EQ(Text(s.Label(2)), c.radii ? "Longer (%)" : "");
    EXPECT_EQ(Text(s.Label(3)), c.radii ? "Shorter (%)" : "");
    EXPECT_EQ(s.Spin(3)->isEnabled(), c.radii);
  }
}

// The first field edits a different value for each shape. Sides, corners and rounding are stored
// apart, so 9 sides and 7 corners both survive switching to and fro.
TEST_F(ShapeDialog, ShapesKeepTheirOwnParametersAndTheLimitsHold) {
  TFormToolShape& d = Open();
  // A reference to the working record, so every check below sees the values as they are after the
  // latest edit.
  rTShapeAttr& w = d.Working();
  cShapeSpins& s = d.Spins();
  d.ShapeList()->setCurrentIndex(4);
  s.Spin(0)->SetValue(9);
  d.ShapeList()->setCurrentIndex(5);
  EXPECT_DOUBLE_EQ(s.Spin(0)->Value(), 5);  // the corners, not the sides
  s.Spin(0)->SetValue(7);
  d.ShapeList()->setCurrentIndex(4);
  EXPECT_DOUBLE_EQ(s.Spin(0)->Value(), 9);
  EXPECT_EQ(w.shp_sides, 9);
  EXPECT_EQ(w.shp_corns, 7);
  d.ShapeList()->setCurrentIndex(1);
  s.Spin(0)->SetValue(33.5);
  d.ShapeList()->setCurrentIndex(0);
  // The plain rectangle switches the rounded flag off but keeps the radius, which is why 33.5 is
  // back when the rounded one is chosen again.
  EXPECT_DOUBLE_EQ(w.shp_round, 33.5);
  EXPECT_FALSE(w.shp_rcorn);
  d.ShapeList()->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(s.Spin(0)->Value(), 33.5);
  // Beyond the limits, the limits; whole numbers cut.
  struct rCase {
    int32_t item, which;
    double typed;
    double rTShapeAttr::*real;
    // Exactly one of the two member pointers is set in a row, depending on whether the parameter
    // is stored with a fraction or as a whole number.
    int32_t rTShapeAttr::*whole;
    double stored;
  } cases[] = {
      {4, 0, 50, nullptr, &rTShapeAttr::shp_sides, 20},  {4, 0, 1, nullptr, &rTShapeAttr::shp_sides, 3},
      {5, 0, 150, nullptr, &rTShapeAttr::shp_corns, 99}, {5, 0, 0, nullptr, &rTShapeAttr::shp_corns, 2},
      {1, 0, 5000, &rTShapeAttr::shp_round, nullptr, 999}, {1, 0, 0.2, &rTShapeAttr::shp_round, nullptr, 1},
      {5, 2, 200, nullptr, &rTShapeAttr::shp_rlong, 100}, {5, 3, 1, nullptr, &rTShapeAttr::shp_rshrt, 5},
      {5, 3, 44.9, nullptr, &rTShapeAttr::shp_rshrt, 44}, {4, 1, 400, &rTShapeAttr::shp_angle, nullptr, 180},
      {5, 1, -181, &rTShapeAttr::shp_angle, nullptr, -180},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << "/" << c.which << " " << c.typed);
    d.ShapeList()->setCurrentIndex(c.item);
    s.Spin(c.which)->SetValue(c.typed);
    // Whichever member the row names is read as a double, so one comparison serves both: 44.9
    // typed as the shorter radius must read 44, and an angle of 400 must read 180.
    EXPECT_DOUBLE_EQ(c.real ? w.*c.real : double(w.*c.whole), c.stored);
  }
  d.UseBorder()->SetChecked(true);
  // The border width has an upper limit of 99, separate from the 999 of the rounding.
  d.Border()->SetValue(500);
  EXPECT_TRUE(w.shp_usebo);
  EXPECT_DOUBLE_EQ(w.shp_borsz, 99);
}

// Shapes, unlike lines, offer the second shadow type, so a pasted type 3 stays 3. The outline
// controls are disabled until the shadow is in use, and here the paste is what turns it on.
TEST_F(ShapeDialog, APastedShadowKeepsItsKindAndTheOutlineFollowsTheSwitch) {
  gShadowClipboard = rShadowAttr::Create();
  gShadowClipboard->shd_using = true;
  gShadowClipboard->shd_type = 3;
  object->shadow = rShadowAttr::Create();
  TFormToolShape& d = Open();
  cShadowGroup& g = d.Shadow();
  EXPECT_FALSE(g.UseOutline()->Enabled());
  EXPECT_FALSE(g.Outline()->isEnabled());
  // This radio stands for the type about to be pasted; it has to be visible for the paste to have
  // something to check.
  EXPECT_FALSE(g.TypeRadio(1)->isHidden());
  d.ShadowHeadings().Paste(0);
  EXPECT_EQ(d.Working().shadow->shd_type, 3);
  EXPECT_TRUE(g.TypeRadio(1)->Checked());
  EXPECT_TRUE(g.UseOutline()->Enabled());
  g.UseOutline()->SetChecked(true);
  g.Outline()->SetValue(12.5);
  EXPECT_TRUE(d.Working().shadow->shd_sfout);
  EXPECT_DOUBLE_EQ(d.Working().shadow->shd_sfosz, 12.5);
}

// The choice depends on the gradient being in use, not on its being there: the background has one
// in use and opens the editor, the border has an unused one and opens the mixer, and the shadow
// colour goes to the mixer as well.
TEST_F(ShapeDialog, ARightClickOpensTheEditorOfAGradientInUseElseTheMixer) {
  int32_t editors = 0, mixers = 0;
  gGradientEditorHook = [&](rGradient&, int32_t, int32_t, rCaptureCommons&) {
    ++editors;
    return 1;
  };
  object->shp_bggrd = rGradient::Create();
  object->shp_bggrd->used = 1;
  object->shp_bogrd = rGradient::Create();  // not in use
  // The alpha of 0x64 is looked at again after the palette pick at the end.
  object->shp_bgclr = 0x64FFFF00;
  TFormToolShape& d = Open();
  d.ColorPopup().RunMixerWindow = [&](uint32_t& color, bool, int32_t, int32_t) {
    ++mixers;
    color = 0xFF0000FF;
    return true;
  };
  // The counts are running totals, not calls per row: the editor is opened once by the first
  // button and never again, while the mixer goes 0, 1, 2.
  struct rCase {
    TQLNColorButton* button;
    int32_t editors, mixers;
  } cases[] = {{d.Background(), 1, 0}, {d.BorderColor(), 1, 1}, {d.Shadow().Color(), 1, 2}};
  // The shadow has to be in use before its colour button is tried.
  d.Shadow().Use()->SetChecked(true);
  for (const rCase& c : cases) {
    if (c.button == d.Shadow().Color())
      d.Shadow().OnColorRClick(c.button);
    else
      c.button->OnRClick(c.button);
    EXPECT_EQ(editors, c.editors);
    EXPECT_EQ(mixers, c.mixers);
  }
  EXPECT_EQ(d.Working().shp_boclr, 0xFF0000FFu);
  // Taking a colour from the mixer must not put the border's unused gradient into use.
  EXPECT_FALSE(d.Working().shp_bogrd->used);
  EXPECT_EQ(d.Working().shadow->shd_shclr, 0xFF0000FFu);
  // A palette pick on the background keeps its alpha and leaves its gradient unused.
  d.Background()->OnClick(d.Background());
  const uint32_t cell = d.ColorPopup().PaletteCell(0, 0);
  d.ColorPopup().ClickPalette(0, 0);
  // Only the lower three bytes come from the cell; the background keeps its 0x64.
  EXPECT_EQ(d.Working().shp_bgclr, 0x64000000u | (cell & 0xFFFFFF));
  // The gradient was in use until this pick. It must still exist, with only its flag cleared.
  ASSERT_TRUE(d.Working().shp_bggrd);
  EXPECT_FALSE(d.Working().shp_bggrd->used);
}

}  // namespace

// The keyboard in the shape dialog: the profile box first, Tab over what can act, Return on a
// focused Apply or Cancel presses it.
TEST_F(ShapeDialog, TheKeyboardStartsOnTheProfileBoxAndReturnPressesTheFocusedButton) {
  // The lambda names QDialog& as its return type so that the shared helper need not know the shape
  // dialog.
  tool_dialog_test::expect_dialog_keyboard([this]() -> QDialog& { return Open(); });
}
