/*
 * Discharges of a period are set against those of the same days a year earlier, with the
 * arithmetic left to the database. The parameters become conditions and binds; a subquery then
 * reduces each stay to one row, which the first insert sums per department or doctor. A second
 * insert adds the total row from those rows, and two updates derive averages, shares and growths.
 * The statements must keep this order, as each reads columns the earlier ones filled.
 */
#include "schema/procedures/reports/statistics/discharge_averages.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "reports/income/insured_settlements.h"

namespace his::schema::procedures {

namespace {

// Builds SQL for a percentage with two decimals, 0 for a null or zero divisor. The numerator is
// bracketed so that a difference can be passed: SFXM05 - SFXM10 over SFXM10 with 440 and 400 gives
// 40 * 100.0 / 400 = 10.00. The denominator is not bracketed and must be a single column or term.
QString share(const QString& numerator, const QString& denominator) {
  return QStringLiteral("case when coalesce(%2, 0) = 0 then 0 else round((%1) * 100.0 / %2, 2) end").arg(numerator, denominator);
}
// The same guard for a plain average; the factor 1.0 keeps whole numbers from being divided as
// integers.
QString per(const QString& numerator, const QString& denominator) {
  return QStringLiteral("case when coalesce(%2, 0) = 0 then 0 else round((%1) * 1.0 / %2, 2) end").arg(numerator, denominator);
}

void dischargeAverages(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_CYBRCJFYXX");
  const QString fmt = QStringLiteral("yyyyMMdd");
  const QString fromText = c.text(QStringLiteral("AS_KSRQ00")), toText = c.text(QStringLiteral("AS_JSRQ00"));
  const QDate from = QDate::fromString(fromText, fmt), to = QDate::fromString(toText, fmt);
  if (!from.isValid() || !to.isValid() || from > to)
    return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("%1: %2 %3").arg(name, fromText, toText));
  // Accepts one to nine digits with an optional minus, so "-1" passes, an empty value fails and
  // the later toLongLong cannot overflow.
  static const QRegularExpression code(QStringLiteral("^-?\\d{1,9}$"));
  const QString dept = c.text(QStringLiteral("AS_KSBH00")).trimmed(), doctor = c.text(QStringLiteral("AS_YSBH00")).trimmed();
  for (const QString& v : {dept, doctor})
    if (!code.match(v).hasMatch())
      return c.fail(QStringLiteral("科室或医生编号不正确!"), QStringLiteral("%1: %2 %3").arg(name, dept, doctor));
  const bool byDoctor = c.text(QStringLiteral("AS_KSYS00")) == QLatin1String("1");
  Database& db = c.db();
  // The dates are compared as yyyyMMdd text, which sorts like the dates themselves. addYears moves
  // 29 February to the 28th, so 20240229 is set against 20230228.
  Binds binds{{QStringLiteral(":now1"), fromText}, {QStringLiteral(":now2"), toText},
              {QStringLiteral(":was1"), from.addYears(-1).toString(fmt)}, {QStringLiteral(":was2"), to.addYears(-1).toString(fmt)}};
  QString where = QStringLiteral(
      " where ((F.CYRQ00 >= :now1 and F.CYRQ00 <= :now2) or (F.CYRQ00 >= :was1 and F.CYRQ00 <= :was2))"
      " and coalesce(F.BRZT00, '') <> '9'");
  if (dept != QLatin1String("-1")) {
    where += QStringLiteral(" and F.DQKS00 = :dept");
    binds.push_back({QStringLiteral(":dept"), dept.toLongLong()});
  }
  if (doctor != QLatin1String("-1")) {
    where += QStringLiteral(" and F.ZZYS00 = :doctor");
    binds.push_back({QStringLiteral(":doctor"), doctor.toLongLong()});
  }
  if (const QString centre = c.text(QStringLiteral("AS_YBZXLB")).trimmed(); !centre.isEmpty() && centre != QLatin1String("-1")) {
    where += QStringLiteral(" and trim(F.YBZXLB) = :centre");
    binds.push_back({QStringLiteral(":centre"), centre});
  }
  // Unless the flag is "1", the listed fee categories are excluded, each through its own bind
  // (:fee0, :fee1 and so on). A missing parameter row is passed on as an empty text, and a value
  // that cannot be read as a list ends the procedure before a batch is drawn. A stay without a
  // category is compared as 0.
  if (c.text(QStringLiteral("AS_SFBH00")) != QLatin1String("1")) {
    QSqlQuery q = db.select(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_SFBKGFBR'"));
    const QString value = q.next() ? q.value(0).toString() : QString();
    q.finish();
    const auto list = income::FeeCategoryList(value);
    if (!list)
      return c.fail(QStringLiteral("系统参数ZY_SFBKGFBR不是费别编号的列表!"), QStringLiteral("%1: ZY_SFBKGFBR=%2").arg(name, value));
    for (int i = 0; i < list->size(); ++i) {
      where += QStringLiteral(" and coalesce(F.FBBH00, 0) <> :fee%1").arg(i);
      binds.push_back({QStringLiteral(":fee%1").arg(i), list->at(i)});
    }
  }
  // This drops the whole stay, discharge count included, whereas the next flag only leaves lines
  // out of the sums.
  if (c.text(QStringLiteral("AS_SFMXB0")) != QLatin1String("1"))
    where += QStringLiteral(
        " and not exists (select 1 from ZY_JZB000 J where J.ZYID00 = F.ZYID00 and coalesce(J.QXBZ00, '0') = '0'"
        " and coalesce(trim(J.TSBZBH), '') <> '')");
  // Applied inside the sums and not in the where clause, so a stay whose lines are all left out
  // still counts as a discharge with charges of 0.
  const QString counted = c.text(QStringLiteral("AS_SFBHZJ")) == QLatin1String("1")
                              ? QStringLiteral("1 = 1")
                              : QStringLiteral("coalesce(C.TJLB00, '') not in ('CY', 'ZJ')");
  // Pharmacy lines need the SFYP00 test because the stays query joins no invoice item to them,
  // which leaves their class null.
  const QString drug = QStringLiteral("(M.SFYP00 = 'Y' or coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY'))");
  // A doctor of 0 or null falls under -1; for departments only null does.
  const QString key = byDoctor ? QStringLiteral("case when coalesce(F.ZZYS00, 0) = 0 then -1 else F.ZZYS00 end")
                               : QStringLiteral("coalesce(F.DQKS00, -1)");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  binds.push_back({QStringLiteral(":batch"), batch});
  // A stay a row: its period (1 now, 0 a year ago), its key and its sums.
  const QString stays = QStringLiteral(
      "select F.ZYID00, max(%1) K, max(case when F.CYRQ00 >= :now1 then 1 else 0 end) P,"
      " max(case when %2 = 3 then 1 else 0 end) NH, max(case when coalesce(trim(F.YBLB00), '0') <> '0' then 1 else 0 end) YB,"
      " coalesce(sum(case when %3 then M.HJJE00 end), 0) HJ, coalesce(sum(case when %3 and %4 then M.HJJE00 end), 0) YP,"
      " coalesce(sum(case when %3 and %4 and coalesce(M.ZFBL00, 1) >= 1 then M.HJJE00 end), 0) YPZF,"
      " coalesce(sum(case when %3 then M.ZFJE00 end), 0) ZF"
      " from ZY_BRXXB0 F left join IC_YBBRLB C0 on C0.FBBH00 = F.FBBH00 and C0.YBLB00 = F.YBLB00"
      " left join ZY_FYMX00 M on M.ZYID00 = F.ZYID00"
      " left join BM_YYSFXM I on I.SFXMID = M.XMBH00 and coalesce(M.SFYP00, 'N') <> 'Y'"
      " left join BM_FPXM00 C on C.FPXMID = I.ZYFPID%5 group by F.ZYID00")
                            .arg(key, QString(income::StatisticsClassGroupSql()).replace(QStringLiteral("C."), QStringLiteral("C0.")),
                                 counted, drug, where);
  // P is 1 or 0 per stay, so T.P * amount goes to the present columns and (1 - T.P) * amount to
  // last year's. Stays of 300 and 580 now and one of 400 a year ago give SFXM01 2, SFXM02 880,
  // SFXM07 1 and SFXM08 400. Reducing to one row per stay first keeps a stay with many lines from
  // being counted more than once.
  db.exec(QStringLiteral(
              "insert into BM_YYSFTJ (ID0000, BMBH00, SFXM99, SFXM01, SFXM02, SFXM03, SFXM07, SFXM08, SFXM09, SFXM18, SFXM19,"
              " SFXM20, SFXM21) select :batch, T.K, 99, sum(T.P), sum(T.P * T.HJ), sum(T.P * T.YP), sum(1 - T.P),"
              " sum((1 - T.P) * T.HJ), sum((1 - T.P) * T.YP), sum(T.P * T.NH * T.YP), sum(T.P * T.NH * T.YPZF),"
              " sum(T.P * T.YB * T.HJ), sum(T.P * T.YB * T.ZF) from (%1) T group by T.K")
              .arg(stays),
          binds);
  const Binds only{{QStringLiteral(":batch"), batch}};
  // Only counts and amounts are summed, and before the updates, so the total row gets averages of
  // its own, not an average of averages. An aggregate without group by returns a row even for no
  // input; the having clause suppresses it for an empty batch.
  db.exec(QStringLiteral(
              "insert into BM_YYSFTJ (ID0000, BMBH00, SFXM99, SFXM01, SFXM02, SFXM03, SFXM07, SFXM08, SFXM09, SFXM18, SFXM19,"
              " SFXM20, SFXM21) select :batch, 999999999, 99, sum(SFXM01), sum(SFXM02), sum(SFXM03), sum(SFXM07), sum(SFXM08),"
              " sum(SFXM09), sum(SFXM18), sum(SFXM19), sum(SFXM20), sum(SFXM21) from BM_YYSFTJ where ID0000 = :batch"
              " having count(*) > 0"),
          only);
  // Continues the example: 880 / 2 = 440 for SFXM05 and 400 / 1 = 400 for SFXM10. The growths need
  // a second update, since standard SQL evaluates the expressions of an update on the values from
  // before it.
  db.exec(QStringLiteral("update BM_YYSFTJ set SFXM04 = %1, SFXM05 = %2, SFXM06 = %3, SFXM10 = %4, SFXM11 = %5,"
                         " SFXM16 = %6, SFXM17 = %7 where ID0000 = :batch")
              .arg(share("SFXM03", "SFXM02"), per("SFXM02", "SFXM01"), per("SFXM03", "SFXM01"), per("SFXM08", "SFXM07"),
                   per("SFXM09", "SFXM07"), share("SFXM19", "SFXM18"), share("SFXM21", "SFXM20")),
          only);
  // The growths from the rounded averages, as the rows show them.
  db.exec(QStringLiteral("update BM_YYSFTJ set SFXM12 = %1, SFXM13 = %2 where ID0000 = :batch")
              .arg(share("SFXM05 - SFXM10", "SFXM10"), share("SFXM06 - SFXM11", "SFXM11")),
          only);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerDischargeAverages() { procs::registerProcedure({QStringLiteral("SP_ZY_CYBRCJFYXX"), dischargeAverages}); }

}  // namespace his::schema::procedures
