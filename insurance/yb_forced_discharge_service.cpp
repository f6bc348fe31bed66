/*
 * Finds insured stays by card or inpatient number and closes one of them by force inside a single
 * transaction. The lookup and the discharge are separate calls: the discharge takes a stay id, not
 * a listed row, and reads what it judges by again under the stay's lock. Refusals and procedure
 * messages travel back as text in the outcome, and only a run without either reaches the commit.
 */
#include "insurance/yb_forced_discharge_service.h"

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"

namespace his::insurance {

namespace {

QString Refused(const QString& kind) {
  return QStringLiteral("该住院病人有") + kind + QStringLiteral("的信息未更正,病人不能强行出院操作!");
}

// The first kind of uncorrected entry the stay holds, "" for none.
QString OpenEntryKind(Database& db, qint64 stay) {
  // The queries run in a fixed order and the first one with a hit names the kind, so a stay with
  // several kinds of open entries reports just one.
  const Binds z{{":lvZYID00", stay}};
  if (db.scalar("select count(*) NUM from YF_YZYPSQ where ZYID00 = :lvZYID00 and QLZT00 in ('0','5') "
                "and CXBZ00 <> 'Z'",
                z)
          .toInt() > 0)
    return QStringLiteral("医嘱项目");
  // Counts only prescriptions whose BCCFH0 points at a prescription of the same stay on a document
  // still unsettled (JZDH00 = 0).
  if (db.scalar("select count(*) NUM from YF_ZYCF00 A where A.ZYID00 = :lvZYID00 and A.CFZT00 in ('0','5') "
                "and A.BCCFH0 in (select CFLSH0 from YF_ZYCF00 E, ZY_BRFY00 F where E.DJH000 = F.DJH000 "
                "and F.JZDH00 = 0 and F.ZYID00 = A.ZYID00)",
                z)
          .toInt() > 0)
    return QStringLiteral("处方项目");
  if (db.scalar("select count(*) NUM from VW_ZY_YJYW00 A where A.ZYID00 = :lvZYID00 "
                "and A.CXDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID = A.ZYID00 and SFDJH0 in "
                "(select DJH000 from ZY_BRFY00 where JZDH00 = 0 and ZYID00 = A.ZYID00)) and A.SFDJH0 = 0",
                z)
          .toInt() > 0)
    return QStringLiteral("医技项目");
  return {};
}

}  // namespace

PickRows QueryForcedDischargeStays(Database& db, const QString& cardNo, const QString& inpatientNo, bool* asked) {
  const QString card = cardNo.trimmed(), number = inpatientNo.trimmed();
  if (asked) *asked = !card.isEmpty() || !number.isEmpty();
  if (card.isEmpty() && number.isEmpty()) return {};
  // A card number wins: when both fields are filled, the inpatient number is ignored.
  if (!card.isEmpty())
    return ReadPickRows(db,
                        "select * from VW_ZY_BRZY00 where BRID00 in (select BRID00 from IC_YHXX00 "
                        "where ICKH00 = :card and ZT0000 = '1') order by ZYH000",
                        {{":card", card}});
  return ReadPickRows(db, "select * from VW_ZY_BRZY00 where ZYH000 like :number order by ZYH000",
                      {{":number", number + QLatin1Char('%')}});
}

ForcedDischargeOutcome ForceDischargeStay(Database& db, qint64 stay, bool checkOpenOrders) {
  TransactionGuard tx(db);
  ForcedDischargeOutcome out;
  // The checks are made on the stay as it stands under the lock, so another
  // desk's discharge or charge in the meantime is seen.
  const LockedStay locked = LockStayMoney(db, stay);
  if (locked.found) {
    if (db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toInt() == 1)
      out.refusal = QStringLiteral("该住院病人是普通病人,不能执行强行出院操作!");
    else if (locked.discharged())
      out.refusal = QStringLiteral("该住院病人已经出院,无须执行强行出院操作!");
    else if (const QString kind = checkOpenOrders ? OpenEntryKind(db, stay) : QString(); !kind.isEmpty())
      out.refusal = Refused(kind);
    else if (db.scalar("select COUNT(*) NUM from ZY_BRFY00 where ZYID00 = :z and (JZDH00 = 0)", {{":z", stay}})
                 .toInt() > 0)
      out.refusal = QStringLiteral("该住院病人存在费用未结束,不能执行强行出院操作!");
    // Returning before the commit lets the guard roll back, and the procedure is not called.
    if (!out.refusal.isEmpty()) return out;
  }
  StoredProc p(db, QStringLiteral("SP_ZY_YBQXCY"));
  p.set("AD_ZYID00", stay);
  p.exec();
  // Trimmed, so a message of blanks counts as success; a system message alone does not stop the
  // commit.
  out.userMessage = p.get("AS_YHMSG0").toString().trimmed();
  out.systemMessage = p.get("AS_SYSMSG").toString();
  if (!out.userMessage.isEmpty()) return out;
  tx.commit();
  return out;
}

}  // namespace his::insurance
