#pragma once
// Corrections of a stay's or a patient's identity: a stay in hospital gets a
// new inpatient number (SP_ZY_BRZYH0_EDIT00) or a new admitting doctor, and
// two records of one person, found by a card and by a record number, become
// one (SP_ZY_CHANGEBRID00). Each correction is one transaction of its own;
// what the forms ask the cashier comes before it.
// No widgets, no session globals: the caller passes the database and the
// values. Database errors pass to the caller as DbError.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// A procedure's answer: empty message on success.
struct CorrectionOutcome {
  QString message, detail;
  bool ok() const { return message.isEmpty(); }
};

// --- inpatient number ---

// The search boxes; a blank box adds no condition. Every value is bound
// trimmed.
struct StaySearch {
  QString cardNo, recordNo, name, sex, inpatientNo;
};
// The stays without discharge date that match, with their fee category's
// name (FBMC00).
PickRows SearchStays(Database& db, const StaySearch& s);

enum class RenumberCheck {
  Go,
  Blank,           // "请先输入病人的新住院号!"
  SameNumber,      // the stay's own number
  AskSamePatient,  // an earlier stay of the same patient holds it: the cashier decides
  OtherPatient,    // a stay of another patient holds it: refused
};
struct RenumberQuestion {
  RenumberCheck check = RenumberCheck::Go;
  QString holder;  // the holding stay: "BRID00 XM0000 XB0000 CSRQ00"
};
// The number is compared trimmed, as stored.
RenumberQuestion CheckRenumber(Database& db, qint64 stayId, const QString& currentNo, const QString& newNo);
// The refusal of an OtherPatient check.
QString OtherPatientNumberText(const QString& number, const QString& holder);
// SP_ZY_BRZYH0_EDIT00 in a transaction of its own, committed on success.
CorrectionOutcome RenumberStay(Database& db, qint64 stayId, const QString& newNo);

// --- admitting doctor ---

struct StayDoctor {
  int id = 0;  // 0: none recorded
  QString name;
};
StayDoctor CurrentAdmittingDoctor(Database& db, qint64 stayId);
// The stay's admitting doctor (number and name) set to the employee, committed.
void ChangeAdmittingDoctor(Database& db, qint64 stayId, int doctorId);

// --- patient id ---

// The patient of a card of any state; nothing when no card has that number.
std::optional<qint64> PatientOfAnyCard(Database& db, const QString& cardNo);
// The patient of the first stay with that record number.
std::optional<qint64> PatientOfRecordNo(Database& db, const QString& recordNo);

enum class MergeRefusal { None, NoPatient, NamesDiffer, InHospital, SameId };
QString MergeRefusalText(MergeRefusal r);
// The checks before the question, in the form's order. `inHospitalAllowed`:
// ZY_ZYBRSFKYZHBRID is not "N".
MergeRefusal CheckPatientMerge(Database& db, qint64 cardPatient, qint64 recordPatient, bool inHospitalAllowed);
// Locks both patients (their stays and accounts first), checks them again and
// joins the record's id to the card's; one transaction, committed on success.
// A refusal of the second check comes back as the outcome's message.
CorrectionOutcome MergePatientIds(Database& db, qint64 cardPatient, qint64 recordPatient, bool inHospitalAllowed);

}  // namespace his::patients
