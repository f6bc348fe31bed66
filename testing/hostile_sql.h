#pragma once
// Stored query texts that try to do more than read: write through a second
// statement hidden from a naive reading of quotes and comments, write from
// inside the one statement, end the read-only transaction, draw a number or
// make a large object. Each must be refused or run without leaving a trace;
// the traces are read on another connection.
#include <QString>
#include <vector>

#include "core/db/database.h"

namespace his::testing {

struct HostileSql {
  const char* name;
  QString sql;
};

// The texts for one engine (a text the engine cannot parse is still worth
// running: it must fail, not half run).
std::vector<HostileSql> HostileStoredSql(Engine engine);

// What any of the texts could have left, read on `reader` (not the
// connection the texts run on): the marker rows they insert, a sequence's
// position (PostgreSQL), the large objects and the read-only default.
QString HostileTraces(Database& reader);

}  // namespace his::testing
