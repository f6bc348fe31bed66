// The stored procedures and functions of the cashier subsystem register here.
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerCashierProcedures() { registerReceiptStockFunctions(); }

}  // namespace his::schema::procedures
