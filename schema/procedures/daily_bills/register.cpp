// The stored procedures and functions of the daily bills subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerDailyBillsProcedures() {}

}  // namespace his::schema::procedures
