/*
 * Produces two reports that each reduce their data to a list of wards with an opening, an increase
 * and a decrease. Their queries differ, but both return the ward and the three amounts in that
 * order. writeRows then derives the closing, adds the total and inserts the batch, and finish
 * hands its number to the caller. Figures belong in the queries and layout in writeRows, where a
 * change affects both reports.
 */
#include "schema/procedures/reports/income/ward_balances.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Ward 0 collects what has no ward. The same type accumulates the total row, whose ward field
// stays unused.
struct Ward {
  qint64 ward = 0;
  Money opening, increase, decrease;
};

// Writes the wards' rows and the total row of the batch.
qint64 writeRows(Database& db, const std::vector<Ward>& wards) {
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  const auto write = [&](qint64 key, const QString& name, const Ward& w) {
    // 100 opening, 50 increase and 30 decrease close at 120. The total row passes through the same
    // formula, so its closing equals the sum of the wards' closings.
    const Money closing = w.opening + w.increase - w.decrease;
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06,"
                           " GHKS07, GHKS08, GHKS09, GHKS10, GHKS11, GHKS12, GHKS13) values (:id, :ward, :name, :o, :o2, 0, 0,"
                           " :i, :i2, 0, 0, :d, :d2, 0, 0, :c)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":ward"), key},
             {QStringLiteral(":name"), name},
             {QStringLiteral(":o"), w.opening.toVariant()},
             {QStringLiteral(":o2"), w.opening.toVariant()},
             {QStringLiteral(":i"), w.increase.toVariant()},
             {QStringLiteral(":i2"), w.increase.toVariant()},
             {QStringLiteral(":d"), w.decrease.toVariant()},
             {QStringLiteral(":d2"), w.decrease.toVariant()},
             {QStringLiteral(":c"), closing.toVariant()}});
  };
  Ward total;
  for (const Ward& w : wards) {
    // All three must be zero: a ward with opening 100 and decrease 100 closes at zero but is still
    // written. Skipping a ward cannot change the total.
    if (w.opening.isZero() && w.increase.isZero() && w.decrease.isZero()) continue;
    const QString name = w.ward == 0 ? QStringLiteral("无病区")
                                     : db.scalar(QStringLiteral("select BMMC00 from BM_BMBM00 where BMBH00 = :w"),
                                                 {{QStringLiteral(":w"), w.ward}})
                                           .toString()
                                           .trimmed();
    write(w.ward, name, w);
    total.opening += w.opening;
    total.increase += w.increase;
    total.decrease += w.decrease;
  }
  // Written even when no ward has figures, so a batch holds at least this row, then with zeros.
  write(999999999, QStringLiteral("合计"), total);
  return batch;
}

// Takes the number writeRows returns, so the outputs are set only after the rows are inserted.
void finish(ProcCall& c, qint64 batch) {
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

void depositsByWard(ProcCall& c) {
  if (!CheckReportWindow(c, QStringLiteral("SP_ZY_YJJYE0_BQRBB0"))) return;
  Database& db = c.db();
  const QString from = c.text(QStringLiteral("AS_KSRQ00")) + c.text(QStringLiteral("AS_KSSJ00"));
  const QString to = c.text(QStringLiteral("AS_JSRQ00")) + c.text(QStringLiteral("AS_JSSJ00"));
  Binds binds;
  // binds starts empty and gets its values from this helper and the next, so both must run before
  // the select is given it.
  const income::DepositSums s = income::DepositFigureSums(from, to, binds, QStringLiteral("dp"));
  const QString branch = income::BookedBranch(c.text(QStringLiteral("AS_YYID00")), binds, QStringLiteral("dp"));
  // The joins lead from the patient to a stay and its current ward; a patient without a stay in
  // the view is left out. DepositRows is told whether a branch is filtered on, and the where
  // clause depends on the same test, so the two must change together.
  QSqlQuery q = db.select(QStringLiteral("select coalesce(S.DQBQ00, 0), %1, %2, %3").arg(s.opening, s.received, s.takenBack) +
                              income::DepositRows(!branch.isEmpty()) +
                              QStringLiteral(" join VW_ZY_ZYID00 V on V.BRID00 = P.BRID00 join ZY_BRXXB0 S on S.ZYID00 = V.ZYID00") +
                              (branch.isEmpty() ? QString() : QStringLiteral(" where ") + branch) +
                              QStringLiteral(" group by coalesce(S.DQBQ00, 0)"),
                          binds);
  std::vector<Ward> wards;
  while (q.next())
    wards.push_back({q.value(0).toLongLong(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                     Money::fromVariant(q.value(3))});
  q.finish();
  finish(c, writeRows(db, wards));
}

void receivablesByWard(ProcCall& c) {
  if (!CheckReportWindow(c, QStringLiteral("SP_ZY_YSBRFY_BQRBB0"))) return;
  Database& db = c.db();
  const QString from = c.text(QStringLiteral("AS_KSRQ00")) + c.text(QStringLiteral("AS_KSSJ00"));
  const QString to = c.text(QStringLiteral("AS_JSRQ00")) + c.text(QStringLiteral("AS_JSSJ00"));
  // Lines without a ward fall under 0, the key writeRows names 无病区.
  const QString ward = QStringLiteral("coalesce(%1, 0)").arg(income::WardOf());
  Binds binds;
  // The ward expression is passed in as the grouping key and comes back as the first column, ahead
  // of the opening, increase and decrease.
  QSqlQuery q = db.select(income::ReceivablesSelect(ward, from, to, QString(), binds), binds);
  std::vector<Ward> wards;
  while (q.next())
    wards.push_back({q.value(0).toLongLong(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                     Money::fromVariant(q.value(3))});
  q.finish();
  finish(c, writeRows(db, wards));
}

}  // namespace

void registerWardBalances() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YJJYE0_BQRBB0"), depositsByWard});
  procs::registerProcedure({QStringLiteral("SP_ZY_YSBRFY_BQRBB0"), receivablesByWard});
}

}  // namespace his::schema::procedures
