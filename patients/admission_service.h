#pragma once
// The admission desk's transaction, for both admission forms: a new patient
// registered (patient row, card, account), admitted (the stay), the first
// deposit booked, the admission diagnosis, the base inpatient number, the
// guarantee and allowed arrears, and the insured stay registered with the
// insurance client program. Everything is written together or not at all:
// any refusal, failed statement or failed exchange rolls the whole admission
// back and says why. The insurance registration is the last step before the
// commit; when anything fails after it, the cancellation is sent and the
// outcome says whether the centre confirmed it.
//
// No widgets, no session globals: the caller passes the database, the
// operator, the switches it read and the two outside peers (the deposit
// desk's posting and the insurance exchange) as interfaces.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "patients/address_service.h"

namespace his::patients {

// What SP_ZY_BRXX00_REG000 needs of a new patient; texts as the form holds them.
struct NewPatient {
  QString cardNo = "0";  // patient card issued now, "0" none
  QString cardPassword;  // stored form of the card password
  QString recordNo, caseNo, name, sex, bloodType, birthDate, maritalState, occupation, nation, nationality;
  QString documentKind = QStringLiteral("身份证"), identityNo, feeCategory, birthplace, phone, homeAddress;
  QString postcode, postcode2, certificateNo, unitId, unitName;
  QString contactRelation, contactName, contactAddress, contactPhone, workStatus, health;
  QString visitKind = QStringLiteral("初诊"), accountType;
  Money alarmLimit, stopLimit, allowedArrears;
  QString insuranceCardNo = "0", insuredNo = "0", centreName = "0", insuredFlag;
  QString insurerLevel, serviceRange, regionCode, nativePlace, otherAttribute, workUnitPhone, ownPhone;
  QString firstVisitFlag = "0", keyCareFlag = "0", cooperatingUnit;
  // A patient the desk found by his card: admitted without registering him again.
  qint64 knownPatientId = 0;
};

// A chosen doctor: employee number and name; 0 and "" when none was chosen.
struct Doctor {
  int id = 0;
  QString name;
};

// A guarantee or allowed arrears chosen in the guarantee dialog.
struct GuaranteeChoice {
  int guarantor = 0;
  Money amount;
  QString endDate, endTime;  // 'YYYYMMDD', 'HH:MM:SS'
};

struct Admission {
  QString inpatientNo, drawnInpatientNo;  // drawn: the counter's number the form holds ("" none)
  QString drawnRecordNo;                  // drawn record number ("" none) ...
  QString drawnRecordCounter = QStringLiteral("MRN000");  // ... and the counter it came from
  QString drawHolder;  // the holder the drawn numbers were drawn for (NewDrawHolder), "" none
  QString stayState = QStringLiteral("1");  // "1" registered, "0" reserved
  QString baseInpatientNo;                // with the base-number rule
  QString inpatientLetter;                // the letter the number was taken for ("" none): re-checked under a lock
  int stayCount = 1;
  QString wardName, deptName, bed;
  Doctor attending, chief, resident, admitting;
  QString diagnosisCode, diagnosisName;
  QString condition, category, route, treatmentCategory;
  QString admissionDate, admissionTime;  // 'YYYYMMDD', 'HH:MM:SS'
  QString contactPhone, currentAddress;
  AddressLevels home, current;
  // The first deposit.
  Money deposit;
  QString payMethod = QStringLiteral("现金"), chequeNo, bank, payerUnit, receiptSerial = "0";
  Money otherCount, otherAmount;  // other-admission data
  QString workInjuryNo, transferType;
  QString identitySource = "0";  // "0" typed, "1" insurer, "2" social-security card, "3" ID card reader
  QString insurerCategoryCode, insurerCategoryName;  // reply values dblb00, dblbmc
  GuaranteeChoice guarantee, arrears;
};

struct Operator {
  int id = 0;
  QString name;
  int deptId = 0;
};

// The switches the admission reads from the system parameters.
struct AdmissionSettings {
  Money autoGuaranteeAmount;  // ZY_RYDJZDCSDBJE
  bool baseNumberRule = false;  // ZY_RYDJZYHSEGZ "Y"
  bool wardAsInsuranceDept = false;  // ZY_YBFSRYKSSFSYBQ "Y"
  bool recordNoFromInpatientNo = false;  // ZY_MRNZYH "1" or "2": the record number follows the inpatient number
  // The desk's operation trace: a step's line ("…-->开始 姓名=" / "…-->结束 姓名=") and, on the end line of a step
  // that failed, its message. Nothing is traced without it.
  std::function<void(const QString& line, const QString& error)> trace;
};

// The deposit desk's posting of the first deposit, run inside the admission's
// transaction. It returns the receipt id, or a refusal in userMessage.
struct DepositPosting {
  qint64 patientId = 0, stayId = 0;
  Money amount;
  QString payMethod, chequeNo, bank, payerUnit, receiptSerial;
  Operator cashier;
};
struct StepResult {
  QString userMessage, systemMessage;  // empty userMessage: success
  qint64 id = 0;
  bool ok() const { return userMessage.isEmpty(); }
};
using DepositPoster = std::function<StepResult(Database&, const DepositPosting&)>;

// The insurance client program's registration of the stay ("住院登记_住院登记")
// and its cancellation.
struct InsuredStay {
  qint64 patientId = 0, stayId = 0;
  QString insuredNo, cardNo, centreName, ruralFlag;
  QString admissionDate, admissionTime;  // time as HH:MM
  QString deptName, category, workInjuryNo;
  QString serial;  // a cancel of a stay registered earlier: the centre's serial (YBZYH0)
};
struct InsuranceReply {
  enum class Status { Registered, Refused, Cancelled, NotWritten };
  Status status = Status::Refused;
  QString message;
  QString caption, detail;  // a refusal's dialog, when the exchange left it to the desk
  QString serial, stayCount, balance, insurerCategoryCode, insurerCategoryName;  // zylsh0, bckbcs, grzhye, dblb00, dblbmc
};
class InsuranceRegistrar {
 public:
  virtual ~InsuranceRegistrar() = default;
  virtual InsuranceReply RegisterStay(const InsuredStay& stay) = 0;
  // True when the centre confirmed the cancellation.
  virtual bool CancelStay(const InsuredStay& stay, QString* message) = 0;
};

struct AdmissionOutcome {
  bool ok = false;
  QString caption, message, detail;  // why it failed, in the system's words
  qint64 patientId = 0, stayId = 0, receiptId = 0;
  QString inpatientNo, recordNo;  // the numbers the admission took (a letter number may have moved on)
  bool insuranceRegistered = false;       // the centre holds the stay
  bool insuranceCancelled = false;        // ... and confirmed its cancellation after a failure
  QString insuranceCancelMessage;
};

struct AdmissionPeers {
  DepositPoster postDeposit;               // required when a deposit is taken
  InsuranceRegistrar* insurance = nullptr;  // required for a patient with an insured number
  std::shared_ptr<InsuranceRegistrar> ownedInsurance;  // keeps `insurance` alive when the peers made it
};

// Prepares on the connection the statements an admission keeps prepared
// (the registration's, the stay's, the first deposit's), so that the desk's
// first admission waits for no server parsing: the desk calls it as it
// opens. Writes nothing and leaves the transaction as it found it.
void PrepareAdmissionStatements(Database& db);

// Registers the new patient and, when a ward is given, admits him; one
// transaction. Without a ward the registration commits on its own.
AdmissionOutcome ExecBRSYDEAndRYDJ(Database& db, const NewPatient& patient, const Admission& admission,
                                   const Operator& op, const AdmissionSettings& settings, const AdmissionPeers& peers);

// The rural-scheme flag (SFXNH0) of an insurance centre, by its name or by
// a branch centre's; nullopt when the hospital has not maintained the centre.
std::optional<QString> RuralFlag(Database& db, const QString& centre);

// A patient the hospital knows, as the known-patient desk confirmed him.
struct KnownPatient {
  qint64 patientId = 0;
  QString recordNo, name, sex, birthDate, documentKind = QStringLiteral("身份证"), identityNo;
  QString nation, nationality, unitName, contactName, homeAddress, otherAttribute, workUnitPhone, ownPhone;
  QString feeCategory;  // the fee category now chosen ...
  int feeNo = 0;        // ... and its number
  bool feeChanged = false;  // the number differs from the one loaded
  QString accountType;
  QString insuranceCardNo = "0", insuredNo = "0", centreName;  // centre as shown
  QString workStatus;
  // The centre differs from the one loaded: the fee-category procedure runs
  // in the admission's transaction with the swipe's values below.
  bool centreChanged = false;
  QString insurerName, insurerEmployer, insurerRegion, insurerPatientCategory;
};

struct KnownAdmissionOptions {
  // The record number was made from this letter (GetMaxMRNForLetter): it is
  // checked again under the record-number lock inside the transaction.
  QString recordLetter;
  // ZY_MRNZYH "1": the drawn numbers are confirmed or given back after the commit.
  bool settleDrawnNumbers = false;
};

// Admits a known patient: contact update, stay (in admission.stayState),
// first deposit, admission diagnosis, base number, automatic guarantee,
// insurance registration and, for a changed centre, the fee-category
// procedure; one transaction.
AdmissionOutcome RegisterAdmission(Database& db, const KnownPatient& patient, const Admission& admission,
                                   const Operator& op, const AdmissionSettings& settings, const AdmissionPeers& peers,
                                   const KnownAdmissionOptions& options);

// The inpatient number a stay of another patient holds: the message that
// refuses it, empty when the number is free. Runs before the swipe.
QString DuplicateInpatientNoText(Database& db, const QString& inpatientNo, qint64 patientId);

// Writes the admission diagnosis (category '2'); nothing when the name is empty.
void p_insert_bq_brzdxx_byrydj(Database& db, const QString& code, const QString& name, qint64 stayId,
                               qint64 patientId, const QString& date, const QString& time, int operatorId);

// A holder for the numbers one desk draws: each desk draws and gives back
// under its own, so that it never gives back a number it handed over and
// another desk has drawn again since.
QString NewDrawHolder();

// Draws the next number of a counter ("ZYH000", "MRN000") for the holder;
// "" when the counter gives none.
QString DrawNumber(Database& db, const QString& counter, const QString& holder);

// Gives a drawn number back to its counter, unless a patient or a stay now
// holds it (a second give-back must never make a used number drawable) or the
// counter has handed it out again to another holder since.
void GiveBackDrawnNumber(Database& db, const QString& counter, const QString& value, const QString& holder = {});

}  // namespace his::patients
