// The stored procedures and functions of the settlement subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerSettlementProcedures() {}

}  // namespace his::schema::procedures
