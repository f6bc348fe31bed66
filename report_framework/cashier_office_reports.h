#pragma once
// The cashier office's hand-in reports on the report window shape:
// TfrmZYSF_SFYJK_BaoBiao "住院收费员缴款统计" (one row a hand-in slip of the
// period, its document shown again, the operator's column choice kept) and
// TfrmMZSF_SFYJKB_RBB000 "收费员现金缴款报表" (the hand-in day report of one
// cashier or all); TfrmZYSF_XJSRRBB_KJPZ00 "收费员现金收入审核表" and
// TfrmZYSF_SFYJKTJ "收费员缴款统计(会计格式)", the hand-ins of a period by
// accounting line with a column per cashier. Each is its declaration plus
// its handlers.
#include "core/db/money.h"
#include "report_framework/report_window.h"

namespace his::report_framework {

ReportSpec HandInSlipStatisticsSpec();
ReportSpec CashHandInReportSpec();
ReportSpec CashIncomeAuditSpec();
ReportSpec AccountingFormatSpec();

// The windows as the main window opens them (object names as the forms').
TfrmReportWindow* NewHandInSlipStatistics(Database& db);
TfrmReportWindow* NewCashHandInReport(Database& db);
TfrmReportWindow* NewCashIncomeAudit(Database& db);
TfrmReportWindow* NewAccountingFormat(Database& db);

// The accounting format's two commands: true for the whole hospital (the
// cashier choice hidden, only the item names and totals listed).
void SetAllSFYMode(TfrmReportWindow& w, bool all);

// A value column's caption in a cross-table batch's column map ("GHKS07":
// the map's "07"); empty when the map has none.
QString GetColumnCaption(Database& db, qint64 batch, const QString& column);
// A value column summed over the batch's total row (kind 0) or over its rows
// of one line code (DYID00 = kind); 0 when nothing matches. Only the batch's
// own GHKSnn and XMHJ00 columns are summed; any other name gives 0.
Money SumColumn(Database& db, qint64 batch, const QString& column, int kind);

}  // namespace his::report_framework
