// The callout view: layout (texts measured, shapes resized around them, the badge, the
// numbering, body and extent), drawing (placement, the routing line, placing colours, the
// merged outline and the three hit tests) and the options with their line.
#include "views/com_view_callout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_zodizero.h"
#include "tests/views/zef_test_views.h"
#include "views/com_tool_attrs.h"

namespace {

using zef_test::fixture_edited;
using zef_test::tEdits;
using zef_test::tool_from_text;

constexpr const char* cnCallout = "callout_full.txt";
// The text box's mask in the fixture, and one wider than its box.
constexpr const char* cnMask = "mask=\"Hello|world\"";
constexpr const char* cnWideMask = "mask=\"Hello there, a rather wide annotation\"";
// The badge's reference box.
constexpr const char* cnBadgeBox = "~{object <entry;type=SHAPEBOX;x=162;y=12;dx=36;dy=36>}";

double centre_x(const rViewBox& box) { return box.mX1 + box.mHalfW; }
double centre_y(const rViewBox& box) { return box.mY1 + box.mHalfH; }

// A callout of the fixture, edited, with its view and a canvas to lay out and draw on.
struct Callout {
  explicit Callout(const tEdits& edits = {}, int32_t width = 250,
                   int32_t height = 200)
      : root(tool_from_text(fixture_edited(cnCallout, edits), TOOL_TEXT)), view(root.get()), canvas(width, height) {}

  bool Layout(int32_t number = 3) { return view.Layout(&canvas.rs, &font, number); }
  void Draw(const rCalloutDrawOptions& options = {}) {
    canvas.rs.Clear(0);
    view.Draw(&canvas.rs, &font, options);
  }
  zef_test::rRGBA Pixel(int32_t x, int32_t y) { return zef_test::pixel_at(canvas.bitmap, x, y); }

  std::unique_ptr<rSkinSingleRoot> root;
  cViewCallout view;
  zef_test::Canvas canvas;
  cFontWinTT font;
};

// ---- layout ----

TEST(CalloutLayout, TheTextShapeShrinksOrGrowsAroundItsText) {
  struct Row {
    const char* name;
    tEdits edits;
    bool auto_resize;
    bool resized;
    int grows;  // -1 shrinks, 0 stays, 1 grows
  } rows[] = {
      {"a narrow text shrinks the shape", {}, true, true, -1},
      {"a wide text grows it", {{cnMask, cnWideMask}}, true, true, 1},
      {"without auto-resize nothing changes", {{cnMask, cnWideMask}}, false, false, 0},
      {"without SHAPEBOX nothing is resized", {{"~{object <entry;type=SHAPEBOX;x=10;y=10;dx=150;dy=80>}", ""}}, true,
       false, 0},
  };
  for (const Row& row : rows) {
    Callout c(row.edits);
    ASSERT_NE(c.root, nullptr) << row.name;
    c.view.mAutoResizeText = row.auto_resize;
    ASSERT_TRUE(c.Layout()) << row.name;
    const cViewCallout& v = c.view;
    EXPECT_EQ(v.mTextResized, row.resized) << row.name;
    ASSERT_TRUE(v.mTextExtent.mValid) << row.name;
    ASSERT_TRUE(v.mTextShapeBounds.mValid) << row.name;
    const double change = v.mTextShapeArea.mWidth - v.mTextShapeBounds.mWidth;
    if (row.grows == 0) {
      EXPECT_EQ(v.mTextScaleX, 1) << row.name;
      EXPECT_EQ(v.mTextShiftX, 0) << row.name;
      EXPECT_EQ(change, 0) << row.name;
      continue;
    }
    EXPECT_EQ(v.mTextScaleX < 1, row.grows < 0) << row.name << " " << v.mTextScaleX;
    EXPECT_EQ(v.mTextShiftX > 0, row.grows < 0) << row.name << " " << v.mTextShiftX;
    // The shape changes by what the text is narrower or wider than its box, about its
    // centre, so the text keeps its margins.
    EXPECT_NEAR(v.mTextShapeArea.mWidth - v.mTextShapeBounds.mWidth,
                (v.mTextExtent.mWidth - v.mTextBox.mWidth) * v.mTextShapeBounds.mWidth / v.mTextShapeBox.mWidth, 1e-9)
        << row.name;
    EXPECT_NEAR(centre_x(v.mTextShapeArea), centre_x(v.mTextShapeBounds), 1e-9) << row.name;
    EXPECT_NEAR(v.mTextShiftX, (v.mTextBox.mWidth - v.mTextExtent.mWidth) / 2, 1e-9) << row.name;
    // The resized text shape is what the body holds, the text inside it.
    EXPECT_LE(v.mBody.mX1, v.mTextShapeArea.mX1) << row.name;
    EXPECT_GE(v.mBody.mX2, v.mTextShapeArea.mX2) << row.name;
  }
}

TEST(CalloutLayout, TheBadgeFollowsTheTextShapeOnlyByItsSwitches) {
  struct Row {
    const char* name;
    const char* badge_box;
    bool follows_x, follows_y;
  } rows[] = {
      {"neither solid nor noth: stays put", cnBadgeBox, false, false},
      {"solid: follows across", "~{object <entry;type=SHAPEBOX;x=162;y=12;dx=36;dy=36;solid=yes>}", true, false},
      {"noth: follows down", "~{object <entry;type=SHAPEBOX;x=162;y=12;dx=36;dy=36;noth=yes>}", false, true},
  };
  for (const Row& row : rows) {
    // A text of two long lines: the text shape grows both ways.
    Callout c(tEdits{{cnMask, "mask=\"Hello there, a rather wide|annotation|of five|lines|in all\""},
               {cnBadgeBox, row.badge_box}});
    ASSERT_NE(c.root, nullptr) << row.name;
    c.view.mAutoResizeText = true;
    c.view.mAutoResizeNumber = true;
    ASSERT_TRUE(c.Layout(12)) << row.name;
    const cViewCallout& v = c.view;
    ASSERT_TRUE(v.mTextResized && v.mNumberResized) << row.name;
    ASSERT_LT(v.mTextShiftX, 0) << row.name;
    ASSERT_LT(v.mTextShiftY, 0) << row.name;
    EXPECT_EQ(v.mFollowX, row.follows_x) << row.name;
    EXPECT_EQ(v.mFollowY, row.follows_y) << row.name;
    // The badge is resized about its own centre, which moves by the text shape's shift
    // only in the directions it follows.
    EXPECT_NEAR(centre_x(v.mNumberArea), centre_x(v.mNumberBounds) + (row.follows_x ? v.mTextShiftX : 0), 1e-9)
        << row.name;
    EXPECT_NEAR(centre_y(v.mNumberArea), centre_y(v.mNumberBounds) + (row.follows_y ? v.mTextShiftY : 0), 1e-9)
        << row.name;
    EXPECT_NE(v.mNumberArea.mWidth, v.mNumberBounds.mWidth) << row.name;
  }
}

TEST(CalloutLayout, NumberingTextsAndTheNumbersTheyShow) {
  struct Row {
    const char* name;
    const char* mask;
    bool custom;
    int32_t number;
    const char* text;
    bool numbering_text;  // GetNumberingText answers it
  } rows[] = {
      {"the automatic number", "#[number]", false, 7, "7", false},
      {"-1 takes the mask's start value", "#[number,test=4]", false, -1, "4", false},
      {"-1 without a start value is 1", "#[number]", false, -1, "1", false},
      {"a custom number shows its text", "#[number]", true, 7, "A-1", true},
  };
  for (const Row& row : rows) {
    Callout c(tEdits{{"mask=\"#[number]\"", std::string("mask=\"") + row.mask + "\""}});
    ASSERT_NE(c.root, nullptr) << row.name;
    c.view.mCustomNumber = row.custom;
    c.view.mCustomText = "A-1";
    ASSERT_TRUE(c.Layout(row.number)) << row.name;
    EXPECT_EQ(c.view.mNumberText, row.text) << row.name;
    EXPECT_TRUE(c.view.mHasNumbering) << row.name;
    EXPECT_EQ(c.view.mAutoNumber, !row.custom) << row.name;
    std::string text = "unchanged";
    EXPECT_EQ(c.view.GetNumberingText(text), row.numbering_text) << row.name;
    EXPECT_EQ(text, row.numbering_text ? row.text : "unchanged") << row.name;
    // The badge's text is what the number box shows.
    rObject* box = object_of_entry(find_tool_entry(c.root.get(), DK_OBJECT, ROLE_NUMBBOX, false));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shown, row.text) << row.name;
  }
}

TEST(CalloutLayout, WithNumberingOffTheBadgeIsNeitherMeasuredNorDrawn) {
  for (bool numbering : {true, false}) {
    Callout c;
    ASSERT_NE(c.root, nullptr);
    static_cast<rSkinToolText*>(c.root.get())->show_numbering = numbering ? 1 : 0;
    ASSERT_TRUE(c.Layout());
    EXPECT_EQ(c.view.mHasNumbering, numbering);
    EXPECT_EQ(c.view.mNumberingEntry != nullptr, numbering);
    EXPECT_EQ(c.view.mNumberBounds.mValid, numbering);
    EXPECT_EQ(c.view.mNumberExtent.mValid, numbering);
    EXPECT_EQ(c.view.mNumberText.empty(), !numbering);
    c.Draw();
    // The badge's circle stands right of the text shape.
    EXPECT_EQ(c.Pixel(190, 40).a != 0, numbering) << numbering;
    EXPECT_NE(c.Pixel(80, 50).a, 0) << numbering;
  }
}

TEST(CalloutLayout, TheBodyLeavesTheRouterOutAndTheExtentHoldsIt) {
  Callout c;
  ASSERT_TRUE(c.Layout());
  const cViewCallout& v = c.view;
  ASSERT_TRUE(v.mHasRouter);
  // The pointer's tip (40, 180) and the routing line lie below the body.
  EXPECT_LT(v.mBody.mY2, 120);
  EXPECT_GE(v.mRouterArea.mY2, 180);
  EXPECT_EQ(v.mExtent.mY2, v.mRouterArea.mY2);
  EXPECT_EQ(v.mExtent.mY1, std::min(v.mBody.mY1, v.mRouterArea.mY1));
  EXPECT_EQ(v.mExtent.mX2, std::max(v.mBody.mX2, v.mRouterArea.mX2));
  EXPECT_EQ(c.view.Height(), v.mExtent.mY2 - v.mExtent.mY1);
  // Without the router switch the router is left out.
  static_cast<rSkinToolText*>(c.root.get())->show_router = 0;
  ASSERT_TRUE(c.Layout());
  EXPECT_FALSE(v.mHasRouter);
  EXPECT_EQ(v.mExtent.mY2, v.mBody.mY2);
}

TEST(CalloutLayout, FailuresAnswerFalse) {
  // A text shape resized about a reference box of no width has no scale.
  for (const char* box : {"dx=0;dy=80", "dx=150;dy=0"}) {
    Callout c(tEdits{{"~{object <entry;type=SHAPEBOX;x=10;y=10;dx=150;dy=80>}",
                std::string("~{object <entry;type=SHAPEBOX;x=10;y=10;") + box + ">}"}});
    c.view.mAutoResizeText = true;
    EXPECT_FALSE(c.Layout()) << box;
    // Without resizing the same tool lays out.
    c.view.mAutoResizeText = false;
    EXPECT_TRUE(c.Layout()) << box;
  }
  Callout badge(tEdits{{cnBadgeBox, "~{object <entry;type=SHAPEBOX;x=162;y=12;dx=0;dy=36>}"}});
  badge.view.mAutoResizeNumber = true;
  EXPECT_FALSE(badge.Layout());
  // Numbers that overflow leave nothing to draw.
  Callout huge;
  rSkinSingleRoot* root = huge.root.get();
  dynamic_cast<rObjRectangle*>(find_tool_entry(root, DK_RECTANGLE, ROLE_SHAPE, false)->Element())
      ->box.SetNumber(PLACE_X, root, -1.7e308);
  dynamic_cast<rObjCircle*>(find_tool_entry(root, DK_CIRCLE, ROLE_SHAPE, false)->Element())
      ->box.SetNumber(PLACE_X, root, 1.7e308);
  EXPECT_FALSE(huge.Layout());
  huge.Draw();
  // No root, no list, no surface.
  zef_test::Canvas canvas;
  cFontWinTT font;
  EXPECT_FALSE(cViewCallout(nullptr).Layout(&canvas.rs, &font, 1));
  rSkinToolText empty;
  EXPECT_FALSE(cViewCallout(&empty).Layout(&canvas.rs, &font, 1));
  Callout c;
  EXPECT_FALSE(c.view.Layout(nullptr, &c.font, 1));
}

TEST(CalloutLayout, PrepareAndInvalidateHaveTheTextsBuiltAgain) {
  Callout c;
  ASSERT_TRUE(c.Layout());
  rObject* box = object_of_entry(find_tool_entry(c.root.get(), DK_OBJECT, ROLE_TEXTBOX, false));
  ASSERT_NE(box, nullptr);
  c.Draw();
  auto* outline = dynamic_cast<rObjShapeMerge*>(find_tool_entry(c.root.get(), DK_SHAPE_MERGE, ROLE_NONE, false)->Element());
  ASSERT_NE(outline->GroupIfAny(), nullptr);
  c.view.Invalidate();
  EXPECT_EQ(outline->GroupIfAny(), nullptr);
  EXPECT_TRUE(c.view.mNeedsRefresh);
  ASSERT_TRUE(c.Layout());
  EXPECT_FALSE(c.view.mNeedsRefresh);
  EXPECT_TRUE(c.view.Prepare());
  EXPECT_TRUE(c.view.mNeedsRefresh);
  // A text changed in the tool shows at the next layout.
  box->mask = "Changed";
  ASSERT_TRUE(c.Layout());
  std::string text;
  ASSERT_TRUE(c.view.GetText(text));
  EXPECT_EQ(text, "Changed");
  EXPECT_EQ(box->shown, "Changed");
  EXPECT_FALSE(cViewCallout(nullptr).GetText(text));
}

// ---- drawing ----

TEST(CalloutDrawing, UnplacedAtItsOwnPlaceAndPlacedOnTheAnchor) {
  Callout c({}, 600, 450);
  ASSERT_TRUE(c.Layout());
  c.Draw();
  // The body at the tool's own coordinates; the routing line from its own end (40, 180).
  EXPECT_NE(c.Pixel(80, 50).a, 0);
  EXPECT_NE(c.Pixel(51, 130).a, 0);
  EXPECT_FALSE(c.view.mPlacedBody.mValid);
  EXPECT_EQ(c.view.mOffsetX, 0);

  c.view.SetPlacement(400, 300, 100, 420, 10, -20);
  c.Draw();
  const cViewCallout& v = c.view;
  ASSERT_TRUE(v.mPlacedBody.mValid);
  // The body centred on the anchor plus the shift.
  EXPECT_DOUBLE_EQ(v.PlacedLeft() + v.BodyWidth() / 2, 410);
  EXPECT_DOUBLE_EQ(v.PlacedTop() + v.BodyHeight() / 2, 280);
  EXPECT_DOUBLE_EQ(v.mOffsetX, v.PlacedLeft() - v.mBody.mX1);
  EXPECT_NE(c.Pixel(410, 280).a, 0);
  EXPECT_EQ(c.Pixel(80, 50).a, 0);
  // The routing line from the target to the body's centre, in the tool's coordinates.
  EXPECT_DOUBLE_EQ(v.mLineStartX + v.mOffsetX, 100);
  EXPECT_DOUBLE_EQ(v.mLineStartY + v.mOffsetY, 420);
  EXPECT_DOUBLE_EQ(v.mLineEndX + v.mOffsetX, 410);
  EXPECT_NE(c.Pixel(101, 418).a, 0);
  EXPECT_NE(c.Pixel(255, 350).a, 0);  // half way
  EXPECT_EQ(c.Pixel(51, 130).a, 0);

  c.view.ResetPlacement();
  EXPECT_FALSE(v.mAnchor.mValid);
  EXPECT_FALSE(v.mPlacedBody.mValid);
  EXPECT_EQ(v.PlacedLeft(), 0);
}

TEST(CalloutDrawing, WithoutOwnColoursTranslucentRedAndTheOutlineOnce) {
  for (bool rebuild : {false, true}) {
    Callout c;
    ASSERT_TRUE(c.Layout());
    // A second drawing without a rebuilt outline draws the same: the merged shapes are
    // drawn once, as the outline.
    std::vector<uint8_t> first;
    for (int pass = 0; pass < 2; ++pass) {
      c.Draw({.rebuild_outline = rebuild, .with_shadows = false, .own_colours = false});
      const zef_test::rRGBA body = c.Pixel(80, 80);
      // Red at fill alpha 120 under a master alpha of 100: about 47, not the double of an
      // outline drawn over its own shapes.
      EXPECT_NEAR(body.a, 47, 4) << rebuild << pass;
      EXPECT_EQ(body.g, 0);
      EXPECT_EQ(body.r, body.a);  // pure red, premultiplied
      EXPECT_EQ(body.b, 0);
      std::vector<uint8_t> pixels;
      for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 250; ++x) pixels.push_back(c.Pixel(x, y).a);
      if (pass == 0)
        first = pixels;
      else
        EXPECT_EQ(pixels, first) << rebuild;
    }
  }
  // In its own colours the body is the tool's fill, opaque.
  Callout c;
  ASSERT_TRUE(c.Layout());
  c.Draw({.with_shadows = false});
  EXPECT_EQ(c.Pixel(80, 80).a, 255);
  EXPECT_LT(c.Pixel(80, 80).r, 10);
}

TEST(CalloutDrawing, EachHitTestHitsItsGroupOnly) {
  Callout c;
  ASSERT_TRUE(c.Layout());
  cHitTest text, router, number;
  c.Draw({.text_shape_hit = &text, .router_hit = &router, .numbering_hit = &number});
  struct Probe {
    const char* name;
    int32_t x, y;
    bool text, router, number;
  } probes[] = {
      {"the text shape (merged)", 30, 80, true, false, false},
      {"the text", 80, 50, true, false, false},
      {"the badge (merged)", 190, 40, false, false, true},
      {"the pointer (merged) and the routing line", 51, 130, false, true, false},
      {"nothing", 230, 190, false, false, false},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(text.HitAt(probe.x, probe.y) != 0, probe.text) << probe.name;
    EXPECT_EQ(router.HitAt(probe.x, probe.y) != 0, probe.router) << probe.name;
    EXPECT_EQ(number.HitAt(probe.x, probe.y) != 0, probe.number) << probe.name;
  }
}

// The merged outline stands where the shapes it merges stand when each is drawn alone, also
// under a custom origin before the merge (its shapes were recorded through it), placed on an
// anchor or not.
TEST(CalloutDrawing, TheMergedOutlineStandsWhereItsShapesStand) {
  constexpr const char* cnMerge = "~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,NUMBERING,ROUTER]>}";
  for (const char* origin : {"", "~{origin <kind=CUSTOM;sx=30;sy=40>}"}) {
    for (bool placed : {false, true}) {
      std::array<int32_t, 4> boxes[2];
      for (int32_t merged = 0; merged < 2; ++merged) {
        SCOPED_TRACE(std::string(origin) + (placed ? ", placed" : "") + (merged ? ", merged" : ", one by one"));
        Callout c({{cnMerge, std::string(origin) + (merged ? cnMerge : "~{shapemerge <kind=TEXTTOOL;parts=[NONE]>}")}},
                  400, 400);
        ASSERT_TRUE(c.Layout());
        if (placed) c.view.SetPlacement(250, 200, 60, 380, 10, -20);
        c.Draw({.with_shadows = false});
        boxes[merged] = c.canvas.CoveredBox();
      }
      ASSERT_GE(boxes[0][0], 0) << origin << placed;
      EXPECT_EQ(boxes[1], boxes[0]) << origin << placed;
    }
  }
}

TEST(CalloutDrawing, NothingBeforeALayout) {
  Callout c;
  c.Draw();
  EXPECT_EQ(c.Pixel(80, 50).a, 0);
  cViewCallout(nullptr).Draw(&c.canvas.rs, &c.font, {});
}

// ---- options ----

TEST(CalloutOptions, TakenFromTheAttributesAssignedAndCopied) {
  std::unique_ptr<rSkinSingleRoot> root = zef_test::full_callout();
  cToolAttrs attrs("", "");
  attrs.Collect(root.get());
  rToolAttr* custom = cToolAttrs::FindKind(&attrs, ATTR_CO_CUSTNUMB);
  ASSERT_NE(custom, nullptr);
  custom->mText = "B";
  cViewCallout view(root.get());
  view.TakeOptions(&attrs);
  // The custom text counts only while switched on; the resize switches start on.
  EXPECT_FALSE(view.mCustomNumber);
  EXPECT_EQ(view.mCustomText, "");
  EXPECT_TRUE(view.mAutoResizeText);
  EXPECT_TRUE(view.mAutoResizeNumber);
  custom->mState = true;
  cToolAttrs::FindKind(&attrs, ATTR_CO_AUTORESIZE_NUMB)->mState = false;
  view.TakeOptions(&attrs);
  EXPECT_TRUE(view.mCustomNumber);
  EXPECT_EQ(view.mCustomText, "B");
  EXPECT_FALSE(view.mAutoResizeNumber);
  view.TakeOptions(nullptr);
  EXPECT_FALSE(view.mCustomNumber || view.mAutoResizeText || view.mAutoResizeNumber);

  cViewCallout other(nullptr);
  other.mCustomText = "C";
  other.mCustomNumber = other.mAutoResizeText = other.mAutoResizeNumber = true;
  view.AssignOptions(&other);
  EXPECT_TRUE(view.mCustomNumber && view.mAutoResizeText && view.mAutoResizeNumber);
  EXPECT_EQ(view.mCustomText, "C");
  view.AssignOptions(nullptr);
  EXPECT_EQ(view.mCustomText, "C");
}

TEST(CalloutOptions, CopyLayoutTakesTheResultsButNotTheOtherRootsEntries) {
  Callout c;
  c.view.mAutoResizeText = true;
  ASSERT_TRUE(c.Layout());
  c.view.SetPlacement(100, 100, 0, 0);
  c.Draw();
  cViewCallout copy(nullptr);
  copy.CopyLayout(c.view);
  EXPECT_EQ(copy.mBody.mX1, c.view.mBody.mX1);
  EXPECT_EQ(copy.mNumberText, c.view.mNumberText);
  EXPECT_EQ(copy.mTextScaleX, c.view.mTextScaleX);
  EXPECT_EQ(copy.mTextShapeArea.mWidth, c.view.mTextShapeArea.mWidth);
  EXPECT_EQ(copy.mOffsetX, c.view.mOffsetX);
  EXPECT_EQ(copy.PlacedLeft(), c.view.PlacedLeft());
  EXPECT_EQ(copy.mHasRouter, c.view.mHasRouter);
  EXPECT_NE(c.view.mTextBox.mEntry, nullptr);
  EXPECT_EQ(copy.mTextBox.mEntry, nullptr);
  EXPECT_EQ(copy.mTextShapeEntry, nullptr);
  EXPECT_FALSE(copy.mExtent.mValid) << "the extent is the view's own layout";
}

TEST(CalloutOptions, TheOptionsLineBothWays) {
  cViewCallout view(nullptr);
  view.mCustomText = "say \"hi\"";
  view.mCustomNumber = true;
  view.mAutoResizeNumber = true;
  view.mHasNumbering = true;
  const std::string line = zef_test::write_text([&](cWriteFlow& flow) { view.WriteViewData(flow, "  "); });
  EXPECT_EQ(line,
            "  ~{skin_view <CustText = \"say \"\"hi\"\"\";CustNumb = yes;AutoResizeText = no;AutoResizeNumb = yes;"
            "UseNumbering = yes;UseAutoNumber = no>}\r\n");
  cViewCallout back(nullptr);
  back.mAutoResizeText = true;
  {
    zef_test::ParsedDocument document(line.substr(2));
    ASSERT_TRUE(back.ReadViewData(document.First()));
  }
  EXPECT_EQ(back.mCustomText, "say \"hi\"");
  EXPECT_TRUE(back.mCustomNumber);
  EXPECT_FALSE(back.mAutoResizeText);
  EXPECT_TRUE(back.mAutoResizeNumber);
  EXPECT_TRUE(back.mHasNumbering);
  EXPECT_FALSE(back.mAutoNumber);

  struct Row {
    const char* text;
    bool read;
    const char* custom;
    bool number, resize_text, auto_number;
  } rows[] = {
      {"~{skin_view <custnumb = ON;AUTORESIZETEXT = true>}", true, "old", true, true, true},
      {"~{skin_view <CustNumb = off;AutoResizeText = no>}", true, "old", false, false, true},
      {"~{skin_view <CustText = \"x\";Unknown = yes;UseAutoNumber = 1>}", true, "x", false, true, true},
      {"~{skin_view <CustNumb = 5;CustText = 7>}", true, "old", false, true, true},  // wrong types: kept
      {"~{skin_view}", true, "old", false, true, true},
      {"~{skin_views <CustNumb = yes>}", false, "old", false, true, true},
  };
  for (const Row& row : rows) {
    cViewCallout read(nullptr);
    read.mCustomText = "old";
    read.mAutoResizeText = true;
    read.mAutoNumber = true;
    zef_test::ParsedDocument document(row.text);
    EXPECT_EQ(read.ReadViewData(document.First()), row.read) << row.text;
    EXPECT_EQ(read.mCustomText, row.custom) << row.text;
    EXPECT_EQ(read.mCustomNumber, row.number) << row.text;
    EXPECT_EQ(read.mAutoResizeText, row.resize_text) << row.text;
    EXPECT_EQ(read.mAutoNumber, row.auto_number) << row.text;
  }
}

}  // namespace
