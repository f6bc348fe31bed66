#pragma once
// Stored procedures and functions of the schema, written in C++.
//
// They are called the way the hospital's schema procedures are: parameters by
// name (AD_ numbers, AS_ texts), outputs AS_YHMSG0 (the operator's message,
// empty on success) and AS_SYSMSG (the detail), AS_COMMIT = "N" to leave the
// commit to the caller.
//
// A procedure runs inside the caller's transaction, as one unit: a call that
// fails leaves none of its own writes, however it fails (an exception, a
// failed statement, or a message in AS_YHMSG0 after it has written), and the
// caller's earlier work stays. An exception reaches the caller as a DbError;
// a failed statement inside fails the whole call even when the body catches
// it. A procedure called by another never commits; only the outermost call
// honours the commit flag.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his {

class ProcCall {
 public:
  ProcCall(Database& db, QVariantMap& params) : db_(db), params_(params) {}
  Database& db() { return db_; }

  bool has(const QString& name) const;
  QVariant value(const QString& name) const;
  QString text(const QString& name) const;       // trimmed; "" when absent
  QString rawText(const QString& name) const;    // as passed
  double number(const QString& name) const;      // 0 when absent or not a number
  qint64 integer(const QString& name) const;
  Money money(const QString& name) const;
  void set(const QString& name, const QVariant& value);
  // Shorthand for the usual failure: the operator's message and the detail.
  void fail(const QString& userMessage, const QString& detail = {});
  bool failed() const;

 private:
  Database& db_;
  QVariantMap& params_;
};

// A procedure error raised the way the schema raises its own: the text starts
// with an application error code so that the error dialog can cut it down.
DbError procedureError(const QString& procedure, const QString& message);

struct ProcInfo {
  QString name;
  std::function<void(ProcCall&)> body;
  // Procedures that take AS_COMMIT commit their own work on success unless
  // the caller passes "N".
  bool takesCommitFlag = false;
  // Counters and similar: on PostgreSQL the procedure runs and commits on a
  // connection of its own, so that no workstation waits for another's open
  // transaction (the server's autonomous transaction). On SQLite, where one
  // connection writes at a time, it runs inside the caller's transaction.
  bool autonomous = false;
  // The tables an autonomous procedure writes. While the session itself holds
  // uncommitted changes or locks on one of them, the call would wait for the
  // session that made it: it is refused at once instead.
  QStringList writes = {};
  // Prepares on a connection the statements the procedure keeps prepared,
  // ahead of its first call (a desk that calls it, as it opens); writes
  // nothing. Empty for a procedure that keeps none.
  std::function<void(Database&)> prepare = {};
};

struct FunctionInfo {
  QString name;
  std::function<QVariant(Database&, const QVariantList&)> body;
};

namespace procs {
void registerProcedure(ProcInfo info);
void registerFunction(FunctionInfo info);
const ProcInfo* findProcedure(const QString& name);
const FunctionInfo* findFunction(const QString& name);
// Prepares the statements the named procedure keeps prepared (see
// ProcInfo::prepare); throws DbError for an unknown procedure.
void prepareProcedure(Database& db, const QString& name);
}  // namespace procs

// One call of a stored procedure, filled by name and executed once.
class StoredProc {
 public:
  StoredProc(Database& db, QString name) : db_(db), name_(std::move(name)) {}
  StoredProc& set(const QString& param, const QVariant& value);
  // Runs the procedure. Throws DbError when it is unknown, raises or a
  // statement of it fails, and while the session is not connected.
  void exec();
  QVariant get(const QString& param) const;
  QString text(const QString& param) const { return get(param).toString().trimmed(); }
  QString userMessage() const { return text("AS_YHMSG0"); }
  QString systemMessage() const { return text("AS_SYSMSG"); }
  bool succeeded() const { return userMessage().isEmpty(); }
  void clear() { params_.clear(); }

 private:
  Database& db_;
  QString name_;
  QVariantMap params_;
};

// A stored function called with positional arguments, as in "select SF_X(a, b) from dual".
QVariant callFunction(Database& db, const QString& name, const QVariantList& args = {});

}  // namespace his
