#include "platform/zef_platform_process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <mutex>

namespace {

std::mutex& starter_lock() {
  static std::mutex lock;
  return lock;
}

tProcessStarter& starter() {
  static tProcessStarter current;
  return current;
}

QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size()))); }

}  // namespace

tProcessStarter process_starter_set(tProcessStarter replacement) {
  std::lock_guard lock(starter_lock());
  tProcessStarter previous = std::move(starter());
  starter() = std::move(replacement);
  return previous;
}

bool process_start_detached(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  {
    std::lock_guard lock(starter_lock());
    if (const tProcessStarter& replaced = starter()) return replaced(program, arguments);
  }
  QStringList list;
  for (const std::string& argument : arguments) list.append(decoded(argument));
  const QString file = decoded(program);
  // QProcess runs the file itself (execve), with no shell between.
  return QProcess::startDetached(file, list, QFileInfo(file).absolutePath());
}
