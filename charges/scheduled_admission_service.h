#pragma once
// TFrmZYSF_ZRZYFY "择日住院费用处理": service half. The admitted patient's stay
// (by card or by inpatient number, the first stay not settled), the
// outpatient scheduled-admission registrations of a range of days with the
// outpatient charges that may move onto the stay, the moves made in the
// range, and the move itself through SP_ZY_MZZRFYCL in one transaction.
#include <QList>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

// The serial no move carries (ZRZYLS of a row not moved).
constexpr qint64 kNotMoved = 0;
// JKBID0 of a stay's payment moved in from an outpatient deposit: handed in
// at the outpatient desk, never again here.
constexpr qint64 kHandedInOutpatient = -1;
// Outpatient charge items from this number on (registration and card fees)
// never move.
constexpr qint64 kFirstUnmovableItem = 9999999990LL;

// The condition an outpatient medical-tech document (alias `a`) meets to
// move: done ('2', '3'), charged, not reversed, not moved, of a kind that
// moves, of the patient :lvBRID00. The caller adds which registrations.
QString MovableExamCondition();

struct ScheduledStay {
  qint64 stay = 0, patient = 0;
  QString inpatientNo, name, sex, feeName, idNo, ward, dept, bed;
};
// The patient's first stay not settled (state other than '4', '5', '9').
std::optional<ScheduledStay> FindScheduledStayByCard(Database& db, const QString& card);
std::optional<ScheduledStay> FindScheduledStayByNumber(Database& db, const QString& inpatientNo);

struct ScheduledRange {
  qint64 patient = 0;
  QString from, to;  // "YYYYMMDD", both included
};

// What can move: the registrations of the range, and the outpatient lines
// that qualify (below kFirstUnmovableItem, not moved, of a document of one of
// those registrations that may move).
GridRowSet ScheduledRegistrations(Database& db, const ScheduledRange& r);
GridRowSet MovableOutpatientLines(Database& db, const ScheduledRange& r);

// What moved: the moves of the range, their outpatient and inpatient lines,
// the outpatient deposits moved out and the stay's payments moved in.
GridRowSet ChargeMoves(Database& db, const ScheduledRange& r);
GridRowSet MovedOutpatientLines(Database& db, const ScheduledRange& r);
GridRowSet MovedInpatientLines(Database& db, const ScheduledRange& r);
GridRowSet MovedOutDeposits(Database& db, const ScheduledRange& r);
GridRowSet MovedInDeposits(Database& db, const ScheduledRange& r);

// What one move (its serial) took, within the range.
GridRowSet SerialOutpatientLines(Database& db, const ScheduledRange& r, qint64 serial);
GridRowSet SerialInpatientLines(Database& db, const ScheduledRange& r, qint64 serial);
GridRowSet SerialOutDeposits(Database& db, const ScheduledRange& r, qint64 serial);
GridRowSet SerialInDeposits(Database& db, const ScheduledRange& r, qint64 serial);

struct MoveRequest {
  QString inpatientNo;
  qint64 patient = 0;
  QList<qint64> registrations;  // in list order
  int operatorId = 0, operatorDept = 0;
};
struct MoveResult {
  bool ok = false;
  qint64 serial = 0;
  QString message, detail;  // the procedure's, on a refusal
};
// The registrations as the procedure takes them: "1,2,3".
QString RegistrationIdText(const QList<qint64>& registrations);
// SP_ZY_MZZRFYCL in a transaction of its own: committed when it moved,
// rolled back on a refusal.
MoveResult MoveScheduledCharges(Database& db, const MoveRequest& request);

}  // namespace his::charges
