/*
 * Carries a floating option window from construction to deletion. The constructor builds the
 * heading, scroll box and footnote; showing the window counts it, loads its controls, grows it to
 * fit them and moves it on screen; hiding it takes it off the count and frees it. The count per
 * kind and the list of shown windows are shared by all instances, and through them the free
 * functions query, reload or close what is open.
 */
#include "composer/options/com_option_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_color.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "tools/kit/com_tool_dialog_frame.h"

namespace {

// Indexed by the kind's value. showEvent raises a count; hideEvent or the destructor lowers it,
// and mCounted keeps one showing from being taken off twice.
std::array<int32_t, OPTION_KINDS> gOpenOptionWindows{};
// Weak pointers: an entry turns null once its window is destroyed, so the loops test each one
// before use.
std::vector<QPointer<TOptionWindow>> gOptionWindowsShown;

// The heading and footnote strips are fixed and the scroll box gets the rest: a window 200 high
// leaves it 200 - 30 - 24 = 146.
constexpr int32_t cnOptionHeading = 30;
constexpr int32_t cnOptionFootnote = 24;
// The scroll box's colour (RGB 234, 242, 251).
constexpr uint32_t cnOptionBodyColor = 0xFFEAF2FB;

}  // namespace

const char* option_window_heading(eOptionWindow kind) {
  switch (kind) {
    case OPTION_BORDER: return "Scene Border Settings";
    case OPTION_MARGIN: return "Margin Settings";
    case OPTION_REFLECTION: return "Reflection Settings";
    case OPTION_BACKGROUND: return "Background Settings";
    case OPTION_RESIZE: return "Output Image Resize Settings";
    case OPTION_WATERMARK: return "Watermark Settings";
    default: return "";
  }
}

int32_t option_windows_open(eOptionWindow kind) { return kind < OPTION_KINDS ? gOpenOptionWindows[kind] : 0; }

void option_windows_close_all() {
  // Walks a copy, because close() hides the window and hideEvent then erases it from the shared
  // list, which would invalidate the loop's iterators.
  const std::vector<QPointer<TOptionWindow>> open = gOptionWindowsShown;
  for (const QPointer<TOptionWindow>& window : open)
    if (window) window->close();
}

bool option_color_dialog(uint32_t* argb, QPoint at) {
  TFormColor dialog;
  dialog.SetColor(*argb);
  // Cancelling leaves the caller's colour as it was.
  if (!dialog.Execute("", true, at.x(), at.y())) return false;
  *argb = dialog.GetColor();
  return true;
}

TQLNLabel* option_window_label(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width) {
  auto* label = new TQLNLabel(parent);
  label->SetCaption(caption);
  label->setGeometry(x, y, width, 20);
  return label;
}

void option_windows_update_all() {
  const std::vector<QPointer<TOptionWindow>> open = gOptionWindowsShown;
  for (const QPointer<TOptionWindow>& window : open)
    if (window) window->UpdateControls();
}

QPoint option_window_point(const QWidget* left_dock) {
  return left_dock->mapToGlobal(QPoint(0, 0)) + QPoint(-125, 2);
}

TOptionWindow::TOptionWindow(eOptionWindow kind, int32_t width, int32_t height, int32_t left,
                             int32_t top, const rSceneEdit& edit)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), mKind(kind), mEdit(edit), mLeft(left), mTop(top) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(gAppTitle));
  setFixedSize(width, height);
  widget_set_background(this, gUIColorPanel);

  mHeading = new TQLNHeading(this);
  mHeading->setGeometry(0, 0, width, cnOptionHeading);
  mHeading->SetCaptionText(option_window_heading(kind));
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11);
  mHeading->SetFontStyle(1);
  mHeading->SetColorHeading(CT_BLUE);
  mHeading->SetButtonType(BTN_CANDY);

  mScroll = new QScrollArea(this);
  mScroll->setGeometry(0, cnOptionHeading, width, height - cnOptionHeading - cnOptionFootnote);
  mScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mScroll->setFrameShape(QFrame::NoFrame);
  // The body fits: the box itself is no Tab stop.
  mScroll->setFocusPolicy(Qt::NoFocus);
  // A plain frame: the owned controls on it take its colour as their background.
  mBody = new QFrame;
  mBody->resize(width - 2, height - cnOptionHeading - cnOptionFootnote);
  // The scroll area takes ownership of the body here.
  mScroll->setWidget(mBody);

  mFootnote = new TQLNLabel(this);
  mFootnote->SetCaption("Note: Changes apply immediately");
  PlaceFoot(width, height);
  // Installed on the application, not on the window, so that keys sent to a focused child control
  // are seen too.
  qApp->installEventFilter(this);
}

void TOptionWindow::SetFootRow(QWidget* row) {
  // Hidden, not deleted: PlaceFoot and Footnote() go on using the label.
  mFootnote->hide();
  mFootRow = row;
  PlaceFoot(width(), height());
}

void TOptionWindow::PlaceFoot(int32_t width, int32_t height) {
  mFootnote->setGeometry(8, height - cnOptionFootnote + 2, width - 16, cnOptionFootnote - 4);
  if (mFootRow) mFootRow->setGeometry(8, height - cnOptionFootnote + 1, width - 16, cnOptionFootnote - 2);
}

TOptionWindow::~TOptionWindow() {
  qApp->removeEventFilter(this);
  // Still counted only when destroyed while shown; hideEvent clears the flag otherwise.
  if (mCounted) --gOpenOptionWindows[mKind];
}

rComposition& TOptionWindow::Scene() const { return *mEdit.commons.composition; }

// Puts the flag's earlier value back instead of false, so a nested call does not end the outer
// call's guard early.
void TOptionWindow::Guarded(const std::function<void()>& fn) {
  const bool was = mUpdating;
  mUpdating = true;
  fn();
  mUpdating = was;
}

void TOptionWindow::UpdateControls() {
  Guarded([this] { LoadControls(); });
}

void TOptionWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example on a restore after minimising;
  // they must not count or reload the window again.
  if (event->spontaneous()) return;
  if (!mCounted) {
    mCounted = true;
    ++gOpenOptionWindows[mKind];
    gOptionWindowsShown.emplace_back(this);
  }
  widget_set_background(mBody, cnOptionBodyColor);
  // The order matters: loading can change the room the controls take, FitBody measures that, and
  // the move at the end works with the final size.
  UpdateControls();
  FitBody();
  window_keyboard_on_show(this, FirstFocus());
  window_move_onscreen(this, mLeft, mTop);
}

void TOptionWindow::FitBody() {
  // The designed size is the least: the window grows to its body's controls as the fonts in
  // use lay them out, within the monitor; what still does not fit scrolls.
  const QRect used = mBody->childrenRect();
  // right() and bottom() give the last pixel inside the rectangle, so 1 leads to the edge and 8 is
  // the margin: a bottom() of 180 needs a height of 189.
  const int32_t need_width = used.right() + 1 + 8, need_height = used.bottom() + 1 + 8;
  const int32_t body_width = mScroll->width() - 2, body_height = mScroll->height();
  if (need_width <= body_width && need_height <= body_height) return;
  const int32_t want_width = std::max(width(), need_width + 2);
  // Continuing the example, a window 200 high wants 30 + 189 + 24 = 243.
  const int32_t want_height = std::max(height(), cnOptionHeading + need_height + cnOptionFootnote);
  const QRect frame = frameGeometry();
  // The room is worked out for the outer frame, so the decoration around the client area is added
  // here and taken off again below.
  const rScreenRect room = window_size_onscreen_in(
      monitors_current(), {frame.left(), frame.top(), frame.width(), frame.height()},
      want_width + frame.width() - width(), want_height + frame.height() - height());
  const int32_t w = std::max(width(), room.width - (frame.width() - width()));
  const int32_t h = std::max(height(), room.height - (frame.height() - height()));
  setFixedSize(w, h);
  mHeading->setGeometry(0, 0, w, cnOptionHeading);
  mScroll->setGeometry(0, cnOptionHeading, w, h - cnOptionHeading - cnOptionFootnote);
  // The body keeps the height it needs even if the window got less, which gives the scroll box
  // something to scroll.
  mBody->resize(std::max(w - 2, need_width), std::max(h - cnOptionHeading - cnOptionFootnote, need_height));
  PlaceFoot(w, h);
}

void TOptionWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  if (mCounted) {
    mCounted = false;
    --gOpenOptionWindows[mKind];
    std::erase(gOptionWindowsShown, QPointer<TOptionWindow>(this));
  }
  // A hidden option window is done with: the composer's reference clears when it goes.
  deleteLater();
}

bool TOptionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (window_dialog_key(this, watched, event, [this] { close(); })) return true;
  return QWidget::eventFilter(watched, event);
}
