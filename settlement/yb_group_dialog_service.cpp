/*
 * Supplies the three choice lists of the group dialog, turns the chosen entries into a bound
 * condition and lists the matching stays. The lists mix fixed entries with database rows, and
 * GroupCondition recognises the fixed ones by their display text. Its clauses use the aliases B
 * and D, so they fit the query in ListGroup and any other query they are added to must define the
 * same aliases.
 */
#include "settlement/yb_group_dialog_service.h"

#include <QSqlQuery>

namespace his::settlement {

GroupLists LoadGroupLists(Database& db) {
  GroupLists l;
  l.wards << kAllWards;
  QSqlQuery w = db.select("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and nvl(CZBZ00, '') <> '2' order by BH0000");
  while (w.next()) l.wards << w.value(0).toString().trimmed();
  l.centres.push_back({kAllPatients, "-1"});
  // Takes rows whose category is its own centre (YBLB00 = YBZXLB), so the YBLB00 kept as the value
  // can be compared with D.YBZXLB in GroupCondition.
  QSqlQuery c = db.select(" select YBMC00, YBLB00 from IC_YBBRLB where YBLB00 = YBZXLB and FBBH00 = 3 order by YBZXLB");
  while (c.next()) l.centres.push_back({c.value(0).toString().trimmed(), c.value(1).toString().trimmed()});
  l.centres.push_back({kOtherRegion, kOtherRegion});
  l.branches.push_back({kAllBranches, "0"});
  QSqlQuery b = db.select(" select YYJC00, YYID00 from XT_YYXX00 order by YYID00");
  while (b.next()) l.branches.push_back({b.value(0).toString().trimmed(), b.value(1).toString().trimmed()});
  return l;
}

// Each clause starts with " and ", so the text can be appended to an existing where clause, and an
// empty result is valid too. An empty text counts like the "all" entry.
BoundClause GroupCondition(const QString& ward, const GroupChoice& centre, const GroupChoice& branch) {
  BoundClause c;
  if (centre.text == kOtherRegion) {
    c.text += " and D.SFXNH0 = :lvSFXNH0 ";
    c.binds.push_back({":lvSFXNH0", QStringLiteral("3")});
  } else if (centre.text != kAllPatients && !centre.text.isEmpty()) {
    c.text += " and D.YBZXLB = :lvYBZXLB";
    c.binds.push_back({":lvYBZXLB", centre.value.trimmed()});
  }
  if (ward != kAllWards && !ward.isEmpty()) {
    c.text += " and B.BMMC00 like :lvBMMC00";
    // A prefix match: the choice "骨科" also takes in a ward named "骨科二病区".
    c.binds.push_back({":lvBMMC00", ward + "%"});
  }
  if (branch.text != kAllBranches && !branch.text.isEmpty()) {
    // The column is trimmed because the bound value is; otherwise a padded code would not compare
    // equal.
    c.text += " and trim(B.YYID00) = :lvYYID00 ";
    c.binds.push_back({":lvYYID00", branch.value.trimmed()});
  }
  return c;
}

std::vector<GroupRow> ListGroup(Database& db, const BoundClause& condition, bool showRural) {
  // Has to precede the query, since the condition's text is joined into the SQL while its values
  // travel as binds.
  requireBoundCondition(condition.text);
  // Stays without a discharge date are listed. A stay needs a matching ward and a category
  // matching in both YBLB00 and FBBH00, or the joins drop it; a null YBZYH0 is left out just like
  // "0".
  QSqlQuery q = db.select(
      "select B.BMMC00, A.RYCWH0, A.ZYH000, A.MRN000, A.XM0000, A.XB0000, A.RYRQ00, A.RYSJ00, D.YBMC00"
      " from ZY_BRXXB0 A, BM_BMBM00 B, IC_YBBRLB D where A.YBLB00 = D.YBLB00 and A.FBBH00 = D.FBBH00"
      " and A.DQBQ00 = B.BMBH00 and A.CYRQ00 is null and A.YBZYH0 <> '0'" +
          QString(showRural ? "" : "  AND D.SFXNH0 <> '1' ") + condition.text + "  order by B.BMMC00, A.RYCWH0",
      condition.binds);
  std::vector<GroupRow> rows;
  while (q.next()) {
    GroupRow r;
    r.ward = q.value(0).toString().trimmed();
    r.bed = q.value(1).toString().trimmed();
    r.inpatientNo = q.value(2).toString().trimmed();
    r.record = q.value(3).toString().trimmed();
    r.name = q.value(4).toString().trimmed();
    r.sex = q.value(5).toString().trimmed();
    r.admitDate = q.value(6).toString().trimmed();
    r.admitTime = q.value(7).toString().trimmed();
    r.category = q.value(8).toString().trimmed();
    rows.push_back(r);
  }
  return rows;
}

}  // namespace his::settlement
