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

}  // namespace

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
