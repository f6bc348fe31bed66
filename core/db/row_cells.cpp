#include "core/db/row_cells.h"

#include <QByteArrayView>
#include <QSqlDriver>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace his {

namespace {

// The server's type numbers of the columns whose text the driver hands on as
// it stands (or, for an integer, as the number it reads back to the same
// text).
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kName = 19, kText = 25, kUnknown = 705, kBpchar = 1042,
              kVarchar = 1043, kNumeric = 1700;

}  // namespace

RowCells::RowCells(QSqlQuery& query) : query_(query), record_(query.record()), row_(query.at()) {
  kinds_.assign(size_t(record_.count()), Kind::Value);
  const QSqlResult* r = query.result();
  if (r && query.driver() && query.driver()->dbmsType() == QSqlDriver::SQLite) {
    // A select run and not yet read from: the driver has stepped its
    // statement to the first row (or to the end and back) and keeps that
    // row's values; the statement is read from there on.
    if (!query.isActive() || !query.isSelect() || query.at() != QSql::BeforeFirstRow) return;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!statement || sqlite3_column_count(statement) != record_.count()) return;
    statement_ = statement;
    kinds_.assign(size_t(record_.count()), Kind::Statement);
    return;
  }
  if (!r || query.isForwardOnly() || !query.driver() || query.driver()->dbmsType() != QSqlDriver::PostgreSQL) return;
  // The driver hands out the fetched result (registered under the structure's
  // own name, pg_result, or its typedef's).
  const QVariant h = r->handle();
  if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0)) return;
  PGresult* result = *static_cast<PGresult* const*>(h.constData());
  // Only a whole result the query walks row by row, as the query sees it.
  if (!result || PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != query.size() ||
      PQnfields(result) != record_.count() || PQbinaryTuples(result))
    return;
  result_ = result;
  // A decimal comes as its exact text only where the connection asks for it.
  const bool exactDecimals = query.numericalPrecisionPolicy() == QSql::HighPrecision;
  for (int c = 0; c < record_.count(); ++c) {
    switch (PQftype(result, c)) {
      case kInt2:
      case kInt4:
      case kInt8: kinds_[size_t(c)] = Kind::Integer; break;
      case kNumeric:
        if (exactDecimals) kinds_[size_t(c)] = Kind::Decimal;
        break;
      case kName:
      case kText:
      case kUnknown:
      case kBpchar:
      case kVarchar: kinds_[size_t(c)] = Kind::Text; break;
      default: break;
    }
  }
}

int RowCells::indexOf(const QString& name) const {
  for (int i = 0; i < record_.count(); ++i)
    if (record_.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool RowCells::stepStatement() {
  if (ended_) return false;
  bool on;
  if (!stepped_) {
    // The first row is the one the driver stepped to; a statement that
    // found none was set back at once (stepped again it would run anew).
    stepped_ = true;
    on = sqlite3_stmt_busy(statement_) != 0;
  } else {
    on = sqlite3_step(statement_) == SQLITE_ROW;
  }
  if (on) {
    ++row_;
    return true;
  }
  // At the end, or a failure, as the driver does: the statement lets go of
  // what it read.
  ended_ = true;
  sqlite3_reset(statement_);
  return false;
}

QVariant RowCells::statementValue(int column) const {
  if (column < 0 || column >= record_.count()) return {};
  sqlite3_stmt* const s = statement_;
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
      switch (query_.numericalPrecisionPolicy()) {
        case QSql::LowPrecisionInt32: return sqlite3_column_int(s, column);
        case QSql::LowPrecisionInt64: return qint64(sqlite3_column_int64(s, column));
        default: return sqlite3_column_double(s, column);
      }
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default:
      return QString(static_cast<const QChar*>(sqlite3_column_text16(s, column)),
                     sqlite3_column_bytes16(s, column) / qsizetype(sizeof(QChar)));
  }
}

const char* RowCells::cell(int column, int* length) const {
  if (PQgetisnull(result_, row_, column)) return nullptr;
  *length = PQgetlength(result_, row_, column);
  return PQgetvalue(result_, row_, column);
}

QByteArrayView RowCells::resultText(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return {};
  if (k == Kind::Statement) {
    // A text as it is stored, a whole number as its digits (the text the
    // driver's number reads as).
    const int type = sqlite3_column_type(statement_, column);
    if (type != SQLITE_TEXT && type != SQLITE_INTEGER) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int n = sqlite3_column_bytes(statement_, column);
    return p ? QByteArrayView(p, n) : QByteArrayView("", 0);
  }
  int n = 0;
  const char* p = cell(column, &n);
  return p ? QByteArrayView(p, n) : QByteArrayView();
}

bool RowCells::isNull(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return query_.isNull(column);
  if (k == Kind::Statement) return sqlite3_column_type(statement_, column) == SQLITE_NULL;
  return PQgetisnull(result_, row_, column) != 0;
}

QString RowCells::text(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return query_.value(column).toString();
  if (k == Kind::Statement) {
    switch (sqlite3_column_type(statement_, column)) {
      case SQLITE_NULL: return {};
      case SQLITE_INTEGER: return QString::number(qint64(sqlite3_column_int64(statement_, column)));
      default: return statementValue(column).toString();
    }
  }
  int n = 0;
  const char* p = cell(column, &n);
  // The driver's null of a number still reads as one: zero.
  if (!p) return k == Kind::Text ? QString() : QStringLiteral("0");
  return k == Kind::Text ? QString::fromUtf8(p, n) : QString::fromLatin1(p, n);
}

qint64 RowCells::number(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Integer) {
    int n = 0;
    const char* p = cell(column, &n);
    if (!p) return 0;
    // The server writes an integer as an optional minus and its digits.
    // Eighteen digits always fit; a longer one is read the general way.
    const bool negative = n > 0 && p[0] == '-';
    const int first = negative ? 1 : 0;
    if (n - first > 18 || n == first) return QByteArrayView(p, n).toLongLong();
    qint64 v = 0;
    for (int i = first; i < n; ++i) {
      if (p[i] < '0' || p[i] > '9') return QByteArrayView(p, n).toLongLong();
      v = v * 10 + (p[i] - '0');
    }
    return negative ? -v : v;
  }
  if (k == Kind::Value) return query_.value(column).toLongLong();
  if (k == Kind::Statement) {
    const int type = sqlite3_column_type(statement_, column);
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(statement_, column);
    return type == SQLITE_NULL ? 0 : statementValue(column).toLongLong();
  }
  // A text or an exact decimal: as the driver's text value converts.
  return isNull(column) ? 0 : QVariant(text(column)).toLongLong();
}

Money RowCells::money(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return Money::fromVariant(query_.value(column));
  if (k == Kind::Statement) {
    const int type = sqlite3_column_type(statement_, column);
    if (type == SQLITE_INTEGER) return Money::fromUnits(sqlite3_column_int64(statement_, column) * Money::kUnit);
    return type == SQLITE_NULL ? Money() : Money::fromVariant(statementValue(column));
  }
  if (k == Kind::Integer) return Money::fromUnits(number(column) * Money::kUnit);
  if (isNull(column)) return {};
  return Money::fromVariant(QVariant(text(column)));
}

}  // namespace his
