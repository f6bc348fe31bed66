// The forms of charge entry and adjustment, registered by class name so that
// the main window's commands open them.
#include "charges/charge_finder_form.h"
#include "charges/charge_finder_service.h"
#include "core/rights/form_registry.h"

namespace his::charges {

void RegisterChargesForms() {
  RegisterForm("TfrmZYSF_FYXX00_Search", [] { return new TfrmZYSF_FYXX00_Search; },
               [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_FYXX00_Search*>(f)->SetMode(mode); });
  // A finder mode is offered once the form it opens is there.
  SetFormModeFilter("TfrmZYSF_FYXX00_Search", [](const QString& mode) {
    return mode == kModeCharge || IsFormRegistered(FinderTargetClass(mode));
  });
}

}  // namespace his::charges
