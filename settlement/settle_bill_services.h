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
// The electronic bill of the settlement a re-settlement replaces voided
// inside the re-settlement's transaction, before the new one's is issued:
// kind 2 (12 in emergency mode) for its invoice paper and number, the result
// kept; the caller commits. Without the service in use (state other than 0
// or 1) nothing is sent.
SettlementBill VoidResettledEBill(Database& db, cashier::CallBillRecord& bill, int state, qint64 patient,
                                  qint64 settlement);
// With the platform on: the print reported ("正常结算打印|" and the number)
// and committed whatever it answers; a failure is said. No paper invoice
// follows (*printPaperInvoice "N"). A re-settlement (`replaced` the
// settlement it replaces) first reports the old invoice void
// ("重新结算作废|" and its number; a refusal is said and nothing more is
// sent), then the print as "重新结算打印|".
void SendSettlementNonTaxBill(Database& db, qint64 stay, qint64 settlement, const QString& invoiceNo,
                              QString* printPaperInvoice, qint64 replaced = 0);
// The number (PJXH00) of a settlement's invoice paper; empty without one.
QString SettlementPaperSerial(Database& db, qint64 settlement);

}  // namespace his::settlement
