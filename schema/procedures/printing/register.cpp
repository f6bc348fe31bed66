// The stored procedures and functions of the printing subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerInvoicePaperProcedures();  // SP_ZY_FPPAGE_SETUP0 (invoice_paper_procs.cpp)

void registerPrintingProcedures() { registerInvoicePaperProcedures(); }

}  // namespace his::schema::procedures
