#pragma once
// The single records a cashier's day is made of:
//   收费员现金日记账 (TfrmMZSF_SFYXJRJZ)  the payments and refunds of one
//     cashier (by the beginning of his badge) or of all, with their
//     receipts, the cash alone or every way
//   收费员分收费项目统计 (TfrmZYSF_SFYMX0_LLXMTJ)  the charge lines entered in
//     a period, by ward, cashier, ordering and executing department
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec CashJournalSpec();
report_framework::TfrmReportWindow* NewCashJournal(Database& db);

report_framework::ReportSpec ChargeLinesSpec();
report_framework::TfrmReportWindow* NewChargeLines(Database& db);

}  // namespace his::income
