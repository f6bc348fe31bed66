#pragma once
// 住院病人费用明细账 (TfrmZYSF_ZYFYMX_CIR000): one stay's charge ledger (or
// every stay's), a row per day and kind of entry over the invoice or
// accounting items, with the deposits and the balance; a status line on
// the patient; a double click shows the day's lines behind a cell.
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewChargeLedger(Database& db);
// The day's lines behind the current cell, of the stay the last run named.
void ShowDayDetail(TfrmStatisticsWindow& w);
// The status line of an inpatient number ("全部病人统计" for none).
QString LedgerStatusLine(Database& db, const QString& number);

}  // namespace his::statistics
