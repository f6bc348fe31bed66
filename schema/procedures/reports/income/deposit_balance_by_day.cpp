/*
 * Builds a running balance from three queries over the same deposit rows and filters. The first
 * gives the opening balance; the other two gather payments and take-backs by day into one map
 * keyed by the day's text. A walk over the calendar then writes a row a day and carries each
 * closing balance into the next day's opening. Both queries by day have to be read to their end
 * before the walk, since each row builds on the one before it.
 */
#include "schema/procedures/reports/income/deposit_balance_by_day.h"

#include <QDate>
#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/deposit_figures.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// One day's figures. received is the net of collected and refunded, and refunded stays negative:
// payments of 500 and -200 give received 300, collected 500, refunded -200. A default Day stands
// for a day without movement.
struct Day {
  Money received, collected, refunded, taken;
  int collections = 0, refunds = 0, takeBacks = 0;
};

void balanceByDay(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YJJYE0_RQ0000");
  if (!CheckReportWindow(c, name)) return;
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  const QString from = fromDay + c.text(QStringLiteral("AS_KSSJ00")), to = toDay + c.text(QStringLiteral("AS_JSSJ00"));
  const QDate first = QDate::fromString(fromDay, QStringLiteral("yyyyMMdd"));
  const QDate last = QDate::fromString(toDay, QStringLiteral("yyyyMMdd"));
  if (last < first) return c.fail(QStringLiteral("统计时间不正确!"), name + QStringLiteral(": ") + from + QStringLiteral(" > ") + to);
  Database& db = c.db();
  // The patients of the wards asked for, by their latest stay.
  Binds base;
  // This runs first because its result decides which form of DepositRows is needed; its bind goes
  // into base, which the three queries copy.
  const QString branch = income::BookedBranch(c.text(QStringLiteral("AS_YYID00")), base, QStringLiteral("dp"));
  QString rows = income::DepositRows(!branch.isEmpty()), where = QStringLiteral(" where 1 = 1");
  if (!branch.isEmpty()) where += QStringLiteral(" and ") + branch;
  const QString ward = c.text(QStringLiteral("AS_BQMC00"));
  // An empty name counts like "0" and adds no ward joins. With a name the joins are inner, so a
  // patient without a stay or a ward row drops out.
  if (!ward.isEmpty() && ward != QLatin1String("0")) {
    rows += QStringLiteral(" join VW_ZY_ZYID00 V on V.BRID00 = P.BRID00 join ZY_BRXXB0 S on S.ZYID00 = V.ZYID00"
                           " join BM_BMBM00 W on W.BMBH00 = S.DQBQ00");
    where += QStringLiteral(" and W.BMMC00 like :ward");
    base.emplace_back(QStringLiteral(":ward"), ward + QLatin1Char('%'));
  }
  // A copy, so that binds added for the opening figures do not reach the two queries by day, whose
  // text lacks those placeholders.
  Binds opening = base;
  const income::DepositSums sums = income::DepositFigureSums(from, to, opening, QStringLiteral("op"));
  const Money start = Money::fromVariant(db.scalar(QStringLiteral("select ") + sums.opening + rows + where, opening));

  std::map<QString, Day> days;
  // The period's payments by the day they were made.
  Binds paid = base;
  // Both queries by day use these four binds. The moment bounds cut the first and last day at the
  // period's times; the day bounds alone would count those days whole.
  paid.emplace_back(QStringLiteral(":from"), from);
  paid.emplace_back(QStringLiteral(":to"), to);
  paid.emplace_back(QStringLiteral(":fromDay"), fromDay);
  paid.emplace_back(QStringLiteral(":toDay"), toDay);
  QSqlQuery q = db.select(QStringLiteral("select P.JFRQ00, sum(P.JFJE00), sum(case when P.JFJE00 > 0 then P.JFJE00 else 0 end),"
                                         " sum(case when P.JFJE00 < 0 then P.JFJE00 else 0 end),"
                                         " sum(case when P.JFJE00 > 0 then 1 else 0 end), sum(case when P.JFJE00 < 0 then 1 else 0 end)") +
                              rows + where + QStringLiteral(" and ") + income::CountedDeposit() +
                              QStringLiteral(" and P.JFRQ00 >= :fromDay and P.JFRQ00 <= :toDay and ") + income::PaidAt() +
                              QStringLiteral(" >= :from and ") + income::PaidAt() + QStringLiteral(" <= :to group by P.JFRQ00"),
                          paid);
  while (q.next()) {
    Day& d = days[q.value(0).toString()];
    d.received = Money::fromVariant(q.value(1));
    d.collected = Money::fromVariant(q.value(2));
    d.refunded = Money::fromVariant(q.value(3));
    d.collections = q.value(4).toInt();
    d.refunds = q.value(5).toInt();
  }
  q.finish();
  // And what settlements took back, by the day they took it.
  QSqlQuery t = db.select(QStringLiteral("select R.HSRQ00, sum(P.JFJE00), count(*)") + rows + where + QStringLiteral(" and ") +
                              income::TakenBackDeposit() + QStringLiteral(" and R.HSRQ00 >= :fromDay and R.HSRQ00 <= :toDay and ") +
                              income::TakenBackAt() + QStringLiteral(" >= :from and ") + income::TakenBackAt() +
                              QStringLiteral(" <= :to group by R.HSRQ00"),
                          paid);
  while (t.next()) {
    // A day already holding payments keeps them, as this fills other fields; a day with take-backs
    // alone gets its entry here.
    Day& d = days[t.value(0).toString()];
    d.taken = Money::fromVariant(t.value(1));
    d.takeBacks = t.value(2).toInt();
  }
  t.finish();

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  Money balance = start;
  // Going by the calendar and not by the map gives a day without movement its row too, with the
  // balance unchanged.
  for (QDate day = first; day <= last; day = day.addDays(1)) {
    const Day d = days[day.toString(QStringLiteral("yyyyMMdd"))];
    // An opening of 1000 with 300 received and 400 taken back closes at 900. collected and
    // refunded are already inside received and must not be added again.
    const Money closing = balance + d.received - d.taken;
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06,"
                           " GHKS07, GHKS08, GHKS09, GHKS10) values (:id, :n, :day, :c1, :c2, :r, :in, :out, :taken, :c7,"
                           " :move, :open, :close)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":n"), first.daysTo(day) + 1},
             {QStringLiteral(":day"), day.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral(":c1"), d.collections},
             {QStringLiteral(":c2"), d.refunds},
             {QStringLiteral(":r"), d.received.toVariant()},
             {QStringLiteral(":in"), d.collected.toVariant()},
             {QStringLiteral(":out"), d.refunded.toVariant()},
             {QStringLiteral(":taken"), d.taken.toVariant()},
             {QStringLiteral(":c7"), d.takeBacks},
             {QStringLiteral(":move"), (d.received - d.taken).toVariant()},
             {QStringLiteral(":open"), balance.toVariant()},
             {QStringLiteral(":close"), closing.toVariant()}});
    balance = closing;
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerDepositBalanceByDay() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YJJYE0_RQ0000"), balanceByDay});
}

}  // namespace his::schema::procedures
