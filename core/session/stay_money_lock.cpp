/*
 * Locks a stay's money rows in the agreed order by selecting them "for update" in the caller's
 * transaction. LockSettlementMoney calls LockStayMoney first, then locks the account that the
 * settlement names.
 */
#include "core/session/stay_money_lock.h"

#include <QSqlQuery>

namespace his {

LockedStay LockStayMoney(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select BRID00, BRZT00, CYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00 for update",
                          {{":lvZYID00", stay}});
  LockedStay s;
  if (!q.next()) return s;
  s.found = true;
  s.patient = q.value(0).toLongLong();
  s.state = q.value(1).toString().trimmed();
  s.dischargeDay = q.value(2).toString().trimmed();
  return s;
}

LockedStay LockSettlementMoney(Database& db, qint64 stay, qint64 patient, qint64 settlement) {
  const LockedStay locked = LockStayMoney(db, stay);
  const int account =
      db.scalar(QStringLiteral("select JFLBID from ZY_JZB000 where JZDH00 = :n"), {{QStringLiteral(":n"), settlement}}).toInt();
  // No settlement row or a NULL account reads as 0, and then the stay alone is locked. The balance
  // is not used; the select runs for its lock.
  if (account != 0)
    db.select(QStringLiteral("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update"),
              {{QStringLiteral(":b"), patient}, {QStringLiteral(":j"), account}})
        .finish();
  return locked;
}

}  // namespace his
