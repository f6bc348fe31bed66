/*
 * Sums the inpatient charges of a list of equipment items by department and writes them as one
 * batch of BM_YYSFTJ rows. The procedure checks its inputs, loads and numbers the equipment items,
 * maps chargeable items to them, writes the column captions, then adds the charge lines up into
 * rows, subtotals and a total. The maps hold positions in the equipment vector, not item ids, so
 * the vector must keep its order once the mapping has been built.
 */
#include "schema/procedures/reports/income/equipment_income.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999;
constexpr int kLastColumn = 129;
const char* const kDictionary = "万元设备诊疗项目对应";

struct Equipment {
  qint64 id = 0;
  QString name;
  Money price;
  int column = 0;  // 0: past the columns
};

// Only a column that received an amount has an entry. The whole also takes amounts past the last
// column, so it can differ from the sum of the columns and has to be carried separately when rows
// are merged.
struct Row {
  std::map<int, Money> columns;
  Money whole;
  void add(int column, const Money& m) {
    if (column != 0) columns[column] += m;
    whole += m;
  }
  void add(const Row& o) {
    for (const auto& [c, m] : o.columns) columns[c] += m;
    whole += o.whole;
  }
};

// A department's row of an equipment item, its subtotal (kind 1) or the total (kind 2).
income::CountedItemRow Counted(qint64 batch, qint64 key, const QString& name, const QVariant& price, int kind, const Row& row) {
  // The values stand in the order of the column names given to InsertCountedItemRows: kind lands
  // in SFXM198, and the closing 0 in SFXM199 tells these rows from the captions, which carry 1
  // there.
  return {{batch, key, name, price, row.whole.toVariant(), kind, 0}, row.columns};
}

void equipmentIncome(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YLSBTJ");
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString kind = c.text(QStringLiteral("ad_TJLX00")).trimmed(), basis = c.text(QStringLiteral("ad_TJFS00")).trimmed();
  const QString detail = QStringLiteral("%1: TJLX00=%2 TJFS00=%3").arg(name, kind, basis);
  if (kind != QLatin1String("-1") && kind != QLatin1String("0") && kind != QLatin1String("1"))
    return c.fail(QStringLiteral("统计类型不正确!"), detail);
  if (basis != QLatin1String("0") && basis != QLatin1String("1")) return c.fail(QStringLiteral("统计方式不正确!"), detail);
  const bool byTreatment = basis == QLatin1String("1");

  // The equipment items of the kind, in id order, and their columns.
  std::vector<Equipment> equipment;
  QSqlQuery q = db.select(QStringLiteral("select BH0000, MC0000, DJ0000 from BM_TYZD00 where ZDMC00 = :d and LBBZ00 = :k"),
                          {{QStringLiteral(":d"), QString::fromUtf8(kDictionary)}, {QStringLiteral(":k"), basis}});
  while (q.next()) {
    bool numeric = false;
    const qint64 id = q.value(0).toString().trimmed().toLongLong(&numeric);
    if (numeric) equipment.push_back({id, q.value(1).toString().trimmed(), Money::fromVariant(q.value(2)), 0});
  }
  q.finish();
  std::sort(equipment.begin(), equipment.end(), [](const Equipment& a, const Equipment& b) { return a.id < b.id; });
  // std::unique drops only equal neighbours, so the sort by id has to come first. Removing repeats
  // before the numbering keeps one id from taking two columns.
  equipment.erase(std::unique(equipment.begin(), equipment.end(), [](const Equipment& a, const Equipment& b) { return a.id == b.id; }),
                  equipment.end());
  // Positions 0 to 128 get columns 1 to 129; the item at position 129 keeps column 0.
  for (size_t i = 0; i < equipment.size() && int(i) < kLastColumn; ++i) equipment[i].column = int(i) + 1;

  // Each chargeable item counted and the equipment item it counts under.
  std::map<qint64, size_t> under;
  if (byTreatment) {
    // Ascending id order is what lets emplace favour the lowest item: if items 5 and 9 both map to
    // chargeable item 40, then 40 stays with 5.
    for (size_t i = 0; i < equipment.size(); ++i) {
      QSqlQuery m = db.select(QStringLiteral("select SFXMID from ZS_ZLXMSF where ZLXMID = :z"), {{QStringLiteral(":z"), equipment[i].id}});
      while (m.next()) under.emplace(m.value(0).toLongLong(), i);  // the lowest mapped item keeps it
      m.finish();
    }
  } else {
    for (size_t i = 0; i < equipment.size(); ++i) under.emplace(equipment[i].id, i);
  }

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  {
    QStringList tuples;
    Binds binds;
    for (const Equipment& e : equipment) {
      if (e.column == 0) continue;
      const QString p = QStringLiteral(":e%1_").arg(e.column);
      tuples << QStringLiteral("(%1id, 0, %1name, %1n, 1)").arg(p);
      binds.push_back({p + QStringLiteral("id"), batch});
      binds.push_back({p + QStringLiteral("name"), e.name});
      binds.push_back({p + QStringLiteral("n"), e.column});
    }
    // Without equipment items there are no tuples, and an insert with nothing after "values" would
    // be a syntax error.
    if (!tuples.isEmpty())
      db.exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, BMMC00, SFXM198, SFXM199) values ") + tuples.join(QLatin1Char(',')),
              binds);
  }

  // The department's rows by equipment item; outpatients have no charges here.
  std::map<qint64, std::map<size_t, Row>> departments;
  // An empty mapping would put an empty "in ()" list into the query below. In either skipped case
  // no department is filled, and the batch ends with a zero total row.
  if (kind != QLatin1String("0") && !under.empty()) {
    income::IncomeScope scope;
    scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
    scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
    scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
    scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
    Binds binds;
    const income::IncomeLines lines = income::ChargedIncome(scope, binds);
    // The items are numbers read from the mapping, written as such: bound,
    // they hide from PostgreSQL's planner how few lines they pick.
    QStringList items;
    for (const auto& [item, at] : under) items << QString::number(item);
    // The mapped items' lines are a few thousand index look-ups; PostgreSQL
    // would share them out to parallel workers whose start costs several
    // times the look-ups. Only for this run's transaction.
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("set local max_parallel_workers_per_gather = 0"));
    // nullif turns an executing department of 0 into null so that coalesce moves on: ZXKS00 0 with
    // KDKS00 12 gives 12, and a line with neither falls under department 0.
    QSqlQuery l = db.select(QStringLiteral("select coalesce(nullif(A.ZXKS00, 0), A.KDKS00, 0), A.XMBH00, sum(A.HJJE00)") + lines.from +
                                lines.where + QStringLiteral(" and A.XMBH00 in (") + items.join(QLatin1Char(',')) +
                                QStringLiteral(") group by coalesce(nullif(A.ZXKS00, 0), A.KDKS00, 0), A.XMBH00"),
                            binds);
    while (l.next()) {
      const auto found = under.find(l.value(1).toLongLong());
      if (found == under.end()) continue;
      // Several chargeable items can lead to one position, so their sums meet in the same Row:
      // items 40 and 41 under one equipment item make one output row per department.
      departments[l.value(0).toLongLong()][found->second].add(equipment[found->second].column, Money::fromVariant(l.value(2)));
    }
    l.finish();
  }
  Row total;
  std::vector<income::CountedItemRow> out;
  for (const auto& [department, rows] : departments) {
    Row subtotal;
    for (const auto& [at, row] : rows) {
      const Equipment& e = equipment[at];
      out.push_back(Counted(batch, department, e.name, e.price.toString(2), 0, row));
      subtotal.add(row);
    }
    out.push_back(Counted(batch, department, QStringLiteral("小计"), QVariant(QString()), 1, subtotal));
    // The total is built from subtotals alone, so each amount enters it once.
    total.add(subtotal);
  }
  out.push_back(Counted(batch, kTotalRow, QStringLiteral("合计"), QVariant(QString()), 2, total));
  income::InsertCountedItemRows(db,
                                {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("BMMC00"), QStringLiteral("SJYSXM"),
                                 QStringLiteral("XMHJ00"), QStringLiteral("SFXM198"), QStringLiteral("SFXM199")},
                                out);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerEquipmentIncome() { procs::registerProcedure({QStringLiteral("SP_ZY_YLSBTJ"), equipmentIncome}); }

}  // namespace his::schema::procedures
