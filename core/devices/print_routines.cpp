/*
 * Forwards each print call to a function held in one process-wide PrintRoutineSet. The slot is
 * read anew on every call, so a routine installed or replaced later takes effect at once, and the
 * CanPrint checks test the same slots.
 */
#include "core/devices/print_routines.h"

namespace his {

PrintRoutineSet& PrintRoutines() {
  // Built on first use, so it exists however early a routine is installed.
  static PrintRoutineSet routines;
  return routines;
}

QString CheckBRBSPrint(const QString& stayId) {
  const auto& r = PrintRoutines().checkBRBSPrint;
  return r ? r(stayId) : QStringLiteral("0");
}

void PrintBRBSCode(const QString& stayId, const QString& reason, const QString& mode) {
  if (const auto& r = PrintRoutines().printBRBSCode) r(stayId, reason, mode);
}

void PrintBASYPatientInfo(qint64 stayId) {
  if (const auto& r = PrintRoutines().printBASYPatientInfo) r(stayId);
}

void PrintSZLYNotice(qint64 stayId) {
  if (const auto& r = PrintRoutines().printSZLYNotice) r(stayId);
}

void PrintJZDSlips(PatientId patient, ChargeDocumentNo document) {
  if (const auto& r = PrintRoutines().printJZDSlips) r(patient, document);
}

bool CanPrintSZLYNotice() { return bool(PrintRoutines().printSZLYNotice); }
bool CanPrintBRBSCode() { return bool(PrintRoutines().printBRBSCode); }

}  // namespace his
