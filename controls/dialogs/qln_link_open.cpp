/*
 * Decides whether a link target may be opened and passes its URL to one shared opener. Both
 * branches of link_open end in open_url, which uses the replacement held by opener() or, when that
 * is empty, the desktop.
 */
#include "controls/dialogs/qln_link_open.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include "framework/core/zef_link_target.h"
#include "platform/zef_platform_qt.h"

namespace {

tLinkOpener& opener() {
  static tLinkOpener current;
  return current;
}

bool open_url(const QUrl& url) {
  if (!url.isValid()) return false;
  if (const tLinkOpener& replaced = opener()) return replaced(url.toString(QUrl::FullyEncoded).toStdString());
  return QDesktopServices::openUrl(url);
}

}  // namespace

tLinkOpener link_opener_set(tLinkOpener replacement) {
  // A moved-from std::function has unspecified content, so the assignment below must follow.
  tLinkOpener previous = std::move(opener());
  opener() = std::move(replacement);
  return previous;
}

bool link_open(std::string_view target, std::string_view offered_file) {
  if (!offered_file.empty() && target == offered_file) {
    // The window's own file, tried again as the desktop opens files: never run as a program.
    const QString name = QFile::decodeName(QByteArray(offered_file.data(), qsizetype(offered_file.size())));
    return open_url(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
  }
  if (!link_target_allowed(target)) return false;
  // Strict parsing leaves a malformed URL invalid, which open_url answers with false.
  return open_url(QUrl(qstring_from_text(link_target_opened(target)), QUrl::StrictMode));
}
