#pragma once
// The receipt formats of deposit collections and refunds (ZY_YJJDJGS): which
// layout or receipt-library kind a format prints on, and the values of every
// field. The preview layouts carry the printed captions and open the bill
// preview window; the direct layouts hold only what the pre-printed stock
// lacks and print at once on the current printer.
//
//   TfrmZYSF_YJJSheet_Preview / _Print: QuickRep1 ("0", "12"), QuickRep_vqko
//     ("17"), QuickRep_xwrb ("21")
//   TfrmZYSF_PringYJJSheet_KDWH / TfrmZYSF_PrintYJJ_KDWH ("1")
//   TfrmZYSF_PrintYJJSheet (QuickRep1) / TfrmZYSF_PrintYJJ00 (QuickRep_JKD000) ("2")
//   TfrmZYSF_YJJD003_Preview / _Print ("3"), TfrmZYSF_YJJD004_Preview / _Print
//     ("4", collections and refunds), TfrmZYSF_YJJD005_Preview / _Print ("13")
//   TfrmZYSF_PrintYJJTKSheet "退款打印" / TfrmZYSF_PrintYJJSheet_TK: the refund
//     voucher, QuickRepYJJTK and QuickRep_vqko ("17")
//   the receipt library: "5"-"9", "11", "14"-"16", "20"; stored templates:
//     "0" and "6" with a template number

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/db/money.h"
#include "printing/deposit_receipt.h"

namespace his::printing {

// What the session and the parameters decide about a receipt.
struct ReceiptSettings {
  QString format;                 // ZY_YJJDJGS, trimmed
  int templateNo = 0;             // ZY_PRINTYJJPJZDY
  int refundTemplateNo = 0;       // ZY_PRINTYJJPJTKZDY
  bool showBalance = false;       // ZY_YJJGS0_SFDYYE "Y"
  QString moneyFormat;            // MoneyFormat
  QString topLeftText;            // ZY_YJJDTOPLEFT as set ("-1,-1,-1,-1" when missing)
  double top = 10, left = 10;     // collection margins, mm
  double refundTop = 10, refundLeft = 10;  // ZY_YJJTKDTOPLEFT, else the collection's
  QString operatorName, operatorBadge, loginUser, hospitalName, hospitalShortName;
  QDateTime today;                // the workstation's clock
  QDateTime clock;                // the program's clock kept from the server
};
ReceiptSettings CurrentReceiptSettings();

// One receipt: the desk's texts and what the entry looked up for them.
struct ReceiptJob {
  DepositReceiptTexts texts;
  QString ward, bed, caseNo, receiptCount, originalReceiptNo;
};

// The derived values every format uses.
struct ReceiptAmounts {
  Money a;           // the amount text as money (blank or no number: 0)
  QString capitals;  // the words of |a|
  QString money;     // a with the picture "#.00"
};
ReceiptAmounts AmountsOf(const QString& amountText);
// The amount text as money; 0 for a blank text or one that is no number.
Money AmountOfText(const QString& text);

// The thirteen texts the receipt library gets for a kind.
QStringList LibraryTexts(int kind, bool refund, bool preview, const ReceiptJob& job, const ReceiptSettings& s,
                         const QString& cardNo, const QString& insuredMarker);

// The routines behind the entries (preview true: PreviewYJJReceipt /
// PreviewYJJRefund). Failures are shown to the operator, never thrown.
void RunCollectionReceipt(Database& db, const ReceiptJob& job, bool preview);
void RunRefundReceipt(Database& db, const ReceiptJob& job, bool preview);

// "4" collection, any other value a refund: the bill kind of the next preview
// of the two-copy layout.
QString& YJJD004PreviewKind();

// "打印预交金票据失败，请补打预交金票据！" with the reason under it; while a
// reprint mark is set, "预交金票据补打失败,请重新补打!".
void ShowReceiptPrintFailure(const QString& reason);
// Sends a direct print to the sink (the current printer by default).
QString PrintReceiptReport(const PreparedReport& report);
QDateTime ReceiptNow();

}  // namespace his::printing
