/*
 * Places a picture or a text on the desktop's clipboard through Qt; both calls first get the
 * clipboard from one guard and return false when it gives null.
 */
#include "platform/zef_platform_clipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include "platform/zef_platform_qt.h"

namespace {

QClipboard* ui_clipboard() {
  QGuiApplication* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The cast gives null for a plain QCoreApplication too, as a clipboard needs the GUI application
  // object.
  if (!application || QThread::currentThread() != application->thread()) return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

bool clipboard_set_image_file(std::string_view path) {
  QClipboard* clipboard = ui_clipboard();
  if (!clipboard) return false;
  QImage image;
  if (!image.load(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))), "BMP")) return false;
  clipboard->setImage(image);
  return true;
}

bool clipboard_set_text(std::string_view text) {
  QClipboard* clipboard = ui_clipboard();
  if (!clipboard || text.empty()) return false;
  clipboard->setText(qstring_from_text(text));
  return true;
}
