#pragma once
// The deposit accounts' movements of many patients: 住院病人帐户业务流水查询
// (TfrmZYSF_ZYYJJFHZ_TJ0000, patients in hospital or discharged in a period,
// by ward, bed or inpatient number, each by his latest stay) and
// 出院病人预交金明细账汇总表 (TfrmZYSF_BB_YJJMXHZB, each stay discharged in a
// period with its deposits, self-paid part and what it got back).
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec AccountMovementsSpec();
report_framework::TfrmReportWindow* NewAccountMovements(Database& db);

report_framework::ReportSpec DischargedDepositsSpec();
report_framework::TfrmReportWindow* NewDischargedDeposits(Database& db);

}  // namespace his::income
