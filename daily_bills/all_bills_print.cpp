/*
 * Fills one printable form with the bills of many stays in a single run. FillAllBills lets
 * ChooseAllBillsLayout pick a layout, reads the lines through FractionLines or CodedLines (the
 * stay summary has a statement of its own), and has DropRestrictedStays take out refused stays
 * before anything is counted or summed. Extra figures are then added as columns, and the rows go
 * through the layout's line builder into the form. In a DataSet the column list and the rows are
 * separate, so each added column needs a value in each row, in the same order. A page setup error
 * ends the run with a message and no form.
 */
#include "daily_bills/all_bills_print.h"

#include <QDate>
#include <QSet>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/summary_bill_service.h"
#include "daily_bills/ward_bill_layouts.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;
using printing::LayoutForm;

namespace {

const QString kReport = QStringLiteral("QuickRep");

// The bills of the run: the listing's own statement over the query's
// conditions and the marked stays, without its order.
BillListingSql Master(const AllBillsRequest& r) {
  BillListing l;
  l.viewName = r.context.viewName;
  l.perChargeTime = r.context.settings.layoutFamily == QLatin1String("BVNRK");
  l.patientCategory = r.patientCategory;
  l.motherInfantShown = r.context.motherInfantShown;
  l.motherInfant = r.motherInfant;
  // A copy, since the request is const and conditions are added here. When every patient is
  // listed, stays with BRZT00 '3' are left out except under YNY; the marked stays follow with
  // their binds. Text and binds have to grow together, and the bind names of the two parts must
  // not clash.
  BillWhere where = r.where;
  if (r.everyPatient && r.context.settings.layoutFamily != QLatin1String("YNY"))
    where.sql += QStringLiteral(" and A.ZYID00 not in (select ZYID00 from ZY_BRXXB0 where BRZT00 = '3')");
  where.sql += r.selection.sql;
  where.binds.insert(where.binds.end(), r.selection.binds.begin(), r.selection.binds.end());
  return BuildBillListingSql(l, where);
}

// The listing order on the master's alias.
QString MasterOrder(const AllBillsRequest& r) {
  // Inside the larger statement the listing is a sub-select called M, so its alias A is no longer
  // visible there. The replacement is plain text and changes each "A." it meets, so an order
  // column whose qualifier merely ends in A would be altered as well.
  return BillListingOrder(r.order, true).replace(QStringLiteral("A."), QStringLiteral("M."));
}

// The ratio of a line L: the chosen centre's, or the bill's own centre and fee category.
QString LineRatio(const AllBillsRequest& r, Binds* binds) {
  // Returns a sub-select to be placed in a column list, not a value. It needs L in the outer
  // statement, and also S when no centre is chosen. Where several ratios match, the order and the
  // limit take the lowest; where none matches the column is null, which the callers deal with. A
  // bind is added only for a chosen centre, so the caller has to pass the same binds on to the
  // query.
  if (r.context.centreChosen) {
    binds->push_back({QStringLiteral(":lvYBZXLB"), r.context.ratio.centre.trimmed()});
    return QStringLiteral(
        "(select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 "
        "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = 3 order by Z.YBZFBL limit 1)");
  }
  return QStringLiteral(
      "(select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = L.SFXMID and Z.YPBZ00 = L.SFYP00 "
      "and Z.YBZXLB = S.YBZXLB and Z.FBBH00 = S.FBBH00 order by Z.YBZFBL limit 1)");
}

QString PersonJoin(const AllBillsRequest& r);

// The bills of the run, in the listing's order.
DataSet MasterRows(Database& db, const AllBillsRequest& r) {
  const BillListingSql m = Master(r);
  return printing::QueryDataSet(db, m.sql + BillListingOrder(r.order, true), m.binds);
}

// The lines of the bills, read by their stays and days in one statement
// (the stays' documents lead the read), then each bill's own lines under its
// columns, bill after bill in the bills' order. `extra` are further columns
// over the line L, its stay S and patient P.
DataSet LinesOfBills(Database& db, const AllBillsRequest& r, const DataSet& bills, const QString& view,
                     const QString& extra, Binds binds, const QString& order) {
  // The view name goes into the statement as text and cannot be a bind, so it is put through this
  // check before use.
  requireSqlTable(view);
  // Stays and days are collected once each and bound as two separate lists. Bills for stay 1 on
  // day A and stay 2 on day B therefore also read stay 1 on day B and stay 2 on day A; those lines
  // get a key that no bill has and are left out when the bills are put together below.
  QStringList stays, days;
  QSet<qint64> seenStays;
  QSet<QString> seenDays;
  for (size_t b = 0; b < bills.rows.size(); ++b) {
    const qint64 stay = bills.value(b, QStringLiteral("ZYID00")).toLongLong();
    const QString day = bills.value(b, QStringLiteral("QDH000")).toString().trimmed();
    if (!seenStays.contains(stay)) {
      seenStays.insert(stay);
      // The number is the count before the append, so the names run :lvS_0, :lvS_1 and so on, and
      // last() is the name just made.
      stays << QStringLiteral(":lvS_%1").arg(stays.size());
      binds.push_back({stays.last(), stay});
    }
    if (!seenDays.contains(day)) {
      seenDays.insert(day);
      days << QStringLiteral(":lvD_%1").arg(days.size());
      binds.push_back({days.last(), day});
    }
  }
  // This statement has no M, so the person condition that PersonJoin adds is cut out again and
  // keyOf separates the persons instead. The text must stay identical to the one in PersonJoin; if
  // they differ, the condition remains and refers to an alias the statement lacks.
  const QString bill = QStringLiteral(" and NVL(L.YEXM00, '全部') = M.YEXM00");
  QString filter = PersonJoin(r);
  filter.remove(bill);
  DataSet lines;
  // With no bills the lists would give "in ()", which is not valid SQL, so nothing is read and the
  // result has the bill columns alone.
  if (!stays.isEmpty())
    lines = printing::QueryDataSet(
        db,
        QStringLiteral("select L.*") + extra + QStringLiteral(" from ") + view +
            QStringLiteral(" L join ZY_BRXXB0 S on S.ZYID00 = L.ZYID00 left join BM_BRXXB0 P on P.BRID00 = S.BRID00 "
                           "where L.ZYID00 in (") +
            stays.join(QStringLiteral(", ")) + QStringLiteral(") and L.QDH000 in (") + days.join(QStringLiteral(", ")) +
            QStringLiteral(")") + filter + QStringLiteral(" order by ") + order,
        binds);
  // Each bill's lines: its stay and day, and its person when mother and
  // infant are billed apart.
  auto keyOf = [&](const DataSet& d, size_t row, bool line) {
    // Bills and lines must build the same key to meet. Day and person are trimmed on both sides,
    // so padding in one of them does not part a bill from its lines. A line without a person takes
    // kMotherRows, and it lands on the bill whose YEXM00 holds that same text.
    QString k = d.value(row, QStringLiteral("ZYID00")).toString() + QLatin1Char('|') +
                d.value(row, QStringLiteral("QDH000")).toString().trimmed();
    if (r.context.motherInfantShown) {
      const QString person = d.value(row, QStringLiteral("YEXM00")).toString().trimmed();
      k += QLatin1Char('|') + (line && person.isEmpty() ? kMotherRows : person);
    }
    return k;
  };
  QHash<QString, std::vector<size_t>> byBill;
  // Row numbers are stored in reading order, so within a bill the lines keep the order the
  // statement gave them.
  for (size_t i = 0; i < lines.rows.size(); ++i) byBill[keyOf(lines, i, true)].push_back(i);
  // These five come from the bill and are repeated on its lines. A line column of the same name is
  // skipped below, so no column appears twice.
  const QStringList billColumns = {QStringLiteral("QDHZYH"), QStringLiteral("RYCWH0"), QStringLiteral("XM0000"),
                                   QStringLiteral("RYBQMC"), QStringLiteral("RZKSMC")};
  DataSet out;
  out.columns = billColumns;
  for (const QString& c : lines.columns)
    if (!billColumns.contains(c)) out.columns << c;
  // The source position of each remaining column, looked up once. It follows out.columns after the
  // five bill columns, which is the order the row values are appended in.
  QList<int> from;
  for (const QString& c : out.columns.mid(billColumns.size())) from << lines.column(c);
  for (size_t b = 0; b < bills.rows.size(); ++b) {
    QVariantList head;
    for (const QString& c : billColumns) head << bills.value(b, c);
    // A bill without lines adds no row, so it also drops out of the counts, which are taken from
    // the lines.
    for (size_t i : byBill.value(keyOf(bills, b, false))) {
      QVariantList row = head;
      for (int c : from) row << lines.rows[i][c];
      out.rows.push_back(std::move(row));
    }
  }
  return out;
}

// Each bill's own person's lines, and the unsettled and item class filters.
QString PersonJoin(const AllBillsRequest& r) {
  // The conditions name L, and M as well when mother and infant are billed apart, so the text fits
  // only statements with those aliases. Each part begins with its own " and" and can be appended
  // to an existing where.
  QString join = r.context.motherInfantShown ? QStringLiteral(" and NVL(L.YEXM00, '全部') = M.YEXM00") : QString();
  if (r.context.unsettledOnly) join += QStringLiteral(" and L.JZDH00 = 0");
  return join + MealFilter(r.context.printMedical, r.context.printMealAgency, QStringLiteral("L.FPXMMC"));
}

// Lines of the plain and two-column bills (VW_ZY_RQDMX0, the ratio a fraction).
DataSet FractionLines(Database& db, const AllBillsRequest& r) {
  // LineRatio may add the centre's bind, so it has to run before binds is handed to LinesOfBills.
  Binds binds;
  const QString ratio = LineRatio(r, &binds);
  const QString view = r.context.settings.mergedBySelfPaid ? QStringLiteral("VW_ZY_RQDMX0_ZFFK") : QStringLiteral("VW_ZY_RQDMX0");
  DataSet d = LinesOfBills(db, r, MasterRows(db, r), view, QStringLiteral(", ") + ratio + QStringLiteral(" as YBZFBL"),
                           binds, QStringLiteral("L.ZYID00, L.QDH000, L.BH0000, L.MXID00"));
  // Without a chosen centre the price and ratio stay as the view gives them, and YBZFBL is just
  // one more column.
  if (r.context.centreChosen) {
    // The centre's ratio: a percentage, printed in the price, a fraction in the sums.
    const int price = d.column(QStringLiteral("XMDJ00")), list = d.column(QStringLiteral("XMDJ01")),
              ratio = d.column(QStringLiteral("ZFBL00")), centre = d.column(QStringLiteral("YBZFBL"));
    for (QVariantList& row : d.rows) {
      // The price becomes text here: a list price of 5 with a ratio of 20 gives 5[20%], and a
      // missing ratio prints as 0. It is built from XMDJ01, so XMDJ00 can be overwritten.
      row[price] = PlainText(row[list]) + QLatin1Char('[') + (row[centre].isNull() ? QStringLiteral("0") : PlainText(row[centre])) +
                   QStringLiteral("%]");
      // Turns the percentage into a fraction, 20 into 0.2, because later steps multiply amounts by
      // ZFBL00.
      row[ratio] = Money::fromVariant(row[centre]).times(Money::fromUnits(100)).toVariant();
    }
  }
  return d;
}

// Lines of the coded bills (VW_ZY_RQDMX1, or per charge time for BVNRK).
DataSet CodedLines(Database& db, const AllBillsRequest& r) {
  const BillListingSql m = Master(r);
  // Starts from the listing's binds because the per-charge-time statement contains the listing
  // itself. The other branch does not use them; it reads the bills first and gives the lines
  // statement its own binds.
  Binds binds = m.binds;
  const QueryBillContext& c = r.context;
  DataSet d;
  if (c.settings.layoutFamily == QLatin1String("BVNRK")) {
    // Limits for the charge time, applied on the first and last day only. For a period from day 1
    // at 08:00:00 to day 3 at 17:00:00, day 1 counts from 08:00:00, day 2 in full and day 3 up to
    // 17:00:00; when both ends are the same day, both limits hold for it.
    binds.push_back({QStringLiteral(":lvQSRQ00_B"), c.fromDate});
    binds.push_back({QStringLiteral(":lvQSSJ00_B"), c.fromTime});
    binds.push_back({QStringLiteral(":lvZZRQ00_B"), c.toDate});
    binds.push_back({QStringLiteral(":lvZZSJ00_B"), c.toTime});
    QString ratio = QStringLiteral("L.ZFBL00, L.YBZFBL");
    QString group = QStringLiteral(", L.ZFBL00, L.YBZFBL");
    // The chosen centre's ratio is a sub-select and not part of the grouping, so it is wrapped in
    // max() and the two ratio columns leave the group by. It fills ZFBL00 and YBZFBL alike; the
    // bind is named twice in the text but supplied once.
    if (c.centreChosen) {
      binds.push_back({QStringLiteral(":lvYBZXLB"), c.ratio.centre.trimmed()});
      const QString centre = QStringLiteral(
          "max((select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = L.XMBH00 and Z.YPBZ00 = L.SFYP00 "
          "and Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = 3 order by Z.YBZFBL limit 1))");
      ratio = centre + QStringLiteral(" as ZFBL00, ") + centre + QStringLiteral(" as YBZFBL");
      group.clear();
    }
    // Used for the select and for the group by, so the two cannot drift apart. Charges that agree
    // in all these columns become one line: quantities 2 and 3 of an item at the same price print
    // as 5, while a different JZDH00 keeps them on separate lines.
    const QString keys = QStringLiteral(
        "M.QDHZYH, M.QDH000, M.ZYID00, M.RYCWH0, M.XM0000, M.ZYH000, M.RYBQMC, M.RZKSMC, M.CZRQ00, M.YEXM00, "
        "M.RYBQBH, M.RZKSBH, M.PXXH00, L.XMBH00, L.XMMC00, L.XMGG00, L.XMDW00, L.XMDJ00, L.BH0000, L.FPXMMC, "
        "L.GJBM00, L.JZDH00, L.GJBM01");
    d = printing::QueryDataSet(
        db,
        QStringLiteral("select ") + keys +
            QStringLiteral(", sum(L.XMSL00) as XMSL00, sum(L.HJJE00) as HJJE00, sum(L.ZFJE00) as ZFJE00, "
                           "sum(L.JZJE00) as JZJE00, 0 as GFJE00, ") +
            ratio + QStringLiteral(" from (") + m.sql +
            QStringLiteral(") M join VW_ZY_RQDMX1_BVNRK L on L.ZYID00 = M.ZYID00 and L.CZRQ00 = M.CZRQ00 "
                           "and L.CZSJ00 >= case when M.CZRQ00 = :lvQSRQ00_B then :lvQSSJ00_B else '00:00:00' end "
                           "and L.CZSJ00 <= case when M.CZRQ00 = :lvZZRQ00_B then :lvZZSJ00_B else '23:59:59' end "
                           "group by ") +
            keys + group + MasterOrder(r) + QStringLiteral(", L.GJBM01"),
        binds);
  } else {
    // Binds of the lines statement alone. The listing's binds stay out, as its conditions are not
    // part of that text.
    Binds lineBinds;
    const QString ratio = LineRatio(r, &lineBinds);
    const QString view = c.settings.mergedBySelfPaid ? QStringLiteral("VW_ZY_RQDMX1_ZFFK") : QStringLiteral("VW_ZY_RQDMX1");
    // The ceilings are read only where they print.
    const QString ceiling = c.priceCeilings ? QStringLiteral(", ") + PriceCeilingSubquery(QStringLiteral("L")) +
                                                  QStringLiteral(" as SFSX00, P.FBBH00 as PATIENT_FBBH00")
                                            : QString();
    // "YNN" prints its lines by national code, and so do "YN" and
    // "YNNOZFBL" at the query window's national-code site.
    const QString& family = c.settings.layoutFamily;
    // Decides the sort inside a bill only. Stay and day lead the order in both cases, and the
    // bills themselves follow MasterRows.
    const bool nationalCode = family == QLatin1String("YNN") ||
                              (c.linesByNationalCode && (family == QLatin1String("YN") || family == QLatin1String("YNNOZFBL")));
    d = LinesOfBills(db, r, MasterRows(db, r), view, QStringLiteral(", ") + ratio + QStringLiteral(" as YBZFBL") + ceiling,
                     lineBinds,
                     QStringLiteral("L.ZYID00, L.QDH000, ") +
                         (nationalCode ? NationalCodeOrder(QStringLiteral("L")) : QStringLiteral("L.GJBM01")) +
                         QStringLiteral(", L.BH0000, L.XMMC00, L.MXID00"));
    // SFSX00 and PATIENT_FBBH00 were selected under this same switch; without it the two columns
    // do not exist and must not be looked up.
    if (c.priceCeilings) {
      // The ceiling is printed on the lines of insured patients only.
      const int name = d.column(QStringLiteral("XMMC00")), ceiling = d.column(QStringLiteral("SFSX00")),
                category = d.column(QStringLiteral("PATIENT_FBBH00"));
      for (QVariantList& row : d.rows)
        if (row[category].toInt() == 3) row[name] = WithCeiling(row[name].toString(), row[ceiling]);
    }
    // Replaces the line's own ratio by the insurance one, with 0 where none was found, so the
    // ratio column is not left empty.
    if (c.settings.insuranceRatio) {
      const int ratio = d.column(QStringLiteral("ZFBL00")), centre = d.column(QStringLiteral("YBZFBL"));
      for (QVariantList& row : d.rows) row[ratio] = row[centre].isNull() ? QVariant(0) : row[centre];
    }
  }
  return d;
}

// The bills of the lines, in their order.
QStringList BillList(const DataSet& d) {
  // Lists each QDHZYH once, where it first appears, as QDH000/ZYH000. Three lines on two bills
  // give two entries, and the callers use the size as the number of bills, so refused stays have
  // to be gone before this runs.
  QStringList out;
  QSet<QString> keys;
  const int key = d.column(QStringLiteral("QDHZYH"));
  for (size_t r = 0; r < d.rows.size(); ++r) {
    const QString k = d.rows[r].value(key).toString();
    if (keys.contains(k)) continue;
    keys.insert(k);
    out << d.value(r, QStringLiteral("QDH000")).toString().trimmed() + QLatin1Char('/') +
               d.value(r, QStringLiteral("ZYH000")).toString().trimmed();
  }
  return out;
}

}  // namespace

// Takes out all rows of a stay that has a refusal and reports the refusal once per stay. With rows
// of stays 7, 7 and 8 and a refusal for 7, the row of 8 remains and one text is added. The order
// of the kept rows does not change. The list pointer is used without a test, so it must point to a
// list.
void DropRestrictedStays(Database& db, DataSet& d, QStringList* restricted) {
  const int stayColumn = d.column(QStringLiteral("ZYID00"));
  // A read that found no bills has no ZYID00 column, and then there is nothing to drop.
  if (stayColumn < 0) return;
  // Read for the whole set at once, so the loop needs no query per row.
  const QHash<qint64, StayBillFacts> facts = StayBillFactsOf(db, d);
  QSet<qint64> refused;
  std::vector<QVariantList> kept;
  for (QVariantList& row : d.rows) {
    const qint64 stay = row[stayColumn].toLongLong();
    const QString refusal = facts.value(stay).refusal;
    if (refusal.isEmpty()) {
      // Rows are moved, not copied; d.rows holds emptied rows until it is replaced after the loop.
      kept.push_back(std::move(row));
    } else if (!refused.contains(stay)) {
      refused.insert(stay);
      restricted->append(refusal);
    }
  }
  d.rows = std::move(kept);
}

// Gives a condition to append to the listing's where, with one bind per stay: two stays give " and
// A.ZYID00 in (:lvZYID_0, :lvZYID_1)".
BillWhere MarkedStaysCondition(const std::vector<qint64>& stays) {
  BillWhere w;
  if (stays.empty()) {
    // No marked stay means no bill. Leaving the condition out would select every stay instead, and
    // an empty "in ()" is not valid SQL.
    w.sql = QStringLiteral(" and 1 = 2");
    return w;
  }
  QStringList names;
  for (size_t i = 0; i < stays.size(); ++i) {
    names << QStringLiteral(":lvZYID_%1").arg(i);
    w.binds.push_back({names.last(), stays[i]});
  }
  w.sql = QStringLiteral(" and A.ZYID00 in (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
  return w;
}

// The order of the tests matters. NY is a stay summary when every patient is printed and a grouped
// bill otherwise, so the everyPatient cases come first. YNY without everyPatient meets none of the
// later tests and ends as Plain, as does any unknown or empty family. The comparison is
// case-sensitive.
AllBillsLayout ChooseAllBillsLayout(const QString& family, const QString& twoColumnFr3, bool everyPatient) {
  if (everyPatient && family == QLatin1String("YNY")) return AllBillsLayout::Running;
  if (everyPatient && family == QLatin1String("NY")) return AllBillsLayout::StaySummary;
  if (family == QLatin1String("Y"))
    return twoColumnFr3 == QLatin1String("Y") ? AllBillsLayout::Template : AllBillsLayout::TwoColumn;
  if (family == QLatin1String("FYQD")) return AllBillsLayout::Template;
  if (family == QLatin1String("NY") || family == QLatin1String("NYN")) return AllBillsLayout::Grouped;
  for (const char* coded : {"YN", "YNNOZFBL", "BVNRK", "YNN", "WUTREL"})
    if (family == QLatin1String(coded)) return AllBillsLayout::Coded;
  return AllBillsLayout::Plain;
}

AllBills FillAllBills(Database& db, const AllBillsRequest& r) {
  AllBills out;
  const QueryBillContext& c = r.context;
  const BillPrintSettings& s = c.settings;
  switch (ChooseAllBillsLayout(s.layoutFamily, c.twoColumnFr3, r.everyPatient)) {
    case AllBillsLayout::Grouped: {
      DataSet lines = FractionLines(db, r);
      // Comes before the bill list and the totals, so a refused stay is neither counted nor added
      // to a sum.
      DropRestrictedStays(db, lines, &out.restricted);
      out.billList = BillList(lines);
      out.bills = int(out.billList.size());
      const bool narrow = s.layoutFamily == QLatin1String("NYN");
      // A bill's lines come by item code, so each item's lines stand together.
      const int key = lines.column(QStringLiteral("QDHZYH")), item = lines.column(QStringLiteral("FPXMMC")),
                amount = lines.column(QStringLiteral("HJJE00")), self = lines.column(QStringLiteral("ZFJE00")),
                ratio = lines.column(QStringLiteral("ZFBL00"));
      // The self-paid part is worked out anew from the chosen centre's fraction: 200 at 0.1 gives
      // 20. It has to happen before the totals below, which add up this column.
      if (c.centreChosen && !narrow)
        for (QVariantList& row : lines.rows)
          row[self] = Money::fromVariant(row[amount]).times(Money::fromVariant(row[ratio])).toVariant();
      // Two passes, because a row must carry the total of its whole group, including rows that
      // come after it. Two lines of 30 and 20 for one item on one bill both get 50 in FPHJJE.
      QHash<QString, std::pair<Money, Money>> totals;
      for (const QVariantList& row : lines.rows) {
        auto& t = totals[row[key].toString() + QLatin1Char('|') + row[item].toString()];
        t.first += Money::fromVariant(row[amount]);
        t.second += Money::fromVariant(row[self]);
      }
      // Two columns here and two values per row below, in the same order: amount first, then
      // self-paid.
      lines.columns << QStringLiteral("FPHJJE") << QStringLiteral("FPZFHJ");
      for (QVariantList& row : lines.rows) {
        const auto& t = totals[row[key].toString() + QLatin1Char('|') + row[item].toString()];
        row << t.first.toVariant() << t.second.toVariant();
      }
      PlainColumns(lines, {QStringLiteral("XMSL00")});
      lines = narrow ? WardNarrowBillLines(db, std::move(lines), s, c.today)
                     : WardGroupedBillLines(db, std::move(lines), s, c.today, false);
      const QString page = narrow ? QStringLiteral("QuickRep2") : kReport;
      printing::PageSetup setup = OperatorPage(s);
      // On an error the function returns before the form is made, so the message is what the
      // caller has to look at; the bill list and count are already filled by then.
      if (const QString error = ApplyRqdgscs(&setup, s.rqdgscs); !error.isEmpty()) {
        out.bill.message = error;
        return out;
      }
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD1")), page, {}, {}, {}, false};
      // Points into the form that out.bill owns, so it is taken after out.bill has been assigned.
      LayoutForm& f = *out.bill.form;
      f.SetPageSetup(page, setup);
      f.SetValue(narrow ? QStringLiteral("qrlbCZYXM2") : QStringLiteral("qrlbCZYXM"), s.operatorName);
      // Each bill's header sets the short name, whatever the setup put there.
      if (narrow) f.SetValue(QStringLiteral("qrlbYYMC2"), s.hospitalShortName);
      if (c.centreChosen && !narrow) f.HideItem(page, QStringLiteral("QRDBText6"));
      f.SetData(page, std::move(lines));
      if (narrow) {
        f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
        // With billPerPage each bill begins a new page, otherwise the bills run on. A page without
        // this band is left as it is.
        if (printing::LayoutBand* group = f.EditBand(page, QStringLiteral("QRGroup5"))) group->newPage = s.billPerPage;
      }
      return out;
    }
    case AllBillsLayout::StaySummary: {
      // Each listed stay's lines of the period summed per item, under the
      // item's totals over those lines (the summary reads the bill list
      // itself, whatever view the window lists).
      Binds binds = r.where.binds;
      binds.push_back({QStringLiteral(":lvQDH000"), c.fromDate});
      // The day after the last one, compared with "<", so the whole last day is included: a period
      // ending on the 5th binds the 6th.
      binds.push_back({QStringLiteral(":lvQDH001"),
                       QDate::fromString(c.toDate, QStringLiteral("yyyyMMdd")).addDays(1).toString(QStringLiteral("yyyyMMdd"))});
      // The shared tail of both statements below. It ends inside the where, so a group by or the
      // closing bracket of the sub-select can follow. The query's own conditions come last and
      // need their columns to fit the aliases A, B and D.
      const QString from = QStringLiteral(
                               " from VW_ZY_RQD000 A join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00 "
                               "join VW_ZY_RQDMX0 D on D.ZYID00 = A.ZYID00 and D.QDH000 = A.QDH000 "
                               "where B.BRZT00 <> '3' and D.QDH000 >= :lvQDH000 and D.QDH000 < :lvQDH001") +
                           (c.unsettledOnly ? QStringLiteral(" and D.JZDH00 = 0") : QString()) + r.where.sql;
      DataSet lines;
      if (c.centreChosen) {
        // The chosen centre's ratio of each line (0 where the centre has
        // none, the line kept), printed in the price and applied to the
        // amount as the self-paid part.
        binds.push_back({QStringLiteral(":lvYBZXLB"), c.ratio.centre.trimmed()});
        // H works out the ratio per line first, so the outer select can group by it like any other
        // column. Lines of one item with different ratios therefore stay apart.
        const QString keys = QStringLiteral(
            "H.ZYID00, H.ZYH000, H.XM0000, H.RYBQMC, H.RYCWH0, H.XMBH00, H.XMMC00, H.XMGG00, H.XMDW00, H.XMDJ01, "
            "H.BH0000, H.YBZFBL, H.FPXMMC");
        lines = printing::QueryDataSet(
            db,
            QStringLiteral("select ") + keys +
                QStringLiteral(", sum(H.XMSL00) as XMSL00, sum(H.HJJE00) as HJJE00, sum(H.JZJE00) as JZJE00 from "
                               "(select A.ZYID00, A.ZYH000, A.XM0000, A.RYBQMC, A.RYCWH0, D.XMBH00, D.XMMC00, D.XMGG00, "
                               "D.XMDW00, D.XMDJ01, D.BH0000, D.FPXMMC, D.XMSL00, D.HJJE00, D.JZJE00, NVL((select "
                               "Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = D.SFXMID and Z.YPBZ00 = D.SFYP00 and "
                               "Z.YBZXLB = :lvYBZXLB and Z.FBBH00 = 3 order by Z.YBZFBL limit 1), 0) as YBZFBL") +
                from + QStringLiteral(") H group by ") + keys + QStringLiteral(" order by H.ZYH000, H.BH0000, H.XMMC00"),
            binds);
        const int list = lines.column(QStringLiteral("XMDJ01")), ratio = lines.column(QStringLiteral("YBZFBL")),
                  amount = lines.column(QStringLiteral("HJJE00"));
        // The other branch reads these three from the view. Adding them here lets the code after
        // both branches find the same names.
        lines.columns << QStringLiteral("XMDJ00") << QStringLiteral("ZFBL00") << QStringLiteral("ZFJE00");
        for (QVariantList& row : lines.rows) {
          const Money percent = Money::fromVariant(row[ratio]);
          // Follows the column order above: price text, fraction, self-paid amount. For a list
          // price of 5, a ratio of 20 and an amount of 50 the row gets 5[20%], 0.2 and 10.
          row << PlainText(row[list]) + QLatin1Char('[') + PlainText(row[ratio]) + QStringLiteral("%]")
              << percent.times(Money::fromUnits(100)).toVariant()
              << Money::fromVariant(row[amount]).times(percent).times(Money::fromUnits(100)).toVariant();
        }
      } else {
        const QString keys = QStringLiteral(
            "A.ZYID00, A.ZYH000, A.XM0000, A.RYBQMC, A.RYCWH0, D.XMBH00, D.XMMC00, D.XMGG00, D.XMDW00, D.XMDJ00, "
            "D.BH0000, D.ZFBL00, D.FPXMMC");
        lines = printing::QueryDataSet(
            db,
            QStringLiteral("select ") + keys +
                QStringLiteral(", sum(D.XMSL00) as XMSL00, sum(D.HJJE00) as HJJE00, sum(D.ZFJE00) as ZFJE00, "
                               "sum(D.JZJE00) as JZJE00") +
                from + QStringLiteral(" group by ") + keys + QStringLiteral(" order by A.ZYH000, D.BH0000, D.XMMC00"),
            binds);
      }
      DropRestrictedStays(db, lines, &out.restricted);
      // The totals run over a stay's whole period and over BH0000, not over a single bill as in
      // the grouped layout. As there, a first pass sums and a second writes the sums to the rows.
      QHash<QString, std::pair<Money, Money>> totals;
      const int stay = lines.column(QStringLiteral("ZYID00")), item = lines.column(QStringLiteral("BH0000")),
                amount = lines.column(QStringLiteral("HJJE00")), self = lines.column(QStringLiteral("ZFJE00"));
      for (const QVariantList& row : lines.rows) {
        auto& t = totals[row[stay].toString() + QLatin1Char('|') + row[item].toString()];
        t.first += Money::fromVariant(row[amount]);
        t.second += Money::fromVariant(row[self]);
      }
      lines.columns << QStringLiteral("FPHJJE") << QStringLiteral("FPZFHJ");
      QSet<QString> stays;
      for (QVariantList& row : lines.rows) {
        const auto& t = totals[row[stay].toString() + QLatin1Char('|') + row[item].toString()];
        row << t.first.toVariant() << t.second.toVariant();
        stays.insert(row[stay].toString());
      }
      // Kept behind the totals, which read HJJE00 and ZFJE00 as amounts, because those two columns
      // are handed over here.
      PlainColumns(lines, {QStringLiteral("XMSL00"), QStringLiteral("XMDJ00"), QStringLiteral("HJJE00"), QStringLiteral("ZFJE00")});
      // Counts stays, since one stay is one printed unit here. billList is not filled: the rows
      // are summed over the days and carry no QDH000.
      out.bills = int(stays.size());
      lines = WardGroupedBillLines(db, std::move(lines), s, c.today, true);
      const QString page = QStringLiteral("QuickRep1");
      printing::PageSetup setup = OperatorPage(s);
      if (const QString error = ApplyRqdgscs(&setup, s.rqdgscs); !error.isEmpty()) {
        out.bill.message = error;
        return out;
      }
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD1")), page, {}, {}, {}, false};
      LayoutForm& f = *out.bill.form;
      f.SetPageSetup(page, setup);
      const auto shortDate = [](const QString& day) {
        return QDate::fromString(day, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd"));
      };
      f.SetValue(QStringLiteral("QRLabel38"), shortDate(c.fromDate) + QStringLiteral("~~") + shortDate(c.toDate));
      f.SetValue(QStringLiteral("QRLabel22"), s.operatorName);
      // With a chosen centre the items print no self-paid subtotal.
      if (c.centreChosen) f.HideItem(page, QStringLiteral("QRDBText29"));
      f.SetData(page, std::move(lines));
      return out;
    }
    case AllBillsLayout::Running: {
      DataSet lines = CodedLines(db, r);
      DropRestrictedStays(db, lines, &out.restricted);
      out.billList = BillList(lines);
      out.bills = int(out.billList.size());
      // Each bill's running figures, once per bill.
      lines.columns << QStringLiteral("YJKE00") << QStringLiteral("FYLJE0") << QStringLiteral("SYKE00");
      // Filled at a bill's first line and reused for its others, so GetBillRunningFigures runs
      // once per bill and not once per line.
      QHash<QString, QVariantList> figures;
      const int key = lines.column(QStringLiteral("QDHZYH"));
      for (size_t i = 0; i < lines.rows.size(); ++i) {
        const QString bill = lines.rows[i][key].toString();
        if (!figures.contains(bill)) {
          const BillRunningFigures f = GetBillRunningFigures(db, lines.value(i, QStringLiteral("ZYID00")).toLongLong(),
                                                             lines.value(i, QStringLiteral("QDH000")).toString());
          // The order is that of the three columns added above: deposits, charges, remaining, each
          // as text with two decimals.
          figures.insert(bill, {f.deposits.rounded(2).toString(2), f.charges.rounded(2).toString(2),
                                f.remaining.rounded(2).toString(2)});
        }
        // Appending a list to a list adds its three entries one by one, which gives each new
        // column its value.
        lines.rows[i] << figures.value(bill);
      }
      PlainColumns(lines, {QStringLiteral("XMSL00")});
      const QString page = QStringLiteral("QuickRep1");
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD")), page, {}, {}, {}, false};
      out.bill.form->SetValue(QStringLiteral("qrlbCZYXM_KSHL"), s.operatorName);
      out.bill.form->SetValue(QStringLiteral("qrlbYYMC_KSHL"), s.hospitalName + QStringLiteral("住院日清单") + c.titleSuffix);
      out.bill.form->SetData(page, std::move(lines));
      return out;
    }
    case AllBillsLayout::Plain: {
      DataSet lines = FractionLines(db, r);
      DropRestrictedStays(db, lines, &out.restricted);
      out.billList = BillList(lines);
      out.bills = int(out.billList.size());
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD")), kReport, {}, {}, {}, false};
      LayoutForm& f = *out.bill.form;
      f.SetValue(QStringLiteral("qrlbCZYXM"), s.operatorName);
      f.SetValue(QStringLiteral("qrlbYYMC"), s.hospitalName);
      // The rows are moved away here, so the list and the count of bills had to be taken before.
      f.SetData(kReport, WardPlainBillLines(db, std::move(lines), s.printSelfPaid));
      return out;
    }
    case AllBillsLayout::TwoColumn: {
      DataSet lines = FractionLines(db, r);
      DropRestrictedStays(db, lines, &out.restricted);
      // One row per bill for the bill columns, in the lines' order.
      DataSet bills;
      bills.columns = {QStringLiteral("QDHZYH"), QStringLiteral("QDH000"), QStringLiteral("ZYID00"),
                       QStringLiteral("RYCWH0"), QStringLiteral("XM0000"), QStringLiteral("ZYH000"),
                       QStringLiteral("RYBQMC")};
      // Built from the remaining lines and not from the listing, so a bill that was refused or has
      // no lines gets no header row. Several lines with one QDHZYH give a single row, taken from
      // the first of them.
      QSet<QString> seen;
      for (size_t i = 0; i < lines.rows.size(); ++i) {
        const QString key = lines.value(i, QStringLiteral("QDHZYH")).toString();
        if (seen.contains(key)) continue;
        seen.insert(key);
        QVariantList row;
        for (const QString& col : bills.columns) row << lines.value(i, col);
        bills.rows.push_back(row);
      }
      out.billList = BillList(lines);
      out.bills = int(bills.rows.size());
      const BillLayoutPage page = PageFromRqdgscs(s.rqdgscs);
      if (!page.error.isEmpty()) {
        out.bill.message = page.error;
        return out;
      }
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD_QL")), kReport, {}, {}, {}, false};
      LayoutForm& f = *out.bill.form;
      // A copy, because the orientation setting replaces the one that came with the page.
      printing::PageSetup setup = page.setup;
      setup.landscape = !BillPagePortrait(s.pageOrientation);
      f.SetPageSetup(kReport, setup);
      f.SetValue(QStringLiteral("qrlbCZYXM"), s.operatorName);
      f.SetValue(QStringLiteral("qrlbYYMC"), s.hospitalShortName);
      // Without the ratio both column headings name the price alone.
      if (!s.showRatio) {
        f.SetValue(QStringLiteral("QRLabel8"), QStringLiteral("收费标准"));
        f.SetValue(QStringLiteral("QRLabel19"), QStringLiteral("收费标准"));
      }
      WardBillSwitches sw;
      sw.hospitalShortName = s.hospitalShortName;
      sw.balanceLines = s.balanceLines;
      sw.balanceKind = s.balanceKind;
      sw.invoiceItemTotals = s.invoiceItemTotals;
      sw.showRatio = s.showRatio;
      sw.today = c.today;
      f.SetData(kReport, WardTwoColumnBills(db, bills, lines, sw));
      return out;
    }
    case AllBillsLayout::Coded: {
      DataSet lines = CodedLines(db, r);
      DropRestrictedStays(db, lines, &out.restricted);
      out.billList = BillList(lines);
      out.bills = int(out.billList.size());
      const BillLayoutPage page = PageFromRqdgscs(s.rqdgscs);
      if (!page.error.isEmpty()) {
        out.bill.message = page.error;
        return out;
      }
      // "YNN" prints the small report, "WUTREL" the site's form, the rest the coded bill.
      const WardCodedReport report = s.layoutFamily == QLatin1String("YNN")      ? WardCodedReport::Small
                                     : s.layoutFamily == QLatin1String("WUTREL") ? WardCodedReport::Site
                                                                                 : WardCodedReport::Coded;
      const QString reportPage = WardCodedPage(report);
      out.bill = FilledBill{std::make_unique<LayoutForm>(QStringLiteral("TfrmBQ_PreviewRQD_NEW")), reportPage, {}, {}, {}, false};
      LayoutForm& f = *out.bill.form;
      f.SetPageSetup(reportPage, page.setup);
      const QString title = report == WardCodedReport::Site
                                ? QStringLiteral("Varnesh省") + s.hospitalName + QStringLiteral("住院费用日清单")
                                : s.hospitalName + QStringLiteral("住院费用日清单");
      // The three reports have labels of different names for the same text, so title and operator
      // are addressed by report; a new report needs its names here and in the band choices below.
      const char* titleLabel = report == WardCodedReport::Site ? "QRLabel42" : report == WardCodedReport::Small ? "qrlbTitle1" : "QRLabel1";
      const char* operatorLabel = report == WardCodedReport::Site ? "qrlbCZYXM_1" : report == WardCodedReport::Small ? "qrlbCZYXM1" : "qrlbCZYXM";
      f.SetValue(QLatin1String(titleLabel), title + c.titleSuffix);
      f.SetValue(QLatin1String(operatorLabel), s.operatorName);
      if (report == WardCodedReport::Site) f.SetValue(QStringLiteral("QRLabel51"), c.todayText);
      if (s.layoutFamily == QLatin1String("YNNOZFBL")) HideWardRatioColumn(f, kReport);
      WardCodedSwitches sw;
      sw.report = report;
      sw.balanceLines = s.balanceLines;
      sw.balanceKind = s.balanceKind;
      sw.dayEnd = s.dayEnd;
      // Beside BVNRK, the window's day-span switch also turns this on; the period set below goes
      // along in either case.
      sw.perChargeTime = s.layoutFamily == QLatin1String("BVNRK") || c.billDaySpans;
      sw.fromDate = c.fromDate;
      sw.fromTime = c.fromTime;
      sw.toDate = c.toDate;
      sw.toTime = c.toTime;
      sw.today = c.today;
      sw.dayEndBalance = s.dayEndBalance;
      sw.insuredNotice = s.insuredNotice;
      // An unset wrapLongTexts counts as true here, while the item edits further down run only
      // when it is set. Unset therefore breaks long texts and leaves the form's own wrap setting
      // alone.
      sw.breakNamesAndSpecs = c.wrapLongTexts.value_or(true);
      WardCodedLayoutSwitches ls;
      ls.report = report;
      ls.reductionShown = c.reductionShown;
      ls.pageEndMark = r.pageEndMark;
      ls.printSelfPaid = s.printSelfPaid;
      ls.showRatio = s.showRatio;
      // Runs before the wrap, band and header changes below, so those are applied on top of what
      // it sets.
      WardCodedBeforePrint(f, ls);
      if (c.wrapLongTexts && report == WardCodedReport::Coded)
        for (const char* name : {"QRDBText6", "QRDBText7", "QRDBText11"})
          if (printing::LayoutItem* item = f.EditItem(reportPage, QLatin1String(name))) item->wrap = *c.wrapLongTexts;
      f.SetData(reportPage, WardCodedBillLines(db, std::move(lines), sw));
      // Each bill on pages of its own with ZY_RQDSFABRFYDY; without it the
      // bills run on and the coded and site reports print no page header.
      const char* group = report == WardCodedReport::Site ? "QRGroup3" : report == WardCodedReport::Small ? "QRGroup2" : "QRGroup1";
      if (printing::LayoutBand* b = f.EditBand(reportPage, QLatin1String(group))) b->newPage = s.billPerPage;
      if (!s.billPerPage && report != WardCodedReport::Small)
        SetBandHeightPx(f, reportPage, report == WardCodedReport::Site ? "QRBand7" : "PageHeaderBand1", 0);
      // The small report prints no page count.
      if (report == WardCodedReport::Coded) f.SetValue(QStringLiteral("qrlbZGYS"), kPageCount);
      if (report == WardCodedReport::Site) f.SetValue(QStringLiteral("qrlbZGYS1"), kPageCount);
      return out;
    }
    // Nothing is filled for this layout: the result comes back as it was constructed, with no form
    // and no message, so a caller has to handle the layout itself.
    case AllBillsLayout::Template:
      break;
  }
  return out;
}

}  // namespace his::daily_bills
