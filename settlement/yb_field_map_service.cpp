/*
 * Reads the field map and writes back an edited set of rows by comparing it with what is stored. A
 * save first validates all rows, then deletes stored rows that are gone, deletes changed ones
 * under their old key and inserts changed and added ones, leaving equal rows alone. Saving and
 * deleting each work behind a savepoint, commit on success and return the text of a failed write
 * instead of throwing it.
 */
#include "settlement/yb_field_map_service.h"

#include <QSqlQuery>
#include <set>

#include "insurance/yb_field_map.h"

namespace his::settlement {

std::vector<FieldMapRow> ReadFieldMapRows(Database& db) {
  QSqlQuery q = db.select(
      "select ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00 from ZY_XMFSDY"
      " order by PXXH00, ZDBH00");
  std::vector<FieldMapRow> rows;
  while (q.next()) {
    FieldMapRow r;
    r.ZDBH00 = q.value(0).toString().trimmed();
    // Keeps the code as stored, so the row can still be found after ZDBH00 itself has been edited.
    r.oldKey = r.ZDBH00;
    r.ZDMC00 = q.value(1).toString().trimmed();
    r.PXXH00 = q.value(2).toInt();
    r.MRFS00 = q.value(3).toString().trimmed();
    r.YBFS00 = q.value(4).toString().trimmed();
    r.SYBFS0 = q.value(5).toString().trimmed();
    r.XNHFS0 = q.value(6).toString().trimmed();
    r.TLYB00 = q.value(7).toString().trimmed();
    r.KZMRZ0 = q.value(8).toString().trimmed();
    r.ZDLY00 = q.value(9).toString().trimmed();
    rows.push_back(r);
  }
  return rows;
}

namespace {

// Normalises on the way in: the code is trimmed and upper-cased, and a flag other than "1" becomes
// "0".
Binds RowBinds(const FieldMapRow& r) {
  auto flag = [](const QString& v) { return v.trimmed() == "1" ? QStringLiteral("1") : QStringLiteral("0"); };
  return {{":ZDBH00", r.ZDBH00.trimmed().toUpper()}, {":ZDMC00", r.ZDMC00}, {":PXXH00", r.PXXH00},
          {":MRFS00", flag(r.MRFS00)}, {":YBFS00", flag(r.YBFS00)}, {":SYBFS0", flag(r.SYBFS0)},
          {":XNHFS0", flag(r.XNHFS0)}, {":TLYB00", flag(r.TLYB00)}, {":KZMRZ0", r.KZMRZ0},
          {":ZDLY00", r.ZDLY00}};
}

}  // namespace

QString SaveFieldMapRows(Database& db, std::vector<FieldMapRow> rows) {
  // Both conditions are needed: a stored row whose code was cleared still has its oldKey, so it
  // stays in the list and goes on to the column check instead of vanishing silently.
  std::erase_if(rows, [](const FieldMapRow& r) { return r.oldKey.isEmpty() && r.ZDBH00.trimmed().isEmpty(); });
  const QStringList columns = insurance::YBPreparedLineColumns(db);
  std::set<QString> keys;
  for (const FieldMapRow& r : rows) {
    const QString key = r.ZDBH00.trimmed().toUpper();
    if (!columns.contains(key)) return QStringLiteral("字段编码“%1”不是明细数据的字段!").arg(r.ZDBH00.trimmed());
    // Compared after trimming and upper-casing, as the code will be stored, so " abc" and "ABC"
    // count as duplicates.
    if (!keys.insert(key).second) return QStringLiteral("字段编码“%1”重复!").arg(key);
  }
  const std::vector<FieldMapRow> stored = ReadFieldMapRows(db);
  // A failed save undoes its own statements only.
  const bool others = db.holdsWrites();
  // Whether earlier writes are pending was noted just before this, ahead of the statements below;
  // asked in the catch block, the answer could include this save's own writes.
  db.savepoint(QStringLiteral("SAVE_XMFSDY"));
  try {
    std::set<QString> kept;
    for (const FieldMapRow& r : rows)
      if (!r.oldKey.isEmpty()) kept.insert(r.oldKey);
    for (const FieldMapRow& s : stored)
      if (!kept.count(s.oldKey))
        db.exec("delete from ZY_XMFSDY where ZDBH00 = :OLD_ZDBH00", {{":OLD_ZDBH00", s.oldKey}});
    // Changed keys move out of the way first, so that two rows may swap codes.
    for (const FieldMapRow& r : rows) {
      if (r.oldKey.isEmpty()) continue;
      const auto was = std::find_if(stored.begin(), stored.end(), [&](const FieldMapRow& s) { return s.oldKey == r.oldKey; });
      // Equality covers all fields, so a single changed flag is enough to rewrite a row. With
      // codes A and B swapped, both rows differ and both are deleted here; the next loop then
      // inserts them as B and A without meeting a leftover.
      if (was != stored.end() && *was == r) continue;
      db.exec("delete from ZY_XMFSDY where ZDBH00 = :OLD_ZDBH00", {{":OLD_ZDBH00", r.oldKey}});
    }
    for (const FieldMapRow& r : rows) {
      if (!r.oldKey.isEmpty()) {
        const auto was =
            std::find_if(stored.begin(), stored.end(), [&](const FieldMapRow& s) { return s.oldKey == r.oldKey; });
        // Must stay the same test as in the loop above. A row skipped there and inserted here
        // would be written twice, and one deleted there but skipped here would be lost.
        if (was != stored.end() && *was == r) continue;
      }
      db.exec("insert into ZY_XMFSDY (ZDBH00, ZDMC00, PXXH00, MRFS00, YBFS00, SYBFS0, XNHFS0, TLYB00, KZMRZ0, ZDLY00)"
              " values (:ZDBH00, :ZDMC00, :PXXH00, :MRFS00, :YBFS00, :SYBFS0, :XNHFS0, :TLYB00, :KZMRZ0, :ZDLY00)",
              RowBinds(r));
    }
    db.releaseSavepoint(QStringLiteral("SAVE_XMFSDY"));
    db.commit();
  } catch (const DbError& e) {
    // Going back to the savepoint keeps the caller's pending writes. Without such writes the plain
    // rollback also ends the transaction.
    if (others) db.rollbackToSavepoint(QStringLiteral("SAVE_XMFSDY"));
    else db.rollback();
    return e.text();
  }
  return {};
}

// Follows the same savepoint pattern as the save. The key is matched exactly as passed, without
// upper-casing, so callers should hand over the stored code, as the dialog does with its row keys.
QString DeleteFieldMapRow(Database& db, const QString& key) {
  const bool others = db.holdsWrites();
  db.savepoint(QStringLiteral("DELETE_XMFSDY"));
  try {
    db.exec("delete from ZY_XMFSDY where ZDBH00 = :lvZDBH00", {{":lvZDBH00", key}});
    db.releaseSavepoint(QStringLiteral("DELETE_XMFSDY"));
    db.commit();
  } catch (const DbError& e) {
    if (others) db.rollbackToSavepoint(QStringLiteral("DELETE_XMFSDY"));
    else db.rollback();
    return e.text();
  }
  return {};
}

}  // namespace his::settlement
