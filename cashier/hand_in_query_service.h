#pragma once
// TfrmZYSF_SFY000_Cir000 "住院收费员缴款查询": service half. The registered
// hand-ins of a window (VW_ZY_JKB000), their totals and accounting figures,
// their payments, and the reprint of a slip on a new paper.
// No widgets, no session globals. Throws DbError.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "cashier/hand_in_registration_service.h"
#include "core/db/database.h"

namespace his::cashier {

struct HandInQuery {
  QDateTime from, to;
  QString cashierName;  // SFYXM0 as typed; empty for all
  QString branchId;     // "0" for all
};

// The rows by hand-in; each row holds the view's columns by name.
QList<QVariantMap> LoadHandIns(Database& db, const HandInQuery& query);
// "   合计：  现金:...元  、银行卡或转账:...元    微信:...元  、支付宝:...元 ".
QString HandInTotalsText(Database& db, const HandInQuery& query);
// "(缴款单号：n)  银行收入：0.00 ,微信：0.00 ,支付宝：0.00 ,医保结算：0.00 ,实交金额：0.00".
QString HandInStatusText(Database& db, const QString& handIn);
// The payments of the hand-in; none for a text that is no hand-in number.
QList<QVariantMap> LoadHandInPayments(Database& db, const QString& handIn);

// SP_ZY_FPBD00_REG000 operation "3" on the slip paper, committed on success.
HandInResult ReprintHandInSlip(Database& db, qint64 slipPaper, const QString& serial, int operatorId,
                               const QString& operatorName);

}  // namespace his::cashier
