/*
 * Turns the text of an FTP folder listing into entries with a name and a folder flag. Each line is
 * tried in the Unix form first and then in the DOS form, and the name found must pass name_usable.
 * Lines that fit neither form are dropped without an error, so an empty result can mean an empty
 * folder or an unknown format. Both parsers split a line into words but cut the name from the line
 * itself, which keeps the blanks inside it.
 */
#include "online/send/com_ftp_list.h"

#include <array>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool all_digits(std::string_view text) {
  // Empty text is not a number; without this line the loop would accept it.
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The words of a line with where each begins.
struct rWord {
  std::string_view text;
  // Offset in the line, from which a parser finds where the name starts.
  size_t at;
};

std::vector<rWord> words_of(std::string_view line, size_t most) {
  std::vector<rWord> words;
  size_t i = 0;
  while (i < line.size() && words.size() < most) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const size_t begin = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Blanks at the end of the line leave begin at the end, and no empty word is added.
    if (i > begin) words.push_back({line.substr(begin, i - begin), begin});
  }
  return words;
}

bool is_month(std::string_view word) {
  static const std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() != 3) return false;
  for (std::string_view month : kMonths) {
    bool same = true;
    for (size_t i = 0; i < 3; ++i) {
      // Setting bit 0x20 turns an ASCII capital into its small letter, so "JAN" and "Jan" both
      // match.
      if ((word[i] | 0x20) != month[i]) same = false;
    }
    if (same) return true;
  }
  return false;
}

// "12:30" or "2024".
bool is_time_or_year(std::string_view word) {
  if (word.size() == 4) return all_digits(word);
  const size_t colon = word.find(':');
  return colon != std::string_view::npos && colon >= 1 && colon <= 2 && all_digits(word.substr(0, colon)) &&
         word.size() - colon == 3 && all_digits(word.substr(colon + 1));
}

bool name_usable(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Read as unsigned: where char is signed, bytes from 128 up would be negative, fall below the
  // blank, and cost every UTF-8 name with such bytes its entry.
  for (unsigned char c : name) {
    if (c < ' ' || c == 127 || c == '/') return false;
  }
  return true;
}

// "drwxr-xr-x 2 owner group 4096 Jan  5 12:30 name with blanks"; owner or group may be
// missing, so the date is looked for, not counted to.
bool parse_unix(std::string_view line, rFtpListEntry& entry) {
  // Also keeps the fixed positions 0 to 9 read below inside the line.
  if (line.size() < 10) return false;
  const char type = line[0];
  if (type != '-' && type != 'd' && type != 'l') return false;
  for (size_t i = 1; i < 10; ++i) {
    // Only the nine permission characters are checked; a mark after them, such as "+", simply
    // belongs to the first word.
    if (std::string_view("rwxsStTl-").find(line[i]) == std::string_view::npos) return false;
  }
  // Nine words are enough: in a full line the month is word 5, the day 6 and the time 7, counted
  // from 0.
  const std::vector<rWord> words = words_of(line, 9);
  for (size_t i = 2; i + 2 < words.size(); ++i) {
    // All three words must fit together, so a group called "may" before a size of 4096 is not
    // taken for a date. The first match wins, which leaves a date inside the name alone.
    if (!is_month(words[i].text) || !all_digits(words[i + 1].text) || words[i + 1].text.size() > 2 ||
        !is_time_or_year(words[i + 2].text)) {
      continue;
    }
    const size_t after = words[i + 2].at + words[i + 2].text.size();
    // The line ends with its date and has no name; the cut below would start beyond its end.
    if (after >= line.size()) return false;
    // One blank separates the date from the name; further blanks belong to the name.
    std::string_view name = line.substr(after + 1);
    // "cur -> v2" gives "cur". A link is entered as no folder, whatever it points to.
    if (type == 'l') name = name.substr(0, name.find(" -> "));
    entry.name.assign(name);
    entry.folder = type == 'd';
    return true;
  }
  return false;
}

// "01-16-24  11:14AM       <DIR>          name" or a size in place of "<DIR>".
bool parse_dos(std::string_view line, rFtpListEntry& entry) {
  const std::vector<rWord> words = words_of(line, 3);
  if (words.size() < 3) return false;
  const std::string_view date = words[0].text;
  // The length is tested first, so the fixed positions exist: 8 characters hold a two-digit year,
  // 10 a four-digit one.
  if ((date.size() != 8 && date.size() != 10) || date[2] != '-' || date[5] != '-' ||
      !all_digits(date.substr(0, 2)) || !all_digits(date.substr(3, 2)) || !all_digits(date.substr(6))) {
    return false;
  }
  std::string_view time = words[1].text;
  // "11:14AM" is cut to "11:14"; a 24-hour "23:14" passes as it is.
  if (time.size() == 7 && (time.substr(5) == "AM" || time.substr(5) == "PM")) time = time.substr(0, 5);
  if (time.size() != 5 || time[2] != ':' || !all_digits(time.substr(0, 2)) || !all_digits(time.substr(3))) {
    return false;
  }
  const bool folder = words[2].text == "<DIR>";
  if (!folder && !all_digits(words[2].text)) return false;
  // Here the name column is padded, so all blanks before the name are skipped. A line without a
  // name gives an empty one, which name_usable rejects.
  size_t at = words[2].at + words[2].text.size();
  while (at < line.size() && is_blank(line[at])) ++at;
  entry.name.assign(line.substr(at));
  entry.folder = folder;
  return true;
}

}  // namespace

std::vector<rFtpListEntry> ftp_list_parse(std::string_view listing) {
  std::vector<rFtpListEntry> entries;
  size_t begin = 0;
  while (begin < listing.size()) {
    size_t end = listing.find('\n', begin);
    // The last line may come without a line feed; begin then moves past the end and the loop
    // stops.
    if (end == std::string_view::npos) end = listing.size();
    std::string_view line = listing.substr(begin, end - begin);
    begin = end + 1;
    // With CR LF line ends the CR would stay in the name, and name_usable would reject the entry
    // as holding a control character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rFtpListEntry entry;
    if ((parse_unix(line, entry) || parse_dos(line, entry)) && name_usable(entry.name)) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}
