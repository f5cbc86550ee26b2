/*
 * Builds and parses the text of a group of key=value lines, and saves it to or reads it from a
 * file. Saving goes through key_file_text, which checks the group, keys and values before the file
 * is touched; reading loads the whole file and scans it line by line in key_file_value. Escaping
 * and unescaping mirror each other, so a written value comes back unchanged. No state is kept
 * between calls, and a failed call leaves its output string empty.
 */
#include "platform/zef_platform_keyfile.h"

#include "framework/system/zef_platform_file.h"

namespace {

// Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as control
// characters.
bool control_character(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool any_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (control_character(c)) return true;
  return false;
}

bool key_allowed(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

bool group_allowed(std::string_view group) {
  if (group.empty()) return false;
  for (unsigned char c : group)
    if (c < 0x20 || c >= 0x7F || c == '[' || c == ']') return false;
  return true;
}

// A value as a string of the file: "\" doubled, a leading blank as "\s" (the reader drops
// the blanks behind "=").
std::string escaped(std::string_view value) {
  std::string out;
  // One escaped blank is enough: two blanks and "a" become "\s a", and the reader stops dropping
  // blanks at the backslash.
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      out += "\\\\";
    } else if (i == 0 && value[i] == ' ') {
      out += "\\s";
    } else {
      out += value[i];
    }
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (const char next = text[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += next; break;
    }
  }
  return out;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool utf8_well_formed(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int32_t follow = 0;
    uint32_t code = 0, least = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The lead byte and its followers must all fit, which keeps the loop below inside the text.
    if (text.size() - i <= size_t(follow)) return false;
    for (int32_t k = 1; k <= follow; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E0 80 AF gives 0x2F, below the 0x800 a three-byte form must reach, so it is refused; ED A0
    // 80 gives the surrogate 0xD800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size_t(follow) + 1;
  }
  return true;
}

bool key_file_text(std::string_view group, std::span<const rKeyFileLine> lines, std::string& text) {
  text.clear();
  if (!group_allowed(group)) return false;
  std::string out = "[" + std::string(group) + "]\n";
  for (const rKeyFileLine& line : lines) {
    if (!key_allowed(line.key) || any_control_character(line.value) || !utf8_well_formed(line.value)) return false;
    out += line.key;
    out += '=';
    out += escaped(line.value);
    out += '\n';
  }
  // Handed over once every line has passed, so a refusal never leaves half a group.
  text = std::move(out);
  return true;
}

bool key_file_save(std::string_view path, std::string_view group, std::span<const rKeyFileLine> lines,
                   int32_t mode) {
  std::string text;
  if (!key_file_text(group, lines, text)) return false;
  return file_write_whole(path, text, {.mode = mode, .follow_link = false});
}

bool key_file_value(std::string_view text, std::string_view group, std::string_view key, std::string& value) {
  value.clear();
  if (key.empty()) return false;
  bool inside = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      // Every header line decides anew, so another group's header ends the search in this one. For
      // "Desktop Entry" the line must have 13 + 2 characters.
      inside = line.size() == group.size() + 2 && line.back() == ']' && line.substr(1, group.size()) == group;
      continue;
    }
    // A longer key with the same start passes here but fails below, where "=" must follow.
    if (!inside || !line.starts_with(key)) continue;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    std::string found = unescaped(rest);
    // Checked after unescaping, since "\n" is two plain characters until then. A refused value
    // ends the search; later lines with the key are not tried.
    if (any_control_character(found)) return false;
    value = std::move(found);
    return true;
  }
  return false;
}

bool key_file_read(std::string_view path, std::string_view group, std::string_view key, std::string& value) {
  value.clear();
  std::string text;
  if (path.empty() || !file_read_whole(path, text, cnKeyFileMaxBytes)) return false;
  return key_file_value(text, group, key, value);
}
