/*
 * Turns the text a lookup edit shows back into a key: a doctor's number, a diagnosis code or a
 * department condition for a doctor search. A remembered row counts only while its first column
 * still equals the shown text, so text edited after the choice drops the row's key.
 */
#include "patients/stay_lookup_service.h"

#include <QSqlQuery>

namespace his::patients {

Doctor DoctorOfChoice(const QStringList& chosenRow, const QString& shown) {
  // The number sits at index 5, so a row of five fields is refused and six is the shortest
  // accepted.
  if (chosenRow.size() <= kDoctorIdColumn || shown.trimmed().isEmpty()) return {};
  if (chosenRow.first().trimmed() != shown.trimmed()) return {};
  bool ok = false;
  const int id = chosenRow.at(kDoctorIdColumn).trimmed().toInt(&ok);
  if (!ok || id == 0) return {};
  return Doctor{id, shown.trimmed()};
}

DoctorFilter AdmittingDoctorFilter(Database& db, const QString& deptName) {
  const QString dept = deptName.trimmed();
  if (dept.isEmpty()) return {};
  QSqlQuery own = db.select("select YGBH00 from VW_ZY_YSXX00 where BMMC00 = :lvBMMC00", {{":lvBMMC00", dept}});
  if (!own.next()) return {};
  return {"BMBH00 in " + codeSubquery("select BMBH00 from BM_BMBM00 where BMMC00 = :lvKSMC00"), {{":lvKSMC00", dept}}};
}

QString DiagnosisCodeOf(Database& db, const QString& catalogue, const QString& shown, const DiagnosisSource& source) {
  const QString name = shown.trimmed();
  if (name.isEmpty()) return {};
  if (source.chosenRow.size() > kDiagnosisCodeColumn && source.chosenRow.first().trimmed() == name)
    return source.chosenRow.at(kDiagnosisCodeColumn).trimmed();
  if (!source.requestName.trimmed().isEmpty() && source.requestName.trimmed() == name)
    return source.requestCode.trimmed();
  // A table name cannot be bound, so it is checked before it is joined into the SQL.
  requireSqlTable(catalogue);
  // Should entries share a name, the order by makes the lowest code win.
  QSqlQuery q = db.select("select ICD900 from " + catalogue + " where JBMC00 = :lvJBMC00 order by ICD900",
                          {{":lvJBMC00", name}});
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

}  // namespace his::patients
