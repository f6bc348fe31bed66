#pragma once
// Deposit and deposit-refund receipts: the two entries every desk that books a
// deposit collection or refund calls after its commit, and the receipt record
// the bill preview window prints again on pre-printed stock.
//
// The entry looks up what the desk does not know (ward, bed, case number, how
// many deposit receipts the stay has), keeps the receipt in LastDepositReceipt
// and prints it in the hospital's receipt format (ZY_YJJDJGS): through the
// preview window when the operator's ZYYJJD is "N", else straight onto the
// stock of the current printer. A receipt that does not print tells the
// cashier to print it again ("打印预交金票据失败，请补打预交金票据！"); printing
// never commits or rolls back anything, so the booked payment stays.
//
// Database errors of the look-ups reach the caller as DbError.

#include <QDateTime>
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "printing/prepared_report.h"

namespace his::printing {

// The texts of one receipt, filled by name. receiptNo is the cashier's current
// number from the stock (GetCurrentPJH: kind 8 for a collection, 4 for a
// refund); a collection's number may carry the markers "查询浏览" (printed from
// a query view, at the start), "稽核" (an audit print, anywhere) or "补打" (a
// reprint, at the start).
struct DepositReceiptTexts {
  QString payMethod;     // payment method as the cashier sees it ("现金")
  QString patientName;
  QString recordNo;      // MRN000
  QString amount;        // a refund amount may be negative; blank: nothing prints
  QString idNumber;      // refund: the patient's identity document number
  QString transferUnit;  // paying unit of a transfer, unit of a refund (ZPDWMC)
  QString bank;          // bank of the cheque or card (ZPKHYH)
  QString accountNo;     // cheque, account or transaction number (ZPH000)
  QString documentNo;    // DJH000 of the payment row of ZY_BRJFB0
  QString receiptNo;     // number printed on the stock (markers above)
  QString balance;       // account balance after this payment; blank: none shown
  QString inpatientNo;   // ZYH000 (collection)
  double stayId = 0;     // ZYID00; 0: the stay in hospital now, by record number
};

// The last deposit or refund receipt of this program run.
struct LastDepositReceiptRecord {
  QString PayMethod, PatientName, RecordNo, Amount, IdNumber, TransferUnit, Bank, AccountNo, DocumentNo,
      ReceiptNo;
  QString InpatientNo;        // collections only
  QString WardName, BedNo;
  QString ReceiptCount = QStringLiteral("0");  // collections only
  QString CaseNo;             // collections only
  QString OriginalReceiptNo;  // PJXH00 of the receipt being refunded; set by the refund desk
};
LastDepositReceiptRecord& LastDepositReceipt();

// "Y" while the receipt query reprints a collection / a refund (format "17"
// then prints "补打:" before the number); "N" otherwise.
QString& DepositReprintFlag();
QString& RefundReprintFlag();
// One-shot: "Y" asks the next template-printed receipt for the audit mark.
QString& ReceiptAuditFlag();

// The entries.
void PrintYJJReceipt(Database& db, const DepositReceiptTexts& texts);
void PrintYJJRefundReceipt(Database& db, const DepositReceiptTexts& texts);

// The layouts' routines, as the entries and the preview window's overprint
// call them (the overprint passes LastDepositReceipt with stay id 0 and no
// balance).
void PreviewYJJReceipt(Database& db, const DepositReceiptTexts& texts);
void PrintYJJReceiptDirect(Database& db, const DepositReceiptTexts& texts);
void PreviewYJJRefund(Database& db, const DepositReceiptTexts& texts);
void PrintYJJRefundDirect(Database& db, const DepositReceiptTexts& texts);

// Where direct prints go: the current printer unless a test installs its own
// sink (empty result: printed; otherwise the reason). nullptr puts it back.
using ReceiptPrintSink = std::function<QString(const PreparedReport&)>;
void SetReceiptPrintSink(ReceiptPrintSink sink);
// The clock of "today" on the receipts; nullptr puts back the workstation's.
void SetReceiptClock(std::function<QDateTime()> clock);

}  // namespace his::printing
