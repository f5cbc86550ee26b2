/*
 * Paints a glossy colour swatch with a caption and reports left and right clicks on it. Setters
 * and input handlers change fields of the scene and call Redraw; Render then builds the picture
 * from the back: focus halo, checkerboard, colour or gradient, gloss, caption. The caption's tone
 * depends on the layers beneath it, so CaptionGround recomputes their colour in numbers instead of
 * reading pixels. Render also leaves the hit shape that UpdateHover and Tick test the cursor
 * against. A press only marks the button; the callbacks run on the release.
 */
#include "controls/widgets/qln_color_button.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_saver.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"

void tile_swatch_checker(cRendererSurface* context) { tile_checker_of(context, 0xFFC0C0C0u); }

namespace {

// Shared by the hit shape, the halo, the checkerboard and the swatch, so their rounded corners
// line up.
constexpr double cnCorner = 12;

}  // namespace

TColorButtonScene::TColorButtonScene(TQLNColorButton* button)
    : mButton(button), mFont(std::make_unique<cFontWinTT>()), mHit(std::make_unique<cHitTest>()) {
  UpdateFont();
}

TColorButtonScene::~TColorButtonScene() { StopTimer(); }

// The kept caption layout belongs to the previous font, so it is dropped together with its
// checksum; the next DrawCaption has script_text_prepare fill both again.
void TColorButtonScene::UpdateFont() {
  mFont->SetFaceName(font_face);
  mFont->SetSizePt(font_size);
  mFont->SetStyle(font_style);
  mCaption.reset();
  mCaptionChecksum = 0;
}

void TColorButtonScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.ResetTransformations(true);
  uint32_t back = 0xFFFFFFFFu;
  if (mButton != nullptr) {
    if (master_color && mButton->parentWidget() != nullptr) {
      control_background_color(mButton->parentWidget(), back);
    } else if (!master_color) {
      const QColor c = mButton->palette().color(QPalette::Button);
      back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
  }
  rs.Clear(back);
  mHit->Clear();
  rs.SetFont(mFont.get());
  rs.SetTextColor(0xFFFFFFFFu);

  const double W = width, H = height;
  // A pressed swatch grows by one pixel on each side: at 160 x 40 it goes from 4..156 by 4..36 to
  // 3..157 by 3..37.
  const double s = (enabled && pressed) ? 1 : 0;
  // A width or height of 8 or less leaves no swatch. Only the background is painted, and the hit
  // area stays empty as cleared above.
  if (4 >= W - 4 || 4 >= H - 4) return;
  const double x1 = 4 - s, y1 = 4 - s, x2 = W - 4 + s, y2 = H - 4 + s;

  // Everything of a disabled button is drawn lightened, through one layer.
  if (!enabled) {
    // The layer stays open until ClearEffect at the end of Render. The early return for tiny sizes
    // comes before this point; a new return below would have to close the layer too.
    rs.SetEffect([](cBitmap* b, bool&) { bf_lightness(b, 190, 0, nullptr); }, 10);
  }

  rs.NoPen();
  // Alpha 1 of 255 gives the hit test a filled shape that is practically invisible. It ignores s,
  // so the area that reacts does not change with the press, and it is the only shape given mHit.
  rs.SetFillColor(color_rgba(255, 255, 255, 1));
  rs.RoundedRectangleR(mHit.get(), 4, 4, W - 4, H - 4, cnCorner);

  if (enabled && focused) {
    // The halo is the blurred shadow of a nearly clear shape, pale yellow running to dark red. The
    // swatch drawn afterwards covers its middle, leaving the rim visible.
    rs.SetFillColor(color_rgba(255, 255, 255, 1));
    rs.SetShadowFromFill(1);
    {
      // The ramp dies with this block: the shadow comes back without it.
      cRendererSaver keep(rs, eSavedParts::Shadow);
      cGradientLinearY ramp(0, 100);
      ramp.AddStopRGBA(0, 255, 251, 152, 255);
      ramp.AddStopRGBA(1, 178, 34, 34, 255);
      rs.SetShadowGradient(&ramp);
      rs.SetZoomShadow(1.0);
      rs.SetShadowEffect(SHADOW_BLUR);
      rs.SetShadowBlur(2.5);
      rs.RoundedRectangleR(nullptr, x1, y1, x2, y2, cnCorner);
    }
    rs.NoShadow();
  }

  // Laid down before the colour so that a translucent fill blends with it. The pattern is reset at
  // once, or the swatch below would be filled with it too.
  if (show_alpha) {
    rs.NoPen();
    rs.SetFillPattern(16, 16, tile_swatch_checker);
    rs.RoundedRectangleR(nullptr, x1, y1, x2, y2, cnCorner);
    rs.ResetFillPattern(true);
  }

  rs.SetSolidLine();
  rs.SetLineColor(0xFF000000u);
  rs.SetLineWidth(1.5);
  // A gradient takes precedence over the colour. Its fill is set here and must be unset after the
  // one shape it is meant for, before the gloss sets its own.
  if (gradient) {
    gradient->SetFill(rs);
  } else {
    uint8_t r, g, b, a;
    color_split_rgba(color, r, g, b, a);
    rs.SetSolidFill();
    // With show_alpha off the colour's alpha is replaced by 255, matching the checkerboard that
    // was left out above.
    rs.SetFillColorRGBA(r, g, b, show_alpha ? a : 255);
  }
  rs.RoundedRectangleR(nullptr, x1, y1, x2, y2, cnCorner);
  if (gradient) gradient->Unset(rs);

  {
    // The saver brings back the fill but not the composition mode, which is therefore set back by
    // hand at the end of the block.
    cRendererSaver keep(rs, eSavedParts::Fill);
    cGradientLinearY gloss(0, 100);
    gloss.SetTieTo(true);
    gloss.SetFitTo(true);
    gloss.AddStopARGB(0, 0xFFFFFFFFu);
    gloss.AddStopARGB(0.1, color_rgba(255, 255, 255, 220));
    gloss.AddStopARGB(1, color_rgba(105, 105, 105, 200));
    rs.SetFillGradient(&gloss);
    rs.SetCompositionMode(COMPOSITION_SCREEN);
    rs.NoPen();
    // The gloss sits in the upper part of the swatch: at 160 x 40 its centre is (80, 16) with
    // radii 71.5 and 11.5, so it covers y from 4.5 to 27.5. CaptionGround repeats this geometry
    // and the ramp's stops; change them together.
    rs.Ellipse(nullptr, W / 2, 2 * H / 5, ((W - 8) - 9) / 2 + s, ((H - 8) - 9) / 2 + s);
    rs.SetCompositionMode(COMPOSITION_ALPHA);
  }

  // The same as a width above 28, which keeps the room in DrawCaption, width - 28, positive and
  // its scale factor valid.
  if (W - 18 > 10) DrawCaption(rs, width, height);
  if (!enabled) rs.ClearEffect();
}

// Estimates the colour behind the caption in two steps: the swatch at its lightest, then the gloss
// screened over it. DrawCaption chooses its text colours by contrast with the result.
uint32_t TColorButtonScene::CaptionGround(int32_t height) const {
  uint32_t swatch = 0;
  if (gradient) {
    swatch = gradient->LightestColor();
  } else {
    uint8_t r, g, b, a;
    color_split_rgba(color, r, g, b, a);
    if (!show_alpha) a = 255;
    // A translucent colour at its lightest: over the checkerboard's white squares.
    const auto mix = [a](uint8_t channel) { return uint8_t((int32_t(channel) * a + 255 * (255 - a) + 127) / 255); };
    // Adding 127 before the division rounds to the nearest value: channel 0 at alpha 128 gives
    // 32512 / 255 = 127, while alpha 255 returns the channel unchanged.
    swatch = color_rgb(mix(r), mix(g), mix(b));
  }
  // The gloss lightens the swatch where the caption stands (screened, as Render draws it):
  // its ramp at the caption's middle.
  const double H = height, top = 2 * H / 5 - ((H - 8) - 9) / 2, bottom = 2 * H / 5 + ((H - 8) - 9) / 2;
  // The caption row's place within the ellipse, 0 at the top and 1 at the bottom. At height 40 it
  // is (19 - 4.5) / 23 = 0.63. At heights of 17 or less the ellipse has no extent, and 0.5 avoids
  // the division.
  const double t = bottom > top ? std::clamp((H / 2 - 1 - top) / (bottom - top), 0.0, 1.0) : 0.5;
  // Position between the ramp's stops at 0.1 and 1; anything above the 0.1 stop counts as that
  // stop. For t = 0.63, f is 0.59.
  const double f = t <= 0.1 ? 0 : (t - 0.1) / 0.9;
  // Grey falls from 255 to 105 and alpha from 220 to 200, multiplied into one strength: about 136
  // for f = 0.59. Screening the default grey of 128 with it gives 128 + 136 - 68 = 196. The result
  // cannot pass 255, so the cast to a byte does not wrap.
  const double gloss = (255 - 150 * f) * (220 - 20 * f) / 255;
  const auto screen = [gloss](uint32_t channel) {
    const double x = double(channel & 0xFFu);
    return uint8_t(std::lround(x + gloss - x * gloss / 255));
  };
  return color_rgb(screen(swatch >> 16), screen(swatch >> 8), screen(swatch));
}

// Expects a width above 28, and leaves the transformations reset for whatever is drawn next.
void TColorButtonScene::DrawCaption(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  rs.RestorePen();
  rs.ResetShadow();
  rs.SetZoomShadow(1.0);
  rs.SetShadowEffect(SHADOW_BLUR);
  rs.SetShadowBlur(5.0);
  // White or black, whichever stands out more from the swatch under the caption, with a halo
  // of the other tone; hovered, a red glow, and yellow only where yellow reads on the swatch.
  const uint32_t ground = CaptionGround(height);
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u;
  // Black wins a tie.
  const uint32_t tone = color_contrast(black, ground) >= color_contrast(white, ground) ? black : white;
  // Pressed counts without hover, so the red glow stays while a held button is dragged off the
  // swatch. A disabled button never gets it.
  if (enabled && (hovered || pressed)) {
    rs.SetShadowColor(0xFFFF0000u);
    rs.SetTextColor(color_contrast(yellow, ground) >= 4.5 ? yellow : tone);
  } else {
    rs.SetShadowColor(tone == black ? white : black);
    rs.SetTextColor(tone);
  }
  // Whole-number halves, one pixel above the middle; CaptionGround samples the gloss at this
  // height, so the two belong together.
  const double cx = width / 2, cy = height / 2 - 1;
  const double text_width = rs.TextWidth(caption);
  // Scaling about (cx, cy) keeps a shrunk caption centred. At width 160 the room is 132, so a
  // caption 165 wide is drawn at 0.8.
  const double room = width - 28.0;
  if (text_width > room && text_width > 0) {
    const double f = room / text_width;
    rs.Translate(-cx, -cy);
    rs.Scale(f, f);
    rs.Translate(cx, cy);
  }
  // The layout, its checksum, locale and encoding are kept in the scene from one render to the
  // next. If no layout results, no text is drawn.
  script_text_prepare(caption, mFont.get(), mCaption, mCaptionChecksum, mLocale, mEncoding, "en", "US", "");
  if (mCaption) rs.DrawScriptText(mCaption.get(), nullptr, cx, cy);
  rs.ResetTransformations(true);
}

// Only ends a hover, which moves and button events start through UpdateHover; a press in progress
// is left as it is.
void TColorButtonScene::Tick() {
  if (!hovered || mButton == nullptr) return;
  const QPoint at = mButton->mapFromGlobal(QCursor::pos());
  const bool inside = mHit->Begin(at.x(), at.y(), nullptr) != 0;
  mHit->End(false);
  if (!inside) {
    hovered = false;
    Invalidate(true, 0, 0);
  }
}

// ---- the control ----

TQLNColorButton::TQLNColorButton(QWidget* parent) : TQLNCustomControl(parent) {
  resize(160, 40);
  // Qt otherwise reports moves only while a button is down, and the hover glow would not appear on
  // approach.
  setMouseTracking(true);
  mScene = std::make_unique<TColorButtonScene>(this);
  SetScene(mScene.get());
  mScene->StartTimer(80);
  SetTabStop(true);
}

// The scene is freed before the base class's destructor runs, so its timer and the base's pointer
// to it go first.
TQLNColorButton::~TQLNColorButton() {
  mScene->StopTimer();
  SetScene(nullptr);
}

void TQLNColorButton::Redraw() { mScene->Invalidate(true, 0, 0); }

void TQLNColorButton::SetMasterColor(bool on) {
  mScene->master_color = on;
  Redraw();
}

// The old layout is not dropped here: DrawCaption hands the new text and the old checksum to
// script_text_prepare.
void TQLNColorButton::SetButtonText(const std::string& text) {
  mScene->caption = text;
  Redraw();
}

void TQLNColorButton::SetButtonColor(uint32_t argb) {
  mScene->color = argb;
  // Render prefers a gradient, so one left in place would hide the new colour.
  mScene->gradient.reset();
  Redraw();
}

void TQLNColorButton::SetButtonAlpha(bool on) {
  mScene->show_alpha = on;
  Redraw();
}

void TQLNColorButton::SetFontFace(const std::string& face) {
  mScene->font_face = face;
  mScene->UpdateFont();
  Redraw();
}

void TQLNColorButton::SetFontSize(double points) {
  mScene->font_size = points;
  mScene->UpdateFont();
  Redraw();
}

void TQLNColorButton::SetFontStyle(uint8_t style) {
  mScene->font_style = style;
  mScene->UpdateFont();
  Redraw();
}

void TQLNColorButton::SetEnabled(bool on) {
  // Set before UpdateTabStop, since Usable() reads it.
  mScene->enabled = on;
  Redraw();
  UpdateTabStop();
}

void TQLNColorButton::SetGradient(const cGradientFill* gradient) {
  // The caller keeps its own gradient. The copy is made before reset frees the old one, so passing
  // the gradient shown at present works as well.
  mScene->gradient.reset(gradient != nullptr ? gradient->Clone() : nullptr);
  Redraw();
}

// Tests against the shape from the last render and repaints only when the answer changes. Whether
// the window is active plays no part.
bool TQLNColorButton::UpdateHover(int32_t x, int32_t y) {
  cHitTest& hit = mScene->Hit();
  const bool now = hit.Begin(x, y, nullptr) != 0;
  hit.End(false);
  if (now == mScene->hovered) return false;
  mScene->hovered = now;
  Redraw();
  return true;
}

void TQLNColorButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  UpdateHover(at.x(), at.y());
}

void TQLNColorButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && !OnRClick) return;
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  // Focus is taken before the hit test, so a press in the margin around the swatch focuses the
  // button without pressing it.
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  UpdateHover(at.x(), at.y());
  if (mScene->hovered) {
    mScene->pressed = true;
    Redraw();
    // Qt's implicit grab plays the mouse capture until the release.
  }
}

void TQLNColorButton::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  const QPoint at = event->position().toPoint();
  UpdateHover(at.x(), at.y());
  // Decided at the release point, so letting go off the swatch cancels the click. EndPress follows
  // before the callback runs, and a dialog opened from it does not leave the button drawn as
  // pressed.
  const bool fire = mScene->hovered && mScene->enabled;
  EndPress();
  if (!fire) return;
  if (button == Qt::LeftButton && OnClick) OnClick(this);
  if (button == Qt::RightButton && OnRClick) OnRClick(this);
}

// Two quick clicks arrive as two clicks.
void TQLNColorButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

bool TQLNColorButton::ReturnKey() {
  if (mScene->enabled && OnClick) OnClick(this);
  return true;
}

// The main and the keypad Enter key both act at once through ReturnKey, without a pressed look;
// other keys, Space included, go to the base class.
void TQLNColorButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ReturnKey();
    return;
  }
  TQLNCustomControl::keyPressEvent(event);
}

void TQLNColorButton::focusInEvent(QFocusEvent* event) {
  mScene->focused = true;
  Redraw();
  TQLNCustomControl::focusInEvent(event);
}

void TQLNColorButton::focusOutEvent(QFocusEvent* event) {
  mScene->focused = false;
  Redraw();
  TQLNCustomControl::focusOutEvent(event);
}

bool TQLNColorButton::SceneShowsFocus() const { return mScene->enabled; }

void TQLNColorButton::EndPress() {
  // A release and the loss of the grab can both arrive for one press; only the first of them
  // redraws.
  if (!mScene->pressed) return;
  mScene->pressed = false;
  Redraw();
}

// A grab that ends without a release clears the press and fires no callback; the base class still
// receives the event.
bool TQLNColorButton::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse) EndPress();
  return TQLNCustomControl::event(event);
}
