// The stored procedures and functions of the cashier subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerCashierProcedures() {}

}  // namespace his::schema::procedures
