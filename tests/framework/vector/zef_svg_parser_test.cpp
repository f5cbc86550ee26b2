/*
 * Drives the SVG parser directly, without an XML reader, and checks how it turns attribute texts
 * into matrices, colours, gradient references, style pairs and entries on a stack of attributes.
 * The parsing calls tested on their own raise an error with a code and a tag, which raised_by
 * captures. ParseAttr instead returns false and records the error in the image's log, and a broken
 * element shows in Failed. Attribute tests push an entry first, because CurrentAttributes raises
 * on an empty stack.
 */
#include "framework/vector/zef_svg_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/zef_test_svg.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A parser driven without expat, over an empty image.
struct ParserFixture : ::testing::Test {
  // Declared before the parser, which is given its address: members are built in this order and
  // destroyed in reverse, so the image outlives the parser. Googletest builds a new fixture for
  // each test, but the cases looped over inside one test share both objects.
  cImageSVG image;
  cSVGParser parser{&image, nullptr};
};

// Note that shx multiplies y and shy multiplies x. For matrix(1 2 3 4 5 6) the point (1,1) gives x
// = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 = 12.
std::pair<double, double> apply(const rAffineMatrix& m, double x, double y) {
  return {m.sx * x + m.shx * y + m.tx, m.shy * x + m.sy * y + m.ty};
}

using SvgTransform = ParserFixture;

// The last transform of a list acts on the point first. With "translate(10,20) scale(2)" the point
// (1,1) becomes (2,2) and then (12,22); in the other order it becomes (11,21) and then (22,42).
// Separators are loose: a sign can start the next number, a unit is dropped, and a missing closing
// parenthesis at the end is accepted.
TEST_F(SvgTransform, EveryTransformOfAListInOrder) {
  struct Case {
    const char* text;
    double x, y;    // a point
    // For a rotation about (10,10), the point (20,10) lies 10 to the right of the centre; a
    // quarter turn puts it 10 along y, at (10,20).
    double tx, ty;  // where it lands
  } cases[] = {
      {"translate(10,20) scale(2)", 1, 1, 12, 22},
      {"scale(2) translate(10,20)", 1, 1, 22, 42},
      {"translate(10 20)", 1, 1, 11, 21},
      {"translate(10)", 1, 1, 11, 1},
      {"translate(.5,1e1)", 1, 1, 1.5, 11},
      {"translate(-.5-.5)", 0, 0, -0.5, -0.5},
      {"rotate(90)", 1, 0, 0, 1},
      {"rotate (45)", 1, 0, std::sqrt(0.5), std::sqrt(0.5)},
      {"rotate(90 10 10)", 20, 10, 10, 20},
      {"rotate(90,10,10)", 20, 10, 10, 20},
      {"scale(2,3)", 1, 1, 2, 3},
      {"scale(2)", 1, 1, 2, 2},
      {"skewX(45)", 0, 1, 1, 1},
      {"skewY(45)", 1, 0, 1, 1},
      {"matrix(1 2 3 4 5 6)", 1, 1, 9, 12},
      {"MATRIX(1,2,3,4,5,6)", 1, 1, 9, 12},
      {" translate(1,1) , rotate(90) ", 1, 0, 1, 2},
      {"translate(1,1)rotate(90)", 1, 0, 1, 2},
      {"translate(10px, 5)", 0, 0, 10, 5},
      {"translate(3, 4", 0, 0, 3, 4},
      {"", 7, 8, 7, 8},
      {"   ", 7, 8, 7, 8},
  };
  for (const Case& c : cases) {
    // Parsing multiplies into the matrix it is given, so each case needs a fresh identity.
    rAffineMatrix m = affine_identity();
    parser.ParseTransform(c.text, m);
    const auto [x, y] = apply(m, c.x, c.y);
    // A tolerance is needed because the sine and cosine of converted degrees are not exact; the
    // cosine of 90 degrees comes out as a tiny number, not zero.
    EXPECT_NEAR(x, c.tx, 1e-12) << c.text;
    EXPECT_NEAR(y, c.ty, 1e-12) << c.text;
  }
}

// The point is scaled first and then moved: (1,1) becomes (2,2) and then (102,2). Multiplied the
// other way round, x would be 202.
TEST_F(SvgTransform, NewTransformActsInsideTheMatrixThere) {
  rAffineMatrix m = affine_identity();
  parser.ParseTransform("translate(100,0)", m);
  parser.ParseTransform("scale(2)", m);
  const auto [x, y] = apply(m, 1, 1);
  EXPECT_EQ(x, 102);
  EXPECT_EQ(y, 2);
}

// A wrong count of numbers, an unknown name, a name without parentheses and a number too large for
// a double each raise errSVG. One bad transform fails the list even after a good one, as in
// "translate(1) zoom(2)".
TEST_F(SvgTransform, Errors) {
  struct Case {
    const char* text;
    // Compared letter for letter; the name in it appears in upper case, however the text wrote it.
    const char* tag;
  } cases[] = {
      {"matrix(1 2 3)", "{cSVGParser.ParseTransform,count<>6}"},
      {"rotate(1 2)", "{cSVGParser.ParseTransform,count<>1 or 3}"},
      {"rotate()", "{cSVGParser.ParseTransform,count<>1 or 3}"},
      {"scale()", "{cSVGParser.ParseTransform,count=0}"},
      {"skewX()", "{cSVGParser.ParseTransform,count=0}"},
      {"skewY( )", "{cSVGParser.ParseTransform,count=0}"},
      {"translate(1,2,3,4,5,6,7)", "{cSVGParser.ParseTransform,count>6}"},
      {"turn(1)", "{cSVGParser.ParseTransform,trid=\"TURN\"}"},
      {"translate(1) zoom(2)", "{cSVGParser.ParseTransform,trid=\"ZOOM\"}"},
      {"rotate 45", "{cSVGParser.ParseTransform,trid=\"ROTATE\"}"},
      {"(1)", "{cSVGParser.ParseTransform,trid=\"(\"}"},
      {"scale(1e999)", "{cSVGParser.ParseTransform,range}"},
  };
  for (const Case& c : cases) {
    rAffineMatrix m = affine_identity();
    const zef_test::Raised raised = zef_test::raised_by([&] { parser.ParseTransform(c.text, m); });
    EXPECT_EQ(raised.code, errSVG) << c.text;
    EXPECT_EQ(raised.tag, c.tag) << c.text;
  }
}

using SvgColor = ParserFixture;

// Three hex digits are doubled one by one, so "#f80" reads as ff, 88, 00, which is 255, 136, 0.
// Keywords and digits ignore case and leading spaces, and the word of eleven z's gives a fully
// transparent colour.
TEST_F(SvgColor, HexKeywordsAndTransparent) {
  struct Case {
    const char* text;
    uint8_t r, g, b, a;
  } cases[] = {
      {"#ff8000", 255, 128, 0, 255}, {"#FF8000", 255, 128, 0, 255}, {"#f80", 255, 136, 0, 255},
      {"  #0a0B0c", 10, 11, 12, 255}, {"red", 255, 0, 0, 255},     {"  Red", 255, 0, 0, 255},
      {"lightgoldenrodyellow", 250, 250, 210, 255}, {"grey", 128, 128, 128, 255},
      {"zzzzzzzzzzz", 0, 0, 0, 0},   {"ZZZZZZZZZZZ", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const rSVGColor color = parser.ParseColor(c.text);
    EXPECT_EQ(color.red, c.r) << c.text;
    EXPECT_EQ(color.green, c.g) << c.text;
    EXPECT_EQ(color.blue, c.b) << c.text;
    EXPECT_EQ(color.alpha, c.a) << c.text;
    // The weights add up to 256, so the shift by 8 keeps white at 255. Pure red gives 77 * 255 =
    // 19635, and so 76.
    EXPECT_EQ(color.grey, uint8_t((77 * c.r + 150 * c.g + 29 * c.b) >> 8)) << c.text;
  }
}

// After the "#" only three or six digits are taken; none, four and seven all fail, with a tag that
// mentions only 6. A word ends at the parenthesis, so "rgb(1,2,3)" is looked up as the name "rgb"
// and not found. An empty text, or one starting with a digit, is neither form and has its own tag.
TEST_F(SvgColor, Errors) {
  struct Case {
    const char* text;
    const char* tag;
  } cases[] = {
      {"#ff00", "{Length(cv)<>6}"},
      {"#ff00000", "{Length(cv)<>6}"},
      {"#", "{Length(cv)<>6}"},
      {"rgb(1,2,3)", "{not color_find_by_name(\"rgb\")}"},
      {"reddish", "{not color_find_by_name(\"reddish\")}"},
      {"123", "{case ph of else}"},
      {"", "{case ph of else}"},
  };
  for (const Case& c : cases) {
    const zef_test::Raised raised = zef_test::raised_by([&] { parser.ParseColor(c.text); });
    EXPECT_EQ(raised.code, errSVGColor) << c.text;
    EXPECT_EQ(raised.tag, c.tag) << c.text;
  }
  // A very long word is no colour and is not looked up.
  const std::string long_word(5000, 'a');
  // Only the code is compared, not the tag.
  EXPECT_EQ(zef_test::raised_by([&] { parser.ParseColor(long_word); }).code, errSVGColor);
}

using SvgGradientRef = ParserFixture;

TEST_F(SvgGradientRef, CompleteReferencesNameAKnownGradient) {
  for (const char* id : {"g1", "Sky"}) {
    // Names and values alternate and a null pointer ends the list.
    const char* attributes[] = {"id", id, nullptr};
    parser.StartElement("linearGradient", attributes);
    parser.EndElement("linearGradient");
  }
  // The lookups below make sense only if both gradients were read without an error.
  ASSERT_FALSE(parser.Failed());
  rSVGGradient* g1 = gradient_find_by_ref(image.Gradients(), "g1");
  rSVGGradient* sky = gradient_find_by_ref(image.Gradients(), "Sky");
  ASSERT_TRUE(g1 && sky);
  struct Case {
    const char* text;
    // Whether the text has the form of a reference, kept apart from whether it names something:
    // "url(#later)" is a reference with no gradient yet, "url(#g1" is none at all.
    bool reference;
    rSVGGradient* gradient;  // what a reference names; null for one not read yet
    // Written as in the text, although the lookup ignores case: "URL(#G1)" finds g1 and still
    // answers "G1".
    const char* id;
  } cases[] = {
      {"url(#g1)", true, g1, "g1"},
      {"URL(#G1)", true, g1, "G1"},
      {"  url(  #sky  )  ", true, sky, "sky"},
      {"url(#Sky)", true, sky, "Sky"},
      {"url(g1)", false, nullptr, ""},
      {"url(#g1", false, nullptr, ""},
      {"url(#g1 x)", false, nullptr, ""},
      {"uri(#g1)", false, nullptr, ""},
      {"url (#g1)", false, nullptr, ""},
      {"#g1", false, nullptr, ""},
      {"red", false, nullptr, ""},
      {"", false, nullptr, ""},
      {"url(#later)", true, nullptr, "later"},
      {"url(#)", true, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Reset for each case, so a gradient or id left from the case before cannot pass for an
    // answer.
    rSVGGradient* found = nullptr;
    std::string_view id;
    bool reference = false;
    const zef_test::Raised raised = zef_test::raised_by([&] { reference = parser.ParseGradientRef(c.text, found, id); });
    // Code 0 means that nothing was raised. A broken reference is no error at this level; the text
    // is simply reported as not being one.
    EXPECT_EQ(raised.code, 0) << c.text << ": " << raised.tag;
    EXPECT_EQ(reference, c.reference) << c.text;
    EXPECT_EQ(found, c.gradient) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
}

using SvgStyle = ParserFixture;

// Parts are split at ";" and empty ones skipped. The first ":" separates name and value, so
// "a:b:c" gives the value "b:c". Space around names and values is trimmed, but space inside a
// value stays.
TEST_F(SvgStyle, PairsToTheHandler) {
  struct Case {
    const char* text;
    Pairs pairs;
  } cases[] = {
      {"fill:red", {{"fill", "red"}}},
      {"fill:red; stroke : blue ;stroke-width:2", {{"fill", "red"}, {"stroke", "blue"}, {"stroke-width", "2"}}},
      {"font-family: Times New Roman ;", {{"font-family", "Times New Roman"}}},
      {";; a:b;\tc:\td\n", {{"a", "b"}, {"c", "d"}}},
      {"", {}},
      {"a:b:c", {{"a", "b:c"}}},
  };
  for (const Case& c : cases) {
    Pairs got;
    parser.ParseStyleText(c.text, [&](std::string_view name, std::string_view value) {
      // The views are copied into strings, because the pairs are compared only after the parse has
      // returned.
      got.emplace_back(std::string(name), std::string(value));
      return true;
    });
    EXPECT_EQ(got, c.pairs) << c.text;
  }
}

// A part without a colon or without a value raises an error, also when it follows a good pair. The
// handler used here accepts everything, so the error comes from the text itself.
TEST_F(SvgStyle, Errors) {
  const char* broken[] = {"fill", "fill:", "fill: ", "a:b;fill", "fill red"};
  for (const char* text : broken) {
    const zef_test::Raised raised =
        zef_test::raised_by([&] { parser.ParseStyleText(text, [](std::string_view, std::string_view) { return true; }); });
    EXPECT_EQ(raised.code, errSVG) << text;
    EXPECT_EQ(raised.tag, "{cSVGParser.ParseStyle}") << text;
  }
  // A handler that answers false stops the parse with a tag of its own, which tells a refused pair
  // from a malformed one.
  const zef_test::Raised raised =
      zef_test::raised_by([&] { parser.ParseStyleText("a:b", [](std::string_view, std::string_view) { return false; }); });
  EXPECT_EQ(raised.code, errSVG);
  EXPECT_EQ(raised.tag, "{cSVGParser.paircall}");
}

// ---- attributes on the style stack ----

using SvgAttributes = ParserFixture;

TEST_F(SvgAttributes, EachAttributeSetsItsField) {
  struct Case {
    const char* name;
    // Applied from left to right, so a later value replaces an earlier one, as where a colour
    // follows "none".
    Pairs attributes;
    // A plain function pointer is enough, since the lambdas capture nothing. Each one looks at the
    // entry after all attributes of its case have been read.
    bool (*check)(const rSVGAttributes&);
  } cases[] = {
      {"fill colour", {{"fill", "#0000ff"}}, [](const rSVGAttributes& a) { return a.fill_on && a.fill_color.blue == 255; }},
      {"fill none", {{"fill", "none"}}, [](const rSVGAttributes& a) { return !a.fill_on; }},
      {"fill none then colour", {{"FILL", "NONE"}, {"fill", "red"}},
       [](const rSVGAttributes& a) { return a.fill_on && a.fill_color.red == 255; }},
      {"stroke colour turns the stroke on", {{"stroke", "blue"}},
       [](const rSVGAttributes& a) { return a.stroke_on && a.stroke_color.blue == 255; }},
      {"stroke none", {{"stroke", "red"}, {"stroke", "none"}}, [](const rSVGAttributes& a) { return !a.stroke_on; }},
      {"stroke width alone draws no stroke", {{"stroke-width", "3"}},
       [](const rSVGAttributes& a) { return !a.stroke_on && a.stroke_width == 3; }},
      {"stroke width with a unit", {{"stroke-width", "0.5in"}}, [](const rSVGAttributes& a) { return a.stroke_width == 48; }},
      {"stroke width that is no length stays", {{"stroke-width", "2"}, {"stroke-width", "thick"}},
       [](const rSVGAttributes& a) { return a.stroke_width == 2; }},
      {"negative stroke width stays", {{"stroke-width", "-1"}}, [](const rSVGAttributes& a) { return a.stroke_width == 1; }},
      {"caps", {{"stroke-linecap", "round"}}, [](const rSVGAttributes& a) { return a.line_cap == SVG_CAP_ROUND; }},
      {"square cap", {{"stroke-linecap", " Square "}}, [](const rSVGAttributes& a) { return a.line_cap == SVG_CAP_SQUARE; }},
      {"unknown cap changes nothing", {{"stroke-linecap", "round"}, {"stroke-linecap", "pointed"}},
       [](const rSVGAttributes& a) { return a.line_cap == SVG_CAP_ROUND; }},
      {"round join", {{"stroke-linejoin", "round"}}, [](const rSVGAttributes& a) { return a.line_join == SVG_JOIN_ROUND; }},
      {"bevel join", {{"stroke-linejoin", "bevel"}}, [](const rSVGAttributes& a) { return a.line_join == SVG_JOIN_BEVEL; }},
      {"miter limit", {{"stroke-miterlimit", "10"}}, [](const rSVGAttributes& a) { return a.miter_limit == 10; }},
      // Below 1 is an error: drawn as 1, not as the spikes a smaller limit makes.
      {"miter limit below 1", {{"stroke-miterlimit", "0.25"}}, [](const rSVGAttributes& a) { return a.miter_limit == 1; }},
      {"transform", {{"transform", "translate(3,4)"}},
       [](const rSVGAttributes& a) { return a.transform.tx == 3 && a.transform.ty == 4; }},
      {"unknown attributes are ignored", {{"id", "x"}, {"class", "y"}, {"font-size", "12"}},
       [](const rSVGAttributes& a) { return a.fill_on && !a.stroke_on && a.stroke_width == 1; }},
      {"style pairs", {{"style", "fill:none;stroke:#00ff00;stroke-width:2px"}},
       [](const rSVGAttributes& a) { return !a.fill_on && a.stroke_on && a.stroke_color.green == 255 && a.stroke_width == 2; }},
      {"a style inside a style is not read", {{"style", "style:fill:none"}},
       [](const rSVGAttributes& a) { return a.fill_on; }},
      {"inherit keeps the value", {{"fill", "red"}, {"fill", "inherit"}, {"stroke-width", "inherit"}},
       [](const rSVGAttributes& a) { return a.fill_on && a.fill_color.red == 255 && a.stroke_width == 1; }},
  };
  for (const auto& c : cases) {
    // With nothing below it on the stack, a new entry starts from the defaults.
    parser.PushAttributes();
    // Unknown attributes and most odd values still answer true: they change nothing and are not
    // errors. A width of "0.5in" becomes 48, at 96 units to the inch.
    for (const auto& [name, value] : c.attributes) EXPECT_TRUE(parser.ParseAttr(name, value)) << c.name << ": " << name;
    EXPECT_TRUE(c.check(parser.CurrentAttributes().attributes)) << c.name;
    // Without this pop the next case would inherit from this one instead of starting from the
    // defaults.
    parser.PopAttributes();
  }
}

// The opacity is kept apart from the colour, so the order of the two does not matter and
// an opacity is inherited by a colour given inside.
TEST_F(SvgAttributes, OpacityAndColourInAnyOrder) {
  struct Case {
    const char* name;
    Pairs outer;  // on a group
    Pairs inner;  // on the shape
    // Opacity times 255, rounded: 0.5 gives 127.5 and so 128, .25 gives 63.75 and so 64. Values
    // outside 0 to 1 are clamped first, so 7 gives 255 and -1 gives 0.
    uint8_t fill_alpha, stroke_alpha;
  } cases[] = {
      {"colour then opacity", {}, {{"fill", "red"}, {"fill-opacity", "0.5"}}, 128, 255},
      {"opacity then colour", {}, {{"fill-opacity", "0.5"}, {"fill", "red"}}, 128, 255},
      {"opacity of the group", {{"fill-opacity", "0.5"}}, {{"fill", "red"}}, 128, 255},
      {"style order", {}, {{"style", "stroke-opacity:.25;stroke:blue"}}, 255, 64},
      {"clamped", {}, {{"fill-opacity", "7"}, {"stroke-opacity", "-1"}}, 255, 0},
      {"no number keeps the inherited opacity", {{"fill-opacity", "0.5"}}, {{"fill-opacity", "half"}}, 128, 255},
      {"transparent keyword stays transparent", {}, {{"fill", "zzzzzzzzzzz"}, {"fill-opacity", "0.5"}}, 0, 255},
  };
  for (const auto& c : cases) {
    parser.PushAttributes();
    for (const auto& [name, value] : c.outer) EXPECT_TRUE(parser.ParseAttr(name, value)) << c.name;
    // The second entry starts as a copy of the group's, which is how the shape comes by the outer
    // opacity.
    parser.PushAttributes();
    for (const auto& [name, value] : c.inner) EXPECT_TRUE(parser.ParseAttr(name, value)) << c.name;
    // Resolved joins opacity and colour only at this point. The two multiply, so a colour that is
    // already transparent stays at 0 whatever the opacity.
    const rSVGAttributes a = cSVGParser::Resolved(parser.CurrentAttributes());
    EXPECT_EQ(a.fill_color.alpha, c.fill_alpha) << c.name;
    EXPECT_EQ(a.stroke_color.alpha, c.stroke_alpha) << c.name;
    parser.PopAttributes();
    parser.PopAttributes();
  }
}

// Errors raised while an attribute is parsed stop inside ParseAttr, which answers false and leaves
// the details in the log.
TEST_F(SvgAttributes, FailuresGoToTheImageLog) {
  parser.PushAttributes();
  EXPECT_FALSE(parser.ParseAttr("fill", "#f0"));
  EXPECT_TRUE(zef_test::has_record(image, errSVGColor, "{Length(cv)<>6}"));
  EXPECT_FALSE(parser.ParseAttr("transform", "spin(3)"));
  EXPECT_EQ(image.LastErrorCode(), errSVG);
  EXPECT_FALSE(parser.ParseAttr("style", "fill:nocolour"));
  // A bad colour inside a style leaves two records: first the colour's own error, then the one
  // raised because the handler for the pair answered false. The latter is therefore the last
  // message.
  EXPECT_TRUE(zef_test::has_record(image, errSVGColor, "{not color_find_by_name(\"nocolour\")}"));
  EXPECT_EQ(zef_test::last_message(image), "{cSVGParser.paircall}");
  // A reference to a gradient not read yet waits for the end of the text, where one that
  // names an element that is no gradient fails.
  EXPECT_TRUE(parser.ParseAttr("fill", "url(#missing)"));
  EXPECT_FALSE(zef_test::has_record(image, errSVGColor, "{not gradient_find_by_ref(\"missing\")}"));
  // The id differs from the reference in case only, and is still taken as the element it names.
  const char* pattern[] = {"id", "Missing", nullptr};
  parser.StartElement("pattern", pattern);
  parser.EndElement("pattern");
  // The pattern was read after the reference to it, so only here can the name be judged: it exists
  // but is no gradient.
  EXPECT_FALSE(parser.ResolveReferences());
  EXPECT_TRUE(zef_test::has_record(image, errSVGColor, "{not gradient_find_by_ref(\"missing\")}"));
}

// Using an empty stack raises at once, since there is no entry to answer with. The first push then
// shows the defaults: black fill, no stroke, width 1, miter limit 4.
TEST_F(SvgAttributes, StackDefaultsAndEmptyStack) {
  EXPECT_EQ(zef_test::raised_by([&] { parser.PopAttributes(); }).tag, "{mAttrStack.Count=0}");
  EXPECT_EQ(zef_test::raised_by([&] { parser.CurrentAttributes(); }).tag, "{mAttrStack.Last=NIL}");
  // A copy of the entry's attributes, not a reference into the stack.
  const rSVGAttributes a = parser.PushAttributes().attributes;
  EXPECT_TRUE(a.fill_on);
  EXPECT_FALSE(a.stroke_on);
  EXPECT_FALSE(a.even_odd);
  EXPECT_EQ(a.fill_color.alpha, 255);
  EXPECT_EQ(a.fill_color.red, 0);
  EXPECT_EQ(a.stroke_color.alpha, 255);
  EXPECT_EQ(a.line_join, SVG_JOIN_MITER);
  EXPECT_EQ(a.line_cap, SVG_CAP_BUTT);
  EXPECT_EQ(a.miter_limit, 4);
  EXPECT_EQ(a.stroke_width, 1);
  EXPECT_EQ(a.transform.sx, 1);
  EXPECT_EQ(a.transform.sy, 1);
  EXPECT_EQ(a.transform.tx, 0);
}

// A shape that fails takes its own entry off the stack, so the group around it keeps its
// style and its end pops its own entry.
TEST_F(SvgAttributes, FailedElementLeavesTheStackBalanced) {
  const char* group[] = {"fill", "blue", nullptr};
  // The colour is one the parser does not know, so the element fails while its attributes are
  // read, even though its size is valid.
  const char* broken[] = {"fill", "rgb(1,2,3)", "width", "5", "height", "5", nullptr};
  parser.StartElement("g", group);
  EXPECT_EQ(parser.StackDepth(), 1u);
  parser.StartElement("rect", broken);
  EXPECT_TRUE(parser.Failed());
  // The entry is already gone after the start call, not only once the end arrives.
  EXPECT_EQ(parser.StackDepth(), 1u);
  EXPECT_EQ(parser.CurrentAttributes().attributes.fill_color.blue, 255);
  // The end of the failed shape must not pop again: it would take the group's entry, and the
  // group's own end would then find the stack empty.
  parser.EndElement("rect");
  parser.EndElement("g");
  EXPECT_EQ(parser.StackDepth(), 0u);
}

}  // namespace
