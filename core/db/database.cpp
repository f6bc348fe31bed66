#include "core/db/database.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <atomic>
#include <cmath>

namespace his {

void registerSqliteFunctions(QSqlDatabase& db);  // sqlite_functions.cpp

namespace {

QString errorText(const QSqlError& e) {
  QString t = e.databaseText().trimmed();
  QString d = e.driverText().trimmed();
  if (t.isEmpty()) return d;
  if (d.isEmpty() || t.contains(d)) return t;
  return t + " (" + d + ")";
}

std::atomic<int> g_sessionCounter{0};

}  // namespace

Engine engineFromName(const QString& name) {
  const QString n = name.trimmed().toUpper();
  if (n == "POSTGRESQL" || n == "PG" || n == "POSTGRES" || n == "QPSQL") return Engine::PostgreSQL;
  return Engine::SQLite;
}

QString engineName(Engine e) { return e == Engine::PostgreSQL ? "POSTGRESQL" : "SQLITE"; }

double roundToScale(double v, int scale) {
  const double f = std::pow(10.0, scale);
  // A small nudge keeps values like 2.675 (stored as 2.67499999...) on the
  // side a cashier would round them to.
  const double x = v * f;
  const double r = std::round(x + (x >= 0 ? 1e-7 : -1e-7));
  return r / f;
}

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

Database::~Database() { disconnect(); }

QSqlDatabase Database::qdb() const { return QSqlDatabase::database(name_, false); }

bool Database::isConnected() const {
  return QSqlDatabase::contains(name_) && qdb().isOpen();
}

void Database::connect(const ConnectionSettings& settings) {
  disconnect();
  settings_ = settings;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(
        settings.engine == Engine::PostgreSQL ? "QPSQL" : "QSQLITE", name_);
    if (settings.engine == Engine::SQLite) {
      db.setDatabaseName(settings.server);
      db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
    } else {
      QStringList extra;
      for (const QString& part : settings.server.split(' ', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq < 0) continue;
        const QString k = part.left(eq).trimmed().toLower();
        const QString v = part.mid(eq + 1).trimmed();
        if (k == "host") db.setHostName(v);
        else if (k == "port") db.setPort(v.toInt());
        else if (k == "dbname") db.setDatabaseName(v);
        else if (k == "user" && settings.user.isEmpty()) db.setUserName(v);
        else extra << part;
      }
      if (!settings.user.isEmpty()) db.setUserName(settings.user);
      db.setPassword(settings.password);
      if (!extra.isEmpty()) db.setConnectOptions(extra.join(';'));
      // Exact decimals arrive as text so that money never passes through a double.
      db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (!db.open()) {
      const QString text = errorText(db.lastError());
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name_);
      throw DbError(text.isEmpty() ? QStringLiteral("cannot open the database") : text);
    }
    if (settings.engine == Engine::SQLite) {
      registerSqliteFunctions(db);
      QSqlQuery q(db);
      q.exec("PRAGMA journal_mode=WAL");
      q.exec("PRAGMA synchronous=NORMAL");
      sessionId_ = QString::number(QCoreApplication::applicationPid()) + "-" +
                   QString::number(++g_sessionCounter);
    } else {
      QSqlQuery q(db);
      if (q.exec("select pg_backend_pid()") && q.next()) sessionId_ = q.value(0).toString();
      q.exec("SET client_min_messages TO WARNING");
    }
  }
  inTx_ = false;
  savepointDepth_ = 0;
}

void Database::disconnect() {
  if (!QSqlDatabase::contains(name_)) return;
  {
    QSqlDatabase db = qdb();
    if (db.isOpen()) {
      if (inTx_) db.rollback();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name_);
  inTx_ = false;
  savepointDepth_ = 0;
}

bool Database::isCommitText(const QString& sql, bool* rollback) {
  QString s = sql.trimmed().toLower();
  if (s.endsWith(';')) s.chop(1);
  s = s.trimmed();
  if (s.endsWith(" work")) s.chop(5);
  if (s == "commit") { *rollback = false; return true; }
  if (s == "rollback") { *rollback = true; return true; }
  return false;
}

void Database::ensureTransaction() {
  if (inTx_ || !settings_.explicitTransactions) return;
  QSqlDatabase db = qdb();
  if (!db.transaction()) throw DbError(errorText(db.lastError()), "BEGIN");
  inTx_ = true;
}

void Database::commit() {
  if (!isConnected()) throw DbError("the database is not connected");
  if (!inTx_) return;
  QSqlDatabase db = qdb();
  if (!db.commit()) {
    const QString text = errorText(db.lastError());
    db.rollback();
    inTx_ = false;
    throw DbError(text, "COMMIT");
  }
  inTx_ = false;
  savepointDepth_ = 0;
}

void Database::rollback() {
  if (!isConnected()) throw DbError("the database is not connected");
  if (!inTx_) return;
  QSqlDatabase db = qdb();
  const bool ok = db.rollback();
  inTx_ = false;
  savepointDepth_ = 0;
  if (!ok) throw DbError(errorText(db.lastError()), "ROLLBACK");
}

void Database::savepoint(const QString& name) {
  ensureTransaction();
  QSqlQuery q(qdb());
  if (inTx_ && !q.exec("SAVEPOINT " + name)) throw DbError(errorText(q.lastError()), "SAVEPOINT");
}

void Database::releaseSavepoint(const QString& name) {
  if (!inTx_) return;
  QSqlQuery q(qdb());
  if (!q.exec("RELEASE SAVEPOINT " + name)) throw DbError(errorText(q.lastError()), "RELEASE");
}

void Database::rollbackToSavepoint(const QString& name) {
  if (!inTx_) return;
  QSqlQuery q(qdb());
  if (!q.exec("ROLLBACK TO SAVEPOINT " + name)) throw DbError(errorText(q.lastError()), "ROLLBACK TO");
  q.exec("RELEASE SAVEPOINT " + name);
}

QSqlQuery Database::run(const QString& sql, const Binds& binds, bool forwardOnly) {
  if (!isConnected()) throw DbError("the database is not connected", sql);
  ensureTransaction();
  QSqlDatabase db = qdb();
  // PostgreSQL aborts the whole transaction on any failed statement; a
  // savepoint around each one keeps the failure to that statement alone.
  const bool guard = inTx_ && settings_.engine == Engine::PostgreSQL;
  QSqlQuery ctl(db);
  if (guard && !ctl.exec("SAVEPOINT his_stmt")) throw DbError(errorText(ctl.lastError()), sql);
  QSqlQuery q(db);
  // A forward-only result on PostgreSQL is fetched row by row and is cut off
  // by the next statement on the connection (the savepoint release below):
  // inside a guarded transaction the whole result is fetched at once.
  q.setForwardOnly(forwardOnly && !guard);
  bool ok;
  if (binds.empty()) {
    ok = q.exec(sql);
  } else {
    ok = q.prepare(sql);
    if (ok) {
      for (const auto& [name, value] : binds)
        q.bindValue(name.startsWith(':') ? name : ":" + name, value);
      ok = q.exec();
    }
  }
  if (!ok) {
    const QString text = errorText(q.lastError());
    q.finish();
    if (guard) ctl.exec("ROLLBACK TO SAVEPOINT his_stmt");
    throw DbError(text.isEmpty() ? QStringLiteral("statement failed") : text, sql);
  }
  if (guard) ctl.exec("RELEASE SAVEPOINT his_stmt");
  return q;
}

void Database::exec(const QString& sql, const Binds& binds) {
  bool rb = false;
  if (binds.empty() && isCommitText(sql, &rb)) {
    rb ? rollback() : commit();
    return;
  }
  QSqlQuery q = run(sql, binds, true);
  q.finish();
}

QSqlQuery Database::select(const QString& sql, const Binds& binds) {
  return run(sql, binds, true);
}

QVariant Database::scalar(const QString& sql, const Binds& binds) {
  QSqlQuery q = run(sql, binds, true);
  QVariant v;
  if (q.next()) v = q.value(0);
  q.finish();
  return v;
}

qint64 Database::nextVal(const QString& sequence) {
  const QString name = sequence.trimmed();
  if (settings_.engine == Engine::PostgreSQL) {
    return scalar("select nextval(:s)", {{":s", name.toLower()}}).toLongLong();
  }
  exec("update XT_SEQUENCE set LAST_VALUE = LAST_VALUE + INCREMENT_BY where NAME = upper(:s)",
       {{":s", name}});
  const QVariant v = scalar("select LAST_VALUE from XT_SEQUENCE where NAME = upper(:s)", {{":s", name}});
  if (v.isNull()) throw DbError("sequence " + name + " does not exist", "nextval");
  return v.toLongLong();
}

QDateTime Database::serverNow() {
  const QString sql = settings_.engine == Engine::PostgreSQL
      ? QStringLiteral("select to_char(localtimestamp,'YYYYMMDDHH24MISS')")
      : QStringLiteral("select strftime('%Y%m%d%H%M%S','now','localtime')");
  return QDateTime::fromString(scalar(sql).toString(), "yyyyMMddHHmmss");
}

QString Database::sessionId() { return sessionId_; }

QString Database::programName() const {
  return QCoreApplication::applicationName().isEmpty()
             ? QStringLiteral("his_zysf")
             : QCoreApplication::applicationName();
}

bool Database::hasTable(const QString& name) {
  const QString sql = settings_.engine == Engine::PostgreSQL
      ? QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema() "
                       "and lower(table_name) = lower(:n)")
      : QStringLiteral("select count(*) from sqlite_master where type in ('table','view') and lower(name) = lower(:n)");
  return scalar(sql, {{":n", name}}).toInt() > 0;
}

bool Database::hasColumn(const QString& table, const QString& column) {
  const QString sql = settings_.engine == Engine::PostgreSQL
      ? QStringLiteral("select count(*) from information_schema.columns where table_schema = current_schema() "
                       "and lower(table_name) = lower(:t) and lower(column_name) = lower(:c)")
      : QStringLiteral("select count(*) from pragma_table_info(:t) where lower(name) = lower(:c)");
  return scalar(sql, {{":t", table}, {":c", column}}).toInt() > 0;
}

}  // namespace his
