/*
 * Preselects the settlement kind in passes where a later one overrides an earlier: the insured
 * default, maternity, the switched-off maternity interface, then the third scheme. The maternity
 * rules are looked up only when the admission itself does not already say maternity.
 */
#include "settlement/settle_kind_options.h"

#include "insurance/yb_rules_service.h"

namespace his::settlement {

SettleKindOptions ChooseSettleKind(Database& db, const insurance::YBExchangeSettings& s, const SettleKindInputs& in) {
  SettleKindOptions o;
  // A stay that is not insured keeps the struct's defaults: no panel, self-pay, no reversal.
  if (in.fee != 3) return o;
  o.panelShown = true;
  o.noReversal = false;
  o.checked = SettleKind::Ordinary;
  const QString& cat = in.admissionCategory;
  const bool maternityAdmission = in.interfaceKindUpper == QLatin1String("SY") || cat == QStringLiteral("生育") ||
                                  cat == QStringLiteral("生育实时刷卡住院") ||
                                  (in.workInjuryIsMaternity && cat == QStringLiteral("工伤"));
  const bool maternityOff = s.paramGSSYJKQY == QLatin1String("N");
  if (maternityAdmission) {
    o.checked = SettleKind::Maternity;
    o.setInterfaceKind = true;
    o.interfaceKind = maternityOff ? QString() : QStringLiteral("sy");
  } else {
    o.syInterface = insurance::UsesSYInterface(db, s, in.patient);
    if (o.syInterface) {
      o.mainDiagnosis = insurance::GetMainDiagnosisCode(db, in.stay, in.patient);
      o.syDisease = insurance::IsSYDisease(db, s, o.mainDiagnosis);
      if (o.syDisease) o.checked = SettleKind::Maternity;
    }
  }
  if (in.maternityOffUnchecks && maternityOff) {
    if (o.checked == SettleKind::Maternity) o.checked = SettleKind::Ordinary;
    // Done even when maternity was not checked, so an empty interface kind is reported for
    // ordinary stays too.
    o.setInterfaceKind = true;
    o.interfaceKind.clear();
  }
  o.thirdEnabled = in.thirdSchemeParam == QLatin1String("Y");
  // A member is moved to the third scheme even from maternity, while an interface kind set above
  // stays set.
  if (o.thirdEnabled && in.thirdSchemeMember == QLatin1String("1")) o.checked = SettleKind::Third;
  if (!o.thirdEnabled && o.checked == SettleKind::Third) o.checked = SettleKind::Ordinary;
  return o;
}

}  // namespace his::settlement
