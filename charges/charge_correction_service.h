#pragma once
// TfrmZYSF_FYXX00_TuiFei "病人费用更正处理": service half. What a stay still
// has to correct on its unsettled charge documents (the wards' and the
// pharmacy's reversing prescriptions, the medical-tech departments'
// reversing orders, the lines the cashier's desk entered, the ward's drug
// returns), and the correction of the chosen items through the schema's
// procedures: one transaction per item, so a run that meets a refusal stops
// there with the items before it corrected.
#include <QList>
#include <QString>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

// List 0: reversing prescriptions (BCCFH0 the one each reverses, CFLSH0,
// ZYH000, BRXM00, SRRQ00, SRSJ00, ZWXM00, CFZJE0, DJH000), newest first.
GridRowSet PendingPrescriptionReversals(Database& db, qint64 stay);
// The lines of one prescription (CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, YPZSL0, LSDJ00).
GridRowSet ReversalPrescriptionLines(Database& db, qint64 serial);
// List 1: reversing medical-tech orders (CXDJH0, YJDJH0, ZYH000, BRXM00,
// XB0000, KDRQ00, KDSJ00, LRXM00, KDKSMC, KDYSXM, ZJE000), newest first.
GridRowSet PendingMedicalReversals(Database& db, qint64 stay);
// List 2: the desk's unsettled lines on the deposit account, not yet
// reversed and not reduced; `reducedToo` also lists lines reduced by
// application (JMBZ00 '2'), whatever their item.
GridRowSet UnsettledDeskLines(Database& db, qint64 stay, qint64 patient, bool reducedToo);
// List 3: the ward's drug returns (YZID00, SRRQ00, SRSJ00, ZWXM00, YPMC00,
// YPGG00, YPZSL0, QLDW00, LSDJ00, YPJE00, CXPCID, YPQLPC), newest first.
GridRowSet PendingWardReturns(Database& db, qint64 stay);

// Whether the insured stay's patient has a patient record to work with.
bool PatientRecordExists(Database& db, qint64 patient);

enum class CorrectionKind { Prescription, MedicalOrder, DeskLine };

// One item: a prescription by the one it reverses (first); a medical-tech
// reversal by its number and the order it reverses; a desk line by its id
// and its document.
struct CorrectionItem {
  qint64 first = 0, second = 0;
  bool operator==(const CorrectionItem&) const = default;
};

struct CorrectionBy {
  qint64 operatorId = 0, operatorDept = 0;
  QString operatorName, approver, reason;
  QString patientName, patientSex;  // a desk line's header
};

struct CorrectionOutcome {
  int corrected = 0;          // committed, in the order given
  QString message, detail;    // the procedure's refusal; empty when all landed
  bool ok() const { return message.isEmpty(); }
};

// Each item in a transaction of its own; the run stops at the first refusal.
// An item given twice is corrected once. A database error ends the run with
// the items before it committed (the error goes to the caller).
CorrectionOutcome CorrectItems(Database& db, CorrectionKind kind, const QList<CorrectionItem>& items,
                               const CorrectionBy& by);
// The ward's drug returns of the batches, in one transaction; throws DbError.
void CorrectWardReturns(Database& db, const QList<qint64>& batches, qint64 operatorId);

}  // namespace his::charges
