// Every procedure group registers here once.
#include "schema/procedures/procedures.h"
#include "schema/schema.h"

namespace his::schema {

void registerProcedures() {
  static bool done = false;
  if (done) return;
  done = true;
  procedures::registerSequenceProcedures();
  procedures::registerLookupProcedures();
  procedures::registerOperatorSettingsProcedures();
  procedures::registerLoginFunctions();
}

}  // namespace his::schema
