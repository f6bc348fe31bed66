#pragma once
// The insurer's pre-settlement and the cash share every insured settlement
// path computes the same way: SF_ZY_YBFYJS over the 67 values of the
// insurer's reply, the patient and the charge total, all bound. Service
// half; the button lives on the settlement form (btnYJS000Click).
#include <QString>
#include <QVariantList>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"

namespace his::settlement {

// The 67 values of SF_ZY_YBFYJS in their order: the reply's payments, the
// patient, the configured amounts 1 to 49 with the maternity, health-care
// and commercial payments among them, the charge total, the detail total
// and the reply's single-disease code.
QVariantList YBCashShareArguments(const insurance::YBExchangeValues& v, qint64 patient, const Money& total);
// The patient's cash share of the reply. Throws DbError.
Money YBCashShare(Database& db, const insurance::YBExchangeValues& v, qint64 patient, const Money& total);

// What the cashier reads after a pre-settlement. With the centre category
// 14 among `centreCodes` (YBBHSB) the fund and account are the reply's own;
// otherwise the single-disease fund and account parts are added to them.
QString PreSettleResultText(const insurance::YBExchangeValues& v, const Money& total, const Money& cash,
                            const QString& centreCodes);

}  // namespace his::settlement
