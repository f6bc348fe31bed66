// The forms of the settlement, registered by class name so that the finder
// and the main window's commands open them.
#include "core/rights/form_registry.h"

namespace his::settlement {

void RegisterSettlementForms() {}

}  // namespace his::settlement
