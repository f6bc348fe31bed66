// The stored procedures and functions of the reports subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerReportsProcedures() {}

}  // namespace his::schema::procedures
