/*
 * Computes window positions and sizes on a desktop of one or more monitors and applies them to Qt
 * widgets, beside a folder dialog and synthetic key strokes. A placement starts with
 * monitors_current taking a fresh snapshot of the screens; the pure *_in rules calculate on that
 * snapshot, and the widget forms measure the window with frame_of, call the rule and then move or
 * resize. window_restore_in has no widget form here: its caller applies the returned place. The
 * rules lean on monitor_at_point_in, which rewrites the point passed to it. gFolderDialogWindow is
 * set only while browse_for_folder runs its dialog.
 */
#include "controls/scenes/qln_commons.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "controls/scenes/qln_shell.h"
#include "platform/zef_platform_qt.h"

QDialog* gFolderDialogWindow = nullptr;
std::string gHelpWindowType = "quellon-help";
bool gHelpWindowRegistered = false;

// ---- monitors ----

rMonitorLayout monitors_current() {
  rMonitorLayout layout;
  // QGuiApplication's screen list needs an application object. The empty layout returned here has
  // a 0 x 0 screen, so lookups on it find no monitor.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return layout;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    layout.monitors.push_back({area.left(), area.top(), area.width(), area.height()});
  }
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    layout.screen_width = primary->geometry().width();
    layout.screen_height = primary->geometry().height();
  }
  return layout;
}

bool monitor_at_point_in(const rMonitorLayout& layout, rScreenPoint& point, rScreenRect& area) {
  for (const rScreenRect& monitor : layout.monitors) {
    // The differences are taken in 64 bits because a far-off point minus a negative monitor edge
    // can pass the int32_t range. With a monitor at left 1920, a point at x 2000 gives dx 80,
    // which is also the relative x handed back.
    const int64_t dx = int64_t(point.x) - monitor.left, dy = int64_t(point.y) - monitor.top;
    if (dx >= 0 && dx < monitor.width && dy >= 0 && dy < monitor.height) {
      area = monitor;
      point.x = int32_t(dx);
      point.y = int32_t(dy);
      return true;
    }
  }
  // The point is left in desktop coordinates here, so a caller that goes on to use it must look at
  // the result to know which kind it holds.
  area = {0, 0, layout.screen_width, layout.screen_height};
  return false;
}

bool monitor_at_point(rScreenPoint& point, rScreenRect& area) {
  return monitor_at_point_in(monitors_current(), point, area);
}

bool monitor_at_cursor(rScreenPoint& point, rScreenRect& area) {
  const QPoint cursor = QCursor::pos();
  point = {cursor.x(), cursor.y()};
  return monitor_at_point(point, area);
}

// ---- placement ----

rScreenPoint window_place_relative_in(const rMonitorLayout& layout, const rScreenRect& window,
                                      const rScreenRect* owner, int32_t mode) {
  rScreenRect ref;
  if (owner) {
    ref = *owner;
  } else {
    // A copy is looked up because the lookup makes its point relative to the monitor, while the
    // window's own corner must stay in desktop coordinates for the default case below.
    rScreenPoint corner{window.left, window.top};
    monitor_at_point_in(layout, corner, ref);
  }
  // Halving toward zero, as the integer division of the rule does.
  switch (mode) {
    case PLACE_CENTER:
      // An owner at left 100 and 801 wide with a window 400 wide gives 100 + 401 / 2 = 300. A
      // window 101 wider than its owner starts 50 to the left of it.
      return {ref.left + (ref.width - window.width) / 2, ref.top + (ref.height - window.height) / 2};
    case PLACE_BOTTOM_LEFT: return {ref.left + 20, ref.top + ref.height - window.height - 20};
    case PLACE_TOP_LEFT: return {ref.left + 20, ref.top + 20};
    case PLACE_BOTTOM_RIGHT: return {ref.left + ref.width - window.width - 20, ref.top + ref.height - window.height - 20};
    case PLACE_TOP_RIGHT: return {ref.left + ref.width - window.width - 20, ref.top + 20};
    default: return {window.left, window.top};
  }
}

rScreenPoint window_place_default_in(const rMonitorLayout& layout, const rScreenRect& window,
                                     const rScreenRect* visible_owner, rScreenPoint pointer) {
  // Both comparisons are strict: a window as wide or as high as its owner would cover it from edge
  // to edge, so it is centred on the pointer's monitor instead.
  if (visible_owner && visible_owner->width > window.width && visible_owner->height > window.height) {
    const rScreenPoint place = window_place_relative_in(layout, window, visible_owner, PLACE_CENTER);
    return window_move_onscreen_in(layout, window.width, window.height, place.x, place.y);
  }
  // Centred on a monitor is on it (its top-left corner kept where the window is larger), also
  // on a monitor left of or above the primary.
  rScreenRect area;
  monitor_at_point_in(layout, pointer, area);
  // The lower bound of 0 acts on the offset within the monitor, not on the desktop coordinate, so
  // negative monitor origins still work. A 1200 wide window on a 1024 wide monitor has offset -88,
  // raised to 0.
  return {area.left + std::max((area.width - window.width) / 2, 0), area.top + std::max((area.height - window.height) / 2, 0)};
}

rScreenPoint window_move_onscreen_in(const rMonitorLayout& layout, int32_t width, int32_t height, int32_t left,
                                     int32_t top) {
  rScreenRect area;
  // Only the pair means "centre"; a single -1 is an ordinary coordinate. The centred position
  // still passes through the margin checks below.
  if (left == -1 && top == -1) {
    area = {0, 0, layout.screen_width, layout.screen_height};
    left = (layout.screen_width - width) / 2;
    top = (layout.screen_height - height) / 2;
  } else {
    rScreenPoint point{left, top};
    monitor_at_point_in(layout, point, area);
  }
  // On a monitor at left 1920 and 1280 wide, a 400 wide window asked to 2900 would end 1380 in,
  // beyond 1270, so it moves to 1920 + 1280 - 400 - 10 = 2790.
  if (int64_t(left) + width - area.left > int64_t(area.width) - 10) left = area.left + area.width - width - 10;
  // This comes after the right-edge step so that the left edge wins when both cannot hold: 1100
  // wide on a 1024 wide monitor at 0 gives -86, then 1.
  if (left <= 0) left = 1;
  if (int64_t(top) + height - area.top > int64_t(area.height) - 35) top = area.top + area.height - height - 35;
  if (top <= 0) top = 1;
  return {left, top};
}

rScreenRect window_size_onscreen_in(const rMonitorLayout& layout, const rScreenRect& window, int32_t width,
                                    int32_t height) {
  // The raised corner serves only to choose the monitor; the returned rectangle keeps the window's
  // real left and top.
  rScreenPoint corner{std::max(window.left, 0), std::max(window.top, 0)};
  rScreenRect area;
  monitor_at_point_in(layout, corner, area);
  if (width == -1) width = window.width;
  if (height == -1) height = window.height;
  // On a 1280 x 1024 monitor the result is at most 1270 x 989. There is no lower bound here;
  // window_size_onscreen applies one after taking off the frame.
  return {window.left, window.top, std::min(width, area.width - 10), std::min(height, area.height - 35)};
}

rRestoredPlace window_restore_in(const rMonitorLayout& layout, const rStoredPlace& stored, int32_t designed_width,
                                 int32_t designed_height) {
  // The frame around the client, as it was when the place was stored.
  const bool sizes = stored.w >= stored.cw && stored.h >= stored.ch && stored.cw >= 1 && stored.ch >= 1;
  // A stored frame 816 wide around an 800 wide client gives 16. The cap of 200 keeps an
  // implausible stored difference from eating up the client's room, and inconsistent sizes count
  // as no frame.
  const int32_t frame_dx = sizes ? std::min(stored.w - stored.cw, 200) : 0;
  const int32_t frame_dy = sizes ? std::min(stored.h - stored.ch, 200) : 0;
  // The monitor holding most of the stored frame.
  const rScreenRect* monitor = nullptr;
  // Starting at 0 with a strict comparison means a monitor the frame does not touch is not chosen,
  // and of two equal overlaps the earlier monitor wins.
  int64_t best = 0;
  if (sizes && !(stored.x == -1 && stored.y == -1)) {
    for (const rScreenRect& m : layout.monitors) {
      // The overlap is the intersection of frame and monitor. A frame at x 1800 and 400 wide
      // across monitors 0 to 1920 and 1920 to 3840 covers 120 and 280 columns, so at equal heights
      // the second is chosen.
      const int64_t left = std::max<int64_t>(stored.x, m.left), top = std::max<int64_t>(stored.y, m.top);
      const int64_t right = std::min<int64_t>(int64_t(stored.x) + stored.w, int64_t(m.left) + m.width);
      const int64_t bottom = std::min<int64_t>(int64_t(stored.y) + stored.h, int64_t(m.top) + m.height);
      const int64_t area = right > left && bottom > top ? (right - left) * (bottom - top) : 0;
      if (area > best) best = area, monitor = &m;
    }
  }
  rRestoredPlace place;
  // No monitor means the position was unset, the sizes were inconsistent or the frame lies off the
  // desktop. place.stored stays false, which rFormConfig::ApplyTo tests before using the place.
  if (!monitor) {
    place.client_width = designed_width;
    place.client_height = designed_height;
    const int32_t outer_width = designed_width + frame_dx, outer_height = designed_height + frame_dy;
    place.left = std::max(0, (layout.screen_width - outer_width) / 2);
    place.top = std::max(0, (layout.screen_height - outer_height) / 2);
    return place;
  }
  place.stored = true;
  // The frame is subtracted first, so client and frame together fit: a stored 2000 on a 1920 wide
  // monitor with a 16 wide frame becomes 1904. The outer maximum keeps at least one pixel.
  place.client_width = std::max(1, std::min(stored.cw, monitor->width - frame_dx));
  place.client_height = std::max(1, std::min(stored.ch, monitor->height - frame_dy));
  const int64_t outer_width = int64_t(place.client_width) + frame_dx;
  const int64_t outer_height = int64_t(place.client_height) + frame_dy;
  // Whole on the monitor, the title bar first.
  place.left = int32_t(std::max<int64_t>(std::min<int64_t>(stored.x, int64_t(monitor->left) + monitor->width - outer_width),
                                         monitor->left));
  // The bottom limit is applied first and the top last, so the top edge wins when the frame is too
  // high. On a 1080 high monitor at 0, a 639 high frame stored at 700 moves to 441.
  place.top = int32_t(std::max<int64_t>(std::min<int64_t>(stored.y, int64_t(monitor->top) + monitor->height - outer_height),
                                        monitor->top));
  return place;
}

namespace {

// A top-level window is measured with its frame. A child widget has none, and its position is
// relative to its parent, so its corner is mapped to desktop coordinates; this lets a child serve
// as owner.
rScreenRect frame_of(const QWidget* widget) {
  if (widget->isWindow()) {
    const QRect frame = widget->frameGeometry();
    return {frame.left(), frame.top(), frame.width(), frame.height()};
  }
  const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
  return {corner.x(), corner.y(), widget->width(), widget->height()};
}

}  // namespace

void window_place_relative(QWidget* window, QWidget* owner, int32_t mode) {
  if (!window || mode < PLACE_CENTER || mode > PLACE_TOP_RIGHT) return;
  const rScreenRect owner_rect = owner ? frame_of(owner) : rScreenRect{};
  const rScreenPoint place =
      window_place_relative_in(monitors_current(), frame_of(window), owner ? &owner_rect : nullptr, mode);
  window->move(place.x, place.y);
}

void window_place_default(QWidget* window, QWidget* owner) {
  if (!window) return;
  QWidget* owner_window = owner ? owner->window() : nullptr;
  // Qt still reports a minimised window as visible, hence the separate test. A window that is its
  // own top-level owner is ruled out, since it cannot be centred on itself.
  const bool shown = owner_window && owner_window != window && owner_window->isVisible() && !owner_window->isMinimized();
  const rScreenRect owner_rect = shown ? frame_of(owner_window) : rScreenRect{};
  const QPoint cursor = QCursor::pos();
  const rScreenPoint place = window_place_default_in(monitors_current(), frame_of(window), shown ? &owner_rect : nullptr,
                                                     {cursor.x(), cursor.y()});
  window->move(place.x, place.y);
}

void window_move_onscreen(QWidget* window, int32_t left, int32_t top) {
  if (!window) return;
  const rScreenRect frame = frame_of(window);
  const rScreenPoint place = window_move_onscreen_in(monitors_current(), frame.width, frame.height, left, top);
  window->move(place.x, place.y);
}

void window_size_onscreen(QWidget* window, int32_t width, int32_t height) {
  if (!window) return;
  const rScreenRect frame = frame_of(window);
  const rScreenRect size = window_size_onscreen_in(monitors_current(), frame, width, height);
  // The rule sizes the frame; the window's own size is what lies inside it.
  const int32_t extra_width = frame.width - window->width(), extra_height = frame.height - window->height();
  window->resize(std::max(size.width - extra_width, 0), std::max(size.height - extra_height, 0));
}

// ---- folder dialog ----

std::string file_dialog_start_folder(std::string_view folder) {
  std::filesystem::path path{std::string(folder)};
  std::error_code error;
  if (path.is_absolute()) {
    for (;;) {
      // The error_code form answers false for a path that cannot be examined instead of throwing,
      // so the climb simply goes on to the parent.
      if (std::filesystem::is_directory(path, error)) return path.string();
      const std::filesystem::path parent = path.parent_path();
      // The root is its own parent; without this test the loop would not end there.
      if (parent == path || parent.empty()) break;
      path = parent;
    }
  }
  return QFile::encodeName(QDir::homePath()).toStdString();
}

std::string file_dialog_start_file(std::string_view file) {
  const std::filesystem::path path{std::string(file)};
  std::error_code error;
  if (!path.has_filename() || std::filesystem::is_directory(path, error)) return file_dialog_start_folder(file);
  // The name is kept even when its folder is gone: "/data/missing/report.txt" becomes
  // "/data/report.txt" when only "/data" exists. A bare "report.txt" has an empty parent and lands
  // in the home folder.
  return (std::filesystem::path(file_dialog_start_folder(path.parent_path().string())) / path.filename()).string();
}

void browse_for_folder(std::string_view title, std::string_view initial_folder, bool new_folder_button,
                       std::string& folder) {
  // Cleared before anything can return, so a cancelled or unopened dialog leaves an empty result
  // rather than the caller's old value.
  folder.clear();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QFileDialog dialog(main_window(), qstring_from_text(title));
  dialog.setFileMode(QFileDialog::Directory);
  // Qt's own dialog: it can be found and rejected from outside, and without the new-folder
  // button it offers no way to create one.
  QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog;
  if (!new_folder_button) options |= QFileDialog::ReadOnly;
  dialog.setOptions(options);
  const std::string start = file_dialog_start_folder(initial_folder);
  dialog.setDirectory(QFile::decodeName(QByteArray(start.data(), qsizetype(start.size()))));
  QPointer<QFileDialog> alive(&dialog);
  // exec runs its own event loop, during which other code can reach the dialog through this
  // pointer and reject it. It is reset as soon as exec returns, because the dialog is a local
  // object.
  gFolderDialogWindow = &dialog;
  const int result = dialog.exec();
  gFolderDialogWindow = nullptr;
  if (result != QDialog::Accepted || !alive) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return;
  const QByteArray bytes = QFile::encodeName(chosen.first());
  folder.assign(bytes.constData(), size_t(bytes.size()));
}

// ---- key strokes ----

std::vector<rKeyEvent> key_stroke_events(uint8_t virtual_key, uint8_t shift_state) {
  struct rModifier {
    uint8_t bit;
    uint8_t key;
  };
  // The table's order is the press order, and walking it backwards gives the release order, so the
  // modifiers nest around the key. Ctrl with Alt (4 + 2 = 6) and key 0x41 gives 0x11, 0x12 and
  // 0x41 down, then 0x41, 0x12 and 0x11 up.
  constexpr rModifier cnModifiers[] = {{KEY_CTRL, 0x11}, {KEY_SHIFT, 0x10}, {KEY_ALT, 0x12}};
  std::vector<rKeyEvent> events;
  for (const rModifier& m : cnModifiers) {
    if (shift_state & m.bit) events.push_back({m.key, true});
  }
  events.push_back({virtual_key, true});
  events.push_back({virtual_key, false});
  for (auto m = std::rbegin(cnModifiers); m != std::rend(cnModifiers); ++m) {
    if (shift_state & m->bit) events.push_back({m->key, false});
  }
  return events;
}

bool send_key_stroke(uint8_t virtual_key, uint8_t shift_state, bool) {
  const std::vector<rKeyEvent> events = key_stroke_events(virtual_key, shift_state);
  return x11_send_key_events(events);
}

// ---- help viewer ----

rScreenRect help_window_rect(int32_t desktop_width, int32_t desktop_height) {
  const int32_t width = 700;
  // Dividing by 6.0 keeps the fraction until the rounding. A 1920 x 1080 desktop gives a height of
  // 720, left 610 and top 180; one narrower than 700 gives a negative left.
  const int32_t height = int32_t(std::nearbyint(desktop_height / 6.0 * 4));
  return {int32_t(std::nearbyint((desktop_width - width) / 2.0)), int32_t(std::nearbyint((desktop_height - height) / 2.0)),
          width, height};
}

void help_window_register(std::string& suffix) {
  // Help files open in the desktop's browser: there is no viewer to register a window
  // type with.
  suffix.clear();
  gHelpWindowRegistered = false;
}
