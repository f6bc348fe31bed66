#pragma once
// 住院病人费用综合查询 (TFrmMZSF_FYZHCX): the charge lines of inpatients in a
// period as an itemised list by patient and receipt, narrowed by insurance
// category, contracted unit, branch and inpatient number, printed through
// the grid printer.
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewChargeSummaryQuery(Database& db);
// SF_SF_GETBRID of the trimmed card number.
qint64 GetPatientIdByCard(Database& db, const QString& card);

}  // namespace his::statistics
