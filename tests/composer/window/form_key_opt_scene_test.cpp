// The key picture: how the main key is labelled, and the pictures of two keys compared with
// golden pictures checked by eye once (tests/fixtures/composer/key_*.png,
// tests/support/zef_test_golden.h).
#include <gtest/gtest.h>

#include <vector>

#include "composer/window/form_key_opt.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test.h"
#include "support/zef_test_golden.h"
#include "tests/elements/zef_test_canvas.h"

namespace {

TEST(KeyPicture, LabelsTheMainKeyByItsCode) {
  struct rCase {
    int32_t code;
    eKeyLabel kind;
    const char* text;
  } const cases[] = {
      {32, KEY_LABEL_TWO_LINES, "Space~)Bar"},   {44, KEY_LABEL_TWO_LINES, "Print~)Screen"},
      {8, KEY_LABEL_TWO_LINES, "Back~)Space"},   {144, KEY_LABEL_TWO_LINES, "Num~)Lock"},
      {96, KEY_LABEL_TWO_LINES, "Num~)0"},       {105, KEY_LABEL_TWO_LINES, "Num~)9"},
      {108, KEY_LABEL_SHORT, ","},               {13, KEY_LABEL_SHORT, "Enter"},
      {27, KEY_LABEL_SHORT, "Esc"},              {111, KEY_LABEL_SHORT, "/"},
      {120, KEY_LABEL_LARGE, "F9"},              {123, KEY_LABEL_LARGE, "F12"},
      {65, KEY_LABEL_LARGE, "A"},                {48, KEY_LABEL_LARGE, "0"},
      {37, KEY_LABEL_ARROW, ""},                 {0, KEY_LABEL_NONE, ""},
      {47, KEY_LABEL_NONE, ""},                  {124, KEY_LABEL_NONE, ""},
      {-1, KEY_LABEL_NONE, ""},                  {1 << 30, KEY_LABEL_NONE, ""},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.code);
    const rKeyLabel label = key_cap_label(c.code);
    EXPECT_EQ(label.kind, c.kind);
    EXPECT_EQ(label.text, c.text);
  }
}

// Each arrow is one line 16 units long through the cap's centre, ending where it points.
TEST(KeyPicture, ArrowsPointTheirWay) {
  struct rCase {
    int32_t code;
    double x1, y1, x2, y2;
  } const cases[] = {
      {37, 147, 35, 163, 35},
      {38, 155, 27, 155, 43},
      {39, 163, 35, 147, 35},
      {40, 155, 43, 155, 27},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.code);
    const rKeyLabel label = key_cap_label(c.code);
    ASSERT_EQ(label.kind, KEY_LABEL_ARROW);
    EXPECT_EQ(label.x1, c.x1);
    EXPECT_EQ(label.y1, c.y1);
    EXPECT_EQ(label.x2, c.x2);
    EXPECT_EQ(label.y2, c.y2);
  }
}

TEST(KeyPicture, MatchesTheGoldenPictures) {
  struct rCase {
    const char* file;
    int32_t code;
    bool alt, ctrl, shift, win;
  } const cases[] = {
      {"key_ctrl_alt_f9.png", 120, true, true, false, false},
      {"key_space.png", 32, false, false, false, false},
      {"key_all_left.png", 37, true, true, true, true},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.file);
    rHotKey key;
    key.code = c.code;
    key.alt = c.alt, key.ctrl = c.ctrl, key.shift = c.shift, key.win_key = c.win;
    zef_test::Canvas picture(181, 121);
    cFontWinTT font;
    key_picture_draw(picture.rs, font, &key, 181, 121);
    zef_test::expect_golden(zef_test::fixture(std::string("composer/") + c.file), picture.bitmap);
  }
}

// The picture's pixels for a key with Ctrl and the code.
std::vector<uint32_t> drawn(int32_t code) {
  rHotKey key;
  key.code = code;
  key.ctrl = 1;
  zef_test::Canvas picture(181, 121);
  cFontWinTT font;
  key_picture_draw(picture.rs, font, &key, 181, 121);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < 121; ++y)
    for (int32_t x = 0; x < 181; ++x) pixels.push_back(picture.bitmap.GetPixel(x, y));
  return pixels;
}

// Any stored code draws: one the picture does not know shows the bare cap, as code 0 does.
TEST(KeyPicture, AnUnknownCodeDrawsTheCapWithoutLabel) {
  const std::vector<uint32_t> bare = drawn(0);
  for (const int32_t code : {-5, 255, 70000}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(drawn(code), bare);
  }
  EXPECT_NE(drawn(65), bare);
}

}  // namespace
