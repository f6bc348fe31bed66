#pragma once
// 农合结算分区统计报表 (TfrmZYSF_XNHJSTJ): the rural cooperative scheme's
// settlements of a period (SP_ZY_XNHBRJSTJ), all, trauma or not: a block of
// six columns for the whole hospital and one for each ward, side by side,
// the rows lined up by category; printed through the grid printer.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec RuralSettlementsSpec();
report_framework::TfrmReportWindow* NewRuralSettlementsReport(Database& db);

}  // namespace his::income
