// Helpers for the tests of windows: a modal window answered from inside its run, the colour
// window's tool icons, and what the tests on a real X display share (whether there is one,
// where their screenshots go).
#pragma once

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "controls/scenes/qln_commons.h"
#include "framework/raster/zef_bitmaps.h"
#include "support/zef_test_image.h"

namespace qln_test {

// Answers the next modal window of type T from inside its run, once it shows: the event
// loop looks for it every 5 ms. A window opened over `besides` is awaited while `besides`
// is the modal one.
template <class T>
void answer(std::function<void(T&)> act, const QWidget* besides = nullptr) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), poll, besides]() mutable {
    auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (window && window != besides && window->isVisible()) {
      act(*window);
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(5, qApp, [poll] { if (*poll) (*poll)(); });
  };
  QTimer::singleShot(5, qApp, [poll] { if (*poll) (*poll)(); });
}

// The colour window's tool icons (a blue disc), embedded as the program embeds its own;
// once per program.
inline void register_color_icons() {
  static const bool done = [] {
    cImagePNG png;
    auto image = zef_test::image_of(16, 16, bmf_24RGB, [](int32_t x, int32_t y) {
      return (x - 8) * (x - 8) + (y - 8) * (y - 8) < 40 ? 0xFF3060C0u : 0xFFFFFFFFu;
    });
    // The embedded files keep the bytes where they are.
    static const std::vector<uint8_t> bytes = zef_test::saved_bytes(png, *image);
    for (const char* name : {"..\\menu_paste1.png", "..\\menu_copy1.png", "..\\menu_picker1.png", "..\\head_color.png"})
      resource_add(name, bytes.data(), int64_t(bytes.size()));
    return true;
  }();
  (void)done;
}

// Whether the program runs on an X display; the tests named OnX11 skip elsewhere.
inline bool on_x11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Where a screenshot for a person to look at is written: ZEF_SCREENSHOT_DIR (ctest sets it
// to its build folder), else the temporary folder.
inline QString screenshot_path(const std::string& name) {
  const char* folder = std::getenv("ZEF_SCREENSHOT_DIR");
  return QDir(folder ? QString::fromLocal8Bit(folder) : QDir::tempPath()).filePath(QString::fromStdString(name));
}

// Answers the next folder dialog (browse_for_folder) from inside its event loop.
inline void answer_folder_dialog(std::function<void(QFileDialog*)> answer) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (!gFolderDialogWindow) return;
    timer->stop();
    timer->deleteLater();
    answer(static_cast<QFileDialog*>(gFolderDialogWindow));
  });
  timer->start();
}

}  // namespace qln_test
