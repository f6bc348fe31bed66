/*
 * Keeps one shared receipt printer, empty until installed; callers get a copy, which a later
 * installation does not change.
 */
#include "deposits/deposit_receipt_seam.h"

namespace his::deposits {

namespace {
DepositReceiptPrinter& current() {
  static DepositReceiptPrinter printer;
  return printer;
}
}  // namespace

void SetDefaultDepositReceiptPrinter(DepositReceiptPrinter printer) { current() = std::move(printer); }
DepositReceiptPrinter DefaultDepositReceiptPrinter() { return current(); }

}  // namespace his::deposits
