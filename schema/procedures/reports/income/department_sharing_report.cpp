/*
 * Turns the period and four selection codes into a scope for income::ChargedIncome, a key
 * expression that credits each line, and an amount expression. Filters extend the where text and
 * its binds together, so both must be complete before they are copied into the cross tab.
 * income::WriteItemCrossTab receives the finished query parts with two fresh batch numbers, which
 * are also the procedure's results.
 */
#include "schema/procedures/reports/income/department_sharing_report.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// c.fail records the refusal; the same two texts go to the AD_ outputs, so a caller reading that
// pair sees them too.
void fail(ProcCall& c, const QString& message, const QString& detail) {
  c.fail(message, detail);
  c.set(QStringLiteral("AD_YHMSG0"), message);
  c.set(QStringLiteral("AD_SYSMSG"), detail);
}

void departmentSharing(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_ZYKSSRFCBB");
  if (!CheckReportWindow(c, name)) {
    c.set(QStringLiteral("AD_YHMSG0"), c.text(QStringLiteral("AS_YHMSG0")));
    c.set(QStringLiteral("AD_SYSMSG"), c.text(QStringLiteral("AS_SYSMSG")));
    return;
  }
  const QString basis = c.text(QStringLiteral("AS_TJLB00")), kind = c.text(QStringLiteral("AS_BBLB00"));
  const QString level = c.text(QStringLiteral("AS_HSLB00")), grouping = c.text(QStringLiteral("AS_CXFS00"));
  const auto in = [](const QString& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
      if (v == QLatin1String(a)) return true;
    return false;
  };
  // Later choices test one value and let the else branch stand for the rest, so a code outside
  // these lists, an empty one included, must stop here.
  if (!in(basis, {"0", "1"}) || !in(kind, {"0", "1"}) || !in(level, {"1", "2"}) || !in(grouping, {"0", "1", "2"}))
    return fail(c, QStringLiteral("统计条件不正确!"),
                name + QStringLiteral(": AS_TJLB00=%1 AS_BBLB00=%2 AS_HSLB00=%3 AS_CXFS00=%4").arg(basis, kind, level, grouping));
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  // "1" picks the settlement's time here, while AS_JSJZ00 in doctor_income_report.cpp gives that
  // meaning to "0".
  scope.datedBy = basis == QLatin1String("1") ? income::DatedBy::Settlement : income::DatedBy::Charge;
  scope.withStay = grouping == QLatin1String("0");
  const income::ItemLevel itemLevel = level == QLatin1String("1") ? income::ItemLevel::FirstLevel : income::ItemLevel::SecondLevel;
  Database& db = c.db();
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds);
  QString key, join;
  if (grouping == QLatin1String("0")) {
    key = income::WardOf();
  } else if (grouping == QLatin1String("1")) {
    key = QStringLiteral("coalesce(A.KDKS00, 0)");
  } else {
    key = QStringLiteral("coalesce(G.YSZID0, 0)");
    // A left join keeps the lines whose doctor is in no group; they get key 0.
    join = QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00");
  }
  QString where = lines.where;
  const qint64 department = c.integer(QStringLiteral("AS_KSBH00"));
  const qint64 group = c.integer(QStringLiteral("AD_YSZID0"));
  // Both -1 and 0 mean no filter, so the lines credited to none cannot be asked for alone.
  if (grouping != QLatin1String("2") && department != -1 && department != 0) {
    where += QStringLiteral(" and ") + key + QStringLiteral(" = :department");
    binds.emplace_back(QStringLiteral(":department"), department);
  }
  if (grouping == QLatin1String("2") && group != -1 && group != 0) {
    where += QStringLiteral(" and G.YSZID0 = :group");
    binds.emplace_back(QStringLiteral(":group"), group);
  }
  // Bonus allocation: the work's income, without the drugs and reductions.
  QString amount = QStringLiteral("A.HJJE00");
  if (kind == QLatin1String("1")) {
    // With HJJE00 100 and GFJE00 20 the line counts 80. The coalesce matters because a null GFJE00
    // would make the whole difference null.
    amount = QStringLiteral("(A.HJJE00 - coalesce(A.GFJE00, 0))");
    where += QStringLiteral(" and not ") + income::DrugCondition(itemLevel);
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::ItemCrossTab t;
  t.batch = batch;
  t.mapBatch = map;
  // The joins come before the where text, whose conditions already name their aliases.
  t.from = lines.from + income::ItemJoin(itemLevel) + join + where;
  t.binds = binds;
  t.key = key;
  t.level = itemLevel;
  t.amount = amount;
  t.columns = income::ColumnRange(1, 80);
  income::WriteItemCrossTab(db, t);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AD_ID0001"), map);
  c.set(QStringLiteral("AD_YHMSG0"), QString());
  c.set(QStringLiteral("AD_SYSMSG"), QString());
}

}  // namespace

void registerDepartmentSharingReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYKSSRFCBB"), departmentSharing});
}

}  // namespace his::schema::procedures
