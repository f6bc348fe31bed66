/*
 * Sums the period's settled lines in one grouped query, pivots the groups in memory into a row per
 * item with a column per fee category, and inserts the rows under a fresh batch number. The groups
 * are folded into a map keyed by item code, whose key order also gives the rows their places. The
 * insert's column list and each row's values are built from the same fee category map, so the two
 * must keep walking it alike. A refused input returns before a batch number is drawn.
 */
#include "schema/procedures/reports/income/settlement_income_report.h"

#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// The columns past the fee categories' own.
constexpr int kDiscountColumn = 97, kArrearsColumn = 98, kReductionColumn = 99;

// byColumn is sparse: a column without an entry is written as zero. reduced and discounted are
// parts of total, so they must not be added to it.
struct ItemRow {
  QString name;
  std::map<int, Money> byColumn;
  Money total, reduced, discounted;
};

void settlementIncome(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_JSSRBB");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString level = c.text(QStringLiteral("AS_XXLB00")).trimmed();
  const income::ItemLevel itemLevel = level == QLatin1String("1")   ? income::ItemLevel::FirstLevel
                                      : level == QLatin1String("2") ? income::ItemLevel::SecondLevel
                                                                    : income::ItemLevel::Invoice;
  // The fee categories' columns, by their place in FBBH00 order.
  std::map<qint64, int> columnOf;
  // The size is read before the insertion, so the first category gets column 1, the second 2, and
  // so on without gaps.
  QSqlQuery f = db.select(QStringLiteral("select FBBH00 from BM_BRFBB0 order by FBBH00"));
  while (f.next()) columnOf.emplace(f.value(0).toLongLong(), int(columnOf.size()) + 1);
  f.finish();
  // Column 97 already belongs to the discounts, so 96 categories fill columns 1 to 96 and a 97th
  // would collide.
  if (int(columnOf.size()) >= kDiscountColumn)
    return c.fail(QStringLiteral("病人费别超过96个,不能统计!"), name + QStringLiteral(": BM_BRFBB0"));

  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  // Day and time are joined and compared as one text, so the start time limits only the first day
  // and the end time only the last: a line early on the second day passes whatever the start time
  // is.
  Binds binds{{QStringLiteral(":fromDay"), fromDay},
              {QStringLiteral(":toDay"), toDay},
              {QStringLiteral(":from"), fromDay + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":to"), toDay + c.text(QStringLiteral("AS_JSSJ00"))}};
  // The loop below reads these columns by position. max() brings the item's name along without
  // grouping by it, and the last sum is the other payment less its reduction.
  QString sql = QStringLiteral("select coalesce(%1, ''), max(%2), A.FBBH00, A.QFBZ00, sum(A.HJJE00), sum(A.JMJE00),"
                               " sum(A.GFJE00 - A.JMJE00) from VW_ZY_JSSRMX A")
                    .arg(income::ItemCode(itemLevel), income::ItemName(itemLevel));
  sql += income::ItemJoin(itemLevel);
  const QString branch = c.text(QStringLiteral("AS_YYID00")).trimmed();
  // The inner join drops lines whose ordering department is unknown or of another branch. It has
  // to be appended before the where clause.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" join BM_BMBM00 I on I.BMBH00 = A.KDKS00 and trim(I.YYID00) = :branch");
    binds.push_back({QStringLiteral(":branch"), branch});
  }
  sql += QStringLiteral(" where A.JZRQ00 >= :fromDay and A.JZRQ00 <= :toDay and A.JZRQ00 || A.JZSJ00 >= :from"
                        " and A.JZRQ00 || A.JZSJ00 <= :to group by coalesce(%1, ''), A.FBBH00, A.QFBZ00")
             .arg(income::ItemCode(itemLevel));
  // An item comes back as several groups, one for each fee category and arrears mark, and they are
  // added together here.
  std::map<QString, ItemRow> items;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    const QString code = q.value(0).toString().trimmed();
    // Lines of an item of no accounting item sort last.
    ItemRow& row = items[code.isEmpty() ? QStringLiteral("\xff") : code];
    if (row.name.isEmpty()) row.name = code.isEmpty() ? QStringLiteral("其他") : q.value(1).toString().trimmed();
    const Money amount = Money::fromVariant(q.value(4));
    const auto category = columnOf.find(q.value(2).toLongLong());
    // The arrears mark wins over the category: 50.00 of a marked group in category 3 goes to
    // column 98 and nothing to column 3.
    if (q.value(3).toString() == QLatin1String("1"))
      row.byColumn[kArrearsColumn] += amount;
    else if (category != columnOf.end())
      row.byColumn[category->second] += amount;
    // Both kinds of group count here. With HJJE00 100, JMJE00 10 and GFJE00 15, total grows by
    // 100, reduced by 10 and discounted by 5.
    row.total += amount;
    row.reduced += Money::fromVariant(q.value(5));
    row.discounted += Money::fromVariant(q.value(6));
  }
  q.finish();

  // The number is drawn even when no item was found; the caller then gets a batch without rows.
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  QStringList columns{QStringLiteral("ID0000"), QStringLiteral("DYID00"), QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00")};
  // Two digits, zero padded: category column 3 becomes GHKS03.
  for (const auto& [fee, column] : columnOf) columns << QStringLiteral("GHKS%1").arg(column, 2, 10, QLatin1Char('0'));
  columns << QStringLiteral("GHKS97") << QStringLiteral("GHKS98") << QStringLiteral("GHKS99");
  QStringList places;
  // The placeholders are the column names behind a colon, so the names bound below must be formed
  // in the same way.
  for (const QString& col : columns) places << QLatin1Char(':') + col;
  const QString insert =
      QStringLiteral("insert into BM_GHKSTJ (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
  int place = 0;
  for (const auto& [code, row] : items) {
    Binds values{{QStringLiteral(":ID0000"), batch},
                 {QStringLiteral(":DYID00"), ++place},
                 {QStringLiteral(":GHRQ00"), row.name},
                 {QStringLiteral(":XMHJ00"), row.total.toVariant()}};
    // The one statement serves all rows and names every category, so a category the item lacks is
    // bound as zero.
    for (const auto& [fee, column] : columnOf) {
      const auto v = row.byColumn.find(column);
      values.push_back({QStringLiteral(":GHKS%1").arg(column, 2, 10, QLatin1Char('0')),
                        (v == row.byColumn.end() ? Money() : v->second).toVariant()});
    }
    const auto arrears = row.byColumn.find(kArrearsColumn);
    values.push_back({QStringLiteral(":GHKS97"), row.discounted.toVariant()});
    values.push_back({QStringLiteral(":GHKS98"), (arrears == row.byColumn.end() ? Money() : arrears->second).toVariant()});
    values.push_back({QStringLiteral(":GHKS99"), row.reduced.toVariant()});
    db.exec(insert, values);
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerSettlementIncomeReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_JSSRBB"), settlementIncome});
}

}  // namespace his::schema::procedures
