#pragma once
// TfrmMZSF_MZBRZH_EDIT00 "住院病人账户维护": service half. Finding a patient
// with a stay by card, inpatient number, admission ward and bed, the account
// categories he holds, one account of a category, and the save: the state and
// limits written, or the account closed after its cash and transfer balances
// were paid back on refund receipts, all in one transaction.
// Passwords are compared by encoding the typed text; no stored one is decoded.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::deposits {

struct AccountSearch {
  QString cardNo;     // blank: not a criterion
  QString stayNo;     // inpatient number as typed
  int ward = -1;      // admission ward; -1 every ward
  QString bedPrefix;  // the chosen ward's bed prefix
  QString bedNo;      // bed as typed
};

// The non-outpatient account categories (names) the patient of the search
// holds an account of; the patient's stay may be discharged.
QStringList FindAccountCategories(Database& db, const AccountSearch& search);

struct AccountPatient {
  qint64 patientId = 0;
  QString feeCategory;  // FBBH00
  QString name, sex, birthDate, feeName, recordNo, certType, certNo;
  QString cardNo;           // the patient's valid card ("" or "0": none)
  QString cardPassword;     // its stored (encoded) password
};
// The patient of the search whose stay is in hospital (by inpatient number)
// or who matches the ward and bed; nullopt when there is none.
std::optional<AccountPatient> FindAccountPatient(Database& db, const AccountSearch& search);

struct MaintainedAccount {
  bool exists = false;
  int categoryId = 0;
  QString state;     // SFDJ00
  QString password;  // KL0000 as stored
  Money cash, transfer, alarm, stop, arrears;
};
MaintainedAccount LoadMaintainedAccount(Database& db, qint64 patientId, const QString& categoryName);

// True when the typed text is the stored password (compared encoded).
bool PasswordMatches(const QString& typed, const QString& stored);

// "正常", "冻结" or "停用".
QString MaintainedStateText(const QString& code);

struct BalanceRefund {
  Money amount;    // positive: what goes back
  QString serial;  // the receipt number the cashier confirmed
};

struct AccountSave {
  qint64 patientId = 0;
  int categoryId = 0;
  QString categoryName;
  QString feeCategory;
  int operatorId = 0;
  QString operatorName;
  QString name, sex;
  QString state;  // "0" or "1"
  Money alarm, stop, arrears;
  bool close = false;
  std::optional<BalanceRefund> cashRefund, transferRefund;
};

struct AccountSaveResult {
  bool ok = false;
  QString caption;  // the failing step's caption
  QString message, detail;
  qint64 cashPaper = 0, transferPaper = 0;  // the refund receipts' papers
};

// The refunds, then the account (SP_ZY_BRZH00_EDIT00), one commit; a refusal
// of either leaves nothing written. DbError reaches the caller after the
// rollback.
AccountSaveResult SaveMaintainedAccount(Database& db, const AccountSave& save);

}  // namespace his::deposits
