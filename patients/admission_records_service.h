#pragma once
// TfrmZYSF_YYBRGL "病人入院信息维护" and TfrmZYSF_BRZYXX_EDIT00
// "入院登记病人信息修改": service half. The stays registered or reserved
// and not yet received by a ward; a reservation accepted on its day or
// cancelled (SP_ZY_YYBRGL); a stay's admission record read and corrected
// (SP_ZY_BRXX00_EDIT00 with the ward's admission diagnosis, one
// transaction); the stay a wristband is reprinted for.
// No widgets, no session globals. Database errors pass as DbError.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"
#include "patients/admission_service.h"

namespace his::patients {

// --- the list ---

struct AdmissionRange {
  QString fromDay, toDay;                   // "YYYYMMDD"
  QString cardNo, inpatientNo, recordNo;    // a blank box adds no condition; bound trimmed
  int operWard = 0;                         // the desk's ward, 0 none
};
// Reserved ("0") and registered ("1") stays admitted in the range.
PickRows SearchAdmissions(Database& db, const AdmissionRange& r);

// --- reservations ---

inline const QString kAcceptReservation = QStringLiteral("1");
inline const QString kCancelReservation = QStringLiteral("0");
// The day rule: a reservation is accepted on its day, and cancelled on its
// day or after it; empty when allowed, else the refusal.
QString ReservationDayRefusal(const QString& mode, const QString& reservedDay, const QString& today);

struct RecordOutcome {
  QString message, detail;
  bool ok() const { return message.isEmpty(); }
};
// SP_ZY_YYBRGL in a transaction of its own, committed on success.
RecordOutcome ProcessReservation(Database& db, qint64 stayId, const QString& mode, const Operator& op);

// --- the admission record ---

struct StayDoctorRef {
  int id = 0;
  QString name;
};
struct StayRecord {
  qint64 stayId = 0, patientId = 0;
  QString inpatientNo, day, time, diagnosisCode, diagnosisName, condition, category, ward, dept, bed;
  StayDoctorRef resident, attending, chief, admitting;  // SXYS00, ZZYS00, ZRYS00, SZYS00
  QString insuranceSerial;                              // YBZYH0
};
// The stay with its ward's, department's and doctors' names; a stay whose
// admitting doctor is not recorded loads with an empty one. Nothing when
// the stay, its ward or its department is missing.
std::optional<StayRecord> LoadStayRecord(Database& db, qint64 stayId);

// The open wards (VW_ZY_BQMC00, CZBZ00 not '2') in their numbers' order.
QStringList RecordWardNames(Database& db);
// The departments linked to the ward; `openOnly` leaves out those closed.
QStringList DepartmentsOfWard(Database& db, const QString& ward, bool openOnly);
// The free beds of the ward (vw_zy_cwk000) and the bed the stay holds there.
QStringList BedsOfWard(Database& db, const QString& ward, qint64 stayId);

// SP_ZY_BRXX00_EDIT00 and, when a diagnosis code is given, the ward-side
// admission diagnosis of the old code moved to the new one; one transaction.
RecordOutcome SaveStayRecord(Database& db, const StayRecord& r, const QString& oldDiagnosisCode, const Operator& op);

// --- wristband ---

// The stay of the first row with that inpatient number (trimmed).
std::optional<qint64> StayOfInpatientNo(Database& db, const QString& inpatientNo);

}  // namespace his::patients
