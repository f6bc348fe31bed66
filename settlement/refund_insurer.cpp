#include "settlement/refund_insurer.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/kept_reply.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_lookups.h"
#include "settlement/yb_ledger.h"

namespace his::settlement {

QStringList RechargeRequestLines(const RechargeRequestInput& in) {
  const auto t = [](const QString& v) { return v.trimmed(); };
  const auto or_ = [&](const QString& v, const QString& blank) { return t(v).isEmpty() ? blank : t(v); };
  QStringList l{QStringLiteral("[") + t(in.sectionPrefix) + QStringLiteral("zysf]"), QStringLiteral("request=TRUE"),
                QStringLiteral("id0000=") + t(in.insuredId), QStringLiteral("cardno=") + t(in.cardNo),
                QStringLiteral("zylsh0=") + t(in.stayNo), QStringLiteral("bqbm00=") + t(in.diseaseCode),
                QStringLiteral("ptbcts=") + or_(in.ordinaryBedDays, QStringLiteral("0")),
                QStringLiteral("crbcts=") + or_(in.infectiousBedDays, QStringLiteral("0"))};
  if (in.sendDept) l << QStringLiteral("Yyksbm=") + t(in.deptCode) << QStringLiteral("Yszjhm=") + t(in.doctorIdNo);
  l << QStringLiteral("cfxms0=") + QString::number(in.lines.size());
  l << (in.rural ? QStringLiteral("[nh0000]") : QStringLiteral("[yb0000]"));
  for (const auto& [name, value] : in.mainTotals) l << t(name) + QLatin1Char('=') + t(value);
  if (!in.otherTotals.empty()) {
    l << (in.rural ? QStringLiteral("[fnh000]") : QStringLiteral("[fyb000]"));
    for (const auto& [name, value] : in.otherTotals) l << t(name) + QLatin1Char('=') + t(value);
  }
  if (!in.lines.empty()) {
    l << QStringLiteral("[") + t(in.sectionPrefix) + QStringLiteral("zysfmx]");
    const QString once = QStringLiteral("次"), none = QStringLiteral("无");
    for (const RechargeLine& x : in.lines) {
      l << t(x.XMBH00) << t(x.SFYB00) << t(x.FPXMMC) << t(x.XMMC00) << or_(x.XMGG00, once) << or_(x.XMDW00, once)
        << t(x.XMDJ00) << t(x.XMSL00) << t(x.XMJE00) << t(x.YSXM00);
      if (!in.centreListed) continue;
      const QString dosage = t(x.YPYL00).left(7);
      if (in.itemsFirstDosage)
        l << or_(x.YPPL00, none) << dosage << t(x.YPTS00);
      else
        l << dosage << t(x.YPTS00) << or_(x.YPPL00, none) << t(x.YSZJHM);
    }
  }
  return l;
}

namespace {

const QString kFailed = QStringLiteral("操作失败");

// The insurer's answer to the re-charge, as the booking registers it.
struct RechargeAnswer {
  bool given = false;  // the insurer charged (now or kept from an earlier try)
  qint64 kept = 0;     // its kept reply (BM_YBJS00.ID0000)
  QString djlsh = QStringLiteral("0"), bjjbie, sfrq, sfsj;
  Money personal, jjzfe, zhzfe, grzfe, dbzhzf, dbgrzf, dbjjzf, bjjjzf, gwybz, sybxzf, sbzfe, bjzfe, bcbxf;
  QString cfxms;
  std::array<Money, 31> amounts{};
  std::array<QString, 9> remarks{};
};

// What the refund booked in work taken back shows of the new settlement.
struct Probed {
  QString reversalDoc;  // the insurer's document of the old settlement
  Money rest;           // the new settlement's charge total
  qint64 firstDoc = 0, lastDoc = 0;  // the old settlement's documents, which name its kept answers
  RechargeRequestInput request;
  Money linesTotal;
};

// The stay as the shared insurer steps take it.
SettlementRun StayRun(Database& db, const RefundRun& r) {
  SettlementRun s;
  s.ZYID00 = r.stay;
  s.BRID00 = r.patient;
  s.settleType = kSettleInsurance;
  s.patientName = r.name;
  s.patientSex = r.sex;
  const QVariantList z = db.firstRowKept("select ZYH000, YBZYH0, BJZYH0, GSDJH0 from ZY_BRXXB0 where ZYID00 = :z",
                                         {{":z", r.stay}});
  s.inpatientNo = z.value(0).toString().trimmed();
  s.YBZYH0 = z.value(1).toString().trimmed();
  s.BJZYH0 = z.value(2).toString().trimmed();
  s.GSDJH0 = z.value(3).toString().trimmed();
  s.JFLBID = db.scalar("select JFLBID from ZY_JZB000 where JZDH00 = :n", {{":n", r.settlement}}).toLongLong();
  if (const std::optional<SettlePatient> p = ReadSettlePatient(db, r.patient)) {
    s.FBBH00 = s.ViewFBBH00 = p->FBBH00;
    s.YBLB00 = p->YBLB00;
    s.YBKH00 = s.CardNo2 = p->YBKH00;
    s.YBID00 = s.InsuredId2 = p->YBID00;
    if (const std::optional<SettleCategory> k = ReadSettleCategory(db, s.YBLB00, s.FBBH00)) {
      s.SFXNH0 = k->SFXNH0;
      s.YBMC00 = k->YBMC00;
      s.YBZXLB = k->YBZXLB;
    }
  }
  s.ledgerOn = StoreParam(QStringLiteral("ZY_SFBCYBJKRZ"), QStringLiteral("N")).toUpper() == QLatin1String("Y");
  // The single-disease values start afresh for every refund.
  s.values.DBZCode.clear();
  s.values.DBZName.clear();
  s.values.SpecialDiseaseCodes.clear();
  s.values.DBZQuotaAmount = Money();
  s.values.DBZHospitalPart = Money();
  s.values.DBZInterfaceFlag = GetDBZInterfaceFlag(db, r.stay).trimmed();
  if (s.values.DBZInterfaceFlag.isEmpty()) s.values.DBZInterfaceFlag = kNoDBZInterface;
  s.values.CurInpatient.ZYID00 = r.stay;
  s.values.CurInpatient.BRID00 = r.patient;
  s.values.CurInpatient.DBZFlag =
      s.values.DBZInterfaceFlag == kNoDBZInterface ? QStringLiteral("N") : QStringLiteral("Y");
  return s;
}

// The refund booked and taken back: the insurer's document of the old
// settlement, the rest's total and the batch the insurer is charged with.
// False: refused (shown).
bool Probe(Database& db, RefundRun& run, const SettlementRun& s, SettlePrompts& prompts, Probed& out) {
  TransactionGuard probe(db);
  const QVariantList old = db.firstRowKept("select QSDJH0, ZZDJH0, YBDJH0 from ZY_JZB000 where JZDH00 = :n",
                                           {{":n", run.settlement}});
  out.firstDoc = old.value(0).toLongLong();
  out.lastDoc = old.value(1).toLongLong();
  const QString settled = old.value(2).toString().trimmed();
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  RefundBooked booked;
  if (!BookRefund(db, run, document, booked)) {
    probe.rollback();
    prompts.Dialog(kFailed, run.message, run.detail);
    return false;
  }
  out.rest = Money::fromVariant(
      db.scalar("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", {{":n", booked.newSettlement}}));
  // The document the insurer gave the settlement, on its charge documents
  // or, failing those, on the settlement.
  out.reversalDoc = ReversalDocumentOf(db, run.stay, booked.newSettlement);
  if (out.reversalDoc == QLatin1String("0") && !settled.isEmpty()) out.reversalDoc = settled;
  StoredProc batch(db, QStringLiteral("SP_ZY_ZYSF00_YBJK00"));
  batch.set("AD_JZDH00", booked.newSettlement).set("AS_YBMC00", s.YBMC00).set("AD_ID0000", 0);
  batch.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  batch.exec();
  if (!batch.succeeded()) {
    probe.rollback();
    prompts.Dialog(QStringLiteral("医保病人住院收费冲销接口生成失败"), batch.userMessage(), batch.systemMessage());
    return false;
  }
  const qint64 id = batch.get("AD_ID0000").toLongLong();
  RechargeRequestInput& in = out.request;
  QSqlQuery t = db.select("select NAME00, VALUE0, BZ0000 from BM_ZYCF00_TEMP00 where ID0000 = :id order by NAME00",
                          {{":id", id}});
  while (t.next())
    (t.value(2).toString().trimmed() == QLatin1String("Y") ? in.mainTotals : in.otherTotals)
        .emplace_back(t.value(0).toString(), Money::fromVariant(t.value(1)).toString(2));
  t.finish();
  QSqlQuery m = db.select("select XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, YSXM00 "
                          "from BM_ZYCFMX_TEMP00 where ID0000 = :id order by DJH000, XMBH00",
                          {{":id", id}});
  while (m.next()) {
    RechargeLine x;
    x.XMBH00 = m.value(0).toString();
    x.SFYB00 = m.value(1).toString();
    x.FPXMMC = m.value(2).toString();
    x.XMMC00 = m.value(3).toString();
    x.XMGG00 = m.value(4).toString();
    x.XMDW00 = m.value(5).toString();
    x.XMDJ00 = QString::number(m.value(6).toDouble(), 'g', 12);
    x.XMSL00 = QString::number(m.value(7).toDouble(), 'g', 12);
    x.XMJE00 = Money::fromVariant(m.value(8)).toString(2);
    x.YSXM00 = m.value(9).toString();
    out.linesTotal += Money::fromVariant(m.value(8));
    in.lines.push_back(x);
  }
  m.finish();
  probe.rollback();
  return true;
}

// The kept answer of `category` for the old settlement's documents (0 none).
qint64 FindKept(Database& db, qint64 patient, const QString& category, const Probed& p) {
  const qint64 id = db.scalar("select max(ID0000) from BM_YBJS00 where BRID00 = :b and MZZYBZ = '1' and CZLBMC = :c "
                              "and QSDJH0 = :f and JSDJH0 = :l and JSZT00 = '1'",
                              {{":b", patient}, {":c", category}, {":f", p.firstDoc}, {":l", p.lastDoc}})
                      .toLongLong();
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  return id;
}

// An answer of the insurer kept as pending, in a transaction of its own.
// 0 when it could not be kept (the cashier was told).
qint64 Keep(Database& db, const SettlementRun& s, SettlePrompts& prompts, const QString& category, const Probed& p,
            const QString& document, const RechargeAnswer& a) {
  try {
    TransactionGuard tx(db);
    StoredProc k(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
    k.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", s.BRID00).set("AD_CZLBMC", category);
    k.set("AD_QSDJH0", p.firstDoc).set("AD_JSDJH0", p.lastDoc).set("AD_YBDJH0", document);
    k.set("AD_CZY000", Session().OperatorId).set("AD_CZBZ00", "1").set("AD_YEXM00", QString());
    k.set("AD_ZFJE00", a.personal.toVariant()).set("AD_TCJJZF", a.jjzfe.toVariant());
    k.set("AD_GRZHZF", a.zhzfe.toVariant()).set("AD_YBXJZF", a.grzfe.toVariant());
    k.set("AD_SBGRZH", a.dbzhzf.toVariant()).set("AD_SBTCJJ", a.dbjjzf.toVariant());
    k.set("AD_JJZFE0", a.bjjjzf.toVariant()).set("AD_GWYBZ0", a.gwybz.toVariant());
    k.set("AD_SYBXZF", a.sybxzf.toVariant()).set("AD_SBZFE0", a.sbzfe.toVariant());
    k.set("AD_BJZFE0", a.bjzfe.toVariant()).set("AD_BCBXF0", a.bcbxf.toVariant());
    k.set("AD_CFXMS0", a.cfxms.toLongLong()).set("AD_HJJE00", p.rest.toVariant());
    k.set("AD_DBZBM0", s.values.DBZCode).set("AD_YBXX00", QString());
    for (int i = 1; i <= 30; ++i) k.set(QStringLiteral("AD_YBYL%1").arg(i, 2, 10, QLatin1Char('0')), a.amounts[i].toVariant());
    for (int i = 1; i <= 8; ++i) k.set(QStringLiteral("AD_YBSM%1").arg(i, 2, 10, QLatin1Char('0')), a.remarks[i]);
    k.exec();
    if (!k.succeeded()) {
      prompts.Dialog(QStringLiteral("医保接口返回记录保存失败"), k.userMessage(), k.systemMessage());
      return 0;
    }
    const qint64 id = k.get("AD_ID0000").toLongLong();
    tx.commit();
    return id;
  } catch (const DbError& e) {
    prompts.DbErrorDialog(QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text());
    return 0;
  }
}

// The re-charge answer an earlier try kept.
RechargeAnswer KeptAnswer(Database& db, qint64 kept) {
  RechargeAnswer a;
  QSqlQuery q = db.select("select * from BM_YBJS00 where ID0000 = :id", {{":id", kept}});
  if (q.next()) {
    const auto m = [&](const char* c) { return Money::fromVariant(q.value(QString::fromLatin1(c))); };
    a.given = true;
    a.kept = kept;
    a.djlsh = q.value("YBDJH0").toString().trimmed();
    a.personal = m("ZFJE00");
    a.jjzfe = m("TCJJZF");
    a.zhzfe = m("GRZHZF");
    a.grzfe = m("YBXJZF");
    a.dbzhzf = m("SBGRZH");
    a.dbjjzf = m("SBTCJJ");
    a.bjjjzf = m("JJZFE0");
    a.gwybz = m("GWYBZ0");
    a.sybxzf = m("SYBXZF");
    a.sbzfe = m("SBZFE0");
    a.bjzfe = m("BJZFE0");
    a.bcbxf = m("BCBXF0");
    a.cfxms = QString::number(q.value("CFXMS0").toLongLong());
    a.sfrq = q.value("CZRQ00").toString().trimmed();
    a.sfsj = q.value("CZSJ00").toString().trimmed();
    for (int i = 1; i <= 30; ++i)
      a.amounts[i] = Money::fromVariant(q.value(QStringLiteral("YBYL%1").arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 1; i <= 8; ++i) a.remarks[i] = q.value(QStringLiteral("YBSM%1").arg(i, 2, 10, QLatin1Char('0'))).toString();
  }
  q.finish();
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  return a;
}

RechargeAnswer LiveAnswer() {
  const insurance::YBExchangeValues& r = insurance::YB();
  RechargeAnswer a;
  a.given = true;
  a.djlsh = r.YBReplyDjlsh.trimmed().isEmpty() ? QStringLiteral("0") : r.YBReplyDjlsh.trimmed();
  a.jjzfe = r.YBReplyJjzfe;
  a.zhzfe = r.YBReplyZhzfe;
  a.grzfe = a.personal = r.YBReplyGrzfe;
  a.dbzhzf = r.YBReplyDbzhzf;
  a.dbgrzf = r.YBReplyDbgrzf;
  a.dbjjzf = r.YBReplyDbjjzf;
  a.bjjjzf = r.YBReplyBjjjzf;
  a.gwybz = r.YBReplyGwybz;
  a.sybxzf = r.YBReplySybxzf;
  a.sbzfe = r.YBReplySbzfe;
  a.bjzfe = r.YBReplyBjzfe;
  a.bcbxf = r.YBReplyBcbxf;
  a.cfxms = r.YBReplyCfxms.trimmed();
  a.bjjbie = r.YBReplyBjjbie.trimmed();
  a.sfrq = r.YBReplySfrq;
  a.sfsj = r.YBReplySfsj;
  for (int i = 1; i <= 30; ++i) a.amounts[i] = r.YBReplyAmounts[i];
  for (int i = 1; i <= 8; ++i) a.remarks[i] = r.YBRemarks[i];
  return a;
}

// The single-disease amounts of a re-charge: the personal payment
// recomputed against the quota, then confirmed or changed by the cashier.
void SingleDiseaseAmounts(Database& db, SettlementRun& s, SettlePrompts& prompts, const Probed& p, RechargeAnswer& a) {
  SettleRunValues& v = s.values;
  const Money quota = v.DBZQuotaAmount;
  if (quota <= Money()) return;
  insurance::YBExchangeValues& r = insurance::YB();
  if (!v.DBZCode.isEmpty()) {
    SettlementAmounts share;
    share.TCJJZF = a.jjzfe;
    a.personal = CashShare(db, share, s.BRID00, p.rest);
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    a.amounts[4] = r.YBReplyAmounts[4] = quota;
  }
  if (v.DBZInterfaceFlag == kNoDBZInterface) return;
  s.totalShown = p.rest;
  const RQDDiseaseAmounts asked = prompts.AskDBZAmounts(s);
  if (asked.ok) {
    a.amounts[4] = quota;
    a.amounts[5] = asked.hospitalPaid;
    a.grzfe = a.personal = asked.personal;
  } else {
    a.amounts[4] = a.amounts[5] = Money();
    v.DBZCode.clear();
  }
}

// The insurer's answer registered for the new settlement, inside the
// booking's work; false with the refusal.
bool RegisterAnswer(Database& db, const RefundRun& run, const RefundBooked& b, const RechargeAnswer& a, bool recharged,
                    const QString& disease, QString& message, QString& detail) {
  const auto doc = [&](const char* name) { return b.documents.value(QString::fromLatin1(name)); };
  StoredProc p(db, QStringLiteral("SP_ZY_YBSF00_BCREG0"));
  p.set("AS_YBDJH0", a.djlsh).set("AD_ZFJE00", a.personal.toVariant()).set("AD_TCJJZF", a.jjzfe.toVariant());
  p.set("AD_GRZHZF", a.zhzfe.toVariant()).set("AD_YBXJZF", a.grzfe.toVariant());
  p.set("AD_DJH000", doc("AD_ZFDJH0")).set("AD_TJDJH0", doc("AD_TJDJH0")).set("AD_GZDJH0", doc("AD_GRDJH0"));
  p.set("AD_JZDH00", b.newSettlement).set("AS_YBLB00", run.insuranceCategory);
  p.set("AD_SBTJDH", doc("AD_SBTJDH")).set("AD_SBZHDH", doc("AD_SBZHDH"));
  p.set("AD_SBZFJE", a.dbgrzf.toVariant()).set("AD_SBTJJE", a.dbjjzf.toVariant()).set("AD_SBZHJE", a.dbzhzf.toVariant());
  p.set("AS_YBJZRQ", a.sfrq).set("AS_YBJZSJ", a.sfsj);
  p.set("AD_JJDJH0", doc("AD_JJDJH0")).set("AD_JJZFE0", a.bjjjzf.toVariant());
  p.set("AD_SYBXZF", a.sybxzf.toVariant()).set("AD_SYDJH0", doc("AD_SYDJH0"));
  p.set("AD_SBZFE0", a.sbzfe.toVariant()).set("AD_SBDJH0", doc("AD_SBDJH0"));
  p.set("AD_BJZFE0", a.bjzfe.toVariant()).set("AD_BJDJH0", doc("AD_BJDJH0"));
  p.set("AD_GWYDJH", doc("AD_GWYDJH")).set("AD_YYYDJH", doc("AD_YYZFDH"));
  p.set("AS_BJJBIE", a.bjjbie).set("AD_GWYBZ0", a.gwybz.toVariant());
  for (int i = 1; i <= 30; ++i) p.set(QStringLiteral("AD_YBYL%1").arg(i, 2, 10, QLatin1Char('0')), a.amounts[i].toVariant());
  // The items counted and the reimbursement come only with a re-charge.
  if (recharged) p.set("AD_CFXMS0", a.cfxms.toLongLong()).set("AD_BCBXF0", a.bcbxf.toVariant());
  for (int i = 1; i <= 8; ++i) p.set(QStringLiteral("AD_YBSM%1").arg(i, 2, 10, QLatin1Char('0')), a.remarks[i]);
  // The single disease the new settlement was charged under, if any is left.
  p.set("AD_DBZBM0", disease);
  p.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  p.exec();
  if (p.succeeded()) return true;
  message = p.userMessage();
  detail = p.systemMessage();
  return false;
}

}  // namespace

bool ExecuteInsuredRefund(Database& db, RefundRun& run, SettlePrompts& prompts) {
  // What the run read last holds no transaction open after it (on
  // PostgreSQL every read opens one); work it left written is taken back.
  const auto endOfRun = qScopeGuard([&db] {
    if (!db.inTransaction()) return;
    try {
      if (db.holdsWrites())
        db.rollback();
      else
        db.commit();
    } catch (const DbError&) {
    }
  });
  insurance::YBExchangeValues& yb = insurance::YB();
  SettlementRun s;
  Probed probed;
  try {
    s = StayRun(db, run);
    // A railway-insurance stay's client has a folder of its own; any other
    // stay goes back to the ordinary one.
    if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBCategory(s.YBLB00));
    if (!Probe(db, run, s, prompts, probed)) return false;
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(kFailed, QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  if (probed.reversalDoc.isEmpty() || probed.reversalDoc == QLatin1String("0")) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("医保收费冲销生成接口文件失败，查找不到对应的医保冲销单据号！"), BoxPlain);
    return false;
  }
  const qint64 keptReversal = FindKept(db, run.patient, kRefundReversalCategory, probed);
  qint64 keptCharge = FindKept(db, run.patient, kRefundChargeCategory, probed);
  const bool needsCharge = !probed.linesTotal.isZero();

  // The cashier's inputs of the re-charge, before the insurer is asked.
  RechargeRequestInput& in = probed.request;
  if (needsCharge && keptCharge == 0) {
    prompts.AskRequestInputs(s);
    in.diseaseCode = s.values.DBZCode.isEmpty() ? yb.YBDiagCode : s.values.DBZCode;
    in.ordinaryBedDays = s.request.OrdinaryBedDays;
    in.infectiousBedDays = s.request.InfectiousBedDays;
    const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
    in.sectionPrefix = insurance::GetYBSectionPrefix(db, settings, run.stay);
    in.insuredId = s.YBID00;
    in.cardNo = s.YBKH00;
    in.stayNo = s.YBZYH0;
    in.sendDept = StoreParam(QStringLiteral("SF_YBSFFSGHKSBM"), QStringLiteral("N")) == QLatin1String("Y");
    if (in.sendDept) {
      in.deptCode = insurance::GetYBDeptCode(db, 0, run.stay);
      in.doctorIdNo = insurance::GetYBDeptCode(db, 1, run.stay);
    }
    in.rural = s.YBKH00.trimmed() == s.YBID00.trimmed() || s.SFXNH0 == QLatin1String("1");
    in.centreListed = insurance::IsYBSchemeInList(settings, s.YBMC00);
    in.itemsFirstDosage = StoreParam(QStringLiteral("ZY_SFXMYBJK"), QStringLiteral("N")).toUpper() == QLatin1String("Y");
    if (!s.values.DBZCode.isEmpty()) {
      s.values.DBZQuotaAmount = GetDBZAmount(db, s.values.DBZCode, QStringLiteral("1"), run.stay);
      s.values.DBZHospitalPart = GetDBZAmount(db, s.values.DBZCode, QStringLiteral("4"), run.stay);
      yb.YBReplyAmounts[4] = s.values.DBZQuotaAmount;
    }
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  }

  // 1. The old settlement taken back at the insurer, unless an earlier try
  // had it confirmed. A refusal may be overridden by the cashier.
  bool reversedAtInsurer = keptReversal != 0;
  // What the cashier is told when the run stops once the insurer took the
  // old settlement back: it stays so, and the retry goes on from there.
  const QString retry = QStringLiteral("\n医保中心已冲销原结算,本次退款未完成,请重新退款!");
  if (keptReversal == 0 && LeftAnswerConfirms(s, probed.reversalDoc)) {
    // A desk stopped after the insurer confirmed taking the old settlement
    // back and before it kept that: the answer left in the folder is this
    // run's (asking again is refused as taken back already).
    WriteYBLog(db, s, {kYBLogReversed, kSettleInsurance, s.Fee(), run.settlement, probed.reversalDoc, QStringLiteral("Y")});
    RechargeAnswer none;
    none.remarks[1] = yb.YBReplyDjlsh.trimmed();
    if (Keep(db, s, prompts, kRefundReversalCategory, probed, probed.reversalDoc, none) == 0) return false;
    reversedAtInsurer = true;
  } else if (keptReversal == 0) {
    yb.YBReplyCxdjh = probed.reversalDoc;
    yb.YBReplyCardNo = s.CardNo2;
    yb.YBReplyId = s.InsuredId2;
    if (!insurance::WriteYBRequestFile(QStringLiteral("住院收费_住院收费冲销"), QString::number(run.stay), s.SFXNH0,
                                       QStringLiteral("0"))) {
      prompts.Box(QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"), BoxPlain);
      return false;
    }
    if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYCX")) == insurance::YBWaitResult::Ok) {
      WriteYBLog(db, s, {kYBLogReversed, kSettleInsurance, s.Fee(), run.settlement, probed.reversalDoc, QStringLiteral("Y")});
      RechargeAnswer none;
      none.remarks[1] = yb.YBReplyDjlsh.trimmed();
      if (Keep(db, s, prompts, kRefundReversalCategory, probed, probed.reversalDoc, none) == 0) return false;
      reversedAtInsurer = true;
    } else if (!prompts.AskYesNo(QStringLiteral("警告:系统在医保中心冲销操作失败,请核对医保接口提示的冲销失败原因,是否继续?") +
                                     QLatin1Char('\n') + QStringLiteral("若继续,则系统将忽略该错误,继续进行冲销操作!"),
                                 QStringLiteral("退出确认"))) {
      return false;
    } else {
      insurance::ClearYBReplyFields();
    }
  }

  // 2. What remains charged again, unless an earlier try's charge is kept.
  RechargeAnswer answer;
  if (keptCharge != 0) {
    answer = KeptAnswer(db, keptCharge);
    if (answer.kept == 0) keptCharge = 0;
  }
  if (needsCharge && keptCharge == 0) {
    // A charge of what remains that the insurer made for a desk stopped
    // before it kept it is this run's answer when it is for these lines,
    // else taken back; another stay's stops the run.
    SettleTotals remaining;
    remaining.total = probed.linesTotal;
    const UnreadReply unread = TakeUnreadReply(db, s, prompts, remaining);
    if (unread == UnreadReply::Stopped) return false;
    if (unread == UnreadReply::None) {
      const QStringList lines = RechargeRequestLines(in);
      insurance::YBRequestFile request(lines.value(0), lines.value(1));
      for (int i = 2; i < lines.size(); ++i) request.addLine(lines.at(i));
      if (!insurance::SaveYBRequest(request, insurance::YBExchangeDir())) return false;
      Session().CardPortInUse = QStringLiteral("1");
      // The wait window tells the insurer's refusal itself.
      if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF")) != insurance::YBWaitResult::Ok) {
        if (reversedAtInsurer) prompts.Box(QStringLiteral("提示"), retry.mid(1), BoxWarning);
        return false;
      }
    }
    answer = LiveAnswer();
    WriteYBLog(db, s, {kYBLogReply, kSettleInsurance, s.Fee(), 0, answer.djlsh, QStringLiteral("N")});
    // The insurer has charged: its answer is kept before anything else can
    // stop the desk, so that a retry books it instead of charging again.
    answer.kept = Keep(db, s, prompts, kRefundChargeCategory, probed, answer.djlsh, answer);
    if (answer.kept == 0) {
      const bool back = ReverseLiveSettlement(db, s, answer.djlsh, 0);
      prompts.Box(QStringLiteral("提示"),
                  back ? QStringLiteral("医保结算已冲销。") : QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！"),
                  BoxPlain);
      return false;
    }
    try {
      SingleDiseaseAmounts(db, s, prompts, probed, answer);
    } catch (const DbError& e) {
      db.rollback();
      const bool back = ReverseLiveSettlement(db, s, answer.djlsh, answer.kept);
      prompts.DbErrorDialog(kFailed,
                            QStringLiteral("系统操作失败!") +
                                (back ? QStringLiteral("\n医保结算已冲销。")
                                      : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！")),
                            e.text());
      return false;
    }
  }
  // Everything refunded: only the reversal went to the insurer, and the new
  // settlement holds nothing the insurer charged.
  const bool recharged = answer.given;

  // 3. One transaction books the refund and the insurer's answer.
  QString message, detail;
  bool dbError = false;
  try {
    TransactionGuard tx(db);
    LockStayMoney(db, run.stay);
    const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
    RefundBooked booked;
    if (!BookRefund(db, run, document, booked)) {
      message = run.message;
      detail = run.detail;
    } else if (const Money rest = Money::fromVariant(db.scalar("select BRZJE0 from ZY_JZB000 where JZDH00 = :n",
                                                               {{":n", booked.newSettlement}}));
               rest != probed.rest) {
      message = QStringLiteral("退款后的费用已发生变化(现为%1元,医保中心收费时为%2元),本次退款未保存,请重新退款!")
                    .arg(rest.toString(2), probed.rest.toString(2));
    } else if (RegisterAnswer(db, run, booked, answer, recharged, s.values.DBZCode, message, detail)) {
      // The new settlement's documents name what the insurer holds of them
      // now, which a later refund or cancel takes back.
      db.exec("update ZY_BRFY00 set YBDJH0 = :yb where JZDH00 = :n", {{":yb", answer.djlsh}, {":n", booked.newSettlement}});
      // The kept answers are used now.
      db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :b and JSZT00 = '1' and CZLBMC in (:c1, :c2) "
              "and QSDJH0 = :f and JSDJH0 = :l",
              {{":b", run.patient}, {":c1", kRefundReversalCategory}, {":c2", kRefundChargeCategory},
               {":f", probed.firstDoc}, {":l", probed.lastDoc}});
      run.newSettlement = booked.newSettlement;
      tx.commit();
    }
  } catch (const DbError& e) {
    message = QStringLiteral("系统操作失败!");
    detail = e.text();
    dbError = true;
  }
  if (run.newSettlement == 0) {
    if (db.inTransaction()) db.rollback();
    // The insurer's charge of what nothing booked here must not stand; the
    // reversal of the old settlement stays kept for the retry.
    if (recharged)
      message += ReverseLiveSettlement(db, s, answer.djlsh, answer.kept)
                     ? QStringLiteral("\n医保结算已冲销。")
                     : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！");
    if (reversedAtInsurer) message += retry;
    if (dbError)
      prompts.DbErrorDialog(kFailed, message, detail);
    else
      prompts.Dialog(kFailed, message, detail);
    return false;
  }
  WriteYBLog(db, s, {kYBLogSettled, kSettleInsurance, s.Fee(), run.newSettlement, answer.djlsh, QStringLiteral("N")});
  run.cash = RefundCash(db, run.newSettlement);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  return true;
}

}  // namespace his::settlement
