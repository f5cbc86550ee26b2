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

// Whether a %XX escape begins at i.
bool escape_at(std::string_view text, size_t i) {
  return text[i] == '%' && i + 2 < text.size() && link_hex_value(text[i + 1]) >= 0 && link_hex_value(text[i + 2]) >= 0;
}

// A field name with its %XX escapes undone and ASCII letters in lower case.
std::string field_name(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (escape_at(name, i)) {
      c = char(link_hex_value(name[i + 1]) * 16 + link_hex_value(name[i + 2]));
      i += 2;
    }
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out += c;
  }
  return out;
}

// A part of a mail link (its address, a field's value) as its decoded characters written
// again: escapes stay as they were (each stands for one character, decoded once), and the
// characters that would end the part or start another ("?", "#", "&", ";", a "%" that
// begins no escape) are escaped, so a mail program reads the same part and no other field.
void append_mail_part(std::string& out, std::string_view part) {
  static constexpr char cnHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (escape_at(part, i)) {
      out.append(part.substr(i, 3));
      i += 2;
    } else if (c == '?' || c == '#' || c == '&' || c == ';' || c == '%') {
      out += '%';
      out += cnHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += cnHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string link_target_opened(std::string_view target) {
  if (!starts_with_nocase(target, "mailto:")) return std::string(target);
  // The link is written again from its parts: the address up to the first "?", then the
  // fields between "&"s. A mail link has no fragment: a "#" is a character of its part.
  const std::string_view rest = target.substr(7);
  const size_t mark = rest.find('?');
  std::string out(target.substr(0, 7));
  append_mail_part(out, rest.substr(0, mark));
  if (mark == std::string_view::npos) return out;
  char separator = '?';
  for (size_t begin = mark + 1; begin <= rest.size();) {
    const size_t end = std::min(rest.find('&', begin), rest.size());
    const std::string_view field = rest.substr(begin, end - begin);
    const size_t equals = field.find('=');
    const std::string_view written_name = field.substr(0, equals);
    const std::string name = field_name(written_name);
    if (name == "to" || name == "cc" || name == "subject" || name == "body") {
      // The name as written: it decodes to one of the four, so it holds nothing else.
      out += separator;
      out += written_name;
      if (equals != std::string_view::npos) {
        out += '=';
        append_mail_part(out, field.substr(equals + 1));
      }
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
