#include "core/db/stored_proc.h"

#include <QHash>

namespace his {

namespace {
QHash<QString, ProcInfo>& procTable() {
  static QHash<QString, ProcInfo> t;
  return t;
}
QHash<QString, FunctionInfo>& fnTable() {
  static QHash<QString, FunctionInfo> t;
  return t;
}
int g_procDepth = 0;

// One autonomous connection per session connection, opened on first use and
// reopened when the session has connected elsewhere since.
Database& autonomousConnection(Database& session) {
  static QHash<QString, Database*> conns;
  Database*& own = conns[session.connectionName()];
  if (!own) own = new Database(session.connectionName() + "_autonomous");
  const ConnectionSettings& s = session.settings();
  const ConnectionSettings& o = own->settings();
  if (!own->isConnected() || o.server != s.server || o.user != s.user || o.password != s.password) {
    own->connect(s);
  }
  return *own;
}
}  // namespace

bool ProcCall::has(const QString& name) const { return params_.contains(name.toUpper()); }
QVariant ProcCall::value(const QString& name) const { return params_.value(name.toUpper()); }
QString ProcCall::text(const QString& name) const { return rawText(name).trimmed(); }
QString ProcCall::rawText(const QString& name) const { return value(name).toString(); }
double ProcCall::number(const QString& name) const {
  bool ok = false;
  const double d = value(name).toString().trimmed().toDouble(&ok);
  return ok ? d : 0.0;
}
qint64 ProcCall::integer(const QString& name) const {
  return static_cast<qint64>(roundToScale(number(name), 0));
}
Money ProcCall::money(const QString& name) const { return Money::fromVariant(value(name)); }
void ProcCall::set(const QString& name, const QVariant& value) { params_[name.toUpper()] = value; }
void ProcCall::fail(const QString& userMessage, const QString& detail) {
  set("AS_YHMSG0", userMessage);
  set("AS_SYSMSG", detail);
}
bool ProcCall::failed() const { return !text("AS_YHMSG0").isEmpty(); }

DbError procedureError(const QString& procedure, const QString& message) {
  return DbError("ORA-20001: " + message + "\nORA-06512: at \"" + procedure.toUpper() + "\"");
}

namespace procs {
void registerProcedure(ProcInfo info) {
  const QString key = info.name.toUpper();
  procTable().insert(key, std::move(info));
}
void registerFunction(FunctionInfo info) {
  const QString key = info.name.toUpper();
  fnTable().insert(key, std::move(info));
}
const ProcInfo* findProcedure(const QString& name) {
  auto it = procTable().constFind(name.trimmed().toUpper());
  return it == procTable().constEnd() ? nullptr : &it.value();
}
const FunctionInfo* findFunction(const QString& name) {
  auto it = fnTable().constFind(name.trimmed().toUpper());
  return it == fnTable().constEnd() ? nullptr : &it.value();
}
}  // namespace procs

StoredProc& StoredProc::set(const QString& param, const QVariant& value) {
  params_[param.toUpper()] = value;
  return *this;
}

QVariant StoredProc::get(const QString& param) const { return params_.value(param.toUpper()); }

void StoredProc::exec() {
  const ProcInfo* info = procs::findProcedure(name_);
  if (!info) throw DbError("PLS-00201: identifier '" + name_.toUpper() + "' must be declared");
  params_.remove("AS_YHMSG0");
  params_.remove("AS_SYSMSG");
  if (info->autonomous && db_.engine() == Engine::PostgreSQL) {
    Database& own = autonomousConnection(db_);
    ProcCall call(own, params_);
    try {
      info->body(call);
      own.commit();
    } catch (const DbError&) {
      own.rollback();
      throw;
    } catch (const std::exception& e) {
      own.rollback();
      throw procedureError(name_, QString::fromUtf8(e.what()));
    }
    return;
  }
  ProcCall call(db_, params_);
  const QString sp = "his_proc_" + QString::number(++g_procDepth);
  try {
    db_.savepoint(sp);
    info->body(call);
    db_.releaseSavepoint(sp);
  } catch (const DbError&) {
    --g_procDepth;
    try { db_.rollbackToSavepoint(sp); } catch (const DbError&) {}
    throw;
  } catch (const std::exception& e) {
    --g_procDepth;
    try { db_.rollbackToSavepoint(sp); } catch (const DbError&) {}
    throw procedureError(name_, QString::fromUtf8(e.what()));
  }
  --g_procDepth;
  if (info->takesCommitFlag && !call.failed() &&
      params_.value("AS_COMMIT").toString().trimmed().toUpper() != "N") {
    db_.commit();
  }
}

QVariant callFunction(Database& db, const QString& name, const QVariantList& args) {
  const FunctionInfo* info = procs::findFunction(name);
  if (!info) throw DbError("ORA-00904: \"" + name.toUpper() + "\": invalid identifier");
  return info->body(db, args);
}

}  // namespace his
