/*
 * Connects the insurance devices to the core: installs card reading, passes the identity-card
 * opener as a function pointer and registers the settings form's factory by name.
 */
#include "insurance/devices/register.h"

#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "insurance/devices/card_reader_settings_form.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/devices/id_card_reader.h"

namespace his::insurance {

void RegisterInsuranceDeviceForms() {
  InstallCardReading();
  SetIdCardReaderOpener(&OpenIDCardReader);
  RegisterForm("TfrmICK_DKJXX", [] { return new TfrmICK_DKJXX; });
}

}  // namespace his::insurance
