// The forms of the insurance subsystem register here. The exchange's dialogs
// (the wait window, the certificate, bed-days and diagnosis-code dialogs) are
// opened by their callers and need no registration.
#include "core/rights/form_registry.h"
#include "insurance/devices/register.h"
#include "insurance/yb_account_query_form.h"
#include "insurance/approval_editor_form.h"
#include "insurance/approval_patient_picker_form.h"
#include "insurance/approval_register_form.h"
#include "insurance/newborn_reupload_form.h"
#include "insurance/trauma_registration_form.h"
#include "insurance/rural_mapping_form.h"
#include "insurance/yb_catalogue_form.h"
#include "insurance/yb_forced_discharge_form.h"

namespace his::insurance {

void RegisterInsuranceForms() {
  RegisterInsuranceDeviceForms();
  // The insurance account query; a caller's mode word is its swipe operation.
  RegisterForm("TfrmMZSF_YBBRZH_CIR000", [] { return new TfrmMZSF_YBBRZH_CIR000; },
               [](QWidget* f, const QString& operation) {
                 static_cast<TfrmMZSF_YBBRZH_CIR000*>(f)->SetSwipeOperation(operation);
               });
  RegisterForm("TFrmZYSF_YBBRQXCY", [] { return new TFrmZYSF_YBBRQXCY; });
  RegisterForm("TfrmZYSF_WSBRDJ", [] { return new TfrmZYSF_WSBRDJ; });
  RegisterForm("TfrmMZSF_YBSFXM", [] { return new TfrmMZSF_YBSFXM; });
  RegisterForm("TfrmZYSF_HZYLXMWH", [] { return new TfrmZYSF_HZYLXMWH; });
  RegisterForm("TFrmZYSF_XSEYCSJBC", [] { return new TFrmZYSF_XSEYCSJBC; });
  // The approval register; its editor and patient picker are opened by the
  // list of charges that need approval as well, by their class names.
  RegisterForm("TFrmZYSF_BRSFXMSP", [] { return new TFrmZYSF_BRSFXMSP; });
  RegisterForm("TfrmYK_BRYBMLSPBJ", [] { return new TfrmYK_BRYBMLSPBJ; });
  RegisterForm("TFrmZYSF_BRXZ", [] { return new TFrmZYSF_BRXZ; });
}

}  // namespace his::insurance
