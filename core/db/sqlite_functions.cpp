// The few Oracle-style functions our SQL relies on, for SQLite. The same names
// exist on PostgreSQL through the first migration, so one SQL text serves both.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace his {
namespace {

// SQL null comes back as a null QString, which compares equal to an empty one; callers that must
// tell them apart check the type first.
QString argText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  // SQLITE_TRANSIENT makes SQLite take its own copy, since b is gone on return. A null QString
  // becomes empty text, so SQL null has to be returned with sqlite3_result_null.
  sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// NVL(a, b): b when a is null (Oracle also treats the empty text as null).
void fnNvl(sqlite3_context* ctx, int, sqlite3_value** a) {
  sqlite3_value* v = a[0];
  // Only a text of length zero counts as empty; the number 0 and a text of blanks are kept.
  const bool empty = sqlite3_value_type(v) == SQLITE_NULL ||
                     (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
  sqlite3_result_value(ctx, empty ? a[1] : v);
}

bool sameValue(sqlite3_value* x, sqlite3_value* y) {
  // Both types are read before argText, because asking SQLite for a value's text may convert it
  // and leave its type undefined.
  const int tx = sqlite3_value_type(x), ty = sqlite3_value_type(y);
  if (tx == SQLITE_NULL || ty == SQLITE_NULL) return tx == ty;  // DECODE matches null with null
  const bool nx = tx == SQLITE_INTEGER || tx == SQLITE_FLOAT;
  const bool ny = ty == SQLITE_INTEGER || ty == SQLITE_FLOAT;
  if (nx && ny) return sqlite3_value_double(x) == sqlite3_value_double(y);
  // A number equals a text only when the text reads as a number: 1 matches '01' but not 'A'. Two
  // texts are compared as they stand, so '1' and '01' differ.
  if (nx != ny) {
    bool ok1 = false, ok2 = false;
    const double a = argText(x).trimmed().toDouble(&ok1);
    const double b = argText(y).trimmed().toDouble(&ok2);
    return ok1 && ok2 && a == b;
  }
  return argText(x) == argText(y);
}

// DECODE(x, s1, r1, s2, r2, ..., [default])
void fnDecode(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (n < 3) {
    sqlite3_result_error(ctx, "DECODE needs at least three arguments", -1);
    return;
  }
  int i = 1;
  // Walks the pairs and stops when fewer than two arguments remain. With six arguments the pairs
  // start at 1 and 3, and i ends at 5, the default; with five, i ends at n and the result is null.
  for (; i + 1 < n; i += 2) {
    if (sameValue(a[0], a[i])) {
      sqlite3_result_value(ctx, a[i + 1]);
      return;
    }
  }
  if (i < n) sqlite3_result_value(ctx, a[i]);
  else sqlite3_result_null(ctx);
}

void fnServerDate(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, QDate::currentDate().toString("yyyyMMdd"));
}

void fnServerTime(sqlite3_context* ctx, int, sqlite3_value**) {
  resultText(ctx, QTime::currentTime().toString("HH:mm:ss"));
}

// A text longer than the width is cut to its left part in both directions: LPAD('7', 3, '0') gives
// '007' and LPAD('12345', 3) gives '123'.
void pad(sqlite3_context* ctx, int n, sqlite3_value** a, bool left) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  const QString s = argText(a[0]);
  const int width = sqlite3_value_int(a[1]);
  const QString fill = n > 2 ? argText(a[2]) : QStringLiteral(" ");
  // An empty fill must leave here, as the loop below would not end with it.
  if (width <= 0 || fill.isEmpty()) { resultText(ctx, QString()); return; }
  if (s.size() >= width) { resultText(ctx, s.left(width)); return; }
  QString f;
  while (f.size() < width - s.size()) f += fill;
  // A fill of several characters can overshoot: 'a' to width 4 with 'xy' collects 'xyxy', cut to
  // 'xyx'.
  f.truncate(width - s.size());
  resultText(ctx, left ? f + s : s + f);
}
void fnLpad(sqlite3_context* c, int n, sqlite3_value** a) { pad(c, n, a, true); }
void fnRpad(sqlite3_context* c, int n, sqlite3_value** a) { pad(c, n, a, false); }

void fnTrunc(sqlite3_context* ctx, int n, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
  const double v = sqlite3_value_double(a[0]);
  const int digits = n > 1 ? sqlite3_value_int(a[1]) : 0;
  const double f = std::pow(10.0, digits);
  // The nudge makes up for binary fractions: 0.29 * 100 comes out just under 29 and would truncate
  // to 28.
  const double r = std::trunc(v * f + (v >= 0 ? 1e-9 : -1e-9)) / f;
  // A whole result goes back as an integer, so that as text it reads "5" and not "5.0".
  if (digits <= 0) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  else sqlite3_result_double(ctx, r);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const double x = sqlite3_value_double(a[0]), y = sqlite3_value_double(a[1]);
  // A zero divisor gives the first argument back, as in Oracle.
  if (y == 0) { sqlite3_result_value(ctx, a[0]); return; }
  // fmod takes the sign of the dividend: MOD(-7, 3) is -1.
  const double r = std::fmod(x, y);
  if (r == std::trunc(r)) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  else sqlite3_result_double(ctx, r);
}

// Keeps the best argument so far; a single null makes the result null, and on a tie the earlier
// argument stays.
void extreme(sqlite3_context* ctx, int n, sqlite3_value** a, bool greatest) {
  sqlite3_value* best = nullptr;
  for (int i = 0; i < n; ++i) {
    if (sqlite3_value_type(a[i]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (!best) { best = a[i]; continue; }
    // Texts that look like numbers count as numbers, so GREATEST('9', '10') picks 10; if either
    // side is other text, both are compared as text.
    const bool num = sqlite3_value_numeric_type(a[i]) != SQLITE_TEXT &&
                     sqlite3_value_numeric_type(best) != SQLITE_TEXT;
    const bool larger = num ? sqlite3_value_double(a[i]) > sqlite3_value_double(best)
                            : argText(a[i]) > argText(best);
    const bool smaller = num ? sqlite3_value_double(a[i]) < sqlite3_value_double(best)
                             : argText(a[i]) < argText(best);
    if (greatest ? larger : smaller) best = a[i];
  }
  if (best) sqlite3_result_value(ctx, best);
  else sqlite3_result_null(ctx);
}
void fnGreatest(sqlite3_context* c, int n, sqlite3_value** a) { extreme(c, n, a, true); }
void fnLeast(sqlite3_context* c, int n, sqlite3_value** a) { extreme(c, n, a, false); }

// ADD_DAYS('YYYYMMDD', n) -> 'YYYYMMDD'; null for a text that is no date.
void fnAddDays(sqlite3_context* ctx, int, sqlite3_value** a) {
  // Dates that do not exist, such as '20240230', are invalid too and give null.
  // ADD_DAYS('20240228', 2) crosses the leap day to '20240301'.
  const QDate d = QDate::fromString(argText(a[0]).trimmed(), "yyyyMMdd");
  if (!d.isValid()) { sqlite3_result_null(ctx); return; }
  resultText(ctx, d.addDays(sqlite3_value_int64(a[1])).toString("yyyyMMdd"));
}

// DAYS_BETWEEN('YYYYMMDD', 'YYYYMMDD') -> second minus first, in days.
void fnDaysBetween(sqlite3_context* ctx, int, sqlite3_value** a) {
  const QDate d1 = QDate::fromString(argText(a[0]).trimmed(), "yyyyMMdd");
  const QDate d2 = QDate::fromString(argText(a[1]).trimmed(), "yyyyMMdd");
  if (!d1.isValid() || !d2.isValid()) { sqlite3_result_null(ctx); return; }
  // Negative when the second date is the earlier one; '20240228' to '20240301' gives 2.
  sqlite3_result_int64(ctx, d1.daysTo(d2));
}

void reg(sqlite3* h, const char* name, int nargs, void (*fn)(sqlite3_context*, int, sqlite3_value**),
         bool deterministic = true) {
  // SQLite may compute a deterministic function once for constant arguments and reuse the result,
  // so the flag fits only functions that depend on nothing but their arguments.
  const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
  sqlite3_create_function_v2(h, name, nargs, flags, nullptr, fn, nullptr, nullptr, nullptr);
}

}  // namespace

// SQLite keeps functions per connection, so each one needs this call once it is open. With another
// driver the handle has a different type and nothing is registered.
void registerSqliteFunctions(QSqlDatabase& db) {
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return;
  // The variant holds the sqlite3 pointer itself, so its data is a pointer to that pointer.
  sqlite3* h = *static_cast<sqlite3* const*>(v.data());
  if (!h) return;
  reg(h, "NVL", 2, fnNvl);
  // -1 accepts any number of arguments, which is why fnDecode checks the count itself; the fixed
  // counts are enforced by SQLite.
  reg(h, "DECODE", -1, fnDecode);
  // Not deterministic: the clock moves on between calls.
  reg(h, "SERVER_DATE", 0, fnServerDate, false);
  reg(h, "SERVER_TIME", 0, fnServerTime, false);
  reg(h, "LPAD", 2, fnLpad);
  reg(h, "LPAD", 3, fnLpad);
  reg(h, "RPAD", 2, fnRpad);
  reg(h, "RPAD", 3, fnRpad);
  reg(h, "TRUNC", 1, fnTrunc);
  reg(h, "TRUNC", 2, fnTrunc);
  reg(h, "MOD", 2, fnMod);
  reg(h, "GREATEST", -1, fnGreatest);
  reg(h, "LEAST", -1, fnLeast);
  reg(h, "ADD_DAYS", 2, fnAddDays);
  reg(h, "DAYS_BETWEEN", 2, fnDaysBetween);
}

}  // namespace his
