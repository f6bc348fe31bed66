/*
 * Keeps one slip printer for the whole process and passes each document to it once one is
 * installed.
 */
#include "charges/charge_slips.h"

namespace his::charges {

namespace {
JZDSlipPrinter& Printer() {
  static JZDSlipPrinter p;
  return p;
}
}  // namespace

void SetJZDSlipPrinter(JZDSlipPrinter printer) { Printer() = std::move(printer); }

void PrintJZDSlips(qint64 document, qint64 patient) {
  if (Printer()) Printer()(document, patient);
}

}  // namespace his::charges
