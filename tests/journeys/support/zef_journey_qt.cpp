/*
 * Makes a single Qt application on demand and measures text in its default font. Measuring creates
 * the application first.
 */
#include "tests/journeys/support/zef_journey_qt.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <cstdlib>

namespace zef_journey {

void journey_qt_application() {
  static int argc = 1;
  static char name[] = "journey";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    // Must precede the constructor, which picks the platform from it; 1 overrides an inherited
    // value.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    new QGuiApplication(argc, argv);
  }
}

int32_t default_face_width(const std::string& text) {
  journey_qt_application();
  return QFontMetrics(QGuiApplication::font()).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

}  // namespace zef_journey
