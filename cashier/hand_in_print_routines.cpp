#include "cashier/hand_in_print_routines.h"

namespace his::cashier {

HandInPrintRoutines& HandInPrinters() {
  static HandInPrintRoutines routines;
  return routines;
}

void PrintJKD(const QString& handIn, const QString& slipNo) {
  if (HandInPrinters().printJKD) HandInPrinters().printJKD(handIn, slipNo);
}

void PrintSFYDailyReport(const QString& handIn, const QString& slipNo) {
  if (HandInPrinters().printSFYDailyReport) HandInPrinters().printSFYDailyReport(handIn, slipNo);
}

}  // namespace his::cashier
