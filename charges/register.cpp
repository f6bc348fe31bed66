// The forms of charge entry and adjustment, registered by class name so that
// the main window's commands open them.
#include "charges/approval_charges_form.h"
#include "charges/charge_detail_form.h"
#include "charges/charge_entry_form.h"
#include "charges/charge_finder_form.h"
#include "charges/charge_finder_service.h"
#include "charges/document_picker_forms.h"
#include "charges/medtech_confirmation_form.h"
#include "charges/narcotic_charging_form.h"
#include "charges/pending_reductions_form.h"
#include "charges/prescription_pricing_form.h"
#include "charges/prescription_refund_form.h"
#include "charges/reduction_applications_form.h"
#include "charges/scheduled_admission_form.h"
#include "charges/stay_reductions_form.h"
#include "charges/uncharged_items_form.h"
#include "core/rights/form_registry.h"

namespace his::charges {

void RegisterChargesForms() {
  RegisterForm("TfrmZYSF_FYXX00_Search", [] { return new TfrmZYSF_FYXX00_Search; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYXX00_Search*>(f)->SetMode(mode); });
  RegisterForm("TfrmZYSF_FYXX01_REG000", [] { return new TfrmZYSF_FYXX01_REG000; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYXX01_REG000*>(f)->SetMode(mode); });
  RegisterForm("TfrmZYSF_FYXX00_JianMian", [] { return new TfrmZYSF_FYXX00_JianMian; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYXX00_JianMian*>(f)->SetMode(mode); });
  RegisterForm("TfrmZYSF_FYJMSP", [] { return new TfrmZYSF_FYJMSP; });
  RegisterForm("TfrmZYSF_FYJMSP_WJZ", [] { return new TfrmZYSF_FYJMSP_WJZ; });
  RegisterForm("TfrmZYSF_FYJMTZ_WJZ", [] { return new TfrmZYSF_FYJMTZ_WJZ; });
  // Settlement opens it for a stay whose applications wait for review.
  RegisterForm("TfrmZYSF_FYJMSQSP", [] { return new TfrmZYSF_FYJMSQSP; });
  // The daily bills show a patient's uncharged documents through these.
  RegisterForm("TfrmZYSF_YFCFXX_ADD000", [] { return new TfrmZYSF_YFCFXX_ADD000; });
  RegisterForm("TfrmZYSF_YJDJXX_ADD000", [] { return new TfrmZYSF_YJDJXX_ADD000; });
  RegisterForm("TfrmYF_ZYLXCFGJ", [] { return new TfrmYF_ZYLXCFGJ; });
  RegisterForm("TfrmYF_ZYCFTYKD", [] { return new TfrmYF_ZYCFTYKD; });
  RegisterForm("TFrmZYSF_DMCFQFJZ", [] { return new TFrmZYSF_DMCFQFJZ; });
  RegisterForm("TfrmZysf_YJDSFQR", [] { return new TfrmZysf_YJDSFQR; });
  // The settlement record and the reports show the lines behind their figures.
  RegisterForm("TfrmZYSF_ZYBRFY_TJMX00", [] { return new TfrmZYSF_ZYBRFY_TJMX00; });
  RegisterForm("TfrmZYSF_ZYBRFY_YSDJXX", [] { return new TfrmZYSF_ZYBRFY_YSDJXX; });
  RegisterForm("TfrmZYSF_BRDSFXMCX", [] { return new TfrmZYSF_BRDSFXMCX; });
  RegisterForm("TFrmZYSF_ZRZYFY", [] { return new TFrmZYSF_ZRZYFY; });
  RegisterForm("TFrmZYSF_SHFYCX", [] { return new TFrmZYSF_SHFYCX; });
  // A finder mode is offered once the form it opens is there.
  SetFormModeFilter("TfrmZYSF_FYXX00_Search", [](const QString& mode) {
    return mode == kModeCharge || IsFormRegistered(FinderTargetClass(mode));
  });
}

}  // namespace his::charges
