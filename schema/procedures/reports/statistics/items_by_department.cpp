/*
 * Crosses a period's charge lines by chargeable item and department and stores the result as one
 * batch, in quantities or in amounts. Both registered procedures run the same function and differ
 * only in the column they sum and the name they report under. Each filter adds its SQL text and
 * its bind together, the cross tab writer then fills the batch, and the total row is finished
 * afterwards because it has to exist by then.
 */
#include "schema/procedures/reports/statistics/items_by_department.h"

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr int kDepartments = 400;

void itemsByDepartment(ProcCall& c, bool quantities) {
  const QString name = quantities ? QStringLiteral("SP_ZY_ZYKSXM_RBB000") : QStringLiteral("SP_ZY_ZYKSSR_SRRBB0");
  if (!CheckReportWindow(c, name)) return;
  // Checked before any SQL is built, because the later choice of department treats whatever is not
  // "0" as the executing side.
  const QString side = c.text(QStringLiteral("as_TJLB00"));
  if (side != QLatin1String("0") && side != QLatin1String("1"))
    return c.fail(QStringLiteral("统计条件不正确!"), QStringLiteral("%1: TJLB00=%2").arg(name, side));
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("as_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("as_JSSJ00"));
  scope.branch = c.text(QStringLiteral("as_YYID00"));
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("kx"));
  // Lines without a department fall together under code 0. The same expression serves the name
  // filter and the columns, so the two cannot disagree about a line's department.
  const QString department = side == QLatin1String("0") ? QStringLiteral("coalesce(A.KDKS00, 0)") : QStringLiteral("coalesce(A.ZXKS00, 0)");
  QString where = lines.where;
  if (const QString unit = c.text(QStringLiteral("as_KSMC00")).trimmed(); !unit.isEmpty() && unit != QStringLiteral("所有科室")) {
    where += QStringLiteral(" and exists (select 1 from BM_BMBM00 U where U.BMBH00 = %1 and trim(U.BMMC00) = :kxUnit)").arg(department);
    binds.emplace_back(QStringLiteral(":kxUnit"), unit);
  }
  if (const QString item = c.text(QStringLiteral("as_FPXMID")).trimmed(); !item.isEmpty() && item != QLatin1String("0")) {
    where += QStringLiteral(" and B.ZYFPID = :kxInvoice");
    binds.emplace_back(QStringLiteral(":kxInvoice"), item.toLongLong());
  }
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  income::ItemCrossTab t;
  t.batch = batch;
  t.mapBatch = batch;
  t.binds = binds;
  t.key = QStringLiteral("A.XMBH00");
  t.columnCode = department;
  t.amount = quantities ? QStringLiteral("A.XMSL00") : QStringLiteral("A.HJJE00");
  t.columns = income::ColumnRange(1, kDepartments);
  // The join to BM_YYSFXM is needed even without the invoice filter's B.ZYFPID, and as an inner
  // join it leaves out lines whose item is not in that table.
  t.from = lines.from + QStringLiteral(" join BM_YYSFXM B on B.SFXMID = A.XMBH00") + where;
  t.keyed = {{QStringLiteral("YPHJ00"), QStringLiteral("(select P.SFJE00 from BM_YYSFXM P where P.SFXMID = BM_YYSFTJ.BMBH00)")}};
  income::WriteItemCrossTab(db, t);
  const Binds only{{QStringLiteral(":batch"), batch}};
  // A sum over no lines is null, so the total is turned into 0 here.
  db.exec(QStringLiteral("update BM_YYSFTJ set BMMC00 = '总 计', XMHJ00 = coalesce(XMHJ00, 0) where ID0000 = :batch"
                         " and BMBH00 = 999999999"),
          only);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerItemsByDepartment() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYKSXM_RBB000"), [](ProcCall& c) { itemsByDepartment(c, true); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYKSSR_SRRBB0"), [](ProcCall& c) { itemsByDepartment(c, false); }});
}

}  // namespace his::schema::procedures
