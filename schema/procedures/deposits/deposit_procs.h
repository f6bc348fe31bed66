#pragma once
// The deposit account's procedures and functions: SP_ZY_BRZHXX, SP_ZY_POSLSZ,
// SP_SF_KYJE00, SF_BQ_KYJE00, SF_ZY_GETTTZY, SF_ZY_GETTTZHYE, SF_ZY_CHECKTTBR,
// SF_ZY_BRZHFYXX.

#include <QString>

#include "core/db/database.h"
#include "schema/procedures/cashier/receipt_stock.h"

namespace his::schema::procedures {

// The payment-method codes and receipt kinds the deposit procedures test.
constexpr int kCashMethod = 1;
constexpr int kCardMethod = 8;
constexpr int kDepositReceipt = 8;
constexpr int kRefundReceipt = 4;

// A system parameter's value as the schema reads it, trimmed; "" when unset.
QString DepositSystemParam(Database& db, const QString& name);

// One paper of the kind from the operator's stock in use (or with the serial
// as given, when the hospital does not number from the stock).
DrawnPaper DrawDepositPaper(Database& db, int kind, qint64 holder, const QString& serial);

// Voids one open deposit payment (SP_ZY_BRYJJ0_ZUOFEI's writes): its amount
// out of the account, the payment and its paper voided, and its negative of
// today beside it for the hand-in. The refusal's text, empty when voided;
// nothing is written on a refusal. The stay and account are locked first.
struct DepositVoid {
  QString reason, approver, approvedOn;  // JFYY00, JFSHR0, JFSHSJ
};
QString VoidDepositRow(Database& db, qint64 doc, const DepositVoid& why);

// The deposit payment's take-back (by a settlement, a refund, a void or a
// cancelled admission; undone with the settlement) as its paper records it,
// where the hand-in's withdrawal list and the receipt reports look for it:
// the paper's HSRQ00, HSSJ00, HSCZY0 and HSCZXM copied from the payment.
void StampPaperTakeBack(Database& db, qint64 doc);

void registerDepositProcedures();
void registerWardExtraction();  // SP_BQ_YPYZTQ_DBRYTQ
// SP_ZY_BRYJJ0_TK0000, SP_ZY_BRYJJ0_ZUOFEI, SP_ZY_FPBD00_REG000.
void registerDepositCorrections();

}  // namespace his::schema::procedures
