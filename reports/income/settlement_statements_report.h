#pragma once
// 住院结算单查询 (TFrmMZSF_SFJSD0): the settlement statements of a period, as
// the procedure lays them out in text rows; the heading rows of each
// statement drawn aqua.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec SettlementStatementsSpec();
report_framework::TfrmReportWindow* NewSettlementStatements(Database& db);

}  // namespace his::income
