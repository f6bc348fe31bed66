#pragma once
// Small questions the invoice road shares with the settlement, reprint and
// certificate forms: the registration line, two sums of a settlement, the
// paper of its invoice and three questions put to the schema (may an invoice
// be printed, is it to be voided, what total does it print). None writes;
// database errors reach the caller.

#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::printing {

// "注册号码:" + the registration text; the built-in line without one.
QString GetFPRegisterText(const QString& registration);
// The settlement's cash ("0") or transfer ("1") deposits applied, "0.00";
// any other kind "0.00" without asking the database.
QString GetJSPaymentTotal(Database& db, const QString& kind, qint64 settlement);
// One invoice item's amount in a settlement, "0.00" without lines.
QString GetJZItemAmountText(Database& db, qint64 settlement, const QString& itemCode);
// The paper of the settlement's invoice; 0 without.
qint64 GetJSFPPJH(Database& db, qint64 patient, qint64 settlement);
// For the bill "住院发票" (blanks around it do not count): the schema's refusal
// text, empty when the operator may print; any other bill: empty.
QString CheckFPPrint(Database& db, const QString& billName, int operatorId, const QString& nonTaxBillOn,
                     const QString& newBillInterface);
// "N" when the settlement's invoice is not to be voided.
QString GetFPVoidState(Database& db, const QString& flag, qint64 stay, qint64 settlement);
// The total the invoice prints.
Money GetFPTotalAmount(Database& db, const QString& BZFPGS, qint64 stay, qint64 settlement, const Money& invoiceTotal,
                       const Money& BZFPJE);

}  // namespace his::printing
