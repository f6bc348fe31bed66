#pragma once
// TfrmZysf_YJDSFQR "诊疗单记账确认": service half. The stay found by its
// inpatient number (its latest stay) or by the bed it lies in, within the
// desk's ward when the desk is bound to one; the stay's charged
// medical-tech documents still to confirm or already confirmed, with the
// items of one (and the items its ward entered beside it); and the
// confirmation of chosen documents, each in a transaction of its own.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "charges/picker_lists_service.h"
#include "core/db/database.h"

namespace his::charges {

struct ConfirmStay {
  qint64 stay = 0;
  QString inpatientNo, bed, name, sex, wardName;
};
// operWard 0: every ward.
std::optional<ConfirmStay> FindConfirmStayByNumber(Database& db, const QString& inpatientNo, int operWard);
// bedCode: the ward's prefix and the typed bed; only a stay in the ward is found.
std::optional<ConfirmStay> FindConfirmStayByBed(Database& db, const QString& bedCode, int operWard);

// withWardItems: ZY_YJDSFQRXSFJFY "Y" (the _fj views).
PickRows ConfirmationDocuments(Database& db, qint64 stay, bool confirmed, bool withWardItems);
// The items of a document row of those lists (XMMC00, SL0000, JJJE00,
// HJJE00, ZFJE00, JZJE00).
PickRows ConfirmationItems(Database& db, const QVariantMap& document, bool withWardItems);

struct ConfirmResult {
  int confirmed = 0;
  // Documents another desk confirmed first, with who did.
  QStringList already;
  QString error;  // a database error stopped here; the documents before it stay confirmed
};
ConfirmResult ConfirmDocuments(Database& db, const QList<qint64>& documents, int operatorId);

}  // namespace his::charges
