/*
 * Builds and runs the searches behind the pickers. A search kind selects the column, SearchView
 * joins view, typed text, optional department condition and order into one statement, and ReadRows
 * copies the result into rows that share one table of column names. View and column names come
 * from literals in the code, while typed text and department names travel as binds. The filter
 * lists start with the "all departments" entry, which the searches read as no condition.
 */
#include "charges/picker_lists_service.h"

#include <QSqlRecord>

#include "core/widgets/lookup_edit.h"

namespace his::charges {

namespace {

// "Ab" becomes "ab%" for a prefix match and "%ab%" otherwise. The text is lowered, so the column
// expression it is compared with has to yield lower case too.
QString Pattern(const QString& text, bool prefixMatch) {
  return ((prefixMatch ? QString() : QStringLiteral("%")) + text.trimmed() + QStringLiteral("%")).toLower();
}

// The search condition on the kind's column, or nothing for a blank text.
void AddSearch(QString& sql, Binds& binds, const QString& column, const QString& text, bool prefixMatch) {
  // Returning before the bind is added keeps a blank search from passing a value that has no
  // placeholder.
  if (text.trimmed().isEmpty()) return;
  sql += QStringLiteral(" and ") + LookupIndexExpression(column) + QStringLiteral(" like :lvSRM");
  binds.push_back({":lvSRM", Pattern(text, prefixMatch)});
}

// The column a search kind looks in: the view's own code column, or its
// pinyin or wubi abbreviation.
QString KindColumn(PickKind kind, const QString& codeColumn) {
  // The abbreviation columns have the same names in each view searched here; only the code column
  // differs and is passed in.
  return kind == PickKind::Code ? codeColumn : kind == PickKind::Wubi ? QStringLiteral("WBSM00") : QStringLiteral("PYSM00");
}

// One picker view searched by the typed text on `column`, narrowed by a
// further condition (with its binds) when one is given, in `order`.
PickRows SearchView(Database& db, const QString& view, const QString& column, const QString& text, bool prefixMatch,
                    const QString& condition, const Binds& conditionBinds, const QString& order) {
  // The always-true condition lets the search and the extra condition both begin with "and",
  // whichever of them is present.
  QString sql = QStringLiteral("select * from ") + view + QStringLiteral(" where 1 = 1");
  Binds binds;
  AddSearch(sql, binds, column, text, prefixMatch);
  if (!condition.isEmpty()) {
    sql += QStringLiteral(" and ") + condition;
    // These binds come after the search bind, in the order their placeholders stand in the text.
    binds.insert(binds.end(), conditionBinds.begin(), conditionBinds.end());
  }
  sql += QStringLiteral(" order by ") + order;
  QSqlQuery q = db.select(sql, binds);
  return ReadRows(q);
}

// A filter's choices: "all departments" and then the names the query lists.
QStringList FilterNames(Database& db, const QString& sql) {
  QStringList names{kAllDepartments};
  QSqlQuery q = db.select(sql);
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

}  // namespace

// Builds a whole map on each call, so it suits a single picked row; value() is the cheap way to
// read a field across a list. A default-made row gives an empty map.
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
    // A value's position in the list is what the shared table points to, so nulls are appended as
    // well; leaving one out would shift the columns behind it.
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
  const QString column = KindColumn(kind, QStringLiteral("ZHXMBH"));
  // The searched column is also the order: a pinyin search lists by pinyin, a code search by code.
  // The doctor and department searches keep code order for each kind.
  return SearchView(db, QStringLiteral("VW_ZY_ZHSFXM"), column, text, prefixMatch, {}, {}, column);
}

PickRows CombinationLines(Database& db, qint64 combination, const QString& centre) {
  // A blank centre is looked up as "0". The pattern "%0%" accepts a YBBRLB value that has a 0
  // anywhere in it.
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
  // When several departments are set for the combination, the one with the lowest BMBH00 is taken.
  if (!q.next()) return {};
  return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

PickRows SearchDoctors(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department) {
  const QString d = department.trimmed();
  const bool all = d.isEmpty() || d == kAllDepartments;
  // The department is matched by the beginning of its name, so a department also brings in those
  // whose names start with the same characters.
  return SearchView(db, QStringLiteral("VW_ZY_YSXX00"), KindColumn(kind, QStringLiteral("XKH000")), text, prefixMatch,
                    all ? QString() : QStringLiteral("BMMC00 like :lvBMMC00"),
                    all ? Binds{} : Binds{{":lvBMMC00", d + QStringLiteral("%")}}, QStringLiteral("XKH000"));
}

QStringList DoctorFilterNames(Database& db) {
  return FilterNames(db, QStringLiteral("select distinct BMMC00 from VW_ZY_YSXX00 where BMMC00 is not null order by BMMC00"));
}

PickRows SearchDepartments(Database& db, PickKind kind, const QString& text, bool prefixMatch, const QString& department) {
  // A department coded 03 matches 03 itself and codes such as 0301, because its own code becomes
  // the pattern "03%".
  const QString d = department.trimmed();
  const bool all = d.isEmpty() || d == kAllDepartments;
  // A chosen department takes its sub-departments (tree codes below its own).
  return SearchView(db, QStringLiteral("VW_ZY_KSMC00"), KindColumn(kind, QStringLiteral("BH0000")), text, prefixMatch,
                    all ? QString() : QStringLiteral("BH0000 like (select BH0000 || '%' from BM_BMBM00 where BMMC00 = :lvBMMC00)"),
                    all ? Binds{} : Binds{{":lvBMMC00", d}}, QStringLiteral("BH0000"));
}

QStringList DepartmentFilterNames(Database& db) {
  // NVL keeps departments whose CZBZ00 is null; a bare comparison with '2' would drop them.
  return FilterNames(db, QStringLiteral("select BMMC00 from BM_BMBM00 where NVL(CZBZ00, '0') <> '2' order by BMBH00"));
}

}  // namespace his::charges
