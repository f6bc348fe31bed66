/*
 * Checks a receipt number range and runs the select of the issued ranges. The select starts from
 * the fixed inpatient kinds, and each filter that is set adds a condition, with its value in the
 * bind list unless the condition is constant text. The caller is expected to run CheckIssueRange
 * first, as QueryIssues does not repeat that check.
 */
#include "report_framework/receipt_issue_query_service.h"

#include <QSqlQuery>

namespace his::report_framework {

// Equal ends are accepted, so a single number can be searched, and the default 0 to 0 passes.
std::optional<QString> CheckIssueRange(const ReceiptIssueFilter& f) {
  if (f.end < f.start) return QStringLiteral("票据终止号不能小于起始号,请重新输入");
  return std::nullopt;
}

GridRowSet QueryIssues(Database& db, const ReceiptIssueFilter& f) {
  QString sql = QStringLiteral(
      "select a.SLPJID, a.PJLXMC, a.PJQZMC, a.PJQSH0, a.PJZZH0, a.PJDQH0, a.PJFFRQ, a.PJTZRQ, a.SYRXM0, a.CZYXM0,"
      " a.PJZT00, a.SYBZ00 from VW_BM_PJLYQK a left join BM_YGBM00 b on a.PJSYR0 = b.YGBH00"
      " where a.PJLXBM in (3, 6, 4, 8, 10)");
  Binds binds;
  const QString state = f.state.trimmed();
  // The three states combine the stop date PJTZRQ with the flag SYBZ00. Any other text, such as
  // "所有" or an empty one, adds no condition.
  if (state == QStringLiteral("已用")) sql += QStringLiteral(" and a.PJTZRQ is not null and a.SYBZ00 = 'N'");
  else if (state == QStringLiteral("在用")) sql += QStringLiteral(" and a.PJTZRQ is null and a.SYBZ00 = 'Y'");
  else if (state == QStringLiteral("未用")) sql += QStringLiteral(" and a.PJTZRQ is null and a.SYBZ00 = 'N'");
  if (f.kind.trimmed() != QLatin1String("-1") && !f.kind.trimmed().isEmpty()) {
    sql += QStringLiteral(" and a.PJLXBM = :kind");
    binds.emplace_back(QStringLiteral(":kind"), f.kind.trimmed().toInt());
  }
  if (f.branch.trimmed() != QLatin1String("-1") && !f.branch.trimmed().isEmpty()) {
    // The branch is that of the holder's staff record, so a range whose holder has no such record
    // drops out here despite the left join.
    sql += QStringLiteral(" and b.BMBH00 in (select BMBH00 from BM_BMBM00 where YYID00 = :branch)");
    binds.emplace_back(QStringLiteral(":branch"), f.branch.trimmed());
  }
  if (!f.holder.trimmed().isEmpty()) {
    sql += QStringLiteral(" and a.SYRXM0 = :holder");
    binds.emplace_back(QStringLiteral(":holder"), f.holder.trimmed());
  }
  // Both ends are inclusive. One non-zero end is enough to switch the filter on, and the other
  // then counts as 0.
  if (f.start != 0 || f.end != 0) {
    // The current number as a number: "0000100" lies between 99 and 101.
    sql += QStringLiteral(" and cast(a.PJDQH0 as bigint) between :start and :end");
    binds.emplace_back(QStringLiteral(":start"), f.start);
    binds.emplace_back(QStringLiteral(":end"), f.end);
  }
  sql += QStringLiteral(" order by a.PJLXBM, a.PJFFRQ");
  QSqlQuery q = db.select(sql, binds);
  return GridRowSet::FromQuery(q, {{QStringLiteral("SLPJID"), GridValueType::Integer}});
}

}  // namespace his::report_framework
