// The statistics windows, registered by class name.
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"

namespace his::statistics {

void RegisterStatisticsForms() {}

}  // namespace his::statistics
