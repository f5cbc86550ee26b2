// The keywords of tool documents: every role, mode and option that a tool document names
// by an upper-case word and an element record keeps as a small code, with the pair of
// converters between the two.
//
//   role_to_keyword(ROLE_TEXTSHAPE)     -> "TEXTSHAPE"
//   role_from_keyword("TEXTSHAPE")      -> ROLE_TEXTSHAPE (35)
//   compass_from_keyword("X")           -> 7, the table's fallback; compass_to_keyword(7) -> "S"
//
// A converter from code to keyword always answers a keyword: a code outside its table
// writes the table's fallback keyword. A converter from keyword to code never fails: it
// compares the text exactly (case and trailing blanks count) and answers the fallback code
// for any text outside the table. Keywords are static texts.
//
// The enumerations the renderer owns (fill rule, alignment, text mode, text gradient mode,
// line join and cap, composition mode, shadow effect and direction, text style) are passed
// here as their byte codes, so these converters take the renderer's values as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct rTCProperty;

// ---- roles ----

// The role of a draw entry or of a group. 0 and 47 are no role; the lookups of display
// lists take 47 to mean any role.
enum eDrawRole : uint8_t {
  ROLE_NONE = 0,
  ROLE_MHIT = 1,
  ROLE_XHIT = 2,
  ROLE_BIMG = 3,
  ROLE_H360 = 4,
  ROLE_N360 = 5,
  ROLE_M360 = 6,
  ROLE_HOUR = 7,
  ROLE_DATE = 8,
  ROLE_DIGITS = 9,
  ROLE_TZONE = 10,
  ROLE_AMPM = 11,
  ROLE_AM = 12,
  ROLE_PM = 13,
  ROLE_HHR = 14,
  ROLE_HMN = 15,
  ROLE_HSC = 16,
  ROLE_SPOT = 17,
  ROLE_ALARM = 18,
  ROLE_COUNTDOWN = 19,
  ROLE_CONTENT = 20,
  ROLE_ISSHOW = 21,
  ROLE_ISOVER = 22,
  ROLE_ISPUSH = 23,
  ROLE_BUTTON_BACK = 24,
  ROLE_BUTTON_ICON = 25,
  ROLE_BUTTON_CLOSE = 26,
  ROLE_BUTTON_ROTATE = 27,
  ROLE_BUTTON_RESIZE = 28,
  ROLE_BUTTON_PERSP = 29,
  ROLE_BUTTON_STOP = 30,
  ROLE_BUTTON_INFO = 31,
  ROLE_BUTTON_REMINDER = 32,
  ROLE_BUTTON_HISTORY = 33,
  ROLE_SHAPE = 34,
  ROLE_TEXTSHAPE = 35,
  ROLE_NUMBERING = 36,
  ROLE_SHAPEBOX = 37,
  ROLE_TEXTBOX = 38,
  ROLE_NUMBBOX = 39,
  ROLE_LENS = 40,
  ROLE_SAMPLER = 41,
  ROLE_DISPLAY = 42,
  ROLE_ROUTER = 43,
  ROLE_ROUTING = 44,
  ROLE_THUMBBOX = 45,
  ROLE_SKIPSECTION = 46,
  ROLE_ANY = 47,
};

// A set of role codes 0 to 47: bit n holds code n.
using sDrawRoles = uint64_t;
constexpr sDrawRoles role_bit(uint8_t role) { return role < 48 ? sDrawRoles(1) << role : 0; }
constexpr bool role_in(sDrawRoles set, uint8_t role) { return (set & role_bit(role)) != 0; }

// "NONE" for 0 and for any code above 46.
std::string_view role_to_keyword(uint8_t role);
// 0 for any text that is none of the 46 keywords ("NONE" included).
uint8_t role_from_keyword(std::string_view text);
// What the designer shows for a role; empty for 0 and codes above 46. The captions do not
// always follow the keywords: SHAPE is "Merge Surface", TEXTSHAPE "Shape".
std::string_view role_caption(uint8_t role);

// "[" + the keywords of the codes in the set, in ascending order, joined by "," + "]";
// "[NONE]" for an empty set. Codes 0 and 47 write "NONE" in their place.
std::string role_set_to_text(sDrawRoles set);
// False when the property's value is no list. Otherwise the set is cleared, each item with
// a text is read by role_from_keyword and added, and code 0 is taken out at the end, so
// "[NONE]" and lists of unknown texts give an empty set.
bool role_set_from_list(const rTCProperty* property, sDrawRoles& set);

// ---- text style ----

// Style bits as the renderer keeps them: 1 bold, 2 italic. "[none]" (lower case) for no
// bits, else "[BOLD]", "[ITALIC]" or "[BOLD,ITALIC]".
std::string text_style_to_text(uint8_t style);
// False when the property's value is no list. Otherwise the bits are cleared and each item
// whose text is "BOLD" or "ITALIC", case and trailing blanks ignored, adds its bit; other
// items are passed over.
bool text_style_from_list(const rTCProperty* property, uint8_t& style);

// A switch as documents write it: "yes" or "no".
std::string yes_no(uint8_t flag);

// ---- the enumerations of the elements ----

enum eDigitStyle : uint8_t { DIGIT_FONT = 0, DIGIT_IDIGIT = 1, DIGIT_NDIGIT = 2 };
enum eOriginKind : uint8_t { ORIGIN_DEFAULT = 0, ORIGIN_SPOT = 1, ORIGIN_CUSTOM = 2 };
enum eMergeKind : uint8_t { MERGE_NONE = 0, MERGE_TEXTTOOL = 1, MERGE_MAGNLENS = 2 };
enum eArcKind : uint8_t { ARC_ARC = 0, ARC_PIE = 1, ARC_CHORD = 2 };
enum eAnimKind : uint8_t { ANIM_LINEAR = 0, ANIM_PATH = 1 };
enum eAnimCoord : uint8_t { ANIM_X = 0, ANIM_Y = 1 };
enum eAnimLoop : uint8_t { ANIM_LOOP = 0, ANIM_BOUNCE = 1 };
enum eAnimHead : uint8_t { ANIM_FORTH = 0, ANIM_BACK = 1 };

// The date and time sources a digit group names; read only.
enum eClockToken : uint8_t {
  CLOCK_NONE = 0,
  CLOCK_CTY = 1,
  CLOCK_CTN = 2,
  CLOCK_CTW = 3,
  CLOCK_CTD = 4,
  CLOCK_CTH = 5,
  CLOCK_CTM = 6,
  CLOCK_CTS = 7,
  CLOCK_CDY = 8,
  CLOCK_CDN = 9,
  CLOCK_CDW = 10,
  CLOCK_CDD = 11,
  CLOCK_CDA = 12,
  CLOCK_CDH = 13,
  CLOCK_CDM = 14,
  CLOCK_CDS = 15,
  CLOCK_DYY = 16,
  CLOCK_DMM = 17,
  CLOCK_DDD = 18,
  CLOCK_THR = 19,
  CLOCK_TMN = 20,
  CLOCK_TSC = 21,
};

// ---- converter pairs ----
// Table, then what a code outside it writes and what any other text reads.

// 0 NONZERO, 1 EVENODD; fallback 0 both ways.
std::string_view fill_rule_to_keyword(uint8_t code);
uint8_t fill_rule_from_keyword(std::string_view text);
// 0 NONE, 1 LEFT, 2 RIGHT, 3 CENTER, 4 TOP, 5 BOTTOM, 6 JUSTIFY, 7 WIDTH; fallback 0.
std::string_view align_to_keyword(uint8_t code);
uint8_t align_from_keyword(std::string_view text);
// 0 FLAT, 1 FULL; fallback 1.
std::string_view text_mode_to_keyword(uint8_t code);
uint8_t text_mode_from_keyword(std::string_view text);
// 0 LETTER, 1 GROUP; fallback 1.
std::string_view text_gradient_mode_to_keyword(uint8_t code);
uint8_t text_gradient_mode_from_keyword(std::string_view text);
// 0 MITER, 1 ROUND, 2 BEVEL; fallback 2.
std::string_view line_join_to_keyword(uint8_t code);
uint8_t line_join_from_keyword(std::string_view text);
// 0 BUTT, 1 SQUARE, 2 ROUND; fallback 2.
std::string_view line_cap_to_keyword(uint8_t code);
uint8_t line_cap_from_keyword(std::string_view text);
// 0 ALPHA, 1 CLEAR ... 28 INVERT_RGB, in the renderer's order; fallback 0.
std::string_view composition_to_keyword(uint8_t code);
uint8_t composition_from_keyword(std::string_view text);
// 0 SOLID, 1 BLUR; fallback 0.
std::string_view shadow_effect_to_keyword(uint8_t code);
uint8_t shadow_effect_from_keyword(std::string_view text);
// Shadow directions 0 NW, 1 NE, 2 SW, 3 SE, 4 N, 5 W, 6 E, 7 S; fallback 7.
std::string_view compass_to_keyword(uint8_t code);
uint8_t compass_from_keyword(std::string_view text);
// eDigitStyle: FONT, IDIGIT, NDIGIT; fallback 0.
std::string_view digit_style_to_keyword(uint8_t code);
uint8_t digit_style_from_keyword(std::string_view text);
// eOriginKind: DEFAULT, SPOT, CUSTOM; fallback 0.
std::string_view origin_kind_to_keyword(uint8_t code);
uint8_t origin_kind_from_keyword(std::string_view text);
// eMergeKind: NONE, TEXTTOOL, MAGNLENS; fallback 0.
std::string_view merge_kind_to_keyword(uint8_t code);
uint8_t merge_kind_from_keyword(std::string_view text);
// eArcKind: ARC, PIE, CHORD; fallback 0.
std::string_view arc_kind_to_keyword(uint8_t code);
uint8_t arc_kind_from_keyword(std::string_view text);
// eAnimKind: LINEAR, PATH; fallback 1.
std::string_view anim_kind_to_keyword(uint8_t code);
uint8_t anim_kind_from_keyword(std::string_view text);
// eAnimCoord: X, Y; fallback 1.
std::string_view anim_coord_to_keyword(uint8_t code);
uint8_t anim_coord_from_keyword(std::string_view text);
// eAnimLoop: LOOP, BOUNCE; fallback 1.
std::string_view anim_loop_to_keyword(uint8_t code);
uint8_t anim_loop_from_keyword(std::string_view text);
// eAnimHead: FORTH, BACK; fallback 1.
std::string_view anim_head_to_keyword(uint8_t code);
uint8_t anim_head_from_keyword(std::string_view text);
// eClockToken; 0 for any other text. The digit-group reader upper-cases its text first.
uint8_t clock_token_from_keyword(std::string_view text);
