/*
 * Finds a stay, reads its uncharged narcotic prescriptions and their lines, and charges a batch of
 * them. FindNarcoticStay gives the ZYID00 that NarcoticPrescriptions takes, and the CFLSH0 of
 * those rows is the key for NarcoticLines and ChargeNarcotics. Only the charging opens a
 * transaction.
 */
#include "charges/narcotic_charging_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

std::optional<NarcoticStay> FindNarcoticStay(Database& db, const NarcoticSearch& s) {
  // The criteria given must hold together, and max picks the highest ZYID00 among the matches.
  // With no match max is null, the outer comparison holds for no row, and the result is nullopt.
  QString inner = QStringLiteral("select max(ZYID00) from ZY_BRXXB0 where 1 = 1");
  Binds binds;
  if (!s.inpatientNo.trimmed().isEmpty()) {
    inner += QStringLiteral(" and ZYH000 = :lvZYH000");
    binds.push_back({":lvZYH000", s.inpatientNo.trimmed()});
  }
  if (s.ward >= 0) {
    inner += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.push_back({":lvDQBQ00", s.ward});
  }
  if (!s.bed.trimmed().isEmpty()) {
    inner += QStringLiteral(" and RYCWH0 = :lvRYCWH0");
    binds.push_back({":lvRYCWH0", (s.bedPrefix.trimmed() + s.bed.trimmed()).trimmed()});
  }
  // Nothing given names no stay (not the newest of the hospital).
  if (binds.empty()) return std::nullopt;
  QSqlQuery q = db.select("select ZYH000, RYCWH0, XM0000, XB0000, DQBQMC, ZYID00 from VW_ZY_BRZY00 where ZYID00 = (" +
                              inner + ")",
                          binds);
  if (!q.next()) return std::nullopt;
  NarcoticStay f;
  f.inpatientNo = q.value(0).toString().trimmed();
  f.bedCode = q.value(1).toString().trimmed();
  f.name = q.value(2).toString().trimmed();
  f.sex = q.value(3).toString().trimmed();
  f.wardName = q.value(4).toString().trimmed();
  f.stay = q.value(5).toLongLong();
  return f;
}

PickRows NarcoticPrescriptions(Database& db, qint64 stay) {
  // All columns are read because the form also takes DQKS00, which it does not show, as the
  // charging department. A filled BCCFH0 marks a reversal, left out here.
  QSqlQuery q = db.select("select * from VW_ZY_YFMZCF where ZYID00 = :lvZYID00 and CFXZ00 = '1' and CFZT00 = '0' "
                          "and BCCFH0 is null order by CFLSH0",
                          {{":lvZYID00", stay}});
  return ReadRows(q);
}

PickRows NarcoticLines(Database& db, qint64 serial) {
  // A null ZFBL00 is read as 1.
  QSqlQuery q = db.select("select CFID00, YPMC00, YPGG00, YPSL00 as YPZSL0, YPDW00 as CFDW00, YPDJ00 as LSDJ00, "
                          "NVL(ZFBL00, 1) as ZFBL00, YPJE00 as ZFJE00, SFZBY0, YFSMMC, BZ0000 from YF_ZYCFMX "
                          "where CFLSH0 = :lvCFLSH order by CFID00",
                          {{":lvCFLSH", serial}});
  return ReadRows(q);
}

void ChargeNarcotics(Database& db, const QList<NarcoticCharge>& charges, int operatorId) {
  // An exception from exec leaves the loop before commit, and the guard then undoes the
  // prescriptions already processed.
  TransactionGuard tx(db);
  for (const NarcoticCharge& c : charges) {
    StoredProc p(db, QStringLiteral("SP_ZY_DMQFJZ"));
    p.set("P_CFLSH0", c.serial.trimmed()).set("P_CZYBH0", operatorId).set("P_BMBH00", c.department);
    p.exec();
  }
  tx.commit();
}

}  // namespace his::charges
