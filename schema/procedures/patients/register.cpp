// The stored procedures and functions of the patients subsystem register here.
#include "schema/procedures/patients/patients_procedures.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

void registerPatientsProcedures() {
  registerPatientIdentityFunctions();
  registerPatientStayFunctions();
  registerAdmissionProcedures();
  registerFeeCategoryProcedures();
  registerBloodInfoProcedures();
  registerAdmissionNumberFunctions();
  registerBedProcedures();
  registerStayCorrectionProcedures();
  registerPatientRecordProcedures();
  registerAdmissionCancelProcedures();
  registerAdmissionRecordProcedures();
}

}  // namespace his::schema::procedures
