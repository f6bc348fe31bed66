#pragma once
// The checks and questions every desk that takes a deposit asks the same way
// before it posts (the deposit desk, the settlement's top-up, the admission
// desks' first deposit): the receipt serial shown against the operator's
// stock, the hospital's least for a non-cash payment and its limit above
// which the cashier confirms, and the account limits a posting carries as
// the desk shows them. Form side: they read the session's parameter store
// and ask through the message presenter.
#include <QString>

#include "core/db/money.h"
#include "deposits/deposit_desk_service.h"

class QLineEdit;

namespace his::deposits {

// True when the serial the desk shows is the stock's current one (`current`,
// trimmed) or the cashier agreed to take that one; the edit then shows it.
bool AdoptCurrentReceiptSerial(QLineEdit* shown, const QString& current);

// ZY_YJJFXJZFZDXE: the refusal for a non-cash payment below the least the
// hospital sets; empty when the amount may pass.
QString NonCashLeastRefusal(const QString& method, const Money& amount);

// ZY_YJJJKZGXE: false when the amount lies above the limit and the cashier
// did not confirm it; `amountText` is the amount as the question shows it.
bool ConfirmAmountAboveLimit(const QString& method, const Money& amount, const QString& amountText);

// The posting's patient, operator, account category, method, amount and the
// account's alarm, stop and arrears limits as the desk's fields show them;
// the caller adds the payment's numbers, serial and operation.
DepositPosting DeskPosting(qint64 patientId, const QString& category, const QString& method, const Money& amount,
                           const QLineEdit* alarm, const QLineEdit* stop, const QLineEdit* arrears);

}  // namespace his::deposits
