#include "tests/controls/qln_test_x11.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include "support/zef_test_events.h"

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

}  // namespace qln_test
