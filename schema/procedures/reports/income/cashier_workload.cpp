/*
 * Totals each cashier's activity in SQL, gathers the groups in a map ordered by employee number
 * and stores them as one batch under a fresh number, returned in ad_ID0000. workload reads the
 * money rows once and closes its batch with a total row. summary runs two queries, over charge
 * documents and settlements, merges them by cashier and writes no total. Both hand their rows to
 * income::InsertCountedItemRows, where the key values must stand in the same order as the column
 * names passed beside them.
 */
#include "schema/procedures/reports/income/cashier_workload.h"

#include <QSqlQuery>
#include <map>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Shares BMBH00 with the employee numbers, so this value alone marks the total row.
constexpr qint64 kTotalRow = 9999;

// out keeps its negative sign, so in + out is the net amount. add serves both to fold a query row
// into a cashier and a cashier into the total.
struct Work {
  Money in, out;
  qint64 count = 0;
  void add(const Work& o) {
    in += o.in;
    out += o.out;
    count += o.count;
  }
};

void workload(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_SYYGZLTJ");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("as_KSRQ00")), toDay = c.text(QStringLiteral("as_JSRQ00"));
  Binds binds{{QStringLiteral(":fromDay"), fromDay},
              {QStringLiteral(":toDay"), toDay},
              {QStringLiteral(":from"), fromDay + c.text(QStringLiteral("as_KSSJ00"))},
              {QStringLiteral(":to"), toDay + c.text(QStringLiteral("as_JSSJ00"))}};
  // The day bounds narrow by the plain column, then day and time joined cut the first and last day
  // exactly. With a period starting at eight, a payment at seven on the first day passes the day
  // test but fails the joined one. A zero amount adds to the count only.
  QString sql = QStringLiteral(
      "select JFCZY0, sum(case when JFJE00 > 0 then JFJE00 else 0 end), sum(case when JFJE00 < 0 then JFJE00 else 0 end), count(*)"
      " from ZY_BRJFB0 where ZFFS00 not in (3, 4) and JFRQ00 >= :fromDay and JFRQ00 <= :toDay"
      " and JFRQ00 || JFSJ00 >= :from and JFRQ00 || JFSJ00 <= :to");
  // Blank text does not convert either, so it is refused along with any other non-number; every
  // cashier has to be asked for with -1.
  bool numeric = false;
  const qint64 cashier = c.text(QStringLiteral("as_SFYDM0")).trimmed().toLongLong(&numeric);
  if (!numeric) return c.fail(QStringLiteral("收费员代码不正确!"), QStringLiteral("%1: SFYDM0=%2").arg(name, c.text(QStringLiteral("as_SFYDM0"))));
  if (cashier != -1) {
    sql += QStringLiteral(" and JFCZY0 = :who");
    binds.push_back({QStringLiteral(":who"), cashier});
  }
  sql += QStringLiteral(" group by JFCZY0");
  // A null JFCZY0 reads as 0, so such rows gather under cashier 0.
  std::map<qint64, Work> work;
  QSqlQuery q = db.select(sql, binds);
  while (q.next())
    work[q.value(0).toLongLong()].add({Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)), q.value(3).toLongLong()});
  q.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> rows;
  Work total;
  // With 500.00 in and -120.00 out the row holds SFXM01 500.00, SFXM02 -120.00 and SFXM03 380.00.
  const auto row = [&](qint64 key, const Work& w) {
    rows.push_back({{batch, key, w.count}, {{1, w.in}, {2, w.out}, {3, w.in + w.out}}});
  };
  for (const auto& [who, w] : work) {
    row(who, w);
    total.add(w);
  }
  // Written even when no payment matched, so the batch is never empty.
  row(kTotalRow, total);
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00")}, rows);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// A cashier found by only one of the two queries still gets a row, with zeros for the other. A
// code that is no number leaves by a DbError here, not through c.fail as in workload.
void summary(ProcCall& c) {
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("as_KSRQ00")).trimmed(), toDay = c.text(QStringLiteral("as_JSRQ00")).trimmed();
  const QString asked = c.text(QStringLiteral("ad_SFY000")).trimmed();
  bool numeric = false;
  const qint64 cashier = asked.toLongLong(&numeric);
  if (!numeric) throw DbError(QStringLiteral("收费员代码[%1]不正确").arg(asked), QStringLiteral("SP_ZY_SFYGZLHZTJ"));
  Binds binds{{QStringLiteral(":fromDay"), fromDay}, {QStringLiteral(":toDay"), toDay}};
  QString mine;
  if (cashier != -1) {
    // The column stays open as %1 because the entries filter on CZY000 and the settlements on
    // JZY000, while both use the same :who.
    mine = QStringLiteral(" and %1 = :who");
    binds.push_back({QStringLiteral(":who"), cashier});
  }
  struct Work {
    qint64 entries = 0, discharges = 0;
    Money charges;
  };
  std::map<qint64, Work> work;
  QSqlQuery e = db.select(QStringLiteral("select CZY000, count(*) from ZY_BRFY00 where CZRQ00 >= :fromDay and CZRQ00 <= :toDay") +
                              mine.arg(QStringLiteral("CZY000")) + QStringLiteral(" group by CZY000"),
                          binds);
  while (e.next()) work[e.value(0).toLongLong()].entries += e.value(1).toLongLong();
  e.finish();
  // The coalesce keeps settlements whose QXBZ00 is null: a bare comparison with null is not true
  // and would drop them.
  QSqlQuery d = db.select(QStringLiteral("select JZY000, count(*), sum(HJJE00) from ZY_JZB000 where JZRQ00 >= :fromDay and JZRQ00 <= :toDay"
                                         " and CZBZ00 = '1' and coalesce(QXBZ00, '0') <> '1'") +
                              mine.arg(QStringLiteral("JZY000")) + QStringLiteral(" group by JZY000"),
                          binds);
  while (d.next()) {
    Work& w = work[d.value(0).toLongLong()];
    w.discharges += d.value(1).toLongLong();
    w.charges += Money::fromVariant(d.value(2));
  }
  d.finish();
  std::map<qint64, QString> names;
  QSqlQuery n = db.select(QStringLiteral("select YGBH00, coalesce(ZWXM00, XM0000) from BM_YGBM00"));
  while (n.next()) names[n.value(0).toLongLong()] = n.value(1).toString().trimmed();
  n.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> rows;
  for (const auto& [who, w] : work) {
    const auto found = names.find(who);
    // An employee missing from BM_YGBM00 is shown by his number.
    const QString name = found != names.end() ? found->second : QString::number(who);
    // The SFXM columns take Money, so a count is stored as whole units: 37 entries become 3700
    // cents, that is 37.00.
    rows.push_back({{batch, who, name, name}, {{1, Money::fromCents(w.entries * 100)}, {2, Money::fromCents(w.discharges * 100)}, {3, w.charges}}});
  }
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("BMMC00"), QStringLiteral("SJYSXM")},
                                rows);
  c.set(QStringLiteral("ad_ID0000"), batch);
}

}  // namespace

void registerCashierWorkload() {
  procs::registerProcedure({QStringLiteral("SP_ZY_SYYGZLTJ"), workload});
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYGZLHZTJ"), summary});
}

}  // namespace his::schema::procedures
