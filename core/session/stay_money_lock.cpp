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

}  // namespace his
