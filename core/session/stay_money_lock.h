#pragma once
// The one lock order of a stay's money. Its charges, its account, its
// deposits, its settlements and its discharge are written by many desks at
// once (the ward's charges, the cashier's deposits and refunds, the
// settling desk); every writer takes the stay's row (ZY_BRXXB0) first, then
// the account (ZY_BRZHXX), then the deposits and documents it moves
// (ZY_BRJFB0, ZY_BRFY00, ZY_JZB000), so that two of them queue instead of
// deadlocking, and a writer that decides by the stay's state (in hospital or
// discharged) decides by what it holds locked.
#include <QString>

#include "core/db/database.h"

namespace his {

struct LockedStay {
  bool found = false;
  qint64 patient = 0;
  QString state;         // BRZT00
  QString dischargeDay;  // CYRQ00, blank while in hospital
  // Settled and discharged ('4'), absconded ('5'), or given a discharge day.
  bool discharged() const {
    return !dischargeDay.isEmpty() || state == QLatin1String("4") || state == QLatin1String("5");
  }
};

// Locks the stay's row for the caller's transaction (on SQLite the write
// lock is taken first) and reads its state; found false for no such stay.
LockedStay LockStayMoney(Database& db, qint64 stay);

// The stay, then the account a settlement of it was paid from (none for a
// settlement of no account): what a writer of the settlement's refund lines
// holds before its first line, as a cancel or re-settlement of the same
// settlement does.
LockedStay LockSettlementMoney(Database& db, qint64 stay, qint64 patient, qint64 settlement);

}  // namespace his
