/*
 * Paints a check box or radio-style button and turns mouse, key and focus input into changes of
 * its state. The control's handlers write flags such as hover, pressed and focused into the scene
 * and ask for a repaint; Render then draws from those flags alone. Render also refills the hit
 * area, which TrackMouse and the timer's Tick query, so what reacts to the mouse is what was last
 * drawn. A mouse click takes effect on the release, and OnClick runs once the new checked state is
 * stored.
 */
#include "controls/widgets/qln_checkbox.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"

namespace {
// Grey is the disabled look, slate the idle outline and the mark, blue the focused outline and the
// hover glow, green the glow while pressed.
constexpr uint32_t kGrey = 0xFFC0C0C0u;
constexpr uint32_t kSlate = 0xFF7E95A3u;
constexpr uint32_t kBlue = 0xFF1E90FFu;
constexpr uint32_t kGreen = 0xFF32CD32u;
// Where the caption starts: right of the box.
constexpr double kCaptionX = 19;
}  // namespace

// ---- the scene ----

TCheckBoxScene::TCheckBoxScene(TQLNCheckBox* box)
    : mBox(box), mFont(std::make_unique<cFontWinTT>()), mHit(std::make_unique<cHitTest>()) {
  UpdateFont();
}

// Tick reads mHit and mBox, so the timer stops before the members go.
TCheckBoxScene::~TCheckBoxScene() { StopTimer(); }

void TCheckBoxScene::UpdateFont() {
  mFont->SetFaceName(font_face);
  mFont->SetSizePt(font_size);
  mFont->SetStyle(font_style);
}

void TCheckBoxScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  // Each render starts from the defaults: the last one's shrink and glow would pile up.
  rs.ResetStyles();
  rs.ResetTransformations(true);
  const double w = width, h = height;

  // White stays the ground without a box, or when master_color is on and there is no parent to
  // take a colour from.
  uint32_t back = 0xFFFFFFFFu;
  if (mBox != nullptr) {
    if (master_color && mBox->parentWidget() != nullptr) {
      control_background_color(mBox->parentWidget(), back);
    } else if (!master_color) {
      const QColor c = mBox->palette().color(QPalette::Button);
      back = color_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
  }
  rs.Clear(back);
  // Emptied and filled again on each render, so the area follows the current size. Only the
  // rectangle below is given mHit; the later shapes pass nullptr and add nothing to it.
  mHit->Clear();
  rs.SetFont(mFont.get());

  // The whole control reacts to the mouse.
  rs.NoPen();
  rs.SetFillColorRGB(0xFFFFFF, 1);
  rs.Rectangle(mHit.get(), 0, 0, w, h);

  rs.SetTextColor(enabled ? 0xFF000000u : kGrey);

  // Disabled wins over focused: a grey box shows no blue even while it holds the focus.
  rs.SetLineColor(!enabled ? kGrey : focused ? kBlue : kSlate);
  rs.SetLineWidth(2);
  rs.NoFill();
  // Centres the 10-pixel box vertically. At the default height of 17, d is 3.5, so the box spans
  // 3.5 to 13.5 and the ring's centre lies at 8.5; both shapes cover x from 1 to 11.
  const double d = (h - 10) / 2;
  if (is_radio) {
    rs.Circle(nullptr, 6, d + 5, 5);
  } else {
    rs.RoundedRectangleXYWH(nullptr, 1, d, 10, 10, 3);
  }

  if (checked) {
    // The top of the 5-pixel dot: at height 17 it is 6, which puts the dot's centre at 8.5, the
    // same as the ring's.
    const double e = (h - 5) / 2;
    if (is_radio) {
      rs.NoPen();
      rs.SetFillColor(enabled ? kSlate : kGrey);
      rs.Circle(nullptr, 6, e + 2.5, 2.5);
    } else {
      // A tick: a filled square inside the box reads as "partly checked" on this desktop.
      const double m = d + 5;  // the box's middle row
      // Three x, y pairs. At height 17, m is 8.5 and the tick runs (3.4, 8.7), (5.4, 10.9), (8.8,
      // 6.1), inside the box.
      const double tick[] = {3.4, m + 0.2, 5.4, m + 2.4, 8.8, m - 2.4};
      rs.SetLineColor(enabled ? kSlate : kGrey);
      rs.SetLineWidth(1.8);
      rs.SetLineCap(CAP_ROUND);
      rs.SetLineJoin(JOIN_ROUND);
      rs.Polyline(tick, 3, nullptr);
      rs.SetLineCap(CAP_BUTT);
      rs.SetLineJoin(JOIN_MITER);
      // Left as the radio's dot leaves it: the glow below takes pen and fill back.
      rs.NoPen();
      rs.SetFillColor(enabled ? kSlate : kGrey);
    }
  }

  // A caption too wide for its room is scaled about its left end and middle row, so it still
  // starts at 19. At width 97 the room is 78: a caption 104 wide gets f = 0.75 and ends at 97. The
  // test for a width above 0 keeps an empty caption out of the division.
  const double text_width = rs.TextWidth(caption);
  if (text_width > w - kCaptionX && text_width > 0) {
    const double f = (w - kCaptionX) / text_width;
    rs.Translate(-kCaptionX, -h / 2);
    rs.Scale(f, f);
    rs.Translate(kCaptionX, h / 2);
  }
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_CENTER);

  // Set after the box is drawn, so only the caption glows. Green needs hover as well as pressed:
  // dragging off the control removes the glow, coming back restores it.
  if (hover && enabled) {
    rs.RestorePen();
    rs.RestoreFill();
    rs.SetZoomShadow(1);
    rs.SetShadowEffect(SHADOW_BLUR);
    rs.SetShadowBlur(5);
    rs.SetShadowColor(pressed ? kGreen : kBlue);
  }
  rs.DrawText(caption, nullptr, kCaptionX, h / 2);
}

// Catches a cursor that left without a last move event. It only ends a hover; starting one is
// TrackMouse's part.
void TCheckBoxScene::Tick() {
  if (!hover || mBox == nullptr) return;
  const QPoint at = mBox->mapFromGlobal(QCursor::pos());
  const bool inside = mHit->Begin(at.x(), at.y(), nullptr) != 0;
  mHit->End(false);
  if (inside) return;
  hover = false;
  Invalidate(true, 0, 0);
}

// ---- the control ----

TQLNCheckBox::TQLNCheckBox(QWidget* parent) : TQLNCustomControl(parent) {
  resize(97, 17);
  // Without tracking, Qt sends moves only while a button is held, and hover would not start.
  setMouseTracking(true);
  mScene = std::make_unique<TCheckBoxScene>(this);
  SetScene(mScene.get());
  mScene->StartTimer(100);
  SetTabStop(true);
}

// mScene is destroyed before the base class's destructor runs, so the timer is stopped and the
// base lets go of the scene first.
TQLNCheckBox::~TQLNCheckBox() {
  mScene->StopTimer();
  SetScene(nullptr);
}

void TQLNCheckBox::SetMasterColor(bool on) { mScene->Store(mScene->master_color, on); }
// The font is updated before the repaint is requested, so the caption is measured and drawn with
// the new settings; size and style below do the same.
void TQLNCheckBox::SetFontFace(const std::string& face) {
  mScene->font_face = face;
  mScene->UpdateFont();
  mScene->Invalidate(true, 0, 0);
}
void TQLNCheckBox::SetFontSize(double points) {
  mScene->font_size = points;
  mScene->UpdateFont();
  mScene->Invalidate(true, 0, 0);
}
void TQLNCheckBox::SetFontStyle(uint8_t style) {
  mScene->font_style = style;
  mScene->UpdateFont();
  mScene->Invalidate(true, 0, 0);
}
void TQLNCheckBox::SetCaption(const std::string& caption) { mScene->Store(mScene->caption, caption); }
// An equal value returns before OnClick, so a handler that sets the same state again does not
// loop. The enabled flag is not consulted: code can change a disabled box, and OnClick fires then
// too.
void TQLNCheckBox::SetChecked(bool on) {
  if (mScene->checked == on) return;
  mScene->Store(mScene->checked, on);
  if (OnClick) OnClick(this);
}
bool TQLNCheckBox::Checked() const { return mScene->checked; }
void TQLNCheckBox::SetIsRadio(bool on) { mScene->Store(mScene->is_radio, on); }
void TQLNCheckBox::SetEnabled(bool on) {
  // Stored first, because Usable() answers from this flag.
  mScene->Store(mScene->enabled, on);
  UpdateTabStop();
}
bool TQLNCheckBox::Enabled() const { return mScene->enabled; }

// Mouse moves, presses and releases all come through here. A repaint is requested only when hover
// flips, so moving about inside the control costs none.
bool TQLNCheckBox::TrackMouse(int32_t x, int32_t y) {
  TCheckBoxScene& s = *mScene;
  const bool was = s.hover;
  const QWidget* form = window();
  s.hover = form != nullptr && form->isActiveWindow() && s.Hit().Begin(x, y, nullptr) != 0;
  s.Hit().End(false);
  if (s.hover == was) return false;
  s.Invalidate(true, 0, 0);
  return true;
}

// A radio button flips too: keeping one member of a group checked is the form's work.
void TQLNCheckBox::Toggle() {
  // Changed before OnClick, so the handler reads the new state from Checked(). Callers test
  // enabled; this method does not.
  mScene->checked = !mScene->checked;
  mScene->Invalidate(true, 0, 0);
  if (OnClick) OnClick(this);
}

// May be reached twice for one press, by the release and by the lost grab; the second call finds
// pressed false and does nothing.
void TQLNCheckBox::EndPress() {
  if (!mScene->pressed) return;
  mScene->pressed = false;
  mScene->Invalidate(true, 0, 0);
}

void TQLNCheckBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TrackMouse(at.x(), at.y());
}

void TQLNCheckBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // Hover is measured again at the press point, since a press need not follow a move and the
  // window may have become active meanwhile.
  TrackMouse(at.x(), at.y());
  if (!mScene->hover) return;
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  mScene->pressed = true;
  mScene->Invalidate(true, 0, 0);
  // Qt's implicit grab sends every move and the release here.
}

// Hover is refreshed at the release point, so dragging off the box before letting go cancels the
// click. The pressed look ends before Toggle, so a handler that opens a dialog does not leave the
// box looking held down.
void TQLNCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  TrackMouse(at.x(), at.y());
  // The release ends the grab, and with it the pressed look.
  EndPress();
  if (mScene->hover && mScene->enabled) Toggle();
}

// No double clicks: the second press of a quick pair is a press.
void TQLNCheckBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TQLNCheckBox::keyPressEvent(QKeyEvent* event) {
  // Space is consumed even when the box is disabled; other keys go on to the base class.
  if (event->key() == Qt::Key_Space) {
    if (mScene->enabled) Toggle();
    return;
  }
  TQLNCustomControl::keyPressEvent(event);
}

void TQLNCheckBox::focusInEvent(QFocusEvent* event) {
  mScene->Store(mScene->focused, true);
  TQLNCustomControl::focusInEvent(event);
}

void TQLNCheckBox::focusOutEvent(QFocusEvent* event) {
  mScene->Store(mScene->focused, false);
  TQLNCustomControl::focusOutEvent(event);
}

bool TQLNCheckBox::SceneShowsFocus() const { return mScene->enabled; }
bool TQLNCheckBox::Usable() const { return mScene->enabled; }

// Losing the grab ends the press without toggling. The event still goes to the base class, which
// dispatches it to the handlers above.
bool TQLNCheckBox::event(QEvent* event) {
  // The grab ended some other way than a release (another window took it).
  if (event->type() == QEvent::UngrabMouse) EndPress();
  return TQLNCustomControl::event(event);
}
