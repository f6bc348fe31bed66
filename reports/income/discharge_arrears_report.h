#pragma once
// What discharged patients still owe (VW_ZY_BRQFXX):
//   出院欠费病人报表                 the stays one by one with their total row
//   出院病人欠费报表（按项目）       each stay's arrears by invoice item
//                                    (SP_ZY_CYBRQFTJ), printed split over
//                                    sheet pages on the report's own settings
//   出院病人欠费报表（按病区）       the wards' arrears by invoice item
//                                    (SP_ZY_CYBRQFTJBQ) on a sheet with the
//                                    items down and the wards across, printed
//                                    in pages of the secondary reports' size
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DischargeArrearsListSpec();
report_framework::TfrmReportWindow* NewDischargeArrearsList(Database& db);

report_framework::ReportSpec DischargeArrearsByItemSpec();
report_framework::TfrmReportWindow* NewDischargeArrearsByItem(Database& db);

report_framework::ReportSpec DischargeArrearsByWardSpec();
report_framework::TfrmReportWindow* NewDischargeArrearsByWard(Database& db);

// The by-ward sheet's paged print: the items and the total down, R rows a
// page, the wards across, `columns` − 2 a page (one at least), with the
// title, the period and page, and the signatures around each page.
printing::Workbook ArrearsByWardPages(const printing::Workbook& shown, int rows, int columns, const QString& title,
                                      const QString& subtitle, const QString& footer);

}  // namespace his::income
