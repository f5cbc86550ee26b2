// Composition modes: how a drawing context combines what it paints with the pixels already
// there when it does not simply blend by alpha (gloss over a button face, an inverted
// selection mark). Mode n from 1 to 28 is composition operation n - 1; the operations work
// on pre-multiplied 32-bit pixels and take a straight (not pre-multiplied) colour with a
// coverage, as AGG's compositing pixel format hands them one.
//
// The numbering is the renderer's own and is stored in documents: it keeps MINUS (14) and
// the three operations CONTRAST, INVERT and INVERT_RGB (26 to 28) that AGG 2.6 dropped from
// its own enumeration, so AGG's comp_op_e must never be used to read a stored mode.
//
// zef_composition_agg.h has the operations themselves: per pixel, and as the blender of
// AGG's pixfmt_custom_blend_rgba for span painting.
#pragma once

#include <cstdint>

enum eCompositionMode : uint8_t {
  COMPOSITION_ALPHA = 0,  // plain alpha blending: no composition operation
  COMPOSITION_CLEAR = 1,
  COMPOSITION_SRC = 2,
  COMPOSITION_DST = 3,
  COMPOSITION_SRC_OVER = 4,
  COMPOSITION_DST_OVER = 5,
  COMPOSITION_SRC_IN = 6,
  COMPOSITION_DST_IN = 7,
  COMPOSITION_SRC_OUT = 8,
  COMPOSITION_DST_OUT = 9,
  COMPOSITION_SRC_ATOP = 10,
  COMPOSITION_DST_ATOP = 11,
  COMPOSITION_XOR = 12,
  COMPOSITION_PLUS = 13,
  COMPOSITION_MINUS = 14,
  COMPOSITION_MULTIPLY = 15,
  COMPOSITION_SCREEN = 16,
  COMPOSITION_OVERLAY = 17,
  COMPOSITION_DARKEN = 18,
  COMPOSITION_LIGHTEN = 19,
  COMPOSITION_COLOR_DODGE = 20,
  COMPOSITION_COLOR_BURN = 21,
  COMPOSITION_HARD_LIGHT = 22,
  COMPOSITION_SOFT_LIGHT = 23,
  COMPOSITION_DIFFERENCE = 24,
  COMPOSITION_EXCLUSION = 25,
  COMPOSITION_CONTRAST = 26,
  COMPOSITION_INVERT = 27,
  COMPOSITION_INVERT_RGB = 28,
};

// The number of composition operations (modes 1 to 28).
inline constexpr unsigned cnCompositionOperations = 28;

// The operation of a mode, mode - 1, for modes 1 to 28. Every other mode (ALPHA included)
// answers cnCompositionOperations, which the operations read as "change nothing".
constexpr unsigned composition_operation(uint8_t mode) {
  return mode >= 1 && mode <= cnCompositionOperations ? unsigned(mode) - 1 : cnCompositionOperations;
}
