#pragma once
// TFrmPJFPDY "发票明细对应" and TFrmSF_PJFSXX "票据发送情况查询": service
// half. The field mapping of the bill content the electronic-bill service
// sends (ZY_PJFPDY), and the service's send records with the upload of the
// bills made in emergency mode.

#include <QList>
#include <QString>
#include <QVariantMap>

#include "cashier/ebill_service.h"
#include "core/db/database.h"

namespace his::cashier {

// --- the field mapping ------------------------------------------------------------

struct EBillFieldMapping {
  qint64 id = 0;          // 0: a new row
  QString section;        // PJBH00: otherInfo, chrgDetail, itemOtherInfo
  QString field, name;    // ZDBH00, ZDMC00
  QString typeName;       // "字符型" / "数字型"
  QString source;         // SJLYMC, a view or table name
  bool sent = true;       // SFFS00
  QString order;          // PXXH00 as typed
};
// The section's name ("辅助信息" ...); empty for an unknown code.
QString EBillSectionName(const QString& code);
// The first refusal of the six in their order, empty when the row may be saved.
QString EBillMappingRefusal(const EBillFieldMapping& m);
QList<QVariantMap> EBillMappings(Database& db);
// Inserts (id 0) or updates the row and commits; the row's id. A source that
// is not a plain table name, or an order that is not a number, is refused
// with DbError before anything is written.
qint64 SaveEBillMapping(Database& db, const EBillFieldMapping& m);
void DeleteEBillMapping(Database& db, qint64 id);

// --- the send records --------------------------------------------------------------

struct EBillRecordFilter {
  QString from, to;    // "yyyyMMdd"
  QString cashier;     // CZYXM0; empty: every cashier
  QString kind;        // empty: every kind; else the emergency kind ("1", "12", "13") still to upload
};
QList<QVariantMap> EBillSendRecords(Database& db, const EBillRecordFilter& f);
QList<QVariantMap> EBillSentValues(Database& db, qint64 id);
QList<QVariantMap> EBillSentItems(Database& db, qint64 id);
// The upload kind of an emergency kind: 4 invoices, 6 voids, 7 blank voids.
int EBillUploadKind(const QString& emergencyKind);
// Uploads the rows (ids in list order joined by ","): the service's state
// first (kept in CallBillInfo); refused with the Part's text at state 1 or
// 2. The service's result otherwise, committed on 0, rolled back else.
struct EBillUpload {
  bool refused = false;
  int result = -1;
};
EBillUpload UploadEBills(Database& db, const EBillSettings& s, const QList<qint64>& ids, const QString& emergencyKind);

}  // namespace his::cashier
