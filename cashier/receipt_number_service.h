#pragma once
// Receipt and invoice numbers: the cashier's current number of a receipt kind,
// as the deposit, refund, settlement, hand-in and void forms show it before
// they save. The number is only shown here; the save takes it from the stock
// inside its own transaction (schema/procedures/cashier/receipt_stock.h).
// No widgets, no session globals: the caller passes the operator and the
// session's ReceiptNoMode. Database errors reach the caller as DbError.
#include <QString>

#include "core/db/database.h"

namespace his::cashier {

// Receipt kinds (PJLXBM in the stock, PLBH00 of a paper) that the client
// relies on. A kind chosen from a list is cast from its code.
enum class ReceiptKind : int {
  Invoice = 3,         // inpatient invoice
  RefundReceipt = 4,   // deposit-refund receipt
  HandInSlip = 6,      // cashier hand-in slip
  DepositReceipt = 8,  // deposit receipt
  SecondReceipt = 10,
};

// The operator's current receipt number of the kind (SF_SF_GETPJH), as the
// function gives it, blanks kept; "0" when the operator holds no range in use.
QString GetCurrentPJH(Database& db, ReceiptKind kind, int operatorId);

// The operator's current printed serial of the kind (SF_ZY_GETPJXH), as the
// function gives it, blanks kept.
QString GetCurrentPJXH(Database& db, ReceiptKind kind, int operatorId);

// The operator's current inpatient invoice number, trimmed; "0" when numbers
// do not come from the stock (receiptNoMode not "1": nothing is asked of the
// database) or when the operator holds no invoice range in use.
QString GetCurrentFPNumber(Database& db, const QString& receiptNoMode, int operatorId);

}  // namespace his::cashier
