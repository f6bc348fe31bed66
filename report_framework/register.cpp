/*
 * Ties form class names to functions that build the forms, so that a form can be opened by its
 * name. Each entry passes a function instead of a finished form, so the widget is created and
 * HisDb() is asked for when that function runs, not during registration. Some entries construct
 * their class directly, while others call a New... function that prepares a report.
 */
#include "report_framework/register.h"

#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "report_framework/audit_reports.h"
#include "report_framework/cashier_office_reports.h"
#include "report_framework/charge_audit_forms.h"
#include "report_framework/integrated_report_form.h"
#include "report_framework/income_cube_form.h"
#include "report_framework/receipt_audit_form.h"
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
  RegisterForm("TfrmZYSF_XJSRRBB_KJPZ00", [] { return NewCashIncomeAudit(HisDb()); });
  // This entry passes a second function, which takes the form and a mode text and adjusts the form
  // after it has been built.
  RegisterForm(
      "TfrmZYSF_SFYJKTJ", [] { return NewAccountingFormat(HisDb()); },
      [](QWidget* form, const QString& mode) {
        // Mode "1" passes true to SetAllSFYMode and other text passes false. The cast gives null
        // for a form that is not a report window, which is then left alone.
        if (auto* w = qobject_cast<TfrmReportWindow*>(form)) SetAllSFYMode(*w, mode == QLatin1String("1"));
      });
  RegisterForm("TfrmZYSF_KSSR00_JH0000", [] { return NewDepartmentIncomeAudit(HisDb()); });
  RegisterForm("TfrmZYSF_YJJ000_JH0000", [] { return NewCashTakingsAudit(HisDb()); });
  RegisterForm("TfrmZYSF_SFY000_JH0000", [] { return NewHandedInPaymentsAudit(HisDb()); });
  RegisterForm("TfrmZYSF_YLXM00_JH0000", [] { return new TfrmZYSF_YLXM00_JH0000(HisDb()); });
  RegisterForm("TfrmZYSF_FYYHTJ", [] { return NewChargeChangeAudit(HisDb()); });
  RegisterForm("TfrmZYSF_PJ0000_JH0000", [] { return new TfrmZYSF_PJ0000_JH0000(HisDb()); });
  RegisterForm("TFrmMZSF_MZPJLYCX", [] { return new TFrmMZSF_MZPJLYCX(HisDb()); });
  RegisterForm("TfrmReportBuild", [] { return new TfrmReportBuild(HisDb()); });
  RegisterForm("TfrmZYSF_SRCUBE_FX0000", [] { return new TfrmZYSF_SRCUBE_FX0000; });
}

}  // namespace his::report_framework
