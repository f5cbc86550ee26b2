#include "framework/text/zef_stored_text.h"

#include <array>

#include "framework/system/zef_i18n.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_windows.h"

namespace {

constexpr char32_t cnLastCharacter = 0x10FFFF;
constexpr size_t cnMostHexDigits = 6;  // U+10FFFF

// The page's keys as the locale table and the registry write them inside "~{cp<#...>}".
struct rPageRow {
  const cCodePageMap& (*map)();
  const char* name;
  const char* alias;
};

const std::array<rPageRow, 14>& page_rows() {
  static const std::array<rPageRow, 14> rows = {{
      {&codepage_map<cnCodePage1250>, "Windows1250", nullptr},
      {&codepage_map<cnCodePage1251>, "Windows1251", nullptr},
      {&codepage_map<cnCodePage1252>, "Windows1252", nullptr},
      {&codepage_map<cnCodePage1253>, "Windows1253", nullptr},
      {&codepage_map<cnCodePage1254>, "Windows1254", nullptr},
      {&codepage_map<cnCodePage1255>, "Windows1255", nullptr},
      {&codepage_map<cnCodePage1256>, "Windows1256", nullptr},
      {&codepage_map<cnCodePage1257>, "Windows1257", nullptr},
      {&codepage_map<cnCodePage1258>, "Windows1258", nullptr},
      {&codepage_map<cnCodePage874>, "Windows874", nullptr},
      {&codepage_map<cnCodePage932>, "Shift_JIS", "Windows932"},
      {&codepage_map<cnCodePage949>, "KSC5601_1987", "Windows949"},
      {&codepage_map<cnCodePage950>, "TraditionalBig5", "Windows950"},
      {&codepage_map<cnCodePage936>, "SimplifiedGBK", "Windows936"},
  }};
  return rows;
}

const std::array<const cStoredTextPage*, 14>& pages() {
  static const std::array<const cStoredTextPage*, 14> made = [] {
    std::array<const cStoredTextPage*, 14> list{};
    for (size_t i = 0; i < list.size(); ++i) list[i] = new cStoredTextPage(page_rows()[i].map(), page_rows()[i].name);
    return list;
  }();
  return made;
}

constexpr size_t cnSystemPage = 2;  // Windows-1252

// The name inside an encoding key "~{cp<#name>}"; the key itself otherwise.
std::string_view key_name(std::string_view key) {
  constexpr std::string_view head = "~{cp<#", tail = ">}";
  if (key.starts_with(head) && key.ends_with(tail)) return key.substr(head.size(), key.size() - head.size() - tail.size());
  return key;
}

int32_t upper_hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return int32_t(c - '0');
  if (c >= 'A' && c <= 'F') return int32_t(c - 'A' + 10);
  return -1;  // lower case is no form Write makes
}

bool is_byte_mark(char32_t c) { return c >= cnStoredByteMark && c <= cnStoredByteMark + 0xFF; }

// Writes "$" and the value's upper-case hex digits at p; returns the end.
char* put_hex(char* p, char32_t value) {
  static constexpr char cnDigits[] = "0123456789ABCDEF";
  char digits[8];
  size_t n = 0;
  do {
    digits[n++] = cnDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  *p++ = '$';
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

size_t stored_reference_length(std::string_view stored, size_t at) {
  if (at + 3 >= stored.size() || stored[at] != '~' || stored[at + 1] != '(' || stored[at + 2] != '$') return 0;
  size_t i = at + 2;
  while (i < stored.size() && stored[i] == '$') {
    ++i;
    size_t digits = 0;
    for (; i < stored.size() && upper_hex_digit(char32_t(uint8_t(stored[i]))) >= 0; ++i, ++digits)
      if ((digits == 0 && stored[i] == '0') || digits == cnMostHexDigits) return 0;
    if (digits == 0) return 0;
  }
  return i < stored.size() && stored[i] == ')' ? i + 1 - at : 0;
}

cStoredTextPage::cStoredTextPage(const cCodePageMap& map, std::string_view name)
    : mMap(map), mName(name), mCodes(0x10000, cnNone) {
  // Every code of the page, the lowest first: a character several codes read as is
  // written with the code the page's own conversion gives.
  for (int32_t i = 0; i < map.Count(); ++i) {
    const int32_t code = map.CodeAt(i);
    const tTextPoint c = map.ToTextPoint(code);
    if (c >= 0 && c <= 0xFFFF && map.ToCode(c) == code) mCodes[size_t(c)] = uint16_t(code);
  }
}

cStoredTextPage::~cStoredTextPage() = default;

const cStoredTextPage& cStoredTextPage::ForLocale(std::string_view language, std::string_view country,
                                                  std::string_view variant) {
  return ForEntry(locale_find(language, country, variant));
}

const cStoredTextPage& cStoredTextPage::ForEntry(const rLocaleEntry* locale) {
  if (locale && locale->ansi_encoding) {
    const std::string_view name = key_name(locale->ansi_encoding);
    for (size_t i = 0; i < page_rows().size(); ++i) {
      const rPageRow& row = page_rows()[i];
      if (name == row.name || (row.alias && name == row.alias)) return *pages()[i];
    }
  }
  return System();
}

const cStoredTextPage& cStoredTextPage::System() { return *pages()[cnSystemPage]; }

std::span<const cStoredTextPage* const> cStoredTextPage::All() { return {pages().data(), pages().size()}; }

bool cStoredTextPage::LoneByte(uint8_t byte) const {
  const uint8_t* leads = mMap.LeadMap();
  return (leads && leads[byte]) || mMap.ToTextPoint(byte) < 0;
}

bool cStoredTextPage::Referenced(char32_t c) const {
  // The marks of bytes are written as those bytes.
  return c != 0 && c <= cnLastCharacter && CodeOf(c) < 0 && !is_byte_mark(c);
}

std::string cStoredTextPage::Write(std::u32string_view text) const {
  std::string out;
  Write(text, out);
  return out;
}

void cStoredTextPage::Write(std::u32string_view text, std::string& out) const {
  // The bytes go through a pointer into room made ahead: the most one character can add is
  // a reference of its own, "~(" "$10FFFF" ")", checked once per character.
  constexpr size_t cnMostBytes = 3 + 1 + cnMostHexDigits;
  size_t written = out.size();
  out.resize(written + text.size() + text.size() / 4 + cnMostBytes);
  char* p = out.data() + written;
  char* limit = out.data() + out.size() - cnMostBytes;
  const auto make_room = [&] {
    if (p <= limit) return;
    written = size_t(p - out.data());
    out.resize(out.size() * 2);
    p = out.data() + written;
    limit = out.data() + out.size() - cnMostBytes;
  };
  size_t i = 0;
  while (i < text.size()) {
    make_room();
    const char32_t c = text[i];
    if (const int32_t code = CodeOf(c); code >= 0) {
      if (code > 0xFF) *p++ = char(code >> 8);
      *p++ = char(code & 0xFF);
      ++i;
    } else if (Referenced(c)) {
      // One reference for the whole run of characters the page lacks.
      *p++ = '~';
      *p++ = '(';
      for (; i < text.size() && Referenced(text[i]); ++i) {
        make_room();
        p = put_hex(p, text[i]);
      }
      *p++ = ')';
    } else {
      // The mark of a byte, or a character no reference can carry (U+0000 is in every
      // page, so only values beyond U+10FFFF): the byte, or nothing.
      if (is_byte_mark(c)) *p++ = char(c - cnStoredByteMark);
      ++i;
    }
  }
  out.resize(size_t(p - out.data()));
}

size_t cStoredTextPage::ReadReference(std::u32string_view text, size_t i, std::u32string& out) const {
  if (i + 3 >= text.size() || text[i] != '~' || text[i + 1] != '(' || text[i + 2] != '$') return 0;
  const size_t kept = out.size();
  size_t at = i + 2;
  while (at < text.size() && text[at] == '$') {
    ++at;
    char32_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && upper_hex_digit(text[at]) >= 0; ++at, ++digits) {
      // No leading zero and no more digits than the largest character has: Write's form.
      if ((digits == 0 && text[at] == '0') || digits == cnMostHexDigits) {
        out.resize(kept);
        return 0;
      }
      value = value << 4 | char32_t(upper_hex_digit(text[at]));
    }
    if (digits == 0 || !Referenced(value)) {
      out.resize(kept);
      return 0;
    }
    out += value;
  }
  if (at >= text.size() || text[at] != ')') {
    out.resize(kept);
    return 0;
  }
  return at + 1 - i;
}

std::u32string cStoredTextPage::Read(std::string_view stored, bool* referenced) const {
  // The page's characters first: a "~" inside a double-byte character is none.
  std::u32string chars;
  chars.reserve(stored.size());
  const uint8_t* leads = mMap.LeadMap();
  for (size_t i = 0; i < stored.size(); ++i) {
    const uint8_t byte = uint8_t(stored[i]);
    if (leads && leads[byte] && i + 1 < stored.size() && uint8_t(stored[i + 1]) >= cnFirstTrail) {
      // Two bytes are one unit whatever they hold, so writing what reading showed gives the
      // same units again (a character two codes read as is written with its own code).
      const uint8_t trail = uint8_t(stored[i + 1]);
      const tTextPoint c = mMap.ToTextPoint(int32_t(byte) << 8 | trail);
      if (c >= 0) {
        chars += char32_t(c);
      } else {
        chars += cnStoredByteMark + byte;
        chars += cnStoredByteMark + trail;
      }
      ++i;
      continue;
    }
    const tTextPoint c = LoneByte(byte) ? -1 : mMap.ToTextPoint(byte);
    chars += c >= 0 ? char32_t(c) : cnStoredByteMark + byte;
  }
  if (referenced) *referenced = false;
  std::u32string out;
  out.reserve(chars.size());
  size_t after_reference = std::u32string::npos;
  for (size_t i = 0; i < chars.size();) {
    // A reference right after another stays as written: Write would have merged the two.
    const size_t length = i == after_reference ? 0 : ReadReference(chars, i, out);
    if (length > 0) {
      i += length;
      after_reference = i;
      if (referenced) *referenced = true;
    } else {
      out += chars[i++];
    }
  }
  return out;
}
