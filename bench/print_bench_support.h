#pragma once
// What the print benchmarks share besides their yardstick: a program folder
// holding the shipped layouts, so the prints find them as they would beside
// the program.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/app_paths.h"
#include "testing/test_paths.h"

namespace his::bench {

// Made and set as the program folder once per process.
inline QTemporaryDir& ProgramFolderWithLayouts() {
  static QTemporaryDir dir;
  static bool made = [] {
    const QDir src(his::testing::SourceDir() + "/layouts");
    QDir(dir.path()).mkpath("layouts");
    for (const QString& f : src.entryList({"*.layout"}, QDir::Files))
      QFile::copy(src.filePath(f), dir.filePath("layouts/" + f));
    his::setProgramDir(dir.path());
    return true;
  }();
  (void)made;
  return dir;
}

}  // namespace his::bench
