// The digit element: its groups, drawing and text form; and the digit glyph sets.
#include "elements/kinds/com_skins_digits.h"

#include <cmath>
#include <utility>

#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_variable.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

bool name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// A key cannot begin with a digit. A "," or "]" fails this test too, so where the settings reader
// expects a key, either one ends the reading.
bool key_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// One key of a group's settings.
void apply_setting(rDigitGroup& group, std::string_view key, const std::string& value) {
  // Blanks inside a value survive the reader, so those before the closing "," or "]" are cut here;
  // leading ones were skipped before the value began.
  const std::string text = trim_right(value);
  const std::string name = upper_trimmed(key);
  if (name == "VALUE") {
    // A keyword that gives source 0 disables the group, which then gets no positions and is not
    // drawn.
    group.source = clock_token_from_keyword(upper_ascii(text));
    group.enabled = group.source != 0;
  } else if (name == "DIGITS") {
    const int64_t count = text_to_int(text, TYPE_INT32, CLAMP_TO_BOUND);
    // The upper bound keeps a position index inside the group's array. Zero or a negative count is
    // stored as it is, and building and drawing both pass over such a group.
    group.count = int32_t(count > cnDigitPositions ? cnDigitPositions : count);
  } else if (name == "TRUNC") {
    group.trunc = text_to_int(text, TYPE_INT32, CLAMP_TO_BOUND) > 0;
  } else if (name == "ABS") {
    group.abs = text_to_int(text, TYPE_INT32, CLAMP_TO_BOUND) > 0;
  } else if (name == "EXACT") {
    group.exact = text_to_int(text, TYPE_INT32, CLAMP_TO_BOUND) > 0;
  }
}

}  // namespace

// Reads one "#name[key=value,...]" with a state per expected piece: 1 "#", 2 name, 3 key start, 4
// key, 5 "=" after blanks, 6 value start, 7 value. A pair is applied only when its "," or "]"
// arrives, so "#a[digits=2,abs=1" sets digits but not abs. An unexpected character stops the
// reading and keeps what was applied before it.
void digit_group_settings_read(rDigitGroup& group, std::string_view text) {
  int state = 1;
  std::string name, key, value;
  for (const char c : text) {
    switch (state) {
      case 1:
        if (c == '#') {
          name.clear();
          state = 2;
        }
        break;
      case 2:
        if (name_char(c)) {
          name += c;
        } else if (c == '[') {
          // This replaces the name taken from the mask, so BuildGroups looks for the positions
          // under the name written in the variable's text.
          group.name = name;
          state = 3;
        } else {
          return;
        }
        break;
      case 3:
        if (c == ' ') break;
        if (!key_start(c)) return;
        key.assign(1, c);
        state = 4;
        break;
      case 4:
        if (c == ' ') {
          state = 5;
        } else if (name_char(c)) {
          key += c;
        } else if (c == '=') {
          state = 6;
        } else {
          return;
        }
        break;
      case 5:
        if (c == ' ') break;
        if (c != '=') return;
        state = 6;
        break;
      case 6:
        if (c == ' ') break;
        // An empty value ends the whole reading, not just its pair: in "digits=,abs=1" abs is not
        // reached.
        if (c == ',' || c == ']') return;
        value.assign(1, c);
        state = 7;
        break;
      case 7:
        if (c == ',' || c == ']') {
          apply_setting(group, key, value);
          if (c == ']') return;
          state = 3;
        } else {
          value += c;
        }
        break;
    }
  }
}

rDigitGroup& cDigitGroups::Append(std::string name) {
  rDigitGroup& group = mItems.emplace_back();
  group.name = std::move(name);
  return group;
}

// The kind check is what makes the downcast valid; any other kind, or no entry, answers null.
rObjDigits* digits_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_SVG_DIGITS ? static_cast<rObjDigits*>(entry->Element()) : nullptr;
}

// Of the element's own data only the mask is written, since the groups are derived again from it
// and the text variables.
void rObjDigits::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  flow.WriteText(std::string(indentation) + "~{svg_digits <");
  entry_head_write(flow, entry);
  flow.WriteLine(";mask=" + zodizero_quoted(mask) + ">}");
}

bool rObjDigits::Read(const rTCToken*& cursor, rSkinObject*, rDrawEntry&, cDrawEntries*) {
  if (!tblocks_entry_match(cursor, tc_meta_kinds(TCM_PROPERTIES), "svg_digits", "", nullptr)) return false;
  const cTCProperties* properties = tblocks_token_properties(cursor);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable || !zodizero_names_same(property->name, "mask")) continue;
    // A mask property whose text cannot be had empties the mask, while an entry without the
    // property leaves the mask as it was.
    if (!tblocks_property_text(property, mask)) mask.clear();
  }
  return true;
}

// Rebuilds everything derived from the mask. Cached glyphs are dropped as well, because they point
// at entries looked up earlier, and the change counter is noted so that Refresh can tell when the
// result is out of date.
void rObjDigits::BuildGroups(rSkinObject* root) {
  groups.Clear();
  mGlyphs.fill(nullptr);
  mBuiltAt = draw_entries_changes();
  mBuilt = true;

  // The names of the mask: "#" starts one, a character that is no name character ends it.
  // A "#" that ends a name starts the next one ("#a#b" names a and b).
  const std::string text = trim_right(mask) + " ";
  // The blank added to the text closes a name that runs to the end of the mask; without it the
  // last group would not be appended.
  bool inside = false;
  std::string name;
  for (const char c : text) {
    if (inside) {
      if (name_char(c)) {
        name += c;
        continue;
      }
      // In "##a" the first "#" yields an empty name, which is dropped, and the second starts the
      // name a.
      if (!name.empty()) groups.Append(name);
      inside = false;
    }
    if (c == '#') {
      inside = true;
      name.clear();
    }
  }

  for (rDigitGroup& group : groups) {
    rDrawEntry* entry = root ? root->FindImageEntry(group.name) : nullptr;
    // Only a text variable itself counts, not a reference to one.
    const rObjVariable* variable = entry && entry->kind == DK_VARIABLE ? variable_of_entry(entry) : nullptr;
    if (variable && variable->StoredKind() == VARIABLE_TEXT) digit_group_settings_read(group, variable->Text());
    if (!group.enabled || group.count <= 0 || !mList) continue;
    // Positions count from 1 in element names and from 0 in the array: for a group named hrs,
    // "hidden_hrs_d1" goes to slot 0.
    for (int32_t p = 1; p <= group.count; ++p) {
      rDrawEntry* position = entry_find_by_name(mList, "hidden_" + group.name + "_d" + std::to_string(p));
      if (position && position->kind == DK_SVG && position->Element())
        group.positions[size_t(p - 1)] = position->Element();
    }
  }
}

// The groups hold plain pointers to elements of the list, so they are reused only while the change
// counter stands where the build found it.
void rObjDigits::Refresh(rSkinObject* root) {
  if (mBuilt && mBuiltAt == draw_entries_changes()) return;
  BuildGroups(root);
}

double rObjDigits::SourceValue(uint8_t source, rSkinObject* root) {
  if (!root) return 0;
  // Both range tests use the token's distance from the first of its run as the array index, so the
  // tokens must keep the order of the root's arrays.
  if (source >= CLOCK_CTY && source <= CLOCK_CTS) return root->count_up[source - CLOCK_CTY];
  if (source >= CLOCK_CDY && source <= CLOCK_CDS) return root->countdown[source - CLOCK_CDY];
  switch (source) {
    case CLOCK_DYY:
      return root->clock_date.year;
    case CLOCK_DMM:
      return root->clock_date.month;
    case CLOCK_DDD:
      return root->clock_date.day;
    case CLOCK_THR: {
      double hour = root->clock_time.hour;
      // On a 12-hour clock 13 becomes 1, while 12 and 0 stay as they are.
      if (!root->Is24Hour() && hour > 12) hour -= 12;
      return hour;
    }
    case CLOCK_TMN:
      return root->clock_time.minute;
    case CLOCK_TSC:
      return root->clock_time.second;
    default:
      return 0;
  }
}

std::string rObjDigits::GroupText(const rDigitGroup& group, double value) {
  // The sign goes first, then the fraction: with both settings -3.7 becomes 3.7 and then 3.
  if (group.abs) value = std::fabs(value);
  if (group.trunc) value = std::trunc(value);
  std::string text = float_to_text(2, NUM_CHOOSE_DECIMALS | (group.exact ? 0u : uint32_t(NUM_ZERO_PAD)),
                                   group.exact ? 0 : group.count, value);
  // A text too long for the group is replaced by points rather than cut, so three characters in a
  // group of 2 show as "..", not as a wrong number.
  if (int64_t(text.size()) > group.count) text.assign(size_t(group.count > 0 ? group.count : 0), '.');
  return text;
}

// Looks a glyph up on first use and keeps it by code until the next BuildGroups. For an element
// named clock, suffix 7 means the entry "clock_digit7". A miss is not remembered, so it is
// searched again at the next use.
rDrawEntry* rObjDigits::Glyph(uint8_t code, char suffix, rSkinObject* root) {
  if (!mGlyphs[code] && root && mEntry) {
    rDrawEntry* entry = root->FindImageEntry(mEntry->name + "_digit" + suffix);
    if (entry && entry->kind == DK_SVG && entry->Element()) mGlyphs[code] = entry;
  }
  return mGlyphs[code];
}

void rObjDigits::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjDigits::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  Refresh(root);
  for (const rDigitGroup& group : groups) {
    if (!group.enabled || group.count <= 0) continue;
    const std::string text = GroupText(group, SourceValue(group.source, root));
    int32_t position = group.count;
    // Text is laid out from the right: "7" in a group of 3 lands on position 3, and positions 1
    // and 2 draw nothing. A skipped position still uses up its character, so the rest stay
    // aligned.
    for (size_t i = text.size(); i > 0 && position >= 1; --i, --position) {
      const char c = text[i - 1];
      // Characters without a glyph of their own, such as a minus sign, share the "x" one.
      uint8_t code = DIGIT_GLYPH_OTHER;
      char suffix = 'x';
      if (c >= '0' && c <= '9') {
        code = uint8_t(c - '0');
        suffix = c;
      } else if (c == '.') {
        code = DIGIT_GLYPH_POINT;
        suffix = 'd';
      } else if (c == ':') {
        code = DIGIT_GLYPH_COLON;
        suffix = 'c';
      }
      rElementRoutines* element = group.positions[size_t(position - 1)];
      rDrawEntry* glyph = element ? Glyph(code, suffix, root) : nullptr;
      // The position's element must take on the glyph before it draws; if it refuses, the position
      // is left out.
      if (!glyph || !element->UseResourceEntry(glyph)) continue;
      element->DrawHit(surface, root, hit);
    }
  }
}

// ---- glyph sets ----

// The glyph files compiled in (generated from resources/digits/ by the build).
extern const int32_t cnDigitGlyphFileCount;
extern const char* const cnDigitGlyphFileNames[];
extern const unsigned char* const cnDigitGlyphFileData[];
extern const int64_t cnDigitGlyphFileSizes[];

bool digit_glyph_files_register() {
  return resource_add_table(cnDigitGlyphFileCount, cnDigitGlyphFileNames, cnDigitGlyphFileData, cnDigitGlyphFileSizes);
}

rDigitGlyphSet* gDigitGlyphsI = nullptr;
rDigitGlyphSet* gDigitGlyphsN = nullptr;

namespace {

// Owns both sets, slot 0 for style false and slot 1 for true; the two global pointers only borrow
// them.
std::unique_ptr<rDigitGlyphSet>& owned_set(bool style) {
  static std::unique_ptr<rDigitGlyphSet> sets[2];
  return sets[style ? 1 : 0];
}

}  // namespace

// Building again frees the earlier sets, so a pointer copied from the globals must not be kept
// across this call.
void digit_glyph_sets_build() {
  digit_glyph_files_register();
  owned_set(false) = digit_glyph_set_create(false);
  owned_set(true) = digit_glyph_set_create(true);
  gDigitGlyphsI = owned_set(false).get();
  gDigitGlyphsN = owned_set(true).get();
}

void digit_glyph_sets_release() {
  // The borrowed pointers are cleared before their sets are freed, so neither global is left
  // pointing at a destroyed set.
  gDigitGlyphsI = nullptr;
  gDigitGlyphsN = nullptr;
  owned_set(false).reset();
  owned_set(true).reset();
}
