/*
 * Records a blood-fee reimbursement through the procedure SP_ZY_XFBXDJ and hands its two reply
 * messages back to the caller.
 */
#include "settlement/settle_follow_ups.h"

#include "core/db/stored_proc.h"

namespace his::settlement {

QString XFBXInsideWorkText() {
  return QStringLiteral("血费报销登记不能在未完成的结算操作中进行,请在结算提交后再登记!");
}

ProcRefusal RegisterXFBX(Database& db, const XFBXRegistration& r) {
  // A flag other than N counts as committing, a blank one included; " n " passes as N. Checked
  // before the call, so the open work is left untouched.
  if (r.commit.trimmed().toUpper() != QLatin1String("N") && db.holdsWrites())
    return {XFBXInsideWorkText(), QStringLiteral("SP_ZY_XFBXDJ")};
  StoredProc p(db, QStringLiteral("SP_ZY_XFBXDJ"));
  p.set("ad_ZYID00", double(r.stay))
      .set("ad_JZY000", double(r.operatorId))
      .set("ad_JZDH00", double(r.settlementNo))
      .set("ad_XFBXJE", r.amount.toVariant())
      .set("ad_XFBXID", r.recordId)
      .set("ad_XFBXJG", r.result)
      .set("ad_COMMIT", r.commit)
      .set("ad_CZLX00", r.kind)
      .set("as_YHMSG0", QString())
      .set("as_SYSMSG", QString());
  p.exec();
  return {p.userMessage(), p.systemMessage()};
}

}  // namespace his::settlement
