/*
 * Spreads the arrears of each settlement over its items and adds the parts up. ReadArrears does
 * this through Spread and folds the settlements into one entry a stay; run writes these entries as
 * they are or folds them again by ward, then appends the total row. ArrearsRow is the common sum
 * at each step. Rounding happens in Spread alone, so the later sums stay exact.
 */
#include "schema/procedures/reports/income/discharge_arrears.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999999;
constexpr int kLastColumn = 129;

// A row of the batch: the arrears by column, the whole and the drugs' part.
struct ArrearsRow {
  std::map<int, Money> columns;
  Money whole, drugs;
  void add(const ArrearsRow& o) {
    for (const auto& [column, m] : o.columns) columns[column] += m;
    whole += o.whole;
    drugs += o.drugs;
  }
};

// One item's weight in a settlement. An item of column 0 still takes its share of the arrears, so
// the numbered columns may add up to less than the whole.
struct ItemShare {
  int column = 0;  // 0: an item of no column
  bool drug = false;
  Money amount;
};

// `total` spread over the weights (all positive) in proportion, in whole
// cents when the total is one; the remainders go to the largest fractions,
// the earlier first, so the parts add up to the total exactly.
std::vector<Money> Spread(const Money& total, const std::vector<Money>& weights) {
  // A Money unit is a hundredth of a cent, so a total divisible by 100 is handed out in cents,
  // other totals in single units.
  const qint64 step = total.units() % 100 == 0 ? 100 : 1;
  // The sign is set aside so that the division rounds down and no remainder is negative; it is put
  // back at the end.
  const bool negative = total < Money();
  const qint64 steps = (negative ? -total.units() : total.units()) / step;
  // The list must not be empty, as this sum is the divisor below. 128 bits hold steps times weight
  // where 64 could overflow.
  __int128 sum = 0;
  for (const Money& w : weights) sum += w.units();
  std::vector<qint64> parts(weights.size());
  std::vector<std::pair<__int128, size_t>> remainders;
  qint64 given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const __int128 product = __int128(steps) * weights[i].units();
    // 1000 cents over three equal weights give 333 each with equal remainders; one cent is left
    // and the first part becomes 334.
    parts[i] = qint64(product / sum);
    remainders.push_back({product % sum, i});
    given += parts[i];
  }
  std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Each division drops less than one step, so fewer steps are left than there are parts and the
  // index stays in range.
  for (qint64 k = 0; k < steps - given; ++k) ++parts[remainders[size_t(k)].second];
  std::vector<Money> out;
  for (qint64 p : parts) out.push_back(Money::fromUnits((negative ? -p : p) * step));
  return out;
}

// Each standing arrears settlement of the period with its stay's ward, and
// its arrears by column.
struct StayArrears {
  qint64 stay = 0, ward = 0;
  ArrearsRow row;
};

std::vector<StayArrears> ReadArrears(ProcCall& c) {
  Database& db = c.db();
  Binds binds{{QStringLiteral(":rvFrom"), c.text(QStringLiteral("AS_KSRQ00")) + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":rvTo"), c.text(QStringLiteral("AS_JSRQ00")) + c.text(QStringLiteral("AS_JSSJ00"))},
              {QStringLiteral(":rvFromDay"), c.text(QStringLiteral("AS_KSRQ00"))},
              {QStringLiteral(":rvToDay"), c.text(QStringLiteral("AS_JSRQ00"))}};
  // The left joins keep a settlement without lines; it comes back as one row with no code and no
  // amount.
  QString sql = QStringLiteral(
                    "select J.JZDH00, J.ZYID00, coalesce(J.DQBQ00, 0), J.QFJE00, trim(C.BH0000), case when %1 then 1 else 0 end,"
                    " sum(A.HJJE00)"
                    " from VW_ZY_BRQFXX J"
                    " left join ZY_JZSRMX A on A.JZDH00 = J.JZDH00"
                    " left join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                    " left join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                    " where J.CYRQ00 >= :rvFromDay and J.CYRQ00 <= :rvToDay"
                    " and J.CYRQ00 || J.CYSJ00 >= :rvFrom and J.CYRQ00 || J.CYSJ00 <= :rvTo")
                    .arg(income::DrugCondition(income::ItemLevel::Invoice));
  const qint64 ward = c.integer(QStringLiteral("AS_BQDM00"));
  if (ward != -1) {
    sql += QStringLiteral(" and J.DQBQ00 = :rvWard");
    binds.push_back({QStringLiteral(":rvWard"), ward});
  }
  // Ordering by code fixes the order of the weights, and with it which item gets a cent when
  // remainders are equal.
  sql += QStringLiteral(" group by J.JZDH00, J.ZYID00, coalesce(J.DQBQ00, 0), J.QFJE00, trim(C.BH0000),"
                        " case when %1 then 1 else 0 end order by J.JZDH00, trim(C.BH0000)")
             .arg(income::DrugCondition(income::ItemLevel::Invoice));
  struct Settled {
    qint64 stay = 0, ward = 0;
    Money arrears;
    std::vector<ItemShare> items;
  };
  std::map<qint64, Settled> settlements;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    Settled& s = settlements[q.value(0).toLongLong()];
    // Stay, ward and arrears repeat on each item row of the settlement, so they are assigned and
    // not summed.
    s.stay = q.value(1).toLongLong();
    s.ward = q.value(2).toLongLong();
    s.arrears = Money::fromVariant(q.value(3));
    const Money amount = Money::fromVariant(q.value(6));
    // An item netting to zero or less cannot be a weight. The settlement was entered above, so its
    // arrears stay even if no item remains.
    if (amount <= Money()) continue;
    bool numeric = false;
    const int code = q.value(4).toString().toInt(&numeric);
    // "07" goes to column 7; "130" and "A1" go to 0.
    s.items.push_back({numeric && code >= 1 && code <= kLastColumn ? code : 0, q.value(5).toInt() == 1, amount});
  }
  q.finish();
  // A stay settled owing twice in the period is one row.
  std::map<qint64, StayArrears> stays;
  for (const auto& [settlement, s] : settlements) {
    StayArrears& a = stays[s.stay];
    a.stay = s.stay;
    // With several settlements the ward of the highest settlement number stands, as the map runs
    // in ascending order.
    a.ward = s.ward;
    a.row.whole += s.arrears;
    std::vector<Money> weights;
    for (const ItemShare& i : s.items) weights.push_back(i.amount);
    if (weights.empty()) continue;
    const std::vector<Money> parts = Spread(s.arrears, weights);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (s.items[i].column != 0) a.row.columns[s.items[i].column] += parts[i];
      if (s.items[i].drug) a.row.drugs += parts[i];
    }
  }
  std::vector<StayArrears> out;
  for (auto& [stay, a] : stays) out.push_back(std::move(a));
  return out;
}

// The four fixed values stand in the order of the field names that run passes to
// InsertCountedItemRows.
income::CountedItemRow Counted(qint64 batch, qint64 key, const ArrearsRow& row) {
  return {{batch, key, row.whole.toVariant(), row.drugs.toVariant()}, row.columns};
}

void run(ProcCall& c, const QString& name, bool byWard) {
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const std::vector<StayArrears> stays = ReadArrears(c);
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  ArrearsRow total;
  std::map<qint64, ArrearsRow> wards;
  std::vector<income::CountedItemRow> rows;
  for (const StayArrears& s : stays) {
    // Summed from the stays in both modes, so the total does not depend on the grouping; without
    // stays it is zero.
    total.add(s.row);
    if (byWard) wards[s.ward].add(s.row);
    else rows.push_back(Counted(batch, s.stay, s.row));
  }
  for (const auto& [ward, row] : wards) rows.push_back(Counted(batch, ward, row));
  rows.push_back(Counted(batch, kTotalRow, total));
  income::InsertCountedItemRows(db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00")},
                                rows);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerDischargeArrears() {
  procs::registerProcedure({QStringLiteral("SP_ZY_CYBRQFTJ"), [](ProcCall& c) { run(c, QStringLiteral("SP_ZY_CYBRQFTJ"), false); }});
  procs::registerProcedure(
      {QStringLiteral("SP_ZY_CYBRQFTJBQ"), [](ProcCall& c) { run(c, QStringLiteral("SP_ZY_CYBRQFTJBQ"), true); }});
}

}  // namespace his::schema::procedures
