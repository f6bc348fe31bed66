/*
 * Takes a snapshot of the stays in hospital at one moment and writes their charges and deposits as
 * a batch of statistics rows. Two queries feed one map keyed by stay: the first adds up charges by
 * invoice item, the second adds the deposits and brings in stays without charges. The sums of the
 * whole are then built in memory, and the rows go out in one insert call. Both queries must use
 * the same moment and branch filter, or the map would mix different sets of stays.
 */
#include "schema/procedures/reports/statistics/finance_charges.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/income_lines.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999999;
constexpr int kDeposits = 97;

void financeCharges(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_ZYYYF0_CWTJ00");
  static const QRegularExpression date(QStringLiteral("^\\d{8}$")), time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
  const QString day = c.text(QStringLiteral("as_JSRQ00")), at = c.text(QStringLiteral("as_JSSJ00"));
  if (!date.match(day).hasMatch() || !time.match(at).hasMatch())
    return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("%1: %2 %3").arg(name, day, at));
  // Both parts have a fixed width, so text order is time order: "20240131" and "08:30:00" give
  // "2024013108:30:00".
  const QString moment = day + at;
  const QString branch = c.text(QStringLiteral("as_YYID00"));
  Database& db = c.db();

  // Each stay's lines up to the moment by invoice item.
  income::IncomeScope scope;
  // Sorts before any real day, so the charges have no lower bound.
  scope.fromDay = QStringLiteral("00000000");
  scope.toDay = day;
  scope.toTime = at;
  scope.inHospitalAt = moment;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("cw"));
  QString stays;
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    // Starts with "and" and names the stay as S, so it fits the end of both queries; each then
    // needs :cwBranch among its binds.
    stays = QStringLiteral(" and exists (select 1 from BM_BMBM00 B0 where B0.BMBH00 = S.DQBQ00 and trim(B0.YYID00) = :cwBranch)");
    binds.emplace_back(QStringLiteral(":cwBranch"), branch);
  }
  const QString code = income::ItemCode(income::ItemLevel::Invoice);
  struct Row {
    qint64 ward = 0;
    Money total, deposits;
    std::map<int, Money> items;
  };
  std::map<qint64, Row> rows;
  QSqlQuery q = db.select(QStringLiteral("select S.ZYID00, S.DQBQ00, %1, sum(A.HJJE00)%2%3%4%5 group by S.ZYID00, S.DQBQ00, %1")
                              .arg(code, lines.from, income::ItemJoin(income::ItemLevel::Invoice), lines.where, stays),
                          binds);
  while (q.next()) {
    Row& r = rows[q.value(0).toLongLong()];
    r.ward = q.value(1).toLongLong();
    const Money amount = Money::fromVariant(q.value(3));
    r.total += amount;
    bool number = false;
    const int item = q.value(2).toString().trimmed().toInt(&number);
    // The total above takes every line, the map only codes with a column: 100.00 under 3 and 20.00
    // under 120 give a total of 120.00 and one item of 100.00. Codes such as "3" and "03" meet in
    // one entry, hence the addition.
    if (number && item >= 1 && item <= 96) r.items[item] += amount;
  }
  q.finish();

  // The stays in hospital at the moment without a line have their row too;
  // and every stay its deposits.
  Binds stayBinds{{QStringLiteral(":cwAt"), moment}, {QStringLiteral(":cwAt2"), moment}, {QStringLiteral(":cwPaid"), moment}};
  if (!stays.isEmpty()) stayBinds.emplace_back(QStringLiteral(":cwBranch"), branch);
  q = db.select(QStringLiteral("select S.ZYID00, S.DQBQ00, (select sum(case when %1 and %2 <= :cwPaid then P.JFJE00 else 0 end)%3"
                               " where P.ZYID00 = S.ZYID00) from ZY_BRXXB0 S where %4%5")
                    .arg(income::CountedDeposit(), income::PaidAt(), income::DepositRows(false),
                         income::InHospitalAt(QStringLiteral(":cwAt"), QStringLiteral(":cwAt2")), stays),
                stayBinds);
  while (q.next()) {
    // Finds the entry of the first query or makes a new one without charges; a total and items
    // already there stay untouched.
    Row& r = rows[q.value(0).toLongLong()];
    r.ward = q.value(1).toLongLong();
    r.deposits = Money::fromVariant(q.value(2));
  }
  q.finish();

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> out;
  Row all;
  for (const auto& [stay, r] : rows) {
    // The five leading values must keep the order of the column names given to the insert below.
    out.push_back({{batch, r.ward, stay, r.total.toVariant(), r.deposits.toVariant()}, r.items});
    all.total += r.total;
    all.deposits += r.deposits;
    for (const auto& [item, m] : r.items) all.items[item] += m;
  }
  if (!rows.empty()) out.push_back({{batch, kTotalRow, QVariant(), all.total.toVariant(), all.deposits.toVariant()}, all.items});
  income::InsertCountedItemRows(db,
                                {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("SFXM99"),
                                 QStringLiteral("XMHJ00"), QStringLiteral("SFXM%1").arg(kDeposits)},
                                out);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerFinanceCharges() { procs::registerProcedure({QStringLiteral("SP_ZY_ZYYYF0_CWTJ00"), financeCharges}); }

}  // namespace his::schema::procedures
