/*
 * Holds one process-wide opener, empty until registered; a later registration replaces it, and
 * opening runs it in the caller's thread before returning true.
 */
#include "core/rights/settlement_bill_call.h"

namespace his {

namespace {
SettlementBillOpener& opener() {
  static SettlementBillOpener o;
  return o;
}
}  // namespace

void RegisterSettlementBillOpener(SettlementBillOpener o) { opener() = std::move(o); }

bool IsSettlementBillOpenerRegistered() { return static_cast<bool>(opener()); }

bool OpenSettlementBill(const SettlementBillRequest& request) {
  if (!opener()) return false;
  opener()(request);
  return true;
}

}  // namespace his
