/*
 * Turns charge lines summed in the database into a table of departments by wards and writes it as
 * one numbered batch. One routine serves both registered procedures, a flag choosing the ordering
 * or the executing department. It numbers the wards into columns, builds one grouped query over
 * either of two sources, folds the result into rows and a total held in memory, and then writes
 * the column map and the rows. The numbering in columnOf ties the steps together: the fold, the
 * map rows and the insert's column list must all read the same one.
 */
#include "schema/procedures/reports/income/item_income_by_department.h"

#include <QSqlQuery>
#include <map>
#include <tuple>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Ward columns stop at 98 so that 99 stays free for the lines of no numbered ward, and both fit
// the two-digit column names.
constexpr int kOtherColumn = 99, kLastWardColumn = 98;
constexpr qint64 kTotalRow = 1, kNoDepartment = 0;
constexpr int kOwnRow = 1, kGroupRow = 2;

// A column missing from byColumn means zero and is written as zero. Every amount goes into
// byColumn and total together, so total stays the sum of the columns.
struct Row {
  std::map<int, Money> byColumn;
  Money total;
};

void itemIncome(ProcCall& c, bool executing) {
  const QString name = executing ? QStringLiteral("SP_ZY_TDXMTJ_JSBB01") : QStringLiteral("SP_ZY_TDXMTJ_JSBB00");
  // A refused period ends the call here, before a batch number is drawn or a row is written.
  if (!CheckReportWindow(c, name)) return;
  Database& db = c.db();
  const QString kind = c.text(QStringLiteral("AS_TJLB00")).trimmed();
  // Codes other than "02" and "03", an empty one included, fall back to the invoice level.
  const income::ItemLevel level = kind == QLatin1String("02")   ? income::ItemLevel::FirstLevel
                                  : kind == QLatin1String("03") ? income::ItemLevel::SecondLevel
                                                                : income::ItemLevel::Invoice;
  const QString item = c.text(QStringLiteral("AS_BH0000")).trimmed();
  const QString branch = c.text(QStringLiteral("AS_YYID00")).trimmed();
  // The executing-department report never reads AS_YSZBZ0, so it has no group rows whatever the
  // caller passes.
  const bool groups = !executing && c.text(QStringLiteral("AS_YSZBZ0")).trimmed() == QLatin1String("1");
  const bool byCharge = c.text(QStringLiteral("AS_JSJZ00")).trimmed() == QLatin1String("1");
  const QString fromDay = c.text(QStringLiteral("AS_KSRQ00")), toDay = c.text(QStringLiteral("AS_JSRQ00"));
  const QString fromTime = c.text(QStringLiteral("AS_KSSJ00")), toTime = c.text(QStringLiteral("AS_JSSJ00"));

  // The wards' columns, in code order, as this run numbers them.
  std::map<qint64, int> columnOf;
  QStringList wardNames;
  QSqlQuery w = db.select(QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '9' and FLAG00 = '1'"
                                         " order by coalesce(BH0000, ''), BMBH00"));
  // Columns count from 1 and the names are appended in step, so the name of column n sits at
  // wardNames[n - 1]. Wards past the 98th get no entry in columnOf, and their lines fall into
  // column 99.
  while (w.next() && int(columnOf.size()) < kLastWardColumn) {
    columnOf.emplace(w.value(0).toLongLong(), int(columnOf.size()) + 1);
    wardNames << w.value(1).toString().trimmed();
  }
  w.finish();

  Binds binds;
  QString sql;
  const QString department = executing ? QStringLiteral("A.ZXKS00") : QStringLiteral("A.KDKS00");
  // Both sources must yield the same four fields in the same order (department, group, ward, sum),
  // since the fold below reads them by position. The charged lines come as separate from and where
  // parts so that the item and group joins can go between them.
  if (byCharge) {
    income::IncomeScope scope;
    scope.fromDay = fromDay;
    scope.fromTime = fromTime;
    scope.toDay = toDay;
    scope.toTime = toTime;
    scope.branch = branch;
    scope.withStay = true;
    const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("ti"));
    sql = QStringLiteral("select %1, %2, %3, sum(A.HJJE00)").arg(department, groups ? QStringLiteral("G.YSZID0") : QStringLiteral("null"),
                                                                 income::WardOf()) +
          lines.from + income::ItemJoin(level) +
          (groups ? QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00") : QString()) + lines.where;
  } else {
    sql = QStringLiteral("select %1, %2, A.KDBQ00, sum(A.HJJE00) from VW_ZY_JSSRMX A")
              .arg(department, groups ? QStringLiteral("G.YSZID0") : QStringLiteral("null")) +
          income::ItemJoin(level) + (groups ? QStringLiteral(" left join ZS_YSZYS0 G on G.YGBH00 = A.KDYS00") : QString());
    // The branch is tested on the ordering department KDKS00 even when the rows are by executing
    // department. Being an inner join, it drops the lines whose department is of another branch.
    if (!branch.isEmpty() && branch != QLatin1String("0")) {
      sql += QStringLiteral(" join BM_BMBM00 I on I.BMBH00 = A.KDKS00 and trim(I.YYID00) = :tiBranch");
      binds.push_back({QStringLiteral(":tiBranch"), branch});
    }
    // Day and time are joined and compared as text, which follows time order only while both keep
    // a fixed width. The period is thus one continuous span, not the same hours of each day.
    sql += QStringLiteral(" where A.JZRQ00 >= :tiFromDay and A.JZRQ00 <= :tiToDay and A.JZRQ00 || A.JZSJ00 >= :tiFrom"
                          " and A.JZRQ00 || A.JZSJ00 <= :tiTo");
    binds.push_back({QStringLiteral(":tiFromDay"), fromDay});
    binds.push_back({QStringLiteral(":tiToDay"), toDay});
    binds.push_back({QStringLiteral(":tiFrom"), fromDay + fromTime});
    binds.push_back({QStringLiteral(":tiTo"), toDay + toTime});
  }
  // The condition is appended with "and", so it relies on a where clause already standing in
  // either branch.
  if (!item.isEmpty() && item != QLatin1String("00")) {
    sql += QStringLiteral(" and ") + income::ItemCode(level) + QStringLiteral(" = :tiItem");
    binds.push_back({QStringLiteral(":tiItem"), item});
  }
  // Grouping has to repeat the very expressions selected above, so the ward expression is chosen
  // by the same flag as the source.
  const QString ward = byCharge ? income::WardOf() : QStringLiteral("A.KDBQ00");
  sql += QStringLiteral(" group by ") + department + (groups ? QStringLiteral(", G.YSZID0, ") : QStringLiteral(", ")) + ward;

  // Rows by department and group (0 a department's own row), and the total.
  std::map<std::pair<qint64, qint64>, Row> rows;
  Row total;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    const qint64 dept = q.value(0).isNull() ? kNoDepartment : q.value(0).toLongLong();
    const auto at = columnOf.find(q.value(2).toLongLong());
    const int column = q.value(2).isNull() || at == columnOf.end() ? kOtherColumn : at->second;
    const Money amount = Money::fromVariant(q.value(3));
    // The department's own row is kept under group -1, a key no group uses, and takes each amount
    // whether or not groups are asked for. Several result rows can land in column 99, hence adding
    // rather than assigning.
    for (Row* r : {&rows[{dept, -1}], &total}) {
      r->byColumn[column] += amount;
      r->total += amount;
    }
    // Group rows repeat amounts already in the department's own row, so adding up all the rows of
    // a department would count them twice. Doctors of no group are gathered under 0.
    if (groups) {
      const qint64 group = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
      Row& g = rows[{dept, group}];
      g.byColumn[column] += amount;
      g.total += amount;
    }
  }
  q.finish();
  // The groups' display order.
  std::map<qint64, int> groupOrder;
  if (groups) {
    QSqlQuery o = db.select(QStringLiteral("select YSZID0, coalesce(XSXH00, 0) from ZS_YSZ000"));
    while (o.next()) groupOrder[o.value(0).toLongLong()] = o.value(1).toInt();
  }

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // Column 7, for example, is recorded as "07", which matches the name GHKS07 built for the
  // insert.
  for (const auto& [wardNo, column] : columnOf)
    db.exec(QStringLiteral("insert into BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSBH, GHKSMC) values (:id, :bh, :ward, :name)"),
            {{QStringLiteral(":id"), batch},
             {QStringLiteral(":bh"), QStringLiteral("%1").arg(column, 2, 10, QLatin1Char('0'))},
             {QStringLiteral(":ward"), QString::number(wardNo)},
             {QStringLiteral(":name"), wardNames.value(column - 1)}});
  QStringList columns{QStringLiteral("ID0000"), QStringLiteral("DYID00"), QStringLiteral("GHKS199"), QStringLiteral("GHKS200"),
                      QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00")};
  // Only columns that have a ward are named in the insert; with 12 wards it lists GHKS01 to GHKS12
  // and then GHKS99.
  for (int col = 1; col <= int(columnOf.size()); ++col) columns << QStringLiteral("GHKS%1").arg(col, 2, 10, QLatin1Char('0'));
  columns << QStringLiteral("GHKS99");
  QStringList places;
  // Each placeholder is the column's name after a colon, so the names bound in write must be
  // formatted exactly like those in columns.
  for (const QString& col : columns) places << QLatin1Char(':') + col;
  const QString insert = QStringLiteral("insert into BM_GHKSTJ (%1) values (%2)")
                             .arg(columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
  // Binds a value for each placeholder, putting a zero amount where the row has nothing in that
  // column.
  const auto write = [&](qint64 dept, int kindOfRow, const QVariant& group, const QString& order, const Row& r) {
    Binds values{{QStringLiteral(":ID0000"), batch},        {QStringLiteral(":DYID00"), dept},
                 {QStringLiteral(":GHKS199"), kindOfRow},   {QStringLiteral(":GHKS200"), group},
                 {QStringLiteral(":GHRQ00"), order},        {QStringLiteral(":XMHJ00"), r.total.toVariant()}};
    for (int col = 1; col <= int(columnOf.size()); ++col) {
      const auto v = r.byColumn.find(col);
      values.push_back({QStringLiteral(":GHKS%1").arg(col, 2, 10, QLatin1Char('0')),
                        (v == r.byColumn.end() ? Money() : v->second).toVariant()});
    }
    const auto other = r.byColumn.find(kOtherColumn);
    values.push_back({QStringLiteral(":GHKS99"), (other == r.byColumn.end() ? Money() : other->second).toVariant()});
    db.exec(insert, values);
  };
  const QVariant none(QMetaType(QMetaType::LongLong));
  // With no lines found no row is written, not even the total, yet the caller still gets a batch
  // number and its column map.
  if (!rows.empty()) write(kTotalRow, kOwnRow, none, QStringLiteral("0"), total);
  for (const auto& [key, r] : rows) {
    const auto& [dept, group] = key;
    // A department's rows together: its own first, then its groups.
    const QString base = QStringLiteral("%1").arg(dept, 10, 10, QLatin1Char('0'));
    // The map sorts by department and then group, so -1 brings the own row before the group rows.
    if (group < 0) {
      write(dept, kOwnRow, none, base + QStringLiteral("|0"), r);
    } else {
      // Zero padding makes the text order equal the numeric one. Department 12 with group 5 of
      // display order 3 gives "0000000012|1|00000003|0000000005". Lines of no group take 99999999
      // to come last, and a group not found in ZS_YSZ000 takes 0.
      const int order = group == 0 ? 99999999 : groupOrder[group];
      write(dept, kGroupRow, group == 0 ? none : QVariant(group),
            base + QStringLiteral("|1|%1|%2").arg(order, 8, 10, QLatin1Char('0')).arg(group, 10, 10, QLatin1Char('0')), r);
    }
  }
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerItemIncomeReports() {
  procs::registerProcedure({QStringLiteral("SP_ZY_TDXMTJ_JSBB00"), [](ProcCall& c) { itemIncome(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_TDXMTJ_JSBB01"), [](ProcCall& c) { itemIncome(c, true); }});
}

}  // namespace his::schema::procedures
