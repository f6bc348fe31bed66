/*
 * Turns a settlement run and the session's values into the inputs of YBSettleRequestWriter, runs
 * it and puts its results back into the run. The three entry points at the end hand OnRun a
 * callback naming the writer method; OnRun supplies the writer, the stay and the context. A run
 * without a rebook step writes directly on the caller's database work. One with it writes inside a
 * transaction that is rolled back, and its ledger rows and messages follow afterwards. The
 * writer's state lives in run.request, so it lasts from one call to the next.
 */
#include "settlement/yb_settle_request_session.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/db/transaction_guard.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/settle_run.h"
#include "settlement/settle_session.h"
#include "settlement/yb_ledger.h"

namespace his::settlement {

// An empty stored value falls back to the switch's default: an empty ParamXNHCSLX gives "N", an
// empty ParamSFFSDBZBM0 gives "Y". formCopy has no such fallback, so an empty string passed in
// replaces the struct's "N".
YBSettleRequestParams SessionYBSettleRequestParams(const QString& formCopy) {
  const SystemParamValues& sp = Params();
  YBSettleRequestParams p;
  p.XNHBRSFCSICKH = sp.ParamXNHBRSFCSICKH.isEmpty() ? "N" : sp.ParamXNHBRSFCSICKH;
  p.XNHCSLX = sp.ParamXNHCSLX.isEmpty() ? "N" : sp.ParamXNHCSLX;
  p.XNHBRYJSSFSYXJKBZ = sp.ParamXNHBRYJSSFSYXJKBZ.isEmpty() ? "N" : sp.ParamXNHBRYJSSFSYXJKBZ;
  p.SFFSDBZBM0 = sp.ParamSFFSDBZBM0.isEmpty() ? "Y" : sp.ParamSFFSDBZBM0;
  p.YBSFFSGHKSBM = sp.ParamYBSFFSGHKSBM.isEmpty() ? "N" : sp.ParamYBSFFSGHKSBM;
  p.CYJSSFTSSNBBR = sp.ParamCYJSSFTSSNBBR.isEmpty() ? "N" : sp.ParamCYJSSFTSSNBBR;
  p.YBBRCYJSSFBCWJ = sp.ParamYBBRCYJSSFBCWJ.isEmpty() ? "N" : sp.ParamYBBRCYJSSFBCWJ;
  p.ZYYBYJSXJKSFQY = formCopy;
  p.XNHCSLX_SFRQ = StoreParam(QStringLiteral("ZY_XNHCSLX_SFRQ"), QStringLiteral("Y"));
  p.hospitalId = sp.SiteIdCopy;
  p.diag = LoadDiagCodeParams();
  return p;
}

YBSettleRequestContext SessionYBSettleRequestContext() {
  return YBSettleRequestContextOf(SettleSession(), SettleSession().CallBillInfo.BillState);
}

// Takes the disease codes from the given values but the doctor, department and send kind from the
// session-wide insurance values as they stand now, so those must be set before the request is
// built.
YBSettleRequestContext YBSettleRequestContextOf(const SettleRunValues& v, int billState) {
  const insurance::YBExchangeValues& yb = insurance::YB();
  YBSettleRequestContext c;
  c.DBZCode = v.DBZCode;
  c.DBZChosenCode = v.CurInpatient.DBZChosenCode;
  c.SpecialDiseaseCodes = v.SpecialDiseaseCodes;
  c.BillState = billState;
  c.YBDiagCode = yb.YBDiagCode;
  c.YBRequestSfzhao = yb.YBRequestSfzhao;
  c.YBDeptCode = yb.YBDeptCode;
  c.YBDoctorIdNo = yb.YBDoctorIdNo;
  c.YBSendKind = yb.YBSendKind;
  c.IsRailwayYB = insurance::RailwayYBConfirmed();
  c.PrintYBInvoice = Params().PrintYBInvoice;
  return c;
}

namespace {

const YBSettleRequestUi& SessionUi() {
  // Static because the writer keeps a reference to its callbacks, not a copy.
  static const YBSettleRequestUi ui{
      [](const QString& text) { ShowErrorBox(text); },
      [](const QString& text) { ShowMessageBox(text, BoxPlain); },
      [](const QString& caption, const QString& message, const QString& detail) {
        ShowMessageDialog(caption, message, detail);
      }};
  return ui;
}

// The writer of a run's request on the session; what the request leaves
// goes into the run.
template <typename F>
bool OnRun(Database& db, SettlementRun& run, const YBSettleRequestParams& params, F write) {
  const insurance::YBExchangeSettings s = insurance::SessionYBSettings();
  insurance::YBExchangeService exchange(db, s, insurance::YB(), insurance::SessionYBAsker());
  // The fee is read when the row is written, not when this callback is made.
  const auto ledgerRow = [&db, &run](const QString& type) {
    WriteYBLog(db, run, {kYBLogRequest, type, run.Fee(), 0, QStringLiteral("0"), QStringLiteral("N")});
  };
  if (!run.rebook) {
    YBSettleRequestWriter writer(db, exchange, s, params, SessionUi(), ledgerRow);
    const bool written = write(writer, YBRequestStayOf(run), YBSettleRequestContextOf(run.values, run.BillState));
    // Copied even when the write returns false, so the inpatient's number stays equal to the one
    // in run.request.
    run.values.CurInpatient.RequestBatchId = run.request.RequestBatchId;
    if (written) Session().CardPortInUse = QStringLiteral("1");
    return written;
  }
  // A re-settlement sends the corrected charges: the batch is built after
  // the run's refunds and reversal, in work taken back once the request is
  // written. What the writer has to say, and the ledger's row, wait for the
  // rollback: no message is up while that work is open.
  std::vector<std::function<void()>> after;
  const YBSettleRequestUi deferred{
      [&after](const QString& text) { after.push_back([text] { SessionUi().errorBox(text); }); },
      [&after](const QString& text) { after.push_back([text] { SessionUi().notice(text); }); },
      [&after](const QString& caption, const QString& message, const QString& detail) {
        after.push_back([=] { SessionUi().dialog(caption, message, detail); });
      }};
  QStringList ledgerTypes;
  bool written = false;
  QString refused;
  {
    TransactionGuard probe(db);
    // Runs before the stay and context are built below, so they pick up whatever it changes in the
    // run. A non-empty answer is a refusal: the writer is skipped and written stays false.
    refused = run.rebook(db);
    if (refused.isEmpty()) {
      YBSettleRequestWriter writer(db, exchange, s, params, deferred,
                                   [&ledgerTypes](const QString& type) { ledgerTypes << type; });
      written = write(writer, YBRequestStayOf(run), YBSettleRequestContextOf(run.values, run.BillState));
    }
    // Reached on success and on refusal alike. It undoes database work only; the request file and
    // the figures in run.request remain.
    probe.rollback();
  }
  if (!refused.isEmpty()) after.push_back([refused] { SessionUi().errorBox(refused); });
  // Must come after the rollback, which would otherwise take these rows away too. The commit that
  // follows closes the work before a message box can wait on the user.
  for (const QString& type : ledgerTypes) ledgerRow(type);
  if (db.inTransaction()) db.commit();
  for (const auto& say : after) say();
  run.values.CurInpatient.RequestBatchId = run.request.RequestBatchId;
  if (written) Session().CardPortInUse = QStringLiteral("1");
  return written;
}

}  // namespace

YBSettleRequestStay YBRequestStayOf(const SettlementRun& run) {
  YBSettleRequestStay st;
  st.ZYID00 = run.ZYID00;
  st.BRID00 = run.BRID00;
  st.YBZYH0 = run.YBZYH0;
  st.BJZYH0 = run.BJZYH0;
  // The working numbers: a rural patient's typed medical card number
  // replaces both.
  st.YBKH00 = run.CardNo2;
  // The header's card-insured test compares this with YBKH00, so one typed number standing in both
  // makes them equal and the stay counts as rural.
  st.YBID00 = run.InsuredId2;
  st.SFXNH0 = run.SFXNH0;
  st.YBMC00 = run.YBMC00;
  st.CSLX00 = run.CSLX00;
  st.FBBH00 = run.FBBH00;
  st.ProvincialRural = run.ProvincialRural;
  // The run's first and last documents become the request's document range.
  st.QSDJH0 = run.totals.first;
  st.ZZDJH0 = run.totals.last;
  st.JZDH00 = run.settlementNo;
  st.inpatientNo = run.inpatientNo;
  st.patientName = run.patientName;
  st.ownerText = run.ownerText;
  return st;
}

bool WriteYBSettleRequest(Database& db, SettlementRun& run, const QString& variant, const QString& settleType) {
  return OnRun(db, run, SessionYBSettleRequestParams(run.YBPreSettleCheck),
               [&](YBSettleRequestWriter& w, const YBSettleRequestStay& stay, const YBSettleRequestContext& c) {
                 YBSettleRequestState& state = run.request;
                 const bool written = w.WriteYBSettleRequest(variant, settleType, stay, c, state);
                 // Without a written request and fresh amounts, the run and the shared reply
                 // amounts keep what they held.
                 if (written && state.DBZAmountsSet) {
                   run.values.DBZQuotaAmount = state.DBZQuotaAmount;
                   run.values.DBZHospitalPart = state.DBZHospitalPart;
                   insurance::YB().YBReplyAmounts[4] = state.DBZQuotaAmount;
                 }
                 return written;
               });
}

bool WriteDBZSettleRequest(Database& db, SettlementRun& run, const QString& part, const QString& code,
                         qint64 document) {
  return OnRun(db, run, SessionYBSettleRequestParams(run.YBPreSettleCheck),
               [&](YBSettleRequestWriter& w, const YBSettleRequestStay& stay, YBSettleRequestContext c) {
                 c.DBZCode = code;
                 return w.WriteDBZSettleRequest(part, document, run.settleType, stay, c, run.request);
               });
}

bool WriteBJSettleRequest(Database& db, SettlementRun& run, const QString& variant, const QString& settleType) {
  // Passes no form copy, unlike the other two entry points, so that switch comes from the default
  // argument.
  return OnRun(db, run, SessionYBSettleRequestParams(),
               [&](YBSettleRequestWriter& w, const YBSettleRequestStay& stay, const YBSettleRequestContext& c) {
                 return w.WriteBJSettleRequest(variant, settleType, stay, c, run.request);
               });
}

}  // namespace his::settlement
