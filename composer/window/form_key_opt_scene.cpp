// The key picture of the capture-key options: key caps for the modifiers and the main key.
#include <QMouseEvent>

#include <algorithm>

#include "composer/window/form_key_opt.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"

namespace {

constexpr uint32_t kTextColor = 0xFF636569u;  // RGB(99, 101, 105)
constexpr double kFontHeight = 14;
constexpr double kLargeFont = 1.3;
// Widest label in design units. The main cap is 50 wide and its inner ring, inset by 6 on either
// side, leaves 38, so 30 keeps 4 units free left and right.
constexpr double kLabelWidth = 30;

struct rCap {
  double x, y, w, h;
};

struct rShortName {
  int32_t code;
  const char* text;
};

// Virtual-key codes. No code stands in both tables or in the ranges key_cap_label tests, so the
// order of its lookups does not change a result.
constexpr rShortName kTwoLines[] = {
    {8, "Back~)Space"}, {32, "Space~)Bar"}, {44, "Print~)Screen"}, {144, "Num~)Lock"},
};
constexpr rShortName kShortNames[] = {
    {13, "Enter"}, {27, "Esc"}, {33, "PgUp"}, {34, "PgDn"}, {35, "End"}, {36, "Home"}, {45, "Ins"},
    {46, "Del"},   {106, "*"},  {107, "+"},   {108, ","},   {109, "-"},  {110, "."},  {111, "/"},
};

// The design units map into the control inset by 5 px; a label wider than 30 units is first
// scaled down about its anchor, which is why the scale comes before the viewport.
void map_design(cRendererSurface& rs, double width, double height, double scale, double cx, double cy) {
  // Starts afresh on each call, so mappings never pile up; a call with scale 1 is therefore also
  // the way back to the plain design mapping.
  rs.ResetTransformations(false);
  if (scale != 1) {
    // The anchor goes to the origin, is scaled there and moved back, so it stays in place: with
    // scale 0.75 a point 40 units right of cx ends 30 right of it.
    rs.Translate(-cx, -cy);
    rs.Scale(scale, scale);
    rs.Translate(cx, cy);
  }
  // In a 390 x 270 control the inset leaves 380 x 260, so each design unit becomes 2 pixels.
  rs.SetViewport(ASPECT_XMID_YMID, 0, 0, cnKeyPictureWidth, cnKeyPictureHeight, 5, 5, width - 5, height - 5);
}

void draw_cap(cRendererSurface& rs, cGradient& fill, const rCap& cap) {
  rs.SetFillGradient(&fill);
  rs.SetLineWidth(1.8);
  rs.SetLineColor(0xFF979797u);
  rs.RoundedRectangleXYWH(nullptr, cap.x, cap.y, cap.w, cap.h, 10);
  // Only the outer shape takes the gradient; the two rings inside are mere outlines. The darker
  // ring is drawn last, one unit further out, and so lies over the edge of the light one.
  rs.NoFill();
  rs.SetLineWidth(3.2);
  rs.SetLineColor(0xFFFBFBFBu);
  rs.RoundedRectangleXYWH(nullptr, cap.x + 6, cap.y + 6, cap.w - 12, cap.h - 12, 8);
  rs.SetLineWidth(1.6);
  rs.SetLineColor(0xFF949494u);
  rs.RoundedRectangleXYWH(nullptr, cap.x + 5, cap.y + 5, cap.w - 10, cap.h - 10, 9);
  rs.ResetFillGradient();
}

// The super key's symbol, our own drawing: a window frame with its title bar.
void draw_super_symbol(cRendererSurface& rs) {
  rs.NoFill();
  rs.SetLineWidth(2.2);
  rs.SetLineColor(kTextColor);
  // Centred at (155, 95), the middle of the cap that key_picture_draw puts at (130, 70).
  rs.RoundedRectangleXYWH(nullptr, 142, 84, 26, 22, 3);
  rs.Line(nullptr, 142, 90, 168, 90);
}

void draw_short(cRendererSurface& rs, const std::string& text, double width, double height) {
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  rRectD box{};
  // Measured around the main cap's centre, in the font selected at the moment, so the caller must
  // select the enlarged font before calling. A text 40 units wide gets scale 30 / 40 = 0.75.
  rs.TextBounds(text, true, box, 155, 35);
  const double text_width = box.x2 - box.x1;
  if (text_width > kLabelWidth) map_design(rs, width, height, kLabelWidth / text_width, 155, 35);
  rs.DrawText(text, nullptr, 155, 35);
  map_design(rs, width, height, 1, 0, 0);
}

void draw_two_lines(cRendererSurface& rs, cFont& font, const std::string& text, double width, double height) {
  cComplexText rich;
  // When the mark-up can't be opened, formatted or laid out, the cap stays without a label and the
  // mapping is untouched.
  if (!rich.OpenText(text) || !rich.Format(&rs, &font, ALIGN_CENTER, ALIGN_TOP, 4, true) ||
      !rich.Layout(kLabelWidth))
    return;
  // The block is centred on y = 39, a little below the cap's centre at 35: a height of 28 gives
  // top 25. Its column starts at x = 140 and is 30 wide, so it is centred on 155.
  const double top = 39 - rich.Height() / 2;
  const double text_width = rich.TextWidth();
  if (text_width > kLabelWidth) map_design(rs, width, height, kLabelWidth / text_width, 140, top);
  rich.Render(&rs, DRAW_PLAIN, 140, top, nullptr);
  map_design(rs, width, height, 1, 0, 0);
}

void draw_arrow(cRendererSurface& rs, const rKeyLabel& label) {
  rs.SetDefaultFinalMarker();
  rs.SetLineWidth(2.2);
  rs.SetLineColor(kTextColor);
  rs.Line(nullptr, label.x1, label.y1, label.x2, label.y2);
  // The line ends are renderer state and would otherwise carry over to lines drawn later.
  rs.ClearLineEnds();
}

}  // namespace

rKeyLabel key_cap_label(int32_t code) {
  rKeyLabel label;
  for (const rShortName& name : kTwoLines)
    if (name.code == code) return {KEY_LABEL_TWO_LINES, name.text};
  // The number pad's digits: 101 gives "Num" over "5".
  if (code >= 96 && code <= 105) return {KEY_LABEL_TWO_LINES, "Num~)" + std::to_string(code - 96)};
  for (const rShortName& name : kShortNames)
    if (name.code == code) return {KEY_LABEL_SHORT, name.text};
  // Left, up, right, down: 16 units long through the centre (155, 35).
  switch (code) {
    case 37: return {KEY_LABEL_ARROW, "", 147, 35, 163, 35};
    case 38: return {KEY_LABEL_ARROW, "", 155, 27, 155, 43};
    case 39: return {KEY_LABEL_ARROW, "", 163, 35, 147, 35};
    case 40: return {KEY_LABEL_ARROW, "", 155, 43, 155, 27};
    default: break;
  }
  // These codes equal the ASCII characters, so 65 becomes "A" without a table.
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return {KEY_LABEL_LARGE, std::string(1, char(code))};
  // 112 gives "F1" and 123 gives "F12".
  if (code >= 112 && code <= 123) return {KEY_LABEL_LARGE, "F" + std::to_string(code - 111)};
  return label;
}

void key_picture_draw(cRendererSurface& rs, cFontWinTT& font, const rHotKey* key, int32_t width, int32_t height) {
  rs.ResetStyles();
  rs.ResetTransformations(true);
  rs.PixelSnapOff();
  rs.Clear(0xFFFFFFFFu);
  font.Select("Arial", TEXT_BOLD, kFontHeight);
  rs.SetFont(&font);
  rs.SetTextColor(kTextColor);
  map_design(rs, width, height, 1, 0, 0);

  if (key) {
    cGradientLinearX fill(0, 100);
    fill.SetFitTo(true);
    fill.SetTieTo(true);
    fill.AddStopARGB(0, 0xFFCFCECFu);
    fill.AddStopARGB(0.5, 0xFFFCFCFCu);
    fill.AddStopARGB(1, 0xFFCFCFD0u);
    // Puts the fill state back at the end of this block, where the local gradient the caps were
    // filled with also ends.
    cRendererSaver keep(rs, eSavedParts::Fill);
    // Holds for the modifier names below. The main key's label must come after them, since
    // draw_short switches the alignment to centred and leaves it so.
    rs.SetTextAlign(ALIGN_LEFT, ALIGN_BOTTOM);
    if (key->shift) {
      draw_cap(rs, fill, {10, 10, 110, 50});
      rs.DrawText("Shift", nullptr, 20, 45);
    }
    // The main cap is drawn for every key, even one whose code has no label; the modifier caps
    // appear only when set.
    draw_cap(rs, fill, {130, 10, 50, 50});
    if (key->ctrl) {
      draw_cap(rs, fill, {10, 70, 50, 50});
      rs.DrawText("Ctrl", nullptr, 20, 105);
    }
    if (key->alt) {
      draw_cap(rs, fill, {70, 70, 50, 50});
      rs.DrawText("Alt", nullptr, 80, 105);
    }
    if (key->win_key) {
      draw_cap(rs, fill, {130, 70, 50, 50});
      draw_super_symbol(rs);
    }

    const rKeyLabel label = key_cap_label(key->code);
    switch (label.kind) {
      case KEY_LABEL_TWO_LINES: draw_two_lines(rs, font, label.text, width, height); break;
      case KEY_LABEL_SHORT: draw_short(rs, label.text, width, height); break;
      case KEY_LABEL_ARROW: draw_arrow(rs, label); break;
      case KEY_LABEL_LARGE:
        // The renderer was given this same font object, so selecting the size here (14 * 1.3 =
        // 18.2) affects both measuring and drawing in draw_short; the normal size is selected
        // again afterwards.
        font.Select("Arial", TEXT_BOLD, kFontHeight * kLargeFont);
        draw_short(rs, label.text, width, height);
        font.Select("Arial", TEXT_BOLD, kFontHeight);
        break;
      case KEY_LABEL_NONE: break;
    }
  }

  // The frame follows the control's pixels, not the design area, so the mapping goes first. With
  // the half-pixel snap and the size less 1, a 200 pixel wide control has its right line on column
  // 199.
  rs.ResetTransformations(true);
  rs.SetPixelSnap(0.5, 0.5);
  rs.SetLineWidth(1);
  rs.NoFill();
  rs.SetLineColor(0xFF000000u);
  rs.RectangleXYWH(nullptr, 0, 0, width - 1, height - 1);
}

THKScene::THKScene() : mFont(std::make_unique<cFontWinTT>()) {}

THKScene::~THKScene() = default;

// Only stores a copy and requests no redraw: the caller has to see to that. Once a key was set,
// the scene can't return to the empty picture.
void THKScene::SetKey(const rHotKey& key) {
  mKey = key;
  mHasKey = true;
}

// Before the first SetKey, Key() is null and just the ground and frame are drawn; without a
// renderer nothing is.
void THKScene::Render(int32_t width, int32_t height) {
  if (Renderer()) key_picture_draw(*Renderer(), *mFont, Key(), width, height);
}

THKControl::THKControl(QWidget* parent) : TQLNCustomControl(parent) {}

// Accepted without calling the base class, so a double click neither acts as a second press nor
// travels on to the parent widget.
void THKControl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
