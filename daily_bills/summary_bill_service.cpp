#include "daily_bills/summary_bill_service.h"

#include <QSqlQuery>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

const QString kReport = QStringLiteral("QuickRep");

// "<expr> in (:p0, :p1, ...)" with the values bound.
QString InList(const QString& expr, const QStringList& values, const QString& prefix, Binds* binds) {
  if (values.isEmpty()) return QStringLiteral("1 = 0");
  QStringList names;
  for (int i = 0; i < values.size(); ++i) {
    names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    binds->push_back({names.last(), values[i]});
  }
  return QStringLiteral("%1 in (%2)").arg(expr, names.join(QStringLiteral(", ")));
}

// L: the ticked bills by key, list number and inpatient number.
QString TickedBills(const SummarySelection& s, Binds* binds, const QString& day = QStringLiteral("QDH000")) {
  return InList(QStringLiteral("(%1 || '_' || ZYH000)").arg(day), s.billKeys, QStringLiteral("lvQDZYH"), binds) +
         QStringLiteral(" and ") + InList(day, s.listNos, QStringLiteral("lvQDH"), binds) + QStringLiteral(" and ") +
         InList(QStringLiteral("ZYH000"), s.inpatientNos, QStringLiteral("lvZYH"), binds);
}

QString Unsettled(const SummaryRequest& r) { return r.unsettledOnly ? QStringLiteral(" and JZDH00 = 0") : QString(); }

QString SingleItem(const SummaryRequest& r, Binds* binds) {
  if (r.singleItemMode != 2) return {};
  binds->push_back({QStringLiteral(":lvBH0000"), r.singleItemCode.trimmed()});
  return QStringLiteral(" and BH0000 = :lvBH0000");
}

// The summed lines of path F: per item (and the centre's ratio when the
// print follows the chosen centre), items whose amount is 0 left out.
DataSet SummaryLines(Database& db, const SummaryRequest& r, const SummarySelection& s) {
  Binds binds;
  QString where = TickedBills(s, &binds) + QStringLiteral(" and HJJE00 <> 0") + SingleItem(r, &binds) +
                  MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) + Unsettled(r);
  if (!r.byInsuranceCentre)
    return printing::QueryDataSet(
        db,
        QStringLiteral("select BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, GJBM00, sum(XMSL00) as XMSL00, "
                       "sum(HJJE00) as HJJE00 from VW_ZY_RQDMX0 where %1 "
                       "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, GJBM00 order by BH0000, XMMC00")
            .arg(where),
        binds);
  binds.push_back({QStringLiteral(":lvYBZXLB"), r.centre.trimmed()});
  binds.push_back({QStringLiteral(":lvFBBH00"), r.feeCategory.trimmed().toInt()});
  DataSet d = printing::QueryDataSet(
      db,
      QStringLiteral("select BH0000, XMMC00, XMGG00, XMDW00, XMDJ01, GJBM00, YBZFBL, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00 from (select L.*, (select Z.YBZFBL from VW_ZY_BRZFBL Z "
                     "where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 and Z.YBZXLB = :lvYBZXLB "
                     "and Z.FBBH00 = :lvFBBH00 order by Z.YBZFBL limit 1) as YBZFBL from VW_ZY_RQDMX0 L where %1) X "
                     "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ01, GJBM00, YBZFBL order by BH0000, XMMC00")
          .arg(where),
      binds);
  // The price column reads "price[ratio%]", the ratio column the fraction;
  // the text is built here so that both engines write the numbers alike.
  const int price = d.column(QStringLiteral("XMDJ01"));
  const int ratio = d.column(QStringLiteral("YBZFBL"));
  d.columns[price] = QStringLiteral("XMDJ00");
  for (QVariantList& row : d.rows) {
    const QString percent = PlainText(row[ratio]);
    row[price] = PlainText(row[price]) + QLatin1Char('[') + percent + QStringLiteral("%]");
    row[ratio] = Money::fromVariant(row[ratio]).times(Money::fromUnits(100)).toVariant();
  }
  return d;
}

Money SumOf(const DataSet& d, const QString& column, const QString& factor = {}) {
  Money total;
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const Money amount = Money::fromVariant(d.value(r, column));
    total += factor.isEmpty() ? amount : amount.times(Money::fromVariant(d.value(r, factor)));
  }
  return total;
}

FilledBill DefaultSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                              const SummarySelection& s, const QString& discharge) {
  const BillLayoutPage page = PageFromRqdgscs(settings.rqdgscs);
  if (!page.error.isEmpty()) return {nullptr, {}, page.error};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewHZZYRQD")), kReport, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = page.setup;
  setup.landscape = !BillPagePortrait(settings.pageOrientation);
  f.SetPageSetup(kReport, setup);
  f.SetValue(QStringLiteral("qrlbCYRQ"), discharge);
  const SummaryHeader h = GetSummaryHeader(db, r, s, false);
  f.SetValue(QStringLiteral("qrlbName"), h.name);
  f.SetValue(QStringLiteral("qrlbMZH"), h.inpatientNo);
  f.SetValue(QStringLiteral("qrlbCZYXM"), settings.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), settings.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH"), h.bed);
  f.SetValue(QStringLiteral("qrlbKS"), h.department);
  f.SetValue(QStringLiteral("qrlbDate"), h.dateText());
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(h.amount));
  // A self-paying or insured stay's summary carries no self-paid line.
  if (h.feeCategory != QLatin1String("1") && h.feeCategory != QLatin1String("3")) {
    Binds binds;
    const QString where = TickedBills(s, &binds) + Unsettled(r);
    const Money selfPaid = Money::fromVariant(
        db.scalar(QStringLiteral("select sum(round(HJJE00 * ZFBL00, 2)) from VW_ZY_RQDMX0 where %1").arg(where), binds));
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(selfPaid));
  } else {
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
    f.SetValue(QStringLiteral("QRLabel17"), QString());
  }
  DataSet lines = SummaryLines(db, r, s);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  if (r.byInsuranceCentre)
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"), QStringLiteral("YBZFBL"))));
  if (r.singleItemMode == 2) {
    f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"))));
    f.SetValue(QStringLiteral("QRLabel1"),
               f.Value(QStringLiteral("QRLabel1")) + QStringLiteral(" [") + r.singleItemName + QStringLiteral("]"));
  }
  if (!settings.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel17"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  f.SetData(kReport, std::move(lines));
  f.SetValue(QStringLiteral("qrlbZGYS"), QString::number(CountPages(f, kReport)));
  return out;
}

}  // namespace

SummarySelection BuildSummarySelection(const std::vector<OfferedBill>& offered, const std::vector<bool>& ticked) {
  SummarySelection s;
  s.allChecked = true;
  for (size_t i = 0; i < offered.size(); ++i) {
    if (i >= ticked.size() || !ticked[i]) {
      s.allChecked = false;
      continue;
    }
    s.billKeys << offered[i].itemText();
    if (!s.inpatientNos.contains(offered[i].inpatientNo)) s.inpatientNos << offered[i].inpatientNo;
    s.listNos << offered[i].listNo;
  }
  return s;
}

QString MealFilter(const QString& printMedical, const QString& printMealAgency, const QString& column) {
  if (printMedical == QLatin1String("1") && printMealAgency == QLatin1String("0"))
    return QStringLiteral(" and %1 not in ('伙食费', '代办费')").arg(column);
  if (printMedical == QLatin1String("0") && printMealAgency == QLatin1String("1"))
    return QStringLiteral(" and %1 in ('伙食费', '代办费')").arg(column);
  return {};
}

SummaryHeader GetSummaryHeader(Database& db, const SummaryRequest& r, const SummarySelection& s, bool byStay) {
  Binds binds;
  QString where = InList(QStringLiteral("A.QDHZYH"), s.billKeys, QStringLiteral("lvQDZYH"), &binds);
  if (byStay) {
    binds.push_back({QStringLiteral(":lvZYID00"), r.stayId});
    where = QStringLiteral("A.ZYID00 = :lvZYID00 and ") + where;
  } else {
    where += QStringLiteral(" and ") + InList(QStringLiteral("A.ZYH000"), s.inpatientNos, QStringLiteral("lvZYH"), &binds);
  }
  QSqlQuery q = db.select(
      QStringLiteral("select max(A.XM0000), max(A.ZYH000), max(A.CZYXM0), max(A.RYBQMC), max(A.RYCWH0), "
                     "max(A.RZKSMC), min(A.CZRQ00), max(A.CZRQ00), sum(A.HJJE00), max(B.FBBH00) "
                     "from %1 A join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00 where %2")
          .arg(r.unsettledOnly ? QStringLiteral("VW_ZY_RQDWJZ") : QStringLiteral("VW_ZY_RQD000"), where),
      binds);
  SummaryHeader h;
  if (!q.next()) return h;
  auto text = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
  h.name = text(0);
  h.inpatientNo = text(1);
  h.operatorName = text(2);
  h.ward = text(3);
  h.bed = text(4);
  h.department = text(5);
  h.firstDay = text(6);
  h.lastDay = text(7);
  h.amount = Money::fromVariant(q.value(8));
  h.feeCategory = text(9);
  return h;
}

QString DischargeText(Database& db, qint64 stayId, const QString& typedDischarge) {
  const QString typed = typedDischarge.trimmed();
  if (typed.isEmpty()) return {};
  const QString text = QStringLiteral("出院日期:") + typed;
  QSqlQuery q = db.select(QStringLiteral("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                          {{QStringLiteral(":lvZYID00"), stayId}});
  if (!q.next()) return text;
  return QStringLiteral("入院日期:") + q.value(0).toString().trimmed() + QStringLiteral("    ") + text;
}

Money ReductionSum(Database& db, const SummaryRequest& r, const SummarySelection& s, bool reductionsOn) {
  if (!reductionsOn) return {};
  Binds binds{{QStringLiteral(":lvZYID00"), r.stayId}};
  QString where;
  if (s.allChecked) {
    binds.push_back({QStringLiteral(":lvQSRQ00"), r.dateFrom});
    binds.push_back({QStringLiteral(":lvZZRQ00"), r.dateTo});
    where = QStringLiteral("QDRQ00 >= :lvQSRQ00 and QDRQ00 < :lvZZRQ00");
  } else {
    where = TickedBills(s, &binds, QStringLiteral("QDRQ00"));
  }
  return Money::fromVariant(db.scalar(
      QStringLiteral("select sum(HJJE00) from VW_ZY_JMJETJ where ZYID00 = :lvZYID00 and HJJE00 <> 0 and %1").arg(where),
      binds));
}

FilledBill FillSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& request,
                           const SummarySelection& selection, const QString& discharge) {
  const QString& family = settings.layoutFamily;
  static const QStringList kOtherFamilies = {QStringLiteral("Y"),   QStringLiteral("NY"),     QStringLiteral("YN"),
                                             QStringLiteral("YNNOZFBL"), QStringLiteral("BVNRK"), QStringLiteral("WUTREL"),
                                             QStringLiteral("FYQD")};
  if (kOtherFamilies.contains(family))
    return {nullptr, {}, QStringLiteral("本清单格式的汇总清单打印尚未提供!")};
  return DefaultSummaryBill(db, settings, request, selection, discharge);
}

}  // namespace his::daily_bills
