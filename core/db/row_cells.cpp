#include "core/db/row_cells.h"

#include <QByteArrayView>
#include <QSqlDriver>
#include <QSqlResult>
#include <libpq-fe.h>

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

const char* RowCells::cell(int column, int* length) const {
  if (PQgetisnull(result_, row_, column)) return nullptr;
  *length = PQgetlength(result_, row_, column);
  return PQgetvalue(result_, row_, column);
}

QByteArrayView RowCells::resultText(int column) const {
  if (kind(column) == Kind::Value) return {};
  int n = 0;
  const char* p = cell(column, &n);
  return p ? QByteArrayView(p, n) : QByteArrayView();
}

bool RowCells::isNull(int column) const {
  if (kind(column) == Kind::Value) return query_.isNull(column);
  return PQgetisnull(result_, row_, column) != 0;
}

QString RowCells::text(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return query_.value(column).toString();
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
  // A text or an exact decimal: as the driver's text value converts.
  return isNull(column) ? 0 : QVariant(text(column)).toLongLong();
}

Money RowCells::money(int column) const {
  const Kind k = kind(column);
  if (k == Kind::Value) return Money::fromVariant(query_.value(column));
  if (k == Kind::Integer) return Money::fromUnits(number(column) * Money::kUnit);
  if (isNull(column)) return {};
  return Money::fromVariant(QVariant(text(column)));
}

}  // namespace his
