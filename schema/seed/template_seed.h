#pragma once
// The demo's print templates: the menu template granted to the cashiers and
// the receipt, refund, front-page and ledger templates (part of seedDemo).
#include "core/db/database.h"

namespace his::schema {

constexpr int kDemoMenuTemplate = 101;
void seedTemplatesDemo(Database& db);

}  // namespace his::schema
