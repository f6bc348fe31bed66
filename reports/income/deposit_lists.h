#pragma once
// The deposit payments one by one: 住院预交金收入统计 (TfrmZYSF_YJJSRMX_BaoBiao,
// the deposits collected in a period), 住院预交金退出统计
// (TfrmZYSF_YJJHSMX_BaoBiao, those settlements took back) and 住院预交金作废统计
// (TfrmZYSF_YJJZFMX_BaoBiao, those voided), by operator and branch, in the
// order chosen from the grid's right-button menu "排序". Which payments each
// lists is the deposit figures' (reports/income/deposit_figures.h).
#include "report_framework/report_window.h"

namespace his::income {

enum class DepositList { Collections, TakeBacks, Voids };

report_framework::ReportSpec DepositListSpec(DepositList kind);
report_framework::TfrmReportWindow* NewDepositList(Database& db, DepositList kind);

}  // namespace his::income
