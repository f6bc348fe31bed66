// TfrmZYSF_FYJS00: the confirm button and the checks before the engine.
#include <algorithm>

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTime>

#include "cashier/ebill_service.h"
#include "cashier/hzyl_data_file.h"
#include "cashier/receipt_number_service.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/newborn_insurance.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "printing/invoice_checks.h"
#include "printing/invoicing_link.h"
#include "patients/identity_service.h"
#include "patients/stay_helpers_service.h"
#include "insurance/yb_exchange.h"
#include "settlement/deposit_receipts_form.h"
#include "settlement/health_record_form.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_follow_ups.h"
#include "settlement/settle_form.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"

namespace his::settlement {

namespace {

// Trims but keeps the case, so a caller that accepts lower-case values has to convert them itself.
QString P(const char* name, const char* def) { return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed(); }

bool On(const QString& v) { return v.toUpper() == QLatin1String("Y") || v.toUpper() == QLatin1String("M"); }

// The server's date and time of day.
std::pair<QString, QString> ServerNow(Database& db) {
  // Takes both parts from one row of the server's clock, so the workstation's own clock plays no
  // part in the age of a stay or in the dates passed on.
  QSqlQuery q = db.select(QStringLiteral("select SERVER_DATE(), SERVER_TIME() from DUAL"));
  q.next();
  return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

}  // namespace

// Runs the checks that can stop the settlement before RunSettlement is called; each refusal shows
// its own message and returns with the confirm button still enabled. The session's settle type,
// the bill state and the form's receipt fields are set along the way, because the later steps read
// them from there.
void TfrmZYSF_FYJS00::BtnConfirmClick() {
  Database& db = HisDb();
  YBRequest.RequestCount = 0;
  // type refers to the session's own value, so the choice below is stored for the other settlement
  // code as well. The boxes are tested in order, and self-pay is what remains when none is
  // checked.
  QString& type = SettleSession().SettleType;
  type = CBSFYBJS->isChecked()   ? kSettleInsurance
         : CBSFSYJS->isChecked() ? kSettleMaternity
         : CBSFBJJS->isChecked() ? kSettleHealthCare
                                 : kSettleSelfPay;
  const QString owner = CurrentOwnerValue().trimmed();
  const QString refusal = OwnerRefusal(owner, OwnerCount, P("ZY_SFYXYEMQHBJS", "N"), CBJSBFSYB->isChecked());
  if (!refusal.isEmpty()) return ShowWarningBox(refusal);
  if (Session().NonTaxBillOn == QLatin1String("Y") || Session().NonTaxBillOn == QLatin1String("M")) {
    const QString check = printing::CheckFPPrint(db, QStringLiteral("住院发票"), Session().OperatorId,
                                                 Session().NonTaxBillOn, P("ZY_SFQYXPJJK", "N"))
                              .trimmed();
    if (!check.isEmpty()) return ShowMessageBox(check, 0);
  }
  if (owner == kOwnerBaby) RefundsFollowDeposits() = true;
  // The number in the field may have been used since it was filled in, so the current one is read
  // again. Answering yes puts the new number into the field, which the checks below then test; no
  // ends the attempt.
  const QString current = cashier::GetCurrentFPNumber(db, Params().ReceiptNoMode, Session().OperatorId).trimmed();
  if (current != edFPH000->text().trimmed()) {
    if (!AskYesNo(QStringLiteral("发票序号[") + edFPH000->text() + QStringLiteral("]已被使用,请确认[是][否]重新生成新发票序号？新发票序号[") +
                      current + QStringLiteral("]"),
                  QStringLiteral("票据序号错误提示")))
      return;
    edFPH000->setText(current);
  }
  // Three things must come together for this refusal: the parameter starts with "Y", the receipt
  // number is "0", and ZY_SFTSDYZSFP is "N".
  if (P("ZY_PJWLYBNSY", "N").startsWith(QLatin1Char('Y')) && edFPH000->text().trimmed() == QLatin1String("0") &&
      P("ZY_SFTSDYZSFP", "N") == QLatin1String("N"))
    return ShowWarningBox(QStringLiteral("未领用票据不能操作系统！"));
  // A total that cannot be parsed counts as zero and passes here. Zero is dealt with later, since
  // a discharge and an interim settlement treat it differently.
  if (Money::parse(edHJJE00->text().trimmed()).value_or(Money()) < Money())
    return ShowCaptionedBox(QStringLiteral("打印提示"), QStringLiteral("合计金额小于零,不能进行结算!"), 0);
  YJJReceipts = QStringLiteral("0");
  YBRequest.PreSettleFlag = QStringLiteral("0");
  cashier::CallBillRecord& bill = SettleSession().CallBillInfo;
  // State 2 stops at once. From 0 up the number must belong to an issued range, unless it is "0".
  // State -1 moves on to the invoicing system, which has to be connected if it is in use.
  bill.BillState = cashier::GetEBillState(db, cashier::SessionEBillSettings());
  if (bill.BillState == 2)
    return ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("新财政发票远程连接失败,无法正常打印发票！"), BoxError);
  // The range the number comes from must have been issued to the service.
  if (bill.BillState >= 0 && bill.TransferMark.trimmed() != QLatin1String("1") &&
      edFPH000->text().trimmed() != QLatin1String("0"))
    return ShowCaptionedBox(QStringLiteral("错误"),
                            QStringLiteral("票据号[") + edFPH000->text() +
                                QStringLiteral("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
                            BoxError);
  const printing::KPSettings kp = printing::SessionKPSettings();
  if (kp.inUse() && bill.BillState == -1 && printing::ConnectKP(db, kp) == 0)
    return ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("连接开票系统不成功,请检查系统！"), BoxError);
  if (JSMode == kModeDischarge || JSMode == kModeAbsconded) {
    const QString t = CheckTraumaRegistration(db, LoadSettleLookupParams(), ZYID00, FBBH00.toInt());
    if (!t.isEmpty()) return ShowMessageBox(t, 0);
  }
  try {
    // Just the value 2 stops the settlement. With any other flag the cashier has seen the warning
    // and the work goes on.
    if (CheckHighPriceApprovals(QString::number(ZYID00)) == 2) return;
    RunSettlement(type);
  } catch (const std::exception& e) {
    // Rolls back what is still pending, so that a later action on the same connection cannot
    // commit half of this settlement.
    if (db.holdsWrites()) db.rollback();
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), QString::fromUtf8(e.what()));
    return;
  }
  // The handler above returns, so an attempt that ended in an exception logs no event.
  Session().EvalModuleCode = QStringLiteral("24");
  if (IsEvaluationModuleOn(Session().EvalModuleCode))
    LogEvaluationEvent(GetLocalIP(), QStringLiteral("住院出院结算"), double(BRID00), Session().OperatorId, double(JZDH00));
}

// Returns 0 when there is nothing to warn about, otherwise the flag after showing the warning.
// Flag 2 with one unapproved item gives 2; flag 2 with every item approved gives 0, and the
// settlement may proceed.
int TfrmZYSF_FYJS00::CheckHighPriceApprovals(const QString& stay) {
  Database& db = HisDb();
  const QString floor = P("ZY_CLXMSPDJSX", "0");
  const HighPriceItems items = ReadHighPriceItems(db, stay.toLongLong(), floor, ServerNow(db).first);
  if (items.flag <= 0 || items.unapproved.isEmpty()) return 0;
  ShowWarningBox(HighPriceWarning(floor, items));
  return items.flag;
}

// Clears what the last patient left, asks the remaining questions, then takes one of two ways: a
// positive StayTotal goes to the settlement engine, while a zero total in discharge, absconded or
// annual mode just registers the discharge. The follow-ups come after that, as they need the
// settlement number or the new state. Refusals return early after telling the cashier.
void TfrmZYSF_FYJS00::RunSettlement(const QString& settleType) {
  Database& db = HisDb();
  SettleSessionValues& s = SettleSession();
  // The insurance and settlement values live in the session and outlast this form's patient.
  // Without these resets a department code or single-disease amount could pass from one settlement
  // to the next.
  insurance::YB().YBSendDeptInfo = false;
  // Both start as "1" and are read again by the follow-ups at the end. A failed engine run turns
  // PrintSummaryBill to "0".
  DischargeRegistered = QStringLiteral("1");
  PrintSummaryBill = QStringLiteral("1");
  insurance::YB().YBDeptCode.clear();
  insurance::YB().YBDoctorIdNo.clear();
  s.DBZCode.clear();
  s.DBZName.clear();
  s.DBZQuotaAmount = s.DBZHospitalPart = Money();
  s.DBZQuotaSettleOn = false;
  const SettleLookupParams lookups = LoadSettleLookupParams();
  // The interface flag has to be read first, because the quota test and GetYNFlagByKind below take
  // it as input.
  s.DBZInterfaceFlag = GetDBZInterfaceFlag(db, ZYID00);
  s.DBZQuotaSettleOn = IsDBZQuotaSettle(db, lookups, s.DBZInterfaceFlag, ZYID00);
  s.CurInpatient.DBZStayAmount = GetDBZAmount(db, s.CurInpatient.DBZStayCode, QStringLiteral("1"), ZYID00);
  s.CurInpatient.DBZFlag =
      GetYNFlagByKind(s.DBZInterfaceFlag, s.CurInpatient.DBZStayCode, s.CurInpatient.DBZChosenCode, QStringLiteral("0"));
  // The total is the one on the screen. The admission category is looked up just for a positive
  // total and opens the confirm question further down.
  const Money total = Money::parse(edHJJE00->text().trimmed()).value_or(Money());
  const QString prefix =
      total > Money() ? insurance::GetStayAdmissionCategory(db, QStringLiteral("2"), ZYID00) : QString();
  // Stops a stay that carries a single-disease code while there is no interface for it and the
  // parameter is "Y"; the registration has to be cancelled first.
  if (s.DBZInterfaceFlag == kNoDBZInterface && !s.CurInpatient.DBZStayCode.isEmpty() &&
      P("ZY_DBZJSFPDYGS", "N").toUpper() == QLatin1String("Y"))
    return ShowCaptionedBox(QStringLiteral("单病种提示"),
                            QStringLiteral("该病人已登记单病种,但病种结算参数系统已关闭,不允许结算,请取消单病种登记!"), BoxError);
  const QString stayNo = PadRight(edZYH000->text().trimmed(), 12);
  // The first letter of the answer decides: "Y" refuses, "M" asks, anything else passes. mid(2)
  // drops that letter and the character after it, so "M,text" is shown as "text" with the question
  // added.
  const QString check = CheckCYJSData(db, JSMode, stayNo, JSZZRQ, BRID00, ZYID00);
  if (check.startsWith(QLatin1Char('Y')))
    return ShowCaptionedBox(QStringLiteral("结算校验提示"), check.mid(2), BoxError);
  if (check.startsWith(QLatin1Char('M')) &&
      !AskYesNo(check.mid(2) + QStringLiteral(" 是否继续结算？"), QStringLiteral("结算校验提示")))
    return;
  const QString later = patients::GetZRZYFYText(db, stayNo, QString::number(BRID00), patients::ZrzyfySettlement);
  if (!later.isEmpty()) return ShowCaptionedBox(QStringLiteral("择日费用提示"), later, BoxError);
  // Reaction "Y" with a message refuses. Reaction "M" does not stop the work: its message is
  // placed in the confirm question below, between the admission category and the mode.
  const patients::SfzhValidation id = patients::ValidateSFZH(db, P("ZY_JSSFZJYXZTS", "0,N"), insurance::YB().YBRequestSfzhao,
                                                             QStringLiteral("身份证"), FBBH00.toInt(), QString());
  if (id.reaction == QLatin1String("Y") && !id.message.isEmpty())
    return ShowCaptionedBox(QStringLiteral("身份证校验失败"), id.message + QStringLiteral("结算失败,请正确填写身份证后再结算!"),
                            BoxError);
  const QString idText = id.reaction == QLatin1String("M") ? id.message : QString();
  if (!AskYesNo(prefix + idText + QStringLiteral(" 确认对病人进行") + JSMode + QStringLiteral("吗? "), QStringLiteral("确认提示")))
    return;
  // The blood-fee reimbursement is asked and registered before the
  // settlement's own work begins.
  insurance::XFBXReply& blood = insurance::XFBXReplyValues();
  // The reply is a shared value, and its queryState is tested again after the engine has run.
  // Starting from a fresh one keeps an earlier patient's answer from being settled here.
  blood = insurance::XFBXReply{};
  blood.refundable = blood.waitOk = blood.queryState = QStringLiteral("0");
  if (XFBXAmount > Money()) {
    const auto [today, now] = ServerNow(db);
    insurance::QueryXFBX(edZYH000->text().trimmed(), AdmissionDate, today, QStringLiteral("2"), BRZJBH);
    blood.waitOk = insurance::IsXFBXReplyReady() ? QStringLiteral("1") : QStringLiteral("0");
    // A failed registration ends the attempt while the confirm button is still enabled, so the
    // cashier can try again.
    if (!RegisterXFBX(kXFBXQuery, QStringLiteral("Y"), ZYID00, Session().OperatorId, 0)) return;
    if (blood.queryState == QLatin1String("1")) {
      ShowMessageBox(QStringLiteral("姓名:[") + edBRXM00->text().trimmed() + QStringLiteral("]血费报销情况:状态") +
                         insurance::GetXFBXResultText(blood.queryState, QStringLiteral("1")) + QStringLiteral(" 可报销金额:") +
                         blood.refundable,
                     BoxPlain);
    } else {
      // With no refundable amount and no owner, the update after the engine has nothing to act on.
      blood.refundable = QStringLiteral("0");
      blood.ownerId.clear();
    }
  }
  // Keeps a second click from starting another settlement. From here on, a path that is to allow a
  // new attempt must enable the button itself.
  BtnConfirm->setEnabled(false);
  // Starts as the total on the screen. For discharge and absconded modes
  // CheckDischargeBeforeSettle replaces it with the sum read from the database, and that value
  // picks the branch below.
  StayTotal = total;
  if (JSMode == kModeDischarge || JSMode == kModeAbsconded) {
    // The hospitals listed (ids, comma-separated; none by default) remind the
    // cashier that a two-fee patient outside health care may still carry the
    // health-care bed fee; the settlement goes on.
    const QStringList twoFeeHospitals = P("ZY_LFFBJBRYYID", "").split(',', Qt::SkipEmptyParts);
    const bool listed = std::any_of(twoFeeHospitals.begin(), twoFeeHospitals.end(), [](const QString& id) {
      return id.trimmed() == Session().HospitalId.trimmed();
    });
    // An empty hospital list makes listed false, and the patient query is then not run.
    if (listed && db.scalar("select count(*) from BM_BRXXB0 where BRID00 = :b and YBLB00 = '3' and YBBRLB = '4'",
                            {{":b", BRID00}})
                          .toInt() > 0)
      ShowWarningBox(QStringLiteral("该病人是两费非保健病人，请确认床位费是否已经更改!"));
    // The check has already shown its message and decided about the button, so there is nothing to
    // add here.
    if (!CheckDischargeBeforeSettle()) return;
  }
  // A filled GSDJH0 marks a work-injury patient, who cannot settle in the middle of a stay.
  if (JSMode == kModeInterim && !GSDJH0.trimmed().isEmpty()) {
    BtnConfirm->setEnabled(true);
    return ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("社保工伤记帐收费病人不能中途结算!"), BoxError);
  }
  // An interim settlement needs an amount, whereas a discharge with zero goes on to the
  // registration branch.
  if (JSMode == kModeInterim && total.isZero()) {
    BtnConfirm->setEnabled(true);
    return ShowWarningBox(QStringLiteral("没用费用进行结算!"));
  }
  // Other fee categories keep the empty values set at the top. The second argument picks the
  // result: 0 for the department code, 1 for the doctor's id number.
  if (FBBH00 == QLatin1String("3")) {
    insurance::YB().YBSendDeptInfo = insurance::IsYBSchemeInList(insurance::SessionYBSettings(), YBMC00);
    insurance::YB().YBDeptCode = insurance::GetYBDeptCode(db, 0, ZYID00);
    insurance::YB().YBDoctorIdNo = insurance::GetYBDeptCode(db, 1, ZYID00);
  }
  insurance::YB().YBSendKind = insurance::GetYBSendType(db, YBMC00, BRID00);
  const QString ownerText = CBMYXM00->currentText().trimmed();
  const QString owner = CurrentOwnerValue().trimmed();
  if (StayTotal > Money()) {
    // "0" stands when the patient has no open deposits, and the dialog is then skipped.
    YJJReceipts = QStringLiteral("0");
    if (!OpenDepositReceipts(db, BRID00).empty()) {
      TfrmZYSF_SHOWYJJXX receipts(this);
      // At a discharge or for a baby the cashier sees the deposits but cannot change which ones
      // are used.
      if (JSMode == kModeDischarge || owner == kOwnerBaby) receipts.CLBox_YJJ000->setEnabled(false);
      receipts.SetYEXM00(ownerText);
      receipts.LoadYJJList(BRID00);
      // Nothing was written yet: the cashier may choose again at once.
      if (receipts.exec() != QDialog::Accepted) {
        BtnConfirm->setEnabled(true);
        return;
      }
      // Takes over the chosen list and closes it with a 0 entry unless the parameter is "Y":
      // "15,16" becomes "15,16,0".
      YJJReceipts = receipts.YJJList;
      if (P("ZY_CYJSSFTCYJJ", "N") != QLatin1String("Y")) YJJReceipts += QStringLiteral(",0");
    }
    // The engine is reached through a hook that may be empty, so it is tested before the call.
    if (!SettleRun().execute) {
      BtnConfirm->setEnabled(true);
      return ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("结算程序尚未安装,不能结算!"), BoxError);
    }
    const bool ok = SettleRun().execute(*this, settleType);
    // Stands before the test of ok on purpose: a failed settlement must be reported too. Success
    // sends state "1" and registers the reimbursement, failure sends "2" and registers the
    // reversal.
    if (blood.queryState == QLatin1String("1") && Money::parse(blood.refundable).value_or(Money()) > Money() &&
        !blood.ownerId.trimmed().isEmpty()) {
      const auto [today, now] = ServerNow(db);
      insurance::UpdateXFBXState(blood.ownerId, today, ok ? QStringLiteral("1") : QStringLiteral("2"),
                                 edZYH000->text().trimmed());
      RegisterXFBX(ok ? kXFBXReimbursed : kXFBXReversed, QStringLiteral("Y"), ZYID00, Session().OperatorId, JZDH00);
    }
    // Nothing was settled, so the follow-ups are skipped and the cashier may try again.
    if (!ok) {
      BtnConfirm->setEnabled(true);
      PrintSummaryBill = QStringLiteral("0");
      return;
    }
  } else if ((JSMode == kModeDischarge || JSMode == kModeAbsconded || JSMode == kModeAnnual) &&
             DischargeRegistered == QLatin1String("1")) {
    try {
      // A missing hook is thrown as a DbError so that the handler below reports it in the same way
      // as a failed registration.
      if (!SettleRun().registerDischarge) throw DbError(QStringLiteral("出院登记程序尚未安装"));
      SettleRun().registerDischarge(*this, ownerText);
    } catch (const DbError& e) {
      if (db.holdsWrites()) db.rollback();
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("病人出院登记操作失败,请稍候重新给病人做出院登记!"), e.text());
      BtnConfirm->setEnabled(true);
    }
  }
  // The change comes after the annual settlement, which still has to run under the old fee
  // category.
  if (DischargeRegistered == QLatin1String("1") && JSMode == kModeAnnual) ChangeToSelfPay();
  if (ReadmitSelfPay == QLatin1String("1")) {
    const auto [today, now] = ServerNow(db);
    // The values are matched to ReadmitInput by position. Several neighbours are of the same type,
    // so reordering the struct's fields would swap them without a compile error.
    ReadmitInput in{BRID00, ZYID00, edZYH000->text(), edBRXM00->text(), edBRXB00->text(), Session().OperatorId,
                    Session().OperatorName, today, now};
    const ReadmitResult r = ReadmitAsSelfPay(db, in);
    // The cashier sees the procedure's messages; the follow-ups are skipped and the form stays
    // open.
    if (!r.ok()) return ShowMessageDialog(QStringLiteral("操作失败"), r.message, r.detail);
  }
  // The rural scheme's data file follows the settlement's commit; a failure
  // leaves the settlement as it is (the receipt audit writes it again).
  try {
    // Has its own handler because an exception passed on to BtnConfirmClick would be shown as a
    // failure of the whole settlement.
    cashier::WriteHZYLDataFile(QString::number(BRID00), QString::number(ZYID00), QString::number(JZDH00));
  } catch (const std::exception&) {
    ShowMessageBox(QStringLiteral("生成农村合作医疗数据接口文件失败!,请到票据使用稽核窗口重新生成。"), BoxPlain);
  }
  // Sent for insured patients (FBBH00 "3") not settled as self-pay. Equal YBKH00 and YBID00 rule
  // it out unless ZY_NHBRCYJNHZH is "Y".
  if (P("ZY_YBCYJSHZDCSBASY", "N") == QLatin1String("Y") && FBBH00 == QLatin1String("3") && !CBJSBFSYB->isChecked() &&
      (YBKH00 != YBID00 || P("ZY_NHBRCYJNHZH", "N") == QLatin1String("Y")) && P("ZY_BASYZDFSSX", "N") == QLatin1String("N"))
    SendBasyAfterJS(JZDH00);
  if (owner != kOwnerBaby && PrintSummaryBill == QLatin1String("1")) AskPrintSummaryBill();
  OfferHealthRecord(this, FBBH00, edZYH000->text(), BRID00, ZYID00, JZDH00);
  if (DischargeRegistered == QLatin1String("1") && P("ZY_XSEYBDJ", "N").toUpper() == QLatin1String("Y") &&
      !CBJSBFSYB->isChecked() && FBBH00 == QLatin1String("3"))
    insurance::UploadNewbornYBCharges(JZDH00, ZYID00);
  // Closing comes last because the steps above still read the form's fields.
  if (DischargeRegistered == QLatin1String("1")) close();
}

// Serves both the annual settlement and the button for a direct change. It works in a transaction
// of its own and shows its own messages, so a caller needs just the result: true after the commit,
// false when the procedure refused or the database failed.
bool TfrmZYSF_FYJS00::ChangeToSelfPay() {
  Database& db = HisDb();
  const QString name = edBRXM00->text().trimmed();
  try {
    TransactionGuard tx(db);
    const QString stays = db.scalar("select YBZYCS from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", ZYID00}})
                              .toString()
                              .trimmed();
    StoredProc p(db, QStringLiteral("SP_ZY_BRFB00_EDIT00"));
    p.set("ad_BRID00", BRID00).set("ad_ZYID00", ZYID00).set("as_FBMC00", QStringLiteral("自费"));
    p.set("as_YBKH00", "0").set("as_YBID00", "0").set("as_YBLB00", QStringLiteral("自费")).set("as_BRZTQK", QString());
    p.set("as_BCKBCS", stays).set("as_ZYLSH0", "0").set("as_XM0000", name);
    p.set("ad_CZY000", Session().OperatorId).set("as_CZYXM0", Session().OperatorName);
    p.set("as_rylb00", QStringLiteral("普通")).set("as_tsbz00", "1");
    // These arguments have no value for a self-pay patient but are still handed over, as empty
    // texts.
    for (const char* empty : {"as_GSDJH0", "as_CSLX00", "as_DWMC00", "as_XZQH00", "as_DBLB00", "as_DBLBMC"})
      p.set(empty, QString());
    // "N" leaves the commit to tx. The early return on a refusal below therefore ends without one.
    p.set("as_COMMIT", "N");
    p.exec();
    if (!p.succeeded()) {
      ShowMessageDialog(QStringLiteral("操作失败"), p.userMessage(), p.systemMessage());
      return false;
    }
    tx.commit();
  } catch (const DbError& e) {
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  ShowCaptionedBox(QStringLiteral("修改成功"),
                   QStringLiteral("恭喜,在院医保病人“") + name + QStringLiteral("”费别成功改为“自费”!"), BoxPlain);
  return true;
}

void TfrmZYSF_FYJS00::btnZZF000Click() {
  if (!AskYesNo(QStringLiteral("确认直接将医保病人转为“自费”不发送医保吗,确认吗?"), QStringLiteral("医保直接转自费确认")))
    return;
  // Loads the patient again after a successful change, so the form does not go on working with the
  // old fee category. After a failure it is left as it was.
  if (ChangeToSelfPay()) LoadJSPatient(BRID00);
}

// Returns true when the discharge may go on; otherwise the cashier has been told or has declined.
// Hard refusals on diagnosis, state and loose prescriptions come before the questions, so nobody
// is asked about a stay that cannot settle anyway. It also refreshes StayTotal for RunSettlement.
bool TfrmZYSF_FYJS00::CheckDischargeBeforeSettle() {
  Database& db = HisDb();
  const DischargeCheckParams p = LoadDischargeCheckParams();
  // Returns false in every case, so a check can show its text and leave in one statement. An empty
  // caption selects the plain warning box, and enable false leaves the confirm button off.
  auto refuse = [this](const QString& caption, const QString& text, bool enable = true) {
    if (caption.isEmpty())
      ShowWarningBox(text);
    else
      ShowCaptionedBox(caption, text, 0);
    if (enable) BtnConfirm->setEnabled(true);
    return false;
  };
  // The diagnosis is looked up just when the parameters require one.
  if (MainDiagnosisRequired(p, ViewFBBH00, YBLB00, SFXNH0) && !HasMainDiagnosis(db, ZYID00))
    return refuse(QStringLiteral("提示"), QStringLiteral("该病人没有录入主要诊断(出院诊断)信息，不能进行出院结算！"));
  // The state is read from the database again because the ward may have changed it since the
  // patient was loaded.
  if (!StayMaySettle(db, p, ZYID00))
    return refuse(QStringLiteral("系统提示"), QStringLiteral("该病人的状态已发生变化，请退出本窗口稍候再试！"));
  if (LoosePrescriptions(db, p, ZYID00) > 0)
    return refuse({}, QStringLiteral("该病人有零散处方未领取，请到药房领药操作，或者返回病区退费处理。"));
  const QString open = OpenItemsText(db, p, ZYID00);
  const QString otherDept = OtherDeptItemsText(db, p, ZYID00, OtherDeptCheck == QLatin1String("Y"));
  // Open items are judged in three steps: unbilledStops "Y" refuses outright, items from
  // medical-tech departments refuse next, and what is left is put to the cashier as a question.
  if (!open.isEmpty()) {
    if (p.unbilledStops == QLatin1String("Y"))
      return refuse(QStringLiteral("提示"), QStringLiteral("该住院病人还有") + open +
                                               QStringLiteral("请先叫病人回病区,将医嘱药品记账或发药后再进行出院结算!"));
    if (!otherDept.isEmpty())
      return refuse(QStringLiteral("提示"), QStringLiteral("该住院病人还有医技科室开单的") + otherDept +
                                               QStringLiteral("请先将医嘱或药品记账或发药后再进行出院结算!"));
    if (!AskYesNo(QStringLiteral("该住院病人还有") + open + QStringLiteral("是否继续进行结算吗?"), QStringLiteral("结算确认"))) {
      BtnConfirm->setEnabled(true);
      return false;
    }
  }
  // Read after the item checks and straight from the database, so charges added since the form was
  // loaded are included.
  StayTotal = StayChargeTotal(db, ZYID00);
  if (StayTotal.isZero()) {
    bool cancelQuestion = true;
    // With cancelling not allowed, a zero stay older than a day is refused and a younger one still
    // gets the question below. Otherwise zeroSelfPay "Y" lets a patient with ViewFBBH00 "1" skip
    // the question and be discharged without charges.
    if (p.cancelAllowed == QLatin1String("N")) {
      const auto [today, now] = ServerNow(db);
      auto [admitDate, admitTime] = StayAdmittedAt(db, ZYID00);
      // The form's own admission date takes precedence when filled. Date and time are replaced
      // together so that they come from the same source.
      if (!AdmitDate.isEmpty()) std::tie(admitDate, admitTime) = std::pair{AdmitDate, AdmitTime};
      if (OlderThanADay(admitDate, admitTime, today, now))
        return refuse(QStringLiteral("提示"), QStringLiteral("该住院病人已经入院时间超过24小时，不能出院"), false);
    } else if (p.zeroSelfPay == QLatin1String("Y") && ViewFBBH00 == QLatin1String("1")) {
      cancelQuestion = false;
    }
    if (cancelQuestion) {
      if (!AskYesNo(QStringLiteral("病人住院期间没有发生费用，不能出院！是否要取消入院？"), QStringLiteral("系统提示")))
        return false;
      // Pending writes are dropped first, so that the commit in CloseStayWithoutCharges cannot
      // carry them along.
      if (db.holdsWrites()) db.rollback();
      CloseStayWithoutCharges(db, ZYID00, BRID00, Session().OperatorId);
      ShowWarningBox(QStringLiteral("请使用\"取消病人入院登记\"菜单进行取消入院操作"));
      // False even though the closing worked: the stay is back in the ward and must not be settled
      // now.
      return false;
    }
  }
  // One open account is accepted; from two on the discharge is refused.
  if (OpenAccountCount(db, BRID00) > 1)
    return refuse(QStringLiteral("系统提示"),
                  QStringLiteral("病人有多个账户,不能办理出院手续!请将其它账户结清后,再进行本操作！"));
  // This is a comparison of texts: an empty number or "0" fails it, while "123" passes. Unlike the
  // check at the top, a missing diagnosis or operation record can be waved through here.
  if (p.askDiagnoses == QLatin1String("Y") && YBZYH0.trimmed() > QLatin1String("0")) {
    if (!HasMainDiagnosis(db, ZYID00) &&
        !AskYesNo(QStringLiteral("该病人没有录入主要诊断信息，是否继续办理出院结算？"), QStringLiteral("系统提示"))) {
      BtnConfirm->setEnabled(true);
      return false;
    }
    if (!HasOperationRecord(db, ZYID00) &&
        !AskYesNo(QStringLiteral("该病人没有录入手术麻醉信息，是否继续办理出院结算？"), QStringLiteral("系统提示"))) {
      BtnConfirm->setEnabled(true);
      return false;
    }
  }
  // Concerns work-injury patients alone; an empty GSDJH0 passes whatever WorkInjuryDaysPassed
  // says.
  if (!GSDJH0.trimmed().isEmpty() && !WorkInjuryDaysPassed)
    return refuse(QStringLiteral("系统提示"),
                  QStringLiteral("社保工伤病人费用申报日至今还没超过社保中心费用审批天数，不能办理出院手续！"));
  return true;
}

}  // namespace his::settlement
