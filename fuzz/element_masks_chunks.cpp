// Masks and text chunks come from tool documents and from what the user types: any text must
// parse as a date, time or numbering mask and as a chunk text, format and expand quickly,
// and stay within its bounds whatever the variables it names hold, including variables that
// name each other in loops or many times over.
//
// The input is cut at 0x01 bytes: the text under test, then the texts of the variables a, b,
// c and D_1 (in the drawn list) and e (in the root's list 48), then the root's texts. The
// countdown values, the alarm state and the numbers come from the input's last 16 bytes,
// read as zef_fuzz::rByteReader reads them. The text is also read as a digit element's mask
// and as the settings text of a digit group.
// Seeds reach: cStringChunks::Parse numbering_mask_parse
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "elements/kinds/com_skins_chunks.h"
#include "elements/kinds/com_skins_digits.h"
#include "elements/kinds/com_skins_masks.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "elements/model/com_skins_words.h"
#include "fuzz/fuzz_bytes.h"

namespace {

class FuzzRoot : public rSkinObject {
public:
  std::string TextProperty(int32_t id) override { return texts.count(id) ? texts[id] : std::string(); }
  int32_t TextId() override { return text_id; }
  cDrawEntries* ListById(uint8_t list_id) override { return list_id == 48 ? shared : nullptr; }

  cDrawEntries* shared = nullptr;
  std::map<int32_t, std::string> texts;
  int32_t text_id = 0;
};

void add_text_variable(cDrawEntries& list, std::string_view name, std::string_view text) {
  rDrawEntry* entry = list.AppendEntry();
  entry->kind = DK_VARIABLE;
  entry->SetName(name);
  auto* variable = new rObjVariable;
  variable->SetText(text);
  entry->value.element = variable;
  entry->has_routines = 1;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (parts.size() < 7) {
    const size_t end = input.find('\x01', start);
    parts.push_back(input.substr(std::min(start, input.size()), end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  parts.resize(7);
  const std::string_view text = parts[0];

  // Numbers from the last 16 bytes (fewer when the input is shorter).
  const size_t tail_size = std::min<size_t>(size, 16);
  zef_fuzz::rByteReader numbers(data + size - tail_size, tail_size);
  const int32_t number = int32_t(numbers.U32());
  const double total = numbers.RawDouble();
  uint8_t tail[4];
  for (uint8_t& byte : tail) byte = numbers.Byte();

  // Masks.
  std::unique_ptr<cStrMask> mask;
  check(date_time_mask_parse(mask, text, true));
  const std::string date = date_mask_format(mask.get(), tail[0], tail[1], tail[2] & 7, number);
  check(date.size() <= 3 * text.size());
  check(date_time_mask_parse(mask, text, false));
  const std::string time =
      time_mask_format(mask.get(), uint8_t(tail[3] % 4), int8_t(tail[0]), tail[1], tail[2] & 1, int8_t(tail[3]));
  check(time.size() <= 4 * text.size());
  numbering_mask_parse(mask, text);
  double offset = 0;
  const std::string numbering = numbering_mask_format(mask.get(), tail[0] & 1 ? -1 : number, offset);
  check(numbering.size() <= (text.size() + 1) * size_t(cnMaxMaskWidth + 1));

  // Chunks over variables that may name each other.
  FuzzRoot root;
  cDrawEntries drawn(nullptr, '5', ROLE_NONE);
  cDrawEntries shared(nullptr, 0, ROLE_NONE);
  root.drawn_list = &drawn;
  root.shared = &shared;
  add_text_variable(drawn, "a", parts[1]);
  add_text_variable(drawn, "b", parts[2]);
  add_text_variable(drawn, "c", parts[3]);
  add_text_variable(drawn, "D_1", parts[4]);
  add_text_variable(shared, "e", parts[5]);
  for (int32_t id : {2, 3, 4, 5, 7, 8, 16}) root.texts[id] = std::string(parts[6]);
  root.text_id = tail[1] & 15;
  root.alarm_state = tail[2] & 7;
  for (int i = 0; i < 8; ++i) {
    root.countdown[i] = number >> i;
    root.yearly_countdown[i] = number << i;
  }
  for (int i = 0; i < 7; ++i) {
    root.count_up[i] = total * (i + 1);
    root.yearly_count_up[i] = total / (i + 1);
  }

  cStringChunks chunks;
  text_chunks_build(&root, chunks, text_chunks_checksum(text), text);
  const std::string shown = text_chunks_expand(&root, chunks);
  check(int64_t(shown.size()) <= cnMaxChunkExpansion);
  // A second expansion of the same list, and a second build, give the same text.
  check(text_chunks_expand(&root, chunks) == shown);
  cStringChunks again;
  text_chunks_build(&root, again, 0, text);
  check(text_chunks_expand(&root, again) == shown);

  // Digit groups: the text as a digit mask and as a group's settings; a group's text never
  // has more characters than positions.
  rObjDigits digits(nullptr, &drawn);
  digits.mask = std::string(text);
  digits.BuildGroups(&root);
  check(digits.groups.Count() <= int32_t(text.size()));
  rDigitGroup group;
  digit_group_settings_read(group, text);
  check(group.count <= cnDigitPositions);
  for (const double value : {double(number), total, -total}) {
    const std::string shown_digits = rObjDigits::GroupText(group, value);
    check(int64_t(shown_digits.size()) <= std::max<int64_t>(group.count, 0));
  }
  return 0;
}
