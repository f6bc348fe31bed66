#pragma once
// One database connection of the session, on SQLite or PostgreSQL.
//
// The whole system speaks one SQL text to both engines. This class hides the
// differences the SQL cannot: transactions are always open (the session never
// auto-commits), a failed statement undoes only itself (as the hospital's
// other modules expect), sequences, the server clock and a session id.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace his {

enum class Engine { SQLite, PostgreSQL };

// A database failure: the engine's own text, kept whole so callers can cut it
// down for the operator.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& text, const QString& sql = {})
      : std::runtime_error(text.toStdString()), text_(text), sql_(sql) {}
  const QString& text() const { return text_; }
  const QString& sql() const { return sql_; }

 private:
  QString text_;
  QString sql_;
};

// Named bind values, in the form ":lvZYID00" -> value. Order does not matter.
using Binds = std::vector<std::pair<QString, QVariant>>;

struct ConnectionSettings {
  Engine engine = Engine::SQLite;
  // SQLite: the database file. PostgreSQL: libpq-style "host=.. port=.. dbname=..".
  QString server;
  QString user;
  QString password;
  // When false every statement commits at once (the first-stage connection).
  bool explicitTransactions = true;
};

Engine engineFromName(const QString& name);  // "SQLITE" / "POSTGRESQL" (any case)
QString engineName(Engine e);

class Database {
 public:
  explicit Database(QString connectionName);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& connectionName() const { return name_; }

  // Opens (or reopens) the connection. Throws DbError with the engine's text.
  void connect(const ConnectionSettings& settings);
  void disconnect();
  bool isConnected() const;
  Engine engine() const { return settings_.engine; }
  const ConnectionSettings& settings() const { return settings_; }
  QSqlDatabase qdb() const;

  // Runs one statement. "Commit" and "RollBack" (any spelling) end the
  // transaction. Throws DbError.
  void exec(const QString& sql, const Binds& binds = {});
  // Runs a select and hands back the open query, positioned before the first row.
  QSqlQuery select(const QString& sql, const Binds& binds = {});
  // First field of the first row; a null QVariant when there is no row.
  QVariant scalar(const QString& sql, const Binds& binds = {});

  void commit();
  void rollback();
  bool inTransaction() const { return inTx_; }

  // Savepoints let a group of statements (a stored procedure) fail as one.
  void savepoint(const QString& name);
  void releaseSavepoint(const QString& name);
  void rollbackToSavepoint(const QString& name);

  qint64 nextVal(const QString& sequence);
  QDateTime serverNow();
  // Stands in for the server's session catalogue: one id per open connection.
  QString sessionId();
  // The client program text recorded in the connection log.
  QString programName() const;

  // True when a table (or view) exists; names compared case-insensitively.
  bool hasTable(const QString& name);
  bool hasColumn(const QString& table, const QString& column);

 private:
  void ensureTransaction();
  QSqlQuery run(const QString& sql, const Binds& binds, bool forwardOnly);
  static bool isCommitText(const QString& sql, bool* rollback);

  QString name_;
  ConnectionSettings settings_;
  bool inTx_ = false;
  QString sessionId_;
  int savepointDepth_ = 0;
};

// Rounds a double the way every money column is stored: half away from zero
// at the given number of decimals.
double roundToScale(double v, int scale);

}  // namespace his
