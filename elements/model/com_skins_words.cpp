/*
 * Translates between the small codes kept in element records and the words of tool documents. Each
 * vocabulary is a constant array in which a word's position is its code, wrapped in a table that
 * adds one fallback code; the public converters are single calls into these tables. Role sets and
 * text styles are bit masks, written as bracketed lists and read back from parsed list values.
 * Nothing here changes after start, so calls need no order, but reordering an array changes what
 * stored codes mean.
 */
#include "elements/model/com_skins_words.h"

#include <span>

#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

namespace {

// One keyword table: the keyword of each code from 0, and the code that stands for every
// code outside the table when writing and for every other text when reading. Every table
// of the vocabulary falls back to the same code both ways.
struct rKeywordTable {
  // The span only points at the array, which must outlive the table; the arrays here are constants
  // of static life.
  std::span<const std::string_view> keywords;
  // It must be a valid position in keywords, because ToKeyword uses it as an index without a
  // check.
  uint8_t fallback;

  // With the compass table, code 9 is not below its size of 8, so position 7 is answered: "S".
  std::string_view ToKeyword(uint8_t code) const {
    return code < keywords.size() ? keywords[code] : keywords[fallback];
  }
  // A linear search with an exact compare. The same word may have another code in another table:
  // "ROUND" is 1 among the line joins and 2 among the line caps.
  uint8_t FromKeyword(std::string_view text) const {
    // Empty keywords are skipped, so an empty text falls to the fallback and does not match a
    // blank place in the table.
    for (size_t code = 0; code < keywords.size(); ++code)
      if (!keywords[code].empty() && keywords[code] == text) return static_cast<uint8_t>(code);
    return fallback;
  }
};

// The order must follow eDrawRole, since the position is the code: "SHAPE" stands at 34, as
// ROLE_SHAPE does.
constexpr std::string_view cnRoles[] = {
    "NONE",          "MHIT",          "XHIT",         "BIMG",           "H360",          "N360",
    "M360",          "HOUR",          "DATE",         "DIGITS",         "TZONE",         "AMPM",
    "AM",            "PM",            "HHR",          "HMN",            "HSC",           "SPOT",
    "ALARM",         "COUNTDOWN",     "CONTENT",      "ISSHOW",         "ISOVER",        "ISPUSH",
    "BUTTON_BACK",   "BUTTON_ICON",   "BUTTON_CLOSE", "BUTTON_ROTATE",  "BUTTON_RESIZE", "BUTTON_PERSP",
    "BUTTON_STOP",   "BUTTON_INFO",   "BUTTON_REMINDER", "BUTTON_HISTORY", "SHAPE",      "TEXTSHAPE",
    "NUMBERING",     "SHAPEBOX",      "TEXTBOX",      "NUMBBOX",        "LENS",          "SAMPLER",
    "DISPLAY",       "ROUTER",        "ROUTING",      "THUMBBOX",       "SKIPSECTION",
};
// The count catches a word added or lost, but not two words exchanged. ROLE_ANY (47) lies just
// outside and is written as "NONE".
static_assert(std::size(cnRoles) == 47);

// Runs parallel to cnRoles, so a new role needs a line at the same position in both arrays.
constexpr std::string_view cnRoleCaptions[] = {
    "",
    "Clock Move Surface",
    "Controls Exposure Surface",
    "Background Image",
    "Rotated Hours",
    "Upright Hours",
    "Rotated Minutes",
    "Hour Digit",
    "Date",
    "Time Digits",
    "Time Zone",
    "AM & PM",
    "AM",
    "PM",
    "Hour Hand",
    "Minute Hand",
    "Second Hand",
    "Hands Spot",
    "Alarm",
    "Countdown",
    "Content",
    "Visible Control",
    "Over Control",
    "Pushed Control",
    "Button Background",
    "Button Icon",
    "Close Button",
    "Rotation Button",
    "Resizing Button",
    "3D Perspective Button",
    "Stop Alarm Button",
    "Clock Info Button",
    "Reminder Button",
    "History Button",
    "Merge Surface",
    "Shape",
    "Numbering",
    "Section Bounding Box",
    "Text Bounding Box",
    "Numbering Bounding Box",
    "Lenses Surface",
    "Sampler Lens",
    "Display Lens",
    "Router",
    "Routing From - To",
    "Thumbnail Bounding Box",
    "Skip Section",
};
static_assert(std::size(cnRoleCaptions) == 47);

constexpr std::string_view cnFillRules[] = {"NONZERO", "EVENODD"};
constexpr std::string_view cnAligns[] = {"NONE", "LEFT", "RIGHT", "CENTER", "TOP", "BOTTOM", "JUSTIFY", "WIDTH"};
constexpr std::string_view cnTextModes[] = {"FLAT", "FULL"};
constexpr std::string_view cnTextGradientModes[] = {"LETTER", "GROUP"};
constexpr std::string_view cnLineJoins[] = {"MITER", "ROUND", "BEVEL"};
// SQUARE comes before ROUND here, so this order cannot be shared with the joins, where ROUND is 1.
constexpr std::string_view cnLineCaps[] = {"BUTT", "SQUARE", "ROUND"};
// Positions count across the rows, eight to a full row: "XOR" is the fifth word of the second row,
// hence code 12.
constexpr std::string_view cnCompositions[] = {
    "ALPHA",      "CLEAR",   "SRC",        "DST",         "SRC_OVER",   "DST_OVER",  "SRC_IN",     "DST_IN",
    "SRC_OUT",    "DST_OUT", "SRC_ATOP",   "DST_ATOP",    "XOR",        "PLUS",      "MINUS",      "MULTIPLY",
    "SCREEN",     "OVERLAY", "DARKEN",     "LIGHTEN",     "COLOR_DODGE", "COLOR_BURN", "HARD_LIGHT", "SOFT_LIGHT",
    "DIFFERENCE", "EXCLUSION", "CONTRAST", "INVERT",      "INVERT_RGB",
};
static_assert(std::size(cnCompositions) == 29);
constexpr std::string_view cnShadowEffects[] = {"SOLID", "BLUR"};
// The four corners come first and the four sides after them, so the codes do not run round the
// compass: N is 4 and S is 7.
constexpr std::string_view cnCompass[] = {"NW", "NE", "SW", "SE", "N", "W", "E", "S"};
constexpr std::string_view cnDigitStyles[] = {"FONT", "IDIGIT", "NDIGIT"};
constexpr std::string_view cnOriginKinds[] = {"DEFAULT", "SPOT", "CUSTOM"};
constexpr std::string_view cnMergeKinds[] = {"NONE", "TEXTTOOL", "MAGNLENS"};
constexpr std::string_view cnArcKinds[] = {"ARC", "PIE", "CHORD"};
constexpr std::string_view cnAnimKinds[] = {"LINEAR", "PATH"};
constexpr std::string_view cnAnimCoords[] = {"X", "Y"};
constexpr std::string_view cnAnimLoops[] = {"LOOP", "BOUNCE"};
constexpr std::string_view cnAnimHeads[] = {"FORTH", "BACK"};
// Code 0 has no keyword: only unknown texts read it.
constexpr std::string_view cnClockTokens[] = {"",    "CTY", "CTN", "CTW", "CTD", "CTH", "CTM", "CTS",
                                              "CDY", "CDN", "CDW", "CDD", "CDA", "CDH", "CDM", "CDS",
                                              "DYY", "DMM", "DDD", "THR", "TMN", "TSC"};
// The last word, "TSC", must land on 21 to agree with CLOCK_TSC; the blank at position 0 is part
// of the count.
static_assert(std::size(cnClockTokens) == 22);

constexpr rKeywordTable cnRoleTable{cnRoles, ROLE_NONE};
constexpr rKeywordTable cnFillRuleTable{cnFillRules, 0};
constexpr rKeywordTable cnAlignTable{cnAligns, 0};
// The fallback is the second word, so an unknown text mode reads as FULL and not as code 0.
constexpr rKeywordTable cnTextModeTable{cnTextModes, 1};
constexpr rKeywordTable cnTextGradientModeTable{cnTextGradientModes, 1};
// An unknown join reads as BEVEL, the last of the three.
constexpr rKeywordTable cnLineJoinTable{cnLineJoins, 2};
constexpr rKeywordTable cnLineCapTable{cnLineCaps, 2};
constexpr rKeywordTable cnCompositionTable{cnCompositions, 0};
constexpr rKeywordTable cnShadowEffectTable{cnShadowEffects, 0};
constexpr rKeywordTable cnCompassTable{cnCompass, 7};
constexpr rKeywordTable cnDigitStyleTable{cnDigitStyles, DIGIT_FONT};
constexpr rKeywordTable cnOriginKindTable{cnOriginKinds, ORIGIN_DEFAULT};
constexpr rKeywordTable cnMergeKindTable{cnMergeKinds, MERGE_NONE};
constexpr rKeywordTable cnArcKindTable{cnArcKinds, ARC_ARC};
// For the four animation tables the fallback is the second of two words, so a misspelt "LINEAR"
// reads as PATH.
constexpr rKeywordTable cnAnimKindTable{cnAnimKinds, ANIM_PATH};
constexpr rKeywordTable cnAnimCoordTable{cnAnimCoords, ANIM_Y};
constexpr rKeywordTable cnAnimLoopTable{cnAnimLoops, ANIM_BOUNCE};
constexpr rKeywordTable cnAnimHeadTable{cnAnimHeads, ANIM_BACK};
// Only the reading direction is used. Its fallback keyword is the empty text, so ToKeyword would
// write nothing for an unknown code.
constexpr rKeywordTable cnClockTokenTable{cnClockTokens, CLOCK_NONE};

// Null counts as no list, so the list readers below can take the result of token_property directly
// and answer false when the property is absent.
bool is_list(const rTCProperty* property) { return property && property->value.kind == TCV_LIST; }

}  // namespace

// ---- roles ----

std::string_view role_to_keyword(uint8_t role) { return cnRoleTable.ToKeyword(role); }
uint8_t role_from_keyword(std::string_view text) { return cnRoleTable.FromKeyword(text); }

// Has its own bounds test because a code outside the array must give an empty caption, not that of
// a fallback role.
std::string_view role_caption(uint8_t role) { return role < std::size(cnRoleCaptions) ? cnRoleCaptions[role] : ""; }

// A set with bits 3 and 34 gives "[BIMG,SHAPE]": the loop goes up through the codes, so the order
// in which roles were added is lost.
std::string role_set_to_text(sDrawRoles set) {
  std::string text = "[";
  bool any = false;
  // Runs to 48, one past the keyword table, so that a set bit 47 is seen too; it comes out as
  // "NONE".
  for (uint8_t role = 0; role < 48; ++role) {
    if (!role_in(set, role)) continue;
    if (any) text += ',';
    text += role_to_keyword(role);
    any = true;
  }
  if (!any) text += "NONE";
  text += ']';
  return text;
}

bool role_set_from_list(const rTCProperty* property, sDrawRoles& set) {
  if (!is_list(property)) return false;
  const cTCEntries* list = property->value.list;
  // Cleared only after the list test, so a false answer leaves the caller's set as it was.
  set = 0;
  std::string text;
  // A list value without a list object gives no items: the set ends empty and the answer is still
  // true.
  for (const rTCEntry* item = list ? list->First() : nullptr; item; item = item->next)
    if (tblocks_value_text(&item->value, text)) set |= role_bit(role_from_keyword(text));
  // Unknown words were read as code 0 and set bit 0. For SHAPE and an unknown word, bits 34 and 0
  // are set and only 34 remains.
  set &= ~role_bit(ROLE_NONE);
  return true;
}

// ---- text style ----

std::string text_style_to_text(uint8_t style) {
  // Only the two low bits count, so a style of 4 is written as "[none]" as well.
  if ((style & 3) == 0) return "[none]";
  std::string text = "[";
  if (style & 1) text += "BOLD";
  // The comma is needed only when both bits are set: 3 gives "[BOLD,ITALIC]", 2 gives "[ITALIC]".
  if ((style & 3) == 3) text += ',';
  if (style & 2) text += "ITALIC";
  text += ']';
  return text;
}

bool text_style_from_list(const rTCProperty* property, uint8_t& style) {
  if (!is_list(property)) return false;
  style = 0;
  std::string text;
  const cTCEntries* list = property->value.list;
  for (const rTCEntry* item = list ? list->First() : nullptr; item; item = item->next) {
    // The text is reused from item to item, so an item that yields none must be skipped, or the
    // previous word might be tested again.
    if (!tblocks_value_text(&item->value, text)) continue;
    // Upper-casing makes "bold" count here, unlike a role keyword. The word "none" matches neither
    // test, so "[none]" reads back as 0.
    const std::string key = upper_trimmed(text);
    if (key == "BOLD") style |= 1;
    if (key == "ITALIC") style |= 2;
  }
  return true;
}

// ---- converter pairs ----

std::string_view fill_rule_to_keyword(uint8_t code) { return cnFillRuleTable.ToKeyword(code); }
// "EVENODD" gives 1; a lower-case "evenodd" is an unknown text and gives 0, the code of NONZERO.
uint8_t fill_rule_from_keyword(std::string_view text) { return cnFillRuleTable.FromKeyword(text); }
std::string_view align_to_keyword(uint8_t code) { return cnAlignTable.ToKeyword(code); }
uint8_t align_from_keyword(std::string_view text) { return cnAlignTable.FromKeyword(text); }
std::string_view text_mode_to_keyword(uint8_t code) { return cnTextModeTable.ToKeyword(code); }
uint8_t text_mode_from_keyword(std::string_view text) { return cnTextModeTable.FromKeyword(text); }
std::string_view text_gradient_mode_to_keyword(uint8_t code) { return cnTextGradientModeTable.ToKeyword(code); }
uint8_t text_gradient_mode_from_keyword(std::string_view text) { return cnTextGradientModeTable.FromKeyword(text); }
std::string_view line_join_to_keyword(uint8_t code) { return cnLineJoinTable.ToKeyword(code); }
// Reading and writing share one fallback: an unknown text reads as 2, and a code of 5 is written
// as "BEVEL", which reads as 2 again.
uint8_t line_join_from_keyword(std::string_view text) { return cnLineJoinTable.FromKeyword(text); }
std::string_view line_cap_to_keyword(uint8_t code) { return cnLineCapTable.ToKeyword(code); }
uint8_t line_cap_from_keyword(std::string_view text) { return cnLineCapTable.FromKeyword(text); }
std::string_view composition_to_keyword(uint8_t code) { return cnCompositionTable.ToKeyword(code); }
uint8_t composition_from_keyword(std::string_view text) { return cnCompositionTable.FromKeyword(text); }
std::string_view shadow_effect_to_keyword(uint8_t code) { return cnShadowEffectTable.ToKeyword(code); }
uint8_t shadow_effect_from_keyword(std::string_view text) { return cnShadowEffectTable.FromKeyword(text); }
std::string_view compass_to_keyword(uint8_t code) { return cnCompassTable.ToKeyword(code); }
// An unknown direction cannot be told from a written "S", since both give 7.
uint8_t compass_from_keyword(std::string_view text) { return cnCompassTable.FromKeyword(text); }
std::string_view digit_style_to_keyword(uint8_t code) { return cnDigitStyleTable.ToKeyword(code); }
uint8_t digit_style_from_keyword(std::string_view text) { return cnDigitStyleTable.FromKeyword(text); }
std::string_view origin_kind_to_keyword(uint8_t code) { return cnOriginKindTable.ToKeyword(code); }
uint8_t origin_kind_from_keyword(std::string_view text) { return cnOriginKindTable.FromKeyword(text); }
std::string_view merge_kind_to_keyword(uint8_t code) { return cnMergeKindTable.ToKeyword(code); }
uint8_t merge_kind_from_keyword(std::string_view text) { return cnMergeKindTable.FromKeyword(text); }
std::string_view arc_kind_to_keyword(uint8_t code) { return cnArcKindTable.ToKeyword(code); }
uint8_t arc_kind_from_keyword(std::string_view text) { return cnArcKindTable.FromKeyword(text); }
std::string_view anim_kind_to_keyword(uint8_t code) { return cnAnimKindTable.ToKeyword(code); }
uint8_t anim_kind_from_keyword(std::string_view text) { return cnAnimKindTable.FromKeyword(text); }
std::string_view anim_coord_to_keyword(uint8_t code) { return cnAnimCoordTable.ToKeyword(code); }
uint8_t anim_coord_from_keyword(std::string_view text) { return cnAnimCoordTable.FromKeyword(text); }
std::string_view anim_loop_to_keyword(uint8_t code) { return cnAnimLoopTable.ToKeyword(code); }
uint8_t anim_loop_from_keyword(std::string_view text) { return cnAnimLoopTable.FromKeyword(text); }
std::string_view anim_head_to_keyword(uint8_t code) { return cnAnimHeadTable.ToKeyword(code); }
uint8_t anim_head_from_keyword(std::string_view text) { return cnAnimHeadTable.FromKeyword(text); }
// Has no partner for writing. The compare is exact, so a lower-case "tsc" gives CLOCK_NONE unless
// the caller upper-cases it first.
uint8_t clock_token_from_keyword(std::string_view text) { return cnClockTokenTable.FromKeyword(text); }

// Any value but 0 counts as set, so a flag of 2 also writes "yes".
std::string yes_no(uint8_t flag) { return flag ? "yes" : "no"; }
