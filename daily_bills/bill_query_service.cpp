/*
 * Turns the cashier's search input into bound SQL for the bill listing, then reads a chosen bill's
 * lines. BuildBillQueryWhere collects condition text and bind values side by side,
 * BuildBillListingSql puts them behind a select, and BillListingOrder supplies the order clause to
 * append before RunBillListing. With perChargeTime set, listing and lines come from other views
 * and are summed, so both steps need the same setting and period. The functions keep no state
 * between calls.
 */
#include "daily_bills/bill_query_service.h"

#include "daily_bills/bill_data_service.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

// The value is either "span" or "back,span", in days. With "1,2" on 10 March the period ends on 9
// March and starts on 7 March; "3" ends today and starts three days earlier. Blank or non-numeric
// parts count as 0, so an empty value gives today alone.
QueryPeriod PeriodFromParam(const QString& value, const QDate& today) {
  int back = 0, span = 0;
  const QString v = value.trimmed();
  if (const qsizetype comma = v.indexOf(QLatin1Char(',')); comma >= 0) {
    back = v.left(comma).trimmed().toInt();
    span = v.mid(comma + 1).trimmed().toInt();
  } else {
    span = v.toInt();
  }
  QueryPeriod p;
  p.to = today.addDays(-back);
  p.from = p.to.addDays(-span);
  return p;
}

// Column and bind name go into the statement text, so they must come from code; only the value is
// bound. A blank value adds neither text nor bind, which keeps the two in step.
void AddEqualCondition(BillWhere& w, const QString& column, const QString& bind, const QString& value) {
  const QString v = value.trimmed();
  if (v.isEmpty()) return;
  w.sql += QStringLiteral(" and %1 = %2").arg(column, bind);
  w.binds.push_back({bind, v});
}

void AddPrefixCondition(BillWhere& w, const QString& column, const QString& bind, const QString& value) {
  const QString v = value.trimmed();
  if (v.isEmpty()) return;
  w.sql += QStringLiteral(" and %1 like %2").arg(column, bind);
  w.binds.push_back({bind, v + QLatin1Char('%')});
}

// An empty list gives a condition that matches nothing, since "in ()" is not valid SQL. Two values
// with prefix "id" give ":id0, :id1". Lists used in one statement need different prefixes, or
// their bind names collide.
QString BoundInList(const QString& expr, const QStringList& values, const QString& prefix, Binds* binds) {
  if (values.isEmpty()) return QStringLiteral("1 = 0");
  QStringList names;
  for (int i = 0; i < values.size(); ++i) {
    names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    binds->push_back({names.last(), values[i]});
  }
  return QStringLiteral("%1 in (%2)").arg(expr, names.join(QStringLiteral(", ")));
}

// Each condition starts with " and" and names alias A, so the result fits only behind an already
// opened where clause on a view called A.
BillWhere BuildBillQueryWhere(const BillQueryInput& in) {
  BillWhere w;
  auto equal = [&w](const QString& column, const QString& bind, const QString& value) {
    AddEqualCondition(w, column, bind, value);
  };
  equal(QStringLiteral("A.QDH000"), QStringLiteral(":lvQDH000"), in.listNo);
  equal(QStringLiteral("A.ZYH000"), QStringLiteral(":lvZYH000"), in.inpatientNo);
  equal(QStringLiteral("A.XM0000"), QStringLiteral(":lvXM0000"), in.name);
  equal(QStringLiteral("A.RYBQMC"), QStringLiteral(":lvRYBQMC"), in.ward);

  // Beds are stored with the ward's prefix and without trailing blanks.
  const QString prefix = in.bedPrefix.trimmed();
  const QString from = in.bedFrom.trimmed(), to = in.bedTo.trimmed();
  // A filled end bed makes this a range even when the start is blank; the lower bound is then the
  // ward prefix alone. In-hospital searches look the bed up in BM_CWK000, others use the bed held
  // on the bill row.
  if (!to.isEmpty()) {
    w.binds.push_back({QStringLiteral(":lvCWH001"), (prefix + from).trimmed()});
    w.binds.push_back({QStringLiteral(":lvCWH002"), (prefix + to).trimmed()});
    w.sql += in.inHospital ? QStringLiteral(" and A.ZYID00 in (select ZYID00 from BM_CWK000 "
                                            "where CH0000 between :lvCWH001 and :lvCWH002)")
                           : QStringLiteral(" and A.RYCWH0 between :lvCWH001 and :lvCWH002");
  } else if (!from.isEmpty()) {
    w.binds.push_back({QStringLiteral(":lvCWH001"), (prefix + from).trimmed()});
    w.sql += in.inHospital ? QStringLiteral(" and A.ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvCWH001)")
                           : QStringLiteral(" and A.RYCWH0 = :lvCWH001");
  }

  equal(QStringLiteral("A.CZYXM0"), QStringLiteral(":lvCZYXM0"), in.operatorName);
  equal(QStringLiteral("A.RZKSMC"), QStringLiteral(":lvRZKSMC"), in.department);
  // Blank and "0" both mean no branch restriction.
  if (const QString branch = in.branch.trimmed(); !branch.isEmpty() && branch != QLatin1String("0")) {
    w.sql += QStringLiteral(" and A.RZKS00 in (select BMBH00 from BM_BMBM00 where trim(YYID00) = :lvYYID00)");
    w.binds.push_back({QStringLiteral(":lvYYID00"), branch});
  }
  if (in.inHospital) w.sql += QStringLiteral(" and (A.CYRQ00 is null)");
  if (in.discharged) w.sql += QStringLiteral(" and (A.CYRQ00 is not null)");
  if (in.statType == QLatin1String("1")) w.sql += QStringLiteral(" and A.SFXNH0<>'1'");
  if (in.statType == QLatin1String("2")) w.sql += QStringLiteral(" and A.SFXNH0='1'");
  // The end instant belongs to the period: a charge at 23:59:59 is listed.
  w.sql += QStringLiteral(
      " and A.CZRQ00 >= :lvQSRQ00 and A.CZRQ00 <= :lvZZRQ00"
      " and A.CZRQ00 || A.CZSJ00 >= :lvQSSJ00 and A.CZRQ00 || A.CZSJ00 <= :lvZZSJ00");
  // The second pair compares date and time joined as text, so both must have the columns'
  // fixed-width format. The times bound only the ends of the period: from 08:00:00 on the first
  // day to 12:00:00 on the third, a charge at 07:00:00 on the second day is still listed.
  w.binds.push_back({QStringLiteral(":lvQSRQ00"), in.fromDate});
  w.binds.push_back({QStringLiteral(":lvZZRQ00"), in.toDate});
  w.binds.push_back({QStringLiteral(":lvQSSJ00"), in.fromDate + in.fromTime});
  w.binds.push_back({QStringLiteral(":lvZZSJ00"), in.toDate + in.toTime});
  return w;
}

QString BillListingOrder(const QString& value, bool present) {
  QStringList columns = BillOrderBy(value, present).split(QLatin1Char(','));
  // The alias is needed because the category filter joins further tables, where a bare column name
  // could be ambiguous.
  for (QString& c : columns) c = QStringLiteral("A.") + c.trimmed();
  return QStringLiteral(" order  by  ") + columns.join(QLatin1Char(','));
}

BillListingSql BuildBillListingSql(const BillListing& l, const BillWhere& where) {
  BillListingSql out;
  out.binds = where.binds;
  const QString mark = l.selected ? QStringLiteral("'1'") : QStringLiteral("'0'");
  // Blank and "-1" both stand for all patient categories and leave the joins out.
  const bool byCategory = l.patientCategory.trimmed() != QLatin1String("-1") && !l.patientCategory.trimmed().isEmpty();
  const QString view = l.perChargeTime ? QStringLiteral("VW_ZY_RQD000_BVNRK") : l.viewName;
  // A view name cannot be bound and is joined into the text, so this check has to come before the
  // name is used.
  requireSqlTable(view);
  QString from = QStringLiteral(" from ") + view + QStringLiteral(" A");
  if (byCategory) {
    from += QStringLiteral(" join ZY_BRXXB0 B on B.ZYID00 = A.ZYID00 join BM_BRXXB0 C on C.BRID00 = B.BRID00 "
                           "where C.YBLB00 = :lvYBLB00");
    out.binds.push_back({QStringLiteral(":lvYBLB00"), l.patientCategory.trimmed()});
  } else {
    // Both branches leave a where clause open for the " and ..." fragments that follow.
    from += QStringLiteral(" where 1 = 1");
  }
  if (!l.perChargeTime) {
    out.sql = QStringLiteral("select ") + mark + QStringLiteral(" as XZ0000, A.*, 0 as FLAG00") + from;
    // 1 keeps the '全部' rows and 2 the others; other values filter nothing.
    if (l.motherInfantShown && l.motherInfant == 1) out.sql += QStringLiteral(" and A.YEXM00 = '全部'");
    if (l.motherInfantShown && l.motherInfant == 2) out.sql += QStringLiteral(" and A.YEXM00 <> '全部'");
    out.sql += where.sql;
    return out;
  }
  // One string serves both the select list and the group by, which must agree for the sums to be
  // valid SQL.
  const QString keys = QStringLiteral(
      "A.QDH000, A.ZYID00, A.ZYH000, A.QDHZYH, A.MRN000, A.XM0000, A.XB0000, A.CSRQ00, A.RYBQ00, A.RYBQBH, "
      "A.RYBQMC, A.RZKS00, A.RZKSBH, A.RZKSMC, A.RYCWH0, A.CZRQ00, A.CYRQ00, A.PXXH00, A.YBZXLB, A.FBBH00, A.RYRQ00");
  // Rows equal in all keys merge into one: amounts of 30 and 20 become a single bill of 50. CZYXM0
  // is no key, so one operator name stands for the group.
  out.sql = QStringLiteral("select ") + mark + QStringLiteral(" as XZ0000, '全部' as YEXM00, ") + keys +
            QStringLiteral(", sum(A.HJJE00) as HJJE00, sum(A.ZFJE00) as ZFJE00, sum(A.JZJE00) as JZJE00, "
                           "sum(A.GFJE00) as GFJE00, max(A.CZYXM0) as CZYXM0, 0 as FLAG00") +
            from + where.sql + QStringLiteral(" group by ") + keys;
  return out;
}

// Both forms of the listing select must return these names.
QStringList BillListingGridColumns() {
  return {QStringLiteral("FLAG00"), QStringLiteral("XZ0000"), QStringLiteral("QDH000"), QStringLiteral("ZYH000"),
          QStringLiteral("MRN000"), QStringLiteral("XM0000"), QStringLiteral("XB0000"), QStringLiteral("CSRQ00"),
          QStringLiteral("RZKSMC"), QStringLiteral("RYBQMC"), QStringLiteral("RYCWH0"), QStringLiteral("HJJE00")};
}

printing::DataSet RunBillListing(Database& db, const QString& sql, const Binds& binds) {
  return printing::QueryDataSet(db, sql, binds);
}

// For a period from day 1 08:00:00 to day 3 12:00:00, day 1 gives 08:00:00 to 23:59:59, day 2 the
// whole day and day 3 00:00:00 to 12:00:00. A one-day period takes both given times.
std::pair<QString, QString> BillDayWindow(const QString& chargeDate, const QString& fromDate, const QString& fromTime,
                                          const QString& toDate, const QString& toTime) {
  const QString day = chargeDate.trimmed();
  return {day == fromDate ? fromTime : QStringLiteral("00:00:00"), day == toDate ? toTime : QStringLiteral("23:59:59")};
}

printing::DataSet LoadQueryBillLines(Database& db, const BillLinesRequest& r) {
  if (!r.perChargeTime) {
    QString sql = QStringLiteral("select * from VW_ZY_RQDMX1 where QDH000 = :lvQDH000 and ZYH000 = :lvZYH000");
    Binds binds{{QStringLiteral(":lvQDH000"), r.listNo.trimmed()}, {QStringLiteral(":lvZYH000"), r.inpatientNo.trimmed()}};
    if (r.motherInfantShown) {
      // Lines with no infant name count as '全部'.
      sql += QStringLiteral(" and NVL(YEXM00, '全部') = :lvYEXM00");
      binds.push_back({QStringLiteral(":lvYEXM00"), r.infant});
    }
    sql += QStringLiteral(" order by GJBM01, MXID00");
    return printing::QueryDataSet(db, sql, binds);
  }
  // A merged listing row is found again by stay, charge date and that day's share of the period,
  // so the lines cover the same charges as its total.
  const auto [start, end] = BillDayWindow(r.chargeDate, r.fromDate, r.fromTime, r.toDate, r.toTime);
  return printing::QueryDataSet(
      db,
      QStringLiteral(
          "select CZRQ00 as QDH000, CZRQ00 as CZSJ00, ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
          "sum(XMSL00) as XMSL00, sum(HJJE00) as HJJE00, BH0000, ZFBL00, sum(ZFJE00) as ZFJE00, sum(JZJE00) as JZJE00, "
          "FPXMMC, GJBM00, JZDH00, GJBM01 from VW_ZY_RQDMX1_BVNRK where ZYH000 = :lvZYH000 and ZYID00 = :lvZYID00 "
          "and CZRQ00 = :lvCZRQ00 and CZSJ00 >= :lvQSSJ00 and CZSJ00 <= :lvZZSJ00 "
          "group by CZRQ00, ZYID00, ZYH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, BH0000, ZFBL00, FPXMMC, GJBM00, "
          "JZDH00, GJBM01 order by GJBM01"),
      {{QStringLiteral(":lvZYH000"), r.inpatientNo.trimmed()},
       {QStringLiteral(":lvZYID00"), r.stayId},
       {QStringLiteral(":lvCZRQ00"), r.chargeDate.trimmed()},
       {QStringLiteral(":lvQSSJ00"), start},
       {QStringLiteral(":lvZZSJ00"), end}});
}

// A null result becomes 0.
qint64 GetPatientId(Database& db, qint64 stayId) {
  return db.scalar(QStringLiteral("select BRID00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stayId}})
      .toLongLong();
}

}  // namespace his::daily_bills
