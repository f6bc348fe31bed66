#pragma once
// 住院病人分户统计 (TfrmZYSF_ZYBR00_ZHXXTJ): the account position of each
// stay, of the patients in hospital (by ward and bed, or by department) or
// of those discharged in a period, normally or without leave; a negative
// balance in red, a row's own colour or an insured stay's aqua behind it.
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewAccountStatistics(Database& db);
// A row's colours: red text under a negative balance, the background the
// row's COLOR0 names (a text naming no colour leaves it), else aqua for an
// insured stay.
report_framework::RowColours AccountRowColours(const GridModel& m, int row);

}  // namespace his::statistics
