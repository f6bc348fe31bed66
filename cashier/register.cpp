// The forms of the cashier subsystem, registered by class name so that the
// main window opens them without reaching into this folder.
#include "cashier/register.h"

#include "cashier/cut_off_times_form.h"
#include "cashier/ebill_forms.h"
#include "cashier/hand_in_confirmation_form.h"
#include "cashier/hand_in_query_form.h"
#include "cashier/hand_in_statement_form.h"
#include "cashier/hand_in_registration_form.h"
#include "cashier/nontax_form.h"
#include "cashier/receipt_issue_form.h"
#include "cashier/receipt_swap_form.h"
#include "cashier/receipt_writeoff_form.h"
#include "core/rights/form_registry.h"

namespace his::cashier {

// Pairs each class name with a function that creates the form without a parent. The name is the
// key by which a form is asked for, so it has to match the text the main window uses.
void RegisterCashierForms() {
  RegisterForm("TFormZYSF_JKJZSJSZ", [] { return new TFormZYSF_JKJZSJSZ; });
  RegisterForm("TfrmZYSF_BRJKQR_EDIT00", [] { return new TfrmZYSF_BRJKQR_EDIT00; });
  // This form also gets a function that applies the opening mode to a created form: "1" turns
  // cancel mode on and any other text turns it off. The cast yields null for a widget of another
  // class, and the mode is then ignored.
  RegisterForm("TfrmZYSF_SFY000_Cir000", [] { return new TfrmZYSF_SFY000_Cir000; }, [](QWidget* form, const QString& mode) {
    if (auto* f = qobject_cast<TfrmZYSF_SFY000_Cir000*>(form)) f->setCancelMode(mode == "1");
  });
  RegisterForm("TfrmZYSF_BRJKQR_cx0000", [] { return new TfrmZYSF_BRJKQR_cx0000; });
  RegisterForm("TfrmZYSF_SFY000_Settle", [] { return new TfrmZYSF_SFY000_Settle; });
  RegisterForm("TFrmPJFPDY", [] { return new TFrmPJFPDY; });
  RegisterForm("TFrmSF_PJFSXX", [] { return new TFrmSF_PJFSXX; });
  RegisterForm("TFrmMZSF_FSFPZHCX", [] { return new TFrmMZSF_FSFPZHCX; });
  RegisterForm("TfrmZYSF_PJGL00", [] { return new TfrmZYSF_PJGL00; });
  RegisterForm("TfrmZYSF_PJXHZH_REG000", [] { return new TfrmZYSF_PJXHZH_REG000; });
  RegisterForm("TFrmZYSF_PJHXGL", [] { return new TFrmZYSF_PJHXGL; });
}

}  // namespace his::cashier
