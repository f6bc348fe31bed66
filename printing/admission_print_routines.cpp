/*
 * Fills the core's print routine set with functions that forward to this subsystem's printing
 * code, so callers in the core need not know it. Each function fetches the database, parameters
 * and session when it is called, not at installation, so a later change of operator or setting
 * takes effect on the next print.
 */
#include "printing/admission_print_routines.h"

#include "core/devices/print_routines.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/admission_slips_print.h"
#include "printing/admission_slips_service.h"
#include "printing/patient_code_print.h"
#include "printing/patient_code_service.h"
#include "printing/templates/template_print.h"

namespace his::printing {

void InstallAdmissionPrintRoutines() {
  PrintRoutineSet& r = PrintRoutines();
  r.checkBRBSPrint = [](const QString& stayId) { return CheckBRBSPrint(HisDb(), stayId); };
  r.printBRBSCode = [](const QString& stayId, const QString& reason, const QString& mode) {
    PrintBRBSCode(stayId, reason, mode);
  };
  r.printBASYPatientInfo = [](qint64 stay) {
    // A hospital that lays its front page out in a template prints that one.
    if (Params().ParamPRINTBASYZDY != 0) {
      try {
        // A non-empty result is the reason to show the user; an empty one needs no message.
        if (const QString why = PrintBASYByTemplate(HisDb(), stay); !why.isEmpty()) ShowWarningBox(why);
      } catch (const DbError& e) {
        ShowDbError(QStringLiteral("病案首页"), QStringLiteral("打印病案首页失败!"), e.text());
      }
      // Leaves after a failure too, so the fixed layout is never printed in place of the template.
      return;
    }
    PrintBASYPatientInfo(HisDb(), stay, {Params().ParamSFDYBASY, Session().SiteId, FrontPageInsuranceIdSites()});
  };
  r.printSZLYNotice = [](qint64 stay) { PrintSZLYNotice(HisDb(), stay, Session().OperatorName); };
  r.printJZDSlips = [](PatientId patient, ChargeDocumentNo document) {
    PrintJZDSlips(HisDb(), patient, document,
                  {Params().ParamSFDYZLD, Params().ParamSFDYJZD, Session().OperatorBadge, Session().HospitalName});
  };
}

}  // namespace his::printing
