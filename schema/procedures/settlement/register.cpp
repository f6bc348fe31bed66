// The stored procedures and functions of the settlement subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerSettlementFunctions();  // settlement_functions.cpp
void registerRefundSplitProcedures();  // refund_split_procs.cpp

void registerSettlementProcedures() {
  registerSettlementFunctions();
  registerRefundSplitProcedures();
}

}  // namespace his::schema::procedures
