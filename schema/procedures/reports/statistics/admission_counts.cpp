/*
 * Counts admissions or discharges per day and per ward or department and stores them as a cross
 * table. One handler serves both procedures: it checks the arguments, reads the units that become
 * columns, writes their column map, counts the stays with one grouped query, and then walks the
 * calendar to write a row a day and a total row. A single batch number ties the map to the rows.
 * The position of a unit in the ordered list fixes its column everywhere, so the list must be
 * complete before anything is counted or written.
 */
#include "schema/procedures/reports/statistics/admission_counts.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <map>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"

namespace his::schema::procedures {

namespace {

// Upper limit on the units read, which keeps column numbers within two digits, GHKS01 to GHKS98.
constexpr int kMaxColumns = 98;

void admissionCounts(ProcCall& c, bool byDepartment) {
  const QString name = byDepartment ? QStringLiteral("SP_ZY_RCYCS0_RBB000_KS") : QStringLiteral("SP_ZY_RCYCS0_RBB000");
  const QString fmt = QStringLiteral("yyyyMMdd");
  const QString fromText = c.text(QStringLiteral("AS_KSRQ00")), toText = c.text(QStringLiteral("AS_JSRQ00"));
  const QDate from = QDate::fromString(fromText, fmt), to = QDate::fromString(toText, fmt);
  // The span is capped because every day of the period yields a row: a difference of 3660 days is
  // still accepted and gives 3661 day rows.
  if (!from.isValid() || !to.isValid() || from > to || from.daysTo(to) > 3660)
    return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("%1: %2 %3").arg(name, fromText, toText));
  const QString kind = c.text(QStringLiteral("AS_RCYLB0")).trimmed(), patients = c.text(QStringLiteral("AS_BRLB00")).trimmed();
  if ((kind != QLatin1String("0") && kind != QLatin1String("1")) || !QStringList{"0", "1", "2"}.contains(patients))
    return c.fail(QStringLiteral("统计条件不正确!"), QStringLiteral("%1: RCYLB0=%2 BRLB00=%3").arg(name, kind, patients));
  // "0" and an empty name both mean no filter. A name that matches no unit is not refused: the
  // column list stays empty and each row is written with a total of 0.
  QString unit = c.text(byDepartment ? QStringLiteral("AS_KSMC00") : QStringLiteral("AS_BQMC00")).trimmed();
  if (unit == QLatin1String("0")) unit.clear();
  Database& db = c.db();

  // The columns: the wards in use, or the departments that own wards.
  Binds unitBinds;
  QString units = byDepartment
                      ? QStringLiteral("select B.BMBH00, B.BMMC00 from BM_BMBM00 B where B.BMBH00 in (select Q.KSH000"
                                       " from BM_BQKS00 Q join BM_BMBM00 W on W.BMBH00 = Q.BQH000 where W.BMXZ00 = '9')")
                      : QStringLiteral("select B.BMBH00, B.BMMC00 from BM_BMBM00 B where B.BMXZ00 = '9'"
                                       " and coalesce(B.CZBZ00, '0') <> '2'");
  if (!unit.isEmpty()) {
    units += QStringLiteral(" and trim(B.BMMC00) = :unit");
    unitBinds.push_back({QStringLiteral(":unit"), unit});
  }
  // The order clause has to come after the optional name filter, and it decides which unit gets
  // which column.
  units += QStringLiteral(" order by B.PXXH00, B.BH0000, B.BMBH00");
  QList<qint64> numbers;
  QStringList names;
  {
    QSqlQuery q = db.select(units, unitBinds);
    while (q.next() && numbers.size() < kMaxColumns) {
      numbers << q.value(0).toLongLong();
      names << q.value(1).toString().trimmed();
    }
    q.finish();
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  std::vector<QVariantList> map;
  for (int i = 0; i < numbers.size(); ++i)
    map.push_back({batch, income::ColumnDigits(i + 1), QString::number(numbers[i]), names[i]});
  income::InsertColumnMapRows(db, map);

  // The counts by day and column, in one pass over the stays.
  const bool discharges = kind == QLatin1String("1");
  // The same choice of kind picks both the day and the unit, so a discharge is counted where the
  // stay ended and an admission where it began.
  const QString day = discharges ? QStringLiteral("S.CYRQ00") : QStringLiteral("S.RYRQ00");
  const QString where = byDepartment ? (discharges ? QStringLiteral("S.DQKS00") : QStringLiteral("S.RZKS00"))
                                     : (discharges ? QStringLiteral("S.DQBQ00") : QStringLiteral("S.RYBQ00"));
  QString sql = QStringLiteral("select %1, %2, count(*) from ZY_BRXXB0 S where %1 >= :f and %1 <= :t"
                               " and coalesce(S.BRZT00, '') <> '9'")
                    .arg(day, where);
  Binds binds{{QStringLiteral(":f"), fromText}, {QStringLiteral(":t"), toText}};
  if (patients == QLatin1String("1")) sql += QStringLiteral(" and S.FBBH00 = 3");
  // The coalesce keeps stays without a fee category among the others; a bare comparison with null
  // would drop them.
  if (patients == QLatin1String("2")) sql += QStringLiteral(" and coalesce(S.FBBH00, 0) <> 3");
  sql += QStringLiteral(" group by %1, %2").arg(day, where);
  QHash<qint64, int> column;
  for (int i = 0; i < numbers.size(); ++i) column.insert(numbers[i], i);
  std::map<QString, std::map<int, qint64>> counts;
  {
    QSqlQuery q = db.select(sql, binds);
    while (q.next()) {
      // A stay whose unit has no column is skipped here, so XMHJ00 is always the sum of the
      // columns in its row and not of every stay of that day.
      const auto at = column.constFind(q.value(1).toLongLong());
      if (at == column.constEnd()) continue;
      // The query groups by the raw day value, so two values that agree after trimming and cutting
      // to eight characters are added together.
      counts[q.value(0).toString().trimmed().left(8)][*at] += q.value(2).toLongLong();
    }
    q.finish();
  }

  // The order of these names must match the order in which write fills a row: batch, row kind,
  // text, total, then the columns.
  QStringList fields = {QStringLiteral("ID0000"), QStringLiteral("DYID00"), QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00")};
  for (int i = 0; i < numbers.size(); ++i) fields << QStringLiteral("GHKS%1").arg(i + 1, 2, 10, QLatin1Char('0'));
  std::vector<QVariantList> out;
  std::vector<qint64> sums(size_t(numbers.size()), 0);
  // The total is derived from the values passed in: counts of 3 and 2 in two columns give a row
  // with 5, 3, 2 after the text.
  const auto write = [&](int kindOfRow, const QString& text, const std::vector<qint64>& values) {
    QVariantList row{batch, kindOfRow, text};
    qint64 total = 0;
    for (qint64 v : values) total += v;
    row << total;
    for (qint64 v : values) row << v;
    out.push_back(row);
  };
  // Walking the calendar instead of the query result gives days without any stay a row of zeros.
  for (QDate d = from; d <= to; d = d.addDays(1)) {
    std::vector<qint64> values(size_t(numbers.size()), 0);
    if (const auto it = counts.find(d.toString(fmt)); it != counts.end())
      for (const auto& [i, n] : it->second) values[size_t(i)] = n;
    for (size_t i = 0; i < values.size(); ++i) sums[i] += values[i];
    write(0, d.toString(QStringLiteral("yyyy-MM-dd")), values);
  }
  write(1, QStringLiteral("合计"), sums);
  income::InsertBatchRows(db, QStringLiteral("BM_GHKSTJ"), fields, out);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerAdmissionCounts() {
  procs::registerProcedure({QStringLiteral("SP_ZY_RCYCS0_RBB000"), [](ProcCall& c) { admissionCounts(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_RCYCS0_RBB000_KS"), [](ProcCall& c) { admissionCounts(c, true); }});
}

}  // namespace his::schema::procedures
