// The forms of the insurance subsystem register here. The exchange's dialogs
// (the wait window, the certificate, bed-days and diagnosis-code dialogs) are
// opened by their callers and need no registration.
#include "insurance/devices/register.h"

namespace his::insurance {

void RegisterInsuranceForms() { RegisterInsuranceDeviceForms(); }

}  // namespace his::insurance
