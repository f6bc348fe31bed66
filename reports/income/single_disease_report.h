#pragma once
// 住院单病种结算报表 (TFrmZYSF_DBZJSBB): the settlements of a period made
// under a single-disease quota, a row per stay and disease, with the
// quota, the fund's and the account's payments, the patient's parts and the
// fund's difference from the quota; one cashier, one branch; printed through
// the grid printer.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec SingleDiseaseSpec();
report_framework::TfrmReportWindow* NewSingleDiseaseReport(Database& db);

}  // namespace his::income
