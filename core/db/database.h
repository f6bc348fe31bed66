#pragma once
// One database connection of the session, on SQLite or PostgreSQL.
//
// The whole system speaks one SQL text to both engines. This class hides the
// differences the SQL cannot: the session never auto-commits, a failed
// statement undoes only itself (as the hospital's other modules expect),
// sequences, the server clock and a session id.
//
// Several connections share one SQLite file (the session, its second
// connections, the tools), and SQLite lets one of them write at a time. The
// session's transaction therefore starts with its first writing statement
// and takes the file's write lock at once (BEGIN IMMEDIATE): a connection
// that must wait, waits there, before it has read anything a committed
// writer could have changed. Reads before it see the latest committed data.
// A select ending in "for update" locks what it reads on both engines (on
// SQLite by taking the write lock before reading). A wait for a lock (a row
// on PostgreSQL, the file on SQLite) ends after the connection's lockWaitMs
// with a DbError whose text starts with lockWaitText.
//
// A text bound to an insert's or an update's column ("insert into T (A, B)
// values (:a, :b)", "update T set A = :a") is measured against the column's
// declared width before the statement runs, so a value too long for its column
// is refused with one message on both engines (SQLite would keep it whole);
// a bound text holding a NUL is refused wherever it is bound.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace his {

enum class Engine { SQLite, PostgreSQL };

// A database failure: the engine's own text, kept whole so callers can cut it
// down for the operator.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& text, const QString& sql = {}, bool connectionLost = false)
      : std::runtime_error(text.toStdString()), text_(text), sql_(sql), connectionLost_(connectionLost) {}
  const QString& text() const { return text_; }
  const QString& sql() const { return sql_; }
  // The statement found the connection to the server lost; the text is the
  // operator's (reconnectedText or serverAwayText), with nothing of the engine's.
  bool connectionLost() const { return connectionLost_; }

 private:
  QString text_;
  QString sql_;
  bool connectionLost_ = false;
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
  // How long a statement waits for a lock another connection holds.
  int lockWaitMs = 10000;
};

// "SQLITE" / "POSTGRESQL" (any case, and the usual short names of PostgreSQL);
// nothing for a name of no engine this system runs on.
std::optional<Engine> engineFromName(const QString& name);
QString engineName(Engine e);

class Database {
 public:
  explicit Database(QString connectionName);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& connectionName() const { return name_; }

  // Opens (or reopens) the connection. Throws DbError with the engine's text.
  // On PostgreSQL the connection names itself to the server (application_name)
  // as the program, the machine and the user, unless the server text names it.
  void connect(const ConnectionSettings& settings);
  // How this connection is opened again after it was lost: the routine gets
  // the engine's text of the loss (for its log) and connects this connection
  // again, or throws DbError with the operator's text of why it could not.
  // Without one, a lost connection is opened again with its own settings.
  using Reopen = std::function<void(const QString& details)>;
  void setReopen(Reopen reopen) { reopen_ = std::move(reopen); }
  void disconnect();
  bool isConnected() const;
  Engine engine() const { return settings_.engine; }
  const ConnectionSettings& settings() const { return settings_; }
  QSqlDatabase qdb() const;

  // Runs one statement; a text holding several is refused. "Commit" and
  // "RollBack" (any spelling) end the transaction. Throws DbError.
  void exec(const QString& sql, const Binds& binds = {});
  // Runs a select and hands back the open query, positioned before the first row.
  QSqlQuery select(const QString& sql, const Binds& binds = {});
  // Runs a query text the program did not write (a report's or a
  // template's SQL kept in the database) so that it can change nothing, in a
  // transaction of its own that the caller ends (rolls back) after reading
  // the rows. PostgreSQL: a read-only transaction begun for this read alone,
  // the text sent as one statement with its values as parameters (the server
  // refuses a text of several, and a value is never read as SQL). SQLite:
  // query_only set again before the read, the text prepared as one
  // statement. Throws DbError; refused while a transaction is open.
  QSqlQuery selectStored(const QString& sql, const Binds& binds = {});
  // First field of the first row; a null QVariant when there is no row.
  QVariant scalar(const QString& sql, const Binds& binds = {});
  // As exec, and a select of one row, for a statement run again and again on
  // this connection (once a line of a document): prepared on its first run
  // and kept until the connection closes, so that later runs only bind and
  // execute. firstRowKept hands back the first row's values (empty without
  // a row; a null list element for a null value) and has finished the query.
  void execKept(const QString& sql, const Binds& binds = {});
  QVariantList firstRowKept(const QString& sql, const Binds& binds = {});
  // Does ahead what a kept statement's first run does before it executes
  // (the server's parse and plan, the widths of the text columns it
  // writes), so that its first run only binds and executes. Writes nothing
  // and leaves the transaction as it found it; nothing for a statement
  // already kept. Throws DbError as the run would for a text that cannot be
  // prepared.
  void prepareKept(const QString& sql);

  // Both throw DbError inside a stored procedure: only its caller ends the
  // transaction.
  void commit();
  void rollback();
  // True while the session has uncommitted work (on SQLite: written since the
  // last commit; on PostgreSQL: any statement since the last commit).
  bool inTransaction() const { return inTx_; }
  // True while the open transaction has written or locked rows, so that other
  // workstations may be waiting for it (on SQLite the same as inTransaction;
  // on PostgreSQL a transaction that has only read holds nothing). Whoever
  // waits for a person or a peer must not do so while this holds, or only
  // for a bounded time.
  bool holdsWrites();
  // The transaction open when the connection was lost is not ended yet: its
  // statements are refused until the caller commits (which fails) or rolls back.
  bool holdsLostWork() const { return lostWork_; }
  // Before work on this connection: refuses it for a transaction lost with
  // the connection, reopens a connection found closed or still lost (once
  // for this call), and throws "the database is not connected" for one that
  // was never opened or was closed on purpose.
  void requireUsable(const QString& sql);

  // Savepoints let a group of statements fail as one.
  void savepoint(const QString& name);
  void releaseSavepoint(const QString& name);
  void rollbackToSavepoint(const QString& name);

  // The frame of one stored-procedure call: every statement between enter and
  // leave succeeds or fails with the call. Inside it a failed statement fails
  // the call (later statements of the call are refused), instead of undoing
  // only itself. leaveProcedure(false) undoes every statement of the call;
  // when that cannot be done to the call's start, the whole transaction is
  // rolled back and a DbError says so.
  void enterProcedure();
  void leaveProcedure(bool keep);
  int procedureDepth() const { return int(frames_.size()); }
  // The error of the statement that failed inside the innermost call, if any.
  const DbError* procedureFailure() const;

  // PostgreSQL: how many times this connection has sent the server a text
  // and waited for its answer since it was made (a statement, with whatever
  // transaction control rode along; a begin or an end of its own). Zero on
  // SQLite, which has no server to wait for.
  quint64 roundTrips() const { return roundTrips_; }

  // The connection autonomous procedures of this session run and commit on
  // (PostgreSQL): opened on first use, closed and freed with this one.
  // Throws DbError while this one is not connected.
  Database& autonomousConnection();

  // A value of the caller's kept with this connection: made on first use and
  // dropped whenever the connection is closed or opened again (a reopened
  // connection may reach another server, or a database restored since).
  // One value per type.
  template <class T>
  T& keptWithConnection() {
    std::shared_ptr<void>& slot = keptSlot(std::type_index(typeid(T)));
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  qint64 nextVal(const QString& sequence);
  // Takes `count` numbers of a sequence in one step, for the rows a
  // transaction is about to insert: nextVal hands them out first, in order,
  // while this transaction lasts (numbers left when it ends are not used).
  void reserveVals(const QString& sequence, int count);
  QDateTime serverNow();
  // Stands in for the server's session catalogue: one id per open connection.
  QString sessionId();
  // The client program text recorded in the connection log.
  QString programName() const;

  // True when a table (or view) exists; names compared case-insensitively.
  bool hasTable(const QString& name);
  bool hasColumn(const QString& table, const QString& column);
  // The base tables (views left out) holding every one of the columns, their
  // names upper-cased and sorted: the rows a correction of one key must reach.
  QStringList tablesWithColumns(const QStringList& columns);

 private:
  struct ProcFrame {
    QString savepoint;  // empty: the call opened the transaction itself
    std::optional<DbError> failure;
    // PostgreSQL: where the savepoint waits in pending_ while nothing of the
    // call has reached the server (pendingSerial_ unchanged since).
    int queuedAt = -1;
    quint64 queuedSerial = 0;
  };

  void begin();
  void control(const QString& sql);
  // PostgreSQL: the transaction control waiting for the next text, taken as
  // that text's start ("BEGIN;\nSAVEPOINT x;\n"), and whether the waiting
  // control still holds the transaction's BEGIN (nothing reached the server).
  QString takePending();
  bool beginUnsent() const;
  // Forgets the transaction control not sent yet. False when the open
  // transaction's BEGIN was among it: nothing reached the server, and the
  // transaction is over.
  bool dropPending();
  DbError error(const QSqlError& e, const QString& sql);
  // PostgreSQL: whether the connection is gone, after a failure with the
  // engine's error code.
  bool lost(const QString& code) const;
  // After a loss: opens the connection again and throws the operator's error.
  [[noreturn]] void reopenAfterLoss(const QString& details, const QString& sql);
  // The lock wait's text, naming the table the statement waited for and,
  // when lookUpKey (the transaction still runs), the record's key.
  QString lockedRecordText(const QString& engineText, bool lookUpKey);
  void failInsideProcedure(const DbError& e);
  // What only the implementation looks at: the autonomous connection, the
  // kept statements and the reserved sequence numbers.
  struct Internals;
  struct Kept;
  struct TextTargets;
  QSqlQuery run(const QString& sql, const Binds& binds, bool forwardOnly);
  // Refuses a bound text holding a NUL, or longer than the text column it is
  // written to, before the statement runs.
  void checkBoundTexts(const QString& sql, const Binds& binds, Kept* kept);
  const TextTargets& textTargets(const QString& sql);
  int textWidth(const QString& table, const QString& column);
  QSqlQuery& runKept(const QString& sql, const Binds& binds);
  Kept& keptFor(const QString& sql);
  // PostgreSQL: names the kept statement and hands back its PREPARE.
  QString namePrepared(Kept& kept, const QString& sql);
  // The text columns an insert or update writes (none for other statements).
  const TextTargets& writtenTargets(const QString& sql);
  // Prepares (unless `kept` says it is) and runs one statement on q.
  void execute(QSqlQuery& q, const QString& sql, const Binds& binds, bool forwardOnly, Kept* kept);
  Internals& internals();
  std::shared_ptr<void>& keptSlot(std::type_index type);
  static bool isCommitText(const QString& sql, bool* rollback);

  QString name_;
  ConnectionSettings settings_;
  bool inTx_ = false;
  // The open transaction ran a statement that may have written (PostgreSQL).
  bool wrote_ = false;
  Reopen reopen_;
  // Opened by connect() and not closed by disconnect() since.
  bool opened_ = false;
  // The connection died and could not be opened again yet.
  bool lostConnection_ = false;
  // The transaction open at a loss is gone: refused until the caller ends it.
  bool lostWork_ = false;
  bool reopening_ = false;
  QString sessionId_;
  std::vector<ProcFrame> frames_;
  // PostgreSQL: transaction control not sent yet. It goes to the server in
  // front of the next statement, in the same text: the BEGIN of a
  // transaction, a procedure's savepoint, the release of a call kept.
  QStringList pending_;
  quint64 pendingSerial_ = 0;
  quint64 roundTrips_ = 0;
  std::unique_ptr<Internals> internals_;
};

// The text of a value refused before it was stored: longer than its column
// (counted as the server counts, trailing blanks aside) or holding a NUL.
// Both engines give the same text, naming the column.
QString tooLongText(const QString& column, int width, int length);
QString nulCharacterText(const QString& field);

// The operator's text of a lock wait that ran out (a DbError's text starts
// with it): what was busy (a table, with the record's key where known; the
// data in general without one) and how long the statement waited.
QString lockWaitText(int lockWaitMs, const QString& what = {});

// The operator's texts of a lost connection: opened again (the operation is
// to be done again), the server still away (named as "host:port/dbname"), and
// the line added when the transaction open at the loss was undone.
QString reconnectedText();
QString serverAwayText(const QString& server);
QString workUndoneText();
// "host:port/dbname" of a libpq-style server text.
QString describeServer(const QString& server);
// Whether a PostgreSQL server answers at that libpq-style server text (it
// may still refuse the account or the database): a failed connection is told
// apart from a server that is away.
bool ServerAnswers(const QString& server);
// The first line of a database error written for the operator (a lock wait,
// a lost connection); empty for any other error text.
QString operatorLine(const QString& errorText);

// SQL text built from arguments: a table or column name must be a plain name
// ("BMMC00", "a.BMMC00"; a table may carry an alias: "BM_BMBM00 a"), and a
// condition carries its values as binds (no quoted text, no comment, no ";").
// Each throws DbError naming what it refused.
void requireSqlName(const QString& name);
void requireSqlTable(const QString& table);
// A condition also holds no query of its own: no union, into or table, and a
// select only as a parenthesised sub-query the code wrote with codeSubquery.
void requireBoundCondition(const QString& condition);

// A sub-query written into a condition by the program itself ("BMBH00 in " +
// codeSubquery("select ...")): the text comes from a literal, so nothing
// typed, stored or read from a file can pass for one. Hands back the text in
// parentheses.
QString registerCodeSubquery(const QString& text);
template <std::size_t N>
QString codeSubquery(const char (&text)[N]) {
  return registerCodeSubquery(QString::fromUtf8(text, int(N) - 1));
}

// Rounds a double the way every money column is stored: half away from zero
// at the given number of decimals.
double roundToScale(double v, int scale);

}  // namespace his
