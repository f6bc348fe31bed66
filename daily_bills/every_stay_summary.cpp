/*
 * Builds one printable bill covering a list of stays. FillEveryStaySummary runs a master query
 * grouped by stay and person, then one line query per master row, and gathers the lines in a
 * single detail set. Master and detail rows carry the same STAYKEY, which ties a line to its
 * person. The template is opened after the queries, so a missing template is reported only once
 * they have run.
 */
#include "daily_bills/every_stay_summary.h"

#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/summary_bill_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;

namespace {

// Only these fixed column lists reach the order by clause, not the setting's own text. Each column
// is an alias in the master select, so removing one there breaks the sort. Other values, blank
// included, take the last list.
QString MasterOrder(const QString& value) {
  const QString v = value.trimmed();
  if (v == QLatin1String("1")) return QStringLiteral("RZKSBH, RYCWH0");
  if (v == QLatin1String("2")) return QStringLiteral("RYBQBH, RYCWH0");
  if (v == QLatin1String("3")) return QStringLiteral("RYCWH0, RYBQBH");
  if (v == QLatin1String("4")) return QStringLiteral("PXXH00, RYCWH0");
  return QStringLiteral("RYBQBH, ZYH000");
}

}  // namespace

QString StayBalanceText(Database& db, qint64 stayId, const QString& endDate) {
  // The result can be negative: 500.00 less 620.50 gives -120.50.
  const Money balance = GetQDYJJE(db, endDate, QString(), QStringLiteral("2"), stayId) -
                        GetQDZFY(db, endDate, QString(), 0, stayId);
  return QStringLiteral("截止到") + endDate + QStringLiteral(" 23:59:59") + QStringLiteral(" 你的账户余额为:") +
         PlainText(balance.rounded(2).toVariant()) + QStringLiteral("(医保病人的余额为预估值,以最后结算为准.)");
}

FilledBill FillEveryStaySummary(Database& db, const EveryStaySummary& r, bool twoColumn) {
  // Without stays the "in" list below would be empty, which is not valid SQL.
  if (r.stays.empty()) return {nullptr, {}, {}, {}, {}, false};
  // The view name is joined into the statement because a table name cannot be a bind, so this
  // check has to come before that.
  requireSqlTable(r.viewName);
  // Every bill of the listed stays in the view counts for the master row.
  Binds binds;
  QStringList names;
  for (size_t i = 0; i < r.stays.size(); ++i) {
    // Two stays give ":lvZYID_0, :lvZYID_1", each name bound to the stay at its index.
    names << QStringLiteral(":lvZYID_%1").arg(i);
    binds.push_back({names.last(), r.stays[i]});
  }
  QString where = QStringLiteral("A.ZYID00 in (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
  // A motherInfant of 0 adds neither condition. A row whose YEXM00 is null meets neither of them.
  if (r.motherInfantShown && r.motherInfant == 1) where += QStringLiteral(" and A.YEXM00 = '全部'");
  if (r.motherInfantShown && r.motherInfant == 2) where += QStringLiteral(" and A.YEXM00 <> '全部'");
  // The master query only returns these dates as columns for the template; they do not narrow its
  // rows.
  binds.push_back({QStringLiteral(":lvKSRQ00"), r.fromDate});
  binds.push_back({QStringLiteral(":lvJSRQ00"), r.toDate});
  DataSet master = printing::QueryDataSet(
      db,
      QStringLiteral("select A.ZYID00, A.YEXM00, :lvKSRQ00 as KSRQ00, :lvJSRQ00 as JSRQ00, max(A.XM0000) as XM0000, "
                     "max(A.ZYH000) as ZYH000, max(A.CZYXM0) as CZYXM0, max(A.RYBQMC) as RYBQMC, max(A.RYCWH0) as RYCWH0, "
                     "max(A.RZKSMC) as RZKSMC, max(A.FBBH00) as FBBH00, max(A.RZKSBH) as RZKSBH, max(A.PXXH00) as PXXH00, "
                     "max(A.RYBQBH) as RYBQBH, min(A.CZRQ00) as ZXRQ, max(A.CZRQ00) as ZDRQ, sum(A.HJJE00) as Amount "
                     "from ") +
          r.viewName + QStringLiteral(" A where ") + where + QStringLiteral(" group by A.ZYID00, A.YEXM00 order by ") +
          MasterOrder(r.order),
      binds);
  if (master.rows.empty()) return {nullptr, {}, {}, {}, {}, false};
  // The person of each master row: mother or infant from the row itself.
  master.columns << QStringLiteral("STAYKEY");
  const int stay = master.column(QStringLiteral("ZYID00")), person = master.column(QStringLiteral("YEXM00"));
  // Stay 812 with person 全部 gets the key "812|全部". It must remain the last value of the row,
  // because the line loop fetches it with last().
  for (QVariantList& row : master.rows) row << row[stay].toString() + QLatin1Char('|') + row[person].toString().trimmed();

  DataSet lines;
  for (size_t m = 0; m < master.rows.size(); ++m) {
    const qint64 id = master.rows[m][stay].toLongLong();
    const QString who = master.rows[m][person].toString().trimmed();
    Binds b{{QStringLiteral(":lvZYID00"), id}, {QStringLiteral(":lvQSRQ00"), r.fromDate}, {QStringLiteral(":lvZZRQ00"), r.toDate}};
    QString sql;
    if (!twoColumn) {
      QString ratio = QStringLiteral("L.ZFBL00");
      if (r.centreChosen) {
        // Takes the lowest matching ratio for the item at the chosen centre; with no match the
        // ratio is null.
        ratio = QStringLiteral("(select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 "
                               "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = 3 order by Z.YBZFBL limit 1)");
        b.push_back({QStringLiteral(":lvYBZXLB"), r.centre.trimmed()});
      }
      // The ratio is computed in the inner select so the outer one can group by it. One item with
      // two prices or two ratios therefore keeps two lines.
      sql = QStringLiteral("select GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, "
                           "ZFBL00, FPXMMC, FPXMBH from (select L.GJBM00, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00, "
                           "L.XMSL00, L.HJJE00, ") +
            ratio +
            QStringLiteral(" as ZFBL00, L.FPXMMC, L.FPXMBH from VW_ZY_RQDMX_HZ L where L.ZYID00 = :lvZYID00 "
                           "and L.QDRQ00 >= :lvQSRQ00 and L.QDRQ00 <= :lvZZRQ00") +
            MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("L.FPXMMC"));
      if (r.motherInfantShown) {
        sql += QStringLiteral(" and NVL(L.YEXM00, '全部') = :lvYEXM00");
        b.push_back({QStringLiteral(":lvYEXM00"), who.isEmpty() ? kMotherRows : who});
      }
      if (r.unsettledOnly) sql += QStringLiteral(" and L.JZDH00 = 0");
      // A quantity of 2 and a reversal of -2 in the same group sum to 0, and the line is dropped.
      sql += QStringLiteral(") X group by GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FPXMMC, FPXMBH "
                            "having sum(XMSL00) <> 0 order by GJBM00");
    } else {
      // Grouping on trimmed values keeps padding from splitting an item. The ratio is not a group
      // column, so max settles on one value.
      sql = QStringLiteral("select trim(XMMC00) as XMMC00, XMDJ00, trim(XMGG00) as XMGG00, trim(XMDW00) as XMDW00, "
                           "trim(BH0000) as BH0000, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, max(ZFBL00) as ZFBL00, "
                           "0 as FPXMBH from vw_bq_rqdmx1_zlxmhz where ZYID00 = :lvZYID00 and QDH000 >= :lvQSRQ00 "
                           "and QDH000 <= :lvZZRQ00") +
            (r.unsettledOnly ? QStringLiteral(" and JZDH00 = 0") : QString()) +
            QStringLiteral(" group by trim(XMMC00), XMDJ00, trim(XMGG00), trim(XMDW00), trim(BH0000) "
                           "having sum(XMSL00) <> 0 order by trim(BH0000)");
    }
    DataSet part = printing::QueryDataSet(db, sql, b);
    const QString balance = StayBalanceText(db, id, r.toDate);
    // The parts of one call share a select list, so the first part's columns serve them all. The
    // three added names must keep the order in which the values are appended below.
    if (lines.columns.isEmpty()) lines.columns = part.columns + QStringList{QStringLiteral("YJJXX0"), QStringLiteral("STAYKEY"), QStringLiteral("ZYID00")};
    for (QVariantList& row : part.rows) {
      row << balance << master.rows[m].last() << id;
      lines.rows.push_back(std::move(row));
    }
  }
  PlainColumns(lines, {QStringLiteral("XMSL00"), QStringLiteral("ZFBL00")});
  FilledBill out = twoColumn ? OpenTemplateBill(kEveryStayDoubleTemplate, kEveryStayDoubleTemplateMissing, {})
                             : OpenTemplateBill(kEveryStayTemplate, kEveryStayTemplateMissing, {});
  if (!out.form) return out;
  out.form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + r.operatorName);
  out.form->SetValue(QStringLiteral("Memo17"), r.hospitalName + QStringLiteral("住院费用汇总清单") + r.titleSuffix);
  // The line loop reads master.rows, so the master can be moved out only after it.
  out.form->SetData(out.page, std::move(master));
  out.form->SetSubData(out.page, QStringLiteral("QDMX0"), std::move(lines));
  return out;
}

}  // namespace his::daily_bills
