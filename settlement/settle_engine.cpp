#include "settlement/settle_engine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/devices/printer_switch.h"
#include "core/devices/voice_show.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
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
#include "settlement/settle_checks.h"
#include "settlement/settle_form.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"
#include "settlement/top_up_step.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_reply_check.h"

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

bool IsInsuredStay(const QString& ybzyh0) {
  const QString t = ybzyh0.trimmed();
  return !t.isEmpty() && t != QLatin1String("0");
}

bool IsDischargeMode(const QString& mode) { return mode == kModeDischarge || mode == kModeAbsconded || mode == kModeAnnual; }

QString OwnerValue(const TfrmZYSF_FYJS00& f) { return f.CBMYXM00->currentData().toString().trimmed(); }
QString OwnerText(const TfrmZYSF_FYJS00& f) { return f.CBMYXM00->currentText().trimmed(); }

// Why a run stopped, shown after the rollback.
struct Failure {
  QString caption, message, detail;
  bool enableConfirm = true;
  bool dbError = false;  // shown through ShowDbError
};

void Show(const Failure& e) {
  if (e.dbError)
    ShowDbError(e.caption, e.message, e.detail);
  else
    ShowMessageDialog(e.caption, e.message, e.detail);
}

// The unsettled charges of the run: the owner's, up to the cut-off where
// the mode or LimitByCutoff asks for it.
SettleTotals LoadRunTotals(Database& db, const TfrmZYSF_FYJS00& f, const QString& ownerText, const QString& ownerValue) {
  ChargeScope scope;
  scope.patient = f.BRID00;
  scope.account = f.JFLBID;
  scope.stay = f.ZYID00;
  scope.inpatientNo = f.edZYH000->text().trimmed();
  if (f.JSMode == kModeInterim || f.LimitByCutoff == QLatin1String("Y")) scope.cutoff = f.JSZZRQ.trimmed();
  scope.ownerText = ownerText;
  scope.ownerValue = ownerValue.isEmpty() ? kOwnerAll : ownerValue;
  return SumUnsettledCharges(db, scope);
}

void ShowAccount(Database& db, TfrmZYSF_FYJS00& f) {
  QSqlQuery a = db.select("select XJYE00, ZZYE00, ZYE000 from ZY_BRZHXX where JFLBID = :lvJFLBID and BRID00 = :lvBRID00",
                          {{":lvJFLBID", f.JFLBID}, {":lvBRID00", f.BRID00}});
  if (!a.next()) return;
  f.edXJYE00->setText(FormatMoney(Money::fromVariant(a.value(0))));
  f.edZZYE00->setText(FormatMoney(Money::fromVariant(a.value(1))));
  const Money total = Money::fromVariant(a.value(2));
  f.edQFJE00->setText(total >= Money() ? QStringLiteral("0.00") : total.toString(2));
}

// What the booking gave back.
struct Booked {
  qint64 settlement = 0, paper = 0;
  Money cashDue, transferDue;
  qint64 cashDoc = 0, transferDoc = 0;
  QString splitId, feeCategory;  // the invoice split's id and the fee category it was made for
};

QString Two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// The blood-fee reimbursement the insurer was asked for before the run (0
// when the reply's amount is not a number).
Money BloodFeeRefundable() {
  return Money::parse(insurance::XFBXReplyValues().refundable.trimmed()).value_or(Money());
}

bool Book(Database& db, TfrmZYSF_FYJS00& f, const QString& settleType, const SettleTotals& t, const SettlementAmounts& a,
          const QString& deposits, bool insuredShare, const QString& bjjbie, insurance::YBExchangeValues r,
          Booked& out, Failure& fail) {
  const SessionState& s = Session();
  SettleSessionValues& ss = SettleSession();
  const QString bloodOwner = insurance::XFBXReplyValues().ownerId;
  const QString ownerText = OwnerText(f), ownerValue = OwnerValue(f);
  const bool insured = IsInsuredStay(f.YBZYH0);
  StoredProc p(db, QStringLiteral("SP_ZY_BRFY00_JS0000"));
  QString sfyb = insured ? (ownerValue == QLatin1String("1") ? "N" : "Y") : (f.AbscondedFlag == "1" ? "Y" : "N");
  p.set("AS_QSDJH0", t.first).set("AS_ZZDJH0", t.last).set("AS_YBDJH0", a.YBDJH0);
  p.set("AS_ZYH000", f.edZYH000->text()).set("AD_ZYID00", f.ZYID00).set("AD_BRID00", f.BRID00);
  p.set("AD_JFLBID", f.JFLBID).set("AS_XM0000", f.edBRXM00->text()).set("AS_XB0000", f.edBRXB00->text());
  p.set("AD_BRFB00", f.JFLBID).set("AD_BRZJE0", t.total.toVariant()).set("AD_JZJE00", t.billed.toVariant());
  p.set("AD_GFJE00", t.other.toVariant()).set("AD_HJJE00", a.ZFJE00.toVariant()).set("AD_JMJE00", 0);
  p.set("AS_ZPZH00", f.YBLB00).set("AD_GRZHZF", a.GRZHZF.toVariant()).set("AD_TCJJZF", a.TCJJZF.toVariant());
  p.set("AD_ZFJE00", a.ZFJE00.toVariant()).set("AD_JZY000", s.OperatorId).set("AS_JZYXM0", s.OperatorName);
  p.set("AD_JZYKS0", s.DeptId).set("AS_JMYY00", QString());
  p.set("AS_YJJXH0", ss.PrintFormalInvoice == QLatin1String("Y") ? f.edFPH000->text().trimmed() : QStringLiteral("0"));
  p.set("AS_CZBZ00", f.CZBZ).set("AS_SFYB00", sfyb);
  p.set("AS_JFDJHS", deposits + (StoreParam("ZY_CYJSSFTCYJJ", "N") == QLatin1String("Y") ? ",0" : ""));
  p.set("AS_JSZZRQ", f.JSZZRQ).set("AS_TSBZBH", ss.SpecialDiseaseCodes).set("ad_YEXM00", ownerText);
  p.set("ad_DBZBM0", r.YBReplyDbzbm.isEmpty() ? ss.DBZCode : r.YBReplyDbzbm);
  p.set("ad_XFBXJE", BloodFeeRefundable().toVariant()).set("ad_XFBXID", bloodOwner).set("ad_YBJKLX", settleType);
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
  f.JZDH00 = out.settlement;
  // The money due back recounted with the insurer's share, or for an
  // absconded insured stay settled without the insurer (the booking's owner
  // flag says insured there, not absconded), so that its shortfall is left
  // owing as for any absconded patient.
  const auto recountDueBack = [&] {
    StoredProc k(db, QStringLiteral("SP_ZY_YBSF00_TKBC00"));
    k.set("AD_XJDJH0", out.cashDoc).set("AD_ZZDJH0", out.transferDoc);
    k.set("AS_SFYB00", f.AbscondedFlag == "1" ? "Y" : "N").set("AS_CZBZ00", f.CZBZ);
    k.exec();
    out.cashDue = Money::fromVariant(k.get("AD_XJTCJE"));
    out.transferDue = Money::fromVariant(k.get("AD_ZZTCJE"));
    if (!k.succeeded()) fail = {QStringLiteral("操作失败"), k.userMessage(), k.systemMessage()};
    return k.succeeded();
  };
  if (!insuredShare && insured && f.AbscondedFlag == QLatin1String("1") && !recountDueBack()) return false;
  if (insuredShare) {
    // The blood-fee reimbursement goes with the insurer's share.
    if (BloodFeeRefundable() > Money()) r.YBReplyAmounts[22] = BloodFeeRefundable();
    if (!bloodOwner.isEmpty()) r.YBRemarks[4] = bloodOwner;
    StoredProc b(db, QStringLiteral("SP_ZY_YBSF00_BCREG0"));
    b.set("AS_YBDJH0", a.YBDJH0).set("AD_JZDH00", out.settlement).set("AS_YBLB00", f.YBLB00).set("AD_DJH000", 0);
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
    b.set("AD_YBYL19", GetDBZChargeTotal(db, f.ZYID00, 0, ss.CurInpatient.RequestBatchId).toVariant());
    for (int i = 1; i <= 7; ++i) b.set("AD_YBSM" + Two(i), r.YBRemarks[i]);
    b.set("AD_YBSM03", f.JSMode == kModeAnnual ? f.JSZZRQ : QString()).set("AD_YBSM08", QString());
    b.set("AD_HJJE00", t.total.toVariant()).set("ad_YBJKLX", settleType);
    b.set("AD_DBZBM0", ss.DBZCode.trimmed().isEmpty() ? r.YBReplyDbzbm : ss.DBZCode);
    b.set("AD_SYZYH0", ss.YBMaternityZylsh).set("AD_SYLSH0", ss.YBMaternityDjlsh).set("AD_BJLSH0", ss.YBThirdDjlsh);
    b.set("AD_BJZYH0", r.YBRequestThirdZylsh).set("AD_BCKBCS", int(StrToFloatSafe(r.YBReplyBckbcs.trimmed())));
    b.set("ad_ID0000", ss.CurInpatient.RequestBatchId);
    b.exec();
    if (!b.succeeded()) {
      fail = {QStringLiteral("操作失败"), b.userMessage(), b.systemMessage()};
      return false;
    }
    if (!recountDueBack()) return false;
  }
  f.edXJTK00->setText(FormatMoney(out.cashDue));
  f.edZZTK00->setText(FormatMoney(out.transferDue));
  return true;
}

// The discharge's own writes, inside the caller's work: the stay marked
// discharged, its pending discharge answers used.
bool DischargeWrites(Database& db, TfrmZYSF_FYJS00& f, Failure& fail) {
  const SessionState& s = Session();
  StoredProc d(db, QStringLiteral("SP_ZY_YBCYDJ"));
  const QString state = f.JSMode == kModeAnnual ? "6" : f.JSMode == kModeAbsconded ? "5" : "4";
  d.set("ad_ZYID00", f.ZYID00).set("ad_BRID00", f.BRID00).set("ad_JFLBID", f.JFLBID);
  d.set("ad_JZY000", s.OperatorId).set("as_JZYXM0", s.OperatorName).set("as_BRZT00", state);
  d.exec();
  if (!d.succeeded()) {
    fail = {QStringLiteral("操作失败"), QStringLiteral("病人出院手续办理失败,") + d.userMessage() + QStringLiteral("! 请稍候再试!"),
            d.systemMessage()};
    return false;
  }
  db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
          "and trim(CZLBMC) = '住院结算_出院登记_出院登记'",
          {{":lvBRID00", f.BRID00}});
  return true;
}


const QString kSettleCategory = QStringLiteral("住院结算_住院收费_住院收费");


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
};

// A pending reply of the owner: its amounts become the run's, and the reply
// set's configurable amounts.
void TakePendingReply(Database& db, TfrmZYSF_FYJS00& f, const QString& ownerText, const QString& ownerValue,
                      SettlementAmounts& a, qint64& first, qint64& last) {
  QString sql = QStringLiteral("select * from BM_YBJS00 where BRID00 = :lvBRID00 and trim(CZLBMC) = :lvCZLBMC "
                               "and MZZYBZ = '1' and JSZT00 = '1'");
  Binds binds{{":lvBRID00", f.BRID00}, {":lvCZLBMC", kSettleCategory}};
  if (ownerValue == kOwnerMother) {
    sql += QStringLiteral(" and coalesce(YEXM00, '') = ''");
  } else if (ownerValue != kOwnerAll) {
    sql += QStringLiteral(" and YEXM00 = :lvYEXM00");
    binds.push_back({":lvYEXM00", ownerText});
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by CZRQ00 desc, CZSJ00 desc"), binds);
  if (!q.next()) return;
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
}

// The patient's cash share of the reply set (SF_ZY_YBFYJS), every value
// bound.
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

// The reductions of the run's documents: reduction lines and lines reduced
// with mark '4'.
Money RunReductions(Database& db, const TfrmZYSF_FYJS00& f, const QString& ownerText, const QString& ownerValue,
                    qint64 first, qint64 last) {
  QString owner;
  Binds binds{{":lvZYID00", f.ZYID00}, {":lvQS", first}, {":lvZZ", last}};
  if (ownerValue == kOwnerMother) {
    owner = QStringLiteral(" and coalesce(b.YEXM00, '') = ''");
  } else if (ownerValue != kOwnerAll) {
    owner = QStringLiteral(" and b.YEXM00 = :lvYEXM00");
    binds.push_back({":lvYEXM00", ownerText});
  }
  const QString docs = QStringLiteral(" from ZY_FYMX00 a, ZY_BRFY00 b where a.DJH000 = b.DJH000 and b.JZDH00 + 0 = 0 "
                                      "and b.ZYID00 = :lvZYID00 and b.DJH000 >= :lvQS and b.DJH000 <= :lvZZ") + owner;
  const Money lines = Money::fromVariant(db.scalar(
      "select coalesce(sum(-a.HJJE00), 0)" + docs + " and a.XMBH00 > 9999999900 and a.XMBH00 < 9999999990", binds));
  const Money marked =
      Money::fromVariant(db.scalar("select coalesce(sum(a.JMJE00), 0)" + docs + " and a.JMBZ00 = '4'", binds));
  return lines + marked;
}

// The kept reply of a settlement the insurer confirmed taking back: no
// retry may book it. Its own short transaction.
void DropKeptReply(Database& db, qint64 kept) {
  if (kept == 0) return;
  try {
    TransactionGuard tx(db);
    db.exec("delete from BM_YBJS00 where ID0000 = :lvID0000 and JSZT00 = '1'", {{":lvID0000", kept}});
    tx.commit();
  } catch (const DbError&) {
    // Still pending: the insurer's reversal is in its ledger, and the
    // cashier has been told the settlement was taken back.
  }
}

// The insurer's settlement of this run taken back (and logged so) when the
// run stops before anything is booked, with the reply kept of it; false when
// the insurer did not confirm (the reply stays pending for a retry).
bool ReverseLiveSettlement(Database& db, TfrmZYSF_FYJS00& f, const QString& type, const QString& ybdjh, qint64 kept) {
  if (f.ReverseRunCharge(type, ybdjh) != 1) return false;
  f.WriteYBLog(kYBLogReversed, type, int(StrToFloatSafe(f.FBBH00)), f.JZDH00, ybdjh, QStringLiteral("Y"));
  DropKeptReply(db, kept);
  return true;
}

enum class UnreadReply { None, Taken, Stopped };

// The insurer's client leaves its reply in the exchange folder until the next
// request is written. A settlement reply there that no desk kept (its desk
// stopped before it could: no settlement booked it, no pending reply holds
// it) confirms a settlement standing at the insurer: when it is this stay's
// for this run's total, it is read into the reply values as this run's
// answer (Taken); when it is the stay's for other charges, it is taken back
// at the insurer (None, the run asks afresh); when it is another stay's,
// the run stops naming that stay, so that no request of this one wipes the
// reply out before that stay is settled again (Stopped).
UnreadReply TakeUnreadReply(Database& db, TfrmZYSF_FYJS00& f, const QString& type, const SettleTotals& t) {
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
  if (owner != (injuryReply ? f.GSDJH0.trimmed() : f.YBZYH0.trimmed())) {
    const QString inpatientNo =
        db.scalar(injuryReply ? QStringLiteral("select ZYH000 from ZY_BRXXB0 where GSDJH0 = :lvOwner")
                              : QStringLiteral("select ZYH000 from ZY_BRXXB0 where YBZYH0 = :lvOwner"),
                  {{":lvOwner", owner}})
            .toString()
            .trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("医保接口中住院号%1的医保结算(单据号%2)尚未保存,请先对该病人重新结算!")
                         .arg(inpatientNo.isEmpty() ? owner : inpatientNo, doc),
                     BoxWarning);
    return UnreadReply::Stopped;
  }
  if (r.YBReplyMxzje == t.total) return UnreadReply::Taken;
  ReverseLiveSettlement(db, f, type, doc, 0);
  return UnreadReply::None;
}

// The regional scheme's upload of what the insurer has not had yet; with
// uploads to take up, their sum is registered as the pending reply the run
// then settles with. False: stopped (the step told the cashier).
bool UploadUnsentCharges(Database& db, TfrmZYSF_FYJS00& f, const QString& type) {
  QString result;
  f.SendRQDBeforeJS(type, result);
  if (result == kRQDFailed) return false;
  // What the step kept the insurer already holds (an upload and its sum, or
  // the uploads' reversal): it stands whatever becomes of this settlement,
  // and no lock of the uploaded documents is held while the insurer answers
  // the discharge. A later attempt takes the same upload up again.
  try {
    db.commit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text());
    f.BtnConfirm->setEnabled(true);
    return false;
  }
  return true;
}

bool StoreReply(Database& db, const TfrmZYSF_FYJS00& f, const SettlementAmounts& a, const SettleTotals& t,
                qint64 first, qint64 last, const insurance::YBExchangeValues& r, qint64& kept, Failure& fail);
void UpdateKeptReply(Database& db, qint64 kept, const SettlementAmounts& a, const insurance::YBExchangeValues& r);

// Stage 4 of the run: the insurer's answer before anything is written. False:
// the run stops (shown already, or silently where nothing is to be said).
bool InsurerStage(Database& db, TfrmZYSF_FYJS00& f, const QString& type, const SettleTotals& t, SettlementAmounts& a,
                  qint64& first, qint64& last, InsurerAnswer& answer, QString& deposits) {
  const QString ownerText = OwnerText(f), ownerValue = OwnerValue(f);
  const bool workInjury = !f.GSDJH0.trimmed().isEmpty();
  if (!workInjury) {
    // A railway-insurance patient's client has a folder of its own; the
    // choice holds for the rest of the run, its discharge included.
    if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBCategory(f.YBLB00));
    if (!UploadUnsentCharges(db, f, type)) return false;
  }
  insurance::PendingSettleQuery pending;
  pending.category = kSettleCategory;
  pending.inpatientFlag = QStringLiteral("1");
  pending.patientId = f.BRID00;
  pending.firstDoc = t.first;
  pending.lastDoc = t.last;
  pending.babyItem = ownerText;
  if (insurance::FindPendingYBSettleRecord(db, pending)) {
    TakePendingReply(db, f, ownerText, ownerValue, a, first, last);
    answer.pending = true;
    return true;
  }
  // A settlement of the stay that the insurer's client confirmed to a desk
  // that stopped before keeping it is this run's answer (or taken back);
  // another stay's keeps the folder as it is.
  const UnreadReply unread = TakeUnreadReply(db, f, type, t);
  if (unread == UnreadReply::Stopped) {
    db.rollback();
    f.BtnConfirm->setEnabled(true);
    return false;
  }
  // A work-injury stay swipes its card and sends its charge request, once no
  // pending or unread answer settles the run (either would be settled a
  // second time); its answer is waited for below like any other.
  if (workInjury && unread == UnreadReply::None) {
    insurance::YBExchangeValues& yb = insurance::YB();
    yb.WorkInjuryRegNo = f.GSDJH0.trimmed();
    yb.YBReplyCardNo = f.GSCARDNO;
    yb.YBReplyZylsh = f.YBZYH0;
    yb.YBReplyDjlsh = f.GSDJLSH0;
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院收费_刷卡"), QString::number(f.ZYID00), f.SFXNH0, "2")) {
      db.rollback();
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("工伤住院收费_刷卡接口文件生成不成功,操作失败!"), BoxPlain);
      return false;
    }
    if (insurance::WaitForYBReply(QStringLiteral("Timer_gszysfsk")) != insurance::YBWaitResult::Ok) {
      db.rollback();
      return false;
    }
    if (!insurance::WriteYBRequestFile(QStringLiteral("工伤住院收费"), QString::number(f.ZYID00), f.SFXNH0, "2")) {
      db.rollback();
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("社保工伤记帐收费接口文件生成不成功,操作失败!"), BoxPlain);
      return false;
    }
  }
  if (unread == UnreadReply::Taken) f.YBRequest.SentDetailTotal = Money();
  if (!workInjury && unread == UnreadReply::None) {
    f.PrepareYBSettleInputs();
    f.YBRequest.RequestCount = 0;
    if (!f.WriteYBSettleRequest(QStringLiteral("0"), type)) {
      ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("医保接口文件生成失败!"), BoxPlain);
      db.rollback();
      f.BtnConfirm->setEnabled(true);
      return false;
    }
    // The request's batch is scratch: no lock of it is held while the
    // insurer answers.
    db.commit();
    if (f.YBRequest.SentDetailTotal.isZero()) return true;
  }
  SettleSessionValues& ss = SettleSession();
  ss.CurInpatient.DBZFlag = GetYNFlagByKind(ss.DBZInterfaceFlag, ss.CurInpatient.DBZStayCode,
                                            ss.CurInpatient.DBZChosenCode, QStringLiteral("1"));
  if (unread != UnreadReply::Taken &&
      insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gszysf") : QStringLiteral("Timer_ZYSF")) !=
          insurance::YBWaitResult::Ok) {
    db.rollback();
    f.BtnConfirm->setEnabled(true);
    return false;
  }
  answer.live = true;
  const insurance::YBExchangeValues& r = insurance::YB();
  const int fee = int(StrToFloatSafe(f.FBBH00));
  f.WriteYBLog(kYBLogReply, type, fee, 0, r.YBReplyDjlsh.trimmed(), QStringLiteral("N"));
  a.YBDJH0 = r.YBReplyDjlsh.trimmed().isEmpty() ? QStringLiteral("0") : r.YBReplyDjlsh.trimmed();
  a.TCJJZF = workInjury ? r.YBReplyGsjjzf : r.YBReplyJjzfe;
  // The reply's amounts must hold together before anything is booked; the
  // insurer's settlement of a reply that does not is taken back.
  const Money sent = workInjury || f.YBRequest.SentDetailTotal.isZero() ? t.total : f.YBRequest.SentDetailTotal;
  if (const QString fault = SettlementReplyFault(PartsOfSettlementReply(r, workInjury), sent); !fault.isEmpty()) {
    db.rollback();
    QString text = QStringLiteral("医保返回的结算金额不正确,本次结算未保存!\n") + fault;
    if (a.YBDJH0 != QLatin1String("0"))
      text += ReverseLiveSettlement(db, f, type, a.YBDJH0, 0)
                  ? QStringLiteral("\n医保结算已冲销。")
                  : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！");
    ShowMessageDialog(QStringLiteral("医保操作失败"), text, fault);
    f.BtnConfirm->setEnabled(true);
    return false;
  }
  if (type == kSettleMaternity) {
    SettleSession().YBMaternityZylsh = r.YBReplyZylsh.trimmed();
    SettleSession().YBMaternityDjlsh = r.YBReplyDjlsh.trimmed();
  }
  a.GRZHZF = r.YBReplyZhzfe;
  a.SBGRZH = r.YBReplyDbzhzf;
  a.SBTCJJ = r.YBReplyDbjjzf;
  a.YBZHYE = Money::parse(r.YBReplyAccountBalance.trimmed()).value_or(Money());
  a.GWYBZ0 = r.YBReplyGwybz;
  a.SBZFE0 = r.YBReplySbzfe;
  a.BJZFE0 = r.YBReplyBjzfe;
  // The single-disease quota stands for the insurer's single-disease amount.
  const bool dbzFlag = ss.CurInpatient.DBZFlag == QLatin1String("Y");
  if (!ss.DBZCode.isEmpty() || dbzFlag) insurance::YB().YBReplyAmounts[4] = ss.DBZQuotaAmount;
  if (!ss.DBZCode.isEmpty() && ss.DBZQuotaAmount.isZero() && !r.YBReplyDbzbm.isEmpty())
    insurance::YB().YBReplyAmounts[4] = r.YBReplyGrzfe + r.YBReplyJjzfe + r.YBReplyZhzfe;
  // The blood-fee reimbursement counts among the insurer's parts.
  if (BloodFeeRefundable() > Money()) insurance::YB().YBReplyAmounts[22] = BloodFeeRefundable();
  if (!insurance::XFBXReplyValues().ownerId.isEmpty()) insurance::YB().YBRemarks[4] = insurance::XFBXReplyValues().ownerId;
  a.ZFJE00 = CashShare(db, a, f.BRID00, t.total);
  a.YPWQZF = r.YBReplyYpwqzf;
  a.XMWQZF = r.YBReplyXmwqzf;
  a.YPBFZF = r.YBReplyYpbfzf;
  a.XMBFZF = r.YBReplyXmbfzf;
  a.JJZFE0 = r.YBReplyBjjjzf;
  a.SYBXZF = r.YBReplySybxzf;
  a.CFXMS0 = Money::parse(r.YBReplyCfxms.trimmed()).value_or(Money());
  a.BCBXF0 = r.YBReplyBcbxf;
  answer.bjjbie = r.YBReplyBjjbie.trimmed();
  // The insurer has settled: its reply is kept now, in a transaction of its
  // own, so that a desk stopping from here on leaves it pending for the
  // retry instead of standing at the insurer unknown here.
  if (a.YBDJH0 != QLatin1String("0")) {
    Failure notKept;
    bool kept = false;
    try {
      TransactionGuard tx(db);
      kept = StoreReply(db, f, a, t, first, last, r, answer.keptReply, notKept);
      if (kept) tx.commit();
    } catch (const DbError& e) {
      notKept = {QStringLiteral("医保接口返回记录保存失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
    }
    if (!kept) {
      notKept.message += ReverseLiveSettlement(db, f, type, a.YBDJH0, 0)
                             ? QStringLiteral("\n医保结算已冲销。")
                             : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！");
      Show(notKept);
      f.BtnConfirm->setEnabled(true);
      return false;
    }
  }
  // The cashier confirms the single-disease amounts (no work is open): the
  // personal part confirmed is the patient's part.
  if ((ss.DBZInterfaceFlag != kNoDBZInterface && ss.DBZQuotaAmount > Money()) || dbzFlag) {
    const RQDDiseaseAmounts dbz = f.AskDBZAmounts();
    insurance::YBExchangeValues& live = insurance::YB();
    if (dbz.ok) {
      live.YBReplyAmounts[4] = ss.DBZQuotaAmount;
      live.YBReplyAmounts[5] = dbz.hospitalPaid;
      live.YBReplyGrzfe = dbz.personal;
      a.ZFJE00 = dbz.personal;
    } else {
      live.YBReplyAmounts[4] = Money();
      live.YBReplyAmounts[5] = Money();
      ss.DBZCode.clear();
    }
  }

  TopUpRequest up;
  up.on = StoreParam("ZY_CYJSSFTCYJJ", "N") == QLatin1String("Y") && f.ViewFBBH00.trimmed() == QLatin1String("3");
  up.patient = f.BRID00;
  up.account = f.JFLBID;
  up.inpatientNo = f.edZYH000->text().trimmed();
  up.chargeTotalText = f.edHJJE00->text();
  up.selfPay = a.ZFJE00;
  // Only collected here: the deposit is booked with the settlement, so no
  // transaction waits while the cashier counts the money.
  answer.topUpRequest = up;
  answer.topUpAsked = AskTopUp(&f, db, up);
  if (!answer.topUpAsked.goOn) {
    db.rollback();
    // The insurer settled already; with nothing booked here its settlement
    // must not stand.
    if (a.YBDJH0 != QLatin1String("0") && !ReverseLiveSettlement(db, f, type, a.YBDJH0, answer.keptReply))
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！"), BoxPlain);
    f.BtnConfirm->setEnabled(true);
    return false;
  }
  a.YBQFJE = Deductible(a);
  if (StoreParam("ZY_SFSYFPXMZMYHJM", "N") == QLatin1String("Y") ||
      (StoreParam("SF_SFSYSFXMZMYHJM", "N") == QLatin1String("Y") &&
       callFunction(db, QStringLiteral("SF_SF_SFXMZMYHJM"), {f.BRID00, QStringLiteral("1")}).toString() == "1")) {
    a.JMJE00 = RunReductions(db, f, ownerText, ownerValue, first, last);
    if (a.JMJE00 - a.ZFJE00 > Money::fromCents(1)) {
      db.rollback();
      QString extra;
      if (a.YBDJH0 != QLatin1String("0")) {
        if (!ReverseLiveSettlement(db, f, type, a.YBDJH0, answer.keptReply))
          extra = QStringLiteral("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
      }
      ShowCaptionedBox(QStringLiteral("错误"),
                       QStringLiteral("该病人的减免总金额(") + a.JMJE00.toString(2) + QStringLiteral(")大于医保返回的自付金额(") +
                           a.ZFJE00.toString(2) + QStringLiteral("),系统操作中止！") + QLatin1Char('\r') + extra +
                           QStringLiteral("请重新进行费用优惠减免"),
                       BoxError);
      return false;
    }
    a.ZFJE00 -= a.JMJE00;
  }
  // What the cashier confirmed and the reductions settle with the kept reply.
  UpdateKeptReply(db, answer.keptReply, a, insurance::YB());
  return true;
}

// The live reply kept as pending (until the run uses it), inside the
// caller's work; `kept` its id.
bool StoreReply(Database& db, const TfrmZYSF_FYJS00& f, const SettlementAmounts& a, const SettleTotals& t,
                qint64 first, qint64 last, const insurance::YBExchangeValues& r, qint64& kept, Failure& fail) {
  const SettleSessionValues& ss = SettleSession();
  StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", f.BRID00).set("AD_CZLBMC", kSettleCategory);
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
  p.set("AD_YEXM00", OwnerValue(f) == kOwnerAll ? QString() : OwnerText(f));
  for (int i = 1; i <= 8; ++i) p.set("AD_YBSM" + Two(i), r.YBRemarks[i]);
  p.set("AD_YBSM03", f.JSMode == kModeAnnual ? f.JSZZRQ : QString());
  p.set("AD_DBZBM0", ss.DBZCode.isEmpty() ? r.YBReplyDbzbm : ss.DBZCode).set("AD_HJJE00", t.total.toVariant());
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
void UpdateKeptReply(Database& db, qint64 kept, const SettlementAmounts& a, const insurance::YBExchangeValues& r) {
  if (kept == 0) return;
  try {
    TransactionGuard tx(db);
    const QString dbz = SettleSession().DBZCode;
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

const QString kDischargeCategory = QStringLiteral("住院结算_出院登记_出院登记");

// Whether the discharge goes to the insurer too: an insured stay settled
// with the insurer.
bool DischargesWithInsurer(const TfrmZYSF_FYJS00& f) { return IsInsuredStay(f.YBZYH0) && !f.CBJSBFSYB->isChecked(); }

// The insurer's discharge answer, asked before anything is written: a
// pending answer of the patient is used; else the request is sent and
// answered. False: stopped (shown already). `fresh`: an answer to store.
// The patient's card and insured number and the insurer's stay number, as
// the discharge exchanges carry them; false when the patient has no row.
bool SetDischargeIdentity(Database& db, const TfrmZYSF_FYJS00& f) {
  QSqlQuery q = db.select("select YBKH00, YBID00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", f.BRID00}});
  if (!q.next()) return false;
  insurance::YBExchangeValues& yb = insurance::YB();
  yb.YBReplyCardNo = q.value(0).toString();
  yb.YBReplyId = q.value(1).toString();
  yb.YBReplyZylsh = f.YBZYH0;
  return true;
}

// The exchange kind of the stay's discharge: "2" work injury, "1" a
// maternity settlement, else "0".
QString DischargeKind(const TfrmZYSF_FYJS00& f) {
  if (!f.GSDJH0.trimmed().isEmpty()) return QStringLiteral("2");
  return SettleSession().SettleType == kSettleMaternity ? kSettleMaternity : QStringLiteral("0");
}

bool AskDischargeAnswer(Database& db, TfrmZYSF_FYJS00& f, const QString& ownerText, bool& fresh) {
  fresh = false;
  insurance::PendingSettleQuery pending;
  pending.category = kDischargeCategory;
  pending.inpatientFlag = QStringLiteral("1");
  pending.documentNo = f.GSDJH0.trimmed();
  pending.patientId = f.BRID00;
  pending.babyItem = ownerText;
  if (insurance::FindPendingYBSettleRecord(db, pending)) return true;
  if (!SetDischargeIdentity(db, f)) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该医保病人的就诊卡号不存在,请与系统管理员联系!"), BoxPlain);
    return false;
  }
  insurance::YBExchangeValues& yb = insurance::YB();
  const QDateTime now = db.serverNow();
  if (f.LimitByCutoff == QLatin1String("Y")) {
    yb.YBReplyCyrq = f.JSZZRQ;
    yb.YBReplyCysj = QStringLiteral("2359");
  } else {
    yb.YBReplyCyrq = now.date().toString(QStringLiteral("yyyyMMdd"));
    yb.YBReplyCysj = now.time().toString(QStringLiteral("HHmm"));
  }
  const bool codes = insurance::SendsCYZTCode(db, insurance::SessionYBSettings(), f.BRID00);
  yb.YBRequestCyztlx = insurance::GetYBDischargeOutcome(db, f.edCYZDXX->text().trimmed(), f.JSMode,
                                                        codes ? QStringLiteral("Y") : QStringLiteral("N"), f.ZYID00);
  yb.YBRequestCyzd = f.edCYZD00->text().trimmed();
  yb.YBRequestZycwh = f.edCWH000->text().trimmed();
  const bool workInjury = !f.GSDJH0.trimmed().isEmpty();
  const QString kind = DischargeKind(f);
  if (!insurance::WriteYBRequestFile(workInjury ? QStringLiteral("工伤出院登记") : QStringLiteral("出院登记_出院登记"),
                                     QString::number(f.ZYID00), f.SFXNH0, kind)) {
    ShowCaptionedBox(QStringLiteral("提示"),
                     workInjury ? QStringLiteral("工伤记帐收费接口文件生成不成功,操作失败!")
                                : QStringLiteral("医保接口文件生成不成功,操作失败!"),
                     BoxPlain);
    return false;
  }
  if (insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gscydj") : QStringLiteral("Timer_CYDJ")) !=
      insurance::YBWaitResult::Ok) {
    if (StoreParam("ZY_BRCYJSTS", "N") == QLatin1String("Y") && f.JSMode != kModeAnnual)
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("医保病人出院登记不成功，请重新进行出院登记!"), BoxPlain);
    return false;
  }
  fresh = true;
  return true;
}

// The insurer's discharge registration taken back after the local work that
// followed its answer rolled back, so the insurer does not keep a patient
// discharged whom the hospital still has in; a confirmed cancel goes into
// the exchange ledger. False: not confirmed (the wait told why).
bool CancelInsurerDischarge(Database& db, TfrmZYSF_FYJS00& f, const QString& settleType) {
  const bool workInjury = !f.GSDJH0.trimmed().isEmpty();
  const QString kind = DischargeKind(f);
  if (!SetDischargeIdentity(db, f)) return false;
  if (!insurance::WriteYBRequestFile(workInjury ? QStringLiteral("工伤出院登记_取消") : QStringLiteral("出院登记_取消出院登记"),
                                     QString::number(f.ZYID00), f.SFXNH0, kind))
    return false;
  insurance::YBWaitOptions options;
  options.kind = kind;
  if (insurance::WaitForYBReply(workInjury ? QStringLiteral("Timer_gscydjcx") : QStringLiteral("Timer_CYQX"), options) !=
      insurance::YBWaitResult::Ok)
    return false;
  const QString serial = insurance::YB().YBReplyCxlsh.trimmed();
  f.WriteYBLog(kYBLogReversed, settleType, int(StrToFloatSafe(f.FBBH00)), 0, serial.isEmpty() ? f.YBZYH0.trimmed() : serial,
               QStringLiteral("Y"));
  return true;
}

// What the cashier is told after the insurer's discharge was taken back or not.
QString DischargeCancelText(bool cancelled) {
  return cancelled ? QStringLiteral("\n医保出院登记已取消。")
                   : QStringLiteral("\n医保出院登记未能取消,请登陆医保端程序取消该病人的出院登记！");
}

// The insurer's discharge answer stored (pending until the discharge marks
// it used), inside the caller's work.
bool StoreDischargeAnswer(Database& db, const TfrmZYSF_FYJS00& f, Failure& fail) {
  const insurance::YBExchangeValues& r = insurance::YB();
  StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", f.BRID00).set("AD_CZLBMC", kDischargeCategory);
  p.set("AD_QSDJH0", f.QSDJH0).set("AD_JSDJH0", f.ZZDJH0).set("AD_YBDJH0", "0").set("ad_CZY000", Session().OperatorId);
  p.set("AD_CZBZ00", "1").set("AD_YBXX00", r.YBReplyError);
  p.set("ad_YEXM00", OwnerValue(f) == kOwnerAll ? QString() : OwnerText(f));
  p.set("ad_YBSM03", f.JSMode == kModeAnnual ? f.JSZZRQ : QString());
  p.set("ad_HJJE00", Money::parse(f.edHJJE00->text().trimmed()).value_or(Money()).toVariant());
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
bool SplitInvoice(Database& db, const TfrmZYSF_FYJS00& f, Booked& booked, Failure& fail) {
  booked.feeCategory.clear();
  const QString listed = StoreParam("ZY_KZMZFBBRCFFP", "-1").trimmed();
  const QString owner = OwnerValue(f);
  if (listed == QLatin1String("-1") || (owner != kOwnerAll && owner != kOwnerMother)) return true;
  booked.feeCategory = db.scalar("select FBBH00 from ZY_BRXXB0 where BRID00 = :lvBRID00 and ZYID00 = :LvZYID00",
                                 {{":lvBRID00", f.BRID00}, {":LvZYID00", f.ZYID00}})
                           .toString()
                           .trimmed();
  if (!(QLatin1Char(',') + listed + QLatin1Char(',')).contains(QLatin1Char(',') + booked.feeCategory + QLatin1Char(',')))
    return true;
  const SessionState& s = Session();
  StoredProc p(db, QStringLiteral("SP_ZY_BRFYJS_FPCF00"));
  p.set("ad_BRID00", f.BRID00).set("as_XM0000", f.edBRXM00->text()).set("as_XB0000", f.edBRXB00->text());
  p.set("ad_JZDH00", booked.settlement).set("ad_JZY000", s.OperatorId).set("as_JZYXM0", s.OperatorName);
  p.set("ad_YEXM00", OwnerText(f));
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
bool HospitalPrintsInvoice(const TfrmZYSF_FYJS00& f) {
  return !IsInsuredStay(f.YBZYH0) || f.YBKH00 == f.YBID00 || f.CBJSBFSYB->isChecked() ||
         Params().PrintYBInvoice == QLatin1String("1");
}

// The deposits of the settlement printed onto the invoice the insurer's
// client printed; a failed print is told.
void PrintDepositSupplement(Database& db, const TfrmZYSF_FYJS00& f, qint64 settlement) {
  ShowCaptionedBox(QStringLiteral("住院发票补充打印 -- 住院核对"),
                   QStringLiteral("请重新在打印机中放入医保所打印的住院发票,\n\r系统将在该发票上打印预交金信息!"), BoxPlain);
  QString failure;
  try {
    failure = printing::PrintFPDepositSupplement(db, printing::SessionInvoicePrintSettings(db),
                                                 f.edFPH000->text().trimmed(), settlement);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // What the print read must not hold the next desk's work open.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (!failure.isEmpty())
    ShowMessageDialog(QStringLiteral("打印失败"), QStringLiteral("医保发票的预交金信息打印失败,请补打!"), failure);
}

// What the voice and display device announces: the change to give, or
// what was paid when it does not exceed the patient's part.
void AnnounceAmount(Database& db, qint64 settlement) {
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
  SendVoiceShowRequest(QStringLiteral("6"), text);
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

bool ExecuteSettlement(TfrmZYSF_FYJS00& f, const QString& settleType) {
  Database& db = HisDb();
  const EndOfRun endOfRun(db);
  SettleSessionValues& ss = SettleSession();
  const QString ownerText = OwnerText(f), ownerValue = OwnerValue(f);

  // 1-3: the run's totals and the account, the run state afresh.
  const SettleTotals t = LoadRunTotals(db, f, ownerText, ownerValue);
  f.edXJJE00->setText(FormatMoney(t.cash));
  f.edJZJE00->setText(FormatMoney(t.billed));
  f.edGFJE00->setText(FormatMoney(t.other));
  f.edHJJE00->setText(FormatMoney(t.total));
  f.QSDJH0 = t.first;
  f.ZZDJH0 = t.last;
  ShowAccount(db, f);
  f.DischargeRegistered = QStringLiteral("0");
  f.JZDH00 = 0;
  SettlementAmounts a;
  a.ZFJE00 = t.cash;
  const bool insured = IsInsuredStay(f.YBZYH0);
  const bool selfPayRadio = f.CBJSBFSYB->isChecked();
  const bool insuredShare = insured && !selfPayRadio;

  // 4: the insurer's answer, before anything is written.
  qint64 first = t.first, last = t.last;
  InsurerAnswer answer;
  QString deposits = f.YJJReceipts;
  ss.SpecialDiseaseCodes.clear();
  insurance::YB().YBRemarks[6] = settleType;
  if (insuredShare && !t.total.isZero()) {
    const bool printerSwitched = !Params().YBPrinter.isEmpty();
    if (printerSwitched) SetDefaultPrinter(Params().YBPrinter);
    const bool goOn = InsurerStage(db, f, settleType, t, a, first, last, answer, deposits);
    // The insurance printer is the default only while the insurer works.
    if (printerSwitched) SetDefaultPrinter(Session().DefaultPrinterName);
    if (!goOn) return false;
  }
  if (answer.live || answer.pending) {
    answer.reply = insurance::YB();
  } else {
    // No answer of the insurer in this run: what an earlier exchange of the
    // desk left in the reply values is not this settlement's.
    answer.reply = insurance::YBExchangeValues{};
    answer.reply.YBRemarks[6] = settleType;
    answer.reply.YBRequestThirdZylsh = insurance::YB().YBRequestThirdZylsh;
  }
  SettleTotals run = t;
  run.first = first;
  run.last = last;
  // The insurer's discharge answer of a discharge, before the writes too.
  const bool withInsurerDischarge = IsDischargeMode(f.JSMode) && DischargesWithInsurer(f);
  bool freshDischarge = false;
  const auto reverseInsurer = [&](Failure& shown) {
    // The discharge went to the insurer after its settlement: it is taken
    // back first.
    if (freshDischarge) shown.message += DischargeCancelText(CancelInsurerDischarge(db, f, settleType));
    if (!answer.live || a.YBDJH0 == QLatin1String("0")) return;
    // The insurer settled what is not booked here: take its settlement
    // back and say whether it confirmed.
    const int fee = int(StrToFloatSafe(f.FBBH00));
    const bool reversed = f.ReverseRunCharge(settleType, a.YBDJH0) == 1;
    if (reversed) {
      f.WriteYBLog(kYBLogReversed, settleType, fee, 0, a.YBDJH0, QStringLiteral("Y"));
      DropKeptReply(db, answer.keptReply);
    }
    shown.message += reversed ? QStringLiteral("\n医保结算已冲销。")
                              : QStringLiteral("\n医保费用已被收过，请登陆医保端程序进行退费操作！");
  };
  if (withInsurerDischarge && !AskDischargeAnswer(db, f, ownerText, freshDischarge)) {
    Failure stopped{QStringLiteral("操作失败"), QStringLiteral("医保病人出院登记不成功,本次结算未保存!"), QString()};
    reverseInsurer(stopped);
    Show(stopped);
    f.BtnConfirm->setEnabled(true);
    return false;
  }

  // The ways of the money due back, asked before the writes as well: the
  // amount as the booking will give it (the deposits it takes back and the
  // top-up against the patient's part), the card payments among those
  // deposits. The booking below must come to the same amount.
  DueBackRequest dueRequest;
  dueRequest.mode = f.CZBZ;
  dueRequest.stay = f.ZYID00;
  dueRequest.patient = f.BRID00;
  dueRequest.account = f.JFLBID;
  dueRequest.charges = t.total;
  dueRequest.deposits = deposits;
  dueRequest.refundsFollowDeposits = ownerValue == kOwnerBaby || RefundsFollowDeposits();
  dueRequest.dischargeSlips = StoreParam("ZY_CYJSTKAYJJ", "Y");
  dueRequest.operatorId = Session().OperatorId;
  dueRequest.operatorName = Session().OperatorName;
  dueRequest.params = LoadRefundSplitParams();
  RefundChoice refundWays;
  try {
    const auto& topUpEntry = answer.topUpAsked.entry;
    const MoneyDueBack due = DueBackBeforeBooking(db, f.BRID00, f.JFLBID, deposits,
                                                  topUpEntry ? topUpEntry->posting.amount : Money(),
                                                  topUpEntry ? topUpEntry->posting.method : QString(), a.ZFJE00);
    dueRequest.cashRefund = due.cash;
    dueRequest.transferRefund = due.transfer;
    dueRequest.today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    refundWays = ChooseMoneyDueBack(&f, db, dueRequest);
  } catch (const DbError& e) {
    db.rollback();
    Failure stopped{QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
    reverseInsurer(stopped);
    Show(stopped);
    f.BtnConfirm->setEnabled(true);
    return false;
  }

  // 5-7: one transaction from the booking to the discharge.
  Booked booked;
  TopUpOutcome topUp;
  DueBackOutcome dueBack;
  Failure fail;
  bool ok = false;
  try {
    TransactionGuard tx(db);
    // The stay before anything of its money (the top-up's account, the
    // booking's deposits), the order every writer takes them in.
    LockStayMoney(db, f.ZYID00);
    const TopUpBooked up = PostAskedTopUp(db, answer.topUpRequest, answer.topUpAsked);
    answer.topUp = up.outcome;
    ok = up.outcome.goOn;
    if (ok)
      deposits = WithTopUpDocument(deposits, up.outcome);
    else
      fail = {QStringLiteral("操作失败"), up.message, up.detail};
    if (ok) ok = Book(db, f, settleType, run, a, deposits, insuredShare, answer.bjjbie, answer.reply, booked, fail);
    if (ok && insuredShare && f.FBBH00.trimmed() == QLatin1String("3"))
      f.WriteYBLog(kYBLogSettled, settleType, 3, booked.settlement, QStringLiteral("0"), QStringLiteral("N"));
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
    if (ok) {
      // The insurer's pending settlement replies of the patient are used now.
      db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1' "
              "and trim(CZLBMC) = '住院结算_住院收费_住院收费'",
              {{":lvBRID00", f.BRID00}});
      if (ok) ok = SplitInvoice(db, f, booked, fail);
      if (ok && freshDischarge) ok = StoreDischargeAnswer(db, f, fail);
      if (ok && IsDischargeMode(f.JSMode)) ok = DischargeWrites(db, f, fail);
    }
    if (ok) tx.commit();
  } catch (const DbError& e) {
    ok = false;
    fail = {QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text(), true, true};
  }
  if (!ok) {
    reverseInsurer(fail);
    Show(fail);
    if (fail.enableConfirm) f.BtnConfirm->setEnabled(true);
    return false;
  }
  if (IsDischargeMode(f.JSMode)) f.DischargeRegistered = QStringLiteral("1");
  PrintTopUpReceipt(answer.topUp);  // a failed print is told there

  // After the commit: the amount announced, the card refunds and slips, the
  // invoice.
  AnnounceAmount(db, booked.settlement);
  DueBackPatient who{f.edBRXM00->text(), f.edZYH000->text(), QString()};
  const CardRefundRun cardRefunds =
      FinishMoneyDueBack(&f, db, dueRequest, dueBack, who, EngineDevices().terminal, EngineDevices().slips);
  const QString invoiceNo =
      ss.PrintFormalInvoice == QLatin1String("Y") ? f.edFPH000->text().trimmed() : QStringLiteral("0");
  const qint64 paper = db.scalar("select PJH000 from ZY_JZB000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", booked.settlement}})
                           .toLongLong();
  if (ss.CallBillInfo.PrintPaperInvoice == QLatin1String("Y") &&
      deposits::CheckTTBR(db, f.TTLX00, f.BRID00, f.TTBRID.trimmed().toLongLong()) != 2) {
    if (HospitalPrintsInvoice(f)) {
      printing::PrintJSFPAtDesk(db, invoiceNo, booked.feeCategory, booked.splitId, booked.settlement, paper);
    } else {
      // The desk prints nothing on the invoice paper the settlement took:
      // the cashier is told whose print it is.
      ShowCaptionedBox(QStringLiteral("提示"),
                       QStringLiteral("该医保病人的住院发票由医保接口程序打印,本院发票号:") +
                           f.edFPH000->text().trimmed() + QStringLiteral("!"),
                       BoxInfo);
      if (Params().ParamYBJSTKD == QLatin1String("0")) PrintDepositSupplement(db, f, booked.settlement);
    }
  }

  // 11: the bank-card refund slip, once card refunds went out.
  if (cardRefunds.refunded > Money()) {
    try {
      printing::PrintPOSRefundSlip(db, printing::SessionInvoicePrintSettings(db), f.ZYID00, booked.settlement, 0);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("打印失败"), QStringLiteral("打印银行POS退款单失败，请补打！"), e.text());
    }
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  }

  // 12: the next owner.
  if (ownerValue == QLatin1String("-1")) {
    f.DischargeRegistered = QStringLiteral("1");
    return true;
  }
  f.SetJSMode(f.JSModeOrig);
  f.JSZZRQ = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  const QString list = f.LoadChargeOwners(f.JSZZRQ.trimmed(), ownerText, f.BRID00, f.JFLBID, f.ZYID00);
  f.CBMYXM00Change();
  if (list != QStringLiteral("全部") && f.OwnerCount >= 1) {
    f.DischargeRegistered = QStringLiteral("0");
    f.PrintSummaryBill = QStringLiteral("0");
    f.BtnConfirm->setEnabled(true);
    f.RefreshInvoiceNo();
    ShowInfoBox(QStringLiteral("该病人还有费用未结算,请继续操作！"));
    return false;
  }
  f.DischargeRegistered = QStringLiteral("1");
  return true;
}

void RegisterDischarge(TfrmZYSF_FYJS00& f, const QString& ownerText) {
  f.DischargeRegistered = QStringLiteral("0");
  Database& db = HisDb();
  const EndOfRun endOfRun(db);
  bool fresh = false;
  if (DischargesWithInsurer(f) && !AskDischargeAnswer(db, f, ownerText, fresh)) {
    db.rollback();
    f.BtnConfirm->setEnabled(true);
    return;
  }
  Failure fail;
  bool ok = false;
  try {
    TransactionGuard tx(db);
    LockStayMoney(db, f.ZYID00);
    ok = !fresh || StoreDischargeAnswer(db, f, fail);
    // The work-injury application wants the insurer's part only.
    if (ok && ownerText != kWorkInjuryApplication) ok = DischargeWrites(db, f, fail);
    if (ok) tx.commit();
  } catch (const DbError& e) {
    fail = {QStringLiteral("操作失败"), QStringLiteral("病人出院登记操作失败,请稍候重新给病人做出院登记!"), e.text(), true, true};
  }
  if (!ok) {
    if (fresh) fail.message += DischargeCancelText(CancelInsurerDischarge(db, f, SettleSession().SettleType));
    Show(fail);
    f.BtnConfirm->setEnabled(true);
    return;
  }
  f.DischargeRegistered = QStringLiteral("1");
}

}  // namespace his::settlement

namespace his::settlement {

bool TfrmZYSF_FYJS00::ExecuteSettlement(const QString& settleType) {
  return his::settlement::ExecuteSettlement(*this, settleType);
}

void TfrmZYSF_FYJS00::RegisterDischarge(const QString& ownerText) { his::settlement::RegisterDischarge(*this, ownerText); }

}  // namespace his::settlement
