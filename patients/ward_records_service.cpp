/*
 * Reads, checks and writes the diagnosis and operation rows of one ward stay. ReadRows gives each
 * loaded row a second copy of its values; the saves compare against that copy to decide whether a
 * row was edited (Changed) and whether the database still holds what was read (RequireAsRead). The
 * Validate functions must run before a save, because they put the patient, stay and operator into
 * the rows and the inserts take them from there. The saves neither open nor commit a transaction,
 * so their row locks last until the caller's transaction ends, and a throw midway leaves earlier
 * statements for the caller to roll back.
 */
#include "patients/ward_records_service.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/session/sql_routines.h"

namespace his::patients {

namespace {

const QString kBadDateTime = QStringLiteral("输入日期或时间有误");
const QString kNoResult = QStringLiteral("治疗效果必须输入");
const QString kNoSuspected = QStringLiteral("疑诊必须输入");
const QString kNoCode = QStringLiteral("诊断码必须输入");
const QString kMainRequired = QStringLiteral("主要诊断(出院诊断)必须录入！");
const QString kOnlyOneMain = QStringLiteral("主要诊断(出院诊断)只能有一个！");
const QString kBadOperationDate = QStringLiteral("手术日期输入有误");
const QString kNoOperation = QStringLiteral("手术编号不能为空");
const QString kNoAnaesthesia = QStringLiteral("麻醉方式不能为空");

// What a diagnosis row writes, and so what must still be as it was read.
const QStringList kDiagnosisFields = {"ZDLB00", "ZDM000", "ZDMC00", "ZDRQ00", "ZDSJ00", "SFYZ00", "ZLXG00"};
const QStringList kOperationFields = {"SSBH00", "SSMC00", "MZBH00", "MZMC00", "SSRQ00"};

// Binds an empty text as a null that still has the string type, so clearing a field in the editor
// clears the column.
QVariant TextOrNull(const QString& v) { return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v); }

// Field names are upper-cased so that lookups such as text("ZDRQ00") work whatever case the driver
// reports. Every value becomes trimmed text, a database null an empty one, which is why numeric
// keys are turned back with toLongLong later.
QList<RecordRow> ReadRows(Database& db, const QString& sql, qint64 stayId) {
  QList<RecordRow> rows;
  QSqlQuery q = db.select(sql, {{":lvZYID00", stayId}});
  const QSqlRecord rec = q.record();
  while (q.next()) {
    RecordRow r;
    for (int i = 0; i < rec.count(); ++i)
      r.values.insert(rec.fieldName(i).toUpper(), q.value(i).isNull() ? QString() : q.value(i).toString().trimmed());
    // Taken only once all fields are in: this copy is the baseline for both comparisons at save
    // time, and its being non-empty is what makes isNew() false.
    r.asRead = r.values;
    rows << r;
  }
  return rows;
}

// The value a field is stored with: dates and times in their stored form.
QString Stored(const RecordRow& r, const QString& field) {
  if (field == QLatin1String("ZDRQ00") || field == QLatin1String("SSRQ00")) return StoredDate(r.text(field));
  if (field == QLatin1String("ZDSJ00")) return StoredTime(r.text(field));
  return r.text(field);
}

// The edited side is brought to its stored form first, so a date read as 20240105 and retyped as
// 2024.01.05 counts as unchanged and causes no update.
bool Changed(const RecordRow& r, const QStringList& fields) {
  for (const QString& f : fields)
    if (Stored(r, f) != r.asRead.value(f).toString().trimmed()) return true;
  return false;
}

// Locks the row and refuses it when another desk changed or deleted it since it was read.
void RequireAsRead(Database& db, const QString& table, const QString& key, const RecordRow& r,
                   const QStringList& fields) {
  // The table and key names are joined into the SQL text and cannot be bound, so they are checked
  // before the statement is built.
  requireSqlTable(table);
  requireSqlName(key);
  // The lock is held on to the end of the transaction, so nobody can alter the row between this
  // comparison and the update or delete that follows it.
  QSqlQuery q = db.select("select " + fields.join(", ") + " from " + table + " where " + key + " = :lvID0000 for update",
                          {{":lvID0000", r.asRead.value("ID0000").toLongLong()}});
  if (!q.next()) throw RecordsRefused(ChangedElsewhereText());
  // Both sides are trimmed text with null as empty, the same form ReadRows produced; a different
  // conversion here would refuse rows nobody touched.
  for (int i = 0; i < fields.size(); ++i)
    if (q.value(i).toString().trimmed() != r.asRead.value(fields.at(i)).toString().trimmed())
      throw RecordsRefused(ChangedElsewhereText());
}

}  // namespace

QString ChangedElsewhereText() { return QStringLiteral("记录已被其他操作员修改或删除,请刷新后重新录入!"); }

QString StoredDate(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  // For example 2024.01.05 becomes 20240105. Text the mask cannot read comes back trimmed but
  // otherwise as typed.
  const auto t = ParseOracleMask(text, QStringLiteral("YYYY.MM.DD"));
  return t ? FormatOracleMask(*t, QStringLiteral("YYYYMMDD")) : text.trimmed();
}

QString StoredTime(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const QString t = NormalizeDateText(QStringLiteral("HH24:MI:SS"), text);
  return t.isEmpty() ? text.trimmed() : t;
}

// The newest stay is picked first and its status tested afterwards, so there is no falling back to
// an older one: with stays 10 (open) and 12 (status 9) under one number, the result is empty. A
// null status counts as 0 and passes.
std::optional<WardStay> FindWardStay(Database& db, const QString& inpatientNo) {
  const QString number = inpatientNo.trimmed();
  if (number.isEmpty()) return std::nullopt;
  QSqlQuery q = db.select(
      "select XM0000, XB0000, ZYID00, BRID00, RYCWH0 from ZY_BRXXB0"
      " where ZYID00 = (select max(ZYID00) from ZY_BRXXB0 where ZYH000 = :lvZYH000)"
      " and NVL(BRZT00, '0') not in ('5', '9')",
      {{":lvZYH000", number}});
  if (!q.next()) return std::nullopt;
  WardStay s;
  s.name = q.value(0).toString().trimmed();
  s.sex = q.value(1).toString().trimmed();
  s.stayId = q.value(2).toLongLong();
  s.patientId = q.value(3).toLongLong();
  s.bed = q.value(4).toString().trimmed();
  return s;
}

// ---- diagnoses ---------------------------------------------------------

QList<RecordRow> LoadDiagnoses(Database& db, qint64 stayId) {
  return ReadRows(db,
                  "select ZDLBMC, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, ZLXGMC, SFYZMC, ZWXM00, ID0000, BRID00, ZYID00,"
                  " ZDLB00, ZLXG00, SFYZ00, YGBH00 from VW_BQ_BRZDXX where ZYID00 = :lvZYID00 order by ID0000",
                  stayId);
}

QList<RecordRefusal> ValidateDiagnoses(QList<RecordRow>& rows, const WardStay& stay, int operatorId,
                                       bool mainRequired) {
  QList<RecordRefusal> out;
  if (!rows.isEmpty()) {
    // A bad date or time in the first row returns at once, before any row is filled in and without
    // the main diagnosis test at the end.
    const RecordRow& first = rows.first();
    if (!first.text("ZDRQ00").isEmpty() && !IsValidDateText(first.text("ZDRQ00")))
      return {{kBadDateTime, false, 0, QStringLiteral("ZDRQ00")}};
    if (!first.text("ZDSJ00").isEmpty() && !IsValidTimeText(first.text("ZDSJ00")))
      return {{kBadDateTime, false, 0, QStringLiteral("ZDSJ00")}};
  }
  int mains = 0;
  // Carried down from the last row that had a date. They serve the checks only; unlike
  // ValidateOperations, nothing is written back into a row without a date.
  QString date, time;
  for (int i = 0; i < rows.size(); ++i) {
    RecordRow& r = rows[i];
    // Counted ahead of the checks, so a row refused further down still counts as a main diagnosis.
    if (r.text("ZDLB00") == QLatin1String(kMainDiagnosis)) ++mains;
    if (!r.text("ZDRQ00").isEmpty()) {
      date = r.text("ZDRQ00");
      // The time is replaced together with the date, even by an empty one. After a row with
      // 2024.01.05 and 08:00:00, a row with 2024.01.06 and no time clears the carried time.
      time = r.text("ZDSJ00");
    }
    // A row's own time is read too: a row without a date would otherwise
    // carry an impossible time to the database.
    const QString ownTime = r.text("ZDSJ00");
    if (!date.isEmpty() && !IsValidDateText(date)) {
      out << RecordRefusal{kBadDateTime, false, i, QStringLiteral("ZDRQ00")};
      break;
    }
    if ((!time.isEmpty() && !IsValidTimeText(time)) || (!ownTime.isEmpty() && !IsValidTimeText(ownTime))) {
      out << RecordRefusal{kBadDateTime, false, i, QStringLiteral("ZDSJ00")};
      break;
    }
    if (r.text("ZLXG00").isEmpty()) {
      out << RecordRefusal{kNoResult, true, i, QStringLiteral("ZLXGMC")};
      break;
    }
    if (r.text("SFYZ00").isEmpty()) {
      out << RecordRefusal{kNoSuspected, true, i, QStringLiteral("SFYZMC")};
      break;
    }
    r.values["BRID00"] = QString::number(stay.patientId);
    r.values["ZYID00"] = QString::number(stay.stayId);
    // An operator already on the row is kept, so editing someone else's diagnosis does not
    // reassign it.
    if (r.text("YGBH00").isEmpty()) r.values["YGBH00"] = QString::number(operatorId);
    // A row with what was typed but no code is refused, not dropped.
    if (r.text("ZDM000").isEmpty()) {
      out << RecordRefusal{kNoCode, true, i, QStringLiteral("ZDM000")};
      break;
    }
  }
  if (mainRequired && mains == 0)
    out << RecordRefusal{kMainRequired, false, -1, {}};
  else if (mains > 1)
    out << RecordRefusal{kOnlyOneMain, false, -1, {}};
  return out;
}

void SaveDiagnoses(Database& db, qint64 stayId, const QList<RecordRow>& rows, const QList<RecordRow>& deleted) {
  // Two desks adding a main diagnosis to one stay meet here: the second
  // waits, then counts the first one's row.
  db.select("select ZYID00 from ZY_BRXXB0 where ZYID00 = :lvZYID00 for update", {{":lvZYID00", stayId}}).finish();
  // Deletions come before insertions, and the main diagnoses are counted last, so replacing the
  // main diagnosis by a new row in one save passes.
  for (const RecordRow& r : deleted) {
    // A row added and removed again before any save has nothing in the database to delete.
    if (r.isNew()) continue;
    // The rows were loaded from VW_BQ_BRZDXX but are compared with BQ_BRZDXX, so the view has to
    // pass the compared columns through as they are stored.
    RequireAsRead(db, "BQ_BRZDXX", "ID0000", r, kDiagnosisFields);
    db.exec("delete from BQ_BRZDXX where ID0000 = :lvID0000", {{":lvID0000", r.asRead.value("ID0000").toLongLong()}});
  }
  for (const RecordRow& r : rows) {
    const Binds values = {{":lvZDLB00", TextOrNull(r.text("ZDLB00"))}, {":lvZDM000", TextOrNull(r.text("ZDM000"))},
                          {":lvZDMC00", TextOrNull(r.text("ZDMC00"))}, {":lvZDRQ00", TextOrNull(Stored(r, "ZDRQ00"))},
                          {":lvZDSJ00", TextOrNull(Stored(r, "ZDSJ00"))}, {":lvSFYZ00", TextOrNull(r.text("SFYZ00"))},
                          {":lvZLXG00", TextOrNull(r.text("ZLXG00"))}};
    if (r.isNew()) {
      Binds binds = values;
      binds.push_back({":lvID0000", db.nextVal("SQ_BQ_BRZDXX_ID0000")});
      binds.push_back({":lvBRID00", r.values.value("BRID00").toLongLong()});
      binds.push_back({":lvZYID00", stayId});
      binds.push_back({":lvLRR000", r.values.value("YGBH00").toLongLong()});
      db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, SFYZ00, ZLXG00,"
              " LRR000) values (:lvID0000, :lvBRID00, :lvZYID00, :lvZDLB00, :lvZDM000, :lvZDMC00, :lvZDRQ00, :lvZDSJ00,"
              " :lvSFYZ00, :lvZLXG00, :lvLRR000)",
              binds);
      continue;
    }
    // An untouched row is neither locked nor compared, so another desk's change to it does not
    // block this save.
    if (!Changed(r, kDiagnosisFields)) continue;
    RequireAsRead(db, "BQ_BRZDXX", "ID0000", r, kDiagnosisFields);
    Binds binds = values;
    // The key comes from the values as read, so nothing edited in memory can point the update at
    // another row.
    binds.push_back({":lvID0000", r.asRead.value("ID0000").toLongLong()});
    db.exec("update BQ_BRZDXX set ZDLB00 = :lvZDLB00, ZDM000 = :lvZDM000, ZDMC00 = :lvZDMC00, ZDRQ00 = :lvZDRQ00,"
            " ZDSJ00 = :lvZDSJ00, SFYZ00 = :lvSFYZ00, ZLXG00 = :lvZLXG00 where ID0000 = :lvID0000",
            binds);
  }
  // Runs inside the same transaction and therefore counts the rows just written. The literal '3'
  // has to stay equal to kMainDiagnosis. A refusal here comes after the writes, which the caller
  // must then roll back.
  const qint64 mains = db.scalar("select count(*) from BQ_BRZDXX where ZYID00 = :lvZYID00 and ZDLB00 = '3'",
                                 {{":lvZYID00", stayId}})
                           .toLongLong();
  if (mains > 1) throw RecordsRefused(kOnlyOneMain);
}

// ---- operations --------------------------------------------------------

QList<RecordRow> LoadOperations(Database& db, qint64 stayId) {
  // Where ID0000 is null the row goes by its SSID00, so it still has a number for SaveOperations
  // to find it by.
  return ReadRows(db,
                  "select SSBH00, SSMC00, MZMC00, SSRQ00, NVL(ID0000, SSID00) as ID0000, BRID00, ZYID00, MZBH00, YGBH00"
                  " from BQ_SSMZXX where ZYID00 = :lvZYID00 order by SSID00",
                  stayId);
}

QList<RecordRefusal> ValidateOperations(QList<RecordRow>& rows, const WardStay& stay, int operatorId) {
  if (rows.isEmpty()) return {};
  // The first row has no row above to take a date from, so its date is tested even when empty.
  if (!IsValidDateText(rows.first().text("SSRQ00"))) return {{kBadOperationDate, false, 0, QStringLiteral("SSRQ00")}};
  QString date;
  for (int i = 0; i < rows.size(); ++i) {
    RecordRow& r = rows[i];
    // A missing date is written into the row and so gets saved: with 2024.03.01, empty,
    // 2024.03.05, the second row becomes 2024.03.01. An existing row that had no date thereby
    // counts as changed.
    if (!r.text("SSRQ00").isEmpty())
      date = r.text("SSRQ00");
    else
      r.values["SSRQ00"] = date;
    // The first refusal ends the check, so the list never holds more than one, and the rows below
    // stay without patient, stay and operator.
    if (r.text("SSBH00").isEmpty()) return {{kNoOperation, false, i, QStringLiteral("SSBH00")}};
    if (r.text("MZMC00").isEmpty()) return {{kNoAnaesthesia, false, i, QStringLiteral("MZMC00")}};
    if (!IsValidDateText(date)) return {{kBadOperationDate, false, i, QStringLiteral("SSRQ00")}};
    r.values["BRID00"] = QString::number(stay.patientId);
    r.values["ZYID00"] = QString::number(stay.stayId);
    if (r.text("YGBH00").isEmpty()) r.values["YGBH00"] = QString::number(operatorId);
  }
  return {};
}

void SaveOperations(Database& db, const QList<RecordRow>& rows, const QList<RecordRow>& deleted) {
  // A row the ward writes keys SSID00 with its own number, so the table's
  // key finds every row, including those written before the ward kept one.
  for (const RecordRow& r : deleted) {
    if (r.isNew()) continue;
    RequireAsRead(db, "BQ_SSMZXX", "SSID00", r, kOperationFields);
    db.exec("delete from BQ_SSMZXX where SSID00 = :lvID0000", {{":lvID0000", r.asRead.value("ID0000").toLongLong()}});
  }
  for (const RecordRow& r : rows) {
    const Binds values = {{":lvSSBH00", TextOrNull(r.text("SSBH00"))}, {":lvSSMC00", TextOrNull(r.text("SSMC00"))},
                          {":lvMZBH00", TextOrNull(r.text("MZBH00"))}, {":lvMZMC00", TextOrNull(r.text("MZMC00"))},
                          {":lvSSRQ00", TextOrNull(Stored(r, "SSRQ00"))}};
    if (r.isNew()) {
      Binds binds = values;
      // One number is drawn and used for both ID0000 and SSID00, which lets later saves find the
      // row by SSID00.
      const qint64 id = db.nextVal("SQ_BQ_SSMZXX_ID0000");
      binds.push_back({":lvID0000", id});
      binds.push_back({":lvSSID00", id});
      binds.push_back({":lvBRID00", r.values.value("BRID00").toLongLong()});
      // Unlike SaveDiagnoses, which is given the stay, this takes it from the row; a row that
      // skipped ValidateOperations would be inserted with stay 0.
      binds.push_back({":lvZYID00", r.values.value("ZYID00").toLongLong()});
      binds.push_back({":lvYGBH00", r.values.value("YGBH00").toLongLong()});
      db.exec("insert into BQ_SSMZXX (ID0000, SSID00, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, MZMC00, SSRQ00, YGBH00)"
              " values (:lvID0000, :lvSSID00, :lvBRID00, :lvZYID00, :lvSSBH00, :lvSSMC00, :lvMZBH00, :lvMZMC00,"
              " :lvSSRQ00, :lvYGBH00)",
              binds);
      continue;
    }
    if (!Changed(r, kOperationFields)) continue;
    RequireAsRead(db, "BQ_SSMZXX", "SSID00", r, kOperationFields);
    Binds binds = values;
    binds.push_back({":lvID0000", r.asRead.value("ID0000").toLongLong()});
    db.exec("update BQ_SSMZXX set SSBH00 = :lvSSBH00, SSMC00 = :lvSSMC00, MZBH00 = :lvMZBH00, MZMC00 = :lvMZMC00,"
            " SSRQ00 = :lvSSRQ00 where SSID00 = :lvID0000",
            binds);
  }
}

}  // namespace his::patients
