// TfrmZYSF_FYJS00 and the settlement engine: the form's fields as a
// settlement run, the engine's prompts as the form asks and shows them, and
// the engine's steps under the names the form gives them, each a short
// delegation to the step on the form's run.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/base/text_helpers.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/yb_settle_inputs.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

namespace {

// The engine's prompts on the form: its dialogs, its fields for what the
// run shows.
class FormSettlePrompts : public SettlePrompts {
 public:
  // Keeps only a reference, so the form must outlive the prompts; each step of the form creates
  // them on the stack for one engine call.
  explicit FormSettlePrompts(TfrmZYSF_FYJS00& form) : f_(form) {}

  void AskRequestInputs(SettlementRun& run) override {
    AskYBSettleInputs(run);
    // TakeRun brings back the request as a whole but not the form's two separate bed-day fields,
    // so they are copied here while the run still holds the fresh answers.
    f_.PTBCTS = run.request.OrdinaryBedDays;
    f_.CRBCTS = run.request.InfectiousBedDays;
  }
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun& run) override {
    // The qualifier is needed: inside this class the plain name finds the member itself, which
    // hides the namespace function with the other parameters.
    return settlement::AskDBZAmounts(&f_, HisDb(), run);
  }
  QString AskDBZSplit(const SettlementRun& run) override { return settlement::AskDBZSplit(&f_, run); }
  TopUpAsked AskTopUp(Database& db, const TopUpRequest& request) override {
    return settlement::AskTopUp(&f_, db, request);
  }
  RefundChoice AskRefundWays(Database& db, const DueBackRequest& request) override {
    return ChooseMoneyDueBack(&f_, db, request);
  }
  void ShowRun(const SettlementRun& run) override { f_.ShowRun(run); }
  void OwnerSettled(const SettlementRun& run) override {
    // The next owner's load reads the settlement values and the form's
    // fields afresh: the run's go back first.
    f_.TakeRun(run);
    // ShowNextOwner loads new values into the form. With the flag set, ExecuteSettlement skips its
    // own TakeRun, which would otherwise put the settled owner's values over those just loaded.
    taken = true;
    f_.ShowNextOwner(run);
  }

  bool taken = false;  // the run went back onto the form before it ended

 private:
  TfrmZYSF_FYJS00& f_;
};

}  // namespace

// Takes a snapshot: the engine works on this copy, and nothing it changes reaches the form until
// TakeRun. Besides the form's fields it reads the widgets, the session values and a stored
// parameter, so it must be called after the form shows the stay and owner to be settled.
SettlementRun TfrmZYSF_FYJS00::FillRun(const QString& settleType) const {
  SettlementRun r;
  r.ZYID00 = ZYID00;
  r.BRID00 = BRID00;
  r.JFLBID = JFLBID;
  r.inpatientNo = edZYH000->text();
  r.patientName = edBRXM00->text();
  r.patientSex = edBRXB00->text();
  // The owner is identified by the item's data; the text beside it is only the shown name.
  r.ownerValue = CBMYXM00->currentData().toString().trimmed();
  r.ownerText = CBMYXM00->currentText().trimmed();
  r.mode = JSMode;
  r.modeOrig = JSModeOrig;
  r.settleType = settleType;
  r.CZBZ = CZBZ;
  r.AbscondedFlag = AbscondedFlag;
  r.JSZZRQ = JSZZRQ;
  r.LimitByCutoff = LimitByCutoff;
  r.FBBH00 = FBBH00;
  r.ViewFBBH00 = ViewFBBH00;
  r.YBZYH0 = YBZYH0;
  r.YBKH00 = YBKH00;
  r.YBID00 = YBID00;
  r.CardNo2 = CardNo2;
  r.InsuredId2 = InsuredId2;
  r.YBLB00 = YBLB00;
  r.SFXNH0 = SFXNH0;
  r.YBMC00 = YBMC00;
  r.YBZXLB = YBZXLB;
  r.CSLX00 = CSLX00;
  r.RuralCardNo = RuralCardNo;
  r.ProvincialRural = ProvincialRural;
  r.GSDJH0 = GSDJH0;
  r.GSDJLSH0 = GSDJLSH0;
  r.GSCARDNO = GSCARDNO;
  r.SYZYH0 = SYZYH0;
  r.BJZYH0 = BJZYH0;
  r.identityNo = BRZJBH;
  r.TTLX00 = TTLX00;
  r.TTBRID = TTBRID;
  r.withoutInsurer = CBJSBFSYB->isChecked();
  r.dischargeOutcome = edCYZDXX->text();
  r.dischargeDiagnosis = edCYZD00->text();
  r.bedNo = edCWH000->text();
  r.depositReceipts = YJJReceipts;
  r.invoiceNo = edFPH000->text();
  const SettleSessionValues& ss = SettleSession();
  r.PrintFormalInvoice = ss.PrintFormalInvoice;
  r.PrintPaperInvoice = ss.CallBillInfo.PrintPaperInvoice;
  r.BillState = ss.CallBillInfo.BillState;
  r.YBPreSettleCheck = YBPreSettleCheck;
  r.ledgerOn = StoreParam(QStringLiteral("ZY_SFBCYBJKRZ"), QStringLiteral("N")) == QLatin1String("Y");
  const insurance::XFBXReply& blood = insurance::XFBXReplyValues();
  // A reported amount that does not parse counts as zero instead of stopping the run.
  r.bloodFeeRefundable = Money::parse(blood.refundable.trimmed()).value_or(Money());
  r.bloodFeeOwner = blood.ownerId;
  r.values = ss;
  r.request = YBRequest;
  r.ledger = YBLog;
  r.totals.first = QSDJH0;
  r.totals.last = ZZDJH0;
  // The total is read back from the text the cashier sees, so the run carries the figure shown on
  // the form; unreadable text gives zero.
  r.totalShown = Money::parse(edHJJE00->text().trimmed()).value_or(Money());
  r.settlementNo = JZDH00;
  r.dischargeRegistered = DischargeRegistered == QLatin1String("1");
  return r;
}

// The counterpart of FillRun for what a step may change: numbers, request, ledger chain, serials,
// cards and session values. The stay, patient, owner and mode are not written back.
void TfrmZYSF_FYJS00::TakeRun(const SettlementRun& run) {
  JZDH00 = run.settlementNo;
  QSDJH0 = run.totals.first;
  ZZDJH0 = run.totals.last;
  DischargeRegistered = run.dischargeRegistered ? QStringLiteral("1") : QStringLiteral("0");
  YBRequest = run.request;
  YBLog = run.ledger;
  SYZYH0 = run.SYZYH0;
  BJZYH0 = run.BJZYH0;
  CardNo2 = run.CardNo2;
  InsuredId2 = run.InsuredId2;
  RuralCardNo = run.RuralCardNo;
  ProvincialRural = run.ProvincialRural;
  CSLX00 = run.CSLX00;
  // The cast limits the assignment to the SettleRunValues part of the session; whatever the
  // session holds outside that part stays as it is.
  static_cast<SettleRunValues&>(SettleSession()) = run.values;
}

void TfrmZYSF_FYJS00::ShowRun(const SettlementRun& run) {
  edXJJE00->setText(FormatMoney(run.totals.cash));
  edJZJE00->setText(FormatMoney(run.totals.billed));
  edGFJE00->setText(FormatMoney(run.totals.other));
  edHJJE00->setText(FormatMoney(run.totals.total));
  if (run.account) {
    edXJYE00->setText(FormatMoney(run.account->cash));
    edZZYE00->setText(FormatMoney(run.account->transfer));
    // Arrears appear only for a negative balance and keep their sign: a total of 30.00 shows
    // "0.00", one of -125.50 shows "-125.50".
    edQFJE00->setText(run.account->total >= Money() ? QStringLiteral("0.00") : run.account->total.toString(2));
  }
  // Before the money due back is booked, the two refund fields keep their earlier text.
  if (run.booked) {
    edXJTK00->setText(FormatMoney(run.cashDue));
    edZZTK00->setText(FormatMoney(run.transferDue));
  }
}

// The mode and cut-off are set before the lists are loaded, because the load depends on them. The
// owner's totals are then reloaded by a direct call to the change handler.
void TfrmZYSF_FYJS00::ShowNextOwner(const SettlementRun& run) {
  SetJSMode(JSModeOrig);
  JSZZRQ = run.today;
  LoadChargeOwners(JSZZRQ.trimmed(), run.ownerText, BRID00, JFLBID, ZYID00);
  CBMYXM00Change();
  if (!run.ownersLeft) return;
  // Reached only while owners remain: the summary-bill flag is turned off, the button is opened
  // for the next owner, and the invoice field is refreshed because FillRun passes its text to the
  // next run.
  PrintSummaryBill = QStringLiteral("0");
  BtnConfirm->setEnabled(true);
  RefreshInvoiceNo();
}

// Fills a run, lets the engine for the settlement type work on it, and takes the outcome back
// whether or not it settled. The result is the engine's own answer.
bool TfrmZYSF_FYJS00::ExecuteSettlement(const QString& settleType) {
  SettlementRun run = FillRun(settleType);
  // Only a health-care settlement may register the stay (with the scheme).
  if (settleType == kSettleHealthCare) run.admission = AdmissionStay(SFXNH0, ZYID00);
  FormSettlePrompts prompts(*this);
  const bool settled = settleType == kSettleHealthCare ? settlement::ExecuteBJSettlement(HisDb(), run, prompts)
                                                       : settlement::ExecuteSettlement(HisDb(), run, prompts);
  if (!prompts.taken) TakeRun(run);
  // Set even when TakeRun was skipped, since the run may have changed this flag after OwnerSettled
  // copied it to the form.
  DischargeRegistered = run.dischargeRegistered ? QStringLiteral("1") : QStringLiteral("0");
  if (run.confirmAgain) BtnConfirm->setEnabled(true);
  return settled;
}

bool TfrmZYSF_FYJS00::RegisterDischarge(const QString& ownerText,
                                        const std::function<QString(Database&)>& alongside) {
  // No type is passed in here, so the run uses the one the session holds.
  SettlementRun run = FillRun(SettleSession().SettleType);
  FormSettlePrompts prompts(*this);
  settlement::RegisterDischarge(HisDb(), run, prompts, ownerText, alongside);
  TakeRun(run);
  if (run.confirmAgain) BtnConfirm->setEnabled(true);
  // The answer comes from the run's flag, the same one TakeRun has just stored as "1" or "0".
  return run.dischargeRegistered;
}

void TfrmZYSF_FYJS00::WriteYBLog(int state, const QString& kind, int fee, qint64 settlementNo,
                                 const QString& document, const QString& commit) {
  SettlementRun run = FillRun(SettleSession().SettleType);
  settlement::WriteYBLog(HisDb(), run, {state, kind, fee, settlementNo, document, commit});
  // Only the ledger chain is kept, so that the next row continues from this one; the rest of the
  // run is dropped.
  YBLog = run.ledger;
}

int TfrmZYSF_FYJS00::ReverseYBCharge(const QString& kind, const QString& document) {
  SettlementRun run = FillRun(SettleSession().SettleType);
  const int confirmed = settlement::ReverseYBCharge(run, kind, document);
  // Taken back for a refused reversal too, so the form holds whatever the attempt left in the run.
  TakeRun(run);
  return confirmed;
}

int TfrmZYSF_FYJS00::ReverseRunCharge(const QString& settleType, const QString& document) {
  SettlementRun run = FillRun(settleType);
  const int confirmed = settlement::ReverseRunCharge(run, settleType, document);
  TakeRun(run);
  return confirmed;
}

bool TfrmZYSF_FYJS00::WriteYBSettleRequest(const QString& variant, const QString& settleType) {
  SettlementRun run = FillRun(settleType);
  const bool written = settlement::WriteYBSettleRequest(HisDb(), run, variant, settleType);
  // Also done when the request was not written; YBRequest then reflects the failed attempt.
  TakeRun(run);
  return written;
}

bool TfrmZYSF_FYJS00::WriteBJSettleRequest(const QString& variant, const QString& settleType) {
  SettlementRun run = FillRun(settleType);
  const bool written = settlement::WriteBJSettleRequest(HisDb(), run, variant, settleType);
  TakeRun(run);
  return written;
}

void TfrmZYSF_FYJS00::PrepareYBSettleInputs() {
  SettlementRun run = FillRun(SettleSession().SettleType);
  // The bed days reach the form directly through the prompts; the other answers are in the run and
  // arrive with TakeRun.
  FormSettlePrompts(*this).AskRequestInputs(run);
  TakeRun(run);
}

RQDDiseaseAmounts TfrmZYSF_FYJS00::AskDBZAmounts() {
  // The run is a temporary that is not taken back: the amounts reach the caller only as the return
  // value.
  return settlement::AskDBZAmounts(this, HisDb(), FillRun(SettleSession().SettleType));
}

void TfrmZYSF_FYJS00::SendRQDBeforeJS(const QString& settleType, QString& result) {
  SettlementRun run = FillRun(settleType);
  FormSettlePrompts prompts(*this);
  result = settlement::SendRQDBeforeJS(HisDb(), run, prompts, settleType);
  TakeRun(run);
  if (run.confirmAgain) BtnConfirm->setEnabled(true);
}

bool ExecuteSettlement(TfrmZYSF_FYJS00& form, const QString& settleType) { return form.ExecuteSettlement(settleType); }

// Drops the member's result; a caller that needs it can read the form's DischargeRegistered
// afterwards.
void RegisterDischarge(TfrmZYSF_FYJS00& form, const QString& ownerText) { form.RegisterDischarge(ownerText); }

SettleRunHooks& SettleRun() {
  // Created on the first call and shared by every caller, so hooks assigned through the returned
  // reference stay installed. Both start empty, and calling an empty std::function throws, so test
  // them first.
  static SettleRunHooks hooks;
  return hooks;
}

}  // namespace his::settlement
