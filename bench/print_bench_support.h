#pragma once
// What the print benchmarks share besides their yardstick: a program folder
// holding the shipped layouts, so the prints find them as they would beside
// the program, and their main().
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "bench/scaled_demo.h"
#include "core/base/app_paths.h"
#include "schema/schema.h"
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

enum class WithProcedures { No, Yes };

// main() of a print benchmark: Qt's offscreen platform unless
// QT_QPA_PLATFORM names another, the application object the painters need,
// the stored procedures when the data read calls them, then the benchmarks
// `registerAll` adds (none: those the file declares itself) run as the
// command line selects.
inline int RunPrintBenchmarks(int argc, char** argv, void (*registerAll)(),
                              WithProcedures procedures = WithProcedures::No) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  if (procedures == WithProcedures::Yes) schema::registerProcedures();
  return RunBenchmarks(argc, argv, registerAll);
}

}  // namespace his::bench
