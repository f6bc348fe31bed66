#pragma once
// Work to do once a connection's open transaction has ended, committed or
// rolled back (at once when none is open), in the order given: a record that
// must outlive the caller's work without taking it along when it commits
// (on SQLite, where the caller's transaction holds the file). The work runs
// on that connection, outside any transaction, ends its own transaction and
// handles its own failures (an exception from it is dropped). A disconnect
// drops it.

#include <functional>

#include "core/db/database.h"

namespace his {

void WhenTransactionEnds(Database& db, std::function<void()> work);

}  // namespace his
