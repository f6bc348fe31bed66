#pragma once
// What a stay has ordered and not yet been charged: the figures of the
// deposit desk's "待记账" panel and the lines of "待记账明细". The stay's
// pending drug orders are first extracted into a batch of scratch rows
// (SP_BQ_YPYZTQ_DBRYTQ), which the desk keeps until the stay changes or the
// form closes, so that the detail window lists them.
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::deposits {

struct PendingSums {
  Money prescriptions;   // A: uncharged prescriptions
  Money drugRequests;    // B: drug requests not yet drawn
  Money extracted;       // C: the extracted drug orders
  Money extraFee;        // D: extra fees of the extracted orders
  Money executedFees;    // E: extra fees of executed, uncharged orders
  Money bedSideItems;    // F: running bed-side items due
  Money techOrders;      // G: medical-tech orders and documents
  qint64 batchId = 0;    // the extraction batch; 0 without one
  Money drugs() const { return extracted + drugRequests + prescriptions; }
  Money tech() const { return extraFee + executedFees + bedSideItems + techOrders; }
  Money total() const { return drugs() + tech(); }
};

// Extracts the stay's pending drug orders (committing only the batch's own
// scratch rows; skipped while the connection holds other open work or when
// the extraction fails) and sums what is pending.
PendingSums ComputePendingCharges(Database& db, qint64 stayId, int operatorId);

// Removes a batch's scratch rows and commits them away; errors are ignored.
void DiscardPendingBatch(Database& db, qint64 batchId);

struct PendingItem {
  QString name, unit;
  Money quantity, amount;
};
// The lines of "待记账明细": the stay's pending items, the batch's extracted
// drug orders and, when above 0, the extra fee as "药品附加费".
QList<PendingItem> ListPendingItems(Database& db, qint64 stayId, qint64 batchId, const Money& extraFee);

}  // namespace his::deposits
