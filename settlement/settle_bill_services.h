#pragma once
// The outside bill services at a settlement: the electronic bill issued
// inside the settlement's transaction (a refusal undoes the settlement), and
// the non-tax platform told of the invoice once the settlement is kept.

#include <QString>

#include "cashier/ebill_service.h"
#include "core/db/database.h"

namespace his::settlement {

struct SettlementBill {
  bool ok = true;
  QString message;  // why the service refused
};
// With the service in use (state 0 or 1, kept in the record): kind 0 (1 in
// emergency mode) for the settlement's invoice paper and number, the result
// kept on the paper; the caller commits. *printPaperInvoice becomes "N" for
// a bill the service printed, "Y" for one made in emergency mode. `paper`
// names the invoice paper (0: the settlement's own, as GetJSFPPJH finds it);
// each part of a split single-disease settlement has one of its own.
SettlementBill IssueSettlementEBill(Database& db, cashier::CallBillRecord& bill, int state, qint64 patient,
                                    qint64 settlement, const QString& invoiceNo, QString* printPaperInvoice,
                                    qint64 paper = 0);
// With the platform on: the print reported ("正常结算打印|" and the number)
// and committed whatever it answers; a failure is said. No paper invoice
// follows (*printPaperInvoice "N").
void SendSettlementNonTaxBill(Database& db, qint64 stay, qint64 settlement, const QString& invoiceNo,
                              QString* printPaperInvoice);

}  // namespace his::settlement
