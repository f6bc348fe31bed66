#pragma once
// 病人出入院情况查询 (TfrmZYSF_ZYTJ00): the stays of one category in a period
// ("入院病人" admitted, "在院病人" in hospital, "出院登记" discharge registered,
// "出院病人" discharged, "挂床病人" keeping a bed), narrowed by fee category,
// insurance centre (rural scheme or not, out-of-area centres), ward, insured
// class and branch, with their deposits, charges, catalogue, scheme,
// examination and drug sums and their days in hospital; the list printed,
// and for a discharged stay the charge block of the medical-record front
// page (TFrmZYSF_dybasy) on pre-printed paper.
#include <QString>
#include <vector>

#include "printing/layout_form.h"
#include "printing/settlement_invoice_data.h"
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

TfrmStatisticsWindow* NewAdmissionDischargeQuery(Database& db);

// A row in blue: a patient no ward has received yet (state "1", or "9"
// without the ward's doctor).
report_framework::RowColours AdmissionRowColours(const GridModel& m, int row);

// The stay's charges by front-page item (BM_BAXM00 through the chargeable
// items' BAXMID), the non-zero sums in the items' order.
std::vector<printing::InvoiceLine> FrontPageItems(Database& db, qint64 stay);

// The front page's values of a stay: name, number, the standing
// settlements' total and self-paid part, the items on the 20 slots (over 20
// the last slot "其他" with the rest's sum), the page's top and left margins
// from ParamBASY_TOPPAGE and ParamBASY_LEFTPAGE. False (said to the
// operator) when the stay has no front-page item.
bool FillFrontPage(Database& db, qint64 stay, printing::LayoutForm& form);

// The front page of a stay: filled, then printed at once when DailyBillForm
// is "Y", otherwise previewed. False (said to the operator) when the stay has
// no front-page item.
bool PrintFrontPage(Database& db, qint64 stay);

}  // namespace his::statistics
