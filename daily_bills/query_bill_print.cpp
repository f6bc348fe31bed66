#include "daily_bills/query_bill_print.h"

#include <QHash>

#include "core/base/text_helpers.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/summary_bill_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;
using printing::PageSetup;

namespace {

const QString kReport = QStringLiteral("QuickRep");
const QString kBillTitle = QStringLiteral("住院费用日清单");

// The centre's ratio of a line of alias A: the first matching row.
const QString kRatio = QStringLiteral(
    "(select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = A.SFXMID and Z.YPBZ00 = A.SFYP00 "
    "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = :lvdyfbbh order by Z.YBZFBL limit 1)");

QString T(Money m) { return m.rounded(2).toString(2); }

struct Statement {
  QString sql;
  Binds binds;
};

// The keys of the row's bill, with the mother/infant condition when the
// chooser is shown; `alias` qualifies the columns.
Statement BillKeys(const QueryBillContext& c, const ListedBill& b, const QString& alias = QString()) {
  Statement s;
  s.sql = QStringLiteral(" where %1QDH000 = :lvQDH000 and %1ZYH000 = :lvZYH000 and %1ZYID00 = :lvZYID00").arg(alias);
  s.binds = {{QStringLiteral(":lvQDH000"), b.listNo.trimmed()},
             {QStringLiteral(":lvZYH000"), b.inpatientNo.trimmed()},
             {QStringLiteral(":lvZYID00"), b.stayId}};
  if (c.motherInfantShown) {
    s.sql += QStringLiteral(" and NVL(%1YEXM00, '全部') = :yexm00").arg(alias);
    s.binds.push_back({QStringLiteral(":yexm00"), b.infant});
  }
  // The lines (an alias) also follow the unsettled and item class filters.
  if (!alias.isEmpty()) {
    if (c.unsettledOnly) s.sql += QStringLiteral(" and %1JZDH00 = 0").arg(alias);
    s.sql += MealFilter(c.printMedical, c.printMealAgency, alias + QStringLiteral("FPXMMC"));
  }
  return s;
}

void AddRatioBinds(const QueryBillContext& c, Binds* binds) {
  binds->push_back({QStringLiteral(":lvYBZXLB"), c.ratio.centre.trimmed()});
  binds->push_back({QStringLiteral(":lvdyfbbh"), c.ratio.feeCategory.trimmed().toInt()});
}

// The bill's head row from the listing's view.
DataSet Head(Database& db, const QueryBillContext& c, const ListedBill& b) {
  requireSqlTable(c.viewName);
  const Statement k = BillKeys(c, b);
  return printing::QueryDataSet(db, QStringLiteral("select * from ") + c.viewName + k.sql, k.binds);
}

QString HeadText(const DataSet& head, const char* column) {
  return head.rows.empty() ? QString() : head.value(0, QLatin1String(column)).toString().trimmed();
}

Money HeadAmount(const DataSet& head, const char* column) {
  return head.rows.empty() ? Money() : Money::fromVariant(head.value(0, QLatin1String(column)));
}

// FBBH00 of the stay (ZY_BRXXB0) or of the patient (BM_BRXXB0).
int StayFeeCategory(Database& db, qint64 stay) {
  return db.scalar(QStringLiteral("select FBBH00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stay}})
      .toInt();
}
int PatientFeeCategory(Database& db, qint64 stay) {
  return db.scalar(QStringLiteral("select P.FBBH00 from BM_BRXXB0 P join ZY_BRXXB0 S on S.BRID00 = P.BRID00 "
                                  "where S.ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stay}})
      .toInt();
}

// ZY_RQDGSCS's page with the operator's orientation.
PageSetup ParamPage(const BillPrintSettings& s, QString* error) {
  const BillLayoutPage p = PageFromRqdgscs(s.rqdgscs);
  *error = p.error;
  PageSetup setup = p.setup;
  setup.landscape = !BillPagePortrait(s.pageOrientation);
  return setup;
}
// The short balance piece of the "Y" and "NY" layouts: the day's, or the
// deposits and balance at print time for any other kind ("2" included).
QString ShortBalance(Database& db, const QueryBillContext& c, const ListedBill& b) {
  const QString& kind = c.settings.balanceKind;
  return BillBalanceLines(db, c.settings.balanceLines, kind == QLatin1String("1") ? kind : QStringLiteral("0"),
                          b.listNo.trimmed(), b.stayId, c.settings.dayEnd, c.today)
      .first;
}

// The running figures up to the bill day's end (`end`, empty: the day's).
struct Running {
  Money deposits, charges;
  Money left() const { return deposits - charges; }
};
Running RunningFigures(Database& db, const ListedBill& b, const QString& end = QString()) {
  return {GetQDYJJE(db, b.listNo.trimmed(), end, QStringLiteral("2"), b.stayId),
          GetQDZFY(db, b.listNo.trimmed(), end, 1, b.stayId)};
}

// A ratio column replaced by another of the same lines.
void UseColumn(DataSet& d, const QString& to, const QString& from) {
  const int t = d.column(to), f = d.column(from);
  if (t < 0 || f < 0) return;
  for (QVariantList& row : d.rows) row[t] = row[f].isNull() ? QVariant(0) : row[f];
}

// XMDJ00 as the chosen centre prints it: the list price and the centre's
// ratio, "120[20%]".
void PriceWithRatio(DataSet& d) {
  const int price = d.column(QStringLiteral("XMDJ00")), list = d.column(QStringLiteral("XMDJ01")),
            ratio = d.column(QStringLiteral("YBZFBL"));
  if (price < 0 || list < 0 || ratio < 0) return;
  for (QVariantList& row : d.rows)
    row[price] = PlainText(row[list]) + QLatin1Char('[') + (row[ratio].isNull() ? QStringLiteral("0") : PlainText(row[ratio])) +
                 QStringLiteral("%]");
}

Money SumOf(const DataSet& d, const char* amount, const char* ratio, int percent) {
  Money sum;
  const int a = d.column(QLatin1String(amount)), r = d.column(QLatin1String(ratio));
  if (a < 0 || r < 0) return sum;
  for (const QVariantList& row : d.rows) {
    Money part = Money::fromVariant(row[a]).times(Money::fromVariant(row[r]));
    if (percent) part = part.times(Money::fromUnits(100));
    sum += part;
  }
  return sum;
}

Money ColumnSum(const DataSet& d, const char* column) {
  Money sum;
  const int c = d.column(QLatin1String(column));
  if (c >= 0)
    for (const QVariantList& row : d.rows) sum += Money::fromVariant(row[c]);
  return sum;
}

QString LineView(const BillPrintSettings& s, const char* plain) {
  const QString v = QLatin1String(plain);
  return s.mergedBySelfPaid ? v + QStringLiteral("_ZFFK") : v;
}

// ---- the layouts -------------------------------------------------------

void HeadCaptions(LayoutForm& f, const QueryBillContext& c, const DataSet& head, const QString& suffix = QString()) {
  f.SetValue(QStringLiteral("qrlbName") + suffix, HeadText(head, "XM0000"));
  f.SetValue(QStringLiteral("qrlbMZH") + suffix, HeadText(head, "ZYH000"));
  f.SetValue(QStringLiteral("qrlbDate") + suffix, FormatDateCn(HeadText(head, "CZRQ00")));
  f.SetValue(QStringLiteral("qrlbSumAmount") + suffix, BillAmountText(HeadAmount(head, "HJJE00")));
  f.SetValue(QStringLiteral("qrlbCZYXM") + suffix, c.settings.operatorName);
}

// The lines of one item (equal `keys`) summed into the first of them:
// quantities, amounts and self-paid parts added, the rest as the first has it.
void SumPerItem(DataSet& d, const QStringList& keys) {
  std::vector<int> key;
  for (const QString& k : keys) key.push_back(d.column(k));
  std::vector<int> sums;
  for (const char* c : {"XMSL00", "HJJE00", "ZFJE00", "JZJE00"})
    if (const int i = d.column(QLatin1String(c)); i >= 0) sums.push_back(i);
  QHash<QString, size_t> at;
  std::vector<QVariantList> out;
  for (QVariantList& row : d.rows) {
    QString k;
    for (int i : key) k += (i >= 0 ? row[i].toString().trimmed() : QString()) + QChar(0x1f);
    const auto it = at.constFind(k);
    if (it == at.constEnd()) {
      at.insert(k, out.size());
      out.push_back(std::move(row));
      continue;
    }
    QVariantList& into = out[*it];
    for (int i : sums) into[i] = (Money::fromVariant(into[i]) + Money::fromVariant(row[i])).toVariant();
  }
  d.rows = std::move(out);
}

const QStringList kItemKeys = {QStringLiteral("BH0000"), QStringLiteral("XMMC00"), QStringLiteral("XMGG00"),
                               QStringLiteral("XMDW00"), QStringLiteral("XMDJ00")};

DataSet PlainLines(Database& db, const QueryBillContext& c, const ListedBill& b) {
  Statement k = BillKeys(c, b, QStringLiteral("A."));
  AddRatioBinds(c, &k.binds);
  DataSet d = printing::QueryDataSet(db,
                                     QStringLiteral("select A.*, ") + kRatio + QStringLiteral(" as YBZFBL from ") +
                                         LineView(c.settings, "VW_ZY_RQDMX0") + QStringLiteral(" A") + k.sql +
                                         QStringLiteral(" order by A.BH0000, A.MXID00"),
                                     k.binds);
  if (c.centreChosen) PriceWithRatio(d);
  if (c.linesPerItem) SumPerItem(d, kItemKeys);
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

FilledBill PlainBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  QString error;
  const PageSetup page = ParamPage(c.settings, &error);
  if (!error.isEmpty()) return FilledBill{nullptr, {}, error, {}, {}, false};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD")), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, page);
  const DataSet head = Head(db, c, b);
  HeadCaptions(f, c, head);
  f.SetValue(QStringLiteral("qrlbYYMC"), c.settings.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH"), HeadText(head, "RYCWH0"));
  f.SetValue(QStringLiteral("qrlbKS"), HeadText(head, "RZKSMC"));
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(b.selfPaid));
  const DataSet lines = PlainLines(db, c, b);
  const int category = StayFeeCategory(db, b.stayId);
  if (category == 1 || category == 3) {
    // The caption of the self-paid total is QRLabel17 on this layout.
    for (const char* label : {"QRLabel17", "QRLabel18", "qrlbzfamount"}) f.SetValue(QLatin1String(label), QString());
  }
  if (c.centreChosen) f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, "HJJE00", "YBZFBL", 100)));
  f.SetData(kReport, lines);
  return out;
}

FilledBill TwoColumnBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  QString error;
  const PageSetup page = ParamPage(c.settings, &error);
  if (!error.isEmpty()) return FilledBill{nullptr, {}, error, {}, {}, false};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL")), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, page);
  f.SetValue(QStringLiteral("QRLabel23"), QStringLiteral("自付金额:"));
  if (!c.plainBillTitle.isEmpty()) f.SetValue(QStringLiteral("QRLabel1"), c.plainBillTitle);
  const DataSet head = Head(db, c, b);
  HeadCaptions(f, c, head);
  const int feeCategory = PatientFeeCategory(db, b.stayId);
  f.SetValue(QStringLiteral("qrlbYYMC"), c.settings.hospitalShortName + ShortBalance(db, c, b));
  f.SetValue(QStringLiteral("qrlbBQ"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH"), HeadText(head, "RYCWH0"));
  f.SetValue(QStringLiteral("qrlbKS"), HeadText(head, "RZKSMC"));
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(b.selfPaid));
  DataSet lines = PlainLines(db, c, b);
  if (c.centreChosen) {
    // The ratio of these lines is a fraction.
    const int ratio = lines.column(QStringLiteral("ZFBL00")), centre = lines.column(QStringLiteral("YBZFBL"));
    for (QVariantList& row : lines.rows)
      row[ratio] = Money::fromVariant(row[centre]).times(Money::fromUnits(100)).toVariant();
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, "HJJE00", "ZFBL00", 0)));
  }
  SetBandHeightPx(f, kReport, "QRBand3", c.settings.invoiceItemTotals ? 104 : 74);
  if (!c.settings.showRatio) {
    f.SetValue(QStringLiteral("QRLabel8"), QStringLiteral("收费标准"));
    f.SetValue(QStringLiteral("QRLabel19"), QStringLiteral("收费标准"));
  }
  if (c.settings.invoiceItemTotals) {
    const DataSet items = printing::QueryDataSet(
        db, QStringLiteral("select FPXMMC, FPHJJE from VW_ZY_RQDFPXMHZ where QDH000 = :lvQDH000 and ZYID00 = :lvZYID00 "
                           "order by BH0000"),
        {{QStringLiteral(":lvQDH000"), b.listNo.trimmed()}, {QStringLiteral(":lvZYID00"), b.stayId}});
    std::vector<std::pair<QString, QVariant>> pairs;
    for (size_t r = 0; r < items.rows.size(); ++r)
      pairs.push_back({items.value(r, QStringLiteral("FPXMMC")).toString(), items.value(r, QStringLiteral("FPHJJE"))});
    f.SetValue(QStringLiteral("qrlb_qtxx"), InvoiceItemTotalsLine(pairs));
  }
  FillTwoColumns(f, kReport, lines, SlotKind::Item, c.settings.showRatio);
  if (feeCategory == 1 || feeCategory == 3 || !c.settings.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel23"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  return out;
}

// The lines with their invoice item's totals (the "NY" and "NYN" layouts).
DataSet GroupedLines(Database& db, const QueryBillContext& c, const ListedBill& b, bool motherInfantInside,
                     bool selfPaidByRatio) {
  Statement k = BillKeys(c, b, QStringLiteral("A."));
  AddRatioBinds(c, &k.binds);
  QString inner = QStringLiteral("select BH0000, sum(FPZFHJ) as FPZFHJ, sum(FPHJJE) as FPHJJE from VW_ZY_RQDFPXMHZ "
                                 "where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00 group by BH0000");
  const bool personOnly = motherInfantInside && c.motherInfantShown;
  if (personOnly || c.unsettledOnly) {
    // The invoice-item totals of the printed lines: the bill's person only,
    // the unsettled lines only (an item's settled lines are not printed).
    inner = QStringLiteral("select BH0000, sum(ZFJE00) as FPZFHJ, sum(HJJE00) as FPHJJE from ") +
            LineView(c.settings, "VW_ZY_RQDMX0") +
            QStringLiteral(" where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00") +
            (personOnly ? QStringLiteral(" and NVL(YEXM00, '全部') = :yexm00") : QString()) +
            (c.unsettledOnly ? QStringLiteral(" and JZDH00 = 0") : QString()) + QStringLiteral(" group by BH0000");
  }
  DataSet d = printing::QueryDataSet(db,
                                     QStringLiteral("select A.*, B.FPZFHJ, B.FPHJJE, ") + kRatio +
                                         QStringLiteral(" as YBZFBL from ") + LineView(c.settings, "VW_ZY_RQDMX0") +
                                         QStringLiteral(" A join (") + inner + QStringLiteral(") B on B.BH0000 = A.BH0000") +
                                         k.sql + QStringLiteral(" order by A.BH0000, A.MXID00"),
                                     k.binds);
  if (c.centreChosen) {
    PriceWithRatio(d);
    if (selfPaidByRatio) {
      const int self = d.column(QStringLiteral("ZFJE00")), amount = d.column(QStringLiteral("HJJE00")),
                ratio = d.column(QStringLiteral("YBZFBL"));
      for (QVariantList& row : d.rows)
        row[self] = Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).times(Money::fromUnits(100)).toVariant();
    }
  }
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

FilledBill GroupedBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL1")), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, OperatorPage(c.settings));
  if (!c.plainBillTitle.isEmpty()) f.SetValue(QStringLiteral("QRLabel1"), c.plainBillTitle);
  const DataSet head = Head(db, c, b);
  HeadCaptions(f, c, head);
  f.SetValue(QStringLiteral("qrlbYYMC"), c.settings.hospitalShortName + ShortBalance(db, c, b));
  f.SetValue(QStringLiteral("qrlbBQ"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH"), HeadText(head, "RYCWH0"));
  f.SetValue(QStringLiteral("qrlbKS"), HeadText(head, "RZKSMC"));
  f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(b.selfPaid));
  const DataSet lines = GroupedLines(db, c, b, false, true);
  if (c.centreChosen) {
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(ColumnSum(lines, "ZFJE00")));
    f.HideItem(kReport, QStringLiteral("QRDBText8"));
  }
  const int category = StayFeeCategory(db, b.stayId);
  if (category == 1 || category == 3)
    for (const char* name : {"QRLabel19", "QRDBText8", "QRDBText6", "QRLabel18", "qrlbzfamount"})
      f.HideItem(kReport, QLatin1String(name));
  if (category == 3) {
    const QString line = f.Value(QStringLiteral("qrlbYYMC"));
    if (const int at = line.indexOf(QStringLiteral("余额")); at >= 0)
      f.SetValue(QStringLiteral("qrlbYYMC"), line.left(at) + QStringLiteral("可用额") + line.mid(at + 2));
  }
  if (!c.settings.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel18"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  f.SetData(kReport, lines);
  return out;
}

FilledBill GroupedBalanceBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  const QString page = QStringLiteral("QuickRep2");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL1")), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, OperatorPage(c.settings));
  const DataSet head = Head(db, c, b);
  for (const char* column : {"RYCWH0", "XM0000", "ZYH000", "RYBQMC", "QDH000", "RZKSMC"})
    f.SetValue(QStringLiteral("head_") + QLatin1String(column), HeadText(head, column));
  f.SetValue(QStringLiteral("qrlbCZYXM2"), c.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC2"), c.settings.hospitalShortName);
  QString balance;
  if (c.settings.balanceLines) {
    if (c.settings.balanceKind == QLatin1String("2")) {
      const Running r = RunningFigures(db, b);
      balance = QStringLiteral("截止至") + b.listNo.trimmed() + QStringLiteral(" ") + c.settings.dayEnd +
                QStringLiteral(",") + QStringLiteral(" 帐户余额") + T(r.left()) + QStringLiteral("元");
    } else {
      balance = BillBalanceLines(db, true, c.settings.balanceKind, b.listNo.trimmed(), b.stayId, c.settings.dayEnd,
                                 c.today)
                    .first;
    }
  }
  f.SetValue(QStringLiteral("qrlbYJJYE"), balance);
  f.SetData(page, GroupedLines(db, c, b, true, false));
  f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
  return out;
}

// The lines of the coded layouts ("YN", "WUTREL"): VW_ZY_RQDMX1 with the
// centre's ratio, the category form of ZY_RQDZFBLSFTXNJYY, or the price
// ceilings of an insured stay.
DataSet CodedLines(Database& db, const QueryBillContext& c, const ListedBill& b, int feeCategory, bool categoryForm,
                   bool byNationalCode) {
  const QString order = byNationalCode ? NationalCodeOrder(QStringLiteral("A")) : QStringLiteral("A.GJBM01");
  Statement k = BillKeys(c, b, QStringLiteral("A."));
  AddRatioBinds(c, &k.binds);
  DataSet d;
  if (feeCategory == 3 && c.priceCeilings) {
    // The ceiling of the patient's own insurance class; every charge line
    // prints as a line of its own.
    d = printing::QueryDataSet(
        db,
        QStringLiteral(
            "select A.GJBM00, A.XMGG00, A.XMDW00, A.XMDJ00, A.XMSL00, A.HJJE00, A.ZFBL00, A.ZFBL00 as YBZFBL, "
            "A.XMMC00 as XMMC_PLAIN, ") + PriceCeilingSubquery(QStringLiteral("A")) + QStringLiteral(" as SFSX00 from ") +
            LineView(c.settings, "VW_ZY_RQDMX1") + QStringLiteral(" A") + k.sql + QStringLiteral(" order by ") +
            order + QStringLiteral(", A.MXID00"),
        k.binds);
    d.columns << QStringLiteral("XMMC00") << QStringLiteral("SFSX00_TEXT");
    const int name = d.column(QStringLiteral("XMMC_PLAIN")), ceiling = d.column(QStringLiteral("SFSX00"));
    for (QVariantList& row : d.rows) row << WithCeiling(row[name].toString(), row[ceiling]) << QVariant();
  } else if (categoryForm) {
    d = printing::QueryDataSet(db,
                               QStringLiteral("select A.QDH000, A.ZYID00, A.GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, "
                                              "A.XMSL00, A.HJJE00, A.ZFBL00, NVL(A.YBLB00, '') as YBLB00, ' ' as SFSX00, "
                                              "A.YEXM00, ") +
                                   kRatio + QStringLiteral(" as YBZFBL from VW_ZY_RQDMX5 A") + k.sql +
                                   QStringLiteral(" order by A.GJBM01, A.MXID00"),
                               k.binds);
  } else {
    d = printing::QueryDataSet(db,
                               QStringLiteral("select A.*, ' ' as SFSX00, ") + kRatio + QStringLiteral(" as YBZFBL from ") +
                                   LineView(c.settings, "VW_ZY_RQDMX1") + QStringLiteral(" A") + k.sql +
                                   QStringLiteral(" and A.XMSL00 <> 0 order by ") + order +
                                   QStringLiteral(", A.MXID00"),
                               k.binds);
  }
  return d;
}

// The ratio the coded layouts print and sum: the line's, or the centre's.
void CodedRatio(DataSet& lines, bool centreRatio, bool categoryForm, bool breakTexts = true) {
  if (centreRatio) UseColumn(lines, QStringLiteral("ZFBL00"), QStringLiteral("YBZFBL"));
  PrepareNewLayoutLines(lines, breakTexts);
  if (!categoryForm) return;
  // Printed as category, ratio and "%"; summed by the number.
  const int ratio = lines.column(QStringLiteral("ZFBL00")), category = lines.column(QStringLiteral("YBLB00"));
  for (QVariantList& row : lines.rows)
    row[ratio] = row[category].toString().trimmed() + PlainText(row[ratio]) + QStringLiteral("%");
}

struct CodedBalance {
  QString first, second, warning;
};
// `variants`: the today form follows the hospital variants (the balance at
// the bill day's end, or the insured patients' notice).
CodedBalance CodedBalanceLines(Database& db, const QueryBillContext& c, const ListedBill& b, const QString& end,
                               const QString& dayEnd, bool variants) {
  CodedBalance out;
  if (!c.settings.balanceLines) return out;
  if (c.settings.balanceKind == QLatin1String("2")) {
    const Running r = RunningFigures(db, b, end);
    out.second = QStringLiteral("截止至") + b.listNo.trimmed() + QStringLiteral(" ") + dayEnd + QStringLiteral(",") +
                 QStringLiteral(" 您的预交金总额累计:") + T(r.deposits) + QStringLiteral("元") +
                 QStringLiteral(" 您的住院费用累计:") + T(r.charges) + QStringLiteral("元,") + QStringLiteral(" 尚结存") +
                 T(r.left()) + QStringLiteral("元");
    if (r.left() < Money()) out.warning = kArrearsNotice;
    return out;
  }
  const bool todayForm = c.settings.balanceKind != QLatin1String("1");
  if (variants && todayForm && c.dayEndBalance) {
    out.second = DayEndBalanceText(db, b.listNo.trimmed(), b.stayId);
    return out;
  }
  out.first = BillBalanceLines(db, true, c.settings.balanceKind, b.listNo.trimmed(), b.stayId, c.settings.dayEnd, c.today)
                  .first;
  if (variants && todayForm && c.settings.insuredNotice) out.second = kInsuredBalanceNotice;
  return out;
}

FilledBill CodedBill(Database& db, const QueryBillContext& c, const ListedBill& b, bool noRatio, bool perChargeTime) {
  QString error;
  const PageSetup setup = ParamPage(c.settings, &error);
  if (!error.isEmpty()) return FilledBill{nullptr, {}, error, {}, {}, false};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_NEW")), kReport, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(kReport, setup);
  if (noRatio) HideRatioColumn(f, kReport);
  if (!c.settings.showRatio) RemoveRatioColumn(f, kReport, QStringLiteral("QRLabel17"), QStringLiteral("QRDBText8"));
  f.SetValue(QStringLiteral("QRLabel1"), c.settings.hospitalName + kBillTitle + c.titleSuffix);
  f.SetValue(QStringLiteral("qrlbCZYXM"), c.settings.operatorName);
  f.SetValue(QStringLiteral("qrlbCZYXM_1"), c.settings.operatorName);

  const auto [start, end] = BillDayWindow(b.chargeDate, c.fromDate, c.fromTime, c.toDate, c.toTime);
  DataSet head;
  if (perChargeTime) {
    head = printing::QueryDataSet(
        db,
        QStringLiteral(
            "select QDH000, ZYID00, ZYH000, QDHZYH, MRN000, XM0000, XB0000, CSRQ00, RYBQ00, RYBQBH, RYBQMC, RZKS00, "
            "RZKSBH, RZKSMC, RYCWH0, sum(HJJE00) as HJJE00, sum(ZFJE00) as ZFJE00, sum(JZJE00) as JZJE00, "
            "sum(GFJE00) as GFJE00, CZRQ00, max(CZYXM0) as CZYXM0, CYRQ00 from VW_ZY_RQD000_BVNRK "
            "where CZRQ00 = :lvCZRQ00 and CZSJ00 >= :lvQSSJ00 and CZSJ00 <= :lvZZSJ00 and ZYH000 = :lvZYH000 "
            "and ZYID00 = :lvZYID00 group by QDH000, ZYID00, ZYH000, QDHZYH, MRN000, XM0000, XB0000, CSRQ00, RYBQ00, "
            "RYBQBH, RYBQMC, RZKS00, RZKSBH, RZKSMC, RYCWH0, CZRQ00, CYRQ00"),
        {{QStringLiteral(":lvCZRQ00"), b.chargeDate.trimmed()},
         {QStringLiteral(":lvQSSJ00"), start},
         {QStringLiteral(":lvZZSJ00"), end},
         {QStringLiteral(":lvZYH000"), b.inpatientNo.trimmed()},
         {QStringLiteral(":lvZYID00"), b.stayId}});
  } else {
    head = Head(db, c, b);
  }
  f.SetValue(QStringLiteral("qrlbName"), HeadText(head, "XM0000"));
  f.SetValue(QStringLiteral("qrlbMZH"), HeadText(head, "ZYH000"));
  f.SetValue(QStringLiteral("qrlbDate"), perChargeTime ? FormatDateCn(HeadText(head, "CZRQ00")) + QStringLiteral(" ") +
                                                              start + QStringLiteral("至") + end
                                                        : FormatDateCn(HeadText(head, "CZRQ00")));
  if (c.reductionShown) {
    f.SetValue(QStringLiteral("QRLabel29"), QStringLiteral("减免金额:"));
    f.SetValue(QStringLiteral("QRLBJmJe"), T(HeadAmount(head, "GFJE00")) + QStringLiteral("元"));
  }
  NewLayoutSwitches sw;
  sw.reductionShown = c.reductionShown;
  sw.printSelfPaid = c.settings.printSelfPaid;
  NewLayoutBeforePrint(f, sw);
  if (!perChargeTime && !c.priceNotice.isEmpty()) f.SetValue(QStringLiteral("qrlblJGJDDH"), c.priceNotice);
  const CodedBalance balance = perChargeTime ? CodedBalanceLines(db, c, b, end, end, false)
                                             : CodedBalanceLines(db, c, b, QString(), c.settings.dayEnd, true);
  for (const char* l : {"qrlbBRZHYE", "qrlbBRZHYE_1"}) f.SetValue(QLatin1String(l), balance.first);
  for (const char* l : {"qrlbBRZHYE2", "qrlbBRZHYE5"}) f.SetValue(QLatin1String(l), balance.second);
  for (const char* l : {"qrlbBRZHYE3", "qrlbBRZHYE6"}) f.SetValue(QLatin1String(l), balance.warning);
  f.SetValue(QStringLiteral("qrlbBQ"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH"), HeadText(head, "RYCWH0") + QStringLiteral("床"));
  f.SetValue(QStringLiteral("qrlbKS"), HeadText(head, "RZKSMC"));

  DataSet lines;
  if (perChargeTime) {
    Binds binds{{QStringLiteral(":lvZYH000"), b.inpatientNo.trimmed()},
                {QStringLiteral(":lvZYID00"), b.stayId},
                {QStringLiteral(":lvCZRQ00"), b.chargeDate.trimmed()},
                {QStringLiteral(":lvQSSJ00"), start},
                {QStringLiteral(":lvZZSJ00"), end}};
    QString ratio = QStringLiteral("ZFBL00, YBZFBL");
    QString groupRatio = QStringLiteral(", ZFBL00, YBZFBL");
    if (c.centreChosen) {
      const QString centre = QStringLiteral(
          "max((select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = V.XMBH00 and Z.YPBZ00 = V.SFYP00 "
          "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = 3 order by Z.YBZFBL limit 1))");
      ratio = centre + QStringLiteral(" as ZFBL00, ") + centre + QStringLiteral(" as YBZFBL");
      groupRatio.clear();
      binds.push_back({QStringLiteral(":lvYBZXLB"), c.ratio.centre.trimmed()});
    }
    lines = printing::QueryDataSet(
        db,
        QStringLiteral("select CZRQ00 as QDH000, CZRQ00 as CZSJ00, ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, "
                       "XMDJ00, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, BH0000, sum(ZFJE00) as ZFJE00, "
                       "sum(JZJE00) as JZJE00, FPXMMC, GJBM00, JZDH00, GJBM01, ") +
            ratio +
            QStringLiteral(" from VW_ZY_RQDMX1_BVNRK V where ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00 "
                           "and CZRQ00 = :lvCZRQ00 and CZSJ00 >= :lvQSSJ00 and CZSJ00 <= :lvZZSJ00 group by CZRQ00, "
                           "ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, BH0000, FPXMMC, GJBM00, JZDH00, "
                           "GJBM01") +
            groupRatio + QStringLiteral(" order by GJBM01"),
        binds);
    CodedRatio(lines, false, false);
  } else {
    const int feeCategory = PatientFeeCategory(db, b.stayId);
    const bool categoryForm = c.settings.ratioWithCategory && !(feeCategory == 3 && c.priceCeilings);
    lines = CodedLines(db, c, b, feeCategory, categoryForm, c.linesByNationalCode);
    CodedRatio(lines, c.settings.insuranceRatio, categoryForm, c.wrapLongTexts.value_or(true));
  }
  if (c.wrapLongTexts) {
    // Name, 规格 and code: stretched and wrapped, the 规格
    // to the left, or on one line.
    for (const char* name : {"QRDBText1", "QRDBText2", "QRDBText7"})
      if (printing::LayoutItem* item = f.EditItem(kReport, QLatin1String(name))) item->wrap = *c.wrapLongTexts;
    if (*c.wrapLongTexts)
      if (printing::LayoutItem* spec = f.EditItem(kReport, QStringLiteral("QRDBText2")))
        spec->align = Qt::AlignLeft | Qt::AlignVCenter;
  }
  f.SetData(kReport, lines);
  f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
  return out;
}

FilledBill CumulativeBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  QString error;
  PageSetup setup = ParamPage(c.settings, &error);
  if (!error.isEmpty()) return FilledBill{nullptr, {}, error, {}, {}, false};
  const QString page = QStringLiteral("QuickRep1");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_NEW")), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  f.SetValue(QStringLiteral("qrTitle1"), c.settings.hospitalName + kBillTitle + c.titleSuffix);
  const DataSet head = Head(db, c, b);
  f.SetValue(QStringLiteral("qrlbName1"), HeadText(head, "XM0000"));
  f.SetValue(QStringLiteral("qrlbZYH1"), HeadText(head, "ZYH000"));
  f.SetValue(QStringLiteral("qrlbDate1"), FormatDateCn(HeadText(head, "CZRQ00")));
  f.SetValue(QStringLiteral("qrlbSumAmount1"), BillAmountText(HeadAmount(head, "HJJE00")));
  f.SetValue(QStringLiteral("qrlbCZYXM1"), c.settings.operatorName);
  QString first, second;
  if (c.settings.balanceLines) {
    if (c.settings.balanceKind == QLatin1String("2") && !c.linesPerItem) {
      const Running r = RunningFigures(db, b);
      const QString day = QDate::fromString(b.listNo.trimmed(), QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd"));
      first = QStringLiteral("  截止至") + day + QStringLiteral(" ") + c.settings.dayEnd + QStringLiteral(",") +
              QStringLiteral(" 您的未结算预交金总额累计:") + T(r.deposits) + QStringLiteral("元");
      second = QStringLiteral("  您的未结算住院费用累计:") + T(r.charges) + QStringLiteral("元,") +
               QStringLiteral(" 尚结存") + T(r.left()) + QStringLiteral("元");
    } else {
      const QString kind = c.settings.balanceKind == QLatin1String("1") ? c.settings.balanceKind : QStringLiteral("0");
      first = BillBalanceLines(db, true, kind, b.listNo.trimmed(), b.stayId, c.settings.dayEnd, c.today).first;
    }
  }
  f.SetValue(QStringLiteral("qrlbBRZHYE1"), first);
  f.SetValue(QStringLiteral("qrlbBRZHYE4"), second);
  f.SetValue(QStringLiteral("qrlbBQ1"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH1"), HeadText(head, "RYCWH0") + QStringLiteral("床"));
  f.SetValue(QStringLiteral("qrlbKS1"), HeadText(head, "RZKSMC"));
  Statement k = BillKeys(c, b, QStringLiteral("A."));
  AddRatioBinds(c, &k.binds);
  DataSet lines = printing::QueryDataSet(db,
                                         QStringLiteral("select A.*, ") + kRatio +
                                             QStringLiteral(" as YBZFBL from VW_ZY_RQDMX1 A") + k.sql +
                                             QStringLiteral(" order by ") + NationalCodeOrder(QStringLiteral("A")) +
                                             QStringLiteral(", A.MXID00"),
                                         k.binds);
  if (c.linesPerItem)
    SumPerItem(lines, {QStringLiteral("GJBM00"), QStringLiteral("XMMC00"), QStringLiteral("XMGG00"),
                       QStringLiteral("XMDW00"), QStringLiteral("XMDJ00")});
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  f.SetData(page, lines);
  return out;
}

FilledBill WideBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  QString error;
  const PageSetup setup = ParamPage(c.settings, &error);
  if (!error.isEmpty()) return FilledBill{nullptr, {}, error, {}, {}, false};
  const QString page = QStringLiteral("QuickRep2");
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_NEW")), page, {}, {}, {}};
  LayoutForm& f = *out.form;
  f.SetPageSetup(page, setup);
  f.SetValue(QStringLiteral("QRLabel49"), QStringLiteral("Varnesh省") + c.settings.hospitalName + kBillTitle + c.titleSuffix);
  // The bill's keys are bound here as everywhere else.
  const DataSet head = Head(db, c, b);
  f.SetValue(QStringLiteral("qrlbName_1"), HeadText(head, "XM0000"));
  f.SetValue(QStringLiteral("qrlbMZH_1"), HeadText(head, "ZYH000"));
  f.SetValue(QStringLiteral("qrlbDate_1"), FormatDateCn(HeadText(head, "CZRQ00")));
  f.SetValue(QStringLiteral("qrlbSumAmount_1"), BillAmountText(HeadAmount(head, "HJJE00")));
  f.SetValue(QStringLiteral("QRLabel36"), c.settings.operatorName);
  QueryBillContext wide = c;
  wide.dayEndBalance = false;  // the site's form has the insured notice only
  const CodedBalance balance = CodedBalanceLines(db, wide, b, QString(), c.settings.dayEnd, true);
  f.SetValue(QStringLiteral("qrlbBRZHYE11"), balance.first);
  f.SetValue(QStringLiteral("qrlbBRZHYE22"), balance.second);
  f.SetValue(QStringLiteral("qrlbBRZHYE33"), balance.warning);
  f.SetValue(QStringLiteral("qrlbBQ_1"), HeadText(head, "RYBQMC"));
  f.SetValue(QStringLiteral("qrlbCH_1"), HeadText(head, "RYCWH0") + QStringLiteral("床"));
  f.SetValue(QStringLiteral("qrlbKS_1"), HeadText(head, "RZKSMC") + QStringLiteral("科"));
  const int feeCategory = PatientFeeCategory(db, b.stayId);
  DataSet lines = CodedLines(db, c, b, feeCategory, false, false);
  CodedRatio(lines, c.centreChosen || c.settings.insuranceRatio, false);
  f.SetData(page, lines);
  f.SetValue(QStringLiteral("QRLabel39"), c.todayText);
  f.SetValue(QStringLiteral("qrlbZGYS1"), kPageCount);
  return out;
}

}  // namespace

namespace {

// One column's cell: its value field, heading and ruling, with the lefts
// (and, where the design gives them, widths) it moves to, in pixels; -1
// where the design says nothing.
struct ColumnCell {
  const char* field;
  const char* heading;
  const char* shape;
  int fieldLeft, headingLeft, shapeLeft;
  int fieldWidth = -1, shapeWidth = -1;
};

double Mm(int pixels) { return pixels * 25.4 / 96; }

void Place(printing::LayoutForm& form, const QString& page, const char* name, int left, int right) {
  if (printing::LayoutItem* item = form.EditItem(page, QLatin1String(name))) {
    item->x = Mm(left);
    item->w = Mm(right - left);
  }
}

// The ratio column hidden, the cells (left to right, the first without a
// left of its own: it ends where the second begins) moved, and the code
// column in the room left of the first.
void SpreadOverRatioColumn(printing::LayoutForm& form, const QString& page, std::initializer_list<const char*> ratio,
                           std::vector<ColumnCell> cells, const char* codeField) {
  for (const char* name : ratio) form.HideItem(page, QLatin1String(name));
  ColumnCell& first = cells.front();
  first.shapeLeft = cells[1].shapeLeft - first.shapeWidth;
  first.fieldLeft = first.shapeLeft + 2;
  for (size_t i = 0; i < cells.size(); ++i) {
    ColumnCell& c = cells[i];
    if (c.shapeWidth < 0) c.shapeWidth = cells[i + 1].shapeLeft - c.shapeLeft;
    const int right = c.shapeLeft + c.shapeWidth;
    Place(form, page, c.shape, c.shapeLeft, right);
    Place(form, page, c.field, c.fieldLeft, c.fieldWidth < 0 ? right : c.fieldLeft + c.fieldWidth);
    Place(form, page, c.heading, c.headingLeft, right);
  }
  Place(form, page, "codeCell", 0, first.shapeLeft);
  Place(form, page, "codeHeading", 0, first.shapeLeft);
  Place(form, page, codeField, 2, first.shapeLeft - 2);
}

}  // namespace

void HideRatioColumn(printing::LayoutForm& form, const QString& page) {
  SpreadOverRatioColumn(form, page, {"QRDBText8", "QRLabel17", "QRShape8"},
                        {{"QRDBText1", "QRLabel5", "QRShape1", -1, 113, -1, 184, 188},
                         {"QRDBText2", "QRLabel6", "QRShape2", 276, 327, 273, 173, 176},
                         {"QRDBText3", "QRLabel7", "QRShape3", 453, 451, 448},
                         {"QRDBText4", "QRLabel8", "QRShape4", 519, 522, 515},
                         {"QRDBText5", "QRLabel9", "QRShape5", 590, 600, 587},
                         {"QRDBText6", "QRLabel10", "QRShape6", 646, 647, 644, -1, 71}},
                        "QRDBText7");
}

void HideWardRatioColumn(printing::LayoutForm& form, const QString& page) {
  SpreadOverRatioColumn(form, page, {"QRDBText5", "QRLabel16", "QRShape8"},
                        {{"QRDBText7", "QRLabel5", "QRShape1", -1, 146, -1, 226, 228},
                         {"QRDBText6", "QRLabel6", "QRShape2", 312, 402, 308, 206, 212},
                         {"QRDBText8", "QRLabel7", "QRShape3", 524, 528, 518},
                         {"QRDBText9", "QRLabel8", "QRShape4", 564, 573, 560},
                         {"QRDBText10", "QRLabel9", "QRShape5", 611, 618, 607},
                         {"QRDBText14", "QRLabel10", "QRShape6", 647, 647, 644, -1, 54}},
                        "QRDBText11");
}

QString NationalCodeOrder(const QString& alias) {
  requireSqlName(alias);
  return QStringLiteral("case when %1.GJBM00 is null then 1 else 0 end, %1.GJBM00").arg(alias);
}

QString PriceCeilingSubquery(const QString& line) {
  requireSqlName(line);
  return QStringLiteral(
             "(select B.SFSX00 from vw_bm_ybsfdy B join BM_BRXXB0 P on P.YBLB00 = B.YBLB00 and P.YBBRLB = B.YBBRLB "
             "join ZY_BRXXB0 S on S.BRID00 = P.BRID00 join IC_YBBRLB Y on Y.YBLB00 = P.YBLB00 and Y.YBZXLB = B.YBZXLB "
             "where S.ZYID00 = %1.ZYID00 and B.SFYP00 = %1.SFYP00 and B.SFXMID = %1.XMBH00 and B.FBBH00 = 3 "
             "order by B.SFSX00 limit 1)")
      .arg(line);
}

QString WithCeiling(const QString& name, const QVariant& ceiling) {
  return ceiling.isNull() ? name : QStringLiteral("(限价:") + PlainText(ceiling) + QStringLiteral(")") + name;
}

QueryBillLayout ChooseQueryBillLayout(const QString& family, const QString& twoColumnFr3) {
  const QString& v = family;
  if (v == QLatin1String("Y"))
    return twoColumnFr3 == QLatin1String("Y") ? QueryBillLayout::TwoColumnTemplate : QueryBillLayout::TwoColumn;
  if (v == QLatin1String("NY")) return QueryBillLayout::Grouped;
  if (v == QLatin1String("YN") || v == QLatin1String("YNNOZFBL")) return QueryBillLayout::Coded;
  if (v == QLatin1String("NYN")) return QueryBillLayout::GroupedBalance;
  if (v == QLatin1String("YNN")) return QueryBillLayout::Cumulative;
  if (v == QLatin1String("BVNRK")) return QueryBillLayout::PerChargeTime;
  if (v == QLatin1String("WUTREL")) return QueryBillLayout::Wide;
  if (v == QLatin1String("FYQD")) return QueryBillLayout::Template;
  return QueryBillLayout::Plain;
}

bool QueryBillUsesBillPrinter(const QString& family) {
  return family == QLatin1String("YN") || family == QLatin1String("YNNOZFBL");
}

FilledBill FillQueryBill(Database& db, const QueryBillContext& c, const ListedBill& b) {
  switch (ChooseQueryBillLayout(c.settings.layoutFamily, c.twoColumnFr3)) {
    case QueryBillLayout::Plain:
      return PlainBill(db, c, b);
    case QueryBillLayout::TwoColumn:
      return TwoColumnBill(db, c, b);
    case QueryBillLayout::Grouped:
      return GroupedBill(db, c, b);
    case QueryBillLayout::GroupedBalance:
      return GroupedBalanceBill(db, c, b);
    case QueryBillLayout::Coded:
      return CodedBill(db, c, b, c.settings.layoutFamily == QLatin1String("YNNOZFBL"), false);
    case QueryBillLayout::PerChargeTime:
      return CodedBill(db, c, b, false, true);
    case QueryBillLayout::Cumulative:
      return CumulativeBill(db, c, b);
    case QueryBillLayout::Wide:
      return WideBill(db, c, b);
    case QueryBillLayout::TwoColumnTemplate:
    case QueryBillLayout::Template:
      break;
  }
  return {nullptr, {}, {}};
}

}  // namespace his::daily_bills
