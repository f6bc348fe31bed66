#include "daily_bills/bill_detail_print.h"

#include <QHash>

#include "core/messages/messages.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_detail_service.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;
using printing::PageSetup;

namespace {

const QString kPlainLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD");
const QString kTwoColumnLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD_DL");
const QString kGroupedLayout = QStringLiteral("TfrmZYSF_PreviewZYRQD_DL1");
const QString kReport = QStringLiteral("QuickRep");
const QString kLinesData = QStringLiteral("qryPrintZYQDMX");

// The operator's page for the one-bill layouts: PageWidth by PageHeight,
// landscape unless PageOrientation is "0". A blank or unreadable size keeps
// the layout's.
PageSetup OperatorPage(const BillPrintSettings& s) {
  PageSetup p;
  bool ok = false;
  if (const double w = s.pageWidth.trimmed().toDouble(&ok); ok && w > 0) p.width = w;
  if (const double h = s.pageHeight.trimmed().toDouble(&ok); ok && h > 0) p.height = h;
  p.landscape = !BillPagePortrait(s.pageOrientation);
  return p;
}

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
  return printing::QueryDataSet(
      db,
      QStringLiteral("select * from %1 where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000 order by BH0000, XMMC00")
          .arg(s.mergedBySelfPaid ? QStringLiteral("VW_ZY_RQDMX0_ZFFK") : QStringLiteral("VW_ZY_RQDMX0")),
      {{QStringLiteral(":lvQDH000"), bill.number.trimmed()}, {QStringLiteral(":lvZYH000"), bill.inpatientNo.trimmed()}});
}

DataSet BillLines(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  DataSet lines = QueryBillLines(db, s, bill);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  return lines;
}

// The self-paid part of the lines: the bill lines carry a fraction, the
// settlement lines a percentage.
Money BillSelfPaid(Database& db, const DetailBill& bill) {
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

void FillCaptions(LayoutForm& f, const BillPrintSettings& s, const DetailBill& bill) {
  f.SetValue(QStringLiteral("qrlbName"), bill.name);
  f.SetValue(QStringLiteral("qrlbMZH"), bill.inpatientNo);
  f.SetValue(QStringLiteral("qrlbDate"), QStringLiteral("(发票号:") + bill.number + QStringLiteral(")"));
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(bill.total));
  f.SetValue(QStringLiteral("qrlbCZYXM"), s.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), s.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), bill.ward);
  f.SetValue(QStringLiteral("qrlbCH"), bill.bed);
  f.SetValue(QStringLiteral("qrlbKS"), QString());
}

// The fee category of the stay of the first line; 0 without lines or stay.
int FeeCategoryOfLines(Database& db, const DataSet& lines) {
  if (lines.rows.empty()) return 0;
  return db.scalar(QStringLiteral("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), lines.value(0, QStringLiteral("ZYID00"))}})
      .toInt();
}

// The invoice-item totals of the first line's bill, for qrlb_qtxx.
QString InvoiceItemLineOf(Database& db, const DataSet& lines) {
  if (lines.rows.empty()) return {};
  const DataSet items = printing::QueryDataSet(
      db, QStringLiteral("select FPXMMC, FPHJJE from VW_ZY_RQDFPXMHZ where QDH000 = :lvQDH000 and ZYID00 = :lvZYID00 "
                         "order by BH0000"),
      {{QStringLiteral(":lvQDH000"), lines.value(0, QStringLiteral("QDH000"))},
       {QStringLiteral(":lvZYID00"), lines.value(0, QStringLiteral("ZYID00"))}});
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
  f.SetValue(QStringLiteral("qrlbZGYS"), QString::number(CountPages(f, kReport)));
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
  // Before the report prints: the invoice-item line, the two columns, and
  // the self-paid figures off when the bill prints none.
  f.SetValue(QStringLiteral("qrlb_qtxx"), s.invoiceItemTotals ? InvoiceItemLineOf(db, lines) : QString());
  std::vector<std::pair<QString, QString>> finalRow;
  f.SetData(kReport, TwoColumnData(lines, SlotKind::Item, s.showRatio, &finalRow));
  for (const auto& [label, text] : finalRow) f.SetValue(label, text);
  if (!s.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel23"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  return out;
}

FilledBill GroupedBill(Database& db, const BillPrintSettings& s, const DetailBill& bill) {
  FilledBill out{std::make_unique<LayoutForm>(kGroupedLayout), kReport, {}};
  LayoutForm& f = *out.form;
  PageSetup page = OperatorPage(s);
  // The layout's own page set-up: ZY_RQDGSCS, when set, replaces the size
  // and margins.
  if (!s.rqdgscs.trimmed().isEmpty()) {
    const BillLayoutPage fromParam = PageFromRqdgscs(s.rqdgscs);
    if (!fromParam.error.isEmpty()) return {nullptr, {}, fromParam.error};
    for (auto [to, from] : {std::pair{&page.width, fromParam.setup.width}, {&page.height, fromParam.setup.height},
                            {&page.left, fromParam.setup.left}, {&page.right, fromParam.setup.right},
                            {&page.top, fromParam.setup.top}, {&page.bottom, fromParam.setup.bottom}})
      if (from) *to = from;
  }
  f.SetPageSetup(kReport, page);
  FillCaptions(f, s, bill);
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(BillSelfPaid(db, bill)));
  DataSet lines = BillLines(db, s, bill);
  // Each invoice item's subtotals stand on every one of its lines, for the
  // group header.
  QHash<QString, std::pair<Money, Money>> totals;
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    auto& t = totals[lines.value(r, QStringLiteral("FPXMMC")).toString()];
    t.first += Money::fromVariant(lines.value(r, QStringLiteral("HJJE00")));
    t.second += Money::fromVariant(lines.value(r, QStringLiteral("ZFJE00")));
  }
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
  if (category == 3) {
    const QString line = f.Value(QStringLiteral("qrlbYYMC"));
    if (const int at = line.indexOf(QStringLiteral("余额")); at >= 0)
      f.SetValue(QStringLiteral("qrlbYYMC"), line.left(at) + QStringLiteral("可用额") + CutToBytes(line.mid(at + 2), 100));
  }
  if (!s.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel18"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  f.SetData(kReport, std::move(lines));
  return out;
}

// The settlement bill with its invoice items (QuickRep2, with the unit
// price) or without the price (QuickRep1, family "YNY"): the chain's lines,
// their total and the items SP_ZY_QDFPMX lays out two to a row.
FilledBill SettlementBill(Database& db, const BillPrintSettings& s, const DetailBill& bill, bool withPrice) {
  const InvoiceItemBatch batch = StoreSettlementInvoiceItems(db, bill.settlementNo);
  if (!batch.userMessage.isEmpty()) {
    FilledBill refused;
    refused.failure = batch.userMessage;
    refused.failureDetail = batch.systemMessage;
    return refused;
  }
  const QString page = withPrice ? QStringLiteral("QuickRep2") : QStringLiteral("QuickRep1");
  const QString suffix = withPrice ? QStringLiteral("_2") : QString();
  FilledBill out{std::make_unique<LayoutForm>(kPlainLayout), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  auto set = [&](const char* label, const QString& text) { f.SetValue(QLatin1String(label) + suffix, text); };
  set("qrlbyyname_kshl", s.hospitalShortName + QStringLiteral("费用清单"));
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
  f.SetSubData(page, kLinesData, std::move(lines));
  DataSet items;
  items.columns = {QStringLiteral("FPXM00"), QStringLiteral("XMJE00"), QStringLiteral("FPXM01"), QStringLiteral("XMJE01")};
  for (const InvoiceItemPair& p : LoadInvoiceItemBatch(db, batch.batch))
    items.rows.push_back({p.leftName, p.leftAmount.toVariant(), p.rightName,
                          p.rightAmount ? p.rightAmount->toVariant() : QVariant()});
  f.SetSubData(page, QStringLiteral("qryPrintZYQDFPMX"), std::move(items));
  return out;
}

}  // namespace

QString BillAmountText(Money amount) { return amount.rounded(2).toString(2) + QStringLiteral(" 元"); }

int CountPages(const LayoutForm& form, const QString& page) { return int(form.Prepare(page).pages.size()); }

DetailPrintPath ChooseDetailPrintPath(const BillPrintSettings& s) {
  if (s.settlementWithItems) return DetailPrintPath::SettlementWithItems;
  const QString& v = s.layoutFamily;
  if (v == QLatin1String("Y")) return DetailPrintPath::TwoColumn;
  if (v == QLatin1String("NY")) return DetailPrintPath::InvoiceGroups;
  if (v == QLatin1String("YN") || v == QLatin1String("YNNOZFBL") || v == QLatin1String("BVNRK"))
    return DetailPrintPath::SummaryLayout;
  if (v == QLatin1String("YNY")) return DetailPrintPath::SettlementYNY;
  if (v == QLatin1String("WUTREL")) return DetailPrintPath::SummaryLayoutWide;
  if (v == QLatin1String("FYQD")) return DetailPrintPath::Template;
  return DetailPrintPath::Plain;
}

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
    default:
      return {nullptr, {}, QStringLiteral("本清单格式的结算清单打印尚未提供!")};
  }
}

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
  DataSet items;
  items.columns = {QStringLiteral("XMMC00"), QStringLiteral("XMJE00")};
  for (const InvoiceItemAmount& i : SettlementItemAmounts(db, bill.settlementNo))
    items.rows.push_back({i.name, i.amount.toVariant()});
  std::vector<std::pair<QString, QString>> finalRow;
  f.SetData(page, TwoColumnData(items, SlotKind::InvoiceItem, s.showRatio, &finalRow));
  for (const auto& [label, text] : finalRow) f.SetValue(label, text);
  if (!s.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel68"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount1"), QString());
  }
  return out;
}

void OutputBill(FilledBill bill, bool direct) {
  if (!bill.failure.isEmpty()) {
    ShowMessageDialog(QStringLiteral("操作失败"), bill.failure, bill.failureDetail);
    return;
  }
  if (!bill.form) {
    if (!bill.message.isEmpty()) ShowInfoBox(bill.message);
    return;
  }
  if (direct) {
    bill.form->Print(bill.page);
    return;
  }
  printing::BillPreviewRequest request;
  request.kind = QStringLiteral("9");
  request.hideOverprintBox = true;
  bill.form->Preview(bill.page, request);
}

}  // namespace his::daily_bills
