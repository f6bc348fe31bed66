#pragma once
// The finance office's audits: service half. The charge items of a period
// summed per item and reduction mark or listed line by line, the changes
// made to charges by kind, the payment-method totals of handed-in payments
// and a hand-in slip's detail. Every typed value reaches SQL as a bind; the
// inpatient number as its fixed-width column keeps it. Nothing is written
// and nothing is left open.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"

namespace his::report_framework {

struct ChargeItemFilter {
  ReportPeriod period;  // of the charge documents
  QString operatorName;  // empty: every operator
  QString ward;          // "所有病区" or empty: every ward
};
// Per item code, name and reduction mark ("减免", "优惠", " "): XMBH00,
// XMMC00, JMBZ00, HJJE00, SL0000, ordered by name. Throws DbError.
GridRowSet ChargeItemSummary(Database& db, const ChargeItemFilter& f);
// Each line with its ward, stay and document operator: BMMC00, ZYH000,
// XM0000, RYCWH0, XMMC00, XMDJ00, XMSL00, HJJE00, CZYXM0, CZRQ00, CZSJ00,
// JMJE00, JMSHR0, JMYY00, CXBZ00. Throws DbError.
GridRowSet ChargeItemDetail(Database& db, const ChargeItemFilter& f);

// The kinds of change, as the drop-down names them.
const QStringList& ChargeChangeKinds();
inline const QString kPendingItemReductions = QStringLiteral("未记账发票项目减免");
struct ChargeChangeFilter {
  QString kind;
  QDate fromDate, toDate;
  QString operatorName;  // empty: every operator
  QString inpatientNo;   // empty: every stay
  QString branch;        // YYID00; "0", "-1" or empty: every branch
};
// The select of the kind's changes by day and inpatient number; of the
// pending item reductions by the stay's ward, without day or operator. An
// unknown kind selects nothing.
void ComposeChargeChanges(const ChargeChangeFilter& f, QString& sql, Binds& binds);

struct HandedInFilter {
  ReportPeriod period;
  QString cashier;  // as typed: a text of blanks is a cashier nobody is
};
// The select of the handed-in payments (JKBID0 not 0) of the period.
void ComposeHandedInPayments(const HandedInFilter& f, QString& sql, Binds& binds);
// Their totals by way of payment, from VW_ZY_SFYJK0 (cash takes the bank
// card deposits given back) or from the payments as they are.
std::vector<std::pair<QString, Money>> HandedInTotals(Database& db, const HandedInFilter& f, bool cardRefundsAsCash);
// "合计:" followed by "name:amount元  " for each way.
QString HandedInTotalText(const std::vector<std::pair<QString, Money>>& totals);
// One hand-in slip as vw_zy_jkb000 shows it. Throws DbError.
GridRowSet HandInSlipRows(Database& db, qint64 slip);

}  // namespace his::report_framework
