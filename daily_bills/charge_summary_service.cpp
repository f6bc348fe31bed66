/*
 * Gathers the charges of one hospital stay for the summary window: it builds the search for stays,
 * sums a stay's charges per invoice item or per day, and gives the lines behind a chosen sum. The
 * sums travel as ChargeTotals, which the text lists and the printed page both take, so neither
 * queries again. A checked period enters the charge queries through one shared condition builder.
 * StaySearchSql and NodeLinesSql return a statement with its binds for the caller to run.
 * SetStayMark alone writes, and it ends its own transaction.
 */
#include "daily_bills/charge_summary_service.h"

#include <QSqlQuery>

#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "printing/layout_form.h"

namespace his::daily_bills {

namespace {

// Days are compared in SQL as eight-digit text, where text order equals date order: 5 March 2024
// becomes 20240305. An invalid date gives an empty string.
QString Day(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// " and <column> between" the period's days, bound; nothing without one.
QString PeriodCondition(const QString& column, const ChargePeriod& p, Binds* binds) {
  if (!p.checked) return {};
  binds->push_back({QStringLiteral(":lvQSRQ00"), Day(p.from)});
  binds->push_back({QStringLiteral(":lvZZRQ00"), Day(p.to)});
  // Both ends are included: 20240301 to 20240303 covers three days. The column name is pasted in
  // rather than bound, so it must come from code and not from input.
  return QStringLiteral(" and %1 >= :lvQSRQ00 and %1 <= :lvZZRQ00").arg(column);
}

// Columns are read by position as key, name, amount and self-paid, so a statement passed here must
// select those four in that order. The grand totals add up the same rows.
ChargeTotals Totals(Database& db, const QString& sql, const Binds& binds) {
  ChargeTotals t;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    ChargeTotal r{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), Money::fromVariant(q.value(2)),
                  Money::fromVariant(q.value(3))};
    t.amount += r.amount;
    t.selfPaid += r.selfPaid;
    t.rows.push_back(r);
  }
  return t;
}

}  // namespace

BillListingSql StaySearchSql(const StaySearch& s) {
  BillWhere w;
  AddEqualCondition(w, QStringLiteral("C.BMMC00"), QStringLiteral(":lvBQMC00"), s.ward);
  AddEqualCondition(w, QStringLiteral("A.ZYH000"), QStringLiteral(":lvZYH000"), s.inpatientNo);
  // A blank bed is skipped as a whole, since otherwise the prefix alone would be searched as a
  // bed.
  if (!s.bed.trimmed().isEmpty()) {
    // The bed the ward's prefix leads, bound trimmed: for patients in bed
    // the bed register's occupant, else the admission bed.
    const QString bed = (s.bedPrefix + s.bed.trimmed()).trimmed();
    if (s.inHospital && !s.discharged) {
      w.sql += QStringLiteral(" and A.ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)");
      w.binds.push_back({QStringLiteral(":lvCH0000"), bed});
    } else {
      AddEqualCondition(w, QStringLiteral("A.RYCWH0"), QStringLiteral(":lvRYCWH0"), bed);
    }
  }
  // The discharge date is tested only when exactly one of the two flags is set; both or neither
  // finds stays of either kind. The period counts for discharged stays alone.
  if (s.inHospital && !s.discharged) {
    w.sql += QStringLiteral(" and A.CYRQ00 is null");
  } else if (s.discharged && !s.inHospital) {
    if (s.periodChecked) {
      w.sql += QStringLiteral(" and A.CYRQ00 >= :lvQSRQ00 and A.CYRQ00 <= :lvZZRQ00");
      w.binds.push_back({QStringLiteral(":lvQSRQ00"), Day(s.from)});
      w.binds.push_back({QStringLiteral(":lvZZRQ00"), Day(s.to)});
    } else {
      // Without a period, a null discharge date and the value 20991231 are both kept out.
      w.sql += QStringLiteral(" and A.CYRQ00 is not null and A.CYRQ00 <> '20991231'");
    }
  }
  // The constant 1 = 1 lets every condition begin with " and ". The left joins keep a stay whose
  // codes have no matching row, though a ward condition still drops it when the ward name is null.
  return {QStringLiteral("select A.*, C.BMMC00 as BQMC00, B.BMMC00 as KSMC00, D.FBMC00 from ZY_BRXXB0 A "
                         "left join BM_BMBM00 B on B.BMBH00 = A.DQKS00 left join BM_BMBM00 C on C.BMBH00 = A.DQBQ00 "
                         "left join BM_BRFBB0 D on D.FBBH00 = A.FBBH00 where 1 = 1") +
              w.sql + QStringLiteral(" order by A.ZYH000, A.ZYID00"),
          w.binds};
}

ChargeTotals ItemTotals(Database& db, qint64 stayId, const ChargePeriod& period) {
  Binds binds{{QStringLiteral(":lvZYID00"), stayId}};
  const QString where = PeriodCondition(QStringLiteral("CZRQ00"), period, &binds);
  return Totals(db,
                QStringLiteral("select FPXMID, FPXMMC, sum(HJJE00), sum(ZFJE00) from VW_ZY_RQDMX0 "
                               "where ZYID00 = :lvZYID00 and FPXMID is not null%1 group by FPXMMC, FPXMID order by FPXMID")
                    .arg(where),
                binds);
}

ChargeTotals DayTotals(Database& db, qint64 stayId, const ChargePeriod& period) {
  Binds binds{{QStringLiteral(":lvZYID00"), stayId}};
  const QString where = PeriodCondition(QStringLiteral("CZRQ00"), period, &binds);
  // The day is selected twice because Totals expects a key and a name; here they are the same
  // text.
  ChargeTotals t = Totals(db,
                          QStringLiteral("select CZRQ00, CZRQ00, sum(HJJE00), sum(ZFJE00) from VW_ZY_RQDMX0 "
                                         "where ZYID00 = :lvZYID00 and FPXMID is not null%1 group by CZRQ00 "
                                         "order by CZRQ00")
                              .arg(where),
                          binds);
  // A checked period is shown as asked for, even when its first or last day has no charges.
  if (period.checked) {
    t.firstDay = Day(period.from);
    t.lastDay = Day(period.to);
  } else {
    // An aggregate without grouping returns one row even for a stay without documents; its nulls
    // then become empty texts.
    QSqlQuery q = db.select(QStringLiteral("select min(CZRQ00), max(CZRQ00) from ZY_BRFY00 where ZYID00 = :lvZYID00"),
                            {{QStringLiteral(":lvZYID00"), stayId}});
    if (q.next()) {
      t.firstDay = q.value(0).toString().trimmed();
      t.lastDay = q.value(1).toString().trimmed();
    }
  }
  return t;
}

QStringList ItemTotalLines(const ChargeTotals& t) {
  QStringList lines;
  for (const ChargeTotal& r : t.rows)
    lines << r.name + QStringLiteral("合计金额:") + r.amount.toString(2) + QStringLiteral("元") +
                 QStringLiteral("  自付金额:") + r.selfPaid.toString(2) + QStringLiteral("元");
  // The sum is rounded once, after adding: 1.004 and 1.004 give 2.01 although each line alone
  // reads 1.00. Without rows this is the one line returned.
  lines << QStringLiteral("总计金额:") + t.amount.rounded(2).toString(2) + QStringLiteral("元") +
               QStringLiteral("  自付金额:") + t.selfPaid.rounded(2).toString(2) + QStringLiteral("元");
  return lines;
}

QStringList DayTotalLines(const ChargeTotals& t) {
  QStringList lines;
  for (const ChargeTotal& r : t.rows) lines << r.name + QStringLiteral("合计金额:") + r.amount.toString(2) + QStringLiteral("元");
  lines << QStringLiteral("总计金额:") + t.amount.rounded(2).toString(2) + QStringLiteral("元");
  return lines;
}

std::vector<ItemDayAmount> ItemDayAmounts(Database& db, qint64 stayId, const ChargePeriod& period, bool byDay) {
  Binds binds{{QStringLiteral(":lvZYID00"), stayId}};
  const QString where = PeriodCondition(QStringLiteral("CZRQ00"), period, &binds);
  // byDay changes the sorting alone: rows with the same leading key stay adjacent, so a reader can
  // open a new branch whenever that key changes.
  QSqlQuery q = db.select(QStringLiteral("select FPXMID, FPXMMC, FPXMBH, CZRQ00, sum(HJJE00) from VW_ZY_RQDMX0 "
                                         "where ZYID00 = :lvZYID00 and FPXMID is not null%1 "
                                         "group by FPXMMC, FPXMID, FPXMBH, CZRQ00 order by %2")
                              .arg(where, byDay ? QStringLiteral("CZRQ00, FPXMID") : QStringLiteral("FPXMID, CZRQ00")),
                          binds);
  std::vector<ItemDayAmount> rows;
  while (q.next())
    rows.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                    q.value(3).toString().trimmed(), Money::fromVariant(q.value(4))});
  return rows;
}

BillListingSql NodeLinesSql(qint64 stayId, const ChargePeriod& period, const QString& itemId, const QString& day,
                            bool byOperator) {
  BillListingSql s;
  s.binds = {{QStringLiteral(":lvZYID00"), stayId}};
  // The period tests CZRQ00 for the summed lines and QDH000 for the single ones, and it stays in
  // force beside a given day.
  QString where = PeriodCondition(byOperator ? QStringLiteral("CZRQ00") : QStringLiteral("QDH000"), period, &s.binds);
  if (!itemId.isEmpty()) {
    where += QStringLiteral(" and FPXMID = :lvFPXMID");
    s.binds.push_back({QStringLiteral(":lvFPXMID"), itemId.toLongLong()});
  }
  if (!day.isEmpty()) {
    where += QStringLiteral(" and QDH000 = :lvQDH000");
    s.binds.push_back({QStringLiteral(":lvQDH000"), day});
  }
  if (!byOperator) {
    s.sql = QStringLiteral("select XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, QDH000, BH0000 from VW_ZY_RQDMX0 "
                           "where ZYID00 = :lvZYID00%1 order by BH0000, QDH000, MXID00")
                .arg(where);
    return s;
  }
  // The price is derived from the sums: 10.00 for 3 units gives 3.33. A charge and its reversal
  // can sum to quantity 0, and the case then yields 0 instead of dividing by zero.
  s.sql = QStringLiteral("select XMBH00, XMMC00, XMGG00, XMDW00, sum(XMSL00) as XMSL00, coalesce(sum(HJJE00), 0) as HJJE00, "
                         "case when sum(XMSL00) = 0 then 0 else round(sum(HJJE00) / sum(XMSL00), 2) end as XMDJ00, "
                         "JZRXM0, CZRQ00 as QDH000, LRRXM0 from VW_ZY_BRZYFYMX where ZYID00 = :lvZYID00 and DJH000 > 0%1 "
                         "group by XMBH00, XMMC00, XMGG00, XMDW00, JZRXM0, CZRQ00, LRRXM0 order by QDH000, XMMC00")
              .arg(where);
  return s;
}

FilledBill FillChargeSummaryPrint(const BillPrintSettings& s, const ChargeSummaryHeader& h, const ChargeTotals& t) {
  const QString page = QStringLiteral("QuickRep1");
  FilledBill out{std::make_unique<printing::LayoutForm>(QStringLiteral("TfrmZYSF_PreviewZYRQD_DL")), page, {}, {}, {}};
  printing::LayoutForm& f = *out.form;
  f.SetPageSetup(page, OperatorPage(s));
  f.SetValue(QStringLiteral("qrlbName1"), h.name);
  f.SetValue(QStringLiteral("qrlbZYH1"), h.inpatientNo);
  f.SetValue(QStringLiteral("qrlbBQ1"), h.ward);
  f.SetValue(QStringLiteral("qrlbCH1"), h.bed);
  f.SetValue(QStringLiteral("qrlbDate1"), QString());
  f.SetValue(QStringLiteral("qrlbKS1"), QString());
  f.SetValue(QStringLiteral("qrlbSumAmount1"), BillAmountText(t.amount));
  f.SetValue(QStringLiteral("qrlbzfamount1"), BillAmountText(t.selfPaid));
  f.SetValue(QStringLiteral("qrlbCZYXM1"), s.operatorName);
  f.SetValue(QStringLiteral("qrlbYYMC1"), s.hospitalShortName);
  printing::DataSet items;
  items.columns = {QStringLiteral("XMMC00"), QStringLiteral("XMJE00")};
  for (const ChargeTotal& r : t.rows) items.rows.push_back({r.name, r.amount.toVariant()});
  FillTwoColumns(f, page, items, SlotKind::InvoiceItem, s.showRatio);
  return out;
}

QStringList ChargeSummaryWards(Database& db) {
  QStringList wards;
  // NVL keeps wards whose CZBZ00 is null; a plain null <> '2' is not true in SQL and would drop
  // them.
  QSqlQuery q = db.select(QStringLiteral("select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and "
                                         "NVL(CZBZ00, '0') <> '2' order by BH0000"));
  while (q.next()) wards << q.value(0).toString().trimmed();
  return wards;
}

std::optional<StayMarks> ReadStayMarks(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(QStringLiteral("select DBZBM0, CSLX00, FYHDBZ from ZY_BRXXB0 where ZYID00 = :z"),
                          {{QStringLiteral(":z"), stayId}});
  if (!q.next()) return std::nullopt;
  // The tests differ for null: an empty disease code or CSLX00 leaves its mark off, but an empty
  // FYHDBZ reads as on, because only "0" turns it off.
  return StayMarks{!q.value(0).toString().trimmed().isEmpty(), !q.value(1).toString().trimmed().isEmpty(),
                   q.value(2).toString().trimmed() != QLatin1String("0")};
}

void SetStayMark(Database& db, qint64 stayId, const QString& column, const QString& value) {
  // Only the two mark columns are ever named here.
  const QString c = column == QLatin1String("FYHDBZ") ? QStringLiteral("FYHDBZ") : QStringLiteral("CSLX00");
  try {
    // A column name cannot be bound, hence the choice between literals above; any name other than
    // FYHDBZ ends as CSLX00. An empty value is written as null, which ReadStayMarks shows as off
    // for CSLX00 and as on for FYHDBZ.
    db.exec(QStringLiteral("update ZY_BRXXB0 set %1 = :v where ZYID00 = :z").arg(c),
            {{QStringLiteral(":v"), value.isEmpty() ? QVariant() : QVariant(value)}, {QStringLiteral(":z"), stayId}});
    // The commit stands inside the try, so a failing commit is rolled back like a failing update.
    db.commit();
  } catch (const DbError&) {
    db.rollback();
    throw;
  }
}

}  // namespace his::daily_bills
