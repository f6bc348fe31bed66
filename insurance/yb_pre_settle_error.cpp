/*
 * Passes an error text, cut to 255 GBK bytes, to a stored procedure and returns nothing on success
 * or a failure line ending in the procedure's two messages.
 */
#include "insurance/yb_pre_settle_error.h"

#include "core/db/stored_proc.h"
#include "insurance/yb_exchange_service.h"

namespace his::insurance {

QString SaveYBPreSettleError(Database& db, const QString& text, qint64 stayId) {
  StoredProc p(db, QStringLiteral("SP_ZY_YBYJS0_ERROR0"));
  p.set("ad_ZYID00", stayId).set("as_YJSJG0", CutToBytes(text, 255, "GBK"));
  p.set("as_YHMSG0", QString()).set("as_SYSMSG", QString());
  p.exec();
  if (p.succeeded()) return {};
  return QStringLiteral("●×失败! 保存预结算错误信息失败!") + p.userMessage() + p.systemMessage();
}

}  // namespace his::insurance
