// The line, circle and rectangle pages offscreen over the recording host: the value-field
// protocol on their fields, the ellipse, partial and corner switches with the values they
// make, the rectangle's two forms, and their outlines for "Convert To Curves (Path)".
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "designer/pages/edit_obj_circle.h"
#include "designer/pages/edit_obj_line.h"
#include "designer/pages/edit_obj_rect.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_shapes.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/designer/pages/com_page_fixture.h"

namespace {

using page_test::entry_named;
using page_test::leave;
using page_test::press_key;
using page_test::type_text;

// A page of the table for the entry named "me" of a callout tool of these entries.
struct ShapePages : page_test::PageOnEntry {};

// ---- value fields ----

TEST_F(ShapePages, TheLinesFieldsShowAndApplyItsCoordinates) {
  // With w at 40 the four fields cover a plain number, a valid expression and a text that does not
  // parse, y2.
  auto& line = Open<TEditObjLine>("~<#w=40>" "~{draw_line <entry;name=me;x1=10;y1=20;x2=\"w*2\";y2=\"w$\">}");
  const struct {
    const char* field;
    const char* text;
    TColorIndex color;
  } shown[] = {{"valX1", "10", CLR_GREEN}, {"valY1", "20", CLR_GREEN}, {"valX2", "w * 2", CLR_GREEN},
               {"valY2", "w$", CLR_RED}};
  for (const auto& row : shown) {
    EXPECT_EQ(Field(row.field).Text(), row.text) << row.field;
    EXPECT_EQ(Field(row.field).Color(), row.color) << row.field;
  }
  EXPECT_EQ(host.Calls(), "");
  // Points() holds x1, y1, x2, y2 in this order, so index 2 is x2: 40 * 2 = 80.
  EXPECT_DOUBLE_EQ(line.Element()->Points()[2], 80);

  // (state, action) -> (element, text, colour, notification), in turn on x1.
  const struct {
    const char* name;
    const char* typed;  // null: the field left unedited
    const char* text;
    TColorIndex color;
    const char* element;
    const char* calls;
  } rows[] = {
      {"left unedited", nullptr, "10", CLR_GREEN, "x1=", ""},
      {"the same number", "10", "10", CLR_GREEN, "x1=\"10\";", ""},
      {"normalised to the old text", " 10 ", "10", CLR_GREEN, "x1=\"10\";", ""},
      {"an expression", "w/2", "w / 2", CLR_GREEN, "x1=\"w / 2\";", "changed me"},
      {"normalised to the old expression", "w /2", "w / 2", CLR_GREEN, "x1=\"w / 2\";", ""},
      {"a text that does not parse stays", "10$", "10$", CLR_RED, "x1=\"10$\";", "changed me"},
      {"the same text again", "10$", "10$", CLR_RED, "x1=\"10$\";", ""},
      {"valid again", "5", "5", CLR_GREEN, "x1=\"5\";", "changed me"},
  };
  TPageValueField& x1 = Field("valX1");
  // Each row starts from the text the row before applied. What decides about a notification is the
  // normalised text: "w /2" becomes "w / 2", equals the stored expression and stays silent,
  // although the typed characters differ.
  for (const auto& row : rows) {
    if (row.typed) {
      type_text(x1.Edit(), row.typed);
      // Typing alone turns the field orange; the value is applied by Return or by leaving the
      // field.
      EXPECT_EQ(x1.Color(), CLR_ORANGE) << row.name;
      press_key(x1.Edit(), Qt::Key_Return);
    } else {
      // Leaving a field nobody edited must not rewrite it. The expected "x1=" is loose for this
      // reason: the quotes in the later rows come from applying a text, even an equal one.
      leave(x1.Edit());
    }
    EXPECT_EQ(x1.Text(), row.text) << row.name;
    EXPECT_EQ(x1.Color(), row.color) << row.name;
    EXPECT_NE(Element().find(row.element), std::string::npos) << row.name << ": " << Element();
    EXPECT_EQ(host.Calls(), row.calls) << row.name;
  }

  // The canvas: a drag turns the field orange, its end writes the number, green, unnoticed.
  x1.MarkPending();
  EXPECT_EQ(x1.Color(), CLR_ORANGE);
  EXPECT_TRUE(page->SetValueFromNumber(x1, 12.5));
  EXPECT_EQ(x1.Text(), "12.5");
  EXPECT_EQ(x1.Color(), CLR_GREEN);
  EXPECT_FALSE(x1.Pending());
  // Index 0 is x1. The number is in the element by now although the host heard nothing.
  EXPECT_DOUBLE_EQ(line.Element()->Points()[0], 12.5);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(ShapePages, EveryFieldCarriesItsSystemName) {
  const struct {
    const char* entry;
    std::vector<std::string> names;
  } rows[] = {
      {"~{draw_line <entry;name=me;x1=1;y1=2;x2=3;y2=4>}", {"valX1", "valY1", "valX2", "valY2"}},
      {"~{draw_circle <entry;name=me;x=1;y=2;r=3>}", {"valX", "valY", "valCR", "valR", "valRH", "valStart", "valSweep"}},
      {"~{draw_rectangle <entry;name=me;x=1;y=2;dx=3;dy=4>}",
       {"valX1", "valY1", "valX2", "valY2", "valAn", "valCR", "valXTL", "valYTL", "valXTR", "valYTR", "valXBL",
        "valYBL", "valXBR", "valYBR"}},
  };
  for (const auto& row : rows) {
    // The base class is enough here, since the page is chosen by the entry and the test uses just
    // what pages share.
    Open<TEditObjBase>(row.entry);
    std::vector<std::string> names;
    for (const auto& field : page->ValueFields()) {
      names.push_back(field->Name());
      // The indicator is named after its edit: okX1 beside valX1.
      EXPECT_EQ(field->Button()->objectName().toStdString(), "ok" + field->Name().substr(3));
      // A button without focus leaves the keyboard focus in the edit when clicked, so the click
      // does not count as leaving the field.
      EXPECT_EQ(field->Button()->focusPolicy(), Qt::NoFocus);
      EXPECT_FALSE(field->animatable);
    }
    // Order matters as well as spelling, because the vectors are compared element by element.
    EXPECT_EQ(names, row.names) << row.entry;
    EXPECT_TRUE(page->CanOutline());
  }
}

// ---- the circle ----

TEST_F(ShapePages, TheEllipseSwitchStartsAnEllipseAsTheCircleItWas) {
  const struct {
    const char* name;
    const char* circle;
    const char* rh;  // shown after the switch
    const char* element;
  } rows[] = {
      {"a number", "~{draw_circle <entry;name=me;x=50;y=50;r=40>}", "40", "ellipse=yes;rh=\"40\""},
      {"an expression", "~{draw_circle <entry;name=me;x=50;y=50;r=\"scfx/2\">}", "scfx / 2",
       "ellipse=yes;rh=\"scfx / 2\""},
  };
  for (const auto& row : rows) {
    auto& circle = Open<TEditObjCircle>(std::string("~<#w=40>") + row.circle);
    TPageValueField& rh = Field("valRH");
    EXPECT_FALSE(rh.Edit()->isEnabled()) << row.name;
    // While the shape is a circle the height radius is disabled, grey and empty, as the element
    // has none yet.
    EXPECT_EQ(rh.Color(), CLR_GRAY) << row.name;
    EXPECT_EQ(rh.Text(), "") << row.name;
    circle.IsEll()->click();
    // The switch copies the radius as text and not as its value, so a radius given as an
    // expression gives a height radius that follows the same expression.
    EXPECT_EQ(rh.Text(), row.rh) << row.name;
    EXPECT_TRUE(rh.Edit()->isEnabled()) << row.name;
    EXPECT_EQ(rh.Color(), CLR_GREEN) << row.name;
    EXPECT_EQ(rh.Edit()->selectedText().toStdString(), row.rh) << row.name;
    // The new value is selected and focused, so what the user types next replaces it.
    EXPECT_EQ(page->focusWidget(), rh.Edit()) << row.name;
    EXPECT_NE(Element().find(row.element), std::string::npos) << Element();
    // Creating the height radius and switching the kind together count as one change.
    EXPECT_EQ(host.Calls(), "changed me") << row.name;

    // Off: greyed and disabled, rh kept in the element (written only for an ellipse).
    type_text(rh.Edit(), "25");
    press_key(rh.Edit(), Qt::Key_Return);
    EXPECT_EQ(host.Calls(), "changed me") << row.name;
    circle.IsEll()->click();
    EXPECT_FALSE(rh.Edit()->isEnabled()) << row.name;
    EXPECT_EQ(rh.Color(), CLR_GRAY) << row.name;
    EXPECT_EQ(rh.Text(), "25") << row.name;
    EXPECT_NE(Element().find("ellipse=no"), std::string::npos) << Element();
    // The element keeps rh while the ellipse is off, but its written text leaves it out. The field
    // above still shows 25, which is where switching on again gets it from.
    EXPECT_EQ(Element().find("rh="), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "changed me") << row.name;
    // On again: the height radius it had, not the radius.
    circle.IsEll()->click();
    // The radius is copied just when no height radius exists. Copying it again here would
    // overwrite the 25 the user entered.
    EXPECT_EQ(rh.Text(), "25") << row.name;
    EXPECT_NE(Element().find("ellipse=yes;rh=\"25\""), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "changed me") << row.name;
  }
}

TEST_F(ShapePages, ThePartialSwitchOpensItsRowsWithZeroAndNinety) {
  auto& circle = Open<TEditObjCircle>("~<#w=40>" "~{draw_circle <entry;name=me;x=50;y=50;r=40>}");
  EXPECT_TRUE(circle.PartPanel()->isHidden());
  EXPECT_EQ(host.Calls(), "");

  // The first time: the rows open with 0 and 90, one notification, that of the click.
  circle.UsePartial()->click();
  EXPECT_FALSE(circle.PartPanel()->isHidden());
  EXPECT_EQ(Field("valStart").Text(), "0");
  EXPECT_EQ(Field("valSweep").Text(), "90");
  EXPECT_EQ(Field("valStart").Color(), CLR_GREEN);
  EXPECT_EQ(Field("valSweep").Color(), CLR_GREEN);
  EXPECT_TRUE(circle.PartOption(0)->isChecked());
  EXPECT_NE(Element().find("partial=ARC;start=\"0\";sweep=\"90\""), std::string::npos) << Element();
  // Two angles were created along with the switch, yet one notification arrives.
  EXPECT_EQ(host.Calls(), "changed me");

  // Off: hidden, both values kept; on again: the values as they were.
  type_text(Field("valSweep").Edit(), "180");
  press_key(Field("valSweep").Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "changed me");
  circle.UsePartial()->click();
  EXPECT_TRUE(circle.PartPanel()->isHidden());
  // With the switch off nothing partial is written, but the element still holds both angles, so
  // the next click brings back 180 and not the initial 90.
  EXPECT_EQ(Element().find("partial="), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");
  circle.UsePartial()->click();
  EXPECT_EQ(Field("valSweep").Text(), "180");
  EXPECT_NE(Element().find("sweep=\"180\""), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");

  // Each kind notifies, the one already chosen too.
  const struct {
    uint8_t kind;
    const char* written;
  } kinds[] = {{1, "PIE"}, {1, "PIE"}, {2, "CHORD"}, {0, "ARC"}};
  // PIE stands twice in the table: clicking the chosen kind again still notifies, so no comparison
  // with the old kind may suppress it.
  for (const auto& row : kinds) {
    circle.PartOption(row.kind)->click();
    EXPECT_TRUE(circle.PartOption(row.kind)->isChecked()) << row.written;
    EXPECT_NE(Element().find(std::string("partial=") + row.written), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "changed me") << row.written;
  }
}

TEST_F(ShapePages, ShowingAPartialCircleMakesItsMissingAnglesUnreported) {
  const struct {
    const char* circle;
    const char* start;
    const char* sweep;
    uint8_t checked;
    const char* written;
  } rows[] = {
      {"~{draw_circle <entry;name=me;x=5;y=5;r=4;partial=PIE>}", "0", "90", 1, "start=\"0\";sweep=\"90\">"},
      {"~{draw_circle <entry;name=me;x=5;y=5;r=4;partial=CHORD;start=\"w\">}", "w", "90", 2,
       "start=\"w\";sweep=\"90\">"},
      {"~{draw_circle <entry;name=me;x=5;y=5;r=4;partial=ARC;start=10;sweep=20>}", "10", "20", 0, "start=10;sweep=20>"},
  };
  // Showing the page fills in missing angles in the element itself, 0 for the start and 90 for the
  // sweep, and tells nobody. Angles already there stay untouched: "w" remains an expression, and
  // 10 and 20 keep their unquoted form.
  for (const auto& row : rows) {
    auto& circle = Open<TEditObjCircle>(std::string("~<#w=40>") + row.circle);
    EXPECT_EQ(Field("valStart").Text(), row.start) << row.circle;
    EXPECT_EQ(Field("valSweep").Text(), row.sweep) << row.circle;
    EXPECT_TRUE(circle.PartOption(row.checked)->isChecked()) << row.circle;
    EXPECT_FALSE(circle.PartPanel()->isHidden());
    EXPECT_NE(Element().find(row.written), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "") << row.circle;
  }
}

// ---- the rectangle ----

TEST_F(ShapePages, TheFirstCornerSwitchGivesEightZerosAndGreysTheRounding) {
  auto& rect = Open<TEditObjRect>("~<#w=40>" "~{draw_rectangle <entry;name=me;x=10;y=20;dx=80;dy=40;cr=\"w/4\">}");
  TPageValueField& cr = Field("valCR");
  EXPECT_TRUE(rect.IndPanel()->isHidden());
  EXPECT_EQ(cr.Text(), "w / 4");
  EXPECT_EQ(cr.Color(), CLR_GREEN);

  // The first switch creates eight corner values of "0". The rounding is not carried over into
  // them; its field is merely disabled and greyed.
  rect.IndCR()->click();
  EXPECT_FALSE(rect.IndPanel()->isHidden());
  for (uint8_t corner = 0; corner < 8; ++corner) {
    EXPECT_EQ(rect.Corner(corner).Text(), "0") << int(corner);
    EXPECT_EQ(rect.Corner(corner).Color(), CLR_GREEN) << int(corner);
  }
  EXPECT_FALSE(cr.Edit()->isEnabled());
  EXPECT_FALSE(rect.LbCR()->isEnabled());
  EXPECT_EQ(cr.Color(), CLR_GRAY);
  EXPECT_NE(Element().find("indc=yes;xtl=\"0\";ytl=\"0\";xtr=\"0\";ytr=\"0\";xbl=\"0\";ybl=\"0\";xbr=\"0\";ybr=\"0\""), std::string::npos)
      << Element();
  // Eight new values and the switch make one notification.
  EXPECT_EQ(host.Calls(), "changed me");

  // A corner applied; off keeps the eight, shows cr as it is; on again shows them.
  type_text(rect.Corner(CORNER_YBR).Edit(), "7");
  // Leaving an edited field applies it just as Return does.
  leave(rect.Corner(CORNER_YBR).Edit());
  EXPECT_EQ(host.Calls(), "changed me");
  rect.IndCR()->click();
  EXPECT_TRUE(rect.IndPanel()->isHidden());
  EXPECT_TRUE(cr.Edit()->isEnabled());
  EXPECT_TRUE(rect.LbCR()->isEnabled());
  EXPECT_EQ(cr.Color(), CLR_GREEN);
  // Switched off, the corners stay in the element but are not written. The switch after this
  // relies on that to show 7 again instead of creating new zeros.
  EXPECT_TRUE(rect.Element()->HasCorner(CORNER_XTL));
  EXPECT_EQ(Element().find("xtl="), std::string::npos) << Element();
  EXPECT_EQ(host.Calls(), "changed me");
  rect.IndCR()->click();
  EXPECT_EQ(rect.Corner(CORNER_YBR).Text(), "7");
  EXPECT_EQ(rect.Corner(CORNER_XTL).Text(), "0");
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(ShapePages, ShowingIndividualCornersMakesTheMissingOnesUnreported) {
  auto& rect = Open<TEditObjRect>("~<#w=40>" "~{draw_rectangle <entry;name=me;x=1;y=2;dx=3;dy=4;indc=yes;xbr=5;ytl=\"w\">}");
  // Corners are indexed in the order they are written: xtl, ytl, xtr, ytr, xbl, ybl, xbr, ybr. The
  // given ytl lands at 1 and xbr at 6; the others are filled with 0.
  const char* shown[8] = {"0", "w", "0", "0", "0", "0", "5", "0"};
  for (uint8_t corner = 0; corner < 8; ++corner) EXPECT_EQ(rect.Corner(corner).Text(), shown[corner]) << int(corner);
  // The two given corners keep their written form, so xbr=5 has no quotes while the created zeros
  // do.
  EXPECT_NE(Element().find("indc=yes;xtl=\"0\";ytl=\"w\";xtr=\"0\";ytr=\"0\";xbl=\"0\";ybl=\"0\";xbr=5;ybr=\"0\""), std::string::npos)
      << Element();
  EXPECT_EQ(Field("valCR").Color(), CLR_GRAY);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(ShapePages, TheRectanglesTwoFormsShowUnderTheSameLabels) {
  const struct {
    const char* rectangle;
    const char* x2;
    const char* y2;
    const char* applied;  // after "100" in width
  } rows[] = {
      {"~{draw_rectangle <entry;name=me;x=10;y=20;dx=80;dy=40>}", "80", "40", "x=10;y=20;dx=\"100\";dy=40"},
      {"~{draw_rectangle <entry;name=me;x1=10;y1=20;x2=90;y2=60>}", "90", "60", "x1=10;y1=20;x2=\"100\";y2=60"},
  };
  // A rectangle is written either with sizes, dx and dy, or with a second corner, x2 and y2. The
  // same two fields show whichever the entry has, and the typed 100 goes into that same key: dx in
  // the first row, x2 in the second. Editing never converts one form into the other.
  for (const auto& row : rows) {
    Open<TEditObjRect>(std::string("~<#w=40>") + row.rectangle);
    EXPECT_EQ(Field("valX2").Text(), row.x2) << row.rectangle;
    EXPECT_EQ(Field("valY2").Text(), row.y2) << row.rectangle;
    QStringList labels;
    // Taking direct children alone leaves out the labels inside the page's panels, such as those
    // of the corners.
    for (QLabel* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) labels << label->text();
    EXPECT_TRUE(labels.contains("width") && labels.contains("height")) << row.rectangle;
    type_text(Field("valX2").Edit(), "100");
    press_key(Field("valX2").Edit(), Qt::Key_Return);
    EXPECT_NE(Element().find(row.applied), std::string::npos) << Element();
    EXPECT_EQ(host.Calls(), "changed me");
  }
}

// ---- outlines ----

TEST_F(ShapePages, OutlinesAreTheElementsAsTheDocumentPlacesThem) {
  const struct {
    const char* name;
    const char* entry;
    const char* commands;
    double x1, y1, x2, y2;
    double tolerance;  // an ellipse is flattened: its extremes fall between vertices
  } rows[] = {
      {"a whole circle: two arcs", "~{draw_circle <entry;name=me;x=50;y=40;r=20>}", "mcz", 30, 20, 70, 60, 1e-6},
      {"an ellipse as drawn", "~{draw_circle <entry;name=me;x=50;y=40;r=20;ellipse=yes;rh=10>}", "mlz", 30, 30, 70,
       50, 0.1},
      {"a rectangle turned by 90 about its centre", "~{draw_rectangle <entry;name=me;x=10;y=20;dx=80;dy=40;angle=90>}",
       "mlz", 30, 0, 70, 80, 1e-6},
      {"a line", "~{draw_line <entry;name=me;x1=10;y1=20;x2=90;y2=60>}", "ml", 10, 20, 90, 60, 1e-6},
  };
  // Expected boxes follow from the entries. The ellipse spans 50 ± 20 by 40 ± 10. The rectangle
  // has its centre at (50, 40), and turning it by 90 swaps its half sizes of 40 and 20, giving 30
  // to 70 across and 0 to 80 down.
  for (const auto& row : rows) {
    Open<TEditObjBase>(row.entry);
    // Where the canvas left the root's drawing does not move the outline, and stays.
    tool->translation_x = 100;
    // These values stand for a view left turned and shifted. The builder has to work without them
    // and restore them, as the checks after it show.
    tool->rotation = 30;
    std::unique_ptr<cPath> path = build_outline_path(*page, entry, tool->List());
    ASSERT_TRUE(path) << row.name;
    // Repeated commands count as one run, so the two arcs of the circle read as a single c and the
    // many segments of the ellipse as a single l.
    EXPECT_EQ(zef_test::path_command_runs(*path), row.commands) << row.name;
    const rRectD& box = path->Bounds();
    EXPECT_NEAR(box.x1, row.x1, row.tolerance) << row.name;
    EXPECT_NEAR(box.y1, row.y1, row.tolerance) << row.name;
    EXPECT_NEAR(box.x2, row.x2, row.tolerance) << row.name;
    EXPECT_NEAR(box.y2, row.y2, row.tolerance) << row.name;
    // Building the outline changes state on the tool, which goes on to be used for normal drawing.
    // The flag, the surface and the depth must therefore be back at rest afterwards.
    EXPECT_EQ(tool->circles_as_paths, 0) << row.name;
    EXPECT_EQ(tool->translation_x, 100) << row.name;
    EXPECT_EQ(tool->rotation, 30) << row.name;
    EXPECT_EQ(tool->surface, nullptr) << row.name;
    EXPECT_EQ(tool->depth, 0) << row.name;
    EXPECT_EQ(host.Calls(), "") << row.name;
  }
}

// A callout tool whose turn raises, as a drawing that fails does.
class cFailingTurnTool : public page_test::cCountingTool {
public:
  // Raises on any call, so the outline fails in the middle of drawing, after the tool's state has
  // been changed.
  void SetTransform(double, double, double, double, double) override { throw std::runtime_error("turn failed"); }
};

TEST_F(ShapePages, TheCircleFlagIsOffAfterADrawingThatRaised) {
  cFailingTurnTool failing;
  // The angle of 30 is what makes the circle's drawing set a transform and so reach the override
  // that raises.
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~[tooltext<group>]"
                           "~{draw_circle <entry;name=me;x=50;y=40;r=20;angle=30>}~]\r\n~\\\\\r\n";
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open() && failing.LoadFromFlow(&flow));
  entry = entry_named(failing.List(), "me");
  // The page is put together by hand because this test needs its own tool class, with the entry
  // and page still kept in the fixture's members.
  page = property_page_create(entry, failing.List(), host);
  host.Attach(*page, failing, entry);
  page->show();
  // The exception must reach the caller, and the three checks after it show that the tool was put
  // back on this way out too.
  EXPECT_THROW(build_outline_path(*page, entry, failing.List()), std::runtime_error);
  EXPECT_EQ(failing.circles_as_paths, 0);
  EXPECT_EQ(failing.surface, nullptr);
  EXPECT_EQ(failing.depth, 0);
  // The page is attached to a tool local to this test, which is destroyed when the body ends,
  // before the fixture's members. It has to be closed first.
  property_page_close(page);
}

TEST_F(ShapePages, APageOfAnotherKindStaysInertAndOutlinesNothing) {
  // Each create function is forced onto a variable entry, so the page has no element of its own
  // kind. Typed text then has nowhere to go, whether on leaving the field or on the flush.
  for (auto create : {edit_obj_line_create, edit_obj_circle_create, edit_obj_rect_create}) {
    Open<TEditObjBase>("~<#me=1>", create);
    for (const auto& field : page->ValueFields()) {
      type_text(field->Edit(), "5");
      leave(field->Edit());
    }
    page->FlushPending();
    std::unique_ptr<cPath> path = build_outline_path(*page, entry, tool->List());
    // A page without an element still returns a path, one without vertices, so callers get an
    // empty outline and not a null pointer.
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Vertices().total_vertices(), 0u);
    EXPECT_EQ(host.Calls(), "");
    // The entry is written back exactly as it was read, so none of the typed fives reached it.
    EXPECT_EQ(Element(), "~<#me=1>");
  }
}

}  // namespace
