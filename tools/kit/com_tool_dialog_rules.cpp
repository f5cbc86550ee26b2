/*
 * Translates between record fields and what dialog controls show, without touching a widget.
 * Shapes are table driven: an index picks an entry, the entry gives the flags to store and the
 * parameters, and these give the spin forms; the index functions go the other way with fixed
 * numbers. Line layouts are built afresh for a kind, and locale entries are collected once into a
 * list that the lookup then searches. Inputs out of range fall back to a default or leave the held
 * value alone.
 */
#include "tools/kit/com_tool_dialog_rules.h"

#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/system/zef_i18n.h"

namespace {

constexpr uint8_t cnRuleDrop = 1, cnRuleZoom = 3;

struct rPositionPair {
  uint8_t horizontal, vertical;
};
// Indexed by eNumberingPosition, so the order must match that enum: entry 3 is the left middle and
// entry 4 the right middle, because the centre cell is left out.
constexpr rPositionPair cnPositionPairs[8] = {
    {ALIGN_LEFT, ALIGN_TOP},    {ALIGN_CENTER, ALIGN_TOP},    {ALIGN_RIGHT, ALIGN_TOP},
    {ALIGN_LEFT, ALIGN_CENTER}, {ALIGN_RIGHT, ALIGN_CENTER},  {ALIGN_LEFT, ALIGN_BOTTOM},
    {ALIGN_CENTER, ALIGN_BOTTOM}, {ALIGN_RIGHT, ALIGN_BOTTOM},
};

struct rShapeEntry {
  const char* caption;
  uint8_t kind;
  eShapeParams params;
  // Flags the entry sets: -1 keeps the held one.
  int8_t rcorn, circl, small;
};
// The row numbers are repeated as literals in body_shape_index; moving a row means changing them
// there too, or the box selects a different shape from the one stored.
constexpr rShapeEntry cnBodyEntries[cnBodyShapes] = {
    {"Rectangle", SHAPE_KIND_RECTANGLE, SHAPE_PARAMS_NONE, 0, -1, -1},
    {"Rounded Rectangle", SHAPE_KIND_RECTANGLE, SHAPE_PARAMS_ROUND, 1, -1, -1},
    {"Circle on Width", SHAPE_KIND_ELLIPSE, SHAPE_PARAMS_NONE, -1, 1, 0},
    {"Circle on Height", SHAPE_KIND_ELLIPSE, SHAPE_PARAMS_NONE, -1, 1, 1},
    {"Ellipse", SHAPE_KIND_ELLIPSE, SHAPE_PARAMS_NONE, -1, 0, -1},
    {"Polygon on Width", SHAPE_KIND_POLYGON, SHAPE_PARAMS_POLYGON, -1, -1, 0},
    {"Polygon on Height", SHAPE_KIND_POLYGON, SHAPE_PARAMS_POLYGON, -1, -1, 1},
    {"Star on Width", SHAPE_KIND_STAR, SHAPE_PARAMS_STAR, -1, -1, 0},
    {"Star on Height", SHAPE_KIND_STAR, SHAPE_PARAMS_STAR, -1, -1, 1},
};
constexpr rShapeEntry cnBadgeEntries[cnBadgeShapes] = {
    {"Rectangle", SHAPE_KIND_RECTANGLE, SHAPE_PARAMS_NONE, 0, -1, -1},
    {"Rounded Rectangle", SHAPE_KIND_RECTANGLE, SHAPE_PARAMS_ROUND, 1, -1, -1},
    {"Circle", SHAPE_KIND_ELLIPSE, SHAPE_PARAMS_NONE, -1, 1, -1},
    {"Ellipse", SHAPE_KIND_ELLIPSE, SHAPE_PARAMS_NONE, -1, 0, -1},
    {"Polygon", SHAPE_KIND_POLYGON, SHAPE_PARAMS_POLYGON, -1, -1, -1},
    {"Star", SHAPE_KIND_STAR, SHAPE_PARAMS_STAR, -1, -1, -1},
};

// Works on a copy of the held shape and overwrites just the flags the entry sets. Choosing body
// entry 3 over a rounded rectangle gives an ellipse with circl and small true, while rcorn stays
// true.
rShapeChoice entry_choose(const rShapeEntry* entries, int32_t count, rShapeChoice shape, int32_t index) {
  if (index < 0 || index >= count) return shape;
  const rShapeEntry& entry = entries[index];
  shape.kind = entry.kind;
  if (entry.rcorn >= 0) shape.rcorn = entry.rcorn != 0;
  if (entry.circl >= 0) shape.circl = entry.circl != 0;
  if (entry.small >= 0) shape.small = entry.small != 0;
  return shape;
}

}  // namespace

int32_t shadow_type_radio(uint8_t type) {
  if (type == cnRuleDrop) return 0;
  if (type == cnRuleZoom) return 1;
  return -1;
}

// Any radio but 1 gives drop, so this doesn't undo shadow_type_radio for other types: type 2 shows
// -1, and storing that would give 1.
uint8_t shadow_type_of_radio(int32_t radio) { return radio == 1 ? cnRuleZoom : cnRuleDrop; }

int32_t shadow_heading_radio(uint8_t heading) { return heading <= 2 ? heading : 3; }

// Switching off keeps the type, so a zoom shadow is still a zoom shadow when switched on again.
bool shadow_set_using(rShadowAttr& shadow, bool on) {
  shadow.shd_using = on;
  if (!on || shadow.shd_type == cnRuleDrop || shadow.shd_type == cnRuleZoom) return false;
  shadow.shd_type = cnRuleDrop;
  return true;
}

// Together with numbering_set_only this keeps one rule: only_numbering is never left true while
// num_using is false. Each function corrects the other flag and returns true just when it had to,
// so the caller knows when to refresh the other check box.
bool numbering_set_using(rTNumbering& numbering, bool& only_numbering, bool on) {
  numbering.num_using = on;
  if (on || !only_numbering) return false;
  only_numbering = false;
  return true;
}

bool numbering_set_only(rTNumbering& numbering, bool& only_numbering, bool on) {
  only_numbering = on;
  if (!on || numbering.num_using) return false;
  numbering.num_using = true;
  return true;
}

bool numbering_custom_enabled(const rTNumbering& numbering) { return numbering.num_using && !numbering.num_auto; }

// Leading and inner blanks stay; a text of nothing but blanks and NULs becomes empty.
std::string numbering_custom_text(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void numbering_set_position(rTNumbering& numbering, int32_t radio) {
  if (radio < 0 || radio >= 8) return;
  numbering.num_alhor = cnPositionPairs[radio].horizontal;
  numbering.num_alver = cnPositionPairs[radio].vertical;
}

// Reverses numbering_set_position for its eight pairs. The pair centre, centre has no radio and
// falls to NUMBERING_POS_BC.
int32_t numbering_position_radio(uint8_t horizontal, uint8_t vertical) {
  const bool top = vertical == ALIGN_TOP;
  if (horizontal == ALIGN_LEFT) return top ? NUMBERING_POS_TL : vertical == ALIGN_CENTER ? NUMBERING_POS_L : NUMBERING_POS_BL;
  if (horizontal == ALIGN_CENTER) return top ? NUMBERING_POS_TC : NUMBERING_POS_BC;
  return top ? NUMBERING_POS_TR : vertical == ALIGN_CENTER ? NUMBERING_POS_R : NUMBERING_POS_BR;
}

int32_t text_align_index(uint8_t align) {
  if (align == ALIGN_CENTER) return 1;
  if (align == ALIGN_RIGHT) return 2;
  return 0;
}

uint8_t text_align_of_index(int32_t index) {
  if (index == 1) return ALIGN_CENTER;
  if (index == 2) return ALIGN_RIGHT;
  return ALIGN_LEFT;
}

// Forms not assigned below keep the defaults of rSpinForm, which is how a spin becomes blank: a
// polygon fills first and angle and leaves longer and shorter disabled. shape_store_first clamps
// to the same ranges, so a changed limit here also changes what is stored.
rShapeParamForms shape_param_forms(eShapeParams params) {
  rShapeParamForms forms;
  const rSpinForm angle{"Angle (\xC2\xB0)", true, 0, 1, -180, 180};
  const rSpinForm longer{"Longer (%)", true, 0, 1, 5, 100};
  const rSpinForm shorter{"Shorter (%)", true, 0, 1, 5, 100};
  switch (params) {
    case SHAPE_PARAMS_ROUND:
      forms.first = {"Rounding (px)", true, 2, 0.2, 1, 999};
      break;
    case SHAPE_PARAMS_POLYGON:
      forms.first = {"Polygon sides", true, 0, 1, 3, 20};
      forms.angle = angle;
      break;
    case SHAPE_PARAMS_STAR:
      forms.first = {"Star corners", true, 0, 1, 2, 99};
      forms.angle = angle;
      forms.longer = longer;
      forms.shorter = shorter;
      break;
    case SHAPE_PARAMS_NONE:
      break;
  }
  return forms;
}

const char* body_shape_caption(int32_t index) {
  return index >= 0 && index < cnBodyShapes ? cnBodyEntries[index].caption : "";
}
// An index of -1, as from a box with nothing selected, gives no parameters and so four blank
// spins.
eShapeParams body_shape_params(int32_t index) {
  return index >= 0 && index < cnBodyShapes ? cnBodyEntries[index].params : SHAPE_PARAMS_NONE;
}
const char* badge_shape_caption(int32_t index) {
  return index >= 0 && index < cnBadgeShapes ? cnBadgeEntries[index].caption : "";
}
eShapeParams badge_shape_params(int32_t index) {
  return index >= 0 && index < cnBadgeShapes ? cnBadgeEntries[index].params : SHAPE_PARAMS_NONE;
}

// Finds the row of cnBodyEntries a shape came from. Flags that don't matter to the kind are
// ignored: an ellipse with circl false is entry 4 whatever small holds.
int32_t body_shape_index(const rShapeChoice& shape) {
  switch (shape.kind) {
    case SHAPE_KIND_RECTANGLE: return shape.rcorn ? 1 : 0;
    case SHAPE_KIND_ELLIPSE: return shape.circl ? (shape.small ? 3 : 2) : 4;
    case SHAPE_KIND_POLYGON: return shape.small ? 6 : 5;
    case SHAPE_KIND_STAR: return shape.small ? 8 : 7;
    default: return -1;
  }
}

int32_t badge_shape_index(const rShapeChoice& shape) {
  switch (shape.kind) {
    case SHAPE_KIND_RECTANGLE: return shape.rcorn ? 1 : 0;
    case SHAPE_KIND_ELLIPSE: return shape.circl ? 2 : 3;
    case SHAPE_KIND_POLYGON: return 4;
    case SHAPE_KIND_STAR: return 5;
    default: return -1;
  }
}

rShapeChoice body_shape_choose(rShapeChoice shape, int32_t index) {
  return entry_choose(cnBodyEntries, cnBodyShapes, shape, index);
}

rShapeChoice badge_shape_choose(rShapeChoice shape, int32_t index) {
  return entry_choose(cnBadgeEntries, cnBadgeShapes, shape, index);
}

rLineLayout callout_line_layout(uint8_t kind) {
  rLineLayout layout;
  // The default layout has changes false, which tells the page to stay as it is.
  if (kind > CALLOUT_UNDER_R) return layout;
  layout.changes = true;
  layout.bubble = kind == CALLOUT_TALK || kind == CALLOUT_THINK;
  if (!layout.bubble) {
    layout.label_caption = "Line Width (px)";
    layout.check_caption = "Use Line Arrow (%)";
    layout.second = {"", true, 0, 1, 10, 999};
    layout.second_centre = 300;
    layout.arrow_shadow_drop = true;
    return layout;
  }
  layout.check_caption = "Use Line Border (px)";
  layout.bubble_controls_shown = true;
  // Shared by both bubble kinds; negative values are allowed, unlike the arrow size above, which
  // starts at 10.
  layout.second = {"", true, 2, 0.2, -99, 99};
  layout.second_centre = 0;
  if (kind == CALLOUT_TALK) {
    layout.label_caption = "Curving +/- (px)";
    layout.left_caption = "Left Widening (px)";
    layout.right_caption = "Right Widening (px)";
    layout.left = layout.right = {"", true, 2, 0.2, 0, 99};
    layout.side_centre = 15;
  } else {
    layout.label_caption = "Minimum Gap (px)";
    layout.left_caption = "Initial Radius (px)";
    layout.right_caption = "Final Radius (px)";
    layout.left = layout.right = {"", true, 2, 0.2, 0.1, 99};
    layout.side_centre = 5;
  }
  return layout;
}

bool callout_line_controls_enabled(uint8_t kind, bool combined) {
  return !(combined && (kind == CALLOUT_TALK || kind == CALLOUT_THINK));
}

std::vector<rLocaleChoice> locale_box_entries() {
  std::vector<rLocaleChoice> entries;
  entries.push_back({"No Encoding", nullptr});
  // The locale table counts from 1. Skipped locales make list positions differ from table indexes,
  // so an entry carries its locale pointer.
  for (int32_t index = 1; index <= locale_count(); ++index) {
    const rLocaleEntry* locale = locale_get(index);
    if (!locale || !*locale->language || !*locale->country) continue;
    std::string caption = std::string(locale->english_name) + " " + locale->language + "-" + locale->country;
    if (*locale->variant) caption += std::string("-") + locale->variant;
    entries.push_back({std::move(caption), locale});
  }
  return entries;
}

// The search doesn't stop at a match, so with equal codes at positions 4 and 9 it returns 9. Entry
// 0 has no locale and is reached only as the starting value.
int32_t locale_box_index(const std::vector<rLocaleChoice>& entries, const std::string& language,
                         const std::string& country, const std::string& variant) {
  int32_t found = 0;
  for (int32_t index = 0; index < int32_t(entries.size()); ++index) {
    const rLocaleEntry* locale = entries[size_t(index)].locale;
    if (locale && language == locale->language && country == locale->country && variant == locale->variant)
      found = index;
  }
  return found;
}

void locale_box_store(const rLocaleChoice& entry, std::string& language, std::string& country, std::string& variant) {
  if (!entry.locale) {
    // Not empty on purpose of the test in locale_default_to_system: a record stored as "No
    // Encoding" is not replaced by the system's locale there.
    language = country = "xxx";
    variant.clear();
    return;
  }
  language = entry.locale->language;
  country = entry.locale->country;
  variant = entry.locale->variant;
}

void locale_default_to_system(std::string& language, std::string& country, std::string& variant) {
  // The language alone decides; a country or variant held beside an empty language is overwritten.
  if (!language.empty()) return;
  system_language(language);
  system_country(country);
  variant.clear();
}
