// The stored procedures and functions of the settlement subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerSettlementFunctions();  // settlement_functions.cpp
void registerYBRequestProcedures();  // yb_request_procs.cpp

void registerSettlementProcedures() {
  registerSettlementFunctions();
  registerYBRequestProcedures();
}

}  // namespace his::schema::procedures
