#include "tests/controls/qln_test_x11.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "controls/widgets/qln_button.h"
#include "support/zef_test_events.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <cstdio>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qln_test {

bool cX11Input::Usable() { return on_x11() && cJourneyInput::Usable(); }

QPoint cX11Input::Pointer() {
  const zef_journey::rJourneyPoint at = cJourneyInput::Pointer();
  return QPoint(at.x, at.y);
}

void cX11Input::MoveOver(const QWidget* widget) {
  const QPoint at = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
  MoveTo(at.x(), at.y());
}

void cX11Input::Click() {
  Press();
  Release();
}

bool cX11Input::NumLockOn() {
  _XDisplay* display = Connection();
  const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  unsigned int mask = 0;
  if (XModifierKeymap* map = XGetModifierMapping(display)) {
    for (int i = 0; i < 8 * map->max_keypermod; ++i)
      if (num_lock != 0 && map->modifiermap[i] == num_lock) mask = 1u << (i / map->max_keypermod);
    XFreeModifiermap(map);
  }
  XkbStateRec state{};
  if (mask == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & mask) != 0;
}

namespace {

// Notes the global point of each pointer motion or entry Qt hands to the target's window
// (not to a pop-up over it, which a press would then find).
class cMotionWatch : public QObject {
public:
  explicit cMotionWatch(const QWidget& target) : mWindow(target.window()->windowHandle()) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~cMotionWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool Saw(QPoint global) const { return mSeen && mLast == global; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == mWindow && (type == QEvent::MouseMove || type == QEvent::Enter)) {
      if (const auto* mouse = dynamic_cast<const QSinglePointEvent*>(event)) {
        mLast = mouse->globalPosition().toPoint();
        mSeen = true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  const QObject* mWindow;
  QPoint mLast;
  bool mSeen = false;
};

// The widget's own running timer, if it has one: what drives its tick.
QTimer* own_tick(QWidget& widget) {
  for (QTimer* timer : widget.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
    if (timer->isActive() && !timer->isSingleShot()) return timer;
  return nullptr;
}

}  // namespace

bool shows_focus_frame(const QImage& picture) {
  const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb() & RGB_MASK;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const auto is_mark = [&](int32_t x, int32_t y) { return (image.pixel(x, y) & RGB_MASK) == highlight; };
  int32_t longest_row = 0, longest_column = 0;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0, run = 0; x < image.width(); ++x) {
      run = is_mark(x, y) ? run + 1 : 0;
      longest_row = std::max(longest_row, run);
    }
  for (int32_t x = 0; x < image.width(); ++x)
    for (int32_t y = 0, run = 0; y < image.height(); ++y) {
      run = is_mark(x, y) ? run + 1 : 0;
      longest_column = std::max(longest_column, run);
    }
  return !image.isNull() && longest_row * 2 >= image.width() && longest_column * 2 >= image.height();
}

QRect focus_frame_box(const QImage& picture) {
  const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb() & RGB_MASK;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const auto is_mark = [&](int32_t x, int32_t y) { return (image.pixel(x, y) & RGB_MASK) == highlight; };
  QRect box;
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x)
      if (is_mark(x, y)) box |= QRect(x, y, 1, 1);
  if (box.width() < 6 || box.height() < 6) return {};
  for (int32_t x = box.left(); x <= box.right(); ++x)
    for (int32_t d = 0; d < 2; ++d)
      if (!is_mark(x, box.top() + d) || !is_mark(x, box.bottom() - d)) return {};
  for (int32_t y = box.top(); y <= box.bottom(); ++y)
    for (int32_t d = 0; d < 2; ++d)
      if (!is_mark(box.left() + d, y) || !is_mark(box.right() - d, y)) return {};
  return box;
}

::testing::AssertionResult frames_its_ink(const QImage& picture) {
  const QRect box = focus_frame_box(picture);
  if (box.isEmpty()) return ::testing::AssertionFailure() << "no closed focus frame";
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 96 && !box.contains(x, y))
        return ::testing::AssertionFailure() << "dark pixel at " << x << "," << y << " outside the frame";
  return ::testing::AssertionSuccess();
}

QImage settled_look(const QWidget& control) {
  zef_test::run_events(150);
  return grab_widget_on_screen(control);
}

bool point_at(cX11Input& input, QWidget& target, QPoint global, int32_t ms) {
  cMotionWatch watch(target);
  // The server's pointer already there makes no motion to wait for: a step aside first, seen
  // on its own (Qt folds motions that queue up into the last, and drops one that goes
  // nowhere new).
  if (input.Pointer() == global) {
    const QPoint aside(global.x() + (global.x() > 0 ? -1 : 1), global.y());
    input.MoveTo(aside.x(), aside.y());
    if (!zef_test::run_events_until([&] { return watch.Saw(aside); }, ms)) return false;
  }
  input.MoveTo(global.x(), global.y());
  if (!zef_test::run_events_until([&] { return watch.Saw(global); }, ms)) return false;
  QTimer* tick = own_tick(target);
  if (!tick) return true;
  // Connected after the widget's own handler, this runs after it.
  int32_t ticks = 0;
  const QMetaObject::Connection counting = QObject::connect(tick, &QTimer::timeout, [&ticks] { ++ticks; });
  const bool ticked = zef_test::run_events_until([&] { return ticks > 0; }, ms);
  QObject::disconnect(counting);
  return ticked;
}

bool show_for_input(cX11Input& input, QWidget& window, QWidget& target, int32_t ms) {
  window.show();
  window.activateWindow();
  const bool shown = zef_test::run_events_until(
      [&] {
        const QWindow* handle = window.windowHandle();
        return handle && handle->isExposed() && window.isActiveWindow();
      },
      ms);
  if (!shown) return false;
  // Out of the target first, so that the move into it enters it even where the pointer
  // already was.
  const QRect area(target.mapToGlobal(QPoint(0, 0)), target.size());
  const QPoint outside = area.left() > 1 ? QPoint(area.left() - 2, area.center().y())
                                         : QPoint(area.right() + 2, area.center().y());
  input.MoveTo(outside.x(), outside.y());
  if (!zef_test::run_events_until([&] { return !target.underMouse(); }, ms)) return false;
  return point_at(input, target, area.center(), ms) &&
         zef_test::run_events_until([&] { return target.underMouse(); }, ms);
}

namespace {

const char* const cnTourSteps[6] = {"1_shown", "2_tab", "3_tab_tab", "4_hover", "5_return", "6_escape"};

// The window's frame on the screen with a margin, also once the window went (where it was).
// Says beside the picture which control has the focus, for the person who looks at it.
void tour_shot(const QRect& frame, const std::string& name, const char* step) {
  pump_shot(frame.adjusted(-10, -10, 10, 10), name + "_" + step + ".png");
  const QWidget* focus = QApplication::focusWidget();
  std::printf("  focus: %s %s\n", focus ? focus->metaObject()->className() : "none",
              focus ? focus->objectName().toLocal8Bit().constData() : "");
}

bool settled_active(QWidget& window) {
  window.activateWindow();
  window.raise();
  return zef_test::run_events_until(
      [&] {
        const QWindow* handle = window.windowHandle();
        return handle && handle->isExposed() && window.isActiveWindow();
      },
      3000);
}

}  // namespace

void pump_shot(const QRect& area, const std::string& file) {
  zef_test::run_events(200);
  const QString path = screenshot_path(file);
  grab_screen().copy(area).save(path);
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}

namespace {

// Where a control shows in its parent: a plain holder draws nothing of its own, so what counts
// is what it holds, down to the controls that draw.
QRect shown_part(const QWidget* w) {
  if (std::string_view(w->metaObject()->className()) != "QWidget") return w->geometry();
  QRect held;
  for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden() && !child->isWindow()) held = held.united(shown_part(child));
  return held.isNull() ? w->geometry() : held.translated(w->pos());
}

}  // namespace

std::vector<std::string> window_clipped_parts(QWidget& window, eScrolledBody scrolled) {
  std::vector<std::string> found;
  const auto named = [](const QWidget* w) {
    return std::string(w->metaObject()->className()) +
           (w->objectName().isEmpty() ? std::string() : " " + w->objectName().toStdString());
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || w->isWindow()) continue;
    if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scrolled == eScrolledBody::Shown) {
      if (scroll->verticalScrollBar()->isVisibleTo(&window) || scroll->horizontalScrollBar()->isVisibleTo(&window))
        found.push_back("a scroll bar in " + named(scroll));
    }
    QWidget* parent = w->parentWidget();
    if (parent == nullptr) continue;
    // The scroll boxes' own parts (viewport, bars) are placed by them.
    if (qobject_cast<QAbstractScrollArea*>(parent)) continue;
    // A body larger than its box: the bar says so, and its controls are looked at below.
    if (qobject_cast<QScrollArea*>(parent->parentWidget())) continue;
    QRect room(QPoint(0, 0), parent->size());
    const QRect place = shown_part(w);
    // A scrolled body's controls must lie in the part of it that shows.
    QWidget* viewport = parent->parentWidget();
    auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (scroll && scroll->widget() == parent && scrolled == eScrolledBody::Shown)
      room = QRect(-parent->pos(), scroll->viewport()->size());
    if (!room.contains(place)) {
      const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
      };
      found.push_back(named(w) + " at " + text(place) + " cut by " + named(parent) + " of " + text(room));
    }
    // A caption on one line wider than its control shows cut.
    const auto* label = qobject_cast<QLabel*>(w);
    const bool one_line = (label && !label->wordWrap() && !label->text().isEmpty() && !label->text().contains('\n') &&
                           Qt::mightBeRichText(label->text()) == false) ||
                          qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    if (one_line && w->sizeHint().width() > w->width())
      found.push_back(named(w) + " \"" + (label ? label->text() : qobject_cast<QAbstractButton*>(w)->text()).toStdString() +
                      "\" cut: " + std::to_string(w->sizeHint().width()) + " > " + std::to_string(w->width()));
  }
  return found;
}

void expect_whole(QWidget& window) {
  for (const std::string& part : window_clipped_parts(window))
    ADD_FAILURE() << window.windowTitle().toStdString() << ": " << part;
}

bool window_tour(cX11Input& input, QWidget& window, QWidget* first_button, const std::string& name, bool whole) {
  settled_active(window);
  if (whole) {
    SCOPED_TRACE(name);
    // A layout a busy machine has not run yet is given a moment.
    zef_test::run_events_until([&] { return window_clipped_parts(window).empty(); }, 1500);
    expect_whole(window);
  }
  tour_shot(window.frameGeometry(), name, cnTourSteps[0]);
  input.Key("Tab");
  tour_shot(window.frameGeometry(), name, cnTourSteps[1]);
  input.Key("Tab");
  tour_shot(window.frameGeometry(), name, cnTourSteps[2]);
  if (first_button != nullptr) point_at(input, *first_button);
  tour_shot(window.frameGeometry(), name, cnTourSteps[3]);
  const QRect frame = window.frameGeometry();
  input.MoveTo(frame.left() - 5 > 0 ? frame.left() - 5 : frame.right() + 5, frame.top() + 5);
  // What Return opens (a box, the printer's dialog) runs a loop of its own: it is saved as the
  // step's picture and closed from a timer, so the tour goes on.
  // A window that deletes itself on closing may go with Return or Escape: it is watched
  // through a guard.
  const QPointer<QWidget> alive(&window);
  const QWidget* form = window.window();
  QTimer closer;
  bool opened = false;
  closer.setInterval(150);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == form) return;
    if (!opened) tour_shot(modal->frameGeometry().united(frame), name, cnTourSteps[4]);
    opened = true;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  });
  closer.start();
  input.Key("Return");
  zef_test::run_events(300);
  if (!opened) tour_shot(frame, name, cnTourSteps[4]);
  closer.stop();
  return alive && alive->isVisible();
}

bool window_tour_escape(cX11Input& input, QWidget& window, const std::string& name) {
  settled_active(window);
  const QRect frame = window.frameGeometry();
  const QPointer<QWidget> alive(&window);
  input.Key("Escape");
  const bool gone = zef_test::run_events_until([&] { return !alive || !alive->isVisible(); }, 2000);
  tour_shot(frame, name, cnTourSteps[5]);
  return gone;
}

QWidget* leftmost_button(QWidget& window) {
  QWidget* found = nullptr;
  // The own buttons have no meta-object of their own: found as widgets, then cast.
  for (QWidget* b : window.findChildren<QWidget*>()) {
    if (!qobject_cast<QPushButton*>(b) && dynamic_cast<TQLNButton*>(b) == nullptr) continue;
    if (b->isVisible() && (!found || b->mapToGlobal(QPoint()).x() < found->mapToGlobal(QPoint()).x())) found = b;
  }
  return found;
}

void window_tour_sheet(const std::string& name) {
  std::vector<QImage> shots;
  int32_t width = 0, height = 0;
  for (const char* step : cnTourSteps) {
    QImage shot(screenshot_path(name + "_" + step + ".png"));
    width = std::max(width, shot.width());
    height = std::max(height, shot.height());
    shots.push_back(shot);
  }
  if (width == 0 || height == 0) return;
  QImage sheet(width * 3 + 20, height * 2 + 10, QImage::Format_RGB32);
  sheet.fill(Qt::darkGray);
  QPainter painter(&sheet);
  for (size_t i = 0; i < shots.size(); ++i)
    painter.drawImage(QPoint(int(i % 3) * (width + 10), int(i / 3) * (height + 10)), shots[i]);
  painter.end();
  sheet.save(screenshot_path(name + "_sheet.png"));
}

}  // namespace qln_test
