/*
 * Sums the charge lines of patients whose working status begins with 离休, by stay or by present
 * ward, with one amount per invoice item. The engine groups the lines by key and item code, and
 * the loop folds those groups into one record per key and a running sum of all. The two registered
 * procedures differ in the key and in the total row, which only the ward form adds. The records
 * are written together as one batch.
 */
#include "schema/procedures/reports/statistics/retired_cadres.h"

#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999999;

void retiredCadres(ProcCall& c, bool byWard) {
  const QString name = byWard ? QStringLiteral("SP_ZY_BYLXBRTJBQ") : QStringLiteral("SP_ZY_BRLXBRTJ");
  if (!CheckReportWindow(c, name)) return;
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  // The stay has to be joined in, because the patient test, the ward filter and both keys read
  // columns of S.
  scope.withStay = true;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds);
  QString where = lines.where +
                  QStringLiteral(" and exists (select 1 from BM_BRXXB0 P where P.BRID00 = S.BRID00"
                                 " and trim(P.BRZTQK) like '离休%')");
  // The ward is the stay's present one, so after a transfer all its charges count there, including
  // those made in an earlier ward.
  const qint64 ward = c.integer(QStringLiteral("AS_BQDM00"));
  if (ward != -1) {
    where += QStringLiteral(" and S.DQBQ00 = :rcWard");
    binds.push_back({QStringLiteral(":rcWard"), ward});
  }
  const QString key = byWard ? QStringLiteral("S.DQBQ00") : QStringLiteral("S.ZYID00");
  const QString code = income::ItemCode(income::ItemLevel::Invoice);
  Database& db = c.db();
  // Each key's amount by invoice item, its drugs apart.
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, sum(A.HJJE00), sum(case when %3 then A.HJJE00 else 0 end)%4%5%6"
                                         " group by %1, %2")
                              .arg(key, code, income::DrugCondition(income::ItemLevel::Invoice), lines.from,
                                   income::ItemJoin(income::ItemLevel::Invoice), where),
                          binds);
  struct Sums {
    Money total, drugs;
    std::map<int, Money> items;
  };
  std::map<qint64, Sums> rows;
  Sums all;
  while (q.next()) {
    Sums& s = rows[q.value(0).toLongLong()];
    const Money amount = Money::fromVariant(q.value(2)), drugs = Money::fromVariant(q.value(3));
    // The totals are added before the code is looked at, so the item columns of a row can sum to
    // less than its total.
    s.total += amount, s.drugs += drugs;
    all.total += amount, all.drugs += drugs;
    bool number = false;
    const int item = q.value(1).toString().trimmed().toInt(&number);
    // An item whose code is no column number (1 to 99) counts in the total alone.
    if (number && item >= 1 && item <= 99) {
      // Added rather than assigned, because different codes can give one number: "7" and "07" both
      // land in item 7.
      s.items[item] += amount;
      all.items[item] += amount;
    }
  }
  q.finish();
  // Added only after the loop, when the sum is complete. With no lines the batch stays empty,
  // without a total row.
  if (byWard && !rows.empty()) rows[kTotalRow] = all;
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> out;
  for (const auto& [k, s] : rows) out.push_back({{batch, k, s.total.toVariant(), s.drugs.toVariant()}, s.items});
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"),
                                     QStringLiteral("YPHJ00")},
                                out);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerRetiredCadres() {
  procs::registerProcedure({QStringLiteral("SP_ZY_BRLXBRTJ"), [](ProcCall& c) { retiredCadres(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_BYLXBRTJBQ"), [](ProcCall& c) { retiredCadres(c, true); }});
}

}  // namespace his::schema::procedures
