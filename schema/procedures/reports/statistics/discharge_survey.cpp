/*
 * One insert-select fills the batch with a row per stay, its charges spread over the form's
 * categories. The code before it only prepares text: the condition that picks the stays, by a
 * single number or by search fields, the category expression, and the matching column lists. The
 * stay condition is built twice under different aliases and bind prefixes, and both uses add to
 * the same bind list, so they must come before the statement runs.
 */
#include "schema/procedures/reports/statistics/discharge_survey.h"

#include <QDate>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/discharge_survey.h"

namespace his::schema::procedures {

namespace {

// Both the number of category columns and the fallback category. A line whose item is not listed
// goes by drug class, 'ZCY' to SFXM02 for instance, and one with neither lands in SFXM21.
constexpr int kCategories = 21;

void dischargeSurvey(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_CYBRDC");
  const QString mode = c.text(QStringLiteral("AS_DYFS00"));
  statistics::SurveySearch search;
  if (mode == QLatin1String("1")) {
    // Turns "-1" into a null string, which leaves that search field unset; other values pass
    // unchanged.
    const auto given = [&](const char* param) {
      const QString v = c.text(QLatin1String(param));
      return v == QLatin1String("-1") ? QString() : v;
    };
    search.recordNo = given("AS_MRN000");
    search.inpatientNo = given("AS_ZYH000");
    search.name = given("AS_XM0000");
    search.feeCategory = given("AS_FBMC00");
    search.ward = given("AS_DQBQMC");
    search.department = given("AS_DQKSMC");
    search.from = QDate::fromString(c.text(QStringLiteral("AS_KSRQ00")), QStringLiteral("yyyyMMdd"));
    search.to = QDate::fromString(c.text(QStringLiteral("AS_JSRQ00")), QStringLiteral("yyyyMMdd"));
    // Any value other than "0" searches by discharge day.
    search.byDischarge = c.text(QStringLiteral("AS_RQFS00")) != QLatin1String("0");
    // Bad input raises an exception here instead of going through c.fail, and does so before a
    // batch number is drawn.
    if (!search.from.isValid() || !search.to.isValid())
      throw procedureError(name, QStringLiteral("日期不正确: %1 %2").arg(c.text(QStringLiteral("AS_KSRQ00")),
                                                                       c.text(QStringLiteral("AS_JSRQ00"))));
  } else if (mode != QLatin1String("0")) {
    throw procedureError(name, QStringLiteral("打印方式不正确: ") + mode);
  }
  const qint64 stay = c.integer(QStringLiteral("AS_ZYID00"));
  Binds binds;
  // The stays' conditions over VW_ZY_BRZY00 under an alias, each use with
  // binds of its own.
  const auto stays = [&](const QString& alias, const QString& prefix) {
    if (mode == QLatin1String("1")) return statistics::SurveyStaysCondition(search, alias, binds, prefix);
    // The prefix keeps the names apart, giving :nStay and :sStay, so the same stay is bound once
    // for each use.
    binds.emplace_back(QLatin1Char(':') + prefix + QStringLiteral("Stay"), stay);
    return QStringLiteral(" and %1.ZYID00 = :%2Stay").arg(alias, prefix);
  };
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  binds.emplace_back(QStringLiteral(":batch"), batch);
  // The lines' category: the form's own for the item, else by drug class.
  const QString category = QStringLiteral(
      "coalesce(D.DCLB00, case coalesce(C.TJLB00, '') when 'XY' then 1 when 'ZCY' then 2 when 'CY' then 3 else %1 end)")
                               .arg(kCategories);
  QString columns, sums, values;
  // The three lists grow in step because the insert matches columns and values by position. The
  // coalesce turns the nulls of a stay without lines into zeros.
  for (int n = 1; n <= kCategories; ++n) {
    const QString column = QStringLiteral("SFXM") + income::ColumnDigits(n);
    columns += QStringLiteral(", ") + column;
    sums += QStringLiteral(", sum(case when L.K = %1 then L.HJJE00 else 0 end) as %2").arg(n).arg(column);
    values += QStringLiteral(", coalesce(T.%1, 0)").arg(column);
  }
  // The stays twice: once to narrow the lines read, once for their rows.
  const QString narrowed = stays(QStringLiteral("S2"), QStringLiteral("n"));
  const QString rows = stays(QStringLiteral("S"), QStringLiteral("s"));
  // The inner condition spares summing the charge lines of other stays. The outer one is still
  // needed: starting from the stays and left joining their sums is what keeps a stay without
  // charges in the result.
  db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, XMHJ00%1)"
                         " select :batch, S.ZYID00, coalesce(T.XMHJ00, 0)%2 from VW_ZY_BRZY00 S left join"
                         " (select L.ZYID00, sum(L.HJJE00) as XMHJ00%3 from (select A.ZYID00, A.HJJE00, %4 as K"
                         " from ZY_FYMX00 A%5 left join BM_CYDCXM D on D.FPXMID = C.FPXMID"
                         " where A.ZYID00 in (select S2.ZYID00 from VW_ZY_BRZY00 S2 where 1 = 1%6)) L group by L.ZYID00) T"
                         " on T.ZYID00 = S.ZYID00 where 1 = 1%7")
              .arg(columns, values, sums, category, income::ItemJoin(income::ItemLevel::Invoice), narrowed, rows),
          binds);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

}  // namespace

void registerDischargeSurvey() { procs::registerProcedure({QStringLiteral("SP_ZY_CYBRDC"), dischargeSurvey}); }

}  // namespace his::schema::procedures
