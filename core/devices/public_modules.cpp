/*
 * Runs a named public module either through the installed provider or through a library that
 * VerifiedPublicModuleLibrary() accepts. While a provider is set the library is not tried, even
 * when the provider fails. On the library path the session's values are turned into plain C data,
 * handed over for a single call, and the library is unloaded again.
 */
#include "core/devices/public_modules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include "core/base/app_paths.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"

namespace his {

namespace {
// The provider must stay alive until it is replaced or removed with nullptr.
PublicModuleProvider* g_provider = nullptr;
}

void SetPublicModuleProvider(PublicModuleProvider* provider) { g_provider = provider; }

QString VerifiedPublicModuleLibrary() {
  const IniFile ini(programFile("Login.INI"));
  QString path = ini.value("PUBLICMODULE", "LIBRARY").trimmed();
  const QString digest = ini.value("PUBLICMODULE", "SHA256").trimmed().toLower();
  if (path.isEmpty() || digest.isEmpty()) return {};
  if (QDir::isRelativePath(path)) path = QDir(programDir()).filePath(path);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return {};
  // toHex() gives lower-case digits, which is why the configured digest is lower-cased before the
  // comparison.
  return QString::fromLatin1(hash.result().toHex()) == digest ? path : QString();
}

void RunPublicModule(const QString& moduleName) {
  if (g_provider) {
    try {
      g_provider->run(moduleName, PluginVars, frmDB ? frmDB->DBHis.connectionName() : QString());
    } catch (...) {
      ShowMessageBox("dll_public   Error!", BoxPlain);
    }
    return;
  }
  const QString path = VerifiedPublicModuleLibrary();
  if (path.isEmpty()) return;
  QLibrary lib(path);
  if (!lib.load()) return;
  auto fn = reinterpret_cast<HisDllPublicFn>(lib.resolve("dll_public"));
  if (fn) {
    // These arrays own the UTF-8 bytes that vars points into, so they must outlive the call to fn;
    // pointers taken from temporaries would dangle.
    const QByteArray name = moduleName.toUtf8(), opName = PluginVars.operatorName.toUtf8(),
                     badge = PluginVars.operatorBadge.toUtf8(), hosp = PluginVars.hospitalName.toUtf8(),
                     dept = PluginVars.deptName.toUtf8(),
                     conn = (frmDB ? frmDB->DBHis.connectionName() : QString()).toUtf8();
    const HisPluginVars vars{opName.constData(), badge.constData(), PluginVars.operatorId,
                             hosp.constData(),   dept.constData(),  PluginVars.deptId};
    if (fn(name.constData(), &vars, conn.constData()) != 0) ShowMessageBox("dll_public   Error!", BoxPlain);
  }
  lib.unload();
}

}  // namespace his
