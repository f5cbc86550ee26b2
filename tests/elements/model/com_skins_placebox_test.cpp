// The placement box: its setters by field as the kind's table says, its reading of value
// properties with the table's tags, its text form, and its expressions followed as a whole.
#include "elements/model/com_skins_placebox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/core/zef_base_codes.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::FailingRoot;
using zef_test::ParsedProperty;
using zef_test::TestRoot;

// A kind's table as the element kinds write theirs: every field, two of them positions.
constexpr rPlaceKey cnKeys[] = {
    {PLACE_X, "x", VALUE_USE_POSITION, "T1", "T2"},
    {PLACE_Y, "y", VALUE_USE_POSITION, "T3", "T4"},
    {PLACE_WIDTH, "width", VALUE_USE_SIZE, "T5", "T6"},
    {PLACE_HEIGHT, "height", VALUE_USE_SIZE, "T7", "T8"},
    {PLACE_ANGLE, "angle", VALUE_USE_SIZE, "T9", "T10"},
};
// A kind that has only a point, with no tags.
constexpr rPlaceKey cnPointKeys[] = {
    {PLACE_X, "sx", VALUE_USE_POSITION, "", ""},
    {PLACE_Y, "sy", VALUE_USE_POSITION, "", ""},
};

// What a read did, or the tag it raised.
struct rRead {
  ePlaceRead answer = PLACE_READ_OTHER;
  std::string tag;
};
rRead read(rPlaceBox& box, const std::string& markup, rSkinObject* root, uint8_t& seen, bool raise = true) {
  ParsedProperty property(markup);
  rRead result;
  try {
    result.answer = box.Read(property.Get(), root, nullptr, seen, raise);
  } catch (const exError& error) {
    EXPECT_EQ(error.Code(), errRunTime) << markup;
    result.tag = error.Message();
  }
  return result;
}

TEST(PlaceBox, SetsEachFieldByTextAndByNumberAsItsKeySays) {
  // Scale 2 and offset 10: a position's number becomes 2n + 10, a size's 2n.
  TestRoot root(350, 350, 2, 10);
  struct Row {
    ePlace field;
    double number, read;  // set, read back
    const char* text;     // the field's text form after the number
  } rows[] = {
      {PLACE_X, 3, 16, ";x=3"},
      {PLACE_Y, -4, 2, ";y=-4"},
      {PLACE_WIDTH, 5, 10, ";width=5"},
      {PLACE_HEIGHT, 0.5, 1, ";height=0.5"},
      {PLACE_ANGLE, 30, 60, ";angle=30"},
  };
  for (const Row& row : rows) {
    rPlaceBox box(cnKeys);
    ASSERT_NE(box.Key(row.field), nullptr) << row.text;
    EXPECT_EQ(box.Text(row.field), "") << row.text;
    ASSERT_TRUE(box.SetNumber(row.field, &root, row.number)) << row.text;
    EXPECT_DOUBLE_EQ(box.Get(row.field), row.read) << row.text;
    EXPECT_EQ(box.Text(row.field), row.text);
    // An expression over the root's size (an expression's value takes the offset, whatever
    // the field).
    ASSERT_TRUE(box.Set(row.field, "scdx/2", &root, nullptr)) << row.text;
    EXPECT_EQ(box.Value(row.field).kind, VALUE_EXPRESSION) << row.text;
    EXPECT_DOUBLE_EQ(box.Get(row.field), 185) << row.text;
    EXPECT_EQ(box.Text(row.field), std::string(row.text).substr(0, std::string(row.text).find('=')) + "=\"scdx / 2\"");
    // The other fields stay unset.
    for (const rPlaceKey& key : cnKeys) {
      if (key.field != row.field) {
        EXPECT_EQ(box.Value(ePlace(key.field)).kind, VALUE_NONE) << row.text;
      }
    }
  }
}

TEST(PlaceBox, RefusesFieldsItsKindDoesNotHave) {
  TestRoot root;
  rPlaceBox box(cnPointKeys);
  EXPECT_EQ(box.Key(PLACE_ANGLE), nullptr);
  EXPECT_FALSE(box.Set(PLACE_ANGLE, "1", &root, nullptr));
  EXPECT_FALSE(box.SetNumber(PLACE_WIDTH, &root, 1));
  EXPECT_EQ(box.Value(PLACE_ANGLE).kind, VALUE_NONE);
  EXPECT_EQ(box.Text(PLACE_ANGLE), "");
  // A constant needs a root to scale it.
  EXPECT_FALSE(box.SetNumber(PLACE_X, nullptr, 1));
  ASSERT_TRUE(box.SetNumber(PLACE_X, &root, 7));
  ASSERT_TRUE(box.Set(PLACE_Y, "scdy", &root, nullptr));
  EXPECT_EQ(box.Text(), ";sx=7;sy=\"scdy\"");
}

TEST(PlaceBox, ReadsItsKeysWithTheirBitsAndTags) {
  struct Row {
    const char* name;
    const char* markup;
    bool failing_root;
    bool raise;
    ePlaceRead answer;
    const char* tag;
    uint8_t seen;
    const char* text;  // the box's text afterwards
  } rows[] = {
      {"a number", "~<y=4>", false, true, PLACE_READ_SET, "", 0x02, ";y=4"},
      {"an expression", "~<height=\"scdy/2\">", false, true, PLACE_READ_SET, "", 0x08, ";height=\"scdy / 2\""},
      {"an expression that does not parse, kept", "~<angle=\"(1\">", false, true, PLACE_READ_SET, "", 0x10,
       ";angle=\"(1\""},
      {"the word in capitals", "~<WIDTH=3>", false, true, PLACE_READ_SET, "", 0x04, ";width=3"},
      {"no value to set", "~<x=[1,2]>", false, true, PLACE_READ_SET, "", 0x00, ""},
      {"another property", "~<dx=3>", false, true, PLACE_READ_OTHER, "", 0x00, ""},
      {"a number the root cannot scale", "~<width=3>", true, true, PLACE_READ_OTHER, "T6", 0x04, ""},
      {"the same, not raised", "~<width=3>", true, false, PLACE_READ_FAILED, "", 0x04, ""},
      {"an expression needs no scale", "~<x=\"1+1\">", true, true, PLACE_READ_SET, "", 0x01, ";x=\"1 + 1\""},
  };
  for (const Row& row : rows) {
    TestRoot plain;
    FailingRoot failing;
    rPlaceBox box(cnKeys);
    uint8_t seen = 0;
    const rRead result = read(box, row.markup, row.failing_root ? &failing : &plain, seen, row.raise);
    EXPECT_EQ(result.answer, row.answer) << row.name;
    EXPECT_EQ(result.tag, row.tag) << row.name;
    EXPECT_EQ(seen, row.seen) << row.name;
    EXPECT_EQ(box.Text(), row.text) << row.name;
  }
}

TEST(PlaceBox, ReadsAnotherFormIntoTheSameFieldsAndAnswersFailuresOfKeysWithoutTags) {
  TestRoot root;
  rPlaceBox box(cnKeys);
  uint8_t seen = 0;
  ParsedProperty sx("~<sx=5>");
  EXPECT_EQ(box.Read(cnPointKeys, sx.Get(), &root, nullptr, seen), PLACE_READ_SET);
  EXPECT_EQ(seen, 0x01);
  EXPECT_DOUBLE_EQ(box.Get(PLACE_X), 5);
  EXPECT_EQ(box.Text(), ";x=5");
  EXPECT_EQ(box.Text(cnPointKeys), ";sx=5");
  // Its own table does not know the other form's words.
  EXPECT_EQ(box.Read(sx.Get(), &root, nullptr, seen), PLACE_READ_OTHER);

  FailingRoot failing;
  rPlaceBox point(cnPointKeys);
  ParsedProperty sy("~<sy=5>");
  seen = 0;
  EXPECT_EQ(point.Read(sy.Get(), &failing, nullptr, seen), PLACE_READ_FAILED);
  EXPECT_EQ(seen, 0x02);
}

TEST(PlaceBox, EveryFieldFollowsItsVariablesAndIsCopiedAndCleared) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  zef_test::TestVariable* w = zef_test::add_variable(list, "w", &root, "4");
  rPlaceBox box(cnKeys);
  for (const rPlaceKey& key : cnKeys) ASSERT_TRUE(box.Set(ePlace(key.field), "w", &root, &list));
  for (const rPlaceKey& key : cnKeys) EXPECT_EQ(box.Get(ePlace(key.field)), 4) << key.word;

  // Cached until invalidated, then every field reads the variable again.
  w->value.SetConstant(&root, 6);
  w->ResetExpressions();
  EXPECT_EQ(box.Get(PLACE_ANGLE), 4);
  box.Invalidate();
  for (const rPlaceKey& key : cnKeys) EXPECT_EQ(box.Get(ePlace(key.field)), 6) << key.word;

  // Rebound against another list, every field names that list's variable.
  cDrawEntries other(nullptr, '5', ROLE_NONE);
  zef_test::add_variable(other, "w", &root, "9");
  box.Rebind(&root, &other);
  for (const rPlaceKey& key : cnKeys) EXPECT_EQ(box.Get(ePlace(key.field)), 9) << key.word;

  rPlaceBox copy(cnKeys);
  copy.Assign(box);
  EXPECT_EQ(copy.Text(), box.Text());
  EXPECT_EQ(copy.Get(PLACE_HEIGHT), 9);
  copy.Clear();
  EXPECT_EQ(copy.Text(), "");
  EXPECT_EQ(copy.Get(PLACE_HEIGHT), 0);
  EXPECT_EQ(box.Get(PLACE_HEIGHT), 9);
}

}  // namespace
