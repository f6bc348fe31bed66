// The stored procedures and functions of the insurance subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerInsuranceProcedures() {}

}  // namespace his::schema::procedures
