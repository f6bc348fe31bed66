// The stored procedures and functions of the charges subsystem register here.
#include "schema/procedures/charges/charges_procedures.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerChargesProcedures() {
  registerChargeDocumentProcedures();
  registerImmediateSettlementProcedures();
  registerPrescriptionProcedures();
  registerScheduledAdmissionProcedures();
  registerApprovalChargesProcedures();
  registerReductionProcedures();
}

}  // namespace his::schema::procedures
