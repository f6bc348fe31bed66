#include "settlement/settle_engine.h"
#include "settlement/settle_bill_services.h"

#include <QSqlQuery>

#include "cashier/nontax_service.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "deposits/account_service.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "printing/invoice_checks.h"
#include "printing/settlement_invoice_print.h"
#include "settlement/bj_settle_stage.h"
#include "settlement/dbz_part_settle.h"
#include "settlement/kept_reply.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_lookups.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_reply_check.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

Money Deductible(const SettlementAmounts& a) {
  const Money d = a.ZFJE00 - a.YPWQZF - a.XMWQZF - a.YPBFZF - a.XMBFZF;
  const Money ceiling = Money::fromCents(70000);
  return d > ceiling ? ceiling : d;
}

SettleEngineDevices& EngineDevices() {
  static SettleEngineDevices devices;
  return devices;
}

namespace {

const QString kWorkInjuryApplication = QStringLiteral("工伤费用申报出院登记");
const QString kSettleCategory = QStringLiteral("住院结算_住院收费_住院收费");
const QString kResettleCategory = QStringLiteral("住院重新结算_住院收费_住院收费");

// The insurer's settlement replies of a re-settlement are kept apart from
// an ordinary settlement's, so that neither run takes up the other's.
const QString& SettleCategoryOf(const SettlementRun& run) {
  return run.resettles != 0 ? kResettleCategory : kSettleCategory;
}
const QString kDischargeCategory = QStringLiteral("住院结算_出院登记_出院登记");
// A re-settlement's discharge answer likewise.
const QString kResettleDischargeCategory = QStringLiteral("住院重新结算_出院登记_出院登记");
const QString& DischargeCategoryOf(const SettlementRun& run) {
  return run.resettles != 0 ? kResettleDischargeCategory : kDischargeCategory;
}

// Why a run stopped, shown after the rollback.
struct Failure {
  QString caption, message, detail;
  bool enableConfirm = true;
  bool dbError = false;  // shown as a database error
};

void Show(SettlePrompts& prompts, const Failure& e) {
  if (e.dbError)
    prompts.DbErrorDialog(e.caption, e.message, e.detail);
  else
    prompts.Dialog(e.caption, e.message, e.detail);
}

// What the run shows as the account: the balances of its type.
std::optional<AccountBalances> ReadRunAccount(Database& db, const SettlementRun& run) {
  QSqlQuery a = db.select("select XJYE00, ZZYE00, ZYE000 from ZY_BRZHXX where JFLBID = :lvJFLBID and BRID00 = :lvBRID00",
                          {{":lvJFLBID", run.JFLBID}, {":lvBRID00", run.BRID00}});
  if (!a.next()) return std::nullopt;
  AccountBalances b;
  b.cash = Money::fromVariant(a.value(0));
  b.transfer = Money::fromVariant(a.value(1));
  b.total = Money::fromVariant(a.value(2));
  return b;
}

// What the booking gave back.
struct Booked {
  qint64 settlement = 0, paper = 0;
  Money cashDue, transferDue;
  qint64 cashDoc = 0, transferDoc = 0;
  QString splitId, feeCategory;  // the invoice split's id and the fee category it was made for
};

QString Two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

QString InsurerReversedText(bool reversed) {
  return reversed ? QStringLiteral("\n医保结算已冲销。") : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！");
}

bool Book(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t, const SettlementAmounts& a,
          const QString& deposits, bool insuredShare, const QString& bjjbie, insurance::YBExchangeValues r,
          Booked& out, Failure& fail) {
  const SessionState& s = Session();
  const SettleRunValues& v = run.values;
  const QString& settleType = run.settleType;
  const bool insured = run.Insured();
  StoredProc p(db, QStringLiteral("SP_ZY_BRFY00_JS0000"));
  QString sfyb = insured ? (run.ownerValue == QLatin1String("1") ? "N" : "Y") : (run.AbscondedFlag == "1" ? "Y" : "N");
  p.set("AS_QSDJH0", t.first).set("AS_ZZDJH0", t.last).set("AS_YBDJH0", a.YBDJH0);
  p.set("AS_ZYH000", run.inpatientNo).set("AD_ZYID00", run.ZYID00).set("AD_BRID00", run.BRID00);
  p.set("AD_JFLBID", run.JFLBID).set("AS_XM0000", run.patientName).set("AS_XB0000", run.patientSex);
  p.set("AD_BRFB00", run.JFLBID).set("AD_BRZJE0", t.total.toVariant()).set("AD_JZJE00", t.billed.toVariant());
  p.set("AD_GFJE00", t.other.toVariant()).set("AD_HJJE00", a.ZFJE00.toVariant()).set("AD_JMJE00", 0);
  p.set("AS_ZPZH00", run.YBLB00).set("AD_GRZHZF", a.GRZHZF.toVariant()).set("AD_TCJJZF", a.TCJJZF.toVariant());
  p.set("AD_ZFJE00", a.ZFJE00.toVariant()).set("AD_JZY000", s.OperatorId).set("AS_JZYXM0", s.OperatorName);
  p.set("AD_JZYKS0", s.DeptId).set("AS_JMYY00", QString());
  // The parts of a split settlement take the invoice papers, not the whole.
  p.set("AS_YJJXH0", run.PrintFormalInvoice == QLatin1String("Y") && run.split.mode != QLatin1String("2")
                         ? run.invoiceNo.trimmed()
                         : QStringLiteral("0"));
  p.set("AS_CZBZ00", run.CZBZ).set("AS_SFYB00", sfyb);
  p.set("AS_JFDJHS", deposits + (StoreParam("ZY_CYJSSFTCYJJ", "N") == QLatin1String("Y") ? ",0" : ""));
  p.set("AS_JSZZRQ", run.JSZZRQ).set("AS_TSBZBH", v.SpecialDiseaseCodes).set("ad_YEXM00", run.ownerText);
  p.set("ad_DBZBM0", r.YBReplyDbzbm.isEmpty() ? v.DBZCode : r.YBReplyDbzbm);
  p.set("ad_XFBXJE", run.bloodFeeRefundable.toVariant()).set("ad_XFBXID", run.bloodFeeOwner).set("ad_YBJKLX", settleType);
  p.set("AD_CXJZDH", run.resettles);
  p.exec();
  if (!p.succeeded()) {
    fail = {QStringLiteral("操作失败"), p.userMessage(), p.systemMessage(), true, true};
    return false;
  }
  out.settlement = p.get("AD_JZDH00").toLongLong();
  out.cashDue = Money::fromVariant(p.get("AD_XJYE00"));
  out.transferDue = Money::fromVariant(p.get("AD_ZZYE00"));
  out.cashDoc = p.get("AD_XJDJH0").toLongLong();
  out.transferDoc = p.get("AD_ZZDJH0").toLongLong();
  run.settlementNo = out.settlement;
  // The money due back recounted with the insurer's share, or for an
  // absconded insured stay settled without the insurer (the booking's owner
  // flag says insured there, not absconded), so that its shortfall is left
  // owing as for any absconded patient.
  const auto recountDueBack = [&] {
    StoredProc k(db, QStringLiteral("SP_ZY_YBSF00_TKBC00"));
    k.set("AD_XJDJH0", out.cashDoc).set("AD_ZZDJH0", out.transferDoc);
    k.set("AS_SFYB00", run.AbscondedFlag == "1" ? "Y" : "N").set("AS_CZBZ00", run.CZBZ);
    k.exec();
    out.cashDue = Money::fromVariant(k.get("AD_XJTCJE"));
    out.transferDue = Money::fromVariant(k.get("AD_ZZTCJE"));
    if (!k.succeeded()) fail = {QStringLiteral("操作失败"), k.userMessage(), k.systemMessage()};
    return k.succeeded();
  };
  if (!insuredShare && insured && run.AbscondedFlag == QLatin1String("1") && !recountDueBack()) return false;
  if (insuredShare) {
    // The blood-fee reimbursement goes with the insurer's share.
    if (run.bloodFeeRefundable > Money()) r.YBReplyAmounts[22] = run.bloodFeeRefundable;
    if (!run.bloodFeeOwner.isEmpty()) r.YBRemarks[4] = run.bloodFeeOwner;
    StoredProc b(db, QStringLiteral("SP_ZY_YBSF00_BCREG0"));
    b.set("AS_YBDJH0", a.YBDJH0).set("AD_JZDH00", out.settlement).set("AS_YBLB00", run.YBLB00).set("AD_DJH000", 0);
    for (const char* doc : {"AD_TJDJH0", "AD_GZDJH0", "AD_SBTJDH", "AD_SBZHDH", "AD_JJDJH0", "AD_SYDJH0", "AD_SBDJH0",
                            "AD_BJDJH0", "AD_GWYDJH"})
      b.set(doc, p.get(doc));
    b.set("AD_YYYDJH", p.get("ad_YYZFDH"));
    b.set("AD_ZFJE00", a.ZFJE00.toVariant()).set("AD_TCJJZF", a.TCJJZF.toVariant()).set("AD_GRZHZF", a.GRZHZF.toVariant());
    b.set("AD_YBXJZF", a.ZFJE00.toVariant()).set("AD_SBZFJE", 0).set("AD_SBTJJE", a.SBTCJJ.toVariant());
    b.set("AD_SBZHJE", a.SBGRZH.toVariant()).set("AD_YPWQZF", a.YPWQZF.toVariant()).set("AD_XMWQZF", a.XMWQZF.toVariant());
    b.set("AD_YPBFZF", a.YPBFZF.toVariant()).set("AD_XMBFZF", a.XMBFZF.toVariant()).set("AD_YBQFJE", a.YBQFJE.toVariant());
    b.set("AD_YBZHYE", a.YBZHYE.toVariant()).set("AD_GWYBZ0", a.GWYBZ0.toVariant()).set("AD_JJZFE0", a.JJZFE0.toVariant());
    b.set("AD_SYBXZF", a.SYBXZF.toVariant()).set("AD_SBZFE0", a.SBZFE0.toVariant()).set("AD_BJZFE0", a.BJZFE0.toVariant());
    b.set("AD_CFXMS0", a.CFXMS0.toVariant()).set("AD_BCBXF0", a.BCBXF0.toVariant());
    b.set("AS_YBJZRQ", r.YBReplySfrq).set("AS_YBJZSJ", r.YBReplySfsj).set("AS_BJJBIE", bjjbie);
    b.set("AD_FYBFY0", r.YBReplyFybfy.toVariant()).set("AD_YLZFJE", r.YBReplyYlzfje.toVariant());
    b.set("AD_CFDXJE", r.YBReplyCfdxje.toVariant()).set("AD_MXZJE0", r.YBReplyMxzje.toVariant());
    for (int i = 1; i <= 49; ++i) b.set("AD_YBYL" + Two(i), r.YBReplyAmounts[i].toVariant());
    // The insurer's excess of the request's detail batch, not the reply's value.
    b.set("AD_YBYL19", GetDBZChargeTotal(db, run.ZYID00, 0, v.CurInpatient.RequestBatchId).toVariant());
    for (int i = 1; i <= 7; ++i) b.set("AD_YBSM" + Two(i), r.YBRemarks[i]);
    b.set("AD_YBSM03", run.mode == kModeAnnual ? run.JSZZRQ : QString()).set("AD_YBSM08", QString());
    b.set("AD_HJJE00", t.total.toVariant()).set("ad_YBJKLX", settleType);
    b.set("AD_DBZBM0", v.DBZCode.trimmed().isEmpty() ? r.YBReplyDbzbm : v.DBZCode);
    b.set("AD_SYZYH0", v.YBMaternityZylsh).set("AD_SYLSH0", v.YBMaternityDjlsh).set("AD_BJLSH0", v.YBThirdDjlsh);
    b.set("AD_BJZYH0", r.YBRequestThirdZylsh).set("AD_BCKBCS", int(StrToFloatSafe(r.YBReplyBckbcs.trimmed())));
    b.set("ad_ID0000", v.CurInpatient.RequestBatchId);
    b.exec();
    if (!b.succeeded()) {
      fail = {QStringLiteral("操作失败"), b.userMessage(), b.systemMessage()};
      return false;
    }
    if (!recountDueBack()) return false;
  }
  run.booked = true;
  run.cashDue = out.cashDue;
  run.transferDue = out.transferDue;
  prompts.ShowRun(run);
  return true;
}

// The discharge's own writes, inside the caller's work: the stay marked
// discharged, its pending discharge answers used.
bool DischargeWrites(Database& db, const SettlementRun& run, Failure& fail) {
  const SessionState& s = Session();
  StoredProc d(db, QStringLiteral("SP_ZY_YBCYDJ"));
  const QString state = run.mode == kModeAnnual ? "6" : run.mode == kModeAbsconded ? "5" : "4";
  d.set("ad_ZYID00", run.ZYID00).set("ad_BRID00", run.BRID00).set("ad_JFLBID", run.JFLBID);
  d.set("ad_JZY000", s.OperatorId).set("as_JZYXM0", s.OperatorName).set("as_BRZT00", state);
  d.exec();
  if (!d.succeeded()) {
    fail = {QStringLiteral("操作失败"), QStringLiteral("病人出院手续办理失败,") + d.userMessage() + QStringLiteral("! 请稍候再试!"),
            d.systemMessage()};
    return false;
  }
  db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
          "and trim(CZLBMC) = :lvCZLBMC",
          {{":lvBRID00", run.BRID00}, {":lvCZLBMC", DischargeCategoryOf(run)}});
  return true;
}

// The insurer's answer of a run: reused from a pending reply, or received
// now (live, to be stored with the settlement).
struct InsurerAnswer {
  bool live = false;
  TopUpRequest topUpRequest;
  TopUpAsked topUpAsked;  // collected before the work, booked inside it
  TopUpOutcome topUp;     // what the booking of it gave
  QString bjjbie = QStringLiteral("04");  // the insurer's benefit level, as a live reply gives it
  // The settlement's reply values as the insurer stage left them: the
  // discharge exchange that follows reads its own reply over them.
  insurance::YBExchangeValues reply;
  bool pending = false;  // a stored reply of the owner was taken
  // The live reply kept at once as pending (BM_YBJS00.ID0000; 0 none): a
  // retry after the desk stopped books it instead of settling again.
  qint64 keptReply = 0;
  // A health-care settlement's second stage: the scheme's document, taken
  // back before the ordinary insurer's when the run stops.
  QString thirdDocument;
  // A single-disease stay settled in two parts, each answered by the
  // insurer (recorded with the booking).
  bool split = false;
  DBZPartAnswers parts;
};

}  // namespace

PendingReplyTaken TakePendingReply(Database& db, const SettlementRun& run, SettlementAmounts& a, qint64& first,
                                   qint64& last) {
  QString sql = QStringLiteral("select * from BM_YBJS00 where BRID00 = :lvBRID00 and trim(CZLBMC) = :lvCZLBMC "
                               "and MZZYBZ = '1' and JSZT00 = '1'");
  Binds binds{{":lvBRID00", run.BRID00}, {":lvCZLBMC", SettleCategoryOf(run)}};
  if (run.ownerValue == kOwnerMother) {
    sql += QStringLiteral(" and coalesce(YEXM00, '') = ''");
  } else if (run.ownerValue != kOwnerAll) {
    sql += QStringLiteral(" and YEXM00 = :lvYEXM00");
    binds.push_back({":lvYEXM00", run.ownerText});
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by CZRQ00 desc, CZSJ00 desc"), binds);
  if (!q.next()) return {};
  const PendingReplyTaken taken{q.value("ID0000").toLongLong(), q.value("BJDJH0").toString().trimmed()};
  const auto m = [&](const char* c) { return Money::fromVariant(q.value(QString::fromLatin1(c))); };
  first = q.value("QSDJH0").toLongLong();
  last = q.value("JSDJH0").toLongLong();
  a.YBDJH0 = q.value("YBDJH0").toString().trimmed();
  a.TCJJZF = m("TCJJZF");
  a.GRZHZF = m("GRZHZF");
  a.ZFJE00 = m("ZFJE00");
  a.SBGRZH = m("SBGRZH");
  a.SBTCJJ = m("SBTCJJ");
  a.YPWQZF = m("YPWQZF");
  a.XMWQZF = m("XMWQZF");
  a.YPBFZF = m("YPBFZF");
  a.XMBFZF = m("XMBFZF");
  a.YBQFJE = m("YBQFJE");
  a.YBZHYE = m("YBZHYE");
  a.JJZFE0 = m("JJZFE0");
  a.SYBXZF = m("SYBXZF");
  a.GWYBZ0 = m("GWYBZ0");
  a.CFXMS0 = m("CFXMS0");
  a.BCBXF0 = m("BCBXF0");
  insurance::YBExchangeValues& r = insurance::YB();
  for (int i = 1; i <= 49; ++i) r.YBReplyAmounts[i] = m(("YBYL" + Two(i)).toLatin1().constData());
  r.YBReplyMxzje = m("MXZJE0");
  return taken;
}

Money CashShare(Database& db, const SettlementAmounts& a, qint64 patient, const Money& total) {
  const insurance::YBExchangeValues& r = insurance::YB();
  QVariantList v{r.YBReplyBcbxf.toVariant(), a.TCJJZF.toVariant(), r.YBReplyZhzfe.toVariant(),
                 r.YBReplyDbzhzf.toVariant(), r.YBReplyDbjjzf.toVariant(), r.YBReplyBjjjzf.toVariant(),
                 r.YBReplyGwybz.toVariant(), r.YBReplyDbgrzf.toVariant(), r.YBReplyGrzfe.toVariant(), patient};
  for (int i = 1; i <= 13; ++i) v << r.YBReplyAmounts[i].toVariant();
  v << r.YBReplySybxzf.toVariant() << r.YBReplyBjzfe.toVariant() << 1 << 1 << r.YBReplySbzfe.toVariant();
  for (int i = 14; i <= 30; ++i) v << r.YBReplyAmounts[i].toVariant();
  v << total.toVariant() << r.YBReplyMxzje.toVariant();
  for (int i = 31; i <= 49; ++i) v << r.YBReplyAmounts[i].toVariant();
  v << r.YBReplyDbzbm;
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YBFYJS"), v));
}

Money RunReductions(Database& db, const SettlementRun& run, qint64 first, qint64 last) {
  QString owner;
  Binds binds{{":lvZYID00", run.ZYID00}, {":lvQS", first}, {":lvZZ", last}};
  if (run.ownerValue == kOwnerMother) {
    owner = QStringLiteral(" and coalesce(b.YEXM00, '') = ''");
  } else if (run.ownerValue != kOwnerAll) {
    owner = QStringLiteral(" and b.YEXM00 = :lvYEXM00");
    binds.push_back({":lvYEXM00", run.ownerText});
  }
  const QString docs = QStringLiteral(" from ZY_FYMX00 a, ZY_BRFY00 b where a.DJH000 = b.DJH000 and b.JZDH00 + 0 = 0 "
                                      "and b.ZYID00 = :lvZYID00 and b.DJH000 >= :lvQS and b.DJH000 <= :lvZZ") + owner;
  const Money lines = Money::fromVariant(db.scalar(
      "select coalesce(sum(-a.HJJE00), 0)" + docs + " and a.XMBH00 > 9999999900 and a.XMBH00 < 9999999990", binds));
  const Money marked =
      Money::fromVariant(db.scalar("select coalesce(sum(a.JMJE00), 0)" + docs + " and a.JMBZ00 = '4'", binds));
  return lines + marked;
}

// The insurer's settlement of this run taken back (and logged so, with no
// settlement of ours) when the run stops before anything is booked, with the
// reply kept of it; false when the insurer did not confirm (the reply stays
// pending for a retry). The kept reply is marked asked back before the
// insurer is asked (kept_reply.h); one that cannot be marked is not asked.
bool ReverseLiveSettlement(Database& db, SettlementRun& run, const QString& ybdjh, qint64 kept) {
  if (!MarkKeptReply(db, kept, kKeptReplyPending, kKeptReplyReversalAsked)) return false;
  if (ReverseRunCharge(run, run.settleType, ybdjh) != 1) {
    MarkKeptReply(db, kept, kKeptReplyReversalAsked, kKeptReplyPending);
    return false;
  }
  const QString kind = run.settleType == kSettleHealthCare ? kSettleInsurance : run.settleType;
  WriteYBLog(db, run, {kYBLogReversed, kind, run.Fee(), 0, ybdjh, QStringLiteral("Y")});
  DropKeptReply(db, kept);
  return true;
}

QString SendRQDBeforeJS(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& settleType) {
  const int fee = run.Fee();
  const QString kind = settleType == kSettleMaternity ? kSettleMaternity : QStringLiteral("0");
  RQDUploadHooks h;
  h.writeRequest = [&] { return WriteYBSettleRequest(db, run, QStringLiteral("1"), settleType); };
  h.wait = [](insurance::YBWaitFailure* held) {
    return insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), {}, held);
  };
  h.ledgerReply = [&](const QString& djlsh) {
    WriteYBLog(db, run, {kYBLogReply, settleType, fee, 0, djlsh, QStringLiteral("N")});
  };
  h.diseaseDialog = [&] { return prompts.AskDBZAmounts(run); };
  h.reverseUploads = [&] { return insurance::ReverseYBUploads(run.YBKH00, 0, run.ZYID00); };
  h.reverseUpload = [&, kind](const QString& djlsh) { return ReverseYBCharge(run, kind, djlsh); };
  h.askYesNo = [&](const QString& text, const QString& caption) { return prompts.AskYesNo(text, caption); };
  h.box = [&](const QString& caption, const QString& text) { prompts.Box(caption, text, BoxPlain); };
  h.dialog = [&](const QString& caption, const QString& message, const QString& detail) {
    prompts.Dialog(caption, message, detail);
  };
  h.showWaitFailure = [&](const insurance::YBWaitFailure& f) { prompts.Dialog(f.caption, f.message, f.detail); };
  h.enableConfirm = [&] { run.confirmAgain = true; };
  h.restorePrinter = [&] { prompts.UsePrinter(Session().DefaultPrinterName); };
  RQDUploadForm f;
  f.BRID00 = run.BRID00;
  f.ZYID00 = run.ZYID00;
  f.JSMode = run.mode;
  f.JSZZRQ = run.JSZZRQ;
  f.LimitByCutoff = run.LimitByCutoff;
  f.YBKH00 = run.YBKH00;
  f.FBBH00 = run.FBBH00;
  f.QSDJH0 = run.totals.first;
  f.ZZDJH0 = run.totals.last;
  f.ownerValue = run.ownerValue.isEmpty() ? kOwnerAll : run.ownerValue;
  f.ownerText = run.ownerText;
  f.total = run.totalShown;
  RQDUploadStep step(db, insurance::YB(), run.values, run.request, h, Session().OperatorId);
  return step.SendRQDBeforeJS(Params().ParamVKYBCYJSXSYBZHZF, settleType, f, &run.SYZYH0);
}

// The insurer's client leaves its reply in the exchange folder until the next
// request is written. A settlement reply there that no desk kept (its desk
// stopped before it could: no settlement booked it, no pending reply holds
// it) confirms a settlement standing at the insurer: when it is this stay's
// for this run's total, it is read into the reply values as this run's
// answer (Taken); when it is the stay's for other charges, it is taken back
// at the insurer (None, the run asks afresh); when it is another stay's,
// the run stops naming that stay, so that no request of this one wipes the
// reply out before that stay is settled again (Stopped).
UnreadReply TakeUnreadReply(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t) {
  // The reply is the ordinary interface's or the work-injury one's, whatever
  // this stay's is: the first names its stay by the insured stay number, the
  // second by the work-injury registration (which the reply values keep
  // across exchanges, so it is set aside for the read).
  const QString ordinary = QStringLiteral("住院收费_住院收费");
  if (!insurance::IsYBReplyReady(ordinary, QString())) return UnreadReply::None;
  insurance::ReadYBReplyFile(ordinary, QString());
  const bool injuryReply = insurance::YB().YBReplyError == insurance::kYBReplyWrongSectionText;
  const QString registration = insurance::YB().WorkInjuryRegNo;
  QString owner = insurance::YB().YBReplyZylsh.trimmed();
  if (injuryReply) {
    insurance::YB().WorkInjuryRegNo.clear();
    insurance::ReadYBReplyFile(QStringLiteral("工伤住院收费"), QString());
    owner = insurance::YB().WorkInjuryRegNo.trimmed();
    insurance::YB().WorkInjuryRegNo = registration;
  }
  const insurance::YBExchangeValues& r = insurance::YB();
  const QString doc = r.YBReplyDjlsh.trimmed();
  if (r.YBReplySuccess.trimmed().toUpper() != QLatin1String("TRUE") || !r.YBReplyError.trimmed().isEmpty() ||
      doc.isEmpty())
    return UnreadReply::None;
  const Binds known{{":lvYBDJH0", doc}};
  const bool kept = db.scalar("select count(*) from BM_YBJS00 where YBDJH0 = :lvYBDJH0", known).toInt() > 0 ||
                    db.scalar("select count(*) from ZY_JZB000 where YBDJH0 = :lvYBDJH0", known).toInt() > 0;
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (kept) return UnreadReply::None;
  if (owner != (injuryReply ? run.GSDJH0.trimmed() : run.YBZYH0.trimmed())) {
    const QString inpatientNo =
        db.scalar(injuryReply ? QStringLiteral("select ZYH000 from ZY_BRXXB0 where GSDJH0 = :lvOwner")
                              : QStringLiteral("select ZYH000 from ZY_BRXXB0 where YBZYH0 = :lvOwner"),
                  {{":lvOwner", owner}})
            .toString()
            .trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    prompts.Box(QStringLiteral("提示"),
                QStringLiteral("医保接口中住院号%1的医保结算(单据号%2)尚未保存,请先对该病人重新结算!")
                    .arg(inpatientNo.isEmpty() ? owner : inpatientNo, doc),
                BoxWarning);
    return UnreadReply::Stopped;
  }
  if (r.YBReplyMxzje == t.total) return UnreadReply::Taken;
  ReverseLiveSettlement(db, run, doc, 0);
  return UnreadReply::None;
}

namespace {

// Before a split: a settlement reply of the stay no desk kept is taken back
// (a part's, or the whole stay's: the split settles anew), what a stopped
// desk had asked back is settled, and the parts it kept are taken back.
// False: stopped (told).
bool SettleStoppedSplit(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t) {
  const UnreadReply unread = TakeUnreadReply(db, run, prompts, t);
  bool goOn = unread != UnreadReply::Stopped;
  if (unread == UnreadReply::Taken && !ReverseLiveSettlement(db, run, insurance::YB().YBReplyDjlsh.trimmed(), 0)) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！"), BoxPlain);
    goOn = false;
  }
  goOn = goOn && SettleAskedReversals(db, run, prompts) && ReverseStoppedDBZParts(db, run, prompts);
  if (!goOn) {
    db.rollback();
    run.confirmAgain = true;
  }
  return goOn;
}

// The regional scheme's upload of what the insurer has not had yet; with
// uploads to take up, their sum is registered as the pending reply the run
// then settles with. False: stopped (the step told the cashier).
bool UploadUnsentCharges(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  const QString result = SendRQDBeforeJS(db, run, prompts, run.settleType);
  if (result == kRQDFailed) return false;
  // What the step kept the insurer already holds (an upload and its sum, or
  // the uploads' reversal): it stands whatever becomes of this settlement,
  // and no lock of the uploaded documents is held while the insurer answers
  // the discharge. A later attempt takes the same upload up again.
  try {
    db.commit();
  } catch (const DbError& e) {
    prompts.DbErrorDialog(QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text());
    run.confirmAgain = true;
    return false;
  }
  return true;
}

// The live reply kept as pending (until the run uses it), inside the
// caller's work; `kept` its id.
bool StoreReply(Database& db, const SettlementRun& run, const SettlementAmounts& a, const SettleTotals& t,
                qint64 first, qint64 last, const insurance::YBExchangeValues& r, qint64& kept, Failure& fail) {
  const SettleRunValues& v = run.values;
  StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", run.BRID00).set("AD_CZLBMC", SettleCategoryOf(run));
  p.set("AD_QSDJH0", first).set("AD_JSDJH0", last).set("AD_YBDJH0", a.YBDJH0).set("AD_CZY000", Session().OperatorId);
  p.set("AD_CZBZ00", "1").set("AD_GRZHZF", a.GRZHZF.toVariant()).set("AD_TCJJZF", a.TCJJZF.toVariant());
  p.set("AD_ZFJE00", a.ZFJE00.toVariant()).set("AD_YBXJZF", a.ZFJE00.toVariant());
  p.set("AD_SBGRZH", a.SBGRZH.toVariant()).set("AD_SBTCJJ", a.SBTCJJ.toVariant()).set("AD_YBXX00", r.YBReplyError);
  p.set("AD_YPWQZF", a.YPWQZF.toVariant()).set("AD_XMWQZF", a.XMWQZF.toVariant());
  p.set("AD_YPBFZF", a.YPBFZF.toVariant()).set("AD_XMBFZF", a.XMBFZF.toVariant());
  p.set("AD_YBQFJE", a.YBQFJE.toVariant()).set("AD_YBZHYE", a.YBZHYE.toVariant());
  p.set("AD_GWYBZ0", a.GWYBZ0.toVariant()).set("AD_JJZFE0", a.JJZFE0.toVariant());
  p.set("AD_SYBXZF", a.SYBXZF.toVariant()).set("AD_SBZFE0", a.SBZFE0.toVariant()).set("AD_BJZFE0", a.BJZFE0.toVariant());
  for (int i = 1; i <= 49; ++i) p.set("AD_YBYL" + Two(i), r.YBReplyAmounts[i].toVariant());
  p.set("AD_CFXMS0", a.CFXMS0.toVariant()).set("AD_BCBXF0", a.BCBXF0.toVariant());
  p.set("AD_YEXM00", run.ownerValue == kOwnerAll ? QString() : run.ownerText);
  for (int i = 1; i <= 8; ++i) p.set("AD_YBSM" + Two(i), r.YBRemarks[i]);
  p.set("AD_YBSM03", run.mode == kModeAnnual ? run.JSZZRQ : QString());
  p.set("AD_DBZBM0", v.DBZCode.isEmpty() ? r.YBReplyDbzbm : v.DBZCode).set("AD_HJJE00", t.total.toVariant());
  p.set("AD_MXZJE0", r.YBReplyMxzje.toVariant());
  p.exec();
  if (!p.succeeded()) {
    fail = {QStringLiteral("医保接口返回记录保存失败"), p.userMessage(), p.systemMessage(), false};
    return false;
  }
  kept = p.get("AD_ID0000").toLongLong();
  return true;
}

// The amounts the run settled on after the reply was kept (the personal part
// the cashier confirmed for a single disease, the reductions, the
// deductible) onto the kept reply, in a transaction of its own; a failure
// leaves the reply as it came.
void UpdateKeptReply(Database& db, const SettlementRun& run, qint64 kept, const SettlementAmounts& a,
                     const insurance::YBExchangeValues& r) {
  if (kept == 0) return;
  try {
    TransactionGuard tx(db);
    const QString dbz = run.values.DBZCode;
    db.exec("update BM_YBJS00 set ZFJE00 = :lvZFJE00, YBXJZF = :lvYBXJZF, YBQFJE = :lvYBQFJE, YBYL04 = :lvYBYL04, "
            "YBYL05 = :lvYBYL05, DBZBM0 = :lvDBZBM0 where ID0000 = :lvID0000 and JSZT00 = '1'",
            {{":lvZFJE00", a.ZFJE00.toVariant()}, {":lvYBXJZF", a.ZFJE00.toVariant()},
             {":lvYBQFJE", a.YBQFJE.toVariant()}, {":lvYBYL04", r.YBReplyAmounts[4].toVariant()},
             {":lvYBYL05", r.YBReplyAmounts[5].toVariant()}, {":lvDBZBM0", dbz.isEmpty() ? r.YBReplyDbzbm : dbz},
             {":lvID0000", kept}});
    tx.commit();
  } catch (const DbError&) {
  }
}

// The insurer's payments of a reply into the run's amounts (the fund's is
// the caller's: a work-injury stay's comes from the work-injury fund).
void TakeReplyPayers(const insurance::YBExchangeValues& r, SettlementAmounts& a) {
  a.GRZHZF = r.YBReplyZhzfe;
  a.SBGRZH = r.YBReplyDbzhzf;
  a.SBTCJJ = r.YBReplyDbjjzf;
  a.YBZHYE = Money::parse(r.YBReplyAccountBalance.trimmed()).value_or(Money());
  a.GWYBZ0 = r.YBReplyGwybz;
  a.SBZFE0 = r.YBReplySbzfe;
  a.BJZFE0 = r.YBReplyBjzfe;
}

// The self-paid sums and the rest of a reply the booking carries.
void TakeReplySelfPaid(const insurance::YBExchangeValues& r, SettlementAmounts& a, InsurerAnswer& answer) {
  a.YPWQZF = r.YBReplyYpwqzf;
  a.XMWQZF = r.YBReplyXmwqzf;
  a.YPBFZF = r.YBReplyYpbfzf;
  a.XMBFZF = r.YBReplyXmbfzf;
  a.JJZFE0 = r.YBReplyBjjjzf;
  a.SYBXZF = r.YBReplySybxzf;
  a.CFXMS0 = Money::parse(r.YBReplyCfxms.trimmed()).value_or(Money());
  a.BCBXF0 = r.YBReplyBcbxf;
  answer.bjjbie = r.YBReplyBjjbie.trimmed();
}

// The health-care scheme's stage of a health-care settlement, once the
// ordinary insurer's settlement is kept: the scheme's settlement, the two
// replies added up into the reply set and the run's amounts, the kept reply
// replaced by the sum (so that a retry books both stages). False: stopped,
// what the insurers settled taken back and the cashier told.
bool HealthCareStage(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t,
                     SettlementAmounts& a, qint64 first, qint64 last, InsurerAnswer& answer) {
  insurance::YBExchangeValues& r = insurance::YB();
  SettleRunValues& v = run.values;
  v.BJStageOneAmounts = TakeBJStageAmounts(r);
  const auto stop = [&](const QString& caption, QString text, const QString& detail) {
    if (db.holdsWrites()) db.rollback();
    text += ReverseHealthCareSettlement(db, run, answer.thirdDocument);
    if (a.YBDJH0 != QLatin1String("0"))
      text += InsurerReversedText(ReverseLiveSettlement(db, run, a.YBDJH0, answer.keptReply));
    prompts.Dialog(caption, text, detail);
    run.confirmAgain = true;
    return false;
  };
  QString why;
  const BJStageTwo two = SettleWithHealthCareScheme(db, run, &why);
  if (two != BJStageTwo::Settled) return stop(QStringLiteral("医保操作失败"), why + BJStageTwoFailureText(two), QString());
  answer.thirdDocument = v.YBThirdDjlsh;
  v.BJStageTwoAmounts = TakeBJStageAmounts(r);
  r.YBReplyAmounts[27] = v.BJStageTwoAmounts.jjzfe0;
  CombineBJStages(r, v.BJStageOneAmounts, v.BJStageTwoAmounts);
  r.YBRemarks[6] = kSettleHealthCare;
  if (!v.DBZCode.isEmpty() && v.DBZQuotaAmount > Money()) r.YBReplyAmounts[4] = v.DBZQuotaAmount;
  if (run.bloodFeeRefundable > Money()) r.YBReplyAmounts[22] = run.bloodFeeRefundable;
  if (!run.bloodFeeOwner.isEmpty()) r.YBRemarks[4] = run.bloodFeeOwner;
  a.TCJJZF = r.YBReplyJjzfe;
  TakeReplyPayers(r, a);
  a.ZFJE00 = CashShare(db, a, run.BRID00, t.total);
  TakeReplySelfPaid(r, a, answer);
  if (answer.keptReply == 0) return true;
  // The kept reply becomes the two stages' sum.
  Failure notKept;
  bool kept = false;
  try {
    TransactionGuard tx(db);
    db.exec("delete from BM_YBJS00 where ID0000 = :lvID0000 and JSZT00 = '1'", {{":lvID0000", answer.keptReply}});
    kept = StoreReply(db, run, a, t, first, last, r, answer.keptReply, notKept);
    if (kept) MarkKeptHealthCareStage(db, answer.keptReply, v.YBThirdDjlsh);
    if (kept) tx.commit();
  } catch (const DbError& e) {
    kept = false;
    notKept = {QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
  }
  if (kept) return true;
  // The stage-one reply stays kept: it is the one the ordinary insurer's reversal takes.
  return stop(QStringLiteral("医保接口返回记录保存失败"),
              notKept.message.isEmpty() ? QStringLiteral("医保接口返回记录保存失败") : notKept.message, notKept.detail);
}

// Stage 4 of the run: the insurer's answer before anything is written. False:
// the run stops (shown already, or silently where nothing is to be said).
bool InsurerStage(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t, SettlementAmounts& a,
                  qint64& first, qint64& last, InsurerAnswer& answer) {
  // A health-care settlement's first stage is the ordinary insurer's
  // insurance settlement, without the work-injury exchange, the
  // single-disease dialog and the reduction check; its second follows.
  const bool healthCare = run.settleType == kSettleHealthCare;
  const QString& type = healthCare ? kSettleInsurance : run.settleType;
  SettleRunValues& v = run.values;
  const bool workInjury = !healthCare && !run.GSDJH0.trimmed().isEmpty();
  bool inputsAsked = false;
  if (!workInjury) {
    // A railway-insurance patient's client has a folder of its own; the
    // choice holds for the rest of the run, its discharge included.
    if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBCategory(run.YBLB00));
    // A single-disease stay settled by its quota may be split in two, each
    // part settled with the insurer on its own; the disease is chosen first.
    // A re-settlement splits its corrected charges the same way, but does
    // not upload again: its uploads were taken back with the old settlement.
    if (!healthCare && v.DBZQuotaSettleOn && run.CZBZ == QLatin1String("1")) {
      prompts.AskRequestInputs(run);
      inputsAsked = true;
      // What a desk stopped in an earlier split left at the insurer is taken
      // back before this one asks anything of it.
      if (!v.DBZCode.isEmpty() && !SettleStoppedSplit(db, run, prompts, t)) return false;
      if (!v.DBZCode.isEmpty()) {
        const QString mode = SplitDBZCharges(db, run, prompts, v.DBZCode, 0);
        if (mode == QLatin1String("0")) return false;
        if (mode == QLatin1String("2")) {
          answer.split = true;
          return AskDBZParts(db, run, prompts, answer.parts, a);
        }
      }
    }
    if (run.resettles == 0 && !UploadUnsentCharges(db, run, prompts)) return false;
  }
  insurance::PendingSettleQuery pending;
  pending.category = SettleCategoryOf(run);
  pending.inpatientFlag = QStringLiteral("1");
  pending.patientId = run.BRID00;
  pending.firstDoc = t.first;
  pending.lastDoc = t.last;
  pending.babyItem = run.ownerText;
  if (insurance::FindPendingYBSettleRecord(db, pending)) {
    const PendingReplyTaken kept = TakePendingReply(db, run, a, first, last);
    answer.pending = true;
    if (!healthCare || kept.healthCareStage.isEmpty()) return true;
    if (kept.healthCareStage != QLatin1String("0")) {
      run.values.YBThirdDjlsh = kept.healthCareStage;
      return true;
    }
    // Its desk stopped after the ordinary insurer's settlement was kept and
    // before the scheme's was: the scheme's stage follows now (its reply
    // taken from the third folder when the scheme answered that desk).
    TakeKeptStageOne(db, kept.id, insurance::YB());
    answer.keptReply = kept.id;
    return HealthCareStage(db, run, prompts, t, a, first, last, answer);
  }
  // A settlement of the stay that the insurer's client confirmed to a desk
  // that stopped before keeping it is this run's answer (or taken back);
  // another stay's keeps the folder as it is.
  const UnreadReply unread = TakeUnreadReply(db, run, prompts, t);
  if (unread == UnreadReply::Stopped) {
    db.rollback();
    run.confirmAgain = true;
    return false;
  }
  // What a stopped desk had asked the insurer to take back is settled before
  // this run asks anything of it (the stopped desk's answer may be what lies
  // in the folder); a reply taken up above keeps its values.
  const insurance::YBExchangeValues taken = insurance::YB();
  const bool askedSettled = SettleAskedReversals(db, run, prompts);
  insurance::YB() = taken;
  if (!askedSettled) {
    db.rollback();
    run.confirmAgain = true;
    return false;
  }
  // A work-injury stay swipes its card and sends its charge request, once no
  // pending or unread answer settles the run (either would be settled a
  // second time); its answer is waited for below like any other.
  if (workInjury && unread == UnreadReply::None) {
    insurance::YBExchangeValues& yb = insurance::YB();
    yb.WorkInjuryRegNo = run.GSDJH0.trimmed();
    yb.YBReplyCardNo = run.GSCARDNO;
    yb.YBReplyZylsh = run.YBZYH0;
    yb.YBReplyDjlsh = run.GSDJLSH0;
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院收费_刷卡"), QString::number(run.ZYID00), run.SFXNH0, "2")) {
      db.rollback();
      prompts.Box(QStringLiteral("提示"), QStringLiteral("工伤住院收费_刷卡接口文件生成不成功,操作失败!"), BoxPlain);
      return false;
    }
    if (insurance::WaitForYBReply(QStringLiteral("Timer_gszysfsk")) != insurance::YBWaitResult::Ok) {
      db.rollback();
      return false;
    }
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院收费"), QString::number(run.ZYID00), run.SFXNH0, "2")) {
      db.rollback();
      prompts.Box(QStringLiteral("提示"), QStringLiteral("社保工伤记帐收费接口文件生成不成功,操作失败!"), BoxPlain);
      return false;
    }
  }
  if (unread == UnreadReply::Taken) run.request.SentDetailTotal = Money();
  if (!workInjury && unread == UnreadReply::None) {
    if (!inputsAsked) prompts.AskRequestInputs(run);
    run.request.RequestCount = 0;
    if (!WriteYBSettleRequest(db, run, QStringLiteral("0"), type)) {
      prompts.Box(QStringLiteral("提示框"), QStringLiteral("医保接口文件生成失败!"), BoxPlain);
      db.rollback();
      run.confirmAgain = true;
      return false;
    }
    // The request's batch is scratch: no lock of it is held while the
    // insurer answers.
    db.commit();
    if (run.request.SentDetailTotal.isZero()) return true;
  }
  if (!healthCare)
    v.CurInpatient.DBZFlag =
        GetYNFlagByKind(v.DBZInterfaceFlag, v.CurInpatient.DBZStayCode, v.CurInpatient.DBZChosenCode, QStringLiteral("1"));
  if (unread != UnreadReply::Taken &&
      insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gszysf") : QStringLiteral("Timer_ZYSF")) !=
          insurance::YBWaitResult::Ok) {
    db.rollback();
    run.confirmAgain = true;
    return false;
  }
  answer.live = true;
  const insurance::YBExchangeValues& r = insurance::YB();
  const int fee = run.Fee();
  WriteYBLog(db, run, {kYBLogReply, type, fee, 0, r.YBReplyDjlsh.trimmed(), QStringLiteral("N")});
  a.YBDJH0 = r.YBReplyDjlsh.trimmed().isEmpty() ? QStringLiteral("0") : r.YBReplyDjlsh.trimmed();
  a.TCJJZF = workInjury ? r.YBReplyGsjjzf : r.YBReplyJjzfe;
  // The reply's amounts must hold together before anything is booked; the
  // insurer's settlement of a reply that does not is taken back.
  const Money sent = workInjury || run.request.SentDetailTotal.isZero() ? t.total : run.request.SentDetailTotal;
  if (const QString fault = SettlementReplyFault(PartsOfSettlementReply(r, workInjury), sent); !fault.isEmpty()) {
    db.rollback();
    QString text = QStringLiteral("医保返回的结算金额不正确,本次结算未保存!\n") + fault;
    if (a.YBDJH0 != QLatin1String("0")) text += InsurerReversedText(ReverseLiveSettlement(db, run, a.YBDJH0, 0));
    prompts.Dialog(QStringLiteral("医保操作失败"), text, fault);
    run.confirmAgain = true;
    return false;
  }
  if (type == kSettleMaternity) {
    v.YBMaternityZylsh = r.YBReplyZylsh.trimmed();
    v.YBMaternityDjlsh = r.YBReplyDjlsh.trimmed();
  }
  TakeReplyPayers(r, a);
  // The single-disease quota stands for the insurer's single-disease amount.
  const bool dbzFlag = !healthCare && v.CurInpatient.DBZFlag == QLatin1String("Y");
  if (healthCare) {
    if (!v.DBZCode.isEmpty() && v.DBZQuotaAmount > Money()) insurance::YB().YBReplyAmounts[4] = v.DBZQuotaAmount;
  } else {
    if (!v.DBZCode.isEmpty() || dbzFlag) insurance::YB().YBReplyAmounts[4] = v.DBZQuotaAmount;
    if (!v.DBZCode.isEmpty() && v.DBZQuotaAmount.isZero() && !r.YBReplyDbzbm.isEmpty())
      insurance::YB().YBReplyAmounts[4] = r.YBReplyGrzfe + r.YBReplyJjzfe + r.YBReplyZhzfe;
  }
  // The blood-fee reimbursement counts among the insurer's parts.
  if (run.bloodFeeRefundable > Money()) insurance::YB().YBReplyAmounts[22] = run.bloodFeeRefundable;
  if (!run.bloodFeeOwner.isEmpty()) insurance::YB().YBRemarks[4] = run.bloodFeeOwner;
  a.ZFJE00 = CashShare(db, a, run.BRID00, t.total);
  TakeReplySelfPaid(r, a, answer);
  // The insurer has settled: its reply is kept now, in a transaction of its
  // own, so that a desk stopping from here on leaves it pending for the
  // retry instead of standing at the insurer unknown here.
  if (a.YBDJH0 != QLatin1String("0")) {
    Failure notKept;
    bool kept = false;
    try {
      TransactionGuard tx(db);
      kept = StoreReply(db, run, a, t, first, last, r, answer.keptReply, notKept);
      // A health-care settlement's scheme stage is still to come.
      if (kept && healthCare) MarkKeptHealthCareStage(db, answer.keptReply, QStringLiteral("0"));
      if (kept) tx.commit();
    } catch (const DbError& e) {
      kept = false;
      notKept = {QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
    }
    if (!kept) {
      notKept.message += InsurerReversedText(ReverseLiveSettlement(db, run, a.YBDJH0, 0));
      Show(prompts, notKept);
      run.confirmAgain = true;
      return false;
    }
  }
  if (healthCare && !HealthCareStage(db, run, prompts, t, a, first, last, answer)) return false;
  // The cashier confirms the single-disease amounts (no work is open): the
  // personal part confirmed is the patient's part.
  if (!healthCare && ((v.DBZInterfaceFlag != kNoDBZInterface && v.DBZQuotaAmount > Money()) || dbzFlag)) {
    const RQDDiseaseAmounts dbz = prompts.AskDBZAmounts(run);
    insurance::YBExchangeValues& live = insurance::YB();
    if (dbz.ok) {
      live.YBReplyAmounts[4] = v.DBZQuotaAmount;
      live.YBReplyAmounts[5] = dbz.hospitalPaid;
      live.YBReplyGrzfe = dbz.personal;
      a.ZFJE00 = dbz.personal;
    } else {
      live.YBReplyAmounts[4] = Money();
      live.YBReplyAmounts[5] = Money();
      v.DBZCode.clear();
    }
  }

  TopUpRequest up;
  up.on = StoreParam("ZY_CYJSSFTCYJJ", "N") == QLatin1String("Y") && run.ViewFBBH00.trimmed() == QLatin1String("3");
  up.patient = run.BRID00;
  up.account = run.JFLBID;
  up.inpatientNo = run.inpatientNo.trimmed();
  up.chargeTotalText = FormatMoney(run.totalShown);
  up.selfPay = a.ZFJE00;
  // Only collected here: the deposit is booked with the settlement, so no
  // transaction waits while the cashier counts the money.
  answer.topUpRequest = up;
  answer.topUpAsked = prompts.AskTopUp(db, up);
  if (!answer.topUpAsked.goOn) {
    db.rollback();
    // The insurer settled already; with nothing booked here its settlement
    // must not stand (the health-care scheme's first).
    ReverseHealthCareSettlement(db, run, answer.thirdDocument);
    if (a.YBDJH0 != QLatin1String("0") && !ReverseLiveSettlement(db, run, a.YBDJH0, answer.keptReply))
      prompts.Box(QStringLiteral("提示"), QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！"), BoxPlain);
    run.confirmAgain = true;
    return false;
  }
  a.YBQFJE = Deductible(a);
  if (!healthCare && (StoreParam("ZY_SFSYFPXMZMYHJM", "N") == QLatin1String("Y") ||
      (StoreParam("SF_SFSYSFXMZMYHJM", "N") == QLatin1String("Y") &&
       callFunction(db, QStringLiteral("SF_SF_SFXMZMYHJM"), {run.BRID00, QStringLiteral("1")}).toString() == "1"))) {
    a.JMJE00 = RunReductions(db, run, first, last);
    if (a.JMJE00 - a.ZFJE00 > Money::fromCents(1)) {
      db.rollback();
      QString extra;
      if (a.YBDJH0 != QLatin1String("0")) {
        if (!ReverseLiveSettlement(db, run, a.YBDJH0, answer.keptReply))
          extra = QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
      }
      prompts.Box(QStringLiteral("错误"),
                  QStringLiteral("该病人的减免总金额(") + a.JMJE00.toString(2) + QStringLiteral(")大于医保返回的自付金额(") +
                      a.ZFJE00.toString(2) + QStringLiteral("),系统操作中止！") + QLatin1Char('\r') + extra +
                      QStringLiteral("请重新进行费用优惠减免"),
                  BoxError);
      return false;
    }
    a.ZFJE00 -= a.JMJE00;
  }
  // What the cashier confirmed and the reductions settle with the kept reply.
  UpdateKeptReply(db, run, answer.keptReply, a, insurance::YB());
  return true;
}

// Whether the discharge goes to the insurer too: an insured stay settled
// with the insurer.
bool DischargesWithInsurer(const SettlementRun& run) { return run.Insured() && !run.withoutInsurer; }

// The patient's card and insured number and the insurer's stay number, as
// the discharge exchanges carry them; false when the patient has no row.
bool SetDischargeIdentity(Database& db, const SettlementRun& run) {
  QSqlQuery q = db.select("select YBKH00, YBID00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", run.BRID00}});
  if (!q.next()) return false;
  insurance::YBExchangeValues& yb = insurance::YB();
  yb.YBReplyCardNo = q.value(0).toString();
  yb.YBReplyId = q.value(1).toString();
  yb.YBReplyZylsh = run.YBZYH0;
  return true;
}

// The exchange kind of the stay's discharge: "2" work injury, "1" a
// maternity settlement, else "0".
QString DischargeKind(const SettlementRun& run) {
  if (!run.GSDJH0.trimmed().isEmpty()) return QStringLiteral("2");
  return run.settleType == kSettleMaternity ? kSettleMaternity : QStringLiteral("0");
}

// The insurer's discharge answer, asked before anything is written: a
// pending answer of the patient is used; else the request is sent and
// answered. False: stopped (shown already). `fresh`: an answer to store.
bool AskDischargeAnswer(Database& db, const SettlementRun& run, SettlePrompts& prompts, const QString& ownerText,
                        bool& fresh) {
  fresh = false;
  insurance::PendingSettleQuery pending;
  pending.category = DischargeCategoryOf(run);
  pending.inpatientFlag = QStringLiteral("1");
  pending.documentNo = run.GSDJH0.trimmed();
  pending.patientId = run.BRID00;
  pending.babyItem = ownerText;
  if (insurance::FindPendingYBSettleRecord(db, pending)) return true;
  if (!SetDischargeIdentity(db, run)) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("该医保病人的就诊卡号不存在,请与系统管理员联系!"), BoxPlain);
    return false;
  }
  insurance::YBExchangeValues& yb = insurance::YB();
  const QDateTime now = db.serverNow();
  if (run.LimitByCutoff == QLatin1String("Y")) {
    yb.YBReplyCyrq = run.JSZZRQ;
    yb.YBReplyCysj = QStringLiteral("2359");
  } else {
    yb.YBReplyCyrq = now.date().toString(QStringLiteral("yyyyMMdd"));
    yb.YBReplyCysj = now.time().toString(QStringLiteral("HHmm"));
  }
  const bool codes = insurance::SendsCYZTCode(db, insurance::SessionYBSettings(), run.BRID00);
  yb.YBRequestCyztlx = insurance::GetYBDischargeOutcome(db, run.dischargeOutcome.trimmed(), run.mode,
                                                        codes ? QStringLiteral("Y") : QStringLiteral("N"), run.ZYID00);
  yb.YBRequestCyzd = run.dischargeDiagnosis.trimmed();
  yb.YBRequestZycwh = run.bedNo.trimmed();
  const bool workInjury = !run.GSDJH0.trimmed().isEmpty();
  const QString kind = DischargeKind(run);
  if (!insurance::WriteYBRequestFile(workInjury ? QStringLiteral("工伤出院登记") : QStringLiteral("出院登记_出院登记"),
                                     QString::number(run.ZYID00), run.SFXNH0, kind)) {
    prompts.Box(QStringLiteral("提示"),
                workInjury ? QStringLiteral("工伤记帐收费接口文件生成不成功,操作失败!")
                           : QStringLiteral("医保接口文件生成不成功,操作失败!"),
                BoxPlain);
    return false;
  }
  if (insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gscydj") : QStringLiteral("Timer_CYDJ")) !=
      insurance::YBWaitResult::Ok) {
    if (StoreParam("ZY_BRCYJSTS", "N") == QLatin1String("Y") && run.mode != kModeAnnual)
      prompts.Box(QStringLiteral("提示"), QStringLiteral("医保病人出院登记不成功，请重新进行出院登记!"), BoxPlain);
    return false;
  }
  fresh = true;
  return true;
}

// The insurer's discharge registration taken back after the local work that
// followed its answer rolled back, so the insurer does not keep a patient
// discharged whom the hospital still has in; a confirmed cancel goes into
// the exchange ledger. False: not confirmed (the wait told why).
bool CancelInsurerDischarge(Database& db, SettlementRun& run) {
  const bool workInjury = !run.GSDJH0.trimmed().isEmpty();
  const QString kind = DischargeKind(run);
  if (!SetDischargeIdentity(db, run)) return false;
  if (!insurance::WriteYBRequestFile(workInjury ? QStringLiteral("工伤出院登记_取消") : QStringLiteral("出院登记_取消出院登记"),
                                     QString::number(run.ZYID00), run.SFXNH0, kind))
    return false;
  insurance::YBWaitOptions options;
  options.kind = kind;
  if (insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gscydjcx") : QStringLiteral("Timer_CYQX"), options) !=
      insurance::YBWaitResult::Ok)
    return false;
  const QString serial = insurance::YB().YBReplyCxlsh.trimmed();
  WriteYBLog(db, run,
             {kYBLogReversed, run.settleType, run.Fee(), 0, serial.isEmpty() ? run.YBZYH0.trimmed() : serial,
              QStringLiteral("Y")});
  return true;
}

// What the cashier is told after the insurer's discharge was taken back or not.
QString DischargeCancelText(bool cancelled) {
  return cancelled ? QStringLiteral("\n医保出院登记已取消。")
                   : QStringLiteral("\n医保出院登记未能取消,请登陆医保端程序取消该病人的出院登记！");
}

// The insurer's discharge answer stored (pending until the discharge marks
// it used), inside the caller's work.
bool StoreDischargeAnswer(Database& db, const SettlementRun& run, Failure& fail) {
  const insurance::YBExchangeValues& r = insurance::YB();
  StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", run.BRID00).set("AD_CZLBMC", DischargeCategoryOf(run));
  p.set("AD_QSDJH0", run.totals.first).set("AD_JSDJH0", run.totals.last).set("AD_YBDJH0", "0");
  p.set("ad_CZY000", Session().OperatorId);
  p.set("AD_CZBZ00", "1").set("AD_YBXX00", r.YBReplyError);
  p.set("ad_YEXM00", run.ownerValue == kOwnerAll ? QString() : run.ownerText);
  p.set("ad_YBSM03", run.mode == kModeAnnual ? run.JSZZRQ : QString());
  p.set("ad_HJJE00", run.totalShown.toVariant());
  p.set("ad_mxzje0", r.YBReplyMxzje.toVariant());
  for (const char* zero : {"AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00", "AD_YBXJZF", "AD_SBGRZH", "ad_jjzfe0", "ad_GWYBZ0",
                           "ad_SYBXZF", "AD_sbzfe0", "AD_bjzfe0", "ad_CFXMS0", "ad_BCBXF0", "AD_SBTCJJ", "AD_YPWQZF",
                           "AD_XMWQZF", "AD_YPBFZF", "AD_XMBFZF", "AD_YBQFJE", "AD_YBZHYE"})
    p.set(zero, 0);
  for (int i = 1; i <= 30; ++i) p.set("ad_YBYL" + Two(i), 0);
  for (int i = 31; i <= 49; ++i) p.set("ad_YBYL" + Two(i), r.YBReplyAmounts[i].toVariant());
  for (int i : {1, 2, 4, 5, 6, 7, 8}) p.set("ad_YBSM" + Two(i), QString());
  p.set("ad_DBZBM0", QString());
  p.exec();
  if (!p.succeeded()) {
    fail = {QStringLiteral("医保接口返回记录保存失败"), p.userMessage(), p.systemMessage(), false};
    return false;
  }
  return true;
}

// The invoice of a fee category listed in ZY_KZMZFBBRCFFP split in two
// (the mother's or the whole stay's settlement only); inside the run's work.
bool SplitInvoice(Database& db, const SettlementRun& run, Booked& booked, Failure& fail) {
  booked.feeCategory.clear();
  const QString listed = StoreParam("ZY_KZMZFBBRCFFP", "-1").trimmed();
  const QString& owner = run.ownerValue;
  if (listed == QLatin1String("-1") || (owner != kOwnerAll && owner != kOwnerMother)) return true;
  booked.feeCategory = db.scalar("select FBBH00 from ZY_BRXXB0 where BRID00 = :lvBRID00 and ZYID00 = :LvZYID00",
                                 {{":lvBRID00", run.BRID00}, {":LvZYID00", run.ZYID00}})
                           .toString()
                           .trimmed();
  if (!(QLatin1Char(',') + listed + QLatin1Char(',')).contains(QLatin1Char(',') + booked.feeCategory + QLatin1Char(',')))
    return true;
  const SessionState& s = Session();
  StoredProc p(db, QStringLiteral("SP_ZY_BRFYJS_FPCF00"));
  p.set("ad_BRID00", run.BRID00).set("as_XM0000", run.patientName).set("as_XB0000", run.patientSex);
  p.set("ad_JZDH00", booked.settlement).set("ad_JZY000", s.OperatorId).set("as_JZYXM0", s.OperatorName);
  p.set("ad_YEXM00", run.ownerText);
  p.exec();
  if (!p.succeeded()) {
    fail = {QStringLiteral(" 离休病人发票拆分失败"), p.userMessage(), p.systemMessage(), false};
    return false;
  }
  booked.splitId = p.get("ad_PJH000").toString().trimmed();
  return true;
}

// Whether the settlement's invoice is the hospital's: not when the insurer's
// client printed it for an ordinary insured stay settled with the insurer.
bool HospitalPrintsInvoice(const SettlementRun& run) {
  return !run.Insured() || run.YBKH00 == run.YBID00 || run.withoutInsurer ||
         Params().PrintYBInvoice == QLatin1String("1");
}

// The deposits of the settlement printed onto the invoice the insurer's
// client printed; a failed print is told.
void PrintDepositSupplement(Database& db, const SettlementRun& run, SettlePrompts& prompts, qint64 settlement) {
  prompts.Box(QStringLiteral("住院发票补充打印 -- 住院核对"),
              QStringLiteral("请重新在打印机中放入医保所打印的住院发票,\n\r系统将在该发票上打印预交金信息!"), BoxPlain);
  QString failure;
  try {
    failure = printing::PrintFPDepositSupplement(db, printing::SessionInvoicePrintSettings(db), run.invoiceNo.trimmed(),
                                                 settlement);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // What the print read must not hold the next desk's work open.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (!failure.isEmpty())
    prompts.Dialog(QStringLiteral("打印失败"), QStringLiteral("医保发票的预交金信息打印失败,请补打!"), failure);
}

// What the voice and display device announces: the change to give, or
// what was paid when it does not exceed the patient's part.
void AnnounceAmount(Database& db, SettlePrompts& prompts, qint64 settlement) {
  if (Session().VoiceShowOn != QLatin1String("Y")) return;
  const Money paid = Money::parse(printing::GetJSPaymentTotal(db, QStringLiteral("0"), settlement)).value_or(Money()) +
                     Money::parse(printing::GetJSPaymentTotal(db, QStringLiteral("1"), settlement)).value_or(Money());
  const Money part = Money::fromVariant(
      db.scalar("select ZFJE00 from VW_ZY_FP0000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", settlement}}));
  QString text;
  if (paid.isZero())
    text = QStringLiteral("0.00");
  else if (paid <= part)
    text = FloatToStrSafe(paid.toDouble(), QStringLiteral("0"));
  else
    text = (paid - part).toString(2);
  prompts.Announce(QStringLiteral("6"), text);
}

// Whatever a run read last must not hold the desk's session in a
// transaction after it returns (on PostgreSQL every read opens one, and an
// open one keeps the desk's next reads on a snapshot of the past); work a
// run left written is taken back, never kept for whoever commits next.
class EndOfRun {
 public:
  explicit EndOfRun(Database& db) : db_(db) {}
  ~EndOfRun() {
    if (!db_.inTransaction()) return;
    try {
      if (db_.holdsWrites())
        db_.rollback();
      else
        db_.commit();
    } catch (const DbError&) {
    }
  }
  EndOfRun(const EndOfRun&) = delete;
  EndOfRun& operator=(const EndOfRun&) = delete;

 private:
  Database& db_;
};

}  // namespace

bool ExecuteSettlement(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  const EndOfRun endOfRun(db);
  const QString& settleType = run.settleType;

  // A re-settlement's first work, written and taken back at once around
  // what the run reads of the charges and deposits it leaves; what refuses
  // it stops the run before anything is asked.
  const auto asRebooked = [&db, &run, &prompts](const std::function<void()>& read) {
    if (!run.rebook) {
      read();
      return true;
    }
    QString refused;
    // None of the reads looks at the charge lines.
    struct TotalsOnly {
      std::shared_ptr<bool> flag;
      explicit TotalsOnly(std::shared_ptr<bool> f) : flag(std::move(f)) {
        if (flag) *flag = true;
      }
      ~TotalsOnly() {
        if (flag) *flag = false;
      }
      TotalsOnly(const TotalsOnly&) = delete;
      TotalsOnly& operator=(const TotalsOnly&) = delete;
    };
    try {
      TransactionGuard probe(db);
      {
        const TotalsOnly totalsOnly(run.rebookTotalsOnly);
        refused = run.rebook(db);
      }
      if (refused.isEmpty()) read();
      probe.rollback();
    } catch (const DbError& e) {
      db.rollback();
      Show(prompts, {QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text()});
      return false;
    }
    if (!refused.isEmpty()) Show(prompts, {QStringLiteral("操作失败"), refused, QString()});
    return refused.isEmpty();
  };

  // 1-3: the run's totals and the account, the run state afresh (and for a
  // re-settlement the deposits its booking will take back).
  SettleTotals t;
  MoneyDueBack rebookedDeposits;
  if (!asRebooked([&] {
        t = SumUnsettledCharges(db, run.Scope());
        run.account = ReadRunAccount(db, run);
        if (run.rebook)
          rebookedDeposits = DueBackBeforeBooking(db, run.BRID00, run.JFLBID, run.depositReceipts, Money(), QString(), Money());
      }))
    return false;
  run.totals = t;
  run.totalShown = Money::parse(FormatMoney(t.total)).value_or(Money());
  run.dischargeRegistered = false;
  run.booked = false;
  run.ownersLeft = false;
  run.settlementNo = 0;
  prompts.ShowRun(run);
  SettlementAmounts a;
  a.ZFJE00 = t.cash;
  const bool insuredShare = run.Insured() && !run.withoutInsurer;

  // 4: the insurer's answer, before anything is written.
  qint64 first = t.first, last = t.last;
  InsurerAnswer answer;
  QString deposits = run.depositReceipts;
  run.values.SpecialDiseaseCodes.clear();
  insurance::YB().YBRemarks[6] = settleType;
  if (insuredShare && !t.total.isZero()) {
    const bool printerSwitched = !Params().YBPrinter.isEmpty();
    if (printerSwitched) prompts.UsePrinter(Params().YBPrinter);
    const bool goOn = InsurerStage(db, run, prompts, t, a, first, last, answer);
    // The insurance printer is the default only while the insurer works.
    if (printerSwitched) prompts.UsePrinter(Session().DefaultPrinterName);
    if (!goOn) {
      run.amounts = a;
      return false;
    }
  }
  if (answer.live || answer.pending || answer.split) {
    answer.reply = insurance::YB();
  } else {
    // No answer of the insurer in this run: what an earlier exchange of the
    // desk left in the reply values is not this settlement's.
    answer.reply = insurance::YBExchangeValues{};
    answer.reply.YBRemarks[6] = settleType;
    answer.reply.YBRequestThirdZylsh = insurance::YB().YBRequestThirdZylsh;
  }
  run.amounts = a;
  SettleTotals booking = t;
  booking.first = first;
  booking.last = last;
  // The insurer's discharge answer of a discharge, before the writes too.
  const bool withInsurerDischarge = run.DischargeMode() && DischargesWithInsurer(run);
  bool freshDischarge = false;
  const auto reverseInsurer = [&](Failure& shown) {
    // The discharge went to the insurer after its settlement: it is taken
    // back first.
    if (freshDischarge) shown.message += DischargeCancelText(CancelInsurerDischarge(db, run));
    if (answer.split) {
      const QString parts = ReverseDBZParts(db, run, answer.parts);
      if (!parts.isEmpty()) shown.message += QLatin1Char('\n') + parts;
    }
    if (!answer.live || a.YBDJH0 == QLatin1String("0")) return;
    // The insurer settled what is not booked here: take its settlement
    // back and say whether it confirmed (the health-care scheme's first).
    shown.message += ReverseHealthCareSettlement(db, run, answer.thirdDocument);
    shown.message += InsurerReversedText(ReverseLiveSettlement(db, run, a.YBDJH0, answer.keptReply));
  };
  if (withInsurerDischarge && !AskDischargeAnswer(db, run, prompts, run.ownerText, freshDischarge)) {
    Failure stopped{QStringLiteral("操作失败"), QStringLiteral("医保病人出院登记不成功,本次结算未保存!"), QString()};
    reverseInsurer(stopped);
    Show(prompts, stopped);
    run.confirmAgain = true;
    return false;
  }

  // The ways of the money due back, asked before the writes as well: the
  // amount as the booking will give it (the deposits it takes back and the
  // top-up against the patient's part), the card payments among those
  // deposits. The booking below must come to the same amount.
  DueBackRequest dueRequest;
  dueRequest.mode = run.CZBZ;
  dueRequest.stay = run.ZYID00;
  dueRequest.patient = run.BRID00;
  dueRequest.account = run.JFLBID;
  dueRequest.charges = t.total;
  dueRequest.deposits = deposits;
  dueRequest.refundsFollowDeposits = run.ownerValue == kOwnerBaby || RefundsFollowDeposits();
  dueRequest.dischargeSlips = StoreParam("ZY_CYJSTKAYJJ", "Y");
  dueRequest.operatorId = Session().OperatorId;
  dueRequest.operatorName = Session().OperatorName;
  dueRequest.params = LoadRefundSplitParams();
  RefundChoice refundWays;
  try {
    const auto& topUpEntry = answer.topUpAsked.entry;
    MoneyDueBack due;
    if (run.rebook && !topUpEntry) {
      // The deposits were read with the charges; only the patient's part
      // the insurer answered meets them now.
      due = SplitDueBack(rebookedDeposits.cash, rebookedDeposits.transfer, a.ZFJE00);
    } else if (!asRebooked([&] {
          due = DueBackBeforeBooking(db, run.BRID00, run.JFLBID, deposits,
                                     topUpEntry ? topUpEntry->posting.amount : Money(),
                                     topUpEntry ? topUpEntry->posting.method : QString(), a.ZFJE00);
        })) {
      Failure stopped{QStringLiteral("操作失败"), QStringLiteral("本次结算未保存!"), QString()};
      reverseInsurer(stopped);
      if (answer.live) Show(prompts, stopped);
      run.confirmAgain = true;
      return false;
    }
    dueRequest.cashRefund = due.cash;
    dueRequest.transferRefund = due.transfer;
    dueRequest.today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    refundWays = prompts.AskRefundWays(db, dueRequest);
  } catch (const DbError& e) {
    db.rollback();
    Failure stopped{QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
    reverseInsurer(stopped);
    Show(prompts, stopped);
    run.confirmAgain = true;
    return false;
  }

  // 5-7: one transaction from the booking to the discharge.
  Booked booked;
  DueBackOutcome dueBack;
  Failure fail;
  bool ok = false;
  try {
    TransactionGuard tx(db);
    // The stay before anything of its money (the top-up's account, the
    // booking's deposits), the order every writer takes them in.
    LockStayMoney(db, run.ZYID00);
    if (run.rebook) {
      // The re-settlement's refunds and reversal, then the charges must be
      // those the run read and the insurer settled.
      const QString refused = run.rebook(db);
      if (!refused.isEmpty()) {
        fail = {QStringLiteral("操作失败"), refused, QString(), true};
      } else if (const SettleTotals now = SumUnsettledCharges(db, run.Scope());
                 now.total != t.total || now.first != t.first || now.last != t.last) {
        fail = {QStringLiteral("操作失败"),
                QStringLiteral("重新结算的费用已发生变化(现为%1元,结算时为%2元),本次结算未保存,请重新结算!")
                    .arg(now.total.toString(2), t.total.toString(2)),
                QString(), true};
      }
    }
    const TopUpBooked up = fail.message.isEmpty() ? PostAskedTopUp(db, answer.topUpRequest, answer.topUpAsked)
                                                  : TopUpBooked{};
    answer.topUp = up.outcome;
    ok = fail.message.isEmpty() && up.outcome.goOn;
    if (ok)
      deposits = WithTopUpDocument(deposits, up.outcome);
    else if (fail.message.isEmpty())
      fail = {QStringLiteral("操作失败"), up.message, up.detail};
    if (ok && answer.split) {
      // The parts first: the settlement books what their records add up to.
      DBZRecordFailure notRecorded;
      ok = RecordDBZParts(db, run, answer.parts, a, answer.reply, notRecorded);
      if (!ok) fail = {notRecorded.caption, notRecorded.message, notRecorded.detail, false};
      run.amounts = a;
    }
    if (ok) ok = Book(db, run, prompts, booking, a, deposits, insuredShare, answer.bjjbie, answer.reply, booked, fail);
    if (ok && answer.split) LinkDBZParts(db, run, answer.parts, booked.settlement);
    if (ok && insuredShare && run.FBBH00.trimmed() == QLatin1String("3"))
      WriteYBLog(db, run, {kYBLogSettled, settleType, 3, booked.settlement, QStringLiteral("0"), QStringLiteral("N")});
    if (ok && (booked.cashDue != dueRequest.cashRefund || booked.transferDue != dueRequest.transferRefund)) {
      // The cashier chose the ways of another amount than the booking gives.
      ok = false;
      fail = {QStringLiteral("操作失败"),
              QStringLiteral("应退金额已发生变化(现为现金%1元,转账%2元,选择退款方式时为现金%3元,转账%4元),本次结算未保存,"
                             "请重新结算!")
                  .arg(booked.cashDue.toString(2), booked.transferDue.toString(2), dueRequest.cashRefund.toString(2),
                       dueRequest.transferRefund.toString(2)),
              QString()};
    }
    if (ok) {
      dueRequest.settlement = booked.settlement;
      dueRequest.cashDocument = booked.cashDoc;
      dueRequest.transferDocument = booked.transferDoc;
      dueBack = BookMoneyDueBack(db, dueRequest, refundWays);
      if (!dueBack.ok) {
        fail = {dueBack.caption, dueBack.message, dueBack.detail, dueBack.enableConfirm};
        ok = false;
      }
    }
    if (ok && run.afterBooking) {
      const QString refused = run.afterBooking(db, booked.settlement);
      if (!refused.isEmpty()) fail = {QStringLiteral("操作失败"), refused, QString(), true};
      ok = refused.isEmpty();
    }
    if (ok) {
      // The insurer's pending settlement replies of the patient are used now.
      db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
              "and trim(CZLBMC) = :lvCZLBMC",
              {{":lvBRID00", run.BRID00}, {":lvCZLBMC", SettleCategoryOf(run)}});
      // A split's parts are joined by the schema under the ordinary
      // settlement's category, a re-settlement's too.
      if (answer.split && run.resettles != 0)
        db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
                "and trim(CZLBMC) = :lvCZLBMC and QSDJH0 = :lvQSDJH0 and JSDJH0 = :lvJSDJH0",
                {{":lvBRID00", run.BRID00}, {":lvCZLBMC", kSettleCategory}, {":lvQSDJH0", run.totals.first},
                 {":lvJSDJH0", run.totals.last}});
      if (ok) ok = SplitInvoice(db, run, booked, fail);
      if (ok && freshDischarge) ok = StoreDischargeAnswer(db, run, fail);
      if (ok && run.DischargeMode()) ok = DischargeWrites(db, run, fail);
    }
    // With the non-tax platform on it issues the settlement's bill after the
    // commit, in place of the electronic bill; a health-care settlement
    // knows no non-tax bill and goes to the electronic bill whatever it holds.
    const bool nonTaxBill = settleType != kSettleHealthCare && cashier::SessionNonTaxSettings().on();
    if (ok && !answer.split && !nonTaxBill) {
      const SettlementBill bill = IssueSettlementEBill(db, SettleSession().CallBillInfo, run.BillState, run.BRID00,
                                                       booked.settlement, run.invoiceNo, &run.PrintPaperInvoice);
      if (!bill.ok) fail = {QStringLiteral("操作失败"), bill.message, QString()};
      ok = bill.ok;
    }
    // A split settlement's bills are its parts', each on its own paper.
    for (const DBZPartAnswer& part : answer.parts) {
      if (!ok || !answer.split || nonTaxBill) break;
      const QString serial =
          db.scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :lvPJH000", {{":lvPJH000", part.paper}}).toString();
      const SettlementBill bill = IssueSettlementEBill(db, SettleSession().CallBillInfo, run.BillState, run.BRID00,
                                                       part.settlement, serial, &run.PrintPaperInvoice, part.paper);
      if (!bill.ok) fail = {QStringLiteral("操作失败"), bill.message, QString()};
      ok = bill.ok;
    }
    if (ok) tx.commit();
  } catch (const DbError& e) {
    ok = false;
    fail = {QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
  }
  if (!ok) {
    reverseInsurer(fail);
    Show(prompts, fail);
    if (fail.enableConfirm) run.confirmAgain = true;
    return false;
  }
  if (run.DischargeMode()) run.dischargeRegistered = true;
  PrintTopUpReceipt(answer.topUp);  // a failed print is told there

  // After the commit: the amount announced, the card refunds and slips, the
  // invoice.
  AnnounceAmount(db, prompts, booked.settlement);
  DueBackPatient who{run.patientName, run.inpatientNo, QString()};
  const CardRefundRun cardRefunds =
      FinishMoneyDueBack(nullptr, db, dueRequest, dueBack, who, EngineDevices().terminal, EngineDevices().slips);
  const QString invoiceNo = run.PrintFormalInvoice == QLatin1String("Y") ? run.invoiceNo.trimmed() : QStringLiteral("0");
  const qint64 paper = db.scalar("select PJH000 from ZY_JZB000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", booked.settlement}})
                           .toLongLong();
  const bool healthCare = settleType == kSettleHealthCare;
  if (!healthCare)
    SendSettlementNonTaxBill(db, run.ZYID00, booked.settlement, run.invoiceNo, &run.PrintPaperInvoice, run.resettles);
  // A health-care settlement's invoice is printed for a group's patient too.
  if (run.PrintPaperInvoice == QLatin1String("Y") &&
      (healthCare || deposits::CheckTTBR(db, run.TTLX00, run.BRID00, run.TTBRID.trimmed().toLongLong()) != 2)) {
    if (answer.split) {
      PrintTwoDBZInvoices(
          db, run.ZYID00, run.split.diseaseSettlement, run.split.otherSettlement,
          [&prompts](const QString& text) { prompts.Box(QStringLiteral("打印提示"), text, BoxInfo); },
          [&prompts](const QString& message, const QString& detail) {
            prompts.Dialog(QStringLiteral("打印住院发票"), message, detail);
          });
    } else if (HospitalPrintsInvoice(run)) {
      printing::PrintJSFPAtDesk(db, invoiceNo, booked.feeCategory, booked.splitId, booked.settlement, paper);
    } else {
      // The desk prints nothing on the invoice paper the settlement took:
      // the cashier is told whose print it is.
      prompts.Box(QStringLiteral("提示"),
                  QStringLiteral("该医保病人的住院发票由医保接口程序打印,本院发票号:") + run.invoiceNo.trimmed() +
                      QStringLiteral("!"),
                  BoxInfo);
      if (Params().ParamYBJSTKD == QLatin1String("0")) PrintDepositSupplement(db, run, prompts, booked.settlement);
    }
  }

  // 11: the bank-card refund slip, once card refunds went out.
  if (cardRefunds.refunded > Money() && !healthCare) {
    try {
      printing::PrintPOSRefundSlip(db, printing::SessionInvoicePrintSettings(db), run.ZYID00, booked.settlement, 0);
    } catch (const DbError& e) {
      prompts.DbErrorDialog(QStringLiteral("打印失败"), QStringLiteral("打印银行POS退款单失败，请补打！"), e.text());
    }
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  }

  // 12: the next owner.
  if (run.ownerValue == QLatin1String("-1")) {
    run.dischargeRegistered = true;
    return true;
  }
  run.today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  // The owners left are counted as the run was opened (a baby of a
  // discharge settles in interim mode), up to today.
  SettlementRun next = run;
  next.mode = run.modeOrig;
  next.JSZZRQ = run.today;
  ChargeScope left = next.Scope();
  left.ownerText = kOwnerAllText;
  left.ownerValue = kOwnerAll;
  run.ownersLeft = !UnsettledOwnerGroups(db, left, false).empty();
  run.dischargeRegistered = !run.ownersLeft;
  if (run.ownersLeft) run.confirmAgain = true;
  prompts.OwnerSettled(run);
  if (run.ownersLeft) {
    prompts.Info(QStringLiteral("该病人还有费用未结算,请继续操作！"));
    return false;
  }
  return true;
}

bool ExecuteBJSettlement(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  run.settleType = kSettleHealthCare;
  return ExecuteSettlement(db, run, prompts);
}

void RegisterDischarge(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& ownerText,
                       const DischargeAlongside& alongside) {
  run.dischargeRegistered = false;
  const EndOfRun endOfRun(db);
  bool fresh = false;
  if (DischargesWithInsurer(run) && !AskDischargeAnswer(db, run, prompts, ownerText, fresh)) {
    db.rollback();
    run.confirmAgain = true;
    return;
  }
  Failure fail;
  bool ok = false;
  try {
    TransactionGuard tx(db);
    LockStayMoney(db, run.ZYID00);
    ok = !fresh || StoreDischargeAnswer(db, run, fail);
    if (ok && alongside) {
      const QString refused = alongside(db);
      if (!refused.isEmpty()) {
        ok = false;
        fail = {QStringLiteral("操作失败"), refused, {}, true, false};
      }
    }
    // The work-injury application wants the insurer's part only.
    if (ok && ownerText != kWorkInjuryApplication) ok = DischargeWrites(db, run, fail);
    if (ok) tx.commit();
  } catch (const DbError& e) {
    fail = {QStringLiteral("操作失败"), QStringLiteral("病人出院登记操作失败,请稍候重新给病人做出院登记!"), e.text(), true, true};
  }
  if (!ok) {
    if (fresh) fail.message += DischargeCancelText(CancelInsurerDischarge(db, run));
    Show(prompts, fail);
    run.confirmAgain = true;
    return;
  }
  run.dischargeRegistered = true;
}

bool RegisterInsurerDischargeOnly(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  run.dischargeRegistered = false;
  const EndOfRun endOfRun(db);
  insurance::PendingSettleQuery pending;
  pending.category = DischargeCategoryOf(run);
  pending.inpatientFlag = QStringLiteral("1");
  pending.patientId = run.BRID00;
  pending.babyItem = kOwnerAllText;
  const bool answered = insurance::FindPendingYBSettleRecord(db, pending);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  bool fresh = false;
  if (answered)
    prompts.Box(QStringLiteral("系统提示"), QStringLiteral("本病人有出院登记!,请核实"), BoxInfo);
  else if (!AskDischargeAnswer(db, run, prompts, run.ownerText, fresh))
    return false;
  Failure fail;
  bool ok = false;
  try {
    TransactionGuard tx(db);
    LockStayMoney(db, run.ZYID00);
    ok = !fresh || StoreDischargeAnswer(db, run, fail);
    if (ok)
      db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
              "and trim(CZLBMC) = :lvCZLBMC",
              {{":lvBRID00", run.BRID00}, {":lvCZLBMC", DischargeCategoryOf(run)}});
    if (ok) tx.commit();
  } catch (const DbError& e) {
    ok = false;
    fail = {QStringLiteral("操作失败"), QStringLiteral("病人出院登记操作失败,请稍候重新给病人做出院登记!"), e.text(), true, true};
  }
  if (!ok) {
    if (fresh) fail.message += DischargeCancelText(CancelInsurerDischarge(db, run));
    Show(prompts, fail);
    return false;
  }
  run.dischargeRegistered = true;
  return true;
}

}  // namespace his::settlement
