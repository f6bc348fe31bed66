// The stored procedures and functions of the patients subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerPatientsProcedures() {}

}  // namespace his::schema::procedures
