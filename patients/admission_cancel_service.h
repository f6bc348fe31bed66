#pragma once
// TfrmZYSF_RYDJ00_Cancel "取消入院登记": service half. The admissions no
// ward has received yet, the patient's accounts, the checks before a cancel,
// and the cancel itself: SP_ZY_CANCEL_RYDJ00 (stay to "9", bed freed,
// guarantees ended, open deposits refunded on one refund paper of the
// cashier's stock) and, for an insured stay, the insurer's cancellation
// ("住院登记_取消住院登记" / "工伤住院登记_取消"), all in one transaction
// committed only after the insurer confirmed.
// No widgets, no session globals: the caller passes the database, the
// operator and the insurer. Database errors of the reads pass as DbError.
#include <QDateTime>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"
#include "patients/admission_service.h"

namespace his::patients {

// The search boxes; a blank box adds no condition, "所有病区" or a blank
// ward none either. The inpatient number is a prefix (typed wildcards stay
// wildcards); the card is a valid card's number.
struct AdmissionSearch {
  QString inpatientNo, cardNo, wardName;
};
inline const QString kAllWards = QStringLiteral("所有病区");
// Registered, not yet received stays (BRZT00 "1", no discharge day) of
// VW_ZY_BRZY00, in inpatient-number order.
PickRows SearchPatients(Database& db, const AdmissionSearch& s);

// The trimmed names of the wards (kind '9', in use), in the database's order.
QStringList WardNames(Database& db);

struct AccountBalance {
  QString name;  // JFLBMC
  Money cash, transfer, total;
};
// The patient's normal accounts (SFDJ00 '0') with their category names.
QList<AccountBalance> LoadAccounts(Database& db, qint64 patientId);

// The 24-hour rule, applied only when ZY_SFYXQXRYDJ is "N": an admission on
// `admissionDay` ("YYYYMMDD") at `admissionTime` ("HH:MM:SS") may be
// cancelled at `now` (the server's clock) unless it lies more than 24 hours
// back.
bool WithinCancelHours(const QString& admissionDay, const QString& admissionTime, const QDateTime& now);

// SF_ZY_QXRYDJ_CHECKD's answer.
struct CancelCheck {
  enum Kind { Clear, Refused, Question } kind = Clear;
  QString text;  // from the answer's third character, at most 200 characters
};
CancelCheck CheckCancelAdmission(Database& db, qint64 patientId, qint64 stayId);

struct AdmissionCancel {
  qint64 patientId = 0, stayId = 0;
  Operator cashier;
  QString cardInCash = QStringLiteral("Y");  // as_YHKZXJ: the answer to the check's question
};
struct AdmissionCancelOutcome {
  bool ok = false;
  QString caption, message, detail;  // why it failed, in the system's words
  qint64 refundPaper = 0, refundDoc = 0;  // as_TKPJH0, as_TKDJH0; 0 when nothing was refunded
  QString refundSerial;                    // the refund paper's number on the stock
  Money refunded;                          // what the refund paper pays out
  QString refundWay;                       // GetRefundPayWay
  bool insurerCancelled = false;           // the centre confirmed the cancellation
};
// One transaction: the procedure without commit, the insurer's cancel of an
// insured stay (its wait bounded while the work is open), one commit. Every
// failure rolls back; a failure after the centre confirmed says so.
// `insurer` may be null for a stay that is not insured.
AdmissionCancelOutcome CancelAdmission(Database& db, const AdmissionCancel& run, InsuranceRegistrar* insurer);

// The payment way of a refund document (ZFFSMC), "现金" when none.
QString GetRefundPayWay(Database& db, qint64 patientId, qint64 refundDoc);

}  // namespace his::patients
