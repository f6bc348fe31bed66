#pragma once
// The print routines of the hand-in documents that the cashier's forms call
// (registration, query, confirmation, audits). The documents are laid out by
// the printing subsystem, which lies above this one and installs the
// routines at start; until it has, each call does nothing.
#include <QString>
#include <functional>

namespace his::cashier {

struct HandInPrintRoutines {
  // PrintJKD: the document ZY_ZYJKDGS0 chooses after a hand-in; a failure is
  // shown to the operator and the caller goes on.
  std::function<void(const QString& handIn, const QString& slipNo)> printJKD;
  // PrintSFYDailyReport: the reprint of a hand-in's document; failures reach the caller.
  std::function<void(const QString& handIn, const QString& slipNo)> printSFYDailyReport;
};

HandInPrintRoutines& HandInPrinters();

void PrintJKD(const QString& handIn, const QString& slipNo);
void PrintSFYDailyReport(const QString& handIn, const QString& slipNo);

}  // namespace his::cashier
