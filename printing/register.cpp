/*
 * Ties the printing forms and print routines into the program in one call: forms are entered by
 * class name with a function that creates them, then the four installers run.
 */
#include "printing/register.h"

#include "core/rights/form_registry.h"
#include "printing/admission_print_routines.h"
#include "printing/hand_in_print.h"
#include "printing/invoice_paper_form.h"
#include "printing/receipt_usage_form.h"
#include "printing/receipt_void_form.h"
#include "printing/free_form_invoice_form.h"
#include "printing/invoice_reprint_form.h"
#include "printing/invoicing_link.h"
#include "printing/page_setup_form.h"
#include "printing/printer_roles_form.h"
#include "printing/retransfer_form.h"
#include "printing/templates/template_print.h"

namespace his::printing {

// Each lambda captures nothing and returns a newly allocated form without a parent, so whoever
// calls it must see to the form's lifetime. The name is a plain string the compiler does not check
// against the class, so renaming a form means changing both.
void RegisterPrintingForms() {
  RegisterForm("TfrmZYSF_ZYPJSYHXQK", [] { return new TfrmZYSF_ZYPJSYHXQK; });
  RegisterForm("TfrmZYSF_PJZF00_REG000", [] { return new TfrmZYSF_PJZF00_REG000; });
  RegisterForm("TfrmZYSF_SetupPrinters", [] { return new TfrmZYSF_SetupPrinters; });
  RegisterForm("TfrmMZSF_FPPageSetup", [] { return new TfrmMZSF_FPPageSetup; });
  RegisterForm("TfrmZYSF_PageSetup", [] { return new TfrmZYSF_PageSetup; });
  RegisterForm("TfrmZYSF_ZYPJCXZR", [] { return new TfrmZYSF_ZYPJCXZR; });
  RegisterForm("TfrmZYSF_PrintZYFP", [] { return new TfrmZYSF_PrintZYFP; });
  RegisterForm("TfrmZYSF_PrintZYFPZMDY", [] { return new TfrmZYSF_PrintZYFPZMDY; });
  RegisterForm("TfrmZYSF_PrintZYFP_ZDY", [] { return new TfrmZYSF_PrintZYFP_ZDY; });
  InstallAdmissionPrintRoutines();
  InstallHandInPrintRoutines();
  InstallInvoicingLink();
  InstallTemplatePrinting();
}

}  // namespace his::printing
