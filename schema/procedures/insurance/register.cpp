// The stored procedures and functions of the insurance subsystem register here.
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerInsuranceExchangeProcedures();  // insurance_functions.cpp
void registerPosFunctions();                 // SF_SF_GetPosSKJECS (pos_functions.cpp)
void registerForcedDischargeProcedures();    // SP_ZY_YBQXCY (forced_discharge_procs.cpp)
void registerFrontPageProcedures();          // SP_ZY_BASYXX_REG000 (front_page_procs.cpp)
void registerRuralSchemeProcedures();        // SP_ZY_HZYLXMWH (rural_scheme_procs.cpp)
void registerNewbornProcedures();            // SF_ZY_YEJZDH, SP_ZY_YBJK00_YEFJ00 (newborn_procs.cpp)

void registerInsuranceProcedures() {
  registerInsuranceExchangeProcedures();
  registerPosFunctions();
  registerForcedDischargeProcedures();
  registerFrontPageProcedures();
  registerRuralSchemeProcedures();
  registerNewbornProcedures();
}

}  // namespace his::schema::procedures
