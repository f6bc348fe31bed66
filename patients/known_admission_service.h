#pragma once
// The known-patient admission desk's rules apart from its window: the patient
// and his last stay as the desk loads them, the inpatient and record numbers
// it proposes (and draws), the record number made from a letter, the account
// balances of an account type, and the numbers given back when the desk
// closes without an admission. The admission itself is RegisterAdmission of
// admission_service.h.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "patients/address_service.h"

namespace his::patients {

// The patient row with the names the desk shows.
struct KnownPatientRow {
  qint64 patientId = 0;
  int feeNo = 0;
  QString feeCategory, insuranceCardNo, insuredNo, insuranceCategory, centreName, settlesThroughHospital;
  QString recordNo, name, birthDate, sex, identityNo, documentKind, nation, nationality, unitName, homeAddress;
  QString contactPhone, contactName, otherAttribute, currentAddress, identitySource, workStatus;
  AddressLevels home, current;
  QString workUnitPhone, ownPhone;
  QString hospitalId;  // the branch the record number belongs to ("" or "0": none)
};
std::optional<KnownPatientRow> LoadKnownPatient(Database& db, qint64 patientId);
// The record number the desk starts from: where each branch admits its own
// patients (`branch` = the login department's hospital; "" when the branches
// share their patients), a patient of another branch gets a new one ("0").
QString RecordNoForBranch(const KnownPatientRow& row, const QString& branch);

struct LastStay {
  qint64 stayId = 0;
  QString inpatientNo;
  int stayCount = 0;
  QString state, baseNo, dischargeDate;
};
// The patient's last stay; with a branch, his last stay on a ward of that
// branch.
std::optional<LastStay> LoadLastStay(Database& db, qint64 patientId, const QString& branch = {});

// ZY_MRNZYH, ZY_MRNZYHFZSFYZ and ZY_RYDJZYHSEGZ.
struct NumberRules {
  QString mrnZyh;  // "1": the inpatient number follows the record number
  QString mode;    // "Y", "YN", "N", "YNN"
  bool baseNumberRule = false;
};

struct ProposedNumbers {
  QString recordNo, inpatientNo, baseNo;
  int stayCount = 1;
  bool inpatientReadOnly = false;
  // Numbers drawn for this desk ("" none), each with the counter it came from.
  QString drawnRecordNo, drawnRecordCounter;
  QString drawnInpatientNo;  // always from "ZYH000"
};

// Draws the next number of a counter ("ZYH000", "MRN000").
using NumberDrawer = std::function<QString(const QString& counter)>;
NumberDrawer CounterDrawer(Database& db, const QString& holder = {});

// The numbers proposed for the patient's record number ("" or "0" none) and
// his last stay, if any.
ProposedNumbers ProposeNumbers(const NumberRules& rules, const QString& recordNo,
                               const std::optional<LastStay>& last, const NumberDrawer& draw);

// Gives back, when the desk closes without an admission, the numbers it still
// holds (only under ZY_MRNZYH "1"): the record number first, then the
// inpatient number, each to the counter it came from. Returns what it gave
// back, "counter:number", in that order.
QStringList GiveBackOnClose(Database& db, const NumberRules& rules, const ProposedNumbers& held,
                            const QString& holder = {});

// The highest number after the letter among the stays' record numbers (0 when none).
qint64 GetMaxMRNForLetter(Database& db, const QString& letter);
struct LetterRecordNumber {
  QString recordNo, baseNo;
};
// The record number a typed letter gives: the letter, the next number and,
// under the base-number rule, "01" (the base number is then the letter and
// the number).
LetterRecordNumber RecordNoForLetter(Database& db, const QString& letter, bool baseNumberRule);

// The cash and transfer balances of the patient's account of that type;
// nothing when he has none.
struct AccountBalances {
  Money cash, transfer;
};
std::optional<AccountBalances> LoadAccountBalances(Database& db, qint64 patientId, const QString& accountType);

// The lists of the desk.
struct DeskLists {
  QStringList wards, accountTypes, payMethods, feeCategories, routes, treatmentCategories, otherAttributes;
};
// Wards of the branch only when one is given.
DeskLists LoadDeskLists(Database& db, const QString& branch = {});
// The departments linked to a ward (the ones still in use), whatever the
// link's own validity: the list a ward change offers.
QStringList DepartmentsLinkedToWard(Database& db, const QString& ward);
// The insurance centres of a fee category, the insured ones first.
struct Centre {
  QString name, code;
  int feeNo = 0;
};
QList<Centre> CentresOfFeeCategory(Database& db, const QString& feeCategory);

}  // namespace his::patients
