#pragma once
// Guarantees ("1") and allowed arrears ("2") of a stay: the stays a
// registration may name, the guarantor's password check, the registration and
// the cancellation through their procedures, the lists of records and the
// guarantor and approver rights. Each write is one transaction; a refusal of
// the procedure leaves nothing. No stored password is read back out of the
// database: a typed one is encoded and compared there.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/payment_list_service.h"

namespace his::deposits {

// The stays not discharged of the card (valid cards only) or of the inpatient
// number as typed; both blank: none.
Rows FindGuaranteeStays(Database& db, const QString& cardNo, const QString& stayNo);

// True when the typed password is the right's (an empty stored password takes
// only an empty typed one).
bool GuarantorPasswordMatches(Database& db, int employeeNo, const QString& kind, const QString& typed);

struct ProcResult {
  bool ok = false;
  QString message, detail;
};

struct GuaranteeRegistration {
  int employeeNo = 0;
  int accountCategory = 2;
  qint64 patientId = 0;
  Money amount;
  int operatorId = 0;
  QString operatorName;
  QString kind;  // "1" or "2"
  QString remark;
  QString endDate;  // YYYYMMDD
  QString endTime;  // HH:NN:SS
};
// SP_ZY_BRDB00_REG000 and the commit; rolled back on a refusal.
ProcResult RegisterGuaranteeRecord(Database& db, const GuaranteeRegistration& r);

struct GuaranteeCancel {
  qint64 recordId = 0;
  int accountCategory = 0;
  qint64 patientId = 0;
  Money amount;
  QString kind;
  int operatorId = 0;
  QString operatorName;
};
// SP_ZY_BRDB00_CANCEL and the commit; rolled back on a refusal.
ProcResult CancelGuaranteeRecord(Database& db, const GuaranteeCancel& c);

struct GuaranteeListSearch {
  QString kind;         // "1" or "2"
  bool inForceOnly = true;
  QString today;        // YYYYMMDD: records ending before it are not in force
  QString cardNo;
  QString stayNo;       // as typed
  QString wardName;     // blank: every ward
  QString bed;          // prefix + bed as stored
  bool orderByStay = false;
};
// Lapses the records whose end passed (SP_ZY_BRDB00_CIR000, committed in a
// transaction of its own), then reads the records of VW_ZY_BRDB00.
Rows LoadGuaranteeRecords(Database& db, const GuaranteeListSearch& s);

// ---- the rights ------------------------------------------------------------
// The rights of the kind, as VW_ZY_DBQXB0 gives them, without the password.
Rows ListGuarantorRights(Database& db, const QString& kind);

struct RightEdit {
  int employeeNo = 0;
  Money amount;
  QString typedPassword;  // blank: a change keeps the stored one
  QString action;         // "1" new, "2" change, "3" delete
  QString kind;
  int operatorId = 0;
};
// SP_ZY_DBQX00 and the commit; rolled back on a refusal.
ProcResult SaveGuarantorRight(Database& db, const RightEdit& e);

}  // namespace his::deposits
