#include "core/printer_setup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/messages.h"

namespace his {

QPrinter& CurrentPrinter() {
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

void SetPrinterPaperSize(int width, int length) {
  QPrinter& printer = CurrentPrinter();
  if (printer.isValid()) {
    printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
    return;
  }
  // The printer named may have gone away (or none was chosen yet): select
  // it again, or the default one, and look once more.
  const QString name = printer.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName();
  printer.setPrinterName(name);
  if (!printer.isValid()) ShowMessageDialog(QStringLiteral("打印设置"), QStringLiteral("获取打印设备时出错!"));
}

}  // namespace his
