// SF_BQ_KYJE00(stay, patient): what the patient may still spend on the
// inpatient deposit account (JFLBID 2), as the wards reckon it: the
// pre-deducted balance (the balance while nothing is pre-deducted) plus the
// allowed arrears. It reads the account only, never the charge lines, so it
// stays cheap on a stay of many thousand lines. No account: 0.
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/charges/charges_procedures.h"

namespace his::schema::procedures {

namespace {

constexpr int kDepositAccount = 2;

QVariant usableAmount(Database& db, const QVariantList& a) {
  const qint64 patient = a.value(1).toLongLong();
  QSqlQuery q = db.select("select YKZYE0, ZYE000, YXQFJE from ZY_BRZHXX where BRID00 = :br and JFLBID = :lb",
                          {{":br", patient}, {":lb", kDepositAccount}});
  if (!q.next()) return Money().toVariant();
  const Money balance = q.value(0).isNull() ? Money::fromVariant(q.value(1)) : Money::fromVariant(q.value(0));
  return (balance + Money::fromVariant(q.value(2))).toVariant();
}

}  // namespace

void registerChargeAccountFunctions() { procs::registerFunction({"SF_BQ_KYJE00", usableAmount}); }

}  // namespace his::schema::procedures
