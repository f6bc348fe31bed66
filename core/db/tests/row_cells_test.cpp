#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "core/db/money.h"
#include "core/db/row_cells.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

class RowCellsTest : public DbTest {};

// Every cell read through RowCells is what the query's value gives, for
// texts (Chinese, blanks kept, empty, null), whole numbers (past 18 digits,
// negative), exact decimals (on SQLite a whole one held as a number, the
// others as floating-point ones) and columns of other types, read twice
// over where the engine goes back.
TEST_P(RowCellsTest, EachCellReadsAsTheQuerysValue) {
  db().exec(
      "create table T_ROW_CELLS (K integer, T varchar(40), C char(6), N numeric(16, 4), I integer, B bigint)");
  const struct {
    int key;
    QVariant text, fixed, decimal, whole, big;
  } rows[] = {
      {1, QStringLiteral("普通床位费"), QStringLiteral("AB"), QStringLiteral("12.5000"), 3, qint64(4102)},
      {2, QStringLiteral("  两端有空格　"), QStringLiteral(" x "), QStringLiteral("-0.0100"), -7,
       qint64(-9223372036854775807LL)},
      {3, QString(""), QString(""), QStringLiteral("0"), 0, qint64(9223372036854775807LL)},
      {4, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
      {5, QStringLiteral("a'b\\c"), QStringLiteral("次"), QStringLiteral("99999999.9999"), 2147483647,
       qint64(123456789012345678LL)},
  };
  for (const auto& r : rows)
    db().exec("insert into T_ROW_CELLS (K, T, C, N, I, B) values (:k, :t, :c, :n, :i, :b)",
              {{":k", r.key}, {":t", r.text}, {":c", r.fixed}, {":n", r.decimal}, {":i", r.whole}, {":b", r.big}});
  const QString sql =
      "select K, T, C, N, I, B, null as Z, (I > 0) as P, cast(N as varchar(30)) as NT from T_ROW_CELLS order by K";
  QSqlQuery expected = db().select(sql);
  std::vector<std::vector<QVariant>> values;
  while (expected.next()) {
    values.emplace_back();
    for (int c = 0; c < expected.record().count(); ++c) values.back().push_back(expected.value(c));
  }
  expected.finish();
  ASSERT_EQ(values.size(), std::size(rows));

  QSqlQuery q = db().select(sql);
  RowCells cells(q);
  ASSERT_EQ(cells.record().count(), 9);
  EXPECT_EQ(cells.indexOf("nt"), 8);
  EXPECT_EQ(cells.indexOf("NONE"), -1);
  for (const int pass : {1, 2}) {
    SCOPED_TRACE(pass);
    size_t row = 0;
    while (cells.next()) {
      ASSERT_LT(row, values.size());
      for (int c = 0; c < cells.record().count(); ++c) {
        SCOPED_TRACE(cells.record().fieldName(c).toStdString() + " of row " + std::to_string(row + 1));
        const QVariant& v = values[row][size_t(c)];
        EXPECT_EQ(cells.isNull(c), v.isNull());
        EXPECT_EQ(cells.text(c), v.toString());
        EXPECT_EQ(cells.text(c).isNull(), v.toString().isNull());
        EXPECT_EQ(cells.number(c), v.toLongLong());
        EXPECT_EQ(cells.money(c), Money::fromVariant(v));
        // A SQLite cell held as a floating-point number has no text of its own.
        if (!cells.readsResultText(c) || v.isNull() || v.typeId() == QMetaType::Double)
          EXPECT_TRUE(cells.resultText(c).isNull());
        else
          EXPECT_EQ(QString::fromUtf8(cells.resultText(c).toByteArray()), v.toString());
      }
      ++row;
    }
    EXPECT_EQ(row, values.size());
    // The whole result stays at hand on PostgreSQL only (SQLite reads forward).
    if (!cells.rewind()) break;
  }
  // On PostgreSQL the texts, numbers and decimals come from the result
  // itself, a true-or-false through the driver; on SQLite every cell from
  // the statement.
  const bool server = engine() == Engine::PostgreSQL;
  for (int c = 0; c < cells.record().count(); ++c)
    EXPECT_EQ(cells.readsResultText(c), !server || cells.record().fieldName(c).toUpper() != "P")
        << cells.record().fieldName(c).toStdString();
}

// Each row comes once, the first among them (on SQLite the one the driver
// ran the statement to), and none once the rows are read: a statement read
// to its end is not run again by asking on.
TEST_P(RowCellsTest, EachRowComesOnceAndNoneAfterTheLast) {
  db().exec("create table T_ROW_ONCE (K integer, T varchar(10))");
  db().exec("insert into T_ROW_ONCE (K, T) values (1, '一'), (2, null), (3, '')");
  const struct {
    const char* where;
    std::vector<qint64> keys;
  } cases[] = {{"K > 5", {}}, {"K = 2", {2}}, {"K >= 1", {1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QSqlQuery q = db().select(QStringLiteral("select K, T from T_ROW_ONCE where %1 order by K").arg(c.where));
    RowCells cells(q);
    std::vector<qint64> keys;
    QStringList texts;
    while (cells.next() && keys.size() < 10) {
      keys.push_back(cells.number(0));
      texts << (cells.isNull(1) ? QStringLiteral("null") : cells.text(1));
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_FALSE(cells.next());
    EXPECT_FALSE(cells.next());
    if (c.keys.size() == 3) EXPECT_EQ(texts, (QStringList{"一", "null", ""}));
  }
}

}  // namespace

HIS_INSTANTIATE_DB_TEST(RowCellsTest);
