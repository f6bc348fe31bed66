/*
 * Keeps the settlement values that windows share in one object, built at the first call, and puts
 * them back to their start.
 */
#include "settlement/settle_session.h"

#include "insurance/yb_exchange.h"

namespace his::settlement {

SettleSessionValues& SettleSession() {
  static SettleSessionValues values;
  return values;
}

void ClearSettleSessionValues() {
  SettleSessionValues& s = SettleSession();
  s.SettleType = kSettleSelfPay;
  for (QString* serial : {&s.YBUploadZylsh, &s.YBMaternityZylsh, &s.YBUploadDjlsh, &s.YBMaternityDjlsh,
                          &s.YBThirdDjlsh, &s.YBReversalDjlsh, &s.YBMaternityReversalDjlsh, &s.YBThirdReversalDjlsh})
    *serial = QStringLiteral("0");
  // This serial lives in the insurance exchange's own set, so the loop above cannot reach it.
  insurance::YB().YBRequestThirdZylsh = QStringLiteral("0");
  s.BJStageOneAmounts = {};
  s.BJStageTwoAmounts = {};
}

}  // namespace his::settlement
