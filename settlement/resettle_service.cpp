/*
 * Reads what a settled stay offers for refund and keeps the cashier's approved refunds until they
 * are confirmed in the database. The list queries take the ids already approved and leave them
 * out, so a picked row moves from the offered list into RefundApprovals. Each Approve call first
 * passes Admit, which holds the collection to one settlement, then Add turns the row into nine
 * text cells. Those cells are the shared format: Column reads the excluded ids back from them, and
 * ConfirmRefundApprovals finds its database rows by them. Confirmation locks and checks the rows
 * before it writes any, and gives up as a whole when one is no longer waiting.
 */
#include "settlement/resettle_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::settlement {

namespace {

// " and <column> not in (:x0,:x1,...)" with each id bound; nothing for none.
QString NotIn(const QString& column, const QList<qint64>& ids, Binds& binds) {
  // An empty list must add no condition at all, since "not in ()" is not valid SQL.
  if (ids.isEmpty()) return {};
  QStringList names;
  for (int i = 0; i < ids.size(); ++i) {
    // The names are numbered by position and must match the bound ones: ids 5 and 9 give "not in
    // (:lvX0,:lvX1)" with :lvX0 = 5 and :lvX1 = 9.
    const QString name = QStringLiteral(":lvX%1").arg(i);
    names << name;
    binds.push_back({name, ids.at(i)});
  }
  return QStringLiteral(" and ") + column + QStringLiteral(" not in (") + names.join(QLatin1Char(',')) +
         QStringLiteral(")");
}

// A column the row does not have, or a null one, comes back as empty text, so callers need no
// separate test.
QString Text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }

// Two decimals in plain notation; 12.5 becomes "12.50" and a null becomes "0.00".
QString Amount(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); }

}  // namespace

int ResettleModeOf(const QString& finderWord) {
  if (finderWord == QStringLiteral("逃跑病人重新结算")) return kResettleAbsconded;
  if (finderWord == QStringLiteral("退费审批")) return kRefundApprovalOnly;
  // Any other word, an empty one included, means the ordinary re-settlement.
  return kResettle;
}

// Gives one merged row, or an empty map when the patient and the stay do not belong together. The
// patient and category tables are left joined, so a stay lacking either is still found, with nulls
// in those columns.
QVariantMap ResettleStay(Database& db, qint64 patient, qint64 stay) {
  // The view carries the stay as the finder shows it; the insurance,
  // work-injury and single-disease values the window keeps come from the
  // stay, the patient and the category beside it.
  const PickRows rows = ReadPickRows(
      db,
      QStringLiteral("select V.*, A.RYLB00, A.RZKS00, A.SYZYH0, A.BJZYH0, A.GSDJH0, A.DBZBM0, A.DBZMC0,"
                     " B.YBKH00, B.YBID00, B.SFSY00, B.SFBJ00, Y.SFXNH0, Y.YBMC00, Y.YBBHSB"
                     " from VW_ZY_BRZY00 V join ZY_BRXXB0 A on A.ZYID00 = V.ZYID00"
                     " left join BM_BRXXB0 B on B.BRID00 = V.BRID00"
                     " left join IC_YBBRLB Y on Y.YBLB00 = V.YBLB00 and Y.FBBH00 = V.FBBH00"
                     " where V.BRID00 = :lvBRID00 and V.ZYID00 = :LVZYID00"),
      {{":lvBRID00", patient}, {":LVZYID00", stay}});
  if (rows.size() == 0) return {};
  QVariantMap row = rows.row(0);
  // Text values are trimmed in place before the test below, so a field holding just blanks counts
  // as empty there.
  for (auto it = row.begin(); it != row.end(); ++it)
    if (it.value().typeId() == QMetaType::QString) it.value() = it.value().toString().trimmed();
  // These four are read as "0" when nothing is set, which also covers the nulls of a left join
  // that found no row. A caller can compare with "0" and need not test for empty as well.
  for (const char* zero : {"YBKH00", "YBID00", "YBLB00", "SFXNH0"})
    if (row.value(QString::fromLatin1(zero)).toString().isEmpty()) row[QString::fromLatin1(zero)] = QStringLiteral("0");
  return row;
}

// In the query A is the reversing prescription and C the one it reverses, tied by BCCFH0. B is the
// charge document of C, and its JZDH00 must not be 0, so reversals of charges not yet settled stay
// out; UncorrectedRefunds looks for those.
PickRows ReversingPrescriptions(Database& db, qint64 stay, const QList<qint64>& excluded) {
  Binds binds{{":lvZYID00", stay}};
  // NotIn also adds to `binds`, so it runs in a statement of its own. Called inside the
  // ReadPickRows arguments, the binds might be copied before the ids were added, as C++ does not
  // fix the order in which arguments are evaluated.
  const QString notIn = NotIn(QStringLiteral("A.CFLSH0"), excluded, binds);
  // The settlement is the one the reversed prescription's charge document
  // was settled in.
  return ReadPickRows(db,
                      QStringLiteral("select A.*, B.JZDH00, D.ZWXM00 from YF_ZYCF00 A, ZY_BRFY00 B, YF_ZYCF00 C, BM_YGBM00 D"
                                     " where A.CZY000 = D.YGBH00 and A.ZYID00 = :lvZYID00 and A.CFZT00 in ('0','5')"
                                     " and A.BCCFH0 = C.CFLSH0 and B.DJH000 = C.DJH000 and B.JZDH00 <> 0") +
                          notIn + QStringLiteral(" order by A.SRRQ00 desc, A.SRSJ00 desc, A.CFLSH0 desc"),
                      binds);
}

// Works like ReversingPrescriptions, with CXDJH0 leading to the reversed order and SFDJH0 to its
// charge document. The reversing order itself must have no charge document yet, and state '8',
// which ConfirmRefundApprovals sets, takes it off the list. A null state counts as '1' and stays
// listed.
PickRows ReversingOrders(Database& db, qint64 stay, const QList<qint64>& excluded) {
  Binds binds{{":lvZYID00", stay}};
  const QString notIn = NotIn(QStringLiteral("A.YJDJH0"), excluded, binds);
  return ReadPickRows(db,
                      QStringLiteral("select A.*, B.JZDH00 from VW_ZY_YJYW00 A, YJ_YW0000 C, ZY_BRFY00 B"
                                     " where A.ZYID00 = :lvZYID00 and A.CXDJH0 = C.YJDJH0 and C.SFDJH0 = B.DJH000"
                                     " and B.JZDH00 <> 0 and coalesce(A.SFDJH0, 0) = 0 and coalesce(A.XMZT00, '1') <> '8'") +
                          notIn + QStringLiteral(" order by A.KDRQ00 desc, A.KDSJ00 desc, A.YJDJH0 desc"),
                      binds);
}

// The conditions on SFYDJ0 and CXBZ00 are the ones ApproveCharge tests again on the chosen row. A
// line confirmed for refund has CXBZ00 '#' and so drops out. The coalesce on JMBZ00 keeps lines
// where it is null, as a bare comparison with null would lose them.
PickRows InvoicedChargeLines(Database& db, qint64 patient, qint64 stay, const QList<qint64>& excluded) {
  Binds binds{{":lv_BRID00", patient}, {":lvZYID00", stay}};
  const QString notIn = NotIn(QStringLiteral("B.MXID00"), excluded, binds);
  return ReadPickRows(
      db,
      QStringLiteral("select A.CZYXM0, A.JZDH00, A.YBDJH0, A.XM0000, A.JFLBID, A.CZRQ00, A.CZSJ00, B.MXID00, B.DJH000,"
                     " B.ZYID00, B.BRID00, B.ZYH000, B.XMBH00, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, B.XMSL00,"
                     " B.HJJE00, B.SFYDJ0, B.CXBZ00, B.JMBZ00"
                     " from ZY_PJSYQK D, ZY_JZB000 C, ZY_FYMX00 B, ZY_BRFY00 A"
                     " where B.SFYDJ0 = '1' and B.CXBZ00 = 'Z' and D.PLBH00 = 3 and C.PJH000 = D.PJH000"
                     " and A.JZDH00 = C.JZDH00 and coalesce(B.JMBZ00, '0') <> '2' and A.DJH000 = B.DJH000"
                     " and A.BRID00 = :lv_BRID00 and A.ZYID00 = :lvZYID00 and B.XMBH00 < 9999999990") +
          notIn + QStringLiteral(" order by A.CZRQ00 desc, A.CZSJ00 desc, B.MXID00"),
      binds);
}

// A is the return request and D the request it reverses, through CXPCID; the settlement is read
// from the charge document of D. Without `settledOnly` returns whose charge has JZDH00 0 are
// listed too.
PickRows WardDrugReturns(Database& db, qint64 stay, const QList<qint64>& excluded, bool settledOnly) {
  Binds binds{{":lvZYID00", stay}};
  const QString notIn = NotIn(QStringLiteral("A.YPQLPC"), excluded, binds);
  return ReadPickRows(db,
                      QStringLiteral("select C.JZDH00, B.ZWXM00, A.* from YF_YZYPSQ A, BM_YGBM00 B, ZY_BRFY00 C, YF_YZYPSQ D"
                                     " where A.ZYID00 = :lvZYID00 and A.CZY000 = B.YGBH00 and A.CXPCID = D.YPQLPC"
                                     " and D.DJH000 = C.DJH000 and A.QLZT00 in ('0','5')") +
                          (settledOnly ? QStringLiteral(" and C.JZDH00 <> 0") : QString()) + notIn +
                          QStringLiteral(" order by A.SRRQ00 desc, A.SRSJ00 desc, A.YPQLPC desc"),
                      binds);
}

PickRows PrescriptionLines(Database& db, qint64 prescription) {
  return ReadPickRows(db, QStringLiteral("select * from YF_ZYCFMX where CFLSH0 = :lvCFLSH0"), {{":lvCFLSH0", prescription}});
}

PickRows OrderLines(Database& db, qint64 order) {
  return ReadPickRows(db, QStringLiteral("select * from VW_ZY_YJYWMX where YJDJH0 = :lvYJDJH0"), {{":lvYJDJH0", order}});
}

// A settlement is listed while an invoice row in state '0' stands for it. With PJH000 500 that is
// a row whose FZPJH0 is 500, or row 500 itself if its FZPJH0 is null or 0; row 500 with FZPJH0 499
// does not count. A baby's settlement shows the baby's name in brackets after the patient's.
PickRows SettlementsToResettle(Database& db, qint64 stay) {
  return ReadPickRows(
      db,
      QStringLiteral("select case when coalesce(A.YEXM00, '0') = '0' then B.XM0000"
                     " else B.XM0000 || '(婴儿:' || A.YEXM00 || ')' end as XM0000,"
                     " B.ZYH000, A.HJJE00, A.JZDH00, A.JZRQ00, A.JZSJ00, B.YBZYH0, A.PJH000, A.YBDJH0, A.YEXM00, B.FBBH00,"
                     " coalesce(A.JZFS00, '全部') as JZFS00, coalesce(A.SYDJH0, '0') as SYDJH0,"
                     " coalesce(A.BJDJH0, '0') as BJDJH0"
                     " from ZY_BRXXB0 B, ZY_JZB000 A"
                     " where exists (select 1 from ZY_PJSYQK C where (C.FZPJH0 = A.PJH000 or"
                     " (C.PJH000 = A.PJH000 and coalesce(C.FZPJH0, 0) = 0)) and C.PJZT00 = '0')"
                     " and A.ZYID00 = B.ZYID00 and B.ZYID00 = :lvzyid00 order by A.JZRQ00 desc, A.JZSJ00 desc"),
      {{":lvzyid00", stay}});
}

// The columns read here are the ones RefundApprovals::Load copies into its cells by name.
PickRows ConfirmedRefundItems(Database& db, qint64 stay) {
  return ReadPickRows(db, QStringLiteral("select * from VW_ZY_TKSPXM where ZYID00 = :lvZYID00 order by SPLBMC, CXDJH0, DJH000"),
                      {{":lvZYID00", stay}});
}

// There are three outcomes to tell apart: empty when no declaration is given or none is registered
// for the stay, "0" when it is registered but has no serial yet, else the serial.
QString WorkInjurySerial(Database& db, qint64 stay, const QString& declaration) {
  if (declaration.trimmed().isEmpty()) return {};
  QSqlQuery q = db.select(QStringLiteral("select DJLSH0 from ZY_GSSBDJ where ZYID00 = :lvZYID00 and GSDJH0 = :lvGSDJH0"),
                          {{":lvZYID00", stay}, {":lvGSDJH0", declaration.trimmed()}});
  if (!q.next()) return {};
  const QString serial = q.value(0).toString().trimmed();
  return serial.isEmpty() ? QStringLiteral("0") : serial;
}

// The sum is worked out by the database function; `kind` is handed on unchanged and chooses
// nothing here.
Money GetSettlementAmount(Database& db, qint64 stay, qint64 settlement, int kind) {
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_CXJS00_JE0000"), {stay, settlement, kind}));
}

// Finds waiting reversals whose reversed document is charged but not settled (JZDH00 0), the
// opposite case to the lists above. Empty means there are none. Each part ends in a comma, so with
// both the text is "处方费用未更正,医技费用未更正," and a caller showing it has to allow for the last comma.
QString UncorrectedRefunds(Database& db, qint64 stay) {
  const Binds z{{":lvZYID00", stay}};
  QString text;
  if (db.scalar(QStringLiteral("select count(*) from YF_ZYCF00 D where D.CFZT00 in ('0','5') and D.ZYID00 = :lvZYID00"
                               " and D.BCCFH0 in (select A.CFLSH0 from YF_ZYCF00 A, ZY_BRFY00 B where A.DJH000 = B.DJH000"
                               " and B.JZDH00 = 0 and B.ZYID00 = D.ZYID00)"),
                z)
          .toInt() > 0)
    text += QStringLiteral("处方费用未更正,");
  if (db.scalar(QStringLiteral("select count(*) from VW_ZY_YJYW00 D where coalesce(D.SFDJH0, 0) = 0 and D.ZYID00 = :lvZYID00"
                               " and D.CXDJH0 in (select A.YJDJH0 from YJ_YW0000 A, ZY_BRFY00 B where A.SFDJH0 = B.DJH000"
                               " and B.JZDH00 = 0 and B.ZYID00 = D.ZYID00)"),
                z)
          .toInt() > 0)
    text += QStringLiteral("医技费用未更正,");
  return text;
}

// Hands back the texts of the calls that failed; an empty list means none did. What succeeded
// before or after a failure stays committed, so a caller must not take a non-empty list to mean
// that nothing was returned.
QStringList ReturnUndrawnDrugs(Database& db, const QString& inpatientNo, int operatorId) {
  QStringList errors;
  // Each procedure call gets its own transaction. A DbError undoes that one call and is noted, and
  // the loop goes on with the next prescription.
  auto run = [&db, &errors](StoredProc& p) {
    TransactionGuard tx(db);
    try {
      p.exec();
      tx.commit();
    } catch (const DbError& e) {
      tx.rollback();
      errors << e.text();
    }
  };
  const QString stayNo = inpatientNo.trimmed();
  // The numbers are read out in full, and the query closed by its block, before the first
  // procedure runs. The calls commit and may change the very rows being selected.
  QList<qint64> prescriptions;
  {
    QSqlQuery q = db.select(QStringLiteral("select C.CFLSH0 from YF_ZYCF00 C where C.ZYH000 = :lvZYH000 and C.CFZT00 in ('0')"
                                           " and C.BCCFH0 is not null order by C.CFLSH0"),
                            {{":lvZYH000", stayNo}});
    while (q.next()) prescriptions << q.value(0).toLongLong();
  }
  for (qint64 cf : prescriptions) {
    StoredProc p(db, QStringLiteral("SP_YF_ZYCFTY"));
    p.set("P_CFLSH0", QString::number(cf)).set("P_CZYBH0", operatorId);
    run(p);
  }
  // Stays empty when no return request is waiting, and the confirming procedure is then not
  // called.
  QVariantList first;
  {
    QSqlQuery q = db.select(QStringLiteral("select distinct Q.YFBMBH, Q.ZYH000, Q.CH0000, Q.BRXM00, Q.ZYID00, Q.BQBMBH"
                                           " from YF_YZYPSQ Q where Q.ZYH000 = :lvZYH000 and Q.QLZT00 = '0'"
                                           " and Q.CXBZ00 = '-' order by Q.CH0000, Q.YFBMBH, Q.BQBMBH"),
                            {{":lvZYH000", stayNo}});
    // The order kept is pharmacy, inpatient number, ward (query column 5); the parameters below
    // pick them by these positions.
    if (q.next()) first = {q.value(0), q.value(1), q.value(5)};
  }
  if (!first.isEmpty()) {
    // Only the first pharmacy and ward are confirmed, as the pharmacy's
    // procedure takes one of each.
    StoredProc p(db, QStringLiteral("SP_YF_BQTYSQQR"));
    p.set("P_ZYH000", first.at(1).toString().trimmed())
        .set("P_LYCZY0", operatorId)
        .set("P_CZYBH0", operatorId)
        .set("P_LYRBH0", operatorId)
        .set("P_YFBMBH", first.at(0).toLongLong())
        .set("P_BQBMBH", first.at(2).toLongLong())
        .set("p_HZBZ00", -1);
    run(p);
  }
  return errors;
}

// --- approvals ---------------------------------------------------------------

RefundApprovals::Refusal RefundApprovals::Admit(Database& db, qint64 settlement) {
  // settlement_ is 0 until the first item is added, so the first approval decides the settlement
  // and later ones must match it.
  if (settlement_ != 0 && settlement != settlement_)
    return {QStringLiteral("非法退款"), QStringLiteral("退款只能是同一次结算的费用!")};
  // With settlerOnly_ set, the operator must be the one who made the settlement. The employee is
  // left joined, so the check still works when the name is unknown and the message then has an
  // empty name.
  if (settlerOnly_) {
    QSqlQuery q = db.select(QStringLiteral("select A.JZY000, B.ZWXM00 from ZY_JZB000 A left join BM_YGBM00 B"
                                           " on B.YGBH00 = A.JZY000 where A.JZDH00 = :lvJZDH00"),
                            {{":lvJZDH00", settlement}});
    if (q.next() && q.value(0).toInt() != operator_)
      return {QStringLiteral("系统提示"), QStringLiteral("您的身份非法,系统设定要求冲销操作应该由原结算的操作员(") +
                                            q.value(1).toString().trimmed() + QStringLiteral(")进行冲销!")};
  }
  return {};
}

// Cell 0 groups or identifies the item, cell 1 is the settlement, cell 2 the document, 3 to 6
// describe it, 7 is the amount, and 8 the kind, or the item's name for a charge. It overwrites
// settlement_ without a check, so Admit must have passed first.
void RefundApprovals::Add(qint64 settlement, const QString& c0, const QString& c2, const QVariantMap& rec,
                          const char* c4, const char* c5, const char* c6, const QString& c7, const QString& c8) {
  ApprovedItem item;
  item.cells[0] = c0;
  item.cells[1] = QString::number(settlement);
  item.cells[2] = c2;
  item.cells[3] = Text(rec, "ZYH000");
  item.cells[4] = Text(rec, c4);
  item.cells[5] = Text(rec, c5);
  item.cells[6] = Text(rec, c6);
  item.cells[7] = c7;
  item.cells[8] = c8;
  settlement_ = settlement;
  items_.push_back(item);
}

// Nothing is added when Admit refuses. Approving the same row twice is harmless, since
// prescriptions already held are skipped.
RefundApprovals::Refusal RefundApprovals::ApprovePrescription(Database& db, const QVariantMap& row) {
  const qint64 settlement = row.value("JZDH00").toLongLong();
  if (const Refusal r = Admit(db, settlement); r.refused()) return r;
  // Every reversing prescription of the same reversed one goes together.
  const PickRows recs = ReadPickRows(db, QStringLiteral("select * from YF_ZYCF00 where BCCFH0 = :lvBCCFH0 and CFZT00 in ('0','5')"
                                                        " order by CFLSH0"),
                                     {{":lvBCCFH0", row.value("BCCFH0").toLongLong()}});
  const QList<qint64> already = excludedPrescriptions();
  for (int i = 0; i < recs.size(); ++i) {
    const QVariantMap rec = recs.row(i);
    if (already.contains(rec.value("CFLSH0").toLongLong())) continue;
    Add(settlement, Text(rec, "BCCFH0"), Text(rec, "CFLSH0"), rec, "BRXM00", "SRRQ00", "SRSJ00",
        Amount(rec.value("CFZJE0")), kKindPrescription);
  }
  return {};
}

// Takes together the reversing orders of the same reversed order that have no charge document yet,
// so one picked row can add several items.
RefundApprovals::Refusal RefundApprovals::ApproveOrder(Database& db, const QVariantMap& row) {
  const qint64 settlement = row.value("JZDH00").toLongLong();
  if (const Refusal r = Admit(db, settlement); r.refused()) return r;
  const PickRows recs = ReadPickRows(db, QStringLiteral("select * from VW_ZY_YJYW00 where CXDJH0 = :lvCXDJH0"
                                                        " and coalesce(SFDJH0, 0) = 0 order by YJDJH0"),
                                     {{":lvCXDJH0", row.value("CXDJH0").toLongLong()}});
  const QList<qint64> already = excludedOrders();
  for (int i = 0; i < recs.size(); ++i) {
    const QVariantMap rec = recs.row(i);
    if (already.contains(rec.value("YJDJH0").toLongLong())) continue;
    Add(settlement, Text(rec, "CXDJH0"), Text(rec, "YJDJH0"), rec, "BRXM00", "KDRQ00", "KDSJ00",
        Amount(rec.value("ZJE000")), kKindOrder);
  }
  return {};
}

RefundApprovals::Refusal RefundApprovals::ApproveCharge(Database& db, const QVariantMap& row) {
  // The row may come from a list read some time ago or from elsewhere, so its state is tested
  // again before the settlement is. ConfirmRefundApprovals tests the stored state once more, under
  // lock.
  if (Text(row, "SFYDJ0") != QLatin1String("1"))
    return {QStringLiteral("非法操作"), QStringLiteral("您所选择的退款的项目不是收费处登记的,请重新选择项目进行退款!")};
  if (Text(row, "CXBZ00") != QLatin1String("Z"))
    return {QStringLiteral("非法操作"), QStringLiteral("您所选择的退款的项目已被退款,请重新选择项目进行退款!")};
  const qint64 settlement = row.value("JZDH00").toLongLong();
  if (const Refusal r = Admit(db, settlement); r.refused()) return r;
  if (excludedCharges().contains(row.value("MXID00").toLongLong())) return {};
  // A charge line is its own key, so cell 0 holds MXID00. Its amount is stored as a charge and
  // gets a minus sign to show as a refund: 12.5 becomes "-12.50". Cell 8 takes the item's name
  // where the other kinds have their kind word.
  Add(settlement, Text(row, "MXID00"), Text(row, "DJH000"), row, "XM0000", "CZRQ00", "CZSJ00",
      QStringLiteral("-") + Amount(row.value("HJJE00")), Text(row, "XMMC00"));
  return {};
}

RefundApprovals::Refusal RefundApprovals::ApproveDrugReturn(Database& db, const QVariantMap& row) {
  const qint64 settlement = row.value("JZDH00").toLongLong();
  if (const Refusal r = Admit(db, settlement); r.refused()) return r;
  if (excludedDrugReturns().contains(row.value("YPQLPC").toLongLong())) return {};
  // The amount is quantity times price, rounded to two decimals as text, with the sign of the
  // quantity: -2 at 3.456 gives "-6.91".
  Add(settlement, Text(row, "YPQLPC"), Text(row, "TQDJH0"), row, "BRXM00", "SRRQ00", "SRSJ00",
      Amount(row.value("YPZSL0").toDouble() * row.value("LSDJ00").toDouble()), kKindDrugReturn);
  return {};
}

// False, with the list unchanged, for an index outside it or an item with an empty cell 0.
bool RefundApprovals::Revoke(int index) {
  if (index < 0 || index >= int(items_.size())) return false;
  const ApprovedItem chosen = items_.at(index);
  if (chosen.cells[0].trimmed().isEmpty()) return false;
  if (chosen.isCharge()) {
    items_.erase(items_.begin() + index);
  } else {
    // Every item of the same reversed document goes with it.
    std::vector<ApprovedItem> kept;
    // Kind and cell 0 must both match, because numbers of different kinds can coincide. If
    // prescriptions 801 and 802 both reverse 700, revoking either removes both, just as approving
    // added them together.
    for (const ApprovedItem& item : items_)
      if (item.isCharge() || item.cells[8] != chosen.cells[8] || item.cells[0] != chosen.cells[0]) kept.push_back(item);
    items_ = kept;
  }
  // Once the list is empty the tie to the settlement is dropped, so items of another one can be
  // approved.
  if (items_.empty()) settlement_ = 0;
  return true;
}

void RefundApprovals::Clear() {
  items_.clear();
  settlement_ = 0;
}

void RefundApprovals::Load(const PickRows& confirmed) {
  Clear();
  // The order is that of the cells Add fills, so loaded and newly approved items can be read
  // alike.
  static const char* const fields[9] = {"CXDJH0", "JZDH00", "DJH000", "ZYH000", "BRXM00",
                                        "CZRQ00", "CZSJ00", "HJJE00", "SPLBMC"};
  for (int i = 0; i < confirmed.size(); ++i) {
    const QVariantMap rec = confirmed.row(i);
    ApprovedItem item;
    for (int c = 0; c < 9; ++c) item.cells[c] = Text(rec, fields[c]);
    // Replaces the raw text just copied, so that the amount has two decimals like those of Add.
    item.cells[7] = Amount(rec.value("HJJE00"));
    items_.push_back(item);
  }
}

// An empty `kind` selects the charges, which carry a name instead of a kind word in cell 8.
QList<qint64> RefundApprovals::Column(int column, const QString& kind) const {
  QList<qint64> ids;
  for (const ApprovedItem& item : items_) {
    const bool match = kind.isEmpty() ? item.isCharge() : item.cells[8] == kind;
    if (match) ids << item.cells[column].toLongLong();
  }
  return ids;
}

// The column has to give the id that the matching list query excludes by. For prescriptions and
// orders that is the reversing document in cell 2 (CFLSH0, YJDJH0); for charges and drug returns
// it is their own key in cell 0 (MXID00, YPQLPC).
QList<qint64> RefundApprovals::excludedPrescriptions() const { return Column(2, kKindPrescription); }
QList<qint64> RefundApprovals::excludedOrders() const { return Column(2, kKindOrder); }
QList<qint64> RefundApprovals::excludedCharges() const { return Column(0, {}); }
QList<qint64> RefundApprovals::excludedDrugReturns() const { return Column(0, kKindDrugReturn); }

// --- confirmation ------------------------------------------------------------

namespace {

// Says whether a locked row can still be confirmed. For a charge the state is SFYDJ0 and CXBZ00
// joined, so "1Z" means registered by the cashier's office and not yet refunded.
bool Awaiting(const QString& state, const QString& kind) {
  if (kind == kKindPrescription || kind == kKindDrugReturn)
    return state == QLatin1String("0") || state == QLatin1String("5");
  if (kind == kKindOrder) return state != QLatin1String("8");
  return state == QLatin1String("1Z");
}

}  // namespace

// Works in two passes inside one transaction: lock and check each row, then write. The returned
// list names the items no longer waiting, and if there is one nothing is written. An empty list
// means confirmed, or that there was nothing to confirm.
QStringList ConfirmRefundApprovals(Database& db, const std::vector<ApprovedItem>& items) {
  QStringList moved;
  std::vector<std::pair<QString, Binds>> updates;
  TransactionGuard tx(db);
  for (const ApprovedItem& item : items) {
    // An item whose cell 2 is blank or "0" is passed over: it gets no lock and no update and is
    // not reported.
    if (item.cells[2].trimmed().isEmpty() || item.cells[2].trimmed() == QLatin1String("0")) continue;
    QString lock, update;
    qint64 key = 0;
    const QString& kind = item.cells[8];
    // Each branch sets the key, the locking read and the update for its kind. The states written
    // ('7', '8', '9', '#') are ones Awaiting does not accept, so confirming the same item a second
    // time reports it as moved.
    if (kind == kKindPrescription) {
      key = item.cells[2].toLongLong();
      lock = QStringLiteral("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k for update");
      update = QStringLiteral("update YF_ZYCF00 set CFZT00 = '7' where CFLSH0 = :k");
    } else if (kind == kKindOrder) {
      key = item.cells[2].toLongLong();
      lock = QStringLiteral("select coalesce(XMZT00, '1') from YJ_YW0000 where YJDJH0 = :k for update");
      update = QStringLiteral("update YJ_YW0000 set XMZT00 = '8' where YJDJH0 = :k");
    } else if (kind == kKindDrugReturn) {
      // The key is the request number in cell 0; cell 2 holds TQDJH0 here, which does not find the
      // row.
      key = item.cells[0].toLongLong();
      lock = QStringLiteral("select QLZT00 from YF_YZYPSQ where YPQLPC = :k for update");
      update = QStringLiteral("update YF_YZYPSQ set QLZT00 = '9' where YPQLPC = :k");
    } else {
      // Any kind word other than the three above is taken for a charge. Nulls are joined as empty
      // text, so a line with a missing value cannot read as "1Z".
      key = item.cells[0].toLongLong();
      lock = QStringLiteral("select coalesce(SFYDJ0, '') || coalesce(CXBZ00, '') from ZY_FYMX00 where MXID00 = :k for update");
      update = QStringLiteral("update ZY_FYMX00 set CXBZ00 = '#' where MXID00 = :k");
    }
    // "for update" holds the row until commit or rollback, so its state cannot change between this
    // check and the update below.
    QSqlQuery q = db.select(lock, {{":k", key}});
    // A key may match several rows, and one that still waits is enough. No row at all counts as
    // moved.
    bool awaiting = false;
    while (q.next()) awaiting = Awaiting(q.value(0).toString().trimmed(), kind) || awaiting;
    if (!awaiting) {
      moved << item.cells[8] + QLatin1Char(' ') + QString::number(key);
      // The loop goes on after a moved item, so the caller learns of them together and not one per
      // attempt.
      continue;
    }
    updates.push_back({update, {{":k", key}}});
  }
  // The rollback matters even though nothing was written, as it releases the row locks taken
  // above.
  if (!moved.isEmpty() || updates.empty()) {
    tx.rollback();
    return moved;
  }
  for (const auto& [sql, binds] : updates) db.exec(sql, binds);
  tx.commit();
  return {};
}

}  // namespace his::settlement
