#pragma once
// TfrmYF_ZYCFTYKD "住院零星处方退费申请": service half. The patient's
// charged prescriptions that may still be refunded (charged, not dispensed,
// neither a reversal nor reversed) found by prescription number (completed
// by SF_YK_GETDJH when the desk matches numbers), inpatient number or card;
// the lines of one; and the refund application through SP_ZY_LSCFTFSQ.
#include <QString>
#include <vector>

#include "charges/picker_lists_service.h"
#include "charges/prescription_pricing_service.h"
#include "core/db/database.h"
#include "core/db/money.h"

namespace his::charges {

// The typed number completed for the counter "ZYYF_ZYCFH_CX".
QString CompletePrescriptionNumber(Database& db, const QString& typed);

// The prescriptions that qualify, as the list shows them (CFLSH0, ZYH000,
// BRXM00, XB0000, BRID00, CSRQ00, YSXM00, ZYTS00, ZYDJS0, FYRQ00, JZRQ00,
// CFZJE0, CFZT00 and its caption ZTMC00, FYR000, BCCFH0 ...), in number order.
PickRows RefundableByNumber(Database& db, const QString& serial);
PickRows RefundableByInpatientNo(Database& db, const QString& inpatientNo);
PickRows RefundableByPatient(Database& db, qint64 patient);
// Whether a stay holds the inpatient number.
bool InpatientNoKnown(Database& db, const QString& inpatientNo);

struct RefundLine {
  qint64 id = 0;
  QString name, strength, unit, dose, frequency, usage, days;
  int group = 0;
  Money price, quantity, remaining, reversed;
};
// The lines the patient did not bring himself, by group.
std::vector<RefundLine> RefundLines(Database& db, qint64 serial);
// A line's amount: price times quantity by the line rounding.
Money RefundLineAmount(const RefundLine& line, const PrescriptionRounding& r);

// The application, committed; throws DbError with the procedure's refusal
// (rolled back).
void ApplyForRefund(Database& db, const QString& serial, const QString& state, int operatorId);

}  // namespace his::charges
