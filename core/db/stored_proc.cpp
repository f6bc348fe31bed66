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
// The text an autonomous call is refused with when it would wait for its own session.
QString selfWaitText(const QString& procedure, const QStringList& tables) {
  return QStringLiteral("本工作站尚未提交的操作正占用%1所需的数据（%2），请先完成或取消该操作后再试。")
      .arg(procedure.toUpper(), tables.join(QLatin1Char(',')).toUpper());
}

// Whether the session's open transaction holds more than a read lock on one
// of the tables: its changed or locked rows would keep another connection
// waiting until it ends.
bool sessionHoldsRows(Database& session, const QStringList& tables) {
  if (!session.inTransaction() || tables.isEmpty()) return false;
  QStringList names;
  Binds binds;
  for (int i = 0; i < tables.size(); ++i) {
    names << ":t" + QString::number(i);
    binds.emplace_back(names.last(), tables.at(i).trimmed().toLower());
  }
  return session
             .scalar("select count(*) from pg_locks where pid = pg_backend_pid() and locktype = 'relation' "
                     "and granted and mode <> 'AccessShareLock' and relation in "
                     "(select oid from pg_class where relname in (" + names.join(',') + "))",
                     binds)
             .toInt() > 0;
}

// Runs the body in a procedure frame of the connection; leaves the frame
// keeping the work only when the call succeeded. Errors come out as DbError.
void runFramed(Database& db, const ProcInfo& info, const QString& name, ProcCall& call) {
  db.enterProcedure();
  auto undo = [&db](const DbError& cause) {
    try {
      db.leaveProcedure(false);
    } catch (const DbError& e) {
      return DbError(cause.text() + "\n" + e.text(), cause.sql());
    }
    return cause;
  };
  try {
    info.body(call);
  } catch (const DbError& e) {
    throw undo(e);
  } catch (const std::exception& e) {
    throw undo(procedureError(name, QString::fromUtf8(e.what())));
  }
  // A statement that failed inside fails the call, even when the body went on.
  if (const DbError* failed = db.procedureFailure()) throw undo(*failed);
  db.leaveProcedure(!call.failed());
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

namespace {

const ProcInfo& requireProcedure(const QString& name) {
  const ProcInfo* info = procs::findProcedure(name);
  if (!info) throw DbError("PLS-00201: identifier '" + name.toUpper() + "' must be declared");
  return *info;
}

}  // namespace

void procs::prepareProcedure(Database& db, const QString& name) {
  const ProcInfo& info = requireProcedure(name);
  if (info.prepare) info.prepare(db);
}

StoredProc& StoredProc::set(const QString& param, const QVariant& value) {
  params_[param.toUpper()] = value;
  return *this;
}

QVariant StoredProc::get(const QString& param) const { return params_.value(param.toUpper()); }

void StoredProc::exec() {
  const ProcInfo* info = &requireProcedure(name_);
  // Nothing is drawn or written for a session that is not connected, not even
  // on a connection of its own.
  db_.requireUsable(name_.toUpper());
  params_.remove("AS_YHMSG0");
  params_.remove("AS_SYSMSG");
  if (info->autonomous && db_.engine() == Engine::PostgreSQL) {
    if (sessionHoldsRows(db_, info->writes)) throw procedureError(name_, selfWaitText(name_, info->writes));
    Database& own = db_.autonomousConnection();
    ProcCall call(own, params_);
    runFramed(own, *info, name_, call);
    own.commit();
    return;
  }
  ProcCall call(db_, params_);
  runFramed(db_, *info, name_, call);
  // Only the outermost call ends the transaction. A few procedures name
  // their commit flag AD_COMMIT.
  const QVariant commitFlag = params_.contains("AS_COMMIT") ? params_.value("AS_COMMIT") : params_.value("AD_COMMIT");
  if (info->takesCommitFlag && db_.procedureDepth() == 0 && !call.failed() &&
      commitFlag.toString().trimmed().toUpper() != "N") {
    db_.commit();
  }
}

QVariant callFunction(Database& db, const QString& name, const QVariantList& args) {
  const FunctionInfo* info = procs::findFunction(name);
  if (!info) throw DbError("ORA-00904: \"" + name.toUpper() + "\": invalid identifier");
  return info->body(db, args);
}

}  // namespace his
