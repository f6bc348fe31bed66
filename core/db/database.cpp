#include "core/db/database.h"

#include "core/db/migrations.h"
#include "core/db/sql_text.h"
#include "core/db/transaction_end.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QSqlResult>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>
#include <atomic>
#include <sqlite3.h>
#include <cmath>
#include <map>
#include <deque>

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

// "program@machine/user", as far as a server's name of a session may hold it.
QString applicationNameOnServer() {
  QString user;
  if (const passwd* pw = getpwuid(geteuid())) user = QString::fromLocal8Bit(pw->pw_name);
  const QString program = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("his_zysf")
                                                                          : QCoreApplication::applicationName();
  QString name = program + "@" + QSysInfo::machineHostName() + "/" + user;
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._@/-]"));
  name.replace(unsafe, QStringLiteral("_"));
  return name.left(63);
}

}  // namespace

std::optional<Engine> engineFromName(const QString& name) {
  const QString n = name.trimmed().toUpper();
  if (n == "POSTGRESQL" || n == "PG" || n == "POSTGRES" || n == "QPSQL") return Engine::PostgreSQL;
  if (n == "SQLITE" || n == "QSQLITE") return Engine::SQLite;
  return std::nullopt;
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

// A statement kept prepared: the query, whether it is prepared yet and, on
// SQLite, whether running it takes the write lock.
struct Database::Kept {
  QSqlQuery query;
  bool prepared = false;
  bool locks = false;
  const TextTargets* targets = nullptr;
  // PostgreSQL: the statement is prepared on the server under this name (the
  // driver's own preparing could not share a round trip), its parameters
  // the placeholders in order.
  QString name;
  QStringList params;
};

// The text columns the binds of one insert or update write: bind name (lower
// case, with its colon) -> table and column.
struct Database::TextTargets {
  struct Target {
    QString table, column;
  };
  std::map<QString, Target> byBind;
};

struct Database::Internals {
  std::unique_ptr<Database> autonomous;
  std::map<QString, std::shared_ptr<const TextTargets>> targets;
  // Declared widths of text columns by upper-case table, then column (0: none).
  std::map<QString, std::map<QString, int>> widths;
  std::map<QString, Kept> kept;
  // Numbers taken by reserveVals, by upper-case sequence name; they stand
  // for the transaction numbered reservedTx only.
  std::map<QString, std::deque<qint64>> reserved;
  quint64 txSerial = 0, reservedTx = 0;
  // PostgreSQL: statement texts the server has parsed on this connection, so
  // that a savepoint may go in the same text (a text the server cannot parse
  // runs none of its statements, the savepoint neither).
  QSet<QString> parsed;
  int keptSerial = 0;
  std::map<std::type_index, std::shared_ptr<void>> keptWithConnection;
};

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

namespace {

// The work each connection runs once its open transaction has ended (see
// WhenTransactionEnds), kept beside the connections.
QMutex g_afterTxMutex;
std::map<const Database*, std::vector<std::function<void()>>>& afterTxWork() {
  static std::map<const Database*, std::vector<std::function<void()>>> work;
  return work;
}

void dropAfterTxWork(const Database* db) {
  QMutexLocker lock(&g_afterTxMutex);
  afterTxWork().erase(db);
}

// Runs the work waiting on a connection once commit or rollback has ended its
// transaction, whichever way they leave.
struct RunAfterTransaction {
  Database* db;
  ~RunAfterTransaction() {
    if (db->inTransaction()) return;
    std::vector<std::function<void()>> work;
    {
      QMutexLocker lock(&g_afterTxMutex);
      auto it = afterTxWork().find(db);
      if (it == afterTxWork().end()) return;
      work.swap(it->second);
      afterTxWork().erase(it);
    }
    for (auto& w : work) {
      try {
        w();
      } catch (...) {
      }
    }
  }
};

}  // namespace

void WhenTransactionEnds(Database& db, std::function<void()> work) {
  if (!db.inTransaction()) {
    try {
      work();
    } catch (...) {
    }
    return;
  }
  QMutexLocker lock(&g_afterTxMutex);
  afterTxWork()[&db].push_back(std::move(work));
}

Database::Internals& Database::internals() {
  if (!internals_) internals_ = std::make_unique<Internals>();
  return *internals_;
}

std::shared_ptr<void>& Database::keptSlot(std::type_index type) { return internals().keptWithConnection[type]; }

Database::~Database() {
  disconnect();
  dropAfterTxWork(this);
}

QString lockWaitText(int lockWaitMs, const QString& what) {
  const int seconds = qMax(1, (lockWaitMs + 999) / 1000);
  return QStringLiteral("%1正被其他工作站使用,请稍后再试\n等待%2秒后仍未释放，本次操作未完成。")
      .arg(what.isEmpty() ? QStringLiteral("数据") : what)
      .arg(seconds);
}

QString reconnectedText() { return QStringLiteral("数据库连接已中断,已重新连接,请重做刚才的操作"); }

QString serverAwayText(const QString& server) {
  return QStringLiteral("数据库连接已中断,无法连接数据库服务器%1,请检查网络或请管理员检查服务器后再试")
      .arg(describeServer(server));
}

QString workUndoneText() { return QStringLiteral("中断时尚未保存的操作已被数据库撤销,没有保存。"); }

QString describeServer(const QString& server) {
  QString host, port, dbname;
  for (const QString& part : server.split(' ', Qt::SkipEmptyParts)) {
    const int eq = part.indexOf('=');
    if (eq < 0) continue;
    const QString k = part.left(eq).trimmed().toLower(), v = part.mid(eq + 1).trimmed();
    if (k == "host" || (k == "hostaddr" && host.isEmpty())) host = v;
    else if (k == "port") port = v;
    else if (k == "dbname") dbname = v;
  }
  QString text = host.isEmpty() ? QStringLiteral("localhost") : host;
  if (!port.isEmpty()) text += ":" + port;
  if (!dbname.isEmpty()) text += "/" + dbname;
  return text;
}

bool ServerAnswers(const QString& server) {
  // Only where the server is: whether it answers, not how it is to be spoken to.
  QStringList place;
  for (const QString& part : server.split(' ', Qt::SkipEmptyParts)) {
    const QString k = part.section('=', 0, 0).trimmed().toLower();
    if (k == "host" || k == "hostaddr" || k == "port" || k == "dbname" || k == "connect_timeout") place << part;
  }
  QString conninfo = place.join(' ');
  if (!server.contains(QLatin1String("connect_timeout="))) conninfo += QStringLiteral(" connect_timeout=5");
  const PGPing ping = PQping(conninfo.toUtf8().constData());
  return ping == PQPING_OK || ping == PQPING_REJECT;
}

QString operatorLine(const QString& errorText) {
  const QString first = errorText.section('\n', 0, 0).trimmed();
  if (first.startsWith(QStringLiteral("数据库连接已中断")) || first.endsWith(QStringLiteral("正被其他工作站使用,请稍后再试")))
    return first;
  return {};
}

QString tooLongText(const QString& column, int width, int length) {
  return QStringLiteral("%1的内容有%2个字符，超过了该项最多%3个字符的长度，不能保存！").arg(column).arg(length).arg(width);
}

QString nulCharacterText(const QString& field) {
  return QStringLiteral("%1的内容含有空字符(NUL)，不能保存！").arg(field);
}

namespace {
bool isSqlName(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_$#]*\\.)?[A-Za-z_][A-Za-z0-9_$#]*$"));
  return re.match(text).hasMatch();
}
}  // namespace

void requireSqlName(const QString& name) {
  if (!isSqlName(name.trimmed())) throw DbError("not a table or column name: " + name);
}

void requireSqlTable(const QString& table) {
  const QStringList parts = table.trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
  if (parts.size() > 2 || !isSqlName(parts.first()) || (parts.size() == 2 && !isSqlName(parts.last())))
    throw DbError("not a table name: " + table);
}

namespace {

struct CodeSubqueries {
  QMutex mutex;
  QSet<QString> texts;
};

CodeSubqueries& codeSubqueries() {
  static CodeSubqueries s;
  return s;
}

bool isCodeSubquery(const QString& text) {
  CodeSubqueries& s = codeSubqueries();
  QMutexLocker lock(&s.mutex);
  return s.texts.contains(text.trimmed());
}

}  // namespace

QString registerCodeSubquery(const QString& text) {
  CodeSubqueries& s = codeSubqueries();
  QMutexLocker lock(&s.mutex);
  s.texts.insert(text.trimmed());
  return "(" + text.trimmed() + ")";
}

void requireBoundCondition(const QString& condition) {
  if (condition.contains('\'') || condition.contains('"') || condition.contains(';') ||
      condition.contains(QLatin1String("--")) || condition.contains(QLatin1String("/*")))
    throw DbError("a condition carries its values as binds, never in its text: " + condition);
  // A condition filters the rows of its own statement; a query inside it
  // could read any table (an operator's password digest into a pick list).
  static const QRegularExpression query(QStringLiteral("\\b(union|intersect|except|into|table|select)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QString refused = QStringLiteral("a condition holds no query of its own: ") + condition;
  int from = 0;
  for (QRegularExpressionMatch m = query.match(condition, from); m.hasMatch(); m = query.match(condition, from)) {
    if (m.captured(1).toLower() != QLatin1String("select")) throw DbError(refused);
    int open = m.capturedStart() - 1;
    while (open >= 0 && condition.at(open).isSpace()) --open;
    if (open < 0 || condition.at(open) != '(') throw DbError(refused);
    int close = open + 1;
    for (int depth = 1; close < condition.size(); ++close) {
      if (condition.at(close) == '(') ++depth;
      if (condition.at(close) == ')' && --depth == 0) break;
    }
    if (close >= condition.size() || !isCodeSubquery(condition.mid(open + 1, close - open - 1))) throw DbError(refused);
    from = close + 1;
  }
}

QSqlDatabase Database::qdb() const { return QSqlDatabase::database(name_, false); }

bool Database::isConnected() const {
  return QSqlDatabase::contains(name_) && qdb().isOpen();
}

void Database::connect(const ConnectionSettings& settings) {
  disconnect();
  settings_ = settings;
  const int lockWait = qMax(0, settings.lockWaitMs);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(
        settings.engine == Engine::PostgreSQL ? "QPSQL" : "QSQLITE", name_);
    if (settings.engine == Engine::SQLite) {
      db.setDatabaseName(settings.server);
      db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=" + QString::number(lockWait));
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
      // The server's list of sessions tells the workstations apart.
      if (!extra.contains(QRegularExpression(QStringLiteral("^application_name="), QRegularExpression::CaseInsensitiveOption)))
        extra << "application_name=" + applicationNameOnServer();
      // A cut network is noticed on the next statement, not after the
      // system's long retransmission time: sent data unanswered for half a
      // minute, or an idle line that answers no probes, ends the connection.
      extra << QStringLiteral("keepalives_idle=30") << QStringLiteral("keepalives_interval=10")
            << QStringLiteral("keepalives_count=3") << QStringLiteral("tcp_user_timeout=30000");
      // A server that is away says so within seconds, not after the system's
      // connect time-out of minutes.
      if (!extra.contains(QRegularExpression(QStringLiteral("^connect_timeout="), QRegularExpression::CaseInsensitiveOption)))
        extra << QStringLiteral("connect_timeout=10");
      db.setConnectOptions(extra.join(';'));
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
      // No statement waits for another's row without end; 0 would mean forever.
      q.exec("SET lock_timeout = " + QString::number(qMax(1, lockWait)));
    }
  }
  inTx_ = false;
  wrote_ = false;
  opened_ = true;
  frames_.clear();
  pending_.clear();
}

void Database::disconnect() {
  dropAfterTxWork(this);
  frames_.clear();
  pending_.clear();
  ++pendingSerial_;
  opened_ = false;
  lostConnection_ = false;
  lostWork_ = false;
  if (internals_) {
    internals_->autonomous.reset();
    // Kept statements hold the connection: they go before it.
    internals_->kept.clear();
    internals_->reserved.clear();
    internals_->targets.clear();
    internals_->widths.clear();
    internals_->parsed.clear();
    internals_->keptWithConnection.clear();
  }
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
}

Database& Database::autonomousConnection() {
  requireUsable(QStringLiteral("autonomous connection"));
  std::unique_ptr<Database>& autonomous = internals().autonomous;
  if (!autonomous) autonomous = std::make_unique<Database>(name_ + "_autonomous");
  if (!autonomous->isConnected()) {
    ConnectionSettings s = settings_;
    s.explicitTransactions = true;
    autonomous->connect(s);
  }
  return *autonomous;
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

DbError Database::error(const QSqlError& e, const QString& sql) {
  const QString text = errorText(e);
  if (lost(e.nativeErrorCode())) reopenAfterLoss(text, sql);
  const QString code = e.nativeErrorCode();
  // PostgreSQL: lock_not_available. SQLite: SQLITE_BUSY once the busy
  // timeout has run out.
  const bool lockWait = settings_.engine == Engine::PostgreSQL
                            ? code == QLatin1String("55P03")
                            : (code == QLatin1String("5") || text.contains(QLatin1String("database is locked")));
  if (lockWait) return DbError(lockedRecordText(text, false) + "\n" + text, sql);
  return DbError(text.isEmpty() ? QStringLiteral("statement failed") : text, sql);
}

bool Database::lost(const QString& code) const {
  if (settings_.engine != Engine::PostgreSQL || !opened_) return false;
  // The server said it ends the session (shut down, crashed) or the line failed.
  if (code.startsWith(QLatin1String("57P0")) || code.startsWith(QLatin1String("08"))) return true;
  if (!QSqlDatabase::contains(name_)) return true;
  const QVariant h = qdb().driver()->handle();
  // The driver hands out its PGconn (registered under the structure's own name, pg_conn).
  if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return false;
  PGconn* c = *static_cast<PGconn* const*>(h.constData());
  if (!c || PQstatus(c) == CONNECTION_BAD) return true;
  // A closed line shows once the client library reads from it.
  return PQconsumeInput(c) == 0 || PQstatus(c) == CONNECTION_BAD;
}

void Database::reopenAfterLoss(const QString& details, const QString& sql) {
  // The reopen routine's own statements report a loss as any failure.
  if (reopening_) throw DbError(details, sql);
  const bool workLost = (inTx_ && wrote_) || !frames_.empty() || lostWork_;
  const ConnectionSettings kept = settings_;
  disconnect();
  settings_ = kept;
  lostConnection_ = true;
  lostWork_ = workLost;
  const QString undone = workLost ? "\n" + workUndoneText() : QString();
  reopening_ = true;
  QString away;
  try {
    if (reopen_) {
      reopen_(details);
    } else {
      qWarning().noquote() << "connection" << name_ << "lost:" << details;
      connect(kept);
    }
  } catch (const DbError& e) {
    away = reopen_ ? e.text() : serverAwayText(kept.server);
    if (!reopen_) qWarning().noquote() << "connection" << name_ << "not reopened:" << e.text();
  }
  reopening_ = false;
  if (!away.isEmpty() || !isConnected()) {
    settings_ = kept;
    lostConnection_ = true;
    lostWork_ = workLost;
    throw DbError((away.isEmpty() ? serverAwayText(kept.server) : away) + undone, sql, true);
  }
  // connect() started the new connection clean; the lost work stays refused.
  lostWork_ = workLost;
  throw DbError(reconnectedText() + undone, sql, true);
}

void Database::requireUsable(const QString& sql) {
  if (lostWork_) {
    const QString opened = isConnected() ? reconnectedText() : serverAwayText(settings_.server);
    throw DbError(opened + "\n" + workUndoneText(), sql, true);
  }
  if (isConnected()) return;
  // The client library closed a connection it found broken.
  if (opened_ && !lostConnection_) reopenAfterLoss(QStringLiteral("the connection was closed"), sql);
  if (!lostConnection_) throw DbError("the database is not connected", sql);
  // The server was away at the loss: one more try for this statement.
  const ConnectionSettings kept = settings_;
  reopening_ = true;
  QString away;
  try {
    if (reopen_) reopen_(QStringLiteral("reopening for the next statement"));
    else connect(kept);
  } catch (const DbError& e) {
    away = reopen_ ? e.text() : serverAwayText(kept.server);
  }
  reopening_ = false;
  if (away.isEmpty() && isConnected()) return;
  settings_ = kept;
  lostConnection_ = true;
  throw DbError(away.isEmpty() ? serverAwayText(kept.server) : away, sql, true);
}

QString Database::lockedRecordText(const QString& engineText, bool lookUpKey) {
  if (settings_.engine == Engine::SQLite) return lockWaitText(settings_.lockWaitMs, QStringLiteral("数据库"));
  static const QRegularExpression relation(QStringLiteral("tuple \\((\\d+,\\d+)\\) in relation \"([A-Za-z0-9_$]+)\""));
  const QRegularExpressionMatch m = relation.match(engineText);
  if (!m.hasMatch()) return lockWaitText(settings_.lockWaitMs);
  const QString table = m.captured(2).toUpper();
  QString what = table + QStringLiteral("中的记录");
  // The record's key, read by its place where the transaction still runs.
  if (lookUpKey) {
    try {
      QStringList columns;
      {
        QSqlQuery q = select(
            "select upper(a.attname) from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
            "and a.attnum = any(i.indkey) where i.indrelid = to_regclass(lower(:t)) and i.indisprimary "
            "order by array_position(i.indkey::int2[], a.attnum)",
            {{":t", table}});
        while (q.next()) columns << q.value(0).toString();
      }
      if (!columns.isEmpty()) {
        QStringList values;
        for (const QString& c : columns) {
          requireSqlName(c);
          values << "cast(" + c + " as text)";
        }
        requireSqlName(table);
        QSqlQuery q = select("select " + values.join(", ") + " from " + table + " where ctid = cast(:tid as tid)",
                             {{":tid", "(" + m.captured(1) + ")"}});
        QStringList key;
        if (q.next())
          for (int i = 0; i < columns.size(); ++i) key << columns[i] + "=" + q.value(i).toString().trimmed();
        if (!key.isEmpty()) what = table + QStringLiteral("中") + key.join(",") + QStringLiteral("的记录");
      }
    } catch (const DbError& e) {
      // The table alone names it; a connection lost meanwhile says so instead.
      if (e.connectionLost()) throw;
    }
  }
  return lockWaitText(settings_.lockWaitMs, what);
}

// Transaction control sent as a statement of its own.
// The driver hands back the first statement's result of a text of several:
// the others are looked at in turn, so that a later one's failure is not
// missed.
void Database::control(const QString& sql) {
  QSqlQuery q(qdb());
  if (settings_.engine == Engine::PostgreSQL) ++roundTrips_;
  bool ok = q.exec(settings_.engine == Engine::PostgreSQL ? takePending() + sql : sql);
  while (ok && q.nextResult()) {
  }
  if (!ok || q.lastError().isValid()) throw error(q.lastError(), sql);
}

void Database::begin() {
  if (inTx_ || !settings_.explicitTransactions) return;
  ++internals().txSerial;
  wrote_ = false;
  if (settings_.engine == Engine::SQLite) {
    // The write lock is taken now, waiting for it as long as lockWaitMs allows.
    control(QStringLiteral("BEGIN IMMEDIATE"));
  } else {
    // It reaches the server in front of the transaction's first statement.
    pending_.clear();
    ++pendingSerial_;
    pending_ << QStringLiteral("BEGIN");
  }
  inTx_ = true;
}

QString Database::takePending() {
  if (pending_.isEmpty()) return {};
  const QString text = pending_.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
  pending_.clear();
  ++pendingSerial_;
  return text;
}

bool Database::beginUnsent() const { return !pending_.isEmpty() && pending_.first() == QLatin1String("BEGIN"); }

bool Database::dropPending() {
  const bool sent = !beginUnsent();
  pending_.clear();
  ++pendingSerial_;
  if (!sent) inTx_ = false;
  return sent;
}

void Database::commit() {
  const RunAfterTransaction after{this};
  if (lostWork_) {
    // The work to be kept went with the lost connection.
    lostWork_ = false;
    const QString opened = isConnected() ? reconnectedText() : serverAwayText(settings_.server);
    throw DbError(opened + "\n" + workUndoneText(), "COMMIT", true);
  }
  if (!isConnected() && lostConnection_ && !inTx_) return;  // nothing was open
  if (!isConnected()) throw DbError("the database is not connected");
  if (!frames_.empty()) throw DbError("a stored procedure cannot end the transaction: its caller commits", "COMMIT");
  if (!inTx_) return;
  // Savepoints not released yet end with the transaction; one whose BEGIN
  // never left has nothing on the server to end.
  if (!dropPending()) return;
  QSqlDatabase db = qdb();
  if (settings_.engine == Engine::PostgreSQL) ++roundTrips_;
  if (!db.commit()) {
    DbError e("");
    try {
      e = error(db.lastError(), "COMMIT");
    } catch (const DbError&) {
      // The commit itself found the connection lost: the transaction has
      // ended (undone by the server), nothing is left for the caller to end.
      lostWork_ = false;
      throw;
    }
    db.rollback();
    inTx_ = false;
    throw e;
  }
  inTx_ = false;
}

void Database::rollback() {
  const RunAfterTransaction after{this};
  if (lostWork_) {
    // The server undid the transaction with its lost session already.
    lostWork_ = false;
    inTx_ = false;
    return;
  }
  if (!isConnected() && lostConnection_) return;
  if (!isConnected()) throw DbError("the database is not connected");
  if (!frames_.empty()) throw DbError("a stored procedure cannot end the transaction: its caller rolls back", "ROLLBACK");
  if (!inTx_) return;
  if (!dropPending()) return;
  QSqlDatabase db = qdb();
  if (settings_.engine == Engine::PostgreSQL) ++roundTrips_;
  const bool ok = db.rollback();
  inTx_ = false;
  if (ok) return;
  try {
    throw error(db.lastError(), "ROLLBACK");
  } catch (const DbError& e) {
    // Undoing is what the server did when the connection went: the caller's
    // wish is met, and its next statement runs on the reopened connection.
    if (!e.connectionLost()) throw;
    lostWork_ = false;
  }
}

bool Database::holdsWrites() {
  if (!inTx_ || !isConnected()) return false;
  if (settings_.engine == Engine::SQLite) return true;
  if (beginUnsent()) return false;
  // The server gives a transaction its id with its first write or row lock.
  QSqlQuery q(qdb());
  ++roundTrips_;
  if (!q.exec(QStringLiteral("select txid_current_if_assigned()"))) throw error(q.lastError(), q.lastQuery());
  return q.next() && !q.value(0).isNull();
}

void Database::savepoint(const QString& name) {
  requireUsable("SAVEPOINT " + name);
  begin();
  if (!inTx_) return;
  control("SAVEPOINT " + name);
  // The caller may go back to it: a failed statement must no longer undo
  // the whole transaction.
  wrote_ = true;
}

void Database::releaseSavepoint(const QString& name) {
  if (!inTx_) return;
  control("RELEASE SAVEPOINT " + name);
}

void Database::rollbackToSavepoint(const QString& name) {
  if (!inTx_) return;
  control("ROLLBACK TO SAVEPOINT " + name);
  control("RELEASE SAVEPOINT " + name);
}

void Database::enterProcedure() {
  requireUsable(QStringLiteral("procedure"));
  if (const DbError* failed = procedureFailure()) throw *failed;
  // A procedure writes: its work is the transaction's to keep or lose.
  wrote_ = true;
  ProcFrame f;
  // A call that finds no transaction open owns the one its statements open:
  // undoing the call is rolling that back, and no savepoint is needed.
  if (inTx_) {
    f.savepoint = "his_proc_" + QString::number(frames_.size() + 1);
    if (settings_.engine == Engine::PostgreSQL) {
      // It goes to the server with the call's first statement: a call that
      // runs none costs nothing.
      f.queuedAt = int(pending_.size());
      f.queuedSerial = pendingSerial_;
      pending_ << "SAVEPOINT " + f.savepoint;
    } else {
      control("SAVEPOINT " + f.savepoint);
    }
  }
  frames_.push_back(std::move(f));
}

const DbError* Database::procedureFailure() const {
  return frames_.empty() || !frames_.back().failure ? nullptr : &*frames_.back().failure;
}

void Database::failInsideProcedure(const DbError& e) {
  if (!frames_.empty() && !frames_.back().failure) frames_.back().failure = e;
}

void Database::leaveProcedure(bool keep) {
  if (frames_.empty()) return;
  const ProcFrame f = std::move(frames_.back());
  frames_.pop_back();
  if (!isConnected()) throw DbError("the database is not connected");
  QString step;
  const bool pg = settings_.engine == Engine::PostgreSQL;
  try {
    if (f.savepoint.isEmpty()) {
      if (!keep && inTx_) {
        step = "ROLLBACK";
        if (!dropPending()) return;
        QSqlDatabase db = qdb();
        if (pg) ++roundTrips_;
        const bool ok = db.rollback();
        inTx_ = false;
        if (!ok) throw error(db.lastError(), step);
      }
      return;
    }
    if (f.queuedAt >= 0 && f.queuedSerial == pendingSerial_) {
      // Nothing of the call reached the server, its savepoint neither.
      while (int(pending_.size()) > f.queuedAt) pending_.removeLast();
      return;
    }
    if (!inTx_) throw DbError("the transaction ended inside the procedure", f.savepoint);
    if (keep) {
      step = "RELEASE SAVEPOINT " + f.savepoint;
      if (pg) {
        // Sent with the next text. It releases the calls made inside this
        // one as well, whose releases wait with it.
        dropPending();
        pending_ << step;
      } else {
        control(step);
      }
    } else {
      step = "ROLLBACK TO SAVEPOINT " + f.savepoint;
      if (pg) {
        // Going back undoes the releases still waiting too.
        dropPending();
        control(step + ";\nRELEASE SAVEPOINT " + f.savepoint);
      } else {
        control(step);
        control("RELEASE SAVEPOINT " + f.savepoint);
      }
    }
  } catch (const DbError& e) {
    if (e.connectionLost()) throw;
    // The call's work can no longer be told apart from its caller's: none of
    // it may stay, so the whole transaction goes.
    dropPending();
    if (inTx_) {
      QSqlDatabase db = qdb();
      if (pg) ++roundTrips_;
      db.rollback();
      inTx_ = false;
    }
    const DbError failed("the procedure's work could not be undone on its own (" + e.text() +
                             "); the whole transaction was rolled back",
                         step);
    // Calls still open around this one have lost their savepoints with it and fail too.
    for (ProcFrame& outer : frames_) {
      outer.savepoint.clear();
      if (!outer.failure) outer.failure = failed;
    }
    throw failed;
  }
}

namespace {

// SQLite: whether a prepared statement only reads (it then needs no write lock).
bool readsOnly(const QSqlQuery& q) {
  const QVariant h = q.result() ? q.result()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return false;
  sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
  return st && sqlite3_stmt_readonly(st) != 0;
}

// PostgreSQL: a statement that only reads (a plain select); anything else may
// write, and a transaction holding it has work to lose.
bool readsOnlyText(const QString& sql) {
  static const QRegularExpression select(QStringLiteral("^\\s*select\\s"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression forUpdate(QStringLiteral("\\sfor\\s+update\\b"), QRegularExpression::CaseInsensitiveOption);
  return select.match(sql).hasMatch() && !forUpdate.match(sql).hasMatch();
}

// SQLite: whether the connection has left its transaction on its own (some
// failures, a full disk for one, roll the whole transaction back).
bool sqliteAutocommit(const QSqlDatabase& db) {
  const QVariant h = db.driver()->handle();
  if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
  sqlite3* c = *static_cast<sqlite3* const*>(h.constData());
  return c && sqlite3_get_autocommit(c) != 0;
}

// Whether a bound value goes to the server as NULL, as the driver has it: a
// null variant, or a null text, byte string, date or time inside one.
bool boundNull(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    default: return false;
  }
}

bool placeholderChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

void bindAll(QSqlQuery& q, const Binds& binds) {
  for (const auto& [name, value] : binds) q.bindValue(name.startsWith(':') ? name : ":" + name, value);
}

// PostgreSQL: a bound value as the text of a literal, written by the driver.
// Written as quoted text, every value takes the type its place in the
// statement asks for, as a parameter does: "where BH0000 = :a" with a number
// bound stays a comparison of texts.
QString literalOf(const QSqlDriver* driver, const QVariant& value) {
  if (boundNull(value)) return QStringLiteral("NULL");
  QSqlField f(QString(), value.metaType());
  f.setValue(value);
  QString text = driver->formatValue(f);
  if (!text.startsWith(QLatin1Char('\'')) && !text.startsWith(QLatin1String("E'")))
    text = QLatin1Char('\'') + text + QLatin1Char('\'');
  return text;
}

}  // namespace

int SqlQuotedEnd(const QString& s, int i) {
  const auto nameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  const QChar c = s.at(i);
  const int n = int(s.size());
  if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
    const bool escapes = c == QLatin1Char('\'') && i > 0 &&
                         (s.at(i - 1) == QLatin1Char('E') || s.at(i - 1) == QLatin1Char('e')) &&
                         (i == 1 || !nameChar(s.at(i - 2)));
    int j = i + 1;
    while (j < n) {
      if (escapes && s.at(j) == QLatin1Char('\\')) {
        j += 2;
        continue;
      }
      if (s.at(j) == c) {
        if (j + 1 < n && s.at(j + 1) == c) {  // a doubled quote stays inside
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  }
  if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
    const int end = int(s.indexOf(QLatin1Char('\n'), i));
    return end < 0 ? n : end + 1;
  }
  if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
    int depth = 1, j = i + 2;
    while (j < n && depth > 0) {
      if (s.at(j) == QLatin1Char('*') && j + 1 < n && s.at(j + 1) == QLatin1Char('/')) {
        --depth;
        j += 2;
      } else if (s.at(j) == QLatin1Char('/') && j + 1 < n && s.at(j + 1) == QLatin1Char('*')) {
        ++depth;
        j += 2;
      } else {
        ++j;
      }
    }
    return std::min(j, n);
  }
  if (c == QLatin1Char('$') && (i == 0 || !(nameChar(s.at(i - 1)) || s.at(i - 1) == QLatin1Char('$')))) {
    int tag = i + 1;
    while (tag < n && nameChar(s.at(tag)) && !(tag == i + 1 && s.at(tag).isDigit())) ++tag;
    if (tag < n && s.at(tag) == QLatin1Char('$')) {
      const QString delimiter = s.mid(i, tag - i + 1);
      const int close = int(s.indexOf(delimiter, tag + 1));
      return close < 0 ? n : close + int(delimiter.size());
    }
  }
  return i;
}

namespace {

// The statement with each placeholder as the driver finds it (":name"
// outside quotes, a cast's "::" left alone; a comment or a dollar-quoted
// body keeps its text) replaced by what `place` gives for its name.
QString replacePlaceholders(const QString& sql, const std::function<QString(const QString&)>& place) {
  QString out;
  out.reserve(sql.size() + 64);
  const int n = int(sql.size());
  int i = 0;
  while (i < n) {
    const QChar c = sql.at(i);
    int end = i + 1;
    if (const int skipped = SqlQuotedEnd(sql, i); skipped != i) {
      end = skipped;
    } else if (c == QLatin1Char(':') && (i == 0 || sql.at(i - 1) != QLatin1Char(':')) && i + 1 < n &&
               placeholderChar(sql.at(i + 1))) {
      while (end < n && placeholderChar(sql.at(end))) ++end;
      out += place(sql.mid(i, end - i));
      i = end;
      continue;
    }
    out += QStringView(sql).mid(i, end - i);
    i = end;
  }
  return out;
}

// The literals of the binds by placeholder (":name").
std::map<QString, QString> literalsOf(const QSqlDriver* driver, const Binds& binds) {
  std::map<QString, QString> literals;
  for (const auto& [name, value] : binds) literals[name.startsWith(':') ? name : ":" + name] = literalOf(driver, value);
  return literals;
}

// PostgreSQL: a one-off statement's text with its bound values written in by
// the driver, so that it runs in one round trip instead of a prepare, an
// execute and a deallocate. A placeholder nothing was bound to is null, as
// the driver binds it.
QString withBoundValues(const QSqlDriver* driver, const QString& sql, const Binds& binds) {
  const std::map<QString, QString> literals = literalsOf(driver, binds);
  return replacePlaceholders(sql, [&literals](const QString& name) {
    const auto it = literals.find(name);
    return it == literals.end() ? QStringLiteral("NULL") : it->second;
  });
}

// PostgreSQL: a kept statement prepared on the server under `name`, each
// placeholder a parameter of its own as the driver numbers them; `names`
// gets the placeholders in parameter order.
QString prepareText(const QString& name, const QString& sql, QStringList* names) {
  return QStringLiteral("PREPARE ") + name + QStringLiteral(" AS ") +
         replacePlaceholders(sql, [names](const QString& placeholder) {
           names->append(placeholder);
           return QStringLiteral("$") + QString::number(names->size());
         });
}

// PostgreSQL: the run of a statement prepared under `name`, its parameters'
// values written in as literals: a text that can share its round trip.
QString executeText(const QSqlDriver* driver, const QString& name, const QStringList& names, const Binds& binds) {
  if (names.isEmpty()) return QStringLiteral("EXECUTE ") + name;
  const std::map<QString, QString> literals = literalsOf(driver, binds);
  QStringList values;
  values.reserve(names.size());
  for (const QString& n : names) {
    const auto it = literals.find(n);
    values << (it == literals.end() ? QStringLiteral("NULL") : it->second);
  }
  return QStringLiteral("EXECUTE ") + name + QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QSqlQuery Database::run(const QString& sql, const Binds& binds, bool forwardOnly) {
  requireUsable(sql);
  QSqlQuery q(qdb());
  execute(q, sql, binds, forwardOnly, nullptr);
  return q;
}

Database::Kept& Database::keptFor(const QString& sql) {
  std::map<QString, Kept>& kept = internals().kept;
  auto it = kept.find(sql);
  if (it == kept.end()) it = kept.emplace(sql, Kept{QSqlQuery(qdb()), false, false, nullptr, QString(), QStringList()}).first;
  return it->second;
}

QSqlQuery& Database::runKept(const QString& sql, const Binds& binds) {
  requireUsable(sql);
  Kept& kept = keptFor(sql);
  execute(kept.query, sql, binds, true, &kept);
  return kept.query;
}

QString Database::namePrepared(Kept& kept, const QString& sql) {
  kept.name = QStringLiteral("his_kept_%1").arg(++internals().keptSerial);
  kept.params.clear();
  return prepareText(kept.name, sql, &kept.params);
}

namespace {

// PostgreSQL runs every statement of a text it is handed, bound or not.
// Only a ";" parts statements: a text without one is a single statement,
// and a long one is not scanned word by word on every call. A text is
// refused when either engine's reading of its comments finds several.
void refuseSeveralStatements(const QString& sql) {
  if (sql.contains(QLatin1Char(';')) &&
      (splitSqlStatements(sql, true).size() > 1 || splitSqlStatements(sql, false).size() > 1))
    throw DbError("one call runs one statement; this text holds several", sql);
}

// SQLite: prepares a statement; `locks` says whether running it takes the
// write lock. "select ... for update" locks the rows it reads on PostgreSQL.
// SQLite knows no row locks: the file's write lock, taken before the read,
// keeps what is read true until the commit.
bool prepareOnSqlite(QSqlQuery& q, const QString& sql, bool* locks) {
  static const QRegularExpression forUpdate(QStringLiteral("\\s+for\\s+update\\s*;?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = forUpdate.match(sql);
  const bool ok = q.prepare(m.hasMatch() ? sql.left(m.capturedStart()) : sql);
  *locks = ok && (m.hasMatch() || !readsOnly(q));
  return ok;
}

}  // namespace

namespace {

// Splits a list at the commas outside parentheses.
QStringList topLevelItems(const QString& list) {
  QStringList out;
  int depth = 0, start = 0;
  for (int i = 0; i < list.size(); ++i) {
    const QChar c = list.at(i);
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == ',' && depth == 0) {
      out << list.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  out << list.mid(start).trimmed();
  return out;
}

// The bind whose value an expression stores (":a", "NVL(:a, COL)",
// "trim(:a)"), lower case with its colon; empty for any other expression.
QString bareBind(const QString& expression) {
  static const QRegularExpression bind(QStringLiteral(
      "^(?::([A-Za-z_][A-Za-z0-9_]*)|(?:nvl|coalesce)\\s*\\(\\s*:([A-Za-z_][A-Za-z0-9_]*)\\s*,.*\\)|"
      "(?:trim|ltrim|rtrim|upper|lower)\\s*\\(\\s*:([A-Za-z_][A-Za-z0-9_]*)\\s*\\))$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = bind.match(expression.trimmed());
  if (!m.hasMatch()) return {};
  for (int i = 1; i <= 3; ++i)
    if (!m.captured(i).isEmpty()) return ":" + m.captured(i).toLower();
  return {};
}

// Where a parenthesised list that starts at `from` (just after its opening
// parenthesis) closes; the text's size when it does not.
int closingParenthesis(const QString& text, int from) {
  int depth = 1, i = from;
  for (; i < text.size(); ++i) {
    if (text.at(i) == '(') ++depth;
    if (text.at(i) == ')' && --depth == 0) break;
  }
  return i;
}

// The select list of "select a, b from ...": the text up to the first "from"
// outside parentheses.
QString selectList(const QString& text) {
  static const QRegularExpression from(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption);
  int depth = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == '(') ++depth;
    else if (text.at(i) == ')') --depth;
    else if (depth == 0 && (text.at(i) == 'f' || text.at(i) == 'F') && from.match(text, i, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption).hasMatch() &&
             (i == 0 || !text.at(i - 1).isLetterOrNumber()))
      return text.left(i);
  }
  return text;
}

// Code point count without trailing blanks: a blank beyond a column's width
// is dropped by the server, not refused.
int storedLength(const QString& text) {
  int end = text.size();
  while (end > 0 && text.at(end - 1) == ' ') --end;
  int n = 0;
  for (int i = 0; i < end; ++i)
    if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++n;
  return n;
}

}  // namespace

const Database::TextTargets& Database::textTargets(const QString& sql) {
  Internals& in = internals();
  auto it = in.targets.find(sql);
  if (it != in.targets.end()) return *it->second;
  auto t = std::make_shared<TextTargets>();
  static const QRegularExpression insert(
      QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_$#]*)\\s*\\(([^()]*)\\)\\s*(values\\s*\\(|select\\s)(.*)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression update(
      QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_$#]*)(\\s+[A-Za-z_][A-Za-z0-9_]*)?\\s+set\\s+(.*?)(\\s+where\\s.*)?$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const auto add = [&](const QString& table, const QString& column, const QString& expression) {
    const QString b = bareBind(expression);
    if (b.isEmpty()) return;
    QString c = column.trimmed();
    if (const int dot = c.lastIndexOf('.'); dot >= 0) c = c.mid(dot + 1);
    t->byBind[b] = {table.toUpper(), c.toUpper()};
  };
  if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
    const QStringList columns = topLevelItems(m.captured(2));
    // The values list ends at its own closing parenthesis ("... ) on conflict
    // ..."), a select list at its "from".
    const QString rest = m.captured(4);
    const QStringList values = topLevelItems(m.captured(3).startsWith(QLatin1String("v"), Qt::CaseInsensitive)
                                                 ? rest.left(closingParenthesis(rest, 0))
                                                 : selectList(rest));
    if (values.size() == columns.size())
      for (int i = 0; i < columns.size(); ++i) add(m.captured(1), columns.at(i), values.at(i));
  } else if (const QRegularExpressionMatch u = update.match(sql); u.hasMatch()) {
    for (const QString& assignment : topLevelItems(u.captured(3))) {
      const int eq = assignment.indexOf('=');
      if (eq > 0) add(u.captured(1), assignment.left(eq), assignment.mid(eq + 1));
    }
  }
  return *in.targets.emplace(sql, std::move(t)).first->second;
}

int Database::textWidth(const QString& table, const QString& column) {
  Internals& in = internals();
  auto it = in.widths.find(table);
  if (it == in.widths.end()) {
    std::map<QString, int> widths;
    if (settings_.engine == Engine::PostgreSQL) {
      QSqlQuery q = select(
          "select upper(a.attname), a.atttypmod - 4 from pg_attribute a where a.attrelid = to_regclass(lower(:t)) "
          "and a.attnum > 0 and not a.attisdropped and a.atttypmod > 4 "
          "and a.atttypid in ('varchar'::regtype, 'bpchar'::regtype)",
          {{":t", table}});
      while (q.next()) widths[q.value(0).toString()] = q.value(1).toInt();
    } else {
      static const QRegularExpression declared(QStringLiteral("char[A-Za-z0-9 ]*\\(\\s*(\\d+)\\s*\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
      QSqlQuery q = select("select upper(name), type from pragma_table_info(:t)", {{":t", table}});
      while (q.next())
        if (const QRegularExpressionMatch m = declared.match(q.value(1).toString()); m.hasMatch())
          widths[q.value(0).toString()] = m.captured(1).toInt();
    }
    it = in.widths.emplace(table, std::move(widths)).first;
  }
  const auto w = it->second.find(column);
  return w == it->second.end() ? 0 : w->second;
}

const Database::TextTargets& Database::writtenTargets(const QString& sql) {
  // Only an insert or an update writes a bind into a column.
  static const QRegularExpression writes(QStringLiteral("^\\s*(insert|update)\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const TextTargets none;
  return writes.match(sql).hasMatch() ? textTargets(sql) : none;
}

void Database::checkBoundTexts(const QString& sql, const Binds& binds, Kept* kept) {
  const TextTargets* targets = kept ? kept->targets : nullptr;
  for (const auto& [name, value] : binds) {
    if (value.typeId() != QMetaType::QString) continue;
    const QString text = value.toString();
    if (!targets) {
      targets = &writtenTargets(sql);
      if (kept) kept->targets = targets;
    }
    const QString key = (name.startsWith(':') ? name : ":" + name).toLower();
    const auto t = targets->byBind.find(key);
    const bool known = t != targets->byBind.end();
    if (text.contains(QChar(0))) throw DbError(nulCharacterText(known ? t->second.column : name), sql);
    if (!known) continue;
    const int width = textWidth(t->second.table, t->second.column);
    if (width <= 0 || text.size() <= width) continue;
    if (const int length = storedLength(text); length > width)
      throw DbError(tooLongText(t->second.column, width, length), sql);
  }
}

void Database::execute(QSqlQuery& q, const QString& sql, const Binds& binds, bool forwardOnly, Kept* kept) {
  if (const DbError* failed = procedureFailure())
    throw DbError("an earlier statement of this procedure failed: " + failed->text(), sql);
  const bool prepared = kept && kept->prepared;
  if (!prepared) refuseSeveralStatements(sql);
  QSqlDatabase db = qdb();
  const bool sqlite = settings_.engine == Engine::SQLite;
  // A forward-only result on PostgreSQL streams row by row, and the next
  // statement on the connection throws the rest away: there the result is
  // fetched whole.
  if (!prepared) q.setForwardOnly(forwardOnly && sqlite);
  bool guard = false, released = false;
  try {
    checkBoundTexts(sql, binds, kept);
    bool ok = true;
    if (sqlite) {
      bool locks = prepared && kept->locks;
      if (!prepared) {
        ok = prepareOnSqlite(q, sql, &locks);
        if (kept) {
          kept->prepared = ok;
          kept->locks = locks;
        }
      }
      if (ok && !inTx_ && locks) begin();
      if (ok) {
        bindAll(q, binds);
        ok = q.exec();
      }
    } else {
      begin();
      Internals& in = internals();
      // A transaction that has written or locked nothing loses nothing when
      // it is undone whole: a statement failing there undoes the transaction
      // and the next statement opens another. Once it holds work, a failed
      // statement must undo only itself, which PostgreSQL (aborting the
      // whole transaction otherwise) needs a savepoint for. Inside a stored
      // procedure the call's own savepoint serves: a failed statement fails
      // the call.
      guard = inTx_ && frames_.empty() && wrote_;
      if (guard) pending_ << QStringLiteral("SAVEPOINT his_stmt");
      // The transaction control waiting (the BEGIN, a call's savepoint, the
      // release of a call kept) and the guard's savepoint go in the
      // statement's own text once the server has parsed that text here: a
      // text it cannot parse runs none of its statements, and the savepoint
      // must be there to go back to. The guard's release follows the
      // statement in the same text: a failed statement stops the text
      // before it.
      const bool parses = prepared || in.parsed.contains(sql);
      if (!parses && !pending_.isEmpty()) control(QString());
      const int ahead = int(pending_.size());
      const QString before = takePending();
      // A kept statement is prepared on the server by its first run, in the
      // same text, and run by name after.
      QString text;
      const bool preparing = kept && !prepared;
      if (preparing) text = namePrepared(*kept, sql) + QStringLiteral(";\n");
      if (kept)
        text += executeText(db.driver(), kept->name, kept->params, binds);
      else
        text = binds.empty() ? sql : withBoundValues(db.driver(), sql, binds);
      ++roundTrips_;
      ok = q.exec(before + (guard ? text + QStringLiteral("\n;RELEASE SAVEPOINT his_stmt") : text));
      // The control's results come first; the statement's follows them.
      for (int i = 0; ok && i < ahead; ++i) ok = q.nextResult();
      if (ok && preparing) {
        kept->prepared = true;
        ok = q.nextResult();
      }
      released = ok;
      if (ok && !kept) {
        if (in.parsed.size() > 20000) in.parsed.clear();
        in.parsed.insert(sql);
      }
    }
    if (!ok) {
      const QString engineText = errorText(q.lastError());
      DbError e = error(q.lastError(), sql);
      q.finish();
      bool usable = !sqlite && frames_.empty();
      if (guard) {
        try {
          control(QStringLiteral("ROLLBACK TO SAVEPOINT his_stmt; RELEASE SAVEPOINT his_stmt"));
        } catch (const DbError& s) {
          if (s.connectionLost()) throw;
          e = DbError(e.text() + "\n" + s.text(), sql);
          usable = false;
        }
      } else if (!sqlite && frames_.empty() && inTx_) {
        // The transaction had only read: undone whole, it loses nothing, and
        // the caller's transaction goes on in a fresh one.
        dropPending();
        ++roundTrips_;
        db.rollback();
        pending_ << QStringLiteral("BEGIN");
      }
      // A lock wait names the record it waited for, read once the failed
      // statement is undone.
      if (usable && !operatorLine(e.text()).isEmpty())
        e = DbError(lockedRecordText(engineText, true) + "\n" + engineText, sql);
      if (sqlite && inTx_ && sqliteAutocommit(db)) {
        inTx_ = false;
        e = DbError(e.text() + "\nthe database rolled the whole transaction back", sql);
      }
      throw e;
    }
    if (guard && !released) control(QStringLiteral("RELEASE SAVEPOINT his_stmt"));
    if (!sqlite && !wrote_ && !readsOnlyText(sql)) wrote_ = true;
  } catch (const DbError& e) {
    failInsideProcedure(e);
    throw;
  }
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

namespace {

// PostgreSQL: the parameter a server could give no type ("could not
// determine data type of parameter $3"), counted from 0; -1 for none.
int untypedParameter(const char* message) {
  static const QRegularExpression re(QStringLiteral("\\$(\\d+)"));
  const QRegularExpressionMatch m = re.match(QString::fromUtf8(message ? message : ""));
  return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}

// A bound value as the text of a parameter, as the driver would write its
// literal (a null value: no text at all).
std::optional<QByteArray> parameterText(const QVariant& value) {
  if (boundNull(value)) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Bool: return QByteArray(value.toBool() ? "true" : "false");
    default: return value.toString().toUtf8();
  }
}

}  // namespace

QSqlQuery Database::selectStored(const QString& sql, const Binds& binds) {
  requireUsable(sql);
  if (inTx_ || !frames_.empty()) throw DbError("a stored query runs in a transaction of its own", sql);
  refuseSeveralStatements(sql);
  if (settings_.engine == Engine::SQLite) {
    // Set on every read: nothing the connection was opened with is trusted
    // to have lasted.
    QSqlQuery pragma(qdb());
    if (!pragma.exec(QStringLiteral("PRAGMA query_only = 1"))) throw error(pragma.lastError(), pragma.lastQuery());
    pragma.finish();
    return run(sql, binds, true);
  }
  // The values go as parameters, each placeholder a number of its own.
  QStringList names;
  const QString text = QStringLiteral("DECLARE his_stored NO SCROLL CURSOR FOR ") +
                       replacePlaceholders(sql, [&names](const QString& placeholder) {
                         names.append(placeholder);
                         return QStringLiteral("$") + QString::number(names.size());
                       });
  std::map<QString, QVariant> values;
  for (const auto& [name, value] : binds) values[name.startsWith(':') ? name : ":" + name] = value;
  std::vector<std::optional<QByteArray>> texts;
  texts.reserve(size_t(names.size()));
  for (const QString& n : names) {
    const auto it = values.find(n);
    texts.push_back(it == values.end() ? std::nullopt : parameterText(it->second));
  }
  std::vector<const char*> params;
  for (const auto& t : texts) params.push_back(t ? t->constData() : nullptr);
  // A parameter is typed by its place, as a quoted literal would be; one
  // whose place says nothing ("select :a") is read as text.
  std::vector<unsigned int> types(params.size(), 0);
  const QByteArray statement = text.toUtf8();
  for (size_t attempt = 0; attempt <= params.size(); ++attempt) {
    ++internals().txSerial;
    wrote_ = false;
    control(QStringLiteral("BEGIN READ ONLY"));
    inTx_ = true;
    const QVariant h = qdb().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
      throw DbError("the database driver hands out no connection", sql);
    PGconn* c = *static_cast<PGconn* const*>(h.constData());
    ++roundTrips_;
    PGresult* r = PQexecParams(c, statement.constData(), int(params.size()), types.data(), params.data(), nullptr,
                               nullptr, 0);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    const int untyped = r && code == QLatin1String("42P18") ? untypedParameter(PQresultErrorMessage(r)) : -1;
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    PQclear(r);
    if (ok) return run(QStringLiteral("FETCH ALL FROM his_stored"), {}, true);
    if (lost(code)) reopenAfterLoss(message, sql);
    rollback();
    if (untyped < 0 || size_t(untyped) >= types.size() || types[size_t(untyped)] != 0)
      throw DbError(message.isEmpty() ? QStringLiteral("statement failed") : message, sql);
    types[size_t(untyped)] = 25;  // text
  }
  throw DbError("statement failed", sql);
}

void Database::execKept(const QString& sql, const Binds& binds) { runKept(sql, binds).finish(); }

QVariantList Database::firstRowKept(const QString& sql, const Binds& binds) {
  QSqlQuery& q = runKept(sql, binds);
  QVariantList row;
  if (q.next()) {
    const int n = q.record().count();
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.append(q.value(i));
  }
  // An open read would hold this connection's view of the data on SQLite.
  q.finish();
  return row;
}

void Database::prepareKept(const QString& sql) {
  requireUsable(sql);
  Kept& kept = keptFor(sql);
  if (kept.prepared) return;
  refuseSeveralStatements(sql);
  const bool sqlite = settings_.engine == Engine::SQLite;
  // The widths of the text columns the statement writes, looked up now as
  // its first run would. On PostgreSQL the look-up opens a transaction that
  // only reads: one opened here ends here.
  const bool wasInTx = inTx_;
  if (!kept.targets) kept.targets = &writtenTargets(sql);
  for (const auto& [bind, target] : kept.targets->byBind) textWidth(target.table, target.column);
  if (!sqlite && !wasInTx && inTx_) rollback();
  if (sqlite) {
    kept.query.setForwardOnly(true);
    bool locks = false;
    if (!prepareOnSqlite(kept.query, sql, &locks)) throw error(kept.query.lastError(), sql);
    kept.prepared = true;
    kept.locks = locks;
    return;
  }
  // Prepared statements outlive a rollback, and a PREPARE needs no
  // transaction: it goes alone, leaving the control waiting for the next
  // statement where it is. Inside a transaction the server already holds, a
  // failed PREPARE would abort it: a savepoint of its own keeps it whole.
  const bool guard = inTx_ && !beginUnsent();
  const QString text = namePrepared(kept, sql);
  QSqlQuery q(qdb());
  ++roundTrips_;
  bool ok = q.exec(guard ? QStringLiteral("SAVEPOINT his_prep;\n") + text + QStringLiteral(";\nRELEASE SAVEPOINT his_prep")
                         : text);
  while (ok && q.nextResult()) {
  }
  if (ok && !q.lastError().isValid()) {
    kept.prepared = true;
    return;
  }
  const DbError e = error(q.lastError(), sql);
  if (guard) {
    QSqlQuery undo(qdb());
    ++roundTrips_;
    if (!undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT his_prep;\nRELEASE SAVEPOINT his_prep")))
      throw DbError(e.text() + "\n" + error(undo.lastError(), sql).text(), sql);
  }
  throw e;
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
  if (internals_ && !internals_->reserved.empty()) {
    Internals& in = *internals_;
    if (!inTx_ || in.reservedTx != in.txSerial) {
      in.reserved.clear();
    } else if (auto it = in.reserved.find(name.toUpper()); it != in.reserved.end() && !it->second.empty()) {
      const qint64 v = it->second.front();
      it->second.pop_front();
      return v;
    }
  }
  if (settings_.engine == Engine::PostgreSQL) {
    return scalar("select nextval(:s)", {{":s", name.toLower()}}).toLongLong();
  }
  exec("update XT_SEQUENCE set LAST_VALUE = LAST_VALUE + INCREMENT_BY where NAME = upper(:s)",
       {{":s", name}});
  const QVariant v = scalar("select LAST_VALUE from XT_SEQUENCE where NAME = upper(:s)", {{":s", name}});
  if (v.isNull()) throw DbError("sequence " + name + " does not exist", "nextval");
  return v.toLongLong();
}

void Database::reserveVals(const QString& sequence, int count) {
  const QString name = sequence.trimmed();
  if (count <= 0) return;
  std::deque<qint64> values;
  if (settings_.engine == Engine::PostgreSQL) {
    QSqlQuery q = select("select nextval(:s) from generate_series(1, cast(:n as integer))", {{":s", name.toLower()}, {":n", count}});
    while (q.next()) values.push_back(q.value(0).toLongLong());
    std::sort(values.begin(), values.end());
  } else {
    exec("update XT_SEQUENCE set LAST_VALUE = LAST_VALUE + INCREMENT_BY * :n where NAME = upper(:s)",
         {{":n", count}, {":s", name}});
    QSqlQuery q = select("select LAST_VALUE, INCREMENT_BY from XT_SEQUENCE where NAME = upper(:s)", {{":s", name}});
    if (!q.next()) throw DbError("sequence " + name + " does not exist", "nextval");
    const qint64 last = q.value(0).toLongLong(), step = q.value(1).toLongLong();
    for (int i = count - 1; i >= 0; --i) values.push_back(last - i * step);
  }
  // The numbers stand only while the transaction that took them lasts (on
  // SQLite a rollback gives them back to the sequence).
  if (!inTx_) return;
  Internals& in = internals();
  if (in.reservedTx != in.txSerial) in.reserved.clear();
  in.reservedTx = in.txSerial;
  std::deque<qint64>& pool = in.reserved[name.toUpper()];
  pool.insert(pool.end(), values.begin(), values.end());
}

QDateTime Database::serverNow() {
  const QString sql = settings_.engine == Engine::PostgreSQL
      // The clock itself, as sysdate reads it: a transaction's start time
      // would stand still while a window stays open over one.
      ? QStringLiteral("select to_char(clock_timestamp(),'YYYYMMDDHH24MISS')")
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

QStringList Database::tablesWithColumns(const QStringList& columns) {
  Binds binds;
  QStringList names;
  for (int i = 0; i < columns.size(); ++i) {
    names << QStringLiteral(":c%1").arg(i);
    binds.emplace_back(names.last(), columns.at(i).toLower());
  }
  const QString list = names.join(',');
  const QString sql =
      settings_.engine == Engine::PostgreSQL
          ? QStringLiteral("select upper(c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                           " join pg_attribute a on a.attrelid = c.oid where n.nspname = current_schema()"
                           " and c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped"
                           " and lower(a.attname) in (%1) group by c.relname"
                           " having count(distinct lower(a.attname)) = %2 order by 1")
          : QStringLiteral("select upper(m.name) from sqlite_master m join pragma_table_info(m.name) p"
                           " where m.type = 'table' and lower(p.name) in (%1) group by m.name"
                           " having count(distinct lower(p.name)) = %2 order by 1");
  QSqlQuery q = select(sql.arg(list).arg(columns.size()), binds);
  QStringList tables;
  while (q.next()) tables << q.value(0).toString();
  return tables;
}

}  // namespace his
