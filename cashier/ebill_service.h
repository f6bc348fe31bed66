#pragma once
// The fiscal electronic-bill service ("新财政发票"): whether it is in use
// and reachable (GetEBillState), the program-wide call record every caller
// fills (CallBillInfo), the single and batch calls, and the storing of the
// service's results on the receipt tables (SaveEBillResult).
//
// The service is one library interface (EBillLibrary), chosen in Login.INI:
//
//   [EBILL] STANDIN=ebill.ini   the service's stand-in. Its file:
//     [CONNECT] RESULT=0          what a connect returns (0 connected)
//     [CALL] RESULT=0             what a call returns (0 success)
//            BILLNO=E00000001     the bill number it gives an invoice (advanced after each)
//            ERROR=               the error text it records on a refusal
//            WAIT=0               seconds it takes to answer (a call and an upload)
//     [BATCH] RESULT=0            what an upload returns
//   every call is appended to "ebill_calls.txt" beside the file.
//
// The stand-in writes ZY_PJFSXX and its details through the connection it is
// handed, inside the caller's transaction, as the service does. It is handed
// the open connection, never the connection's text or its credentials.
// Without a stand-in the library is missing: "未找到HisCallBillPrint.dll..."
// and -1.

#include <QString>
#include <memory>

#include "core/db/database.h"

namespace his::cashier {

// The record of one call of the bill service; one for the program.
struct CallBillRecord {
  int Result = -1;         // the last call's result (0 success)
  int Kind = 0;            // the operation kind
  qint64 PatientId = 0;
  qint64 SettlementNo = 0;
  qint64 ReceiptId = 0;    // PJH000 of the invoice paper
  QString BillNo;          // the invoice number, trimmed before the call
  qint64 RangeId = 0;      // PJLYID of a receipt range
  QString CommitFlag = QStringLiteral("N");  // "Y": SaveEBillResult commits
  QString BillingPoint;    // Login.INI [OTHER] KPDMC0
  int BillState = -1;      // the caller's last GetEBillState
  QString PrintPaperInvoice = QStringLiteral("Y");  // "Y": the paper invoice follows
  QString TransferMark;    // FSJKBZ of the cashier's invoice range ("1" issued)
};
CallBillRecord& CallBillInfo();

// Operation kinds.
enum EBillKind {
  kEBillInvoice = 0,
  kEBillEmergencyInvoice = 1,
  kEBillVoid = 2,
  kEBillBlankVoid = 3,
  kEBillUploadInvoices = 4,
  kEBillUploadVoids = 6,
  kEBillUploadBlankVoids = 7,
  kEBillIssueRange = 8,
  kEBillRecallRange = 9,
  kEBillReprint = 10,
  kEBillEmergencyVoid = 12,
  kEBillEmergencyBlankVoid = 13
};

// waitMs: how long the caller can wait for the answer (0: as long as it
// takes); a service that cannot answer in time gives kPeerNoAnswer and
// leaves nothing written.
class EBillLibrary {
 public:
  virtual ~EBillLibrary() = default;
  virtual int PConnectCallBillService(Database& db) = 0;
  virtual int PCallBillService(Database& db, const QString& invoicePrinter, const QString& billingPoint, int kind,
                               int one, int operatorId, double patient, double settlement, double paper,
                               const QString& number, double rangeId, int waitMs) = 0;
  virtual int PBatchCallBillService(Database& db, const QString& invoicePrinter, const QString& billingPoint,
                                    int kind, int one, int operatorId, const QString& ids, int waitMs) = 0;
};
// Tests install their own; nullptr goes back to the one Login.INI names.
void SetEBillLibrary(std::shared_ptr<EBillLibrary> library);
std::shared_ptr<EBillLibrary> CurrentEBillLibrary();

struct EBillSettings {
  QString ZY_SFQYXPJJK = QStringLiteral("N");  // "Y" or "M" (any case): on
  QString invoicePrinter, billingPoint;
  int operatorId = 0;
  bool on() const {
    const QString f = ZY_SFQYXPJJK.trimmed().toUpper();
    return f == QLatin1String("Y") || f == QLatin1String("M");
  }
};
EBillSettings SessionEBillSettings();

// -1 off; 0 connected; 1 ("Y") or 2 ("M") when the connect failed.
int GetEBillState(Database& db, const EBillSettings& s);
// The connect's result; -1 with the message when the library is missing.
int ConnectEBillService(Database& db);
// The service's result (0 success); -1 when the library is missing. The
// invoice printer is current for the call. While the caller's work holds
// rows the service has PEERWAIT to answer; then kPeerNoAnswer, said (the
// caller rolls back).
int CallEBillService(Database& db, const EBillSettings& s, const QString& number, int kind, qint64 patient,
                     qint64 settlement, qint64 paper, qint64 rangeId);
int CallEBillServiceBatch(Database& db, const EBillSettings& s, const QString& ids, int kind);
// Stores a successful call's result on the paper or range; commits when the
// flag is "Y". Returns 1.
int SaveEBillResult(Database& db, const QString& number, const QString& commitFlag, int kind, qint64 patient,
                    qint64 settlement, qint64 paper, qint64 rangeId);

}  // namespace his::cashier
