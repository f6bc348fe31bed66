#pragma once
// The inpatient information form's rules (TfrmMZSF_ShowPsnInfo
// "修改住院病人信息"): what it loads of a patient's insurance category and
// current stay, which single diseases the stay may choose from, the birth date
// typed ages stand for, the checks before a save and the save itself: the
// insured stay's registration with the insurer first, then the patient row
// (SP_SF_BRXXB0_EDIT00), the address, the stay's single disease and
// admission category and the blacklist mark in one transaction.
// No widgets, no session globals: the caller passes the database, the
// operator and the session's parameter values. Database errors pass to the
// caller as DbError, except inside the save, which reports them.
#include <QDate>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"
#include "patients/admission_service.h"

namespace his::patients {

// The switches the form reads from the session.
struct PatientInfoSettings {
  bool blacklist = false;           // SF_BRJKSFQYHMD "Y": the blacklist box shows and is saved
  bool cardEditable = false;        // ZY_SFYXXGYBKH "Y": an insured stay's card and id may be typed
  bool birthCheck = false;          // ZY_SFJXCSRQJY "Y": the birth date is compared with the identity number
  QString dbzFormat = "N";          // ZY_DBZJSFPDYGS
  QString dbzQuotaSettle = "N";     // ZY_DBZCEFKJS
  QString dbzSelfPay = "N";         // ZY_DBZZFBRJKQY
  QString dbzSplitInterface = "N";  // ZY_YBDBZJSJK
  QString dbzControl = "R";         // ZY_DBZDJXTKZ: "N" and "P" keep the single disease closed
};

// --- loading ---

// The centre name of an insurance category (IC_YBBRLB by YBLB00); nothing
// when the category has no row.
std::optional<QString> CentreOfCategory(Database& db, const QString& category);

// What the form takes from the patient's current stay (GetCurrentZYID; 0:
// his first stay found) joined with its insurance category.
struct PatientStayInfo {
  qint64 stayId = 0;
  QString partnerUnit;   // HZDWMC
  bool cardEditable = false;
  QString transferType;  // CSLX00
};
std::optional<PatientStayInfo> LoadPatientStay(Database& db, qint64 patientId, qint64 stayId,
                                               const PatientInfoSettings& s);

// The stay's single disease and what its group offers.
struct StayDisease {
  QString code, name, admissionCategory;
  QString centre;  // the stay's YBZXLB
  int fee = 0;     // FBBH00
  int dept = 0;    // RZKS00
  QString deptName;
  QString interfaceCode = QStringLiteral("-1");
  QString kind = QStringLiteral("0");  // "1" quotas, "2" special diseases of class 2, "0" special diseases
  QString quota;                       // the chosen disease's quota, kind "1" only
  bool groupEnabled = false;
};
StayDisease LoadStayDisease(Database& db, qint64 stayId, const PatientInfoSettings& s);
// The quota text of a disease under the stay's interface code ("" when none).
QString DiseaseQuota(Database& db, const StayDisease& d, const QString& code);
// What the disease lookup searches for the kind: the table and its condition.
struct DiseaseList {
  QString table, filter;
  Binds binds;
};
DiseaseList DiseaseListOf(const StayDisease& d);

// --- ages ---

// The birth date typed years and months stand for, keeping the day of the
// old birth date (28 where the month is shorter); a month value over 12
// counts as 0, a blank one as 0. Nothing when either is not a whole number.
std::optional<QDate> BirthDateFromYearsMonths(const QString& years, const QString& months, const QDate& oldBirth,
                                              const QDate& today);

// --- saving ---

// The form's values, as shown.
struct PatientInfo {
  qint64 patientId = 0, stayId = 0;
  QString recordNo, outpatientNo, publicNo, name, sex, bloodType, birthDate, marriage, occupation, nation,
      nationality, documentKind, documentNo, feeName, birthPlace, homePhone, unitPhone, ownPhone, contactPhone,
      homeAddress, postcode, postcode2, otherAttribute, unitId, unitName, relation, contactName, contactAddress,
      workStatus, health, patientType, cardNo, insuredNo, centreName, transferType, origin, partnerUnit;
  bool maternity = false, careCadre = false, blacklisted = false;
  QString identitySource;
  QString diseaseCode, diseaseName, admissionCategory;
  QString deptName;  // the admitting department's name, sent with a registration
};

enum class InfoRefusal { None, UnknownCentre, NoAdmissionCategory };
QString InfoRefusalText(InfoRefusal r);
// Fills the blanks ("身份证" for the document kind, "0" for card, id and
// centre) and checks the centre and the admission category. `category` gets
// the centre's insurance category (empty with centre "0").
InfoRefusal CheckPatientInfo(Database& db, PatientInfo& info, QString* category);

// Whether the save registers the stay with the insurer: a covered scheme
// (ZY_YBSFFSYYTS), the fee category "医保", a stay the insurance admission
// is still to register and an admission category other than "择日住院".
bool NeedsInsuranceRegistration(Database& db, const insurance::YBExchangeSettings& yb, const PatientInfo& info);

// The identity number's birth date when it differs from the birth date:
// "19" and characters 7 to 12 of a 15-character number, characters 7 to 14
// of another; empty when they agree (characters 3 to 8 of the birth date
// occur in the number) or the number is not a valid resident number.
QString BirthDateOfIdNumber(Database& db, const PatientInfo& info);

struct InfoSaveOutcome {
  bool ok = false;
  QString caption, message, detail;  // why it failed
  bool plainBox = false;             // shown as a box rather than the error dialog
  bool registered = false;           // the insurer registered the stay
  bool cancelled = false;            // ... and confirmed the cancellation after a failure
  QString cancelMessage;
};
// Saves the form (CheckPatientInfo first, the question about the birth date
// answered): the registration through the registrar when it is given, then
// one transaction. Nothing stays written on a failure; a failure after the
// insurer registered sends the cancellation.
InfoSaveOutcome SavePatientInfo(Database& db, const PatientInfo& info, const QString& category,
                                const PatientInfoSettings& s, const Operator& op, InsuranceRegistrar* registrar);

}  // namespace his::patients
