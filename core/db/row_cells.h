#pragma once
// A select's rows read cell by cell without a QVariant made of every cell.
// A read of tens of thousands of rows (an insurer's upload of a long stay)
// spends more time in the driver's values than in stepping the rows: on
// PostgreSQL each cell would become a text, then a QVariant holding it, then
// the text again. Here the cells of a text, integer or decimal column are
// read where the client library keeps the fetched result, made into a text
// only when asked for one; any other column goes through the query's values.
// On SQLite the rows are stepped and their cells read on the statement
// itself, where the driver would make a QVariant of every cell, a text held
// as UTF-16 among them. Either way a cell reads exactly as `value(column)`
// would give it.

#include <QByteArrayView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

#include "core/db/money.h"

struct pg_result;
struct sqlite3_stmt;

namespace his {

class RowCells {
 public:
  // `query` as Database::select hands it, before its first row; it stays the
  // query's position and must outlive this. Once a row is read here the
  // query's rows are read through this alone (on SQLite the statement moves
  // on without the query).
  explicit RowCells(QSqlQuery& query);

  const QSqlRecord& record() const { return record_; }
  // The column's index by name, any case; -1 for none.
  int indexOf(const QString& name) const;
  // The number of rows where the engine knows it beforehand, else -1.
  int size() const { return query_.size(); }
  bool next() {
    if (statement_) return stepStatement();
    const bool on = query_.next();
    row_ = query_.at();
    return on;
  }
  // Back before the first row; false where the engine cannot go back (a
  // forward-only read).
  bool rewind() {
    if (statement_) return false;
    const bool back = query_.seek(QSql::BeforeFirstRow);
    row_ = query_.at();
    return back;
  }

  bool isNull(int column) const;
  // value(column).toString() (a null number reads "0", as the driver's does).
  QString text(int column) const;
  // value(column).toLongLong().
  qint64 number(int column) const;
  // Money::fromVariant(value(column)).
  Money money(int column) const;
  // A cell read from the result as its text's bytes (UTF-8), valid while the
  // query stays on the row: a null view for a null cell, for a column not
  // readsResultText, and for a SQLite cell held as a floating-point number or
  // as bytes (read through value()).
  QByteArrayView resultText(int column) const;
  // Whether resultText's bytes stay valid until the read ends (the fetched
  // result is held whole), not only while the query stays on the row.
  bool keepsResultText() const { return result_ != nullptr; }
  // The query's own value, for a column read no other way.
  QVariant value(int column) const { return statement_ ? statementValue(column) : query_.value(column); }
  // Whether a column's cells are read from the fetched result's text (else
  // through value()), so that a test sees the quick way taken where it can be.
  bool readsResultText(int column) const { return kind(column) != Kind::Value; }

 private:
  // How a column's cells are read: through the query's values, from the
  // result's text of an integer, a decimal, or any other text the driver
  // hands on as it stands, or from a SQLite statement, whatever each cell
  // holds.
  enum class Kind : unsigned char { Value, Integer, Decimal, Text, Statement };
  Kind kind(int column) const {
    return column >= 0 && size_t(column) < kinds_.size() ? kinds_[size_t(column)] : Kind::Value;
  }
  const char* cell(int column, int* length) const;
  bool stepStatement();
  // The cell as the driver would make it.
  QVariant statementValue(int column) const;

  QSqlQuery& query_;
  QSqlRecord record_;
  pg_result* result_ = nullptr;
  // SQLite: the query's statement, stepped here; `stepped_` once the first
  // row (which the driver steps to as it runs the statement) was read, and
  // `ended_` once the rows are.
  sqlite3_stmt* statement_ = nullptr;
  bool stepped_ = false, ended_ = false;
  int row_ = -1;  // the query's row
  std::vector<Kind> kinds_;
};

}  // namespace his
