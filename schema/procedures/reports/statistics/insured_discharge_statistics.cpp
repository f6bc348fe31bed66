/*
 * Condenses insured settlements into rows per ward, stay, department or group, then adds a sum row
 * and an average row. Nearly all the work is SQL built from text: the settlements are widened by
 * four line sums, folded to one row per key and stay, and folded again to the rows of the view.
 * One table of column and expression pairs drives the insert as well as the two closing rows, so
 * these stay in step. The steps build on stored rows: view rows first, then sum and average, then
 * the shares over all of them.
 */
#include "schema/procedures/reports/statistics/insured_discharge_statistics.h"

#include <QRegularExpression>

#include "core/db/stored_proc.h"
#include "reports/income/insured_settlements.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// A line of the settlement's stay that the settlement took (M), with its
// invoice item's class (C) when it is no drug of the pharmacy.
const char* const kLines =
    " from ZY_FYMX00 M left join BM_YYSFXM I on I.SFXMID = M.XMBH00 and coalesce(M.SFYP00, 'N') <> 'Y'"
    " left join BM_FPXM00 C on C.FPXMID = I.ZYFPID where M.ZYID00 = S.ZYID00 and M.JZDH00 = S.JZDH00";
// A pharmacy line gets no invoice item from the joins above, so C is null for it and its own mark
// must be tested as well; other lines count by class.
const char* const kDrugLine = "(M.SFYP00 = 'Y' or coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY'))";
// A line without a ratio counts as wholly self-paid; one with 0.1 does not match.
const char* const kOutsideCatalogue = "coalesce(M.ZFBL00, 1) >= 1";

QString linesSum(const QString& condition) {
  // The condition may use M and C. The result is a subselect tied to the outer settlement S, and
  // gives 0 when no line matches.
  return QStringLiteral("coalesce((select sum(M.HJJE00)%1 and %2), 0)").arg(QLatin1String(kLines), condition);
}

// "a / b × 100" of two columns, two decimals, 0 when b is 0.
QString share(const QString& numerator, const QString& denominator, bool percent = true) {
  // The numerator is bracketed, so a sum such as GHKS19 + GHKS26 works, while the denominator must
  // be a single column. The decimal factor also prevents integer division: 7 days over 2 stays
  // give 3.5, and 50 of 200 as a share gives 25.
  return QStringLiteral("case when coalesce(%2, 0) = 0 then 0 else round((%1) * %3 / %2, 2) end")
      .arg(numerator, denominator, percent ? QStringLiteral("100.0") : QStringLiteral("1.0"));
}

// The summed columns of a row and what each sums of a settlement (S).
struct Summed {
  // Column of BM_GHKSTJ, and the alias of the sum in the inner select.
  const char* column;
  // Expression over one settlement, summed first per stay and then per row of the view.
  const char* settlement;
};
// MZYP00, MZYPZF, MZZF00 and WCZF00 are computed by the settlements select in dischargeStatistics;
// an entry here must name something that select yields.
const Summed kSummed[] = {{"XMHJ00", "S.HJJE00"},          {"GHKS13", "S.YPFY00"},  {"GHKS14", "S.ZFJE00"},
                          {"GHKS15", "S.YBQFJE"},          {"GHKS17", "S.YPBFZF + S.XMBFZF"},
                          {"GHKS18", "S.YPWQZF + S.XMWQZF"}, {"GHKS19", "S.YPWQZF"},  {"GHKS26", "S.YPBFZF"},
                          {"GHKS51", "S.TCJJZF"},          {"GHKS52", "S.GRZHZF"},  {"GHKS54", "S.SBZFE0"},
                          {"GHKS20", "S.TCJJZF + S.GRZHZF + S.SBZFE0"},
                          {"GHKS29", "S.MZYP00"},          {"GHKS30", "S.MZYPZF"},  {"GHKS31", "S.MZZF00"},
                          {"GHKS63", "S.WCZF00"}};

void dischargeStatistics(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBCYBRJSTJ");
  if (!CheckReportWindow(c, name)) return;
  income::InsuredSelection s;
  s.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  s.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  s.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  s.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  s.byDischarge = true;
  const qint64 population = c.integer(QStringLiteral("AS_TJLB00"));
  const qint64 injury = c.integer(QStringLiteral("AS_WSQK00"));
  const QString view = c.text(QStringLiteral("AS_TJFS00")).trimmed();
  const QString ward = c.text(QStringLiteral("AS_BQBM00")).trimmed();
  static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
  // A refusal here comes before a batch number is drawn, and the range tests let the two numbers
  // narrow to int without loss. The ward may be -1, blank or one to nine digits.
  if (population < -1 || population > 1 || injury < 0 || injury > 2 ||
      !QStringList{"0", "1", "2", "3"}.contains(view) || (ward != QLatin1String("-1") && !ward.isEmpty() && !number.match(ward).hasMatch()))
    return c.fail(QStringLiteral("统计条件不正确!"),
                  QStringLiteral("%1: TJLB00=%2 WSQK00=%3 TJFS00=%4 BQBM00=%5").arg(name).arg(population).arg(injury).arg(view, ward));
  s.population = int(population);
  s.injury = int(injury);
  s.centreClass = c.text(QStringLiteral("AS_YBZXLB"));
  if (ward != QLatin1String("-1")) s.wardCode = ward;
  s.branch = c.text(QStringLiteral("AS_YYID00"));
  if (s.branch.trimmed().isEmpty()) s.branch = QStringLiteral("0");

  Database& db = c.db();
  // max() returns one row even when the parameter is missing; its null becomes an empty text,
  // which fails the digit test and turns the anaesthesia sums off.
  const QString anaesthesia =
      db.scalar(QStringLiteral("select max(trim(VALUE0)) from XT_XTCS00 where NAME00 = 'ZY_MZKSBH'")).toString().trimmed();
  const bool withAnaesthesia = number.match(anaesthesia).hasMatch();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  Binds binds{{QStringLiteral(":batch"), batch}};
  const QString orderedBy = QStringLiteral("M.KDKS00 = ") + anaesthesia;  // digits only, checked above
  // Without a valid department number the first three columns are still selected, as the constant
  // 0, because kSummed names them. The materials sum does not depend on that number.
  const QString settlements =
      QStringLiteral("select S.*, %1 MZYP00, %2 MZYPZF, %3 MZZF00, %4 WCZF00 from (%5) S")
          .arg(withAnaesthesia ? linesSum(orderedBy + QStringLiteral(" and ") + QLatin1String(kDrugLine)) : QStringLiteral("0"),
               withAnaesthesia ? linesSum(orderedBy + QStringLiteral(" and ") + QLatin1String(kDrugLine) + QStringLiteral(" and ") +
                                          QLatin1String(kOutsideCatalogue))
                               : QStringLiteral("0"),
               withAnaesthesia ? linesSum(orderedBy + QStringLiteral(" and ") + QLatin1String(kOutsideCatalogue)) : QStringLiteral("0"),
               // Materials are items of the catalogue: inner joins, which keep the
               // lookups on the items' own keys.
               QStringLiteral("coalesce((select sum(M.HJJE00) from ZY_FYMX00 M join BM_YYSFXM I on I.SFXMID = M.XMBH00"
                              " join BM_FPXM00 C on C.FPXMID = I.ZYFPID where M.JZDH00 = S.JZDH00"
                              " and coalesce(M.SFYP00, 'N') <> 'Y' and C.TJLB00 = 'CL' and %1), 0)")
                   .arg(QLatin1String(kOutsideCatalogue)),
               income::InsuredSettlementRows(s, binds, true, false));

  // A stay's settlements first (its days once), then the view's rows.
  const QString key = view == QLatin1String("2") ? QStringLiteral("S.KS") : view == QLatin1String("3") ? QStringLiteral("S.TJZX")
                                                                                                        : QStringLiteral("S.BQ");
  // Folding by key and stay makes the outer count(*) count stays: two settlements of one stay with
  // 5 days each, 100.00 and 50.00, become one row of 5 days and 150.00. A stay whose settlements
  // fall under two keys counts under both.
  QStringList inner = {key + QStringLiteral(" K1"), QStringLiteral("S.ZYID00 Z"), QStringLiteral("max(S.TS) TS"),
                       QStringLiteral("max(S.TJZXMC) ZXMC")};
  // columns and outer are filled in parallel; an entry added to one needs its partner at the same
  // position in the other.
  QStringList columns = {"ID0000", "DYID00", "GHKS01", "GHKS11", "GHKS12"};
  QStringList outer = {":batch", "0", "T.K1", "count(*)", "sum(T.TS)"};
  for (const Summed& m : kSummed) {
    inner << QStringLiteral("sum(%1) %2").arg(QLatin1String(m.settlement), QLatin1String(m.column));
    columns << QLatin1String(m.column);
    outer << QStringLiteral("sum(T.%1)").arg(QLatin1String(m.column));
  }
  QString group = QStringLiteral("T.K1");
  // Grouping by stay as well leaves one stay per row, and max() only satisfies the grouping for
  // the fields of F. The left join used for this view keeps a stay that finds no match there.
  if (view == QLatin1String("1")) {
    columns << "GHKS02" << "GHKS99" << "BEIZH1" << "BEIZH2" << "BEIZH3";
    outer << "T.Z" << "1" << "max(F.ZYH000)" << "max(F.XM0000)" << "max(F.ZZYSXM)";
    group += QStringLiteral(", T.Z");
  } else if (view == QLatin1String("3")) {
    columns << "GHRQ00";
    outer << "max(T.ZXMC)";
  }
  db.exec(QStringLiteral("insert into BM_GHKSTJ (%1) select %2 from (select %3 from (%4) S group by %5, S.ZYID00) T%6 group by %7")
              .arg(columns.join(','), outer.join(','), inner.join(','), settlements, key,
                   view == QLatin1String("1") ? QStringLiteral(" left join ZY_BRXXB0 F on F.ZYID00 = T.Z") : QString(), group),
          binds);

  // The sum row 9999 and the average row 9998 over the rows.
  QStringList sums = {"sum(GHKS11)", "sum(GHKS12)"}, averages = {"sum(GHKS11) * 1.0 / count(*)", "sum(GHKS12) * 1.0 / count(*)"};
  // GHKS11 and GHKS12 are not in kSummed, so the three lists start with them by hand, in the same
  // order.
  QStringList totalColumns = {"GHKS11", "GHKS12"};
  for (const Summed& m : kSummed) {
    totalColumns << QLatin1String(m.column);
    sums << QStringLiteral("sum(%1)").arg(QLatin1String(m.column));
    averages << QStringLiteral("round(sum(%1) * 1.0 / count(*), 4)").arg(QLatin1String(m.column));
  }
  const Binds only{{QStringLiteral(":batch"), batch}};
  // The sum row goes in first, so the filter on 9999 and 9998 keeps it out of the average: rows of
  // 10 and 20 stays give 30 and 15. The coalesce keeps rows without a key, which "not in" would
  // drop, and the having clause prevents a row for an empty batch. Both rows must exist before the
  // update below, which then divides their own amounts: 100 of 1000 and 30 of 100 give 11.82 per
  // cent in the sum row, not 40.
  for (const auto& [row, values, text] : {std::tuple{9999, sums, QStringLiteral("  合 计")}, std::tuple{9998, averages, QStringLiteral("  平 均")}})
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS01, GHRQ00, %1) select :batch, 0, %2, '%3', %4 from BM_GHKSTJ"
                           " where ID0000 = :batch and coalesce(GHKS01, 0) not in (9999, 9998) having count(*) > 0")
                .arg(totalColumns.join(','))
                .arg(row)
                .arg(text, values.join(',')),
            only);

  // The averages and shares of every row, by the window's own formulas.
  db.exec(QStringLiteral("update BM_GHKSTJ set GHKS16 = coalesce(GHKS14, 0) - coalesce(GHKS18, 0) - coalesce(GHKS17, 0) -"
                         " coalesce(GHKS15, 0), GHKS21 = %1, GHKS22 = %2, GHKS23 = %3, GHKS24 = %4, GHKS25 = %5, GHKS27 = %6,"
                         " GHKS28 = %7, GHKS32 = %8, GHKS33 = %9, GHKS34 = %10, GHKS62 = %11 where ID0000 = :batch")
              .arg(share("GHKS12", "GHKS11", false), share("XMHJ00", "GHKS11", false), share("GHKS18", "XMHJ00"),
                   share("GHKS13", "XMHJ00"), share("GHKS19", "GHKS13"), share("GHKS19 + GHKS26", "GHKS13"),
                   share("GHKS18 + GHKS17", "XMHJ00"), share("GHKS31", "XMHJ00"), share("GHKS29", "XMHJ00"))
              .arg(share("GHKS30", "GHKS13"), share("GHKS63", "XMHJ00")),
          only);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerInsuredDischargeStatistics() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YBCYBRJSTJ"), dischargeStatistics});
}

}  // namespace his::schema::procedures
