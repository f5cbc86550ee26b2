// The rules of a handle drag as tables: which handles a kind takes, how the mouse becomes
// offsets (axis locks, proportions, radii that stop at 0, the matrix's folded signs, angles),
// what the release writes (the box rule, circles, corner radii, lines and routers, texts on
// paths, THUMBBOX kept inside, paths and matrices) and which fields the first move marks.
#include "designer/model/com_edit_drag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"

namespace {

using tValues = std::map<std::string, double>;

// The commit over current values as a sorted map of field to new number.
tValues commit_of(const rEditTarget& t, const rDesignDrag& d, const tValues& now) {
  tValues out;
  const rEditCommit c = edit_commit(t, d, [&](std::string_view f) {
    auto it = now.find(std::string(f));
    return it == now.end() ? 0.0 : it->second;
  });
  for (const rFieldChange& change : c.changes) out[std::string(change.field)] = change.number;
  return out;
}

std::vector<std::string> sorted_fields(const rEditTarget& t, const rDesignDrag& d) {
  std::vector<std::string> out;
  for (std::string_view f : edit_pending_fields(t, d)) out.emplace_back(f);
  std::sort(out.begin(), out.end());
  return out;
}

rDesignDrag drag_by(uint8_t code, double dx, double dy, bool shift = false, bool ctrl = false) {
  rDesignDrag d;
  d.code = code;
  d.dx = dx;
  d.dy = dy;
  d.shift = shift;
  d.ctrl = ctrl;
  d.preview = true;
  return d;
}

const tValues cnDragRect = {{"valX1", 10}, {"valY1", 10}, {"valX2", 100}, {"valY2", 50}};

TEST(EditDrag, TheBoxRuleByHandleAndShift) {
  const rEditTarget rect{.kind = DK_RECTANGLE};
  struct Case {
    uint8_t code;
    bool shift;
    tValues expected;
  };
  const Case cases[] = {
      {5, false, {{"valX1", 15}, {"valY1", 15}, {"valX2", 95}, {"valY2", 45}}},
      {5, true, {{"valX1", 15}, {"valY1", 15}, {"valX2", 90}, {"valY2", 40}}},
      {6, false, {{"valY1", 15}, {"valX2", 105}, {"valY2", 45}}},
      {6, true, {{"valX1", 5}, {"valY1", 15}, {"valX2", 110}, {"valY2", 40}}},
      {7, false, {{"valX1", 15}, {"valX2", 95}, {"valY2", 55}}},
      {8, false, {{"valX2", 105}, {"valY2", 55}}},
      {8, true, {{"valX1", 5}, {"valY1", 5}, {"valX2", 110}, {"valY2", 60}}},
      {9, false, {{"valY1", 15}, {"valY2", 45}}},
      {10, true, {{"valX1", 15}, {"valX2", 90}}},
      {11, true, {{"valX1", 5}, {"valX2", 110}}},
      {12, true, {{"valY1", 5}, {"valY2", 60}}},
      {4, true, {{"valX1", 15}, {"valY1", 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.shift ? " shift" : ""));
    EXPECT_EQ(commit_of(rect, drag_by(c.code, 5, 5, c.shift), cnDragRect), c.expected);
    // The first move marks exactly the fields the release writes.
    std::vector<std::string> names;
    for (const auto& [name, value] : c.expected) names.push_back(name);
    EXPECT_EQ(sorted_fields(rect, drag_by(c.code, 5, 5, c.shift)), names);
  }
  // A rectangle kept as two corners moves its far corner with the near one.
  const rEditTarget corners{.kind = DK_RECTANGLE, .corner_form = true};
  EXPECT_EQ(commit_of(corners, drag_by(5, 5, 5), {{"valX1", 10}, {"valY1", 10}, {"valX2", 110}, {"valY2", 60}}),
            (tValues{{"valX1", 15}, {"valY1", 15}, {"valX2", 110}, {"valY2", 60}}));
  EXPECT_EQ(commit_of(corners, drag_by(4, 5, -5), {{"valX1", 10}, {"valY1", 10}, {"valX2", 110}, {"valY2", 60}}),
            (tValues{{"valX1", 15}, {"valY1", 5}, {"valX2", 115}, {"valY2", 55}}));
  // The rotation fields of the kinds that turn.
  rDesignDrag turn = drag_by(21, 0, 0);
  turn.angle = 30;
  EXPECT_EQ(commit_of(rect, turn, {{"valAn", 10}}), (tValues{{"valAn", 40}}));
  EXPECT_EQ(commit_of({.kind = DK_IMAGE}, turn, {{"valCR", 10}}), (tValues{{"valCR", 40}}));
  EXPECT_EQ(commit_of({.kind = DK_SVG}, turn, {}), (tValues{{"valCR", 30}}));
  EXPECT_TRUE(commit_of({.kind = DK_GRADIENT}, turn, {}).empty());
}

TEST(EditDrag, MovesLockAnAxisAndKeepProportions) {
  const rEditTarget rect{.kind = DK_RECTANGLE};
  const auto reads = [](std::string_view f) { return cnDragRect.at(std::string(f)); };
  const rPressRule corner = edit_press_rule(rect, 8, reads);
  ASSERT_TRUE(corner.handle);
  EXPECT_EQ(corner.ratio, 2);  // 100 / 50
  struct Case {
    uint8_t code;
    bool shift, ctrl;
    double x, y;  // the mouse from a press at (0, 0)
    double dx, dy;
  };
  const Case cases[] = {
      {4, true, false, 7, 9, 7, 0},     // Shift: y locked
      {4, false, true, 7, 9, 0, 9},     // Ctrl: x locked
      {4, true, true, 7, 9, 7, 0},      // Shift wins
      {8, false, true, 20, 3, 20, 10},  // proportions: dy = dx / ratio
      {5, false, true, 20, 3, 20, 10},
      {6, false, true, 20, 3, 20, -10},
      {7, false, true, -20, 3, -20, 10},
      {8, true, false, 20, 3, 20, 3},   // Shift only chooses the centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const rMoveResult m = edit_move_drag(
        {.target = rect, .code = c.code, .shift = c.shift, .ctrl = c.ctrl, .ratio = 2, .x = c.x, .y = c.y});
    ASSERT_TRUE(m.ok);
    EXPECT_DOUBLE_EQ(m.drag.dx, c.dx);
    EXPECT_DOUBLE_EQ(m.drag.dy, c.dy);
  }
  // Ctrl on corner 8 by 20: 120 x 60.
  const rMoveResult m = edit_move_drag({.target = rect, .code = 8, .ctrl = true, .ratio = 2, .x = 20, .y = 0});
  EXPECT_EQ(commit_of(rect, m.drag, cnDragRect), (tValues{{"valX2", 120}, {"valY2", 60}}));
  // A mouse that maps to no finite point does nothing.
  EXPECT_FALSE(edit_move_drag({.target = rect, .code = 4, .x = NAN, .y = 0}).ok);
  EXPECT_FALSE(edit_move_drag({.target = rect, .code = 21, .x = 1, .y = 1, .pivot_x = INFINITY}).ok);
}

TEST(EditDrag, CircleSidesAndAngles) {
  const tValues circle_now = {{"valX", 50}, {"valY", 50}, {"valR", 20}, {"valRH", 10}};
  const rEditTarget circle{.kind = DK_CIRCLE};
  const rEditTarget ellipse{.kind = DK_CIRCLE, .ellipse = true};
  struct Case {
    const rEditTarget* target;
    uint8_t code;
    double dx, dy;
    bool shift, ctrl;
    tValues expected;
  };
  const Case cases[] = {
      {&circle, 9, 0, -10, false, false, {{"valY", 45}, {"valR", 25}}},
      {&circle, 9, 0, -10, true, false, {{"valY", 50}, {"valR", 30}}},
      {&circle, 11, 6, 0, false, false, {{"valX", 53}, {"valR", 23}}},
      {&circle, 4, 3, -4, false, false, {{"valX", 53}, {"valY", 46}}},
      {&ellipse, 12, 0, 8, false, false, {{"valY", 54}, {"valRH", 14}}},
      {&ellipse, 12, 4, 8, false, true, {{"valY", 54}, {"valRH", 14}, {"valR", 22}}},
      {&ellipse, 10, -6, 4, true, true, {{"valX", 50}, {"valR", 26}, {"valRH", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(commit_of(*c.target, drag_by(c.code, c.dx, c.dy, c.shift, c.ctrl), circle_now), c.expected);
  }
  // Ctrl on a circle's side: the other offset follows the ratio of the radii.
  const rMoveResult side = edit_move_drag({.target = circle, .code = 9, .ctrl = true, .ratio = 2, .y = -10});
  EXPECT_DOUBLE_EQ(side.drag.dx, -20);
  // Angles: the turn of the mouse about the pivot, in degrees.
  const rMoveResult turn = edit_move_drag(
      {.target = circle, .code = 2, .press_x = 10, .press_y = 0, .x = 0, .y = 10, .pivot_x = 0, .pivot_y = 0});
  ASSERT_TRUE(turn.ok);
  EXPECT_NEAR(turn.drag.angle, 90, 1e-9);
  rDesignDrag d = drag_by(3, 0, 0);
  d.angle = 15;
  EXPECT_EQ(commit_of(circle, d, {{"valSweep", 90}}), (tValues{{"valSweep", 105}}));
  d.code = 2;
  EXPECT_EQ(commit_of(circle, d, {{"valStart", 90}}), (tValues{{"valStart", 105}}));
}

TEST(EditDrag, CornerRadiiStopAtZero) {
  const rEditTarget single{.kind = DK_RECTANGLE};
  const rEditTarget each{.kind = DK_RECTANGLE, .individual_corners = true};
  // Handle 13 (top-left x) dragged 30 towards its corner from a radius of 8.
  const rMoveResult m = edit_move_drag({.target = each, .code = 13, .start_a = 8, .start_b = 8, .x = -30});
  ASSERT_TRUE(m.ok);
  EXPECT_DOUBLE_EQ(m.drag.dx, -8);
  EXPECT_EQ(commit_of(each, m.drag, {{"valXTL", 8}}), (tValues{{"valXTL", 0}}));
  // Each handle's axis follows the mouse away from its corner.
  struct Case {
    uint8_t code;
    double x, y;
    std::string field;
    double expected;
  };
  const Case cases[] = {{14, 0, 4, "valYTL", 9}, {15, -4, 0, "valXTR", 9}, {16, 0, 4, "valYTR", 9},
                        {17, 4, 0, "valXBL", 9}, {18, 0, -4, "valYBL", 9}, {19, -4, 0, "valXBR", 9},
                        {20, 0, -4, "valYBR", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const rMoveResult r = edit_move_drag({.target = each, .code = c.code, .start_a = 5, .start_b = 5, .x = c.x, .y = c.y});
    EXPECT_EQ(commit_of(each, r.drag, {{c.field, 5}}), (tValues{{c.field, c.expected}}));
  }
  // Without separate corners the common rounding takes it.
  EXPECT_EQ(commit_of(single, drag_by(16, 0, 3), {{"valCR", 2}}), (tValues{{"valCR", 5}}));
}

TEST(EditDrag, LinesRoutersTextsOriginsAndObjects) {
  const tValues points = {{"valX1", 1}, {"valY1", 2}, {"valX2", 3}, {"valY2", 4}};
  struct Case {
    rEditTarget target;
    uint8_t code;
    tValues expected;
  };
  const Case cases[] = {
      {{.kind = DK_LINE}, 1, {{"valX1", 11}, {"valY1", 22}, {"valX2", 13}, {"valY2", 24}}},
      {{.kind = DK_LINE}, 2, {{"valX1", 11}, {"valY1", 22}}},
      {{.kind = DK_LINE}, 3, {{"valX2", 13}, {"valY2", 24}}},
      {{.kind = DK_OBJECT, .role = ROLE_ROUTING}, 3, {{"valX2", 13}, {"valY2", 24}}},
      {{.kind = DK_OBJECT, .role = ROLE_ROUTER}, 5, {{"valLeft", 10}}},
      {{.kind = DK_OBJECT, .role = ROLE_ROUTER}, 7, {{"valCurve", 10}}},
      {{.kind = DK_STRING}, 3, {{"valX", 10}, {"valY", 20}}},
      {{.kind = DK_OBJECT, .role = ROLE_DATE}, 3, {{"valX", 10}, {"valY", 20}}},
      {{.kind = DK_OBJECT, .role = ROLE_BUTTON_CLOSE, .on_path = true}, 3, {{"valX", 10}, {"valY", 20}}},
      {{.kind = DK_ORIGIN}, 3, {{"valX1", 11}, {"valY1", 22}}},
      {{.kind = DK_OBJECT, .role = ROLE_TEXTBOX}, 4, {{"valX", 10}, {"valY", 20}}},
      {{.kind = DK_STRING}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target.kind) + "/" + std::to_string(c.target.role) + " " + std::to_string(c.code));
    EXPECT_EQ(commit_of(c.target, drag_by(c.code, 10, 20), points), c.expected);
  }
  // A text on a path moves the path instead.
  for (const rEditTarget& t : {rEditTarget{.kind = DK_STRING, .on_path = true},
                               rEditTarget{.kind = DK_OBJECT, .role = ROLE_DIGITS, .on_path = true}}) {
    const rEditCommit c = edit_commit(t, drag_by(3, 4, 5), {});
    EXPECT_EQ(c.action, EDIT_MOVE_FOLLOWED);
    EXPECT_TRUE(c.changes.empty());
    EXPECT_EQ(c.dx, 4);
    EXPECT_EQ(c.dy, 5);
  }
  // The router's widening stops at 0 and its handles lie along x in the element's units.
  const rEditTarget router{.kind = DK_OBJECT, .role = ROLE_ROUTER};
  const rPressRule press = edit_press_rule(router, 5, [](std::string_view) { return 6.0; });
  EXPECT_EQ(press.space, DRAG_SPACE_ELEMENT);
  const rMoveResult m = edit_move_drag({.target = router, .code = 5, .start_a = 6, .x = 20, .y = 9});
  EXPECT_DOUBLE_EQ(m.drag.dx, -6);
}

TEST(EditDrag, AThumbnailBoxStaysInsideTheTool) {
  const rEditTarget thumb{.kind = DK_OBJECT, .role = ROLE_THUMBBOX, .tool_width = 200, .tool_height = 100};
  const tValues box = {{"valX", 150}, {"valY", 60}, {"valDX", 40}, {"valDY", 30}};
  EXPECT_EQ(commit_of(thumb, drag_by(4, 30, 30), box), (tValues{{"valX", 160}, {"valY", 70}}));
  EXPECT_EQ(commit_of(thumb, drag_by(4, -200, -90), box), (tValues{{"valX", 0}, {"valY", 0}}));
  EXPECT_EQ(commit_of(thumb, drag_by(8, 500, 500), box), (tValues{{"valDX", 200}, {"valDY", 100}}));
  EXPECT_EQ(commit_of(thumb, drag_by(10, -400, 0), box), (tValues{{"valX", 0}, {"valDX", 200}}));
}

TEST(EditDrag, PathPointsAndTransforms) {
  const rMarkBox box{10, 10, 110, 60};  // (10, 10) 100 x 50
  const auto target = [&](uint8_t entry) { return rEditTarget{.kind = DK_PATH, .path_entry = entry, .box = box}; };
  const auto mapped = [](const rAffineMatrix& m, double x, double y) {
    matrix_transform_point(m, x, y);
    return std::pair{x, y};
  };
  const auto near = [](std::pair<double, double> p, double x, double y) {
    return std::fabs(p.first - x) < 1e-9 && std::fabs(p.second - y) < 1e-9;
  };
  // Corner 8 by (10, 5): 1.1 about (10, 10); with Shift 1.2 and the box at (0, 5).
  rEditCommit c = edit_commit(target(PATH_LINETO), drag_by(8, 10, 5), {});
  ASSERT_EQ(c.action, EDIT_TRANSFORM_PATH);
  EXPECT_TRUE(near(mapped(c.matrix, 10, 10), 10, 10));
  EXPECT_TRUE(near(mapped(c.matrix, 110, 60), 120, 65));
  c = edit_commit(target(PATH_LINETO), drag_by(8, 10, 5, true), {});
  EXPECT_TRUE(near(mapped(c.matrix, 10, 10), 0, 5));
  EXPECT_TRUE(near(mapped(c.matrix, 110, 60), 120, 65));
  // Side 9 up by 10: y scaled 1.2, the top at 0, x untouched.
  c = edit_commit(target(PATH_LINETO), drag_by(9, 3, -10), {});
  EXPECT_TRUE(near(mapped(c.matrix, 10, 10), 10, 0));
  EXPECT_TRUE(near(mapped(c.matrix, 110, 60), 110, 60));
  // Skew 22 by 15: 0.2 radians about the centre (60, 35).
  c = edit_commit(target(PATH_LINETO), drag_by(22, 15, 0), {});
  EXPECT_TRUE(near(mapped(c.matrix, 60, 35), 60, 35));
  EXPECT_TRUE(near(mapped(c.matrix, 60, 45), 60 + std::tan(0.2) * 10, 45));
  // Rotation about the centre; the body moves every point.
  rDesignDrag turn = drag_by(21, 0, 0);
  turn.angle = 90;
  c = edit_commit(target(PATH_LINETO), turn, {});
  EXPECT_TRUE(near(mapped(c.matrix, 60, 35), 60, 35));
  c = edit_commit(target(PATH_LINETO), drag_by(4, 3, 4), {});
  EXPECT_EQ(c.action, EDIT_MOVE_PATH);
  EXPECT_EQ(c.dx, 3);
  // The path's transforms mark nothing.
  EXPECT_TRUE(edit_pending_fields(target(PATH_LINETO), drag_by(8, 1, 1)).empty());
  // The points by the selected command's kind.
  struct Case {
    uint8_t entry;
    uint8_t code;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {PATH_MOVETO, 13, {"valX1", "valY1"}},  {PATH_LINETO, 13, {"valX1", "valY1"}},
      {PATH_QUADTO, 13, {"valX2", "valY2"}},  {PATH_CUBICTO, 13, {"valX3", "valY3"}},
      {PATH_ARCTO, 13, {"valX3", "valY3"}},   {PATH_CLOSE, 13, {}},
      {PATH_ARCTO, 17, {"valX1"}},            {PATH_QUADTO, 17, {"valX1", "valY1"}},
      {PATH_CUBICTO, 17, {"valX1", "valY1"}}, {PATH_ARCTO, 19, {"valY1"}},
      {PATH_CUBICTO, 19, {"valX2", "valY2"}}, {PATH_QUADTO, 19, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.entry) + " " + std::to_string(k.code));
    EXPECT_EQ(sorted_fields(target(k.entry), drag_by(k.code, 1, 2)), k.fields);
  }
  EXPECT_EQ(commit_of(target(PATH_QUADTO), drag_by(13, 1, 2), {{"valX2", 5}, {"valY2", 6}}),
            (tValues{{"valX2", 6}, {"valY2", 8}}));
  // Handles 18 and 20 select a neighbour first.
  EXPECT_TRUE(edit_press_rule(target(PATH_LINETO), 18, {}).select_neighbour);
  EXPECT_TRUE(edit_press_rule(target(PATH_LINETO), 20, {}).select_neighbour);
  EXPECT_DOUBLE_EQ(edit_press_rule(target(PATH_LINETO), 6, {}).ratio, 2);
}

TEST(EditDrag, MatrixEntriesOnTheirFrame) {
  const auto target = [](uint8_t op) { return rEditTarget{.kind = DK_MATRIX, .matrix_op = op, .matrix_frame = 75}; };
  // A translation dragged by (5, -3).
  EXPECT_EQ(commit_of(target(MATRIX_TRANSLATE), drag_by(4, 5, -3), {{"valX1", 1}, {"valY1", 2}}),
            (tValues{{"valX1", 6}, {"valY1", -1}}));
  // A scale's corner 8 by 75: both factors grow by one frame.
  const rMoveResult m = edit_move_drag({.target = target(MATRIX_SCALE), .code = 8, .x = 75, .y = 75});
  EXPECT_EQ(commit_of(target(MATRIX_SCALE), m.drag, {{"valX1", 1}, {"valY1", 1}}),
            (tValues{{"valX1", 2}, {"valY1", 2}}));
  // Corner 5's signs are folded: moving up-left grows it.
  const rMoveResult tl = edit_move_drag({.target = target(MATRIX_SCALE), .code = 5, .x = -75, .y = -150});
  EXPECT_EQ(commit_of(target(MATRIX_SCALE), tl.drag, {{"valX1", 1}, {"valY1", 1}}),
            (tValues{{"valX1", 2}, {"valY1", 3}}));
  // Sides write one factor; skews one angle; a rotation its angle in valX1.
  EXPECT_EQ(sorted_fields(target(MATRIX_SCALE), drag_by(9, 4, 4)), (std::vector<std::string>{"valY1"}));
  EXPECT_EQ(sorted_fields(target(MATRIX_SCALE), drag_by(11, 4, 4)), (std::vector<std::string>{"valX1"}));
  EXPECT_EQ(commit_of(target(MATRIX_SKEW), drag_by(22, 15, 0), {{"valX1", 0}}), (tValues{{"valX1", 0.2}}));
  EXPECT_EQ(sorted_fields(target(MATRIX_SKEW), drag_by(23, 0, 15)), (std::vector<std::string>{"valY1"}));
  rDesignDrag turn = drag_by(21, 0, 0);
  turn.angle = 20;
  EXPECT_EQ(commit_of(target(MATRIX_ROTATE), turn, {{"valX1", 10}}), (tValues{{"valX1", 30}}));
  // A handle of another kind's operation writes nothing; no operation, nothing.
  EXPECT_TRUE(commit_of(target(MATRIX_ROTATE), drag_by(4, 1, 1), {}).empty());
  EXPECT_TRUE(commit_of(target(MATRIX_NONE), drag_by(4, 1, 1), {}).empty());
}

TEST(EditDrag, PressesByKind) {
  struct Case {
    rEditTarget target;
    uint8_t code;
    bool handle;
    eDragSpace space;
  };
  const Case cases[] = {
      {{.kind = DK_RECTANGLE}, 4, true, DRAG_SPACE_DESIGN},   {{.kind = DK_RECTANGLE}, 22, true, DRAG_SPACE_DESIGN},
      {{.kind = DK_RECTANGLE}, 2, false, DRAG_SPACE_DESIGN},  {{.kind = DK_IMAGE}, 8, true, DRAG_SPACE_ELEMENT},
      {{.kind = DK_IMAGE}, 21, true, DRAG_SPACE_ELEMENT},     {{.kind = DK_GRADIENT}, 21, false, DRAG_SPACE_DESIGN},
      {{.kind = DK_CIRCLE}, 2, true, DRAG_SPACE_ELEMENT},     {{.kind = DK_LINE}, 4, false, DRAG_SPACE_DESIGN},
      {{.kind = DK_STRING}, 3, true, DRAG_SPACE_DESIGN},      {{.kind = DK_PEN_COLOR}, 4, false, DRAG_SPACE_DESIGN},
      {{.kind = DK_OBJECT, .role = ROLE_THUMBBOX}, 6, true, DRAG_SPACE_ELEMENT},
      {{.kind = DK_OBJECT, .role = ROLE_SHAPE}, 4, false, DRAG_SPACE_DESIGN},
      // A path's marks stand under its transformation reference: the mouse in its own units.
      {{.kind = DK_PATH}, 4, true, DRAG_SPACE_ELEMENT},       {{.kind = DK_PATH}, 8, true, DRAG_SPACE_ELEMENT},
      {{.kind = DK_PATH}, 13, true, DRAG_SPACE_ELEMENT},      {{.kind = DK_PATH}, 19, true, DRAG_SPACE_ELEMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target.kind) + " " + std::to_string(c.code));
    const rPressRule r = edit_press_rule(c.target, c.code, {});
    EXPECT_EQ(r.handle, c.handle);
    if (r.handle) EXPECT_EQ(r.space, c.space);
  }
  EXPECT_EQ(edit_start_ratio(5, 0), 1);
  EXPECT_EQ(edit_start_ratio(6, 3), 2);
}

}  // namespace
