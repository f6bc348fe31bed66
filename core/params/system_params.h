#pragma once
// System parameters: the parameter store of one system code and the typed
// session values loaded from the catalogue at every log-in.

#include <QList>
#include <QString>
#include <memory>

#include "core/params/parameter_catalogue.h"

namespace his {

// One parameter of the store: its code and value, both trimmed.
struct TCS {
  QString Name;
  QString Value;
};

// The parameters of one system code that serve the login department's
// hospital, in the order the database gave them.
class Tparameter {
 public:
  Tparameter() = default;
  // Creates the store and loads it.
  explicit Tparameter(const QString& systemCode);

  // (Re)fills the store from XT_XTCS00. A failure is shown in a plain box and
  // leaves the store as it was before the call.
  void LoadParameter(const QString& systemCode);
  // The value of the first parameter whose code equals `name` (trimmed,
  // case-insensitive), or `defaultValue` when there is none or it is empty.
  // Values are not interpreted: switches are compared with "Y" by the caller.
  QString GetCS(const QString& name, const QString& defaultValue) const;

  const QList<TCS>& entries() const { return items_; }

 private:
  QList<TCS> items_;
};

// The session's parameter store, created by the log-in.
extern std::unique_ptr<Tparameter> SysParams;
// A value of the session's store: the rows that serve this system and the
// login department's hospital. `def` while no log-in has loaded a store.
// Switches are read here, so a row meant for another subsystem or hospital
// never turns one on for this desk.
QString StoreParam(const QString& name, const QString& def);

// The typed parameter values of the session (written by LoadSystemParams and,
// for operator settings, by the forms that save them).
SystemParamValues& Params();
// Puts back the values of a fresh process (every catalogue default).
void ResetSystemParams();

// Loads the operator settings and the catalogue's typed values (the main
// window's start checks call it at every log-in). The load works on a copy and
// puts it in use only when every step succeeded; otherwise it throws
// ParameterLoadError naming the parameter (or table) and the previous values
// stay in use.
void LoadSystemParams();

// The automatic hand-in cut-off of a hospital (the database function
// SF_ZY_getZDJKSJ); empty means none configured, and the cut-off is then
// "17:30:00". nullptr puts back the schema's function.
using AutoHandInTimeReader = QString (*)(const QString& hospitalId);
void SetAutoHandInTimeReader(AutoHandInTimeReader reader);
// The last step of a load (LoadNonTaxBillFlag unless replaced; nullptr puts it back).
using ParamLoadStep = void (*)();
void SetNonTaxBillFlagLoader(ParamLoadStep loader);

}  // namespace his
