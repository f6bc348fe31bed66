#pragma once
// What the hand-in documents read of one hand-in, shared by the slip, the
// daily reports and the cash income sheets: the period of its payments, its
// receipt kinds, its item lines, the deposit receipts its cashier took back
// in that period and its commercial-insurance share. Throws DbError.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::cashier {

// An amount in its shortest decimal form ("12.5", "-3", "0").
QString PlainAmount(const Money& amount);

// The first and last payment of the hand-in ("YYYYMMDD HH24:MI:SS", empty
// without payments), their dates and their date-times without the blank,
// and the cashier who took them (JFCZY0, 0 without payments; CZYXM0).
struct PaymentPeriod {
  QString start, end;
  QString startDate, endDate;
  QString startDateTime, endDateTime;
  qint64 cashierId = 0;
  QString cashierName;
  bool empty() const { return start.isEmpty(); }
};
PaymentPeriod ReadPaymentPeriod(Database& db, qint64 handIn);

// One row of VW_ZY_JKB000 (a receipt kind of the hand-in, by PJMC00).
struct ReceiptKindRow {
  bool hasKind = false;  // false: the hand-in's own row (it took in no paper)
  QString name, first, last, voided;
  Money voidedAmount, cash, transfer, personalAccount, pooledFund;
  QString handInDate, handInTime, cashierId, cashierName, operatorName;
};
std::vector<ReceiptKindRow> ReadReceiptKinds(Database& db, qint64 handIn);

// The hand-in's item lines (BM_JKMXB0) in their order; onlyMarked: BZ0000 '1'.
struct ItemLine {
  QString name;
  Money amount;
};
std::vector<ItemLine> ReadItemLines(Database& db, qint64 handIn, bool onlyMarked);

// The printed deposit and deposit-refund receipts the cashier took back
// within the period whose payments a settlement consumed.
struct TakenBackReceipts {
  int count = 0;
  Money amount;
};
TakenBackReceipts ReadTakenBackReceipts(Database& db, const PaymentPeriod& period, qint64 cashierId);

// sum(SBGRZH + SBTCJJ) over the hand-in's receipt kinds.
Money CommercialInsurance(Database& db, qint64 handIn);

}  // namespace his::cashier
