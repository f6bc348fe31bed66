#pragma once
// The receipts and invoices cashiers printed:
//   住院票据金额明细统计 (TfrmZYSF_PJSYQK_TJBB00)  the settled amounts by
//     invoice item of the settlements whose invoice was printed in a period,
//     and their number
//   住院发票使用情况统计 (TfrmZYSF_ZYPJQK_TJ0000)  each cashier's invoices used
//     and voided within a range of serials
//   预交金发票使用报表 (TfrmZYSF_BB_YJJFPRTJB)  each cashier's deposit
//     receipts, refund receipts and invoices used and voided in a period
//     (SP_ZY_PJRTJB)
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec InvoiceAmountsSpec();
report_framework::TfrmReportWindow* NewInvoiceAmounts(Database& db);

report_framework::ReportSpec InvoiceUsageSpec();
report_framework::TfrmReportWindow* NewInvoiceUsage(Database& db);

report_framework::ReportSpec DepositReceiptUsageSpec();
report_framework::TfrmReportWindow* NewDepositReceiptUsage(Database& db);

}  // namespace his::income
