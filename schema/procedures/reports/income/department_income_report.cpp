/*
 * Both reports begin with linesOf, which checks the codes and turns them into SQL pieces: the item
 * level, the amount, the row key and a from-where text with its binds. list groups those lines in
 * one query, orders them in memory by item and department, and writes the detail, subtotal and
 * total rows itself. crossTab passes the same pieces to income::WriteItemCrossTab and then marks
 * the total row. When linesOf returns nothing the call has already been failed, so the caller only
 * has to return.
 */
#include "schema/procedures/reports/income/department_income_report.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <optional>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// An exact comparison without trimming, so a code with a blank around it is refused.
bool oneOf(const QString& v, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == QLatin1String(a); });
}

// from holds the joins and the where clause too, and its placeholders are filled from binds, so
// the two must be passed on together. key and amount are SQL expressions, pasted into the select
// and group by lists.
struct Lines {
  QString from, key;
  Binds binds;
  income::ItemLevel level = income::ItemLevel::Invoice;
  QString amount;
  bool byGroup = false;
};

// The lines both procedures count, or nullopt with the call failed.
std::optional<Lines> linesOf(ProcCall& c, const QString& name) {
  if (!CheckReportWindow(c, name)) return std::nullopt;
  const QString level = c.text(QStringLiteral("as_TJLB00")), grouping = c.text(QStringLiteral("as_KSLB00"));
  const QString part = c.text(QStringLiteral("as_JZLB00"));
  if (!oneOf(level, {"0", "1", "2"}) || !oneOf(grouping, {"0", "1", "2"}) || !oneOf(part, {"0", "1", "2", "3"})) {
    c.fail(QStringLiteral("统计条件不正确!"),
           name + QStringLiteral(": as_TJLB00=%1 as_KSLB00=%2 as_JZLB00=%3").arg(level, grouping, part));
    return std::nullopt;
  }
  Lines out;
  // The check above has left only three values, so the last branch can only be "2".
  out.level = level == QLatin1String("0")   ? income::ItemLevel::Invoice
              : level == QLatin1String("1") ? income::ItemLevel::FirstLevel
                                            : income::ItemLevel::SecondLevel;
  out.amount = income::AmountColumn(income::AmountPartOf(part));
  out.byGroup = grouping == QLatin1String("2");
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("as_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("as_JSSJ00"));
  scope.branch = c.text(QStringLiteral("as_YYID00"));
  const QString category = c.text(QStringLiteral("as_YBMC00"));
  // This label stands for everybody and is not a category name, so the scope's insuranceName is
  // left unset for it.
  if (category != QStringLiteral("所有病人")) scope.insuranceName = category;
  const income::IncomeLines lines = income::ChargedIncome(scope, out.binds);
  QString join, where = lines.where;
  if (out.byGroup) {
    // The left join keeps lines whose doctor belongs to no group, and the coalesce files them
    // under 0; an inner join would lose their money from the totals.
    out.key = QStringLiteral("coalesce(G.YSZID0, 0)");
    join = QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00");
    const qint64 group = c.integer(QStringLiteral("ad_YSZID0"));
    if (group != -1) {
      where += QStringLiteral(" and G.YSZID0 = :group");
      out.binds.emplace_back(QStringLiteral(":group"), group);
    }
  } else {
    // The filter below reuses this whole expression, coalesce included, so asking for department 0
    // finds the lines that have none.
    out.key = grouping == QLatin1String("0") ? QStringLiteral("coalesce(A.KDKS00, 0)") : QStringLiteral("coalesce(A.ZXKS00, 0)");
    const qint64 department = c.integer(QStringLiteral("as_KSBH00"));
    if (department != -1) {
      where += QStringLiteral(" and ") + out.key + QStringLiteral(" = :department");
      out.binds.emplace_back(QStringLiteral(":department"), department);
    }
  }
  // The order matters: the where text has to follow every join, so the group join is held back in
  // its own string until here.
  out.from = lines.from + income::ItemJoin(out.level) + join + where;
  return out;
}

// The departments' (groups') names and their order.
struct Key {
  QString name;
  int rank = 0;
};
// Ranks count up from 1 in the order of the query. Groups without XSXH00 sort as 0, while
// departments without BH0000 come after those that have one. The id as last sort column keeps the
// order the same from run to run.
QHash<qint64, Key> keysOf(Database& db, bool byGroup) {
  QHash<qint64, Key> out;
  QSqlQuery q = db.select(byGroup ? QStringLiteral("select YSZID0, YSZMC0 from ZS_YSZ000 order by coalesce(XSXH00, 0), YSZMC0, YSZID0")
                                  : QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 order by case when BH0000 is null then 1 else 0 end, BH0000, BMBH00"));
  int rank = 0;
  while (q.next()) out.insert(q.value(0).toLongLong(), {q.value(1).toString().trimmed(), ++rank});
  return out;
}

// The query returns its groups unordered, so the two nested maps do the sorting: the outer one by
// item, the inner one by department rank.
void list(ProcCall& c) {
  const auto lines = linesOf(c, QStringLiteral("SP_ZY_KSSRHZ_RBB000"));
  if (!lines) return;
  Database& db = c.db();
  const QString code = income::ItemCode(lines->level);
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, %3, sum(%4)").arg(code, income::ItemName(lines->level), lines->key, lines->amount) +
                              lines->from + QStringLiteral(" group by %1, %2, %3").arg(code, income::ItemName(lines->level), lines->key),
                          lines->binds);
  struct Item {
    QString name;
    std::map<std::pair<int, qint64>, Money> byKey;  // (rank, key)
    Money total;
  };
  // Items in code order; lines of no item of the level last, as "其它".
  std::map<std::pair<bool, QString>, Item> items;
  const QHash<qint64, Key> keys = keysOf(db, lines->byGroup);
  while (q.next()) {
    const bool none = q.value(0).isNull();
    // false sorts before true, which puts the lines without an item behind every code. Codes that
    // differ only by outer blanks meet in one entry, and their amounts add up.
    Item& item = items[{none, none ? QString() : q.value(0).toString().trimmed()}];
    item.name = none ? QStringLiteral("其它") : q.value(1).toString().trimmed();
    const qint64 key = q.value(2).toLongLong();
    // Known departments come first by rank, then those missing from the master table at
    // 1073741823, and key 0 last at 1073741824. Unknown ones share a rank, so the key in the pair
    // keeps them apart.
    const int rank = key == 0 ? 1 << 30 : keys.value(key, {QString(), (1 << 30) - 1}).rank;
    const Money amount = Money::fromVariant(q.value(3));
    item.byKey[{rank, key}] += amount;
    item.total += amount;
  }
  q.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_MZSRTJ_ID0000"));
  const QString insert = QStringLiteral("insert into BM_MZSRTJ (ID0000, XMBH01, XMBH02, XMMC01, XMMC02, XMJE01, BZ0000)"
                                        " values (:id, :item, :row, :name, :department, :amount, 'N')");
  const auto write = [&](const QString& item, const QString& row, const QString& name, const QVariant& department,
                         const Money& amount) {
    db.exec(insert, {{QStringLiteral(":id"), batch},
                     {QStringLiteral(":item"), item},
                     {QStringLiteral(":row"), row},
                     {QStringLiteral(":name"), name},
                     {QStringLiteral(":department"), department},
                     {QStringLiteral(":amount"), amount.toVariant()}});
  };
  int n = 0;
  Money all;
  for (const auto& [itemCode, item] : items) {
    // Padded with zeros so that sorting as text gives the numeric order: the seventh item is
    // 00007, and its third department row 100003. The subtotal's "9" then falls after every row
    // starting with "1", and the total's "99999" after the items.
    const QString order = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
    int r = 0;
    for (const auto& [rankKey, amount] : item.byKey) {
      const qint64 key = rankKey.second;
      // An unknown key yields an empty name here, so it gets the same label as a department whose
      // name is blank.
      QString department = keys.value(key).name;
      if (key == 0) department = QStringLiteral("其 它");
      else if (department.isEmpty()) department = lines->byGroup ? QStringLiteral("无对应医生组") : QStringLiteral("无对应科室");
      write(order, QStringLiteral("1%1").arg(++r, 5, 10, QLatin1Char('0')), item.name, department, amount);
    }
    write(order, QStringLiteral("9"), item.name, QStringLiteral(" 小计"), item.total);
    all += item.total;
  }
  // Written even when no line matched. The typed null leaves XMMC02 without a value on this row.
  write(QStringLiteral("99999"), QStringLiteral("9"), QStringLiteral("合 计"), QVariant(QMetaType(QMetaType::QString)), all);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// The rows and their column map are numbered from different sequences, so both numbers go back to
// the caller; neither can be derived from the other.
void crossTab(ProcCall& c) {
  const auto lines = linesOf(c, QStringLiteral("SP_ZY_KSSRHZ_RBB001"));
  if (!lines) return;
  Database& db = c.db();
  income::ItemCrossTab t;
  t.batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  t.mapBatch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  t.from = lines->from;
  t.binds = lines->binds;
  t.key = lines->key;
  t.level = lines->level;
  t.amount = lines->amount;
  // 75 columns here and 12 more below make 87. The 76th item in code order therefore lands in
  // SFXM87, skipping the columns kept for the window.
  t.columns = income::ColumnRange(1, 75);
  for (int n : income::ColumnRange(87, 98)) t.columns.push_back(n);
  income::WriteItemCrossTab(db, t);
  // Has to follow WriteItemCrossTab, as it updates the total row of this batch.
  db.exec(QStringLiteral("update BM_YYSFTJ set SFXM100 = 1 where ID0000 = :id and BMBH00 = 999999999"),
          {{QStringLiteral(":id"), t.batch}});
  c.set(QStringLiteral("ad_ID0000"), t.batch);
  c.set(QStringLiteral("AD_ID0001"), t.mapBatch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerDepartmentIncomeReports() {
  procs::registerProcedure({QStringLiteral("SP_ZY_KSSRHZ_RBB000"), list});
  procs::registerProcedure({QStringLiteral("SP_ZY_KSSRHZ_RBB001"), crossTab});
}

}  // namespace his::schema::procedures
