#pragma once
// What follows a settlement on the form: the blood-fee reimbursement
// registered with the settlement (SP_ZY_XFBXDJ). Service half; the form reads
// the blood service's reply and shows the outcome. Throws DbError.
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::settlement {

// Blood-fee registration kinds.
inline const QString kXFBXQuery = QStringLiteral("0");      // before the settlement
inline const QString kXFBXReimbursed = QStringLiteral("1");
inline const QString kXFBXReversed = QStringLiteral("2");

struct XFBXRegistration {
  QString kind = kXFBXQuery;
  QString commit = QStringLiteral("Y");
  qint64 stay = 0;
  int operatorId = 0;
  qint64 settlementNo = 0;
  Money amount;      // the refundable amount the service reported
  QString recordId;  // the service's record id
  QString result;    // the service's result code
};

// The procedure's refusal (message and detail); both empty when it took
// the registration.
struct ProcRefusal {
  QString message, detail;
  bool refused() const { return !message.isEmpty(); }
};

// A commit flag "Y" commits the session's open work with the record, so the
// record is refused while the session holds uncommitted writes: it belongs
// before the settlement's transaction or after its commit.
ProcRefusal RegisterXFBX(Database& db, const XFBXRegistration& r);

// The refusal of a registration asked inside open work.
QString XFBXInsideWorkText();

}  // namespace his::settlement
