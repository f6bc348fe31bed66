/*
 * Writes an admission request for the insurer's front end and waits for its answer. The folders
 * are checked first, then the request is built from the session's exchange values and the
 * database, saved and waited for. A step that fails returns false and leaves *serial untouched.
 */
#include "settlement/yb_admission_register.h"

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_session.h"

namespace his::settlement {

bool RegisterStayYBAdmission(const QString& kind, const YBAdmissionStay& stay, const QString& identityNo,
                             QString* serial) {
  const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  if (const QString refusal = CheckYBAdmissionFolders(settings); !refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), refusal, BoxPlain);
    return false;
  }
  insurance::YBExchangeValues& yb = insurance::YB();
  insurance::YBRequestFile request(QStringLiteral("[rydj]"));
  request.add(QStringLiteral("sfzhao"), identityNo);
  try {
    for (const QString& line : YBAdmissionLines(HisDb(), settings, yb, stay, HisDb().serverNow().time()))
      request.addLine(line);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保入院登记失败！"), e.text());
    return false;
  }
  // The third folder is taken only for kKindThirdFolder with a bjDir that is not blank; a bjDir of
  // spaces falls back to the folder YBAdmissionFolder picks for the scheme.
  const QString folder = kind == insurance::kKindThirdFolder && !settings.bjDir.trimmed().isEmpty()
                             ? settings.bjDir
                             : YBAdmissionFolder(settings, yb, stay.ruralFlag);
  if (!insurance::SaveYBRequest(request, folder)) return false;
  insurance::YBWaitOptions options;
  options.kind = kind;
  if (insurance::WaitForYBReply(QStringLiteral("Timer_RYDJ"), options) != insurance::YBWaitResult::Ok) return false;
  *serial = yb.YBReplyZylsh.trimmed();
  return true;
}

}  // namespace his::settlement
