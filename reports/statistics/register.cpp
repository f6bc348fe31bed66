// The statistics windows, registered by class name.
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "reports/statistics/account_statistics.h"
#include "reports/statistics/admission_counts.h"
#include "reports/statistics/admission_discharge_query.h"
#include "reports/statistics/borrowed_beds.h"
#include "reports/statistics/charge_ledger_window.h"
#include "reports/statistics/charge_summary_window.h"
#include "reports/statistics/department_accounting.h"
#include "reports/statistics/discharge_averages.h"
#include "reports/statistics/discharge_survey.h"
#include "reports/statistics/discharged_charges.h"
#include "reports/statistics/settled_charges.h"
#include "reports/statistics/finance_charges.h"
#include "reports/statistics/elective_operations.h"
#include "reports/statistics/insurance_account_payments.h"
#include "reports/statistics/items_by_department.h"
#include "reports/statistics/insured_charge_query.h"
#include "reports/statistics/insured_cost_monitor.h"
#include "reports/statistics/insured_discharge_statistics.h"
#include "reports/statistics/insured_over_limit.h"
#include "reports/statistics/insured_settlement_report.h"
#include "reports/statistics/patient_flow.h"
#include "reports/statistics/retired_cadres.h"
#include "reports/statistics/single_disease_groups.h"
#include "reports/statistics/stay_charge_statistics.h"
#include "reports/statistics/stay_lists.h"
#include "reports/statistics/unsettled_charges_report.h"
#include "reports/statistics/ward_patient_charges.h"

namespace his::statistics {

// Gives the form registry a class name and a small factory for each statistics window. HisDb()
// stands inside the factories, so the database is fetched when a factory is called, not when it is
// registered. A factory returns a new window by raw pointer and keeps no copy, so the caller has
// to take it over. The keys are plain strings, which the compiler cannot check against the class
// built.
void RegisterStatisticsForms() {
  // The New... functions do not show which class they build, so for such entries the key is the
  // only class name seen here.
  RegisterForm("TfrmZYSF_ZYTJ00", [] { return NewAdmissionDischargeQuery(HisDb()); });
  RegisterForm("TfrmZYSF_QXRCY0_TJ0000", [] { return NewCancellationList(HisDb()); });
  RegisterForm("TfrmZYSF_BQLDQK", [] { return NewTransferList(HisDb()); });
  RegisterForm("TfrmZYSF_BRZYQK_BB0000", [] { return NewAdmissionList(HisDb()); });
  RegisterForm("TfrmZYSF_SZCYBR_TJ0000", [] { return NewAbscondedList(HisDb()); });
  RegisterForm("TfrmZYSF_BRFBXG_CX", [] { return NewFeeChangeList(HisDb()); });
  RegisterForm("TFrmZYSF_bcmxcx", [] { return NewKeptBedList(HisDb()); });
  RegisterForm("TfrmZYSF_ZYBR00_ZHXXTJ", [] { return NewAccountStatistics(HisDb()); });
  RegisterForm("TfrmZYSF_ZYFYMX_CIR000", [] { return NewChargeLedger(HisDb()); });
  // Entries that build the class directly carry its name twice, in the key and after new; the two
  // have to be changed together.
  RegisterForm("TfrmZYSF_CWXX00", [] { return new TfrmZYSF_CWXX00(HisDb()); });
  RegisterForm("TFrmMZSF_FYZHCX", [] { return NewChargeSummaryQuery(HisDb()); });
  RegisterForm("TFrmZYSF_BB_BQWJSFY", [] { return NewUnsettledChargesReport(HisDb()); });
  RegisterForm("TfrmZYSF_YBBRJS_RBB000", [] { return new TfrmZYSF_YBBRJS_RBB000(HisDb()); });
  // Keys begin with Tfrm or TFrm, spelled as the class is; C++ treats the two spellings as
  // different names.
  RegisterForm("TFrmZYSF_YBBRJS_RBBNEW", [] { return new TFrmZYSF_YBBRJS_RBBNEW(HisDb()); });
  RegisterForm("TfrmZYSF_YBBRFYJK", [] { return new TfrmZYSF_YBBRFYJK(HisDb()); });
  RegisterForm("TFrmZYSF_YBBRFYCJCX", [] { return new TFrmZYSF_YBBRFYCJCX(HisDb()); });
  RegisterForm("TfrmZYSF_ZYYBBRFYCX", [] { return new TfrmZYSF_ZYYBBRFYCX(HisDb()); });
  RegisterForm("TFrmZYSF_YBCYBRJSTJB", [] { return new TFrmZYSF_YBCYBRJSTJB(HisDb()); });
  RegisterForm("TfrmZYSF_YBLBTJ", [] { return new TfrmZYSF_YBLBTJ(HisDb()); });
  RegisterForm("TFrmZYSF_ZDDBZBBTJ", [] { return new TFrmZYSF_ZDDBZBBTJ(HisDb()); });
  RegisterForm("TFrmZYSF_CYBRCJFYXX", [] { return new TFrmZYSF_CYBRCJFYXX(HisDb()); });
  RegisterForm("TfrmZYSF_BQBRRCY_BB0000", [] { return new TfrmZYSF_BQBRRCY_BB0000(HisDb()); });
  RegisterForm("TfrmZYSF_ZQSSPJSQZYTS", [] { return new TfrmZYSF_ZQSSPJSQZYTS(HisDb()); });
  // This window and the next differ in name by the last letter only: BR lists by stay, BQ by ward.
  // Both fit a factory, so swapping them would compile and open the wrong one.
  RegisterForm("TFrmZYSF_TJ_BYLXBRTJBR", [] { return new TFrmZYSF_TJ_BYLXBRTJBR(HisDb()); });
  RegisterForm("TFrmZYSF_TJ_BYLXBRTJBQ", [] { return new TFrmZYSF_TJ_BYLXBRTJBQ(HisDb()); });
  // The constructor reads the branch list, so opening this window goes to the database at once. A
  // failed read is reported there, and the window still comes up.
  RegisterForm("TfrmBq_Brldtj", [] { return new TfrmBq_Brldtj(HisDb()); });
  RegisterForm("TFrmZYSF_CYBRDCB", [] { return new TFrmZYSF_CYBRDCB(HisDb()); });
  RegisterForm("TfrmZYSF_ZYBRJCFYTJ", [] { return new TfrmZYSF_ZYBRJCFYTJ(HisDb()); });
  RegisterForm("TfrmZYSF_ZYBRCWFYTJ", [] { return new TfrmZYSF_ZYBRCWFYTJ(HisDb()); });
  RegisterForm("TfrmZYSF_CYBRFY_BB", [] { return new TfrmZYSF_CYBRFY_BB(HisDb()); });
  RegisterForm("TfrmZYSF_BB_JSBRFY", [] { return new TfrmZYSF_BB_JSBRFY(HisDb()); });
  RegisterForm("TfrmZYSF_ZYKSXM_BB", [] { return new TfrmZYSF_ZYKSXM_BB(HisDb()); });
  RegisterForm("Tfrm_clcxtj", [] { return new Tfrm_clcxtj(HisDb()); });
  RegisterForm("TFrmZYSF_KSFYHSTJ", [] { return new TFrmZYSF_KSFYHSTJ(HisDb()); });
  RegisterForm("TfrmZYSF_ZYBRFY_TJ0000", [] { return new TfrmZYSF_ZYBRFY_TJ0000(HisDb()); });
}

}  // namespace his::statistics
