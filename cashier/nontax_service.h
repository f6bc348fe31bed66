#pragma once
// The non-tax bill platform ("非税收入医疗票据"): every invoice print, void
// and blank void is reported to it through one library call
// (SendNonTaxBill), with the program-wide call record NonTaxCallInfo; the
// caption text saying whether its supervision program runs
// (GetNonTaxMonitorText); and what the window "住院非税发票综合功能" keeps:
// the cashiers' platform accounts, the ranges' registration numbers, the
// invoice items' platform codes and the platform's call log.
//
// The platform is one library interface (NonTaxLibrary), chosen in Login.INI:
//
//   [NONTAX] STANDIN=nontax.ini  the platform's stand-in. Its file:
//     [SEND] RESULT=0              what a call returns (0 success)
//            ERROR=                the error text it gives on a failure
//            BILLNO=N00000001      the bill it gives a print (advanced after each)
//            WAIT=0                seconds it takes to answer
//   every call is appended to "nontax_calls.txt" beside the file.
//
// The stand-in writes the platform's log (ZY_FSFP00, ZY_FSFPMX) through the
// connection it is handed, in the caller's transaction. Without a stand-in
// the library is missing: "未找到HisQtwNonTax.dll..." and -1.
//
// Texts cross to the platform as short texts: GBK, at most 255 bytes, cut
// between characters; a value GBK cannot carry is refused with a message.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "core/db/database.h"

namespace his::cashier {

// The record of one platform call (PJYXX00); one for the program.
struct NonTaxCallRecord {
  int Result = -1;
  qint64 StayId = 0;
  qint64 SettlementNo = 0;
  QString Code;       // the operation code
  QString Text;       // the operation name, "|" and the number; the range id for a sync
  QString Reply1, Reply4, Reply2;
  QString ErrorText;  // reply 3
  QString Flag = QStringLiteral("Y");
  QString Message;
};
NonTaxCallRecord& NonTaxCallInfo();

// Operation codes.
inline const QString kNonTaxPrintY = QStringLiteral("100048");  // a print with the platform "Y"
inline const QString kNonTaxPrintM = QStringLiteral("200045");  // a print with the platform "M"
inline const QString kNonTaxVoid = QStringLiteral("100009");
inline const QString kNonTaxBlankVoid = QStringLiteral("100013");
inline const QString kNonTaxSync = QStringLiteral("100020");
inline constexpr int kNonTaxShortText = 255;

class NonTaxLibrary {
 public:
  virtual ~NonTaxLibrary() = default;
  // Short texts in and out (GBK, at most 255 bytes each). waitMs: how long
  // the caller can wait (0: as long as it takes); a platform that cannot
  // answer in time gives kPeerNoAnswer and leaves nothing written.
  virtual int His_NonTax_Send_ZY(Database& db, double operatorId, double deptId, double stay, double settlement,
                                 const QByteArray& code, const QByteArray& text, const QByteArray& flag,
                                 QByteArray* reply1, QByteArray* reply2, QByteArray* reply3, QByteArray* reply4,
                                 int waitMs) = 0;
};
void SetNonTaxLibrary(std::shared_ptr<NonTaxLibrary> library);
std::shared_ptr<NonTaxLibrary> CurrentNonTaxLibrary();

struct NonTaxSettings {
  QString NonTaxBillOn;  // "Y" or "M": on
  QString invoicePrinter;
  int operatorId = 0, deptId = 0;
  bool on() const { return NonTaxBillOn == QLatin1String("Y") || NonTaxBillOn == QLatin1String("M"); }
  // The print's operation code.
  QString printCode() const { return NonTaxBillOn == QLatin1String("Y") ? kNonTaxPrintY : kNonTaxPrintM; }
};
NonTaxSettings SessionNonTaxSettings();

// The library's result for the record's code, text, flag, stay and
// settlement; the replies go back into the record. -1 when the library is
// missing (said) or a text cannot cross (said). The invoice printer is
// current for the call. While the caller's work holds rows the platform has
// PEERWAIT to answer; then kPeerNoAnswer, said (the caller rolls back).
int SendNonTaxBill(Database& db, const NonTaxSettings& s, NonTaxCallRecord& call);
int CallHisNonTaxSend(Database& db, const NonTaxSettings& s, NonTaxCallRecord& call);

// The supervision program.
inline const QString kNonTaxMonitorProgram = QStringLiteral("医疗票据监管系统.exe");
// The title with the supervision program's state when the platform is on;
// unchanged when it is off.
QString GetNonTaxMonitorText(const QString& title, const QString& nonTaxBillOn);
QString GetNonTaxMonitorText(const QString& title);

// --- the window's lists and saves ------------------------------------------------

// The cashiers' accounts (VW_SF_SFY000): FPUSER and FPMMBZ ('Y' a password
// is kept), never the password. Only the operator's own row unless all.
QList<QVariantMap> NonTaxAccounts(Database& db, bool allCashiers, int operatorId);
// Whether the operator may work on every cashier's account and ranges (the
// right of the receipt-stock keeper).
bool HoldsNonTaxKeeperRight(Database& db, const QString& systemCode, int operatorId);
// Saves a cashier's account; an empty typed password keeps the stored one,
// any other is stored enciphered. Commits.
void SaveNonTaxAccount(Database& db, int employee, const QString& user, const QString& typedPassword);
QList<QVariantMap> NonTaxRanges(Database& db, bool allCashiers, int operatorId);
void SaveNonTaxRange(Database& db, qint64 rangeId, const QString& code, const QString& name, const QString& registration);
QList<QVariantMap> NonTaxInvoiceItems(Database& db);
QList<QVariantMap> NonTaxItemCodes(Database& db);
// The platform's code in lower case. Commits.
void SaveNonTaxItemCode(Database& db, qint64 itemId, const QString& code);
struct NonTaxLogFilter {
  QString patientName;  // a part of the name; a typed "%" stays a wildcard
  QString from, to;     // "yyyyMMdd"
  QString operatorName;
  QString interfaceName = QStringLiteral("全部");
};
QList<QVariantMap> NonTaxLog(Database& db, const NonTaxLogFilter& f);
QList<QVariantMap> NonTaxLogDetails(Database& db, qint64 id);
// The registration numbers synchronised (code 100020 with the range id, or
// empty for every cashier): committed on 0, rolled back otherwise.
int SyncNonTaxRegistrations(Database& db, const NonTaxSettings& s, const QString& rangeId);

}  // namespace his::cashier
