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
#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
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

// Two PDF printers for the prints that switch to the operator's bill
// printer: `billPrinter` for that one, `other` made current first (`before`,
// the printer a print must leave current). The printer current before the
// pair comes back when it goes.
struct PdfPrinterPair {
  std::unique_ptr<QTemporaryDir> billPrinter = CleanTempDir();
  std::unique_ptr<QTemporaryDir> other = CleanTempDir();
  QString saved = CurrentPrinterName();
  QString before;
  PdfPrinterPair() {
    SetDefaultPrinter(QStringLiteral("pdf:") + other->path(), true);
    before = CurrentPrinterName();
  }
  ~PdfPrinterPair() { RestoreCurrentPrinter(saved); }
  PdfPrinterPair(const PdfPrinterPair&) = delete;
  PdfPrinterPair& operator=(const PdfPrinterPair&) = delete;
  QString billPrinterName() const { return QStringLiteral("pdf:") + billPrinter->path(); }
  // The operator prints daily bills straight, on `billPrinter` when the
  // switch is allowed.
  void PrintDailyBillsStraightOnIt() const {
    Params().DailyBillForm = QStringLiteral("Y");
    Params().ParamQDDYSFMRQTDYJ = QStringLiteral("Y");
    Params().DailyBillPrinter = billPrinterName();
  }
  static qsizetype Pdfs(const QTemporaryDir& d) {
    return QDir(d.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
  }
  qsizetype onBillPrinter() const { return Pdfs(*billPrinter); }
  qsizetype elsewhere() const { return Pdfs(*other); }
};

// Where the rows of a band with columns stand: the top-left corners of the
// named field, page by page in print order.
inline std::vector<QPointF> PlacesOf(const PreparedReport& report, const QString& field) {
  std::vector<QPointF> out;
  for (const PreparedPage& p : report.pages)
    for (const PreparedItem& i : p.items)
      if (i.name.compare(field, Qt::CaseInsensitive) == 0) out.push_back(i.rect.topLeft());
  return out;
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
