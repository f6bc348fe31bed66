// The forms of the deposits subsystem, registered by class name so that the
// main window opens the deposit desk without reaching into this folder.
#include "core/rights/form_registry.h"
#include "deposits/deposit_form.h"
#include "deposits/payment_list_form.h"
#include "insurance/devices/bank_pos_form.h"

namespace his::deposits {

void RegisterDepositsForms() {
  // The terminal amount dialog picks its ledger row from the payment list.
  insurance::SetPOSRowPicker([](QWidget* parent, const QString& type, qint64 patientId) -> std::optional<QVariantMap> {
    TfrmMZSF_SFYYJS_SHOW00 list(parent);
    list.SetMode(type);
    list.LoadBR(patientId);
    if (list.exec() != QDialog::Accepted) return std::nullopt;
    return list.CurrentPOSRow();
  });
  RegisterForm("TfrmMZSF_MZYJJ0_Reg000", [] { return new TfrmMZSF_MZYJJ0_Reg000; },
               [](QWidget* f, const QString& m) { static_cast<TfrmMZSF_MZYJJ0_Reg000*>(f)->SetMode(m); });
}

}  // namespace his::deposits
