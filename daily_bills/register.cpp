// The forms of the daily bills, registered by class name, and the detail
// window's settlement-chain call that the invoice and patient windows use.
#include "core/rights/form_registry.h"
#include "core/rights/settlement_bill_call.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/charge_summary_form.h"
#include "daily_bills/department_detail_form.h"
#include "daily_bills/insured_summary_form.h"
#include "daily_bills/invoice_charges_form.h"
#include "daily_bills/slip_reprint_form.h"
#include "daily_bills/class_summary_form.h"
#include "daily_bills/summary_bill_form.h"
#include "daily_bills/summary_window_form.h"

namespace his::daily_bills {

// Each window is registered as a factory under its class name, so no window is built here, only
// when its lambda is called. The text must match the name callers ask for, since the compiler
// doesn't check it against the class.
void RegisterDailyBillsForms() {
  RegisterForm("TfrmZYSF_showRQDDetail", [] { return new TfrmZYSF_showRQDDetail; });
  RegisterForm("TfrmZYSF_ZYRiQingDanCir", [] { return new TfrmZYSF_ZYRiQingDanCir; });
  RegisterForm("TfrmZYSF_PrintZYHuiZongRQD", [] { return new TfrmZYSF_PrintZYHuiZongRQD; });
  // A dialog built this way starts with an empty list: the caller has to hand over its bills
  // through SetOfferedBills before showing it.
  RegisterForm("TfrmZYSF_SelectHZZYRQDNo", [] { return new TfrmZYSF_SelectHZZYRQDNo; });
  RegisterForm("TfrmZYSF_PrinttsRQD", [] { return new TfrmZYSF_PrinttsRQD; });
  RegisterForm("TfrmZYSF_PrintJZD", [] { return new TfrmZYSF_PrintJZD; });
  RegisterForm("TfrmZYSF_ZYRiQingDanCir_KS", [] { return new TfrmZYSF_ZYRiQingDanCir_KS; });
  RegisterForm("TfrmZYSF_PJQDCX", [] { return new TfrmZYSF_PJQDCX; });
  RegisterForm("TfrmBQ_BRFYXXCX", [] { return new TfrmBQ_BRFYXXCX; });
  RegisterForm("TfrmZYSF_PrintYbbrQD", [] { return new TfrmZYSF_PrintYbbrQD; });
  // The call is handed over as a function, so that windows elsewhere can open the detail through
  // core/rights without including this module's headers.
  RegisterSettlementBillOpener([](const SettlementBillRequest& r) { OpenSettlementChainDetail(r); });
}

}  // namespace his::daily_bills
