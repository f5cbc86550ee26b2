// The pen dash and pen arrows elements: the dash text, what each does to the surface, and
// their text forms read and written back.
#include "elements/kinds/com_skins_pen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::shape_text;
using zef_test::TestRoot;

using tPairs = std::vector<std::pair<double, double>>;

// Copies the list into a vector so that one comparison covers the count, the order and the values.
// At counts from 1, hence the loop up to and including Count.
tPairs pairs_of(const cDashList& list) {
  tPairs pairs;
  for (int32_t i = 1; i <= list.Count(); ++i) pairs.emplace_back(list.At(i)->dash, list.At(i)->gap);
  return pairs;
}

TEST(PenDash, ReadsItsDashText) {
  // Numbers are taken two at a time as dash and gap. In "6-3-2" the 2 has no gap and is dropped,
  // and the text still counts as valid. A number must begin with a digit, so ".5-1" is refused. A
  // fault anywhere gives no pairs at all: "6-3x" does not keep the 6 and 3 that stand before the
  // x.
  struct Row {
    const char* text;
    tPairs pairs;
    bool valid;
  } rows[] = {
      {"6-3", {{6, 3}}, true},
      {"6-3-", {{6, 3}}, true},
      {"6-3-2", {{6, 3}}, true},
      {"6 - 3", {{6, 3}}, true},
      {"6-3-1-3", {{6, 3}, {1, 3}}, true},
      {"1.5-0.25", {{1.5, 0.25}}, true},
      {".5-1", {}, false},
      {"6-3x", {}, false},
      {"6--3", {}, false},
      {"-6-3", {}, false},
      {"", {}, true},
  };
  for (const Row& row : rows) {
    rObjPenDash dash;
    // An earlier pattern is set first, so that each row also shows that SetDash replaces the old
    // pairs, even when the new text is faulty.
    dash.SetDash("9-9");
    dash.SetDash(row.text);
    EXPECT_EQ(pairs_of(dash.Dashes()), row.pairs) << row.text;
    EXPECT_EQ(dash.Valid(), row.valid) << row.text;
    // The text is kept exactly as given, blanks and faults included, which lets a faulty dash be
    // written back unchanged.
    EXPECT_EQ(dash.DashText(), row.text) << row.text;
  }
}

TEST(PenDash, SetsThePatternOnTheSurface) {
  TestRoot root;
  zef_test::BitmapPtr bitmap = zef_test::bitmap_of(8, 8, bmf_32BGRA, [](int32_t, int32_t) { return 0u; });
  cSurfaceBitmap surface;
  cRendererSurface rs;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  // These two pairs are there to be replaced. If Draw only added its pairs, the first row would
  // find four and the other rows would not find an empty pattern.
  rs.AddDash(1, 1);
  rs.AddDash(2, 2);
  struct Row {
    const char* text;
    size_t pairs;
  } rows[] = {{"6-3-1-3", 2}, {"", 0}, {"6-3x", 0}};
  for (const Row& row : rows) {
    rObjPenDash dash;
    dash.SetDash(row.text);
    ASSERT_TRUE(dash.SetStartNumber(&root, 4));
    dash.Draw(&rs, &root);
    const cDashSegments& dashes = rs.State().dashes;
    ASSERT_EQ(size_t(dashes.Count()), row.pairs) << row.text;
    // The second pair of "6-3-1-3" is 1 and 3. The count alone could not tell it from the pair 2
    // and 2 set before the loop.
    if (row.pairs == 2) {
      EXPECT_EQ(dashes.At(2)->dash, 1) << row.text;
      EXPECT_EQ(dashes.At(2)->gap, 3) << row.text;
    }
    // The start is handed on even when the text gives no pairs.
    EXPECT_EQ(dashes.Start(), 4) << row.text;
  }
  rs.Detach();
}

TEST(PenArrows, SetArrowHeadsOfTheirSizes) {
  TestRoot root;
  zef_test::BitmapPtr bitmap = zef_test::bitmap_of(8, 8, bmf_32BGRA, [](int32_t, int32_t) { return 0u; });
  cSurfaceBitmap surface;
  cRendererSurface rs;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  // Sizes are percentages of one basic head whose back is at -6 and whose half width is 3: 50
  // halves it to -3 and 1.5, and 200 doubles it to -12 and 6. A size counts only when its use flag
  // is set, so the final size of 200 in the first row sets no marker.
  struct Row {
    const char* name;
    uint8_t use_begin, use_final;
    int32_t begin, final;
    const char* begin_shape;  // "" for no marker
    const char* final_shape;
  } rows[] = {
      {"begin at 100", 1, 0, 100, 200, "M-6,0 L2,-3 L0,0 L2,3 Z", ""},
      {"begin at 50", 1, 0, 50, 200, "M-3,0 L1,-1.5 L0,0 L1,1.5 Z", ""},
      {"final at 200", 0, 1, 100, 200, "", "M-12,0 L4,-6 L0,0 L4,6 Z"},
      {"neither", 0, 0, 100, 100, "", ""},
  };
  for (const Row& row : rows) {
    // The surface is shared by the rows, so both markers go back to their defaults first.
    // Otherwise the begin marker of one row would still be there in the next.
    rs.SetDefaultBeginMarker();
    rs.SetDefaultFinalMarker();
    rObjPenArrows arrows;
    arrows.use_begin = row.use_begin;
    arrows.use_final = row.use_final;
    arrows.begin_size = row.begin;
    arrows.final_size = row.final;
    arrows.Draw(&rs, &root);
    EXPECT_EQ(rs.HasBeginMarker(), *row.begin_shape != 0) << row.name;
    EXPECT_EQ(rs.HasFinalMarker(), *row.final_shape != 0) << row.name;
    if (*row.begin_shape) {
      EXPECT_EQ(shape_text(rs.State().beginMarker), row.begin_shape) << row.name;
      EXPECT_EQ(rs.GetBeginMarkerScale(), row.begin / 100.0) << row.name;
    }
    if (*row.final_shape) {
      EXPECT_EQ(shape_text(rs.State().finalMarker), row.final_shape) << row.name;
    }
    // The size of a head goes into the marker and its scale, while markerSize stays at 1 for each
    // row.
    EXPECT_EQ(rs.State().markerSize, 1) << row.name;
  }
  rs.Detach();
}

TEST(PenElements, ReadAndWriteBack) {
  // The keys are written in a fixed order, dash before start, whatever order they were read in. A
  // value of the wrong type is passed over without a tag and leaves the field as created:
  // begin="x" stays 200 and usefin=7 stays no.
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
    std::string line;
  } rows[] = {
      {"a dash", "~{pendash <dash=\"6-3-1-3\">}", "", "~{pendash <dash=\"6-3-1-3\">}"},
      {"a dash with a start", "~{pendash <dash=\"6-3\";start=2>}", "", "~{pendash <dash=\"6-3\";start=2>}"},
      {"a start expression", "~{pendash <start=\"scdx/2\";dash=\"1-1\">}", "",
       "~{pendash <dash=\"1-1\";start=\"scdx / 2\">}"},
      {"a faulty text is kept", "~{pendash <dash=\"6-3x\">}", "", "~{pendash <dash=\"6-3x\">}"},
      {"a dash that is no text", "~{pendash <dash=5>}", "", "~{pendash <dash=\"\">}"},
      {"arrows", "~{penarrows <usebeg=yes;usefin=no;begin=100;final=50>}", "",
       "~{penarrows <usebeg=yes;usefin=no;begin=100;final=50>}"},
      {"arrows as created", "~{penarrows <begin=\"x\";usefin=7>}", "",
       "~{penarrows <usebeg=no;usefin=no;begin=200;final=200>}"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    ASSERT_EQ(list.Count(), 1) << row.name;
    EXPECT_EQ(line_of(*list.FirstEntry()), row.line) << row.name;
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    // The expected line is read again and must give itself, so the written form is stable after
    // one pass.
    ASSERT_TRUE(read_tree(root, again, body(row.line)).answer) << row.name;
    EXPECT_EQ(line_of(*again.FirstEntry()), row.line) << row.name;
  }
}

}  // namespace
