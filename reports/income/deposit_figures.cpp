/*
 * Builds pieces of SQL text over payments and their receipts and runs none of them: a caller
 * selects the sums, adds DepositRows() as their source and may filter with BookedBranch(). The
 * pieces agree on the aliases P, R, Y and K, so none can be renamed alone. Binds are appended
 * while the text naming them is made, so the two belong together.
 */
#include "reports/income/deposit_figures.h"

namespace his::income {

QString DepositInstant(const QDate& day, const QTime& time) {
  // Fixed width with the largest unit first, so comparing two such texts compares the times.
  return day.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HH:mm:ss"));
}

QString DepositRows(bool booked) {
  const QString rows = QStringLiteral(" from ZY_BRJFB0 P join ZY_PJSYQK R on R.PJH000 = P.PJH000");
  if (!booked) return rows;
  // A CZYKS0 of 12 books to department 12; 0 or null falls back to the cashier's BMBH00. The left
  // joins keep payments that match neither table.
  return rows + QStringLiteral(" left join BM_YGBM00 Y on Y.YGBH00 = P.JFCZY0"
                               " left join BM_BMBM00 K on K.BMBH00 = case when coalesce(P.CZYKS0, 0) <> 0 then P.CZYKS0"
                               " else Y.BMBH00 end");
}

QString CountedDeposit() {
  // The coalesce is there for a null serial: a bare null not like '-%' is not true and would drop
  // the row.
  return QStringLiteral("(R.PLBH00 in (4, 8) and coalesce(R.PJXH00, '') not like '-%' and P.JZDH00 <> 1)");
}

// Whether its receipt was printed or not: a deposit a settlement took is out
// of the account either way.
QString TakenBackDeposit() { return QStringLiteral("(R.PLBH00 in (4, 8) and P.JZDH00 > 2)"); }

QString PaidAt() { return QStringLiteral("P.JFRQ00 || P.JFSJ00"); }

QString TakenBackAt() { return QStringLiteral("R.HSRQ00 || R.HSSJ00"); }

// Needs DepositRows(true), which brings in K. The condition has no leading "and", and nothing is
// bound when it is empty.
QString BookedBranch(const QString& branch, Binds& binds, const QString& prefix) {
  const QString b = branch.trimmed();
  if (b.isEmpty() || b == QLatin1String("0")) return QString();
  const QString name = QLatin1Char(':') + prefix + QStringLiteral("Branch");
  binds.emplace_back(name, b);
  return QStringLiteral("K.YYID00 = ") + name;
}

DepositSums DepositFigureSums(const QString& from, const QString& to, Binds& binds, const QString& prefix) {
  int n = 0;
  // A bind a use: a name bound once each time it appears.
  const auto bound = [&](const QString& value) {
    const QString name = QStringLiteral(":%1%2").arg(prefix).arg(++n);
    binds.emplace_back(name, value);
    return name;
  };
  const auto sum = [](const QString& condition) {
    // Over no rows at all, SQL's sum gives null, not 0.
    return QStringLiteral("sum(case when %1 then P.JFJE00 else 0 end)").arg(condition);
  };
  const QString counted = CountedDeposit(), taken = TakenBackDeposit();
  DepositSums s;
  // The strict bound leaves a payment made exactly at from to received. With 1000 paid and 300
  // taken back before from, opening is 700; 500 received and 200 taken back within the period make
  // closing 1500 - 500 = 1000.
  s.opening = sum(counted + QStringLiteral(" and ") + PaidAt() + QStringLiteral(" < ") + bound(from)) + QStringLiteral(" - ") +
              sum(taken + QStringLiteral(" and ") + TakenBackAt() + QStringLiteral(" < ") + bound(from));
  const auto within = [&](const QString& at) {
    return at + QStringLiteral(" >= ") + bound(from) + QStringLiteral(" and ") + at + QStringLiteral(" <= ") + bound(to);
  };
  s.received = sum(counted + QStringLiteral(" and ") + within(PaidAt()));
  s.collected = sum(counted + QStringLiteral(" and P.JFJE00 > 0 and ") + within(PaidAt()));
  s.refunded = sum(counted + QStringLiteral(" and P.JFJE00 < 0 and ") + within(PaidAt()));
  s.takenBack = sum(taken + QStringLiteral(" and ") + within(TakenBackAt()));
  s.closing = sum(counted + QStringLiteral(" and ") + PaidAt() + QStringLiteral(" <= ") + bound(to)) + QStringLiteral(" - ") +
              sum(taken + QStringLiteral(" and ") + TakenBackAt() + QStringLiteral(" <= ") + bound(to));
  return s;
}

}  // namespace his::income
