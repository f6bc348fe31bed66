// The stored procedures and functions of the printing subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerPrintingProcedures() {}

}  // namespace his::schema::procedures
