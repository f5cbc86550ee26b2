#include "tools/gradients/com_gradient_svg.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_colors.h"
#include "framework/system/zef_platform_file.h"
#include "framework/vector/zef_xml_bounded.h"

namespace {

struct rSvgStop {
  double offs;
  uint32_t color;
};

// The stops of one gradient element. More than the record keeps are not held: once full,
// a further stop replaces the last one, so that the file's last stop still becomes c2.
struct rSvgStops {
  bool found = false;
  std::vector<rSvgStop> stops;

  void Add(double offs, uint32_t color) {
    if (stops.size() < size_t(cnGradientMaxStops) + 2) {
      stops.push_back({offs, color});
    } else {
      stops.back() = {offs, color};
    }
  }
};

// The reading: the depth of the open elements, the depth of the gradient being read (0 for
// none) and the stops of the first linear and the first radial gradient. Once the first
// linear one has closed nothing later can change the result, and the reading is done.
struct rSvgImport {
  int64_t depth = 0;
  int64_t open_depth = 0;
  rSvgStops* open = nullptr;
  rSvgStops linear, radial;
  bool done = false;
};

const char* attribute(const char** attributes, const char* name) {
  for (; attributes[0]; attributes += 2)
    if (std::strcmp(attributes[0], name) == 0) return attributes[1];
  return nullptr;
}

void svg_stop_start(void* user, const char* name, const char** attributes) {
  auto& s = *static_cast<rSvgImport*>(user);
  ++s.depth;
  if (s.open) {
    if (s.depth == s.open_depth + 1 && strcasecmp(name, "stop") == 0) {
      uint32_t color = 0;
      const char* style = attribute(attributes, "style");
      if (style && gradient_svg_stop_color(style, color))
        s.open->Add(gradient_svg_stop_offset(attribute(attributes, "offset")), color);
    }
    return;
  }
  // Only the first of each kind is read, and none once a linear one was found.
  rSvgStops* target = nullptr;
  if (std::strcmp(name, "linearGradient") == 0 && !s.linear.found) target = &s.linear;
  if (std::strcmp(name, "radialGradient") == 0 && !s.radial.found && !s.linear.found) target = &s.radial;
  if (!target) return;
  target->found = true;
  s.open = target;
  s.open_depth = s.depth;
}

void svg_stop_end(void* user, const char*) {
  auto& s = *static_cast<rSvgImport*>(user);
  if (s.open && s.depth == s.open_depth) {
    s.done = s.open == &s.linear;
    s.open = nullptr;
  }
  --s.depth;
}

}  // namespace

double gradient_svg_stop_offset(const char* text) {
  if (!text) return 0;
  std::string number;
  const char* p = text;
  if (*p == '+' || *p == '-') number += *p++;
  bool digits = false, separator = false;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = true;
      number += *p;
    } else if ((*p == '.' || *p == ',') && !separator) {
      separator = true;
      number += '.';
    } else {
      return 0;
    }
  }
  if (!digits) return 0;
  // Plain digits only, so strtod cannot meet a locale's separator or an exponent.
  return std::strtod(number.c_str(), nullptr);
}

bool gradient_svg_stop_color(const char* text, uint32_t& color) {
  if (!text) return false;
  const char* colon = std::strchr(text, ':');
  if (!colon) return false;
  size_t key = size_t(colon - text);
  while (key > 0 && text[key - 1] == ' ') --key;
  if (key != 10 || strncasecmp(text, "stop-color", 10) != 0) return false;
  const char* p = colon + 1;
  if (*p++ != '#') return false;
  int value[6];
  for (int& v : value) {
    v = hex_digit_value(*p);
    if (v < 0) return false;
    ++p;
  }
  if (*p) return false;
  color = color_rgb(uint8_t(value[0] * 16 + value[1]), uint8_t(value[2] * 16 + value[3]),
                    uint8_t(value[4] * 16 + value[5]));
  return true;
}

bool gradient_svg_import_bytes(std::string_view bytes, rGradient* g) {
  if (!g || int64_t(bytes.size()) > cnGradientSvgMaxBytes) return false;
  rSvgImport s;
  if (!xml_parse_bounded(bytes, &s, svg_stop_start, svg_stop_end, &s.done)) return false;
  const rSvgStops& read = s.linear.found ? s.linear : s.radial;
  if (!read.found) return false;
  if (read.stops.empty()) return true;
  auto inner = std::make_unique<cColorEntries>();
  for (size_t i = 1; i + 1 < read.stops.size(); ++i)
    if (!inner->AddStop(read.stops[i].offs, read.stops[i].color)) return false;
  g->DropRenderer();
  g->c1 = read.stops.front().color;
  if (read.stops.size() > 1) g->c2 = read.stops.back().color;
  g->stops = inner->Count() > 0 ? std::move(inner) : nullptr;
  return true;
}

bool gradient_svg_import(std::string_view file_name, rGradient* g) {
  if (!g) return false;
  std::string bytes;
  if (!file_read_whole(file_name, bytes, cnGradientSvgMaxBytes)) return false;
  return gradient_svg_import_bytes(bytes, g);
}
