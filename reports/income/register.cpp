// The income reports' windows, registered by class name.
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "reports/income/cashier_journal_report.h"
#include "reports/income/cashier_takings_report.h"
#include "reports/income/cashier_workload_report.h"
#include "reports/income/department_income_report.h"
#include "reports/income/department_settlement_report.h"
#include "reports/income/deposit_balance_report.h"
#include "reports/income/deposit_collection_report.h"
#include "reports/income/discharge_arrears_report.h"
#include "reports/income/deposit_holding_forms.h"
#include "reports/income/deposit_ledger.h"
#include "reports/income/deposit_lists.h"
#include "reports/income/deposit_summary.h"
#include "reports/income/deposit_ward_report.h"
#include "reports/income/deposit_movements.h"
#include "reports/income/doctor_income_report.h"
#include "reports/income/equipment_income_report.h"
#include "reports/income/income_by_ward_report.h"
#include "reports/income/income_reports.h"
#include "reports/income/income_totals_form.h"
#include "reports/income/non_cash_items_report.h"
#include "reports/income/invoice_usage_report.h"
#include "reports/income/pos_journal_report.h"
#include "reports/income/receipt_takeback_report.h"
#include "reports/income/receivables_report.h"
#include "reports/income/reductions_report.h"
#include "reports/income/rural_settlements_report.h"
#include "reports/income/settlement_cube_report.h"
#include "reports/income/settlement_income_report.h"
#include "reports/income/settlement_statements_report.h"
#include "reports/income/sharing_report.h"
#include "reports/income/single_disease_report.h"
#include "reports/income/item_income_report.h"

namespace his::income {

// Ties the class name of each income report window to a function that builds it, so that a window
// can be opened from its name alone. Nothing is built here: a window and its database handle are
// obtained only when the stored function is called. Some entries carry a second function, which
// receives the built form and a mode text and sets up that variant of the report. Most builders
// return the shared report window with a specification of its own, so the registered name is often
// not the C++ type of the object.
void RegisterIncomeForms() {
  RegisterForm("TfrmZYSF_KDBQ00_RBB000", [] { return NewWardIncomeReport(HisDb()); });
  // This window has a class of its own and is constructed directly, where most of the others come
  // from a New function that configures the shared report window.
  RegisterForm("TfrmMZSF_MZSR00_BB", [] { return new TfrmMZSF_MZSR00_BB(HisDb()); });
  RegisterForm("TfrmZYSF_ZYSR00_BB", [] { return NewInpatientIncomeReport(HisDb()); });
  RegisterForm("TfrmMZSF_SRFH00_TJ0000", [] { return NewIncomeReview(HisDb()); });
  RegisterForm("TFrmzysf_PLMXXFGASRBB", [] { return NewFeeCategoryIncomeReport(HisDb()); });
  RegisterForm("TFrmZYSF_YSHSXMSR_BB", [] { return NewDoctorIncomeReport(HisDb()); });
  RegisterForm("TFrmZYSF_BQHSXMSR_ZQBR00", [] { return NewTransferIncomeReport(HisDb()); });
  RegisterForm("TfrmMZSF_MZSR00_RBB000", [] { return NewIncomeByWardReport(HisDb()); });
  RegisterForm("TfrmMZSF_MZSRHZ_RBB000", [] { return NewDepartmentIncomeReport(HisDb()); });
  RegisterForm("TfrmZYSF_ZYYJJYEMX_RBB000", [] { return NewDepositBalanceReport(HisDb()); });
  RegisterForm("TfrmZYSF_YJJMXZ", [] { return NewDepositLedger(HisDb()); });
  RegisterForm("TfrmZYSF_ZYYJJFHZ_TJ0000", [] { return NewAccountMovements(HisDb()); });
  RegisterForm("TfrmZYSF_BB_YJJMXHZB", [] { return NewDischargedDeposits(HisDb()); });
  // The second function works on a form that already exists, and it gets it as a plain QWidget.
  // The cast yields null for a form that is not the shared report window, and the mode is then
  // ignored without a message. The same pattern holds for every entry below that takes a mode.
  RegisterForm(
      "TfrmZYSF_YJJYEHDB_TJ0000", [] { return NewDepositSummary(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) TfrmZYSF_YJJYEHDB_TJ0000::SetMode(*w, mode);
      });
  // TfrmZYSF_BQYJHZ_RBB000 is used here only for its static SetMode. The object it acts on is the
  // shared report window passed in, so the cast must name that type and not the registered one.
  RegisterForm(
      "TfrmZYSF_BQYJHZ_RBB000", [] { return NewWardBalanceReport(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) TfrmZYSF_BQYJHZ_RBB000::SetMode(*w, mode);
      });
  // Three registered names share one builder, and the enumerator alone tells it which of the three
  // reports to set up. A name paired with the wrong enumerator would still compile and open, but
  // with another report's content.
  RegisterForm("TFrmZYSF_KSHSXMSR", [] { return NewDepartmentSettlementReport(HisDb(), DepartmentIncomeWindow::Department); });
  RegisterForm("TFrmZYSF_KSHSXMSR_TS", [] { return NewDepartmentSettlementReport(HisDb(), DepartmentIncomeWindow::Special); });
  RegisterForm("TfrmZYSF_BQKSHSXMSR_TS", [] { return NewDepartmentSettlementReport(HisDb(), DepartmentIncomeWindow::Ward); });
  // The window serves both the summary and the check variant. The mode text is compared as a
  // whole: 应收住院病人费用汇总报表 gives the summary and any other text the check variant, so a misspelt mode
  // does not fail but changes the report.
  RegisterForm(
      "TfrmZYSF_YSZYBRFY_RBB000", [] { return NewReceivablesSummary(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) TfrmZYSF_YSZYBRFY_RBB000::SetReportMode(*w, mode);
      });
  // The detail report is registered without a mode function, so it has no variant to choose
  // through this table, unlike the summary above.
  RegisterForm("TfrmZYSF_YSZYBRFYMX_RBB000", [] { return NewReceivablesDetail(HisDb()); });
  RegisterForm("TfrmZYSF_XNHJSTJ", [] { return NewRuralSettlementsReport(HisDb()); });
  RegisterForm("TFrmZYSF_DBZJSBB", [] { return NewSingleDiseaseReport(HisDb()); });
  RegisterForm("TFrmZYSF_BB_CYQFBRBB", [] { return NewDischargeArrearsList(HisDb()); });
  RegisterForm("TFrmZYSF_BB_CYBRQFXM", [] { return NewDischargeArrearsByItem(HisDb()); });
  RegisterForm("TFrmZYSF_BB_CYBRQFBQ", [] { return NewDischargeArrearsByWard(HisDb()); });
  RegisterForm("TFrmZYSF_BB_YLSBHZTJ", [] { return NewEquipmentIncomeReport(HisDb()); });
  RegisterForm("TfrmMZSF_SFYXJRJZ", [] { return NewCashJournal(HisDb()); });
  RegisterForm("TfrmZYSF_SFYMX0_LLXMTJ", [] { return NewChargeLines(HisDb()); });
  RegisterForm(
      "TfrmMZSF_MZYJJSK_BB", [] { return NewDepositReceiptList(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) TfrmMZSF_MZYJJSK_BB::SetMode(*w, mode);
      });
  RegisterForm("TfrmZYSF_YJJST0_HZ0000", [] { return NewDepositInOutSummary(HisDb()); });
  RegisterForm("TfrmZYSF_PJSYQK_TJBB00", [] { return NewInvoiceAmounts(HisDb()); });
  RegisterForm("TfrmZYSF_ZYPJQK_TJ0000", [] { return NewInvoiceUsage(HisDb()); });
  RegisterForm("TfrmZYSF_BB_YJJFPRTJB", [] { return NewDepositReceiptUsage(HisDb()); });
  RegisterForm("TfrmZYSF_ZYPJHS_RBB000", [] { return NewReceiptTakeBacks(HisDb()); });
  // Voided receipts take a mode as well, while the receipt take-backs registered just before them
  // do not.
  RegisterForm(
      "TfrmZYSF_PJZFMX_BB", [] { return NewVoidedReceipts(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) TfrmZYSF_PJZFMX_BB::SetMode(*w, mode);
      });
  RegisterForm("TfrmZYSF_YBSFMX_SFYTJ0", [] { return NewInsuredTakings(HisDb()); });
  RegisterForm("TFrmZYSF_SFYGZLHZ", [] { return NewWorkloadSummary(HisDb()); });
  RegisterForm("TfrmZYSF_BB_SYYGZLTJ", [] { return NewCashierWorkload(HisDb()); });
  RegisterForm("TFrmMZSF_SFJSD0", [] { return NewSettlementStatements(HisDb()); });
  RegisterForm("TFrmMZSF_POSLSZCX", [] { return NewPosJournal(HisDb()); });
  // Constructed directly from its own class, but still given the database handle like the built
  // reports.
  RegisterForm("TFrmZYSF_PJZFCZCX", [] { return new TFrmZYSF_PJZFCZCX(HisDb()); });
  RegisterForm("TfrmMZSF_SFYSF0_BB", [] { return NewTakingsByWay(HisDb()); });
  RegisterForm("TfrmMZSF_SFYMX0_BB", [] { return NewTakingsByItem(HisDb()); });
  RegisterForm("TfrmZYSF_FYJM00_RBB000", [] { return NewReductionsReport(HisDb()); });
  RegisterForm("TfrmZYSF_YYJSSRBB", [] { return NewSettlementCubeReport(HisDb()); });
  RegisterForm("TfrmZYSF_TDXMTJ_JSBB000", [] { return NewItemIncomeReport(HisDb()); });
  RegisterForm("TFrmZYSF_FXJXMBB", [] { return NewNonCashItemsReport(HisDb()); });
  RegisterForm("TfrmZYSF_BB_JSSRBB", [] { return NewSettlementIncomeReport(HisDb()); });
  // This form and the next are constructed without a database handle, the only two entries here
  // that do not pass HisDb().
  RegisterForm("TfrmZYSF_YJJZC0_RBB000", [] { return new TfrmZYSF_YJJZC0_RBB000; });
  RegisterForm("TFrmZYSF_ZYYJJYEBB", [] { return new TFrmZYSF_ZYYJJYEBB; });
  // Collections, take-backs and voids are one list builder with three enumerators, so a change in
  // NewDepositList reaches all three windows.
  RegisterForm("TfrmZYSF_YJJSRMX_BaoBiao", [] { return NewDepositList(HisDb(), DepositList::Collections); });
  RegisterForm("TfrmZYSF_YJJHSMX_BaoBiao", [] { return NewDepositList(HisDb(), DepositList::TakeBacks); });
  RegisterForm("TfrmZYSF_YJJZFMX_BaoBiao", [] { return NewDepositList(HisDb(), DepositList::Voids); });
  // The mode goes to a free function here, while the other entries call a static member of a
  // struct named after the window. The overload is picked by the argument types, so the cast to
  // the shared report window matters for this call too.
  RegisterForm(
      "TfrmZYSF_ZYKSSRFCBB", [] { return NewDepartmentSharingReport(HisDb()); },
      [](QWidget* form, const QString& mode) {
        if (auto* w = qobject_cast<report_framework::TfrmReportWindow*>(form)) SetReportMode(*w, mode);
      });
}

}  // namespace his::income
