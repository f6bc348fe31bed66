// The stored procedures and functions of the reports subsystem register here.
#include "schema/procedures/procedures.h"
#include "schema/procedures/reports/income/cashier_takings.h"
#include "schema/procedures/reports/income/department_sharing_report.h"
#include "schema/procedures/reports/income/department_income_report.h"
#include "schema/procedures/reports/income/department_settlement_income.h"
#include "schema/procedures/reports/income/deposit_balance_by_day.h"
#include "schema/procedures/reports/income/discharge_arrears.h"
#include "schema/procedures/reports/income/doctor_income_report.h"
#include "schema/procedures/reports/income/equipment_income.h"
#include "schema/procedures/reports/income/settlement_statements.h"
#include "schema/procedures/reports/income/cashier_workload.h"
#include "schema/procedures/reports/income/income_by_ward_report.h"
#include "schema/procedures/reports/income/paper_usage_report.h"
#include "schema/procedures/reports/income/receivables_detail.h"
#include "schema/procedures/reports/income/rural_settlements_report.h"
#include "schema/procedures/reports/income/settlement_income_report.h"
#include "schema/procedures/reports/income/item_income_by_department.h"
#include "schema/procedures/reports/income/ward_balances.h"
#include "schema/procedures/reports/income/income_item_lists.h"
#include "schema/procedures/reports/statistics/admission_counts.h"
#include "schema/procedures/reports/statistics/borrowed_beds.h"
#include "schema/procedures/reports/statistics/charge_ledger.h"
#include "schema/procedures/reports/statistics/charge_summary_query.h"
#include "schema/procedures/reports/statistics/department_accounting.h"
#include "schema/procedures/reports/statistics/discharge_averages.h"
#include "schema/procedures/reports/statistics/discharge_survey.h"
#include "schema/procedures/reports/statistics/discharged_charges.h"
#include "schema/procedures/reports/statistics/settled_charges.h"
#include "schema/procedures/reports/statistics/finance_charges.h"
#include "schema/procedures/reports/statistics/insured_discharge_statistics.h"
#include "schema/procedures/reports/statistics/items_by_department.h"
#include "schema/procedures/reports/statistics/insured_settlement_report.h"
#include "schema/procedures/reports/statistics/patient_flow.h"
#include "schema/procedures/reports/statistics/retired_cadres.h"
#include "schema/procedures/reports/statistics/single_disease_groups.h"
#include "schema/procedures/reports/statistics/stay_charges.h"
#include "schema/procedures/reports/statistics/unsettled_charges.h"
#include "schema/procedures/reports/income/ward_income_report.h"

namespace his::schema::procedures {

// Each module is hooked in by a plain call, so a report whose call is missing from this list does
// not get registered by this function, however complete its own code is. Adding one takes two
// edits here, the include of its header and a call below. The calls pass nothing to one another.
// The admission, borrowed-bed, ledger and charge-line modules only add pairs of a name and a
// handler, so no report query runs at this point.
void registerReportsProcedures() {
  // One call can stand for several procedures: the header of this one names two, an invoice-item
  // run and an accounting-item run.
  registerWardIncomeReports();
  registerIncomeItemLists();
  registerDepartmentSharingReport();
  registerDoctorIncomeReport();
  registerIncomeByWardReports();
  registerDepartmentIncomeReports();
  registerDepositBalanceByDay();
  registerWardBalances();
  registerSettlementIncomeReport();
  registerItemIncomeReports();
  registerDepartmentSettlementIncome();
  registerRuralSettlementsReport();
  registerReceivablesDetail();
  registerDischargeArrears();
  registerEquipmentIncome();
  registerSettlementStatements();
  registerCashierWorkload();
  registerCashierTakings();
  registerPaperUsageReport();
  registerStayChargeStatistics();
  registerUnsettledCharges();
  // The ledger's batch goes to BM_GHKSTJ, while the borrowed-bed and charge-line reports fill
  // BM_YYSFTJ, so a reader needs the right table as well as the batch number.
  registerChargeLedger();
  // This also registers the function SF_SF_GETBRID, so removing the call takes away the card
  // lookup along with the report.
  registerChargeSummaryQuery();
  registerInsuredSettlementReport();
  registerInsuredDischargeStatistics();
  registerSingleDiseaseGroups();
  registerDischargeAverages();
  // Both names registered here run the same handler, once by ward and once by department, so a
  // change to it reaches both.
  registerAdmissionCounts();
  registerRetiredCadres();
  // This procedure reports its messages in AD_YHMSG0 and AD_SYSMSG, where its neighbours in the
  // statistics folder use names beginning with AS_ or as_.
  registerBorrowedBeds();
  registerFinanceCharges();
  registerDischargedCharges();
  registerSettledCharges();
  registerItemsByDepartment();
  registerDepartmentAccounting();
  registerDischargeSurvey();
  registerPatientFlow();
}

}  // namespace his::schema::procedures
