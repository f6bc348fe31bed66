// The forms of the insurance subsystem register here.
#include "insurance/devices/register.h"

namespace his::insurance {

void RegisterInsuranceForms() { RegisterInsuranceDeviceForms(); }

}  // namespace his::insurance
