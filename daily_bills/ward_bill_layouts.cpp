/*
 * Computes the texts and totals that each ward bill prints and puts them into the bill's own data
 * rows, so that a printed row carries its figures with it. The line builders work out texts once
 * per bill or stay, keyed by QDHZYH or ZYID00, and append them as extra columns; the two-column
 * builder instead rebuilds the rows as bill head, item slots and repeated footer. Labels and
 * values are appended separately and match by position only, so both must change together.
 * WardCodedBeforePrint acts on the form, not on the data.
 */
#include "daily_bills/ward_bill_layouts.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include "core/db/money.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_text_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

using printing::DataSet;

namespace {

// The bill's hospital line: the short name, with the balance texts when the
// bills carry them.
QString HospitalLine(Database& db, const WardBillSwitches& s, const QString& billDate, qint64 stay) {
  if (!s.balanceLines) return s.hospitalShortName;
  // Kind "1" takes the figures of the bill's own day, hence billDate. Every other kind, an empty
  // one included, falls through to the print-time wording, which names s.today and asks for the
  // stay alone.
  if (s.balanceKind == QLatin1String("1"))
    return s.hospitalShortName + QStringLiteral(" (") + GetDayYJJText(db, billDate, stay) + QStringLiteral("、") +
           GetDayZHYEText(db, billDate, stay) + QStringLiteral(")");
  return s.hospitalShortName + QStringLiteral("(") + s.today + QStringLiteral(":预交总额:") + GetQDYJJEText(db, stay) +
         QStringLiteral("、余额(打印时):") + GetZHYEText(db, stay, false) + QStringLiteral(")");
}

// The patient's fee category, from the patient's record of the stay.
int FeeCategory(Database& db, qint64 stay) {
  // The stay leads to the patient through BRID00. A null result becomes 0 through toInt, which is
  // neither 1 nor 3, so the callers treat such a stay as one that prints self-paid figures.
  return db.scalar(QStringLiteral("select A.FBBH00 from BM_BRXXB0 A join ZY_BRXXB0 S on S.BRID00 = A.BRID00 "
                                  "where S.ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stay}})
      .toInt();
}

QString InvoiceLine(Database& db, const QString& billDate, qint64 stay) {
  // BH0000 fixes the order in which the invoice items appear in the line. With no rows for the day
  // and stay, InvoiceItemTotalsLine still gets an empty list and decides the text.
  const DataSet items = printing::QueryDataSet(
      db, QStringLiteral("select FPXMMC, FPHJJE from VW_ZY_RQDFPXMHZ where QDH000 = :lvQDH000 and ZYID00 = :lvZYID00 "
                         "order by BH0000"),
      {{QStringLiteral(":lvQDH000"), billDate}, {QStringLiteral(":lvZYID00"), stay}});
  std::vector<std::pair<QString, QVariant>> pairs;
  for (size_t r = 0; r < items.rows.size(); ++r)
    pairs.push_back({items.value(r, QStringLiteral("FPXMMC")).toString(), items.value(r, QStringLiteral("FPHJJE"))});
  return InvoiceItemTotalsLine(pairs);
}

// The small report's balance lines: the statement of kind "2" speaks of what
// is not yet settled and splits over its two labels.
BalanceLines SmallReportBalanceLines(Database& db, const WardCodedSwitches& s, const QString& day, qint64 stay) {
  // Only an enabled kind "2" has its own wording here; everything else, including switched-off
  // balance lines, takes the shared text.
  if (!s.balanceLines || s.balanceKind != QLatin1String("2"))
    return BillBalanceLines(db, s.balanceLines, s.balanceKind, day, stay, s.dayEnd, s.today);
  // Deposits and charges are read for the same day and stay, so their difference is a balance at
  // one moment. With 1000.00 paid and 350.00 charged the second line ends in 650.00; charges above
  // the deposits make it negative.
  const Money paid = GetQDYJJE(db, day, QString(), QStringLiteral("2"), stay);
  const Money charged = GetQDZFY(db, day, QString(), 1, stay);
  // The day must be eight digits: "20240305" prints as 2024-03-05. Any other form gives an invalid
  // QDate, whose text is empty, and the line then has no date.
  const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
  BalanceLines b;
  b.first = QStringLiteral("  截止至") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ") + s.dayEnd +
            QStringLiteral(",") + QStringLiteral(" 您的未结算预交金总额累计:") + YuanText(paid);
  b.second = QStringLiteral("  您的未结算住院费用累计:") + YuanText(charged) + QStringLiteral(",") + QStringLiteral(" 尚结存") +
             YuanText(paid - charged);
  return b;
}

}  // namespace

QString WardCodedPage(WardCodedReport report) {
  switch (report) {
    case WardCodedReport::Small: return QStringLiteral("QuickRep1");
    case WardCodedReport::Site: return QStringLiteral("QuickRep2");
    case WardCodedReport::Coded: break;
  }
  return QStringLiteral("QuickRep");
}

// Each bill picks its items by scanning all lines, so the lines need not be sorted by bill; items
// keep the order they have in the input. The price is one full pass over the lines for every bill.
DataSet WardTwoColumnBills(Database& db, const DataSet& bills, const DataSet& lines, const WardBillSwitches& s) {
  const QStringList billColumns = {QStringLiteral("QDHZYH"), QStringLiteral("QDH000"), QStringLiteral("ZYID00"),
                                   QStringLiteral("RYCWH0"), QStringLiteral("XM0000"), QStringLiteral("ZYH000"),
                                   QStringLiteral("RYBQMC")};
  const QStringList footer = {QStringLiteral("HJJE_TOTAL"), QStringLiteral("ZF_CAPTION"), QStringLiteral("ZFJE_TOTAL"),
                              QStringLiteral("ZF_YUAN"), QStringLiteral("HOSPITAL_LINE"), QStringLiteral("INVOICE_LINE")};
  DataSet out;
  // This order has to equal head + row + tail below: slots 1 and 2 come from the paired rows,
  // slots 3 and 4 from the final row, then the footer figures.
  out.columns = billColumns + SlotLabels(SlotKind::Item, 1) + SlotLabels(SlotKind::Item, 2) +
                SlotLabels(SlotKind::Item, 3) + SlotLabels(SlotKind::Item, 4) + footer;
  for (size_t b = 0; b < bills.rows.size(); ++b) {
    const QString day = bills.value(b, QStringLiteral("QDH000")).toString().trimmed();
    const qint64 stay = bills.value(b, QStringLiteral("ZYID00")).toLongLong();
    DataSet items;
    items.columns = lines.columns;
    Money total, selfPaid;
    for (size_t r = 0; r < lines.rows.size(); ++r) {
      // Day and stay must both match, since several patients have bills for the same day. Both
      // sides are trimmed so that padding in a fixed-width column does not split a bill.
      if (lines.value(r, QStringLiteral("QDH000")).toString().trimmed() != day ||
          lines.value(r, QStringLiteral("ZYID00")).toLongLong() != stay)
        continue;
      items.rows.push_back(lines.rows[r]);
      // Lines of 100.00 at 0.1 and 50.00 at 0.2 give a total of 150.00 and a self-paid part of
      // 10.00 + 10.00 = 20.00. Rounding waits until the sums are complete.
      const Money amount = Money::fromVariant(lines.value(r, QStringLiteral("HJJE00")));
      total += amount;
      // The ward bills' ratio is a fraction: no division by 100.
      selfPaid += amount.times(Money::fromVariant(lines.value(r, QStringLiteral("ZFBL00"))));
    }
    std::vector<std::pair<QString, QString>> finalRow;
    const DataSet pairs = TwoColumnData(items, SlotKind::Item, s.showRatio, &finalRow);
    const int category = FeeCategory(db, stay);
    const bool noSelfPaid = category == 1 || category == 3;
    QVariantList tail;
    // The labels of the final row are dropped here; only the sequence of the texts ties them to
    // the columns of slots 3 and 4.
    for (const auto& [label, text] : finalRow) tail << text;
    // For categories 1 and 3 the caption, amount and unit become empty strings rather than being
    // left out, because a missing cell would shift the hospital and invoice lines into the wrong
    // columns.
    tail << total.rounded(2).toString(2) << (noSelfPaid ? QString() : QStringLiteral("自付金额:"))
         << (noSelfPaid ? QString() : selfPaid.rounded(2).toString(2)) << (noSelfPaid ? QString() : QStringLiteral("元"))
         << HospitalLine(db, s, day, stay) << (s.invoiceItemTotals ? InvoiceLine(db, day, stay) : QString());
    QVariantList head;
    for (const QString& c : billColumns) head << bills.value(b, c);
    // Head and tail repeat on each printed row, so the bill's header and footer can be read from
    // any of them. A bill for which TwoColumnData returns no rows adds nothing to the output.
    for (const QVariantList& row : pairs.rows) out.rows.push_back(head + row + tail);
  }
  return out;
}

DataSet WardCodedBillLines(Database& db, DataSet lines, const WardCodedSwitches& s) {
  // Without a QDHZYH column every line falls under the empty key, and all of them share the texts
  // worked out for the first line.
  const int key = lines.column(QStringLiteral("QDHZYH"));
  lines.columns << QStringLiteral("QZSJ00") << QStringLiteral("BRZHYE") << QStringLiteral("BRZHYE2")
                << QStringLiteral("BRZHYE3");
  // Each bill's texts once, for all its lines.
  QHash<QString, QVariantList> perBill;
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    const QString bill = key >= 0 ? lines.rows[r][key].toString() : QString();
    // The first line of a bill supplies its day, charge day and stay; the later ones reuse the
    // stored texts, which spares the database a set of balance queries per line.
    if (!perBill.contains(bill)) {
      const QString day = lines.value(r, QStringLiteral("QDH000")).toString().trimmed();
      const QString chargeDay = lines.value(r, QStringLiteral("CZRQ00")).toString().trimmed();
      const qint64 stay = lines.value(r, QStringLiteral("ZYID00")).toLongLong();
      QString span, end = s.dayEnd;
      // The small report has no time span, so QZSJ00 stays empty. This branch appends the four
      // cells itself because its continue skips the append at the end of the loop.
      if (s.report == WardCodedReport::Small) {
        const BalanceLines b = SmallReportBalanceLines(db, s, day, stay);
        perBill.insert(bill, {span, b.first, b.second, b.warning});
        lines.rows[r] << perBill.value(bill);
        continue;
      }
      if (s.report == WardCodedReport::Coded && s.balanceLines && s.balanceKind == QLatin1String("2") &&
          s.perChargeTime) {
        // A bill on the first or last day of the query covers only its part of the day.
        const QString from = chargeDay == s.fromDate ? s.fromTime : QStringLiteral("00:00:00");
        // For a query from 08:00:00 on the 1st to 12:00:00 on the 3rd, the bill of the 1st spans
        // 08:00:00-23:59:59, that of the 2nd the whole day and that of the 3rd 00:00:00-12:00:00.
        // A query within one day applies both limits. The changed end also goes into the balance
        // lines below, so the statement and the printed span agree.
        end = chargeDay == s.toDate ? s.toTime : QStringLiteral("23:59:59");
        span = QStringLiteral(" ") + from + QStringLiteral("-") + end;
      }
      BalanceLines b = BillBalanceLines(db, s.balanceLines, s.balanceKind, day, stay, end, s.today);
      if (s.report == WardCodedReport::Coded && s.balanceLines && s.balanceKind != QLatin1String("1") &&
          s.balanceKind != QLatin1String("2")) {
        // If both variants are switched on, the day-end balance wins. It also empties the first
        // line, while the notice replaces only the second and leaves the first standing.
        if (s.dayEndBalance) {
          b.first.clear();
          b.second = DayEndBalanceText(db, day, stay);
        } else if (s.insuredNotice) {
          b.second = kInsuredBalanceNotice;
        }
      }
      // The order must follow the columns added above: QZSJ00, BRZHYE, BRZHYE2, BRZHYE3.
      perBill.insert(bill, {span, b.first, b.second, b.warning});
    }
    lines.rows[r] << perBill.value(bill);
  }
  if (s.report == WardCodedReport::Coded) {
    const std::pair<const char*, int> wraps[] = {{"XMGG00", 14}, {"XMMC00", 16}, {"GJBM00", 12}};
    for (const auto& [column, n] : wraps) {
      const int c = lines.column(QLatin1String(column));
      // GJBM00 is wrapped at 12 whatever breakNamesAndSpecs says; the switch governs only XMGG00
      // and XMMC00. A column the query did not supply is skipped.
      if (c < 0 || (!s.breakNamesAndSpecs && QLatin1String(column) != QLatin1String("GJBM00"))) continue;
      // Trailing padding is trimmed first so that it does not count towards the wrap width.
      for (QVariantList& row : lines.rows) row[c] = InsertWrapBlanks(row[c].toString().trimmed(), n);
    }
  }
  if (s.report == WardCodedReport::Site) {
    // The site's form prints its price, amount and ratio unmasked.
    const int amount = lines.column(QStringLiteral("HJJE00")), ratio = lines.column(QStringLiteral("ZFBL00"));
    // The ratio is a percentage in this report, and the factor fromUnits(100) stands in for the
    // division by 100: 200.00 at 15 gives 30.00. If either source column is absent the row still
    // gets an empty cell, which keeps it as long as the column list. The product is taken before
    // the same columns go to PlainColumns.
    lines.columns << QStringLiteral("ZFJE_RATIO");
    for (QVariantList& row : lines.rows)
      row << (amount < 0 || ratio < 0 ? QVariant()
                                      : Money::fromVariant(row[amount])
                                            .times(Money::fromVariant(row[ratio]))
                                            .times(Money::fromUnits(100))
                                            .toVariant());
    PlainColumns(lines, {QStringLiteral("XMDJ00"), QStringLiteral("HJJE00"), QStringLiteral("ZFBL00")});
  }
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  return lines;
}

// Each report has its own set of controls: the site's form reacts only to printSelfPaid, the small
// one to nothing, and the remaining switches apply to the coded page alone.
void WardCodedBeforePrint(printing::LayoutForm& form, const WardCodedLayoutSwitches& s) {
  if (s.report == WardCodedReport::Site) {
    if (!s.printSelfPaid) {
      form.SetValue(QStringLiteral("QRLabel54"), QString());
      form.SetValue(QStringLiteral("QRExpr6"), QString());
    }
    return;
  }
  if (s.report == WardCodedReport::Small) return;
  const QString page = QStringLiteral("QuickRep");
  if (!s.reductionShown) form.SetValue(QStringLiteral("QRExpr3"), QString());
  else form.SetValue(QStringLiteral("QRLabel25"), QStringLiteral("减免金额"));
  if (!s.pageEndMark) form.SetValue(QStringLiteral("QRLabel32"), QString());
  if (!s.printSelfPaid) {
    form.SetValue(QStringLiteral("QRLabel29"), QString());
    form.SetValue(QStringLiteral("QRExpr4"), QString());
  }
  if (!s.showRatio) RemoveRatioColumn(form, page, QStringLiteral("QRLabel16"), QStringLiteral("QRDBText5"));
}

// Collects each stay once, in the order first met, so that a single call reads the facts for all
// of them. Without a ZYID00 column the list is empty.
QHash<qint64, StayBillFacts> StayBillFactsOf(Database& db, const DataSet& rows) {
  const int column = rows.column(QStringLiteral("ZYID00"));
  QList<qint64> stays;
  QSet<qint64> seen;
  if (column >= 0)
    for (const QVariantList& row : rows.rows) {
      const qint64 stay = row[column].toLongLong();
      if (!seen.contains(stay)) {
        seen.insert(stay);
        stays << stay;
      }
    }
  return ReadStayBillFacts(db, stays);
}

DataSet WardPlainBillLines(Database& db, DataSet lines, bool printSelfPaid) {
  const int key = lines.column(QStringLiteral("QDHZYH"));
  // Each bill's self-paid total over its lines (the ratio a fraction).
  QHash<QString, Money> totals;
  // A separate first pass is needed because the first line of a bill already carries the total
  // over all its lines.
  for (size_t r = 0; r < lines.rows.size(); ++r)
    totals[key >= 0 ? lines.rows[r][key].toString() : QString()] +=
        Money::fromVariant(lines.value(r, QStringLiteral("HJJE00"))).times(Money::fromVariant(lines.value(r, QStringLiteral("ZFBL00"))));
  const QHash<qint64, StayBillFacts> facts = StayBillFactsOf(db, lines);
  lines.columns << QStringLiteral("ZF_CAPTION") << QStringLiteral("ZF_TOTAL");
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    // A stay with no entry in the facts gets a default-constructed StayBillFacts from value().
    const int category = facts.value(lines.value(r, QStringLiteral("ZYID00")).toLongLong()).feeCategory;
    const bool none = category == 1 || category == 3;
    const QString bill = key >= 0 ? lines.rows[r][key].toString() : QString();
    // The two cells follow different rules: printSelfPaid blanks the caption only, while the total
    // goes blank only for categories 1 and 3.
    lines.rows[r] << (none || !printSelfPaid ? QString() : QStringLiteral("自付金额:"))
                  << (none ? QString() : totals.value(bill).rounded(2).toString(2));
  }
  PlainColumns(lines, {QStringLiteral("XMSL00")});
  return lines;
}

DataSet WardGroupedBillLines(Database& db, DataSet lines, const BillPrintSettings& s, const QString& today,
                             bool perStay) {
  const int key = lines.column(perStay ? QStringLiteral("ZYID00") : QStringLiteral("QDHZYH"));
  const int stayColumn = lines.column(QStringLiteral("ZYID00"));
  const int self = lines.column(QStringLiteral("ZFJE00")), itemSelf = lines.column(QStringLiteral("FPZFHJ"));
  auto keyOf = [&](const QVariantList& row) { return key >= 0 ? row[key].toString() : QString(); };
  QHash<QString, Money> totals;
  // The totals are summed before the second loop, which blanks ZFJE00 in some rows and needs the
  // finished sum from the first row on. Without that column each total is zero.
  for (const QVariantList& row : lines.rows) totals[keyOf(row)] += Money::fromVariant(self >= 0 ? row[self] : QVariant());
  // Each stay's fee category and hospital line once, for all its bills.
  struct Stay {
    bool noSelfPaid;
    QString hospitalLine;
  };
  QHash<qint64, Stay> stays;
  const QHash<qint64, StayBillFacts> facts = StayBillFactsOf(db, lines);
  lines.columns << QStringLiteral("ZF_HEAD") << QStringLiteral("ZFHJ_CAPTION") << QStringLiteral("ZFHJ_TOTAL")
                << QStringLiteral("HOSPITAL_LINE");
  for (QVariantList& row : lines.rows) {
    // Without a stay column all rows count as stay 0 and share one hospital line.
    const qint64 stay = stayColumn >= 0 ? row[stayColumn].toLongLong() : 0;
    if (!stays.contains(stay)) {
      const int category = facts.value(stay).feeCategory;
      QString line = s.hospitalShortName;
      if (s.balanceLines)
        line += QStringLiteral("(") + today + QStringLiteral(":预交总额:") + GetQDYJJEText(db, stay) +
                (category == 3 ? QStringLiteral("、打印时可用额:") : QStringLiteral("、打印时余额:")) +
                GetZHYEText(db, stay, false) + QStringLiteral(")");
      stays.insert(stay, {category == 1 || category == 3, line});
    }
    // The reference stays valid for the rest of this pass, as the stay is already in the hash and
    // nothing is inserted until the next row.
    const Stay& st = stays[stay];
    if (st.noSelfPaid) {
      if (self >= 0) row[self] = QVariant();
      if (itemSelf >= 0) row[itemSelf] = QVariant();
    }
    // The heading depends on the fee category alone; caption and total also need printSelfPaid. So
    // a category 2 patient with the switch off still gets the heading.
    const bool total = !st.noSelfPaid && s.printSelfPaid;
    row << (st.noSelfPaid ? QString() : QStringLiteral("自  付"))
        << (total ? QStringLiteral("自付合计:") : QString())
        << (total ? totals.value(keyOf(row)).rounded(2).toString(2) : QString()) << st.hospitalLine;
  }
  PlainColumns(lines, {QStringLiteral("XMSL00"), QStringLiteral("HJJE00"), QStringLiteral("ZFJE00")});
  return lines;
}

DataSet WardNarrowBillLines(Database& db, DataSet lines, const BillPrintSettings& s, const QString& today) {
  const int key = lines.column(QStringLiteral("QDHZYH"));
  QHash<QString, QString> perBill;
  lines.columns << QStringLiteral("YJJYE");
  for (size_t r = 0; r < lines.rows.size(); ++r) {
    const QString bill = key >= 0 ? lines.rows[r][key].toString() : QString();
    if (!perBill.contains(bill)) {
      const QString day = lines.value(r, QStringLiteral("QDH000")).toString().trimmed();
      const qint64 stay = lines.value(r, QStringLiteral("ZYID00")).toLongLong();
      QString text;
      // Kind "2" is worded here because this layout has room for one line: deposits of 1000.00
      // less charges of 350.00 print as a balance of 650.00. The day appears as stored, without
      // dashes. The other kinds keep only the first of the shared balance lines.
      if (s.balanceLines && s.balanceKind == QLatin1String("2")) {
        const Money left = GetQDYJJE(db, day, QString(), QStringLiteral("2"), stay) - GetQDZFY(db, day, QString(), 1, stay);
        text = QStringLiteral("截止至") + day + QStringLiteral(" ") + s.dayEnd + QStringLiteral(",") +
               QStringLiteral(" 帐户余额") + YuanText(left);
      } else {
        text = BillBalanceLines(db, s.balanceLines, s.balanceKind, day, stay, s.dayEnd, today).first;
      }
      perBill.insert(bill, text);
    }
    lines.rows[r] << perBill.value(bill);
  }
  return lines;
}

}  // namespace his::daily_bills
