#pragma once
// The print routines of receipt and invoice printing that the admission desk,
// the in-hospital finder and charge entry call: the wristband check and code,
// the identity overprint on the medical-record front page, the self-discharge
// notice and the slips of a saved charge document.
//
// The printing subsystem installs them at start. Until it has, each call does
// nothing (the wristband check answers "0"), so a desk keeps working without
// it; a caller that offers a print asks first whether it is available.
// Every routine shows its own messages and never ends the caller's
// transaction: callers commit their work before they print.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace his {

// A patient (BRID00) and a charge document (DJH000) are both plain numbers
// that were once passed in either order; distinct types keep them apart.
struct PatientId {
  qint64 value = 0;
};
struct ChargeDocumentNo {
  qint64 value = 0;
};

struct PrintRoutineSet {
  // CheckBRBSPrint: "1" when the stay's wristband is due.
  std::function<QString(const QString& stayId)> checkBRBSPrint;
  // PrintBRBSCode: the wristband code of the stay on the wristband printer;
  // mode "0" previews, any other value prints at once.
  std::function<void(const QString& stayId, const QString& reason, const QString& mode)> printBRBSCode;
  // PrintBASYPatientInfo: the identity block on the front page (preview).
  std::function<void(qint64 stayId)> printBASYPatientInfo;
  // PrintSZLYNotice: the finance office's notice about an absconded patient.
  std::function<void(qint64 stayId)> printSZLYNotice;
  // PrintJZDSlips: the treatment slips and the charge slip of a document.
  std::function<void(PatientId patient, ChargeDocumentNo document)> printJZDSlips;
};

// The routines in use (the printing subsystem fills them).
PrintRoutineSet& PrintRoutines();

// The calls; each does nothing while its routine is not installed.
QString CheckBRBSPrint(const QString& stayId);
void PrintBRBSCode(const QString& stayId, const QString& reason, const QString& mode);
void PrintBASYPatientInfo(qint64 stayId);
void PrintSZLYNotice(qint64 stayId);
void PrintJZDSlips(PatientId patient, ChargeDocumentNo document);

// Whether a routine is installed (a desk offers the print only then).
bool CanPrintSZLYNotice();
bool CanPrintBRBSCode();

}  // namespace his
