// What the colour buttons of the tool dialogs do to the colour (and optional gradient) they
// edit, apart from the pop-up itself: a palette pick keeps the alpha it replaces, the mixer's
// OK stores its colour, both mark the gradient unused; "Use Gradient" flips the gradient;
// the gradient editor's answer keeps, drops or switches on the gradient. The pop-up's
// palette is the web-safe pool (12 columns, 18 rows) or our own 8 columns by 5 rows.
//
//   rColorTarget target{&record.shp_bgclr, &record.shp_bggrd};
//   color_target_pick(target, 0xFF00FF00);           // alpha of shp_bgclr kept
//   color_target_edit_gradient(target, settings, x, y);  // through gGradientEditorHook
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class cColorsPool;
struct rCaptureCommons;
struct rGradient;

// One colour setting: the colour and, for the buttons that have one, the owner's gradient
// slot (null for the shadow colours).
struct rColorTarget {
  uint32_t* color = nullptr;
  std::unique_ptr<rGradient>* gradient = nullptr;
};

// The pop-up's palette: our own 8 x 5 colours, or with use_webc the web-safe pool's 12 x 18.
constexpr int32_t cnOwnPaletteColumns = 8, cnOwnPaletteRows = 5;
struct rPaletteGrid {
  int32_t columns, rows;
};
rPaletteGrid color_palette_grid(bool use_webc);
// The colour of a cell (opaque); with use_webc asked from the pool by column and row,
// white without a pool or outside the grid.
uint32_t color_palette_cell(bool use_webc, const cColorsPool* web_safe, int32_t column, int32_t row);

// A gradient exists and is used: the button shows it instead of the colour.
bool color_target_shows_gradient(const rColorTarget& target);
// The palette's red, green and blue with the alpha of the colour replaced; the gradient
// goes unused.
void color_target_pick(const rColorTarget& target, uint32_t picked);
// The mixer's colour as it is; the gradient goes unused.
void color_target_mixer_ok(const rColorTarget& target, uint32_t chosen);
// Flips the gradient's used flag; false without a gradient.
bool color_target_toggle_gradient(const rColorTarget& target);
// A right click opens the gradient editor only for a gradient in use; else the mixer.
bool color_target_right_click_edits_gradient(const rColorTarget& target);

// The gradient editor as the tool dialogs open it: the gradient, the point below the
// button (screen pixels) and the settings with its folders and thumbnail size. Answers
// 1 (use the gradient), 2 (cancelled) or 3 (drop the gradient). Empty until the gradient
// editor is there: the dialogs disable "Gradient Editor" meanwhile. UI thread.
using tGradientEditorHook = std::function<int32_t(rGradient& gradient, int32_t x, int32_t y, rCaptureCommons& settings)>;
extern tGradientEditorHook gGradientEditorHook;

// Runs the editor on the target's gradient, creating one first when there is none:
// 1 marks it used; 2 drops a gradient created just now and leaves an older one as it was;
// 3 drops the gradient. Answers the editor's result, 0 without a hook or a gradient slot
// (nothing changes).
int32_t color_target_edit_gradient(const rColorTarget& target, rCaptureCommons& settings, int32_t x, int32_t y);
