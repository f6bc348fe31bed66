#include "charges/picker_lists_service.h"

#include <QSqlRecord>

#include "core/widgets/lookup_edit.h"

namespace his::charges {

namespace {

QString Pattern(const QString& text, bool prefixMatch) {
  return ((prefixMatch ? QString() : QStringLiteral("%")) + text.trimmed() + QStringLiteral("%")).toLower();
}

// The search condition on the kind's column, or nothing for a blank text.
void AddSearch(QString& sql, Binds& binds, const QString& column, const QString& text, bool prefixMatch) {
  if (text.trimmed().isEmpty()) return;
  sql += QStringLiteral(" and ") + LookupIndexExpression(column) + QStringLiteral(" like :lvSRM");
  binds.push_back({":lvSRM", Pattern(text, prefixMatch)});
}

}  // namespace

QVariantMap PickRow::toMap() const {
  QVariantMap m;
  if (columns_)
    for (auto it = columns_->cbegin(); it != columns_->cend(); ++it) m.insert(it.key(), values_.value(it.value()));
  return m;
}

PickRows ReadRows(QSqlQuery& q) {
  PickRows rows;
  // The column names once for the whole list (a later column of the same
  // name wins).
  auto columns = std::make_shared<QHash<QString, int>>();
  const QSqlRecord rec = q.record();
  const int count = rec.count();
  for (int i = 0; i < count; ++i) columns->insert(rec.fieldName(i).toUpper(), i);
  const PickRow::Columns shared = columns;
  while (q.next()) {
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) values.append(q.value(i));
    rows.emplace_back(shared, std::move(values));
  }
  return rows;
}

PickKind PickKindOf(const QString& fzsrf0) {
  const QString k = fzsrf0.trimmed();
  if (k == QStringLiteral("编码")) return PickKind::Code;
  if (k == QStringLiteral("五笔码")) return PickKind::Wubi;
  return PickKind::Pinyin;
}

PickRows SearchCombinations(Database& db, PickKind kind, const QString& text, bool prefixMatch) {
  const QString column = kind == PickKind::Code ? QStringLiteral("ZHXMBH")
                         : kind == PickKind::Wubi ? QStringLiteral("WBSM00")
                                                  : QStringLiteral("PYSM00");
  QString sql = QStringLiteral("select * from VW_ZY_ZHSFXM where 1 = 1");
  Binds binds;
  AddSearch(sql, binds, column, text, prefixMatch);
  sql += QStringLiteral(" order by ") + column;
  QSqlQuery q = db.select(sql, binds);
  return ReadRows(q);
}

PickRows CombinationLines(Database& db, qint64 combination, const QString& centre) {
  QSqlQuery q = db.select(
      "select * from VW_ZY_ZHXMMX where ZHXMID = :lvZHXMID and YBZXLB = :lvYBZXLB and YBBRLB like :lvYBBRLB "
      "order by PXXH00",
      {{":lvZHXMID", combination},
       {":lvYBZXLB", centre.trimmed().isEmpty() ? QStringLiteral("0") : centre.trimmed()},
       {":lvYBBRLB", QStringLiteral("%0%")}});
  return ReadRows(q);
}

std::pair<QString, QString> CombinationDepartment(Database& db, qint64 combination) {
  QSqlQuery q = db.select("select B.BMMC00, B.BMBH00 from XT_KSZXXM A, BM_BMBM00 B where A.ZXKSBH = B.BMBH00 "
                          "and A.ZLXMID = :lvZLXMID order by B.BMBH00",
                          {{":lvZLXMID", combination}});
  if (!q.next()) return {};
  return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

PickRows SearchDoctors(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department) {
  const QString column = kind == PickKind::Code ? QStringLiteral("XKH000")
                         : kind == PickKind::Wubi ? QStringLiteral("WBSM00")
                                                  : QStringLiteral("PYSM00");
  QString sql = QStringLiteral("select * from VW_ZY_YSXX00 where 1 = 1");
  Binds binds;
  AddSearch(sql, binds, column, text, prefixMatch);
  if (!department.trimmed().isEmpty() && department.trimmed() != kAllDepartments) {
    sql += QStringLiteral(" and BMMC00 like :lvBMMC00");
    binds.push_back({":lvBMMC00", department.trimmed() + QStringLiteral("%")});
  }
  sql += QStringLiteral(" order by XKH000");
  QSqlQuery q = db.select(sql, binds);
  return ReadRows(q);
}

QStringList DoctorFilterNames(Database& db) {
  QStringList names{kAllDepartments};
  QSqlQuery q = db.select("select distinct BMMC00 from VW_ZY_YSXX00 where BMMC00 is not null order by BMMC00");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

PickRows SearchDepartments(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department) {
  const QString column = kind == PickKind::Code ? QStringLiteral("BH0000")
                         : kind == PickKind::Wubi ? QStringLiteral("WBSM00")
                                                  : QStringLiteral("PYSM00");
  QString sql = QStringLiteral("select * from VW_ZY_KSMC00 where 1 = 1");
  Binds binds;
  AddSearch(sql, binds, column, text, prefixMatch);
  if (!department.trimmed().isEmpty() && department.trimmed() != kAllDepartments) {
    // The department and its sub-departments.
    sql += QStringLiteral(" and BH0000 like (select BH0000 || '%' from BM_BMBM00 where BMMC00 = :lvBMMC00)");
    binds.push_back({":lvBMMC00", department.trimmed()});
  }
  sql += QStringLiteral(" order by BH0000");
  QSqlQuery q = db.select(sql, binds);
  return ReadRows(q);
}

QStringList DepartmentFilterNames(Database& db) {
  QStringList names{kAllDepartments};
  QSqlQuery q = db.select("select BMMC00 from BM_BMBM00 where NVL(CZBZ00, '0') <> '2' order by BMBH00");
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

}  // namespace his::charges
