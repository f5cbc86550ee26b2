#include "platform/zef_platform_clipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QThread>


bool clipboard_set_image_file(std::string_view path) {
  QGuiApplication* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application || QThread::currentThread() != application->thread()) return false;
  QImage image;
  if (!image.load(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))), "BMP")) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setImage(image);
  return true;
}
