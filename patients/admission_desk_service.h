#pragma once
// The new-patient admission desk's rules apart from its widgets: the checks
// of the confirm button that stop it, the patient a card belongs to (and
// whether he may be admitted again), and how an insurance card swipe's reply
// fills the patient. The form reads its edits into these values, calls these
// functions and shows what they answer.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::patients {

// ---- the lists the desk offers ---------------------------------------------

// Wards ('9', not stopped), of the desk's ward only when `deskWard` is above
// 0, of the login hospital when `hospitalId` is given; in code order.
QStringList ListAdmissionWards(Database& db, int deskWard, const QString& hospitalId);
QStringList DepartmentsOfWard(Database& db, const QString& wardName);
// The name of a ward or department by its number; empty when there is none.
QString DepartmentName(Database& db, int number);
// The free beds of a ward.
QStringList FreeBedsOfWard(Database& db, const QString& wardName);
// Fee categories: the listed numbers ("-1": every category in use).
QStringList ListFeeCategories(Database& db, const QString& numberList);
QStringList ListAccountTypes(Database& db);
// Items of a general dictionary (BM_TYZD00) in display order.
QStringList ListDictionary(Database& db, const QString& dictionary);
// GetDefaultYBCentre: the first insurance centre of a fee category (by PXH000,
// then YBLB00 descending); "" for no category.
QString DefaultCentreOfCategory(Database& db, const QString& feeCategory);
// The operator's current deposit receipt serial; "0" without a range in use.
QString CurrentDepositSerial(Database& db, int operatorId);

// ---- the confirm chain ------------------------------------------------------

// What the confirm button's checks read from the form.
struct ConfirmEntry {
  QString serverDate;     // 'YYYYMMDD'
  QString admissionDate;  // 'YYYYMMDD'
  QString serviceRange;
  QString centre, recordNo, feeCategory, unitName, unitId, certificateNo, residentDoctor;
  QString wardName, deptName, bed, inpatientNo;
  QStringList wards, depts, beds;  // the lists the form offers
  QString depositText;
  bool depositAllowed = true;  // the deposit group is enabled
};

// The switches those checks read.
struct ConfirmSwitches {
  int admissionDelayDays = 0;          // ZY_RYDJTCTS (0: no date check)
  bool checkServiceRange = false;      // ZY_JKDYFWSFYZTYZDZ "Y"
  bool publicFeeNeedsUnit = false;     // SF_GFBRJKBXSRDW on
  bool coopScheme = false;             // ZY_HZYL_SFQYHZYLJK "Y"
  QString coopCategory;                // the co-operative scheme's fee category
  bool residentDoctorRequired = false; // ZY_RYDJZYYSSFYSR "Y"
};

struct ConfirmRefusal {
  QString text, caption;
  QString field;       // object name of the edit that gets the focus
  bool plain = false;  // a plain message box without caption
  bool ok() const { return text.isEmpty(); }
};

// The admission-date check (nothing when the delay is 0 or below).
ConfirmRefusal CheckAdmissionDate(const QString& serverDate, const QString& admissionDate, int delayDays);

// The checks before the required-field rules: admission date, service range,
// centre, record number, unit of a public-fee patient, certificate of a
// co-operative patient, resident doctor.
ConfirmRefusal CheckEntryFields(Database& db, const ConfirmEntry& e, const ConfirmSwitches& s);

// The checks of an admission with a ward: ward, department and bed in their
// lists and an inpatient number.
ConfirmRefusal CheckWardChoice(const ConfirmEntry& e);

// The group-admission unit and the deposit amount (ward given or not). A
// refusal of a personal deposit also asks the form to set the amount "0".
struct DepositCheck {
  ConfirmRefusal refusal;
  bool zeroAmount = false;
  Money amount;
};
DepositCheck CheckDeposit(Database& db, const ConfirmEntry& e);

// The birth date an 15- or 18-character identity number carries ('YYYYMMDD');
// empty when the date part is not in the number.
bool BirthDateInIdentityNo(const QString& birthDate, const QString& identityNo);
QString BirthDateFromIdentityNo(const QString& identityNo);

// ---- the patient of a card --------------------------------------------------

struct CardPatient {
  QString refusal;  // empty: the patient may be admitted
  qint64 patientId = 0;
  // The patient row's values, by column name (trimmed texts).
  QHash<QString, QString> row;
  QString centre;     // the insurance centre of the patient's category
  int stayCount = 1;  // this stay's number
  QString baseNo;     // with the base-number rule
  QString inpatientNo;  // with the base-number rule, the number this stay takes; else empty
};

// The patient of a valid card, his last stay (of the login hospital when
// `hospitalId` is given) and this stay's number. `baseNo`/`inpatientNo` are
// the form's current base and inpatient numbers, used for a first stay.
CardPatient LookupPatientCard(Database& db, const QString& cardNo, bool baseNumberRule, const QString& baseNo,
                              const QString& inpatientNo, const QString& hospitalId = {});

// The patient an insured person already is here (same insured number and
// name); nullopt when there is none.
std::optional<CardPatient> FindInsuredPatient(Database& db, const QString& insuredNo, const QString& name);

// ---- the insurance card swipe's reply -------------------------------------

struct YBReplyPerson {
  QString cardNo, insuredId, name, sexCode, birthDate, age, branchCentre, employer, workStatus, area, cardState,
      level, region, balance;
};

struct YBSexSettings {
  bool railway = false;  // the patient was confirmed a railway-insurance patient
  QString maleCode;      // SF_YBBRXB
  QString ruralMaleCode; // ZY_NBBRXB
};

// The sex of the reply: "男" or "女".
QString YBSexText(const YBReplyPerson& r, const YBSexSettings& s);
// The birth date of the reply, 'YYYYMMDD': csrq00 when given, else the date
// the schema computes from the insured number and the age.
QString YBBirthDate(Database& db, const YBReplyPerson& r);

// What FillFromYBReply puts into the form.
struct YBFill {
  QString name, sex, birthDate, cardNo, insuredNo, centre, unit, workStatus, area, balance;
  QString identityNo;      // the insured number when it replaces the typed one, else empty
  QString identitySource;  // "1" when it does, else empty (unchanged)
  QString feeCategory = QStringLiteral("医保");
  QString level, region;
};
YBFill FillFromYBReply(Database& db, const YBReplyPerson& r, const QString& typedIdentityNo, const YBSexSettings& s);

// The swipe before the admission: the question when the insurer's name, sex or
// birth date differs from the form's (empty: they agree).
QString SwipeMismatchQuestion(const QString& name, const QString& sex, const QString& birthDate,
                              const QString& identityNo, const QString& ybName, const QString& ybSex,
                              const QString& ybBirthDate, const QString& normalisedInsuredNo);
// The refusal of a card other than the patient's (empty: the same card).
QString WrongCardText(const QString& cardNo, const QString& replyCardNo);

}  // namespace his::patients
