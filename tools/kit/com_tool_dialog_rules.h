// What the shared controls of the tool dialogs show for a record and what a choice stores,
// as plain rules the widgets call: the shadow group's radios and use switch, the numbering's
// switches and position radios, the shape boxes of the callout body (nine entries) and of
// the number badge (six) with the parameter spins each entry offers, the text align box, and
// the callout line page laid out by line kind, and the text locale box.
//
//   radio = shadow_type_radio(shadow.shd_type);       // -1: leave the radios as they are
//   index = body_shape_index(record);                 // -1: nothing selected
//   body_shape_choose(record, 8);                     // "Star on Height"
//   forms = shape_param_forms(body_shape_params(8));  // captions, ranges, enabled
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shadow_attr.h"

// ---- shadow group ----

// The type radio a shadow shows: 0 "Drop" for type 1, 1 "Zoom" for type 3, -1 (leave both
// as they are) for any other type.
int32_t shadow_type_radio(uint8_t type);
// The type a radio stores: 1 for "Drop", 3 for "Zoom".
uint8_t shadow_type_of_radio(int32_t radio);
// The heading radio: 0 NW, 1 NE, 2 SW, and 3 SE for any other heading.
int32_t shadow_heading_radio(uint8_t heading);
// The use switch: stores it; a shadow switched on whose type is neither drop nor zoom
// becomes a drop shadow. True when the type changed (the radios are shown again).
bool shadow_set_using(rShadowAttr& shadow, bool on);

// ---- numbering ----

// "Use Numbering ": stores num_using; switched off, it clears only_numbering too. True
// when only_numbering was cleared (its check box is unchecked).
bool numbering_set_using(rTNumbering& numbering, bool& only_numbering, bool on);
// "Use Only Numbering": stores only_numbering; switched on with the numbering off, it
// switches the numbering on. True when num_using was switched on.
bool numbering_set_only(rTNumbering& numbering, bool& only_numbering, bool on);
// The custom text edit is enabled only for a numbering in use in custom mode.
bool numbering_custom_enabled(const rTNumbering& numbering);
// Cut trailing blanks and NUL characters from a custom text.
std::string numbering_custom_text(std::string text);

// The eight position radios, in this order: TL, TC, TR, L, R, BL, BC, BR (no middle cell).
enum eNumberingPosition : int32_t {
  NUMBERING_POS_TL, NUMBERING_POS_TC, NUMBERING_POS_TR, NUMBERING_POS_L,
  NUMBERING_POS_R, NUMBERING_POS_BL, NUMBERING_POS_BC, NUMBERING_POS_BR,
};
// Stores the radio's pair of alignments (eAlign) into the numbering; nothing for another index.
void numbering_set_position(rTNumbering& numbering, int32_t radio);
// The radio checked for a pair: left, centre or right by the horizontal value (any other
// counts as right), then top, middle or bottom by the vertical one (any other counts as
// bottom); a centred number in the middle shows bottom centre.
int32_t numbering_position_radio(uint8_t horizontal, uint8_t vertical);

// ---- text align ----

// The align box: 0 "Left", 1 "Center", 2 "Right". Any value other than centre and right
// shows "Left".
int32_t text_align_index(uint8_t align);
uint8_t text_align_of_index(int32_t index);

// ---- shapes ----

// What the parameter spins of a shape entry edit.
enum eShapeParams : int32_t { SHAPE_PARAMS_NONE, SHAPE_PARAMS_ROUND, SHAPE_PARAMS_POLYGON, SHAPE_PARAMS_STAR };

// One spin's form: its label, whether it is enabled, and its decimals, step and range. A
// blank spin has an empty label and text and is disabled.
struct rSpinForm {
  std::string label;
  bool enabled = false;
  int32_t decimals = 0;
  double step = 1, minimum = 0, maximum = 0;
};
// The first spin (rounding, sides or corners), the angle, "Longer (%)" and "Shorter (%)".
struct rShapeParamForms {
  rSpinForm first, angle, longer, shorter;
};
rShapeParamForms shape_param_forms(eShapeParams params);

// The callout body's nine entries: "Rectangle", "Rounded Rectangle", "Circle on Width",
// "Circle on Height", "Ellipse", "Polygon on Width", "Polygon on Height", "Star on Width",
// "Star on Height".
constexpr int32_t cnBodyShapes = 9;
const char* body_shape_caption(int32_t index);
eShapeParams body_shape_params(int32_t index);
// The badge's six entries: "Rectangle", "Rounded Rectangle", "Circle", "Ellipse",
// "Polygon", "Star". The badge's shp_small is neither shown nor changed.
constexpr int32_t cnBadgeShapes = 6;
const char* badge_shape_caption(int32_t index);
eShapeParams badge_shape_params(int32_t index);

// The record's flags the shape boxes read and write (the body's record and the badge's
// share the names).
struct rShapeChoice {
  uint8_t kind = SHAPE_KIND_RECTANGLE;
  bool rcorn = false, circl = false, small = false;
};
// The entry a shape selects, -1 for a kind outside rectangle to star.
int32_t body_shape_index(const rShapeChoice& shape);
int32_t badge_shape_index(const rShapeChoice& shape);
// The shape an entry stores over the one held (flags an entry does not set are kept);
// the held shape for another index.
rShapeChoice body_shape_choose(rShapeChoice shape, int32_t index);
rShapeChoice badge_shape_choose(rShapeChoice shape, int32_t index);

// ---- callout line page ----

// How the line page lays itself out for a line kind. The check box and the label swap
// their places above the two spins: for TALK and THINK the check box ("Use Line Border (px)")
// stands above the width and the label above the second spin; for the other kinds the label
// ("Line Width (px)") stands above the width and the check box ("Use Line Arrow (%)") above
// the arrow size.
struct rLineLayout {
  bool changes = false;        // false from kind 7 on: the page stays as it was
  bool bubble = false;         // TALK or THINK
  std::string check_caption, label_caption;
  rSpinForm second;            // the arrow size, curving or minimum gap
  double second_centre = 0;
  std::string left_caption, right_caption;  // the widenings or radii (bubbles only)
  rSpinForm left, right;
  double side_centre = 0;
  // The fill button, the widenings and "Combine line with cloud shape", the line
  // shadow's "Zoom" and outline controls: shown for the bubbles only.
  bool bubble_controls_shown = false;
  // The arrow's shadow must be a drop shadow (ARROW and the over and under kinds).
  bool arrow_shadow_drop = false;
};
rLineLayout callout_line_layout(uint8_t kind);
// The check box, the width and both colour buttons are disabled while a bubble's line is
// combined with the body (the outline takes the body's border and fill).
bool callout_line_controls_enabled(uint8_t kind, bool combined);

// ---- text locale box ----

struct rLocaleEntry;
// One entry of the locale box: its caption and its locale (null for "No Encoding").
struct rLocaleChoice {
  std::string caption;
  const rLocaleEntry* locale = nullptr;
};
// "No Encoding" first, then every locale of the table with a language and a country, in
// table order, captioned "<name> <language>-<country>" with "-<variant>" when it has one.
std::vector<rLocaleChoice> locale_box_entries();
// The last entry whose codes equal the record's; 0 ("No Encoding") when none does.
int32_t locale_box_index(const std::vector<rLocaleChoice>& entries, const std::string& language,
                         const std::string& country, const std::string& variant);
// Stores an entry's codes; "No Encoding" stores "xxx", "xxx" and an empty variant.
void locale_box_store(const rLocaleChoice& entry, std::string& language, std::string& country, std::string& variant);
// An empty language takes the system's language and country and an empty variant.
void locale_default_to_system(std::string& language, std::string& country, std::string& variant);

template <class tRecord>
rShapeChoice shape_choice_of(const tRecord& record) {
  return {record.shp_kind, record.shp_rcorn, record.shp_circl, record.shp_small};
}
template <class tRecord>
void shape_choice_store(tRecord& record, const rShapeChoice& shape) {
  record.shp_kind = shape.kind;
  record.shp_rcorn = shape.rcorn;
  record.shp_circl = shape.circl;
  record.shp_small = shape.small;
}

// The value the first spin shows for the entry's parameters (0 for none).
template <class tRecord>
double shape_first_value(const tRecord& record, eShapeParams params) {
  switch (params) {
    case SHAPE_PARAMS_ROUND: return record.shp_round;
    case SHAPE_PARAMS_POLYGON: return record.shp_sides;
    case SHAPE_PARAMS_STAR: return record.shp_corns;
    default: return 0;
  }
}
// Stores the first spin's value, clamped to its range, truncated for sides and corners;
// nothing for shapes without parameters.
template <class tRecord>
void shape_store_first(tRecord& record, eShapeParams params, double value) {
  const rSpinForm form = shape_param_forms(params).first;
  if (!form.enabled) return;
  value = value < form.minimum ? form.minimum : value > form.maximum ? form.maximum : value;
  if (params == SHAPE_PARAMS_ROUND) record.shp_round = value;
  else if (params == SHAPE_PARAMS_POLYGON) record.shp_sides = int32_t(value);
  else record.shp_corns = int32_t(value);
}
