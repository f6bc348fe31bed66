// The stored procedures and functions of the deposits subsystem register here.
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/deposits/operation_log.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerDepositsProcedures() { 
  registerDepositProcedures();
  registerWardExtraction();
  registerDepositCorrections();
  registerAccountProcedures();
  registerGuaranteeProcedures();
}

}  // namespace his::schema::procedures
