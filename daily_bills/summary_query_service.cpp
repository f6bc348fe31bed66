/*
 * Turns the search fields into a parameterised list statement and answers the window's small
 * look-ups: the period of a stay, the stays awaiting correction and the invoice items.
 * BuildSummaryWhere makes the condition pieces and their binds; BuildSummaryListingSql puts them
 * behind a checked view name, adds the listing's own conditions and closes with the order. No
 * state is kept between calls. The pieces start with " and ", so they rely on the leading "where 1
 * = 1".
 */
#include "daily_bills/summary_query_service.h"

#include <QSet>
#include <QSqlQuery>

#include "printing/query_data_set.h"

namespace his::daily_bills {

BillWhere BuildSummaryWhere(const SummaryQueryInput& in) {
  BillWhere w;
  auto equal = [&w](const QString& column, const QString& bind, const QString& value) {
    AddEqualCondition(w, column, bind, value);
  };
  equal(QStringLiteral("A.ZYH000"), QStringLiteral(":lvZYH000"), in.inpatientNo);
  equal(QStringLiteral("A.XM0000"), QStringLiteral(":lvXM0000"), in.name);
  equal(QStringLiteral("A.RYBQMC"), QStringLiteral(":lvRYBQMC"), in.ward);
  if (const QString bed = in.bed.trimmed(); !bed.isEmpty()) {
    // Beds are stored with the prefix and without trailing blanks.
    w.binds.push_back({QStringLiteral(":lvCWH000"), (in.bedPrefix.trimmed() + bed).trimmed()});
    // Patients still in hospital (state 1) are found through the bed register BM_CWK000, which
    // gives the stay holding the bed; the other states compare the bed kept on the bill row
    // itself. Both forms use the one bind pushed above.
    w.sql += in.stayState == 1
                 ? QStringLiteral(" and A.ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvCWH000)")
                 : QStringLiteral(" and A.RYCWH0 = :lvCWH000");
  }
  equal(QStringLiteral("A.CZYXM0"), QStringLiteral(":lvCZYXM0"), in.operatorName);
  equal(QStringLiteral("A.RZKSMC"), QStringLiteral(":lvRZKSMC"), in.department);
  if (in.stayState == 1) w.sql += QStringLiteral(" and A.CYRQ00 is null");
  if (in.stayState == 2) w.sql += QStringLiteral(" and A.CYRQ00 is not null");
  w.sql += QStringLiteral(" and A.CZRQ00 >= :lvQSRQ00 and A.CZRQ00 < :lvZZRQ00");
  w.binds.push_back({QStringLiteral(":lvQSRQ00"), in.from.toString(QStringLiteral("yyyyMMdd"))});
  // The end day counts in full: one day is added and the comparison is "<", so 2026-03-31 is bound
  // as 20260401.
  w.binds.push_back({QStringLiteral(":lvZZRQ00"), in.to.addDays(1).toString(QStringLiteral("yyyyMMdd"))});
  return w;
}

BillListingSql BuildSummaryListingSql(const SummaryListing& l, const BillWhere& where) {
  // The view name is joined into the text, since a table name cannot be a bind, so requireSqlTable
  // has to see it first.
  requireSqlTable(l.viewName);
  BillListingSql out;
  out.binds = where.binds;
  out.sql = QStringLiteral("select A.* from ") + l.viewName + QStringLiteral(" A where 1 = 1") + where.sql;
  if (l.motherInfantShown && l.motherInfant == 1) out.sql += QStringLiteral(" and A.YEXM00 = '全部'");
  if (l.motherInfantShown && l.motherInfant == 2) out.sql += QStringLiteral(" and A.YEXM00 <> '全部'");
  if (l.unbilled) out.sql += QStringLiteral(" and A.JZDH00 = 0");
  out.sql += BillListingOrder(l.order, true);
  return out;
}

std::optional<QueryPeriod> StayPeriod(Database& db, const QString& inpatientNo) {
  const QString no = inpatientNo.trimmed();
  if (no.isEmpty()) return std::nullopt;
  QSqlQuery q = db.select(QStringLiteral("select RYRQ00, CYRQ00, SERVER_DATE() from ZY_BRXXB0 where ZYH000 = :lvZYH000 "
                                         "order by RYRQ00 desc"),
                          {{QStringLiteral(":lvZYH000"), no}});
  if (!q.next()) return std::nullopt;
  auto day = [](const QVariant& v) { return QDate::fromString(v.toString().trimmed().left(8), QStringLiteral("yyyyMMdd")); };
  QueryPeriod p;
  p.from = day(q.value(0));
  // An empty discharge date means the stay is still open, so the server's day in column 2 ends the
  // period.
  p.to = q.value(1).toString().trimmed().isEmpty() ? day(q.value(2)) : day(q.value(1));
  return p;
}

std::vector<qint64> UncorrectedStays(Database& db, const std::vector<qint64>& stays) {
  constexpr size_t kPerList = 990;
  std::vector<qint64> found;
  if (stays.empty()) return found;
  Binds binds;
  QStringList lists;
  for (size_t start = 0; start < stays.size(); start += kPerList) {
    QStringList names;
    for (size_t i = start; i < std::min(stays.size(), start + kPerList); ++i) {
      // Numbered by the position in the whole list, so names stay unique across the pieces: the
      // second list starts at :lvZYID_990. With 2000 stays the pieces hold 990, 990 and 20.
      names << QStringLiteral(":lvZYID_%1").arg(i);
      binds.push_back({names.last(), stays[i]});
    }
    lists << QStringLiteral("ZYID00 in (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
  }
  QSqlQuery q = db.select(
      QStringLiteral("select distinct ZYID00 from VW_ZY_WGZFYMX where ") + lists.join(QStringLiteral(" or ")), binds);
  while (q.next()) found.push_back(q.value(0).toLongLong());
  return found;
}

std::vector<clsFPItem> InvoiceItemList(Database& db) {
  std::vector<clsFPItem> items;
  QSqlQuery q = db.select(QStringLiteral("select FPXMID, XMMC00, BH0000 from BM_FPXM00 order by BH0000"));
  while (q.next()) items.push_back({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
  return items;
}

QString GetUnbilledSuffix(bool unbilled) { return unbilled ? QStringLiteral("(未结算)") : QString(); }

}  // namespace his::daily_bills
