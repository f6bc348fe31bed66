#include "core/shell/main_services.h"

#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"

namespace his {

MainServices& Services() {
  static MainServices s;
  return s;
}

bool CallCheckLoginDeptHospital() {
  return Services().checkLoginDeptHospital ? Services().checkLoginDeptHospital() : true;
}

bool CallCheckMachineWindow() {
  return Services().checkMachineWindow ? Services().checkMachineWindow() : true;
}

void CallAfterRelogin() {
  if (Services().afterRelogin) Services().afterRelogin();
}

void CallSendVoiceShowRequest(const QString& kind, const QString& text) {
  if (Services().sendVoiceShowRequest) Services().sendVoiceShowRequest(kind, text);
}

namespace {

struct ValueSource {
  const char* name;
  bool operatorSetting;  // XT_YHCS00 of the operator, else XT_XTCS00
  const char* code;
  const char* fallback;
};

// The session values the main window reads, and where they live until the
// parameter loader holds them.
// The session values the window reads, from the typed parameters of the
// last load; anything else from the parameter store.
QString typedValue(const QString& name, bool* found) {
  const SystemParamValues& p = Params();
  *found = true;
  if (name == QLatin1String("ShowToolbar")) return p.ShowToolbar;
  if (name == QLatin1String("InvoicingSystemOn")) return p.InvoicingSystemOn.isEmpty() ? QStringLiteral("N") : p.InvoicingSystemOn;
  if (name == QLatin1String("ParamRYDJSFFZ")) return p.ParamRYDJSFFZ;
  if (name == QLatin1String("ParamCXJSSFSPYCXJSFKCL")) return p.ParamCXJSSFSPYCXJSFKCL;
  if (name == QLatin1String("ParamSFQYCZPJKPJK")) return p.ParamSFQYCZPJKPJK;
  *found = false;
  return {};
}

}  // namespace

QString SessionValue(const QString& name) {
  if (Services().sessionValue) return Services().sessionValue(name);
  bool found = false;
  const QString v = typedValue(name, &found);
  if (found) return v.trimmed();
  return SysParams ? SysParams->GetCS(name, QStringLiteral("N")).trimmed() : QStringLiteral("N");
}

void EndProgram() {
  RequestTerminate();
  if (Services().endProgram) Services().endProgram();
}

}  // namespace his
