#pragma once
// A program folder of its own for each printing test, holding a copy of the
// shipped layouts (the program reads layouts only from its own folder).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/base/app_paths.h"
#include "printing/rp_preview_form.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::printing::testing {

// Copies the layouts of the source tree into <dir>/layouts.
inline void InstallShippedLayouts(const QString& dir) {
  const QDir src(his::testing::SourceDir() + "/layouts");
  QDir(dir).mkpath(QStringLiteral("layouts"));
  for (const QString& f : src.entryList({QStringLiteral("*.layout")}, QDir::Files))
    QFile::copy(src.filePath(f), QDir(dir).filePath(QStringLiteral("layouts/") + f));
}

// A temporary folder whose path holds no "cn": the printer switch cuts a
// printer name at its first "cn", so a "pdf:<folder>" name must avoid it.
inline std::unique_ptr<QTemporaryDir> CleanTempDir() {
  for (;;) {
    auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/wfprint-XXXXXX"));
    if (!d->path().contains(QLatin1String("cn"))) return d;
  }
}

// The bill preview windows open now, oldest first.
inline std::vector<TFormRpPreview*> OpenPreviews() {
  std::vector<TFormRpPreview*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TFormRpPreview*>(w); p && p->isVisible()) out.push_back(p);
  return out;
}
inline void CloseAllPreviews() {
  for (TFormRpPreview* p : OpenPreviews()) p->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// A program folder with the shipped layouts, no database.
class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    his::testing::ensureApplication();
    dir_ = CleanTempDir();
    setProgramDir(dir_->path());
    InstallShippedLayouts(dir_->path());
  }
  void TearDown() override { setProgramDir(QString()); }
  QString programDir() const { return dir_->path(); }

  std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace his::printing::testing
