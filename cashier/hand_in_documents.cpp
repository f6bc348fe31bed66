#include "cashier/hand_in_documents.h"

#include <QSqlQuery>
#include <stdexcept>

#include "cashier/hand_in_document_reads.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

HandInDocument DocumentAfterHandIn(const QString& slipFormat, const QString& slipMode) {
  if (slipFormat == QLatin1String("0"))
    return slipMode == QLatin1String("N") ? HandInDocument::CashierDailyReport : HandInDocument::Slip;
  return DocumentOfReprint(slipFormat);
}

HandInDocument DocumentOfReprint(const QString& slipFormat) {
  if (slipFormat == QLatin1String("0")) return HandInDocument::CashierDailyReport;
  if (slipFormat == QLatin1String("2") || slipFormat == QLatin1String("3")) return HandInDocument::CashIncomeSheet;
  return HandInDocument::HandInDailyReport;
}

SlipLayout SlipLayoutFor(const QString& slipFormat) {
  return slipFormat == QLatin1String("0") ? SlipLayout::PrintSheetTLMRH : SlipLayout::PrintSheet;
}

QString SlipLayoutName(SlipLayout layout) {
  return layout == SlipLayout::PrintSheet ? QStringLiteral("TfrmJKD_PrintSheet")
                                          : QStringLiteral("TfrmJKD_PrintSheet_TLMRH");
}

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

// The line "现金总计" or "转账总计": the amount in words and in figures.
QString TotalInWords(const Money& total) {
  return total.isZero() ? QString() : FormatAmountCapitals(total) + "(￥" + Money0(total) + ")";
}

}  // namespace

LabelValues TakingsSummary(Database& db, qint64 handIn) {
  // Collected and refunded amounts start at "0", net ones empty.
  Money amount[2][4];
  bool touched[2][4] = {};
  QString arrearsCollected, arrearsRefunded;
  QSqlQuery q = db.select(QStringLiteral("select JFLBID, ZFFS00, JFBZ00, sum(JFJE00) from ZY_BRJFB0 "
                                         "where JKBID0 = :h group by JFLBID, ZFFS00, JFBZ00 "
                                         "order by JFLBID, ZFFS00, JFBZ00"),
                          {{QStringLiteral(":h"), handIn}});
  while (q.next()) {
    const int kind = q.value(0).toInt();
    if (q.value(0).isNull() || (kind != 2 && kind != 0)) continue;
    const int row = kind == 2 ? 0 : 1;
    const int method = q.value(1).toInt();
    const Money sum = Money::fromVariant(q.value(3));
    const bool cash = method == 1;
    const bool transfer = method == 2 || method == 8 || method == 3 || method == 4;
    if (!cash && !transfer) {
      if (row == 1 && method == 9)
        (sum > Money() ? arrearsCollected : arrearsRefunded) = "(欠:" + PlainAmount(sum) + ")";
      continue;
    }
    const int column = (q.value(2).toString().trimmed() == QLatin1String("0") ? 0 : 2) + (cash ? 0 : 1);
    amount[row][column] += sum;
    touched[row][column] = true;
  }
  LabelValues v;
  Money total[2];  // cash, transfer
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column)
      v.insert(kCells[row][column], touched[row][column] ? Money0(amount[row][column]) : QString());
    for (int channel = 0; channel < 2; ++channel) {
      const Money net = amount[row][channel] + amount[row][2 + channel];
      v.insert(kCells[row][4 + channel], net.isZero() ? QString() : Money0(net));
      total[channel] += net;
    }
  }
  v.insert(QStringLiteral("qrlbXJJE00"), TotalInWords(total[0]));
  v.insert(QStringLiteral("qrlbZZJE00"), TotalInWords(total[1]));
  v[QStringLiteral("qbXJ_YS")] += arrearsCollected;
  v[QStringLiteral("qrXJ_YT")] += arrearsRefunded;
  return v;
}

std::vector<LabelValues> HandInSlipPages(Database& db, const QString& handInText, const QString& slipNo,
                                         SlipLayout layout) {
  const qint64 handIn = HandInNumber(handInText);
  const bool tlmrh = layout == SlipLayout::PrintSheetTLMRH;
  LabelValues heading;
  heading.insert(QStringLiteral("qrlbPJH000"), handInText);
  heading.insert(QStringLiteral("qrlbJKDNO0"), slipNo);
  const PaymentPeriod period = ReadPaymentPeriod(db, handIn);
  heading.insert(QStringLiteral("qrlbCZRQ00"), period.start + "至" + period.end);

  const std::vector<ReceiptKindRow> kinds = ReadReceiptKinds(db, handIn);
  QString cashierId;
  if (!kinds.empty()) {
    heading.insert(QStringLiteral("qrlb_ZBSJ"), FormatDateCn(kinds.front().handInDate) + " " + kinds.front().handInTime);
    heading.insert(QStringLiteral("qrlbSFY000"), kinds.front().cashierName);
    heading.insert(QStringLiteral("qrlbCZY000"), kinds.front().operatorName);
    cashierId = kinds.front().cashierId;
  }

  LabelValues first = TakingsSummary(db, handIn);
  QString notes;
  if (tlmrh) {
    const Money commercial = CommercialInsurance(db, handIn);
    if (!commercial.isZero()) notes += " [商保支付:" + PlainAmount(commercial) + "元]";
  }
  if (!cashierId.isEmpty()) {
    const TakenBackReceipts back = ReadTakenBackReceipts(db, period, cashierId.toLongLong());
    const QString text = "预交金退出票据金额:" + PlainAmount(back.amount) + "元,票据数:" + QString::number(back.count);
    if (!back.amount.isZero()) notes = tlmrh ? notes + " " + text : text;
    else if (!tlmrh) notes.clear();
  }
  first.insert(QStringLiteral("qrlbYJJHSXX"), notes);

  const std::vector<ItemLine> lines = ReadItemLines(db, handIn, false);
  std::vector<const ReceiptKindRow*> paperKinds;
  for (const ReceiptKindRow& k : kinds)
    if (k.hasKind) paperKinds.push_back(&k);
  const size_t pageCount = std::max<size_t>({1, (lines.size() + 19) / 20, (paperKinds.size() + 3) / 4});
  std::vector<LabelValues> pages(pageCount, heading);
  for (auto it = first.cbegin(); it != first.cend(); ++it) pages.front().insert(it.key(), it.value());
  for (size_t i = 0; i < lines.size(); ++i) {
    const QString slot = QString::number(i % 20 + 1);
    pages[i / 20].insert("qrlb_FP" + slot, lines[i].name);
    pages[i / 20].insert("qrlb_VU" + slot, Money0(lines[i].amount));
  }
  const auto cell = [](const Money& m) { return m.rounded(2).isZero() ? QString() : Money0(m); };
  for (size_t i = 0; i < paperKinds.size(); ++i) {
    const ReceiptKindRow& k = *paperKinds[i];
    LabelValues& page = pages[i / 4];
    const QString slot = QString::number(i % 4 + 1);
    page.insert("qrlb_PJ" + slot, k.name);
    page.insert("qrlb_PJQSH" + slot, k.first);
    page.insert("qrlb_PJZZH" + slot, k.last);
    page.insert("qrlb_ZFS" + slot, tlmrh ? k.voided + "(" + PlainAmount(k.voidedAmount) + ")" : k.voided);
    page.insert("qrlb_XJJE" + slot, cell(k.cash));
    page.insert("qrlb_ZZJE" + slot, cell(k.transfer));
    page.insert("qrlb_grzh" + slot, cell(k.personalAccount));
    page.insert("qrlb_TJ" + slot, cell(k.pooledFund));
  }
  return pages;
}

CashierDailyReport CashierDailyReportOf(Database& db, const QString& handInText, const QString& slipNo,
                                        const QString& hospitalShortName) {
  const qint64 handIn = HandInNumber(handInText);
  LabelValues heading;
  heading.insert(QStringLiteral("qrlbRBB_NAME"), hospitalShortName.trimmed() + "收费员日报表(住院)");
  heading.insert(QStringLiteral("qrlbPJH000"), handInText);
  heading.insert(QStringLiteral("qrlbJKDNO0"), slipNo);
  CashierDailyReport report;
  const std::vector<ReceiptKindRow> kinds = ReadReceiptKinds(db, handIn);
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
  if (!period.empty()) {
    const TakenBackReceipts back = ReadTakenBackReceipts(db, period, period.cashierId);
    if (!back.amount.isZero())
      notes += "预交金退出票据金额:" + PlainAmount(back.amount) + "元,票据数:" + QString::number(back.count);
  }
  first.insert(QStringLiteral("qrlbYJJHSXX"), notes);

  const std::vector<ItemLine> lines = ReadItemLines(db, handIn, true);
  report.pages.assign(std::max<size_t>(1, (lines.size() + 19) / 20), heading);
  for (auto it = first.cbegin(); it != first.cend(); ++it) report.pages.front().insert(it.key(), it.value());
  for (size_t i = 0; i < lines.size(); ++i) {
    const QString slot = QString::number(i % 20 + 1);
    report.pages[i / 20].insert("qrlb_FP" + slot, lines[i].name);
    report.pages[i / 20].insert("qrlb_VU" + slot, PlainAmount(lines[i].amount));
  }
  return report;
}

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

  QString shownStart = period.start;
  if (!period.empty()) {
    const QVariant previous = db.scalar(
        QStringLiteral("select max(JFRQ00 || ' ' || JFSJ00) from ZY_BRJFB0 where JKBID0 = "
                       "(select max(JKDH00) from BM_JKB000 where SFY000 = :c and JKDH00 < :h)"),
        {{QStringLiteral(":c"), period.cashierId}, {QStringLiteral(":h"), handIn}});
    if (!previous.isNull() && !previous.toString().trimmed().isEmpty()) shownStart = previous.toString().trimmed();
  }
  v.insert(QStringLiteral("qrlbCZRQ00"), shownStart + "至" + period.end);
  if (period.empty()) return report;

  if (db.holdsWrites()) throw std::logic_error("住院收费员交款日报表: the session holds unfinished work");
  const QString key = db.scalar(QStringLiteral("select NVL(ZWXM00, XM0000) || '_' || XKH000 from BM_YGBM00 "
                                               "where YGBH00 = :c"),
                                {{QStringLiteral(":c"), period.cashierId}})
                          .toString();
  TransactionGuard tx(db);  // never committed: the batch goes with the rollback
  StoredProc p(db, QStringLiteral("SP_ZY_SFYXJ0_JKRBB0"));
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
  QSqlQuery q = db.select(QStringLiteral("select XMMC00, XMHJ00, XMBH01, XMBH02, FJXMMC from BM_JKRBTJ "
                                         "where ID0000 = :id order by SFY020"),
                          {{QStringLiteral(":id"), p.get(QStringLiteral("AD_ID0000"))}});
  const auto grouped = [](const QVariant& x) {
    return FormatMoneyPicture(Money::fromVariant(x), QStringLiteral("#,###.00"));
  };
  while (q.next())
    report.rows.push_back({q.value(0).toString().trimmed(), grouped(q.value(1)), grouped(q.value(2)),
                           QString::number(q.value(3).toLongLong()), q.value(4).toString().trimmed()});
  return report;
}

}  // namespace his::cashier
