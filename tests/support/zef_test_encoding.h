// Helpers for tests of encodings and of the insertable reader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/text/zef_encoding.h"
#include "framework/text/zef_encoding_registry.h"

namespace zef_test {

using tPoints = std::vector<int32_t>;

// What a walk or a read ends with at the end of the data, and the answer for a character
// or byte the code page lacks.
constexpr int32_t kEnd = errEncoding_NoDataAtThatPosition;
constexpr int32_t kNone = errEncoding_TextPointOutOfRange;

// A text of the given byte values.
inline std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

// Gives a text (a script text, or whatever takes its text from an encoding) the code
// points through a 32-bit encoding over them; answers what its SetText answers.
template <class Text>
bool set_points(Text& text, const std::u32string& points) {
  std::vector<int32_t> units(points.begin(), points.end());
  units.push_back(0);
  cEncoding encoding;
  EXPECT_GE(encoding.AttachBuffer(units.data(), 4, int32_t(points.size() * 4), 0), 0);
  return text.SetText(&encoding);
}

// Every TextPoint from First on through Next, then the negative value that ended the walk.
inline tPoints walk(cEncoding& encoding) {
  tPoints points;
  for (int32_t value = encoding.First();; value = encoding.Next()) {
    points.push_back(value);
    if (value < 0) break;
  }
  return points;
}

// The TextPoints an ASCII text stands for, followed by the end of data.
inline tPoints points_of(const std::string& text) {
  tPoints points;
  for (unsigned char c : text) points.push_back(c);
  points.push_back(errEncoding_NoDataAtThatPosition);
  return points;
}

// Every value of an opened reader from its first value on, up to and with the first negative.
inline tPoints drain(rInsertableReader& reader, int32_t first) {
  tPoints values{first};
  while (values.back() >= 0) values.push_back(insertable_reader_next(&reader));
  return values;
}

// Gives the test a fresh, empty encoding registry and leaves one behind: registrations are
// never removed, so tests that register must not see each other's classes.
class FreshEncodingRegistry {
public:
  FreshEncodingRegistry() { reset(); }
  ~FreshEncodingRegistry() { reset(); }
  FreshEncodingRegistry(const FreshEncodingRegistry&) = delete;
  FreshEncodingRegistry& operator=(const FreshEncodingRegistry&) = delete;

private:
  static void reset() {
    encodings_done();
    encodings_init();
  }
};

}  // namespace zef_test
