/*
 * Converts between the small integer codes of the settings and the words stored for them. Each
 * setting has a list of code and word pairs, wrapped in a table with a fallback code, and the
 * public functions only pass their argument to the right table. The tables are constant, so the
 * calls share no changing state and can come in any order. Writer and reader of a setting use the
 * same table, so a listed code comes back unchanged after a round trip.
 */
#include "capture/records/com_capture_names.h"

#include "controls/jobs/qln_commons_names.h"

namespace {

constexpr rCodeName cnCaptureModes[] = {
    {0, "NONE"},    {1, "AWINDOW"}, {2, "AOBJECT"},  {3, "ATRANSP"}, {4, "IWINDOW"},
    {5, "IOBJECT"}, {6, "ITRANSP"}, {7, "DCURRENT"}, {8, "DALL"},
};
// The second value is the fallback code, not a count or an index: here code 9 is written as "NONE"
// and an unknown word is read as 0.
constexpr rCodeNameTable cnCaptureModeTable{cnCaptureModes, 0};

// Each row carries its own code, so the list may have a gap: "GPATT2" is the sixth row but stands
// for 6, not for its index 5.
constexpr rCodeName cnCanvasPatterns[] = {
    {0, "NONE"}, {1, "CHECKER"}, {2, "PATTERN"}, {3, "SOLID"}, {4, "GRADIENT"}, {6, "GPATT2"}, {7, "TECHNIC"}, {8, "TICTAC"},
};
constexpr rCodeNameTable cnCanvasPatternTable{cnCanvasPatterns, 0};

constexpr rCodeName cnAfterCaptures[] = {{0, "TOCOMPOSE"}, {1, "ASOUTPUT"}};
// The fallback is not the zero code here: an empty or misspelt word gives 1, the same as
// "ASOUTPUT".
constexpr rCodeNameTable cnAfterCaptureTable{cnAfterCaptures, 1};

constexpr rCodeName cnFileNameKinds[] = {{0, "INCR"}, {1, "DIRECT"}, {2, "AUTO"}};
constexpr rCodeNameTable cnFileNameKindTable{cnFileNameKinds, 2};

constexpr rCodeName cnShapeKinds[] = {{0, "NONE"}, {1, "RECTANGLE"}, {2, "ELLIPSE"}, {3, "POLYGON"}, {4, "STAR"}};
constexpr rCodeNameTable cnShapeKindTable{cnShapeKinds, 0};

constexpr rCodeName cnCalloutKinds[] = {
    {0, "ARROW"}, {1, "TALK"}, {2, "THINK"}, {3, "OVER_L"}, {4, "OVER_R"}, {5, "UNDER_L"}, {6, "UNDER_R"},
};
// ARROW is both a real kind and the fallback, so a result of 0 does not tell a caller whether the
// word was known.
constexpr rCodeNameTable cnCalloutKindTable{cnCalloutKinds, 0};

constexpr rCodeName cnLensShapes[] = {{0, "CIRC"}, {1, "RECT"}, {2, "RRECT"}};
// Case matters even for words that look right: "circ" is not "CIRC", so it reads as 2, the rounded
// rectangle, and not as 0.
constexpr rCodeNameTable cnLensShapeTable{cnLensShapes, 2};

constexpr rCodeName cnGlassEffects[] = {{0, "NONE"}, {1, "WLENS"}, {2, "DEEP"}};
constexpr rCodeNameTable cnGlassEffectTable{cnGlassEffects, 0};

constexpr rCodeName cnImagePlacements[] = {
    {0, "STRETCH"}, {1, "FILL"}, {2, "TILE"}, {3, "TILE_REFLECT"}, {4, "CENTER"}, {5, "CENTER_FILL"},
};
// The fallback 5 differs from the 1 (FILL) a new rComposition starts with, so a damaged word gives
// CENTER_FILL, not the record's default.
constexpr rCodeNameTable cnImagePlacementTable{cnImagePlacements, 5};

constexpr rCodeName cnWatermarkColumns[] = {{0, "_000"}, {1, "_050"}, {2, "_100"}};
constexpr rCodeNameTable cnWatermarkColumnTable{cnWatermarkColumns, 2};

constexpr rCodeName cnWatermarkRows[] = {{0, "_000"}, {1, "_025"}, {2, "_050"}, {3, "_075"}, {4, "_100"}};
// Rows and columns share words but not codes: "_050" is 2 here and 1 for a column, "_100" is 4
// here and 2 there. The two converter pairs must not be mixed.
constexpr rCodeNameTable cnWatermarkRowTable{cnWatermarkRows, 4};

constexpr rCodeName cnMarginAspects[] = {{0, "_43"}, {1, "_32"}, {2, "_169"}, {3, "_CUSTOM"}};
// A new rComposition starts at 0 ("_43"), while an unreadable word gives 3, which makes the custom
// ratio the one in force.
constexpr rCodeNameTable cnMarginAspectTable{cnMarginAspects, 3};

// Captions are read from a code only; the fallback is the caption of any other code.
constexpr rCodeName cnLensShapeCaptions[] = {{0, "Circle or Ellipse"}, {1, "Rectangle"}, {2, "Rounded Rectangle"}};
// The codes must stay in step with cnLensShapes. A shape added only there would be shown as
// "Rounded Rectangle".
constexpr rCodeNameTable cnLensShapeCaptionTable{cnLensShapeCaptions, 2};

constexpr rCodeName cnGlassEffectCaptions[] = {{0, "None"}, {1, "Lens"}, {2, "Deep"}};
// Follows the codes of cnGlassEffects in the same way; an effect added only there would be shown
// as "None".
constexpr rCodeNameTable cnGlassEffectCaptionTable{cnGlassEffectCaptions, 0};

}  // namespace

std::string capture_mode_to_name(uint8_t code) { return cnCaptureModeTable.ToName(code); }
uint8_t capture_mode_from_name(std::string_view name) { return cnCaptureModeTable.FromName(name); }
std::string canvas_pattern_to_name(uint8_t code) { return cnCanvasPatternTable.ToName(code); }
uint8_t canvas_pattern_from_name(std::string_view name) { return cnCanvasPatternTable.FromName(name); }
std::string after_capture_to_name(uint8_t code) { return cnAfterCaptureTable.ToName(code); }
uint8_t after_capture_from_name(std::string_view name) { return cnAfterCaptureTable.FromName(name); }
std::string file_name_kind_to_name(uint8_t code) { return cnFileNameKindTable.ToName(code); }
uint8_t file_name_kind_from_name(std::string_view name) { return cnFileNameKindTable.FromName(name); }
// This pair is passed as template arguments to field_named in shape_key_fields, so a change of
// signature reaches every record that uses those rows.
std::string shape_kind_to_name(uint8_t code) { return cnShapeKindTable.ToName(code); }
uint8_t shape_kind_from_name(std::string_view name) { return cnShapeKindTable.FromName(name); }
std::string callout_kind_to_name(uint8_t code) { return cnCalloutKindTable.ToName(code); }
uint8_t callout_kind_from_name(std::string_view name) { return cnCalloutKindTable.FromName(name); }
std::string lens_shape_to_name(uint8_t code) { return cnLensShapeTable.ToName(code); }
uint8_t lens_shape_from_name(std::string_view name) { return cnLensShapeTable.FromName(name); }
std::string glass_effect_to_name(uint8_t code) { return cnGlassEffectTable.ToName(code); }
uint8_t glass_effect_from_name(std::string_view name) { return cnGlassEffectTable.FromName(name); }
std::string image_placement_to_name(uint8_t code) { return cnImagePlacementTable.ToName(code); }
uint8_t image_placement_from_name(std::string_view name) { return cnImagePlacementTable.FromName(name); }
std::string watermark_column_to_name(uint8_t code) { return cnWatermarkColumnTable.ToName(code); }
uint8_t watermark_column_from_name(std::string_view name) { return cnWatermarkColumnTable.FromName(name); }
std::string watermark_row_to_name(uint8_t code) { return cnWatermarkRowTable.ToName(code); }
uint8_t watermark_row_from_name(std::string_view name) { return cnWatermarkRowTable.FromName(name); }
std::string margin_aspect_to_name(uint8_t code) { return cnMarginAspectTable.ToName(code); }
uint8_t margin_aspect_from_name(std::string_view name) { return cnMarginAspectTable.FromName(name); }
std::string lens_shape_caption(uint8_t code) { return cnLensShapeCaptionTable.ToName(code); }
std::string glass_effect_caption(uint8_t code) { return cnGlassEffectCaptionTable.ToName(code); }
