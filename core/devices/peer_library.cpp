#include "core/devices/peer_library.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/devices/printer_switch.h"

namespace his {

QString StandInScript(const QString& section) {
  const IniFile ini(programFile(QStringLiteral("Login.INI")));
  QString path = ini.value(section, QStringLiteral("STANDIN")).trimmed();
  if (path.isEmpty()) return QString();
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  return QFileInfo::exists(path) ? path : QString();
}

int PeerWaitInWorkMs() {
  bool ok = false;
  const int seconds =
      IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("MAIN"), QStringLiteral("PEERWAIT")).trimmed().toInt(&ok);
  // Text that is no whole number, or a value outside the range, falls back to 5 seconds: 30 gives
  // 30000 ms, 4000 gives 5000.
  return (ok && seconds >= 1 && seconds <= 3600 ? seconds : 5) * 1000;
}

PrinterScope::PrinterScope(const QString& printer) : saved_(CurrentPrinterName()) { SetDefaultPrinter(printer); }

PrinterScope::~PrinterScope() { RestoreCurrentPrinter(saved_); }

}  // namespace his
