/*
 * Resolves the program folder by the first source that applies: the override, HIS_PROGRAM_DIR, the
 * application's folder, then the current folder. Nothing is cached, so a changed override counts
 * from the next call.
 */
#include "core/base/app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace his {

namespace {
QString& overrideDir() {
  static QString d;
  return d;
}
}  // namespace

QString programDir() {
  if (!overrideDir().isEmpty()) return overrideDir();
  const QByteArray env = qgetenv("HIS_PROGRAM_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

void setProgramDir(const QString& dir) { overrideDir() = dir; }

// QDir::filePath returns an absolute name unchanged.
QString programFile(const QString& name) { return QDir(programDir()).filePath(name); }

QString workingDir() { return QDir::currentPath(); }

QString workingFile(const QString& name) { return QDir(workingDir()).filePath(name); }

}  // namespace his
