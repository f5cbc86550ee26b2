/*
 * Runs tConvClip over two AGG path storages and reads the outcome back as a vertex stream. The
 * work takes place in rewind, which collects the sources and clips them; vertex then hands out the
 * result until the stop command. read_all turns that stream into both a polygon, measured by area,
 * and a command text, which pins down the order of commands.
 */
#include "framework/render/geometry/zef_conv_clip.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/zef_base_error.h"
#include "support/zef_test_clip.h"
#include "support/zef_test_render.h"

namespace {

using tClipPaths = tConvClip<agg::path_storage, agg::path_storage>;
using zef_test::add_square;

// What the adaptor gives, as polygons (checked to come as move-to, line-tos, close), and
// the commands in one line: "M L L L E" per contour.
struct rEmitted {
  rClipPolygon polygon;
  std::string commands;
};

rEmitted read_all(tClipPaths& clip) {
  rEmitted out;
  clip.rewind(0);
  double x = 0, y = 0;
  for (unsigned cmd; (cmd = clip.vertex(&x, &y)) != agg::path_cmd_stop;) {
    if (cmd == agg::path_cmd_move_to) {
      out.polygon.AddContour({{x, y}});
      out.commands += out.commands.empty() ? "M" : " M";
    } else if (cmd == agg::path_cmd_line_to) {
      // Needs a contour opened by an earlier move-to; back() on an empty vector is undefined.
      out.polygon.contours.back().vertices.push_back({x, y});
      out.commands += " L";
    } else if (cmd == (unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close))) {
      out.commands += " E";
    } else {
      // Kept as a mark rather than raised, so that a stray command, or an end-poly without the
      // close flag, shows in the compared text.
      out.commands += " ?";
    }
  }
  return out;
}

TEST(ConvClip, OperationCodes) {
  agg::path_storage a, b;
  add_square(a, 0, 0, 10, 10);
  add_square(b, 5, 5, 15, 15);
  struct Case {
    int32_t op;
    double area;
    size_t contours;
    double probe_x, probe_y;  // a point of the result
  } cases[] = {
      {CONV_CLIP_OR, 175, 1, 12, 12},         {CONV_CLIP_AND, 25, 1, 7, 7},
      {CONV_CLIP_XOR, 150, 2, 2, 2},          {CONV_CLIP_A_MINUS_B, 75, 1, 2, 2},
      {CONV_CLIP_B_MINUS_A, 75, 1, 12, 12},   {5, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    tClipPaths clip(a, b, c.op);
    const rEmitted out = read_all(clip);
    EXPECT_EQ(out.polygon.contours.size(), c.contours) << c.op;
    EXPECT_NEAR(zef_test::reference_area(out.polygon), c.area, 1e-9) << c.op;
    // Both differences have area 75 and one contour; only the place of the unit square around the
    // probe tells them apart. Codes 5 and -1 stand for no operation and give no contour to probe.
    if (c.contours > 0) {
      rClipPolygon probe;
      const double px = c.probe_x, py = c.probe_y;
      probe.AddContour({{px - 0.5, py - 0.5}, {px + 0.5, py - 0.5}, {px + 0.5, py + 0.5}, {px - 0.5, py + 0.5}});
      EXPECT_NEAR(zef_test::reference_area(out.polygon, probe, CLIP_INT), 1, 1e-9) << c.op;
    }
  }
}

TEST(ConvClip, SubPathsBecomeContoursAndResultsCloseEach) {
  agg::path_storage a, b;
  add_square(a, 0, 0, 10, 10);
  add_square(a, 3, 3, 7, 7);  // a hole by even-odd
  a.move_to(20, 20);          // too short: dropped
  a.line_to(30, 30);
  b.move_to(20, 0);           // curve vertices count as points; no end-poly before stop
  b.curve3(21, 0, 21, 1);
  tClipPaths clip(a, b, CONV_CLIP_OR);
  const rEmitted out = read_all(clip);
  ASSERT_EQ(out.polygon.contours.size(), 3u) << out.commands;
  // 100 less the 4 by 4 hole, plus the triangle (20, 0), (21, 0), (21, 1), whose middle point is
  // the curve's control.
  EXPECT_NEAR(zef_test::reference_area(out.polygon), 100 - 16 + 0.5, 1e-9);
  std::string expected;
  for (const rClipContour& contour : out.polygon.contours) {
    expected += expected.empty() ? "M" : " M";
    for (size_t i = 1; i < contour.vertices.size(); ++i) expected += " L";
    expected += " E";
  }
  EXPECT_EQ(out.commands, expected);
  EXPECT_EQ(clip.Result().holes.size(), 3u);

  // A second rewind reads the sources afresh and gives the same.
  EXPECT_EQ(read_all(clip).commands, out.commands);
}

TEST(ConvClip, NonFiniteSourceRaisesAndLeavesNothing) {
  agg::path_storage a, b;
  add_square(a, 0, 0, 10, 10);
  add_square(b, 0, 0, std::numeric_limits<double>::infinity(), 10);
  tClipPaths clip(a, b, CONV_CLIP_OR);
  // The exception comes out of rewind itself; vertex must afterwards stop at once instead of
  // giving vertices of a partial result.
  EXPECT_THROW(clip.rewind(0), exError);
  double x, y;
  EXPECT_EQ(clip.vertex(&x, &y), unsigned(agg::path_cmd_stop));
}

}  // namespace
