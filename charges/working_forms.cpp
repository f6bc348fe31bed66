/*
 * Shows charge forms inside the main window's MDI area, or as separate raised windows when there
 * is none, and creates the charge finder by its registered name.
 */
#include "charges/working_forms.h"

#include "core/rights/form_registry.h"
#include "core/shell/main_window.h"
#include "core/widgets/base_forms.h"

namespace his::charges {

void ShowWorkingForm(TfrmOperateModel* form) {
  if (frmMain && frmMain->mdiArea()) {
    form->ShowInMdiArea(frmMain->mdiArea());
    return;
  }
  form->show();
  form->raise();
}

QWidget* OpenChargeFinder(const QString& mode) {
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search"));
  if (!w) return nullptr;
  // The mode is set before the form is shown, so it is already in place when the form's show
  // handling runs.
  SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), w, mode);
  if (auto* f = qobject_cast<TfrmOperateModel*>(w)) ShowWorkingForm(f);
  else w->show();
  return w;
}

}  // namespace his::charges
