#include "core/pickers/patient_picker_service.h"

#include <QSet>
#include <QSqlRecord>
#include <vector>

namespace his {

QStringList InHospitalWardNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and CZBZ00 <> '2' order by BH0000");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

SearchSql BuildPatientSearch(const PatientSearch& s) {
  SearchSql r;
  // Only the columns the grid shows and the callers read: a keystroke lists up
  // to every stay in hospital, and holding each stay's whole row made the
  // list several times slower than the select itself.
  r.sql = "select B.BMMC00, A.ZYID00, A.BRID00, A.ZYH000, A.MRN000, A.YBZYH0, A.DBZBM0, A.DBZMC0, A.RYCWH0,"
          " A.XM0000, A.XB0000, A.CSRQ00, A.RYRQ00, A.RYSJ00"
          " from ZY_BRXXB0 A, BM_BMBM00 B, IC_YBBRLB C where A.DQBQ00 = B.BMBH00 and A.YBLB00 = C.YBLB00 and A.FBBH00 = C.FBBH00 and A.CYRQ00 is null";
  if (s.insuredOnly) r.sql += " and A.YBZYH0 <> '0'";
  if (!s.showRural) r.sql += " and C.SFXNH0 <> '1'";
  const QString input = s.input.trimmed();
  if (!input.isEmpty()) {
    const char* column = s.field == PatientSearchField::InpatientNo ? "A.ZYH000"
                         : s.field == PatientSearchField::Name      ? "A.XM0000"
                                                                    : "A.RYCWH0";
    r.sql += QStringLiteral(" and %1 like :lvInput").arg(QLatin1String(column));
    r.binds.push_back({":lvInput", input + "%"});
  }
  if (s.ward != kAllWards) {
    r.sql += " and B.BMMC00 like :lvWard";
    r.binds.push_back({":lvWard", s.ward + "%"});
  }
  r.sql += " order by A.RYCWH0";
  return r;
}

PickRows SearchInHospitalPatients(Database& db, const PatientSearch& search) {
  const SearchSql s = BuildPatientSearch(search);
  PickRows r;
  QSqlQuery q = db.select(s.sql, s.binds);
  const QSqlRecord rec = q.record();
  const int count = rec.count();
  // PostgreSQL names columns in lower case; the callers ask in upper case.
  for (int i = 0; i < count; ++i) r.columns << rec.fieldName(i).toUpper();
  // Most texts repeat from stay to stay (ward, sex, admission day, bed,
  // names): the list holds one copy of each per column. A keystroke can list
  // every stay in hospital, and a copy of every text made holding the list
  // several times dearer than reading it.
  std::vector<QSet<QString>> seen(count);
  while (q.next()) {
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
      QVariant v = q.value(i);
      if (v.typeId() == QMetaType::QString && !v.isNull()) v = *seen[i].insert(v.toString());
      values << v;
    }
    r.rows << values;
  }
  q.finish();
  return r;
}

}  // namespace his
