#pragma once
// TfrmZYSF_PrintYbbrQD "住院日清单汇总": service half. An insured stay's
// summary whole, for one invoice item, or split at its class's self-pay
// limit (sums compared in exact cents), and its charge list for the
// insurer's program written whole in the peer's code page.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

#include "core/db/money.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_query_service.h"

namespace his::daily_bills {

// The stay's insured class: its name BRLBMC and self-pay limit ZYZFSX, or
// "非医保" and 0 without one.
struct InsuredClass {
  QString name = QStringLiteral("非医保");
  Money limit;
  bool insured() const { return name != QStringLiteral("非医保"); }
};
InsuredClass StayInsuredClass(Database& db, qint64 stayId);
// The stay's charge total from its documents.
Money StayChargeTotal(Database& db, qint64 stayId);

// The stays of an inpatient number (bound trimmed), newest first, with their
// admission dates.
std::vector<std::pair<qint64, QString>> StaysOfInpatientNo(Database& db, const QString& inpatientNo);
// The stay's daily bills (VW_ZY_RQD000) by list number.
BillListingSql StayBillsSql(qint64 stayId);

// The stay's item lines summed per item and price (BH0000, also as GJBM00,
// XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00): of one invoice item when
// `itemId` is given; ordered by BH0000, or by amount with `byAmount`.
printing::DataSet InsuredSummaryLines(Database& db, qint64 stayId, const QString& itemId, bool byAmount);

// The two lists of a split: the lines ordered by amount, split at the amount
// of the line where the running total first passes the limit (the summary
// layout keeps that amount in the first list, the two-column layout starts
// the second with it, ordered by code); when the total never passes it, the
// first list takes every line. The second list's total is the stay's total
// less the first's, so both add up to the stay.
struct SplitLists {
  printing::DataSet first, second;
  Money firstTotal, secondTotal;
  Money splitAmount;  // zero when the total never passed the limit
};
SplitLists SplitAtLimit(const printing::DataSet& byAmount, Money limit, Money stayTotal, bool twoColumn);

struct InsuredSummaryRequest {
  qint64 stayId = 0;
  bool twoColumn = false;     // ZY_RQDZZ0_SETUP0 "Y": TfrmZYSF_PreviewZYRQD_DL
  QString itemId, itemName;   // the chosen invoice item (single-item print), empty for the whole stay
};
// The whole stay's summary (or one invoice item's): one bill.
std::vector<FilledBill> PrintWholeSummary(Database& db, const BillPrintSettings& settings,
                                          const InsuredSummaryRequest& request);
// An insured stay at or over its self-pay limit: the two lists of the split,
// every invoice item.
std::vector<FilledBill> PrintSplitSummary(Database& db, const BillPrintSettings& settings,
                                          const InsuredSummaryRequest& request, Money limit, Money stayTotal);
// What "打印汇总单(&M)" prints: the split or the whole summary by the stay's class.
std::vector<FilledBill> FillInsuredSummary(Database& db, const BillPrintSettings& settings,
                                           const InsuredSummaryRequest& request);

// The charge list for the insurer's program.
struct ChargeListExport {
  QString exchangeDir;                         // YBExchangeDir
  QString institution = QStringLiteral("123456");  // ZY_YLJGBH
  QDateTime now;
  QByteArray codePage = "GBK";
};
// The 15-field lines of the stay, in amount order.
QStringList ChargeListLines(Database& db, qint64 stayId, const QString& institution);
// The file's name: institution, the inpatient number padded with "0" on the
// left to 12, the minute "yyyyMMddHHmm", ".txt".
QString ChargeListFileName(const QString& institution, const QString& inpatientNo, const QDateTime& now);
// Writes the file whole (or leaves none); the message to show, and whether
// the list went out.
struct ExportOutcome {
  bool written = false;
  QString title, text;
  QString path;
};
ExportOutcome ExportChargeList(Database& db, qint64 stayId, const ChargeListExport& settings);

}  // namespace his::daily_bills
