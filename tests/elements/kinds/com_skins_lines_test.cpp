// Line and polygon elements: their text forms, documents written and read back, the
// geometry of lines whose end markers are fitted to their length, and their drawing.
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::add_entry;
using zef_test::add_group;
using zef_test::list_text;
using zef_test::read_tree;
using zef_test::shape_text;
using zef_test::TestRoot;
using zef_test::TreeRead;

// Adds a line entry and gives it a new element whose values are still unset; callers fill them by
// index, 0 to 3 for x1, y1, x2 and y2. The entry holds the pointer from here on, and the tests use
// it without deleting it.
rObjLine* add_line(cDrawEntries& list, std::string_view name = {}) {
  rDrawEntry* entry = add_entry(list, DK_LINE, name);
  auto* line = new rObjLine;
  entry->value.element = line;
  entry->has_routines = 1;
  return line;
}

// ---- text forms ----

TEST(LineElement, WritesItsHeadAndCoordinates) {
  TestRoot root;
  // The name l "1" is written with each inner quote doubled. The text "a+" is no complete
  // expression, yet it is written back as it was given instead of being lost or turned into 0.
  struct Row {
    const char* name;
    uint8_t role;
    const char* x1;  // an expression, or null for the constant 13.3442
    const char* line;
  } rows[] = {
      {"", ROLE_NONE, nullptr, "~{draw_line <entry;x1=13.3442;y1=336.1474;x2=113.1082;y2=240.1961>}"},
      {"l \"1\"", ROLE_SHAPE, "scdx / 2",
       "~{draw_line <entry;name=\"l \"\"1\"\"\";type=SHAPE;x1=\"scdx / 2\";y1=336.1474;x2=113.1082;y2=240.1961>}"},
      {"", ROLE_NONE, "a+", "~{draw_line <entry;x1=\"a+\";y1=336.1474;x2=113.1082;y2=240.1961>}"},
  };
  for (const Row& row : rows) {
    cDrawEntries list(nullptr, 0, ROLE_NONE);
    rObjLine* line = add_line(list, row.name);
    list.FirstEntry()->role = row.role;
    if (row.x1)
      line->SetExpression(0, row.x1, &root, &list);
    else
      line->SetNumber(0, &root, 13.3442);
    line->SetNumber(1, &root, 336.1474);
    line->SetNumber(2, &root, 113.1082);
    line->SetNumber(3, &root, 240.1961);
    EXPECT_EQ(list_text(list, "x", ""), std::string("~[x<group>]\r\n  ") + row.line + "\r\n~]\r\n") << row.line;
  }
}

TEST(LineElement, ReadsNothingItselfAndFollowsItsValues) {
  TestRoot root;
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  auto* variable = zef_test::add_variable(list, "w", &root, "10");
  rObjLine* line = add_line(list);
  line->SetExpression(0, "w*2", &root, &list);
  // A null cursor is enough here, because a line's Read takes nothing from it and answers false;
  // the coordinates set before are still there afterwards.
  const rTCToken* cursor = nullptr;
  EXPECT_FALSE(line->Read(cursor, &root, *list.EntryAt(2), &list));
  EXPECT_EQ(line->Points()[0], 20);
  // The line computed w*2 = 20 from w = 10 and keeps that result. Changing the variable does not
  // reach it: the entry has to be reset before Points() gives 30 * 2 = 60.
  variable->value.SetExpression("30", &root, &list);
  EXPECT_EQ(line->Points()[0], 20);  // cached
  entry_reset_expressions(&list, list.EntryAt(2));
  EXPECT_EQ(line->Points()[0], 60);
  // Moved to another list, the name is found there.
  cDrawEntries other(nullptr, 0, ROLE_NONE);
  zef_test::add_variable(other, "w", &root, "1");
  // The entry is EntryAt(2) because the variable is entry 1. Names are bound to the list given
  // here, so other needs its own w before the call; with w = 1 the same expression gives 2.
  entry_reparse(&list, list.EntryAt(2), &root, &other);
  EXPECT_EQ(line->Points()[0], 2);
}

// The example of a root list: a pen colour, a line and a TEXTSHAPE group named body.
TEST(LineElement, WritesTheExampleRootListByteForByte) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  add_entry(list, DK_PEN_COLOR)->value.color = color_rgba(255, 0, 0, 255);
  rObjLine* line = add_line(list);
  for (int i = 0; i < 4; ++i) line->SetNumber(i, &root, i < 2 ? 0 : 10);
  cDrawEntries* group = add_group(list, ROLE_TEXTSHAPE, "body");
  rObjLine* inner = add_line(*group);
  inner->SetNumber(0, &root, 1.5);
  // An expression that parses is written in a normal form, so "scdy/2" comes out as "scdy / 2".
  inner->SetExpression(1, "scdy/2", &root, group);
  inner->SetNumber(2, &root, -3);
  // Smaller than the digits written can show, so it comes out as a plain 0, with no exponent.
  inner->SetNumber(3, &root, 0.00001);
  EXPECT_EQ(list_text(list),
            "  ~[tooltext<group>]\r\n"
            "    ~<pencolor=[255,0,0,255]>\r\n"
            "    ~{draw_line <entry;x1=0;y1=0;x2=10;y2=10>}\r\n"
            "    ~[foreach<group;type=TEXTSHAPE;name=body>]\r\n"
            "      ~{draw_line <entry;x1=1.5;y1=\"scdy / 2\";x2=-3;y2=0>}\r\n"
            "    ~]\r\n"
            "  ~]\r\n");
}

// ---- polygons ----

TEST(PolygonElement, SetsPointsByIndexAndCachesThem) {
  TestRoot root;
  rObjPolygon polygon;
  EXPECT_EQ(polygon.Points(), nullptr);
  // Setters answer false for an index outside the current count, so SetCount has to come first. A
  // negative count is refused too, while 0 is valid and makes Points() null again.
  EXPECT_FALSE(polygon.SetXNumber(0, &root, 1));
  EXPECT_FALSE(polygon.SetCount(-1));
  ASSERT_TRUE(polygon.SetCount(2));
  EXPECT_TRUE(polygon.SetXNumber(0, &root, 1));
  // The default root is 350 wide, so this gives 350 / 7 = 50. Coordinates that were never set,
  // such as y of point 0, read as 0.
  EXPECT_TRUE(polygon.SetYExpression(1, "scdx/7", &root, nullptr));
  EXPECT_FALSE(polygon.SetYNumber(2, &root, 1));
  EXPECT_FALSE(polygon.SetXExpression(-1, "1", &root, nullptr));
  const rPolygonPoint* points = polygon.Points();
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[0].y, 0);
  EXPECT_EQ(points[1].y, 50);
  // A setter makes the points read again.
  polygon.SetXNumber(1, &root, 4);
  EXPECT_EQ(polygon.Points()[1].x, 4);
  // So does a reset of the expressions.
  polygon.Value(1, 1);
  TestRoot wider(700, 350);
  // The width comes from the root passed along with the expression: 700 / 7 = 100, where the
  // default root gave 50.
  polygon.SetYExpression(1, "scdx/7", &wider, nullptr);
  EXPECT_EQ(polygon.Points()[1].y, 100);
  ASSERT_TRUE(polygon.SetCount(0));
  EXPECT_EQ(polygon.Points(), nullptr);
}

TEST(PolygonElement, WritesItselfInTheFormItIsReadIn) {
  TestRoot root;
  cDrawEntries list(nullptr, 0, ROLE_NONE);
  rDrawEntry* entry = add_entry(list, DK_POLYGON, "p");
  auto* polygon = new rObjPolygon;
  entry->value.element = polygon;
  entry->has_routines = 1;
  polygon->closed = true;
  polygon->SetCount(3);
  polygon->SetXNumber(0, &root, 1.25);
  polygon->SetYNumber(0, &root, -2);
  polygon->SetXExpression(1, "scdx/2", &root, &list);
  // Not a valid expression, so it is kept as text and written with its quote doubled.
  polygon->SetYExpression(1, "a\"b", &root, &list);
  polygon->SetXNumber(2, &root, 0.5);
  // The third point's y stays empty and writes 0.
  EXPECT_EQ(list_text(list, "x", ""),
            "~[x<group>]\r\n"
            "  ~{draw_polygon <entry;name=\"p\";closed=yes;points=[1.25,-2,\"scdx / 2\",\"a\"\"b\",0.5,0]>}\r\n"
            "~]\r\n");
}

TEST(PolygonElement, ADocumentWrittenAndReadBackGivesEqualEntries) {
  const std::string document =
      "~[tooltext<group>]"
      "~{draw_polygon <entry;name=\"open\";type=SHAPE;points=[0,0,100,0,\"scdx / 2\",\"scdy-10\",7.5,-1000.5]>}"
      "~[foreach<group;type=TEXTSHAPE;name=body>]"
      "~{draw_polygon <closed=yes;points=[1,2,3,4,\"bad(\",6]>}"
      "~{draw_line <x1=0;y1=0;x2=\"scdx\";y2=10>}"
      "~]"
      "~]";
  TestRoot root;
  cDrawEntries first(nullptr, '5', ROLE_NONE);
  const TreeRead read = read_tree(root, first, document);
  ASSERT_TRUE(read.answer);
  ASSERT_EQ(read.code, 0) << read.tag;
  // The first text, not the source document, is the reference for the second read: writing
  // normalises blanks, as in "scdy-10", and adds what the source left out. Equal texts then show
  // that a written document reads back without loss.
  const std::string written = list_text(first);

  cDrawEntries second(nullptr, '5', ROLE_NONE);
  const TreeRead again = read_tree(root, second, written);
  ASSERT_TRUE(again.answer);
  ASSERT_EQ(again.code, 0) << again.tag;
  EXPECT_EQ(list_text(second), written);

  // Entry by entry, value by value.
  auto same_polygons = [](const rDrawEntry* a, const rDrawEntry* b) {
    // The cast gives null for an element of another type. The ASSERT checks leave only this
    // lambda, so a mismatch in the first pair does not stop the second pair from being compared.
    auto* p = dynamic_cast<rObjPolygon*>(a->Element());
    auto* q = dynamic_cast<rObjPolygon*>(b->Element());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->role, b->role);
    EXPECT_EQ(p->closed, q->closed);
    ASSERT_EQ(p->Count(), q->Count());
    for (int i = 0; i < p->Count(); ++i)
      for (int axis = 0; axis < 2; ++axis) {
        std::string ta, tb;
        // Both the answer of AsText and the text are compared, so a value that turned from an
        // expression into a constant shows even where the computed points agree. "bad(" has to
        // survive this way as well.
        EXPECT_EQ(p->Value(i, axis)->AsText(ta), q->Value(i, axis)->AsText(tb));
        EXPECT_EQ(ta, tb);
        EXPECT_EQ(p->Points()[i].x, q->Points()[i].x);
        EXPECT_EQ(p->Points()[i].y, q->Points()[i].y);
      }
  };
  same_polygons(first.FirstEntry(), second.FirstEntry());
  same_polygons(first.EntryAt(2)->Group()->FirstEntry(), second.EntryAt(2)->Group()->FirstEntry());
  auto* open = dynamic_cast<rObjPolygon*>(second.FirstEntry()->Element());
  EXPECT_FALSE(open->closed);
  // The third point is "scdx / 2", 350 / 2 = 175 with this root.
  EXPECT_EQ(open->Points()[2].x, 175);
  EXPECT_EQ(open->Points()[3].y, -1000.5);
  EXPECT_TRUE(dynamic_cast<rObjPolygon*>(second.EntryAt(2)->Group()->FirstEntry()->Element())->closed);
}

// ---- fitted markers ----

TEST(MarkedLine, MovesEndsForMarkersAndShiftsTheArrowOnShortLines) {
  struct Row {
    const char* name;
    // Given as present and scale. A marker moves its end inwards by 6 times the scale: at scale 2
    // on the line to (30, 40), 50 long, that is 12, so the begin goes to (12 * 30 / 50, 12 * 40 /
    // 50) = (7.2, 9.6).
    rLineMarker begin, final_marker;
    double x1, y1, x2, y2;
    bool draw;
    double sx1, sy1, sx2, sy2;
    // Set when the line is too short for the move: the end stays and the shifted arrow is used
    // instead. 4 is less than 6, so the begin is replaced; at exactly 6 it still moves. The final
    // end is measured from the moved begin: of 10 only 4 are left, so it is replaced. With
    // coinciding points scale 1 draws replaced markers, but scale 0 gives no plan to draw.
    bool begin_replaced, final_replaced;
  } rows[] = {
      {"no markers", {}, {}, 0, 0, 100, 0, true, 0, 0, 100, 0, false, false},
      {"begin at scale 1", {true, 1}, {}, 0, 0, 100, 0, true, 6, 0, 100, 0, false, false},
      {"begin at scale 2, diagonal", {true, 2}, {}, 0, 0, 30, 40, true, 7.2, 9.6, 30, 40, false, false},
      {"final at scale 1", {}, {true, 1}, 0, 0, 100, 0, true, 0, 0, 94, 0, false, false},
      {"both", {true, 1}, {true, 0.5}, 0, 0, 100, 0, true, 6, 0, 97, 0, false, false},
      {"length 4 with the begin marker", {true, 1}, {}, 0, 0, 4, 0, true, 0, 0, 4, 0, true, false},
      {"exactly 6 long", {true, 1}, {}, 0, 0, 6, 0, true, 6, 0, 6, 0, false, false},
      {"final measured from the moved begin", {true, 1}, {true, 1}, 0, 0, 10, 0, true, 6, 0, 10, 0, false, true},
      {"coinciding points, scale 0", {true, 0}, {}, 5, 5, 5, 5, false, 5, 5, 5, 5, false, false},
      {"coinciding points, scale 1", {true, 1}, {true, 1}, 5, 5, 5, 5, true, 5, 5, 5, 5, true, true},
  };
  for (const Row& row : rows) {
    const rMarkedLinePlan plan = line_marked_plan(row.begin, row.final_marker, row.x1, row.y1, row.x2, row.y2);
    EXPECT_EQ(plan.draw, row.draw) << row.name;
    // With draw false the other fields of the plan carry no promise, so they are not compared.
    if (!row.draw) continue;
    EXPECT_NEAR(plan.x1, row.sx1, 1e-12) << row.name;
    EXPECT_NEAR(plan.y1, row.sy1, 1e-12) << row.name;
    EXPECT_NEAR(plan.x2, row.sx2, 1e-12) << row.name;
    EXPECT_NEAR(plan.y2, row.sy2, 1e-12) << row.name;
    EXPECT_EQ(plan.begin_replaced, row.begin_replaced) << row.name;
    EXPECT_EQ(plan.final_replaced, row.final_replaced) << row.name;
  }
}

TEST(MarkedLine, TheArrowTipLiesOnTheLinesEnd) {
  struct Row {
    double shift, m;
    double tip;  // along: where the move-to vertex lies
  } rows[] = {{0, 1, -6}, {6, 1, 0}, {0, 2, -12}, {6, 0.5, 0}};
  // The tip lies at (shift - 6) * m: -6 for shift 0 at scale 1, -12 at scale 2, and 0 for shift 6
  // at either scale. Shift 6 therefore puts the tip on the end itself, which is what a line too
  // short to be moved needs. Behind the tip come the barbs at (shift + 2) * m and the notch at
  // shift * m.
  for (const Row& row : rows) {
    const auto arrow = line_marker_arrow(row.shift, row.m);
    EXPECT_EQ(arrow[0].command, 0);
    EXPECT_EQ(arrow[0].along, row.tip);
    EXPECT_EQ(arrow[0].across, 0);
    EXPECT_EQ(arrow[1].command, 1);
    EXPECT_EQ(arrow[1].along, (row.shift + 2) * row.m);
    EXPECT_EQ(arrow[1].across, -3 * row.m);
    EXPECT_EQ(arrow[2].along, row.shift * row.m);
    EXPECT_EQ(arrow[3].across, 3 * row.m);
    EXPECT_EQ(arrow[4].command, 4);
  }
}

// ---- drawing ----

// A white canvas with a black pen 2 wide, marker vertices taken as given.
struct rLineCanvas : zef_test::rCanvas {
  rLineCanvas() : rCanvas(120, 40) {
    rs.SetLineWidth(2);
    rs.StoreLineColor(0xFF000000u);
    rs.SetMarkerSize(1);
  }
};

// The begin (or final) marker made the fitted arrow, as the test expects it drawn.
void set_arrow(cRendererSurface& rs, bool begin, double shift, double m) {
  // The old vertices are cleared first, because the loop below appends and would otherwise add a
  // second arrow to the marker already there.
  begin ? rs.ResetBeginMarker() : rs.ResetFinalMarker();
  for (const rMarkerVertex& v : line_marker_arrow(shift, m))
    begin ? rs.AddBeginMarkerVertex(v.command, v.along, v.across, 0, 0, 0, 0)
          : rs.AddFinalMarkerVertex(v.command, v.along, v.across, 0, 0, 0, 0);
}

constexpr const char* cnDefaultArrow = "M-4,0 L4,-3 L2,0 L4,3 Z";

TEST(LineDrawing, FitsTheMarkersToTheLengthOfTheLine) {
  struct Row {
    const char* name;
    void (*markers)(cRendererSurface&);
    double x1, y1, x2, y2;
    // What the line must look like, drawn directly on a canvas with the same markers.
    void (*expected)(cRendererSurface&);
    const char* begin_after;
    const char* final_after;
  } rows[] = {
      {"no markers", [](cRendererSurface&) {}, 10, 20, 110, 20,
       [](cRendererSurface& rs) { rs.Line(nullptr, 10, 20, 110, 20); }, "", ""},
      {"begin marker at scale 1: stroked from 6 further on, the marker as it was",
       [](cRendererSurface& rs) { rs.SetDefaultBeginMarker(); }, 10, 20, 110, 20,
       [](cRendererSurface& rs) { rs.Line(nullptr, 110, 20, 16, 20); }, cnDefaultArrow, ""},
      {"final marker at scale 2, diagonal",
       [](cRendererSurface& rs) {
         // The line is 60 long and the marker at scale 2 takes 12 of it, one fifth: the second end
         // moves from (58, 40) back by (9.6, 7.2) to (48.4, 32.8).
         rs.SetDefaultFinalMarker();
         rs.SetFinalMarkerScale(2);
       },
       10, 4, 58, 40, [](cRendererSurface& rs) { rs.Line(nullptr, 48.4, 32.8, 10, 4); }, "", cnDefaultArrow},
      {"both markers",
       [](cRendererSurface& rs) {
         rs.SetDefaultBeginMarker();
         rs.SetDefaultFinalMarker();
       }, 10, 20, 110, 20,
       [](cRendererSurface& rs) { rs.Line(nullptr, 104, 20, 16, 20); }, cnDefaultArrow, cnDefaultArrow},
      {"a line 4 long keeps its length and draws the shifted arrow, the plain one after",
       [](cRendererSurface& rs) { rs.SetDefaultBeginMarker(); }, 50, 20, 54, 20,
       [](cRendererSurface& rs) {
         // 4 is shorter than the 6 the marker needs, so both ends stay and the arrow with shift 6
         // is drawn. Afterwards the surface holds the arrow with shift 0, whose tip is at -6, and
         // not the default arrow it had before, whose tip is at -4.
         set_arrow(rs, true, 6, 1);
         rs.Line(nullptr, 54, 20, 50, 20);
       },
       "M-6,0 L2,-3 L0,0 L2,3 Z", ""},
      {"the final end measured from the moved begin end",
       [](cRendererSurface& rs) {
         rs.SetDefaultBeginMarker();
         rs.SetDefaultFinalMarker();
       }, 50, 20, 60, 20,
       [](cRendererSurface& rs) {
         // The begin end moves from 50 to 56 and leaves 4 of the line, too little for the final
         // marker. So only the final marker is replaced, while the begin marker is still the
         // default one.
         set_arrow(rs, false, 6, 1);
         rs.Line(nullptr, 60, 20, 56, 20);
       },
       cnDefaultArrow, "M-6,0 L2,-3 L0,0 L2,3 Z"},
      // A fitting that fails draws nothing, and leaves no marker replaced (the begin
      // marker was due for the shifted arrow before the final one failed).
      {"coinciding ends, the final marker at scale 0",
       [](cRendererSurface& rs) {
         rs.SetDefaultBeginMarker();
         rs.SetDefaultFinalMarker();
         // Scale 0 on a line without length is the case the plan turns down, so the whole call has
         // to leave both markers as they were.
         rs.SetFinalMarkerScale(0);
       },
       30, 20, 30, 20, [](cRendererSurface&) {}, cnDefaultArrow, cnDefaultArrow},
  };
  for (const Row& row : rows) {
    rLineCanvas blank, drawn, expected;
    row.markers(drawn.rs);
    row.markers(expected.rs);
    line_draw_marked(drawn.rs, nullptr, row.x1, row.y1, row.x2, row.y2);
    row.expected(expected.rs);
    // Coinciding ends mark the row that draws nothing; in the others this rules out a match
    // between two blank canvases.
    if (row.x1 != row.x2) {
      EXPECT_NE(drawn.Pixels(), blank.Pixels()) << row.name;
    }
    EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << row.name;
    EXPECT_EQ(shape_text(drawn.rs.State().beginMarker), row.begin_after) << row.name;
    EXPECT_EQ(shape_text(drawn.rs.State().finalMarker), row.final_after) << row.name;
  }
}

// The pen-arrows element's heads on a line element: the begin head on the line's first
// end, the final head on its second, each tip on its end, whichever way the line runs.
TEST(LineDrawing, ArrowHeadsLandOnTheirOwnEnds) {
  struct Row {
    const char* name;
    bool use_begin, use_final;
    double x1, x2;  // the line runs along y = 20
  } rows[] = {
      {"final only, left to right", false, true, 10, 110},
      {"begin only, left to right", true, false, 10, 110},
      {"both, left to right", true, true, 10, 110},
      {"final only, right to left", false, true, 110, 10},
      {"begin only, right to left", true, false, 110, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRoot root;
    rObjLine line;
    const double ends[4] = {row.x1, 20, row.x2, 20};
    for (int32_t i = 0; i < 4; ++i) line.SetNumber(i, &root, ends[i]);
    rObjPenArrows arrows;
    arrows.use_begin = row.use_begin;
    arrows.use_final = row.use_final;
    rLineCanvas canvas;
    // The arrows element only sets the markers on the surface, so it has to be drawn before the
    // line that uses them.
    arrows.Draw(&canvas.rs, &root);
    line.Draw(&canvas.rs, &root);
    // At size 200 a head is 16 long and 12 wide: its tip on the end, its barbs 16 inside
    // the end and 6 off the line. 3 off the line and 10 inside an end only a head is inked
    // (the pen is 2 wide); 3 beyond an end nothing is.
    const auto inked = [&](double x, int32_t y) {
      return zef_test::pixel_at(*canvas.bitmap, int32_t(x), y).r < 128;
    };
    // Points from an end towards the middle of the line whichever way it runs, so one set of
    // checks serves both directions.
    const double into_first = row.x1 < row.x2 ? 10 : -10;
    // At 10 from the tip a head 16 long with barbs 6 off the line is 10 / 16 * 6 = 3.75 wide to
    // each side and so covers y = 17, while the stroke itself reaches only 1 off y = 20.
    EXPECT_EQ(inked(row.x1 + into_first, 17), row.use_begin) << "beside the first end";
    EXPECT_EQ(inked(row.x2 - into_first, 17), row.use_final) << "beside the second end";
    EXPECT_TRUE(inked(row.x1 + into_first * 0.3, 20)) << "the first end is reached";
    EXPECT_TRUE(inked(row.x2 - into_first * 0.3, 20)) << "the second end is reached";
    EXPECT_FALSE(inked(row.x1 - into_first * 0.3, 20)) << "nothing beyond the first end";
    EXPECT_FALSE(inked(row.x2 + into_first * 0.3, 20)) << "nothing beyond the second end";
  }
}

TEST(LineDrawing, TheElementDrawsItsValuesAndRecordsTheHit) {
  TestRoot root;
  rObjLine line;
  const double ends[4] = {10, 20, 110, 20};
  for (int32_t i = 0; i < 4; ++i) line.SetNumber(i, &root, ends[i]);
  struct Row {
    const char* name;
    void (*draw)(rObjLine&, rSkinObject&, cRendererSurface&, cHitTest*);
    void (*expected)(cRendererSurface&);
    // Each point lies halfway along its row's unfitted line, clear of the ends. The Draw row is
    // handed no hit test, so nothing may be recorded there.
    int32_t hx, hy;  // a point of the stroke, recorded when a hit test was given
    bool recorded;
  } rows[] = {
      {"Draw", [](rObjLine& l, rSkinObject& r, cRendererSurface& rs, cHitTest*) { l.Draw(&rs, &r); },
       [](cRendererSurface& rs) { rs.Line(nullptr, 110, 20, 16, 20); }, 60, 20, false},
      {"DrawHit", [](rObjLine& l, rSkinObject& r, cRendererSurface& rs, cHitTest* hit) { l.DrawHit(&rs, &r, hit); },
       [](cRendererSurface& rs) { rs.Line(nullptr, 110, 20, 16, 20); }, 60, 20, true},
      // Dragging an end: moved, and stroked without fitting; the begin head stays on the
      // first end.
      // Between given points (a line tool's drag, a callout's routing line): marked as
      // Draw marks, whatever the element's own values.
      {"DrawBetween",
       [](rObjLine& l, rSkinObject&, cRendererSurface& rs, cHitTest* hit) { l.DrawBetween(&rs, hit, 100, 30, 20, 30); },
       [](cRendererSurface& rs) { rs.Line(nullptr, 20, 30, 94, 30); }, 50, 30, true},
      {"DrawMovedHit",
       [](rObjLine& l, rSkinObject& r, cRendererSurface& rs, cHitTest* hit) {
         // The first pair moves the first end from (10, 20) to (15, 20), the second pair the other
         // end from (110, 20) to (105, 30). The begin is not set back by 6, so the expected stroke
         // ends at exactly (15, 20).
         l.DrawMovedHit(&rs, &r, 5, 0, -5, 10, hit);
       },
       [](cRendererSurface& rs) { rs.Line(nullptr, 105, 30, 15, 20); }, 60, 25, true},
  };
  for (const Row& row : rows) {
    rLineCanvas drawn, expected;
    // Both canvases need the marker, since it is part of the surface's state and not of the line
    // element.
    drawn.rs.SetDefaultBeginMarker();
    expected.rs.SetDefaultBeginMarker();
    cHitTest hit;
    row.draw(line, root, drawn.rs, &hit);
    row.expected(expected.rs);
    EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << row.name;
    EXPECT_EQ(hit.HitAt(row.hx, row.hy) != 0, row.recorded) << row.name;
  }
}

TEST(PolygonDrawing, ClosedIsFilledAndStrokedOpenIsAPolyline) {
  TestRoot root;
  rObjPolygon polygon;
  ASSERT_TRUE(polygon.SetCount(3));
  const double xy[6] = {10, 5, 60, 35, 110, 5};
  for (int32_t i = 0; i < 3; ++i) {
    polygon.SetXNumber(i, &root, xy[i * 2]);
    polygon.SetYNumber(i, &root, xy[i * 2 + 1]);
  }
  for (bool closed : {false, true}) {
    rLineCanvas drawn, polyline, filled;
    // Without a fill colour apart from the black pen, the inside of a closed polygon could not be
    // told from an open one.
    for (rLineCanvas* canvas : {&drawn, &polyline, &filled}) canvas->rs.StoreFillColor(0xFF0000FFu);
    polygon.closed = closed;
    cHitTest hit;
    polygon.DrawHit(&drawn.rs, &root, &hit);
    polyline.rs.Polyline(xy, 3, nullptr);
    filled.rs.Polygon(xy, 3, nullptr);
    // The two references must differ, or the next check would pass whichever form the element
    // drew.
    EXPECT_NE(polyline.Pixels(), filled.Pixels());
    EXPECT_EQ(drawn.Pixels(), closed ? filled.Pixels() : polyline.Pixels()) << closed;
    // (35, 20) is the middle of the edge from (10, 5) to (60, 35), which both forms stroke, so a
    // hit is due whether the polygon is closed or not.
    EXPECT_NE(hit.HitAt(35, 20), 0) << closed;
  }
  // No points, nothing drawn.
  rObjPolygon empty;
  rLineCanvas drawn, blank;
  // The count is still 0 and Points() gives null, so drawing has to cope with having no array at
  // all.
  empty.Draw(&drawn.rs, &root);
  EXPECT_EQ(drawn.Pixels(), blank.Pixels());
}

}  // namespace
