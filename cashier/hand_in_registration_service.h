#pragma once
// TfrmZYSF_SFY000_Settle "住院收费员缴款设置": service half. Lists a cashier's
// payments not yet handed in up to a cut-off, checks a cut-off, and registers
// the hand-in through SP_ZY_JKB000_REG000 in one transaction of its own.
// No widgets, no session globals. Throws DbError.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::cashier {

// What the list, the totals and the manual check look at: the cashier key
// (ZWXM00 + "_" + XKH000; empty for every cashier) and the cut-off.
struct OpenPaymentFilter {
  QString cashierKey;
  QString date;  // "YYYYMMDD"
  QString time;  // "HH:NN:SS"
};

// Every cashier key with payments not handed in, but by the insurance methods 3 and 4.
QStringList LoadOpenCashiers(Database& db);

// The payments with an amount, latest first; each row holds the columns of
// VW_ZY_BRJFXX by name.
QList<QVariantMap> LoadOpenPayments(Database& db, const OpenPaymentFilter& filter);

// "现金:600.25元; 银行卡:400元; 应退Pos金额:0元", per way of payment.
QString OpenPaymentTotals(Database& db, const OpenPaymentFilter& filter);

// The open payments (amount not 0) of the filter's cashier dated after its
// cut-off: a hand-in at that cut-off would leave them out.
struct LaterPayments {
  int count = 0;
  Money total;
};
LaterPayments OpenPaymentsAfterCutOff(Database& db, const OpenPaymentFilter& filter);
// What the cashier is told of them: "截止时间之后还有2笔未缴款记录(合计-34.20元),本次缴款不包括它们!";
// empty without any.
QString LaterPaymentsText(const LaterPayments& later);

// CanHandInManually: with ZY_ZDJKYXSDJK "N" (passed upper-cased) a manual
// cut-off after the automatic time of its weekday is refused while payments
// before that time wait. The weekday is found by its number (XQXH00).
bool CanHandInManually(Database& db, const QString& zdjkyxsdjk, const OpenPaymentFilter& filter);

// The server clock less the lead minutes (XT_JKTQSJ; a text that is no whole
// number counts as 5): the latest cut-off allowed, as "yyyyMMddHH:mm:ss".
QDateTime HandInTimeLimit(Database& db, const QString& leadMinutes);
QString CutOffText(const QDateTime& at);

// The latest inpatient hand-in (JKRQ00 || JKSJ00) of the cashier the key
// names; nullopt without one or for an unknown key.
std::optional<QString> LastHandInOf(Database& db, const QString& cashierKey);

// The operator's hand-in slip number in use (kind 6), "0" without a book.
QString CurrentSlipSerial(Database& db, qint64 operatorId);

struct HandInRequest {
  OpenPaymentFilter filter;
  qint64 operatorId = 0;
  QString operatorName;
  QString slipSerial;
};
struct HandInResult {
  QString userMessage;    // empty on success
  QString systemMessage;
  QString handIn;         // the new JKDH00
  bool ok() const { return userMessage.isEmpty(); }
};

// Registers and commits; a refusal leaves nothing behind.
HandInResult RegisterHandIn(Database& db, const HandInRequest& request);

// Cancels a hand-in through SP_ZY_JKB000_CANCEL and commits; the
// procedure's refusal reaches the caller as a DbError, with nothing changed.
void CancelHandIn(Database& db, const QString& handIn, int operatorId);

// The deposit income list of a hand-in (deposit and deposit-refund receipts by
// cash, cheque or bank card, no voided payment, no negative paper) and the
// deposit receipts its cashier took back within its period, settled.
QList<QVariantMap> LoadDepositIncomeList(Database& db, const QString& handIn);
// The first and last payment of a hand-in ("yyyymmdd hh:mm:ss") and its
// cashier; nullopt for a hand-in without payments.
struct HandInPaymentPeriod {
  QString start, end;
  QVariant cashier;
};
std::optional<HandInPaymentPeriod> PaymentPeriodOf(Database& db, const QString& handIn);
QList<QVariantMap> LoadDepositWithdrawalList(Database& db, const QString& handIn);

}  // namespace his::cashier
