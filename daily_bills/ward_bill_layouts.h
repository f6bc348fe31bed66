#pragma once
// The ward layouts that print every bill of a run, each with its own header
// (the print-all routines of the query and summary windows choose them). The
// layouts read per-bill texts from their data set, so each bill carries its
// own figures and captions; these routines compute them.
// No widgets, no session globals; database errors reach the caller as DbError.
#include <QString>

#include "core/db/database.h"
#include "daily_bills/bill_detail_print.h"
#include "daily_bills/bill_text_service.h"
#include "printing/layout_form.h"
#include "printing/report_filler.h"

namespace his::daily_bills {

// What TfrmBQ_PreviewRQD_QL prints per bill besides the lines.
struct WardBillSwitches {
  QString hospitalShortName;
  bool balanceLines = false;  // XT_QDXXZHYE "Y"
  QString balanceKind;        // XT_QDXXZHYE_LX
  bool invoiceItemTotals = false;  // ZY_RQDFPXMSFDY "Y"
  bool showRatio = true;      // ZY_RQDSFXSZFBL not "N"
  QString today;              // "YYYY-MM-DD"
};

// TfrmBQ_PreviewRQD_QL: `bills` one row per bill (QDHZYH, QDH000, ZYID00,
// RYCWH0, XM0000, ZYH000, RYBQMC), `lines` the item lines of every bill
// (QDH000, ZYID00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00 a
// fraction). One row per printed row: a bill's items two to a row, its last
// one or two in the bill footer's final row, its totals over every item, the
// self-paid figures blank for a patient of fee category 1 or 3, and its
// hospital line and invoice-item line.
printing::DataSet WardTwoColumnBills(Database& db, const printing::DataSet& bills, const printing::DataSet& lines,
                                     const WardBillSwitches& switches);

// The reports of TfrmBQ_PreviewRQD_NEW: QuickRep the coded bill (names
// wrapped), QuickRep1 the small one without ratios ("YNN"), QuickRep2 the
// site's form ("WUTREL").
enum class WardCodedReport { Coded, Small, Site };
QString WardCodedPage(WardCodedReport report);

// TfrmBQ_PreviewRQD_NEW, every bill on pages of its own.
struct WardCodedSwitches {
  bool balanceLines = false;   // XT_QDXXZHYE "Y"
  QString balanceKind;         // XT_QDXXZHYE_LX
  QString dayEnd = QStringLiteral("23:59:59");  // ZY_RQDSJD
  bool perChargeTime = false;  // ZY_RQDZZ0_SETUP0 "BVNRK"
  QString fromDate, fromTime, toDate, toTime;  // the query's period (BVNRK)
  QString today;               // "YYYY-MM-DD"
  WardCodedReport report = WardCodedReport::Coded;
  // The coded report's hospital variants of the print-time balance (kinds
  // other than "1" and "2"): the unsettled balance at the bill day's end in
  // place of it, or the insured patients' notice beside it.
  bool dayEndBalance = false;
  bool insuredNotice = false;
  // The coded report's names and 规格 broken every 16 and 14
  // characters (off where ZY_QDDYSFGJNRCDZDHH asks them printed unbroken).
  bool breakNamesAndSpecs = true;
};
// The lines of every bill (QDHZYH, QDH000, ZYID00, CZRQ00, the bill's
// patient columns and XMMC00, XMGG00, GJBM00 ...), bills kept together, each
// given its bill's balance lines BRZHYE, BRZHYE2, BRZHYE3 and time span
// QZSJ00, names wrapped as the coded report prints them. The small report's
// statement (kind "2") reads the deposits and charges not yet settled on two
// lines; the site's report carries ZFJE_RATIO, each line's self-paid part
// (the ratio a percentage), for its self-paid sum.
printing::DataSet WardCodedBillLines(Database& db, printing::DataSet lines, const WardCodedSwitches& switches);
// Before the report: the reduction shown with ZY_ZYRDSFXSJMJE "Y", the
// page-end mark with ZY_SFXSYJSBZ not "N", the self-paid total unless
// ZY_QDSFDYZFJE is "N", the ratio column unless ZY_RQDSFXSZFBL is "N".
struct WardCodedLayoutSwitches {
  bool reductionShown = false;
  bool pageEndMark = false;
  bool printSelfPaid = true;
  bool showRatio = true;
  WardCodedReport report = WardCodedReport::Coded;
};
void WardCodedBeforePrint(printing::LayoutForm& form, const WardCodedLayoutSwitches& switches);

// The facts of the stays the rows (their ZYID00) name, read together.
QHash<qint64, StayBillFacts> StayBillFactsOf(Database& db, const printing::DataSet& rows);

// TfrmBQ_PreviewRQD.QuickRep: the lines of every bill (QDHZYH, ZYID00,
// HJJE00, ZFBL00 a fraction ...), each given its bill's self-paid caption
// ZF_CAPTION and total ZF_TOTAL: none for a stay of fee category 1 or 3, the
// caption only while ZY_QDSFDYZFJE is not "N" (`printSelfPaid`). Each bill
// sets its own, whatever the bill before it printed.
printing::DataSet WardPlainBillLines(Database& db, printing::DataSet lines, bool printSelfPaid);

// TfrmBQ_PreviewRQD1.QuickRep (`perStay` false: each bill, QDHZYH) and
// QuickRep1 (`perStay`: each stay's summary, ZYID00): the lines (ZYID00,
// HJJE00, ZFJE00 ...), each given its bill's hospital line HOSPITAL_LINE (the
// short name, with balance lines the deposits and the balance at print time,
// "可用额" for fee category 3) and its self-paid heading ZF_HEAD, caption
// ZFHJ_CAPTION and total ZFHJ_TOTAL (the sum of ZFJE00). A patient of fee
// category 1 or 3 prints no self-paid figure: heading, caption, total, the
// lines' ZFJE00 and the items' FPZFHJ stay blank for that bill. With
// ZY_QDSFDYZFJE "N" no bill prints the caption and
// total. Amounts print unmasked. `today` is "YYYY-MM-DD".
printing::DataSet WardGroupedBillLines(Database& db, printing::DataSet lines, const BillPrintSettings& settings,
                                       const QString& today, bool perStay);

// TfrmBQ_PreviewRQD1.QuickRep2: the lines of every bill (QDHZYH, QDH000,
// ZYID00 ...), each given its bill's balance line YJJYE: none without
// balance lines, the day's deposit and balance for kind "1", the account
// balance up to the bill day's end ZY_RQDSJD for kind "2", else the deposits
// and balance at print time (`today` "YYYY-MM-DD").
printing::DataSet WardNarrowBillLines(Database& db, printing::DataSet lines, const BillPrintSettings& settings,
                                      const QString& today);

}  // namespace his::daily_bills
