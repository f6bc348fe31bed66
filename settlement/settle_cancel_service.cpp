/*
 * Runs the SQL and stored procedures behind cancelling a settlement, on whatever connection the
 * caller passes in. The list functions return whole rows for display, while SplitPartsToReverse
 * builds the worklist of parts whose reversals are then registered and marked one at a time. The
 * column YBDHCX of ZY_JZB000_DBZ000 ties these steps together: a part stays on the worklist until
 * it holds a value other than blank or '0'. The caller decides on commit or rollback, except in
 * RecordKeptInsurerSettlement, which commits its own log row.
 */
#include "settlement/settle_cancel_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::settlement {

// Both dates are inclusive and are compared as passed. The coalesce on QXBZ00 matters because a
// null flag compared with '1' gives neither true nor false, and the row would drop off the list.
PickRows LoadSettlementsForCancel(Database& db, const QString& from, const QString& to, const QString& inpatientNo) {
  // A yexm00 that is null or '0' leaves the name as it is; otherwise a name X with yexm00 Y is
  // shown as "X(婴儿:Y)".
  QString sql = QStringLiteral(
      "select  C.ZYH000,C.YBZYH0,C.SYZYH0,C.BJZYH0,B.PJXH00,"
      "case when nvl(a.yexm00,'0') = '0' then B.XM0000 else B.XM0000||'(婴儿:'||a.yexm00||')' end XM0000,"
      "B.XB0000,B.CZYXM0, B.SZZW00,B.JDPH00,B.PJHM00,B.FPQTXX, A.*  from ZY_JZB000 A,ZY_PJSYQK B,ZY_BRXXB0 C "
      " where  A.PJH000 = B.PJH000  and  A.ZYID00 = C.ZYID00  and A.JZRQ00 >= :lvJZRQ00   and  A.JZRQ00 <= :lvJZRQ01");
  Binds binds{{":lvJZRQ00", from}, {":lvJZRQ01", to}};
  // The condition and its bind are added together, so the statement never holds a placeholder
  // without a value. Input of blanks only counts as no filter; "123" becomes "123%" and also finds
  // 1234.
  if (!inpatientNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and  C.ZYH000 like :lvZYH000");
    binds.push_back({":lvZYH000", inpatientNo.trimmed() + QLatin1Char('%')});
  }
  // A cancelled settlement's paper is voided, so the paper's state keeps it
  // off the list as well.
  sql += QStringLiteral("   and  C.BRZT00  not in ('4','5' )    and  B.PJZT00 = '0' and coalesce(A.QXBZ00, '0') <> '1'"
                        " order by A.JZDH00");
  return ReadPickRows(db, sql, binds);
}

PickRows SettlementItemRows(Database& db, qint64 settlement) {
  return ReadPickRows(db, QStringLiteral("select  *  from  zy_jzmx00 where jzdh00=:lvJZDH00"), {{":lvJZDH00", settlement}});
}

// The left joins keep a part listed even when its stay or disease code finds no match. The disease
// table is first grouped to one name per code, since a code stored twice would otherwise list the
// part twice.
PickRows SplitSettlementRows(Database& db, qint64 stay, qint64 settlement) {
  return ReadPickRows(db,
                      QStringLiteral("Select D.*, Z.ZYH000, Z.XM0000, D.HJJE00 as BRZJE0, Q.DBZMC0 from "
                                     "ZY_JZB000_DBZ000 D left join ZY_BRXXB0 Z on Z.ZYID00 = D.ZYID00 "
                                     "left join (select DBZBM0, max(DBZMC0) DBZMC0 from BM_DBZDEB group by DBZBM0) Q "
                                     "on Q.DBZBM0 = D.DBZBM0 where D.zyid00=:lvzyid00 and D.ZCJZDH=:lvZCJZDH "
                                     "order by D.JZDH00 desc"),
                      {{":lvzyid00", stay}, {":lvZCJZDH", settlement}});
}

// An unknown patient yields four empty strings, not an error. The left join keeps the first three
// values when no insurance category row matches; only ruralFlag is then empty.
CancelPatient ReadCancelPatient(Database& db, qint64 patient) {
  QSqlQuery q = db.select(QStringLiteral(" select  a.BRZJBH, a.YBKH00, a.YBID00, b.sfxnh0  from  bm_brxxb0 a "
                                         "left join ic_ybbrlb b on a.fbbh00=b.fbbh00 and a.yblb00=b.yblb00 "
                                         "where a.brid00= :lvBRID00"),
                          {{":lvBRID00", patient}});
  CancelPatient p;
  if (q.next()) {
    p.identityNo = q.value(0).toString().trimmed();
    p.cardNo = q.value(1).toString().trimmed();
    p.insuredId = q.value(2).toString().trimmed();
    p.ruralFlag = q.value(3).toString().trimmed();
  }
  return p;
}

QString ReversalDocumentOf(Database& db, qint64 stay, qint64 settlement) {
  const QString d = db.scalar(QStringLiteral(" select  max(YBDJH0) YBDJH0  from  zy_brfy00  where  zyid00= :lvZYID00 "
                                             "and JZDH00 = :lvJZDH00"),
                              {{":lvZYID00", stay}, {":lvJZDH00", settlement}})
                        .toString()
                        .trimmed();
  // An aggregate without grouping returns one row even when no charge matches, so a missing
  // document arrives as null, turns into empty text and leaves here as "0".
  return d.isEmpty() ? QStringLiteral("0") : d;
}

// A refusal by the procedure comes back as text, so the caller has to test ok(), which looks at
// the user message alone.
ProcMessage CancelSettlementRecord(Database& db, qint64 settlement, int operatorId, const QString& operatorName) {
  StoredProc p(db, QStringLiteral("SP_ZY_ZYFYJS_CANCEL"));
  p.set("AD_JZDH00", settlement).set("AD_CZY000", operatorId).set("AS_CZYXM0", operatorName);
  p.exec();
  return {p.userMessage(), p.systemMessage()};
}

// The two updates cover separate YBJSLX values, so the reversal serial of one never overwrites
// that of the other.
void MarkLedgerReversed(Database& db, qint64 settlement, qint64 stay, const QString& serial, bool thirdFolder) {
  db.exec(thirdFolder ? QStringLiteral("update ZY_YBLSZ0 set YBCXDH=:lvYBCXDH where YBJSLX in ('3') and "
                                       "JZDH00=:lvJZDH00 and ZYID00=:lvZYID00")
                      : QStringLiteral("update ZY_YBLSZ0 set YBCXDH=:lvYBCXDH where  YBJSLX in ('0','1','2')   and "
                                       "JZDH00=:lvJZDH00 and ZYID00=:lvZYID00"),
          {{":lvYBCXDH", serial}, {":lvJZDH00", settlement}, {":lvZYID00", stay}});
}

// One bind serves two columns: with `all` it is the parent number ZCJZDH, otherwise the part's own
// JZDH00. If settlement 500 has open parts 501 and 502, `all` with 500 gives 502, then 501;
// without it, 501 gives just that part. Parts lacking an insurer document are left out, as there
// is nothing to reverse.
std::vector<SplitPart> SplitPartsToReverse(Database& db, qint64 stay, qint64 settlement, bool all) {
  QSqlQuery q = db.select(
      QStringLiteral(" select  ZYID00,JZDH00,YBDJH0,DBZBM0,DJH000  from  ZY_JZB000_DBZ000  where  zyid00= :lvZYID00 and ") +
          (all ? QStringLiteral("ZCJZDH = :lvZCJZDH") : QStringLiteral("jzdh00 = :lvZCJZDH")) +
          QStringLiteral("  and nvl(trim(YBDHCX),'0')='0' and nvl(trim(YBDJH0),'0')<>'0' order by JZDH00 desc"),
      {{":lvZYID00", stay}, {":lvZCJZDH", settlement}});
  // The result is read to its end before returning, so the caller can update the same table while
  // walking the list.
  std::vector<SplitPart> parts;
  while (q.next()) {
    SplitPart p;
    p.stay = q.value(0).toLongLong();
    p.settlement = q.value(1).toLongLong();
    p.insurerDocument = q.value(2).toString().trimmed();
    p.diseaseCode = q.value(3).toString().trimmed();
    p.document = q.value(4).toLongLong();
    parts.push_back(p);
  }
  return parts;
}

ProcMessage RegisterSplitReversalReply(Database& db, qint64 patient, const SplitPart& part, const QString& serial,
                                       int operatorId) {
  // The part's document is passed as both AD_QSDJH0 and AD_JSDJH0, and an empty disease code
  // selects the 非单病种 label.
  StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
  p.set("AD_ID0000", 0)
      .set("AD_MZZYBZ", QStringLiteral("1"))
      .set("AD_BRID00", patient)
      .set("AD_CZLBMC", part.diseaseCode.isEmpty() ? QStringLiteral("住院重新结算_住院收费_住院收费冲销_非单病种")
                                                   : QStringLiteral("住院重新结算_住院收费_住院收费冲销_单病种"))
      .set("AD_QSDJH0", part.document)
      .set("AD_JSDJH0", part.document)
      .set("AD_YBDJH0", serial)
      .set("AD_CZY000", operatorId)
      .set("AD_CZBZ00", QStringLiteral("1"))
      .set("AD_DBZBM0", part.diseaseCode)
      .set("ad_YEXM00", QString());
  for (const char* a : {"AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00", "AD_YBXJZF", "AD_SBGRZH", "AD_SBTCJJ", "AD_jjzfe0",
                        "AD_GWYBZ0", "AD_SYBXZF", "AD_sbzfe0", "AD_bjzfe0", "ad_CFXMS0", "ad_BCBXF0", "ad_HJJE00",
                        "ad_mxzje0"})
    p.set(QString::fromLatin1(a), 0);
  // The number is padded to two digits, giving ad_YBYL01 to ad_YBYL49; without padding the first
  // nine names would not have that form.
  for (int i = 1; i <= 49; ++i) p.set(QStringLiteral("ad_YBYL%1").arg(i, 2, 10, QLatin1Char('0')), 0);
  for (int i = 1; i <= 8; ++i) p.set(QStringLiteral("ad_YBSM%1").arg(i, 2, 10, QLatin1Char('0')), QString());
  p.exec();
  return {p.userMessage(), p.systemMessage()};
}

// Here `part` is the part's own number, not the parent settlement's. An earlier mark is
// overwritten.
void MarkSplitPartReversed(Database& db, qint64 stay, qint64 part, const QString& serial) {
  db.exec(QStringLiteral(" Update  ZY_JZB000_DBZ000  set  YBDHCX=:lvYBDHCX  where ZYID00=:lvZYID00 and jzdh00=:lvjzdh00 "),
          {{":lvYBDHCX", serial}, {":lvZYID00", stay}, {":lvjzdh00", part}});
}

// The last condition protects serials already received: a part marked with an insurer's serial
// keeps it, while a null, blank or '0' mark becomes kSplitLocalReversal. Unlike the worklist, this
// also marks parts that have no insurer document.
void MarkSplitPartsLocally(Database& db, qint64 stay, qint64 settlement, bool all) {
  db.exec(QStringLiteral(" Update  ZY_JZB000_DBZ000  set  YBDHCX=:lvYBDHCX  where ZYID00=:lvZYID00 and ") +
              (all ? QStringLiteral("zcjzdh=:lvzcjzdh") : QStringLiteral("jzdh00=:lvzcjzdh")) +
              QStringLiteral(" and nvl(trim(YBDHCX),'0')='0'"),
          {{":lvYBDHCX", kSplitLocalReversal}, {":lvZYID00", stay}, {":lvzcjzdh", settlement}});
}

// The log row outlasts a rollback of the caller's transaction, provided `own` is not the caller's
// connection. If the insert throws, the commit is not reached.
void RecordKeptInsurerSettlement(Database& own, int operatorId, int supervisor, qint64 settlement) {
  TransactionGuard tx(own);
  own.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00)"
           " values (:id, 'ZY_JZB000', 2, :op, :nr, :jz, SERVER_DATE(), SERVER_TIME())",
           {{":id", own.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", operatorId},
            {":nr", QStringLiteral("取消结算不发送医保冲销请求,审核人:%1").arg(supervisor)}, {":jz", settlement}});
  tx.commit();
}

}  // namespace his::settlement
