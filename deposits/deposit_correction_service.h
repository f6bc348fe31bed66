#pragma once
// The corrections of a deposit receipt already issued: the refund of one
// whole receipt, the void of one issued in error, the query of a period's
// payments, refunds and voids, and the reprint of one receipt on a new paper.
// The lists are read here with every condition bound; each correction runs
// its stored procedure (SP_ZY_BRYJJ0_TK0000, SP_ZY_BRYJJ0_ZUOFEI,
// SP_ZY_FPBD00_REG000) as one transaction that commits or leaves nothing.
// No widgets, no session globals: the forms pass the operator and switches.
// Database errors reach the caller as DbError.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/payment_list_service.h"

namespace his::deposits {

// ---- the approver's authorisation code ---------------------------------------

// The stored code of the approver's staff row (badge "FCT", not stopped);
// nullopt when there is none, and then no code is asked.
std::optional<QString> ApproverCode(Database& db);
// The typed code against the stored one: the typed text is encoded and
// compared, the stored one is never decoded.
bool ApproverCodeMatches(const QString& stored, const QString& typed);

// ---- the patient's card ----------------------------------------------------------

// The valid card (ZT0000 '1') of that number: its patient and stored password.
struct CardHolder {
  qint64 patientId = 0;
  QString cardNo, storedPassword;
};
std::optional<CardHolder> FindCardHolder(Database& db, const QString& cardNo);
// The typed card password against the stored one, the typed text encoded.
bool CardPasswordMatches(const CardHolder& holder, const QString& typed);

// ---- the lists ---------------------------------------------------------------

// The conditions the three forms share; blank texts and -1 are no condition.
struct PaymentSearch {
  QString from, to;        // "YYYYMMDD"
  qint64 cardPatient = 0;  // the patient of the card read (refund form)
  QString cardNo;          // the card number (void and query forms)
  QString stayNo;          // inpatient number
  QString name, sex;       // prefixes
  QString recordFrom, recordTo;
  QString amountFrom, amountTo;  // numbers as typed
  QString cashier;               // the cashier's name
  int ward = -1;
  QString bed;                   // the bed with the ward's prefix
  int deskWard = 0;              // the desk's own ward, 0 none
  QString payRestriction = "Y";  // "Y" or a list of method codes
};

// Why a search cannot run (an amount or a restriction that is not numbers);
// empty when it can.
QString SearchRefusal(const PaymentSearch& s);

// The refund form's list: open, positive deposit payments of the inpatient
// deposit account by cash, transfer, card or the two app methods; the
// inpatient number matches that stay only. Newest first.
Rows LoadRefundableReceipts(Database& db, const PaymentSearch& s);

// The void form's list: open payments and refunds with their paper's state
// PJZT00. Newest first.
Rows LoadVoidablePayments(Database& db, const PaymentSearch& s);

// The query's boxes and sort orders.
struct QueryBoxes {
  bool payments = true, refunds = false, voids = true;
};
enum class QuerySort { Document, RecordNo, Serial, PayDate };
// The query's list: deposit-account payments by cash, transfer or card on a
// deposit or deposit-refund receipt, with HSBZ00 ("回收" once taken back);
// the inpatient number lists every stay of its patient.
Rows LoadDepositQuery(Database& db, const PaymentSearch& s, const QueryBoxes& boxes, QuerySort sort);

// The stay dates of an inpatient number: admission to discharge (today on
// the server while in hospital), "YYYYMMDD"; nullopt when no stay.
std::optional<QPair<QString, QString>> StayDates(Database& db, const QString& stayNo);

// ---- the corrections --------------------------------------------------------

struct Approval {
  QString reason, approver, date;  // date "YYYY-MM-DD"
};

struct CorrectionResult {
  bool ok = false;
  QString message, detail;  // AS_YHMSG0 / AS_SYSMSG on failure
  qint64 newDocument = 0;   // the refund's DJH000
  qint64 newPaper = 0;      // the reprint's PJH000
};

struct ReceiptRefund {
  qint64 document = 0;
  int operatorId = 0;
  QString operatorName;
  QString serial;  // the refund receipt number shown
  Approval approval;
  bool inCash = false;
};
// Refunds and commits, or leaves nothing.
CorrectionResult RefundDepositReceipt(Database& db, const ReceiptRefund& r);
// The same as one step of the caller's open transaction (the terminal's
// refund follows it before the commit): neither commits nor rolls back.
CorrectionResult RefundDepositReceiptInOpenWork(Database& db, const ReceiptRefund& r);

// Voids and commits, or leaves nothing.
CorrectionResult VoidDepositPayment(Database& db, qint64 document, const Approval& a);

struct ReceiptReprint {
  qint64 paper = 0;
  QString serial;  // the new serial shown
  int operatorId = 0;
  QString operatorName;
  bool refund = false;  // a refund receipt ("4"), else a deposit receipt ("2")
};
CorrectionResult ReprintDepositReceipt(Database& db, const ReceiptReprint& r);

// The balance of the account a payment lies in, read after its commit.
Money AccountBalanceOf(Database& db, qint64 document);
// The receipt numbers of the operator's stock in use of a kind; "0" when none.
QString StockNumber(Database& db, int kind, int operatorId);

}  // namespace his::deposits
