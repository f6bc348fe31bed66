/*
 * Turns the ticked rows of a bill listing into filled print forms, one with a single column of
 * lines and one with two. Both prints build their lines through one statement builder, whose text
 * is fixed per print and run once per bill with that bill's binds. The rows of all bills end up in
 * one set, keyed by a leading QDHZYH, and the totals are added up from those same rows. The form
 * then receives the bills as page data and the lines and totals as sub data that share the key.
 */
#include "daily_bills/bill_templates.h"

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/summary_bill_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;

namespace {

// The lines of every bill, each under its bill's QDHZYH, from VW_ZY_RQDMX8
// (the bill template) or VW_ZY_RQDMX0 (the two-column one).
DataSet TemplateLines(Database& db, const TemplatePrint& p, bool twoColumn) {
  // The statement is put together from pieces: where the item code and ratio come from, then the
  // view and its filter, then the grouping. Placeholders named here must get a value in the bill
  // loop further down.
  DataSet all;
  // Items the centre does not list keep their own code and ratio.
  const QString centre = p.centreChosen ? QStringLiteral(":lvYBZXLB") : QStringLiteral(":lvBillYBZXLB");
  // A chosen centre is looked up under fee category 3 for every bill; otherwise the category is
  // the bill's own, bound per bill.
  const QString category = p.centreChosen ? QStringLiteral("3") : QStringLiteral(":lvBillFBBH00");
  const QString match = QStringLiteral("Z.SFXMID = A.SFXMID and Z.YPBZ00 = A.SFYP00 and Z.YBZXLB = %1 and Z.FBBH00 = %2")
                            .arg(centre, category);
  // Several rows can match one item, so the lookup sorts by ratio and takes one. The ratio lookup
  // below uses the same condition and sort, so code and ratio are meant to come from the same row.
  // An item with no match falls back to A.GJBM00.
  const QString code = p.centreRatios ? QStringLiteral("coalesce((select Z.YBXMBH from VW_ZY_BRZFBL Z where ") + match +
                                            QStringLiteral(" order by Z.YBZFBL limit 1), A.GJBM00)")
                                      : QStringLiteral("A.GJBM00");
  const QString ratio = p.centreRatios ? QStringLiteral("(select Z.YBZFBL from VW_ZY_BRZFBL Z where ") + match +
                                             QStringLiteral(" order by Z.YBZFBL limit 1)")
                                       : QStringLiteral("A.ZFBL00");
  QString sql;
  // The inner select settles code and ratio per line, and the outer one groups on the results, so
  // an item charged at two prices or two ratios prints as two lines. With centre ratios the
  // insurance share is recomputed as a percentage: 200.00 at ratio 10 gives 20.00.
  if (!twoColumn) {
    sql = QStringLiteral("select GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, "
                         "sum(ZFJE00) as ZFJE00, sum(JZJE00) as JZJE00, sum(GFJE00) as GFJE00, sum(YBZFJE) as YBZFJE, "
                         "FPXMMC, FPXMBH, ZFBL00, ZXKSMC from (select ") +
          code + QStringLiteral(" as GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, A.XMSL00, A.HJJE00, A.ZFJE00, "
                                "A.JZJE00, A.GFJE00, ") +
          (p.centreRatios ? QStringLiteral("round(A.HJJE00 * coalesce(") + ratio + QStringLiteral(", 0) / 100, 2)")
                          : QStringLiteral("A.YBZFJE")) +
          QStringLiteral(" as YBZFJE, A.FPXMMC, A.FPXMBH, ") + ratio +
          QStringLiteral(" as ZFBL00, A.ZXKSMC from VW_ZY_RQDMX8 A where A.ZYID00 = :lvZYID00 and A.QDRQ00 = :lvQDH000") +
          MealFilter(p.medical ? QStringLiteral("1") : QStringLiteral("0"),
                     p.mealAgency ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("A.FPXMMC"));
  } else {
    // Here ZFBL00 must be a percentage, because the outer sum divides by 100. The line's own ratio
    // is therefore multiplied by 100 first: 0.1 becomes 10, and 50.00 * 10 / 100 gives 5.00. The
    // looked-up ratio is used as it stands.
    sql = QStringLiteral("select FPXMMC, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, "
                         "sum(HJJE00) as HJJE00, sum(HJJE00 * coalesce(ZFBL00, 0) / 100) as ZFJEHJ, ZFBL00, "
                         "0 as FPXMBH from (select A.FPXMMC, ") +
          code + QStringLiteral(" as GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, A.XMSL00, A.HJJE00, ") +
          (p.centreRatios ? ratio : QStringLiteral("A.ZFBL00 * 100")) +
          QStringLiteral(" as ZFBL00 from VW_ZY_RQDMX0 A where A.ZYID00 = :lvZYID00 and A.QDH000 = :lvQDH000");
  }
  // Must be added before the closing bracket of the inner select. Lines without an infant name
  // count as '全部', so they match a bill row that carries that text.
  if (p.motherInfantShown) sql += QStringLiteral(" and NVL(A.YEXM00, '全部') = :yexm00");
  sql += twoColumn ? QStringLiteral(") L group by FPXMMC, GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00 "
                                    "having sum(XMSL00) <> 0 order by FPXMMC, XMMC00")
                   : QStringLiteral(") L group by GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FPXMMC, FPXMBH, "
                                    "ZXKSMC having sum(XMSL00) <> 0 order by FPXMBH, XMMC00");
  // One query per bill, in listing order, which is also the order of the collected lines.
  for (size_t b = 0; b < p.bills.rows.size(); ++b) {
    Binds binds{{QStringLiteral(":lvZYID00"), p.bills.value(b, QStringLiteral("ZYID00")).toLongLong()},
                {QStringLiteral(":lvQDH000"), p.bills.value(b, QStringLiteral("QDH000")).toString().trimmed()}};
    // The centre binds are added under the same flags that put their names in the text, so the
    // bind list and the statement stay in step. Change both together.
    if (p.centreRatios && p.centreChosen) binds.push_back({QStringLiteral(":lvYBZXLB"), p.chosenCentre.trimmed()});
    if (p.centreRatios && !p.centreChosen) {
      binds.push_back({QStringLiteral(":lvBillYBZXLB"), p.bills.value(b, QStringLiteral("YBZXLB")).toString().trimmed()});
      binds.push_back({QStringLiteral(":lvBillFBBH00"), p.bills.value(b, QStringLiteral("FBBH00")).toInt()});
    }
    if (p.motherInfantShown) binds.push_back({QStringLiteral(":yexm00"), p.bills.value(b, QStringLiteral("YEXM00")).toString()});
    DataSet lines = printing::QueryDataSet(db, sql, binds);
    // Column names come from the first bill's result, even if it has no rows. Later bills run the
    // same statement, so their columns line up. The key goes in front here and in front of each
    // row below.
    if (all.columns.isEmpty()) all.columns = QStringList{QStringLiteral("QDHZYH")} + lines.columns;
    const QVariant key = p.bills.value(b, QStringLiteral("QDHZYH"));
    for (QVariantList& row : lines.rows) {
      row.prepend(key);
      all.rows.push_back(std::move(row));
    }
  }
  PlainColumns(all, {QStringLiteral("XMSL00"), QStringLiteral("ZFBL00")});
  return all;
}

// One row per bill with its total, for the bill's closing lines.
DataSet BillTotals(const DataSet& bills, const DataSet& lines) {
  DataSet totals;
  totals.columns = {QStringLiteral("QDHZYH"), QStringLiteral("HJJE_SUM")};
  // Lines are gathered by comparing QDHZYH as text, so the key has to differ between bills.
  // Rounding happens once, after the sum. A bill with no lines still gets a row, with 0.00.
  for (size_t b = 0; b < bills.rows.size(); ++b) {
    const QString key = bills.value(b, QStringLiteral("QDHZYH")).toString();
    Money sum;
    for (size_t r = 0; r < lines.rows.size(); ++r)
      if (lines.value(r, QStringLiteral("QDHZYH")).toString() == key)
        sum += Money::fromVariant(lines.value(r, QStringLiteral("HJJE00")));
    totals.rows.push_back({key, sum.rounded(2).toString(2)});
  }
  return totals;
}

}  // namespace

DataSet TickedBills(const DataSet& listing) {
  DataSet out;
  out.columns = listing.columns;
  // The flag is trimmed before the comparison, so a padded "1 " counts as ticked.
  for (size_t r = 0; r < listing.rows.size(); ++r)
    if (listing.value(r, QStringLiteral("FLAG00")).toString().trimmed() == QLatin1String("1"))
      out.rows.push_back(listing.rows[r]);
  return out;
}

// The two cheap checks come before any database read, and the lines are read before the template
// is opened. A print with nothing to show therefore reports that, even when the template is
// missing too.
FilledBill FillBillTemplate(Database& db, const TemplatePrint& p) {
  if (!p.medical && !p.mealAgency) return {nullptr, {}, kNoContentChosen, {}, {}, false};
  if (p.bills.rows.empty()) return {nullptr, {}, kNoBillTicked, {}, {}, false};
  const DataSet lines = TemplateLines(db, p, false);
  if (lines.rows.empty()) return {nullptr, {}, kNoPrintContent, {}, {}, false};
  FilledBill out = OpenTemplateBill(kBillTemplate, kBillTemplateMissing, {});
  if (!out.form) return out;
  out.form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + p.operatorName);
  out.form->SetValue(QStringLiteral("MemoFJXX"), p.billNote);
  out.form->SetValue(QStringLiteral("Memo17"), p.hospitalName + QStringLiteral("住院费用日清单"));
  out.form->SetData(out.page, p.bills);
  out.form->SetSubData(out.page, QStringLiteral("QDMX"), lines);
  out.form->SetSubData(out.page, QStringLiteral("QDHJ"), BillTotals(p.bills, lines));
  return out;
}

// Unlike the bill template, this print does not consult the medical and meal choices, and an empty
// line set does not stop it: the bills go to the form with totals of 0.00.
FilledBill FillTwoColumnTemplate(Database& db, const TemplatePrint& p) {
  if (p.bills.rows.empty()) return {nullptr, {}, kNoBillTicked, {}, {}, false};
  const DataSet lines = TemplateLines(db, p, true);
  FilledBill out = OpenTemplateBill(kTwoColumnTemplate, kTwoColumnTemplateMissing, {});
  if (!out.form) return out;
  out.form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + p.operatorName);
  out.form->SetValue(QStringLiteral("M_Title"), p.hospitalName + QStringLiteral("住院费用日清单"));
  out.form->SetData(out.page, p.bills);
  out.form->SetSubData(out.page, QStringLiteral("QDMX"), lines);
  out.form->SetSubData(out.page, QStringLiteral("QDHJ"), BillTotals(p.bills, lines));
  return out;
}

}  // namespace his::daily_bills
