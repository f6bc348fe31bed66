/*
 * Reads the numbers a cashier currently stands at, changing nothing. Two come from stored
 * functions through one helper that turns a null result into an empty string; the invoice number
 * is read straight from the stock table.
 */
#include "cashier/receipt_number_service.h"

#include "core/db/stored_proc.h"

namespace his::cashier {

namespace {
QString functionText(Database& db, const char* function, const QVariantList& args) {
  const QVariant v = callFunction(db, function, args);
  return v.isNull() ? QString() : v.toString();
}
}  // namespace

QString GetCurrentPJH(Database& db, ReceiptKind kind, int operatorId) {
  return functionText(db, "SF_SF_GETPJH", {static_cast<int>(kind), operatorId});
}

QString GetCurrentPJXH(Database& db, ReceiptKind kind, int operatorId) {
  // This function takes the operator first.
  return functionText(db, "SF_ZY_GETPJXH", {operatorId, static_cast<int>(kind)});
}

QString GetCurrentFPNumber(Database& db, const QString& receiptNoMode, int operatorId) {
  if (receiptNoMode != QLatin1String("1")) return QStringLiteral("0");
  const QVariant v = db.scalar(
      "select PJDQH0 from BM_PJLYQK where PJLXBM = 3 and PJSYR0 = :lvPJSYR0 and SYBZ00 = 'Y'",
      {{":lvPJSYR0", operatorId}});
  // Unlike functionText, a null ends as "0" here, the same answer as for numbers that do not come
  // from the stock.
  return v.isNull() ? QStringLiteral("0") : v.toString().trimmed();
}

}  // namespace his::cashier
