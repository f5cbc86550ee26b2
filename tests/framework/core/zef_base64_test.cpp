#include "framework/core/zef_base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string decoded(std::string_view text, bool& ok, int64_t capacity = 64) {
  std::vector<char> out(size_t(capacity > 0 ? capacity : 1), '\x7F');
  int64_t size = -1;
  ok = base64_decode(text, out.data(), capacity, size);
  if (!ok) {
    EXPECT_EQ(size, 0) << text;
  }
  return std::string(out.data(), size_t(size > 0 ? size : 0));
}

TEST(Base64, KnownTextsBothWays) {
  // The standard's test vectors, and bytes that use the last two characters of the alphabet.
  const struct {
    std::string bytes, text;
  } rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(base64_encode(row.bytes.data(), int64_t(row.bytes.size())), row.text) << row.text;
    bool ok = false;
    EXPECT_EQ(decoded(row.text, ok), row.bytes) << row.text;
    EXPECT_TRUE(ok) << row.text;
  }
}

TEST(Base64, BrokenTextsAreRefused) {
  const char* rows[] = {
      "Zg",        // a cut group
      "Zm9vY",     // five characters
      "Zm9v\r\n",  // a line break
      "Zm 9",      // a blank
      "Zm9!",      // outside the alphabet
      "Zg==Zm8=",  // padding inside the text
      "Z===",      // three pads
      "====",
      "Zm=v",      // a pad before a character
      "Zm-_",      // the URL alphabet is not this one
  };
  for (const char* text : rows) {
    bool ok = true;
    decoded(text, ok);
    EXPECT_FALSE(ok) << text;
  }
}

TEST(Base64, NeverWritesBeyondTheCapacity) {
  bool ok = true;
  EXPECT_EQ(decoded("Zm9vYmFy", ok, 6), "foobar");
  EXPECT_TRUE(ok);
  decoded("Zm9vYmFy", ok, 5);
  EXPECT_FALSE(ok);
  EXPECT_EQ(base64_decoded_max(8), 6);
  EXPECT_EQ(base64_decoded_max(7), 3);
  EXPECT_EQ(base64_decoded_max(0), 0);
}

TEST(Base64, RandomBlocksRoundTrip) {
  std::mt19937 random(38);
  for (size_t size = 0; size < 70; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string text = base64_encode(bytes.data(), int64_t(size));
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    bool ok = false;
    EXPECT_EQ(decoded(text, ok, int64_t(size)), bytes) << size;
    EXPECT_TRUE(ok);
  }
}

}  // namespace

TEST(Base64, LinesAreBrokenAfterWholeGroupsAndAppended) {
  const std::string bytes(120, '\xA5');  // 40 groups
  const std::string flat = base64_encode(bytes.data(), int64_t(bytes.size()));
  struct {
    int32_t line_length;
    size_t size;  // what is appended to "x"
  } rows[] = {
      {0, 160},          // no breaks
      {76, 160 + 3 * 2},  // 76, 76, 8 characters
      {80, 160 + 2 * 2},  // exactly two lines
      {6, 160 + 40 * 2},  // rounded down to one group a line
  };
  for (const auto& row : rows) {
    std::string out = "x";
    base64_encode_append(bytes.data(), int64_t(bytes.size()), out, row.line_length);
    ASSERT_EQ(out.size(), 1 + row.size) << row.line_length;
    std::string joined;
    for (size_t at = 1; at < out.size();) {
      const size_t end = out.find("\r\n", at);
      const size_t stop = end == std::string::npos ? out.size() : end;
      if (row.line_length > 0) {
        EXPECT_NE(end, std::string::npos) << "the last line ends too";
        EXPECT_LE(stop - at, size_t(std::max(4, row.line_length)));
      }
      joined.append(out, at, stop - at);
      at = stop + (end == std::string::npos ? 0 : 2);
    }
    EXPECT_EQ(joined, flat) << row.line_length;
  }
  std::string empty;
  base64_encode_append(bytes.data(), 0, empty, 76);
  EXPECT_TRUE(empty.empty());
}
