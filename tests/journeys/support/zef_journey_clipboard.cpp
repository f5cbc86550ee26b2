/*
 * Reads the display's clipboard through the test process's own Qt application, which is made
 * before the clipboard is asked for.
 */
#include "tests/journeys/support/zef_journey_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "tests/journeys/support/zef_journey_qt.h"

namespace zef_journey {

namespace {

QClipboard* clipboard() {
  journey_qt_application();
  return QGuiApplication::clipboard();
}

}  // namespace

std::string clipboard_data(const char* mime_type) {
  const QMimeData* data = clipboard()->mimeData();
  // A format not offered gives the same empty string as one offered with no bytes.
  if (!data || !data->hasFormat(mime_type)) return {};
  const QByteArray bytes = data->data(mime_type);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string clipboard_text() { return clipboard()->text().toStdString(); }

}  // namespace zef_journey
