/*
 * Pins the exact spellings that connect stored setting codes with their names, in both directions
 * where both exist. Simple vocabularies run through one table-driven test, while text styles are
 * lists and first have to be parsed out of a small piece of ZodiZero text. The last test covers
 * the numbered list of filter choices, whose order differs from the codes. Changing a name or a
 * code breaks these tables, and settings already written with it would read differently.
 */
#include "controls/jobs/qln_commons_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/zef_base_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

// One set of names with its two converters. A null to_name marks a vocabulary that is only read.
// The fallback is the code that an unknown name reads as, and its name is what an unknown code
// writes.
struct Vocabulary {
  const char* what;
  std::string (*to_name)(uint8_t);
  uint8_t (*from_name)(std::string_view);
  std::vector<std::pair<uint8_t, std::string>> names;
  uint8_t fallback;
};

TEST(SettingNames, EveryNameBothWaysAndTheFallbacks) {
  const Vocabulary vocabularies[] = {
      {"image format", image_format_to_name, image_format_from_name,
       {{0, "JPG"}, {1, "PNG"}, {2, "JNG"}, {3, "BMP"}, {4, "PDF"}, {5, "GIF"}, {6, "SSH"}}, 2},
      {"resample filter", resample_filter_to_name, resample_filter_from_name,
       {{0, "NONE"}, {1, "BILINEAR"}, {2, "HANNING"}, {3, "HERMITE"}, {4, "QUADRIC"}, {5, "BICUBIC"},
        {11, "HAMMING"}, {12, "KAISER"}, {13, "MITCHELL"}, {14, "GAUSSIAN"}},
       0},
      {"pixel order", nullptr, pixel_order_from_name,
       {{1, "DEFAULT"}, {2, "RGB"}, {3, "BGR"}, {4, "RGBA"}, {5, "BGRA"}, {6, "ARGB"}, {7, "ABGR"}}, 0},
      {"shadow kind", shadow_kind_to_name, shadow_kind_from_name,
       {{0, "SHADOW_NONE"}, {1, "SHADOW_DROP"}, {2, "SHADOW_3D"}, {3, "SHADOW_ZOOM"}}, 0},
      {"track handle", track_handle_to_name, track_handle_from_name,
       {{0, "TRACK_NW"}, {1, "TRACK_NE"}, {2, "TRACK_SW"}, {3, "TRACK_SE"}, {4, "TRACK_N"}, {5, "TRACK_W"},
        {6, "TRACK_E"}, {7, "TRACK_S"}},
       3},
      {"align", align_to_name, align_from_name,
       {{0, "ALIGN_NONE"}, {1, "ALIGN_LEFT"}, {2, "ALIGN_RIGHT"}, {3, "ALIGN_CENTER"}, {4, "ALIGN_TOP"},
        {5, "ALIGN_BOTTOM"}, {6, "ALIGN_JUSTIFY"}, {7, "ALIGN_WIDTH"}},
       0},
      {"size class", size_class_to_name, size_class_from_name,
       {{0, "SMALL"}, {1, "MEDIUM"}, {2, "LARGE"}, {3, "CUSTOM"}}, 3},
  };
  for (const Vocabulary& v : vocabularies) {
    SCOPED_TRACE(v.what);
    // Taken from the table, so image format, with fallback 2, expects "JNG" for a code such as
    // 200. Pixel order has no entry for its fallback 0 and leaves this empty, which does no harm
    // because it has no to_name to check.
    std::string fallback_name;
    for (const auto& [code, name] : v.names) {
      if (v.to_name) {
        EXPECT_EQ(v.to_name(code), name);
      }
      EXPECT_EQ(v.from_name(name), code) << name;
      if (code == v.fallback) fallback_name = name;
      // Names compare exactly: another case or a trailing blank reads the fallback.
      std::string lower = name;
      // The cast matters because std::tolower is undefined for negative values other than EOF,
      // which a plain char can hold.
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(v.from_name(name + " "), v.fallback) << name;
      EXPECT_EQ(v.from_name(lower), v.fallback) << name;
    }
    EXPECT_EQ(v.from_name(""), v.fallback);
    EXPECT_EQ(v.from_name("UNKNOWN"), v.fallback);
    if (!v.to_name) continue;
    // Every code outside the table writes the fallback's name.
    for (int code = 0; code < 256; ++code) {
      bool known = false;
      // Codes need not be contiguous: the resample filters skip 6 to 10, and those gaps must give
      // the fallback name just as codes above the table do.
      for (const auto& entry : v.names) known = known || entry.first == code;
      if (!known) {
        EXPECT_EQ(v.to_name(uint8_t(code)), fallback_name) << code;
      }
    }
  }
  // The cases the settings meet most: a lower-case extension, a filter without a name here.
  EXPECT_EQ(image_format_from_name("jpg"), 2);
  EXPECT_EQ(image_format_from_name("png"), 2);
  EXPECT_EQ(resample_filter_to_name(6), "NONE");
}

// The first property of a parsed span.
class Span {
public:
  // Wraps the value as the s property of a span, so "[TEXT_BOLD]" is parsed as "~<s=[TEXT_BOLD]>".
  explicit Span(const std::string& text) : mText("~<s=" + text + ">") {
    mFlow.reset(new cMemoryFlow(cMemoryFlow::CreateOnMemory(mText.data(), int64_t(mText.size()))));
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(mFlow->Open());
    EXPECT_TRUE(mParser.Open(mFlow.get())) << mText;
  }
  // Gives null when there is no first token or it holds no properties, so a value that does not
  // parse shows up as a missing property.
  const rTCProperty* Property() const {
    const rTCToken* token = mParser.First();
    return token && token->type == TCT_PROPERTIES ? token->properties->First() : nullptr;
  }

private:
  // Declaration order matters: the flow points into the text and the parser is opened on the flow,
  // so destruction has to run parser, flow, text.
  std::string mText;
  std::unique_ptr<cMemoryFlow> mFlow;
  cParserZodiZero mParser;
};

TEST(SettingNames, TextStylesBothWays) {
  const struct {
    sTextStyle style;
    const char* name;
  } written[] = {
      {0, "none"},
      {TEXT_BOLD, "[TEXT_BOLD]"},
      {TEXT_ITALIC, "[TEXT_ITALIC]"},
      {TEXT_BOLD | TEXT_ITALIC, "[TEXT_BOLD,TEXT_ITALIC]"},
      {0xFC, "none"},  // bits of no style
  };
  for (const auto& row : written) {
    EXPECT_EQ(text_style_to_name(row.style), row.name) << int(row.style);
    const Span span(row.name);
    // The mask drops bits that have no name: 0xFC is written as "none" and so reads back as 0, not
    // as 0xFC.
    EXPECT_EQ(text_style_from_token(span.Property()), row.style & (TEXT_BOLD | TEXT_ITALIC)) << row.name;
  }
  const struct {
    const char* value;
    sTextStyle style;
  } read[] = {
      {"[TEXT_ITALIC,TEXT_BOLD]", TEXT_BOLD | TEXT_ITALIC},
      {"[text_bold]", 0},                     // exactly as written
      {"[TEXT_BOLD,\"TEXT_ITALIC\"]", TEXT_BOLD},  // only words count
      {"[TEXT_BOLD,12,TEXT_UNDERLINE]", TEXT_BOLD},
      {"TEXT_BOLD", 0},  // no list
      {"\"[TEXT_BOLD]\"", 0},
  };
  for (const auto& row : read) {
    const Span span(row.value);
    // A null property also converts to 0, so without this check a value that failed to parse would
    // pass the rows that expect 0.
    ASSERT_NE(span.Property(), nullptr) << row.value;
    EXPECT_EQ(text_style_from_token(span.Property()), row.style) << row.value;
  }
  EXPECT_EQ(text_style_from_token(nullptr), 0);
}

// The index is a position counted from 1, not the filter code: index 3 gives code 3, but index 4
// gives code 2 and index 10 gives code 5.
TEST(SettingNames, FilterChoicesByIndex) {
  const struct {
    int32_t index;
    uint8_t code;
    const char* name;
    const char* description_start;
  } rows[] = {
      {1, 0, "None", "No smoothing, just nearest neighbour"},
      {2, 1, "Bilinear (fastest)", "Slightly better than nearest neighbour."},
      {3, 3, "Hermite", "Interpolates using Hermite spline interpolation."},
      {4, 2, "Hanning", "Medium quality image."},
      {5, 11, "Hamming", "Provides low pass filtering"},
      {6, 12, "Kaiser", "Least information loss"},
      {7, 14, "Gaussian", "Does better job at attenuating the aliases"},
      {8, 4, "Quadric", "Performance optimized filter"},
      {9, 13, "Mitchell", "Quality compromise, but excellent for upsampling."},
      {10, 5, "Bicubic (slowest)", "Works by determining a weighted average of the 4 x 4 array"},
  };
  for (const auto& row : rows) {
    // No row expects 99, so a call that leaves the code unset cannot pass by chance.
    uint8_t code = 99;
    std::string name, description;
    resample_filter_by_index(row.index, code, name, description);
    EXPECT_EQ(code, row.code) << row.index;
    EXPECT_EQ(name, row.name) << row.index;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(description.rfind(row.description_start, 0), 0u) << row.index << ": " << description;
    // Every choice names a filter the settings can write.
    EXPECT_NE(resample_filter_to_name(code), code == 0 ? "" : "NONE") << row.index;
  }
  // 0 and 11 lie just outside the valid range of 1 to 10. A bad index must leave all three outputs
  // as they were.
  for (int32_t index : {0, 11, -1, 1000}) {
    uint8_t code = 99;
    std::string name = "kept", description = "kept too";
    resample_filter_by_index(index, code, name, description);
    EXPECT_EQ(code, 99) << index;
    EXPECT_EQ(name, "kept") << index;
    EXPECT_EQ(description, "kept too") << index;
  }
}

}  // namespace
