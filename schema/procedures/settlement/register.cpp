// The stored procedures and functions of the settlement subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerSettlementFunctions();  // settlement_functions.cpp
void registerYBLedgerProcedures();   // yb_ledger_procs.cpp
void registerYBRequestProcedures();  // yb_request_procs.cpp

void registerSettlementProcedures() {
  registerSettlementFunctions();
  registerYBLedgerProcedures();
  registerYBRequestProcedures();
}

}  // namespace his::schema::procedures
