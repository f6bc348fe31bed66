#pragma once
// A newborn's insurance exchanges on the session: after a settlement of an
// insured mother's stay her newborns are registered with the insurer (once)
// and their settlements' charges uploaded under her card; before a
// newborn's settlement is undone its upload is taken back. Each exchange is
// asked before anything is kept, and what the insurer confirmed is kept at
// once in a transaction of its own, so that nothing it holds is forgotten
// here; when that keeping fails, the insurer's side is taken back and the
// cashier told.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "insurance/newborn_insurance_service.h"
#include "insurance/yb_exchange.h"

namespace his::insurance {

// How one exchange went.
struct NewbornExchangeOutcome {
  bool answered = false;   // the wait closed with OK (a failed reversal closes so too)
  bool confirmed = false;  // the insurer confirmed (a reversal: and named its document)
  QString answer;          // the serial or document it gave
  YBWaitFailure heldBack;  // a wait inside the caller's work: its failure, for after the rollback
};

// One exchange: the request written to the mother's folder, the wait, and
// what the insurer confirmed kept. `inWork`: only a reversal, inside the
// caller's open transaction, which then carries the keeping (the wait is
// bounded); a keeping that fails there throws DbError.
NewbornExchangeOutcome RunNewbornExchange(const NewbornExchange& x, bool inWork = false);

// The mother's data with the card number and insured number the settlement's
// exchange left in the reply set (her record's when it left none).
NewbornMother NewbornMotherOnSession(Database& db, qint64 stay);

// After a settlement of the mother's stay (its number, the stay): each
// newborn with a settlement that goes with it is registered when it has no
// serial yet and its charges are uploaded. A newborn left out is named to the
// cashier with why, in one message at the end. The names uploaded.
QStringList UploadNewbornYBCharges(qint64 settlement, qint64 stay);

// One registration (kNewbornRegister) or upload (kNewbornCharge) of a
// newborn: the batch of its settlement `newbornSettlement`, the settlement
// `settlement` giving the charge count BCKBCS. True when the insurer
// confirmed.
bool SendNewbornYBRequest(const QString& code, const QString& newborn, const NewbornBatch& batch,
                          qint64 newbornSettlement, qint64 settlement, qint64 stay,
                          const NewbornMother* mother = nullptr);

// The reversal of a newborn settlement's upload (its document); `commitFlag`
// "Y" commits the emptied document, "N" leaves it to the caller's open
// transaction.
NewbornExchangeOutcome SendNewbornYBReversal(const QString& newborn, const QString& commitFlag,
                                             const QString& document, qint64 newbornSettlement, qint64 stay);

// Before a settlement is undone: the uploads of the named newborn's
// settlement `settlement`, or with no name of every uploaded settlement of
// every newborn of the stay, taken back at the insurer.
struct NewbornCancelResult {
  QList<QPair<qint64, QString>> reversed;  // settlement, the document taken back
  QStringList failed;                      // "newborn: document" the insurer did not take back
  YBWaitFailure heldBack;
  bool waitEnded = false;  // a wait that did not close with OK (bounded, cancelled)
};
NewbornCancelResult CancelNewbornYBCharges(const QString& newborn, const QString& commitFlag, qint64 settlement,
                                           qint64 stay);

}  // namespace his::insurance
