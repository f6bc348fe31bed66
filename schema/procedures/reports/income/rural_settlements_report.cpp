/*
 * Sums settlements of the insurance categories flagged SFXNH0 by ward and category, with a block
 * for the hospital as a whole. Each settlement read is added to its ward's block and to block 0,
 * while the categories and wards met are noted on the way. Only after the last one are categories
 * and wards given their places, since these depend on which of them occurred. The blocks are then
 * written category by category, each closed by its total row.
 */
#include "schema/procedures/reports/income/rural_settlements_report.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Used as the key of a block's total row, so that it sorts after the category places, which count
// up from 1.
constexpr int kTotalRow = 999;

// The stays are held as a set of numbers, not a count, so a stay settled several times in the
// period counts once.
struct Figures {
  Money charges, own, fund;
  std::set<qint64> stays;
};

void ruralSettlements(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_XNHBRJSTJ");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  Binds binds{{QStringLiteral(":fd"), fromDay},
              {QStringLiteral(":td"), toDay},
              {QStringLiteral(":f"), fromDay + c.text(QStringLiteral("AS_KSSJ00"))},
              {QStringLiteral(":t"), toDay + c.text(QStringLiteral("AS_JSSJ00"))}};
  // The inner join on category and fee category together is what limits the report to flagged
  // categories; the left join on the ward keeps settlements whose ward is not found.
  QString sql = QStringLiteral(
      "select W.BMBH00, W.BMMC00, W.BH0000, Y.YBLB00, Y.YBMC00, coalesce(Y.PXH000, 0), B.ZYID00, B.QXBZ00, B.BRZJE0, B.ZFJE00,"
      " B.XNHZF0 from VW_ZY_JSBBXX B join IC_YBBRLB Y on Y.YBLB00 = B.YBLB00 and Y.FBBH00 = B.FBBH00 and Y.SFXNH0 = '1'"
      " join ZY_BRXXB0 S on S.ZYID00 = B.ZYID00 left join BM_BMBM00 W on W.BMBH00 = S.DQBQ00"
      " where B.JZRQ00 >= :fd and B.JZRQ00 <= :td and B.JZRQ00 || B.JZSJ00 >= :f and B.JZRQ00 || B.JZSJ00 <= :t");
  const QString trauma = c.text(QStringLiteral("AS_WSQK00")).trimmed();
  // "1" keeps the stays whose diagnosis is marked SFWS00 in ZS_ICD900, "2" those where it is not,
  // and other values set no condition. The discharge diagnosis is used, or the admission one where
  // that is blank.
  if (trauma == QLatin1String("1") || trauma == QLatin1String("2"))
    sql += QStringLiteral(" and %1 (select 1 from ZS_ICD900 D where D.ICD900 = coalesce(nullif(trim(S.CYZD00), ''), trim(S.RYZD00))"
                          " and D.SFWS00 = '1')")
               .arg(trauma == QLatin1String("1") ? QStringLiteral("exists") : QStringLiteral("not exists"));

  // Figures by block (0 the hospital, else the ward) and category.
  std::map<qint64, std::map<QString, Figures>> blocks;
  std::map<QString, std::pair<int, QString>> categories;  // code: its order, its name
  std::map<qint64, std::pair<QString, QString>> wards;     // number: its code, its name
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    const qint64 ward = q.value(0).toLongLong();
    wards[ward] = {q.value(2).toString().trimmed(), q.value(1).toString().trimmed()};
    const QString category = q.value(3).toString().trimmed();
    categories[category] = {q.value(5).toInt(), q.value(4).toString().trimmed()};
    for (qint64 block : {qint64(0), ward}) {
      Figures& f = blocks[block][category];
      f.charges += Money::fromVariant(q.value(8));
      f.own += Money::fromVariant(q.value(9));
      f.fund += Money::fromVariant(q.value(10));
      // A settlement with QXBZ00 "1" adds its amounts but does not count its stay, so a block can
      // have amounts and no stays.
      if (q.value(7).toString() != QLatin1String("1")) f.stays.insert(q.value(6).toLongLong());
    }
  }
  q.finish();
  // The categories' places, in their display order.
  std::vector<std::pair<std::pair<int, QString>, QString>> ordered;
  for (const auto& [code, info] : categories) ordered.push_back({{info.first, code}, info.second});
  // Sorted by display order and then by code, which settles the place of categories sharing an
  // order number.
  std::sort(ordered.begin(), ordered.end());
  // The wards' places, in their code order.
  std::vector<std::pair<QString, qint64>> wardOrder;
  for (const auto& [number, info] : wards) wardOrder.push_back({info.first, number});
  std::sort(wardOrder.begin(), wardOrder.end());
  // Places start at 1 because 0 marks the hospital's block.
  std::map<qint64, int> wardPlace;
  for (size_t i = 0; i < wardOrder.size(); ++i) wardPlace[wardOrder[i].second] = int(i) + 1;

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  const auto write = [&](qint64 block, int key, const QString& label, const Figures& f) {
    const int stays = int(f.stays.size());
    // Rounded to whole cents: charges of 1000.00 over 3 stays give 33333 cents, 333.33. Without
    // stays the average is 0, which also avoids dividing by zero.
    const Money average = stays > 0 ? Money::fromCents(qRound64(f.charges.toDouble() * 100 / stays)) : Money();
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHRQ00, GHKS01, BEIZHU, XMHJ00, GHKS11, GHKS12, GHKS13, GHKS14)"
                           " values (:id, :place, :ward, :key, :label, :charges, :stays, :own, :fund, :average)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":place"), block == 0 ? 0 : wardPlace[block]},
             {QStringLiteral(":ward"), block == 0 ? QStringLiteral("病区合计") : wards[block].second},
             {QStringLiteral(":key"), key},
             {QStringLiteral(":label"), label},
             {QStringLiteral(":charges"), f.charges.toVariant()},
             {QStringLiteral(":stays"), stays},
             {QStringLiteral(":own"), f.own.toVariant()},
             {QStringLiteral(":fund"), f.fund.toVariant()},
             {QStringLiteral(":average"), average.toVariant()}});
  };
  for (const auto& [block, byCategory] : blocks) {
    Figures total;
    for (size_t i = 0; i < ordered.size(); ++i) {
      const auto found = byCategory.find(ordered[i].first.second);
      // Places are common to all blocks, so a category has the same key everywhere and a ward
      // lacking it leaves a gap: with three categories, a ward having the first and third writes
      // keys 1 and 3.
      if (found == byCategory.end()) continue;
      write(block, int(i) + 1, ordered[i].second, found->second);
      total.charges += found->second.charges;
      total.own += found->second.own;
      total.fund += found->second.fund;
      // The sets are merged rather than their sizes added, so a stay settled under two categories
      // counts once in the total, which may be less than the sum of the rows above. The average is
      // then worked out afresh from the merged figures.
      total.stays.insert(found->second.stays.begin(), found->second.stays.end());
    }
    write(block, kTotalRow, QStringLiteral("合计"), total);
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerRuralSettlementsReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_XNHBRJSTJ"), ruralSettlements});
}

}  // namespace his::schema::procedures
