/*
 * Derives eight shared UI colours from the current skin and supplies the helpers that go with
 * them: colour tests, container backgrounds, pattern tiles, a web-safe palette and about texts.
 * Skin colours arrive as platform colours, possibly unset, and are converted to framework colours
 * before they reach the globals. The globals hold the defaults until ui_colors_from_skin replaces
 * them, and later drawing such as the crosshatch tile reads them directly. commons_ui_start has to
 * run before the about texts are asked for, and commons_ui_end empties them again. The globals
 * have no locking.
 */
#include "controls/scenes/qln_commons_ui.h"

#include <QFrame>
#include <QGroupBox>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/scenes/qln_skin.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "platform/zef_platform_versions.h"

namespace {

constexpr uint32_t cnLightBar = color_rgb(252, 253, 254);
constexpr uint32_t cnDarkBar = color_rgb(211, 218, 237);
constexpr uint32_t cnWhite = 0xFFFFFFFFu;

// A skin colour as a framework colour; unset reads as opaque white.
uint32_t skin_color(eSkinComponent component, eSkinState state, int32_t number) {
  // The unset marker is a platform value, so it is tested before the conversion. Callers then see
  // a missing colour and a real opaque white as the same thing, which their fallback tests rely
  // on.
  const uint32_t tcolor = skin_current().Get(component, state, number);
  return tcolor == cnSkinColorUnset ? cnWhite : color_from_tcolor(tcolor);
}

// Alpha is dropped here, so a colour sent through rgb_of and color_of does not keep its own.
rRGB rgb_of(uint32_t color) {
  rRGB rgb;
  color_split_rgb(color, rgb.red, rgb.green, rgb.blue);
  return rgb;
}

uint32_t color_of(const rRGB& rgb) { return color_rgb(rgb.red, rgb.green, rgb.blue); }

// Hands back the darkest of the four as a platform colour, still unconverted, and returns its
// brightness, which is -1 when all four are unset.
int32_t darkest_brightness(const std::array<uint32_t, 4>& c, uint32_t& darkest) {
  darkest = color_darkest_of(c[0], c[1], c[2], c[3]);
  return color_brightness(darkest);
}

const QMetaObject* gScrollBoxClass = nullptr;

// Indexed by eAboutText, so the size has to match that enum.
std::string gAboutTexts[4];

}  // namespace

// Their defaults hold from program start.
uint32_t gUIColorPanel = cnWhite;
uint32_t gUIColorHeading1 = cnLightBar;
uint32_t gUIColorHeading2 = cnDarkBar;
uint32_t gUIColorSelection = 0xFFD3D3D3u;
uint32_t gUIColorBarFill = cnLightBar;
uint32_t gUIColorBarLine = cnDarkBar;
uint32_t gUIColorHighlight1 = color_rgb(255, 194, 34);
uint32_t gUIColorHighlight2 = color_rgb(255, 223, 131);

// Repeats the initialisers above; a changed default has to be changed in both places.
void ui_colors_set_defaults() {
  gUIColorPanel = cnWhite;
  gUIColorHeading1 = cnLightBar;
  gUIColorHeading2 = cnDarkBar;
  gUIColorSelection = 0xFFD3D3D3u;
  gUIColorBarFill = cnLightBar;
  gUIColorBarLine = cnDarkBar;
  gUIColorHighlight1 = color_rgb(255, 194, 34);
  gUIColorHighlight2 = color_rgb(255, 223, 131);
}

// Each group is worked out in locals and stored once its fallbacks are settled. The selection
// comes last and returns early for one skin, so a step added after it would be skipped there.
void ui_colors_from_skin() {
  const rSkin& skin = skin_current();

  // Bars.
  uint32_t fill = skin_color(SKIN_BUTTON, SKIN_NORMAL, 1), line = skin_color(SKIN_BUTTON, SKIN_NORMAL, 2);
  // Only a pair that is white twice counts as missing; a single white beside a real colour is
  // kept.
  if (fill == cnWhite && line == cnWhite) {
    fill = cnLightBar;
    line = cnDarkBar;
  }
  gUIColorBarFill = fill;
  gUIColorBarLine = line;

  // Panel: a dark bar line lightened, else the bar fill; too light a result gives way to
  // the menu bar's colour.
  uint32_t panel = fill;
  // A line of lightness 0.2 gives a panel of lightness 0.7, and the limit of 0.5 keeps the sum
  // within 1. The fallback line (211, 218, 237) has lightness of about 0.88, so the panel stays
  // the fill (252, 253, 254), which the light test below then swaps for the menu bar's colour.
  rHLS hls = rgb_to_hsl(rgb_of(line));
  if (hls.lightness <= 0.5f) {
    hls.lightness += 0.5f;
    panel = color_of(hsl_to_rgb(hls));
  }
  if (color_is_light(panel)) panel = skin_color(SKIN_MENU_BAR, SKIN_NORMAL, 1);
  if (skin.name == "Office 2007 Blue") panel = color_rgb(230, 239, 252);
  gUIColorPanel = panel;

  // Headings.
  uint32_t h1 = skin_color(SKIN_WINDOW, SKIN_NORMAL, 1), h2 = skin_color(SKIN_WINDOW, SKIN_NORMAL, 2);
  // The sources are tried in order: window, title bar, built-in pair. Each is taken as a whole
  // pair, so colours of two sources are never mixed.
  if (h1 == cnWhite && h2 == cnWhite) {
    h1 = skin_color(SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, 1);
    h2 = skin_color(SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL, 2);
  }
  if (h1 == cnWhite && h2 == cnWhite) {
    h1 = cnLightBar;
    h2 = cnDarkBar;
  }
  gUIColorHeading1 = h1;
  gUIColorHeading2 = h2;

  // Highlights.
  uint32_t l1 = skin_color(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 1), l2 = skin_color(SKIN_MENU_BAR_ITEM, SKIN_PUSHED, 2);
  // Unset colours read as white and therefore count as extreme, so a skin without pushed item
  // colours gets the two greys. One usable colour is enough to keep the skin's pair.
  if ((color_is_extreme(l1) && color_is_extreme(l2)) || skin.name == "Xito" || skin.name == "Eos" ||
      skin.name == "Dream") {
    l1 = 0xFFDCDCDCu;
    l2 = 0xFFC0C0C0u;
  }
  // Placed after the grey test so that this skin gets the bar pair whatever that test chose.
  if (skin.name == "Default") {
    l1 = cnLightBar;
    l2 = cnDarkBar;
  }
  gUIColorHighlight1 = l1;
  gUIColorHighlight2 = l2;

  // Selection: the darkest title-bar colour unless it is too light or too dark, then the
  // buttons' darkest, trying the hot and pushed states while it stays too light.
  if (skin.name == "Default") {
    gUIColorSelection = 0xFFD3D3D3u;
    return;
  }
  // Holds a platform colour until the last line converts it.
  uint32_t c;
  int32_t brightness = darkest_brightness(skin.Colors(SKIN_WINDOW_TITLE_BAR, SKIN_NORMAL), c);
  // Brightness is the channel sum: (150, 160, 170) gives 480 and is kept, (100, 120, 140) gives
  // 360 and moves on to the buttons. A title bar with no colours gives -1 and moves on too.
  if (brightness > 650 || brightness < 460) {
    brightness = darkest_brightness(skin.Colors(SKIN_BUTTON, SKIN_NORMAL), c);
    if (brightness > 650) brightness = darkest_brightness(skin.Colors(SKIN_BUTTON, SKIN_HOT), c);
    if (brightness > 650) darkest_brightness(skin.Colors(SKIN_BUTTON, SKIN_PUSHED), c);
  }
  // c is still unset when the last set of colours tried had none; white then stands in.
  gUIColorSelection = c == cnSkinColorUnset ? cnWhite : color_from_tcolor(c);
}

// ---- colour tests ----

bool color_is_dark(uint32_t color) {
  uint8_t r, g, b;
  color_split_rgb(color, r, g, b);
  return r < 50 && g < 50 && b < 50;
}

bool color_is_light(uint32_t color) {
  uint8_t r, g, b;
  color_split_rgb(color, r, g, b);
  return r >= 246 && g >= 246 && b >= 246;
}

bool color_is_extreme(uint32_t color) {
  uint8_t r, g, b;
  color_split_rgb(color, r, g, b);
  // All channels have to agree: (255, 0, 0) is neither bright nor dark here.
  return (r > 200 && g > 200 && b > 200) || color_is_dark(color);
}

int32_t color_brightness(uint32_t tcolor) {
  // The marker must be caught before conversion, or it would be summed like a real colour. For
  // comparison, (211, 218, 237) gives 666.
  if (tcolor == cnSkinColorUnset) return -1;
  uint8_t r, g, b;
  color_split_rgb(color_from_tcolor(tcolor), r, g, b);
  return int32_t(r) + g + b;
}

uint32_t color_darkest_of(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
  uint32_t darkest = cnSkinColorUnset;
  // -1 means nothing found yet. With brightnesses 300, unset, 120, 120 the third colour wins, as
  // the strict comparison keeps the first of equals.
  int32_t least = -1;
  for (uint32_t c : {c1, c2, c3, c4}) {
    const int32_t brightness = color_brightness(c);
    if (brightness < 0) continue;
    if (least < 0 || brightness < least) {
      least = brightness;
      darkest = c;
    }
  }
  return darkest;
}

void color_shades(uint32_t color, uint32_t& shade, uint32_t& rich_shade) {
  rHLS hls = rgb_to_hsl(rgb_of(color));
  hls.lightness = std::max(0.0f, hls.lightness - 0.1f);
  shade = color_of(hsl_to_rgb(hls));
  // Works on the lightness already lowered above, so the rich shade is both darker and more
  // saturated than the input.
  hls.saturation = std::min(1.0f, hls.saturation + 0.1f);
  rich_shade = color_of(hsl_to_rgb(hls));
}

uint32_t color_darker(uint32_t color, float amount) {
  rHLS hls = rgb_to_hsl(rgb_of(color));
  // Only the lower end is limited, so amount is expected not to be negative.
  hls.lightness = std::max(0.0f, hls.lightness - amount);
  return color_of(hsl_to_rgb(hls));
}

// ---- containers ----

void control_background_color(const QWidget* control, uint32_t& color) {
  // In this and the non-container case color keeps the caller's value, so the caller sets a
  // fallback beforehand.
  if (control == nullptr) return;
  const QMetaObject* kind = control->metaObject();
  // A plain QFrame is a panel; its many subclasses (labels, text views) are not.
  const bool container = control->isWindow() || kind == &QFrame::staticMetaObject ||
                         qobject_cast<const QGroupBox*>(control) != nullptr ||
                         qobject_cast<const QScrollArea*>(control) != nullptr ||
                         (gScrollBoxClass != nullptr && kind->inherits(gScrollBoxClass));
  if (!container) return;
  const QColor c = control->palette().color(control->backgroundRole());
  color = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

void widget_set_background(QWidget* widget, uint32_t color) {
  if (!widget) return;
  uint8_t r = 0, g = 0, b = 0;
  color_split_rgb(color, r, g, b);
  // Starts from the widget's present palette so that its other colours survive.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(r, g, b));
  widget->setPalette(palette);
  // Without this Qt does not fill a child widget with its palette's background before painting.
  widget->setAutoFillBackground(true);
}

// Keeps the pointer only, so the meta-object has to outlive later background queries.
void control_background_register(const QMetaObject* scroll_box_class) { gScrollBoxClass = scroll_box_class; }

// ---- tiles ----

namespace {

// The first three lines rise to the right, the last three fall. In each set one crosses the tile
// and two cut opposite corners, supplying the stroke edges that the neighbours' diagonals spill
// over. Ends lie 2 units outside so that line ends stay out of view. The lines meet the corners
// exactly only when the tile is square, and count may be at most 6.
void tile_lines(cRendererSurface& rs, int32_t count) {
  const double W = rs.Width(), H = rs.Height();
  const double lines[6][4] = {{-2, 2, 2, -2},         {-2, H + 2, W + 2, -2},     {W - 2, H + 2, W + 2, H - 2},
                              {W + 2, 2, W - 2, -2},  {W + 2, H + 2, -2, -2},     {2, H + 2, -2, H - 2}};
  for (int32_t i = 0; i < count; ++i) rs.Line(nullptr, lines[i][0], lines[i][1], lines[i][2], lines[i][3]);
}

}  // namespace

void tile_checker_of(cRendererSurface* context, uint32_t square_color) {
  if (context == nullptr) return;
  cRendererSurface& rs = *context;
  // The white goes first because a translucent square colour blends over it.
  rs.FillSurface(color_to_rgba_bytes(cnWhite));
  rs.NoPen();
  rs.SetSolidFill();
  rs.SetFillColor(square_color);
  rs.Rectangle(nullptr, 0, 0, 8, 8);
  rs.Rectangle(nullptr, 8, 8, 16, 16);
}

void tile_checker(cRendererSurface* context) { tile_checker_of(context, 0xFFE6E6E6u); }

void tile_crosshatch(cRendererSurface* context) {
  if (context == nullptr) return;
  cRendererSurface& rs = *context;
  // Both bar colours are read at drawing time, so a tile drawn earlier does not follow a skin
  // change.
  rs.FillSurface(color_to_rgba_bytes(gUIColorBarFill));
  rs.SetSolidLine();
  rs.SetLineColor(gUIColorBarLine);
  rs.NoFill();
  rs.SetLineWidth(0.2);
  tile_lines(rs, 6);
}

void tile_stripes(cRendererSurface* context) {
  if (context == nullptr) return;
  cRendererSurface& rs = *context;
  rs.FillSurface(color_to_rgba_bytes(color_rgb(245, 245, 245)));
  rs.SetSolidLine();
  rs.SetLineColor(0xFFDCDCDCu);
  rs.NoFill();
  rs.SetLineWidth(1);
  // Three takes only the rising lines of the table.
  tile_lines(rs, 3);
}

// ---- pools ----

uint32_t cColorsPool::ColorAt(int32_t column, int32_t row) const {
  // The product is formed in 64 bits so that it cannot overflow. With 12 columns, column 3 of row
  // 2 is index 27; the column is not checked, so column 12 of row 0 is column 0 of row 1.
  return Color(int32_t(int64_t(column) + int64_t(row) * Columns()));
}

cPoolWebSafe::cPoolWebSafe() {
  rColorFind find{};
  // Framework colours with alpha 255: the stored 0x00RRGGBB would make black rgb_none.
  for (bool more = color_find_family(&find, "web"); more && mCount < cnMaxColors; more = color_find_next(&find))
    mColors[mCount++] = find.color;
}

uint32_t cPoolWebSafe::Color(int32_t index) const {
  // The value for a bad index has alpha 0, unlike the opaque stored colours, so it differs from
  // the palette's own white.
  return index < 0 || index >= mCount ? 0xFFFFFFu : mColors[index];
}

// ---- about texts ----

namespace {

constexpr const char* cnHeadingStart = "~{text <alignx=CENTER;spacing=+5;fs:pt=11.5>} ";

void compose_about_texts() {
  gAboutTexts[ABOUT_LICENCE_HEADING] = std::string(cnHeadingStart) +
                                       "END-USER LICENCE AGREEMENT\n"
                                       "for Quellon-Pictavon and the programs that come with it";
  gAboutTexts[ABOUT_LICENCE_HEADING_SHORT] = std::string(cnHeadingStart) + "END-USER LICENCE AGREEMENT";
  gAboutTexts[ABOUT_LICENCE] =
      "~{text <fs:pt=9>}Please read this agreement before you use the software. By installing, copying or "
      "using it you accept its terms.\n\n"
      "~<b>1. Licence.~> You may install and use the software on the computers you "
      "use. You may not sell, rent or lend it, nor pass it off as your own.\n\n"
      "~<b>2. Your pictures.~> What you capture, draw and save belongs to you; the "
      "software sends nothing anywhere unless you ask it to.\n\n"
      "~<b>3. No warranty.~> The software is provided as it is, without warranty of "
      "any kind. Its makers are not liable for any damage that its use or the inability to use it may "
      "cause.\n\n"
      "~<b>4. End.~> The licence ends when you break its terms; you then remove "
      "every copy of the software.";
  gAboutTexts[ABOUT_COMPONENTS] =
      "~{text <fs:pt=9>}The programs use, in part, the following components, under their own licences:\n"
      "Anti-Grain Geometry (2D rendering), FreeType and HarfBuzz (fonts and shaping), ICU (text), Qt "
      "(windows and controls), libpng, libjpeg and zlib (images and compression), Clipper (polygon "
      "operations), libcurl (web transfers).";
}

}  // namespace

const std::string& about_text(eAboutText which) {
  // Gives the out-of-range case something lasting to refer to. The range test relies on
  // ABOUT_COMPONENTS being the last value of the enum.
  static const std::string empty;
  return which <= ABOUT_COMPONENTS ? gAboutTexts[which] : empty;
}

std::string about_window_text(std::string_view skin) {
  std::string text =
      "~{text <alignx=LEFT;spacing=+5;fs:pt=11.5>} ~<b;fs:pt=\"+2\">About this software~>~(p) "
      "~{text <fs:pt=11.5>} ~<b;fs:pt=\"+2\">This software uses in part:~>~(p) ~{text <alignx=LEFT>} "
      "~[tags <twidth:ch=3>] ~{tag}[+]~} the Quellon-Pictavon framework 3.20~(p) ";
  for (const std::string& line : library_versions()) text += "~{tag}[+]~} " + line + "~(p) ";
  // The skin's name is the user's file's: quoted data, never mark-up.
  if (!skin.empty()) text += "~{tag}[+]~} the window skin ~(" + zodizero_quoted(skin) + ")~(p) ";
  // Closes the tags block opened in the first literal; every component entry has to be added
  // before this.
  text += "~] ~(p) Quellon-Pictavon is made by its own small team; the components above keep their own licences.~(p) ";
  return text;
}

std::string licence_window_text(std::string_view product) {
  // The product name is quoted as data, so mark-up characters in it are not interpreted. Outside
  // the unit's lifetime both about texts are empty and only the name remains.
  return about_text(ABOUT_LICENCE_HEADING) + "~(p) ~(" + zodizero_quoted(product) + ")~(p) " + about_text(ABOUT_LICENCE);
}

// ---- the unit ----

void commons_ui_start() {
  cursors_register();
  // Overwrites all eight colours, so ui_colors_from_skin has to be called after this, not before.
  ui_colors_set_defaults();
  compose_about_texts();
}

void commons_ui_end() {
  for (std::string& text : gAboutTexts) {
    text.clear();
    // clear alone may keep the memory; this asks for its release. References from about_text stay
    // valid but now read empty.
    text.shrink_to_fit();
  }
}

