#pragma once
// The documents of a registered hand-in (BM_JKB000 row JKDH00): which one a
// hand-in gets, and what each prints, label by label. The layouts belong to
// the printing subsystem, which puts these values on them and prints or
// previews them (printing/hand_in_print.h); the routines the cashier's forms
// call are in cashier/hand_in_print_routines.h.
//
// The hand-in number comes as the text the forms hold and is bound as a
// number; a text that is no hand-in number throws std::invalid_argument.
// Amounts are Money; the documents' number formats stay: "0.00", "#,###.00",
// "#.00". No widgets, no session globals. Throws DbError.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::cashier {

// The four documents (the cash income sheet in two formats).
enum class HandInDocument {
  CashierDailyReport,  // "收费员日报表(住院)", previewed
  Slip,                // the hand-in slip, printed straight onto pre-printed stock
  CashIncomeSheet,     // "住院现金收入审核表", formats "2" and "3", previewed
  HandInDailyReport,   // "住院收费员交款日报表", previewed
};

// PrintJKD's choice after a hand-in, by ZY_ZYJKDGS0 and the operator's ZYJKD0.
HandInDocument DocumentAfterHandIn(const QString& slipFormat, const QString& slipMode);
// PrintSFYDailyReport's choice for a reprint, by ZY_ZYJKDGS0.
HandInDocument DocumentOfReprint(const QString& slipFormat);

// The two slip layouts: the pre-printed form TfrmJKD_PrintSheet (reached only
// from the bill preview while ZY_ZYJKDGS0 is not "0") and its default
// variant TfrmJKD_PrintSheet_TLMRH.
enum class SlipLayout { PrintSheet, PrintSheetTLMRH };
SlipLayout SlipLayoutFor(const QString& slipFormat);
QString SlipLayoutName(SlipLayout layout);

// Values set by name on one page of a layout (names as the layout spells them).
using LabelValues = QHash<QString, QString>;

qint64 HandInNumber(const QString& text);

// The takings summary: the twelve cells (qbXJ_YS ... qrZZ_XH) of collected,
// refunded and net amounts of deposit income (JFLBID 2) and other income
// (JFLBID 0) by cash and transfer, and the totals in words qrlbXJJE00 and
// qrlbZZJE00. Cheque, bank card and the insurance methods count as transfer;
// arrears (method 9) of other income is noted beside the deposit cash cells.
LabelValues TakingsSummary(Database& db, qint64 handIn);

// The slip's pages: 20 item lines and 4 receipt kinds a page, further lines or
// kinds continue on the next page, which repeats the slip's heading; the
// summary, the totals and the notes print on the first.
std::vector<LabelValues> HandInSlipPages(Database& db, const QString& handIn, const QString& slipNo, SlipLayout layout);

// The cashier daily report "收费员日报表(住院)": its receipt kinds (the
// detail band) and the values of its pages. Only the item lines marked
// BZ0000 '1' print, 20 a page; a further page repeats the heading without
// the kinds.
struct ReceiptKindLine {
  QString name, first, last, voided;
  Money voidedAmount, cash, transfer, personalAccount, pooledFund;
};
struct CashierDailyReport {
  std::vector<ReceiptKindLine> kinds;
  std::vector<LabelValues> pages;
};
CashierDailyReport CashierDailyReportOf(Database& db, const QString& handIn, const QString& slipNo,
                                        const QString& hospitalShortName);

// The hand-in daily report "住院收费员交款日报表": the rows that
// SP_ZY_SFYXJ0_JKRBB0 computes for the hand-in's own first and last payment
// and its cashier, by SFY020, amounts as "#,###.00". The batch is written,
// read and rolled back in a transaction of its own: the session must hold no
// writes when it is called (std::logic_error otherwise). A hand-in without
// payments has no rows and calls nothing. The shown period starts at the last
// payment of the cashier's previous hand-in, when there is one.
struct DayReportRow {
  QString name, total, amount, papers, range;  // XMMC00, XMHJ00, XMBH01, XMBH02, FJXMMC
};
struct HandInDailyReport {
  LabelValues values;
  std::vector<DayReportRow> rows;
  QString userMessage, systemMessage;  // the procedure's refusal; empty when it ran
};
HandInDailyReport HandInDailyReportOf(Database& db, const QString& handIn, const QString& slipNo,
                                      const QString& hospitalShortName, const QString& operatorName);

// The cash income sheet "住院现金收入审核表" in format "2" (page QuickRep1)
// or "3" (page QuickRep2): the hand-in's accounting lines (BM_JKKJMX, BZ0000
// '1') in the cells of their two-digit codes as "#,###.00", the insurance
// settlements of its invoices per scheme (the settlement's own scheme), the
// bank-card takings, and the period since the cashier's previous hand-in.
struct CashIncomeSheetOptions {
  QString format;                   // ZY_ZYJKDGS0: "2" or "3"
  QString hospitalShortName;
  QString deptHospitalId;           // the session's DeptHospitalId
  QStringList paidInTitleHospitals; // hospitals whose format "2" is titled "住院现金收入缴款表"
  bool incomeLine = false;          // ZY_SFGWFTJKD: format "2" prints the income and cash-out line
  bool depositBankCardsOnly = true; // ZY_YJJYHKTCSFYXJTC "Y": format "3" prints the deposit bank-card total
  bool periodOfOneDay = false;      // ZY_JKRQXSSFAQDRBFS "Y": format "3" shows the day before the hand-in
};
QString CashIncomeSheetPage(const QString& format);
LabelValues CashIncomeSheetOf(Database& db, const QString& handIn, const QString& slipNo,
                              const CashIncomeSheetOptions& options);

}  // namespace his::cashier
