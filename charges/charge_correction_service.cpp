/*
 * Reads the lists a stay's correction window needs and sends the chosen rows to stored procedures.
 * The list readers share one path: a fixed statement with named binds goes through Rows, which
 * adds one table of column types for the grid. The pending lists keep to rows tied to a charge
 * document whose JZDH00 is still 0. Their keys then feed the writers: CorrectItems takes number
 * pairs and commits after each one, CorrectWardReturns takes batch numbers and commits once.
 * Nothing is kept between calls, so a list has to be read again to show what a correction changed.
 */
#include "charges/charge_correction_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::charges {

namespace {

// Keyed by the name the select gives a column, not by the table's own name.
// ReversalPrescriptionLines, for instance, reads YPSL00 as YPZSL0 and YPDJ00 as LSDJ00, which is
// how they find their Real and Money entries here; an alias changed in the SQL has to change here
// too.
const QHash<QString, GridValueType>& Types() {
  static const QHash<QString, GridValueType> types = {
      {QStringLiteral("CFZJE0"), GridValueType::Money}, {QStringLiteral("ZJE000"), GridValueType::Money},
      {QStringLiteral("XMDJ00"), GridValueType::Money}, {QStringLiteral("HJJE00"), GridValueType::Money},
      {QStringLiteral("ZFJE00"), GridValueType::Money}, {QStringLiteral("JZJE00"), GridValueType::Money},
      {QStringLiteral("GFJE00"), GridValueType::Money}, {QStringLiteral("LSDJ00"), GridValueType::Money},
      {QStringLiteral("YPJE00"), GridValueType::Money}, {QStringLiteral("XMSL00"), GridValueType::Real},
      {QStringLiteral("YPZSL0"), GridValueType::Real},  {QStringLiteral("CFLSH0"), GridValueType::Integer},
      {QStringLiteral("BCCFH0"), GridValueType::Integer}, {QStringLiteral("YJDJH0"), GridValueType::Integer},
      {QStringLiteral("CXDJH0"), GridValueType::Integer}, {QStringLiteral("DJH000"), GridValueType::Integer},
      {QStringLiteral("MXID00"), GridValueType::Integer}, {QStringLiteral("YPQLPC"), GridValueType::Integer},
      {QStringLiteral("CXPCID"), GridValueType::Integer}};
  return types;
}

GridRowSet Rows(Database& db, const QString& sql, const Binds& binds) {
  return SelectGridRows(db, sql, binds, Types());
}

Binds StayBind(qint64 stay) { return {{QStringLiteral(":lvZYID00"), stay}}; }

}  // namespace

GridRowSet PendingPrescriptionReversals(Database& db, qint64 stay) {
  return Rows(db,
              QStringLiteral("select A.BCCFH0, A.CFLSH0, A.ZYH000, A.BRXM00, A.SRRQ00, A.SRSJ00, Y.XM0000 ZWXM00, A.CFZJE0, "
                             "A.DJH000 from YF_ZYCF00 A left join BM_YGBM00 Y on Y.YGBH00 = A.CZY000 "
                             "where A.ZYID00 = :lvZYID00 and A.CFZT00 in ('0', '5') "
                             "and exists (select 1 from YF_ZYCF00 E, ZY_BRFY00 F where E.CFLSH0 = A.BCCFH0 "
                             "and E.DJH000 = F.DJH000 and E.ZYID00 = A.ZYID00 and F.JZDH00 = 0 "
                             "and (A.CFZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' or A.CFZT00 <> '0')) "
                             "order by A.SRRQ00 desc, A.SRSJ00 desc, A.CFLSH0 desc"),
              StayBind(stay));
}

GridRowSet ReversalPrescriptionLines(Database& db, qint64 serial) {
  return Rows(db,
              QStringLiteral("select CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00 CFDW00, YPSL00 YPZSL0, YPDJ00 LSDJ00 "
                             "from YF_ZYCFMX where CFLSH0 = :lvCFLSH0 order by CFID00"),
              {{QStringLiteral(":lvCFLSH0"), serial}});
}

// The reversal itself must have SFDJH0 = 0, while the order it reverses (C, found through CXDJH0)
// must point to an unsettled document of this stay. COALESCE lets ZYGHID win over ZYID00: an order
// with ZYGHID 70 and ZYID00 50 matches stay 70, not 50. The name comes from a subquery so that an
// order without a matching staff record stays listed with a null LRXM00.
GridRowSet PendingMedicalReversals(Database& db, qint64 stay) {
  return Rows(db,
              QStringLiteral("select A.CXDJH0, A.YJDJH0, A.ZYH000, A.BRXM00, A.XB0000, A.KDRQ00, A.KDSJ00, "
                             "(select Y.XM0000 from YJ_YW0000 D join BM_YGBM00 Y on Y.YGBH00 = D.LRR000 "
                             "where D.YJDJH0 = A.YJDJH0) LRXM00, A.KDKSMC, A.KDYSXM, A.ZJE000 from VW_ZY_YJYW00 A "
                             "where A.ZYID00 = :lvZYID00 and A.SFDJH0 = 0 "
                             "and exists (select 1 from YJ_YW0000 C, ZY_BRFY00 F where C.YJDJH0 = A.CXDJH0 "
                             "and COALESCE(C.ZYGHID, C.ZYID00) = A.ZYID00 and F.DJH000 = C.SFDJH0 "
                             "and F.ZYID00 = A.ZYID00 and F.JZDH00 = 0) "
                             "order by A.KDRQ00 desc, A.KDSJ00 desc, A.YJDJH0 desc"),
              StayBind(stay));
}

GridRowSet UnsettledDeskLines(Database& db, qint64 stay, qint64 patient, bool reducedToo) {
  // The outer parentheses in the first form are needed: the text is appended after a chain of
  // "and", and a bare "or" would let lines of other stays through. In that form an XMBH00 below
  // the limit passes whatever its JMBZ00, and one at or above it needs '2'.
  const QString plain = reducedToo ? QStringLiteral("(A.XMBH00 < 9999999990 or A.JMBZ00 = '2')")
                                   : QStringLiteral("A.XMBH00 < 9999999990 and A.JMBZ00 = '0'");
  return Rows(db,
              QStringLiteral("select A.MXID00, A.DJH000, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00, A.ZFJE00, A.JZJE00, "
                             "A.GFJE00, B.CZRQ00, B.CZSJ00, B.CZYXM0 from ZY_FYMX00 A, ZY_BRFY00 B "
                             "where A.DJH000 = B.DJH000 and B.JZDH00 = 0 and B.BRID00 = :lvBRID00 and B.JFLBID = 2 "
                             "and B.ZYID00 = :lvZYID00 and A.CXBZ00 = 'Z' and A.SFYDJ0 = '1' and ") +
                  plain + QStringLiteral(" order by B.CZRQ00 desc, B.CZSJ00 desc, A.DJH000 desc, A.MXID00"),
              {{QStringLiteral(":lvZYID00"), stay}, {QStringLiteral(":lvBRID00"), patient}});
}

// Requests and returns sit in the same table, so it is joined to itself: CXPCID of the return A
// names the batch YPQLPC of the request E. The match is by batch, so one request row with an
// unsettled document is enough to list the return; for state '0' that same row must also have a
// null FYRQ00. YPJE00 is worked out here, not stored: 3 at 1.235 gives 3.705, shown as 3.71.
GridRowSet PendingWardReturns(Database& db, qint64 stay) {
  return Rows(db,
              QStringLiteral("select A.YZID00, A.SRRQ00, A.SRSJ00, Y.XM0000 ZWXM00, A.YPMC00, A.YPGG00, A.YPZSL0, A.QLDW00, "
                             "A.LSDJ00, round(A.YPZSL0 * A.LSDJ00, 2) YPJE00, A.CXPCID, A.YPQLPC, A.SQID00 "
                             "from YF_YZYPSQ A left join BM_YGBM00 Y on Y.YGBH00 = A.CZY000 "
                             "where A.ZYID00 = :lvZYID00 and A.QLZT00 in ('0', '5') "
                             "and exists (select 1 from YF_YZYPSQ E, ZY_BRFY00 F where E.YPQLPC = A.CXPCID "
                             "and E.ZYID00 = A.ZYID00 and E.DJH000 = F.DJH000 and F.JZDH00 = 0 "
                             "and (A.QLZT00 = '0' and NVL(E.FYRQ00, '20991231') = '20991231' or A.QLZT00 <> '0')) "
                             "order by A.SRRQ00 desc, A.SRSJ00 desc, A.SQID00 desc"),
              StayBind(stay));
}

bool PatientRecordExists(Database& db, qint64 patient) {
  return db.scalar("select count(*) from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", patient}}).toInt() > 0;
}

CorrectionOutcome CorrectItems(Database& db, CorrectionKind kind, const QList<CorrectionItem>& items,
                               const CorrectionBy& by) {
  CorrectionOutcome out;
  QList<CorrectionItem> done;
  for (const CorrectionItem& item : items) {
    // Equality compares both numbers, so {5, 1} and {5, 2} count as two items. A prescription
    // sends just the first number, so its callers should keep the second one constant or the same
    // prescription is sent twice.
    if (done.contains(item)) continue;
    // Declared inside the loop so that each item gets its own transaction. An exception from exec
    // leaves before the commit below, with the earlier items already committed.
    TransactionGuard tx(db);
    StoredProc sp(db, kind == CorrectionKind::Prescription   ? QStringLiteral("SP_ZY_BRTF00_CFD000")
                      : kind == CorrectionKind::MedicalOrder ? QStringLiteral("SP_ZY_YJGZ00_YJD000")
                                                             : QStringLiteral("SP_ZY_BRTF00_REG000"));
    if (kind == CorrectionKind::Prescription) sp.set("AS_CFLSH0", QString::number(item.first));
    if (kind == CorrectionKind::MedicalOrder) sp.set("AD_YJDJH0", item.first).set("AD_CXDJH0", item.second);
    if (kind == CorrectionKind::DeskLine)
      sp.set("AD_FYMXID", item.first)
          .set("AD_DJH000", item.second)
          .set("AS_XM0000", by.patientName)
          .set("AS_XB0000", by.patientSex);
    // These arguments are common to the three procedures. AS_COMMIT is "N" because the commit
    // belongs to the guard here; a procedure that committed by itself would leave the rollback
    // below nothing to undo.
    sp.set("AD_CZY000", by.operatorId)
        .set("AS_CZYXM0", by.operatorName)
        .set("AD_CZYKS0", by.operatorDept)
        .set("AS_SHRXM0", by.approver)
        .set("AS_SHRYY0", by.reason)
        .set("AS_COMMIT", "N")
        .set("AS_YHMSG0", QString())
        .set("AS_SYSMSG", QString());
    sp.exec();
    // A refusal comes back as a result, not as an exception. With three items and the second
    // refused, corrected is 1, the messages are those of the second, and the third is not tried.
    if (!sp.succeeded()) {
      tx.rollback();
      out.message = sp.userMessage();
      out.detail = sp.systemMessage();
      return out;
    }
    tx.commit();
    // Recorded after the commit, so the list and the count hold nothing but items that really
    // landed.
    done << item;
    ++out.corrected;
  }
  return out;
}

// Joins the batch numbers into one comma-separated argument, dropping repeats and keeping
// first-seen order: 12, 12, 15 becomes "12,15". One call covers them all, so unlike CorrectItems
// there is no partly finished run to report. The operator fills both person arguments, and an
// empty list still reaches the procedure as an empty P_YPQLPC.
void CorrectWardReturns(Database& db, const QList<qint64>& batches, qint64 operatorId) {
  QStringList list;
  for (const qint64 b : batches)
    if (!list.contains(QString::number(b))) list << QString::number(b);
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_BQTYSQQR"));
  sp.set("P_YPQLPC", list.join(QLatin1Char(',')))
      .set("P_CZYBH0", operatorId)
      .set("P_LYRBH0", operatorId)
      .set("AS_COMMIT", "N")
      .set("P_CKDH00", 0);
  sp.exec();
  tx.commit();
}

}  // namespace his::charges
