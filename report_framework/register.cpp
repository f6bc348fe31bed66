#include "report_framework/register.h"

#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "report_framework/cashier_office_reports.h"
#include "report_framework/integrated_report_form.h"
#include "report_framework/income_cube_form.h"
#include "report_framework/receipt_issue_query_form.h"
#include "report_framework/receipt_usage_reports.h"
#include "report_framework/report_designer_form.h"
#include "report_framework/statistics_items_form.h"

namespace his::report_framework {

void RegisterReportFrameworkForms() {
  RegisterForm("TFormZYSF_SetParams", [] { return new TFormZYSF_SetParams; });
  RegisterForm("TFrmBB_FORM", [] { return new TFrmBB_FORM(HisDb()); });
  RegisterForm("TfrmZYSF_SFYJK_BaoBiao", [] { return NewHandInSlipStatistics(HisDb()); });
  RegisterForm("TfrmMZSF_SFYJKB_RBB000", [] { return NewCashHandInReport(HisDb()); });
  RegisterForm("TfrmZYSF_ZYPJQK_RBB000", [] { return NewReceiptUsageReport(HisDb()); });
  RegisterForm("TFrmMZSF_MZPJLYCX", [] { return new TFrmMZSF_MZPJLYCX(HisDb()); });
  RegisterForm("TfrmReportBuild", [] { return new TfrmReportBuild(HisDb()); });
  RegisterForm("TfrmZYSF_SRCUBE_FX0000", [] { return new TfrmZYSF_SRCUBE_FX0000; });
}

}  // namespace his::report_framework
