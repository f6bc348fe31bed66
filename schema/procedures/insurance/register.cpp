// The stored procedures and functions of the insurance subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerInsuranceExchangeProcedures();  // insurance_functions.cpp
void registerPosFunctions();                 // SF_SF_GetPosSKJECS (pos_functions.cpp)

void registerInsuranceProcedures() {
  registerInsuranceExchangeProcedures();
  registerPosFunctions();
}

}  // namespace his::schema::procedures
