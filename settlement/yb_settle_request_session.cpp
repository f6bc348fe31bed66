#include "settlement/yb_settle_request_session.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/settle_session.h"

namespace his::settlement {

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
  const SettleSessionValues& v = SettleSession();
  const insurance::YBExchangeValues& yb = insurance::YB();
  YBSettleRequestContext c;
  c.DBZCode = v.DBZCode;
  c.DBZChosenCode = v.CurInpatient.DBZChosenCode;
  c.SpecialDiseaseCodes = v.SpecialDiseaseCodes;
  c.BillState = v.CallBillInfo.BillState;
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
  static const YBSettleRequestUi ui{
      [](const QString& text) { ShowErrorBox(text); },
      [](const QString& text) { ShowMessageBox(text, BoxPlain); },
      [](const QString& caption, const QString& message, const QString& detail) {
        ShowMessageDialog(caption, message, detail);
      }};
  return ui;
}

template <typename F>
bool OnSession(const YBSettleRequestParams& params, YBSettleRequestState& state, YBLedgerRowWriter ledger, F f) {
  const insurance::YBExchangeSettings s = insurance::SessionYBSettings();
  insurance::YBExchangeService exchange(HisDb(), s, insurance::YB(), insurance::SessionYBAsker());
  YBSettleRequestWriter writer(HisDb(), exchange, s, params, SessionUi(), std::move(ledger));
  const bool written = f(writer, SessionYBSettleRequestContext());
  SettleSessionValues& v = SettleSession();
  v.CurInpatient.RequestBatchId = state.RequestBatchId;
  if (written) Session().CardPortInUse = QStringLiteral("1");
  return written;
}

}  // namespace

bool WriteYBSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                          YBSettleRequestState& state, const QString& formCopy, YBLedgerRowWriter ledger) {
  const YBSettleRequestParams params = SessionYBSettleRequestParams(formCopy);
  return OnSession(params, state, std::move(ledger), [&](YBSettleRequestWriter& w, const YBSettleRequestContext& c) {
    const bool written = w.WriteYBSettleRequest(variant, settleType, stay, c, state);
    if (written && state.DBZAmountsSet) {
      SettleSessionValues& v = SettleSession();
      v.DBZQuotaAmount = state.DBZQuotaAmount;
      v.DBZHospitalPart = state.DBZHospitalPart;
      insurance::YB().YBReplyAmounts[4] = state.DBZQuotaAmount;
    }
    return written;
  });
}

bool WriteBJSettleRequest(const QString& variant, const QString& settleType, const YBSettleRequestStay& stay,
                          YBSettleRequestState& state, YBLedgerRowWriter ledger) {
  const YBSettleRequestParams params = SessionYBSettleRequestParams();
  return OnSession(params, state, std::move(ledger), [&](YBSettleRequestWriter& w, const YBSettleRequestContext& c) {
    return w.WriteBJSettleRequest(variant, settleType, stay, c, state);
  });
}

}  // namespace his::settlement
