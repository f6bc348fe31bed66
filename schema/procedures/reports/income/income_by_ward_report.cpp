/*
 * Cross-tabulates inpatient income by ward and ordering department against charge items, in two
 * procedures that share one body and differ in which of the two is the outer grouping. The filters
 * and joins are put together once; one query finds the item columns, and one insert writes a
 * detail row for each outer and inner pair. The remaining rows are derived from those detail rows
 * in BM_GHKSTJ, not from the charge lines again. GHKS99 tells the kinds apart (2 detail, 3
 * summary, null caption or total), so the order of the statements matters.
 */
#include "schema/procedures/reports/income/income_by_ward_report.h"

#include <QSqlQuery>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kOwnDepartment = 9999999990LL;
constexpr int kColumns = 80;

// Compares the whole text without trimming, so an empty or padded code is refused.
bool oneOf(const QString& v, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == QLatin1String(a); });
}

// The "GHKS01, GHKS02, …" of the first n columns, each wrapped by `wrap` ("%1").
QString columnList(int n, const QString& wrap = QStringLiteral("%1")) {
  // For n = 2 and the wrap "sum(%1)" this gives "sum(GHKS01), sum(GHKS02)". For n = 0 it is empty,
  // so callers must not append a comma to it unchecked.
  QStringList out;
  for (int i = 1; i <= n; ++i) out << wrap.arg(QStringLiteral("GHKS") + income::ColumnDigits(i));
  return out.join(QStringLiteral(", "));
}

void crossTab(ProcCall& c, bool byWard) {
  const QString name = byWard ? QStringLiteral("SP_ZY_BQSRMX_RBB000") : QStringLiteral("SP_ZY_KSSRMX_RBB000");
  if (!CheckReportWindow(c, name)) return;
  const QString basis = c.text(QStringLiteral("as_TJLB00")), part = c.text(QStringLiteral("as_jzlb00"));
  const QString level = c.text(QStringLiteral("as_tjlb01"));
  if (!oneOf(basis, {"0", "1"}) || !oneOf(part, {"0", "1", "2", "3"}) || !oneOf(level, {"0", "1", "2"}))
    return c.fail(QStringLiteral("统计条件不正确!"),
                  name + QStringLiteral(": as_TJLB00=%1 as_jzlb00=%2 as_tjlb01=%3").arg(basis, part, level));
  Database& db = c.db();
  const income::ItemLevel itemLevel = level == QLatin1String("0")   ? income::ItemLevel::Invoice
                                      : level == QLatin1String("1") ? income::ItemLevel::FirstLevel
                                                                    : income::ItemLevel::SecondLevel;
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("as_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("as_JSSJ00"));
  scope.datedBy = basis == QLatin1String("1") ? income::DatedBy::Settlement : income::DatedBy::Charge;
  scope.branch = c.text(QStringLiteral("as_YYID00"));
  scope.withStay = true;  // the stay's ward
  const QString category = c.text(QStringLiteral("as_YBMC00"));
  if (category != QStringLiteral("所有病人")) scope.insuranceName = category;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds);
  // as_TXICU0 is read only for the ward report; the department report credits a line by WardOf
  // whatever the caller passed.
  const bool unitsOwnWard = !byWard || c.text(QStringLiteral("as_TXICU0")) != QLatin1String("N");
  const QString ward = unitsOwnWard ? income::WardOf() : QStringLiteral("coalesce(S.DQBQ00, 0)");
  const QString department = QStringLiteral("coalesce(A.KDKS00, 0)");
  // The outer expression forms the caption groups and the inner one the rows beneath them. Null
  // becomes 0 so that lines without a ward or department form a group with a key the later
  // statements can compare.
  const QString outer = byWard ? QStringLiteral("coalesce(%1, 0)").arg(ward) : department;
  const QString inner = byWard ? department : QStringLiteral("coalesce(%1, 0)").arg(ward);

  QString where = lines.where;
  // One ward or one department by its name.
  const QString chosen = c.text(QStringLiteral("as_KSMC00"));
  const QString all = byWard ? QStringLiteral("所有病区") : QStringLiteral("所有科室");
  if (!chosen.isEmpty() && chosen != all) {
    QSqlQuery q = db.select(byWard ? QStringLiteral("select BMBH00 from BM_BMBM00 where BMXZ00 = '9' and trim(BMMC00) = :name")
                                   : QStringLiteral("select BMBH00 from BM_BMBM00 where trim(BMMC00) = :name"),
                            {{QStringLiteral(":name"), chosen}});
    if (!q.next())
      return c.fail(byWard ? QStringLiteral("没有这个病区!") : QStringLiteral("没有这个科室!"), name + QStringLiteral(": as_KSMC00=") + chosen);
    where += QStringLiteral(" and ") + outer + QStringLiteral(" = :chosen");
    binds.emplace_back(QStringLiteral(":chosen"), q.value(0).toLongLong());
  }
  const QString firstLevel = c.text(QStringLiteral("AS_YJHSXM"));
  // At the invoice level AS_YJHSXM is ignored, even when it is filled.
  if (itemLevel != income::ItemLevel::Invoice && !firstLevel.isEmpty() && firstLevel != QLatin1String("00")) {
    where += QStringLiteral(" and C.YJHSBH = :firstLevel");
    binds.emplace_back(QStringLiteral(":firstLevel"), firstLevel);
  }
  // The column query and the detail insert share this text, so both see the same joins and
  // filters.
  const QString from = lines.from + income::ItemJoin(itemLevel) + where;
  const QString code = income::ItemCode(itemLevel);

  // The columns: the items the lines touch, in code order; past the 80th
  // they share the last column.
  QSqlQuery m = db.select(QStringLiteral("select distinct %1, %2").arg(code, income::ItemName(itemLevel)) + from +
                              QStringLiteral(" and ") + code + QStringLiteral(" is not null order by 1"),
                          binds);
  QStringList codes, names;
  while (m.next()) {
    const QString itemCode = m.value(0).toString().trimmed();
    if (!codes.isEmpty() && codes.last() == itemCode) continue;  // one code, two spellings of its name
    codes << itemCode;
    names << m.value(1).toString().trimmed();
  }
  m.finish();
  const bool overflow = codes.size() > kColumns;
  if (overflow) {
    // With 83 codes the first 79 names stay and the shared caption becomes the 80th, so the names
    // never outnumber the amount columns.
    names = names.mid(0, kColumns - 1);
    names << QStringLiteral("其它项目");
  }
  const int columns = int(names.size());
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::WriteColumnMap(db, batch, names);

  const QString amount = income::AmountColumn(income::AmountPartOf(part));
  QStringList sums;
  Binds rows = binds;
  rows.emplace_back(QStringLiteral(":id"), batch);
  for (int i = 0; i < columns; ++i) {
    const QString key = QStringLiteral(":col%1").arg(i + 1);
    if (overflow && i == columns - 1) {
      sums << QStringLiteral("sum(case when %1 > %2 then %3 else 0 end)").arg(code, key, amount);
      // The shared column is bounded by the 79th code (index 78) and takes every greater one: with
      // 83 codes, the 80th to the 83rd. This works because the codes were read in the database's
      // own sort order.
      rows.emplace_back(key, codes.at(kColumns - 2));
    } else {
      sums << QStringLiteral("sum(case when %1 = %2 then %3 else 0 end)").arg(code, key, amount);
      rows.emplace_back(key, codes.at(i));
    }
  }
  // This sum has no condition on the code, so a line whose item code is null counts in XMHJ00
  // though it has no column.
  sums << QStringLiteral("sum(%1)").arg(amount);
  // When no column was found, only XMHJ00 is listed, which avoids a stray leading comma in the
  // insert.
  const QString targets = columns > 0 ? columnList(columns) + QStringLiteral(", XMHJ00") : QStringLiteral("XMHJ00");
  db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS81, DJH000, GHKS99, BEIZH2, %1)"
                         " select :id, %2, %2, %2, 2, cast(%3 as varchar(20)), %4")
                  .arg(targets, inner, outer, sums.join(QStringLiteral(", "))) +
              from + QStringLiteral(" group by ") + outer + QStringLiteral(", ") + inner,
          rows);
  const Binds id{{QStringLiteral(":id"), batch}};
  // Marks the detail rows whose inner number equals the outer one: ward 305 ordering for itself
  // gets the own-department number in DYID00 and GHKS81. DJH000 keeps 305, which the department
  // summary further down groups by.
  db.exec(QStringLiteral("update BM_GHKSTJ set DYID00 = %1, GHKS81 = %1 where ID0000 = :id and GHKS99 = 2"
                         " and BEIZH2 = cast(DJH000 as varchar(20))")
              .arg(kOwnDepartment),
          id);
  const QString summed = columnList(columns, QStringLiteral("sum(%1)"));
  const QString sumsOfRows = columns > 0 ? summed + QStringLiteral(", sum(XMHJ00)") : QStringLiteral("sum(XMHJ00)");
  // A caption row over each ward's (department's) rows with their sums.
  db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS81, BEIZH2, %1)"
                         " select ID0000, 1, 1, BEIZH2, %2 from BM_GHKSTJ where ID0000 = :id and GHKS99 = 2"
                         " group by ID0000, BEIZH2")
              .arg(targets, sumsOfRows),
          id);
  // The captions' names and the order: by the ward's (department's) code.
  struct Outer {
    QString key, name, code;
  };
  std::vector<Outer> outers;
  // At this point only the captions have a null GHKS99. The total row will have one too, so this
  // query must run before it is inserted. The left join keeps captions whose key matches no
  // BM_BMBM00 row, such as "0".
  QSqlQuery o = db.select(QStringLiteral("select R.BEIZH2, B.BMMC00, B.BH0000 from BM_GHKSTJ R left join BM_BMBM00 B"
                                         " on cast(B.BMBH00 as varchar(20)) = R.BEIZH2"
                                         " where R.ID0000 = :id and R.GHKS99 is null"),
                          id);
  while (o.next()) {
    Outer r{o.value(0).toString(), o.value(1).toString().trimmed(), o.value(2).toString().trimmed()};
    if (r.name.isEmpty()) r.name = byWard ? QStringLiteral("无对应病区") : QStringLiteral("无对应科室");
    outers.push_back(std::move(r));
  }
  o.finish();
  std::sort(outers.begin(), outers.end(), [](const Outer& a, const Outer& b) {
    // Key "0" sorts after everything else, and two such keys compare as equal, as std::sort
    // requires of its ordering. The last tie is broken by number, so that key 9 precedes key 10,
    // which a text comparison would reverse.
    if (a.key == QLatin1String("0") || b.key == QLatin1String("0")) return b.key == QLatin1String("0") && a.key != b.key;
    if (a.code.isEmpty() != b.code.isEmpty()) return b.code.isEmpty();  // a ward of no code after the others
    if (a.code != b.code) return a.code < b.code;
    return a.key.toLongLong() < b.key.toLongLong();
  });
  for (size_t i = 0; i < outers.size(); ++i) {
    // The seven-digit text makes a plain sort on BEIZH1 give the report order. The outer group at
    // index 7 has rank "100007": its caption is "1000070", its own-department row "1000071" and
    // its other rows "1000072", all ahead of the "2000000" summary and the "9000000" total.
    const QString rank = QStringLiteral("1%1").arg(qulonglong(i), 5, 10, QLatin1Char('0'));
    db.exec(QStringLiteral("update BM_GHKSTJ set BEIZH1 = case when GHKS99 is null then :caption when DYID00 = %1"
                           " then :own else :other end, GHRQ00 = case when GHKS99 is null then :name end"
                           " where ID0000 = :id and BEIZH2 = :key")
                .arg(kOwnDepartment),
            {{QStringLiteral(":caption"), rank + QLatin1Char('0')},
             {QStringLiteral(":own"), rank + QLatin1Char('1')},
             {QStringLiteral(":other"), rank + QLatin1Char('2')},
             {QStringLiteral(":name"), outers[i].name},
             {QStringLiteral(":id"), batch},
             {QStringLiteral(":key"), outers[i].key}});
  }
  if (byWard) {
    // 科室汇总: each department over all the wards.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS81, GHKS99, GHRQ00, BEIZH1)"
                           " values (:id, 1, 1, 3, '科室汇总', '2000000')"),
            id);
    // Groups by DJH000 and not DYID00, because own-department rows have had their DYID00 replaced
    // and would otherwise all merge into one row.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS81, DJH000, GHKS99, BEIZH1, %1)"
                           " select ID0000, DJH000, DJH000, DJH000, 3, '2000001', %2 from BM_GHKSTJ"
                           " where ID0000 = :id and GHKS99 = 2 group by ID0000, DJH000")
                .arg(targets, sumsOfRows),
            id);
  }
  // Only detail rows are summed; captions and summary rows repeat the same money and would
  // multiply it. Without a group by, the select gives one row even when there are no details, so
  // the total row is there for an empty period.
  db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS81, GHRQ00, BEIZH1, %1)"
                         " select :id, 0, 0, '合计', '9000000', %2 from BM_GHKSTJ where ID0000 = :id2 and GHKS99 = 2")
              .arg(targets, sumsOfRows),
          {{QStringLiteral(":id"), batch}, {QStringLiteral(":id2"), batch}});
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

}  // namespace

void registerIncomeByWardReports() {
  procs::registerProcedure({QStringLiteral("SP_ZY_BQSRMX_RBB000"), [](ProcCall& c) { crossTab(c, true); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_KSSRMX_RBB000"), [](ProcCall& c) { crossTab(c, false); }});
}

}  // namespace his::schema::procedures
