// The shared UI colours the own controls and dialogs draw with, the colour tests that
// derive them from the skin, the background colour of a container, the pattern tiles of
// canvas backgrounds, the web-safe palette of the colour pickers, the about texts, and the
// start of the shared UI unit. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/zef_base.h"

class QMetaObject;
class QWidget;
class cRendererSurface;

// ---- shared colours (framework colours 0xAARRGGBB) ----

extern uint32_t gUIColorPanel;       // dialog bodies, panels, headings in dialogs
extern uint32_t gUIColorHeading1;    // headings' gradient, top
extern uint32_t gUIColorHeading2;    // headings' gradient, bottom
extern uint32_t gUIColorSelection;   // selection in lists and trees
extern uint32_t gUIColorBarFill;     // tool panels; the crosshatch tile's background
extern uint32_t gUIColorBarLine;     // tool panels' lines; the crosshatch tile's lines
extern uint32_t gUIColorHighlight1;  // menu selection gradient, top
extern uint32_t gUIColorHighlight2;  // menu selection gradient, bottom

// The eight colours back at their start values.
void ui_colors_set_defaults();
// All eight from the current skin (qln_skin.h). Call at start and after every skin
// change, before the windows redraw.
void ui_colors_from_skin();

// ---- colour tests ----

// Red, green and blue all below 50.
bool color_is_dark(uint32_t color);
// Red, green and blue all 246 or more.
bool color_is_light(uint32_t color);
// All three above 200, or all three below 50.
bool color_is_extreme(uint32_t color);
// Of a platform colour: -1 for the unset value, else red + green + blue (0..765).
int32_t color_brightness(uint32_t tcolor);
// The platform colour of least brightness, the first on a tie, unset ones left out;
// the unset value when all four are.
uint32_t color_darkest_of(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);
// The colour 0.1 darker in HSL lightness (at least 0), and that shade 0.1 more saturated
// (at most 1): the pair the tools designer's thumbnails use.
void color_shades(uint32_t color, uint32_t& shade, uint32_t& rich_shade);
// The colour amount darker in HSL lightness (at least 0): the scroll bars of info views take
// the heading colour 0.2 darker.
uint32_t color_darker(uint32_t color, float amount);

// ---- containers ----

// When the control is a window, a plain panel (QFrame), a group box, a scroll area or of
// the class registered below, color becomes the colour of its background role; any other
// control leaves it as it was. The own controls call it to blend with what they sit on.
void control_background_color(const QWidget* control, uint32_t& color);
// The widget fills its background with the framework colour (dialog panels take gUIColorPanel).
void widget_set_background(QWidget* widget, uint32_t color);
// The programs' own scroll box: one further container class, set at start (null: none).
void control_background_register(const QMetaObject* scroll_box_class);

// ---- pattern tiles (callbacks of cRendererSurface::SetFillPattern) ----

// 16 x 16: white with two 8 x 8 squares of the colour (0xAARRGGBB, blended over the white) at
// the top left and the bottom right: the checkerboards of the controls.
void tile_checker_of(cRendererSurface* context, uint32_t square_color);
// 16 x 16: white with two (230, 230, 230) squares: the checkerboard behind transparency.
void tile_checker(cRendererSurface* context);
// 15 x 15: gUIColorBarFill crossed by thin gUIColorBarLine diagonals that join the
// neighbouring tiles.
void tile_crosshatch(cRendererSurface* context);
// 10 x 10: light grey with diagonal stripes rising to the right.
void tile_stripes(cRendererSurface* context);

// ---- colour pools ----

class cColorsPool : public cBase {
  ZEF_KIND(cColorsPool, cBase)

public:
  virtual int32_t Count() const = 0;
  virtual int32_t Columns() const = 0;
  virtual int32_t Rows() const = 0;
  // Colour index (from 0); 0xFFFFFF outside 0 .. Count - 1.
  virtual uint32_t Color(int32_t index) const = 0;
  // Color (column + row x Columns).
  virtual uint32_t ColorAt(int32_t column, int32_t row) const;
};

// The 216 web-safe colours in the order of the named-colour table's "web" family, as
// opaque framework colours; 12 columns, 18 rows. Empty when the table has no such family.
class cPoolWebSafe : public cColorsPool {
  ZEF_KIND(cPoolWebSafe, cColorsPool)

public:
  static constexpr int32_t cnMaxColors = 216;
  cPoolWebSafe();
  int32_t Count() const override { return mCount; }
  int32_t Columns() const override { return 12; }
  int32_t Rows() const override { return 18; }
  uint32_t Color(int32_t index) const override;

private:
  int32_t mCount = 0;
  uint32_t mColors[cnMaxColors] = {};
};

// ---- about texts (mark-up) ----

enum eAboutText : uint8_t { ABOUT_LICENCE_HEADING, ABOUT_LICENCE_HEADING_SHORT, ABOUT_LICENCE, ABOUT_COMPONENTS };
// Empty before the unit starts and after it ends.
const std::string& about_text(eAboutText which);
// The About window's text: "About this software", the framework and the libraries this
// build runs with, each with the version it tells at run time (library_versions), the
// window skin when one is named, and a line about the makers.
std::string about_window_text(std::string_view skin = {});
// The licence window's text: the agreement's heading, the product's name, the agreement.
std::string licence_window_text(std::string_view product);

// ---- the unit ----

// Once per program, on the UI thread after the application object exists: registers the
// cursors, sets the colours' defaults and composes the about texts.
void commons_ui_start();
// Releases the about texts.
void commons_ui_end();
