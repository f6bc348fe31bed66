/*
 * Turns the fields a window filled into the answers the steps work from (which charges to read,
 * whether the stay is insured, whether a discharge follows), and backs the prompts that have a
 * default by handing them to the session's shared helpers.
 */
#include "settlement/settle_run.h"

#include "core/base/text_helpers.h"
#include "core/devices/printer_switch.h"
#include "core/devices/voice_show.h"
#include "core/messages/messages.h"

namespace his::settlement {

ChargeScope SettlementRun::Scope() const {
  ChargeScope scope;
  scope.patient = BRID00;
  scope.account = JFLBID;
  scope.stay = ZYID00;
  scope.inpatientNo = inpatientNo.trimmed();
  // Outside interim mode a filled JSZZRQ counts only with LimitByCutoff "Y"; a discharge with "N"
  // leaves scope.cutoff as it started.
  if (mode == kModeInterim || LimitByCutoff == QLatin1String("Y")) scope.cutoff = JSZZRQ.trimmed();
  scope.ownerText = ownerText;
  scope.ownerValue = ownerValue.isEmpty() ? kOwnerAll : ownerValue;
  return scope;
}

bool SettlementRun::Insured() const {
  const QString t = YBZYH0.trimmed();
  return !t.isEmpty() && t != QLatin1String("0");
}

// int() cuts the fraction off rather than rounding: a parsed 3.7 gives 3.
int SettlementRun::Fee() const { return int(StrToFloatSafe(FBBH00)); }

bool SettlementRun::DischargeMode() const {
  return mode == kModeDischarge || mode == kModeAbsconded || mode == kModeAnnual;
}

// The his:: is needed: a bare AskYesNo would find this method first and call itself without end.
bool SettlePrompts::AskYesNo(const QString& text, const QString& caption) { return his::AskYesNo(text, caption); }

void SettlePrompts::Box(const QString& caption, const QString& text, int icon) { ShowCaptionedBox(caption, text, icon); }

void SettlePrompts::Info(const QString& text) { ShowInfoBox(text); }

void SettlePrompts::Dialog(const QString& caption, const QString& message, const QString& detail) {
  ShowMessageDialog(caption, message, detail);
}

void SettlePrompts::DbErrorDialog(const QString& caption, const QString& message, const QString& detail) {
  ShowDbError(caption, message, detail);
}

void SettlePrompts::Announce(const QString& kind, const QString& text) { SendVoiceShowRequest(kind, text); }

void SettlePrompts::UsePrinter(const QString& name) { SetDefaultPrinter(name); }

}  // namespace his::settlement
