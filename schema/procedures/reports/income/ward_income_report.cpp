/*
 * Builds two reports of charged income by ward on one shared engine. Each procedure fills a
 * WardRun with the scope, a list of output columns given as SQL conditions, and the names of the
 * remaining output fields; writeWardRows turns that into one grouped query and the rows of
 * BM_YYSFTJ. The invoice report has fixed columns, while the accounting report first looks up
 * which item codes occur and stores that assignment as a second batch. readScope must succeed
 * first, and the run must be complete before writeWardRows is called.
 */
#include "schema/procedures/reports/income/ward_income_report.h"

#include <QHash>
#include <map>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

using income::ItemLevel;

// Stands in BMBH00 of the total row, where the other rows carry the ward's number.
constexpr qint64 kTotalRow = 999999;

// One output field and the test that decides which lines are summed into it.
struct ItemColumn {
  QString field;
  QString condition;  // over the item's code, its values bound
};

// columnBinds holds the values for placeholders used in the columns' conditions, so the two have
// to be filled together. The three field names at the end differ between the reports, because each
// stores drugs, admissions and days in other columns.
struct WardRun {
  income::IncomeScope scope;
  income::AmountPart part = income::AmountPart::All;
  bool byDepartment = false;
  ItemLevel level = ItemLevel::Invoice;
  std::vector<ItemColumn> columns;
  Binds columnBinds;
  QString drugField, admissionsField, daysField;
};

// The scope the inputs ask for; false when refused (the call says why).
bool readScope(ProcCall& c, const QString& procedure, WardRun& run) {
  if (!CheckReportWindow(c, procedure)) return false;
  income::IncomeScope& s = run.scope;
  s.withStay = true;  // the ward of a line without one is its stay's
  s.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  s.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  s.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  s.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  // The order of the assignments matters: the start must be copied to inHospitalAt and to the end
  // of the window before it is overwritten. A start day of 20240301 turns the window into 00000000
  // up to that day and the start time. The bed-days are later counted over this replaced window
  // too.
  if (c.text(QStringLiteral("AS_SFJZSJ")) == QLatin1String("N")) {
    // By stay: the stays in hospital at the start, charged up to it.
    s.inHospitalAt = s.fromDay + s.fromTime;
    s.toDay = s.fromDay;
    s.toTime = s.fromTime;
    s.fromDay = QStringLiteral("00000000");
    s.fromTime.clear();
  }
  s.insured = income::InsuredOf(c.text(QStringLiteral("AS_SFYB00")));
  s.inHospital = income::InHospitalOf(c.text(QStringLiteral("AS_SFZY00")));
  s.branch = c.text(QStringLiteral("AS_YYID00"));
  run.part = income::AmountPartOf(c.text(QStringLiteral("AS_JZLB00")));
  run.byDepartment = c.text(QStringLiteral("AS_CKBQKS")) == QLatin1String("Y");
  const QString ward = c.text(QStringLiteral("AS_KSMC00"));
  // A blank name or 所有病区 leaves the scope's ward unset. Otherwise the name must belong to a
  // department of kind '9', and the first match is taken.
  if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
    QSqlQuery q = c.db().select(QStringLiteral("select BMBH00 from BM_BMBM00 where BMXZ00 = '9' and trim(BMMC00) = :m"),
                                {{QStringLiteral(":m"), ward}});
    if (!q.next()) {
      c.fail(QStringLiteral("病区名称不正确!"), procedure + QStringLiteral(": AS_KSMC00=") + ward);
      return false;
    }
    s.ward = q.value(0).toLongLong();
  }
  return true;
}


// One pass over the lines, summed by ward (and department) and stay; the
// rows, their admissions and bed-days and the total row are added up from
// those sums here, and written at once.
void writeWardRows(ProcCall& c, qint64 batch, const WardRun& run) {
  Database& db = c.db();
  // Starts from a copy of the column values, to which the scope's own are added, because one
  // statement uses both.
  Binds binds = run.columnBinds;
  const income::IncomeLines lines = income::ChargedIncome(run.scope, binds);
  const QString amount = income::AmountColumn(run.part);
  const QString ward = income::WardOf();
  // The constant 0 keeps the result's column positions the same in both modes; the group by leaves
  // it out.
  const QString department = run.byDepartment ? QStringLiteral("coalesce(A.KDKS00, 0)") : QStringLiteral("0");
  QStringList sums;
  // These sums, then the total, then the drugs: the reading loop and the field list below rely on
  // that order. The total has no condition, so a line that fits no column still counts in it.
  for (const ItemColumn& col : run.columns)
    sums << QStringLiteral("sum(case when %1 then %2 else 0 end)").arg(col.condition, amount);
  sums << QStringLiteral("sum(%1)").arg(amount)
       << QStringLiteral("sum(case when %1 then %2 else 0 end)").arg(income::DrugCondition(run.level), amount);
  // One result row for each ward, department and stay, which is what lets admissions be counted by
  // counting rows. max() carries the stay's dates through without grouping on them, and a missing
  // discharge day arrives as empty text.
  QSqlQuery q = db.select(QStringLiteral("select %1, %2, S.ZYID00, max(S.RYRQ00), max(coalesce(S.CYRQ00, '')), %3")
                                  .arg(ward, department, sums.join(QStringLiteral(", "))) +
                              lines.from + income::ItemJoin(run.level) + lines.where + QStringLiteral(" group by ") + ward +
                              QStringLiteral(", ") + (run.byDepartment ? department + QStringLiteral(", ") : QString()) +
                              QStringLiteral("S.ZYID00"),
                          binds);
  struct Row {
    qint64 ward = 0, department = 0;
    std::vector<Money> sums;  // the item columns, the total, the drugs
    int admissions = 0, days = 0;
  };
  // The two extra figures are the total and the drugs.
  const size_t figures = run.columns.size() + 2;
  std::map<std::pair<qint64, qint64>, Row> rows;
  Row total;
  total.sums.resize(figures);
  // Days by stay, for the total row only. A stay of 5 days charged in two wards counts as 1
  // admission and 5 days in each ward's row, but the total shows 1 and 5, not 2 and 10. Inserting
  // a stay again stores the same days, as they depend only on its dates and the window.
  QHash<qint64, int> stayDays;
  while (q.next()) {
    const qint64 w = qRound64(q.value(0).toDouble()), d = qRound64(q.value(1).toDouble());
    Row& row = rows[{w, d}];
    // Empty sums mark a row the map has just created; figures is at least 2, so a row already set
    // up is never empty.
    if (row.sums.empty()) {
      row.ward = w;
      row.department = d;
      row.sums.resize(figures);
    }
    // The figures start at result column 5, behind the ward, department, stay and two dates.
    for (size_t i = 0; i < figures; ++i) row.sums[i] += Money::fromVariant(q.value(int(5 + i)));
    const int days = income::DaysInHospital(q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), run.scope.fromDay,
                             run.scope.toDay);
    row.admissions += 1;
    row.days += days;
    stayDays.insert(q.value(2).toLongLong(), days);
  }
  q.finish();
  // Amounts can simply be added over the rows, since a line falls into one row; admissions and
  // days cannot, and come from stayDays.
  for (const auto& [key, row] : rows)
    for (size_t i = 0; i < figures; ++i) total.sums[i] += row.sums[i];
  total.ward = kTotalRow;
  total.admissions = int(stayDays.size());
  for (int d : std::as_const(stayDays)) total.days += d;

  // The write lambda binds by number in exactly this order: three keys, the item columns, total,
  // drugs, admissions, days. A field added here needs its value at the same place there.
  QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("SFXM99")};
  for (const ItemColumn& col : run.columns) fields << col.field;
  fields << QStringLiteral("XMHJ00") << run.drugField << run.admissionsField << run.daysField;
  QStringList values;
  for (int i = 0; i < fields.size(); ++i) values << QStringLiteral(":v%1").arg(i);
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (%1) values (%2)").arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  // Without a department SFXM99 is a typed null instead of the placeholder 0 the query returned.
  const auto write = [&](const Row& row, bool withDepartment) {
    Binds v{{QStringLiteral(":v0"), batch},
            {QStringLiteral(":v1"), row.ward},
            {QStringLiteral(":v2"), withDepartment ? QVariant(row.department) : QVariant(QMetaType(QMetaType::LongLong))}};
    int n = 3;
    // An empty run's total row keeps its amounts empty, as a sum of no rows.
    for (const Money& m : row.sums)
      v.emplace_back(QStringLiteral(":v%1").arg(n++), rows.empty() ? QVariant(QMetaType(QMetaType::QString)) : m.toVariant());
    v.emplace_back(QStringLiteral(":v%1").arg(n++), row.admissions);
    v.emplace_back(QStringLiteral(":v%1").arg(n++), row.days);
    db.exec(insert, v);
  };
  for (const auto& [key, row] : rows) write(row, run.byDepartment);
  // Written last and even when no line was found, always without a department.
  write(total, false);
}

void wardIncomeByInvoiceItems(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_ZYBQSR_RBB000");
  WardRun run;
  if (!readScope(c, name, run)) return;
  run.level = ItemLevel::Invoice;
  // The codes are the report's own column numbers, written as literals.
  for (int n = 1; n <= 30; ++n)
    run.columns.push_back({QStringLiteral("SFXM") + income::ColumnDigits(n),
                           QStringLiteral("trim(C.BH0000) = '%1'").arg(income::ColumnDigits(n))});
  // Column 80 lies outside the run of 1 to 30. A line with code 45, say, has no column here and
  // shows only in XMHJ00 and, if it is a drug, in YPHJ00.
  run.columns.push_back({QStringLiteral("SFXM80"), QStringLiteral("trim(C.BH0000) = '80'")});
  run.drugField = QStringLiteral("YPHJ00");
  run.admissionsField = QStringLiteral("SFXM66");
  run.daysField = QStringLiteral("SFXM77");
  const qint64 batch = c.db().nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  writeWardRows(c, batch, run);
  c.set(QStringLiteral("AD_ID0000"), batch);
}

void wardIncomeByAccountingItems(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_ZYHSSR_RBB000");
  WardRun run;
  if (!readScope(c, name, run)) return;
  const QString level = c.text(QStringLiteral("AS_TJLB00"));
  // Checked before any number is drawn, so a refusal leaves no rows behind.
  if (level != QLatin1String("1") && level != QLatin1String("2"))
    return c.fail(QStringLiteral("统计项目级别不正确!"), name + QStringLiteral(": AS_TJLB00=") + level);
  run.level = level == QLatin1String("1") ? ItemLevel::FirstLevel : ItemLevel::SecondLevel;
  Database& db = c.db();
  // The map lists the items the lines touch, in code order.
  Binds binds;
  // Uses its own Binds, because writeWardRows builds the same scope again for its own statement.
  const income::IncomeLines lines = income::ChargedIncome(run.scope, binds);
  const QString code = income::ItemCode(run.level);
  // The extra condition is appended with "and", which relies on lines.where being a where clause
  // already. Lines without an accounting item get no column of their own but still count in the
  // total.
  QSqlQuery q = db.select(QStringLiteral("select distinct ") + code + lines.from + income::ItemJoin(run.level) + lines.where +
                              QStringLiteral(" and ") + code + QStringLiteral(" is not null order by 1"),
                          binds);
  // At most 98 codes get a column; the amounts of later ones appear only in the totals.
  QStringList codes;
  while (q.next() && codes.size() < 98) codes << q.value(0).toString().trimmed();
  q.finish();
  // A code's position decides its column: codes 01, 03 and 07 take columns 1, 2 and 3. The codes
  // come from the data and are therefore bound, unlike the fixed numbers of the invoice report.
  for (int i = 0; i < codes.size(); ++i) {
    const QString bind = QStringLiteral(":col%1").arg(i + 1);
    run.columns.push_back({QStringLiteral("SFXM") + income::ColumnDigits(i + 1), code + QStringLiteral(" = ") + bind});
    run.columnBinds.emplace_back(bind, codes.at(i));
  }
  run.drugField = QStringLiteral("SFXM111");
  run.admissionsField = QStringLiteral("SFXM101");
  run.daysField = QStringLiteral("SFXM102");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  // The map is a batch of another table, with a number from that table's sequence. It is written
  // from the same list as the columns above, so the n-th code means the n-th column in both.
  const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::WriteColumnMap(db, map, codes);
  writeWardRows(c, batch, run);
  c.set(QStringLiteral("AD_ID0000"), batch);
  // The caller needs this second number to find out which item each column stands for.
  c.set(QStringLiteral("AD_ID0001"), map);
}

}  // namespace

void registerWardIncomeReports() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYBQSR_RBB000"), wardIncomeByInvoiceItems});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYHSSR_RBB000"), wardIncomeByAccountingItems});
}

}  // namespace his::schema::procedures
