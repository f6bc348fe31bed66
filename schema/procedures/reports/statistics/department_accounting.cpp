/*
 * Both report procedures run through one function that checks the parameters, reads the charged
 * lines once, already summed by two departments, doctor and item code, and builds the report rows
 * in memory. The sums go into maps sorted by department pair and doctor; the item codes are then
 * given columns, and a single pass over the sorted rows writes the lines, subtotals and totals.
 * That pass depends on the map order to see where a group ends. All rows are gathered first and
 * inserted together under one batch number.
 */
#include "schema/procedures/reports/statistics/department_accounting.h"

#include <QSqlQuery>
#include <map>
#include <set>
#include <tuple>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// Bounds the SFXMnn item columns. SFXM99 and SFXM101 to SFXM105 hold keys and sums here, so the
// item columns must stay below 99.
constexpr int kColumns = 60;
// Stand in for a department or doctor on the summary rows. kTotal is also the order number of
// subtotals and department totals, which places them behind rows counted from 1.
constexpr qint64 kSubtotal = 9999, kTotal = 99999, kWhole = 999999;

// The amounts of one output row or of a running total. The columns are sparse: an item without an
// amount has no entry, and add() creates the ones the target still lacks.
struct Sums {
  Money total, drugs[3];
  std::map<int, Money> columns;
  void add(const Sums& s) {
    total += s.total;
    for (int i = 0; i < 3; ++i) drugs[i] += s.drugs[i];
    for (const auto& [c, m] : s.columns) columns[c] += m;
  }
};

void departmentAccounting(ProcCall& c, bool discharged) {
  const QString name = discharged ? QStringLiteral("SP_ZY_FKHSTJ_CYBRTJ") : QStringLiteral("SP_ZY_FKHSTJ");
  if (!CheckReportWindow(c, name)) return;
  const QString side = c.text(QStringLiteral("as_KDZXKS")), group = c.text(QStringLiteral("as_SFCY00")),
                shape = c.text(QStringLiteral("as_TJFS00")), kind = c.text(QStringLiteral("as_TJHSFS"));
  // Unknown codes must stop here, because the later choices test single values and let the rest
  // fall through: a kind of "3" would silently report the second level.
  if (!QStringList{"0", "1"}.contains(side) || !QStringList{"0", "1", "2"}.contains(group) ||
      !QStringList{"0", "1"}.contains(shape) || !QStringList{"0", "1", "2"}.contains(kind))
    return c.fail(QStringLiteral("统计条件不正确!"),
                  QStringLiteral("%1: KDZXKS=%2 SFCY00=%3 TJFS00=%4 TJHSFS=%5").arg(name, side, group, shape, kind));
  const bool detail = shape == QLatin1String("1");
  const income::ItemLevel level = kind == QLatin1String("0")   ? income::ItemLevel::Invoice
                                  : kind == QLatin1String("1") ? income::ItemLevel::FirstLevel
                                                               : income::ItemLevel::SecondLevel;
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("as_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("as_JSSJ00"));
  // The discharged variant wins over as_SFCY00, though that parameter must still hold one of its
  // three codes to pass the check above.
  scope.inHospital = discharged || group == QLatin1String("2") ? income::InHospital::No
                     : group == QLatin1String("1")             ? income::InHospital::Yes
                                                               : income::InHospital::All;
  if (const qint64 ward = c.integer(QStringLiteral("as_BQBH00")); ward != -1) scope.ward = ward;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("fk"));
  const QString ordering = QStringLiteral("coalesce(A.KDKS00, 0)"), executing = QStringLiteral("coalesce(A.ZXKS00, 0)");
  const QString first = side == QLatin1String("0") ? ordering : executing;
  const QString second = side == QLatin1String("0") ? executing : ordering;
  QString where = lines.where;
  // The filter follows the side chosen, as it tests whichever department comes first. Department 0
  // finds the lines without one, since the expression is already coalesced.
  if (const qint64 department = c.integer(QStringLiteral("as_KSBH00")); department != -1) {
    where += QStringLiteral(" and %1 = :fkDept").arg(first);
    binds.emplace_back(QStringLiteral(":fkDept"), department);
  }
  // Without detail the doctor is a constant 0, so the three-part key below collapses to one row
  // per department pair.
  const QString doctor = detail ? QStringLiteral("coalesce(A.KDYS00, 0)") : QStringLiteral("0");
  const QString code = income::ItemCode(level);
  // The drug class is read from the invoice item at every level, but its table alias differs: C
  // when the columns are invoice items, F when they are accounting items. It has to agree with the
  // joins of ItemJoin(level).
  const QString invoice = level == income::ItemLevel::Invoice ? QStringLiteral("C") : QStringLiteral("F");
  const auto ofClass = [&](const char* cls) {
    return QStringLiteral("sum(case when coalesce(%1.TJLB00, '') = '%2' then A.HJJE00 else 0 end)").arg(invoice, QLatin1String(cls));
  };
  Database& db = c.db();
  // A constant is no grouping key (the engines read "group by 0" as a column's place).
  const QString keys = first + QStringLiteral(", ") + second + (detail ? QStringLiteral(", ") + doctor : QString()) +
                       QStringLiteral(", ") + code;
  // The first arg call fills %1 to %9 and the second the remaining %10 and %11. The second also
  // scans the text already inserted, so these SQL pieces must not contain a percent sign followed
  // by a digit.
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, %3, %4, sum(A.HJJE00), %5, %6, %7%8%9%10 group by %11")
                              .arg(first, second, doctor, code, ofClass("XY"), ofClass("ZCY"), ofClass("CY"), lines.from,
                                   income::ItemJoin(level))
                              .arg(where, keys),
                          binds);
  std::map<std::tuple<qint64, qint64, qint64>, Sums> rows;
  std::map<std::tuple<qint64, qint64, qint64>, std::map<QString, Money>> byCode;
  std::set<QString> codes;
  while (q.next()) {
    const auto key = std::make_tuple(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong());
    Sums& s = rows[key];
    const Money amount = Money::fromVariant(q.value(4));
    s.total += amount;
    for (int i = 0; i < 3; ++i) s.drugs[i] += Money::fromVariant(q.value(5 + i));
    // A line without an item code has already been added to the row's total and drug sums, so the
    // item columns can add up to less than XMHJ00.
    if (q.value(3).isNull()) continue;
    const QString item = q.value(3).toString().trimmed();
    byCode[key][item] += amount;
    codes.insert(item);
  }
  q.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  // The items' columns: an invoice item's code is its column; accounting
  // items take the columns in code order, the last gathering the rest.
  std::map<QString, int> columnOf;
  if (level == income::ItemLevel::Invoice) {
    for (const QString& item : codes) {
      bool number = false;
      const int n = item.toInt(&number);
      // A code that is no number or lies outside 1 to 60 gets no column and shows only in the
      // total. Codes "7" and "07" share column 7, where their amounts are added.
      if (number && n >= 1 && n <= kColumns) columnOf[item] = n;
    }
  } else {
    std::vector<QVariantList> map;
    int n = 0;
    for (const QString& item : codes) {
      // With 63 codes, the first 59 take columns 1 to 59; at the 60th, n is 59, so column 60 is
      // mapped as "*", and codes 61 to 63 keep n at 60 and join it. With exactly 60 codes the last
      // column keeps its own code.
      const bool rest = n == kColumns - 1 && int(codes.size()) > kColumns;
      if (n < kColumns) {
        ++n;
        map.push_back({batch, income::ColumnDigits(n), QString::number(n), rest ? QStringLiteral("*") : item});
      }
      columnOf[item] = n;
    }
    income::InsertColumnMapRows(db, map);
  }
  for (auto& [key, s] : rows)
    for (const auto& [item, m] : byCode[key])
      if (const auto at = columnOf.find(item); at != columnOf.end()) s.columns[at->second] += m;

  std::vector<income::CountedItemRow> out;
  const auto write = [&](qint64 d1, qint64 d2, qint64 employee, qint64 order, const Sums& s) {
    out.push_back({{batch, employee, d1, d2, order, s.total.toVariant(), s.drugs[0].toVariant(), s.drugs[1].toVariant(),
                    s.drugs[2].toVariant()},
                   s.columns});
  };
  Sums whole, department, pair;
  qint64 order = 0;
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const auto [d1, d2, employee] = it->first;
    write(d1, d2, detail ? employee : 0, ++order, it->second);
    department.add(it->second);
    pair.add(it->second);
    const auto next = std::next(it);
    // The end test comes first so that next is not dereferenced past the last row. For keys
    // (1,2,10), (1,2,11), (1,3,10), (2,2,10), the second row ends a pair only, the third both its
    // pair and department 1.
    const bool pairEnds = next == rows.end() || std::get<0>(next->first) != d1 || std::get<1>(next->first) != d2;
    const bool departmentEnds = next == rows.end() || std::get<0>(next->first) != d1;
    if (detail && pairEnds) {
      write(d1, d2, kSubtotal, kTotal, pair);
      pair = Sums();
      order = 0;
    }
    if (departmentEnds) {
      write(d1, kTotal, kTotal, kTotal, department);
      // The whole is fed from finished department totals, so this must run before the department
      // is reset.
      whole.add(department);
      department = Sums();
      order = 0;
    }
  }
  // Without charges the batch stays empty, without even a whole row, yet its number is still
  // returned.
  if (!rows.empty()) write(kWhole, kWhole, kWhole, 0, whole);
  // The fields are matched by position with the fixed values that write() pushes; change both
  // together.
  income::InsertCountedItemRows(db,
                                {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("SFXM101"),
                                 QStringLiteral("SFXM99"), QStringLiteral("SFXM102"), QStringLiteral("XMHJ00"),
                                 QStringLiteral("SFXM103"), QStringLiteral("SFXM104"), QStringLiteral("SFXM105")},
                                out);
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerDepartmentAccounting() {
  procs::registerProcedure({QStringLiteral("SP_ZY_FKHSTJ"), [](ProcCall& c) { departmentAccounting(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_FKHSTJ_CYBRTJ"), [](ProcCall& c) { departmentAccounting(c, true); }});
}

}  // namespace his::schema::procedures
