/*
 * Works out, for the insured stays in the ward, the charges up to a moment and how they divide
 * between patient and insurance. One statement sums document totals and charge lines per stay,
 * with stayConditions applied to both halves, and the derived amounts and percentages are then
 * added as further fields. The percentages go through SharePercent, which does its rounding in
 * integers. The SQL helpers are text fragments that expect the stay under the alias S.
 */
#include "reports/statistics/insured_charge_shares.h"

#include <QSqlQuery>

#include "reports/income/income_lines.h"

namespace his::statistics {

namespace {

// The stays asked for, on the stay S, its binds under `prefix`.
QString stayConditions(const InsuredShareQuery& q, Binds& binds, const QString& prefix) {
  // The conditions are put into the same statement twice, so the prefix keeps the binds apart, for
  // example ":sdDay" and ":slDay".
  const auto bind = [&](const QString& name, const QVariant& value) {
    const QString key = QLatin1Char(':') + prefix + name;
    binds.push_back({key, value});
    return key;
  };
  // The text begins with "and", so the caller must already have a where clause; hence the "where 1
  // = 1" there.
  QString sql = QStringLiteral(" and S.FBBH00 = 3 and ") + InWardCondition();
  // Day and time are compared as one joined text. With the end "2024013112:00:00" a document at
  // exactly 12:00:00 counts and one a second later does not.
  sql += QStringLiteral(" and H.CZRQ00 <= %1 and H.CZRQ00 || H.CZSJ00 <= %2")
             .arg(bind(QStringLiteral("Day"), q.endDay), bind(QStringLiteral("Moment"), q.endDay + q.endTime));
  // A bind is added only together with its condition, so that the statement and its binds agree.
  if (q.ward != 0) sql += QStringLiteral(" and S.DQBQ00 = %1").arg(bind(QStringLiteral("Ward"), q.ward));
  const QString category = q.category.trimmed();
  if (!category.isEmpty() && category != QLatin1String("-1"))
    sql += QStringLiteral(" and S.YBLB00 = %1").arg(bind(QStringLiteral("Category"), category));
  const QString number = q.stayNumber.trimmed();
  if (!number.isEmpty() && number != QLatin1String("0"))
    sql += QStringLiteral(" and S.ZYH000 = %1").arg(bind(QStringLiteral("Number"), number));
  // An exists, not a join: a category listed twice must not count a stay twice.
  if (q.scheme != InsuredScheme::All)
    sql += QStringLiteral(" and exists (select 1 from IC_YBBRLB L where L.FBBH00 = S.FBBH00 and L.YBLB00 = S.YBLB00"
                          " and coalesce(L.YBZXLB, '') %1 '@')")
               .arg(q.scheme == InsuredScheme::Rural ? QStringLiteral("=") : QStringLiteral("<>"));
  return sql;
}

// (part ÷ whole) rounded to four decimals, in ten-thousandths.
qint64 quotientTenThousandths(const Money& part, const Money& whole) {
  // A zero divisor counts as 1 (one yuan).
  const __int128 divisor = whole.isZero() ? Money::fromCents(100).units() : whole.units();
  // The product is formed in 128 bits because an amount in units times 10000 could exceed 64.
  __int128 n = __int128(part.units()) * 10000;
  // The sign is set aside so that the rounding works on magnitudes and a half goes away from zero
  // on both sides.
  const bool negative = (n < 0) != (divisor < 0);
  if (n < 0) n = -n;
  const __int128 d = divisor < 0 ? -divisor : divisor;
  // Adds one half before the integer division. For 5 out of 11 yuan n is 500000000 and d is
  // 110000, so 1000110000 / 220000 gives 4545, shown as "45.45%".
  const __int128 q = (2 * n + d) / (2 * d);
  return qint64(negative ? -q : q);
}

}  // namespace

// States such as "2" and "21" pass; "12" and "3" do not.
QString InWardCondition() { return QStringLiteral("S.BRZT00 >= '2' and S.BRZT00 < '3' and S.BRZT00 like '2%'"); }

QString StayChargedSql() {
  return QStringLiteral("(select coalesce(sum(SH.HJJE00), 0) from ZY_BRFY00 SH where SH.ZYID00 = S.ZYID00)");
}

// A settlement number of null or 0 counts as unsettled, and a stay without such documents gives 0,
// not null.
QString StayUnsettledSql() {
  return QStringLiteral(
      "(select coalesce(sum(SH.HJJE00), 0) from ZY_BRFY00 SH where SH.ZYID00 = S.ZYID00 and coalesce(SH.JZDH00, 0) = 0)");
}

// With a zero whole, a part of 3 yuan gives "300.00%" and a part of 0 gives "0.00%".
QString SharePercent(const Money& part, const Money& whole) {
  // Ten-thousandths are hundredths of a per cent.
  return Money::fromUnits(quotientTenThousandths(part, whole) * 100).toString(2) + QLatin1Char('%');
}

// Document totals and lines are joined by a union, not to each other: a document of 100 with three
// lines would otherwise count as 300. A stay without documents up to the moment has no row, while
// one whose ward is not found keeps its row without a ward name.
GridRowSet InsuredChargeShares(Database& db, const InsuredShareQuery& query) {
  Binds binds;
  // The condition and ItemJoin below must be asked for the same item level, since they work on the
  // same join.
  const QString drug = income::DrugCondition(income::ItemLevel::Invoice);
  // The documents give the charges booked, their lines (by their stay, so
  // the stays in the ward are read first) the drug and self-paid parts; one
  // pass sums both per stay.
  const QString sql =
      QStringLiteral("select S.ZYH000, W.BMMC00 BQMC00, S.XM0000,"
                     " substr((select min(L.YBMC00) from IC_YBBRLB L where L.FBBH00 = S.FBBH00 and L.YBLB00 = S.YBLB00), 1, 50)"
                     " YBZXMC, K.FYZJE0, K.FYZFJE, K.YPZFJE, K.YPZJE0"
                     " from (select T.ZYID00, sum(T.FYZJE0) FYZJE0, sum(T.FYZFJE) FYZFJE, sum(T.YPZFJE) YPZFJE,"
                     " sum(T.YPZJE0) YPZJE0 from ("
                     "select H.ZYID00, H.HJJE00 FYZJE0, 0 FYZFJE, 0 YPZFJE, 0 YPZJE0"
                     " from ZY_BRXXB0 S join ZY_BRFY00 H on H.ZYID00 = S.ZYID00 where 1 = 1") +
      stayConditions(query, binds, QStringLiteral("sd")) +
      QStringLiteral(" union all select H.ZYID00, 0, case when %1 then 0 else A.ZFJE00 end,"
                     " case when %1 then A.ZFJE00 else 0 end, case when %1 then A.HJJE00 else 0 end"
                     " from ZY_BRXXB0 S join ZY_FYMX00 A on A.ZYID00 = S.ZYID00 join ZY_BRFY00 H on H.DJH000 = A.DJH000")
          .arg(drug) +
      income::ItemJoin(income::ItemLevel::Invoice) + QStringLiteral(" where 1 = 1") +
      stayConditions(query, binds, QStringLiteral("sl")) +
      QStringLiteral(") T group by T.ZYID00) K join ZY_BRXXB0 S on S.ZYID00 = K.ZYID00"
                     " left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00");
  const QHash<QString, GridValueType> money{{QStringLiteral("FYZJE0"), GridValueType::Money},
                                           {QStringLiteral("FYZFJE"), GridValueType::Money},
                                           {QStringLiteral("YPZFJE"), GridValueType::Money},
                                           {QStringLiteral("YPZJE0"), GridValueType::Money}};
  QSqlQuery q = db.select(sql, binds);
  GridRowSet rows = GridRowSet::FromQuery(q, money);
  q.finish();
  const int n = rows.rowCount();
  // A null amount counts as zero.
  const auto amount = [&](int row, const char* field) {
    return rows.money(row, rows.fieldIndex(QString::fromLatin1(field))).value_or(Money());
  };
  std::vector<QVariant> selfPaid, otherInsured, drugInsured, share[5];
  // With 1000 in all, 400 of it drugs, and self-paid parts of 50 for drugs and 100 for the rest,
  // the patient pays 150 and the insurance 500 and 350. The shares are 15.00%, 12.50%, 85.00%,
  // 87.50% and 40.00%.
  for (int r = 0; r < n; ++r) {
    const Money all = amount(r, "FYZJE0"), other = amount(r, "FYZFJE"), drugPaid = amount(r, "YPZFJE"),
                drugs = amount(r, "YPZJE0");
    selfPaid.push_back((other + drugPaid).toVariant());
    otherInsured.push_back((all - other - drugs).toVariant());
    drugInsured.push_back((drugs - drugPaid).toVariant());
    share[0].push_back(SharePercent(other + drugPaid, all));
    share[1].push_back(SharePercent(drugPaid, drugs));
    share[2].push_back(SharePercent(all - other - drugPaid, all));
    share[3].push_back(SharePercent(drugs - drugPaid, drugs));
    share[4].push_back(SharePercent(drugs, all));
  }
  rows.addField(QStringLiteral("ZFJE00"), GridValueType::Money, selfPaid);
  rows.addField(QStringLiteral("FYYBJE"), GridValueType::Money, otherInsured);
  rows.addField(QStringLiteral("YPYBJE"), GridValueType::Money, drugInsured);
  // The names stand in the order in which the loop filled share[0] to share[4].
  const char* const shares[] = {"ZFBL00", "YPZFBL", "YBBL00", "YPYBBL", "YPFYBL"};
  for (int i = 0; i < 5; ++i) rows.addField(QString::fromLatin1(shares[i]), GridValueType::Text, share[i]);
  return rows;
}

}  // namespace his::statistics
