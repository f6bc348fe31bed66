#pragma once
// TfrmZYSF_PJXHZH_REG000 "票据序号互换": service half. Two papers of one kind
// fed into the printer in the wrong order carry each other's serial; the
// cashier who printed both swaps their serials back, as long as both went
// into the same hand-in (or neither was handed in yet). Both updates are one
// transaction under the papers' row locks, the owner, the printed mark and
// the hand-in checked again there.
// No widgets and no session globals. Database errors reach the caller as
// DbError.
#include <QString>

#include "cashier/receipt_issue_service.h"
#include "core/db/database.h"

namespace his::cashier {

// One of the two papers, found by kind name and serial among the operator's
// printed papers.
struct PaperToSwap {
  QString refusal;   // empty when exactly one paper was found
  qint64 paper = 0;  // PJH000
  QString serial, patient, owner;  // the serial as typed, XM0000, CZYXM0 + "(" + CZY000 + ")"
  qint64 handIn = 0;  // JKDID0
};
// which: "a" or "b", as the messages name the paper.
PaperToSwap FindPaperToSwap(Database& db, const QString& kindName, const QString& serial, int operatorId,
                            const QString& which);
// Both papers in one hand-in, or the refusal naming both hand-ins.
QString CheckSameHandIn(const PaperToSwap& a, const PaperToSwap& b);
// The swap, committed; a paper changed meanwhile (another owner, no longer
// printed, another hand-in, another serial) refuses it and nothing changes.
StockOutcome SwapSerials(Database& db, const PaperToSwap& a, const PaperToSwap& b, int operatorId);

}  // namespace his::cashier
