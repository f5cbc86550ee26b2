// What the targets of settings files share: a file's text without its save-time line, and
// the round trip of a settings record with its two lists: any bytes read into a fresh record
// must neither crash nor hang, and what the record then holds saves as a file that reads
// back into a record which saves the same bytes (the save time aside). A failed check traps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zef_fuzz {

// The text without its "~{#LastSave" line; every save writes one, so a text without it is
// a fault.
inline std::string without_save_time(const std::string& text) {
  const size_t at = text.find("~{#LastSave");
  if (at == std::string::npos) __builtin_trap();
  return text.substr(0, at) + text.substr(text.find('\n', at));
}

// read(record, bytes, &list1, &list2) answers whether the bytes read; text(record, &list1,
// &list2) saves them.
template <class tRecord, class tRead, class tText>
void settings_round_trip(std::string_view bytes, tRead read, tText text) {
  tRecord record;
  std::vector<std::string> first, second;
  if (!read(record, bytes, &first, &second)) return;
  const std::string saved = text(record, &first, &second);
  tRecord again;
  std::vector<std::string> first_again, second_again;
  if (!read(again, saved, &first_again, &second_again)) __builtin_trap();
  if (without_save_time(text(again, &first_again, &second_again)) != without_save_time(saved)) __builtin_trap();
}

}  // namespace zef_fuzz
