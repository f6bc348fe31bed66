/*
 * One routine serves three procedures, told apart by the Window that each registered lambda passes
 * in. It fills an income::ItemCrossTab step by step: first the source of the lines, settled or
 * charged, then the window's row key, amount and filters, then the extra materials sum. Joins and
 * conditions are collected in separate strings and put together only at the end, before
 * income::WriteItemCrossTab stores the rows. The fragments rely on shared table aliases, so
 * whatever a filter refers to must be joined on both source paths. The Special window finally adds
 * names and display order to the stored rows.
 */
#include "schema/procedures/reports/income/department_settlement_income.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// The item columns stop one short of this, at 97, so no item can be mapped onto the materials sum.
constexpr int kMaterialsColumn = 98;

// Also decides which parameters are read: each window asks only for its own besides the common
// ones.
enum class Window { Department, Special, Ward };

// Anything other than "1" or "2", blank included, counts as the invoice level and is not refused.
income::ItemLevel levelOf(const QString& level) {
  return level == QLatin1String("1")   ? income::ItemLevel::FirstLevel
         : level == QLatin1String("2") ? income::ItemLevel::SecondLevel
                                       : income::ItemLevel::Invoice;
}

// CheckReportWindow comes first, so a malformed period ends the call before any batch number is
// drawn.
void departmentIncome(ProcCall& c, Window window) {
  const QString name = window == Window::Department ? QStringLiteral("SP_ZY_KSHSXMSR")
                       : window == Window::Special  ? QStringLiteral("SP_ZY_KSHSXMSR_TS")
                                                    : QStringLiteral("SP_ZY_BQKSHSXMSR");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const income::ItemLevel level = levelOf(c.text(QStringLiteral("AS_TJLB00")).trimmed());
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  const QString fromTime = c.text(QStringLiteral("AS_KSSJ00")), toTime = c.text(QStringLiteral("AS_JSSJ00"));
  // The test on Ward stands first so that AS_JSJZ00 is not read for that procedure, which always
  // counts settled lines.
  const bool byCharge = window != Window::Ward && c.text(QStringLiteral("AS_JSJZ00")).trimmed() == QLatin1String("1");

  income::ItemCrossTab t;
  t.level = level;
  t.columns = income::ColumnRange(1, kMaterialsColumn - 1);
  QString joins = income::ItemJoin(level);
  QString where;
  if (byCharge) {
    income::IncomeScope scope;
    scope.fromDay = fromDay;
    scope.fromTime = fromTime;
    scope.toDay = toDay;
    scope.toTime = toTime;
    // The stay is needed because the filter on RYLB00 further down reads alias S; the settled path
    // joins it by hand.
    scope.withStay = true;
    const income::IncomeLines lines = income::ChargedIncome(scope, t.binds, QStringLiteral("ds"));
    t.from = lines.from;
    where = lines.where;
    // Charged lines owe nothing yet.
    t.sums.push_back({QStringLiteral("YPHJ00"), QStringLiteral("0")});
  } else {
    // Carries the alias A like the charged lines, so the keys and filters below fit either source.
    t.from = QStringLiteral(" from VW_ZY_JSSRMX A");
    where = QStringLiteral(" where A.JZRQ00 >= :dsFromDay and A.JZRQ00 <= :dsToDay and A.JZRQ00 || A.JZSJ00 >= :dsFrom"
                           " and A.JZRQ00 || A.JZSJ00 <= :dsTo");
    t.binds.push_back({QStringLiteral(":dsFromDay"), fromDay});
    t.binds.push_back({QStringLiteral(":dsToDay"), toDay});
    t.binds.push_back({QStringLiteral(":dsFrom"), fromDay + fromTime});
    t.binds.push_back({QStringLiteral(":dsTo"), toDay + toTime});
    // A left join, so a line whose stay record is not found still counts.
    joins += QStringLiteral(" left join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00");
    // Takes the whole HJJE00 whatever amount the items show: under AS_FYFSLB "1", an owing line of
    // 80.00 with 20.00 self-paid adds 20.00 to its item and 80.00 to the arrears.
    t.sums.push_back({QStringLiteral("YPHJ00"), QStringLiteral("case when A.QFBZ00 = '1' then A.HJJE00 else 0 end")});
  }
  // The line's ward: the ward that ordered it, else the stay's.
  const QString ward = byCharge ? income::WardOf() : QStringLiteral("A.KDBQ00");
  switch (window) {
    case Window::Department: {
      const QString by = c.text(QStringLiteral("AS_KDZX00")).trimmed();
      // Any value besides 1, 2 and 3 groups by the ordering department. The doctor joins are left
      // joins, so lines without a matching doctor or group are gathered under 0.
      if (by == QLatin1String("1")) {
        t.key = QStringLiteral("coalesce(A.ZXKS00, 0)");
      } else if (by == QLatin1String("2")) {
        joins += QStringLiteral(" left join BM_YGBM00 D on D.YGBH00 = A.KDYS00");
        t.key = QStringLiteral("coalesce(D.BMBH00, 0)");
      } else if (by == QLatin1String("3")) {
        joins += QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00");
        t.key = QStringLiteral("coalesce(G.YSZID0, 0)");
      } else {
        t.key = QStringLiteral("coalesce(A.KDKS00, 0)");
      }
      // Only this window chooses the amount; the other two keep the default of ItemCrossTab.
      t.amount = income::AmountColumn(income::AmountPartOf(c.text(QStringLiteral("AS_FYFSLB")).trimmed()));
      const QString item = c.text(QStringLiteral("AS_HSBH00")).trimmed();
      // Skipped at the invoice level because alias C is then the invoice item, not the accounting
      // item that YJHSBH belongs to.
      if (level != income::ItemLevel::Invoice && !item.isEmpty() && item != QLatin1String("00")) {
        where += QStringLiteral(" and C.YJHSBH = :dsItem");
        t.binds.push_back({QStringLiteral(":dsItem"), item});
      }
      const QString kind = c.text(QStringLiteral("AS_TJFS00")).trimmed();
      // "2" keeps the temporary stays and "1" the rest; any other value adds no condition.
      if (kind == QLatin1String("1") || kind == QLatin1String("2")) {
        where += kind == QLatin1String("2") ? QStringLiteral(" and trim(coalesce(S.RYLB00, '')) = '临时'")
                                            : QStringLiteral(" and trim(coalesce(S.RYLB00, '')) <> '临时'");
      }
      break;
    }
    case Window::Special: {
      const bool groups = c.text(QStringLiteral("AS_YSZBZ0")).trimmed() == QLatin1String("1");
      if (groups) {
        joins += QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00");
        t.key = QStringLiteral("coalesce(G.YSZID0, 0)");
      } else {
        t.key = QStringLiteral("coalesce(%1, 0)").arg(ward);
      }
      const QString branch = c.text(QStringLiteral("AS_YYID00")).trimmed();
      if (!branch.isEmpty() && branch != QLatin1String("0")) {
        // An inner join, which drops lines whose ordering department is not in BM_BMBM00. It is
        // added only when a branch is asked for, so a run over all branches loses nothing.
        joins += QStringLiteral(" join BM_BMBM00 I on I.BMBH00 = A.KDKS00");
        where += QStringLiteral(" and trim(I.YYID00) = :dsBranch");
        t.binds.push_back({QStringLiteral(":dsBranch"), branch});
      }
      break;
    }
    case Window::Ward: {
      t.key = c.text(QStringLiteral("AS_XXLB00")).trimmed() == QLatin1String("1") ? QStringLiteral("coalesce(%1, 0)").arg(ward)
                                                                                    : QStringLiteral("coalesce(A.KDKS00, 0)");
      const QString one = c.text(QStringLiteral("AS_KDBQ00")).trimmed();
      // Compares the ward without the coalesce of the key, so lines with no ward drop out once one
      // ward is chosen.
      if (!one.isEmpty() && one != QLatin1String("-1")) {
        where += QStringLiteral(" and ") + ward + QStringLiteral(" = :dsWard");
        t.binds.push_back({QStringLiteral(":dsWard"), one.toLongLong()});
      }
      break;
    }
  }
  // The sanitary materials apart, whatever the level.
  const QString invoiceItem = level == income::ItemLevel::Invoice ? QStringLiteral("C") : QStringLiteral("F");
  // Built after the switch because it copies t.amount. A materials line of 30.00 goes both into
  // its own item's column and into SFXM98, so adding up all the columns would count it twice.
  t.sums.push_back({QStringLiteral("SFXM98"),
                    QStringLiteral("case when coalesce(%1.TJLB00, '') = 'CL' then %2 else 0 end").arg(invoiceItem, t.amount)});
  // Joins go before conditions; nothing may be added to either string after this.
  t.from += joins + where;
  t.batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  t.mapBatch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::WriteItemCrossTab(db, t);
  if (window == Window::Special) {
    // Each row's text and its place.
    const bool groups = c.text(QStringLiteral("AS_YSZBZ0")).trimmed() == QLatin1String("1");
    // Runs after the rows exist and leaves out the total row. Key 0 and groups not in ZS_YSZ000
    // become '其他'; they get 999999 as their order, as do groups without XSXH00, which places them
    // behind lower numbers.
    db.exec(groups ? QStringLiteral("update BM_YYSFTJ set BZSM01 = coalesce((select YSZMC0 from ZS_YSZ000 Z where Z.YSZID0 = BM_YYSFTJ.BMBH00),"
                                    " '其他'), SFXM400 = coalesce((select XSXH00 from ZS_YSZ000 Z where Z.YSZID0 = BM_YYSFTJ.BMBH00), 999999)"
                                    " where ID0000 = :id and BMBH00 <> 999999999")
                   : QStringLiteral("update BM_YYSFTJ set BZSM01 = coalesce((select BMMC00 from BM_BMBM00 W where W.BMBH00 = BM_YYSFTJ.BMBH00),"
                                    " '无病区'), SFXM400 = 0 where ID0000 = :id and BMBH00 <> 999999999"),
            {{QStringLiteral(":id"), t.batch}});
  }
  c.set(QStringLiteral("AD_ID0000"), t.batch);
  c.set(QStringLiteral("AD_ID0001"), t.mapBatch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

// The names here must match those departmentIncome picks for its period check, since each is
// written in both places.
void registerDepartmentSettlementIncome() {
  procs::registerProcedure({QStringLiteral("SP_ZY_KSHSXMSR"), [](ProcCall& c) { departmentIncome(c, Window::Department); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_KSHSXMSR_TS"), [](ProcCall& c) { departmentIncome(c, Window::Special); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_BQKSHSXMSR"), [](ProcCall& c) { departmentIncome(c, Window::Ward); }});
}

}  // namespace his::schema::procedures
