#pragma once
// 在院病人未结算费用报表 (TFrmZYSF_BB_BQWJSFY): the charges not yet settled
// at one moment, a row per ward (or executing department) over the invoice
// or accounting items, then this period's total, last month's and the
// difference; printed through the grid printer, one row through the
// hospital's own template when one is configured.
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewUnsettledChargesReport(Database& db);

}  // namespace his::statistics
