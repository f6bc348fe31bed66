// The stored procedures and functions of the deposits subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerDepositsProcedures() {}

}  // namespace his::schema::procedures
