#include "framework/core/zef_link_target.h"

namespace {

// Whether text begins with prefix, ASCII letters compared without case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int link_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field name with its %XX escapes undone and ASCII letters in lower case.
std::string field_name(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '%' && i + 2 < name.size() && link_hex_value(name[i + 1]) >= 0 && link_hex_value(name[i + 2]) >= 0) {
      c = char(link_hex_value(name[i + 1]) * 16 + link_hex_value(name[i + 2]));
      i += 2;
    }
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out += c;
  }
  return out;
}

}  // namespace

std::string link_target_opened(std::string_view target) {
  if (!starts_with_nocase(target, "mailto:")) return std::string(target);
  const size_t mark = target.find('?');
  std::string out(target.substr(0, mark));
  if (mark == std::string_view::npos) return out;
  char separator = '?';
  for (size_t begin = mark + 1; begin <= target.size();) {
    const size_t end = std::min(target.find('&', begin), target.size());
    const std::string_view field = target.substr(begin, end - begin);
    const std::string name = field_name(field.substr(0, field.find('=')));
    if (name == "to" || name == "cc" || name == "subject" || name == "body") {
      out += separator;
      out += field;
      separator = '&';
    }
    begin = end + 1;
  }
  return out;
}

bool link_target_allowed(std::string_view target) {
  for (const char c : target) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  if (starts_with_nocase(target, "mailto:")) return target.size() > 7;
  std::string_view rest;
  if (starts_with_nocase(target, "http://"))
    rest = target.substr(7);
  else if (starts_with_nocase(target, "https://"))
    rest = target.substr(8);
  else
    return false;
  // The host: up to the path, the query or the fragment.
  const size_t end = rest.find_first_of("/?#\\");
  return end != 0 && !rest.empty();
}
