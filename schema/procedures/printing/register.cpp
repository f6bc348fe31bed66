// The stored procedures and functions of the printing subsystem register here.
#include "schema/procedures/printing/invoice_reprint.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerInvoicePaperProcedures();  // SP_ZY_FPPAGE_SETUP0 (invoice_paper_procs.cpp)
void registerPatientCodeProcedures();   // ZY_BQ_GETBRBSM, SF_ZY_CHECKDYWD, SF_ZS_CSRQTONL_SYT (patient_code_procs.cpp)
void registerInvoiceProcedures();       // SF_ZY_FPDYJY, SF_ZY_FPSFZF, SF_ZY_FPHJJE, SP_YK_GETPYWB (invoice_procs.cpp)

void registerPrintingProcedures() {
  registerInvoicePaperProcedures();
  registerPatientCodeProcedures();
  registerInvoiceProcedures();
  registerFreeFormInvoicePaper();
  registerInvoiceMerge();
  registerSplitInvoiceReprint();
}

}  // namespace his::schema::procedures
