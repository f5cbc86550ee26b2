// The shadow element: reading with its tags, the text form (names quoted where they must
// be), and the shadow it sets on the surface.
#include "elements/kinds/com_skins_shadow.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

TEST(ShadowElement, ReadsWithItsTagsAndWritesBack) {
  // A shadow needs exactly one of drop and zoom, and both effect and blur; any other combination
  // is PE113. Values of the wrong type have a tag for each key, from PE107 for drop to PE112 for
  // fromfill. Numbers are written with four decimals, and track and fromfill appear even when not
  // given, as SE and yes. The name comes last, quoted only where needed, with each quote inside it
  // doubled.
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;
    std::string line;
  } rows[] = {
      {"a zoom shadow", "~{shadow <zoom=4;effect=SOLID;blur=0>}", "",
       "~{shadow <zoom=4.0000;effect=SOLID;blur=0.0000;track=SE;fromfill=yes>}"},
      {"a drop shadow", "~{shadow <drop=2.5;effect=BLUR;blur=3;track=NW;fromfill=no>}", "",
       "~{shadow <drop=2.5000;effect=BLUR;blur=3.0000;track=NW;fromfill=no>}"},
      {"a bare name", "~{shadow <name=s1;drop=2;effect=BLUR;blur=2>}", "",
       "~{shadow <drop=2.0000;effect=BLUR;blur=2.0000;track=SE;fromfill=yes;name=s1>}"},
      {"a name that must be quoted", "~{shadow <name=\"my \"\"big\"\" shadow>\";drop=2;effect=BLUR;blur=2>}", "",
       "~{shadow <drop=2.0000;effect=BLUR;blur=2.0000;track=SE;fromfill=yes;name=\"my \"\"big\"\" shadow>\">}"},
      {"drop and zoom", "~{shadow <drop=2;zoom=4;effect=BLUR;blur=2>}", "PE113", ""},
      {"drop and blur without effect", "~{shadow <drop=2;blur=2>}", "PE113", ""},
      {"no blur", "~{shadow <zoom=2;effect=BLUR>}", "PE113", ""},
      {"neither drop nor zoom", "~{shadow <effect=BLUR;blur=2>}", "PE113", ""},
      {"drop not a number", "~{shadow <drop=\"2\";effect=BLUR;blur=2>}", "PE107", ""},
      {"zoom not a number", "~{shadow <zoom=yes;effect=BLUR;blur=2>}", "PE108", ""},
      {"effect not a text", "~{shadow <zoom=2;effect=1;blur=2>}", "PE109", ""},
      {"blur not a number", "~{shadow <zoom=2;effect=BLUR;blur=\"2\">}", "PE110", ""},
      {"track not a text", "~{shadow <zoom=2;effect=BLUR;blur=2;track=3>}", "PE111", ""},
      {"fromfill not a boolean", "~{shadow <zoom=2;effect=BLUR;blur=2;fromfill=[1]>}", "PE112", ""},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, 1, ROLE_NONE);
    const auto read = read_tree(root, list, body(row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // The entry stays in the list even when reading it gave a tag, so this holds for the faulty
    // rows too. A caller cannot tell a faulty shadow by its absence.
    ASSERT_EQ(list.Count(), 1) << row.name;
    if (*row.tag) continue;
    EXPECT_EQ(line_of(*list.FirstEntry()), row.line) << row.name;
    cDrawEntries again(nullptr, 1, ROLE_NONE);
    const auto reread = read_tree(root, again, body(row.line));
    ASSERT_TRUE(reread.answer) << row.name << ": " << reread.tag;
    // Compares the names themselves and not their written form, so the doubled quotes must have
    // been turned back into single ones.
    EXPECT_EQ(again.FirstEntry()->name, list.FirstEntry()->name) << row.name;
    EXPECT_EQ(line_of(*again.FirstEntry()), row.line) << row.name;
  }
}

TEST(ShadowElement, ARecordAsCreatedIsWrittenAsAZoomShadow) {
  TestRoot root;
  cDrawEntries list(nullptr, 1, ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_SHADOW);
  entry->value.element = new rObjShadow;
  entry->has_routines = 1;
  const std::string line = line_of(*entry);
  // One of drop and zoom must be in the text or it could not be read again. A record whose fields
  // nobody set is written with zoom, using a size and blur of 2.
  EXPECT_EQ(line, "~{shadow <zoom=2.0000;effect=BLUR;blur=2.0000;track=SE;fromfill=yes>}");
  cDrawEntries again(nullptr, 1, ROLE_NONE);
  ASSERT_TRUE(read_tree(root, again, body(line)).answer);
  // The text gives the mode when it is read, so the record that comes back is a zoom shadow
  // explicitly.
  EXPECT_EQ(static_cast<rObjShadow*>(again.FirstEntry()->Element())->mode, SHADOW_ZOOM);
}

TEST(ShadowElement, SetsTheShadowOnTheSurface) {
  TestRoot root;
  // The bitmap only gives the renderer something to attach to. Drawing a shadow element sets
  // values for later drawing, and the checks read those from the renderer and not from the pixels.
  zef_test::BitmapPtr bitmap = zef_test::bitmap_of(8, 8, bmf_32BGRA, [](int32_t, int32_t) { return 0u; });
  cSurfaceBitmap surface;
  cRendererSurface rs;
  ASSERT_TRUE(surface.Bind(bitmap.get(), true));
  ASSERT_TRUE(rs.Attach(&surface));
  // The order of the rows matters, as they share one surface. The row without a mode expects
  // SHADOW_ZOOM because the row before it set that, yet its blur of 7 is still taken over. The
  // inactive row asks for SHADOW_DROP and must find the zoom mode and the blur of 7 untouched.
  struct Row {
    const char* name;
    uint8_t mode, active;
    uint8_t expected_mode;
    double blur;
  } rows[] = {
      {"drop", SHADOW_DROP, 1, SHADOW_DROP, 5},
      {"zoom", SHADOW_ZOOM, 1, SHADOW_ZOOM, 6},
      {"no mode leaves the mode", 0, 1, SHADOW_ZOOM, 7},
      {"inactive changes nothing", SHADOW_DROP, 0, SHADOW_ZOOM, 7},
  };
  for (const Row& row : rows) {
    rObjShadow shadow;
    shadow.mode = row.mode;
    shadow.active = row.active;
    shadow.distance = 4;
    shadow.blur = row.blur;
    // Effect, direction and from_fill are the same for each row; only mode, active and blur vary.
    shadow.effect = SHADOW_SOLID;
    shadow.direction = SHADOW_NE;
    shadow.from_fill = 0;
    shadow.Draw(&rs, &root);
    EXPECT_EQ(rs.State().shadowMode, row.expected_mode) << row.name;
    EXPECT_EQ(rs.GetShadowBlur(), row.blur) << row.name;
    // An inactive shadow sets none of these, so finding them after its row would say nothing about
    // it: they would be left from the rows before.
    if (row.active) {
      EXPECT_EQ(rs.State().shadowEffect, SHADOW_SOLID) << row.name;
      EXPECT_EQ(rs.State().shadowDirection, SHADOW_NE) << row.name;
      EXPECT_EQ(rs.State().shadowFromFill, 0) << row.name;
    }
  }
  rs.Detach();
}

}  // namespace
