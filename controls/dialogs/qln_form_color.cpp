/*
 * Runs a modal colour editor around one value, mColor, which the spin edits, the HSV box, the "Not
 * Used" check, the palette, paste and the screen picker change. A handler writes mColor, then the
 * spin edits with mUpdating set so that ChannelChanged does not answer, then repaints the preview,
 * which reads mColor through a pointer. A screen pick is a timer-driven state machine in the
 * swatch that hands colours back through two callbacks. An event filter on the child widgets
 * catches Enter and Escape before they act. SetColor has to come before Execute, because the
 * controls are loaded when the dialog shows.
 */
#include "controls/dialogs/qln_form_color.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/scenes/qln_scene_frame.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_form_color_hsv.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_translate.h"
#include "framework/core/zef_platform.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"

// ---- the colour clipboard ----

namespace {

struct rColorClipboard {
  // Transparent black is a colour that can be copied, so 0 cannot mean "empty"; has tells the two
  // apart.
  uint32_t color = 0;
  bool has = false;
};

rColorClipboard& clipboard() {
  static rColorClipboard held;
  return held;
}

std::string caption_of(std::string_view text) {
  std::string out;
  ui_caption(text, 0, out);
  return out;
}

QString qcaption(std::string_view text) { return qstring_from_text(caption_of(text)); }

constexpr int32_t cnPickInterval = 50;
constexpr int32_t cnCursorPicker = 14;  // C_CROSS

}  // namespace

void color_clipboard_copy(uint32_t argb) {
  clipboard().color = argb;
  clipboard().has = true;
}

bool color_clipboard_has() { return clipboard().has; }
// Gives 0 both for an empty clipboard and for a copied 0, so a caller that must know asks
// color_clipboard_has first, as PasteColor does.
uint32_t color_clipboard_color() { return clipboard().has ? clipboard().color : 0; }
void color_clipboard_clear() { clipboard() = {}; }

// ---- placement ----

rScreenPoint form_color_place_in(const rMonitorLayout& layout, int32_t x, int32_t y, rScreenPoint cursor,
                                 int32_t width, int32_t height) {
  rScreenPoint point = (x != 0 && y != 0) ? rScreenPoint{x, y} : cursor;
  rScreenRect area;
  monitor_at_point_in(layout, point, area);
  // left and top count from the monitor's own corner; area.left and area.top are added only in the
  // result. On a 1920 x 1080 monitor at the origin, the point (1800, 500) and a 389 x 218 dialog
  // give left 1810, cut to 1920 - 20 - 389 = 1511, and top 510, under its limit of 812.
  int32_t left = point.x + 10;
  if (left > area.width - 20 - width) left = area.width - 20 - width;
  // The lower bound is tested last and so wins on a small monitor: 400 pixels wide gives 400 - 20
  // - 389 = -9, raised to 20, and the dialog runs over the right edge rather than the left.
  if (left < 20) left = 20;
  int32_t top = point.y + 10;
  if (top > area.height - 50 - height) top = area.height - 50 - height;
  if (top < 20) top = 20;
  return {area.left + left, area.top + top};
}

// ---- the preview ----

TColorScene::~TColorScene() = default;

void TColorScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  rs.ResetStyles();
  rs.NoPen();
  rs.SetFillPattern(16, 16, tile_swatch_checker);
  rs.Rectangle(nullptr, 0, 0, width, height);
  // The checker pattern has to go before the second rectangle, or the colour would be filled with
  // it too. The checker stays visible as far as the colour's alpha lets it through.
  rs.ResetFillPattern(true);
  rs.SetFillColor(mColor != nullptr ? *mColor : 0);
  rs.Rectangle(nullptr, 0, 0, width, height);
  scene_frame_paint(rs, width, height);
}

// ---- the swatch and the screen picker ----

TColorControl::TColorControl(TFormColor* dialog, TColorScene* scene, QWidget* parent)
    : TQLNCustomControl(parent), mDialog(dialog), mTimer(std::make_unique<QTimer>()) {
  mTimer->setInterval(cnPickInterval);
  QObject::connect(mTimer.get(), &QTimer::timeout, this, [this] { Tick(); });
  SetScene(scene);
}

TColorControl::~TColorControl() {
  // No handlers here: they call into the dialog, which may be in its own destructor.
  EndCapture(false);
  // EndCapture returns early when no pick runs, yet the timer may still be ticking in the ended
  // state, so it is stopped here as well.
  mTimer->stop();
  SetScene(nullptr);
}

bool TColorControl::TimerActive() const { return mTimer->isActive(); }

void TColorControl::StartPicking(std::function<void()> on_restore, std::function<void()> on_pick) {
  if (mPicking || QGuiApplication::primaryScreen() == nullptr) return;
  mOnRestore = std::move(on_restore);
  mOnPick = std::move(on_pick);
  mPicking = true;
  // Cleared so that the first pixel of this pick is not dropped for matching the last colour of an
  // earlier one.
  mLastPicked = 0;
  // The mouse is not grabbed yet. The first tick grabs it and the second reads the first pixel,
  // about 100 ms after the start; a press before tracking is ignored by mousePressEvent.
  mState = ePickState::starting;
  mTimer->start();
}

void TColorControl::CancelPick() {
  if (mPicking) EndCapture(true);
}

void TColorControl::ReadPixel() {
  const QPoint at = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // grabWindow counts from the screen's corner while the cursor position is global: a cursor at x
  // 2000 on a screen that starts at 1920 is read at x 80.
  const QPoint local = at - screen->geometry().topLeft();
  const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  // An empty grab, as on a platform that refuses screen reads, leaves the last picked colour
  // standing and calls nothing.
  if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) return;
  const QRgb c = pixel.pixel(0, 0);
  const uint32_t opaque = color_rgb(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
  if (opaque == mLastPicked) return;
  mLastPicked = opaque;
  // The channels are stored before the handler runs, since it reads them back through PickedRed,
  // PickedGreen and PickedBlue.
  mPickedR = uint8_t(qRed(c));
  mPickedG = uint8_t(qGreen(c));
  mPickedB = uint8_t(qBlue(c));
  if (mOnPick) mOnPick();
}

void TColorControl::Tick() {
  if (mPicking) {
    if (mState == ePickState::starting) {
      const QCursor* picker = cursor_get(cnCursorPicker);
      grabMouse(picker != nullptr ? *picker : QCursor(Qt::PointingHandCursor));
      mGrabbed = true;
      mState = ePickState::tracking;
    } else if (mState == ePickState::tracking) {
      ReadPixel();
    }
    return;
  }
  // After a pick the timer keeps running until more than 100 ms have passed since mEndMark, so the
  // windows are raised two or three ticks later. The main window is raised first, so that the
  // dialog ends up above it.
  if (mState == ePickState::ended && timer_elapsed_ms(mEndMark) > 100) {
    // The grab may have let another window come up: the program's windows go on top again.
    if (QWidget* main = main_window()) main->raise();
    if (mDialog != nullptr) {
      mDialog->raise();
      mDialog->activateWindow();
    }
    mState = ePickState::done;
  }
  // Reached with no pick running: ended is the one state that still needs ticks, and idle or done
  // lets the timer rest.
  if (mState != ePickState::ended) mTimer->stop();
}

void TColorControl::EndCapture(bool run_handlers) {
  if (!mPicking) return;
  // Cleared before the release and the handler: should either lead back here through event or
  // CancelPick, the second call returns at once and the restore handler cannot run twice.
  mPicking = false;
  if (mGrabbed) {
    mGrabbed = false;
    releaseMouse();
  }
  const ePickState was = mState;
  // Three ways out: an accepted pick keeps its colour; a cancelled one runs the restore handler;
  // one that ends with run_handlers false calls nothing.
  if (was != ePickState::accepted && run_handlers && mOnRestore) mOnRestore();
  // A pick cancelled while still starting never held the mouse, so it goes straight to idle and
  // stops the timer. Only a pick that was tracking or accepted passes through ended, where Tick
  // raises the windows.
  if (run_handlers && (was == ePickState::tracking || was == ePickState::accepted)) {
    timer_mark(mEndMark);
    mState = ePickState::ended;
  } else {
    mState = ePickState::idle;
    mTimer->stop();
  }
  // Dropped once the restore handler has run, so that nothing captured for this pick outlives it.
  mOnPick = nullptr;
  mOnRestore = nullptr;
}

void TColorControl::mousePressEvent(QMouseEvent* event) {
  if (!mPicking || mState != ePickState::tracking || event->button() != Qt::LeftButton) return;
  // The colour under the click itself, not the last tick's.
  ReadPixel();
  mState = ePickState::accepted;
  EndCapture(true);
}

// Qt sends a double click in place of the second press. If the first press came too early to
// count, this one takes the colour; if the first ended the pick, this one does nothing.
void TColorControl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

bool TColorControl::event(QEvent* event) {
  // The grab was taken away (another window, the window hidden): the pick ends there.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::Hide) {
    // A grab that was taken away is not ours to release; with the flag cleared, EndCapture skips
    // releaseMouse.
    mGrabbed = false;
    CancelPick();
  }
  return TQLNCustomControl::event(event);
}

// ---- the dialog ----

TFormColor::TFormColor(QWidget* parent) : QDialog(parent) {
  // CustomizeWindowHint switches off the default title bar parts, so the title, the system menu
  // and the close button are each asked for by name.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  // The height is the sum of the three bands placed in BuildControls: heading 32, middle 140,
  // bottom 46.
  setFixedSize(389, 218);
  setWindowTitle(qstring_from_text(caption_of(gAppTitle)));
  BuildControls();
}

TFormColor::~TFormColor() {
  // The swatch goes first (it ends a pick), then the scene it shows.
  delete mSwatch;
  // The swatch is deleted by hand because Qt would delete it as a child only in the base
  // destructor, after the member mScene is already gone.
  mSwatch = nullptr;
}

void TFormColor::BuildControls() {
  mHeading = new TQLNHeading(this);
  mHeading->setGeometry(0, 0, 389, 32);
  mHeading->SetCaptionText(caption_of("Color"));
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11);
  mHeading->SetFontStyle(1);
  mHeading->SetColorHeading(CT_YELLOW);
  mHeading->SetAnimate(true);
  mHeading->SetFullHeight(true);
  mHeading->SetIcon("..\\head_color.png");
  mPasteTool = mHeading->AddTool("..\\menu_paste1.png", caption_of("Paste Color"), [this](TQLNHeading*) { PasteColor(); });
  mCopyTool = mHeading->AddTool("..\\menu_copy1.png", caption_of("Copy Color"), [this](TQLNHeading*) { CopyColor(); });
  mPickerTool = mHeading->AddTool("..\\menu_picker1.png", caption_of("Color Picker"), [this](TQLNHeading*) { PickColor(); });

  mMiddle = new QFrame(this);
  mMiddle->setGeometry(0, 32, 389, 140);
  mMiddle->setAutoFillBackground(true);

  static const char* const names[4] = {"Red", "Green", "Blue", "Alpha"};
  static const uint32_t gauge_from[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
  static const uint32_t gauge_to[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
  for (int32_t i = 0; i < 4; ++i) {
    auto* edit = new TSpinEditGauge(mMiddle);
    edit->setGeometry(49, 11 + 32 * i, 60, 28);
    edit->SetRange(0, 255);
    edit->SetValue(255);
    edit->SetGaugeHeight(4);
    edit->SetTrackLength(200);
    edit->SetGaugeColors(gauge_from[i], gauge_to[i]);
    // Set after the starting value of 255, because ChannelChanged uses the check box, the scene
    // and the HSV box, which do not exist yet in this loop.
    edit->OnChange = [this, i](TSpinEditGauge*) { ChannelChanged(i); };
    edit->OnKeyDown = [this, i](TSpinEditGauge*, int32_t key) { return EditKey(i, key); };
    mEdits[i] = edit;
    auto* label = new QLabel(qcaption(names[i]), mMiddle);
    label->setGeometry(8, 11 + 32 * i, 40, 24);
    mLabels[i] = label;
  }

  mHSVBox = new THSVBox(mMiddle);
  mHSVBox->setGeometry(116, 10, 163, 121);
  mHSVBox->OnChange = [this](THSVBox*) { HSVChanged(); };

  mPanel2 = new QFrame(mMiddle);
  mPanel2->setGeometry(286, 11, 92, 92);
  // The scene keeps the address of mColor, so a later change of the colour needs just Redraw.
  mScene = std::make_unique<TColorScene>(&mColor);
  mSwatch = new TColorControl(this, mScene.get(), mPanel2);
  mSwatch->setGeometry(0, 0, 92, 92);

  mPalette = new QPushButton(qcaption("Color Palette"), mMiddle);
  mPalette->setGeometry(286, 110, 92, 22);
  QObject::connect(mPalette, &QPushButton::clicked, this, [this] { PaletteClicked(); });

  mBottom = new QFrame(this);
  mBottom->setGeometry(0, 172, 389, 46);
  mNotUsed = new QCheckBox(qcaption("Not Used"), mBottom);
  mNotUsed->setGeometry(15, 13, 120, 20);
  // clicked comes from the user and not from setChecked, so ShowColor and ChannelChanged can set
  // the check without starting NotUsedClicked.
  QObject::connect(mNotUsed, &QCheckBox::clicked, this, [this] { NotUsedClicked(); });
  mApply = new QPushButton(qcaption("Apply"), mBottom);
  mApply->setGeometry(389 - 8 - 75 - cnDlgButtonGap - 75, 11, 75, 25);
  QObject::connect(mApply, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  mCancel = new QPushButton(qcaption("Cancel"), mBottom);
  mCancel->setGeometry(389 - 8 - 75, 11, 75, 25);
  QObject::connect(mCancel, &QPushButton::clicked, this, [this] { done(2); });
  // Enter is the form's (eventFilter): no button is drawn as a default one.
  mPalette->setAutoDefault(false);
  mApply->setAutoDefault(false);
  mCancel->setAutoDefault(false);

  // The form sees Enter and Escape before any of its controls.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TFormColor::Execute(const std::string& caption, bool alpha_editable, int32_t x, int32_t y) {
  // Stored before exec, since the showEvent it triggers calls ShowColor, which reads this flag.
  mAlphaEditable = alpha_editable;
  const rMonitorLayout layout = monitors_current();
  const QPoint cursor = QCursor::pos();
  const QSize size = frameGeometry().size().expandedTo(this->size());
  const rScreenPoint at = form_color_place_in(layout, x, y, {cursor.x(), cursor.y()}, size.width(), size.height());
  move(at.x, at.y);
  std::string text = caption;
  if (text.empty()) ui_text("Color", 0, text);
  mHeading->SetCaptionText(text);
  // Only Apply ends with 1. Cancel and Escape end with 2 and the title bar's close button with 0,
  // and both count as false.
  return exec() == 1;
}

void TFormColor::showEvent(QShowEvent* event) {
  QPalette panel = mMiddle->palette();
  const uint32_t c = gUIColorPanel;
  panel.setColor(QPalette::Window, QColor(int((c >> 16) & 0xFFu), int((c >> 8) & 0xFFu), int(c & 0xFFu)));
  mMiddle->setPalette(panel);
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  ShowColor(mColor);
  mHeading->SetToolMarked(mCopyTool, false);
  mHeading->SetToolEnabled(mPasteTool, color_clipboard_has());
  QDialog::showEvent(event);
  window_keyboard_on_show(this, mEdits[0]->Edit());
}

void TFormColor::hideEvent(QHideEvent* event) {
  // A pick still running when the dialog hides is cancelled, so GetColor then gives the colour
  // from before the pick.
  mSwatch->CancelPick();
  QDialog::hideEvent(event);
}

void TFormColor::Redraw() { mScene->Invalidate(true, 0, 0); }

void TFormColor::ShowColor(uint32_t argb) {
  mColor = argb;
  uint8_t r, g, b, a;
  color_split_rgba(argb, r, g, b, a);
  // Without this guard each SetValue could come back through ChannelChanged and change mColor
  // while the controls are half loaded.
  mUpdating = true;
  mEdits[0]->SetValue(r);
  mEdits[1]->SetValue(g);
  mEdits[2]->SetValue(b);
  if (mAlphaEditable) {
    mEdits[3]->SetValue(a);
    mEdits[3]->setEnabled(true);
    mNotUsed->setEnabled(true);
    mNotUsed->setChecked(a == 0);
  } else {
    // With alpha locked the edit shows 255 while mColor keeps the alpha it was given. Apply reads
    // the edits, so 0x80FF0000 comes back as 0xFFFF0000.
    mEdits[3]->SetValue(255);
    mEdits[3]->setEnabled(false);
    mNotUsed->setChecked(false);
    mNotUsed->setEnabled(false);
  }
  mUpdating = false;
  Redraw();
  mHSVBox->SetRGB(r, g, b);
}

void TFormColor::ChannelChanged(int32_t index) {
  if (mUpdating) return;
  uint8_t c[4];
  color_split_rgba(mColor, c[0], c[1], c[2], c[3]);
  // Only the edited channel comes from its edit, the other three from mColor: 0xFF102030 with
  // green set to 64 becomes 0xFF104030. A fraction is cut off, and the range 0 to 255 keeps the
  // cast from wrapping.
  c[index] = uint8_t(std::trunc(mEdits[index]->Value()));
  mColor = color_rgba(c[0], c[1], c[2], c[3]);
  // Alpha has no place in the HSV box, so this branch updates "Not Used" and the preview and
  // leaves the box alone.
  if (index == 3) {
    if (mNotUsed->isEnabled()) {
      mUpdating = true;
      mNotUsed->setChecked(c[3] == 0);
      mUpdating = false;
    }
    Redraw();
    return;
  }
  Redraw();
  mHSVBox->SetRGB(c[0], c[1], c[2]);
}

void TFormColor::NotUsedClicked() {
  if (mUpdating) return;
  // Unchecking gives full alpha, not the one from before: 0x80102030 becomes 0x00102030 when
  // checked and 0xFF102030 when unchecked again.
  const uint8_t alpha = mNotUsed->isChecked() ? 0 : 255;
  mColor = color_with_alpha(mColor & 0xFFFFFFu, alpha);
  mUpdating = true;
  mEdits[3]->SetValue(alpha);
  mUpdating = false;
  Redraw();
}

void TFormColor::HSVChanged() {
  // Keeps ChannelChanged from sending the new red back to the HSV box while green and blue are
  // still the old ones.
  mUpdating = true;
  mEdits[0]->SetValue(mHSVBox->Red());
  mEdits[1]->SetValue(mHSVBox->Green());
  mEdits[2]->SetValue(mHSVBox->Blue());
  mUpdating = false;
  mColor = color_rgba(mHSVBox->Red(), mHSVBox->Green(), mHSVBox->Blue(), uint8_t(mColor >> 24));
  Redraw();
}

void TFormColor::PaletteClicked() {
  const uint32_t t = color_to_tcolor(mColor);
  const QColor start(int(t & 0xFFu), int((t >> 8) & 0xFFu), int((t >> 16) & 0xFFu));
  const QColor chosen = QColorDialog::getColor(start, this, qcaption("Color Palette"));
  // Cancelling the system dialog gives an invalid colour, and nothing changes.
  if (!chosen.isValid()) return;
  // This form has red in the lowest byte: red 16, green 32 and blue 48 pack to 0x302010. The alpha
  // is taken from mColor below, as the system dialog is not asked for one.
  const uint32_t picked = color_from_tcolor(uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) |
                                            (uint32_t(chosen.blue()) << 16));
  uint8_t r, g, b, a;
  color_split_rgba(picked, r, g, b, a);
  mColor = color_rgba(r, g, b, uint8_t(mColor >> 24));
  mUpdating = true;
  mEdits[0]->SetValue(r);
  mEdits[1]->SetValue(g);
  mEdits[2]->SetValue(b);
  mUpdating = false;
  Redraw();
  mHSVBox->SetRGB(r, g, b);
}

void TFormColor::ApplyClicked() {
  const auto channel = [this](int32_t i) { return uint8_t(std::trunc(mEdits[i]->Value())); };
  // Built afresh from the four edits rather than taken from mColor, so what the edits hold is what
  // the caller gets.
  mColor = color_rgba(channel(0), channel(1), channel(2), channel(3));
  done(1);
}

void TFormColor::CopyColor() {
  color_clipboard_copy(mColor);
  mHeading->SetToolMarked(mCopyTool, true);
  mHeading->SetToolEnabled(mPasteTool, true);
}

void TFormColor::PasteColor() {
  if (!color_clipboard_has()) return;
  ShowColor(color_clipboard_color());
}

void TFormColor::PickColor() {
  // Kept aside because the pick handler overwrites mColor through ShowColor at each new pixel; the
  // restore handler needs the colour as it was, alpha included.
  mColorBeforePicking = mColor;
  mAlphaBeforePicking = uint8_t(mColor >> 24);
  mSwatch->StartPicking([this] { ShowColor(mColorBeforePicking); },
                        [this] {
                          ShowColor(color_rgba(mSwatch->PickedRed(), mSwatch->PickedGreen(), mSwatch->PickedBlue(),
                                               mAlphaBeforePicking));
                        });
}

bool TFormColor::EditKey(int32_t index, int32_t qt_key) {
  if (qt_key != Qt::Key_Return && qt_key != Qt::Key_Enter) return false;
  // The last edit applies at once, as "Apply" would: a Return that only moved the focus
  // there asked for a second one.
  if (index < 3) mEdits[index + 1]->Edit()->setFocus(Qt::TabFocusReason);
  else ApplyClicked();
  return true;
}

void TFormColor::EscapePressed() {
  if (mSwatch->Picking()) mSwatch->CancelPick();
  else done(2);
}

void TFormColor::keyPressEvent(QKeyEvent* event) {
  // The filter sits on the child widgets, not on the form, so keys sent to the form itself arrive
  // here. QDialog would answer Escape by closing, even during a pick.
  if (event->key() == Qt::Key_Escape) {
    EscapePressed();
    return;
  }
  // Only the spin edits (eventFilter) and a focused button act on Enter; the form has no
  // default button.
  if (dialog_enter_pressed(*this, event, nullptr)) return;
  QDialog::keyPressEvent(event);
}

bool TFormColor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int32_t key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      EscapePressed();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      for (int32_t i = 0; i < 4; ++i) {
        // The key may be aimed at the spin edit or at the field inside it, so both are compared.
        // Answering true stops the key there, and the edit's own OnKeyDown does not move the focus
        // a second time.
        if (watched == mEdits[i] || watched == mEdits[i]->Edit()) return EditKey(i, key);
      }
      return dialog_enter_pressed(*this, static_cast<QKeyEvent*>(event), nullptr);
    }
  }
  return QDialog::eventFilter(watched, event);
}
