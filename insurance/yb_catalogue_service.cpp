/*
 * Reads the insurers' catalogue and the two category lists that narrow it. The lists give out
 * trimmed names, and those names come back as the conditions of the catalogue query.
 * CatalogueSelect only builds the text and its binds, without a database, and QueryCatalogue runs
 * the result. Database errors are not caught here and reach the caller.
 */
#include "insurance/yb_catalogue_service.h"

#include <QSqlQuery>

namespace his::insurance {

std::vector<CatalogueFeeCategory> CatalogueFeeCategories(Database& db) {
  std::vector<CatalogueFeeCategory> out;
  QSqlQuery q = db.select("select FBBH00, FBMC00 from vw_BM_BRFBB0 where FBBH00 <> 1 order by XH0000, FBBH00");
  while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toString().trimmed()});
  return out;
}

QStringList CatalogueInsuranceCategories(Database& db, const QString& feeCategoryName) {
  QStringList out;
  QSqlQuery q = db.select("select A.YBMC00 from IC_YBBRLB A join BM_BRFBB0 B on A.FBBH00 = B.FBBH00 "
                          "where B.FBMC00 = :fb and B.FBBH00 <> 1 order by A.YBLB00 desc",
                          {{":fb", feeCategoryName.trimmed()}});
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

// Both kinds share one statement; only the joined table, its key and its name column change. User
// texts go in as binds, never into the SQL. Drugs with a blank fee category and a given insurance
// category yields the binds :kind = "Y" and :yb.
CatalogueSql CatalogueSelect(CatalogueKind kind, const QString& feeCategoryName, const QString& insuranceName) {
  const bool drugs = kind == CatalogueKind::Drugs;
  CatalogueSql s;
  // The insurance category is joined on its code and the fee category together, so its name comes
  // from the row's own fee category. All joins are inner: an entry without a match in any of the
  // tables is left out.
  s.sql = QStringLiteral("select distinct %1 as XMMC00, a.SFYP00, a.SFXMID, a.FBBH00, c.FBMC00, a.YBZXLB, d.YBMC00, "
                         "a.XMJE00, a.ZFBL00, a.SCZFJE, b.PYSM00, b.WBSM00 "
                         "from vw_bm_ybsfdy a join %2 b on a.SFXMID = b.%3 "
                         "join vw_BM_BRFBB0 c on a.FBBH00 = c.FBBH00 join IC_YBBRLB d on a.YBZXLB = d.YBZXLB and d.FBBH00 = a.FBBH00 "
                         "where a.FBBH00 <> 1 and a.SFYP00 = :kind")
              .arg(drugs ? "b.YPMC00" : "b.XMMC00", drugs ? "BM_YD0000" : "BM_YYSFXM", drugs ? "YPNM00" : "SFXMID");
  s.binds.push_back({":kind", drugs ? QStringLiteral("Y") : QStringLiteral("N")});
  if (!feeCategoryName.trimmed().isEmpty()) {
    s.sql += " and c.FBMC00 = :fb";
    s.binds.push_back({":fb", feeCategoryName.trimmed()});
  }
  if (!insuranceName.trimmed().isEmpty()) {
    s.sql += " and d.YBMC00 = :yb";
    s.binds.push_back({":yb", insuranceName.trimmed()});
  }
  return s;
}

GridRowSet QueryCatalogue(Database& db, CatalogueKind kind, const QString& feeCategoryName,
                          const QString& insuranceName) {
  const CatalogueSql s = CatalogueSelect(kind, feeCategoryName, insuranceName);
  QSqlQuery q = db.select(s.sql, s.binds);
  // These four columns get a fixed value type.
  return GridRowSet::FromQuery(q, {{"XMJE00", GridValueType::Money}, {"SCZFJE", GridValueType::Money},
                                   {"ZFBL00", GridValueType::Real}, {"SFXMID", GridValueType::Integer}});
}

}  // namespace his::insurance
