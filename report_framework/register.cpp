#include "report_framework/register.h"

#include "core/rights/form_registry.h"
#include "report_framework/statistics_items_form.h"

namespace his::report_framework {

void RegisterReportFrameworkForms() {
  RegisterForm("TFormZYSF_SetParams", [] { return new TFormZYSF_SetParams; });
}

}  // namespace his::report_framework
