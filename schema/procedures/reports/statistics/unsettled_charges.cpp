/*
 * Works out what was still unsettled at a given moment and one month before it, and writes both
 * with their difference. unsettled validates the parameters and calls unsettledAt, which reads the
 * receivables once and splits each grouped result into an opening figure (a month ago) and a
 * closing one (now). The results are two maps of Figures keyed by ward or department. Only the
 * current map becomes unit rows; the earlier one survives just as a sum and in the difference.
 */
#include "schema/procedures/reports/statistics/unsettled_charges.h"

#include <QDateTime>
#include <QSqlQuery>
#include <map>
#include <utility>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"

namespace his::schema::procedures {

namespace {

constexpr int kLastItem = 99;

// Amounts of one unit or of a sum row. total includes amounts whose item has no column, so the
// items need not add up to it.
struct Figures {
  std::map<int, Money> items;
  Money total, drugs;
  void add(const Figures& o) {
    for (const auto& [n, m] : o.items) items[n] += m;
    total += o.total;
    drugs += o.drugs;
  }
};

// The unsettled figures at two instants ("YYYYMMDDHH:NN:SS", the earlier
// first), by key, in one pass over the lines: the receivables' opening
// figure one second after the earlier instant is what was open at it, their
// closing figure what is open at the later one.
struct Unsettled {
  std::map<qint64, Figures> now, before;
};
Unsettled unsettledAt(Database& db, const QDateTime& earlier, const QDateTime& later, income::ItemLevel level,
                      bool byDepartment, const QString& branch) {
  const QString key = byDepartment ? QStringLiteral("A.ZXKS00") : QStringLiteral("S.DQBQ00");
  // The second level groups by the item's own number, the other levels by a code text; the column
  // test below depends on that difference.
  const QString item = level == income::ItemLevel::SecondLevel ? QStringLiteral("B.HSXMID") : income::ItemCode(level);
  const QString drug = QStringLiteral("case when ") + income::DrugCondition(level) + QStringLiteral(" then 1 else 0 end");
  QString joins = income::ItemJoin(level);
  // A line settled before the earlier instant is open at neither: left out
  // of the read, which then takes only the last month's settlements' lines
  // and those still open.
  QString condition = QStringLiteral(" and (J.JZDH00 is null or J.JZRQ00 || J.JZSJ00 >= :rvFrom)");
  Binds binds;
  // The branch is looked up through the same key the figures are grouped by, so it is the
  // executing department's or the ward's branch, whichever the report uses.
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    joins += QStringLiteral(" join BM_BMBM00 K on K.BMBH00 = ") + key;
    condition += QStringLiteral(" and trim(K.YYID00) = :branch");
    binds.push_back({QStringLiteral(":branch"), branch});
  }
  const QString format = QStringLiteral("yyyyMMddHH:mm:ss");
  // The condition's :rvFrom is not bound in this function; it relies on ReceivablesSelect, which
  // is handed binds. The three grouping expressions come back as columns 0 to 2, ahead of the
  // amounts.
  QSqlQuery q = db.select(income::ReceivablesSelect(key + QStringLiteral(", ") + item + QStringLiteral(", ") + drug,
                                                    earlier.addSecs(1).toString(format), later.toString(format), condition,
                                                    binds, joins),
                          binds);
  Unsettled out;
  while (q.next()) {
    const Money opening = Money::fromVariant(q.value(3));
    // Closing is opening plus charged less settled: 100 open, 50 charged and 30 settled leave 120.
    const Money closing = opening + Money::fromVariant(q.value(4)) - Money::fromVariant(q.value(5));
    const qint64 k = q.value(0).toLongLong();
    const QString code = q.value(1).toString().trimmed();
    const bool drugs = q.value(2).toInt() == 1;
    bool number = false;
    const int n = code.toInt(&number);
    // A second-level number fits from 1 to 99 in any length, whereas other codes need exactly two
    // characters: "5" fits only at the second level. What does not fit still counts in the totals.
    const bool fits = (level == income::ItemLevel::SecondLevel ? number : code.size() == 2 && number) && n >= 1 && n <= kLastItem;
    // Zero amounts create no entry, so a unit with nothing open gets no row. The test is per item,
    // so a unit whose items cancel each other out still has one.
    for (auto [figures, amount] : {std::pair{&out.now, closing}, {&out.before, opening}}) {
      if (amount.isZero()) continue;
      Figures& f = (*figures)[k];
      f.total += amount;
      if (drugs) f.drugs += amount;
      if (fits) f.items[n] += amount;
    }
  }
  return out;
}

void unsettled(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_WJFYBB");
  Database& db = c.db();
  const QString day = c.text(QStringLiteral("as_TJRQ00")), time = c.text(QStringLiteral("as_TJSJ00"));
  const QDateTime moment = QDateTime::fromString(day + time, QStringLiteral("yyyyMMddHH:mm:ss"));
  if (!moment.isValid()) return c.fail(QStringLiteral("统计时间不正确!"), QStringLiteral("%1: %2 %3").arg(name, day, time));
  const QString kind = c.text(QStringLiteral("as_TJLB00"));
  // An unknown kind also falls to Invoice here, but the check that follows refuses it before the
  // level is used.
  const income::ItemLevel level = kind == QLatin1String("1")   ? income::ItemLevel::FirstLevel
                                  : kind == QLatin1String("2") ? income::ItemLevel::SecondLevel
                                                               : income::ItemLevel::Invoice;
  if (kind != QLatin1String("0") && kind != QLatin1String("1") && kind != QLatin1String("2"))
    return c.fail(QStringLiteral("统计类别不正确!"), QStringLiteral("%1: TJLB00=%2").arg(name, kind));
  const bool byDepartment = c.text(QStringLiteral("as_TJKS00")) == QLatin1String("0");
  const QString branch = c.text(QStringLiteral("as_YYID00"));
  // Where the earlier month is shorter, addMonths takes its last day: 20240331 compares with
  // 20240229.
  const Unsettled figures = unsettledAt(db, moment.addMonths(-1), moment, level, byDepartment, branch);
  const std::map<qint64, Figures>& now = figures.now;
  const std::map<qint64, Figures>& before = figures.before;
  Figures total, lastMonth;
  for (const auto& [k, f] : now) total.add(f);
  for (const auto& [k, f] : before) lastMonth.add(f);
  // Starting from a copy of the current sum, an item present only last month is created by the
  // subtraction and comes out negative: 0 less 50 gives -50.
  Figures difference = total;
  for (const auto& [n, m] : lastMonth.items) difference.items[n] -= m;
  difference.total -= lastMonth.total;
  difference.drugs -= lastMonth.drugs;

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> rows;
  const auto row = [&](qint64 key, const Figures& f) {
    rows.push_back({{batch, key, f.total.toVariant(), f.drugs.toVariant()}, f.items});
  };
  for (const auto& [k, f] : now) row(k, f);
  // The three sum rows are written even when no unit has a figure, under negative keys that set
  // them apart from unit numbers.
  row(-1, total);
  row(-2, lastMonth);
  row(-3, difference);
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00")},
                                rows);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerUnsettledCharges() { procs::registerProcedure({QStringLiteral("SP_ZY_WJFYBB"), unsettled}); }

}  // namespace his::schema::procedures
