// The stored procedures and functions of the charges subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerChargesProcedures() {}

}  // namespace his::schema::procedures
