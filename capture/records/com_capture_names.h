// The words the settings file, the profile files and composition documents write for the
// enumerated settings of the main program, each with a writer (code to name) and a reader
// (name to code), and the two display captions of the magnifier tool.
//
//   capture_mode_to_name(8)            -> "DALL"
//   capture_mode_from_name("dall")     -> 0: names compare exactly, case included
//   canvas_pattern_to_name(5)          -> "NONE", the fallback: pattern 5 cannot be stored
//
// As with the converters of controls/jobs/qln_commons_names.h (image formats, filters,
// shadow kinds and headings, alignments, text styles), which the records use as well: a
// writer always answers a name, a code outside its table writing the table's fallback
// name; a reader never fails, any other text giving the fallback code. So a damaged or
// foreign name in a file never stops a reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a capture takes: 1 AWINDOW (the active window), 2 AOBJECT (the window or object
// under the cursor), 3 ATRANSP (a transparent window with its shadow), 4 IWINDOW,
// 5 IOBJECT, 6 ITRANSP (the same three picked interactively), 7 DCURRENT (the monitor under
// the cursor), 8 DALL (all monitors); fallback 0 "NONE".
enum eCaptureMode : uint8_t {
  CAPTURE_NONE = 0,
  CAPTURE_AWINDOW = 1,
  CAPTURE_AOBJECT = 2,
  CAPTURE_ATRANSP = 3,
  CAPTURE_IWINDOW = 4,
  CAPTURE_IOBJECT = 5,
  CAPTURE_ITRANSP = 6,
  CAPTURE_DCURRENT = 7,
  CAPTURE_DALL = 8,
};
std::string capture_mode_to_name(uint8_t code);
uint8_t capture_mode_from_name(std::string_view name);

// The composer's canvas: 1 CHECKER, 2 PATTERN, 3 SOLID, 4 GRADIENT, 6 GPATT2 (notepad),
// 7 TECHNIC, 8 TICTAC; fallback 0 "NONE". Pattern 5 is drawn for callers that pass it but
// has no name, so it is stored as 0.
std::string canvas_pattern_to_name(uint8_t code);
uint8_t canvas_pattern_from_name(std::string_view name);

// After a capture: 0 TOCOMPOSE (open the composer), 1 ASOUTPUT (straight to the outputs);
// fallback 1.
std::string after_capture_to_name(uint8_t code);
uint8_t after_capture_from_name(std::string_view name);

// How output files are named: 0 INCR, 1 DIRECT, 2 AUTO; fallback 2.
std::string file_name_kind_to_name(uint8_t code);
uint8_t file_name_kind_from_name(std::string_view name);

// Shapes of the shape, text and annotation tools: 0 NONE, 1 RECTANGLE, 2 ELLIPSE,
// 3 POLYGON, 4 STAR; fallback 0.
enum eShapeKind : uint8_t {
  SHAPE_KIND_NONE = 0,
  SHAPE_KIND_RECTANGLE = 1,
  SHAPE_KIND_ELLIPSE = 2,
  SHAPE_KIND_POLYGON = 3,
  SHAPE_KIND_STAR = 4,
};
std::string shape_kind_to_name(uint8_t code);
uint8_t shape_kind_from_name(std::string_view name);

// The annotation line: 0 ARROW, 1 TALK (speech bubble), 2 THINK (thought bubble), 3 OVER_L,
// 4 OVER_R, 5 UNDER_L, 6 UNDER_R (pointers over or under the text); fallback 0.
enum eCalloutKind : uint8_t {
  CALLOUT_ARROW = 0,
  CALLOUT_TALK = 1,
  CALLOUT_THINK = 2,
  CALLOUT_OVER_L = 3,
  CALLOUT_OVER_R = 4,
  CALLOUT_UNDER_L = 5,
  CALLOUT_UNDER_R = 6,
};
std::string callout_kind_to_name(uint8_t code);
uint8_t callout_kind_from_name(std::string_view name);

// The magnifier's lens: 0 CIRC, 1 RECT, 2 RRECT (rounded); fallback 2.
enum eLensShape : uint8_t { LENS_CIRC = 0, LENS_RECT = 1, LENS_RRECT = 2 };
std::string lens_shape_to_name(uint8_t code);
uint8_t lens_shape_from_name(std::string_view name);

// The magnifier's glass: 0 NONE, 1 WLENS, 2 DEEP; fallback 0.
enum eGlassEffect : uint8_t { GLASS_NONE = 0, GLASS_WLENS = 1, GLASS_DEEP = 2 };
std::string glass_effect_to_name(uint8_t code);
uint8_t glass_effect_from_name(std::string_view name);

// A background image: 0 STRETCH, 1 FILL, 2 TILE, 3 TILE_REFLECT, 4 CENTER, 5 CENTER_FILL;
// fallback 5.
std::string image_placement_to_name(uint8_t code);
uint8_t image_placement_from_name(std::string_view name);

// The watermark's column: 0 "_000" (left), 1 "_050", 2 "_100" (right); fallback 2.
std::string watermark_column_to_name(uint8_t code);
uint8_t watermark_column_from_name(std::string_view name);

// The watermark's row: 0 "_000" (top), 1 "_025", 2 "_050", 3 "_075", 4 "_100" (bottom);
// fallback 4.
std::string watermark_row_to_name(uint8_t code);
uint8_t watermark_row_from_name(std::string_view name);

// The margin's fixed aspect: 0 "_43", 1 "_32", 2 "_169", 3 "_CUSTOM"; fallback 3.
std::string margin_aspect_to_name(uint8_t code);
uint8_t margin_aspect_from_name(std::string_view name);

// What the magnifier tool's view shows for a lens shape: 0 "Circle or Ellipse",
// 1 "Rectangle", any other "Rounded Rectangle".
std::string lens_shape_caption(uint8_t code);
// And for a glass effect: 1 "Lens", 2 "Deep", any other "None".
std::string glass_effect_caption(uint8_t code);
