/*
 * Builds the two queries behind the lists of pending reversals, each in an unsettled and a settled
 * form. Both go from the reversal A to what it reverses, C, and from there to the charge B, whose
 * JZDH00 is 0 while unsettled. Filtered adds the day and ward conditions with their binds, so its
 * text has to come after the where clause and before order by.
 */
#include "charges/pending_changes_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"

namespace his::charges {

namespace {

const QHash<QString, GridValueType>& Types() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("CFZJE0"), GridValueType::Money},   {QStringLiteral("ZJE000"), GridValueType::Money},
      {QStringLiteral("CFLSH0"), GridValueType::Integer}, {QStringLiteral("BCCFH0"), GridValueType::Integer},
      {QStringLiteral("YJDJH0"), GridValueType::Integer}, {QStringLiteral("CXDJH0"), GridValueType::Integer},
      {QStringLiteral("JZDH00"), GridValueType::Integer}};
  return types;
}

// The ward and day conditions of every list, on its ward name and date column.
QString Filtered(const PendingFilter& f, const QString& wardName, const QString& day, Binds& binds) {
  // Column names are joined into the text because binds carry only values. Both end days count,
  // and yyyyMMdd text sorts in day order.
  QString sql = QStringLiteral(" and ") + day + QStringLiteral(" >= :lvKSRQ00 and ") + day + QStringLiteral(" <= :lvJSRQ00");
  binds.push_back({QStringLiteral(":lvKSRQ00"), f.from});
  binds.push_back({QStringLiteral(":lvJSRQ00"), f.to});
  const QString ward = f.ward.trimmed();
  // Without a ward condition, rows whose ward the left join did not find still appear, with no
  // ward name; naming a ward drops them.
  if (!ward.isEmpty() && ward != kAllWards) {
    sql += QStringLiteral(" and trim(") + wardName + QStringLiteral(") = :lvBQMC00");
    binds.push_back({QStringLiteral(":lvBQMC00"), ward});
  }
  return sql;
}

}  // namespace

QStringList PendingChangeWards(Database& db) {
  QStringList out{kAllWards};
  // NVL keeps wards whose CZBZ00 is null: a bare comparison of null with '2' is not true and would
  // drop them.
  QSqlQuery q = db.select("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and NVL(CZBZ00, '0') <> '2' order by BH0000");
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

GridRowSet PendingOrderReversals(Database& db, const PendingFilter& f, bool settled) {
  Binds binds;
  const QString document = settled ? QStringLiteral("B.JZDH00 <> 0") : QStringLiteral("B.JZDH00 = 0");
  QString sql = QStringLiteral(
                    "select W.BMMC00, A.YJDJH0, A.CXDJH0, A.ZYH000, A.BRXM00, A.KDRQ00, A.KDSJ00, "
                    "(select Y.XM0000 from YJ_YW0000 D join BM_YGBM00 Y on Y.YGBH00 = D.LRR000 where D.YJDJH0 = A.YJDJH0) "
                    "LRXM00, A.KDKSMC, A.KDYSXM, A.ZJE000, B.JZDH00 from VW_ZY_YJYW00 A "
                    "join ZY_BRXXB0 Z on Z.ZYID00 = A.ZYID00 left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00 "
                    "join YJ_YW0000 C on C.YJDJH0 = A.CXDJH0 join ZY_BRFY00 B on B.DJH000 = C.SFDJH0 "
                    "where A.SFDJH0 = 0 and ") +
                document;
  // For an unsettled charge, both the charge and the reversed document must belong to the
  // reversal's own stay; the document's ZYGHID goes before its ZYID00 when filled.
  if (!settled) sql += QStringLiteral(" and COALESCE(C.ZYGHID, C.ZYID00) = A.ZYID00 and B.ZYID00 = A.ZYID00");
  sql += Filtered(f, QStringLiteral("W.BMMC00"), QStringLiteral("A.KDRQ00"), binds);
  sql += QStringLiteral(" order by A.KDRQ00 desc, A.KDSJ00 desc, A.YJDJH0 desc");
  return SelectGridRows(db, sql, binds, Types());
}

GridRowSet PendingPrescriptionReversalsOf(Database& db, const PendingFilter& f, bool settled) {
  Binds binds;
  const QString document = settled ? QStringLiteral("B.JZDH00 <> 0") : QStringLiteral("B.JZDH00 = 0");
  // The ward on the prescription counts first, and the stay's ward fills in when that is null; the
  // order list goes by the stay's ward alone. For a reversal with BCCFH0 70, the JZDH00 tested is
  // that of the charge of prescription 70.
  QString sql = QStringLiteral(
                    "select W.BMMC00, A.ZYH000, A.BRXM00, A.CFLSH0, A.BCCFH0, A.CFZJE0, A.SRRQ00, A.SRSJ00, "
                    "Y.XM0000 ZWXM00, D.XM0000 YSXM00, B.JZDH00 from YF_ZYCF00 A "
                    "join ZY_BRXXB0 Z on Z.ZYID00 = A.ZYID00 "
                    "left join BM_BMBM00 W on W.BMBH00 = COALESCE(A.DQBQ00, Z.DQBQ00) "
                    "left join BM_YGBM00 Y on Y.YGBH00 = A.CZY000 left join BM_YGBM00 D on D.YGBH00 = A.KDYS00 "
                    "join YF_ZYCF00 C on C.CFLSH0 = A.BCCFH0 join ZY_BRFY00 B on B.DJH000 = C.DJH000 "
                    "where A.CFZT00 in ('0', '5') and ") +
                document;
  if (!settled) sql += QStringLiteral(" and C.ZYID00 = A.ZYID00");
  sql += Filtered(f, QStringLiteral("W.BMMC00"), QStringLiteral("A.SRRQ00"), binds);
  sql += QStringLiteral(" order by A.SRRQ00 desc, A.SRSJ00 desc, A.CFLSH0 desc");
  return SelectGridRows(db, sql, binds, Types());
}

}  // namespace his::charges
