/*
 * Lists the stays with receivable charges in a period, one row each, with the closing balance
 * worked out here. The opening, increase and decrease come from the shared receivables query; they
 * are read completely into memory, and the rows are then inserted one by one with the ward looked
 * up from the stay.
 */
#include "schema/procedures/reports/income/receivables_detail.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

void receivablesByStay(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YSBRFY_BRMX00");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString from = c.text(QStringLiteral("AS_KSRQ00")) + c.text(QStringLiteral("AS_KSSJ00"));
  const QString to = c.text(QStringLiteral("AS_JSRQ00")) + c.text(QStringLiteral("AS_JSSJ00"));
  Binds binds;
  QString condition;
  const QString ward = c.text(QStringLiteral("AS_BMMC00")).trimmed();
  // The ward is matched by name, so all departments bearing that name are taken, and by the stay's
  // DQBQ00, not by the ward of a charge.
  if (!ward.isEmpty()) {
    condition = QStringLiteral(" and S.DQBQ00 in (select BMBH00 from BM_BMBM00 where trim(BMMC00) = :rvWard)");
    binds.push_back({QStringLiteral(":rvWard"), ward});
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  QSqlQuery q = db.select(income::ReceivablesSelect(QStringLiteral("A.ZYID00"), from, to, condition, binds), binds);
  struct Stay {
    qint64 stay;
    Money opening, increase, decrease;
  };
  std::vector<Stay> stays;
  while (q.next()) {
    const Stay s{q.value(0).toLongLong(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3))};
    // The test is on the three figures, not on the closing: a stay with 100 opening, 50 charged
    // and 150 settled closes at 0 but is still listed.
    if (!s.opening.isZero() || !s.increase.isZero() || !s.decrease.isZero()) stays.push_back(s);
  }
  q.finish();
  for (const Stay& s : stays) {
    // The left join keeps a stay without a known ward, under a substitute name and the code "~",
    // which follows digits and letters in ASCII. Closing is opening plus increase less decrease:
    // 100 + 50 - 30 gives 120.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, BEIZHU, GHKS01, GHKS02, GHKS03, GHKS04)"
                           " select :id, :stay, coalesce(W.BMMC00, '无病区'), coalesce(W.BH0000, '~'), :open, :in, :out, :close"
                           " from ZY_BRXXB0 S left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00 where S.ZYID00 = :stay2"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":stay"), s.stay},
             {QStringLiteral(":open"), s.opening.toVariant()},
             {QStringLiteral(":in"), s.increase.toVariant()},
             {QStringLiteral(":out"), s.decrease.toVariant()},
             {QStringLiteral(":close"), (s.opening + s.increase - s.decrease).toVariant()},
             {QStringLiteral(":stay2"), s.stay}});
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerReceivablesDetail() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YSBRFY_BRMX00"), receivablesByStay});
}

}  // namespace his::schema::procedures
