// TfrmZYSF_FYJS00::btnYJS000Click: the insurer's pre-settlement of the open
// charges (see settle_form.h and pre_settle.h).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "settlement/disease_input_form.h"
#include "settlement/pre_settle.h"
#include "settlement/settle_form.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"

namespace his::settlement {

// Runs the pre-settlement from the cashier's question to the result box: refresh the totals, write
// the request, wait for the reply, compute the cash share. It works on the shared values of
// SettleSession and YB, so what it puts there outlasts the click. Each early return leaves the
// later steps undone.
void TfrmZYSF_FYJS00::btnYJS000Click() {
  Database& db = HisDb();
  SettleSessionValues& ss = SettleSession();
  insurance::YBExchangeValues& yb = insurance::YB();
  // 1. Babies are settled before their mother.
  YBRequest.SentDetailTotal = Money();
  const QString ownerValue = CurrentOwnerValue();
  // The mother is refused while the form counts more than one owner; a mother who is the sole
  // owner goes on.
  if (ownerValue == kOwnerMother && OwnerCount > 1) {
    ShowWarningBox(QStringLiteral("母亲无法先结算，请先结算婴儿！"));
    return;
  }
  // 2.
  if (!AskYesNo(QStringLiteral("确定要对该病人进行预结算吗？"), QStringLiteral("提示"))) return;
  // An empty owner box stands for all owners.
  const QString ownerText = CBMYXM00->count() ? CBMYXM00->currentText().trimmed() : kOwnerAllText;
  SettleTotals totals;
  try {
    // 3, 4. The open charges and the balances as they are now.
    totals = SumUnsettledCharges(db, Scope(ownerText, ownerValue));
    // These boxes are more than display: the total in edHJJE00 is read back below for the cash
    // share and the result text.
    edXJJE00->setText(totals.cash.toString(2));
    edJZJE00->setText(totals.billed.toString(2));
    edGFJE00->setText(totals.other.toString(2));
    edHJJE00->setText(totals.total.toString(2));
    ShowBalances(ReadAccountBalances(db, BRID00, JFLBID));
    // 5. The settlement's values for the request.
    YBRequest.PreSettleFlag = QStringLiteral("1");
    ss.SpecialDiseaseCodes.clear();
    const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
    yb.YBSendDeptInfo = insurance::IsYBSchemeInList(settings, YBMC00);
    yb.YBSendKind = insurance::GetYBSendType(db, YBMC00, BRID00);
    // The interface flag comes first because the quota test and the DBZFlag below both take it as
    // input.
    ss.DBZInterfaceFlag = GetDBZInterfaceFlag(db, ZYID00);
    ss.DBZQuotaSettleOn = IsDBZQuotaSettle(db, LoadSettleLookupParams(), ss.DBZInterfaceFlag, ZYID00);
    ss.DBZQuotaAmount = GetDBZAmount(db, ss.DBZRegCode, QStringLiteral("1"), ZYID00);
    ss.CurInpatient.DBZFlag = GetYNFlagByKind(ss.DBZInterfaceFlag, ss.DBZRegCode, ss.CurInpatient.DBZChosenCode,
                                              QStringLiteral("0"));
  } catch (const DbError& e) {
    // The rollback comes before the message box, so no transaction stays open while the cashier
    // reads it. The other error paths keep the same order.
    ExecSql(QStringLiteral("RollBack"));
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人费用信息失败！"), e.text());
    return;
  }
  // 6. Railway insurance has its own client.
  if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBCategory(YBLB00));
  // 7.
  PrepareYBSettleInputs();
  // 8. The request; what it prepared in the database is not kept, and the
  // insurer is waited for (and the dialogs shown) with nothing held open.
  bool written = false;
  try {
    // The first and last document of the totals just read are stored in the form's fields before
    // the request is written.
    QSDJH0 = totals.first;
    ZZDJH0 = totals.last;
    written = WriteYBSettleRequest(QStringLiteral("0"), kSettleSelfPay);
  } catch (const DbError& e) {
    ExecSql(QStringLiteral("RollBack"));
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保接口文件生成失败!"), e.text());
    return;
  }
  ExecSql(QStringLiteral("RollBack"));
  if (!written) {
    ShowCaptionedBox(QStringLiteral("提示框"), QStringLiteral("医保接口文件生成失败!"), BoxPlain);
    // The button is enabled again only when the settlement engine is ready.
    if (SettleEngineReady) BtnConfirm->setEnabled(true);
    return;
  }
  // 9.
  ss.CurInpatient.DBZFlag = GetYNFlagByKind(ss.DBZInterfaceFlag, ss.DBZRegCode, ss.CurInpatient.DBZChosenCode,
                                            QStringLiteral("1"));
  insurance::YBWaitOptions options;
  options.inpatientNo = edZYH000->text().trimmed();
  options.stayId = ZYID00;
  const bool answered =
      insurance::WaitForYBReply(QStringLiteral("Timer_ZYSFYJS"), options) == insurance::YBWaitResult::Ok;
  // What the wait recorded of a failure belongs to the pre-settlement too.
  ExecSql(QStringLiteral("RollBack"));
  // Two things must hold: the wait ended with Ok, and the reply itself says TRUE, compared without
  // regard to case or outer blanks.
  if (!answered || yb.YBReplySuccess.trimmed().toUpper() != QLatin1String("TRUE")) {
    ShowMessageDialog(QStringLiteral("医保预结算失败"), yb.YBFailText);
    return;
  }
  // 10, 11. The cash share.
  const bool singleDisease = ss.CurInpatient.DBZFlag == QLatin1String("Y");
  // The quota must be in place before YBCashShare runs, since amount 4 is one of the arguments
  // sent to the database function.
  if (singleDisease) yb.YBReplyAmounts[4] = ss.DBZQuotaAmount;
  // Text that does not parse as an amount counts as zero.
  const Money total = Money::parse(edHJJE00->text().trimmed()).value_or(Money());
  Money cash;
  try {
    cash = YBCashShare(db, yb, BRID00, total);
  } catch (const DbError& e) {
    ExecSql(QStringLiteral("RollBack"));
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保预结算失败"), e.text());
    return;
  }
  ExecSql(QStringLiteral("RollBack"));
  // 12. The single disease's parts, as the cashier settles them.
  if (singleDisease) {
    // The dialog receives the insurer's figures, the total and the stay's disease data before
    // PrepareDBZPage is called and the dialog is shown.
    TfrmZYSF_InputBox dialog;
    dialog.SetDBZHDJE(ss.CurInpatient.DBZStayAmount);
    dialog.SetBCBXF0(yb.YBReplyBcbxf);
    dialog.SetHJJE00(total);
    dialog.SetJJZFE0(yb.YBReplyJjzfe);
    dialog.SetGRZFE0(yb.YBReplyGrzfe);
    dialog.SetZHZFE0(yb.YBReplyZhzfe);
    dialog.SetYNZFJE(ss.DBZHospitalPart);
    dialog.SetBCYLJZ(yb.YBReplyAmounts[1]);
    dialog.SetDBZTitle(QStringLiteral("病种编码:") + ss.DBZCode + QStringLiteral(" 病种名称:") + ss.DBZName);
    dialog.SetDBZPage(QStringLiteral("1"));
    dialog.SetDBZBM0(ss.DBZCode);
    dialog.PrepareDBZPage(ZYID00);
    if (dialog.exec() == QDialog::Accepted) {
      // On acceptance the dialog's personal share replaces both the reply's figure and the
      // computed cash, and its hospital part goes to amount 5, which the result text shows when it
      // is not zero.
      yb.YBReplyAmounts[4] = ss.DBZQuotaAmount;
      yb.YBReplyAmounts[5] = dialog.NewYYZFJE;
      yb.YBReplyGrzfe = dialog.NewGRZFE0;
      cash = dialog.NewGRZFE0;
    } else {
      // On cancel amounts 4 and 5 are cleared, so the hospital part is missing from the result
      // text. The cash stays as the database function returned it.
      yb.YBReplyAmounts[4] = Money();
      yb.YBReplyAmounts[5] = Money();
      ss.DBZCode.clear();
    }
  }
  // 14, 15.
  // A result, not a fault: an information box, not the error dialog.
  ShowCaptionedBox(QStringLiteral("医保预结算成功"), PreSettleResultText(yb, total, cash, YBBHSB), BoxInfo);
}

}  // namespace his::settlement
