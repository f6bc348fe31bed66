#include "core/devices/printer_switch.h"

#include "core/devices/printer_setup.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"

#include "core/db/database.h"
#include "core/params/system_params.h"

namespace his {

namespace {
QString& currentPrinter() {
  static QString name;
  return name;
}
}  // namespace

void SetDefaultPrinter(const QString& name, bool switchAllowed) {
  if (!switchAllowed) return;
  QString n = name.trimmed();
  if (n.isEmpty()) return;
  // The configured names may carry a "cn..." tail that is no part of the
  // printer's own name.
  const int cut = n.indexOf(QLatin1String("cn"), 0, Qt::CaseSensitive);
  if (cut >= 0) n.truncate(cut);
  n = n.trimmed();
  if (n.isEmpty()) return;
  currentPrinter() = n;
  // Jobs that print on the program's current printer follow the switch
  // (there is no printer object before the application exists).
  if (QCoreApplication::instance()) ApplyCurrentPrinter(CurrentPrinter());
}

void SetDefaultPrinter(const QString& name) {
  SetDefaultPrinter(name, StoreParam(QStringLiteral("ZY_SFYDDYJ"), QStringLiteral("N")).trimmed().toUpper() ==
                              QLatin1String("Y"));
}

void RestoreCurrentPrinter(const QString& saved) {
  if (currentPrinter() == saved) return;
  currentPrinter() = saved;
  if (QCoreApplication::instance()) CurrentPrinter().setPrinterName(saved);
}

QString CurrentPrinterName() { return currentPrinter(); }

QString WorkstationDefaultPrinterName() {
  const QString named =
      IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("Printer"), QStringLiteral("DEFAULT")).trimmed();
  return named.isEmpty() ? QPrinterInfo::defaultPrinterName() : named;
}

void ApplyCurrentPrinter(QPrinter& printer) {
  if (!currentPrinter().isEmpty()) printer.setPrinterName(currentPrinter());
}

}  // namespace his
