// The coordinates-origin and end-point pages offscreen over the recording host: the origin's
// kinds and its custom point, the end point's values through the element's setters and its
// two result variables.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "designer/pages/edit_obj_endp.h"
#include "designer/pages/edit_obj_origin.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/model/com_skins_variable.h"
#include "elements/model/com_skins_words.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::entry_named;
using page_test::leave;
using page_test::press_key;
using page_test::type_text;

// Clicks and types into the coordinates-origin and end-point pages as a user would, then checks
// three results: what the widgets show, what the element now holds, and which calls the recording
// host received. Open builds the page for an entry given as text and leaves page, entry, tool and
// host in the fixture for the test to use. Reading host.Calls() also empties it, so an expectation
// covers just the steps since the previous read, and moving one changes what the next sees. An
// empty string there means that nobody was told of a change.
struct PlacePages : page_test::PageOnEntry {};

// ---- the origin ----

TEST_F(PlacePages, TheOriginShowsItsKindAndTheCustomPointOnlyForCustom) {
  const struct {
    const char* origin;
    uint8_t checked;
    bool custom_shown;
  } rows[] = {
      {"~{origin <name=me;kind=DEFAULT>}", ORIGIN_DEFAULT, false},
      {"~{origin <name=me;kind=SPOT>}", ORIGIN_SPOT, false},
      {"~{origin <name=me;kind=CUSTOM;sx=10;sy=\"scdx/2\">}", ORIGIN_CUSTOM, true},
  };
  for (const auto& row : rows) {
    auto& origin = Open<TEditObjOrigin>(row.origin);
    // Checks the three options one by one, so a page that ticked the right kind and left another
    // ticked as well would fail.
    for (uint8_t kind = 0; kind < 3; ++kind)
      EXPECT_EQ(origin.Option(kind)->isChecked(), kind == row.checked) << row.origin << " " << int(kind);
    // isHidden() reads the panel's own hidden state. isVisible() would also depend on whether its
    // parents are on screen.
    EXPECT_EQ(!origin.PanelCustom()->isHidden(), row.custom_shown) << row.origin;
    EXPECT_EQ(host.Calls(), "") << row.origin;
  }
  auto& origin = Open<TEditObjOrigin>("~{origin <name=me;kind=CUSTOM;sx=10;sy=\"scdx/2\">}");
  EXPECT_EQ(Field("valX1").Text(), "10");
  // The field shows the expression as the parser writes it back, with spaces round the operator,
  // and not the text of the entry.
  EXPECT_EQ(Field("valY1").Text(), "scdx / 2");
  EXPECT_EQ(Field("valY1").Color(), CLR_GREEN);
  // The expression is evaluated too: scdx/2 gives 125, so this line relies on the fixture's tool
  // having a scdx of 250.
  EXPECT_EQ(origin.Element()->box.Get(PLACE_Y), 125);
}

TEST_F(PlacePages, TheOriginsKindsKeepTheCustomPointAndNotifyOnlyChanges) {
  auto& origin = Open<TEditObjOrigin>("~{origin <name=me;kind=CUSTOM;sx=10;sy=20>}");
  // (state, click) -> (kind, custom point shown, notification); the point stays throughout.
  const struct {
    uint8_t clicked;
    uint8_t kind;
    bool shown;
    const char* calls;
  } rows[] = {
      {ORIGIN_DEFAULT, ORIGIN_DEFAULT, false, "changed me"}, {ORIGIN_DEFAULT, ORIGIN_DEFAULT, false, ""},
      {ORIGIN_SPOT, ORIGIN_SPOT, false, "changed me"},        {ORIGIN_CUSTOM, ORIGIN_CUSTOM, true, "changed me"},
      {ORIGIN_CUSTOM, ORIGIN_CUSTOM, true, ""},
  };
  // The rows run on one page, each starting from the kind the row before left. The second click on
  // the default kind therefore finds nothing to change and expects no call.
  for (const auto& row : rows) {
    origin.Option(row.clicked)->click();
    EXPECT_EQ(origin.Element()->kind, row.kind) << int(row.clicked);
    EXPECT_TRUE(origin.Option(row.kind)->isChecked()) << int(row.clicked);
    EXPECT_EQ(!origin.PanelCustom()->isHidden(), row.shown) << int(row.clicked);
    // The point is read back after every click, also while its panel is hidden. A switch of kind
    // that cleared the fields would lose the numbers before the last rows return to custom.
    EXPECT_EQ(Field("valX1").Text(), "10") << int(row.clicked);
    EXPECT_EQ(Field("valY1").Text(), "20") << int(row.clicked);
    EXPECT_EQ(host.Calls(), row.calls) << int(row.clicked);
  }
  EXPECT_NE(Element().find("kind=CUSTOM;sx=10;sy=20"), std::string::npos) << Element();

  // The canvas drags the origin through the same fields.
  Field("valX1").MarkPending();
  EXPECT_EQ(Field("valX1").Color(), CLR_ORANGE);
  // A number handed over by the canvas is applied at once: the pending orange turns green and the
  // element's box gets 33, but the host is not notified, unlike after an edit made on the page.
  EXPECT_TRUE(page->SetValueFromNumber(Field("valX1"), 33));
  EXPECT_EQ(Field("valX1").Color(), CLR_GREEN);
  EXPECT_EQ(origin.Element()->box.Get(PLACE_X), 33);
  EXPECT_EQ(host.Calls(), "");
}

// ---- the end point ----

// Value variables px, py holding constants, a text variable t and an expression e before the
// end point; q, a constant, after it.
const std::string cnEndPoint =
    "~<#px=0>~<#py=0>~<#t:text=\"a\">~<#e=\"px+1\">"
    "~{endpoint <name=me;x=10;y=20;angle=0;dist=50;ex=#px;ey=#py>}~<#q=0>";

TEST_F(PlacePages, TheEndPointShowsItsValuesAndTheConstantsBeforeIt) {
  auto& endp = Open<TEditObjEndP>(cnEndPoint);
  const struct {
    const char* field;
    const char* text;
  } rows[] = {{"valX", "10"}, {"valY", "20"}, {"valAngle", "0"}, {"valDist", "50"}};
  for (const auto& row : rows) {
    EXPECT_EQ(Field(row.field).Text(), row.text) << row.field;
    EXPECT_EQ(Field(row.field).Color(), CLR_GREEN) << row.field;
  }
  for (TPageReferenceCombo* result : {&endp.ValRX(), &endp.ValRY()}) {
    QStringList items;
    for (int i = 0; i < result->Combo()->count(); ++i) items << result->Combo()->itemText(i);
    // Of the five variables in the tool just px and py qualify: t holds text, e is an expression,
    // and q is a constant that comes after the end point.
    EXPECT_EQ(items, QStringList({"px", "py"}));
    EXPECT_EQ(result->Color(), CLR_GREEN);
  }
  EXPECT_EQ(endp.ValRX().Text(), "px");
  EXPECT_EQ(endp.ValRY().Text(), "py");
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PlacePages, TheEndPointsResultsTakeOnlyValueVariables) {
  auto& endp = Open<TEditObjEndP>(cnEndPoint);
  TPageReferenceCombo& rx = endp.ValRX();
  // (typed or picked) -> (text, colour, target, notification), in turn.
  const struct {
    const char* name;
    const char* typed;  // null: picked from the list
    int32_t picked;
    const char* text;
    TColorIndex color;
    const char* target;  // "" for none
    const char* calls;
  } rows[] = {
      {"a text variable typed", "t", -1, "", CLR_GRAY, "", "changed me"},
      {"a value variable picked", nullptr, 1, "py", CLR_GREEN, "py", "changed me"},
      {"the same picked again", nullptr, 1, "py", CLR_GREEN, "py", ""},
      {"a name of no variable", "nowhere", -1, "", CLR_GRAY, "", "changed me"},
      {"a value variable typed in other case", "PX", -1, "px", CLR_GREEN, "px", "changed me"},
      {"the same typed again", "px", -1, "px", CLR_GREEN, "px", ""},
  };
  // Rows build on each other through the target left behind. Typing t drops the px the entry began
  // with, which counts as a change; picking index 1 sets py, and picking it again is silent. PX is
  // matched without regard to case and the field then shows the variable's own spelling, px.
  for (const auto& row : rows) {
    EXPECT_TRUE(page_test::enter_reference(rx, row.typed, row.picked)) << row.name;
    EXPECT_EQ(rx.Text(), row.text) << row.name;
    EXPECT_EQ(rx.Color(), row.color) << row.name;
    const rObjRefByName* result = endp.Element()->ResultX();
    // A missing reference and a reference without a target both count as none here, since the rows
    // ask just which variable is reached.
    EXPECT_EQ(result && result->Target() ? result->Target()->name : std::string(), row.target) << row.name;
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
  }
  // A name against the character rule is refused with its message; nothing changes.
  type_text(rx.Combo()->lineEdit(), "a-b");
  press_key(rx.Combo(), Qt::Key_Return);
  // The whole call list is compared, so a change notification beside the message would fail. An
  // unknown but legal name such as "nowhere" clears the target, while a refused one leaves px in
  // place.
  EXPECT_EQ(host.Calls(), "message Can't Use Reference Name");
  EXPECT_EQ(endp.Element()->ResultX()->Target()->name, "px");
}

TEST_F(PlacePages, ANewAngleMakesTheEndPointComputeAgain) {
  auto& endp = Open<TEditObjEndP>(cnEndPoint);
  rObjEndpoint& element = *endp.Element();
  rObjVariable* px = variable_of_entry(entry_named(tool->List(), "px"));
  rObjVariable* py = variable_of_entry(entry_named(tool->List(), "py"));
  ASSERT_TRUE(element.Compute());
  // At angle 0 the end lies 50 to the right of the start: x is 10 + 50 = 60 and y stays 20.
  EXPECT_NEAR(px->Value(), 60, 1e-9);
  EXPECT_NEAR(py->Value(), 20, 1e-9);
  // Leaving a field unchanged notifies nobody.
  leave(Field("valAngle").Edit());
  EXPECT_EQ(host.Calls(), "");
  type_text(Field("valAngle").Edit(), "90");
  press_key(Field("valAngle").Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "changed me");
  // Applying the angle just marks the element as not computed. Compute has to run before px and py
  // can be read for the new angle.
  EXPECT_FALSE(element.Computed());
  ASSERT_TRUE(element.Compute());
  // At 90 degrees the distance goes into y: 20 + 50 = 70, with x back at 10. The small tolerance
  // is needed because the cosine of 90 degrees is not exactly zero in floating point.
  EXPECT_NEAR(px->Value(), 10, 1e-9);
  EXPECT_NEAR(py->Value(), 70, 1e-9);
  // The distance the same way, and a number from the canvas too.
  EXPECT_TRUE(page->SetValueFromNumber(Field("valDist"), 20));
  EXPECT_FALSE(element.Computed());
  ASSERT_TRUE(element.Compute());
  // The angle is still 90, so the new distance gives 20 + 20 = 40.
  EXPECT_NEAR(py->Value(), 40, 1e-9);
  // A text that does not parse stays, red, and is stored as typed.
  type_text(Field("valX").Edit(), "10$");
  press_key(Field("valX").Edit(), Qt::Key_Return);
  EXPECT_EQ(Field("valX").Text(), "10$");
  EXPECT_EQ(Field("valX").Color(), CLR_RED);
  EXPECT_NE(Element().find("x=\"10$\""), std::string::npos) << Element();
  // One call, for the typed text. The distance set through SetValueFromNumber since the last read
  // added none.
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(PlacePages, APlacePageOfAnotherKindStaysInert) {
  for (auto create : {edit_obj_origin_create, edit_obj_endp_create}) {
    // Passing the create function overrides the choice of page by entry, so a page meets a
    // variable entry it has no element for. Typing, leaving, clicking and flushing must then all
    // pass without a call to the host.
    Open<TEditObjBase>("~<#me=1>", create);
    for (const auto& field : page->ValueFields()) {
      type_text(field->Edit(), "5");
      leave(field->Edit());
    }
    for (QRadioButton* option : page->findChildren<QRadioButton*>()) option->click();
    page->FlushPending();
    EXPECT_EQ(host.Calls(), "");
  }
}

}  // namespace
