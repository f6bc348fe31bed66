/*
 * Puts single questions about a patient to the schema's functions and turns the answers into plain
 * values, with 0 or an empty text for "none". It also keeps the blacklist rows: PutBlacklistEntry
 * decides between insert and update, and WriteBlacklistEntry wraps it with a commit and turns a
 * DbError into text. Code with a transaction of its own to finish calls the former.
 */
#include "patients/stay_helpers_service.h"

#include "core/db/stored_proc.h"

namespace his::patients {

int GetBlacklistFlag(Database& db, const QString& patientId, const QString& kind) {
  return callFunction(db, QStringLiteral("SF_GET_HMDBR0"), {patientId.trimmed(), kind, QStringLiteral("ZY")}).toInt();
}

void PutBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                       const QString& flag) {
  const QString id = patientId.trimmed();
  // Asks whether a row exists, not whether it is in force, so a patient taken off earlier gets his
  // old row back instead of a second one.
  const bool listed = GetBlacklistFlag(db, id, kBlacklistRowExists) != 0;
  if (!listed && flag != QLatin1String("1")) return;
  if (!listed) {
    // YXBZ00 can be a fixed '1' because only flag "1" gets this far without a row.
    db.exec("insert into BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, BZ0000, XTBZ00, YXBZ00) "
            "values (:lvNBBH00, :lvBH0000, :lvZDMC00, :lvMC0000, :lvBZ0000, '0', '1')",
            {{":lvNBBH00", db.nextVal(QStringLiteral("SQ_BM_TYZD00_NBBH00"))},
             {":lvBH0000", id},
             {":lvZDMC00", kBlacklistName},
             {":lvMC0000", name},
             {":lvBZ0000", sex}});
  } else {
    // Only the flag changes; the name and sex stay as first entered. The column is trimmed in the
    // comparison because id is trimmed as well.
    db.exec("update BM_TYZD00 set YXBZ00 = :lvYXBZ00 where ZDMC00 = :lvZDMC00 and trim(BH0000) = :lvBH0000",
            {{":lvYXBZ00", flag}, {":lvZDMC00", kBlacklistName}, {":lvBH0000", id}});
  }
}

QString WriteBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                            const QString& flag) {
  try {
    // A failing statement undoes only itself: the caller's rows stay pending.
    PutBlacklistEntry(db, patientId, name, sex, flag);
    db.commit();
    return {};
  } catch (const DbError& e) {
    // Only a DbError becomes text; other exceptions pass on. There is no rollback here, so the
    // caller still decides about its pending rows.
    return e.text();
  }
}

QString GetZRZYFYText(Database& db, const QString& inpatientNo, const QString& patientId, int kind) {
  const QVariant v = callFunction(db, QStringLiteral("SF_ZY_ZRZYFY"), {inpatientNo, patientId.trimmed(), kind});
  return v.isNull() ? QString() : v.toString();
}

qint64 GetCurrentZYID(Database& db, const QString& patientId) {
  const QVariant v = callFunction(db, QStringLiteral("SF_ZY_ZYID00"), {patientId.trimmed()});
  // 0 stands for "no stay", so callers must test for it before using the result as a stay id.
  return v.isNull() ? 0 : v.toLongLong();
}

}  // namespace his::patients
