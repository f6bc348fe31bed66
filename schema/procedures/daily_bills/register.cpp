// The stored procedures and functions of the daily-bill subsystem register here.
#include "schema/procedures/daily_bills/bill_functions.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerDailyBillsProcedures() {
  registerDailyBillFunctions();
  registerSettlementBillProcedures();
}

}  // namespace his::schema::procedures
