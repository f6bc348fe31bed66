/*
 * Turns the daily bills ticked for a stay into one printable summary bill. BuildSummarySelection
 * reduces the ticks to a SummarySelection, and FillSummaryBill picks the layout family. The path
 * chosen opens its form, reads the header totals and the summed lines from the database views, and
 * returns both in a FilledBill. Each query collects its conditions as text next to a Binds list,
 * so a helper that adds a placeholder must be given the Binds of that same query. A FilledBill
 * without a form carries an error text instead, and callers have to test for that.
 */
#include "daily_bills/summary_bill_service.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QTime>

#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

// Report page used by every layout here except the wide ratio layout, which prints on QuickRep1.
const QString kReport = QStringLiteral("QuickRep");

// L: the ticked bills by key, list number and inpatient number.
QString TickedBills(const SummarySelection& s, Binds* binds, const QString& day = QStringLiteral("QDH000")) {
  // The key list alone decides which bills match. The other two lists follow from it and repeat
  // the choice on plain columns, which a database can narrow on more easily than on a joined
  // string. The day parameter names the column compared with the list numbers, so a view read
  // through another column, such as QDRQ00, must hold the same values there.
  return BoundInList(QStringLiteral("(%1 || '_' || ZYH000)").arg(day), s.billKeys, QStringLiteral("lvQDZYH"), binds) +
         QStringLiteral(" and ") + BoundInList(day, s.listNos, QStringLiteral("lvQDH"), binds) + QStringLiteral(" and ") +
         BoundInList(QStringLiteral("ZYH000"), s.inpatientNos, QStringLiteral("lvZYH"), binds);
}

// With every bill ticked, the whole period by bill day (bills not offered
// included); otherwise the ticked bills.
QString TickedOrPeriod(const SummaryRequest& r, const SummarySelection& s, Binds* binds, const QString& day) {
  // The period is half-open: bills of dateFrom count, those of dateTo do not. Nothing in this
  // condition names the stay, so each of the three callers puts ZYID00 = :lvZYID00 beside it;
  // without that a full tick would add up other stays too.
  if (!s.allChecked) return TickedBills(s, binds, day);
  binds->push_back({QStringLiteral(":lvQSRQ00"), r.dateFrom});
  binds->push_back({QStringLiteral(":lvZZRQ00"), r.dateTo});
  return QStringLiteral("%1 >= :lvQSRQ00 and %1 < :lvZZRQ00").arg(day);
}

// Begins with " and ", so it can only follow a condition that is already there.
QString Unsettled(const SummaryRequest& r) { return r.unsettledOnly ? QStringLiteral(" and JZDH00 = 0") : QString(); }

// The invoice items' totals per bill. The per-bill view marks an item
// unsettled when any of its lines is and sums all of them, so with unsettled
// only the totals come from the unsettled lines themselves, the lines printed.
QString InvoiceItemTotals(const SummaryRequest& r) {
  // Both forms offer the same column names, so callers need not know which they got. The first has
  // one row per line and the second is the per-bill view, which makes no difference because
  // callers sum over it. The caller supplies the alias behind it.
  return r.unsettledOnly ? QStringLiteral("(select QDH000, ZYID00, ZYH000, BH0000, FPXMMC, ZFJE00 as FPZFHJ, "
                                          "HJJE00 as FPHJJE from VW_ZY_RQDMX0 where JZDH00 = 0)")
                         : QStringLiteral("VW_ZY_RQDFPXMHZ");
}

QString SingleItem(const SummaryRequest& r, Binds* binds) {
  // Only mode 2 restricts the lines to one item; any other mode adds neither text nor bind, so the
  // two stay in step.
  if (r.singleItemMode != 2) return {};
  binds->push_back({QStringLiteral(":lvBH0000"), r.singleItemCode.trimmed()});
  return QStringLiteral(" and BH0000 = :lvBH0000");
}

// Declared ahead because DefaultSummaryBill uses this and HeaderCaptions before their definitions
// further down.
Money SelfPaidOfTicked(Database& db, const SummaryRequest& r, const SummarySelection& s, bool meals);
void HeaderCaptions(LayoutForm& f, const BillPrintSettings& settings, const SummaryHeader& h);

// The ticked bills' lines summed per item at the chosen centre's ratio
// YBZFBL (a fraction in the result): the price column reads
// "price[ratio%]", built here so that both engines write the numbers alike.
// `keys` are the further columns the lines are grouped by; with
// `selfPaid` each row carries ZFJE00, its amount at that ratio.
DataSet CentreLines(Database& db, const SummaryRequest& r, const QString& where, Binds binds, const QString& keys,
                    bool selfPaid) {
  // A fee category that is not a number becomes 0 through toInt, and the ratio lookup then
  // searches for category 0.
  binds.push_back({QStringLiteral(":lvYBZXLB"), r.centre.trimmed()});
  binds.push_back({QStringLiteral(":lvFBBH00"), r.feeCategory.trimmed().toInt()});
  // The inner select attaches one ratio to each line, the lowest when several match, and the outer
  // one sums by it. A line without a matching ratio stays in the result with a null ratio, since
  // the lookup is a column and not a join. Because the ratio is part of the grouping, one item
  // with two ratios gives two rows.
  DataSet d = printing::QueryDataSet(
      db,
      QStringLiteral("select BH0000, XMMC00, XMGG00, XMDW00, XMDJ01, YBZFBL%2, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00%3 from (select L.*, (select Z.YBZFBL from VW_ZY_BRZFBL Z "
                     "where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 and Z.YBZXLB = :lvYBZXLB "
                     "and Z.FBBH00 = :lvFBBH00 order by Z.YBZFBL limit 1) as YBZFBL from VW_ZY_RQDMX0 L where %1) X "
                     "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ01, YBZFBL%2 order by BH0000, XMMC00")
          .arg(where, keys, selfPaid ? QStringLiteral(", sum(JZJE00) as JZJE00") : QString()),
      binds);
  // The positions are looked up before the price column is renamed below; afterwards XMDJ01 could
  // no longer be found by name.
  const int price = d.column(QStringLiteral("XMDJ01"));
  const int ratio = d.column(QStringLiteral("YBZFBL"));
  const int amount = d.column(QStringLiteral("HJJE00"));
  // The layouts read the price as XMDJ00, the name the query without a centre gives it, so the
  // same print items serve both.
  d.columns[price] = QStringLiteral("XMDJ00");
  if (selfPaid) d.columns << QStringLiteral("ZFJE00");
  for (QVariantList& row : d.rows) {
    // The percentage text has to be taken before the ratio is scaled, and the self-paid amount
    // after it. With price 12.5, ratio 20 and amount 50, the price reads "12.5[20%]", the ratio
    // becomes 0.2 and ZFJE00 becomes 10.
    const QString percent = PlainText(row[ratio]);
    row[price] = PlainText(row[price]) + QLatin1Char('[') + percent + QStringLiteral("%]");
    row[ratio] = Money::fromVariant(row[ratio]).times(Money::fromUnits(100)).toVariant();
    if (selfPaid) row << Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).toVariant();
  }
  return d;
}

// The summed lines of path F: per item (and the centre's ratio when the
// print follows the chosen centre), items whose amount is 0 left out. Path A
// reads them too, without the single-item choice.
DataSet SummaryLines(Database& db, const SummaryRequest& r, const SummarySelection& s, bool singleItem = true) {
  Binds binds;
  // The zero test is applied to the view's rows before they are summed. An item with rows of 5 and
  // -5 therefore still forms a row, with amount 0, while a row that is itself 0 adds nothing, not
  // even its quantity.
  QString where = TickedBills(s, &binds) + QStringLiteral(" and HJJE00 <> 0") + (singleItem ? SingleItem(r, &binds) : QString()) +
                  MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) + Unsettled(r);
  if (!r.byInsuranceCentre)
    return printing::QueryDataSet(
        db,
        QStringLiteral("select BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, GJBM00, sum(XMSL00) as XMSL00, "
                       "sum(HJJE00) as HJJE00 from VW_ZY_RQDMX0 where %1 "
                       "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, GJBM00 order by BH0000, XMMC00")
            .arg(where),
        binds);
  // GJBM00 is passed as a further key so that this result has the national query's columns as
  // well, with YBZFBL added for the self-paid sum.
  return CentreLines(db, r, where, binds, QStringLiteral(", GJBM00"), false);
}

// Adds up one column, each amount first multiplied by the factor column when one is named. Amounts
// 50 and 30 with ratios 0.2 and 0.1 give 10 + 3 = 13. Without rows the total stays at its initial
// value.
Money SumOf(const DataSet& d, const QString& column, const QString& factor = {}) {
  Money total;
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const Money amount = Money::fromVariant(d.value(r, column));
    total += factor.isEmpty() ? amount : amount.times(Money::fromVariant(d.value(r, factor)));
  }
  return total;
}

// The family used when no other matches. Several labels are written more than once and the last
// write counts: the header sets the amounts, the chosen centre and the single item replace them,
// and the printSelfPaid switch blanks the self-paid ones at the end. Moving these steps changes
// what is printed.
FilledBill DefaultSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                              const SummarySelection& s, const QString& discharge) {
  const BillLayoutPage page = PageFromRqdgscs(settings.rqdgscs);
  // An unusable page setting ends the fill before any query runs; the caller gets no form, only
  // the message.
  if (!page.error.isEmpty()) return {nullptr, {}, page.error};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewHZZYRQD")), kReport, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = page.setup;
  setup.landscape = !BillPagePortrait(settings.pageOrientation);
  f.SetPageSetup(kReport, setup);
  f.SetValue(QStringLiteral("qrlbCYRQ"), discharge);
  // byStay is false, so the header is selected by the ticked inpatient numbers and not by the
  // request's stay.
  const SummaryHeader h = GetSummaryHeader(db, r, s, false);
  HeaderCaptions(f, settings, h);
  // A self-paying or insured stay's summary carries no self-paid line.
  if (h.feeCategory != QLatin1String("1") && h.feeCategory != QLatin1String("3")) {
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SelfPaidOfTicked(db, r, s, false)));
  } else {
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
    f.SetValue(QStringLiteral("QRLabel17"), QString());
  }
  DataSet lines = SummaryLines(db, r, s);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  if (r.byInsuranceCentre)
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"), QStringLiteral("YBZFBL"))));
  // The header total covers the whole of the ticked bills, so for a single item it is replaced by
  // the sum of the lines printed. The item's name is appended to the title the layout already
  // holds, giving "title [item]".
  if (r.singleItemMode == 2) {
    f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"))));
    f.SetValue(QStringLiteral("QRLabel1"),
               f.Value(QStringLiteral("QRLabel1")) + QStringLiteral(" [") + r.singleItemName + QStringLiteral("]"));
  }
  if (!settings.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel17"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  // The lines are moved into the form here, so every sum over them has to be taken before this
  // point.
  f.SetData(kReport, std::move(lines));
  f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
  return out;
}

// Q: the invoice items' amounts over the ticked bills' days and numbers.
// `meals` applies the medical/meal filter, `byName` the chosen invoice item.
std::vector<std::pair<QString, QVariant>> InvoiceItemSums(Database& db, const SummaryRequest& r, const SummarySelection& s,
                                                         bool meals, bool byName) {
  Binds binds;
  // List numbers and inpatient numbers are matched separately here, without the joined key that
  // TickedBills adds.
  QString where = BoundInList(QStringLiteral("F.QDH000"), s.listNos, QStringLiteral("lvQDH"), &binds) + QStringLiteral(" and ") +
                  BoundInList(QStringLiteral("F.ZYH000"), s.inpatientNos, QStringLiteral("lvZYH"), &binds);
  if (meals) where += MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("F.FPXMMC"));
  // An empty item name means no choice was made and leaves all invoice items in.
  if (byName && !r.invoiceItemName.trimmed().isEmpty()) {
    binds.push_back({QStringLiteral(":lvFPXMMC"), r.invoiceItemName.trimmed()});
    where += QStringLiteral(" and F.FPXMMC = :lvFPXMMC");
  }
  // Ordering by the smallest BH0000 of each group prints the invoice items in the order of their
  // item codes and not by name. The alias F is needed because the stay table is joined for its
  // BRZT00 state.
  QSqlQuery q = db.select(QStringLiteral("select F.FPXMMC, sum(F.FPHJJE) from %2 F join ZY_BRXXB0 S "
                                         "on S.ZYID00 = F.ZYID00 where S.BRZT00 <> '3' and F.FPXMMC is not null and %1 "
                                         "group by F.FPXMMC order by min(F.BH0000)")
                              .arg(where, InvoiceItemTotals(r)),
                          binds);
  std::vector<std::pair<QString, QVariant>> rows;
  while (q.next()) rows.push_back({q.value(0).toString().trimmed(), q.value(1)});
  return rows;
}

// Each line is rounded to two places before the sum, so the total agrees with adding up rounded
// lines: two lines of 0.125 are rounded one by one and not added to 0.25 first. `meals` applies
// the medical/meal filter.
Money SelfPaidOfTicked(Database& db, const SummaryRequest& r, const SummarySelection& s, bool meals) {
  Binds binds;
  QString where = TickedBills(s, &binds) + Unsettled(r);
  if (meals) where += MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC"));
  return Money::fromVariant(
      db.scalar(QStringLiteral("select sum(round(HJJE00 * ZFBL00, 2)) from VW_ZY_RQDMX0 where %1").arg(where), binds));
}

// The summed lines of paths C and D over VW_ZY_RQDMX1, with the chosen
// centre's ratio YBZFBL beside the line's ZFBL00 and the self-paid part
// ZFJE_RATIO of the ratio the column shows.
DataSet RatioLines(Database& db, const BillPrintSettings& settings, const SummaryRequest& r, const SummarySelection& s,
                   bool withCategory) {
  // The centre's binds are set at once because the query below uses both placeholders in either
  // branch.
  Binds binds{{QStringLiteral(":lvYBZXLB"), r.centre.trimmed()}, {QStringLiteral(":lvFBBH00"), r.feeCategory.trimmed().toInt()}};
  QString where;
  // A full tick replaces the bill lists by a period whose end day is excluded. The stay must be
  // named here, as the period alone would match other stays.
  if (s.allChecked) {
    // Every offered bill: the bill days of the summary window's period,
    // of the person the bills were offered for.
    binds.push_back({QStringLiteral(":lvZYID00"), r.stayId});
    binds.push_back({QStringLiteral(":lvQSRQ00"), r.dateFrom});
    binds.push_back({QStringLiteral(":lvZZRQ00"), r.dateTo});
    where = QStringLiteral("ZYID00 = :lvZYID00 and QDH000 >= :lvQSRQ00 and QDH000 < :lvZZRQ00");
    // Without a person the whole stay's bills in the period are taken.
    if (!r.person.isEmpty()) {
      binds.push_back({QStringLiteral(":lvYEXM00"), r.person});
      where += QStringLiteral(" and YEXM00 = :lvYEXM00");
    }
  } else {
    where = TickedBills(s, &binds);
  }
  if (!r.invoiceItemName.trimmed().isEmpty()) {
    binds.push_back({QStringLiteral(":lvFPXMMC"), r.invoiceItemName.trimmed()});
    where += QStringLiteral(" and FPXMMC = :lvFPXMMC");
  }
  where += SingleItem(r, &binds) + MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) + Unsettled(r);
  // The inner select sums per item and SFXMID, the middle one adds the ratio to those few rows,
  // and the outer one joins rows that differ only in SFXMID or SFYP00. The outer having drops
  // items whose amounts cancel, such as 5 and -5, unless zeroItems asks for them. Without a
  // category YBLB is a constant empty text, so the grouping can stay the same.
  DataSet d = printing::QueryDataSet(
      db,
      // The centre's ratio is looked up once per item, not once per line.
      QStringLiteral("select GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, "
                     "ZFBL00, YBLB as YBLB00, YBZFBL from (select G.*, (select Z.YBZFBL from VW_ZY_BRZFBL Z "
                     "where Z.SFXMID = G.SFXMID and Z.YPBZ00 = G.SFYP00 and Z.YBZXLB = :lvYBZXLB "
                     "and Z.FBBH00 = :lvFBBH00 order by Z.YBZFBL limit 1) as YBZFBL from (select GJBM00, XMMC00, "
                     "XMGG00, XMDW00, XMDJ00, ZFBL00, %1 as YBLB, SFXMID, SFYP00, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00 from %2 L where %3 group by GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, "
                     "ZFBL00, YBLB, SFXMID, SFYP00) G) X "
                     "group by GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, YBLB, YBZFBL%4 order by GJBM00, XMMC00")
          .arg(withCategory ? QStringLiteral("L.YBLB00") : QStringLiteral("''"),
               withCategory ? QStringLiteral("VW_ZY_RQDMX5") : QStringLiteral("VW_ZY_RQDMX1"), where,
               settings.zeroItems ? QString() : QStringLiteral(" having sum(HJJE00) <> 0")),
      binds);
  // The new column name goes with the value appended to every row below; both are needed to keep
  // names and positions aligned.
  d.columns << QStringLiteral("ZFJE_RATIO");
  const int amount = d.column(QStringLiteral("HJJE00"));
  // The amount is computed from the ratio the layout prints: the centre's with insuranceRatio set,
  // otherwise the line's own.
  const int ratio = d.column(settings.insuranceRatio ? QStringLiteral("YBZFBL") : QStringLiteral("ZFBL00"));
  const int shown = d.column(QStringLiteral("ZFBL00"));
  const int cat = d.column(QStringLiteral("YBLB00"));
  for (QVariantList& row : d.rows) {
    // The ratio is a percentage, so the product is scaled down by a hundred: 50 at 20 gives 10.
    // This must come before the next statement, which may turn the very column read here into
    // text.
    row << Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).times(Money::fromUnits(100)).toVariant();
    // Category and ratio share one printed column: a category "甲" with ratio 20 becomes "甲20%".
    if (withCategory) row[shown] = row[cat].toString().trimmed() + PlainText(row[shown]) + QStringLiteral("%");
  }
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

// The invoice-item line of path C: each item's amount over the ticked bills,
// the antibiotic part after 西药费.
QString InvoiceItemsWithAntibiotics(Database& db, const SummaryRequest& r, const SummarySelection& s) {
  // The medical/meal filter is off and the chosen invoice item applies.
  const std::vector<std::pair<QString, QVariant>> rows = InvoiceItemSums(db, r, s, false, true);
  QString line;
  for (const auto& row : rows) {
    // The rows are formatted one at a time, not in a single call, so that the antibiotic remark
    // can stand directly behind its own item. The antibiotic query runs only if a 西药费 row is
    // present; the names were trimmed when read, which lets the plain comparison match.
    line += InvoiceItemTotalsLine({row});
    if (row.first == QStringLiteral("西药费"))
      line += QStringLiteral("（其中抗菌药品费用为：") + AntibioticTotal(db, r.stayId, s).rounded(2).toString(2) +
              QStringLiteral("元)     ");
  }
  return line;
}

// Paths C ("YN", "YNNOZFBL", "BVNRK") and D ("WUTREL"): the summary on the
// layout of codes and ratios.
FilledBill RatioSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                            const SummarySelection& s, const QString& discharge, bool wide) {
  // The form holds two reports with the same content, and `wide` decides which one is filled.
  // Everything below must address the labels of that report only, which is why most names go
  // through n().
  const BillLayoutPage pageSize = PageFromRqdgscs(settings.rqdgscs);
  if (!pageSize.error.isEmpty()) return {nullptr, {}, pageSize.error};
  const QString page = wide ? QStringLiteral("QuickRep1") : kReport;
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewHZZYRQD_new")), page, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = pageSize.setup;
  setup.landscape = !BillPagePortrait(settings.pageOrientation);
  f.SetPageSetup(page, setup);
  // Names of the two reports' labels: the wide report's carry "_1" or their own numbers.
  auto n = [&](const char* plain, const char* wideName) { return QString::fromLatin1(wide ? wideName : plain); };
  f.SetValue(n("qrlbCYRQ", "qrlbCYRQ_1"), discharge);
  const QString ratioField = n("QRDBText7", "QRDBText16");
  // The layout's column shows ZFBL00 or the centre's ratio by pointing the print item at another
  // field; RatioLines uses the same switch for the amount, so both have to change together.
  if (settings.insuranceRatio)
    if (printing::LayoutItem* i = f.EditItem(page, ratioField)) i->data = QStringLiteral("YBZFBL");
  if (!wide && !settings.showRatio) RemoveRatioColumn(f, page, QStringLiteral("QRLabel11"), ratioField);
  QString title = (wide ? QStringLiteral("Varnesh省") : QString()) + settings.hospitalShortName +
                  QStringLiteral("费用汇总清单") + r.titleSuffix;
  if (!r.invoiceItemName.trimmed().isEmpty()) title += QStringLiteral(" (") + r.invoiceItemName.trimmed() + QStringLiteral(")");
  f.SetValue(n("QRLabel1", "QRLabel43"), title);
  if (!wide) f.SetValue(QStringLiteral("QRLabel54"), RetiredCadreNotice(db, r.stayId));
  // byStay is true, so the header is limited to the request's stay. It has to be read before the
  // balance lines, which need its last bill day.
  const SummaryHeader h = GetSummaryHeader(db, r, s, true);
  if (!wide && settings.balanceLines && settings.dayEndBalance) {
    // The hospital variant: the stay's balance up to the last bill day.
    const QString day = h.lastDay.trimmed();
    // Both figures are asked for the same day and stay, so the difference is a balance at that
    // day. The time printed beside it is the clock time of printing.
    const Money left = GetQDYJJE(db, day, QString(), QStringLiteral("2"), r.stayId) - GetQDZFY(db, day, QString(), 0, r.stayId);
    const QString line = QStringLiteral("截止到") + day + QLatin1Char(' ') +
                         QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("你的账户余额为") +
                         left.rounded(2).toString(2) + kInsuredEstimateNote;
    f.SetValue(QStringLiteral("qrlbBRZHYE2"), line);
    f.SetValue(QStringLiteral("qrlbBRZHYE5"), line);
  }
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Each text goes to two labels, one in the title band and one in the page header band, because
  // only one of the bands is shown. For the wide report "_1" comes last: qrlbName is written as
  // qrlbName_1 and as qrlbName_Header_1.
  const std::pair<const char*, QString> header[] = {
      {"qrlbName", h.name}, {"qrlbMZH", h.inpatientNo}, {"qrlbBQ", h.ward}, {"qrlbCH", h.bed + QStringLiteral("床")},
      {"qrlbKS", h.department}, {"qrlbDate", h.dateText()}};
  for (const auto& [label, text] : header) {
    const QString name = QLatin1String(label) + (wide ? QStringLiteral("_1") : QString());
    f.SetValue(name, text);
    f.SetValue(QLatin1String(label) + QStringLiteral("_Header") + (wide ? QStringLiteral("_1") : QString()), text);
  }
  f.SetValue(n("qrlbCZYXM", "qrlbCZYXM_2"), settings.operatorName);
  f.SetValue(n("qrlbCZYXM_1", "qrlbCZYXM_3"), settings.operatorName);
  f.SetValue(n("qrlbDYSJ", "QRLabel105"), wide ? today : now);
  f.SetValue(n("qrlbDYSJ_1", "QRLabel96"), wide ? today : now);
  // The page header's title starts empty and is filled further down only when the header is
  // printed on every page.
  f.SetValue(n("QRLabel1_Header", "QRLabel1_Header_1"), QString());
  // The category is merged into the ratio only on the narrow report, which also selects the other
  // view in RatioLines.
  DataSet lines = RatioLines(db, settings, r, s, !wide && settings.ratioWithCategory);
  f.SetValue(n("qrlb_qtxx", "qrlb_qtxx_1"), wide ? QString() : InvoiceItemsWithAntibiotics(db, r, s));
  // Bands: the header and footer on every page, or the title once.
  SetBandHeightPx(f, page, wide ? "QRBand8" : "QRBand3", settings.invoiceItemTotals ? 104 : 68);
  // A band is switched off by giving it height 0. Without a header on every page the page header
  // and footer go; otherwise the title band goes, and the height set just above for QRBand3 or
  // QRBand8 is replaced by 170.
  if (!settings.everyPageHeader) {
    SetBandHeightPx(f, page, wide ? "PageFooterBand1_1" : "PageFooterBand1", 0);
    SetBandHeightPx(f, page, wide ? "QRBand1_Header_1" : "QRBand1_Header", 0);
  } else {
    SetBandHeightPx(f, page, wide ? "QRBand4" : "QRBand1", 0);
    SetBandHeightPx(f, page, wide ? "PageFooterBand1_1" : "PageFooterBand1", 25);
    SetBandHeightPx(f, page, wide ? "QRBand1_Header_1" : "QRBand1_Header", kRatioHeaderPx);
    SetBandHeightPx(f, page, wide ? "QRBand8" : "QRBand3", 170);
    f.SetValue(n("QRLabel1_Header", "QRLabel1_Header_1"), title);
  }
  NumberSummaryPagesOnce(f, page, settings.everyPageHeader, wide);
  // Caption and expression are blanked together, so that no caption is left standing without an
  // amount. The lines still carry ZFJE_RATIO.
  if (!settings.printSelfPaid) {
    f.SetValue(n("QRLabel53", "QRLabel55"), QString());
    f.SetValue(n("QRExpr2", "QRExpr3"), QString());
  }
  f.SetData(page, std::move(lines));
  f.SetValue(n("qrlbZGYS", "qrlbZGYS_1"), kPageCount);
  f.SetValue(n("qrlbZGYS_Footer", "qrlbZGYS_Footer_1"), kPageCount);
  return out;
}

// The per-item sums of the ticked bills (L, M, U) for the two-column and
// invoice-group families.
DataSet ItemSums(Database& db, const SummaryRequest& r, const SummarySelection& s) {
  Binds binds;
  // Unlike SummaryLines, this applies no single-item choice and does not leave out rows with
  // amount 0.
  const QString where = TickedBills(s, &binds) + MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) +
                        Unsettled(r);
  // FPXMMC and ZYID00 belong to the grouping, so the same item charged in two stays gives two
  // rows. The invoice-group layout needs both columns on each line.
  DataSet d = printing::QueryDataSet(
      db,
      QStringLiteral("select BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, "
                     "sum(JZJE00) as JZJE00, sum(ZFJE00) as ZFJE00, FPXMMC, ZYID00 from VW_ZY_RQDMX0 where %1 "
                     "group by BH0000, XMMC00, XMGG00, XMDW00, XMDJ00, FPXMMC, ZYID00 order by BH0000, XMMC00")
          .arg(where),
      binds);
  PlainColumns(d, {QStringLiteral("XMSL00")});
  return d;
}

// Writes the labels the default, two-column and invoice-group layouts have in common. The operator
// printed is the one from the settings, not the one stored with the bills. It has to run before
// any step that reads or replaces qrlbSumAmount, as paths A and the single-item print do.
void HeaderCaptions(LayoutForm& f, const BillPrintSettings& settings, const SummaryHeader& h) {
  f.SetValue(QStringLiteral("qrlbName"), h.name);
  f.SetValue(QStringLiteral("qrlbMZH"), h.inpatientNo);
  f.SetValue(QStringLiteral("qrlbCZYXM"), settings.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC"), settings.hospitalShortName);
  f.SetValue(QStringLiteral("qrlbBQ"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH"), h.bed);
  f.SetValue(QStringLiteral("qrlbKS"), h.department);
  f.SetValue(QStringLiteral("qrlbDate"), h.dateText());
  f.SetValue(QStringLiteral("qrlbSumAmount"), BillAmountText(h.amount));
}

// Path A ("Y"): the two-column layout.
FilledBill TwoColumnSummary(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                            const SummarySelection& s) {
  const BillLayoutPage size = PageFromRqdgscs(settings.rqdgscs);
  if (!size.error.isEmpty()) return {nullptr, {}, size.error};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL")), kReport, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = size.setup;
  setup.landscape = !BillPagePortrait(settings.pageOrientation);
  f.SetPageSetup(kReport, setup);
  f.SetValue(QStringLiteral("QRLabel23"), QStringLiteral("自付金额:"));
  f.SetValue(QStringLiteral("QRLabel1"), QStringLiteral("Varnesh省医疗机构住院费用汇总清单") + r.titleSuffix);
  const SummaryHeader h = GetSummaryHeader(db, r, s, false);
  HeaderCaptions(f, settings, h);
  const QString fee = h.feeCategory;
  // For fee category 1 the self-paid amount is the full amount, read back from the label
  // HeaderCaptions has just filled. For the others it is summed with the medical/meal filter
  // applied.
  f.SetValue(QStringLiteral("qrlbzfamount"), fee != QLatin1String("1") ? BillAmountText(SelfPaidOfTicked(db, r, s, true))
                                                                      : f.Value(QStringLiteral("qrlbSumAmount")));
  // With the ratio hidden, both columns' captions are reduced to the plain charge standard.
  if (!settings.showRatio) {
    f.SetValue(QStringLiteral("QRLabel8"), QStringLiteral("收费标准"));
    f.SetValue(QStringLiteral("QRLabel19"), QStringLiteral("收费标准"));
  }
  TwoColumnBillSwitches sw;
  sw.showRatio = settings.showRatio;
  sw.printSelfPaid = settings.printSelfPaid;
  sw.feeCategory = fee.trimmed().toInt();
  // The invoice-item sums cost a query of their own, so they are read only when the line is
  // printed. They follow the meal filter but not a chosen invoice item.
  if (settings.invoiceItemTotals) sw.invoiceLine = InvoiceItemTotalsLine(InvoiceItemSums(db, r, s, true, false));
  // Printed for a chosen centre: its ratios in the prices and the self-paid part.
  DataSet lines = r.byInsuranceCentre ? SummaryLines(db, r, s, false) : ItemSums(db, r, s);
  // The centre's total replaces the one computed above from the lines' own ratios. CentreLines
  // returns the ratio as a fraction, so amount times ratio needs no further scaling.
  if (r.byInsuranceCentre) {
    PlainColumns(lines, {QStringLiteral("XMSL00")});
    f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, QStringLiteral("HJJE00"), QStringLiteral("YBZFBL"))));
  }
  TwoColumnBeforePrint(f, kReport, lines, sw);
  return out;
}

// Path B ("NY"): the lines grouped by invoice item with the item's totals.
FilledBill InvoiceGroupSummary(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                               const SummarySelection& s) {
  const BillLayoutPage size = PageFromRqdgscs(settings.rqdgscs);
  if (!size.error.isEmpty()) return {nullptr, {}, size.error};
  FilledBill out{std::make_unique<LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL1")), kReport, {}};
  LayoutForm& f = *out.form;
  printing::PageSetup setup = size.setup;
  setup.landscape = !BillPagePortrait(settings.pageOrientation);
  f.SetPageSetup(kReport, setup);
  const SummaryHeader h = GetSummaryHeader(db, r, s, false);
  HeaderCaptions(f, settings, h);
  // For these two fee categories the self-paid amount is neither computed nor shown; the labels
  // are hidden near the end.
  const bool noSelfPaid = h.feeCategory == QLatin1String("1") || h.feeCategory == QLatin1String("3");
  if (!noSelfPaid) f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SelfPaidOfTicked(db, r, s, false)));
  DataSet lines;
  if (r.byInsuranceCentre) {
    // Printed for a chosen centre: its ratios in the prices, each item's
    // self-paid part at that ratio, and no invoice-item self-paid totals.
    Binds centreBinds;
    // The binds go on to CentreLines by value, which adds the centre's own placeholders to its
    // copy.
    const QString where = TickedBills(s, &centreBinds) +
                          MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) + Unsettled(r);
    lines = CentreLines(db, r, where, centreBinds, QStringLiteral(", FPXMMC, ZYID00"), true);
    PlainColumns(lines, {QStringLiteral("XMSL00")});
    // Here each row already carries its self-paid amount, so the column is summed without a
    // factor, replacing the total computed from the lines' own ratios.
    if (!noSelfPaid) f.SetValue(QStringLiteral("qrlbzfamount"), BillAmountText(SumOf(lines, QStringLiteral("ZFJE00"))));
    f.HideItem(kReport, QStringLiteral("QRDBText8"));
  } else {
    lines = ItemSums(db, r, s);
  }
  // Each item code's invoice-item totals over the ticked bills stand on its lines.
  Binds binds;
  // These totals come from another source than the lines and are grouped by item code only, so
  // they are read in a query of their own and matched by code in memory.
  QSqlQuery q = db.select(QStringLiteral("select BH0000, sum(FPZFHJ), sum(FPHJJE) from %2 X where %1 group by BH0000")
                              .arg(TickedBills(s, &binds), InvoiceItemTotals(r)),
                          binds);
  // Codes are compared exactly as the two queries return them, without trimming.
  QHash<QString, std::pair<QVariant, QVariant>> totals;
  while (q.next()) totals.insert(q.value(0).toString(), {q.value(1), q.value(2)});
  lines.columns << QStringLiteral("FPZFHJ") << QStringLiteral("FPHJJE");
  const int code = lines.column(QStringLiteral("BH0000"));
  // Two names were added to the columns, so every row must receive two values. A code missing from
  // the totals gets two null values, which keeps the row's length right.
  for (QVariantList& row : lines.rows) {
    const auto t = totals.value(row[code].toString());
    row << t.first << t.second;
  }
  if (noSelfPaid)
    for (const char* name : {"QRLabel19", "QRDBText8", "QRDBText6", "QRLabel18", "qrlbzfamount"})
      f.HideItem(kReport, QLatin1String(name));
  // Where the labels were not hidden, this switch still empties them; it comes last so that no
  // earlier amount remains.
  if (!settings.printSelfPaid) {
    f.SetValue(QStringLiteral("QRLabel18"), QString());
    f.SetValue(QStringLiteral("qrlbzfamount"), QString());
  }
  f.SetData(kReport, std::move(lines));
  return out;
}

}  // namespace

// Sums price times quantity over the stay's drug lines whose KSSJB0 compares above '0' as text.
// The charge days are tested with exists and not with a join: a note with three charge rows on
// ticked days would otherwise count its drugs three times, turning 10 into 30. The list numbers
// serve as the days compared with CZRQ00.
Money AntibioticTotal(Database& db, qint64 stayId, const SummarySelection& selection) {
  Binds binds{{QStringLiteral(":lvZYID00"), stayId}};
  const QString days = BoundInList(QStringLiteral("X.CZRQ00"), selection.listNos, QStringLiteral("lvQDH"), &binds);
  return Money::fromVariant(db.scalar(
      QStringLiteral("select sum(M.YPDJ00 * M.YPSL00) from YF_ZYCFMX M join YF_ZYCF00 C on C.CFLSH0 = M.CFLSH0 "
                     "join ZY_BRFY00 F on F.DJH000 = C.DJH000 join BM_YD0000 D on D.YPNM00 = M.YPNM00 "
                     "where F.ZYID00 = :lvZYID00 and D.KSSJB0 > '0' "
                     "and exists (select 1 from ZY_FYMX00 X where X.DJH000 = F.DJH000 and %1)")
          .arg(days),
      binds));
}

// Gives the notice for the category 离休 alone; any other category yields an empty text, which
// clears the label it is written to.
QString RetiredCadreNotice(Database& db, qint64 stayId) {
  const QVariant category = db.scalar(
      QStringLiteral("select Y.YBMC00 from ZY_BRXXB0 S join BM_BRXXB0 B on B.BRID00 = S.BRID00 "
                     "join IC_YBBRLB Y on Y.YBLB00 = B.YBLB00 where S.ZYID00 = :lvZYID00 limit 1"),
      {{QStringLiteral(":lvZYID00"), stayId}});
  return category.toString().trimmed() == QStringLiteral("离休") ? QStringLiteral("该清单仅供参考") : QString();
}

// The ticks are matched to the bills by position. For bills a_1, b_1 and c_1 with only b_1
// unticked, the keys are a_1 and c_1, the list numbers a and c, the inpatient number 1 once, and
// allChecked is false. With no bills offered the lists are empty and allChecked remains true.
SummarySelection BuildSummarySelection(const std::vector<OfferedBill>& offered, const std::vector<bool>& ticked) {
  SummarySelection s;
  s.allChecked = true;
  for (size_t i = 0; i < offered.size(); ++i) {
    // A tick list shorter than the bills counts as unticked for the rest, which also keeps the
    // index in range.
    if (i >= ticked.size() || !ticked[i]) {
      s.allChecked = false;
      continue;
    }
    // The item text is the key that the queries rebuild as list number, underscore and inpatient
    // number, so a change to its format has to be made there as well.
    s.billKeys << offered[i].itemText();
    if (!s.inpatientNos.contains(offered[i].inpatientNo)) s.inpatientNos << offered[i].inpatientNo;
    s.listNos << offered[i].listNo;
  }
  return s;
}

// Exactly one flag set restricts the lines: medical only leaves out the two meal and agency items,
// meal/agency only keeps just these. Both flags equal, or any other values, add no condition.
// Under SQL's rules a null item name passes neither form.
QString MealFilter(const QString& printMedical, const QString& printMealAgency, const QString& column) {
  if (printMedical == QLatin1String("1") && printMealAgency == QLatin1String("0"))
    return QStringLiteral(" and %1 not in ('伙食费', '代办费')").arg(column);
  if (printMedical == QLatin1String("0") && printMealAgency == QLatin1String("1"))
    return QStringLiteral(" and %1 in ('伙食费', '代办费')").arg(column);
  return {};
}

namespace {
// The ticked bills of the header, each with its stay: restricted to the
// request's stay (byStay) or to the ticked inpatient numbers.
QString HeaderSource(const SummaryRequest& r, const SummarySelection& s, bool byStay, Binds* binds) {
  // The views read here carry the joined key as a column of their own, so it is not built as in
  // TickedBills.
  QString where = BoundInList(QStringLiteral("A.QDHZYH"), s.billKeys, QStringLiteral("lvQDZYH"), binds);
  if (byStay) {
    binds->push_back({QStringLiteral(":lvZYID00"), r.stayId});
    where = QStringLiteral("A.ZYID00 = :lvZYID00 and ") + where;
  } else {
    where += QStringLiteral(" and ") + BoundInList(QStringLiteral("A.ZYH000"), s.inpatientNos, QStringLiteral("lvZYH"), binds);
  }
  // With unsettled only, the bill totals come from a different view, so that the header's amount
  // follows the same choice as the lines.
  return QStringLiteral("from %1 A join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00 where %2")
      .arg(r.unsettledOnly ? QStringLiteral("VW_ZY_RQDWJZ") : QStringLiteral("VW_ZY_RQD000"), where);
}
}  // namespace

// Reads the captions and the total of the ticked bills in one aggregate row. Where the bills
// differ in ward, bed or department, max picks the greatest text, which need not be the latest.
// The first and last day are the smallest and greatest CZRQ00.
SummaryHeader GetSummaryHeader(Database& db, const SummaryRequest& r, const SummarySelection& s, bool byStay) {
  Binds binds;
  const QString source = HeaderSource(r, s, byStay, &binds);
  QSqlQuery q = db.select(
      QStringLiteral("select max(A.XM0000), max(A.ZYH000), max(A.CZYXM0), max(A.RYBQMC), max(A.RYCWH0), "
                     "max(A.RZKSMC), min(A.CZRQ00), max(A.CZRQ00), sum(A.HJJE00), max(B.FBBH00) %1")
          .arg(source),
      binds);
  SummaryHeader h;
  // An aggregate without group by returns a row even when no bill matches, its values then null.
  // This exit covers a query that yields no row at all.
  if (!q.next()) return h;
  // Null becomes an empty text, so the labels print blank.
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

// Has three outcomes: an empty text for empty input, the day as yyyyMMdd for a readable one, and
// nullopt for anything else. Callers must keep the first and the last apart, since one means no
// discharge day and the other an entry to reject.
std::optional<QString> DischargeDateOf(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return QString();
  // The first format that gives a real day wins. Month and day may be typed with one digit, so
  // month 3 comes out as 03; an impossible day such as the 31st of a 30-day month fails in every
  // format.
  for (const char* format : {"yyyyMMdd", "yyyy-M-d", "yyyy.M.d", "yyyy/M/d"}) {
    const QDate d = QDate::fromString(t, QString::fromLatin1(format));
    if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
  }
  return std::nullopt;
}

QString DischargeText(Database& db, qint64 stayId, const QString& typedDischarge) {
  const QString typed = typedDischarge.trimmed();
  // Nothing typed prints nothing, and the admission day is not looked up.
  if (typed.isEmpty()) return {};
  const QString text = QStringLiteral("出院日期:") + typed;
  QSqlQuery q = db.select(QStringLiteral("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                          {{QStringLiteral(":lvZYID00"), stayId}});
  // If the stay is not found, the discharge part is printed alone.
  if (!q.next()) return text;
  return QStringLiteral("入院日期:") + q.value(0).toString().trimmed() + QStringLiteral("    ") + text;
}

Money ReductionSum(Database& db, const SummaryRequest& r, const SummarySelection& s, bool reductionsOn) {
  // With reductions switched off no query is made, and the empty sum fails the caller's test for
  // more than zero, so no row is added.
  if (!reductionsOn) return {};
  Binds binds{{QStringLiteral(":lvZYID00"), r.stayId}};
  // The reductions are selected by QDRQ00, the same column the item template uses for its lines,
  // so both cover the same days.
  const QString where = TickedOrPeriod(r, s, &binds, QStringLiteral("QDRQ00"));
  return Money::fromVariant(db.scalar(
      QStringLiteral("select sum(HJJE00) from VW_ZY_JMJETJ where ZYID00 = :lvZYID00 and HJJE00 <> 0 and %1").arg(where),
      binds));
}

namespace {
// BRXX of the summary templates: one row of the stay's ticked bills.
DataSet TemplateHeader(Database& db, const SummaryRequest& r, const SummarySelection& s) {
  Binds headerBinds;
  // Limited to the request's stay, because the detail lines hang on this one row by ZYID00.
  const QString source = HeaderSource(r, s, true, &headerBinds);
  DataSet header = printing::QueryDataSet(
      db,
      QStringLiteral("select max(A.ZYID00) as ZYID00, max(A.XM0000) as XM0000, max(A.ZYH000) as ZYH000, "
                     "max(A.CZYXM0) as CZYXM0, max(A.RYBQMC) as RYBQMC, max(A.RYCWH0) as RYCWH0, "
                     "max(A.RZKSMC) as RZKSMC, min(A.CZRQ00) as ZXRQ, max(A.CZRQ00) as ZDRQ, "
                     "sum(A.HJJE00) as Amount, max(B.FBBH00) as FBBH00, max(A.QDHZYH) as QDHZYH, "
                     "max(B.RYRQ00) as RYRQ00 %1")
          .arg(source),
      headerBinds);
  // The greatest charge note of the ticked bills, as the listing cuts it.
  QString chargeNote;
  // Notes are read per list number, and the greatest in text order is kept; if no bill has one,
  // the text stays empty. This costs one call for each ticked bill.
  for (const QString& listNo : s.listNos)
    chargeNote = std::max(chargeNote, GetBillNotes(db, r.stayId, listNo).chargeNote);
  header.columns << QStringLiteral("FYFJXX");
  for (QVariantList& row : header.rows) row << chargeNote;
  return header;
}

// BRXX the master, QDMX its detail by stay.
void SetTemplateData(Database& db, const SummaryRequest& r, const SummarySelection& s, FilledBill& bill, DataSet lines) {
  // The header row goes to the page itself and the lines to the QDMX sub-data. Each line must
  // carry the stay's ZYID00, or it has no master row to belong to.
  bill.form->SetData(bill.page, TemplateHeader(db, r, s));
  bill.form->SetSubData(bill.page, QStringLiteral("QDMX"), std::move(lines));
}
}  // namespace

// Names the memos that FillSummaryTemplate writes; keep the list in step with its SetValue calls.
QStringList SummaryTemplateMemos() { return {QStringLiteral("MemoCZYXM"), QStringLiteral("M_Title")}; }

FilledBill FillSummaryTemplate(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                               const SummarySelection& s) {
  FilledBill out = OpenTemplateBill(kSummaryTemplate, kSummaryTemplateMissing, SummaryTemplateMemos());
  // Without a form the result already holds the error and goes back unchanged.
  if (!out.form) return out;
  LayoutForm* form = out.form.get();
  Binds binds{{QStringLiteral(":lvZYID00"), r.stayId}};
  // This template selects by QDH000 and applies neither the meal filter nor a chosen centre.
  const QString where = TickedOrPeriod(r, s, &binds, QStringLiteral("QDH000"));
  // Trimming in the grouping joins lines that differ only in padding. Items whose quantities
  // cancel, such as 2 charged and 2 returned, are dropped. The ratio is not part of the grouping,
  // so an item with several ratios shows the greatest.
  DataSet lines = printing::QueryDataSet(
      db,
      QStringLiteral("select max(ZYID00) as ZYID00, trim(XMMC00) as XMMC00, XMDJ00, trim(XMGG00) as XMGG00, "
                     "trim(XMDW00) as XMDW00, trim(BH0000) as BH0000, sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, "
                     "max(ZFBL00) as ZFBL00, 0 as FPXMBH from vw_bq_rqdmx1_zlxmhz "
                     "where ZYID00 = :lvZYID00 and %1%2 "
                     "group by trim(XMMC00), XMDJ00, trim(XMGG00), trim(XMDW00), trim(BH0000) "
                     "having sum(XMSL00) <> 0 order by trim(BH0000), trim(XMMC00)")
          .arg(where, Unsettled(r)),
      binds);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + settings.operatorName);
  form->SetValue(QStringLiteral("M_Title"),
                 settings.hospitalName + QStringLiteral("住院费用汇总清单") + r.titleSuffix);
  SetTemplateData(db, r, s, out, std::move(lines));
  return out;
}

// Returns the table expression and the three column expressions for the item template's query, so
// that one query text serves both with and without a centre. The Binds passed in must be those of
// that query; they are extended only if a centre is given, matching the placeholders in the
// source.
ItemTemplateSource ItemTemplateSourceOf(const QString& centreCode, int feeCategory, Binds* binds) {
  ItemTemplateSource out{QStringLiteral("VW_ZY_RQDMX8"), QStringLiteral("GJBM00"), QStringLiteral("ZFBL00"),
                         QStringLiteral("YBZFJE")};
  if (centreCode.trimmed().isEmpty()) return out;
  // Printed for a chosen centre, the lines carry its item code and ratio
  // (the first of its ratios where the centre has several).
  binds->push_back({QStringLiteral(":lvYBZXLB"), centreCode.trimmed()});
  binds->push_back({QStringLiteral(":lvFBBH00"), feeCategory});
  // The column name is left open so that one lookup serves both ratio and code. Both take the
  // entry with the lowest YBZFBL, so they come from the same entry unless two entries tie.
  const QString centre = QStringLiteral(
      "(select Z.%1 from VW_ZY_BRZFBL Z where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 "
      "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = :lvFBBH00 order by Z.YBZFBL limit 1)");
  out.source = QStringLiteral("(select L.*, %1 as CENTRE_RATIO, %2 as CENTRE_CODE from VW_ZY_RQDMX8 L) X")
                   .arg(centre.arg(QStringLiteral("YBZFBL")), centre.arg(QStringLiteral("YBXMBH")));
  // An item without a code at the centre keeps its GJBM00.
  out.code = QStringLiteral("coalesce(CENTRE_CODE, GJBM00)");
  out.ratio = QStringLiteral("CENTRE_RATIO");
  // A missing ratio counts as 0 here, while the ratio column itself stays null. Dividing by 100.0
  // and not 100 avoids integer division: ratio 20 on 50 gives 0.2 * 50 = 10.
  out.selfPaid = QStringLiteral("round(coalesce(CENTRE_RATIO, 0) / 100.0 * HJJE00, 2)");
  return out;
}

// These names must match the memos FillItemSummaryTemplate fills.
QStringList ItemSummaryTemplateMemos() {
  return {QStringLiteral("MemoCZYXM"), QStringLiteral("MemoFPXX"), QStringLiteral("Memo17")};
}

FilledBill FillItemSummaryTemplate(Database& db, const BillPrintSettings& settings, const SummaryRequest& r,
                                   const SummarySelection& s) {
  FilledBill out = OpenTemplateBill(kItemSummaryTemplate, kItemSummaryTemplateMissing, ItemSummaryTemplateMemos());
  if (!out.form) return out;
  LayoutForm* form = out.form.get();
  Binds binds{{QStringLiteral(":lvZYID00"), r.stayId}};
  const QString where = TickedOrPeriod(r, s, &binds, QStringLiteral("QDRQ00")) +
                        MealFilter(r.printMedical, r.printMealAgency, QStringLiteral("FPXMMC")) + Unsettled(r);
  // The sort choice only decides whether GJBM00 leads or follows the invoice-item order; the item
  // name settles ties in both cases.
  const QString order = r.sortByNationalCode ? QStringLiteral("GJBM00, ORDER0, FPXMBH")
                                             : QStringLiteral("ORDER0, FPXMBH, GJBM00");
  // An empty centre makes the helper return the view's own columns, so a centre left in the
  // request has no effect while byInsuranceCentre is off.
  const ItemTemplateSource src =
      ItemTemplateSourceOf(r.byInsuranceCentre ? r.centre : QString(), r.feeCategory.trimmed().toInt(), &binds);
  const QString &source = src.source, &code = src.code, &ratio = src.ratio, &selfPaid = src.selfPaid;
  // The code and ratio expressions appear in both the select list and the grouping, as an item may
  // have different ones. Rows with amount 0 are left out before summing, and items whose quantity
  // cancels afterwards.
  DataSet lines = printing::QueryDataSet(
      db,
      QStringLiteral("select ORDER0, %3 as GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00) as XMSL00, "
                     "sum(HJJE00) as HJJE00, sum(ZFJE00) as ZFJE00, sum(JZJE00) as JZJE00, sum(GFJE00) as GFJE00, "
                     "sum(%5) as YBZFJE, FPXMMC, FPXMBH, %4 as ZFBL00, max(ZYID00) as ZYID00 from %6 "
                     "where ZYID00 = :lvZYID00 and HJJE00 <> 0 and %1 "
                     "group by ORDER0, %3, XMMC00, XMGG00, XMDW00, XMDJ00, %4, FPXMMC, FPXMBH "
                     "having sum(XMSL00) <> 0 order by %2, XMMC00")
          .arg(where, order, code, ratio, selfPaid, source),
      binds);
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  // The reductions follow the lines as one row of their own.
  if (const Money reductions = ReductionSum(db, r, s, settings.summaryReductions); reductions > Money()) {
    // The row is built by walking the result's columns, so it fits whatever their order is; the
    // comparison ignores case because engines may report column names differently. It needs ZYID00
    // to belong to the master row, and columns without a meaning here stay null.
    QVariantList row;
    for (const QString& column : lines.columns) {
      if (column.compare(QStringLiteral("ORDER0"), Qt::CaseInsensitive) == 0) row << 999;
      else if (column.compare(QStringLiteral("XMMC00"), Qt::CaseInsensitive) == 0) row << QStringLiteral("减免总额");
      else if (column.compare(QStringLiteral("HJJE00"), Qt::CaseInsensitive) == 0) row << reductions.toVariant();
      else if (column.compare(QStringLiteral("ZYID00"), Qt::CaseInsensitive) == 0) row << r.stayId;
      else row << QVariant();
    }
    // Added after the query's sorting, so it stands last whichever sort order was chosen.
    lines.rows.push_back(row);
  }
  form->SetValue(QStringLiteral("MemoCZYXM"), QStringLiteral("操作员:") + settings.operatorName);
  // The invoice-item line uses both the meal filter and the chosen invoice item; the reductions
  // are not part of it.
  form->SetValue(QStringLiteral("MemoFPXX"), InvoiceItemTotalsLine(InvoiceItemSums(db, r, s, true, true)));
  form->SetValue(QStringLiteral("Memo17"), settings.hospitalName + QStringLiteral("住院费用汇总清单") + r.titleSuffix);
  SetTemplateData(db, r, s, out, std::move(lines));
  return out;
}

// The family name is matched exactly, and an unknown or empty one falls through to the default
// layout. The discharge text reaches only the ratio layouts and the default one.
// FillSummaryTemplate is not among the choices and has to be called directly.
FilledBill FillSummaryBill(Database& db, const BillPrintSettings& settings, const SummaryRequest& request,
                           const SummarySelection& selection, const QString& discharge) {
  const QString& family = settings.layoutFamily;
  if (family == QLatin1String("YN") || family == QLatin1String("YNNOZFBL") || family == QLatin1String("BVNRK"))
    return RatioSummaryBill(db, settings, request, selection, discharge, false);
  if (family == QLatin1String("WUTREL")) return RatioSummaryBill(db, settings, request, selection, discharge, true);
  if (family == QLatin1String("Y")) return TwoColumnSummary(db, settings, request, selection);
  if (family == QLatin1String("NY")) return InvoiceGroupSummary(db, settings, request, selection);
  if (family == QLatin1String("FYQD")) return FillItemSummaryTemplate(db, settings, request, selection);
  return DefaultSummaryBill(db, settings, request, selection, discharge);
}

}  // namespace his::daily_bills
