/*
 * Builds cashier reports for a period as numbered batches of rows, which the caller then finds by
 * the returned ad_ID0000. One report splits takings by payment way, the other two split settled
 * amounts by invoice item through a shared routine. Each sums in the database by operator number,
 * merges the results into one map row per cashier, filters by cashier name and then inserts.
 * Settlements enter through a signed union, so a cancellation takes its amount off whoever
 * cancelled it.
 */
#include "schema/procedures/reports/income/cashier_takings.h"

#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Stored in the cashier column to mark the total row. It does not fit in 32 bits, so row keys must
// stay qint64.
constexpr qint64 kTotalRow = 9999999999LL;
// The last item column of the plain report; the insured one stops at 77 to leave 78 to 84 for the
// payers.
constexpr int kLastItem = 80;

// from and to are day and time joined into one text; fromDay and toDay are the days alone.
struct Period {
  QString from, to, fromDay, toDay;
};

Period periodOf(const ProcCall& c) {
  return {c.text(QStringLiteral("as_KSRQ00")) + c.text(QStringLiteral("as_KSSJ00")),
          c.text(QStringLiteral("as_JSRQ00")) + c.text(QStringLiteral("as_JSSJ00")), c.text(QStringLiteral("as_KSRQ00")),
          c.text(QStringLiteral("as_JSRQ00"))};
}

Binds periodBinds(const Period& p) {
  return {{QStringLiteral(":rvFrom"), p.from}, {QStringLiteral(":rvTo"), p.to}, {QStringLiteral(":rvFromDay"), p.fromDay},
          {QStringLiteral(":rvToDay"), p.toDay}};
}

// The period's conditions on a day and a time column.
QString within(const QString& day, const QString& time) {
  // Day and time are compared as one joined text, so the start time cuts only the first day and
  // the end time only the last, not every day between. This relies on the columns and the
  // parameters sharing one fixed-width format.
  return QStringLiteral(" %1 >= :rvFromDay and %1 <= :rvToDay and %1 || %2 >= :rvFrom and %1 || %2 <= :rvTo").arg(day, time);
}

// The employees' names, and the names the payments carry for the others.
std::map<qint64, QString> names(Database& db) {
  std::map<qint64, QString> out;
  QSqlQuery q = db.select(QStringLiteral("select YGBH00, coalesce(ZWXM00, XM0000) from BM_YGBM00"));
  while (q.next()) out[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
  q.finish();
  return out;
}

// Whether the cashier asked for is this one: "0" or blank every cashier.
bool chosen(const QString& asked, const QString& name) {
  // The filter is a name, not a number, so callers can apply it only after the names are looked
  // up.
  const QString a = asked.trimmed();
  return a.isEmpty() || a == QLatin1String("0") || a == name.trimmed();
}

// A settlement's amounts by its operator (OP, then the columns, then SIGN):
// on its day for who made it, and a cancelled one negated (SIGN -1) on the
// cancel's day for who cancelled it.
// `only` narrows both to some settlements (" and ..." over J).
QString settlementsOf(const QString& columns, const QString& only = QString()) {
  // The first half does not leave out cancelled settlements. If cashier 5 settles 100 and cashier
  // 7 cancels it within the period, 5 shows 100 and 7 shows -100; if the cancel falls in a later
  // period, this one keeps the 100. It must be union all, since union would merge two settlements
  // of one cashier with equal amounts.
  return QStringLiteral("select J.JZY000 as OP, %1, 1 as SIGN from ZY_JZB000 J where").arg(columns) +
         within(QStringLiteral("J.JZRQ00"), QStringLiteral("J.JZSJ00")) + only +
         QStringLiteral(" union all select J.QXCZY0, %1, -1 from ZY_JZB000 J where J.QXBZ00 = '1' and").arg(columns) +
         within(QStringLiteral("J.QXRQ00"), QStringLiteral("J.QXSJ00")) + only;
}

void byWay(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_SFYSF0_RBB000");
  if (!CheckReportWindow(c, name)) return;
  if (c.text(QStringLiteral("as_TJBZ00")).trimmed() != QLatin1String("0"))
    return c.fail(QStringLiteral("统计标志不正确!"), name + QStringLiteral(": TJBZ00=") + c.text(QStringLiteral("as_TJBZ00")));
  Database& db = c.db();
  const Period p = periodOf(c);
  struct Row {
    QString paidAs;
    Money parts[6];
  };
  // Keyed by cashier so both queries add to the same row; someone with only payments or only
  // settlements still gets a row, with zeros for the rest.
  std::map<qint64, Row> rows;
  // Way 1 fills the first part and the other ways the second, except 9 and 20, which are counted
  // in neither and so are missing from the row's whole as well.
  QSqlQuery q = db.select(QStringLiteral("select A.JFCZY0, max(A.CZYXM0), sum(case when A.ZFFS00 = 1 then A.JFJE00 else 0 end),"
                                         " sum(case when A.ZFFS00 in (1, 9, 20) then 0 else A.JFJE00 end) from ZY_BRJFB0 A where") +
                              within(QStringLiteral("A.JFRQ00"), QStringLiteral("A.JFSJ00")) + QStringLiteral(" group by A.JFCZY0"),
                          periodBinds(p));
  while (q.next()) {
    Row& r = rows[q.value(0).toLongLong()];
    r.paidAs = q.value(1).toString().trimmed();
    r.parts[0] += Money::fromVariant(q.value(2));
    r.parts[1] += Money::fromVariant(q.value(3));
  }
  q.finish();
  QSqlQuery s = db.select(settlementsOf(QStringLiteral("J.GRZHZF, J.TCJJZF, J.SBGRZH, J.SBTCJJ")), periodBinds(p));
  while (s.next()) {
    Row& r = rows[s.value(0).toLongLong()];
    // SIGN follows OP and the four amounts, hence index 5; adding a column to the list moves it.
    const int sign = s.value(5).toInt();
    for (int i = 0; i < 4; ++i) {
      const Money m = Money::fromVariant(s.value(1 + i));
      r.parts[2 + i] += sign < 0 ? -m : m;
    }
  }
  s.finish();
  const std::map<qint64, QString> known = names(db);
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  for (const auto& [cashier, r] : rows) {
    const auto found = known.find(cashier);
    // Someone without an employee name is shown under the name on the payments. That is blank if
    // they only have settlements, and then a request for a particular name leaves them out.
    const QString who = found != known.end() && !found->second.isEmpty() ? found->second : r.paidAs;
    if (!chosen(c.text(QStringLiteral("as_CZYXM0")), who)) continue;
    Money whole;
    for (const Money& m : r.parts) whole += m;
    Binds b{{QStringLiteral(":id"), batch}, {QStringLiteral(":op"), cashier}, {QStringLiteral(":name"), who},
            {QStringLiteral(":whole"), whole.toVariant()}};
    for (int i = 0; i < 6; ++i) b.push_back({QStringLiteral(":p%1").arg(i), r.parts[i].toVariant()});
    // The column names do not match the content here: DYID00 takes the cashier's number and GHRQ00
    // the cashier's name.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, XMHJ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06)"
                           " values (:id, :op, :name, :whole, :p0, :p1, :p2, :p3, :p4, :p5)"),
            b);
  }
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// Each cashier's settlements by invoice item (columns 1 to `lastItem`), and
// with `insured` only the insured ones, of the centre asked for, with their
// payers in columns 78 to 84.
void itemsByCashier(ProcCall& c, const QString& name, int lastItem, bool insured) {
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const Period p = periodOf(c);
  Binds binds = periodBinds(p);
  QString only;
  if (insured) {
    // Added to both halves of the union, so a cancellation is filtered in the same way as the
    // settlement it reverses.
    only = QStringLiteral(" and coalesce(J.YBLB00, '0') not in ('', '0')");
    const QString centre = c.text(QStringLiteral("AS_YBZXMC")).trimmed();
    if (!centre.isEmpty() && centre != QLatin1String("0")) {
      only += QStringLiteral(" and exists (select 1 from IC_YBBRLB Y where Y.YBLB00 = J.YBLB00 and Y.YBMC00 = :rvCentre)");
      binds.push_back({QStringLiteral(":rvCentre"), centre});
    }
  }
  // What each settlement of the period settled, by invoice item.
  QSqlQuery q = db.select(QStringLiteral("select S.OP, trim(C.BH0000), sum(L.HJJE00 * S.SIGN) from (") +
                              settlementsOf(QStringLiteral("J.JZDH00 as JZDH00"), only) +
                              QStringLiteral(") S join ZY_JZSRMX L on L.JZDH00 = S.JZDH00 join BM_YYSFXM B on B.SFXMID = L.XMBH00"
                                             " left join BM_FPXM00 C on C.FPXMID = B.ZYFPID group by S.OP, trim(C.BH0000)"),
                          binds);
  struct Row {
    std::map<int, Money> items;
    Money whole;
  };
  std::map<qint64, Row> rows;
  while (q.next()) {
    Row& r = rows[q.value(0).toLongLong()];
    const Money m = Money::fromVariant(q.value(2));
    bool numeric = false;
    const int code = q.value(1).toString().toInt(&numeric);
    // Codes are compared as numbers, so "3" and "03" arrive as separate groups and add up in
    // column 3. A missing, non-numeric or out-of-range code gets no column but still counts in the
    // whole, which can therefore exceed the sum of the item columns.
    if (numeric && code >= 1 && code <= lastItem) r.items[code] += m;
    r.whole += m;
  }
  q.finish();
  if (insured) {
    // The payers: the patient's own part, the insurance account and fund,
    // the commercial account and fund, the care fund and commercial insurance.
    QSqlQuery s = db.select(
        settlementsOf(QStringLiteral("J.ZFJE00, J.GRZHZF, J.TCJJZF, J.SBGRZH, J.SBTCJJ, J.BJZFE0, J.SYBXZF"), only), binds);
    while (s.next()) {
      Row& r = rows[s.value(0).toLongLong()];
      const int sign = s.value(8).toInt();
      for (int i = 0; i < 7; ++i) {
        const Money m = Money::fromVariant(s.value(1 + i));
        // The payers fill columns 78 to 84 in the order selected and are not added to the whole,
        // which already holds the same settlements' item amounts.
        r.items[78 + i] += sign < 0 ? -m : m;
      }
    }
    s.finish();
  }
  const std::map<qint64, QString> known = names(db);
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  Row total;
  std::vector<income::CountedItemRow> out;
  const auto insert = [&](qint64 key, const Row& r) { out.push_back({{batch, key, r.whole.toVariant()}, r.items}); };
  for (const auto& [cashier, r] : rows) {
    const auto found = known.find(cashier);
    // There is no fallback name here: a cashier without an employee record appears only when every
    // cashier is asked for.
    if (!chosen(c.text(QStringLiteral("as_CZYXM0")), found != known.end() ? found->second : QString())) continue;
    insert(cashier, r);
    for (const auto& [code, m] : r.items) total.items[code] += m;
    total.whole += r.whole;
  }
  // The total covers only the cashiers that passed the filter, and is written even when there are
  // none, so a batch always has at least this row.
  insert(kTotalRow, total);
  // The column names must stay in the order in which insert fills the leading values: batch, key,
  // whole.
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00")}, out);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

void byItem(ProcCall& c) { itemsByCashier(c, QStringLiteral("SP_ZY_SFYMX0_BB0000"), kLastItem, false); }

void insuredByItem(ProcCall& c) { itemsByCashier(c, QStringLiteral("SP_ZY_YBSFMX_SFYTJ0"), 77, true); }

}  // namespace

void registerCashierTakings() {
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYSF0_RBB000"), byWay});
  procs::registerProcedure({QStringLiteral("SP_ZY_SFYMX0_BB0000"), byItem});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBSFMX_SFYTJ0"), insuredByItem});
}

}  // namespace his::schema::procedures
