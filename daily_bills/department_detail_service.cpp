/*
 * Builds the statements for the bill list and for one bill's lines, and fills the printed form
 * from them. BillCondition is the shared core: it turns a DepartmentBillKey into the condition and
 * binds used for both the lines and the printed heading. FillDepartmentDetail reuses
 * DepartmentBillLinesSql, so paper and screen show the same lines in the same order.
 */
#include "daily_bills/department_detail_service.h"

#include "core/base/text_helpers.h"
#include "daily_bills/bill_print_frame.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

namespace {

const QString kLayout = QStringLiteral("TfrmZYSF_RQDKSMX_Preview");

// The bill's rows of a view or of the department lines: its list number, its
// stay, and the mother's or a baby's part.
QString BillCondition(const QString& dayColumn, const DepartmentBillKey& k, Binds& binds) {
  // Assigns the whole list, so anything the caller had put in `binds` is lost; further binds must
  // be added after this call.
  binds = {{QStringLiteral(":lvQDH000"), k.listNo}, {QStringLiteral(":lvZYH000"), k.inpatientNo},
           {QStringLiteral(":lvZYID00"), k.stayId}};
  // The column name is spliced into the text and cannot be bound, so callers must pass a fixed
  // name, as both do here. The key's values go in as binds.
  QString sql = dayColumn + QStringLiteral(" = :lvQDH000 and ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00");
  if (k.motherInfant) {
    // A null YEXM00 counts as "全部". With the key's infant "全部" the mother's rows match, stored
    // either way; with a baby's name only that baby's rows do.
    sql += QStringLiteral(" and NVL(YEXM00, '全部') = :yexm00");
    binds.push_back({QStringLiteral(":yexm00"), k.infant});
  }
  return sql;
}

}  // namespace

BillListingSql DepartmentBillsSql(const QString& view, const BillWhere& where, bool motherInfant, int choice) {
  // The filter begins with " and", so "1 = 1" gives it something to follow and keeps the statement
  // valid when the filter is empty.
  QString sql = QStringLiteral("select * from ") + view + QStringLiteral(" where 1 = 1") + where.sql;
  // Choice 0 adds no condition, and outside the mother-and-baby mode the choice is ignored.
  if (motherInfant && choice == 1) sql += QStringLiteral(" and YEXM00 = '全部'");
  if (motherInfant && choice == 2) sql += QStringLiteral(" and YEXM00 <> '全部'");
  return {sql + QStringLiteral(" order by RYBQMC, QDH000, ZYH000"), where.binds};
}

BillListingSql DepartmentBillLinesSql(const DepartmentBillKey& key) {
  BillListingSql s;
  // The line view is matched on CZRQ00, while the bill view is matched on QDH000; both are
  // compared with the key's list number.
  const QString where = BillCondition(QStringLiteral("CZRQ00"), key, s.binds);
  s.sql = QStringLiteral("select CZRQ00, ZYH000, ZYID00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKSMC, "
                         "ZXKSMC, YEXM00 from VW_ZY_FYMXKS where ") +
          where + QStringLiteral(" order by FPXMMC, ZXKSMC, MXID00");
  return s;
}

FilledBill FillDepartmentDetail(Database& db, const BillPrintSettings& s, const QString& view, const DepartmentBillKey& key) {
  const QString page = QStringLiteral("QuickRep");
  FilledBill out{std::make_unique<printing::LayoutForm>(kLayout), page, {}};
  printing::LayoutForm& f = *out.form;
  f.SetPageSetup(page, OperatorPage(s));
  Binds binds;
  const QString where = BillCondition(QStringLiteral("QDH000"), key, binds);
  const printing::DataSet head = printing::QueryDataSet(
      db, QStringLiteral("select XM0000, ZYH000, CZRQ00, HJJE00, RYBQMC, RYCWH0, RZKSMC from ") + view +
              QStringLiteral(" where ") + where,
      binds);
  // Without a heading row these labels are left unset, but the operator, the hospital and the
  // lines are still filled in below.
  if (!head.rows.empty()) {
    auto text = [&](const char* c) { return head.value(0, QLatin1String(c)).toString().trimmed(); };
    f.SetValue(QStringLiteral("qrlbName"), text("XM0000"));
    f.SetValue(QStringLiteral("qrlbMZH"), text("ZYH000"));
    f.SetValue(QStringLiteral("qrlbDate"), FormatDateCn(text("CZRQ00")));
    f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(Money::fromVariant(head.value(0, QStringLiteral("HJJE00")))));
    f.SetValue(QStringLiteral("qrlbBQ"), text("RYBQMC"));
    f.SetValue(QStringLiteral("qrlbCH"), text("RYCWH0"));
    f.SetValue(QStringLiteral("qrlbKS"), text("RZKSMC"));
  }
  f.SetValue(QStringLiteral("qrlbCZYXM"), s.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), s.hospitalShortName);
  const BillListingSql lines = DepartmentBillLinesSql(key);
  f.SetData(page, printing::QueryDataSet(db, lines.sql, lines.binds));
  return out;
}

}  // namespace his::daily_bills
