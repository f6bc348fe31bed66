// The stored procedures and functions of the settlement subsystem register here.
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

// Gathers the settlement subsystem's registrations behind one call, forward-declaring most of the
// group functions here so that each can stay in its own source file.
void registerSettlementFunctions();  // settlement_functions.cpp
void registerYBLedgerProcedures();   // yb_ledger_procs.cpp
void registerBloodFeeProcedures();   // blood_fee_procs.cpp
void registerYBRequestProcedures();  // yb_request_procs.cpp
void registerYBUploadProcedures();   // yb_upload_procs.cpp
void registerDailyBillProcedures();  // daily_bill_procs.cpp
void registerYBPreSettleProcedures();  // yb_pre_settle_procs.cpp
void registerSettleCancelProcedures();  // settle_cancel_procs.cpp
void registerRefundSplitProcedures();  // refund_split_procs.cpp
void registerPatientLedgerProcedures();  // patient_ledger_procs.cpp
void registerWardReturnProcedures();  // ward_return_procs.cpp
void registerResettleProcedures();  // resettle_procs.cpp
void registerDBZSplitProcedures();  // dbz_split_procs.cpp
void registerHealthRecordProcedures();  // health_record_procs.cpp

// A new group needs its call here as well as its declaration above; declared alone, it compiles
// but its procedures are never registered.
void registerSettlementProcedures() {
  registerSettlementFunctions();
  registerYBLedgerProcedures();
  registerBloodFeeProcedures();
  registerYBRequestProcedures();
  registerYBUploadProcedures();
  registerDailyBillProcedures();
  registerYBPreSettleProcedures();
  // The cancel registered here and SP_ZY_CXJS00_REG001 from the re-settlement group share
  // ReverseSettlementBooking, called directly and not by name, so neither group has to register
  // first.
  registerSettleCancelProcedures();
  registerRefundSplitProcedures();
  registerPatientLedgerProcedures();
  registerWardReturnProcedures();
  registerResettleProcedures();
  registerDBZSplitProcedures();
  registerHealthRecordProcedures();
  // Not declared above, so its declaration comes from an included header.
  registerSettlementBookingProcedures();
}

}  // namespace his::schema::procedures
