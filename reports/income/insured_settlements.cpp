/*
 * Turns an InsuredSelection into SQL text and the binds that go with it; nothing here runs a
 * query. InsuredSettlementsFrom writes the joins and conditions, and InsuredSettlementRows puts a
 * column list in front and slips further joins in before the where. The small SQL pieces below are
 * plain text that relies on the aliases of the query around them: C for the insurance category, S
 * for a finished row set. The caller must run the text with the same Binds that were passed in,
 * since the conditions refer to them by name.
 */
#include "reports/income/insured_settlements.h"

#include <QHash>
#include <QRegularExpression>

#include "reports/income/income_lines.h"

namespace his::income {

namespace {

const QString kAllWards = QStringLiteral("所有病区");
const QString kOutOfArea = QStringLiteral("异地医保");

}  // namespace

// Strips one pair of brackets, splits at commas and matches part by part, so "(2,11)" gives 2 and
// 11 and "'2', 11" gives the same. An empty part does not match, so "2,,11" or a trailing comma
// makes the whole value nullopt. Callers must tell nullopt (unreadable) from an empty list
// (nothing listed).
std::optional<QList<int>> FeeCategoryList(const QString& value) {
  QString v = value.trimmed();
  if (v.isEmpty() || v == QLatin1String("-1")) return QList<int>();
  if (v.startsWith(QLatin1Char('(')) && v.endsWith(QLatin1Char(')'))) v = v.mid(1, v.size() - 2);
  QList<int> out;
  // At most six digits, so toInt below cannot overflow.
  static const QRegularExpression number(QStringLiteral("^\\s*'?(\\d{1,6})'?\\s*$"));
  for (const QString& part : v.split(QLatin1Char(','))) {
    const QRegularExpressionMatch m = number.match(part);
    if (!m.hasMatch()) return std::nullopt;
    out << m.captured(1).toInt();
  }
  return out;
}

// Each condition is added together with its bind, and a setting left at its neutral value adds
// neither. Bind names start with ":is"; a caller adding conditions of its own must not reuse them.
QString InsuredSettlementsFrom(const InsuredSelection& s, Binds& binds) {
  QString sql = QStringLiteral(
      " from ZY_JZB000 D join IC_YBBRLB C on C.YBLB00 = D.YBLB00 and C.FBBH00 = D.FBBH00"
      " join ZY_BRXXB0 F on F.ZYID00 = D.ZYID00"
      " left join BM_BMBM00 G on G.BMBH00 = D.JZYKS0"
      " where coalesce(D.QXBZ00, '0') = '0'");
  // A chosen category is taken as it is, even 1; the self-pay exclusion applies only when none is
  // chosen.
  if (s.feeCategory > 0) {
    sql += QStringLiteral(" and D.FBBH00 = :isFee");
    binds.push_back({QStringLiteral(":isFee"), s.feeCategory});
  } else {
    sql += QStringLiteral(" and C.FBBH00 <> 1");
  }
  const QString day = s.byDischarge ? QStringLiteral("D.YBCYRQ") : QStringLiteral("D.JZRQ00");
  const QString time = s.byDischarge ? QStringLiteral("D.YBCYSJ") : QStringLiteral("D.JZSJ00");
  // Day and time are joined as text and compared as text, which follows time order because both
  // have fixed width. From 20240105 08:00:00, a settlement of that day at 07:59:59 passes the bare
  // day test but fails the joined one. The two day tests cut nothing more; they state the range on
  // the bare column as well.
  sql += QStringLiteral(" and %1 >= :isFromDay and %1 <= :isToDay and %1 || %2 >= :isFrom and %1 || %2 <= :isTo")
             .arg(day, time);
  binds.push_back({QStringLiteral(":isFromDay"), s.fromDay});
  binds.push_back({QStringLiteral(":isToDay"), s.toDay});
  binds.push_back({QStringLiteral(":isFrom"), s.fromDay + s.fromTime});
  binds.push_back({QStringLiteral(":isTo"), s.toDay + s.toTime});
  const QString centre = s.centre.trimmed();
  if (!centre.isEmpty()) {
    // The out-of-area name is special only by main centre; otherwise it is compared with YBMC00
    // like another name.
    if (s.mainCentre && centre == kOutOfArea) {
      sql += QStringLiteral(" and coalesce(C.SFXNH0, '0') = '3'");
    } else if (s.mainCentre) {
      // The subquery finds the main centre's own row, the one whose YBLB00 equals its YBZXLB, and
      // the outer test takes the categories pointing to it.
      sql += QStringLiteral(" and C.YBZXLB in (select M.YBZXLB from IC_YBBRLB M where trim(M.YBMC00) = :isCentre"
                            " and M.YBLB00 = M.YBZXLB)");
      binds.push_back({QStringLiteral(":isCentre"), centre});
    } else {
      sql += QStringLiteral(" and trim(C.YBMC00) = :isCentre");
      binds.push_back({QStringLiteral(":isCentre"), centre});
    }
  }
  const QString patientClass = s.patientClass.trimmed();
  if (!patientClass.isEmpty() && patientClass != QLatin1String("-1")) {
    sql += QStringLiteral(" and F.YBBRLB = :isClass");
    binds.push_back({QStringLiteral(":isClass"), patientClass});
  }
  const QString ward = s.ward.trimmed();
  if (!ward.isEmpty() && ward != kAllWards) {
    // A ward by the stay's ward, a department by its department.
    sql += QStringLiteral(
        " and exists (select 1 from BM_BMBM00 K where trim(K.BMMC00) = :isWard"
        " and ((K.BMXZ00 = '9' and K.BMBH00 = F.DQBQ00) or (K.BMXZ00 <> '9' and K.BMBH00 = F.DQKS00)))");
    binds.push_back({QStringLiteral(":isWard"), ward});
  }
  const QString branch = s.branch.trimmed();
  // G is left joined, so a settlement without a known operator's department stays in under "0" but
  // drops out once a branch is asked for.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and G.YYID00 = :isBranch");
    binds.push_back({QStringLiteral(":isBranch"), branch});
  }
  if (!s.wardCode.trimmed().isEmpty()) {
    // The code is bound as text and cast in the database, so it has to be a whole number or the
    // query fails there.
    sql += QStringLiteral(" and F.DQBQ00 = cast(:isWardCode as integer)");
    binds.push_back({QStringLiteral(":isWardCode"), s.wardCode.trimmed()});
  }
  if (!s.departmentCode.trimmed().isEmpty()) {
    sql += QStringLiteral(" and F.DQKS00 = cast(:isDeptCode as integer)");
    binds.push_back({QStringLiteral(":isDeptCode"), s.departmentCode.trimmed()});
  }
  const QString centreClass = s.centreClass.trimmed();
  if (!centreClass.isEmpty() && centreClass != QLatin1String("-1")) {
    // The keys are not TJFL00 values: "1" means group 3 here, while a TJFL00 of '1' is group 1. A
    // key without a group, such as "4", has to be compared with TJFL00 itself, because the group
    // expression folds it into 8.
    static const QHash<QString, int> groups = {{"0", 1}, {"2", 2}, {"1", 3}, {"3", 7}};
    if (groups.contains(centreClass)) {
      sql += QStringLiteral(" and %1 = %2").arg(StatisticsClassGroupSql()).arg(groups.value(centreClass));
    } else {
      sql += QStringLiteral(" and trim(coalesce(C.TJFL00, '')) = :isClassKey");
      binds.push_back({QStringLiteral(":isClassKey"), centreClass});
    }
  }
  // Other values, such as the default -1, add no condition.
  if (s.population == 0 || s.population == 1)
    sql += QStringLiteral(" and coalesce(trim(D.TSBZBH), '') %1 ''").arg(s.population == 1 ? "<>" : "=");
  if (s.injury == 1 || s.injury == 2)
    sql += QStringLiteral(" and %1 exists (select 1 from ZY_RYDJB0 R where R.ZYID00 = F.ZYID00 and R.JLLB00 = '1')")
               .arg(s.injury == 2 ? QStringLiteral("not") : QString());
  // One bind a category: 2 and 11 become "not in (:isOut0,:isOut1)". An empty list is skipped
  // because "not in ()" is not valid SQL.
  if (!s.excluded.isEmpty()) {
    QStringList marks;
    for (int i = 0; i < s.excluded.size(); ++i) {
      marks << QStringLiteral(":isOut%1").arg(i);
      binds.push_back({marks.back(), s.excluded[i]});
    }
    sql += QStringLiteral(" and D.FBBH00 not in (%1)").arg(marks.join(QLatin1Char(',')));
  }
  return sql;
}

// Cuts the from text at its first " where " to place the name joins between the existing joins and
// the conditions. This holds as long as InsuredSettlementsFrom puts no subquery with a where into
// its joins; those in its conditions come later and are not found first.
QString InsuredSettlementRows(const InsuredSelection& s, Binds& binds, bool drugs, bool meals) {
  const QString from = InsuredSettlementsFrom(s, binds);
  const int where = from.indexOf(QStringLiteral(" where "));
  // The five pieces go in through one arg call, so a percent mark inside one of them is not taken
  // for a placeholder. In the drug subquery C is the invoice item and hides the insurance category
  // C outside. The name joins are left joins, so a settlement without a known operator, ward or
  // department keeps its row.
  return QStringLiteral(
             "select D.JZDH00, D.ZYID00, D.BRID00, D.JZY000 CZY, coalesce(E.ZWXM00, E.XM0000, D.JZYXM0) CZYXM, C.YBMC00,"
             " F.DQBQ00 BQ, W.BMMC00 BQMC, F.DQKS00 KS, K.BMMC00 KSMC, coalesce(%1, 1) TS, D.DBZBM0, F.DBZMC0, D.TSBZBH,"
             " coalesce(D.HJJE00, 0) HJJE00, coalesce(D.ZFJE00, 0) ZFJE00, coalesce(D.GRZHZF, 0) GRZHZF,"
             " coalesce(D.TCJJZF, 0) TCJJZF, coalesce(D.SBGRZH, 0) SBGRZH, coalesce(D.SBTCJJ, 0) SBTCJJ,"
             " coalesce(D.JZJE00, 0) JZJE00, coalesce(D.GFJE00, 0) GFJE00, coalesce(D.JJZFE0, 0) JJZFE0,"
             " coalesce(D.SYBXZF, 0) SYBXZF, coalesce(D.SBZFE0, 0) SBZFE0, coalesce(D.BJZFE0, 0) BJZFE0,"
             " coalesce(D.GWYBZ0, 0) GWYBZ0, coalesce(D.YBYL01, 0) + coalesce(D.YBYL18, 0) MZJZJE,"
             " coalesce(D.YBYL05, 0) YYZFJE, coalesce(D.FYBFY0, 0) QZFJE0, coalesce(D.YBYL26, 0) DBBCJE,"
             " coalesce(D.YBXJZF, 0) YBXJZF, coalesce(D.YPWQZF, 0) YPWQZF, coalesce(D.XMWQZF, 0) XMWQZF,"
             " coalesce(D.YPBFZF, 0) YPBFZF, coalesce(D.XMBFZF, 0) XMBFZF, %2 YPFY00, %3 HSFY00,"
             " coalesce(D.YBQFJE, 0) YBQFJE, %4 TJZX, %5 TJZXMC")
             .arg(StayDaysSql(QStringLiteral("F.RYRQ00"), QStringLiteral("F.CYRQ00"), QStringLiteral("D.JZRQ00")),
                  drugs ? QStringLiteral("coalesce((select sum(M.XMJE00) from ZY_JZMX00 M join BM_FPXM00 C"
                                         " on C.BH0000 = M.XMBH00 where M.JZDH00 = D.JZDH00 and %1), 0)")
                              .arg(DrugCondition(ItemLevel::Invoice))
                        : QStringLiteral("0"),
                  meals ? QStringLiteral("coalesce((select sum(M.XMJE00) from ZY_JZMX00 M where M.JZDH00 = D.JZDH00"
                                         " and M.SFYLXM = 'N'), 0)")
                        : QStringLiteral("0"),
                  StatisticsClassGroupSql(), StatisticsClassTextSql()) +
         from.left(where) +
         QStringLiteral(" left join BM_YGBM00 E on E.YGBH00 = D.JZY000 left join BM_BMBM00 W on W.BMBH00 = F.DQBQ00"
                        " left join BM_BMBM00 K on K.BMBH00 = F.DQKS00") +
         from.mid(where);
}

// With an amount of 100, meals of 30 leave 70 and meals of 130 leave 0. An amount of -50, as in a
// refund, loses nothing and stays -50. Both expressions are repeated in the text, so pass columns
// or short terms.
QString MealsDeductedSql(const QString& amount, const QString& meals) {
  return QStringLiteral("(%1 - case when %1 <= 0 then 0 when %2 > %1 then %1 else %2 end)").arg(amount, meals);
}

// The rows under S must have been built with meals set to true; otherwise their HSFY00 is 0 and
// the deduction changes nothing.
QString DeductedSql(const QString& column, bool deductMeals) {
  const QString c = QStringLiteral("S.") + column;
  return deductMeals ? MealsDeductedSql(c, QStringLiteral("S.HSFY00")) : c;
}

// The out-of-area test comes first and wins: SFXNH0 '3' with TJFL00 '1' is group 7, not 1. The
// list of accepted classes stands before the cast, so text that is no number goes to 8 and is not
// cast.
QString StatisticsClassGroupSql() {
  return QStringLiteral(
      "(case when coalesce(C.SFXNH0, '0') = '3' then 7 when trim(coalesce(C.TJFL00, '')) in ('1', '2', '3', '7')"
      " then cast(trim(C.TJFL00) as integer) else 8 end)");
}

// Built on the group expression, so number and text cannot disagree; a new group needs its text
// here or it reads "其他".
QString StatisticsClassTextSql() {
  return QStringLiteral("(case %1 when 1 then '职工医保' when 2 then '居民医保' when 3 then '新农合' when 7 then '异地医保'"
                        " else '其他' end)")
      .arg(StatisticsClassGroupSql());
}

}  // namespace his::income
