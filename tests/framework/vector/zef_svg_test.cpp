/*
 * Feeds small SVG documents to cImageSVG and checks what comes out: bounds, paint records, path
 * vertices, gradients, title and logged errors. Most tests wrap a body with svg(), open it through
 * read_svg and walk a table of cases; paints and bounds_text turn a whole image into short strings
 * so that a row can state the picture it expects. The later tests cover refused documents, limits
 * on nesting and entities, and how Open reads its flow. A refused document logs its cause first
 * and then an outer errSVGCorrupt record with the line, so the tests look for both.
 */
#include "framework/vector/zef_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/zef_base_lists.h"
#include "support/zef_test.h"
#include "support/zef_test_flow.h"
#include "support/zef_test_svg.h"

namespace {

using zef_test::read_svg;

std::string svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

// The n-th record (1-based) of an image, failing the test when it is missing.
const rSVGAttributes& record(cImageSVG& image, int32_t n) {
  const rSVGAttributes* r = image.Attributes()->Record(n);
  // An ASSERT cannot be used in a function that returns a value. The failure is noted and the
  // caller goes on with the default attributes, which are static so that the returned reference
  // stays valid.
  EXPECT_NE(r, nullptr) << "record " << n;
  static const rSVGAttributes none = svg_default_attributes();
  return r ? *r : none;
}

// Gives null for an unknown id. The gradient belongs to the image, so the pointer must not be used
// after the image is gone.
rSVGGradient* gradient(cImageSVG& image, const char* id) { return gradient_find_by_ref(image.Gradients(), id); }

// ---- shapes and bounds ----

TEST(SvgImage, BoundsOfShapes) {
  // Bounds follow the curve itself: the cubic with control heights 0, 10, 10, 0 peaks at t = 0.5
  // with 0.375*10 + 0.375*10 = 7.5. Transforms apply from the inside out: in the nested groups x
  // 0..10 moves to 1..11, doubles to 2..22 and shifts to 102..122. Rotating by 90 sends (x,y) to
  // (-y,x), so the quadratic's height of 5 becomes x -5..0.
  struct Case {
    const char* name;
    const char* body;
    double x1, y1, x2, y2;
  } cases[] = {
      {"rect", "<rect x='10' y='20' width='30' height='40'/>", 10, 20, 40, 60},
      {"rect with units", "<rect x='1in' width='10px' height='5'/>", 96, 0, 106, 5},
      {"names in any case", "<RECT X='1' WIDTH='10' HEIGHT='5'/>", 1, 0, 11, 5},
      {"rounded rect", "<rect width='20' height='10' rx='3'/>", 0, 0, 20, 10},
      {"radii beyond half the size", "<rect width='20' height='10' rx='50' ry='50'/>", 0, 0, 20, 10},
      {"circle", "<circle cx='50' cy='50' r='10'/>", 40, 40, 60, 60},
      {"ellipse", "<ellipse rx='20' ry='10'/>", -20, -10, 20, 10},
      {"line", "<line x1='1' y1='2' x2='5' y2='-3'/>", 1, -3, 5, 2},
      {"polyline", "<polyline points='0,0 10,5 -3,8'/>", -3, 0, 10, 8},
      {"polygon", "<polygon points='0,0 10,5 -3,8'/>", -3, 0, 10, 8},
      {"cubic reaches its extreme, not its control points", "<path d='M0 0 C0 10 10 10 10 0'/>", 0, 0, 10, 7.5},
      {"quadratic", "<path d='M0 0 Q5 10 10 0'/>", 0, 0, 10, 5},
      {"arc", "<path d='M0 0 A10 10 0 0 1 20 0'/>", 0, -10, 20, 0},
      {"transform of the shape", "<rect width='10' height='10' transform='translate(5,5) scale(2)'/>", 5, 5, 25, 25},
      {"transforms of groups", "<g transform='translate(100,0)'><g transform='scale(2)'><rect width='10' height='10' transform='translate(1,0)'/></g></g>",
       102, 0, 122, 20},
      {"rotated curve", "<path d='M0 0 Q5 10 10 0' transform='rotate(90)'/>", -5, 0, 0, 10},
      {"two shapes", "<rect x='-5' width='1' height='1'/><circle cx='10' cy='10' r='2'/>", -5, 0, 12, 12},
      {"stroke width does not count", "<line x2='10' stroke='red' stroke-width='50'/>", 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    bool opened = false;
    auto image = read_svg(svg(c.body), &opened);
    // A failed ASSERT ends the whole test, so the remaining rows are not tried once one document
    // does not open.
    ASSERT_TRUE(opened) << c.name << ": " << zef_test::last_message(*image);
    rRectD b{};
    image->Bounds(b);
    EXPECT_NEAR(b.x1, c.x1, 1e-9) << c.name;
    EXPECT_NEAR(b.y1, c.y1, 1e-9) << c.name;
    EXPECT_NEAR(b.x2, c.x2, 1e-9) << c.name;
    EXPECT_NEAR(b.y2, c.y2, 1e-9) << c.name;
  }
}

TEST(SvgImage, ShapesThatDrawNothing) {
  // All of these open without an error. The row with an inner defs needs nesting to be tracked:
  // the end of the inner element must not switch drawing back on for the rect that follows it
  // inside the outer one.
  const char* bodies[] = {
      "",
      "<circle cx='5' cy='5' r='0'/>",
      "<ellipse rx='5' ry='0'/>",
      "<rect width='10' height='0'/>",
      "<rect width='50%' height='5'/>",
      "<polygon points=''/>",
      "<defs><rect width='10' height='10'/></defs>",
      "<defs><defs/><rect width='10' height='10'/></defs>",
      "<title>only a title</title>",
  };
  for (const char* body : bodies) {
    bool opened = false;
    auto image = read_svg(svg(body), &opened);
    ASSERT_TRUE(opened) << body << ": " << zef_test::last_message(*image);
    // Starting from ones shows that Bounds writes zeros for an empty picture instead of leaving
    // its argument as it was.
    rRectD b{1, 1, 1, 1};
    image->Bounds(b);
    EXPECT_EQ(b.x1, 0) << body;
    EXPECT_EQ(b.y1, 0) << body;
    EXPECT_EQ(b.x2, 0) << body;
    EXPECT_EQ(b.y2, 0) << body;
    // Whether such a shape leaves a record is left open here; if there is one, its path must hold
    // no vertices. Records are numbered from 1.
    for (int32_t i = 1; i <= image->Attributes()->Count(); ++i) {
      EXPECT_TRUE(zef_test::path_vertices(image->PathStorage(), record(*image, i).path_id).empty()) << body;
    }
  }
}

TEST(SvgImage, RectOutline) {
  auto image = read_svg(svg("<rect x='1' y='2' width='10' height='20'/>"));
  ASSERT_TRUE(image->IsOpened());
  const auto v = zef_test::path_vertices(image->PathStorage(), record(*image, 1).path_id);
  const double expected[][2] = {{1, 2}, {11, 2}, {11, 22}, {1, 22}, {1, 2}};
  // Five points and the closing command: the outline returns to (1,2) with a line of its own
  // before the polygon is closed.
  ASSERT_EQ(v.size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_EQ(v[i].y, expected[i][1]) << i;
  }
  // The end-of-polygon command and its close flag are separate bits, and an open outline would
  // pass the first check alone.
  EXPECT_TRUE(agg::is_end_poly(v[5].command));
  EXPECT_TRUE(agg::is_closed(v[5].command));
}

// One radius rounds the corners both ways, as SVG says; radii stop at half the size.
TEST(SvgImage, RoundedRectRadii) {
  // The size is 20 by 10, so rx='50' is cut to half of each side: 10 across and 5 down. A radius
  // given as 0 is not the same as a missing one: rx='0' ry='4' keeps square corners instead of
  // taking 4 for both.
  struct Case {
    const char* attributes;
    double rx, ry;  // of the first corner: the outline starts at (rx, 0) and reaches (w, ry)
  } cases[] = {
      {"rx='3'", 3, 3}, {"ry='4'", 4, 4}, {"rx='3' ry='2'", 3, 2}, {"rx='50'", 10, 5}, {"rx='0' ry='4'", 0, 0},
  };
  for (const Case& c : cases) {
    auto image = read_svg(svg(std::string("<rect width='20' height='10' ") + c.attributes + "/>"));
    ASSERT_TRUE(image->IsOpened()) << c.attributes;
    const auto v = zef_test::path_vertices(image->PathStorage(), record(*image, 1).path_id);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].x, c.rx) << c.attributes;
    EXPECT_EQ(v[0].y, 0) << c.attributes;
    bool reaches = false;
    // The top right corner ends on the right edge at height ry. With no rounding this is the plain
    // corner (20,0), so the check holds for square rects too.
    for (const auto& vertex : v) reaches = reaches || (vertex.x == 20 && std::fabs(vertex.y - c.ry) < 1e-9);
    EXPECT_TRUE(reaches) << c.attributes;
    bool curved = false;
    for (const auto& vertex : v) curved = curved || vertex.command == agg::path_cmd_curve4;
    // A rect without a radius must be made of straight lines only, not of curves with no extent.
    EXPECT_EQ(curved, c.rx > 0) << c.attributes;
  }
}

// ---- records ----

TEST(SvgImage, RecordsInheritFromGroups) {
  // Only shapes make records, so two groups and four shapes give four. Each shape starts from the
  // style its group has in force and changes its own copy, which must be dropped again when the
  // group ends.
  auto image = read_svg(svg(
      "<g fill='red' stroke='blue' stroke-width='2' fill-opacity='0.5'>"
      "  <rect width='1' height='1'/>"
      "  <G STROKE='none'><circle r='1' fill='#0f0'/></G>"
      "  <rect width='1' height='1' style='fill:none'/>"
      "</g>"
      "<rect width='1' height='1'/>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  ASSERT_EQ(image->Attributes()->Count(), 4);
  const rSVGAttributes& a = record(*image, 1);
  EXPECT_TRUE(a.fill_on);
  EXPECT_EQ(a.fill_color.red, 255);
  // An opacity of 0.5 is 127.5 of 255 and rounds up to 128.
  EXPECT_EQ(a.fill_color.alpha, 128);
  EXPECT_TRUE(a.stroke_on);
  EXPECT_EQ(a.stroke_color.blue, 255);
  EXPECT_EQ(a.stroke_width, 2);
  const rSVGAttributes& b = record(*image, 2);
  EXPECT_EQ(b.fill_color.green, 255);
  EXPECT_EQ(b.fill_color.red, 0);
  // The circle names its own colour but keeps the group's opacity: colour and opacity are
  // inherited apart, and a new fill must not set alpha back to 255.
  EXPECT_EQ(b.fill_color.alpha, 128);
  EXPECT_FALSE(b.stroke_on);
  EXPECT_FALSE(record(*image, 3).fill_on);
  EXPECT_TRUE(record(*image, 3).stroke_on);
  // Outside the group the defaults are back.
  const rSVGAttributes& d = record(*image, 4);
  EXPECT_EQ(d.fill_color.red, 0);
  EXPECT_EQ(d.fill_color.alpha, 255);
  EXPECT_FALSE(d.stroke_on);
  // Each record has a path of its own.
  EXPECT_NE(a.path_id, b.path_id);
  EXPECT_NE(b.path_id, d.path_id);
}

TEST(SvgImage, GroupInsideDefsLeavesTheEnclosingStyle) {
  // The groups and inner defs inside defs open and close without drawing. If one of them upset the
  // style stack, the first rect would come out blue or lose the red of its group; if nesting were
  // lost, the 5 by 5 rect would add a second record.
  auto image = read_svg(svg("<g fill='red'><defs><g fill='blue'/><defs/></defs><rect width='1' height='1'/>"
                            "<defs><defs></defs><rect width='5' height='5'/></defs></g>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  ASSERT_EQ(image->Attributes()->Count(), 1);
  EXPECT_EQ(record(*image, 1).fill_color.red, 255);
  EXPECT_EQ(record(*image, 1).fill_color.blue, 0);
}

TEST(SvgImage, TitleTextInDocumentOrder) {
  // All title elements add to one string, and text inside a nested element such as b counts as
  // well. Spaces are kept as written, which is what separates "Map" from "of".
  auto image = read_svg(svg("<title>Map</title><rect/><TITLE> of &amp; the <b>world</b></TITLE>"));
  ASSERT_TRUE(image->IsOpened());
  EXPECT_EQ(image->Title(), "Map of & the world");
}

// ---- the picture a document describes ----

// A colour as "#rrggbbaa".
std::string hex(const rSVGColor& c) {
  // Ten characters hold the hash, eight digits and the terminating zero, with no room to spare.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.red, c.green, c.blue, c.alpha);
  return text;
}

// A fill or stroke: "none", a colour, or "url(id: colour@offset ...)" with the stops.
std::string paint_text(bool on, const rSVGColor& color, const rSVGGradient* gradient) {
  if (!on) return "none";
  // A gradient wins over the colour, which may still hold an earlier value. A gradient that has no
  // list of stops prints as its id and a colon alone.
  if (!gradient) return hex(color);
  std::string text = "url(" + std::string(gradient->id.View()) + ":";
  if (gradient->stops) {
    for (const rSVGColorStop* s = gradient->stops->FirstStop(); s; s = cSVGColorStops::NextStop(s)) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "@%g", s->offset);
      text += " " + hex(s->color) + offset;
    }
  }
  return text + ")";
}

// Every record's fill, and its stroke after " / " when it has one, joined by "; ".
std::string paints(cImageSVG& image) {
  std::string text;
  for (const rSVGAttributes* r = image.Attributes()->FirstRecord(); r; r = cSVGAttributes::NextRecord(r)) {
    if (!text.empty()) text += "; ";
    // A missing fill is written as "none" but a missing stroke is left out, so a record that
    // paints nothing reads "none" and one with a lime stroke only reads "none / #00ff00ff".
    text += paint_text(r->fill_on, r->fill_color, r->fill_gradient);
    if (r->stroke_on) text += " / " + paint_text(true, r->stroke_color, r->stroke_gradient);
  }
  return text;
}

std::string bounds_text(cImageSVG& image) {
  rRectD b{};
  image.Bounds(b);
  char text[128];
  // Six significant digits hide rounding noise, so the rows can state plain numbers and compare
  // them as text.
  std::snprintf(text, sizeof text, "%g %g %g %g", b.x1, b.y1, b.x2, b.y2);
  return text;
}

// Valid SVG read into the picture it describes: the box of what is drawn and the paint of
// each record. A fill that names an id the text never defines paints its fallback colour,
// or nothing (SVG 2); one that names an element that is no gradient refuses the image.
TEST(SvgImage, ValidDocumentsReadAsTheyLook) {
  // Rows that stop after the paints get code 0 and must open; the others name the logged cause of
  // the refusal and expect an empty picture. For nested opacity, the first rect has 0.5*0.5 =
  // 0.25, which is 64 or hex 40. The second also has 0.5*0.5, because opacity:1 in its style beats
  // the attribute's 0.2.
  struct Case {
    const char* name;
    const char* body;
    const char* bounds;
    const char* paints;
    int32_t code = 0;  // logged when the image is refused
    const char* tag = nullptr;
  } cases[] = {
      {"symbol content is not drawn",
       "<symbol id='s'><rect width='50' height='50'/></symbol><rect x='1' y='1' width='2' height='2' fill='red'/>",
       "1 1 3 3", "#ff0000ff"},
      {"mask content is not drawn",
       "<mask id='m'><rect width='50' height='50' fill='white'/></mask><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"clipPath content is not drawn, gradients in defs are read",
       "<defs><clipPath id='c'><circle r='50'/></clipPath><linearGradient id='g'><stop stop-color='red'/>"
       "</linearGradient></defs><clipPath><rect width='50' height='50'/></clipPath>"
       "<rect x='1' y='1' width='2' height='2' fill='url(#g)' clip-path='url(#c)'/>",
       "1 1 3 3", "url(g: #ff0000ff@0)"},
      {"pattern content is not drawn",
       "<pattern id='p' width='8' height='8'><rect width='4' height='4' fill='blue'/></pattern>"
       "<rect x='1' y='1' width='2' height='2' fill='lime'/>",
       "1 1 3 3", "#00ff00ff"},
      {"marker content is not drawn",
       "<marker id='m'><path d='M0 0 L50 50'/></marker><line x1='1' y1='1' x2='3' y2='3' stroke='red' marker-end='url(#m)'/>",
       "1 1 3 3", "#000000ff / #ff0000ff"},
      {"display none on a shape",
       "<rect width='50' height='50' display='none'/><rect x='1' y='1' width='2' height='2'/>", "1 1 3 3", "#000000ff"},
      {"display none on a group",
       "<g style='fill:red;display:none'><rect width='50' height='50'/><g><circle r='9'/></g></g>"
       "<rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"display in the style over the attribute",
       "<rect x='1' y='1' width='2' height='2' display='none' style='display:inline'/>", "1 1 3 3", "#000000ff"},
      // A shape of size 0 records nothing: the next one keeps its own path and style.
      {"circle with r 0", "<circle r='0' fill='red'/><rect x='1' y='1' width='2' height='2' fill='blue'/>", "1 1 3 3",
       "#0000ffff"},
      {"ellipse with ry 0", "<ellipse rx='9' ry='0' transform='scale(5)'/><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"rect with width 0", "<rect width='0' height='9' stroke='red'/><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"path with empty d", "<path d='' fill='red'/><path fill='red'/><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"polyline without points", "<polyline points='' stroke='red'/><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      // What SVG does not define, or another namespace holds, is not drawn, nor its content.
      {"an editor's draft element",
       "<flowRoot><flowRegion><rect width='50' height='50'/></flowRegion><flowPara>x</flowPara></flowRoot>"
       "<rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"another namespace by prefix",
       "<x:g xmlns:x='http://example.org/x'><rect width='50' height='50'/></x:g><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"another default namespace",
       "<g xmlns='http://example.org/x'><rect width='50' height='50'/></g><rect x='1' y='1' width='2' height='2'/>",
       "1 1 3 3", "#000000ff"},
      {"a prefix bound nowhere", "<x:rect width='50' height='50'/><rect x='1' y='1' width='2' height='2'/>", "1 1 3 3",
       "#000000ff"},
      {"SVG's namespace by prefix",
       "<s:g xmlns:s='http://www.w3.org/2000/svg' fill='red'><s:rect x='1' y='1' width='2' height='2'/></s:g>",
       "1 1 3 3", "#ff0000ff"},
      {"gradients in unknown elements are read",
       "<foo><linearGradient id='g'><stop stop-color='blue'/></linearGradient><rect width='9' height='9'/></foo>"
       "<rect x='1' y='1' width='2' height='2' fill='url(#g)'/>",
       "1 1 3 3", "url(g: #0000ffff@0)"},
      // stop-color none is dropped as CSS drops an invalid declaration.
      {"stop-color none",
       "<linearGradient id='g'><stop stop-color='none'/><stop offset='1' stop-color='red' style='stop-color:none'/>"
       "<stop offset='1' stop-color='inherit'/></linearGradient><rect width='1' height='1' fill='url(#g)'/>",
       "0 0 1 1", "url(g: #000000ff@0 #ff0000ff@1 #000000ff@1)"},
      {"a link is a group", "<a href='https://example.org' transform='translate(10,0)' fill='blue'><rect width='1' height='1'/></a>",
       "10 0 11 1", "#0000ffff"},
      {"a switch draws its first child",
       "<switch transform='scale(2)'><rect width='1' height='1' fill='red'/><rect width='5' height='5' fill='blue'/></switch>",
       "0 0 2 2", "#ff0000ff"},
      {"a switch passes over a child that requires an extension",
       "<switch><title>t</title><rect width='9' height='9' requiredExtensions='http://example.org/x'/>"
       "<g fill='blue'><rect width='1' height='1'/></g><rect width='5' height='5'/></switch>",
       "0 0 1 1", "#0000ffff"},
      {"opacity on a shape", "<rect width='1' height='1' fill='red' stroke='blue' opacity='0.5'/>", "0 0 1 1",
       "#ff000080 / #0000ff80"},
      {"opacity on a group multiplies down",
       "<g opacity='0.5'><rect width='1' height='1' fill-opacity='0.5'/><g style='opacity:0.5'>"
       "<rect width='1' height='1' opacity='0.2' style='opacity:1'/></g></g><rect width='1' height='1'/>",
       "0 0 1 1", "#00000040; #00000040; #000000ff"},
      {"style over attribute, attribute last", "<rect width='1' height='1' style='fill:#0000ff' fill='#ff0000'/>",
       "0 0 1 1", "#0000ffff"},
      {"style over attribute, style last", "<rect width='1' height='1' fill='#ff0000' style='fill:#0000ff'/>", "0 0 1 1",
       "#0000ffff"},
      {"style over attribute on a stop",
       "<linearGradient id='g'><stop style='stop-color:blue' stop-color='red'/></linearGradient>"
       "<rect width='1' height='1' fill='url(#g)'/>",
       "0 0 1 1", "url(g: #0000ffff@0)"},
      {"forward url(#g)",
       "<g stroke='url(#g)'><rect width='1' height='1' fill='url(#g)'/></g>"
       "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>",
       "0 0 1 1", "url(g: #ff0000ff@0 #0000ffff@1) / url(g: #ff0000ff@0 #0000ffff@1)"},
      {"forward xlink:href",
       "<linearGradient id='a' xlink:href='#b'/><rect width='1' height='1' fill='url(#a)'/>"
       "<linearGradient id='b'><stop offset='0.5' stop-color='lime'/></linearGradient>",
       "0 0 1 1", "url(a: #00ff00ff@0.5)"},
      {"a reference to nothing paints nothing",
       "<rect width='1' height='1' fill='url(#nowhere)' stroke='url(#nowhere)'/>", "0 0 1 1", "none"},
      {"a reference to nothing paints its fallback",
       "<g fill='url(#nowhere) blue'><rect width='1' height='1' stroke='url(#later) #ff0000'/></g>", "0 0 1 1",
       "#0000ffff / #ff0000ff"},
      {"the fallback none", "<rect width='1' height='1' fill='url(#nowhere) none' stroke='lime'/>", "0 0 1 1",
       "none / #00ff00ff"},
      {"a fallback is no more than a fallback",
       "<rect width='1' height='1' fill='url(#g) red'/><linearGradient id='g'><stop stop-color='blue'/></linearGradient>",
       "0 0 1 1", "url(g: #0000ffff@0)"},
      {"a fallback that is no colour", "<rect width='1' height='1' fill='url(#g) nocolour'/>", "0 0 0 0", "", errSVGColor,
       "{not color_find_by_name(\"nocolour\")}"},
      {"a pattern is no gradient",
       "<pattern id='p' width='8' height='8'/><rect width='1' height='1' fill='url(#p)'/>", "0 0 0 0", "", errSVGColor,
       "{not gradient_find_by_ref(\"p\")}"},
  };
  for (const Case& c : cases) {
    bool opened = false;
    auto image = read_svg(svg(c.body), &opened);
    // Picture and paints are compared before the code is looked at, so a refused image is also
    // shown to hold no records and an empty box.
    EXPECT_EQ(bounds_text(*image), c.bounds) << c.name;
    EXPECT_EQ(paints(*image), c.paints) << c.name;
    if (c.code == 0) {
      EXPECT_TRUE(opened) << c.name << ": " << zef_test::log_text(*image);
      continue;
    }
    EXPECT_FALSE(opened) << c.name;
    EXPECT_EQ(image->LastErrorCode(), errSVGCorrupt) << c.name;
    EXPECT_EQ(zef_test::last_message(*image), "{at line 1}") << c.name;
    EXPECT_TRUE(zef_test::has_record(*image, c.code, c.tag)) << c.name << ": " << zef_test::log_text(*image);
  }
}

// Each record keeps the box of its geometry in its own user space (what objectBoundingBox
// gradients lie on); the outermost svg element gives the viewport of per-cent values.
TEST(SvgImage, RecordBoxesAndViewport) {
  // The first row's box stays 2 3 6 8 although the rect is doubled and moved: transforms count for
  // the image's bounds but not for a record's box. The viewport is settled for each axis alone:
  // with a width of 100% and a height of 30, the width comes from the geometry, 10, and the height
  // stays 30.
  struct Case {
    const char* name;
    const char* text;
    const char* box;  // of the first record
    double viewport_width, viewport_height;
  } cases[] = {
      {"box before the transform",
       "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><g transform='translate(50,0)'>"
       "<rect x='2' y='3' width='4' height='5' transform='scale(2)'/></g></svg>",
       "2 3 6 8", 40, 20},
      {"viewBox over width and height",
       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-5 0 100 50' width='10' height='5'>"
       "<path d='M0 0 C0 10 10 10 10 0'/></svg>",
       "0 0 10 7.5", 100, 50},
      {"the geometry's box without a size", "<svg xmlns='http://www.w3.org/2000/svg'><circle cx='5' cy='5' r='5'/></svg>",
       "0 0 10 10", 10, 10},
      {"a per-cent size counts as none",
       "<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='30'><circle cx='5' cy='5' r='5'/></svg>", "0 0 10 10",
       10, 30},
      {"a prefixed document", "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='8' height='6'><s:rect width='1' height='2'/></s:svg>",
       "0 0 1 2", 8, 6},
      {"only the outermost svg counts",
       "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'><svg width='80' height='60'><rect width='1' height='2'/>"
       "</svg></svg>",
       "0 0 1 2", 8, 6},
  };
  for (const Case& c : cases) {
    bool opened = false;
    auto image = read_svg(c.text, &opened);
    ASSERT_TRUE(opened) << c.name << ": " << zef_test::log_text(*image);
    const rRectD& b = record(*image, 1).box;
    char box[128];
    std::snprintf(box, sizeof box, "%g %g %g %g", b.x1, b.y1, b.x2, b.y2);
    EXPECT_EQ(std::string(box), c.box) << c.name;
    double w = 0, h = 0;
    image->Viewport(w, h);
    EXPECT_EQ(w, c.viewport_width) << c.name;
    EXPECT_EQ(h, c.viewport_height) << c.name;
  }
}

// A reference that never resolves is reported at the line of the element that made it.
TEST(SvgImage, UnresolvedReferenceAtItsLine) {
  bool opened = true;
  auto image = read_svg(svg("\n<rect width='1' height='1'/>\n<g\nfill='url(#a)'><rect width='1' height='1'/></g>\n"
                            "<rect width='1' height='1' stroke='url(#a)'/>\n<pattern id='a'/>"),
                        &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(zef_test::last_message(*image), "{at line 3}");
}

// ---- gradients ----

TEST(SvgGradients, LinearCoordinatesLengthAndAngle) {
  // A coordinate that is left out takes its per-cent default, 0 or 100 for x2, so its bit in
  // per_cent is set although the text has no per-cent sign. Length and angle come from the
  // differences: 30 and 40 give a length of 50. Angles are in degrees from 0 up to 360 with y
  // pointing down, so a gradient running straight up has 270 and one towards (-100,-100) has 225.
  struct Case {
    const char* attributes;
    double x1, y1, x2, y2, length, angle;
    uint16_t per_cent;
  } cases[] = {
      {"", 0, 0, 100, 0, 100, 0, SVG_GRAD_X1 | SVG_GRAD_Y1 | SVG_GRAD_X2 | SVG_GRAD_Y2},
      {"x1='10' y1='20' x2='40' y2='60'", 10, 20, 40, 60, 50, std::atan2(40.0, 30.0) * 180 / M_PI, 0},
      {"x1='10%' x2='90%'", 10, 0, 90, 0, 80, 0, SVG_GRAD_X1 | SVG_GRAD_Y1 | SVG_GRAD_X2 | SVG_GRAD_Y2},
      {"x1='1px' y1='2' x2='0.5in' y2='2'", 1, 2, 48, 2, 47, 0, SVG_GRAD_X2 & 0},
      {"x2='0' y2='100'", 0, 0, 0, 100, 100, 90, SVG_GRAD_X1 | SVG_GRAD_Y1},
      // A gradient that runs upwards keeps its direction.
      {"x1='0' y1='100' x2='0' y2='0'", 0, 100, 0, 0, 100, 270, 0},
      {"x1='100' x2='0'", 100, 0, 0, 0, 100, 180, SVG_GRAD_Y1 | SVG_GRAD_Y2},
      {"x2='100' y2='100'", 0, 0, 100, 100, std::sqrt(20000.0), 45, SVG_GRAD_X1 | SVG_GRAD_Y1},
      {"x2='-100' y2='-100'", 0, 0, -100, -100, std::sqrt(20000.0), 225, SVG_GRAD_X1 | SVG_GRAD_Y1},
      {"cx='5' r='7'", 0, 0, 100, 0, 100, 0, SVG_GRAD_X1 | SVG_GRAD_Y1 | SVG_GRAD_X2 | SVG_GRAD_Y2},
  };
  for (const Case& c : cases) {
    auto image = read_svg(svg(std::string("<defs><linearGradient id='g' ") + c.attributes + "/></defs>"));
    ASSERT_TRUE(image->IsOpened()) << c.attributes << ": " << zef_test::last_message(*image);
    const rSVGGradient* g = gradient(*image, "g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, GR_LINEAR);
    EXPECT_NEAR(g->x1, c.x1, 1e-12) << c.attributes;
    EXPECT_NEAR(g->y1, c.y1, 1e-12) << c.attributes;
    EXPECT_NEAR(g->x2, c.x2, 1e-12) << c.attributes;
    EXPECT_NEAR(g->y2, c.y2, 1e-12) << c.attributes;
    EXPECT_NEAR(g->length, c.length, 1e-12) << c.attributes;
    EXPECT_NEAR(g->angle, c.angle, 1e-12) << c.attributes;
    // All four bits are expected even in the row without attributes: once the image is open, a
    // default counts as given too.
    EXPECT_EQ(g->given, SVG_GRAD_X1 | SVG_GRAD_Y1 | SVG_GRAD_X2 | SVG_GRAD_Y2) << c.attributes;
    EXPECT_EQ(g->per_cent, c.per_cent) << c.attributes;
    EXPECT_EQ(g->units, SVG_UNITS_BOUNDING_BOX);
    EXPECT_EQ(g->spread, SVG_SPREAD_PAD);
    EXPECT_FALSE(g->transform_given);
    EXPECT_EQ(g->gradient_transform.sx, 1);
    // Without stop children there is no list at all, not an empty one, so code that walks the
    // stops must test for null first.
    EXPECT_EQ(g->stops, nullptr);
  }
}

TEST(SvgGradients, RadialCentreRadiusAndFocus) {
  // Centre and radius default to 50. Each focus coordinate falls back on its own centre
  // coordinate: cx='20%' fy='1' gives fx 20 and fy 1. Linear coordinates such as x1 have no effect
  // on a radial gradient.
  struct Case {
    const char* attributes;
    double cx, cy, r, fx, fy;
  } cases[] = {
      {"", 50, 50, 50, 50, 50},
      {"fx='30'", 50, 50, 50, 30, 50},
      {"fy='20'", 50, 50, 50, 50, 20},
      // The focus is the centre unless it is given.
      {"cx='20' cy='30' r='5'", 20, 30, 5, 20, 30},
      {"cx='20%' fy='1'", 20, 50, 50, 20, 1},
      {"x1='5'", 50, 50, 50, 50, 50},
  };
  for (const Case& c : cases) {
    auto image = read_svg(svg(std::string("<radialGradient id='g' ") + c.attributes + "/>"));
    ASSERT_TRUE(image->IsOpened()) << c.attributes;
    const rSVGGradient* g = gradient(*image, "g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, GR_RADIAL);
    EXPECT_EQ(g->cx, c.cx) << c.attributes;
    EXPECT_EQ(g->cy, c.cy) << c.attributes;
    EXPECT_EQ(g->r, c.r) << c.attributes;
    EXPECT_EQ(g->fx, c.fx) << c.attributes;
    EXPECT_EQ(g->fy, c.fy) << c.attributes;
    EXPECT_EQ(g->given, SVG_GRAD_CX | SVG_GRAD_CY | SVG_GRAD_R | SVG_GRAD_FX | SVG_GRAD_FY) << c.attributes;
  }
  auto image = read_svg(svg("<radialGradient id='g' cx='20%' fy='1'/>"));
  // The focus takes over the centre's unit together with its number: fx inherits the per-cent mark
  // of cx='20%', while fy was given as a plain 1 and has none.
  EXPECT_TRUE(gradient(*image, "g")->per_cent & SVG_GRAD_FX);
  EXPECT_FALSE(gradient(*image, "g")->per_cent & SVG_GRAD_FY);
}

TEST(SvgGradients, UnitsSpreadAndTransform) {
  // An unknown gradientUnits word is not an error; the bounding box default stays. The spread
  // method is also accepted from a style. In the transform list the scale is applied first and the
  // move after it, so the offsets stay 5 and 6 and are not doubled.
  auto image = read_svg(svg("<linearGradient id='a' gradientUnits='userSpaceOnUse' spreadMethod='reflect' "
                            "gradientTransform='translate(5,6) scale(2)'/>"
                            "<linearGradient id='b' style='spreadMethod:repeat' gradientUnits='nonsense'/>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  const rSVGGradient* a = gradient(*image, "a");
  EXPECT_EQ(a->units, SVG_UNITS_USER_SPACE);
  EXPECT_EQ(a->spread, SVG_SPREAD_REFLECT);
  EXPECT_TRUE(a->transform_given);
  EXPECT_EQ(a->gradient_transform.sx, 2);
  EXPECT_EQ(a->gradient_transform.tx, 5);
  EXPECT_EQ(a->gradient_transform.ty, 6);
  const rSVGGradient* b = gradient(*image, "b");
  EXPECT_EQ(b->units, SVG_UNITS_BOUNDING_BOX);
  EXPECT_EQ(b->spread, SVG_SPREAD_REPEAT);
}

TEST(SvgGradients, StopOffsetsColoursAndOpacity) {
  // Offsets are limited to 0..1 after the per-cent sign is applied, so 150% becomes 1. An
  // unreadable offset counts as 0 and the image still opens. Opacity and colour may come in either
  // order; 0.25 gives 63.75, rounded to 64, and an opacity above 1 is held at 255. In '#f80' each
  // digit is doubled, so 8 becomes hex 88, or 136.
  struct Case {
    const char* attributes;
    double offset;
    uint8_t r, g, b, a;
  } cases[] = {
      {"offset='50%'", 0.5, 0, 0, 0, 255},
      {"offset='1.5'", 1, 0, 0, 0, 255},
      {"offset='-1'", 0, 0, 0, 0, 255},
      {"offset='150%'", 1, 0, 0, 0, 255},
      {"offset='-5%'", 0, 0, 0, 0, 255},
      {"offset='.25'", 0.25, 0, 0, 0, 255},
      {"offset='junk'", 0, 0, 0, 0, 255},
      {"stop-color='#f80' stop-opacity='0.5'", 0, 255, 136, 0, 128},
      {"stop-opacity='0.5' stop-color='red'", 0, 255, 0, 0, 128},
      {"style='stop-color:blue;stop-opacity:0.25;offset:0.75'", 0.75, 0, 0, 255, 64},
      {"stop-opacity='2'", 0, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    auto image = read_svg(svg(std::string("<linearGradient id='g'><stop ") + c.attributes + "/></linearGradient>"));
    ASSERT_TRUE(image->IsOpened()) << c.attributes << ": " << zef_test::last_message(*image);
    const rSVGGradient* g = gradient(*image, "g");
    ASSERT_NE(g, nullptr);
    // The list is made when the first stop is read, so it must be shown to exist before it is used
    // below.
    ASSERT_NE(g->stops, nullptr);
    EXPECT_TRUE(g->owns_stops);
    ASSERT_EQ(g->stops->Count(), 1);
    const rSVGColorStop* s = g->stops->FirstStop();
    EXPECT_DOUBLE_EQ(s->offset, c.offset) << c.attributes;
    EXPECT_EQ(s->color.red, c.r) << c.attributes;
    EXPECT_EQ(s->color.green, c.g) << c.attributes;
    EXPECT_EQ(s->color.blue, c.b) << c.attributes;
    EXPECT_EQ(s->color.alpha, c.a) << c.attributes;
  }
}

TEST(SvgGradients, StopsInDocumentOrderAndOutsideGradients) {
  // A stop that stands outside a gradient, before or after it, is passed over: it joins no list
  // and makes no gradient of its own. Stops are numbered from 1.
  auto image = read_svg(svg("<stop offset='0.3'/><linearGradient id='g'><stop id='s1' offset='0'/>"
                            "<stop id='s2' offset='1' stop-color='white'/></linearGradient><stop/>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  const rSVGGradient* g = gradient(*image, "g");
  ASSERT_EQ(g->stops->Count(), 2);
  EXPECT_EQ(g->stops->Stop(1)->id.View(), "s1");
  EXPECT_EQ(g->stops->Stop(2)->id.View(), "s2");
  EXPECT_EQ(g->stops->Stop(2)->color.red, 255);
  EXPECT_EQ(image->Gradients()->Count(), 1);
}

TEST(SvgGradients, ReferencesInheritWhatIsMissing) {
  // Values are taken from the referenced gradient only where the gradient has none of its own,
  // whichever side of the reference the attribute is written on. The link '#BASE' finds 'base'
  // because ids are compared without regard to case.
  auto image = read_svg(svg(
      "<defs>"
      "<linearGradient id='base' x1='1' y1='2' x2='3' y2='4' gradientUnits='userSpaceOnUse' spreadMethod='repeat'"
      " gradientTransform='rotate(90)'><stop offset='0'/><stop offset='1' stop-color='red'/></linearGradient>"
      "<linearGradient id='shares' xlink:href='#base' x2='30'/>"
      "<linearGradient id='overrides' x1='9' xlink:href='#BASE' y1='8' spreadMethod='pad'/>"
      "<linearGradient id='own' xlink:href='#base'><stop offset='0.5' stop-color='blue'/></linearGradient>"
      "<linearGradient id='chain' xlink:href='#shares'/>"
      "<radialGradient id='radial' xlink:href='#base' cx='7'/>"
      "</defs>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  const rSVGGradient* base = gradient(*image, "base");
  ASSERT_EQ(base->stops->Count(), 2);

  const rSVGGradient* shares = gradient(*image, "shares");
  EXPECT_EQ(shares->referenced, base);
  // The stored text is the id without its leading hash.
  EXPECT_EQ(shares->reference_text.View(), "base");
  // The two gradients point to one list, not to equal copies. The flag marks shares as a borrower,
  // and the list must be freed once, by its owner.
  EXPECT_EQ(shares->stops, base->stops);
  EXPECT_FALSE(shares->owns_stops);
  EXPECT_EQ(shares->x1, 1);
  EXPECT_EQ(shares->y1, 2);
  EXPECT_EQ(shares->x2, 30);
  EXPECT_EQ(shares->y2, 4);
  EXPECT_EQ(shares->units, SVG_UNITS_USER_SPACE);
  EXPECT_EQ(shares->spread, SVG_SPREAD_REPEAT);
  EXPECT_TRUE(shares->transform_given);
  // A turn by 90 degrees has a sine of 1 in this place of the matrix, compared with a tolerance
  // because the angle in radians is rounded.
  EXPECT_NEAR(shares->gradient_transform.shy, 1, 1e-15);

  // Attributes after the reference override what it gave.
  const rSVGGradient* overrides = gradient(*image, "overrides");
  EXPECT_EQ(overrides->x1, 9);
  EXPECT_EQ(overrides->y1, 8);
  EXPECT_EQ(overrides->spread, SVG_SPREAD_PAD);

  // Stops of its own replace the shared list, which keeps its two stops.
  const rSVGGradient* own = gradient(*image, "own");
  ASSERT_NE(own->stops, nullptr);
  EXPECT_NE(own->stops, base->stops);
  EXPECT_TRUE(own->owns_stops);
  ASSERT_EQ(own->stops->Count(), 1);
  EXPECT_EQ(own->stops->FirstStop()->color.blue, 255);
  EXPECT_EQ(base->stops->Count(), 2);

  // Through a chain of references.
  const rSVGGradient* chain = gradient(*image, "chain");
  EXPECT_EQ(chain->stops, base->stops);
  // The nearest value in the chain wins: 30 comes from shares, not the 3 of base behind it.
  EXPECT_EQ(chain->x2, 30);
  EXPECT_EQ(chain->units, SVG_UNITS_USER_SPACE);

  // Coordinates come only from a gradient of the same kind; the rest does.
  const rSVGGradient* radial = gradient(*image, "radial");
  EXPECT_EQ(radial->cx, 7);
  // The linear base has no centre to pass on, so cy is the radial default.
  EXPECT_EQ(radial->cy, 50);
  EXPECT_EQ(radial->units, SVG_UNITS_USER_SPACE);
  EXPECT_EQ(radial->stops, base->stops);
}

// References are followed once the whole text is read, so a gradient may name one defined
// after it; one that would close a cycle is not followed.
TEST(SvgGradients, ReferencesFollowedOnceTheTextIsRead) {
  // The gradients named here are mostly defined later in the text, so nothing can be settled while
  // an element is being read. Inheriting comes first, and what depends on it, such as length and
  // focus, has to be worked out afterwards.
  auto image = read_svg(svg("<linearGradient id='self' xlink:href='#self' x2='5'/>"
                            "<linearGradient id='early' xlink:href='#late'/>"
                            "<linearGradient id='late' x2='7'><stop/></linearGradient>"
                            "<linearGradient id='a' xlink:href='#b' x1='1'/>"
                            "<linearGradient id='b' xlink:href='#c' y1='2'/>"
                            "<linearGradient id='c' xlink:href='#a' x2='3'/>"
                            "<radialGradient id='r1' xlink:href='#r2' fx='10'/>"
                            "<radialGradient id='r2' xlink:href='#r3' cx='30'/>"
                            "<radialGradient id='r3' r='4' cy='20%'/>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  EXPECT_EQ(gradient(*image, "self")->referenced, nullptr);
  EXPECT_EQ(gradient(*image, "self")->x2, 5);

  const rSVGGradient* early = gradient(*image, "early");
  EXPECT_EQ(early->referenced, gradient(*image, "late"));
  EXPECT_EQ(early->x2, 7);
  // The length belongs to the inherited x2 of 7. Had it been computed before the reference was
  // followed, it would still be that of the default 100.
  EXPECT_EQ(early->length, 7);
  EXPECT_EQ(early->stops, gradient(*image, "late")->stops);
  EXPECT_FALSE(early->owns_stops);

  // a -> b -> c are followed; c -> a would close the cycle.
  const rSVGGradient* a = gradient(*image, "a");
  const rSVGGradient* c = gradient(*image, "c");
  EXPECT_EQ(a->referenced, gradient(*image, "b"));
  EXPECT_EQ(gradient(*image, "b")->referenced, c);
  EXPECT_EQ(c->referenced, nullptr);
  // The link stays readable as text even though it is not followed; only the pointer is null.
  EXPECT_EQ(c->reference_text.View(), "a");
  EXPECT_EQ(a->x1, 1);
  EXPECT_EQ(a->y1, 2);
  EXPECT_EQ(a->x2, 3);
  // Since c does not follow its link to a, it has the default x1 and not the 1 that a sets. In the
  // other direction a collects y1 from b and x2 from c.
  EXPECT_EQ(c->x1, 0);
  EXPECT_EQ(c->x2, 3);

  // Along a chain of gradients defined later.
  const rSVGGradient* r1 = gradient(*image, "r1");
  EXPECT_EQ(r1->cx, 30);
  EXPECT_EQ(r1->cy, 20);
  EXPECT_TRUE(r1->per_cent & SVG_GRAD_CY);
  EXPECT_EQ(r1->r, 4);
  EXPECT_EQ(r1->fx, 10);
  // With no fy along the chain, the focus takes the cy that r1 itself inherited from r3. Its own
  // fx of 10 stays.
  EXPECT_EQ(r1->fy, 20);
}

// A long chain of references written from its end costs no more than the document.
TEST(SvgGradients, LongChainsOfReferences) {
  const int count = 20000;
  std::string body;
  // The ids run downwards, so each of these gradients names the one written right after it and the
  // only real value, x2='9', comes at the end. Following every link to the end for each gradient
  // would take about 20000*20000/2 steps.
  for (int i = count; i > 0; --i) {
    body += "<linearGradient id='g" + std::to_string(i) + "' xlink:href='#g" + std::to_string(i - 1) + "'/>";
  }
  body += "<linearGradient id='g0' x2='9'/><linearGradient id='g00' xlink:href='#g" + std::to_string(count) + "'/>";
  auto image = read_svg(svg(body));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  // From g64 to g0 there are 64 links, just within the limit, so the 9 arrives. The next one, g65,
  // is a link too far away and keeps the default of 100 without an error.
  EXPECT_EQ(gradient(*image, "g1")->x2, 9);
  EXPECT_EQ(gradient(*image, "g64")->x2, 9);
  // The chain is followed at most 64 deep.
  EXPECT_EQ(gradient(*image, "g65")->x2, 100);
}

TEST(SvgGradients, FillAndStrokeReferences) {
  // Spaces inside the parentheses and a different case of the id still find the gradient. The
  // records point to the image's own gradient objects, which is why the pointers are compared and
  // not the contents.
  auto image = read_svg(svg("<linearGradient id='g1'/><radialGradient id='g2'/>"
                            "<g fill='url(#g1)'><rect width='1' height='1' stroke='url( #G2 )'/>"
                            "<rect width='1' height='1' fill='red'/></g>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  const rSVGAttributes& a = record(*image, 1);
  EXPECT_EQ(a.fill_gradient, gradient(*image, "g1"));
  EXPECT_TRUE(a.fill_on);
  EXPECT_EQ(a.stroke_gradient, gradient(*image, "g2"));
  EXPECT_TRUE(a.stroke_on);
  // A colour replaces the gradient the group gave.
  const rSVGAttributes& b = record(*image, 2);
  EXPECT_EQ(b.fill_gradient, nullptr);
  EXPECT_EQ(b.fill_color.red, 255);
}

TEST(SvgGradients, FindByRefIgnoresCaseAndTrailingSpaces) {
  // Two ids that differ only in case count as the same one, and the first in the document is
  // found. An unknown id gives null, and so does a missing list.
  auto image = read_svg(svg("<linearGradient id='Sky'/><linearGradient id='sky'/>"));
  EXPECT_EQ(gradient_find_by_ref(image->Gradients(), "SKY  "), image->Gradients()->Gradient(1));
  EXPECT_EQ(gradient_find_by_ref(image->Gradients(), "sea"), nullptr);
  EXPECT_EQ(gradient_find_by_ref(nullptr, "sky"), nullptr);
}

// The ramp is the drawing's own kind; the record frees it through the function given with it.
int gFreedRamps = 0;

TEST(SvgGradients, RampIsFreedWithTheGradient) {
  // The counter is global because the free function is a lambda without captures. It is set back
  // so that running the test again in the same process starts from zero.
  gFreedRamps = 0;
  {
    auto image = read_svg(svg("<linearGradient id='g'/>"));
    rSVGGradient* g = gradient(*image, "g");
    EXPECT_EQ(g->ramp, nullptr);
    // The two elements only supply distinct pointers to stand for ramps. Nothing reads through
    // them, since the free function just counts its calls.
    int token[2];
    const tSVGRampFree free_ramp = [](cGradientColorRamp*) { ++gFreedRamps; };
    svg_gradient_set_ramp(*g, reinterpret_cast<cGradientColorRamp*>(&token[0]), free_ramp);
    // Setting a second ramp frees the first, so the count is 1 here. The second is freed when the
    // image goes out of scope at the end of the block, which makes it 2.
    svg_gradient_set_ramp(*g, reinterpret_cast<cGradientColorRamp*>(&token[1]), free_ramp);
    EXPECT_EQ(gFreedRamps, 1);
  }
  EXPECT_EQ(gFreedRamps, 2);
}

// ---- failures ----

// A long text around a broken element at the given place: near the start, in the middle or
// in the last 512 bytes.
std::string with_broken_element(int place) {
  std::string filler;
  // A filler line is 29 characters long, so the two fillers alone make 2320 and the text needs
  // several reads. The broken fill is looked up as a colour name cut off at the parenthesis, which
  // is why the log speaks of "rgb".
  for (int i = 0; i < 40; ++i) filler += "<rect width='1' height='1'/>\n";
  const std::string broken = "<rect width='5' height='5' fill='rgb(1,2,3)'/>\n";
  std::string body = place == 0 ? broken + filler + filler : place == 1 ? filler + broken + filler : filler + filler + broken;
  return "<svg>\n" + body + "</svg>";
}

TEST(SvgFailures, BrokenElementFailsWhereverItLies) {
  for (int place = 0; place < 3; ++place) {
    const std::string text = with_broken_element(place);
    ASSERT_GT(text.size(), 2000u);
    int line = 1;
    for (size_t i = 0; i < text.find("rgb("); ++i) line += text[i] == '\n';
    bool opened = true;
    auto image = read_svg(text, &opened);
    EXPECT_FALSE(opened) << place;
    EXPECT_FALSE(image->IsOpened()) << place;
    EXPECT_EQ(image->LastErrorCode(), errSVGCorrupt) << place;
    EXPECT_EQ(zef_test::last_message(*image), "{at line " + std::to_string(line) + "}") << place;
    EXPECT_TRUE(zef_test::has_record(*image, errSVGColor, "{not color_find_by_name(\"rgb\")}")) << place;
    // Nothing of what was read stays.
    EXPECT_EQ(image->Attributes()->Count(), 0) << place;
    // Shapes before the broken one had already been stored, so a failed Open has to empty records
    // and vertices again.
    EXPECT_EQ(image->PathStorage().total_vertices(), 0u) << place;
  }
  // A short document fails the same way.
  bool opened = true;
  auto image = read_svg(svg("\n<rect width='5' height='5' fill='#f0'/>"), &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(zef_test::last_message(*image), "{at line 2}");
  // Two digits are neither the short form of three nor the full six, so the colour is refused by
  // its length before a name is looked up.
  EXPECT_TRUE(zef_test::has_record(*image, errSVGColor, "{Length(cv)<>6}"));
}

TEST(SvgFailures, ElementErrorsAndTheirCodes) {
  // The tag names the check that failed and may stand anywhere in the log, since outer steps add
  // records of their own after it. Limits differ by element: a mask inside a mask and a gradient
  // inside a gradient are refused, while defs may be nested.
  struct Case {
    const char* name;
    const char* body;
    int32_t code;
    const char* tag;
  } cases[] = {
      {"path data", "<path d='M0,0 L1e2 0 5'/>", errSVGPath, "{mArgs.Count mod 2 <> 0,cmd=L}"},
      {"path in path", "<path d='M0 0'><path d='M1 1'/></path>", errSVG, "{this.mInPath=TRUE}"},
      {"negative width", "<rect width='-1' height='1'/>", errSVG, "{cSVGParser.ParseRect,Rect.width<0}"},
      {"negative height", "<rect width='1' height='-1'/>", errSVG, "{cSVGParser.ParseRect,Rect.height<0}"},
      {"negative rx", "<rect width='1' height='1' rx='-1'/>", errSVG, "{cSVGParser.ParseRect,Rect.rx<0}"},
      {"negative ry", "<rect width='1' height='1' ry='-1'/>", errSVG, "{cSVGParser.ParseRect,Rect.ry<0}"},
      {"negative radius", "<circle r='-1'/>", errSVG, "{cSVGParser.ParseCircle,Circle.r<0}"},
      {"negative ellipse rx", "<ellipse rx='-1' ry='1'/>", errSVG, "{cSVGParser.ParseEllipse,Ellipse.rx<0}"},
      {"negative ellipse ry", "<ellipse rx='1' ry='-1'/>", errSVG, "{cSVGParser.ParseEllipse,Ellipse.ry<0}"},
      {"odd points", "<polyline points='1 2 3'/>", errSVG, "{cSVGParser.ParsePoly,mArgs.Count mod 2 <> 0}"},
      {"bad points", "<polygon points='1 2 three 4'/>", errSVG, "{not ParsePoints}"},
      {"bad attribute", "<rect width='1' height='1' fill='#12'/>", errSVG, "{not ParseAttr}"},
      {"bad style", "<rect width='1' height='1' style='fill'/>", errSVG, "{not ParseStyle}"},
      {"bad group", "<g transform='wobble(1)'/>", errSVG, "{not ParseAttr}"},
      {"gradient in gradient", "<linearGradient><radialGradient/></linearGradient>", errSVG, "{this.mInGrad<>GR_NONE}"},
      {"bad gradient transform", "<linearGradient gradientTransform='scale()'/>", errSVG,
       "{cSVGParser.ParseTransform,count=0}"},
      {"bad stop colour", "<linearGradient><stop stop-color='nope'/></linearGradient>", errSVGColor,
       "{not color_find_by_name(\"nope\")}"},
      {"mask in mask", "<mask><mask/></mask>", errSVG, "{this.mInMask=TRUE}"},
  };
  for (const Case& c : cases) {
    bool opened = true;
    auto image = read_svg(svg(c.body), &opened);
    EXPECT_FALSE(opened) << c.name;
    // Whatever the cause, the last code is the same, so callers learn the reason from the log and
    // not from LastErrorCode.
    EXPECT_EQ(image->LastErrorCode(), errSVGCorrupt) << c.name;
    EXPECT_TRUE(zef_test::has_record(*image, c.code, c.tag)) << c.name << ": " << zef_test::last_message(*image);
  }
}

TEST(SvgFailures, OpenChecksAndXmlErrors) {
  // One image takes several failing calls in a row: a failed Open leaves it closed and able to try
  // again.
  cImageSVG image;
  EXPECT_FALSE(image.Open(nullptr));
  EXPECT_EQ(image.LastErrorCode(), errSVG);
  EXPECT_EQ(zef_test::last_message(image), "{flow=NIL}");

  // A flow that was made but not opened is refused before anything is read from it.
  cMemoryFlow closed;
  EXPECT_FALSE(image.Open(&closed));
  EXPECT_EQ(zef_test::last_message(image), "{not flow.IsOpened}");

  // Errors found by the XML parser keep the code errSVG and carry the line in their own message,
  // without the errSVGCorrupt record that a bad element gets. An empty text counts as such an
  // error.
  struct Case {
    const char* text;
    const char* tag;
  } cases[] = {
      {"", "{XML_Parse=\"no element found\" at line 1}"},
      {"<svg><rect></svg>", "{XML_Parse=\"mismatched tag\" at line 1}"},
      {"<svg>\n<g>\n</svg>", "{XML_Parse=\"mismatched tag\" at line 3}"},
      {"<svg>&undefined;</svg>", "{XML_Parse=\"undefined entity\" at line 1}"},
  };
  for (const Case& c : cases) {
    bool opened = true;
    auto failed = read_svg(c.text, &opened);
    EXPECT_FALSE(opened) << c.text;
    EXPECT_EQ(failed->LastErrorCode(), errSVG) << c.text;
    EXPECT_EQ(zef_test::last_message(*failed), c.tag) << c.text;
  }

  zef_test::VectorFlow short_flow;
  const std::string text = svg(std::string(2000, ' '));
  short_flow.bytes.assign(text.begin(), text.end());
  // Blocks are 512 bytes, so the first read gets through and the second, which would pass byte
  // 600, comes up short. A short read must be reported as a flow error and not taken for the end
  // of the text.
  short_flow.fail_after = 600;
  EXPECT_FALSE(image.Open(&short_flow));
  EXPECT_EQ(zef_test::last_message(image), "{flow.Read(buff ,load )<>load}");
}

TEST(SvgFailures, NestingIsBounded) {
  std::string deep;
  // The groups go far past the limit of 1024 named in the tag, so the document is refused although
  // it is well formed.
  for (int i = 0; i < 5000; ++i) deep += "<g>";
  for (int i = 0; i < 5000; ++i) deep += "</g>";
  bool opened = true;
  auto image = read_svg(svg(deep), &opened);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(zef_test::has_record(*image, errSVG, "{cSVGParser,depth>1024}"));

  std::string fine;
  // A thousand groups and the root stay below the limit. The rect inside them shows that the style
  // still reaches the innermost level.
  for (int i = 0; i < 1000; ++i) fine += "<g fill='red'>";
  fine += "<rect width='1' height='1'/>";
  for (int i = 0; i < 1000; ++i) fine += "</g>";
  auto nested = read_svg(svg(fine), &opened);
  EXPECT_TRUE(opened) << zef_test::last_message(*nested);
  EXPECT_EQ(record(*nested, 1).fill_color.red, 255);
}

// No external entity is loaded, and entities cannot blow a small text up.
TEST(SvgFailures, EntitiesAreBounded) {
  zef_test::TempDir dir;
  const std::string secret = dir / "secret.txt";
  // The file really exists and can be read, so an empty title shows that the entity was not
  // loaded, not that the file was missing. The brackets prove that the text around the reference
  // is kept.
  std::ofstream(secret) << "SECRET";
  bool opened = false;
  auto external = read_svg("<!DOCTYPE svg [<!ENTITY x SYSTEM 'file://" + secret + "'>]><svg><title>[&x;]</title></svg>", &opened);
  EXPECT_TRUE(opened) << zef_test::last_message(*external);
  EXPECT_EQ(external->Title(), "[]");

  // Entities with their text inside the document still work, so they cannot simply be switched off
  // to keep the limits.
  auto internal = read_svg("<!DOCTYPE svg [<!ENTITY who 'world'>]><svg><title>hello &who;</title></svg>", &opened);
  EXPECT_TRUE(opened);
  EXPECT_EQ(internal->Title(), "hello world");

  std::string laughs = "<!DOCTYPE svg [<!ENTITY a0 'ha'>";
  // Each level repeats the one before ten times, so a29 stands for 10^29 copies of "ha" in a
  // document of a few kilobytes.
  for (int i = 1; i < 30; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><svg><title>&a29;</title></svg>";
  auto bomb = read_svg(laughs, &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(bomb->LastErrorCode(), errSVG);
  // The document must be stopped before the expansion reaches the title, not after the text has
  // been collected.
  EXPECT_LT(bomb->Title().size(), 100u);
}

// ---- reading ----

TEST(SvgImage, ProgressFallsAndCanStop) {
  // The filler is 600 less the length of the empty document, so the text is one full block of 512
  // bytes and a second one of 88.
  const std::string text = svg("<title>" + std::string(600 - svg("<title></title>").size(), 'x') + "</title>");
  ASSERT_EQ(text.size(), 600u);
  std::vector<double> seen;
  cImageSVG image;
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open());
  // The callback runs before each block and gets the share still to be read: 100 first, then 88 of
  // 600, about 14.67. There is no final call with 0. Answering true goes on reading.
  EXPECT_TRUE(image.Open(&flow, [&](cSVG* svg_image, double percent) {
    EXPECT_EQ(svg_image, &image);
    seen.push_back(percent);
    return true;
  }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 100);
  EXPECT_NEAR(seen[1], 100.0 * 88 / 600, 1e-12);

  cImageSVG stopped;
  // The first image has read the flow to its end, so it must be set back, or the second would find
  // nothing to read.
  ASSERT_TRUE(flow.Seek(0));
  EXPECT_FALSE(stopped.Open(&flow, [](cSVG*, double) { return false; }));
  // A stop asked for by the callback has a code of its own, so callers can tell it from a broken
  // document.
  EXPECT_EQ(stopped.LastErrorCode(), errProgressBreak);
  EXPECT_EQ(zef_test::last_message(stopped), "{cImageSVG.Open}");
  EXPECT_FALSE(stopped.IsOpened());
}

TEST(SvgImage, OpenReadsFromThePositionAndOnlyOnce) {
  const std::string text = "junk" + svg("<rect width='2' height='3'/>");
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open());
  cImageSVG image;
  EXPECT_FALSE(image.Open(&flow));  // "junk" is no XML
  // The failed attempt has moved the flow, and Open reads from wherever it stands. Position 4 is
  // just behind "junk".
  ASSERT_TRUE(flow.Seek(4));
  EXPECT_TRUE(image.Open(&flow)) << zef_test::last_message(image);
  EXPECT_EQ(image.Attributes()->Count(), 1);
  // A second Open answers true without reading.
  const int64_t at = flow.Curr();
  EXPECT_TRUE(image.Open(&flow));
  // Even a null flow is answered with true here, while an image not yet opened refuses it: being
  // open is tested before the argument is.
  EXPECT_TRUE(image.Open(nullptr));
  EXPECT_EQ(flow.Curr(), at);
  EXPECT_EQ(image.Attributes()->Count(), 1);
}

// A token far longer than the blocks read from the flow (one path of 200 kB).
TEST(SvgImage, LongPathData) {
  std::string d = "M0 0";
  // The remainders limit x to 0..99 and y to 0..36, which gives the bounds checked below. One move
  // and 20000 lines make 20001 vertices, so a piece lost or split where two blocks meet would
  // change the count.
  for (int i = 1; i <= 20000; ++i) d += " L" + std::to_string(i % 100) + " " + std::to_string(i % 37);
  auto image = read_svg(svg("<path d='" + d + "'/>"));
  ASSERT_TRUE(image->IsOpened()) << zef_test::last_message(*image);
  EXPECT_EQ(zef_test::path_vertices(image->PathStorage(), record(*image, 1).path_id).size(), 20001u);
  rRectD b{};
  image->Bounds(b);
  EXPECT_EQ(b.x2, 99);
  EXPECT_EQ(b.y2, 36);
}

TEST(SvgImage, LoadFromEmbeddedFileOrDisk) {
  // The text is static so that its bytes stay in place after the test: resource_add gets only a
  // pointer and a size, and the entry is not taken out again here.
  static const std::string embedded = svg("<rect width='7' height='7'/>");
  ASSERT_NE(resource_add("svg_test_embedded.svg", embedded.data(), int64_t(embedded.size())), nullptr);
  // Embedded files are found by name in any case, and no file of this name is written to disk.
  auto from_resource = svg_load_file("SVG_TEST_EMBEDDED.SVG");
  ASSERT_NE(from_resource, nullptr);
  rRectD b{};
  from_resource->Bounds(b);
  EXPECT_EQ(b.x2, 7);

  zef_test::TempDir dir;
  const std::string path = dir / "disk.svg";
  // The temporary stream is closed at the end of this statement, so the text is on disk before it
  // is loaded.
  std::ofstream(path) << svg("<circle r='4'/>");
  auto from_disk = svg_load_file(path);
  ASSERT_NE(from_disk, nullptr);
  from_disk->Bounds(b);
  EXPECT_EQ(b.x2, 4);

  // A document that breaks off gives null and not a partly read image, so callers need only one
  // test for a missing, broken or unnamed file.
  std::ofstream(dir / "broken.svg") << "<svg><rect";
  EXPECT_EQ(svg_load_file(dir / "broken.svg"), nullptr);
  EXPECT_EQ(svg_load_file(dir / "missing.svg"), nullptr);
  EXPECT_EQ(svg_load_file(""), nullptr);
}

TEST(SvgImage, ErrorStrings) {
  struct Case {
    int32_t code;
    const char* name;
    const char* message;
  } cases[] = {
      {errSVG, "errSVG", "SVG parser failure."},
      {errSVGCorrupt, "errSVGCorrupt", "SVG internal structure is corrupted."},
      {errSVGColor, "errSVGColor", "Unknown color definition."},
      {errSVGPath, "errSVGPath", "SVG Path parsing syntax error."},
  };
  for (const Case& c : cases) {
    const auto text = svg_error_string(c.code);
    EXPECT_TRUE(text->valid);
    EXPECT_EQ(text->name, c.name);
    EXPECT_EQ(text->message, c.message);
  }
  // A code that is not one of the four SVG errors is passed on to the base list, so this one
  // function serves for any code an image may hold.
  EXPECT_EQ(svg_error_string(errProgressBreak)->name, base_error_string(errProgressBreak)->name);
  // An image must also answer to the types it derives from, or code that handles a general cSVG or
  // cException would not recognise it.
  EXPECT_TRUE(cImageSVG().Identify(cSVG::TypeId()));
  EXPECT_TRUE(cImageSVG().Identify(cException::TypeId()));
}

}  // namespace
