// Lettering for the pictures drawn as SVG sources: the framework's SVG reader draws no text,
// so a source writes its words as text elements and the generator (make_embedded.cpp)
// turns each into a path of the glyph outlines, drawn by the framework's own fonts. The
// test that keeps the committed pictures in step with their sources does the same.
//
//   <text x="70" y="40" font-family="DejaVu Sans" font-size="34" font-weight="bold"
//         text-anchor="start" fill="#1d4f7c">Words</text>
//     becomes
//   <path fill="#1d4f7c" d="M70.00 ... Z"/>
//
// x and y place the baseline's start (text-anchor middle or end: its middle or end);
// font-weight "bold" and font-style "italic" choose the style; every other attribute
// (fill, opacity, transform ...) passes to the path. The words are 8-bit text; &amp;,
// &lt;, &gt;, &quot; and &apos; are read as their characters. For the generator and its test:
// the fonts must be the pinned ones of tests/fixtures/fonts/ for the outlines to come out
// the same.
#pragma once

#include <agg_path_storage.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/render/text/zef_font.h"

namespace svg_lettering {

inline std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

inline std::string unescaped(std::string_view text) {
  static const std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : entities)
      if (text.substr(i, entity.size()) == entity) {
        out += c;
        i += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The attributes of an element's start tag, in order.
inline std::vector<std::pair<std::string, std::string>> attributes(std::string_view tag) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (true) {
    const size_t equals = tag.find("=\"", at);
    if (equals == std::string_view::npos) break;
    size_t name_start = tag.rfind(' ', equals);
    name_start = name_start == std::string_view::npos ? 0 : name_start + 1;
    const size_t end = tag.find('"', equals + 2);
    if (end == std::string_view::npos) break;
    out.emplace_back(std::string(tag.substr(name_start, equals - name_start)),
                     std::string(tag.substr(equals + 2, end - equals - 2)));
    at = end + 1;
  }
  return out;
}

// The outline path data of every glyph the drawing context draws for the text.
inline std::string outline(cRendererSurface& rs, const std::string& text, double x, double y) {
  cPathGroup group;
  rs.BeginRecording(&group, true, false);
  rs.DrawText(text, nullptr, x, y);
  rs.EndRecording();
  std::string d;
  for (int32_t i = 1; i <= group.Count(); ++i) {
    agg::path_storage& path = group.At(i)->Path();
    double px[3] = {}, py[3] = {};
    int pending = 0;
    for (unsigned k = 0; k < path.total_vertices(); ++k) {
      double vx = 0, vy = 0;
      const unsigned command = path.vertex(k, &vx, &vy);
      if (agg::is_move_to(command)) {
        d += "M" + number(vx) + " " + number(vy);
      } else if (agg::is_line_to(command)) {
        d += "L" + number(vx) + " " + number(vy);
      } else if (command == agg::path_cmd_curve3 || command == agg::path_cmd_curve4) {
        px[pending] = vx, py[pending] = vy;
        ++pending;
        const int needed = command == agg::path_cmd_curve3 ? 2 : 3;
        if (pending == needed) {
          d += needed == 2 ? "Q" : "C";
          for (int p = 0; p < needed; ++p) d += (p ? " " : "") + number(px[p]) + " " + number(py[p]);
          pending = 0;
        }
      } else if (agg::is_end_poly(command) && agg::is_closed(command)) {
        d += "Z";
      }
    }
  }
  return d;
}

}  // namespace svg_lettering

// The source with each text element replaced by a path of its glyph outlines; the source
// as it is when it has none. An element the fonts cannot draw becomes an empty path.
inline std::string svg_with_lettering(std::string_view source) {
  using namespace svg_lettering;
  cBitmap bitmap(4, 4, bmf_32BGRA);
  cSurfaceBitmap target;
  cRendererSurface rs;
  const bool drawing = bitmap.Allocate(4, 4) && target.Bind(&bitmap, true) && rs.Attach(&target);
  rs.SetKerning(true);
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t start = source.find("<text", at);
    const size_t tag_end = start == std::string_view::npos ? start : source.find('>', start);
    const size_t close = tag_end == std::string_view::npos ? tag_end : source.find("</text>", tag_end);
    if (close == std::string_view::npos) break;
    out += source.substr(at, start - at);
    double x = 0, y = 0, size = 16;
    std::string face = "DejaVu Sans", anchor = "start", kept;
    uint8_t style = 0;
    for (const auto& [name, value] : attributes(source.substr(start + 5, tag_end - start - 5))) {
      if (name == "x") x = std::atof(value.c_str());
      else if (name == "y") y = std::atof(value.c_str());
      else if (name == "font-family") face = value;
      else if (name == "font-size") size = std::atof(value.c_str());
      else if (name == "font-weight") style |= value == "bold" ? 1 : 0;
      else if (name == "font-style") style |= value == "italic" ? 2 : 0;
      else if (name == "text-anchor") anchor = value;
      else kept += " " + name + "=\"" + value + "\"";
    }
    const std::string text = unescaped(source.substr(tag_end + 1, close - tag_end - 1));
    std::string d;
    if (drawing) {
      cFontWinTT font;
      font.Select(face, style, size);
      rs.SetFont(&font);
      rs.SetTextAlign(ALIGN_NONE, ALIGN_NONE);  // the anchor on the baseline's start
      const double width = rs.TextWidth(text);
      if (anchor == "middle") x -= width / 2;
      if (anchor == "end") x -= width;
      d = outline(rs, text, x, y);
      rs.RestoreFont(nullptr);
    }
    out += "<path" + kept + " d=\"" + d + "\"/>";
    at = close + 7;
  }
  out += source.substr(at);
  if (drawing) rs.Detach();
  return out;
}
