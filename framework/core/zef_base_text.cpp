// Buffers, texts, paths and addresses.
#include "framework/core/zef_base_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "framework/core/zef_base_memory.h"

namespace {

// A constant table rather than one filled at start-up: it is ready before any code runs
// and never changes.
constexpr std::array<unsigned char, 256> make_upper_table() {
  std::array<unsigned char, 256> table{};
  // The index is the byte value, so 'c' (99) stores 99 - 97 + 65 = 67, 'C', while byte 0xE4 stores
  // itself.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return table;
}
constexpr std::array<unsigned char, 256> kUpper = make_upper_table();

inline unsigned char fold(char c, bool ignore_case) {
  // char may be signed. Without the cast a byte such as 0xE4 would be a negative index, outside
  // the table.
  const unsigned char u = static_cast<unsigned char>(c);
  return ignore_case ? kUpper[u] : u;
}

inline bool ignores_case(uint32_t flags) { return (flags & TEXT_IGNORE_CASE) != 0; }

// Length of the text once trailing spaces and NULs are dropped.
size_t trimmed_right_length(std::string_view text) {
  // Only the end is shortened: a NUL or space with another character after it stays, so "a b"
  // followed by a space and a NUL has length 3.
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

template <class C>
size_t zero_terminated_length(const C* buffer) {
  if (!buffer) return 0;
  size_t n = 0;
  while (buffer[n] != 0) ++n;
  return n;
}

}  // namespace

char upper_char(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }

// ---- zero-terminated buffers ----

size_t char_length(const char* buffer) { return buffer ? std::strlen(buffer) : 0; }
size_t widechar_length(const char16_t* buffer) { return zero_terminated_length(buffer); }
size_t fullchar_length(const int32_t* buffer) { return zero_terminated_length(buffer); }

char* char_duplicate(const char* buffer) {
  if (!buffer) return nullptr;
  const size_t length = std::strlen(buffer);
  // Room for the terminator is included, so an empty text still asks for 1 byte and not for 0,
  // which mem_alloc refuses.
  char* copy = nullptr;
  if (!mem_alloc(copy, static_cast<int64_t>(length) + 1)) return nullptr;
  std::memcpy(copy, buffer, length + 1);
  return copy;
}

bool copy_char(const char* buffer, char*& out) {
  // The old pointer is overwritten, not freed: a block that out still owns must be released before
  // the call.
  out = nullptr;
  if (!buffer) return true;
  out = char_duplicate(buffer);
  // buffer is not null here, so a null copy can only mean that the allocation failed.
  return out != nullptr;
}

std::string chars_to_string(const char* buffer) { return buffer ? std::string(buffer) : std::string(); }

bool chars_same_text(const char* a, const char* b) {
  // Two null buffers do not match here, although chars_equal answers true for two lengths of 0
  // whatever the pointers are.
  if (!a || !b) return false;
  return chars_equal(a, static_cast<int64_t>(std::strlen(a)), b, TEXT_IGNORE_CASE, static_cast<int64_t>(std::strlen(b)));
}

bool chars_empty(const char* buffer) { return !buffer || buffer[0] == '\0'; }

bool chars_equal(const char* a, int64_t length_a, const char* b, uint32_t flags, int64_t length_b) {
  if (length_a != length_b) return false;
  // This comes before the null test because an empty view may carry a null pointer, and two empty
  // texts must still be equal.
  if (length_a <= 0) return true;
  if (!a || !b) return false;
  const bool fold_case = ignores_case(flags);
  if (!fold_case) return std::memcmp(a, b, static_cast<size_t>(length_a)) == 0;
  for (int64_t i = 0; i < length_a; ++i)
    if (kUpper[static_cast<unsigned char>(a[i])] != kUpper[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

bool chars_equal(std::string_view a, std::string_view b, uint32_t flags) {
  return chars_equal(a.data(), static_cast<int64_t>(a.size()), b.data(), flags, static_cast<int64_t>(b.size()));
}

bool chars_equal_name(const char* data, int64_t count, const char* name, uint32_t flags) {
  if (!data || !name || count <= 0) return false;
  const bool fold_case = ignores_case(flags);
  for (int64_t i = 0; i < count; ++i) {
    // Testing the terminator before comparing keeps the loop from reading beyond the name, whose
    // length is not known. It also means that data holding a NUL matches no name.
    if (name[i] == '\0') return false;  // the name is shorter
    if (fold(data[i], fold_case) != fold(name[i], fold_case)) return false;
  }
  // All count characters matched, so the name is at least that long. With data "ab" and name
  // "abc", name[2] is 'c' and the answer is false.
  return name[count] == '\0';
}

int32_t chars_compare(const char* a, int64_t length_a, const char* b, int64_t length_b, uint32_t flags) {
  // A null buffer gives 0 even when the other text is not empty, so 0 proves equality only for
  // buffers that exist.
  if (!a || !b) return 0;
  const bool fold_case = ignores_case(flags);
  const int64_t common = std::min(length_a, length_b);
  for (int64_t i = 0; i < common; ++i) {
    const int32_t x = fold(a[i], fold_case), y = fold(b[i], fold_case);
    // fold yields 0 to 255, so the subtraction cannot overflow. "a" against "B" gives 97 - 66 =
    // 31, and with TEXT_IGNORE_CASE 65 - 66 = -1.
    if (x != y) return x - y;
  }
  const int64_t difference = length_a - length_b;
  // A plain narrowing could change the sign or lose the difference: 2^32 would become 0 and report
  // two different texts as equal.
  return static_cast<int32_t>(std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t chars_compare(std::string_view a, std::string_view b, uint32_t flags) {
  // A view of an empty text may carry no buffer; it is still a text.
  static const char empty = '\0';
  // Passing the null pointer on would give 0 against any text. With the stand-by buffer, an empty
  // view against "abc" gives 0 - 3 = -3.
  return chars_compare(a.data() ? a.data() : &empty, static_cast<int64_t>(a.size()), b.data() ? b.data() : &empty,
                       static_cast<int64_t>(b.size()), flags);
}

// ---- texts ----

std::string string_of_char(char c, int64_t count) {
  // A negative count converted to size_t would become a huge length.
  if (count <= 0) return std::string();
  return std::string(static_cast<size_t>(count), c);
}

std::string trim_right(std::string_view text) { return std::string(text.substr(0, trimmed_right_length(text))); }

std::string trim(std::string_view text) {
  size_t first = 0;
  // Both loops stop where first meets last, so a text of nothing but spaces ends as an empty
  // range.
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

std::string string_remove_char(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out.push_back(x);
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
  return out;
}

// The end is cut on the view first, so only the characters that remain are copied and converted.
std::string upper_trimmed(std::string_view text) { return upper_ascii(text.substr(0, trimmed_right_length(text))); }

bool same_key(std::string_view a, std::string_view b) {
  return chars_equal(a.substr(0, trimmed_right_length(a)), b.substr(0, trimmed_right_length(b)), TEXT_IGNORE_CASE);
}

std::string upper_trimmed_chars(const char* buffer) {
  if (!buffer) return std::string();
  std::string_view text(buffer);
  // The view was built up to the terminator and holds no NUL, so dropping spaces alone gives the
  // same key as upper_trimmed.
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return upper_ascii(text.substr(0, n));
}

std::string string_shorten(std::string_view text, int64_t length, std::string_view suffix) {
  // The suffix is added on top of length: "abcdef" with length 3 and suffix "..." gives "abc...",
  // six characters.
  const size_t keep = length <= 0 ? 0 : static_cast<size_t>(length);
  if (text.size() <= keep) return std::string(text);
  std::string out(text.substr(0, keep));
  out.append(suffix);
  return out;
}

std::string url_encode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_') {
      out.push_back(c);
    } else {
      // The high half of the byte comes first: a space (0x20) becomes "%20". "/" and ":" are coded
      // as well, so encode the parts of an address, not the joined address.
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    }
  }
  return out;
}

std::string quote_double(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out;
}

std::string bars_to_teml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|') {
      out.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '|') {
      // Pairs are taken from the left, so "|||" becomes "~(p)" followed by "~)".
      out += "~(p)";
      // Steps over the second bar of the pair, which would otherwise be read again as a single
      // one.
      ++i;
    } else {
      out += "~)";
    }
  }
  return out;
}

// ---- paths and addresses ----

std::string path_add_backslash(std::string_view text) { return path_add_slash(text); }

std::string path_add_slash(std::string_view text) {
  std::string out(text);
  // An empty text stays empty, since adding "/" would turn "no folder" into the root.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  return out;
}

std::string path_remove_backslash(std::string_view text) {
  // Only one separator goes: "a//" becomes "a/".
  if (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

std::string path_folder(std::string_view path) {
  const size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool path_has_dot_component(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return true;
    // After the last component this is size + 1, which ends the loop. After a closing "/" it
    // equals size, and one empty part is still examined. Names such as "a..b" are compared whole
    // and do not count.
    start = end + 1;
  }
  return false;
}

std::string slashes_to_backslashes(std::string_view text) { return std::string(text); }

std::string backslashes_to_slashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string filename_sanitize(std::string_view text) {
  // The dot is not in the set, so "a.txt" becomes "a_txt"; an extension has to be added after this
  // call. The length never changes.
  auto allowed = [](unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
      case '!': case '#': case '$': case '&': case '(': case ')': case '+': case '-': case '=': case '@':
      case '[': case ']': case '^': case '_': case '{': case '}':
        return true;
      default:
        return false;
    }
  };
  std::string out(text);
  for (char& c : out)
    if (!allowed(static_cast<unsigned char>(c))) c = '_';
  return out;
}

std::string string_extension(std::string_view text) {
  // i is one past the character examined, so the unsigned counter can stop at 0. "a.tar.gz" gives
  // ".gz"; "dir.d/file" stops at the "/" and gives an empty text.
  for (size_t i = text.size(); i > 0; --i) {
    const char c = text[i - 1];
    if (c == '.') return std::string(text.substr(i - 1));
    if (is_separator(c)) break;
  }
  return std::string();
}

void url_split(std::string_view address, std::string& scheme, std::string& host, std::string& path, char separator,
               bool drop_trailing) {
  // The outputs are emptied before the address is read, so address must not be a view into any of
  // them.
  scheme.clear();
  host.clear();
  path.clear();
  address = address.substr(0, trimmed_right_length(address));
  // 1 scheme, 2 after its colon, 3 after the first separator, 4 host, 5 after a
  // separator in the path, 6 path.
  int state = 1;
  // Ends the scheme part: what was read so far belongs to the host.
  auto scheme_to_host = [&] {
    // Until a host is certain, characters gather in scheme; this moves them when it turns out
    // there was none.
    host = scheme;
    scheme.clear();
  };
  for (char c : address) {
    const bool sep = is_separator(c);
    switch (state) {
      // "host/dir" reaches a separator without a colon, so "host" was the host. In "/dir" the host
      // stays empty and the path is "/dir".
      case 1:
        if (sep) {
          scheme_to_host();
          state = 5;
        } else {
          scheme.push_back(c);
          if (c == ':') state = 2;
        }
        break;
      case 2:
      case 3:
        if (sep) {
          scheme.push_back(separator);
          state = state == 2 ? 3 : 4;
        } else {
          // Something other than a second separator follows the colon, so the colon belonged to
          // the host: "localhost:80/x" gives host "localhost:80" and path "/x".
          scheme_to_host();
          host.push_back(c);
          state = 4;
        }
        break;
      case 4:
        if (sep) state = 5;
        else host.push_back(c);
        break;
      case 5:
        // The separator that led to this state is written only now that a character follows it,
        // which leaves a closing one to be decided at the end. A doubled separator is kept as two.
        path.push_back(separator);
        path.push_back(sep ? separator : c);
        state = 6;
        break;
      default:
        if (sep) state = 5;
        else path.push_back(c);
        break;
    }
  }
  if (state <= 3) scheme_to_host();
  if (state == 5 && !drop_trailing) path.push_back(separator);
}
