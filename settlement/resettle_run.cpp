#include "settlement/resettle_run.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form_service.h"

namespace his::settlement {

namespace {

QString Failed(const StoredProc& p) {
  const QString detail = p.systemMessage().trimmed();
  return detail.isEmpty() ? p.userMessage() : p.userMessage() + QLatin1Char('\n') + detail;
}

}  // namespace

QString ResettleDeposits(Database& db, qint64 patient, qint64 account, qint64 settlement) {
  QStringList documents;
  // The deposits the old settlement took (not its own money documents), and
  // those paid in since.
  QSqlQuery q = db.select(
      "select DJH000 from ZY_BRJFB0 where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID and JFBZ00 <> '2'"
      " and (JZDH00 = 0 or (JZDH00 = :lvJZDH00 and coalesce(CZLX00, ' ') <> 'Q' and DJH000 not in"
      " (select coalesce(XJDJH0, 0) from ZY_JZB000 where JZDH00 = :lvJZDH2 union all"
      " select coalesce(ZZTKDH, 0) from ZY_JZB000 where JZDH00 = :lvJZDH3)))"
      " order by DJH000",
      {{":lvBRID00", patient}, {":lvJFLBID", account}, {":lvJZDH00", settlement}, {":lvJZDH2", settlement},
       {":lvJZDH3", settlement}});
  while (q.next()) documents << q.value(0).toString();
  documents << QStringLiteral("0");
  return documents.join(QLatin1Char(','));
}

QString BookResettlementRefunds(Database& db, const ResettleChoice& c, qint64 document) {
  const SessionState& s = Session();
  QSqlQuery w = db.select("select XM0000, XB0000 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", c.stay}});
  const QString name = w.next() ? w.value(0).toString().trimmed() : QString();
  const QString sex = w.isValid() ? w.value(1).toString().trimmed() : QString();
  w.finish();
  const auto who = [&](StoredProc& p) {
    p.set("AS_XM0000", name).set("AS_XB0000", sex).set("AD_NEWDJH", document).set("AD_CZY000", s.OperatorId);
    p.set("AS_CZYXM0", s.OperatorName).set("AD_CZYKS0", s.DeptId).set("AS_SHRXM0", c.approver).set("AS_SHRYY0", c.reason);
  };
  // The reversed prescriptions and orders once each, then the drug returns
  // and the charge lines row by row.
  QStringList prescriptions, orders;
  for (const ApprovedItem& item : c.items) {
    const QString key = item.cells[0].trimmed();
    if (key.isEmpty()) continue;
    if (item.cells[8] == kKindPrescription && !prescriptions.contains(key)) prescriptions << key;
    if (item.cells[8] == kKindOrder && !orders.contains(key)) orders << key;
  }
  for (int i = 0; i < std::max(prescriptions.size(), orders.size()); ++i) {
    if (i < prescriptions.size()) {
      StoredProc p(db, QStringLiteral("SP_ZY_TKJZ00_CFREG0"));
      who(p);
      p.set("AS_BCCFH0", prescriptions.at(i));
      p.exec();
      if (!p.succeeded()) return Failed(p);
    }
    if (i < orders.size()) {
      StoredProc p(db, QStringLiteral("SP_ZY_TKJZ00_YJREG0"));
      who(p);
      p.set("AD_CXDJH0", orders.at(i).toLongLong());
      p.exec();
      if (!p.succeeded()) return Failed(p);
    }
  }
  for (const ApprovedItem& item : c.items) {
    const QString key = item.cells[0].trimmed();
    if (key.isEmpty() || item.cells[8] == kKindPrescription || item.cells[8] == kKindOrder) continue;
    StoredProc p(db, item.cells[8] == kKindDrugReturn ? QStringLiteral("SP_ZY_YPYZ00_YZREG0")
                                                      : QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000"));
    if (item.cells[8] == kKindDrugReturn) {
      who(p);
      p.set("AS_YPQLPC", key);
    } else {
      p.set("AD_NEWDJH", document).set("AD_MXID00", key.toLongLong()).set("AS_SHRXM0", c.approver);
      p.set("AS_SHRYY0", c.reason);
    }
    p.exec();
    if (!p.succeeded()) return Failed(p);
  }
  StoredProc r(db, QStringLiteral("SP_ZY_CXJS00_REG001"));
  r.set("AD_JZDH00", c.settlement).set("AD_NEWDJH", document).set("AD_CZY000", s.OperatorId);
  r.set("AS_CZYXM0", s.OperatorName).set("AD_CZYKS0", s.DeptId).set("AS_CXJSYY", c.reason);
  r.exec();
  return r.succeeded() ? QString() : Failed(r);
}

std::optional<SettlementRun> ResettlementRun(Database& db, const ResettleChoice& c, QString* refused) {
  QSqlQuery j = db.select("select JFLBID, coalesce(CZBZ00, '0'), coalesce(QXBZ00, '0') from ZY_JZB000"
                          " where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00",
                          {{":lvJZDH00", c.settlement}, {":lvZYID00", c.stay}});
  if (!j.next()) {
    *refused = QStringLiteral("没有结算记录!请选择结算记录");
    return std::nullopt;
  }
  SettlementRun run;
  run.JFLBID = j.value(0).toLongLong();
  run.CZBZ = j.value(1).toString().trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
  const bool cancelled = j.value(2).toString().trimmed() == QLatin1String("1");
  j.finish();
  if (cancelled) {
    *refused = QStringLiteral("该结算记录已经取消或重新结算,不能再重新结算!");
    return std::nullopt;
  }
  QSqlQuery z = db.select("select ZYH000, XM0000, XB0000, YBZYH0, SYZYH0, BJZYH0, GSDJH0 from ZY_BRXXB0"
                          " where ZYID00 = :lvZYID00",
                          {{":lvZYID00", c.stay}});
  if (!z.next()) {
    *refused = QStringLiteral("找不到该病人的住院记录!");
    return std::nullopt;
  }
  run.ZYID00 = c.stay;
  run.BRID00 = c.patient;
  run.inpatientNo = z.value(0).toString().trimmed();
  run.patientName = z.value(1).toString().trimmed();
  run.patientSex = z.value(2).toString().trimmed();
  run.YBZYH0 = z.value(3).toString().trimmed().isEmpty() ? QStringLiteral("0") : z.value(3).toString().trimmed();
  run.SYZYH0 = z.value(4).toString().trimmed();
  run.BJZYH0 = z.value(5).toString().trimmed();
  run.GSDJH0 = z.value(6).toString().trimmed();
  z.finish();
  // Settled again as it was settled: the stay's charges whatever their day,
  // without a discharge of its own.
  run.mode = run.modeOrig = kModeInterim;
  run.JSZZRQ.clear();
  run.ownerValue = c.owner;
  run.ownerText = c.ownerText;
  run.settleType = c.settleType;
  if (const std::optional<SettlePatient> p = ReadSettlePatient(db, c.patient)) {
    run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
    run.YBLB00 = p->YBLB00;
    run.YBKH00 = run.CardNo2 = p->YBKH00;
    run.YBID00 = run.InsuredId2 = p->YBID00;
    run.TTLX00 = p->TTLX00;
    run.TTBRID = p->TTBRID;
    if (const std::optional<SettleCategory> k = ReadSettleCategory(db, run.YBLB00, run.FBBH00)) {
      run.SFXNH0 = k->SFXNH0;
      run.YBMC00 = k->YBMC00;
      run.YBZXLB = k->YBZXLB;
    }
  }
  // A baby's settlement and the cashier's own-expense choice are settled
  // without the insurer.
  run.withoutInsurer = c.withoutInsurer || c.owner == kOwnerBaby || c.settleType == kSettleSelfPay;
  if (run.Insured() && !run.withoutInsurer) {
    // The insurer holds the old settlement: it must take it back before it
    // settles the corrected charges, which this desk does not send.
    *refused = QStringLiteral("医保结算的重新结算须先在医保中心冲销原结算,请选择自费结算或勾选不发送医保冲销请求后按自费重新结算!");
    return std::nullopt;
  }
  run.depositReceipts = ResettleDeposits(db, c.patient, run.JFLBID, c.settlement);
  run.invoiceNo = c.invoiceNo.trimmed().isEmpty() ? QStringLiteral("0") : c.invoiceNo.trimmed();
  run.PrintFormalInvoice = run.invoiceNo == QLatin1String("0") ? QStringLiteral("N") : QStringLiteral("Y");
  run.PrintPaperInvoice = run.PrintFormalInvoice;
  run.BillState = c.billState;
  run.resettles = c.settlement;
  // The refund document's number is taken once: a retry of the booking
  // writes the same document.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  TransactionGuard numbered(db);
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  numbered.commit();
  run.rebook = [c, document](Database& d) { return BookResettlementRefunds(d, c, document); };
  return run;
}

bool RunResettlement(Database& db, const ResettleChoice& c, SettlePrompts& prompts, SettlementRun* done) {
  QString refused;
  std::optional<SettlementRun> run;
  try {
    run = ResettlementRun(db, c, &refused);
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  if (!run) {
    // What the checks read must not hold the desk's session open.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    prompts.Box(QStringLiteral("操作失败"), refused, BoxWarning);
    return false;
  }
  const bool settled = ExecuteSettlement(db, *run, prompts);
  if (done) *done = *run;
  return settled;
}

}  // namespace his::settlement
