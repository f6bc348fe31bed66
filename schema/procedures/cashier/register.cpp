// The stored procedures and functions of the cashier subsystem register here.
#include "schema/procedures/cashier/hand_in_cancel.h"
#include "schema/procedures/cashier/hand_in_confirmation.h"
#include "schema/procedures/cashier/hand_in_day_report.h"
#include "schema/procedures/cashier/hand_in_registration.h"
#include "schema/procedures/cashier/hand_in_slip_report.h"
#include "schema/procedures/cashier/hand_in_statistics.h"
#include "schema/procedures/cashier/receipt_issue.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/cashier/receipt_usage_report.h"
#include "schema/procedures/cashier/receipt_writeoff.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

// Calls the register function of each cashier module and registers nothing directly. A new module
// in this folder needs its header included above and its call added here; a module left out
// compiles without complaint, but this function will not register its procedures. No result is
// returned or checked between the calls.
void registerCashierProcedures() {
  registerReceiptStockFunctions();
  registerHandInDayReport();
  registerHandInRegistration();
  registerHandInConfirmation();
  registerHandInCancel();
  registerHandInStatistics();
  registerHandInSlipReport();
  registerReceiptWriteOff();
  registerReceiptIssue();
  registerReceiptUsageReport();
}

}  // namespace his::schema::procedures
