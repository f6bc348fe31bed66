#pragma once
#include "core/db/database.h"

namespace his::schema {

// The demo hospital's system parameters, operator settings and insurance
// reply keys.
void seedParameters(Database& db);

}  // namespace his::schema
