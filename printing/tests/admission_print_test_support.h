#pragma once
// What the tests of the admission prints share: a database test with the
// shipped layouts, a PDF printer folder, the session's printer and switch
// values put back afterwards, and readers of printed PDFs and code pictures.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <dmtx.h>

#include <memory>

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

namespace his::printing::testing {

inline bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, laid out as on the page.
inline QString PdfText(const QString& pdf) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// What a scanner reads from the first page of a PDF: the page rasterised as a
// printer would put it on paper, then read by dmtxread.
inline QString ScanPdf(const QString& pdf, const QString& workDir) {
  const QString base = QDir(workDir).filePath(QStringLiteral("scan"));
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                       QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
  return RunTool(QStringLiteral("dmtxread"), {QStringLiteral("-N1"), base + QStringLiteral(".png")}).trimmed();
}

// What libdmtx's decoder reads from a picture (given a white quiet zone of
// its own); empty when it finds no code.
inline QString DecodePicture(const QImage& picture) {
  const int quiet = 16;
  QImage img(picture.width() + 2 * quiet, picture.height() + 2 * quiet, QImage::Format_RGB888);
  img.fill(Qt::white);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) img.setPixel(x + quiet, y + quiet, picture.pixel(x, y));
  // libdmtx wants rows without padding, the first row at the top.
  QByteArray pixels;
  for (int y = 0; y < img.height(); ++y)
    pixels.append(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 3);
  DmtxImage* image = dmtxImageCreate(reinterpret_cast<unsigned char*>(pixels.data()), img.width(), img.height(),
                                     DmtxPack24bppRGB);
  DmtxDecode* dec = dmtxDecodeCreate(image, 1);
  QString text;
  if (DmtxRegion* reg = dmtxRegionFindNext(dec, nullptr)) {
    if (DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined)) {
      text = QString::fromLatin1(reinterpret_cast<const char*>(msg->output), int(msg->outputIdx));
      dmtxMessageDestroy(&msg);
    }
    dmtxRegionDestroy(&reg);
  }
  dmtxDecodeDestroy(&dec);
  dmtxImageDestroy(&image);
  return text;
}

// A database test with the shipped layouts in its program folder and a PDF
// printer folder; the session, the parameter store and the current printer
// are put back afterwards.
class AdmissionPrintTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    ensureApplication();
    session_ = Session();
    params_ = Params();
    printer_ = CurrentPrinterName();
    InstallShippedLayouts(programDir());
    pdfDir_ = CleanTempDir();
    Session().OperatorId = 7;
    Session().OperatorName = QStringLiteral("张收费");
    Session().OperatorBadge = QStringLiteral("0007");
    Session().DefaultPrinterName = PdfPrinter(QStringLiteral("default"));
    SetDefaultPrinter(Session().DefaultPrinterName, true);
  }
  void TearDown() override {
    reader_.reset();
    if (!IsSkipped()) {
      Session() = session_;
      Params() = params_;
      SysParams.reset();
      if (!printer_.isEmpty()) SetDefaultPrinter(printer_, true);
    }
    DbTest::TearDown();
  }
  static void ensureApplication() { his::testing::ensureApplication(); }

  // A "pdf:" printer writing into a folder of the test.
  QString PdfPrinter(const QString& name) const { return QStringLiteral("pdf:") + PdfFolder(name); }
  QString PdfFolder(const QString& name) const { return QDir(pdfDir_->path()).filePath(name); }
  QStringList PdfJobs(const QString& name) const {
    QStringList out;
    const QDir d(PdfFolder(name));
    for (const QString& f : d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) out << d.filePath(f);
    return out;
  }

  // Loads the session's parameter store from these system parameters.
  void StoreParams(const QList<QPair<QString, QString>>& values) {
    for (const auto& [name, value] : values) {
      db().exec(QStringLiteral("delete from XT_XTCS00 where NAME00 = :n"), {{QStringLiteral(":n"), name}});
      db().exec(QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)"),
                {{QStringLiteral(":n"), name}, {QStringLiteral(":v"), value}});
    }
    db().commit();
    SysParams = std::make_unique<Tparameter>(QStringLiteral("ZYSF"));
  }

  qint64 Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  // The same read by another workstation: only what was committed.
  qint64 Committed(const QString& sql, const Binds& binds = {}) {
    if (!reader_) reader_ = openSecondConnection(QStringLiteral("committed_reader"));
    const qint64 v = reader_->scalar(sql, binds).toLongLong();
    reader_->rollback();
    return v;
  }
  // Another workstation's connection that gives up a lock wait quickly.
  std::unique_ptr<Database> OtherDesk(const QString& name) {
    ConnectionSettings s = db().settings();
    s.lockWaitMs = 300;
    auto d = std::make_unique<Database>(name);
    d->connect(s);
    return d;
  }

  std::unique_ptr<QTemporaryDir> pdfDir_;
  std::unique_ptr<Database> reader_;

 private:
  SessionState session_;
  SystemParamValues params_;
  QString printer_;
};

}  // namespace his::printing::testing
