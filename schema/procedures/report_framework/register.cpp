// The stored procedures and functions of the report framework subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerReportFrameworkProcedures() {}

}  // namespace his::schema::procedures
