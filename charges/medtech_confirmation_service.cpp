/*
 * Reads and writes the data behind the confirmation of medical-tech documents. A stay is found by
 * inpatient number or bed code, its number selects the documents, and a document's row selects the
 * items. Confirming writes operator, date and time into each document in a transaction of its own,
 * so one document's outcome does not undo another's. Reading errors reach the caller as
 * exceptions, while errors during confirmation come back in the result.
 */
#include "charges/medtech_confirmation_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

// Reads by position, so both searches must keep the same column order: number, bed, name, sex,
// ward, stay. The first row is taken; no row means no stay.
std::optional<ConfirmStay> StayOf(QSqlQuery& q) {
  if (!q.next()) return std::nullopt;
  ConfirmStay s;
  s.inpatientNo = q.value(0).toString().trimmed();
  s.bed = q.value(1).toString().trimmed();
  s.name = q.value(2).toString().trimmed();
  s.sex = q.value(3).toString().trimmed();
  s.wardName = q.value(4).toString().trimmed();
  s.stay = q.value(5).toLongLong();
  return s;
}

}  // namespace

// The highest ZYID00 under the number is picked before the ward is checked. If that stay lies in
// another ward, nothing is found, even if an earlier one was in the operator's ward.
std::optional<ConfirmStay> FindConfirmStayByNumber(Database& db, const QString& inpatientNo, int operWard) {
  QString sql = QStringLiteral("select ZYH000, RYCWH0, XM0000, XB0000, DQBQMC, ZYID00 from VW_ZY_BRZY00 "
                               "where ZYID00 = (select max(ZYID00) from ZY_BRXXB0 where ZYH000 = :lvZYH000)");
  Binds binds{{":lvZYH000", inpatientNo.trimmed()}};
  if (operWard != 0) {
    sql += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.push_back({":lvDQBQ00", operWard});
  }
  QSqlQuery q = db.select(sql, binds);
  return StayOf(q);
}

// Goes from the bed to the stay entered on it, then requires a BRZT00 beginning with "2"; a bed
// without a stay finds nothing.
std::optional<ConfirmStay> FindConfirmStayByBed(Database& db, const QString& bedCode, int operWard) {
  QString sql = QStringLiteral("select ZYH000, RYCWH0, XM0000, XB0000, DQBQMC, ZYID00 from VW_ZY_BRZY00 "
                               "where ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000) "
                               "and substr(BRZT00, 1, 1) = '2'");
  Binds binds{{":lvCH0000", bedCode.trimmed()}};
  if (operWard != 0) {
    sql += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.push_back({":lvDQBQ00", operWard});
  }
  QSqlQuery q = db.select(sql, binds);
  return StayOf(q);
}

PickRows ConfirmationDocuments(Database& db, qint64 stay, bool confirmed, bool withWardItems) {
  // The two flags choose among four views: unconfirmed with ward items reads vw_zy_yjywqr_fj,
  // confirmed without them vw_zy_yjywyqr.
  QString view = confirmed ? QStringLiteral("vw_zy_yjywyqr") : QStringLiteral("vw_zy_yjywqr");
  if (withWardItems) view += QStringLiteral("_fj");
  QSqlQuery q = db.select("select * from " + view + " where ZYGHID = :zyid00 order by KDRQ00 desc, KDSJ00 desc, YJDJH0",
                          {{":zyid00", stay}});
  return ReadRows(q);
}

PickRows ConfirmationItems(Database& db, const QVariantMap& d, bool withWardItems) {
  const Binds document{{":yjdjh0", d.value("YJDJH0").toLongLong()}};
  const QString items = QStringLiteral(
      "select b.XMMC00, m.XMSL00 as SL0000, m.XMDJ00 as JJJE00, m.AMOUNT as HJJE00, m.ZFJE00, m.JZJE00 "
      "from VW_ZY_YJYWMX m join BM_YYSFXM b on b.SFXMID = m.SFDM00 where m.YJDJH0 = :yjdjh0");
  if (!withWardItems) {
    QSqlQuery q = db.select(items + QStringLiteral(" order by m.ID0000"), document);
    return ReadRows(q);
  }
  // The first select names the columns for both halves, so the second must keep their order. Its
  // amount is added up from three parts: 10 + 5 + 20 gives 35. "union all" keeps two equal charges
  // as two rows, where "union" would merge them.
  QSqlQuery q = db.select(items +
                              QStringLiteral(" union all select b.XMMC00, a.CS0000, a.SFJE00, a.ZFJE00 + a.GFJE00 + a.JZJE00, "
                                             "a.ZFJE00, a.JZJE00 from BQ_JZXM00 a join BM_YYSFXM b on b.SFXMID = a.SFXMID "
                                             "where a.ZYID00 = :zyghid and a.CLBZ00 = '1' and a.XMLB00 = '3' "
                                             "and a.LRRQ00 = :kdrq00 and a.LRSJ00 = :kdsj00 and a.YZMXID = :yzcfid"),
                          {{":yjdjh0", d.value("YJDJH0").toLongLong()},
                           {":zyghid", d.value("ZYGHID").toLongLong()},
                           {":kdrq00", d.value("KDRQ00").toString().trimmed()},
                           {":kdsj00", d.value("KDSJ00").toString().trimmed()},
                           {":yzcfid", d.value("YZCFID").toLongLong()}});
  return ReadRows(q);
}

ConfirmResult ConfirmDocuments(Database& db, const QList<qint64>& documents, int operatorId) {
  ConfirmResult r;
  for (const qint64 n : documents) {
    try {
      TransactionGuard tx(db);
      // Only a document still unconfirmed: one confirmed meanwhile keeps its confirmer.
      QSqlQuery u = db.select("update YJ_YW0000 set JZQRR0 = :czy, JZQRRQ = SERVER_DATE(), JZQRSJ = SERVER_TIME() "
                              "where YJDJH0 = :n and JZQRR0 is null",
                              {{":czy", operatorId}, {":n", n}});
      // The count must be taken before finish(), since Qt reports -1 for an inactive query and the
      // test for 0 below would then miss a document that was not changed.
      const int changed = u.numRowsAffected();
      u.finish();
      // No row changed means the document has a confirmer or does not exist. The left join still
      // returns a document whose confirmer has no staff record, as "1234()"; a missing document is
      // listed by its bare number.
      if (changed == 0) {
        tx.rollback();
        QSqlQuery w = db.select("select d.YJDJH0, y.XM0000 from YJ_YW0000 d left join BM_YGBM00 y on y.YGBH00 = d.JZQRR0 "
                                "where d.YJDJH0 = :n",
                                {{":n", n}});
        r.already << (w.next() ? QStringLiteral("%1(%2)").arg(n).arg(w.value(1).toString().trimmed())
                               : QString::number(n));
        continue;
      }
      tx.commit();
      ++r.confirmed;
    } catch (const DbError& e) {
      // The first error ends the run: with three documents and a failure at the second, the first
      // stays confirmed and the third is not tried.
      r.error = e.text();
      return r;
    }
  }
  return r;
}

}  // namespace his::charges
