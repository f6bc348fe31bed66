#include "core/system_params.h"

namespace his {

void LoadSystemParams() {}

}  // namespace his
