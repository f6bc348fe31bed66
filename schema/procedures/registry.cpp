// Every procedure group registers here once.
#include "schema/procedures/procedures.h"
#include "schema/schema.h"

namespace his::schema {

// The flag is set before the groups run, so a repeated call, even one made during registration,
// returns at once and no group registers twice. A new subsystem must add its call here, or its
// procedures are never registered.
void registerProcedures() {
  static bool done = false;
  if (done) return;
  done = true;
  procedures::registerSequenceProcedures();
  procedures::registerLookupProcedures();
  procedures::registerOperatorSettingsProcedures();
  procedures::registerLoginFunctions();
  procedures::registerPatientsProcedures();
  procedures::registerDepositsProcedures();
  procedures::registerChargesProcedures();
  procedures::registerInsuranceProcedures();
  procedures::registerSettlementProcedures();
  procedures::registerPrintingProcedures();
  procedures::registerDailyBillsProcedures();
  procedures::registerCashierProcedures();
  procedures::registerReportFrameworkProcedures();
  procedures::registerReportsProcedures();
}

}  // namespace his::schema
