// SP_ZY_YBQXCY closes by force an insured stay the insurance centre has
// already discharged: the discharge writes of SP_ZY_YBCYDJ with the state "4"
// (settled and discharged; the ward stay closed, the bed freed, the discharge
// day stamped), under a lock of the stay. Refused for a stay of the self-pay
// fee category 1, a stay already discharged and a stay with unsettled charge
// documents (of any amount). It never commits: the caller does.
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

void forcedDischarge(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("AD_ZYID00");
  const QString detail = QStringLiteral("SP_ZY_YBQXCY: ZYID00=%1").arg(stay);
  const LockedStay locked = LockStayMoney(db, stay);
  if (!locked.found) return c.fail(QStringLiteral("找不到该病人的住院记录!"), detail);
  if (db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toInt() == 1)
    return c.fail(QStringLiteral("该住院病人是普通病人,不能执行强行出院操作!"), detail);
  if (locked.discharged()) return c.fail(QStringLiteral("该住院病人已经出院,无须执行强行出院操作!"), detail);
  if (db.scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 + 0 = 0", {{":z", stay}}).toInt() > 0)
    return c.fail(QStringLiteral("该住院病人存在费用未结束,不能执行强行出院操作!"), detail);
  WriteStayDischarge(db, stay, QStringLiteral("4"));
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

void registerForcedDischargeProcedures() {
  procs::registerProcedure({"SP_ZY_YBQXCY", forcedDischarge, false, false});
}

}  // namespace his::schema::procedures
