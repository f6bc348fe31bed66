#pragma once
// TfrmMZSF_SearchPerson "查找病人": service half. Finding a known patient in
// the patient view VW_ZY_BRXX00 by card, name, inpatient or record number,
// identity number, outpatient record or open admission request, and the
// checks a chosen patient passes before an admission form opens for him.
// Typed texts match as prefixes through bound patterns: a typed "%" keeps
// its wildcard meaning, a quote is only a character.
// No widgets, no session globals: the form passes the mode, the desk's ward
// and the parameters.
#include <QString>
#include <QVariantMap>

#include "core/db/database.h"
#include "core/pickers/patient_picker_service.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// The four tasks the finder serves.
inline const QString kFinderAdmission = QStringLiteral("入院登记");
inline const QString kFinderReservation = QStringLiteral("预约入院");
inline const QString kFinderEditPatient = QStringLiteral("修改病人信息");
inline const QString kFinderBlood = QStringLiteral("病人献血信息登记");

// The tabs in their index order.
enum class FinderTab { Card = 0, PatientInfo = 1, Outpatient = 2, Request = 3 };

struct FinderSearch {
  QString mode;
  double deskWard = 0;  // the workstation's ward (0: none)
  // "0" by the active tab, "1" by the request tab's card number.
  QString kind = QStringLiteral("0");
  FinderTab tab = FinderTab::Card;
  QString cardNo;         // the card tab's card
  QString requestCardNo;  // the request tab's card
  QString name;
  QString number;          // inpatient number, or record number with byRecordNo
  bool byRecordNo = false;
  QString idNumber;
  QString outpatientNo;
  QString fromDate, toDate;  // request dates, YYYYMMDD, both included
};

SearchSql BuildFinderSearch(const FinderSearch& search);
// The rows found. A search by the request tab's card keeps them only while
// the first row's patient has an open request; otherwise nothing is found.
PickRows FindPatients(Database& db, const FinderSearch& search);
// Whether the patient has an admission request not yet used.
bool HasOpenRequest(Database& db, qint64 patientId);

// Why a chosen patient may not be admitted.
enum class FinderRefusal { None, OpenPrescriptions, InHospital, PublicFundedCharges, Absconded };

struct FinderCheckSettings {
  bool prescriptionCheck = false;     // ZY_YYBRSFYWFY "Y"
  QString prescriptionDays = "2";     // YF_MZCFBLTS
  bool publicFundedAllowed = true;    // ZY_GFMZFYWJSSFYXRY not "N"
};

struct FinderCheck {
  FinderRefusal refusal = FinderRefusal::None;
  qint64 abscondedStay = 0;  // the latest stay, when it is absconded
};

// The checks of the mode for the chosen row (its BRID00 and FBBH00), in the
// order the desk runs them: undispensed outpatient prescriptions (reservation
// only, when switched on), a stay in hospital, unsettled outpatient charges of
// a publicly funded patient (fee category 11), an absconded latest stay.
// Modes other than the two admissions have no checks.
FinderCheck CheckChosenPatient(Database& db, const QString& mode, const QVariantMap& row,
                               const FinderCheckSettings& settings);

// The patient's open admission request as the admission form receives it.
struct OpenRequest {
  QString ward, department, bed, diagnosisName, diagnosisCode;
  qint64 doctorId = 0;
  QString doctorName;
};
// The newest open request; with dates (the request tab active) only one made
// between them. Empty values and doctor 0 without one.
OpenRequest ReadOpenRequest(Database& db, qint64 patientId, const QString& fromDate = {},
                            const QString& toDate = {});

// The patient's stays, newest first (the blood form takes the first).
PickRows PatientStays(Database& db, qint64 patientId);

}  // namespace his::patients
