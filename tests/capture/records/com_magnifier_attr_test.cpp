// The magnifier record: its shadow from the start, the names of its lens, glass and filter.
#include "capture/records/com_magnifier_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::RecordDocument;

// A fresh record already owns a used shadow, heading 3 with an outline width of 5. Reading a block
// replaces that state: with no shadow entry inside, the shadow pointer ends up null, so code that
// reads it after a load must check it first.
TEST(MagnifierAttr, AFreshRecordHasItsShadowUntilABlockWithoutOne) {
  auto lens = rTMagnAttr::Create();
  // The fatal form stops the test here, because the next lines dereference the shadow.
  ASSERT_NE(lens->shadow, nullptr);
  EXPECT_TRUE(lens->shadow->shd_using);
  EXPECT_EQ(lens->shadow->shd_head, 3);
  EXPECT_EQ(lens->shadow->shd_sfosz, 5.0);
  RecordDocument document("~[tool_magn <mag_factr = 3>]\r\n~]\r\n");
  EXPECT_TRUE(document.Read(*lens).answer);
  EXPECT_EQ(lens->shadow, nullptr);
  EXPECT_EQ(lens->mag_factr, 3);
  EXPECT_FALSE(lens->Equals(rTMagnAttr::Create().get()));
}

// Reading maps names to numbers, and a bare number is not taken as the value: "mag_filtr = 5"
// gives 12, not 5.
TEST(MagnifierAttr, ReadsAndWritesItsNames) {
  struct Row {
    const char* keys;
    std::function<bool(const rTMagnAttr&)> holds;
  } rows[] = {
      {"mag_shape = OVAL", [](const rTMagnAttr& m) { return m.mag_shape == LENS_RRECT; }},
      {"mag_shape = RECT", [](const rTMagnAttr& m) { return m.mag_shape == LENS_RECT; }},
      {"mag_shape = 0", [](const rTMagnAttr& m) { return m.mag_shape == LENS_CIRC; }},
      {"mag_gleff = LENS", [](const rTMagnAttr& m) { return m.mag_gleff == GLASS_NONE; }},
      {"mag_gleff = DEEP", [](const rTMagnAttr& m) { return m.mag_gleff == GLASS_DEEP; }},
      {"mag_filtr = LANCZOS", [](const rTMagnAttr& m) { return m.mag_filtr == 0; }},
      {"mag_filtr = MITCHELL", [](const rTMagnAttr& m) { return m.mag_filtr == 13; }},
      {"mag_filtr = 5", [](const rTMagnAttr& m) { return m.mag_filtr == 12; }},
  };
  for (const Row& row : rows) {
    RecordDocument document(std::string("~[tool_magn <") + row.keys + ">]~]");
    // Each row reads into its own fresh record, so no value carries over from the row before.
    auto lens = rTMagnAttr::Create();
    EXPECT_TRUE(document.Read(*lens).answer) << row.keys;
    EXPECT_TRUE(row.holds(*lens)) << row.keys << "\n" << block_of(*lens);
  }
  auto lens = rTMagnAttr::Create();
  // Writing needs a name for whatever number a field holds: filter 6 comes out as NONE, shape 9 as
  // RRECT and glass 3 as NONE.
  lens->mag_filtr = 6;
  lens->mag_shape = 9;
  lens->mag_gleff = 3;
  const std::string text = block_of(*lens);
  EXPECT_NE(text.find(";mag_filtr = NONE>]"), std::string::npos) << text;
  EXPECT_NE(text.find(";mag_shape = RRECT;"), std::string::npos) << text;
  EXPECT_NE(text.find(";mag_gleff = NONE;"), std::string::npos) << text;
}

}  // namespace
