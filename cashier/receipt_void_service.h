#pragma once
// TfrmZYSF_PJZF00_REG000 "当前票据序号作废": service half. A cashier voids
// her current serial of a receipt kind (the torn paper in the printer) or a
// later serial of the same range, through SP_ZY_PJZF00_REG000; for the
// inpatient invoice the blank bill is voided at the electronic-bill service
// and told to the non-tax platform as well. The procedure runs first without
// its commit, then the services, then one commit: a refusal anywhere leaves
// the stock and the services' records as they were.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QString>

#include "cashier/ebill_service.h"
#include "cashier/nontax_service.h"
#include "cashier/receipt_issue_service.h"
#include "core/db/database.h"

namespace his::cashier {

inline const QString kInvoiceKindName = QStringLiteral("住院发票");

// The serial to void, checked before the question: with the current serial
// ticked, the current one; else the typed one, not below the current one
// (compared as whole numbers), padded with '0' to the current one's width
// and not voided before. A refusal asks the form to show the current serial
// again.
struct SerialToVoid {
  QString refusal;
  QString current;  // the range's current serial, trimmed
  QString serial;   // what goes to the procedure: empty with the current ticked, else padded
  bool isCurrent = false;  // as_ZFDQXH 'Y'
};
SerialToVoid CheckSerialToVoid(Database& db, int kind, int operatorId, const QString& typed, bool currentTicked);

struct SerialVoid {
  int kind = 0;
  QString kindName;
  int operatorId = 0;
  QString operatorName;
  SerialToVoid serial;
  QString shown;        // the serial field's text, as the services are told it
  bool fiscal = false;  // 是否作废财政当前票据号
  int eBillState = -1;
  EBillSettings eBill;
  NonTaxSettings nonTax;
};
// The void and the services' calls, committed together; the refusal (or a
// service's, said by it when `said`) otherwise.
StockOutcome VoidSerial(Database& db, const SerialVoid& v);

}  // namespace his::cashier
