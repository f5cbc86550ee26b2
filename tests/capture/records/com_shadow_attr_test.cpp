// The shadow record: its entry line, which entries it reads and how it reads their values,
// its comparison and copy, and the shadow it puts on a drawing context.
#include "capture/records/com_shadow_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/jobs/qln_commons_names.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_style_snapshots.h"
#include "tests/capture/records/zef_test_records.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::RecordDocument;
using zef_test::write_text;

// The name becomes the class after the @ sign; an empty name leaves the @ out as well.
std::string entry_of(const rShadowAttr& shadow, std::string_view indentation, std::string_view name) {
  return write_text([&](cWriteFlow& flow) { shadow.Write(flow, indentation, name); });
}

// Reads the first entry of the text with that name into the shadow.
bool read_entry(rShadowAttr& shadow, const std::string& text, std::string_view name) {
  RecordDocument document(text);
  // A text without an entry passes null on, which Read answers with false. Whether the class fits
  // the name is decided by Read too.
  return shadow.Read(document.First(TCT_METADATA), name);
}

// The exact form of a line in the settings: two spaces after shd_type and shd_head, two decimals
// for sizes, and colours as red, green, blue, alpha.
const std::string cnDefaultTextEntry =
    "  ~{shadow_attr@text <shd_using = no;shd_type  = SHADOW_DROP;shd_head  = TRACK_SE;shd_radix = 3.00;"
    "shd_ofset = 3.00;shd_usebl = yes;shd_shclr = [0,0,0,255];shd_sfout = no;shd_sfosz = 5.00>}\r\n";

TEST(ShadowAttr, WritesItsEntryAndReadsItBack) {
  const auto shadow = rShadowAttr::Create();
  EXPECT_EQ(entry_of(*shadow, "  ", "text"), cnDefaultTextEntry);
  auto back = rShadowAttr::Create();
  // A radius other than the default shows that the value really comes from the text.
  back->shd_radix = 9;
  EXPECT_TRUE(read_entry(*back, cnDefaultTextEntry, "text"));
  EXPECT_TRUE(back->Equals(shadow.get()));

  // All nine fields differ from their defaults, so a key that is not written or not read shows up.
  // The sizes fit in two decimals, so they survive the trip exactly; colour 0 is written as none.
  rShadowAttr changed;
  changed.shd_using = true;
  changed.shd_type = SHADOW_ZOOM;
  changed.shd_head = SHADOW_N;
  changed.shd_radix = 0.25;
  changed.shd_ofset = -4.5;
  changed.shd_usebl = false;
  changed.shd_shclr = 0;
  changed.shd_sfout = true;
  changed.shd_sfosz = 12;
  const std::string line = entry_of(changed, "", "");
  EXPECT_EQ(line,
            "~{shadow_attr <shd_using = yes;shd_type  = SHADOW_ZOOM;shd_head  = TRACK_N;shd_radix = 0.25;"
            "shd_ofset = -4.50;shd_usebl = no;shd_shclr = none;shd_sfout = yes;shd_sfosz = 12.00>}\r\n");
  rShadowAttr read;
  EXPECT_TRUE(read_entry(read, line, ""));
  EXPECT_TRUE(read.Equals(&changed));
}

// The tag and the class match in any case. An empty name asks for an entry without a class, so it
// does not act as a wildcard. An entry without a key list and a structure of the same tag are
// refused.
TEST(ShadowAttr, ReadsOnlyTheEntryOfItsName) {
  struct Row {
    const char* text;
    const char* name;
    bool found;
  } rows[] = {
      {"~{shadow_attr <shd_radix = 7>}", "", true},
      {"~{shadow_attr@text <shd_radix = 7>}", "text", true},
      {"~{SHADOW_ATTR@Text  <shd_radix = 7>}", "text", true},
      {"~{shadow_attr@shape <shd_radix = 7>}", "", false},
      {"~{shadow_attr <shd_radix = 7>}", "text", false},
      {"~{shadow_attr@arrow <shd_radix = 7>}", "text", false},
      {"~{shadow <shd_radix = 7>}", "", false},
      {"~{shadow_attr}", "", false},
      {"~[shadow_attr <shd_radix = 7>]~]", "", false},
  };
  for (const Row& row : rows) {
    RecordDocument document(row.text);
    const rTCToken* token = document.First(TCT_METADATA);
    // A row that holds a structure has no entry token; its structure token is passed, so that the
    // token's kind is tested and not just null.
    if (!token) token = document.First(TCT_STRUCTURE);
    rShadowAttr shadow;
    EXPECT_EQ(shadow.Read(token, row.name), row.found) << row.text;
    // A refused token leaves the record as it was, here at the default radius of 3.
    EXPECT_EQ(shadow.shd_radix, row.found ? 7.0 : 3.0) << row.text;
  }
  rShadowAttr shadow;
  EXPECT_FALSE(shadow.Read(nullptr, ""));
}

// A value of the wrong kind does not always mean the default. A quoted number leaves the radius at
// 3, but "maybe" turns the blur off although it is on by default, and an unknown shadow name gives
// type 0, which is no kind at all. A colour with three parts becomes opaque, so [1,2,3] reads as
// 0xFF010203, while a part above 255 turns the whole colour to opaque black. Of a repeated key the
// last one counts.
TEST(ShadowAttr, ReadsEachValueByItsKind) {
  struct Row {
    const char* keys;
    std::function<bool(const rShadowAttr&)> holds;
  } rows[] = {
      {"shd_radix = 4", [](const rShadowAttr& s) { return s.shd_radix == 4.0; }},
      {"shd_radix = \"4\"", [](const rShadowAttr& s) { return s.shd_radix == 3.0; }},
      {"shd_using = 1", [](const rShadowAttr& s) { return !s.shd_using; }},
      {"shd_using = On;shd_usebl = maybe", [](const rShadowAttr& s) { return s.shd_using && !s.shd_usebl; }},
      {"shd_type  = SHADOW_BLOB", [](const rShadowAttr& s) { return s.shd_type == 0; }},
      {"shd_type = SHADOW_3D;shd_head = TRACK_NE", [](const rShadowAttr& s) { return s.shd_type == 2 && s.shd_head == 1; }},
      {"shd_type = shadow_3d;shd_head = NE", [](const rShadowAttr& s) { return s.shd_type == 0 && s.shd_head == 3; }},
      {"shd_type = 2;shd_head = 1", [](const rShadowAttr& s) { return s.shd_type == 1 && s.shd_head == 3; }},
      {"shd_shclr = red;shd_sfosz = -1", [](const rShadowAttr& s) { return s.shd_shclr == 0xFFFF0000 && s.shd_sfosz == -1; }},
      {"shd_shclr = [1,2,3];shd_ofset = 1.5", [](const rShadowAttr& s) { return s.shd_shclr == 0xFF010203 && s.shd_ofset == 1.5; }},
      {"shd_shclr = [1,2,300];#shd_ofset = 1", [](const rShadowAttr& s) { return s.shd_shclr == 0xFF000000 && s.shd_ofset == 3; }},
      {"shd_radix = 1;shd_radix = 2;shd_depth = 5", [](const rShadowAttr& s) { return s.shd_radix == 2; }},
  };
  for (const Row& row : rows) {
    rShadowAttr shadow;
    // The helper must find the entry first, since otherwise a row that expects defaults would pass
    // without anything having been read.
    ASSERT_TRUE(read_entry(shadow, std::string("~{shadow_attr <") + row.keys + ">}", "")) << row.keys;
    EXPECT_TRUE(row.holds(shadow)) << row.keys << "\n" << entry_of(shadow, "", "");
  }
}

// Sizes are compared with a tolerance between 1e-15 and 1e-13. Adding 1e-15 to 3.0 does change the
// double, whose steps there are about 4.4e-16, so the first row passes because of the tolerance
// and not through rounding.
TEST(ShadowAttr, ComparesEveryFieldAndCopiesThem) {
  struct Row {
    const char* name;
    std::function<void(rShadowAttr&)> change;
    bool equal;
  } rows[] = {
      {"radius by 1e-15", [](rShadowAttr& s) { s.shd_radix += 1e-15; }, true},
      {"radius by 1e-13", [](rShadowAttr& s) { s.shd_radix += 1e-13; }, false},
      {"offset", [](rShadowAttr& s) { s.shd_ofset = 0; }, false},
      {"outline width", [](rShadowAttr& s) { s.shd_sfosz = 4; }, false},
      {"used", [](rShadowAttr& s) { s.shd_using = true; }, false},
      {"kind", [](rShadowAttr& s) { s.shd_type = 3; }, false},
      {"heading", [](rShadowAttr& s) { s.shd_head = 0; }, false},
      {"blur", [](rShadowAttr& s) { s.shd_usebl = false; }, false},
      {"colour", [](rShadowAttr& s) { s.shd_shclr = 0xFE000000; }, false},
      {"outline", [](rShadowAttr& s) { s.shd_sfout = true; }, false},
  };
  const rShadowAttr original;
  for (const Row& row : rows) {
    rShadowAttr changed;
    row.change(changed);
    // Both directions are checked, as the comparison has to be symmetric.
    EXPECT_EQ(changed.Equals(&original), row.equal) << row.name;
    EXPECT_EQ(original.Equals(&changed), row.equal) << row.name;
    rShadowAttr copy;
    copy.Assign(&changed);
    EXPECT_EQ(entry_of(copy, "", ""), entry_of(changed, "", "")) << row.name;
    // The written text has only two decimals and cannot show a change of 1e-13, so the copy is
    // compared by value as well.
    EXPECT_TRUE(copy.Equals(&changed)) << row.name;
  }
  EXPECT_FALSE(original.Equals(nullptr));
  rShadowAttr kept;
  kept.shd_radix = 8;
  // Assigning null is a no-op and does not reset the record.
  kept.Assign(nullptr);
  EXPECT_EQ(kept.shd_radix, 8);
}

// ---- the shadow on a drawing context ----

// A context whose shadow state is none of the defaults, so that what Apply leaves shows.
void preset(cRendererSurface& rs) {
  // The same preset goes on both contexts of a row, so whatever Apply does not touch still
  // matches.
  rs.SetCastShadow(11, 22, 33, 44, 55);
  rs.SetShadowDirection(SHADOW_N);
  rs.SetShadowEffect(SHADOW_SOLID);
  rs.SetShadowBlur(1.25);
  rs.SetShadowColor(0x80102030);
  rs.SetDropShadow(7);
}

// Gathers the context's shadow into a comparable value, so that a row checks the whole state and
// not chosen fields.
zef_test::tFields shadow_state(const cRendererSurface& rs) { return zef_test::shadow_fields(*rs.GetShadow()); }

// Apply takes the mode from its kind argument, or from the record's own type when that is 0. The
// record's offset goes to the mode and its radius to the blur. The answer is false only in the
// rows where the shadow is not used, and then the context stays as it was.
TEST(ShadowAttr, AppliesItsShadowToAContext) {
  struct Row {
    const char* name;
    std::function<void(rShadowAttr&)> change;
    uint8_t kind;
    bool answer;
    // The same state set by hand on a second context; none when nothing may change.
    std::function<void(cRendererSurface&)> expected;
  } rows[] = {
      {"a 3D shadow to the north-east leans one way",
       [](rShadowAttr& s) {
         // The north-east lean uses 20, 110 and 35; the last argument, 3.5, is the record's
         // offset.
         s.shd_type = 2;
         s.shd_head = SHADOW_NE;
       },
       0, true,
       [](cRendererSurface& rs) {
         rs.SetCastShadow(20, 110, 35, 0, 3.5);
         rs.SetShadowEffect(SHADOW_BLUR);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_NE);
         rs.SetShadowColor(0xC0FF8000);
       }},
      {"a 3D shadow to the south-west as to the north-east",
       [](rShadowAttr& s) {
         s.shd_type = 2;
         // South-west shares the cast values of north-east and differs only in the direction that
         // is set.
         s.shd_head = SHADOW_SW;
       },
       0, true,
       [](cRendererSurface& rs) {
         rs.SetCastShadow(20, 110, 35, 0, 3.5);
         rs.SetShadowEffect(SHADOW_BLUR);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_SW);
         rs.SetShadowColor(0xC0FF8000);
       }},
      {"a 3D shadow to the south-east leans the other way",
       [](rShadowAttr& s) { s.shd_type = 2; }, 0, true,
       [](cRendererSurface& rs) {
         // South-east gets values of its own, 70, 35 and 30, with the same offset of 3.5.
         rs.SetCastShadow(70, 35, 30, 0, 3.5);
         rs.SetShadowEffect(SHADOW_BLUR);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_SE);
         rs.SetShadowColor(0xC0FF8000);
       }},
      {"kind 1 draws a zoom shadow as a drop shadow",
       [](rShadowAttr& s) {
         s.shd_type = 3;
         // With the blur off the effect is solid, yet the blur amount of 2.5 is still set.
         s.shd_usebl = false;
       },
       1, true,
       [](cRendererSurface& rs) {
         // Kind 1 overrides the record's zoom type, so the offset goes to a drop shadow.
         rs.SetDropShadow(3.5);
         rs.SetShadowEffect(SHADOW_SOLID);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_SE);
         rs.SetShadowColor(0xC0FF8000);
       }},
      {"its own zoom", [](rShadowAttr& s) { s.shd_type = 3; }, 0, true,
       [](cRendererSurface& rs) {
         rs.SetZoomShadow(3.5);
         rs.SetShadowEffect(SHADOW_BLUR);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_SE);
         rs.SetShadowColor(0xC0FF8000);
       }},
      {"not used: nothing changes", [](rShadowAttr& s) { s.shd_using = false; }, 0, false, nullptr},
      {"not used, whatever the kind asked", [](rShadowAttr& s) { s.shd_using = false; }, 2, false, nullptr},
      {"an unknown kind: no mode, the rest set",
       [](rShadowAttr& s) { s.shd_type = shadow_kind_from_name("SHADOW_BLOB"); }, 0, true,
       [](cRendererSurface& rs) {
         // No mode is expected here: the name gives type 0, so the preset's mode stays while
         // effect, blur, direction and colour are replaced. The answer is still true.
         rs.SetShadowEffect(SHADOW_BLUR);
         rs.SetShadowBlur(2.5);
         rs.SetShadowDirection(SHADOW_SE);
         rs.SetShadowColor(0xC0FF8000);
       }},
  };
  for (const Row& row : rows) {
    rShadowAttr shadow;
    shadow.shd_using = true;
    shadow.shd_radix = 2.5;
    shadow.shd_ofset = 3.5;
    shadow.shd_shclr = 0xC0FF8000;
    // The row's change comes after the common values, so it can override any of them, the used
    // flag included.
    row.change(shadow);
    cRendererSurface applied, expected;
    preset(applied);
    preset(expected);
    const zef_test::tFields before = shadow_state(applied);
    EXPECT_EQ(shadow.Apply(applied, row.kind), row.answer) << row.name;
    // A row without an expected state compares against the untouched preset, which is how it
    // proves that nothing changed.
    if (row.expected) {
      row.expected(expected);
      // Guards the row itself: if the preset already equalled the expected state, an Apply that
      // did nothing would pass.
      EXPECT_NE(shadow_state(applied), before) << row.name;
    }
    EXPECT_EQ(shadow_state(applied), shadow_state(expected)) << row.name;
  }
}

}  // namespace
