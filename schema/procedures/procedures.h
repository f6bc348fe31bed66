#pragma once
// The registration function of each group of stored procedures.

namespace his::schema::procedures {

void registerSequenceProcedures();  // SP_XT_SEQ000, SP_XT_CANSEQ, SF_YK_GETLSH, SF_YK_GETDJH
void registerLookupProcedures();    // SF_ZY_YGXZZF, SF_ZY_GETTWOCS, SF_SF_TYZD00, SF_BQ_CSRQTONL, SF_ZY_GETZDJKSJ, SP_SF_PJXTSJ
void registerOperatorSettingsProcedures();  // SP_ZY_PARAMS_SETUP0
void registerLoginFunctions();      // SF_SF_GETYYID00

// One per subsystem: each registers its own procedure groups, so adding a
// group touches only the subsystem's own register.cpp.
void registerPatientsProcedures();  // schema/procedures/patients/register.cpp
void registerDepositsProcedures();  // schema/procedures/deposits/register.cpp
void registerChargesProcedures();  // schema/procedures/charges/register.cpp
void registerInsuranceProcedures();  // schema/procedures/insurance/register.cpp
void registerSettlementProcedures();  // schema/procedures/settlement/register.cpp
void registerPrintingProcedures();  // schema/procedures/printing/register.cpp
void registerDailyBillsProcedures();  // schema/procedures/daily_bills/register.cpp
void registerCashierProcedures();  // schema/procedures/cashier/register.cpp
void registerReportFrameworkProcedures();  // schema/procedures/report_framework/register.cpp
void registerReportsProcedures();  // schema/procedures/reports/register.cpp

}  // namespace his::schema::procedures
