// The shape-merge element: reading (kind 47 for a lens), the text form, and the union it
// draws, kept until DropCaches.
#include "elements/kinds/com_skins_merge.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <string>

#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path_group.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// The kind decides both the entry kind and the values written. A lens becomes DK_LENS_MERGE and
// writes its zoom settings, including "onlyp=no", which its input did not give. A text tool drops
// dzoom. The default roles follow from the kind and stay apart from the parts, so an explicit
// [NONE] remains empty and is not filled from the defaults.
TEST(ShapeMerge, ReadsAndWritesBack) {
  struct Row {
    const char* name;
    std::string entry;
    uint8_t entry_kind;
    uint8_t kind;
    sDrawRoles parts, defaults;
    std::string line;
  } rows[] = {
      {"a lens", "~{shapemerge <kind=MAGNLENS;dzoom=250;fzoom=yes;parts=[TEXTSHAPE]>}", DK_LENS_MERGE, MERGE_MAGNLENS,
       role_bit(ROLE_TEXTSHAPE), 0, "~{shapemerge <kind=MAGNLENS;dzoom=250;onlyp=no;fzoom=yes;parts=[TEXTSHAPE]>}"},
      {"a text tool writes no zoom", "~{shapemerge <kind=TEXTTOOL;dzoom=250;parts=[TEXTSHAPE,NUMBERING]>}",
       DK_SHAPE_MERGE, MERGE_TEXTTOOL, role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING),
       role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER),
       "~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,NUMBERING]>}"},
      {"parts=[NONE] is empty", "~{shapemerge <kind=TEXTTOOL;parts=[NONE]>}", DK_SHAPE_MERGE, MERGE_TEXTTOOL, 0,
       role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER),
       "~{shapemerge <kind=TEXTTOOL;parts=[NONE]>}"},
      {"values of other types are passed over", "~{shapemerge <kind=5;parts=\"x\";dzoom=\"2\";onlyp=3>}",
       DK_SHAPE_MERGE, MERGE_NONE, 0, 0, "~{shapemerge <kind=NONE;parts=[NONE]>}"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    ASSERT_TRUE(read.answer) << row.name << ": " << read.tag;
    const rDrawEntry* entry = list.FirstEntry();
    EXPECT_EQ(entry->kind, row.entry_kind) << row.name;
    // Both entry kinds, lens and plain merge, hold the same element type, so one cast serves every
    // row.
    const auto* merge = static_cast<const rObjShapeMerge*>(entry->Element());
    ASSERT_NE(merge, nullptr) << row.name;
    EXPECT_EQ(merge->kind, row.kind) << row.name;
    EXPECT_EQ(merge->parts, row.parts) << row.name;
    EXPECT_EQ(merge->default_roles, row.defaults) << row.name;
    // The element keeps a pointer to the list it was read into.
    EXPECT_EQ(merge->list, &list) << row.name;
    EXPECT_EQ(line_of(*entry), row.line) << row.name;
    // The written line must be a fixed point: reading it again gives the same entry kind and the
    // same line, also where the first input had values that were dropped.
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    ASSERT_TRUE(read_tree(root, again, body(row.line)).answer) << row.name;
    EXPECT_EQ(again.FirstEntry()->kind, row.entry_kind) << row.name;
    EXPECT_EQ(line_of(*again.FirstEntry()), row.line) << row.name;
  }
}

// Each call makes a new item in the group, so overlapping squares stay separate paths until the
// merge joins them.
void add_square(cPathGroup& group, double x1, double y1, double x2, double y2) {
  agg::path_storage& path = group.NewItem()->Path();
  path.move_to(x1, y1);
  path.line_to(x2, y1);
  path.line_to(x2, y2);
  path.line_to(x1, y2);
  path.close_polygon();
}

TEST(ShapeMerge, DrawsTheUnionUntilItsCachesAreDropped) {
  TestRoot root;
  zef_test::BitmapPtr bitmap = zef_test::bitmap_of(60, 20, bmf_32BGRA, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  cSurfaceBitmap surface;
  cRendererSurface rs;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  rs.NoPen();
  rs.StoreFillColor(0xFF000000u);
  // Only black on white is drawn, so the red channel alone tells them apart. The sampled points
  // lie well inside or outside the squares, away from smoothed edges.
  auto black = [&](int32_t x, int32_t y) { return zef_test::pixel_at(*bitmap, x, y).r == 0; };
  auto clear = [&] { rs.Clear(0xFFFFFFFFu); };

  rObjShapeMerge merge(MERGE_TEXTTOOL, nullptr);
  merge.Draw(&rs, &root);  // nothing recorded: nothing drawn
  EXPECT_EQ(merge.Merged(), nullptr);
  EXPECT_FALSE(black(5, 10));

  // The squares overlap from x 8 to 12 and together cover 2 to 18. The point at x 5 lies only in
  // the first and the one at x 15 only in the second, so both must be part of the union.
  add_square(merge.Group(), 2, 2, 12, 18);
  add_square(merge.Group(), 8, 2, 18, 18);
  merge.Draw(&rs, &root);
  ASSERT_NE(merge.Merged(), nullptr);
  EXPECT_TRUE(black(5, 10));
  EXPECT_TRUE(black(15, 10));
  EXPECT_FALSE(black(40, 10));

  // Shapes recorded later are not merged while the union is kept ...
  add_square(merge.Group(), 35, 2, 45, 18);
  // The surface is wiped before each new draw, since black pixels left from the previous one would
  // hide what this draw paints.
  clear();
  merge.Draw(&rs, &root);
  EXPECT_FALSE(black(40, 10));
  // ... and after DropCaches the new parts are merged anew.
  merge.DropCaches();
  // Dropping the caches discards the recorded shapes along with the union. Group() then starts an
  // empty group, so only the square recorded next is drawn and x 5 stays white.
  EXPECT_EQ(merge.GroupIfAny(), nullptr);
  add_square(merge.Group(), 35, 2, 45, 18);
  clear();
  merge.Draw(&rs, &root);
  EXPECT_TRUE(black(40, 10));
  EXPECT_FALSE(black(5, 10));
  rs.Detach();
}

}  // namespace
