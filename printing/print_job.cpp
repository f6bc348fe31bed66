/*
 * Turns a prepared report and a printer name into either a numbered PDF file or a native print
 * job. Both routes look up the name's offset first and pass it on to the drawing code. Failure
 * comes back as a message text, so callers test for an empty string rather than catch an
 * exception.
 */
#include "printing/print_job.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/devices/printer_switch.h"
#include "printing/page_painter.h"

namespace his::printing {

QPointF PrinterOffset(const QString& printerName) {
  const QString name = printerName.trimmed();
  if (name.isEmpty()) return {};
  const IniFile ini(programFile(QStringLiteral("Login.INI")));
  const QStringList parts = ini.value(QStringLiteral("Printer"), name).split(',');
  // Only a complete pair counts: "1.5,-2" gives (1.5, -2), while "1.5", "1,2,3" and "1,x" all give
  // (0, 0). A half-readable entry therefore never shifts the page along one axis alone.
  if (parts.size() != 2) return {};
  bool okX = false, okY = false;
  const double x = parts[0].trimmed().toDouble(&okX);
  const double y = parts[1].trimmed().toDouble(&okY);
  return okX && okY ? QPointF(x, y) : QPointF();
}

QString PdfPrinterFolder(const QString& printerName) {
  const QString n = printerName.trimmed();
  if (!n.startsWith(QLatin1String("pdf:"), Qt::CaseInsensitive)) return {};
  // Skips the four characters of the prefix: "PDF: out" gives "out". A bare "pdf:" gives an empty
  // folder, the same result as an ordinary printer name, so PrintOnPrinter has to tell the two
  // apart.
  const QString folder = n.mid(4).trimmed();
  // A workstation names its folder once for every desk it runs from: a
  // relative folder lies in the program folder, not wherever it was started.
  if (folder.isEmpty() || !QDir::isRelativePath(folder)) return folder;
  return QDir::cleanPath(QDir(programDir()).filePath(folder));
}

namespace {

QString nextJobFile(const QString& folder) {
  static const QRegularExpression re(QStringLiteral("^job-(\\d+)\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
  int last = 0;
  for (const QString& f : QDir(folder).entryList(QDir::Files)) {
    const auto m = re.match(f);
    // Takes the highest number, not the file count, so gaps are not filled: after job-0001 and
    // job-0007 comes job-0008. Digits too large for an int convert to 0 and are ignored.
    if (m.hasMatch()) last = qMax(last, m.captured(1).toInt());
  }
  // Four digits are a minimum width, so job-9999 is followed by job-10000.
  return QDir(folder).filePath(QStringLiteral("job-%1.pdf").arg(last + 1, 4, 10, QChar('0')));
}

}  // namespace

QString PrintOnPrinter(const PreparedReport& report, const QString& printerName) {
  const QPointF offset = PrinterOffset(printerName);
  const QString folder = PdfPrinterFolder(printerName);
  // The second test catches a bare "pdf:", which must be refused below instead of being tried as a
  // real printer's name.
  if (!folder.isEmpty() || printerName.trimmed().compare(QLatin1String("pdf:"), Qt::CaseInsensitive) == 0) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) return QStringLiteral("打印文件夹无法使用: ") + folder;
    const QString file = nextJobFile(folder);
    if (!WritePdf(report, file, offset)) return QStringLiteral("无法写入打印文件: ") + file;
    return {};
  }
  if (printerName.trimmed().isEmpty()) return QStringLiteral("没有可用的打印机!");
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(printerName.trimmed());
  // QPrinter can fall back to PDF output when it has no native printer to use, so the format is
  // checked as well as the validity.
  if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat)
    return QStringLiteral("打印机不可用: ") + printerName;
  printer.setDocName(report.title);
  if (!PaintReport(printer, report, offset)) return QStringLiteral("打印失败: ") + printerName;
  return {};
}

QString ActivePrinterName() {
  const QString current = CurrentPrinterName();
  return current.isEmpty() ? WorkstationDefaultPrinterName() : current;
}

QString PrintOnCurrentPrinter(const PreparedReport& report) { return PrintOnPrinter(report, ActivePrinterName()); }

}  // namespace his::printing
