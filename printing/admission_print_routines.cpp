#include "printing/admission_print_routines.h"

#include "core/devices/print_routines.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/admission_slips_print.h"
#include "printing/admission_slips_service.h"
#include "printing/patient_code_print.h"
#include "printing/patient_code_service.h"

namespace his::printing {

void InstallAdmissionPrintRoutines() {
  PrintRoutineSet& r = PrintRoutines();
  r.checkBRBSPrint = [](const QString& stayId) { return CheckBRBSPrint(HisDb(), stayId); };
  r.printBRBSCode = [](const QString& stayId, const QString& reason, const QString& mode) {
    PrintBRBSCode(stayId, reason, mode);
  };
  r.printBASYPatientInfo = [](qint64 stay) {
    PrintBASYPatientInfo(HisDb(), stay, {Params().ParamSFDYBASY, Session().SiteId, FrontPageInsuranceIdSites()});
  };
  r.printSZLYNotice = [](qint64 stay) { PrintSZLYNotice(HisDb(), stay, Session().OperatorName); };
  r.printJZDSlips = [](PatientId patient, ChargeDocumentNo document) {
    PrintJZDSlips(HisDb(), patient, document,
                  {Params().ParamSFDYZLD, Params().ParamSFDYJZD, Session().OperatorBadge, Session().HospitalName});
  };
}

}  // namespace his::printing
