/*
 * Narrows an index range from both ends, then copies it once.
 */
#include "framework/zef_base_text.h"

std::string trim(std::string_view text) {
  // Bytes compare as unsigned: where char is signed, those above 127 would pass as blanks.
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}
