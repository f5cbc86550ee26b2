// Colour stops taken from SVG files: which stops pass, which gradient is read, and that a
// file without a passing stop, or one that is not XML, changes nothing.
#include "tools/gradients/com_gradient_svg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "elements/model/com_gradient.h"
#include "support/zef_test.h"

namespace {

// The body goes in unescaped, so a case can place malformed markup inside an otherwise proper
// document.
std::string svg(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// Neither value is escaped, so quotes and angle brackets in them would break the element.
std::string stop(const std::string& offset, const std::string& style) {
  return "<stop offset=\"" + offset + "\" style=\"" + style + "\"/>";
}

// A gradient with stops that no test's import gives, so any change shows.
std::unique_ptr<rGradient> marked() {
  auto g = rGradient::Create();
  g->c1 = 0xFF010203;
  g->c2 = 0xFF040506;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.25, 0xFF070809);
  // Set to a value of its own so the checks can tell that an import touches colours and stops but
  // not the kind.
  g->kind = 3;
  return g;
}

TEST(GradientSvgImport, StopStylesPassOnlyWhenExact) {
  struct Case {
    const char* style;
    bool passes;
    uint32_t color;
  };
  // The whole text has to match: the property name in any case, blanks allowed before the colon
  // but not after it, then # and exactly six hex digits with nothing following. A passing colour
  // gets full alpha, so #102030 becomes 0xFF102030.
  const Case cases[] = {
      {"stop-color:#FF8000", true, 0xFFFF8000},
      {"stop-color:#ff80a0", true, 0xFFFF80A0},
      {"STOP-Color:#0000fF", true, 0xFF0000FF},
      {"stop-color  :#102030", true, 0xFF102030},  // blanks before the colon
      {"stop-color:#FF8000;stop-opacity:1", false, 0},
      {"stop-color:#FF8000;", false, 0},
      {"stop-color: #FF8000", false, 0},
      {" stop-color:#FF8000", false, 0},
      {"stop-color:#F80", false, 0},
      {"stop-color:FF8000", false, 0},
      {"stop-color:#FF800", false, 0},
      {"stop-color:#FF80001", false, 0},
      {"stop-color:#GG8000", false, 0},
      {"stop-colour:#FF8000", false, 0},
      {"color:#FF8000", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    uint32_t color = 0;
    EXPECT_EQ(gradient_svg_stop_color(c.style, color), c.passes);
    if (c.passes) {
      EXPECT_EQ(color, c.color);
    }
    // The same through a file: a passing stop sets c1, a refused one changes nothing.
    auto g = marked();
    // The answer is true for refused styles too, because it tells whether the file was readable
    // and held a gradient, not whether a stop passed.
    EXPECT_TRUE(gradient_svg_import_bytes(svg("<linearGradient>" + stop("0", c.style) + "</linearGradient>"), g.get()));
    EXPECT_EQ(g->c1, c.passes ? c.color : 0xFF010203u);
    // A lone passing stop becomes c1 and leaves no inner stops, so the marked list is dropped.
    // After a refused one the marked list must still be there.
    EXPECT_EQ(g->stops == nullptr, c.passes);
  }
}

TEST(GradientSvgImport, OffsetsArePlainNumbersWithEitherSeparator) {
  // A sign, a leading point and a comma as separator are accepted, and a negative value is not
  // raised to 0. Text that is not wholly a number gives 0, not the part that could be read: "40%"
  // is neither 0.4 nor 40, and "0.4.1" is not 0.4.
  const std::pair<const char*, double> cases[] = {
      {"0.4", 0.4}, {"0,4", 0.4}, {"1", 1.0}, {".5", 0.5}, {"-0.25", -0.25}, {"40%", 0.0},
      {"4e-1", 0.0}, {" 0.4", 0.0}, {"0.4.1", 0.0}, {"", 0.0}, {"abc", 0.0}, {"+", 0.0},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_DOUBLE_EQ(gradient_svg_stop_offset(text), value);
  }
  EXPECT_EQ(gradient_svg_stop_offset(nullptr), 0.0);
}

TEST(GradientSvgImport, StopsBecomeEndsAndInnerStops) {
  const std::string red = "stop-color:#FF0000", green = "stop-color:#00FF00", blue = "stop-color:#0000FF";
  struct Case {
    const char* name;
    std::string body;
    uint32_t c1, c2;
    std::vector<double> inner;
  };
  // The first passing stop gives c1, the last gives c2 and those between become inner stops with
  // their offsets. In "refused stops are skipped" red, green and the upper-case STOP in blue
  // remain, so only 0.6 is inner. The offsets of the end stops are not kept. With a single stop c2
  // keeps its marked value 0xFF040506 while the inner list is emptied.
  const Case cases[] = {
      {"three stops", "<linearGradient>" + stop("0", red) + stop("0.4", green) + stop("1", blue) + "</linearGradient>",
       0xFFFF0000, 0xFF0000FF, {0.4}},
      {"one stop sets c1 only", "<linearGradient>" + stop("0.5", green) + "</linearGradient>", 0xFF00FF00, 0xFF040506, {}},
      {"refused stops are skipped",
       "<linearGradient>" + stop("0", red) + stop("0.3", "stop-color:#123") + stop("0.6", green) +
           "<STOP offset=\"0.7\" style=\"stop-color:#0000FF\"/></linearGradient>",
       0xFFFF0000, 0xFF0000FF, {0.6}},
      {"only direct children", "<linearGradient><g>" + stop("0.5", green) + "</g>" + stop("0", red) + stop("1", blue) +
           "</linearGradient>", 0xFFFF0000, 0xFF0000FF, {}},
      {"the first linear one", "<defs><radialGradient>" + stop("0", green) + "</radialGradient></defs>" +
           "<linearGradient>" + stop("0", red) + "</linearGradient><linearGradient>" + stop("0", blue) +
           "</linearGradient>", 0xFFFF0000, 0xFF040506, {}},
      {"radial without linear", "<radialGradient>" + stop("0", green) + stop("1", red) + "</radialGradient>" +
           "<radialGradient>" + stop("0", blue) + "</radialGradient>", 0xFF00FF00, 0xFFFF0000, {}},
      {"a linear one without stops wins over radial",
       "<radialGradient>" + stop("0", green) + "</radialGradient><linearGradient/>", 0xFF010203, 0xFF040506, {0.25}},
      // What follows the first linear gradient's end is only checked, never read.
      {"a gradient nested in the first ends with it",
       "<linearGradient>" + stop("0", red) + "<linearGradient>" + stop("0.5", green) + "</linearGradient>" +
           stop("1", blue) + "</linearGradient>" + stop("0.2", green) + "<linearGradient>" + stop("0", green) +
           "</linearGradient>",
       0xFFFF0000, 0xFF0000FF, {}},
      {"stops after the end are not read",
       "<g><linearGradient>" + stop("0", red) + stop("1", blue) + "</linearGradient></g><g>" + stop("0.5", green) +
           "</g><radialGradient>" + stop("0", green) + "</radialGradient>",
       0xFFFF0000, 0xFF0000FF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = marked();
    ASSERT_TRUE(gradient_svg_import_bytes(svg(c.body), g.get()));
    EXPECT_EQ(g->c1, c.c1);
    EXPECT_EQ(g->c2, c.c2);
    EXPECT_EQ(g->kind, 3);
    std::vector<double> inner;
    // The list counts from 1, and a null list means no inner stops. The offsets are then compared
    // exactly, so the parsed 0.4 must be the same double as the literal.
    if (g->stops) for (int32_t i = 1; i <= g->stops->Count(); ++i) inner.push_back(g->stops->At(i)->offs);
    EXPECT_EQ(inner, c.inner);
  }
}

TEST(GradientSvgImport, FailuresChangeNothing) {
  // Holds a stop that passes, so an importer that wrote colours before it had checked the whole
  // document would be caught by a changed c1.
  const std::string good = "<linearGradient>" + stop("0", "stop-color:#FF0000") + "</linearGradient>";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A file without a gradient fails, unlike one whose gradient has no passing stop. In the last
  // case each entity from b to f repeats the one before it 16 times, so a single &f; stands for 16
  // to the fifth power, 1,048,576 copies of a, and the text asks for four of them.
  const Case cases[] = {
      {"no gradient", svg("<rect/>")},
      {"malformed after a passing stop", svg(good) + "<"},
      {"a wrong end tag after the gradient", svg(good + "<g></h>")},
      {"an attribute twice after the gradient", svg(good + "<g a=\"1\" a=\"2\"/>")},
      {"not closed", "<svg>" + good},
      {"not XML", "stop-color:#FF0000"},
      {"empty", ""},
      {"entity bomb", "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><svg>" +
                          good + "<t>&f;&f;&f;&f;</t></svg>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = marked();
    auto before = std::unique_ptr<rGradient>(g->Clone());
    EXPECT_FALSE(gradient_svg_import_bytes(c.bytes, g.get()));
    // Compares the whole record, so fields the import has no business with are covered as well.
    EXPECT_TRUE(g->Equals(before.get()));
  }
  // A readable file without a passing stop answers true and changes nothing.
  auto g = marked();
  auto before = std::unique_ptr<rGradient>(g->Clone());
  EXPECT_TRUE(gradient_svg_import_bytes(svg("<linearGradient>" + stop("0", "stop-color:red") + "</linearGradient>"), g.get()));
  EXPECT_TRUE(g->Equals(before.get()));
  // Valid bytes do not help without a gradient to fill: null answers false.
  EXPECT_FALSE(gradient_svg_import_bytes(svg(good), nullptr));
}

TEST(GradientSvgImport, FilesAreReadWithinTheBound) {
  zef_test::TempDir dir;
  const std::string body = svg("<linearGradient>" + stop("0", "stop-color:#FF0000") + "</linearGradient>");
  {
    // The temporary stream closes at the end of this statement and the larger one at the end of
    // the block, so both files are completely written before the imports below read them.
    std::ofstream(dir / "a.SVG", std::ios::binary) << body;
    // Over the bound by padding inside a comment: refused before it is parsed.
    std::ofstream big(dir / "big.svg", std::ios::binary);
    // A comment after the root element is legal XML and the body before it would import, so the
    // size is the only ground for refusal.
    big << body << "<!--" << std::string(size_t(cnGradientSvgMaxBytes), ' ') << "-->";
  }
  auto g = marked();
  EXPECT_TRUE(gradient_svg_import(dir / "a.SVG", g.get()));
  EXPECT_EQ(g->c1, 0xFFFF0000u);
  // Starts again from the marked gradient because the successful import changed c1. The three
  // refused imports then share it, and the one check at the end covers them all.
  g = marked();
  EXPECT_FALSE(gradient_svg_import(dir / "big.svg", g.get()));
  EXPECT_FALSE(gradient_svg_import(dir / "missing.svg", g.get()));
  EXPECT_FALSE(gradient_svg_import(dir.path().string(), g.get()));
  EXPECT_EQ(g->c1, 0xFF010203u);
}

TEST(GradientSvgImport, ManyStopsKeepTheLastAsC2) {
  std::string body = "<linearGradient>";
  // The first green stop becomes c1, which leaves the maximum plus 99 candidates for the inner
  // list. The list stops at the maximum, yet reading goes on, since the blue stop that follows all
  // of them still has to become c2.
  for (int32_t i = 0; i < cnGradientMaxStops + 100; ++i) body += stop("0.5", "stop-color:#00FF00");
  body += stop("1", "stop-color:#0000FF") + "</linearGradient>";
  auto g = marked();
  ASSERT_TRUE(gradient_svg_import_bytes(svg(body), g.get()));
  EXPECT_EQ(g->c2, 0xFF0000FFu);
  ASSERT_NE(g->stops, nullptr);
  EXPECT_EQ(g->stops->Count(), cnGradientMaxStops);
}

}  // namespace
