/*
 * Gathers the cashier's answers in a fixed order (rural questions, disease codes, bed days) and
 * stores them in the settlement run. The chosen disease code also goes into the shared values
 * behind insurance::YB(). AskDBZAmounts reads the insurer's reply from those same shared values,
 * so it belongs after the reply has been taken in, while AskDBZSplit needs run.split filled first.
 * The WindowSettlePrompts methods pass each prompt on to a free function, most of them with the
 * window as parent.
 */
#include "settlement/yb_settle_inputs.h"

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "settlement/dbz_split_form.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"

namespace his::settlement {

namespace {

bool ParamIs(const QString& name, const char* value) {
  return StoreParam(name, QStringLiteral("N")) == QLatin1String(value);
}

}  // namespace

void AskYBSettleInputs(SettlementRun& run) {
  SettleRunValues& v = run.values;
  insurance::YBExchangeValues& yb = insurance::YB();
  // 1. The rural scheme's own questions.
  if (run.YBKH00.trimmed() == run.YBID00.trimmed() || run.SFXNH0 == QLatin1String("1")) {
    // The card number is asked for only when both parameters are "Y"; otherwise the working pair
    // InsuredId2 and CardNo2 is not touched here.
    if (ParamIs(QStringLiteral("ZY_NHBRCYJNHZH"), "Y") && ParamIs(QStringLiteral("ZY_YBCYJSHZDCSBASY"), "Y")) {
      QString typed;
      ShowInputBoxDefault(QStringLiteral("请输入该合作医疗病人的医疗证号:"), run.YBID00, &typed);
      run.RuralCardNo = typed.trimmed();
      // One typed number replaces both the insured id and the card number of the working pair. A
      // blank answer falls back to YBID00 and YBKH00, which are themselves never overwritten.
      run.InsuredId2 = run.RuralCardNo.isEmpty() ? run.YBID00 : run.RuralCardNo;
      run.CardNo2 = run.RuralCardNo.isEmpty() ? run.YBKH00 : run.RuralCardNo;
    }
    if (ParamIs(QStringLiteral("ZY_CYJSSFTSSNBBR"), "Y"))
      run.ProvincialRural = AskYesNo(QStringLiteral("是否省农保病人？"), QStringLiteral("选择")) ? QStringLiteral("Y")
                                                                                                   : QStringLiteral("N");
    // A CSLX00 that is already set is kept without asking; "S" or "M" is filled in only when it is
    // empty.
    if (ParamIs(QStringLiteral("ZY_XNHCSLX"), "YN") && run.CSLX00.isEmpty())
      run.CSLX00 = AskYesNo(QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？"), QStringLiteral("选择"))
                       ? QStringLiteral("S")
                       : QStringLiteral("M");
  }
  // 2. The disease codes. The special diseases' dialog answers through the
  // program's settlement values, as it does for charge entry.
  auto chooseSpecialDiseases = [&] {
    // The shared codes must be seeded before the dialog opens, and are read back after it closes,
    // because its answer travels through them.
    SettleSessionValues& shared = SettleSession();
    shared.SpecialDiseaseCodes = v.SpecialDiseaseCodes;
    TfrmZYSF_InputBox dialog;
    dialog.DiagZYID00 = run.ZYID00;
    dialog.LoadTSBZList(run.YBZXLB);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    v.SpecialDiseaseCodes = shared.SpecialDiseaseCodes;
    // Only an accepted dialog passes its codes to the request. A cancelled one clears them, so the
    // block below puts the default disease code into both the request and the run.
    if (chosen) yb.YBDiagCode = v.SpecialDiseaseCodes;
    else yb.YBDiagCode.clear();
    if (yb.YBDiagCode.isEmpty()) {
      yb.YBDiagCode = insurance::GetYBDefaultDiseaseCode(run.BRID00, run.ZYID00);
      v.SpecialDiseaseCodes = yb.YBDiagCode;
    }
  };
  if (v.CurInpatient.DBZFlag != QLatin1String("Y")) {
    chooseSpecialDiseases();
  } else {
    TfrmZYSF_InputBox dialog;
    dialog.SetDBZPage(QStringLiteral("0"));
    dialog.SetDBZBM0(v.DBZRegCode);
    dialog.PrepareDBZPage(run.ZYID00);
    // Cancelling keeps the earlier DBZCode and DBZChosenCode, and the quota below is still read
    // for whatever DBZChosenCode holds.
    if (dialog.exec() == QDialog::Accepted) {
      v.DBZCode = dialog.ChosenDBZBM0;
      v.DBZName = dialog.ChosenDBZMC0;
      v.CurInpatient.DBZChosenCode = v.DBZCode;
    }
    try {
      v.DBZQuotaAmount = GetDBZAmount(HisDb(), v.CurInpatient.DBZChosenCode, QStringLiteral("1"), run.ZYID00);
    } catch (const DbError& e) {
      // A failed read must not leave an earlier disease's quota behind, so it becomes zero; the
      // cashier is told and the inputs go on.
      v.DBZQuotaAmount = Money();
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取单病种定额失败！"), e.text());
    }
    // With no single disease code at all, the stay is coded by special diseases, as if it were not
    // flagged for a single disease.
    if (v.DBZCode.isEmpty()) chooseSpecialDiseases();
  }
  // 3. The bed days.
  const insurance::BedDays days = insurance::AskYBBedDays();
  run.request.OrdinaryBedDays = days.ordinary;
  run.request.InfectiousBedDays = days.infectious;
}

RQDDiseaseAmounts AskDBZAmounts(QWidget* parent, Database& db, const SettlementRun& run) {
  const SettleRunValues& v = run.values;
  const insurance::YBExchangeValues& r = insurance::YB();
  TfrmZYSF_InputBox box(parent);
  box.SetDBZHDJE(v.DBZQuotaAmount);
  box.SetBCBXF0(r.YBReplyBcbxf);
  box.SetHJJE00(run.totalShown);
  box.SetJJZFE0(r.YBReplyJjzfe);
  box.SetGRZFE0(r.YBReplyGrzfe);
  box.SetZHZFE0(r.YBReplyZhzfe);
  box.SetYNZFJE(v.DBZHospitalPart);
  box.SetBCYLJZ(r.YBReplyAmounts[1]);
  box.SetDBZTitle(QStringLiteral("病种编码:") + v.DBZCode + QStringLiteral(" 病种名称:") + v.DBZName);
  // Page "1" shows the amounts, where AskYBSettleInputs uses page "0" to pick the disease. Page
  // and code are set before PrepareDBZPage, as they are there.
  box.SetDBZPage(QStringLiteral("1"));
  box.SetDBZBM0(v.DBZCode);
  box.PrepareDBZPage(run.ZYID00);
  // The reads that filled the page may have left a transaction open; none
  // stays open while the cashier weighs the amounts.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  RQDDiseaseAmounts a;
  // The two amounts are copied even when the dialog is cancelled, so a caller has to look at ok
  // before using them.
  a.ok = box.exec() == QDialog::Accepted;
  a.hospitalPaid = box.NewYYZFJE;
  a.personal = box.NewGRZFE0;
  return a;
}

QString AskDBZSplit(QWidget* parent, const SettlementRun& run) {
  TFrmZYSF_DBZSJCF dialog(parent);
  dialog.SetBRZFY0(run.totalShown);
  dialog.SetDBZBM0(run.values.DBZCode);
  dialog.SetDBZDJH(QString::number(run.split.diseaseDoc));
  dialog.SetDBZJE0(run.split.diseaseAmount);
  dialog.SetFBZDJH(QString::number(run.split.otherDoc));
  dialog.SetFBZJE0(run.split.otherAmount);
  dialog.LoadDBZSplit(run.ZYID00);
  // The exec result is not used: the choice, including none, comes from Result().
  dialog.exec();
  return dialog.Result();
}

void WindowSettlePrompts::AskRequestInputs(SettlementRun& run) { AskYBSettleInputs(run); }

RQDDiseaseAmounts WindowSettlePrompts::AskDBZAmounts(const SettlementRun& run) {
  // The namespace prefix is needed: inside the class the plain name finds this method, which hides
  // the free function and takes other arguments.
  return settlement::AskDBZAmounts(w_, HisDb(), run);
}

QString WindowSettlePrompts::AskDBZSplit(const SettlementRun& run) { return settlement::AskDBZSplit(w_, run); }

TopUpAsked WindowSettlePrompts::AskTopUp(Database& db, const TopUpRequest& request) {
  return settlement::AskTopUp(w_, db, request);
}

RefundChoice WindowSettlePrompts::AskRefundWays(Database& db, const DueBackRequest& request) {
  return ChooseMoneyDueBack(w_, db, request);
}

}  // namespace his::settlement
