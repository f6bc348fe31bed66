// TfrmZYSF_FYJS00::PrepareYBSettleInputs: the cashier's part of an insurance
// charge request (see settle_form.h).
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "insurance/bed_days_form.h"
#include "insurance/diagnosis_code_form.h"
#include "insurance/yb_exchange.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_form.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"

namespace his::settlement {

namespace {

bool ParamIs(const QString& name, const char* value) {
  return StoreParam(name, QStringLiteral("N")) == QLatin1String(value);
}

}  // namespace

void TfrmZYSF_FYJS00::PrepareYBSettleInputs() {
  SettleSessionValues& ss = SettleSession();
  insurance::YBExchangeValues& yb = insurance::YB();
  // 1. The rural scheme's own questions.
  if (YBKH00.trimmed() == YBID00.trimmed() || SFXNH0 == QLatin1String("1")) {
    if (ParamIs(QStringLiteral("ZY_NHBRCYJNHZH"), "Y") && ParamIs(QStringLiteral("ZY_YBCYJSHZDCSBASY"), "Y")) {
      QString typed;
      ShowInputBoxDefault(QStringLiteral("请输入该合作医疗病人的医疗证号:"), YBID00, &typed);
      RuralCardNo = typed.trimmed();
      InsuredId2 = RuralCardNo.isEmpty() ? YBID00 : RuralCardNo;
      CardNo2 = RuralCardNo.isEmpty() ? YBKH00 : RuralCardNo;
    }
    if (ParamIs(QStringLiteral("ZY_CYJSSFTSSNBBR"), "Y"))
      ProvincialRural = AskYesNo(QStringLiteral("是否省农保病人？"), QStringLiteral("选择")) ? QStringLiteral("Y")
                                                                                               : QStringLiteral("N");
    if (ParamIs(QStringLiteral("ZY_XNHCSLX"), "YN") && CSLX00.isEmpty())
      CSLX00 = AskYesNo(QStringLiteral("农合病人是否实时结算: 是(Y) 实时结算,否(N) 传明细？"), QStringLiteral("选择"))
                   ? QStringLiteral("S")
                   : QStringLiteral("M");
  }
  // 2. The disease codes.
  auto chooseSpecialDiseases = [&] {
    TfrmZYSF_InputBox dialog;
    dialog.DiagZYID00 = ZYID00;
    dialog.LoadTSBZList(YBZXLB);
    if (dialog.exec() == QDialog::Accepted) yb.YBDiagCode = ss.SpecialDiseaseCodes;
    else yb.YBDiagCode.clear();
    if (yb.YBDiagCode.isEmpty()) {
      yb.YBDiagCode = insurance::GetYBDefaultDiseaseCode(BRID00, ZYID00);
      ss.SpecialDiseaseCodes = yb.YBDiagCode;
    }
  };
  if (ss.CurInpatient.DBZFlag != QLatin1String("Y")) {
    chooseSpecialDiseases();
  } else {
    TfrmZYSF_InputBox dialog;
    dialog.SetDBZPage(QStringLiteral("0"));
    dialog.SetDBZBM0(ss.DBZRegCode);
    dialog.PrepareDBZPage(ZYID00);
    if (dialog.exec() == QDialog::Accepted) {
      ss.DBZCode = dialog.ChosenDBZBM0;
      ss.DBZName = dialog.ChosenDBZMC0;
      ss.CurInpatient.DBZChosenCode = ss.DBZCode;
    }
    try {
      ss.DBZQuotaAmount = GetDBZAmount(HisDb(), ss.CurInpatient.DBZChosenCode, QStringLiteral("1"), ZYID00);
    } catch (const DbError& e) {
      ss.DBZQuotaAmount = Money();
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取单病种定额失败！"), e.text());
    }
    if (ss.DBZCode.isEmpty()) chooseSpecialDiseases();
  }
  // 3. The bed days.
  const insurance::BedDays days = insurance::AskYBBedDays();
  PTBCTS = days.ordinary;
  CRBCTS = days.infectious;
  YBRequest.OrdinaryBedDays = PTBCTS;
  YBRequest.InfectiousBedDays = CRBCTS;
}

}  // namespace his::settlement
