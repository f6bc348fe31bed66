/*
 * Turns a detail bill into a filled print layout and outputs it. The settings choose a print path,
 * the path's fill function queries the lines afresh and sets labels and data on a LayoutForm, and
 * the FilledBill it returns carries either that form and its page or a text saying why there is
 * none. OutputBill then shows the text, prints or previews. Chain prints share
 * SettlementChainCondition, which gets a pointer to the binds and so has to run before the query
 * that uses them.
 */
#include "daily_bills/bill_detail_print.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "core/messages/messages.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_detail_service.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;
using printing::PageSetup;

namespace {

// Two of these layouts serve two prints each on different pages: the plain one also holds the
// settlement bill with its invoice items, the two-column one also the invoice-item summary.
const QString kPlainLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD");
const QString kTwoColumnLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD_DL");
const QString kGroupedLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD_DL1");
const QString kReport = QStringLiteral("QuickRep");
const QString kLinesData = QStringLiteral("qryPrintZYQDMX");

// The window's lines as the prints read them: the bill's, or the whole
// chain's (the grid and its total show the chain, so the paper does too),
// with QDH000 the line's day in chain mode for the invoice-item totals.
DataSet QueryBillLines(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  if (bill.chainMode) {
    Binds binds{{QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}};
    const QString chain = SettlementChainCondition(db, bill.stayId, bill.settlementNo, &binds);
    return printing::QueryDataSet(db,
                                  QStringLiteral("select V.*, V.CZRQ00 as QDH000 from VW_ZY_JZQDMX V where %1 "
                                                 "and ZYH000 = :lvZYH000 order by BH0000, XMMC00")
                                      .arg(chain),
                                  binds);
  }
  // The merge switch picks the view in list mode only; a chain reads VW_ZY_JZQDMX whatever the
  // switch says.
  return printing::QueryDataSet(
      db,
      QStringLiteral("select * from %1 where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000 order by BH0000, XMMC00")
          .arg(s.mergedBySelfPaid ? QStringLiteral("VW_ZY_RQDMX0_ZFFK") : QStringLiteral("VW_ZY_RQDMX0")),
      {{QStringLiteral(":lvQDH000"), bill.number.trimmed()}, {QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}});
}

// The form used by the list layouts, which treat only the quantity column. SettlementBill calls
// QueryBillLines itself because it passes the price column to PlainColumns as well.
DataSet BillLines(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  DataSet lines = QueryBillLines(db, s, bill);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  return lines;
}

// The self-paid part of the lines: the bill lines carry a fraction, the
// settlement lines a percentage.
Money BillSelfPaid(Database& db, const DetailBill& bill) {
  // The division by 100 belongs to this branch alone: an amount of 50 with ratio 10 here and one
  // of 50 with ratio 0.1 in the list branch both give 5. Moving either query to the other view
  // would put the result off by a factor of 100.
  if (bill.chainMode) {
    Binds binds{{QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}};
    const QString chain = SettlementChainCondition(db, bill.stayId, bill.settlementNo, &binds);
    return Money::fromVariant(db.scalar(
        QStringLiteral("select sum(HJJE00 * ZFBL00 / 100) from VW_ZY_JZQDMX where %1 and ZYH000 = :lvZYH000").arg(chain),
        binds));
  }
  return Money::fromVariant(
      db.scalar(QStringLiteral("select sum(HJJE00 * ZFBL00) from VW_ZY_RQDMX0 where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000"),
                {{QStringLiteral(":lvQDH000"), bill.number.trimmed()},
                 {QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}}));
}

// Sets the labels that the plain, two-column and grouped layouts have in common. The total is the
// window's footer sum handed over in the bill; the self-paid amount is queried and set by each
// caller.
void FillCaptions(LayoutForm& f, const BillPrintSettings& s, const DetailBill& bill) {
  f.SetValue(QStringLiteral("qrlbName"), bill.name);
  f.SetValue(QStringLiteral("qrlbMZH"), bill.inpatientNo);
  f.SetValue(QStringLiteral("qrlbDate"), QStringLiteral("(发票号:") + bill.number + QStringLiteral(")"));
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(bill.total));
  f.SetValue(QStringLiteral("qrlbCZYXM"), s.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), s.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), bill.ward);
  f.SetValue(QStringLiteral("qrlbCH"), bill.bed);
  // The window hands over no department, so the label is emptied instead of being left as it was.
  f.SetValue(QStringLiteral("qrlbKS"), QString());
}

// The fee category of the stay of the first line; 0 without lines or stay.
int FeeCategoryOfLines(Database& db, const DataSet& lines) {
  // The 0 returned for an empty bill matches neither category tested in GroupedBill, so such a
  // bill keeps its self-paid labels.
  if (lines.rows.empty()) return 0;
  return db.scalar(QStringLiteral("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), lines.value(0, QStringLiteral("ZYID00"))}})
      .toInt();
}

// The invoice-item totals of the first line's bill, for qrlb_qtxx.
QString InvoiceItemLineOf(Database& db, const DataSet& lines) {
  // Without a first line there is neither a day nor a stay to look up, and the totals line stays
  // empty.
  if (lines.rows.empty()) return {};
  const DataSet items = printing::QueryDataSet(
      db, QStringLiteral("select FPXMMC, FPHJJE from VW_ZY_RQDFPXMHZ where QDH000 = :lvQDH000 and ZYID00 = :lvZYID00 "
                         "order by BH0000"),
      {{QStringLiteral(":lvQDH000"), lines.value(0, QStringLiteral("QDH000"))},
       {QStringLiteral(":lvZYID00"), lines.value(0, QStringLiteral("ZYID00"))}});
  // Pairs of name and raw amount in BH0000 order; the formatting is left to InvoiceItemTotalsLine.
  std::vector<std::pair<QString, QVariant>> pairs;
  for (size_t r = 0; r < items.rows.size(); ++r)
    pairs.push_back({items.value(r, QStringLiteral("FPXMMC")).toString(), items.value(r, QStringLiteral("FPHJJE"))});
  return InvoiceItemTotalsLine(pairs);
}

FilledBill PlainBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  FilledBill out{std::make_unique<LayoutForm>(kPlainLayout), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, OperatorPage(s));
  FillCaptions(f, s, bill);
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(BillSelfPaid(db, bill)));
  f.SetData(kReport, BillLines(db, s, bill));
  f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
  return out;
}

FilledBill TwoColumnBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  FilledBill out{std::make_unique<LayoutForm>(kTwoColumnLayout), kReport, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, OperatorPage(s));
  FillCaptions(f, s, bill);
  f.SetValue(QStringLiteral("QRLabel23"), QStringLiteral("自付金额:"));
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(BillSelfPaid(db, bill)));
  const DataSet lines = BillLines(db, s, bill);
  TwoColumnBillSwitches sw;
  sw.showRatio = s.showRatio;
  sw.printSelfPaid = s.printSelfPaid;
  // The extra query runs only when the totals are switched on; otherwise the line is passed as an
  // empty string.
  sw.invoiceLine = s.invoiceItemTotals ? InvoiceItemLineOf(db, lines) : QString();
  // Unlike the plain bill, the lines are not set as page data here but handed to the two-column
  // step, together with the switches for ratio and self-paid amount.
  TwoColumnBeforePrint(f, kReport, lines, sw);
  return out;
}

FilledBill GroupedBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  FilledBill out{std::make_unique<LayoutForm>(kGroupedLayout), kReport, {}};
  LayoutForm& f = *out.form;
  PageSetup page = OperatorPage(s);
  // RQDGSCS is applied on top of the operator's page. A value it rejects ends the fill before any
  // query, with a message and no form, which OutputBill shows as an information box.
  if (const QString error = ApplyRqdgscs(&page, s.rqdgscs); !error.isEmpty()) return {nullptr, {}, error};
  f.SetPageSetup(kReport, page);
  FillCaptions(f, s, bill);
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(BillSelfPaid(db, bill)));
  DataSet lines = BillLines(db, s, bill);
  // Each invoice item's subtotals stand on every one of its lines, for the
  // group header.
  QHash<QString, std::pair<Money, Money>> totals;
  // Two passes are needed, since a subtotal is known only after the last line of its item. Two
  // lines of one item with amounts 30 and 20 and self-paid parts 3 and 0 both end up carrying 50
  // and 3.
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    auto& t = totals[lines.value(r, QStringLiteral("FPXMMC")).toString()];
    t.first += Money::fromVariant(lines.value(r, QStringLiteral("HJJE00")));
    t.second += Money::fromVariant(lines.value(r, QStringLiteral("ZFJE00")));
  }
  // The two names and the two values appended to each row have to stay in the same order; being
  // added at the end, they leave the other column positions alone.
  lines.columns << QStringLiteral("FPHJJE") << QStringLiteral("FPZFHJ");
  const int item = lines.column(QStringLiteral("FPXMMC"));
  for (QVariantList& row : lines.rows) {
    const auto& t = totals[row.value(item).toString()];
    row << t.first.toVariant() << t.second.toVariant();
  }
  // A self-paying or insured patient's bill carries no self-paid figures.
  const int category = FeeCategoryOfLines(db, lines);
  if (category == 1 || category == 3)
    for (const char* name : {"QRLabel19", "QRDBText8", "QRDBText6", "QRLabel18", "qrlbzfamount"})
      f.HideItem(kReport, QLatin1String(name));
  // Works on the text FillCaptions has just set, and changes it only where it contains the
  // searched word: "余额12.50" becomes "可用额12.50". The + 2 skips the two characters that are
  // replaced, and the rest is cut to 100 bytes.
  if (category == 3) {
    const QString line = f.Value(QStringLiteral("qrlbYYMC"));
    if (const int at = line.indexOf(QStringLiteral("余额")); at >= 0)
      f.SetValue(QStringLiteral("qrlbYYMC"), line.left(at) + QStringLiteral("可用额") + CutToBytes(line.mid(at + 2), 100));
  }
  // Here two labels are emptied, whereas the category rule above hides five items; both can apply
  // to one bill.
  if (!s.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel18"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  // The lines are moved into the form, so anything that reads them has to come before this.
  f.SetData(kReport, std::move(lines));
  return out;
}

// The settlement bill with its invoice items (QuickRep2, with the unit
// price) or without the price (QuickRep1, family "YNY"): the chain's lines,
// their total and the items SP_ZY_QDFPMX lays out two to a row.
FilledBill SettlementBill(Database& db, const BillPrintSettings& s, const DetailBill& bill, bool withPrice) {
  // The items are stored as a batch first and read back by its number below. A refusal is reported
  // as a failure with detail, not as a plain message, so OutputBill shows it in the error dialog,
  // and no layout is opened.
  const InvoiceItemBatch batch = StoreSettlementInvoiceItems(db, bill.settlementNo);
  if (!batch.userMessage.isEmpty()) {
    FilledBill refused;
    refused.failure = batch.userMessage;
    refused.failureDetail = batch.systemMessage;
    return refused;
  }
  const QString page = withPrice ? QStringLiteral("QuickRep2") : QStringLiteral("QuickRep1");
  // The labels of the page with prices carry the same names plus "_2": set("qrlbName_kSHL", ...)
  // writes qrlbName_kSHL_2 there and qrlbName_kSHL on the other page.
  const QString suffix = withPrice ? QStringLiteral("_2") : QString();
  FilledBill out{std::make_unique<LayoutForm>(kPlainLayout), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  auto set = [&](const char* label, const QString& text) { f.SetValue(QLatin1String(label) + suffix, text); };
  set("qrlbyyname_kshl", s.hospitalShortName + QStringLiteral("费用清单"));
  // Patient data and total come from the settlement header, not from the window. If no header is
  // found, these labels are not set and the rest of the bill is still filled.
  if (const auto h = GetSettlementHeader(db, bill.settlementNo)) {
    set("qrlbName_kSHL", h->name);
    set("qrlbMZH_kSHL", h->inpatientNo);
    set("qrlbfph_kSHL", h->invoiceNo);
    set("qrlbnl_kshl", h->age);
    set("qrlbxb_kshl", h->sex);
    set("qrlbjzsj_kshl", h->settledAt);
    set("QRLbzyrq_kshl", h->stayPeriod);
    set("qrlbSumAmount_WOBN", BillAmountText(h->amount));
  }
  DataSet lines = QueryBillLines(db, s, bill);
  PlainColumns(lines, {QStringLiteral("XMSL00"), QStringLiteral("XMDJ00")});
  // The page shows two lists, the lines and the invoice items, so each is attached under its own
  // data name instead of as the page's single data set.
  f.SetSubData(page, kLinesData, std::move(lines));
  DataSet items;
  items.columns = {QStringLiteral("FPXM00"), QStringLiteral("XMJE00"), QStringLiteral("FPXM01"), QStringLiteral("XMJE01")};
  // The right half of a row may be missing: with five items the third row has no right-hand amount
  // and gets an empty variant there, not a zero.
  for (const InvoiceItemPair& p : LoadInvoiceItemBatch(db, batch.batch))
    items.rows.push_back({p.leftName, p.leftAmount.toVariant(), p.rightName,
                          p.rightAmount ? p.rightAmount->toVariant() : QVariant()});
  f.SetSubData(page, QStringLiteral("qryPrintZYQDFPMX"), std::move(items));
  return out;
}

// The order of a settlement bill's lines by code: the ward layouts' key
// GJBM01 (the national code, else the invoice item's code), or the national
// code itself for the configured department hospital. A line without a
// national code sorts first on both engines.
QString CodeOrder(bool nationalCode) {
  return nationalCode ? QStringLiteral("NVL(GJBM00, '')") : QStringLiteral("GJBM01");
}

// The chain's lines summed per item (ZY_BDFPQDSFHBXTXM not "N"), groups
// whose amount is not 0, in national-code order; `extra` adds grouped columns.
DataSet MergedChainLines(Database& db, const QString& chain, const Binds& binds, const QString& extra) {
  return printing::QueryDataSet(
      db,
      QStringLiteral("select GJBM00, BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00, ZFBL00, BZ0000%2 from VW_ZY_JZQDMX where %1 and ZYH000 = :lvZYH000 "
                     "group by GJBM00, BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, BZ0000%2 "
                     "having sum(HJJE00) <> 0 order by NVL(GJBM00, ''), BH0000, XMMC00")
          .arg(chain, extra),
      binds);
}

// The lines of the settlement-bill layout: the chain's, summed per item
// (ZY_BDFPQDSFHBXTXM not "N") or one by one, with the self-paid part of each
// for the layout's sum (the ratio a percentage). One by one, the configured
// department hospital's bill (`listPriceByCode`) prints the list price XMDJ01
// in national-code order.
DataSet SettlementSummaryLines(Database& db, const BillPrintSettings& s, const DetailBill& bill, bool listPriceByCode) {
  Binds binds{{QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}};
  const QString chain = SettlementChainCondition(db, bill.stayId, bill.settlementNo, &binds);
  DataSet d = s.mergeItems
                  ? MergedChainLines(db, chain, binds, {})
                  : printing::QueryDataSet(db,
                                           QStringLiteral("select * from VW_ZY_JZQDMX where %1 and ZYH000 = :lvZYH000 "
                                                          "order by %2, BH0000, XMMC00")
                                               .arg(chain, CodeOrder(listPriceByCode)),
                                           binds);
  // Only the one-by-one query selects XMDJ01; the merged query gets no extra columns here, so
  // there would be no list price to copy. The value is written over XMDJ00, the column the layout
  // prints as the price.
  if (!s.mergeItems && listPriceByCode) {
    const int price = d.column(QStringLiteral("XMDJ00")), listPrice = d.column(QStringLiteral("XMDJ01"));
    for (QVariantList& row : d.rows) row[price] = row[listPrice];
  }
  // The new column goes last, and the loop below must append exactly one value to each row to keep
  // names and values aligned.
  d.columns << QStringLiteral("ZFJE_RATIO");
  const int amount = d.column(QStringLiteral("HJJE00"));
  const int ratio = d.column(QStringLiteral("ZFBL00"));
  for (QVariantList& row : d.rows)
    row << Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).times(Money::fromUnits(100)).toVariant();
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

// Paths 4 ("YN", "YNNOZFBL", "BVNRK": QuickRep) and 5 ("WUTREL": QuickRep1):
// the settlement chain on the summary layout of codes and ratios.
FilledBill SettlementSummaryBill(Database& db, const BillPrintSettings& s, const DetailBill& bill, bool wide) {
  // The page size comes from RQDGSCS alone here, not from the width and height parameters; only
  // the orientation is taken from the operator's settings. A rejected value returns before the
  // database is asked.
  const BillLayoutPage size = PageFromRqdgscs(s.rqdgscs);
  if (!size.error.isEmpty()) return {nullptr, {}, size.error};
  const QString page = wide ? QStringLiteral("QuickRep1") : kReport;
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewHZZYRQD_new")), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  PageSetup setup = size.setup;
  setup.landscape = !BillPagePortrait(s.pageOrientation);
  f.SetPageSetup(page, setup);
  const auto header = GetSettlementHeader(db, bill.settlementNo);
  // A settlement without a header gives an empty one, so its labels come out blank and the print
  // still runs.
  const SettlementHeader h = header.value_or(SettlementHeader{});
  // Taken once, so the day used for the balance and the print times repeated on the page cannot
  // differ.
  const QDateTime now = QDateTime::currentDateTime();
  BalanceLines balance = BillBalanceLines(db, s.balanceLines, s.balanceKind, h.billDate, h.stayId, s.dayEnd,
                                          now.date().toString(QStringLiteral("yyyy-MM-dd")));
  // The print-time balance of the configured hospital notes what an insured
  // patient's balance leaves out.
  if (s.balanceLines && s.balanceKind != QLatin1String("1") && s.balanceKind != QLatin1String("2") && s.insuredNotice)
    balance.second = kInsuredBalanceNotice;
  auto set = [&](const char* label, const QString& text) { f.SetValue(QLatin1String(label), text); };
  if (!wide) {
    set("QRLabel1", s.hospitalShortName + QStringLiteral("结算费用清单"));
    set("QRLabel11", QStringLiteral("自付比例(%)"));
    // Comes after the title has been set, since the removal takes out the title and the field of
    // the ratio column together.
    if (!s.showRatio) RemoveRatioColumn(f, page, QStringLiteral("QRLabel11"), QStringLiteral("QRDBText7"));
    set("qrlbName", h.name);
    set("qrlbMZH", h.inpatientNo);
    set("qrlbCZYXM", s.operatorName);
    set("qrlbCZYXM_1", s.operatorName);
    set("qrlbBRZHYE", balance.first);
    set("qrlbBRZHYE_1", balance.first);
    set("qrlbBRZHYE2", balance.second);
    set("qrlbBRZHYE5", balance.second);
    set("qrlbBRZHYE3", balance.warning);
    set("qrlbBRZHYE6", balance.warning);
    set("qrlbDYSJ", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    set("qrlbDYSJ_1", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    set("qrlbBQ", bill.ward);
    set("qrlbCH", bill.bed + QStringLiteral("床"));
    set("qrlbKS", QString());
    // Both branches fill the same two labels, and the loop below copies the result to the repeated
    // header, so a new variant needs no further change there.
    if (s.dayEndBalance) {
      // The configured department hospital dates the bill by the stay.
      set("QRLabel4", QStringLiteral("入院日期~"));
      set("qrlbDate", QStringLiteral("出院日期:") + h.admitted.trimmed() + QStringLiteral("~") + h.discharged.trimmed());
    } else {
      set("QRLabel4", QStringLiteral("结帐日期："));
      set("qrlbDate", h.settledAt);
    }
    set("qrlbFPH000", QStringLiteral("发票序号:") + h.invoiceNo);
    // Reads the values back from the form, so it must stay below the lines that set them; moved
    // up, the repeated header would get the earlier contents.
    for (const char* copy : {"qrlbName", "qrlbMZH", "qrlbBQ", "qrlbCH", "qrlbKS", "qrlbDate"})
      f.SetValue(QLatin1String(copy) + QStringLiteral("_Header"), f.Value(QLatin1String(copy)));
    set("QRLabel20", f.Value(QStringLiteral("QRLabel4")));
    set("qrlb_qtxx", QString());
    set("qrlb_qtxx_1", QString());
    // This height holds only without the every-page header; in that case the branch below sets the
    // same band to 170 instead.
    SetBandHeightPx(f, page, "QRBand3", s.invoiceItemTotals ? 104 : 68);
    // One of the two heading bands is always given height 0, so the heading appears either once at
    // the start or on every page, not both ways.
    if (!s.everyPageHeader) {
      SetBandHeightPx(f, page, "PageFooterBand1", 0);
      SetBandHeightPx(f, page, "QRBand1_Header", 0);
    } else {
      SetBandHeightPx(f, page, "QRBand1", 0);
      SetBandHeightPx(f, page, "PageFooterBand1", 25);
      SetBandHeightPx(f, page, "QRBand1_Header", kRatioHeaderPx);
      SetBandHeightPx(f, page, "QRBand3", 170);
      set("QRLabel1_Header", f.Value(QStringLiteral("QRLabel1")));
    }
    NumberSummaryPagesOnce(f, page, s.everyPageHeader, false);
  } else {
    set("QRLabel43", QStringLiteral("Varnesh省") + s.hospitalShortName + QStringLiteral("结算费用清单"));
    set("qrlbName_1", h.name);
    set("qrlbMZH_1", h.inpatientNo);
    set("qrlbCZYXM_2", s.operatorName);
    set("qrlbCZYXM_3", s.operatorName);
    set("qrlbKS_1", h.department + QStringLiteral("科"));
    set("QRLabel108", balance.first);
    set("QRLabel99", balance.first);
    set("QRLabel113", balance.second);
    set("QRLabel97", balance.second);
    set("QRLabel114", balance.warning);
    set("QRLabel100", balance.warning);
    set("QRLabel105", now.date().toString(QStringLiteral("yyyy-MM-dd")));
    set("QRLabel96", now.date().toString(QStringLiteral("yyyy-MM-dd")));
    set("qrlbBQ_1", bill.ward);
    set("qrlbCH_1", bill.bed + QStringLiteral("床"));
    set("QRLabel46", QStringLiteral("结帐日期："));
    set("qrlbDate_1", h.settledAt);
    set("qrlbFPH000_1", QStringLiteral("发票序号:") + h.invoiceNo);
    // The wide page ignores the switches for the every-page header and the invoice-item totals:
    // its repeated header and footer bands are closed whatever they say.
    for (const char* piece : {"QRLabel85", "QRLabel86", "QRLabel87", "QRLabel88"}) set(piece, QString());
    f.HideItem(page, QStringLiteral("QRSysData5"));
    SetBandHeightPx(f, page, "QRBand8", 68);
    SetBandHeightPx(f, page, "PageFooterBand1_1", 0);
    SetBandHeightPx(f, page, "QRBand1_Header_1", 0);
  }
  // List prices in national-code order are asked for on the narrow page only; the wide page keeps
  // the ordinary price for every hospital.
  f.SetData(page, SettlementSummaryLines(db, s, bill, !wide && s.dayEndBalance));
  if (wide) set("qrlbZGYS_1", kPageCount);
  return out;
}

// The template's lines: the chain's, summed per item with the list price
// (ZY_BDFPQDSFHBXTXM not "N", each item under its invoice item for the
// template's groups), or one by one by invoice item and code, the configured
// department hospital's in national-code order.
DataSet ChainTemplateLines(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  Binds binds{{QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}};
  const QString chain = SettlementChainCondition(db, bill.stayId, bill.settlementNo, &binds);
  // The added columns join the grouping too, so an item with two list prices or under two invoice
  // items stays on separate lines. One by one, BH0000 leads the order, and the code sorts within
  // it.
  DataSet d = s.mergeItems
                  ? MergedChainLines(db, chain, binds, QStringLiteral(", XMDJ01, FPXMMC"))
                  : printing::QueryDataSet(db,
                                           QStringLiteral("select * from VW_ZY_JZQDMX where %1 and ZYH000 = :lvZYH000 "
                                                          "order by BH0000, %2, XMMC00")
                                               .arg(chain, CodeOrder(s.dayEndBalance)),
                                           binds);
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

// "FYQD": the site's template over the chain's lines, always previewed. Its
// date is the settlement time, the configured department hospital's the
// stay's admission and discharge days.
FilledBill ChainTemplateBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  FilledBill out = OpenTemplateBill(kChainTemplate, kChainTemplateMissing, ChainTemplateMemos());
  // Without a form the result already holds the message about the missing template or memo, and is
  // passed on unchanged.
  if (!out.form) return out;
  const SettlementHeader h = GetSettlementHeader(db, bill.settlementNo).value_or(SettlementHeader{});
  LayoutForm* form = out.form.get();
  form->SetValue(QStringLiteral("MemoBRXM"), bill.name.trimmed());
  form->SetValue(QStringLiteral("MemoZYH"), bill.inpatientNo.trimmed());
  form->SetValue(QStringLiteral("MemoBQ"), bill.ward.trimmed());
  form->SetValue(QStringLiteral("MemoCWH"), bill.bed.trimmed());
  // btnPrintZYRQDClick reads this memo back into StayPeriodText, so the name has to match there
  // and in ChainTemplateMemos.
  form->SetValue(QStringLiteral("MemoJZRQ"), s.dayEndBalance
                                                 ? h.admitted.trimmed() + QStringLiteral("~") + h.discharged.trimmed()
                                                 : h.settledAt);
  form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员: ") + s.operatorName);
  form->SetData(out.page, ChainTemplateLines(db, s, bill));
  return out;
}

}  // namespace

// Width and height are checked separately: "210" is taken, while a blank, "0" or "21,5" leaves the
// PageSetup default for that side. The parse follows the C locale, so the decimal sign has to be a
// point.
PageSetup OperatorPage(const BillPrintSettings& s) {
  PageSetup p;
  bool ok = false;
  if (const double w = s.pageWidth.trimmed().toDouble(&ok); ok && w > 0) p.width = w;
  if (const double h = s.pageHeight.trimmed().toDouble(&ok); ok && h > 0) p.height = h;
  p.landscape = !BillPagePortrait(s.pageOrientation);
  return p;
}

bool TemplateExists(const QString& fileName) {
  return QFileInfo::exists(printing::LayoutFilePath(printing::TemplateLayoutName(fileName)));
}

// The checks run from cheap to costly: the file must exist before the layout is opened, and the
// layout must have the named memos before values are set. Either failure returns a message without
// a form. Callers must test the form before filling it.
FilledBill OpenTemplateBill(const QString& templateName, const QString& missing, const QStringList& memos) {
  if (!TemplateExists(templateName)) return {nullptr, {}, missing};
  FilledBill out{std::make_unique<LayoutForm>(printing::TemplateLayoutName(templateName)), {}, {}};
  if (QString lacks = printing::TemplateLacks(*out.form, memos); !lacks.isEmpty()) return {nullptr, {}, lacks};
  out.form->ClearValues();
  // Takes the template's first page whatever its name, so the layout must have at least one.
  out.page = out.form->layout().pages.front().name;
  // Makes OutputBill open the preview even when direct printing is asked for.
  out.previewOnly = true;
  return out;
}

// These are the memos ChainTemplateBill fills. A memo added there belongs here too, so that a
// template without it is refused before the fill starts.
QStringList ChainTemplateMemos() {
  return {QStringLiteral("MemoBRXM"), QStringLiteral("MemoZYH"), QStringLiteral("MemoBQ"),
          QStringLiteral("MemoCWH"),  QStringLiteral("MemoJZRQ"), QStringLiteral("MemoCZYXM")};
}

QString BillAmountText(Money amount) { return amount.rounded(2).toString(2) + QStringLiteral(" 元"); }


DetailPrintPath ChooseDetailPrintPath(const BillPrintSettings& s) {
  // The switch for the settlement bill with items is tested first and overrides any layout family.
  if (s.settlementWithItems) return DetailPrintPath::SettlementWithItems;
  const QString& v = s.layoutFamily;
  // The family is compared exactly and in upper case, after trimming in SessionBillPrintSettings;
  // a blank or unknown value such as "y" falls through to Plain.
  if (v == QLatin1String("Y")) return DetailPrintPath::TwoColumn;
  if (v == QLatin1String("NY")) return DetailPrintPath::InvoiceGroups;
  if (v == QLatin1String("YN") || v == QLatin1String("YNNOZFBL") || v == QLatin1String("BVNRK"))
    return DetailPrintPath::SummaryLayout;
  if (v == QLatin1String("YNY")) return DetailPrintPath::SettlementYNY;
  if (v == QLatin1String("WUTREL")) return DetailPrintPath::SummaryLayoutWide;
  if (v == QLatin1String("FYQD")) return DetailPrintPath::Template;
  return DetailPrintPath::Plain;
}

// The paths that can print a list bill are named and the rest count as needing a settlement, so a
// newly added path is refused for list bills until it is entered here.
bool PathNeedsSettlement(DetailPrintPath path) {
  switch (path) {
    case DetailPrintPath::TwoColumn:
    case DetailPrintPath::InvoiceGroups:
    case DetailPrintPath::Plain:
      return false;
    default:
      return true;
  }
}

FilledBill FillDetailBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  // Chosen again from the settings, so the caller has to pass the same ones it used for its own
  // decisions about the path.
  const DetailPrintPath path = ChooseDetailPrintPath(s);
  // A list bill has no settlement: the settlement prints would print an
  // empty bill.
  if (!bill.chainMode && PathNeedsSettlement(path)) return {nullptr, {}, kNotOfferedHere};
  switch (path) {
    case DetailPrintPath::TwoColumn:
      return TwoColumnBill(db, s, bill);
    case DetailPrintPath::InvoiceGroups:
      return GroupedBill(db, s, bill);
    case DetailPrintPath::Plain:
      return PlainBill(db, s, bill);
    case DetailPrintPath::SettlementWithItems:
      return SettlementBill(db, s, bill, true);
    case DetailPrintPath::SettlementYNY:
      return SettlementBill(db, s, bill, false);
    case DetailPrintPath::SummaryLayout:
      return SettlementSummaryBill(db, s, bill, false);
    case DetailPrintPath::SummaryLayoutWide:
      return SettlementSummaryBill(db, s, bill, true);
    case DetailPrintPath::Template:
      return ChainTemplateBill(db, s, bill);
  }
}

// Fills the summary page of the two-column layout, whose labels end in "1". The self-paid amount
// and the items are queried by settlement number, so the bill must come from chain mode, as
// BtnfzClick ensures; the total is the window's own.
FilledBill FillInvoiceItemSummary(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  const QString page = QStringLiteral("QuickRep1");
  FilledBill out{std::make_unique<LayoutForm>(kTwoColumnLayout), page, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, OperatorPage(s));
  f.SetValue(QStringLiteral("qrlbName1"), bill.name);
  f.SetValue(QStringLiteral("qrlbZYH1"), bill.inpatientNo);
  f.SetValue(QStringLiteral("qrlbDate1"), QStringLiteral("(发票号:") + bill.number + QStringLiteral(")"));
  f.SetValue(QStringLiteral("qrlbSumAmount1"), BillAmountText(bill.total));
  f.SetValue(QStringLiteral("qrlbCZYXM1"), s.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC1"), s.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ1"), bill.ward);
  f.SetValue(QStringLiteral("qrlbCH1"), bill.bed);
  f.SetValue(QStringLiteral("qrlbKS1"), QString());
  f.SetValue(QStringLiteral("qrlbzfamount1"), BillAmountText(SettlementSelfPaid(db, bill.settlementNo)));
  // The data set is built by hand from the name and amount of each item, then spread over the two
  // columns as invoice-item slots.
  DataSet items;
  items.columns = {QStringLiteral("XMMC00"), QStringLiteral("XMJE00")};
  for (const InvoiceItemAmount& i : SettlementItemAmounts(db, bill.settlementNo))
    items.rows.push_back({i.name, i.amount.toVariant()});
  FillTwoColumns(f, page, items, SlotKind::InvoiceItem, s.showRatio);
  if (!s.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel68"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount1"), QString());
  }
  return out;
}

// The order of the tests matters: a failure is reported first, then a bill without a form shows
// its message, or ends silently if it has none, and only a bill with a form reaches the printer or
// the preview. The bill is taken by value and so stays alive for the whole call.
void OutputBill(FilledBill bill, bool direct) {
  if (!bill.failure.isEmpty()) {
    ShowMessageDialog(QStringLiteral("操作失败"), bill.failure, bill.failureDetail);
    return;
  }
  if (!bill.form) {
    if (!bill.message.isEmpty()) ShowInfoBox(bill.message);
    return;
  }
  // A template bill is marked previewOnly and goes to the preview even if `direct` is true.
  if (direct && !bill.previewOnly) {
    bill.form->Print(bill.page);
    return;
  }
  printing::BillPreviewRequest request;
  request.kind = QStringLiteral("9");
  request.hideOverprintBox = true;
  bill.form->Preview(bill.page, request);
}

}  // namespace his::daily_bills
