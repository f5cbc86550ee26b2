/*
 * Applies the outcome of each colour or gradient choice straight to the owner's data, through the
 * two pointers of rColorTarget; the only thing kept here between calls is the editor hook. Storing
 * a colour also clears the gradient's flag, because color_target_shows_gradient lets a used
 * gradient win over the colour. The palette functions share one grid size, and that size bounds
 * the index into the table.
 */
#include "tools/kit/com_color_choice.h"

#include "controls/scenes/qln_commons_ui.h"
#include "elements/model/com_gradient.h"

tGradientEditorHook gGradientEditorHook;

namespace {

// Our own palette, row by row: greys, then the hues in four shades.
constexpr uint32_t cnOwnPalette[cnOwnPaletteRows * cnOwnPaletteColumns] = {
    0xFF000000, 0xFF404040, 0xFF808080, 0xFFA0A0A0, 0xFFC0C0C0, 0xFFE0E0E0, 0xFFF0F0F0, 0xFFFFFFFF,
    0xFF800000, 0xFF804000, 0xFF808000, 0xFF008000, 0xFF008080, 0xFF000080, 0xFF400080, 0xFF800080,
    0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFF8000FF, 0xFFFF00FF,
    0xFFFF8080, 0xFFFFC080, 0xFFFFFF80, 0xFF80FF80, 0xFF80FFFF, 0xFF8080FF, 0xFFC080FF, 0xFFFF80FF,
    0xFFFFC0C0, 0xFFFFE0C0, 0xFFFFFFC0, 0xFFC0FFC0, 0xFFC0FFFF, 0xFFC0C0FF, 0xFFE0C0FF, 0xFFFFC0FF,
};

// The gradient itself stays in its slot with all its settings, so "Use Gradient" can switch it on
// again later.
void gradient_unused(const rColorTarget& target) {
  if (target.gradient && *target.gradient) (*target.gradient)->used = 0;
}

}  // namespace

rPaletteGrid color_palette_grid(bool use_webc) {
  return use_webc ? rPaletteGrid{12, 18} : rPaletteGrid{cnOwnPaletteColumns, cnOwnPaletteRows};
}

uint32_t color_palette_cell(bool use_webc, const cColorsPool* web_safe, int32_t column, int32_t row) {
  const rPaletteGrid grid = color_palette_grid(use_webc);
  if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return 0xFFFFFFFF;
  // Cells are stored row by row: column 2 of row 1 is entry 1 * 8 + 2 = 10, the colour 0xFF808000.
  if (!use_webc) return cnOwnPalette[row * cnOwnPaletteColumns + column];
  if (!web_safe) return 0xFFFFFFFF;
  return 0xFF000000u | web_safe->ColorAt(column, row);
}

bool color_target_shows_gradient(const rColorTarget& target) {
  return target.gradient && *target.gradient && (*target.gradient)->used;
}

// A colour of 0x80112233 picked over with 0xFF00FF00 becomes 0x8000FF00. Without a colour pointer
// the gradient is left alone too.
void color_target_pick(const rColorTarget& target, uint32_t picked) {
  if (!target.color) return;
  *target.color = (*target.color & 0xFF000000u) | (picked & 0x00FFFFFFu);
  gradient_unused(target);
}

void color_target_mixer_ok(const rColorTarget& target, uint32_t chosen) {
  if (!target.color) return;
  *target.color = chosen;
  gradient_unused(target);
}

bool color_target_toggle_gradient(const rColorTarget& target) {
  if (!target.gradient || !*target.gradient) return false;
  rGradient& gradient = **target.gradient;
  gradient.used = gradient.used ? 0 : 1;
  return true;
}

bool color_target_right_click_edits_gradient(const rColorTarget& target) { return color_target_shows_gradient(target); }

int32_t color_target_edit_gradient(const rColorTarget& target, rCaptureCommons& settings, int32_t x, int32_t y) {
  if (!gGradientEditorHook || !target.gradient) return 0;
  // A reference to the owner's pointer, so that creating or dropping the gradient below takes
  // effect in the owner's record.
  std::unique_ptr<rGradient>& slot = *target.gradient;
  // Noted before the slot is filled, since afterwards a new gradient can't be told from an older
  // one.
  const bool created = !slot;
  if (created) slot = rGradient::Create();
  const int32_t result = gGradientEditorHook(*slot, x, y, settings);
  if (result == 1) {
    slot->used = 1;
  } else if (result == 3 || created) {
    slot.reset();  // 3, or any other answer for a gradient made only for the editor
  }
  return result;
}
