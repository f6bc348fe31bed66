/*
 * Reports the charges of stays whose ward does not serve their department, spread over
 * accounting-item columns. The handler adds its own conditions to the shared income lines and has
 * the shared cross-table writer produce a row per stay in a work batch. It then copies those rows,
 * or their sums by department and ward, into the batch it returns, adds the total and deletes the
 * work rows. The copying statements read the work batch, so the deletion has to stay last.
 */
#include "schema/procedures/reports/statistics/borrowed_beds.h"

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999999;
// Sets both the columns the cross table fills and those the copying statements name, so the two
// cannot drift apart.
constexpr int kColumns = 80;

void borrowedBeds(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_JCFYTJBB");
  // Also used with two empty strings at the end, where it clears the messages after a successful
  // run.
  const auto fail = [&](const QString& user, const QString& detail) {
    c.set(QStringLiteral("AD_YHMSG0"), user);
    c.set(QStringLiteral("AD_SYSMSG"), detail);
  };
  // The shared check leaves its messages in AS_YHMSG0 and AS_SYSMSG, so they are carried over to
  // the AD_ names this procedure answers with.
  if (!CheckReportWindow(c, name)) {
    fail(c.text(QStringLiteral("AS_YHMSG0")), c.text(QStringLiteral("AS_SYSMSG")));
    c.set(QStringLiteral("AS_YHMSG0"), QString());
    return;
  }
  const QString dated = c.text(QStringLiteral("AS_TJLB00")), level = c.text(QStringLiteral("AS_HSLB00")),
                shape = c.text(QStringLiteral("AD_CXFS00"));
  if (!QStringList{"0", "1"}.contains(dated) || !QStringList{"1", "2"}.contains(level) || !QStringList{"0", "1"}.contains(shape))
    return fail(QStringLiteral("统计条件不正确!"), QStringLiteral("%1: TJLB00=%2 HSLB00=%3 CXFS00=%4").arg(name, dated, level, shape));
  const bool summary = shape == QLatin1String("1");
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  scope.datedBy = dated == QLatin1String("1") ? income::DatedBy::Settlement : income::DatedBy::Charge;
  scope.withStay = true;
  income::ItemCrossTab t;
  const income::IncomeLines lines = income::ChargedIncome(scope, t.binds, QStringLiteral("bb"));
  // Both conditions are needed: the first leaves out wards with no departments listed, which the
  // second alone would let through. With a ward serving departments 10 and 12, a stay of
  // department 15 is taken and one of 12 is not.
  QString where = lines.where +
                  QStringLiteral(" and exists (select 1 from BM_BQKS00 Q where Q.BQH000 = S.DQBQ00)"
                                 " and not exists (select 1 from BM_BQKS00 Q where Q.BQH000 = S.DQBQ00 and Q.KSH000 = S.DQKS00)");
  const qint64 department = c.integer(QStringLiteral("AS_KSBH00"));
  if (department != -1) {
    where += QStringLiteral(" and S.DQKS00 = :bbDept");
    t.binds.emplace_back(QStringLiteral(":bbDept"), department);
  }
  const qint64 group = c.integer(QStringLiteral("ad_YSZID0"));
  // An exists test rather than a join, so a doctor with several rows in the group table does not
  // multiply the charge lines.
  if (group != -1) {
    where += QStringLiteral(" and exists (select 1 from ZS_YSZYS0 G where G.YGBH00 = A.KDYS00 and G.YSZID0 = :bbGroup)");
    t.binds.emplace_back(QStringLiteral(":bbGroup"), group);
  }
  Database& db = c.db();
  // Each stay's row first, in a batch of its own; the report's rows are
  // those, or their sums by department and ward.
  const qint64 work = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  t.batch = work;
  // The column map goes straight under the final batch, which is why it needs no copying when the
  // work batch is deleted.
  t.mapBatch = batch;
  t.level = level == QLatin1String("1") ? income::ItemLevel::FirstLevel : income::ItemLevel::SecondLevel;
  // Keyed by stay, so BMBH00 of a work row holds the stay's ZYID00, which the later join relies
  // on.
  t.key = QStringLiteral("A.ZYID00");
  t.columns = income::ColumnRange(1, kColumns);
  t.from = lines.from + income::ItemJoin(t.level) + where;
  income::WriteItemCrossTab(db, t);

  QString items, sums;
  for (int n = 1; n <= kColumns; ++n) {
    const QString column = QStringLiteral("SFXM") + income::ColumnDigits(n);
    // Each name brings its own leading comma, so the lists can be appended directly after XMHJ00
    // or its sum.
    items += QStringLiteral(", ") + column;
    sums += QStringLiteral(", sum(T.%1)").arg(column);
  }
  const Binds ids{{QStringLiteral(":batch"), batch}, {QStringLiteral(":work"), work}, {QStringLiteral(":group"), group == -1 ? 0 : group}};
  const QString stays = QStringLiteral(" from BM_YYSFTJ T join ZY_BRXXB0 S on S.ZYID00 = T.BMBH00"
                                       " left join BM_BMBM00 K on K.BMBH00 = S.DQKS00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00"
                                       " where T.ID0000 = :work and T.BMBH00 <> 999999999");
  // A work row is one stay, so count(*) gives the number of stays. Grouping by department and ward
  // can give one department several rows. In the per-stay form a ward serving several departments
  // shows the one with the lowest number.
  if (summary)
    db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, BZSM01, BZSM02, BZSM03, XMHJ00%1, YSZID0)"
                           " select :batch, S.DQKS00, max(K.BMMC00), max(W.BMMC00), cast(count(*) as varchar(20)),"
                           " sum(T.XMHJ00)%2, :group%3 group by S.DQKS00, S.DQBQ00")
                .arg(items, sums, stays),
            ids);
  else
    db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, BZSM01, BZSM02, BZSM03, XMHJ00%1, YSZID0)"
                           " select :batch, T.BMBH00, S.ZYH000, K.BMMC00, (select D.BMMC00 from BM_BMBM00 D where D.BMBH00 ="
                           " (select min(Q.KSH000) from BM_BQKS00 Q where Q.BQH000 = S.DQBQ00)), T.XMHJ00%2, :group%3")
                .arg(items, QString(items).replace(QStringLiteral(", SFXM"), QStringLiteral(", T.SFXM")), stays),
            ids);
  const qint64 count = db.scalar(QStringLiteral("select count(*) from BM_YYSFTJ where ID0000 = :work and BMBH00 <> 999999999"),
                                 {{QStringLiteral(":work"), work}})
                           .toLongLong();
  // The total is copied from the cross table's own total row and not summed again, and only if at
  // least one stay row exists.
  if (count > 0)
    db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, BZSM01, BZSM02, BZSM03, XMHJ00%1, YSZID0)"
                           " select :batch, BMBH00, '合计', '', :stays, XMHJ00%1, BMBH00 from BM_YYSFTJ"
                           " where ID0000 = :work and BMBH00 = 999999999")
                .arg(items),
            {{QStringLiteral(":batch"), batch}, {QStringLiteral(":work"), work},
             {QStringLiteral(":stays"), summary ? QString::number(count) : QString()}});
  db.exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :work"), {{QStringLiteral(":work"), work}});
  c.set(QStringLiteral("AD_ID0000"), batch);
  fail(QString(), QString());
}

}  // namespace

void registerBorrowedBeds() { procs::registerProcedure({QStringLiteral("SP_ZY_JCFYTJBB"), borrowedBeds}); }

}  // namespace his::schema::procedures
