/*
 * Finds invoices by exact conditions and fills the charge list of one, summed per item over its
 * settlement chain. The conditions of BuildReceiptWhere go into ReceiptsSql, which serves both the
 * list and ReceiptRow. A print takes one of two paths: FillInvoiceChargesQR sets up the fixed
 * layout and gets its lines from InvoiceChargeLines, while FillInvoiceChargesFR opens the template
 * and runs selects of its own. Both return a FilledBill, which has no form when the page size or
 * the template cannot be had.
 */
#include "daily_bills/invoice_charges_service.h"

#include <QDateTime>
#include <QSqlQuery>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/summary_bill_service.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

const QString kReport = QStringLiteral("QuickRep");

// " JZDH00 in (...)" over the settlement chain of the invoice's settlement,
// each number bound.
QString ChainCondition(Database& db, const QString& column, qint64 settlementNo, Binds* binds) {
  // The chain comes as comma-separated text, and empty parts are dropped. The numbers' values go
  // into binds, so the caller must run its finished statement with that same list.
  return BoundInList(column, GetCXJSChain(db, QString::number(settlementNo)).split(QLatin1Char(','), Qt::SkipEmptyParts),
                     QStringLiteral("lvJZDH"), binds);
}

}  // namespace

bool ReceiptQueryGiven(const ReceiptQueryInput& in) {
  // The bed prefix is left out: it comes with the ward and is no condition by itself. A field of
  // blanks counts as not given.
  for (const QString* v : {&in.serial, &in.inpatientNo, &in.name, &in.ward, &in.bed})
    if (!v->trimmed().isEmpty()) return true;
  return false;
}

// The bed is tested before the prefix joins it. With prefix "3-" and bed " 12 " the match is on
// "3-12"; without the test, an empty bed would leave "3-" to be matched as a bed number.
BillWhere BuildReceiptWhere(const ReceiptQueryInput& in) {
  BillWhere w;
  AddEqualCondition(w, QStringLiteral("A.ZYH000"), QStringLiteral(":lvZYH000"), in.inpatientNo);
  AddEqualCondition(w, QStringLiteral("A.XM0000"), QStringLiteral(":lvXM0000"), in.name);
  AddEqualCondition(w, QStringLiteral("A.BQMC00"), QStringLiteral(":lvBQMC00"), in.ward);
  // The bed the ward's prefix leads, bound trimmed (the column holds no
  // trailing blanks).
  if (!in.bed.trimmed().isEmpty())
    AddEqualCondition(w, QStringLiteral("A.RYCWH0"), QStringLiteral(":lvRYCWH0"), in.bedPrefix + in.bed.trimmed());
  AddEqualCondition(w, QStringLiteral("A.PJXH00"), QStringLiteral(":lvPJXH00"), in.serial);
  return w;
}

// The fixed "1 = 1" lets each condition in where.sql start with " and", and lets an empty where
// stand.
BillListingSql ReceiptsSql(const BillWhere& where) {
  return {QStringLiteral("select A.ZYID00, A.PJH000, A.PLBH00, A.PLMC00, A.PJLSH0, A.PJXH00, A.XM0000 as BRXM00, "
                         "A.XB0000, A.BRZJE0, A.XJJE00, A.ZZJE00, A.YHKJE0, A.DYRQ00, A.DYSJ00, A.SFDY00, A.OLDPJH, "
                         "A.JKDID0, A.PJZT00, A.JZDH00, A.SFYBBZ, A.FZPJH0, A.BQMC00, A.KSMC00, A.RYCWH0, A.ZYH000, "
                         "A.FBBH00, A.BDBZ00, case when A.YEXM00 = '全部' then '' else A.YEXM00 end as YEXM00, "
                         "case when A.YEXM00 = '全部' then A.XM0000 else A.YEXM00 end as XM0000 "
                         "from VW_ZY_FPPJQD A where 1 = 1") +
              where.sql + QStringLiteral(" order by A.ZYH000, A.PJH000 desc"),
          where.binds};
}

// Goes through ReceiptsSql so that the template finds the same field names, and the same choice
// between patient and baby, as the list.
DataSet ReceiptRow(Database& db, qint64 receiptNo) {
  BillWhere one;
  one.sql = QStringLiteral(" and A.PJH000 = :lvPJH000");
  one.binds = {{QStringLiteral(":lvPJH000"), receiptNo}};
  const BillListingSql s = ReceiptsSql(one);
  return printing::QueryDataSet(db, s.sql, s.binds);
}

InvoicePart InvoicePartOf(const QString& bdbz) {
  const QString v = bdbz.trimmed();
  if (v == QLatin1String("8")) return InvoicePart::Insured;
  if (v == QLatin1String("9")) return InvoicePart::Other;
  return InvoicePart::Every;
}

DataSet InvoiceChargeLines(Database& db, const InvoiceRow& row, InvoicePart part, const QString& centre,
                           bool insuranceRatio) {
  Binds binds;
  QString where = ChainCondition(db, QStringLiteral("L.JZDH00"), row.settlementNo, &binds);
  QString view = QStringLiteral("VW_ZY_RQDMX1"), amount = QStringLiteral("L.HJJE00");
  // A divided invoice takes its lines from the part's own view and its amounts from ZFJE00. A line
  // marked "YN" passes both filters, so it can appear on either part, each time with the amount
  // that part's view gives.
  if (part == InvoicePart::Insured) {
    view = QStringLiteral("vw_zy_rqdmx_ybqd");
    amount = QStringLiteral("L.ZFJE00");
    where += QStringLiteral(" and L.sfybxm in ('Y', 'YN')");
  } else if (part == InvoicePart::Other) {
    view = QStringLiteral("vw_zy_rqdmx_fybqd");
    amount = QStringLiteral("L.ZFJE00");
    where += QStringLiteral(" and L.sfybxm in ('N', 'YN')");
  }
  // The centre's ratio of each item; a line the centre's catalogue lacks
  // still prints (its charges are on the invoice), without a ratio.
  QString ratio = QStringLiteral("L.ZFBL00"), join;
  if (!centre.trimmed().isEmpty()) {
    join = QStringLiteral(" left join VW_ZY_YBZFBL Y on Y.SFXMID = L.SFXMID and Y.YPBZ00 = L.SFYP00 "
                          "and Y.YBZXLB = :lvYBZXLB");
    binds.push_back({QStringLiteral(":lvYBZXLB"), centre.trimmed()});
    ratio = QStringLiteral("Y.YBZFBL");
  }
  // Price and both ratios are grouping keys, so an item charged at 5.00 and at 6.00 prints as two
  // lines, each with its own quantity. %2 stands in the select and in the grouping and must be the
  // same expression in both.
  DataSet d = printing::QueryDataSet(
      db,
      QStringLiteral("select L.GJBM00, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00, sum(L.XMSL00) as XMSL00, "
                     "sum(%1) as HJJE00, L.ZFBL00, %2 as YBZFBL from %3 L%4 where %5 "
                     "group by L.GJBM00, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00, L.ZFBL00, %2 "
                     "order by L.GJBM00, L.XMMC00, L.XMDJ00")
          .arg(amount, ratio, view, join, where),
      binds);
  // The new column goes last and the loop below appends one value to each row, which keeps columns
  // and values aligned. HJJE00 is by now the part's amount, whichever column it was summed from.
  d.columns << QStringLiteral("ZFJE_RATIO");
  const int sum = d.column(QStringLiteral("HJJE00"));
  // Has to agree with the ratio printed: FillInvoiceChargesQR points QRDBText7 at YBZFBL under the
  // same setting.
  const int shown = d.column(insuranceRatio ? QStringLiteral("YBZFBL") : QStringLiteral("ZFBL00"));
  for (QVariantList& r : d.rows)
    r << Money::fromVariant(r[sum]).times(Money::fromVariant(r[shown])).times(Money::fromUnits(100)).toVariant();
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

FilledBill FillInvoiceChargesQR(Database& db, const BillPrintSettings& s, const InvoiceRow& row, const QString& centre) {
  const BillLayoutPage size = PageFromRqdgscs(s.rqdgscs);
  if (!size.error.isEmpty()) return {nullptr, {}, size.error, {}, {}};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewHZZYRQD_new")), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = size.setup;
  setup.landscape = !BillPagePortrait(s.pageOrientation);
  f.SetPageSetup(kReport, setup);
  const InvoicePart part = InvoicePartOf(row.part);
  auto set = [&](const char* label, const QString& text) { f.SetValue(QLatin1String(label), text); };
  set("qrlbCYRQ", QString());
  if (s.insuranceRatio)
    if (printing::LayoutItem* i = f.EditItem(kReport, QStringLiteral("QRDBText7"))) i->data = QStringLiteral("YBZFBL");
  if (!s.showRatio) RemoveRatioColumn(f, kReport, QStringLiteral("QRLabel11"), QStringLiteral("QRDBText7"));
  const QString title = s.hospitalShortName + QStringLiteral("费用汇总清单");
  set("QRLabel1", title);
  set("QRLabel4", QStringLiteral("票据号:"));
  set("QRLabel20", QStringLiteral("票据号:"));
  const QString serial = row.serial.trimmed() == QLatin1String("0") ? QStringLiteral("没有票据") : row.serial.trimmed();
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Each text goes to a plain label and to its _Header twin, because the header band in use is
  // settled only further down.
  const std::pair<const char*, QString> header[] = {
      {"qrlbName", row.name}, {"qrlbMZH", row.inpatientNo}, {"qrlbBQ", row.ward}, {"qrlbCH", row.bed + QStringLiteral("床")},
      {"qrlbKS", row.department}, {"qrlbDate", serial}};
  for (const auto& [label, text] : header) {
    f.SetValue(QLatin1String(label), text);
    f.SetValue(QLatin1String(label) + QStringLiteral("_Header"), text);
  }
  set("qrlbCZYXM", s.operatorName);
  set("qrlbCZYXM_1", s.operatorName);
  set("qrlbDYSJ", now);
  set("qrlbDYSJ_1", now);
  if (part != InvoicePart::Every) {
    // A part's amounts are what that part carries: no self-paid total.
    for (const char* cleared : {"QRLabel53", "QRExpr2"}) set(cleared, QString());
  }
  // Blanked so that the layout's own text does not print. QRLabel1_Header is among them, so the
  // title can be put there only after this loop.
  for (const char* cleared : {"qrlb_qtxx", "qrlbBRZHYE", "qrlbBRZHYE2", "qrlbBRZHYE3", "qrlbBRZHYE_1", "qrlbBRZHYE5",
                              "qrlbBRZHYE6", "QRLabel54", "QRLabel1_Header"})
    set(cleared, QString());
  // Holds only without a header on every page; otherwise the branch below replaces the 104 or 68
  // with 170, so it has to come later.
  SetBandHeightPx(f, kReport, "QRBand3", s.invoiceItemTotals ? 104 : 68);
  // Only one of QRBand1 and QRBand1_Header keeps its height; the other is folded to 0, so the
  // header does not print twice.
  if (!s.everyPageHeader) {
    SetBandHeightPx(f, kReport, "PageFooterBand1", 0);
    SetBandHeightPx(f, kReport, "QRBand1_Header", 0);
  } else {
    SetBandHeightPx(f, kReport, "QRBand1", 0);
    SetBandHeightPx(f, kReport, "PageFooterBand1", 25);
    SetBandHeightPx(f, kReport, "QRBand1_Header", kRatioHeaderPx);
    SetBandHeightPx(f, kReport, "QRBand3", 170);
    set("QRLabel1_Header", title);
  }
  NumberSummaryPagesOnce(f, kReport, s.everyPageHeader, false);
  f.SetData(kReport, InvoiceChargeLines(db, row, part, centre, s.insuranceRatio));
  set("qrlbZGYS", kPageCount);
  set("qrlbZGYS_Footer", kPageCount);
  return out;
}

FilledBill FillInvoiceChargesFR(Database& db, const BillPrintSettings& s, const InvoiceRow& row,
                                const InvoiceTemplateRequest& r) {
  FilledBill out = OpenTemplateBill(kInvoiceChargesTemplate, kInvoiceChargesTemplateMissing,
                                    {QStringLiteral("MemoCZYXM"), QStringLiteral("Memo17"), QStringLiteral("MemoFPXX")});
  // Without a form the bill goes back as OpenTemplateBill left it; everything below dereferences
  // the form.
  if (!out.form) return out;
  LayoutForm& f = *out.form;
  // The inpatient number compares as the text it is.
  Binds binds{{QStringLiteral(":lvZYH000"), row.inpatientNo.trimmed()}};
  const QString chain = ChainCondition(db, QStringLiteral("JZDH00"), row.settlementNo, &binds);
  // With centreCodes off or no centre, the source is asked for without one, and YBZFJE becomes the
  // constant 0 in the select.
  const ItemTemplateSource src = ItemTemplateSourceOf(r.centreCodes ? r.centre : QString(), 3, &binds);
  // "Y" sorts by item code first and "N" by ORDER0 first; any other value leaves the lines in no
  // set order. The grouped select is wrapped as T, so the sort works on its result columns, where
  // GJBM00 is the code that src chose.
  QString order;
  if (r.order.trimmed() == QLatin1String("Y")) order = QStringLiteral(" order by GJBM00, ORDER0, FPXMBH, XMMC00");
  else if (r.order.trimmed() == QLatin1String("N")) order = QStringLiteral(" order by ORDER0, FPXMBH, GJBM00, XMMC00");
  // Lines of zero amount drop out before the grouping, and items whose quantities cancel drop out
  // after it: 2 charged and -2 returned sum to 0 and do not print.
  DataSet lines = printing::QueryDataSet(
      db,
      QStringLiteral("select * from (select ORDER0, %1 as GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, "
                     "sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, sum(ZFJE00) as ZFJE00, sum(JZJE00) as JZJE00, "
                     "sum(GFJE00) as GFJE00, sum(%2) as YBZFJE, FPXMMC, FPXMBH, %3 as ZFBL00, max(ZYID00) as ZYID00 "
                     "from %4 where ZYH000 = :lvZYH000 and %5 and HJJE00 <> 0 "
                     "group by ORDER0, %1, XMMC00, XMGG00, XMDW00, XMDJ00, %3, FPXMMC, FPXMBH "
                     "having sum(XMSL00) <> 0) T%6")
          .arg(src.code, r.centreCodes && !r.centre.trimmed().isEmpty() ? src.selfPaid : QStringLiteral("0"), src.ratio,
               src.source, chain, order),
      binds);
  PlainColumns(lines, {QStringLiteral("XMSL00"), QStringLiteral("ZFBL00")});
  // A list of its own, since this select has no :lvZYH000 to take the value held in binds.
  Binds itemBinds;
  const QString itemChain = ChainCondition(db, QStringLiteral("JZDH00"), row.settlementNo, &itemBinds);
  QSqlQuery q = db.select(QStringLiteral("select FPXMMC, sum(HJJE00) from VW_ZY_RQDMX1 where %1 and NVL(JMBZ00, '0') = '0' "
                                         "group by FPXMMC, FPXMBH order by FPXMBH")
                              .arg(itemChain),
                          itemBinds);
  std::vector<std::pair<QString, QVariant>> items;
  while (q.next()) items.push_back({q.value(0).toString(), q.value(1)});
  f.SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + s.operatorName);
  f.SetValue(QStringLiteral("Memo17"), s.hospitalName + QStringLiteral("住院费用汇总清单"));
  f.SetValue(QStringLiteral("MemoFPXX"), InvoiceItemTotalsLine(items));
  // Added up from the lines that print, so items the having clause dropped do not count, and
  // rounded once, after the sum.
  Money total;
  const int amount = lines.column(QStringLiteral("HJJE00"));
  for (const QVariantList& l : lines.rows) total += Money::fromVariant(l[amount]);
  f.SetValue(QStringLiteral("MemoAmount"), total.rounded(2).toString(2));
  f.SetData(out.page, r.receipt);
  // The lines are moved away here, so the total has to be worked out before this call.
  f.SetSubData(out.page, QStringLiteral("QDMX"), std::move(lines));
  return out;
}

}  // namespace his::daily_bills
