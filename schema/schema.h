#pragma once
// The schema of the hospital database as this system needs it.

#include <QList>
#include <utility>

#include "core/db/database.h"
#include "core/db/migrations.h"

namespace his::schema {

// The migrations in ddl/, each with the part for the given engine: a file
// NNNN_name.sql serves both engines; NNNN_name.pg.sql and NNNN_name.sqlite.sql
// add what only one engine needs (functions, triggers).
// Throws DbError naming the file for a name outside that pattern and for two
// migrations that carry one number.
QList<Migration> migrations(Engine engine);
// The same over given (file name, text) pairs.
QList<Migration> migrationsFromFiles(const QList<std::pair<QString, QString>>& files, Engine engine);

// Brings the database up to the newest migration.
int install(Database& db);

// Registers every stored procedure and function (idempotent).
void registerProcedures();

// Fills an empty database with the demo hospital: departments, wards,
// operators and the parameters. Does nothing when operators exist.
void seedDemo(Database& db);
// The master data of the shared lookups (part of the demo hospital).
void seedLookups(Database& db);
// The billing master data: fee and insurance categories, invoice, accounting
// and chargeable items, the wards' departments (part of the demo hospital).
void seedStayMasterData(Database& db);
// The demo notices and messages (part of seedDemo).
void seedSystemMessages(Database& db);
// The modules of the main window's commands and the demo operators' groups.
void seedRightsDemo(Database& db);
// The insurance exchange's demo settings; called by seedDemo.
void seedInsuranceDemo(Database& db);
// The demo's daily hand-in cut-off times (part of seedDemo).
void seedHandInDemo(Database& db);
// The demo cashier's receipt ranges in use (part of seedDemo).
void seedReceiptStockDemo(Database& db);
// The login's demo rows (windows, workstation, groups); called by seedDemo.
void seedLoginDemo(Database& db);
// The address dictionary and the contracted units (part of seedDemo).
void seedPatientDictionaries(Database& db);
// The demo's card kinds, reader types and the cashier's employee card.
void seedCardDevices(Database& db);
// The ward-side dictionaries, doctors and nurses of the wards, nursing levels
// and a reserved bed (part of seedDemo).
void seedWardRecords(Database& db);
// An open admission request of the discharged demo patient (dated the day
// the demo is made) and a blood donation of an insured stay (part of seedDemo).
void seedFinderRecords(Database& db);
// What the demo program settles: single-disease quotas, special diseases,
// an injury diagnosis, and three city-insured stays with open charges and a
// deposit each: a mother with her newborn's charges, a single-disease stay
// and a work-injury stay; and the admission deposits of the demo hospital's
// own stays in hospital. The demo program's database gets them after
// seedDemo (his_dbadmin setup-demo); the tests' demo hospital does not, so
// that its charge, deposit and quota tables start empty. Once only; commits.
void seedSettlementStays(Database& db);
// What the insurance office's desks find (the demo program's database only,
// after seedSettlementStays and seedPrescriptionDemo): an insured stay whose
// charges are settled, for the forced discharge, an insured stay with an
// injury diagnosis not yet registered, 赵军's item approvals and the
// insurers' catalogue of drugs and items. Once only; commits.
void seedInsuranceAdministrationDemo(Database& db);
// The demo cashier's guarantee and allowed-arrears rights (the demo program's
// database only; the tests' demo hospital starts without rights). Once only;
// commits.
void seedGuaranteeRightsDemo(Database& db);
// What the outside bill services' windows show on the demo program's
// database: failed attempts at the invoicing system, the electronic bill's
// field mapping and send records, the non-tax platform's item codes and log.
// Once only; commits.
void seedBillServicesDemo(Database& db);
// The demo program's patient-record data: a blank card, a patient's own
// self-pay record with its card, and a second record of a discharged patient
// to join to his card's. Once only; commits.
void seedPatientRecordsDemo(Database& db);
// The demo program's admission-maintenance data, dated the day it is made: a
// stay registered this morning, not yet received by its ward, with a cash
// deposit. Once only; commits.
void seedAdmissionMaintenanceDemo(Database& db);
// Two city-insured stays and a rural-cooperative one in hospital with
// charges of today and two days before that no upload carries (the demo
// program's database, after seedSettlementStays). Once only; commits.
void seedInsuredUploadsDemo(Database& db);
// The demo program's own settings (the tests' demo hospital keeps its
// defaults): a new stay's record number follows its inpatient number
// (ZY_MRNZYH "1"), as the demo's own stays are numbered. Commits.
void seedDemoProgramParameters(Database& db);

// The demo's pharmacies, drugs and stock, the herbal surcharge drug, and the
// prescriptions and medical-tech documents the prescription desks work on
// (the demo program's database; tests take it where they need it). Once
// only; commits.
void seedPrescriptionDemo(Database& db);

// What the charge queries show on the demo: a stay with uncharged items
// (the demo program's database; tests take it where they need it). Once
// only; commits.
void seedChargeViewsDemo(Database& db);

// What the daily bills' charge queries and special prints find on the demo:
// the insured-patient classes by name with their self-pay limits, each demo
// stay's class, and a discharged stay settled three times over whose last
// invoice was printed split into its insured part and the rest (the demo
// program's database; tests take it where they need it). Once only; commits.
void seedBillQueriesDemo(Database& db);

// A stay in hospital whose settled charges were reversed afterwards: two
// reversing prescriptions of one, a reversed medical-tech order, and a ward
// drug return, awaiting refund approval (ZY_CXJSSFSPYCXJSFKCL "Y"). The demo
// program's database, after seedSettlementStays. Once only; commits.
void seedResettlementDemo(Database& db);

// A self-pay stay in hospital with reversals of its unsettled charges
// awaiting correction: a reversing prescription, a reversed medical-tech
// order and a ward drug return, beside the desk's own lines; and a settled
// self-pay stay with a reversed prescription and order to refund (the demo
// program's database; tests take it where they need it). Once only;
// commits.
void seedCorrectionDemo(Database& db);

// The item a reduction of a stay's total is recorded under, the reduction
// settings, and a self-pay stay in hospital with lines to reduce. The demo
// program's database, after seedSettlementStays. Once only; commits.
void seedReductionsDemo(Database& db);

// What the settlement query and the insured settlements' list show on the
// demo: three stays settled today by the demo cashier, one self-pay whose
// invoice was taken back, one insured and reimbursed, one insured with
// nothing reimbursed yet (the demo program's database only). Once only;
// commits.
void seedSettlementQueryDemo(Database& db);
// Two hand-ins of the administrator's desk income (the demo program's
// database only), one audited and one open: the hand-in reports and audits
// have slips to show. Commits.
void seedHandInSlipsDemo(Database& db);
// The demo's health-care patient in hospital, discharged by her ward, and
// the health-care settlement switched on (the demo program's database
// only). Once only; commits.
void seedHealthCareDemo(Database& db);
// The demo's rural cooperative scheme (its fee category, categories and
// mappings, the data file switched on) and a member of it discharged by his
// ward (the demo program's database only). Once only; commits.
void seedRuralSchemeDemo(Database& db);
// The demo's insured mother with a newborn on her stay, discharged by her
// ward, and newborns' insurance registration switched on (the demo program's
// database only). Once only; commits.
void seedNewbornInsuranceDemo(Database& db);
// What the finance office's audits find beside the hand-in slips: a stay
// of February whose charges were changed after entry in each way, with a
// reduction of an order not yet charged, and whose first settlement was
// taken back, leaving a voided invoice and the reversal's virtual paper
// (the demo program's database only, after seedReductionsDemo). Once only;
// commits.
void seedAuditDemo(Database& db);
// What the income reports find on the demo's last two days (the demo
// program's database only, after seedAuditDemo): a second branch with its
// ward and department, second-level accounting items under the drugs, the
// fire-brigade and police fee category with two insurance categories, and
// charges of yesterday and today in every ward, insured and self-paid, in
// hospital and discharged, self-paid, billed and reduced, some settled.
// Once only; commits.
void seedIncomeReportsDemo(Database& db);
// What the deposit reports find today (the demo program's database only,
// after seedIncomeReportsDemo): a second cashier's deposits of the income
// reports' stays in every way, a refund and a voided receipt. Once only;
// commits.
void seedDepositReportsDemo(Database& db);
// What the settlement income reports find three and two days ago: settled
// stays of public expense, the rural scheme, the city insurance with every
// payer's share, the district insurance left owing with a reduction and a
// discount, and a self-paid settlement taken back. Once only; commits.
void seedSettlementIncomeDemo(Database& db);
// The equipment income's treatment items, their chargeable items and the
// equipment mapping of both kinds. Once only; commits.
void seedEquipmentIncomeDemo(Database& db);
// The range the cashier's earlier invoices were drawn from. Once only;
// commits.
void seedReceiptUsageDemo(Database& db);
// What the statistics of stays find this month: stays of every category,
// cancels, transfers, fee-category changes, kept beds and the front page's
// 21 items on one stay. Once only; commits.
void seedStayStatisticsDemo(Database& db);
// The charge statistics' stays of the month (811-813), the accounts' alarm
// amounts and an invoice item out of use.
void seedStayChargesDemo(Database& db);
// This month's insured settlements of every scheme the insured settlement
// reports tell apart (schema/seed/insured_settlement_seed.cpp).
void seedInsuredSettlementDemo(Database& db);
// The insured stays in hospital the insured cost windows watch: at, over and
// a cent below the ceilings and limits (schema/seed/insured_costs_seed.cpp).
void seedInsuredCostsDemo(Database& db);
// Insured discharges of last month and a year before, two single-disease
// stays and their insurance account payments
// (schema/seed/insured_discharges_seed.cpp).
void seedInsuredDischargesDemo(Database& db);
// The survey form's charge categories and four discharges' diagnoses and
// case-record coding (schema/seed/discharge_survey_seed.cpp).
void seedDischargeSurveyDemo(Database& db);
// The charge statistics' stays: a patient on a bed borrowed from another
// ward (schema/seed/charge_statistics_seed.cpp).
void seedChargeStatisticsDemo(Database& db);
// Last of the demo's seeds: every deposit account's pre-deducted balance as
// the charge desk leaves it, its balance less its unsettled self-paid
// charges (the seeds book charges past the desk).
void seedPreDeductedBalances(Database& db);

// Charge entry's master data: account categories, insurance patient
// categories, insurer's item terms, item classes, combined items, doctors
// (part of seedDemo).
void seedChargeEntryMasterData(Database& db);
// The demo doctor (BM_YGBM00.YGBH00) of the department a ward admits to, who
// is the resident and admitting doctor of the demo's stays in that ward.
int DemoWardDoctor(int ward);

// The demo operators the README names.
struct DemoOperator {
  int id;
  const char* badge;
  const char* password;
  const char* name;
};
extern const DemoOperator kDemoOperators[];
extern const int kDemoOperatorCount;

}  // namespace his::schema
