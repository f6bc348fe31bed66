/*
 * Gathers the serials of printed papers by cashier and condenses them into short texts of ranges.
 * The usage procedure checks its period, reads the papers in one query, sorts each serial into one
 * of five lists and writes a row a cashier, passing every list through SerialRanges. The
 * registered function takes a separate path: it converts its arguments and lets
 * VoidedInvoiceSerials filter and order the serials, which it lists singly without forming ranges.
 */
#include "schema/procedures/reports/income/paper_usage_report.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "core/db/stored_proc.h"

namespace his::schema::procedures {

namespace {

// An empty text is not a number here, as at least one digit is needed.
bool digits(const QString& s) {
  static const QRegularExpression all(QStringLiteral("^[0-9]+$"));
  return all.match(s).hasMatch();
}

struct Papers {
  QStringList kinds[5];  // TEMP01 … TEMP05
};

void receiptUsage(ProcCall& c) {
  static const QRegularExpression day(QStringLiteral("^\\d{8}$")), time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
  const QString fromDay = c.text(QStringLiteral("PQSRQ00")), fromTime = c.text(QStringLiteral("PQSSJ00"));
  const QString toDay = c.text(QStringLiteral("PJZRQ00")), toTime = c.text(QStringLiteral("PJZSJ00"));
  // The widths matter beyond tidiness: the query compares day and time joined as text, and that
  // follows time order only when every part has its full width.
  if (!day.match(fromDay).hasMatch() || !day.match(toDay).hasMatch() || !time.match(fromTime).hasMatch() ||
      !time.match(toTime).hasMatch())
    return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("SP_ZY_PJRTJB: %1 %2 - %3 %4").arg(fromDay, fromTime, toDay, toTime));
  Database& db = c.db();
  Binds binds{{QStringLiteral(":fromDay"), fromDay},
              {QStringLiteral(":toDay"), toDay},
              {QStringLiteral(":from"), fromDay + fromTime},
              {QStringLiteral(":to"), toDay + toTime}};
  QString sql = QStringLiteral(
      "select P.CZY000, coalesce(Y.ZWXM00, Y.XM0000, P.CZYXM0), P.PLBH00, coalesce(P.PJZT00, '0'), P.PJXH00 from ZY_PJSYQK P"
      " left join BM_YGBM00 Y on Y.YGBH00 = P.CZY000"
      " where P.PLBH00 in (3, 4, 8) and P.DYRQ00 >= :fromDay and P.DYRQ00 <= :toDay"
      " and P.DYRQ00 || P.DYSJ00 >= :from and P.DYRQ00 || P.DYSJ00 <= :to and coalesce(P.PJXH00, '') <> ''");
  const QString branch = c.text(QStringLiteral("pYYID00"));
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    // The department recorded on the paper decides the branch; the cashier's present one stands in
    // only where CZYKS0 is null or 0.
    sql += QStringLiteral(" and exists (select 1 from BM_BMBM00 G where G.YYID00 = :branch and G.BMBH00 ="
                          " case when coalesce(P.CZYKS0, 0) = 0 then Y.BMBH00 else P.CZYKS0 end)");
    binds.push_back({QStringLiteral(":branch"), branch});
  }
  std::map<QString, Papers> cashiers;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    // The entry is made before the kind is looked at, so a cashier with nothing but voided refund
    // receipts, which go into no list, still gets a row with five empty texts.
    Papers& p = cashiers[q.value(1).toString().trimmed()];
    const int kind = q.value(2).toInt();
    const bool voided = q.value(3).toString().trimmed() == QLatin1String("1");
    const QString serial = q.value(4).toString().trimmed();
    if (!voided) p.kinds[kind == 8 ? 0 : kind == 4 ? 1 : 2] << serial;
    else if (kind == 8) p.kinds[3] << serial;
    else if (kind == 3) p.kinds[4] << serial;
  }
  q.finish();
  const QString flag = QString::number(db.nextVal(QStringLiteral("SQ_BM_ZHTJ00_FLAG00")));
  for (const auto& [name, p] : cashiers)
    db.exec(QStringLiteral("insert into BM_ZHTJ00_TEMP00 (BMMC00, TEMP01, TEMP02, TEMP03, TEMP04, TEMP05, FLAG00)"
                           " values (:name, :t1, :t2, :t3, :t4, :t5, :flag)"),
            {{QStringLiteral(":name"), name},
             {QStringLiteral(":t1"), SerialRanges(p.kinds[0])},
             {QStringLiteral(":t2"), SerialRanges(p.kinds[1])},
             {QStringLiteral(":t3"), SerialRanges(p.kinds[2])},
             {QStringLiteral(":t4"), SerialRanges(p.kinds[3])},
             {QStringLiteral(":t5"), SerialRanges(p.kinds[4])},
             {QStringLiteral(":flag"), flag}});
  // A commit ends the whole transaction, so earlier uncommitted work of the caller on this
  // connection is committed with the rows.
  if (c.text(QStringLiteral("pcommit")) == QLatin1String("Y")) db.commit();
  c.set(QStringLiteral("pzxjg00"), flag);
  c.set(QStringLiteral("PZXBZ00"), qint64(cashiers.size()));
  c.set(QStringLiteral("AS_YHMSG0"), QString());
}

// A missing argument reads as empty text or 0, so a call without the last serial finds nothing
// above 0.
QVariant voidedSerials(Database& db, const QVariantList& args) {
  return VoidedInvoiceSerials(db, args.value(0).toString(), args.value(1).toString().trimmed().toLongLong(),
                              args.value(2).toString().trimmed().toLongLong());
}

}  // namespace

QString VoidedInvoiceSerials(Database& db, const QString& cashier, qint64 first, qint64 last) {
  QSqlQuery q = db.select(QStringLiteral("select PJXH00 from VW_ZY_FPSYQK_TJ0000 where ZFPJS0 = 1 and CZYXM0 = :name"),
                          {{QStringLiteral(":name"), cashier.trimmed()}});
  QStringList serials;
  while (q.next()) {
    // The range is tested here and not in the query because serials are texts: as numbers 9 comes
    // before 10, as texts after it. Both ends count, and serials with other characters are passed
    // over.
    const QString s = q.value(0).toString().trimmed();
    if (digits(s) && s.toLongLong() >= first && s.toLongLong() <= last) serials << s;
  }
  q.finish();
  std::sort(serials.begin(), serials.end(), [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
  return serials.join(QLatin1Char(','));
}

// Works on its own copy of the list. Equal numbers are ordered by width, so 8, 9, 10 and 010 stay
// in that order and give "8-9,10,010": a change of width ends a run even where the values follow
// on.
QString SerialRanges(QStringList serials) {
  // Numbers first in their order, then the other serials as texts.
  std::stable_sort(serials.begin(), serials.end(), [](const QString& a, const QString& b) {
    const bool na = digits(a), nb = digits(b);
    if (na != nb) return na;
    if (na) return a.toLongLong() < b.toLongLong() || (a.toLongLong() == b.toLongLong() && a.size() < b.size());
    return a < b;
  });
  // Duplicates must go before the runs are sought, as a repeated serial is not one more than its
  // neighbour and would split the run: 5, 5, 6 would give "5,5-6".
  serials.removeDuplicates();
  QStringList out;
  for (int i = 0; i < serials.size();) {
    int j = i;
    if (digits(serials[i]))
      while (j + 1 < serials.size() && digits(serials[j + 1]) && serials[j + 1].size() == serials[i].size() &&
             serials[j + 1].toLongLong() == serials[j].toLongLong() + 1)
        ++j;
    // Here j is the last serial of the run that began at i; a run of one is written alone, and the
    // scan resumes after j.
    out << (j > i ? serials[i] + QLatin1Char('-') + serials[j] : serials[i]);
    i = j + 1;
  }
  return out.join(QLatin1Char(','));
}

void registerPaperUsageReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_PJRTJB"), receiptUsage});
  procs::registerFunction({QStringLiteral("SF_ZY_ZFPJXH"), voidedSerials});
}

}  // namespace his::schema::procedures
