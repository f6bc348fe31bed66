/*
 * Builds a day-by-day ledger of charges, refunds, corrections, interim settlements and deposits
 * for one inpatient number or for all stays. Three grouped queries fill maps in memory, keyed by
 * day and row kind. A final pass in key order writes the rows and carries a running balance from
 * day to day. That pass depends on the map's sorting and on every day with charges or deposits
 * having a row, so all three queries must be finished before it starts.
 */
#include "schema/procedures/reports/statistics/charge_ledger.h"

#include <QSqlQuery>
#include <map>
#include <utility>

#include "charges/charge_detail_service.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"

namespace his::schema::procedures {

namespace {

// Columns 41 and 42 are reserved for deposits and balance. An item whose code leads to either
// still counts in the row's total but gets no column.
constexpr int kDeposits = 41, kBalance = 42, kLastItem = 80;

// The map is sparse: only columns that received an amount appear in the insert.
struct LedgerRow {
  std::map<int, Money> items;
  Money total;
};

// Returns 0 for no column. "07" gives 7, while "7", "00" and "81" give 0, and such lines count in
// the total only.
int invoiceColumn(const QString& code) {
  const QString s = code.trimmed();
  if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit()) return 0;
  const int n = s.toInt();
  return n >= 1 && n <= kLastItem ? n : 0;
}

void ledger(ProcCall& c) {
  Database& db = c.db();
  const QString number = c.text(QStringLiteral("as_ZYH000"));
  const bool byAccountingItem = c.text(QStringLiteral("as_TJBZ00")) == QLatin1String("1");
  Binds binds;
  QString stays;
  if (!number.isEmpty() && number != QLatin1String("0")) {
    // This fragment goes into all three queries, so each must give its main table the alias A.
    stays = QStringLiteral(" and A.ZYID00 in (select ZYID00 from ZY_BRXXB0 where ZYH000 = :number)");
    binds.push_back({QStringLiteral(":number"), number});
  }
  const QString item = byAccountingItem ? QStringLiteral("P.XLH000") : QStringLiteral("C.BH0000");
  // The inner joins leave out lines without a charge item or invoice item, whereas the left join
  // keeps lines that lack an accounting item.
  const QString joins = QStringLiteral(" join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID") +
                        (byAccountingItem ? QStringLiteral(" left join BM_PARAMS P on P.ID0000 = B.HSXMID") : QString());
  const auto column = [&](const QString& code) {
    return byAccountingItem ? charges::AccountingItemColumn(code) : invoiceColumn(code);
  };
  std::map<std::pair<QString, int>, LedgerRow> rows;
  std::map<QString, Money> charged;  // every line by day, for the balance
  // The lines by day and kind.
  QSqlQuery q = db.select(QStringLiteral("select A.CZRQ00, case when A.CXBZ00 = '-' and A.CXDJH0 is not null then 3"
                                         " when A.CXBZ00 = '-' then 2 else 0 end, ") +
                              item + QStringLiteral(", sum(A.HJJE00) from ZY_FYMX00 A") + joins + QStringLiteral(" where 1 = 1") +
                              stays + QStringLiteral(" group by A.CZRQ00, 2, ") + item,
                          binds);
  while (q.next()) {
    const QString day = q.value(0).toString().trimmed();
    const Money amount = Money::fromVariant(q.value(3));
    LedgerRow& r = rows[{day, q.value(1).toInt()}];
    r.total += amount;
    if (const int n = column(q.value(2).toString()); n > 0 && n != kDeposits && n != kBalance) r.items[n] += amount;
    // Kinds 0, 2 and 3 all feed the balance. Settlement rows do not, because their lines were
    // already counted on the days they were charged.
    charged[day] += amount;
  }
  q.finish();
  // The lines each interim settlement took, on its day.
  q = db.select(QStringLiteral("select J.JZRQ00, ") + item + QStringLiteral(", sum(A.HJJE00) from ZY_FYMX00 A") + joins +
                    QStringLiteral(" join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2"
                                   " where J.CZBZ00 = '0' and coalesce(J.QXBZ00, '0') <> '1'") +
                    stays + QStringLiteral(" group by J.JZRQ00, ") + item,
                binds);
  while (q.next()) {
    LedgerRow& r = rows[{q.value(0).toString().trimmed(), 1}];
    const Money amount = Money::fromVariant(q.value(2));
    r.total += amount;
    if (const int n = column(q.value(1).toString()); n > 0 && n != kDeposits && n != kBalance) r.items[n] += amount;
  }
  q.finish();
  // The deposits by day, as the stay's deposit total counts them.
  std::map<QString, Money> deposits;
  q = db.select(QStringLiteral("select A.JFRQ00, sum(A.JFJE00) from ZY_BRJFB0 A where A.JFBZ00 in ('0', '1') and A.JZDH00 <> 1"
                               " and A.JFLBID <> 0") +
                    stays + QStringLiteral(" group by A.JFRQ00"),
                binds);
  while (q.next()) deposits[q.value(0).toString().trimmed()] += Money::fromVariant(q.value(1));
  q.finish();
  // Kind -1 sorts before the others, so lower_bound finds the day's first row if there is one.
  // Otherwise the bare subscript creates an empty row to carry the deposits.
  for (const auto& [day, amount] : deposits)
    if (rows.lower_bound({day, -1}) == rows.end() || rows.lower_bound({day, -1})->first.first != day) rows[{day, -1}];

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  Money paid, spent;
  QString lastDay;
  for (auto& [key, r] : rows) {
    const auto& [day, kind] = key;
    // Only the first row of a day moves the running sums. Deposits of 500 and charges of 120 give
    // a balance of 380; a following day with charges of 50 and no deposit gives 330.
    if (day != lastDay) {
      // The day's first row: its deposits and the balance after it.
      lastDay = day;
      const auto d = deposits.find(day);
      const Money today = d == deposits.end() ? Money() : d->second;
      paid += today;
      const auto s = charged.find(day);
      if (s != charged.end()) spent += s->second;
      r.items[kDeposits] = today;
      r.items[kBalance] = paid - spent;
    }
    // Names, markers and values grow together in the loop below, so every column has its own bound
    // value.
    QStringList names{QStringLiteral("ID0000"), QStringLiteral("GHRQ00"), QStringLiteral("DYID00"), QStringLiteral("XMHJ00")};
    Binds values{{QStringLiteral(":id"), batch}, {QStringLiteral(":day"), day}, {QStringLiteral(":kind"), kind},
                 {QStringLiteral(":total"), r.total.toVariant()}};
    QStringList marks{QStringLiteral(":id"), QStringLiteral(":day"), QStringLiteral(":kind"), QStringLiteral(":total")};
    for (const auto& [n, amount] : r.items) {
      const QString field = QStringLiteral("GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
      names << field;
      marks << QStringLiteral(":") + field;
      values.push_back({QStringLiteral(":") + field, amount.toVariant()});
    }
    db.exec(QStringLiteral("insert into BM_GHKSTJ (%1) values (%2)").arg(names.join(','), marks.join(',')), values);
  }
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerChargeLedger() { procs::registerProcedure({QStringLiteral("SP_ZY_BRMXZ0_TJ0000"), ledger}); }

}  // namespace his::schema::procedures
