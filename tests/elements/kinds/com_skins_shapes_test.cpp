// The circle and rectangle elements: reading both tags with their defaults and end checks,
// the text forms, and what they draw (renderer call and turn about the centre).
#include "elements/kinds/com_skins_shapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::rTestCanvas;
using zef_test::TestRoot;
using zef_test::TurnRoot;

// Each row is read, written and read again. The written line is a normal form of the entry: a
// circle without x gets x="0", ellipse and indc are always spelled out, and scdx*2 gains blanks
// around the star. The order of the properties in the entry is free, as "rh before ellipse=no"
// fails just like rh with no ellipse given at all.
TEST(ShapeReader, ReadsCirclesAndRectanglesWithTheirChecks) {
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;   // "" when the read succeeds
    std::string line;  // written back (when it succeeds)
  } rows[] = {
      {"a circle", "~{draw_circle <entry;x=50;y=40;r=20>}", "", "~{draw_circle <entry;x=50;y=40;r=20;ellipse=no>}"},
      {"a missing x and y read 0", "~{draw_circle <entry;r=20>}", "",
       "~{draw_circle <entry;x=\"0\";y=\"0\";r=20;ellipse=no>}"},
      {"an ellipse", "~{draw_circle <entry;ellipse=yes;x=1;y=2;r=20;rh=10;angle=30>}", "",
       "~{draw_circle <entry;x=1;y=2;r=20;ellipse=yes;rh=10;angle=30>}"},
      {"a partial circle without start and sweep", "~{draw_circle <entry;x=1;y=2;r=3;partial=PIE>}", "",
       "~{draw_circle <entry;x=1;y=2;r=3;ellipse=no;partial=PIE>}"},
      {"a kind in lower case is an arc", "~{draw_circle <entry;x=1;y=2;r=3;partial=pie;start=10;sweep=\"scdx*2\">}",
       "", "~{draw_circle <entry;x=1;y=2;r=3;ellipse=no;partial=ARC;start=10;sweep=\"scdx * 2\">}"},
      {"rh with ellipse off", "~{draw_circle <entry;x=1;y=2;r=3;rh=4>}", "PE24", ""},
      {"rh before ellipse=no", "~{draw_circle <entry;rh=4;x=1;y=2;r=3;ellipse=no>}", "PE24", ""},
      {"a circle without r", "~{draw_circle <entry;x=1;y=2>}", "PE24", ""},
      {"an ellipse without rh", "~{draw_circle <entry;ellipse=yes;x=1;y=2;r=3>}", "PE23", ""},
      {"ellipse not a boolean", "~{draw_circle <entry;ellipse=5;r=3>}", "PE10", ""},
      {"a rectangle by size", "~{draw_rectangle <entry;x=10;y=20;dx=30;dy=40>}", "",
       "~{draw_rectangle <entry;x=10;y=20;dx=30;dy=40;indc=no>}"},
      {"a rectangle by corners", "~{draw_rectangle <entry;x1=10;y1=20;x2=30;y2=40;cr=5;angle=\"2\">}", "",
       "~{draw_rectangle <entry;x1=10;y1=20;x2=30;y2=40;cr=5;angle=\"2\";indc=no>}"},
      {"indc without corner values", "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;indc=yes>}", "",
       "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;indc=yes>}"},
      {"corner values", "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;indc=yes;ybr=8;xtl=1>}", "",
       "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;indc=yes;xtl=1;ybr=8>}"},
      {"corner values without indc are kept but not written", "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;xtl=1>}",
       "", "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;indc=no>}"},
      {"x, y, dx and x2", "~{draw_rectangle <entry;x=1;y=2;dx=3;x2=4>}", "PE59", ""},
      {"three coordinates", "~{draw_rectangle <entry;x=1;y=2;dx=3>}", "PE59", ""},
      {"both forms", "~{draw_rectangle <entry;x=1;y=2;dx=3;dy=4;x1=1;y1=2;x2=3;y2=4>}", "PE59", ""},
      {"no coordinates", "~{draw_rectangle <entry>}", "PE59", ""},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // These two checks come before the tag decides anything, so they hold for failing rows too: a
    // read that ends in PE24 or PE59 still leaves one entry on the list with its element attached.
    ASSERT_EQ(list.Count(), 1) << row.name;
    const rDrawEntry* entry = list.FirstEntry();
    ASSERT_NE(entry->Element(), nullptr) << row.name;
    if (*row.tag) {
      // The code is 294 for every failing row, so only the tag tells one failure from another.
      EXPECT_EQ(read.code, 294) << row.name;
      continue;
    }
    EXPECT_TRUE(read.answer) << row.name;
    EXPECT_EQ(line_of(*entry), row.line) << row.name;
    // The line reads back to itself.
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    // The second read starts from row.line, not from row.entry. For the row with xtl but no indc
    // the two differ: xtl is already gone from the line, and what is left must still read and
    // write to the same text.
    ASSERT_TRUE(read_tree(root, again, body(row.line)).answer) << row.name;
    EXPECT_EQ(line_of(*again.FirstEntry()), row.line) << row.name;
  }
}

// The reader refuses rh while ellipse is off (PE24), so a circle holding a height of 8 in that
// state can't come from a document and is put together by hand. The height stays in the box, and
// the ellipse flag alone decides whether it is written and used.
TEST(ShapeWriter, ACircleWithEllipseOffWritesNoRh) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_CIRCLE);
  auto* circle = new rObjCircle;
  entry->value.element = circle;
  entry->has_routines = 1;
  ASSERT_TRUE(circle->box.SetNumber(PLACE_X, &root, 5));
  ASSERT_TRUE(circle->box.SetNumber(PLACE_Y, &root, 6));
  ASSERT_TRUE(circle->box.SetNumber(PLACE_WIDTH, &root, 7));
  ASSERT_TRUE(circle->box.SetNumber(PLACE_HEIGHT, &root, 8));
  EXPECT_EQ(line_of(*entry), "~{draw_circle <entry;x=5;y=6;r=7;ellipse=no>}");
  EXPECT_DOUBLE_EQ(circle->RY(), 7);
  // Only the flag changes here and the box is left alone. The 8 set earlier now appears as rh, and
  // RY() moves from the radius 7 to 8.
  circle->ellipse = 1;
  EXPECT_EQ(line_of(*entry), "~{draw_circle <entry;x=5;y=6;r=7;ellipse=yes;rh=8>}");
  EXPECT_DOUBLE_EQ(circle->RY(), 8);
}

// Every entry is compared with a direct renderer call on a second canvas. The turned rows are
// compared with an unturned shape as well, which works because TurnRoot notes the turn without
// moving the pixels; the turn is then checked on its own from those notes. Both turned rectangles
// have the centre (50, 40): (10 + 90) / 2 and (20 + 60) / 2 by corners, 10 + 80 / 2 and 20 + 40 /
// 2 by size.
TEST(ShapeDrawing, DrawsTheRendererShapeTurnedAboutItsCentre) {
  struct Row {
    const char* name;
    std::string entry;
    std::function<void(cRendererSurface&)> expected;
    std::vector<double> turn;  // angle, cx, cy; empty for none
  } rows[] = {
      {"a circle", "~{draw_circle <entry;x=50;y=40;r=20>}",
       [](cRendererSurface& rs) { rs.Circle(nullptr, 50, 40, 20); }, {}},
      {"an ellipse", "~{draw_circle <entry;x=50;y=40;r=30;ellipse=yes;rh=10>}",
       [](cRendererSurface& rs) { rs.Ellipse(nullptr, 50, 40, 30, 10); }, {}},
      {"a partial circle without start and sweep", "~{draw_circle <entry;x=50;y=40;r=20;partial=ARC>}",
       [](cRendererSurface& rs) { rs.Arc(nullptr, 50, 40, 20, 20, 0, 0); }, {}},
      {"a partial ellipse passes rh", "~{draw_circle <entry;x=50;y=40;r=30;ellipse=yes;rh=10;partial=PIE;start=0;sweep=90>}",
       [](cRendererSurface& rs) { rs.Pie(nullptr, 50, 40, 30, 10, 0, 90); }, {}},
      {"a partial circle passes r twice", "~{draw_circle <entry;x=50;y=40;r=30;ellipse=no;partial=CHORD;start=0;sweep=200>}",
       [](cRendererSurface& rs) { rs.Chord(nullptr, 50, 40, 30, 30, 0, 200); }, {}},
      {"a turned circle about its centre", "~{draw_circle <entry;x=50;y=40;r=20;angle=30>}",
       [](cRendererSurface& rs) { rs.Circle(nullptr, 50, 40, 20); }, {30, 50, 40}},
      {"an angle of 1e-15 sets no transform", "~{draw_circle <entry;x=50;y=40;r=20;angle=\"0.000000000000001\">}",
       [](cRendererSurface& rs) { rs.Circle(nullptr, 50, 40, 20); }, {}},
      {"a rectangle by corners", "~{draw_rectangle <entry;x1=10;y1=20;x2=90;y2=60>}",
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 10, 20, 90, 60); }, {}},
      {"a turned rectangle by corners turns about their midpoint",
       "~{draw_rectangle <entry;x1=10;y1=20;x2=90;y2=60;angle=45>}",
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 10, 20, 90, 60); }, {45, 50, 40}},
      {"a turned rectangle by size turns about its centre", "~{draw_rectangle <entry;x=10;y=20;dx=80;dy=40;angle=45>}",
       [](cRendererSurface& rs) { rs.RectangleXYWH(nullptr, 10, 20, 80, 40); }, {45, 50, 40}},
      {"cr 0 gives square corners", "~{draw_rectangle <entry;x=10;y=20;dx=80;dy=40;cr=0>}",
       [](cRendererSurface& rs) { rs.RectangleXYWH(nullptr, 10, 20, 80, 40); }, {}},
      {"cr below 0 gives square corners", "~{draw_rectangle <entry;x1=10;y1=20;x2=90;y2=60;cr=-5>}",
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 10, 20, 90, 60); }, {}},
      {"cr rounds every corner", "~{draw_rectangle <entry;x=10;y=20;dx=80;dy=40;cr=12>}",
       [](cRendererSurface& rs) { rs.RoundedRectangleXYWH(nullptr, 10, 20, 80, 40, 12); }, {}},
      {"indc without corner values", "~{draw_rectangle <entry;x1=10;y1=20;x2=90;y2=60;cr=12;indc=yes>}",
       [](cRendererSurface& rs) { rs.RoundRectCorners(nullptr, 10, 20, 90, 60, 0, 0, 0, 0, 0, 0, 0, 0); }, {}},
      {"each corner its own, clockwise to the renderer",
       "~{draw_rectangle <entry;x=10;y=20;dx=80;dy=40;indc=yes;xtl=2;ytl=4;xtr=6;ytr=8;xbl=20;ybl=18;xbr=12;ybr=14>}",
       [](cRendererSurface& rs) {
         // The entry names xbl=20;ybl=18 before xbr=12;ybr=14, but the renderer goes round the
         // rectangle, so 12, 14 come before 20, 18. All eight values differ, which makes any
         // swapped pair visible in the pixels.
         rs.RoundedRectangleCornersXYWH(nullptr, 10, 20, 80, 40, 2, 4, 6, 8, 12, 14, 20, 18);
       },
       {}},
  };
  for (const Row& row : rows) {
    TurnRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, body(row.entry)).answer) << row.name;
    rElementRoutines* element = list.FirstEntry()->Element();
    // The blank canvas is never drawn on. Without it, an element that draws nothing would pass
    // against an expected call that draws nothing.
    rTestCanvas blank, drawn, expected;
    element->Draw(&drawn.rs, &root);
    row.expected(expected.rs);
    // The renderer's arc from 0 to 0 degrees covers nothing.
    if (row.name != std::string("a partial circle without start and sweep")) {
      EXPECT_NE(drawn.Pixels(), blank.Pixels()) << row.name;
    }
    EXPECT_EQ(drawn.Pixels(), expected.Pixels()) << row.name;
    // The turn notes are checked before DrawHit below, because that call runs on the same root and
    // could add notes of its own.
    if (row.turn.empty()) {
      EXPECT_TRUE(root.turns.empty()) << row.name;
      EXPECT_EQ(root.applied, 0) << row.name;
    } else {
      ASSERT_EQ(root.turns.size(), 1u) << row.name;
      // A note holds five numbers: the angle, the centre and a closing pair of 1s. The pair is the
      // same for every turned row, so the table leaves it out; {30, 50, 40} is compared as {30,
      // 50, 40, 1, 1}.
      EXPECT_EQ(root.turns[0], (std::vector<double>{row.turn[0], row.turn[1], row.turn[2], 1, 1})) << row.name;
      EXPECT_EQ(root.applied, 1) << row.name;
    }
    // The hit test records the shape where it is drawn.
    rTestCanvas hit_canvas;
    cHitTest hit;
    element->DrawHit(&hit_canvas.rs, &root, &hit);
    EXPECT_EQ(hit_canvas.Pixels(), expected.Pixels()) << row.name;
  }
}

// DrawBetween takes its corners from the caller, so the coordinates in these entries (5 by 5 at
// the origin) must not show, nor the angle=30 of the first row. Only the corner shape comes from
// the element. The expected calls are all of the corner form, even where the entry gives a size.
TEST(ShapeDrawing, ARectangleBetweenGivenCornersKeepsItsCornerShapeUnturned) {
  struct Row {
    const char* name;
    std::string entry;
    std::function<void(cRendererSurface&)> expected;
  } rows[] = {
      {"corners by pairs, clockwise to the renderer",
       "~{draw_rectangle <entry;x=0;y=0;dx=5;dy=5;angle=30;indc=yes;xtl=2;ytl=4;xtr=6;ytr=8;xbl=20;ybl=18;xbr=12;ybr=14>}",
       [](cRendererSurface& rs) { rs.RoundRectCorners(nullptr, 10, 20, 90, 60, 2, 4, 6, 8, 12, 14, 20, 18); }},
      {"one radius", "~{draw_rectangle <entry;x1=0;y1=0;x2=5;y2=5;cr=9>}",
       [](cRendererSurface& rs) { rs.RoundedRectangleR(nullptr, 10, 20, 90, 60, 9); }},
      {"plain", "~{draw_rectangle <entry;x=0;y=0;dx=5;dy=5;cr=0>}",
       [](cRendererSurface& rs) { rs.Rectangle(nullptr, 10, 20, 90, 60); }},
  };
  for (const Row& row : rows) {
    TurnRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, body(row.entry)).answer) << row.name;
    // The list hands out the general element type, while DrawBetween is called on the rectangle
    // itself.
    auto* rectangle = dynamic_cast<rObjRectangle*>(list.FirstEntry()->Element());
    ASSERT_NE(rectangle, nullptr) << row.name;
    rTestCanvas drawn, expected;
    cHitTest hit;
    // The corners as dragged, right to left.
    rectangle->DrawBetween(&drawn.rs, &hit, 90, 60, 10, 20);
    row.expected(expected.rs);
    rTestCanvas flipped;
    // The same two corners from left to right, and without a hit test, which this call must
    // accept. This canvas is the one compared pixel by pixel; the dragged one only has to leave a
    // mark and a hit.
    rectangle->DrawBetween(&flipped.rs, nullptr, 10, 20, 90, 60);
    EXPECT_EQ(flipped.Pixels(), expected.Pixels()) << row.name;
    EXPECT_NE(drawn.Pixels(), rTestCanvas().Pixels()) << row.name;
    // (50, 40) is the middle of the corners (10, 20) and (90, 60), so a hit there shows that the
    // inside of the rectangle counts, even when its corners were given in reverse.
    EXPECT_TRUE(hit.HitAt(50, 40)) << row.name;
    EXPECT_TRUE(root.turns.empty()) << row.name;
  }
}

TEST(ShapeDrawing, PreviewsAddTheirDeltasUnturned) {
  TurnRoot root;
  rObjCircle circle;
  circle.box.SetNumber(PLACE_X, &root, 50);
  circle.box.SetNumber(PLACE_Y, &root, 40);
  circle.box.SetNumber(PLACE_WIDTH, &root, 20);
  circle.box.SetNumber(PLACE_ANGLE, &root, 30);
  rTestCanvas drawn, expected;
  // The deltas are added to the stored values: 50 + 5 = 55, 40 - 5 = 35 and a radius of 20 + 4 =
  // 24. The 9 leaves no trace, as ellipse is off and the shape stays a circle. The stored angle of
  // 30 must not lead to a turn in a preview.
  circle.DrawPreview(&drawn.rs, &root, 5, -5, 4, 9, 0, 0);
  expected.rs.Circle(nullptr, 55, 35, 24);
  EXPECT_EQ(drawn.Pixels(), expected.Pixels());
  EXPECT_TRUE(root.turns.empty());

  // An angle within rounding of 0 turns nothing, though it is not 0.
  ASSERT_TRUE(circle.box.Set(PLACE_ANGLE, "0.000000000000001", &root, nullptr));
  // This proves that the box kept the tiny angle instead of rounding it to 0. The missing turn
  // after Draw is therefore a decision of the drawing. Draw is used here because a preview would
  // not turn for an angle of 30 either.
  EXPECT_GT(circle.Angle(), 0);
  rTestCanvas plain;
  circle.Draw(&plain.rs, &root);
  EXPECT_TRUE(root.turns.empty());

  rObjRectangle rectangle;
  rectangle.box.SetNumber(PLACE_X, &root, 10);
  rectangle.box.SetNumber(PLACE_Y, &root, 20);
  rectangle.box.SetNumber(PLACE_WIDTH, &root, 80);
  rectangle.box.SetNumber(PLACE_HEIGHT, &root, 40);
  // The reader is not involved, so the form has to be set by hand. With it the box's width and
  // height count as a size, which is why the expected call is the one taking x, y, width and
  // height.
  rectangle.size_form = 1;
  rTestCanvas drawn2, expected2;
  // cr 0 plus its delta rounds the corners.
  rectangle.DrawPreview(&drawn2.rs, &root, nullptr, {}, 6, 1, 2, -10, -5);
  // Each value is the stored one plus its delta: 10 + 1, 20 + 2, 80 - 10, 40 - 5 and a radius of 0
  // + 6.
  expected2.rs.RoundedRectangleXYWH(nullptr, 11, 22, 70, 35, 6);
  EXPECT_EQ(drawn2.Pixels(), expected2.Pixels());
}

// What a drawing recorded: each path's commands (path_command_runs, each ended by "|") and
// the bounds of them all.
struct rRecorded {
  std::string commands;
  rRectD bounds{};
};
// The drawing has to run between BeginRecording and EndRecording, and the group is read only after
// the end. A shape that moves, curves and closes gives "mcz|"; one flattened to lines gives
// "mlz|", since a run of equal commands shows as one letter however many segments it has.
rRecorded record_drawing(const std::function<void(cRendererSurface&)>& draw) {
  rTestCanvas canvas;
  cPathGroup group;
  canvas.rs.BeginRecording(&group, true, true);
  draw(canvas.rs);
  canvas.rs.EndRecording();
  rRecorded recorded;
  recorded.bounds = group.Bounds();
  // Paths in a group are counted from 1, so the last index is Count() itself. Each GetPath result
  // is owned by its turn of the loop.
  for (int32_t i = 1; i <= group.Count(); ++i) {
    std::unique_ptr<cPath> path = group.GetPath(i);
    recorded.commands += zef_test::path_command_runs(*path);
    recorded.commands += '|';
  }
  return recorded;
}

TEST(ShapeDrawing, WithCirclesAsPathsOnlyAWholeCircleIsATwoArcPath) {
  struct Row {
    const char* name;
    std::string entry;
    bool as_paths;
    const char* commands;
  } rows[] = {
      {"a whole circle", "~{draw_circle <entry;x=50;y=40;r=20>}", true, "mcz|"},
      {"a whole circle without the flag", "~{draw_circle <entry;x=50;y=40;r=20>}", false, "mlz|"},
      {"an ellipse", "~{draw_circle <entry;x=50;y=40;r=20;ellipse=yes;rh=10>}", true, "mlz|"},
      {"a partial circle", "~{draw_circle <entry;x=50;y=40;r=20;partial=PIE;start=0;sweep=90>}", true, "mlz|"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, body(row.entry)).answer) << row.name;
    rObjCircle* circle = circle_of_entry(list.FirstEntry());
    ASSERT_NE(circle, nullptr) << row.name;
    // The flag is set after the reading and matters only to the drawing, so one and the same
    // circle can be drawn both ways below.
    root.circles_as_paths = row.as_paths ? 1 : 0;
    const rRecorded recorded = record_drawing([&](cRendererSurface& rs) { circle->Draw(&rs, &root); });
    EXPECT_EQ(recorded.commands, row.commands) << row.name;
    // This picks the one row that draws real curves. With the centre (50, 40) and radius 20 its
    // bounds run from 30 to 70 and from 20 to 60.
    if (row.as_paths && !circle->ellipse && !circle->partial) {
      // The two half circles from (30, 40) over (70, 40) and back.
      EXPECT_NEAR(recorded.bounds.x1, 30, 1e-9) << row.name;
      EXPECT_NEAR(recorded.bounds.y1, 20, 1e-9) << row.name;
      EXPECT_NEAR(recorded.bounds.x2, 70, 1e-9) << row.name;
      EXPECT_NEAR(recorded.bounds.y2, 60, 1e-9) << row.name;
    }
    // The same pixels either way, within the flattening of the curves.
    rTestCanvas as_path, plain;
    circle->Draw(&as_path.rs, &root);
    // Cleared between the two drawings: the first one still used the row's setting, the second is
    // the plain reference. The flag therefore no longer has the row's value after this point.
    root.circles_as_paths = 0;
    circle->Draw(&plain.rs, &root);
    EXPECT_TRUE(as_path.Same(plain, 48)) << row.name;
  }
}

// CirclePath returns a reference to a path kept in the circle, so the same address alone would not
// show that nothing was rebuilt. The vertex count catches a second call that adds its arcs to the
// old ones.
TEST(ShapeDrawing, TheCirclePathIsKeptUntilItsCentreOrRadiusChanges) {
  rObjCircle circle;
  cPath& first = circle.CirclePath(50, 40, 20);
  const unsigned vertices = first.Vertices().total_vertices();
  EXPECT_EQ(&circle.CirclePath(50, 40, 20), &first);
  EXPECT_EQ(first.Vertices().total_vertices(), vertices);
  // Each step changes one value against the step before, so a path that ignored x, y or r would
  // fail at its own step. The expected corner is centre minus radius: 60 - 20 = 40, then 45 - 20 =
  // 25, then 60 - 10 = 50 and 45 - 10 = 35.
  const struct {
    double x, y, r, x1, y1;
  } moves[] = {{60, 40, 20, 40, 20}, {60, 45, 20, 40, 25}, {60, 45, 10, 50, 35}};
  for (const auto& move : moves) {
    const rRectD& box = circle.CirclePath(move.x, move.y, move.r).Bounds();
    EXPECT_NEAR(box.x1, move.x1, 1e-9) << move.x << " " << move.y << " " << move.r;
    EXPECT_NEAR(box.y1, move.y1, 1e-9) << move.x << " " << move.y << " " << move.r;
  }
}

TEST(ShapeDrawing, TheCirclesAsPathsGuardGivesTheFlagBackWhenTheDrawingRaises) {
  TestRoot root;
  // The exception leaves the inner block, so the guard is destroyed during unwinding, before
  // EXPECT_THROW catches it. Its destructor is the only thing that can put the flag back to 0.
  EXPECT_THROW(
      {
        cCirclesAsPaths guard(&root);
        EXPECT_EQ(root.circles_as_paths, 1);
        throw std::runtime_error("drawing failed");
      },
      std::runtime_error);
  EXPECT_EQ(root.circles_as_paths, 0);
  // Nested, each gives back what it found.
  {
    cCirclesAsPaths outer(&root);
    { cCirclesAsPaths inner(&root); }
    // The outer guard found 0 and the inner one found 1. If the inner guard simply cleared the
    // flag, the rest of the outer drawing would run without it.
    EXPECT_EQ(root.circles_as_paths, 1);
  }
  EXPECT_EQ(root.circles_as_paths, 0);
  // A guard may be given no root. Both its constructor and its destructor, which runs at the end
  // of the test, have to cope with the null pointer.
  cCirclesAsPaths none(nullptr);
}

}  // namespace
