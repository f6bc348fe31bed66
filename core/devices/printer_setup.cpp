#include "core/devices/printer_setup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/messages/messages.h"

namespace his {

QPrinter& CurrentPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

bool HasPrintDevice(const QPrinter& printer) {
  if (!printer.isValid()) return false;
  return !(printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty());
}

void SetPrinterPaperSize(int width, int length) {
  QPrinter& printer = CurrentPrinter();
  if (HasPrintDevice(printer)) {
    printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
    return;
  }
  // The printer may have gone away, or none was there at start-up: select
  // the named one, or the system's default, again and look once more.
  const QString name = printer.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName();
  if (!name.isEmpty()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
  }
  if (!HasPrintDevice(printer)) ShowMessageDialog(QStringLiteral("打印设置"), QStringLiteral("获取打印设备时出错!"));
}

}  // namespace his
