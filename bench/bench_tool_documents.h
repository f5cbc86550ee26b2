// The 500-element tool of the tool-walk measures and its SVG twin: paths of lines and cubic
// curves, circles, ellipses and rounded rectangles with their own colours and pen widths, a
// fifth filled with a linear gradient, a tenth short texts, a third inside groups, on a
// 1000 x 1000 design. Both documents describe the same picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace zef_bench {

// One pass of a seeded generator appends each element to two strings, using the same draws for the
// tool's notation and for the SVG. The element's index, not chance, decides its kind, its group
// and whether it has a gradient, while places, sizes and colours are drawn. documents() runs the
// pass on first use and hands out the kept result. A change to a shape in one string needs the
// same change in the other, or the two sides no longer draw equal work.
constexpr int cnElements = 500;
// Sets the font size in both documents and also scales the boxes kept in rDocuments::texts.
constexpr int cnTextSize = 20;

struct rBox {
  int32_t x1, y1, x2, y2;
};

struct rDocuments {
  std::string tool;
  std::string svg;
  std::vector<rBox> texts;  // where a text is drawn, with room for either font engine
};

// Both documents get their coordinates through here, so they carry the same rounding to two
// decimals. The decimal point follows the C locale: one with a decimal comma would break both
// texts.
inline std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

inline std::string rgb(int r, int g, int b) {
  return "[" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ",255]";
}

// The buffer holds exactly "#", six digits and the terminator, so channels must stay within 0 to
// 255.
inline std::string hex(int r, int g, int b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// The same shapes as a tool section and as an SVG document.
inline rDocuments make_documents() {
  // The fixed seed repeats the same picture from run to run; the distributions' results may still
  // differ between standard libraries.
  std::mt19937 random(46);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto channel = [&] { return int(std::uniform_int_distribution<int>(0, 255)(random)); };
  rDocuments d;
  d.tool = "~}\r\n~\\tool@type\\\r\n~<scdx = 1000 >~<scdy = 1000 >~{initialize}\r\n~[tooltype<group>]\r\n"
           "~{font <face=\"DejaVu Sans\";size=" + std::to_string(cnTextSize) + ">}\r\n";
  d.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
  static const char* const words[] = {"Label", "Note 12", "Total: 48", "Arrow", "Step 3 of 7", "Callout"};
  bool in_group = false;
  for (int i = 0; i < cnElements; ++i) {
    if (i % 30 == 0) {
      if (in_group) {
        d.tool += "~]\r\n";
        d.svg += "</g>\n";
      }
      // Blocks of 30 alternate: 0 to 29 stand outside a group, 30 to 59 inside one, which closes
      // at 60 before the next block is decided.
      in_group = (i / 30) % 2 == 1;
      if (in_group) {
        d.tool += "~[foreach<group;type=SKIPSECTION>]\r\n";
        d.svg += "<g>\n";
      }
    }
    // Separate declarators are evaluated left to right, which fixes the order of the draws; as
    // arguments of one call they could come in any order.
    const int fr = channel(), fg = channel(), fb = channel(), pr = channel(), pg = channel(), pb = channel();
    const double width = uniform(1, 4);
    // Drawn before the kind is chosen, so a text uses up the same draws here as a shape, though it
    // needs neither width nor size.
    const double x = uniform(40, 960), y = uniform(40, 960), size = uniform(10, 60);
    if (i % 10 == 9) {
      // A text at its point: the baseline starts there.
      const std::string word = words[(i / 10) % 6];
      d.tool += "~<textcolor=" + rgb(fr, fg, fb) + ">~{draw_string <entry;x=" + number(x) + ";y=" + number(y) +
                ";text=\"" + word + "\">}\r\n";
      d.svg += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-family=\"DejaVu Sans\" font-size=\"" +
               std::to_string(cnTextSize) + "\" fill=\"" + hex(fr, fg, fb) + "\">" + word + "</text>\n";
      // Allows a full font size of width per character, two sizes above the baseline and one
      // below. "Label" at 100,100 gives 96,60 to 204,120.
      d.texts.push_back(rBox{int32_t(x) - 4, int32_t(y) - 2 * cnTextSize, int32_t(x + word.size() * cnTextSize) + 4,
                             int32_t(y) + cnTextSize});
      continue;
    }
    d.tool += "~<fillcolor=" + rgb(fr, fg, fb) + ">~<pencolor=" + rgb(pr, pg, pb) + ">~<penwidth=" + number(width) +
              ">\r\n";
    // A fifth of the shapes are filled with a gradient from the fill colour to the pen
    // colour across their own box.
    std::string fill = hex(fr, fg, fb);
    if (i % 5 == 2) {
      // This box fits a circle, and also a path, whose points all lie within size of x,y. Ellipses
      // are half as high, and rectangles start at x,y instead of being centred there.
      double bx = x - size, by = y - size, bdx = 2 * size, bdy = 2 * size;
      if (i % 4 == 2) {
        by = y - size / 2;
        bdy = size;
      } else if (i % 4 == 3) {
        bx = x;
        by = y;
        bdy = size;
      }
      // The index makes the name unique within each document.
      const std::string name = "g" + std::to_string(i);
      d.tool += "~[gradient <gbox=yes;x=" + number(bx) + ";y=" + number(by) + ";dx=" + number(bdx) + ";dy=" +
                number(bdy) + ";name=" + name + ";kind=LINEAR_X;c1=" + rgb(fr, fg, fb) + ";c2=" + rgb(pr, pg, pb) +
                ">]~]~<fillgradient=\"" + name + "\">\r\n";
      d.svg += "<linearGradient id=\"" + name + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + number(bx) + "\" y1=\"" +
               number(by) + "\" x2=\"" + number(bx + bdx) + "\" y2=\"" + number(by) + "\"><stop offset=\"0\" stop-color=\"" +
               hex(fr, fg, fb) + "\"/><stop offset=\"1\" stop-color=\"" + hex(pr, pg, pb) + "\"/></linearGradient>\n";
      fill = "url(#" + name + ")";
    }
    const std::string paint = "fill=\"" + fill + "\" stroke=\"" + hex(pr, pg, pb) + "\" stroke-width=\"" +
                              number(width) + "\"";
    switch (i % 4) {
      case 0: {
        // Named one by one so that both documents use the same points and the draws keep their
        // order.
        const double x1 = x + uniform(-size, size), y1 = y + uniform(-size, size);
        const double c1x = x + uniform(-size, size), c1y = y + uniform(-size, size);
        const double c2x = x + uniform(-size, size), c2y = y + uniform(-size, size);
        const double x2 = x + uniform(-size, size), y2 = y + uniform(-size, size);
        d.tool += "~[draw_path]~{moveto <x=" + number(x) + ";y=" + number(y) + ">}~{lineto <x=" + number(x1) +
                  ";y=" + number(y1) + ">}~{cubicto <cx1=" + number(c1x) + ";cy1=" + number(c1y) +
                  ";cx2=" + number(c2x) + ";cy2=" + number(c2y) + ";x=" + number(x2) + ";y=" + number(y2) +
                  ">}~{close}~]\r\n";
        d.svg += "<path d=\"M" + number(x) + "," + number(y) + " L" + number(x1) + "," + number(y1) + " C" +
                 number(c1x) + "," + number(c1y) + " " + number(c2x) + "," + number(c2y) + " " + number(x2) +
                 "," + number(y2) + " Z\" " + paint + "/>\n";
        break;
      }
      case 1:
        d.tool += "~{draw_circle <entry;x=" + number(x) + ";y=" + number(y) + ";r=" + number(size) + ">}\r\n";
        d.svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(size) + "\" " + paint +
                 "/>\n";
        break;
      case 2:
        d.tool += "~{draw_circle <entry;x=" + number(x) + ";y=" + number(y) + ";r=" + number(size) +
                  ";ellipse=yes;rh=" + number(size / 2) + ">}\r\n";
        d.svg += "<ellipse cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" rx=\"" + number(size) + "\" ry=\"" +
                 number(size / 2) + "\" " + paint + "/>\n";
        break;
      // SVG takes ry from rx when only rx is given, so one radius rounds the corners evenly.
      default:
        d.tool += "~{draw_rectangle <entry;x=" + number(x) + ";y=" + number(y) + ";dx=" + number(size * 2) +
                  ";dy=" + number(size) + ";cr=" + number(size / 5) + ">}\r\n";
        d.svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(size * 2) +
                 "\" height=\"" + number(size) + "\" rx=\"" + number(size / 5) + "\" " + paint + "/>\n";
        break;
    }
  }
  // With 500 elements the last block, from 480, is ungrouped and nothing is open here; a count of
  // 520 would end inside a group.
  if (in_group) {
    d.tool += "~]\r\n";
    d.svg += "</g>\n";
  }
  d.tool += "~]\r\n~\\\\\r\n";
  d.svg += "</svg>\n";
  return d;
}

// The first call builds the documents, so it should come before timing starts; later calls return
// the same object, which lives until the program ends.
inline const rDocuments& documents() {
  static const rDocuments d = make_documents();
  return d;
}

}  // namespace zef_bench
