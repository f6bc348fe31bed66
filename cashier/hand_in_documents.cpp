/*
 * Builds the contents of the printed hand-in documents as maps from label names to text, leaving
 * the drawing to the caller. The slip format selects the document; each builder then checks the
 * hand-in number, gathers its figures and fills the labels. The slip and the cashier's daily
 * report share the takings summary and split their lines over pages, while the hand-in daily
 * report takes its rows from a stored procedure and the cash income sheet maps accounting codes to
 * cells. Label names are the contract with the print layouts, so renaming one here leaves its cell
 * unfilled.
 */
#include "cashier/hand_in_documents.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

#include "cashier/hand_in_document_reads.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

// Differs from a reprint in format "0" only: there the slip is printed unless the mode is "N",
// while a reprint gives the cashier's daily report whatever the mode.
HandInDocument DocumentAfterHandIn(const QString& slipFormat, const QString& slipMode) {
  if (slipFormat == QLatin1String("0"))
    return slipMode == QLatin1String("N") ? HandInDocument::CashierDailyReport : HandInDocument::Slip;
  return DocumentOfReprint(slipFormat);
}

// Any format other than "0", "2" and "3", an empty one included, falls to the hand-in daily
// report.
HandInDocument DocumentOfReprint(const QString& slipFormat) {
  if (slipFormat == QLatin1String("0")) return HandInDocument::CashierDailyReport;
  if (slipFormat == QLatin1String("2") || slipFormat == QLatin1String("3")) return HandInDocument::CashIncomeSheet;
  return HandInDocument::HandInDailyReport;
}

// Only format "0" uses the TLMRH layout, which also changes what the slip says about voided
// receipts and commercial insurance.
SlipLayout SlipLayoutFor(const QString& slipFormat) {
  return slipFormat == QLatin1String("0") ? SlipLayout::PrintSheetTLMRH : SlipLayout::PrintSheet;
}

QString SlipLayoutName(SlipLayout layout) {
  return layout == SlipLayout::PrintSheet ? QStringLiteral("TfrmJKD_PrintSheet")
                                          : QStringLiteral("TfrmJKD_PrintSheet_TLMRH");
}

// Blanks around the number are accepted, but empty text or "12a" throws. The builders call this
// before their first query, so a bad number is not silently looked up as 0.
qint64 HandInNumber(const QString& text) {
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok);
  if (!ok) throw std::invalid_argument("缴款单号[" + text.toStdString() + "]不是数字");
  return n;
}

namespace {

// The twelve cells by row (deposit income, other income) and column
// (collected cash, collected transfer, refunded cash, refunded transfer, net
// cash, net transfer).
const char* const kCells[2][6] = {
    {"qbXJ_YS", "qbZZ_YS", "qrXJ_YT", "qrZZ_YT", "qbXJ_YH", "qrZZ_YH"},
    {"qbXJ_XS", "qbZZ_XS", "qrXJ_XT", "qrZZ_XT", "qrXJ_XH", "qrZZ_XH"},
};

QString Money0(const Money& m) { return FormatMoneyPicture(m, QStringLiteral("0.00")); }

// The line "现金总计" or "转账总计": the amount in words and in figures. The
// capitals are of the absolute amount: money paid back says so in words too.
QString TotalInWords(const Money& total) {
  // A zero total gives no text, which leaves the line blank on paper.
  if (total.isZero()) return {};
  return (total < Money() ? QStringLiteral("负") : QString()) + FormatAmountCapitals(total) + "(￥" + Money0(total) + ")";
}

}  // namespace

// Sorts the hand-in's payments into the twelve cells, then derives the net cells and the two
// totals from them. The slip and the cashier's daily report both place the result on their first
// page.
LabelValues TakingsSummary(Database& db, qint64 handIn) {
  // Collected and refunded amounts start at "0", net ones empty.
  Money amount[2][4];
  // Tells a cell whose payments add up to zero, printed as "0.00", from a cell without payments,
  // which stays empty.
  bool touched[2][4] = {};
  QString arrearsCollected, arrearsRefunded;
  QSqlQuery q = db.select(QStringLiteral("select JFLBID, ZFFS00, JFBZ00, sum(JFJE00) from ZY_BRJFB0 "
                                         "where JKBID0 = :h group by JFLBID, ZFFS00, JFBZ00 "
                                         "order by JFLBID, ZFFS00, JFBZ00"),
                          {{QStringLiteral(":h"), handIn}});
  while (q.next()) {
    const int kind = q.value(0).toInt();
    // The null test is needed because toInt() turns null into 0, and kind 0 is counted as other
    // income. Kinds other than 2 and 0 are left out of the summary.
    if (q.value(0).isNull() || (kind != 2 && kind != 0)) continue;
    const int row = kind == 2 ? 0 : 1;
    const int method = q.value(1).toInt();
    const Money sum = Money::fromVariant(q.value(3));
    const bool cash = method == 1;
    const bool transfer = method == 2 || method == 8 || method == 3 || method == 4;
    // Methods outside cash and transfer add to no cell or total. Method 9 of other income is kept
    // as an arrears note instead, as collected when its sum is positive and as refunded otherwise.
    if (!cash && !transfer) {
      if (row == 1 && method == 9)
        (sum > Money() ? arrearsCollected : arrearsRefunded) = "(欠:" + PlainAmount(sum) + ")";
      continue;
    }
    // Columns 0 and 1 are collected cash and transfer, 2 and 3 the refunded ones. A deposit row
    // with JFBZ00 "1" and method 3 gives 2 + 1 = 3, the cell qrZZ_YT.
    const int column = (q.value(2).toString().trimmed() == QLatin1String("0") ? 0 : 2) + (cash ? 0 : 1);
    // Added rather than assigned, because methods 2, 3, 4 and 8 arrive as separate groups but
    // share the transfer column.
    amount[row][column] += sum;
    touched[row][column] = true;
  }
  LabelValues v;
  Money total[2];  // cash, transfer
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column)
      v.insert(kCells[row][column], touched[row][column] ? Money0(amount[row][column]) : QString());
    for (int channel = 0; channel < 2; ++channel) {
      // Refunds are added, so they have to come with a negative sum: 500 collected and -120
      // refunded give a net of 380. A net of zero is left empty.
      const Money net = amount[row][channel] + amount[row][2 + channel];
      v.insert(kCells[row][4 + channel], net.isZero() ? QString() : Money0(net));
      total[channel] += net;
    }
  }
  v.insert(QStringLiteral("qrlbXJJE00"), TotalInWords(total[0]));
  v.insert(QStringLiteral("qrlbZZJE00"), TotalInWords(total[1]));
  // The arrears notes are appended to cells filled by the loop above; done earlier, they would be
  // overwritten by its inserts. They come from other income but are shown in the cash cells of the
  // deposit row.
  v[QStringLiteral("qbXJ_YS")] += arrearsCollected;
  v[QStringLiteral("qrXJ_YT")] += arrearsRefunded;
  return v;
}

// Every page repeats the heading, the first page alone carries the takings and notes, and the item
// lines and receipt kinds fill their slots page by page.
std::vector<LabelValues> HandInSlipPages(Database& db, const QString& handInText, const QString& slipNo,
                                         SlipLayout layout) {
  const qint64 handIn = HandInNumber(handInText);
  const bool tlmrh = layout == SlipLayout::PrintSheetTLMRH;
  LabelValues heading;
  heading.insert(QStringLiteral("qrlbPJH000"), handInText);
  heading.insert(QStringLiteral("qrlbJKDNO0"), slipNo);
  const PaymentPeriod period = ReadPaymentPeriod(db, handIn);
  // A hand-in without payments prints just "至", as both ends are empty.
  heading.insert(QStringLiteral("qrlbCZRQ00"), period.start + "至" + period.end);

  const std::vector<ReceiptKindRow> kinds = ReadReceiptKinds(db, handIn);
  QString cashierId;
  // The hand-in's date, time and names are read from the first row, whether or not it has a
  // receipt kind. Without rows these labels are missing from the heading and no taken-back
  // receipts are looked up.
  if (!kinds.empty()) {
    heading.insert(QStringLiteral("qrlb_ZBSJ"), FormatDateCn(kinds.front().handInDate) + " " + kinds.front().handInTime);
    heading.insert(QStringLiteral("qrlbSFY000"), kinds.front().cashierName);
    heading.insert(QStringLiteral("qrlbCZY000"), kinds.front().operatorName);
    cashierId = kinds.front().cashierId;
  }

  LabelValues first = TakingsSummary(db, handIn);
  QString notes;
  // The commercial-insurance note belongs to the TLMRH layout alone.
  if (tlmrh) {
    const Money commercial = CommercialInsurance(db, handIn);
    if (!commercial.isZero()) notes += " [商保支付:" + PlainAmount(commercial) + "元]";
  }
  if (!cashierId.isEmpty()) {
    // The cashier comes from the receipt-kind view here, whereas the daily report takes the one
    // found in the payments.
    const TakenBackReceipts back = ReadTakenBackReceipts(db, period, cashierId.toLongLong());
    const QString text = "预交金退出票据金额:" + PlainAmount(back.amount) + "元,票据数:" + QString::number(back.count);
    // TLMRH appends the taken-back text to the insurance note; the other layout shows it alone. A
    // zero amount is not mentioned, even if receipts were counted.
    if (!back.amount.isZero()) notes = tlmrh ? notes + " " + text : text;
    else if (!tlmrh) notes.clear();
  }
  first.insert(QStringLiteral("qrlbYJJHSXX"), notes);

  const std::vector<ItemLine> lines = ReadItemLines(db, handIn, false);
  // These pointers refer into `kinds`, which must stay unchanged while they are used. Rows without
  // a kind have served the heading but take no slot.
  std::vector<const ReceiptKindRow*> paperKinds;
  for (const ReceiptKindRow& k : kinds)
    if (k.hasKind) paperKinds.push_back(&k);
  // Rounds both divisions up and keeps at least one page: 45 lines need (45 + 19) / 20 = 3 pages
  // and 5 kinds need (5 + 3) / 4 = 2, so 3 pages are made.
  const size_t pageCount = std::max<size_t>({1, (lines.size() + 19) / 20, (paperKinds.size() + 3) / 4});
  std::vector<LabelValues> pages(pageCount, heading);
  for (auto it = first.cbegin(); it != first.cend(); ++it) pages.front().insert(it.key(), it.value());
  for (size_t i = 0; i < lines.size(); ++i) {
    // Slots count from 1 on each page: line index 20 goes to the second page as qrlb_FP1 and
    // qrlb_VU1.
    const QString slot = QString::number(i % 20 + 1);
    pages[i / 20].insert("qrlb_FP" + slot, lines[i].name);
    pages[i / 20].insert("qrlb_VU" + slot, Money0(lines[i].amount));
  }
  // Rounds before testing, so that 0.004 gives an empty cell and not "0.00".
  const auto cell = [](const Money& m) { return m.rounded(2).isZero() ? QString() : Money0(m); };
  for (size_t i = 0; i < paperKinds.size(); ++i) {
    const ReceiptKindRow& k = *paperKinds[i];
    LabelValues& page = pages[i / 4];
    const QString slot = QString::number(i % 4 + 1);
    page.insert("qrlb_PJ" + slot, k.name);
    page.insert("qrlb_PJQSH" + slot, k.first);
    page.insert("qrlb_PJZZH" + slot, k.last);
    // TLMRH puts the voided amount in brackets after the voided numbers; the other layout prints
    // the numbers only.
    page.insert("qrlb_ZFS" + slot, tlmrh ? k.voided + "(" + PlainAmount(k.voidedAmount) + ")" : k.voided);
    page.insert("qrlb_XJJE" + slot, cell(k.cash));
    page.insert("qrlb_ZZJE" + slot, cell(k.transfer));
    page.insert("qrlb_grzh" + slot, cell(k.personalAccount));
    page.insert("qrlb_TJ" + slot, cell(k.pooledFund));
  }
  return pages;
}

// Uses the same takings and period as the slip, but returns the receipt kinds as one list beside
// the pages, so the item lines alone decide how many pages there are.
CashierDailyReport CashierDailyReportOf(Database& db, const QString& handInText, const QString& slipNo,
                                        const QString& hospitalShortName) {
  const qint64 handIn = HandInNumber(handInText);
  LabelValues heading;
  heading.insert(QStringLiteral("qrlbRBB_NAME"), hospitalShortName.trimmed() + "收费员日报表(住院)");
  heading.insert(QStringLiteral("qrlbPJH000"), handInText);
  heading.insert(QStringLiteral("qrlbJKDNO0"), slipNo);
  CashierDailyReport report;
  const std::vector<ReceiptKindRow> kinds = ReadReceiptKinds(db, handIn);
  // Rows without a receipt kind are included here, unlike on the slip.
  for (const ReceiptKindRow& k : kinds)
    report.kinds.push_back({k.name, k.first, k.last, k.voided, k.voidedAmount, k.cash, k.transfer,
                            k.personalAccount, k.pooledFund});
  if (!kinds.empty()) {
    heading.insert(QStringLiteral("qrlbZBSJ00"), FormatDateCn(kinds.front().handInDate) + " " + kinds.front().handInTime);
    heading.insert(QStringLiteral("qrlbSFY000"), kinds.front().cashierName);
    heading.insert(QStringLiteral("qrlbCZY000"), kinds.front().operatorName);
  }
  const PaymentPeriod period = ReadPaymentPeriod(db, handIn);
  heading.insert(QStringLiteral("qrlbCZRQ00"), period.start + "至" + period.end);

  LabelValues first = TakingsSummary(db, handIn);
  QString notes;
  const Money commercial = CommercialInsurance(db, handIn);
  if (!commercial.isZero()) notes += " [商保支付:" + PlainAmount(commercial) + "元]";
  // The cashier is known only through the payments, so without any the taken-back receipts are not
  // searched.
  if (!period.empty()) {
    const TakenBackReceipts back = ReadTakenBackReceipts(db, period, period.cashierId);
    if (!back.amount.isZero())
      notes += "预交金退出票据金额:" + PlainAmount(back.amount) + "元,票据数:" + QString::number(back.count);
  }
  first.insert(QStringLiteral("qrlbYJJHSXX"), notes);

  // Only lines marked in BZ0000 are printed here; the slip shows them all.
  const std::vector<ItemLine> lines = ReadItemLines(db, handIn, true);
  // 20 lines fit on one page and 21 need two; with no lines there is still one page for the
  // heading and takings.
  report.pages.assign(std::max<size_t>(1, (lines.size() + 19) / 20), heading);
  for (auto it = first.cbegin(); it != first.cend(); ++it) report.pages.front().insert(it.key(), it.value());
  for (size_t i = 0; i < lines.size(); ++i) {
    const QString slot = QString::number(i % 20 + 1);
    report.pages[i / 20].insert("qrlb_FP" + slot, lines[i].name);
    // Printed in the shortest form, so an amount of 12.50 reads "12.5" here and "12.50" on the
    // slip.
    report.pages[i / 20].insert("qrlb_VU" + slot, PlainAmount(lines[i].amount));
  }
  return report;
}

// Fills the labels first, then lets a stored procedure compute the rows into BM_JKRBTJ and reads
// them back before everything is rolled back. A refusal by the procedure is returned in the two
// message fields with the labels filled and no rows.
HandInDailyReport HandInDailyReportOf(Database& db, const QString& handInText, const QString& slipNo,
                                      const QString& hospitalShortName, const QString& operatorName) {
  const qint64 handIn = HandInNumber(handInText);
  HandInDailyReport report;
  LabelValues& v = report.values;
  v.insert(QStringLiteral("qrlbRBB_NAME"), hospitalShortName + "住院收费员交款日报表");
  v.insert(QStringLiteral("qrlbPJH000"), QString());
  v.insert(QStringLiteral("qrlbJKDNO0"), "缴款单号:" + slipNo);
  QSqlQuery h = db.select(QStringLiteral("select JKRQ00, JKSJ00 from BM_JKB000 where JKDH00 = :h"),
                          {{QStringLiteral(":h"), handIn}});
  v.insert(QStringLiteral("qrlblJKRQ00"),
           h.next() ? h.value(0).toString().trimmed() + " " + h.value(1).toString().trimmed() : QString());
  const PaymentPeriod period = ReadPaymentPeriod(db, handIn);
  v.insert(QStringLiteral("qrlbSFY000"), period.cashierName);
  v.insert(QStringLiteral("qrlbCZY000"), operatorName);

  // The printed period starts at the last payment of the cashier's previous hand-in. This affects
  // the label only: the procedure below still gets the first payment of this hand-in.
  QString shownStart = period.start;
  if (!period.empty()) {
    // The previous hand-in is the cashier's highest number below this one. If it has no payments
    // the maximum is null and the start is left as it was.
    const QVariant previous = db.scalar(
        QStringLiteral("select max(JFRQ00 || ' ' || JFSJ00) from ZY_BRJFB0 where JKBID0 = "
                       "(select max(JKDH00) from BM_JKB000 where SFY000 = :c and JKDH00 < :h)"),
        {{QStringLiteral(":c"), period.cashierId}, {QStringLiteral(":h"), handIn}});
    if (!previous.isNull() && !previous.toString().trimmed().isEmpty()) shownStart = previous.toString().trimmed();
  }
  v.insert(QStringLiteral("qrlbCZRQ00"), shownStart + "至" + period.end);
  // Without payments there is neither a period nor a cashier to give the procedure, so the report
  // ends with its labels only.
  if (period.empty()) return report;

  // The rollback below would also discard writes already pending on this session, so the report
  // refuses to start while there are any.
  if (db.holdsWrites()) throw std::logic_error("住院收费员交款日报表: the session holds unfinished work");
  // The procedure gets the cashier as a name, an underscore and XKH000 in one text, not as the
  // employee number.
  const QString key = db.scalar(QStringLiteral("select NVL(ZWXM00, XM0000) || '_' || XKH000 from BM_YGBM00 "
                                               "where YGBH00 = :c"),
                                {{QStringLiteral(":c"), period.cashierId}})
                          .toString();
  TransactionGuard tx(db);  // never committed: the batch goes with the rollback
  StoredProc p(db, QStringLiteral("SP_ZY_SFYXJ0_JKRBB0"));
  // Date and time go in separately; position 9 skips the blank, so "20240304 08:15:30" gives the
  // time "08:15:30".
  p.set(QStringLiteral("AS_KSRQ00"), period.startDate)
      .set(QStringLiteral("AS_KSSJ00"), period.start.mid(9, 8))
      .set(QStringLiteral("AS_JSRQ00"), period.endDate)
      .set(QStringLiteral("AS_JSSJ00"), period.end.mid(9, 8))
      .set(QStringLiteral("AS_SFY000"), key);
  p.exec();
  if (!p.succeeded()) {
    report.userMessage = p.userMessage();
    report.systemMessage = p.systemMessage();
    return report;
  }
  // Has to run while `tx` is open, because the rollback takes these rows away. ID0000 picks out
  // the batch this call has just produced.
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, XMHJ00, XMBH01, XMBH02, FJXMMC from BM_JKRBTJ "
                                         "where ID0000 = :id order by SFY020"),
                          {{QStringLiteral(":id"), p.get(QStringLiteral("AD_ID0000"))}});
  const auto grouped = [](const QVariant& x) {
    return FormatMoneyPicture(Money::fromVariant(x), QStringLiteral("#,###.00"));
  };
  // The rows are copied into the report as text, so it no longer depends on the table once the
  // function returns.
  while (q.next())
    report.rows.push_back({q.value(0).toString().trimmed(), grouped(q.value(1)), grouped(q.value(2)),
                           QString::number(q.value(3).toLongLong()), q.value(4).toString().trimmed()});
  return report;
}

namespace {

// The accounting line codes and their cells in format "2" and "3" (nullptr:
// not printed in that format).
struct LineCell {
  // XMBH00 of the accounting line, compared as text, so the leading zero counts: "1" would not
  // match "01".
  const char* code;
  const char* format2;
  const char* format3;
};
// The search takes the first match, so a code may appear once only. Where format "3" has a cell,
// its name is that of format "2" with "1" appended; codes without a cell there carry nullptr.
const LineCell kLineCells[] = {
    {"01", "qrlbYJJSR", "qrlbYJJSR1"},     {"02", "qrlbYSKSH", "qrlbYSKSH1"},     {"40", "qrlbsyjj", nullptr},
    {"41", "qrlbtyjj", nullptr},           {"03", "qrlbCYSK", "qrlbCYSK1"},       {"04", "qrlbCYSJ", "qrlbCYSJ1"},
    {"05", "qrlbBJXJ", "qrlbBJXJ1"},       {"06", "qrlbBJZP", "qrlbBJZP1"},       {"08", "qrlbYBJS", "qrlbYBJS1"},
    {"09", "qrlbSGPJ", nullptr},           {"38", "qrlbTSJS", nullptr},           {"12", "qrlbJZJE", "qrlbJZJE1"},
    {"45", "qrlbcyysk", "qrlbcyysk1"},     {"13", "qrlbYJJTC", "qrlbYJJTC1"},     {"14", "qrlbCZYFY", "qrlbCZYFY1"},
    {"15", "qrlbXJTC", "qrlbXJTC1"},       {"16", "qrlbYTHZZ", "qrlbYTHZZ1"},     {"17", "qrlbXJZC", "qrlbXJZC1"},
    {"77", "qrlbythpos", "qrlbythpos1"},   {"10", "qrlbBKXSJ", "qrlbBKXSJ1"},     {"19", "qrlbSHJSJ", "qrlbSHJSJ1"},
    {"20", "qrlbTKSJ", "qrlbTKSJ1"},       {"21", "qrlbTFYBK", "qrlbTFYBK1"},     {"22", "qrlbTYBK", "qrlbTYBK1"},
    {"23", "qrlbTJZK", "qrlbTJZK1"},       {"39", "QRLbtjmk", nullptr},           {"44", "qrlbtcyysk", "qrlbtcyysk1"},
    {"24", "qrlbYJJE", "qrlbYJJE1"},       {"25", "qrlbZPSR", "qrlbZPSR1"},       {"26", "qrlbYHKSR", "qrlbYHKSR1"},
    {"27", "qrlbBZZZQD", nullptr},         {"28", "qrlbYHK", nullptr},            {"29", "qrlbYB", "qrlbYB1"},
    {"30", "qrlbFZZFY", nullptr},          {"31", "qrlbJMYYF", nullptr},          {"33", "qrlbcyysk01", "qrlbcyysk011"},
    {"32", "qrlbJZYSK", "qrlbJZYSK1"},     {"34", "sswrje", "sswrje1"},           {"43", "qrlbZRZY", nullptr},
    {"42", "qrlbyyzf", "qrlbyyzf1"},       {"35", "qrlbXJJE00", "qrlbXJJE001"},   {"36", "qrlbHJJE00", nullptr},
    {"54", "qrlbWXZF00", nullptr},         {"55", "qrlbZFBZF0", nullptr},
};

// Printed in place of the insurance line when no scheme yields a row.
const QString kNoInsurance = QStringLiteral("其中：医保结算:0.00元");

// "<scheme> <amount>元" per scheme, one after the other.
QString SchemeLine(QSqlQuery q) {
  // Expects the name in the first column and the amount in the second. No rows give an empty line,
  // which the caller tests to put the no-insurance text in its place.
  QString line;
  while (q.next())
    line += q.value(0).toString().trimmed() + " " + Money0(Money::fromVariant(q.value(1))) + "元";
  return line;
}

// The insurance settled on the hand-in's invoices per scheme of the
// settlement; the commercial parts count unless the scheme's YBBHSB lists 14.
QString InsuranceLine(Database& db, qint64 handIn, bool insuredFeeCategoryOnly) {
  // The commas around both texts make 14 match as a whole entry only: "3,14" becomes ",3,14," and
  // matches, while "114" becomes ",114," and does not. On a match only GRZHZF and TCJJZF are
  // summed. The optional FBBH00 condition has to be joined in before the group by.
  return SchemeLine(db.select(
      QStringLiteral("select D.YBMC00, sum(case when INSTR(',' || NVL(trim(D.YBBHSB), '') || ',', ',14,') > 0 "
                     "then A.GRZHZF + A.TCJJZF else A.GRZHZF + A.TCJJZF + A.SBGRZH + A.SBTCJJ end) "
                     "from ZY_JZB000 A, ZY_PJSYQK B, IC_YBBRLB D "
                     "where A.PJH000 = B.PJH000 and A.YBLB00 = D.YBLB00 and A.FBBH00 = D.FBBH00 "
                     "and D.YBLB00 <> '0' and B.JKDID0 = :h") +
          (insuredFeeCategoryOnly ? QStringLiteral(" and D.FBBH00 = 3") : QString()) +
          QStringLiteral(" group by D.YBMC00 order by D.YBMC00"),
      {{QStringLiteral(":h"), handIn}}));
}

// One sum per ZPKHYH over the payments of method 8, each entry led by a blank. Refunds in that
// method lower the sum if they are stored as negative amounts.
QString BankLine(Database& db, qint64 handIn) {
  QSqlQuery q = db.select(QStringLiteral("select ZPKHYH, sum(JFJE00) from ZY_BRJFB0 where ZFFS00 = 8 "
                                         "and JKBID0 = :h group by ZPKHYH order by ZPKHYH"),
                          {{QStringLiteral(":h"), handIn}});
  QString line;
  while (q.next())
    line += " " + q.value(0).toString().trimmed() + " " +
            FormatMoneyPicture(Money::fromVariant(q.value(1)), QStringLiteral("#.00")) + "元";
  return line;
}

}  // namespace

// Any format but "3" uses the first page, in line with the sheet builder, which also treats only
// "3" specially.
QString CashIncomeSheetPage(const QString& format) {
  return format == QLatin1String("3") ? QStringLiteral("QuickRep2") : QStringLiteral("QuickRep1");
}

// Fills the sheet for format "3" or, with any other format, the one of format "2". Fixed labels
// come first, then the accounting lines, whose inserts may replace values set before them; the
// computed income line comes last because it needs the amounts gathered on the way.
LabelValues CashIncomeSheetOf(Database& db, const QString& handInText, const QString& slipNo,
                              const CashIncomeSheetOptions& o) {
  const qint64 handIn = HandInNumber(handInText);
  const bool three = o.format == QLatin1String("3");
  // Gives the label name for the current format, following the rule that format "3" appends "1":
  // qrlbCZRQ00 becomes qrlbCZRQ001.
  const auto cell = [three](const char* format2) { return three ? QString::fromLatin1(format2) + "1" : QString::fromLatin1(format2); };
  LabelValues v;
  // The payment title is used only outside format "3" and only for hospitals listed in the
  // options; otherwise the sheet carries the audit title.
  const bool paidIn = !three && o.paidInTitleHospitals.contains(o.deptHospitalId.trimmed());
  v.insert(cell("qrlbRPName"), o.hospitalShortName + (paidIn ? "住院现金收入缴款表" : "住院现金收入审核表"));
  v.insert(cell("qrlbJKXH00"), slipNo.trimmed());
  v.insert(three ? QStringLiteral("qrlb_SFY0001") : QStringLiteral("qrlb_SFY000"),
           db.scalar(QStringLiteral("select max(SFYXM0) from VW_ZY_JKB000 where JKDH00 = :h"),
                     {{QStringLiteral(":h"), handIn}})
               .toString()
               .trimmed());

  // The period since the cashier's previous inpatient hand-in.
  QSqlQuery h = db.select(QStringLiteral("select JKRQ00, JKSJ00, SFY000 from BM_JKB000 "
                                         "where JKDH00 = :h and MZBZ00 = 1"),
                          {{QStringLiteral(":h"), handIn}});
  QString period;
  // A number without a row with MZBZ00 = 1 leaves the period empty.
  if (h.next()) {
    const QString date = h.value(0).toString().trimmed(), time = h.value(1).toString().trimmed();
    const QString end = date + " " + time;
    // The period is then the day up to the hand-in, whatever came before: 20240301 08:00:00 gives
    // a start of 20240229 08:00:00.
    if (three && o.periodOfOneDay) {
      period = QDate::fromString(date, QStringLiteral("yyyyMMdd")).addDays(-1).toString(QStringLiteral("yyyyMMdd")) +
               " " + time + "至 " + end;
    } else {
      const QString previous =
          db.scalar(QStringLiteral("select max(JKRQ00 || ' ' || JKSJ00) from BM_JKB000 "
                                   "where JKDH00 < :h and MZBZ00 = 1 and SFY000 = :c"),
                    {{QStringLiteral(":h"), handIn}, {QStringLiteral(":c"), h.value(2)}})
              .toString()
              .trimmed();
      // One second is added so that the period does not overlap the previous hand-in. For the
      // cashier's first one nothing stands before "至".
      period = (previous.isEmpty() ? QString() : AddOneSecond(previous)) + "至 " + end;
    }
  }
  v.insert(cell("qrlbCZRQ00"), period);

  // Format "3" limits this line to schemes with FBBH00 = 3, format "2" takes every scheme but "0".
  const QString insurance = InsuranceLine(db, handIn, three);
  if (three) {
    // Leaves out FBBH00 1 and 3, so no scheme already in the insurance line is printed twice.
    // These amounts are JZJE00, not the insurance parts.
    const QString others = SchemeLine(db.select(
        QStringLiteral("select D.YBMC00, sum(A.JZJE00) from ZY_JZB000 A, ZY_PJSYQK B, IC_YBBRLB D "
                       "where A.PJH000 = B.PJH000 and A.YBLB00 = D.YBLB00 and A.FBBH00 = D.FBBH00 "
                       "and B.JKDID0 = :h and D.FBBH00 not in (1, 3) group by D.YBMC00 order by D.YBMC00"),
        {{QStringLiteral(":h"), handIn}}));
    v.insert(QStringLiteral("QRLabel158"), (insurance.isEmpty() ? kNoInsurance : insurance) + others);
    // With this option one total of the deposits paid by method 8 replaces the list per ZPKHYH,
    // and other kinds of payment are left out.
    if (o.depositBankCardsOnly) {
      const Money cards = Money::fromVariant(db.scalar(
          QStringLiteral("select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where ZFFS00 = 8 and JFLBID = 2 "
                         "and JKBID0 = :h"),
          {{QStringLiteral(":h"), handIn}}));
      v.insert(QStringLiteral("QRLabel159"), "银行卡:" + FormatMoneyPicture(cards, QStringLiteral("#.00")) + "元");
    } else {
      v.insert(QStringLiteral("QRLabel159"), BankLine(db, handIn));
    }
  } else {
    v.insert(QStringLiteral("QRLabel1"), QString());
    v.insert(QStringLiteral("QRRichText1"), insurance.isEmpty() ? kNoInsurance : insurance);
    v.insert(QStringLiteral("QRLabel7"), BankLine(db, handIn));
    // Defaults for codes 40 and 41; the loop below replaces them when the hand-in has such a line,
    // so they must be set before it.
    v.insert(QStringLiteral("qrlbsyjj"), QStringLiteral("0.00"));
    v.insert(QStringLiteral("qrlbtyjj"), QStringLiteral("0.00"));
  }

  QHash<QString, Money> last;  // the amount of the last line of each code
  QSqlQuery q = db.select(QStringLiteral("select XMBH00, XMMC00, XMJE00, BEIZHU from BM_JKKJMX "
                                         "where JKDH00 = :h and BZ0000 = '1' order by XMXH00"),
                          {{QStringLiteral(":h"), handIn}});
  // Lines come in XMXH00 order and insert replaces, so if a code occurs twice the later line
  // decides both its cell and the amount used for the income line.
  while (q.next()) {
    const QString code = q.value(0).toString().trimmed();
    const auto it = std::find_if(std::begin(kLineCells), std::end(kLineCells),
                                 [&](const LineCell& c) { return code == QLatin1String(c.code); });
    // Codes that the table does not know are passed over without an error.
    if (it == std::end(kLineCells)) continue;
    const Money amount = Money::fromVariant(q.value(2));
    last.insert(code, amount);
    const char* name = three ? it->format3 : it->format2;
    // A code without a cell in this format also sets no caption or note.
    if (!name) continue;
    v.insert(name, FormatMoneyPicture(amount, QStringLiteral("#,###.00")));
    const QString caption = q.value(1).toString().trimmed();
    const QString note = q.value(3).toString().trimmed();
    // Four codes fill a second label besides their amount: 01 and 02 print their note as the
    // receipt number range, 13 and 20 print the line's own name.
    if (code == QLatin1String("01"))
      v.insert(three ? "QRLabel160" : "QRLabel42", "备注：预交金收入收据起止号: " + note);
    else if (code == QLatin1String("02"))
      v.insert(three ? "QRLabel161" : "QRLabel43", (three ? "住院票据起止号: " : "      住院票据起止号: ") + note);
    else if (code == QLatin1String("13"))
      v.insert(three ? "QRLabel125" : "QRLabel20", caption);
    else if (code == QLatin1String("20"))
      v.insert(three ? "QRLabel136" : "QRLabel28", caption);
  }
  if (!three) {
    // A code without a line counts as zero, so the sums below work on an incomplete hand-in.
    const auto of = [&](const char* code) { return last.value(QString::fromLatin1(code)); };
    const Money income = of("02") - of("20");
    const Money cashOut = of("15") + of("16") + of("17") + of("21") - of("04");
    // The label is set to empty text when the option is off, so it is present in the result either
    // way.
    v.insert(QStringLiteral("QRlbsr0000"),
             o.incomeLine ? "收入(2-6):" + Money0(income) + ";  " + "实际现金退出(3.2+3.3+3.4+6.1-2.2):" + Money0(cashOut)
                          : QString());
  }
  return v;
}

}  // namespace his::cashier
