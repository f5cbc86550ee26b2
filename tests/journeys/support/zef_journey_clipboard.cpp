#include "tests/journeys/support/zef_journey_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace zef_journey {

namespace {

QClipboard* clipboard() {
  // One application object for the whole test process; Qt keeps references to both.
  static int argc = 1;
  static char name[] = "journey";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    new QGuiApplication(argc, argv);
  }
  return QGuiApplication::clipboard();
}

}  // namespace

std::string clipboard_data(const char* mime_type) {
  const QMimeData* data = clipboard()->mimeData();
  if (!data || !data->hasFormat(mime_type)) return {};
  const QByteArray bytes = data->data(mime_type);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string clipboard_text() { return clipboard()->text().toStdString(); }

}  // namespace zef_journey
