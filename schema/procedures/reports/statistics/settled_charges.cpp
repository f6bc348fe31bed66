/*
 * Sums the charges of stays settled in a period by item, with a row per stay, ward, ordering
 * department or executing department. The parameters are turned into a scope, extra conditions and
 * a row key, and the cross tab writer does the summing in the engine. Two updates then label the
 * rows, which is why they must follow the writer: the first fills in the stay number or the
 * department name, the second finishes the total row. The batch number is handed out last.
 */
#include "schema/procedures/reports/statistics/settled_charges.h"

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr int kColumns = 80;

// A blank value and "-1" both mean that the parameter does not narrow the report.
bool any(const QString& value) { return value.isEmpty() || value == QLatin1String("-1"); }

void settledCharges(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_JSBRFY");
  if (!CheckReportWindow(c, name)) return;
  const QString kind = c.text(QStringLiteral("AS_XXLB00")), shape = c.text(QStringLiteral("as_TJFS00"));
  // Both choices are checked here because the selections below end in a default branch that would
  // otherwise take in an unknown value.
  if (!QStringList{"0", "1"}.contains(kind) || !QStringList{"-1", "0", "1", "2"}.contains(shape))
    return c.fail(QStringLiteral("统计条件不正确!"), QStringLiteral("%1: XXLB00=%2 TJFS00=%3").arg(name, kind, shape));
  // AS_HSXMLB matters only when AS_XXLB00 is "1", and there anything other than "2" gives the
  // first level.
  const income::ItemLevel level = kind == QLatin1String("0")                             ? income::ItemLevel::Invoice
                                  : c.text(QStringLiteral("AS_HSXMLB")) == QLatin1String("2") ? income::ItemLevel::SecondLevel
                                                                                         : income::ItemLevel::FirstLevel;
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  // The period applies to the settlement and not to the charge, so a charge made before the period
  // counts if its stay was settled within it.
  scope.datedBy = income::DatedBy::Settlement;
  scope.withStay = true;
  if (const QString fee = c.text(QStringLiteral("AS_FBBH00")); !any(fee)) scope.feeCategory = fee;
  if (const QString category = c.text(QStringLiteral("AS_BRLB00")); !any(category)) scope.insuranceCategory = category;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("js"));
  QString where = lines.where;
  const QString ward = c.text(QStringLiteral("AS_KSMC00"));
  // Although the parameter is compared with department names, it narrows by the stay's present
  // ward, whichever row key is chosen.
  if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
    where += QStringLiteral(" and exists (select 1 from BM_BMBM00 U where U.BMBH00 = S.DQBQ00 and trim(U.BMMC00) = :jsWard)");
    binds.emplace_back(QStringLiteral(":jsWard"), ward);
  }
  if (const QString department = c.text(QStringLiteral("as_KSBH00")); !any(department)) {
    where += QStringLiteral(" and S.DQKS00 = :jsDept");
    binds.emplace_back(QStringLiteral(":jsDept"), department.toLongLong());
  }
  // The cashier is found either through the staff table, by ZWXM00 or else XM0000, or by the name
  // kept on the settlement. The second way still matches when the staff entry now bears another
  // name.
  if (const QString cashier = c.text(QStringLiteral("as_CZYXM0")); !cashier.isEmpty()) {
    where += QStringLiteral(" and (J.JZY000 in (select YGBH00 from BM_YGBM00 where trim(coalesce(ZWXM00, XM0000)) = :jsCashier)"
                            " or trim(J.JZYXM0) = :jsCashier2)");
    binds.emplace_back(QStringLiteral(":jsCashier"), cashier);
    binds.emplace_back(QStringLiteral(":jsCashier2"), cashier);
  }
  // Lines without an ordering or executing department are gathered under 0, so they keep a row of
  // their own instead of a null key.
  const QString key = shape == QLatin1String("-1") ? QStringLiteral("A.ZYID00")
                      : shape == QLatin1String("0") ? income::WardOf()
                      : shape == QLatin1String("1") ? QStringLiteral("coalesce(A.KDKS00, 0)")
                                                    : QStringLiteral("coalesce(A.ZXKS00, 0)");
  const QString drug = income::DrugCondition(level);
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  income::ItemCrossTab t;
  t.batch = batch;
  t.mapBatch = batch;
  t.binds = binds;
  t.key = key;
  t.level = level;
  t.columns = income::ColumnRange(1, kColumns);
  // Invoice item codes serve directly as column numbers, whereas the other levels leave this off.
  t.codesAreColumns = level == income::ItemLevel::Invoice;
  // The left join keeps the lines that have no entry in BM_YD0000, such as services, which an
  // inner join would drop from every sum.
  t.from = lines.from + income::ItemJoin(level) + QStringLiteral(" left join BM_YD0000 Y on Y.YPNM00 = A.XMBH00") + where;
  // These sums go to columns above the 80 open to items, so SFXM95 to SFXM99 cannot collide with
  // an item's amount. SFXM95 is the part of the drugs whose KSSJB0 is neither blank nor "0", so it
  // is already contained in YPHJ00.
  t.sums = {{QStringLiteral("YPHJ00"), QStringLiteral("case when %1 then A.HJJE00 else 0 end").arg(drug)},
            {QStringLiteral("SFXM95"),
             QStringLiteral("case when %1 and coalesce(trim(Y.KSSJB0), '') not in ('', '0') then A.HJJE00 else 0 end").arg(drug)},
            {QStringLiteral("SFXM97"), QStringLiteral("A.ZFJE00")},
            {QStringLiteral("SFXM98"), QStringLiteral("A.JZJE00")},
            {QStringLiteral("SFXM99"), QStringLiteral("A.GFJE00")}};
  income::WriteItemCrossTab(db, t);
  const Binds only{{QStringLiteral(":batch"), batch}};
  // By stay, BMBH00 is a stay number with no name to look up, so it is copied to SFXM199. In the
  // other shapes it is a code in BM_BMBM00, and the total row is left out because its code is no
  // department.
  if (shape == QLatin1String("-1"))
    db.exec(QStringLiteral("update BM_YYSFTJ set SFXM199 = BMBH00 where ID0000 = :batch"), only);
  else
    db.exec(QStringLiteral("update BM_YYSFTJ set BMMC00 = (select trim(U.BMMC00) from BM_BMBM00 U where U.BMBH00 = BM_YYSFTJ.BMBH00)"
                           " where ID0000 = :batch and BMBH00 <> 999999999"),
            only);
  // The total row reads 0, not blank, when no line counts.
  db.exec(QStringLiteral("update BM_YYSFTJ set SFXM199 = 999999999, BMMC00 = '合计', XMHJ00 = coalesce(XMHJ00, 0),"
                         " YPHJ00 = coalesce(YPHJ00, 0), SFXM95 = coalesce(SFXM95, 0), SFXM97 = coalesce(SFXM97, 0),"
                         " SFXM98 = coalesce(SFXM98, 0), SFXM99 = coalesce(SFXM99, 0) where ID0000 = :batch and BMBH00 = 999999999"),
          only);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerSettledCharges() { procs::registerProcedure({QStringLiteral("SP_ZY_JSBRFY"), settledCharges}); }

}  // namespace his::schema::procedures
