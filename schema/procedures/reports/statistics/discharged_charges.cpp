/*
 * Charges of discharged patients are written as a row per stay plus a total row, for two
 * procedures that differ in where the column numbers come from. Accounting items are handed to the
 * shared cross table writer; invoice and medical record items are summed here in memory, as their
 * codes are themselves column numbers. Both paths leave their rows under the same batch, and the
 * closing statements work on that batch alone, adding the days of stay and the patient count or
 * clearing it when no stay was found.
 */
#include "schema/procedures/reports/statistics/discharged_charges.h"

#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// The closing SQL repeats this number as a literal, so a change has to be made in both places. No
// real stay may carry it.
constexpr qint64 kTotalRow = 999999999;
constexpr int kColumns = 50;

// Decides the source of the columns; level separately decides which item tables are joined.
enum class Items { Invoice, Accounting, MedicalRecord };

void dischargedCharges(ProcCall& c, bool medicalRecord) {
  const QString name = medicalRecord ? QStringLiteral("SP_ZY_CYBRFY_BABB00") : QStringLiteral("SP_ZY_CYBRFY");
  if (!CheckReportWindow(c, name)) return;
  Items items = medicalRecord ? Items::MedicalRecord : Items::Invoice;
  income::ItemLevel level = income::ItemLevel::Invoice;
  // The medical record variant does not read these two parameters and keeps the invoice level,
  // which its drug condition and joins rely on.
  if (!medicalRecord) {
    const QString kind = c.text(QStringLiteral("AS_XXLB00")), grade = c.text(QStringLiteral("AS_HSXMLB"));
    if (kind != QLatin1String("0") && kind != QLatin1String("1"))
      return c.fail(QStringLiteral("统计条件不正确!"), QStringLiteral("%1: XXLB00=%2").arg(name, kind));
    if (kind == QLatin1String("1")) {
      items = Items::Accounting;
      // Any grade other than "2", an empty one included, means the first level.
      level = grade == QLatin1String("2") ? income::ItemLevel::SecondLevel : income::ItemLevel::FirstLevel;
    }
  }
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  scope.datedBy = income::DatedBy::Discharge;
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds, QStringLiteral("cf"));
  // A stay with no state is kept, because null is compared as an empty text.
  QString where = lines.where + QStringLiteral(" and coalesce(S.BRZT00, '') <> '9'");
  const QString unit = c.text(QStringLiteral("AS_KSMC00"));
  const bool byDepartment = c.text(QStringLiteral("AS_DWLB00")) == QLatin1String("1");
  // An empty name and either of the two "all" words switch the filter off, whichever kind of unit
  // is asked for. Using exists only tests the unit's name and cannot multiply the charge lines as
  // a join could.
  if (!unit.isEmpty() && unit != QStringLiteral("所有病区") && unit != QStringLiteral("所有科室")) {
    where += QStringLiteral(" and exists (select 1 from BM_BMBM00 U where U.BMBH00 = %1 and trim(U.BMMC00) = :cfUnit)")
                 .arg(byDepartment ? QStringLiteral("S.DQKS00") : QStringLiteral("S.DQBQ00"));
    binds.emplace_back(QStringLiteral(":cfUnit"), unit);
  }
  const QString category = c.text(QStringLiteral("AS_BRLB00"));
  if (!category.isEmpty() && category != QLatin1String("-1")) {
    where += QStringLiteral(" and trim(S.YBLB00) = :cfCategory");
    binds.emplace_back(QStringLiteral(":cfCategory"), category);
  }
  // The drug class is the invoice item's, at every level.
  const QString drug = income::DrugCondition(level);
  // The order is fixed: entry i is result column 3 + i of the query below, parts[i] of a row, and
  // the matching name in the insert's field list.
  const std::pair<const char*, QString> sums[] = {{"YPHJ00", QStringLiteral("case when %1 then A.HJJE00 else 0 end").arg(drug)},
                                                  {"SFXM97", QStringLiteral("A.ZFJE00")},
                                                  {"SFXM98", QStringLiteral("A.JZJE00")},
                                                  {"SFXM99", QStringLiteral("A.GFJE00")}};
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  // Accounting codes are not column numbers, so a column map is needed; it is given the same batch
  // as the rows.
  if (items == Items::Accounting) {
    income::ItemCrossTab t;
    t.batch = batch;
    t.mapBatch = batch;
    t.binds = binds;
    t.key = QStringLiteral("A.ZYID00");
    t.level = level;
    t.columns = income::ColumnRange(1, kColumns);
    t.from = lines.from + income::ItemJoin(level) + where;
    for (const auto& [field, expression] : sums) t.sums.push_back({QLatin1String(field), expression});
    income::WriteItemCrossTab(db, t);
  } else {
    // Each stay's amounts by item code, the code its column.
    QString joins = income::ItemJoin(income::ItemLevel::Invoice), code = income::ItemCode(income::ItemLevel::Invoice);
    // The medical record item is reached through the invoice item B, and its BH0000 replaces the
    // invoice code as column number.
    if (items == Items::MedicalRecord) {
      joins += QStringLiteral(" left join BM_BAXM00 X on X.BAXMID = B.BAXMID");
      code = QStringLiteral("trim(X.BH0000)");
    }
    QString extra;
    for (const auto& [field, expression] : sums) extra += QStringLiteral(", sum(%1)").arg(expression);
    // A stay comes back as several rows, one per item code, which the loop folds together again by
    // stay.
    QSqlQuery q = db.select(QStringLiteral("select A.ZYID00, %1, sum(A.HJJE00)%2%3%4%5 group by A.ZYID00, %1")
                                .arg(code, extra, lines.from, joins, where),
                            binds);
    struct Row {
      Money total, parts[4];
      std::map<int, Money> columns;
    };
    std::map<qint64, Row> rows;
    Row all;
    while (q.next()) {
      Row& r = rows[q.value(0).toLongLong()];
      const Money amount = Money::fromVariant(q.value(2));
      // Added before the code is looked at, so the totals cover each line. A stay with 40.00 under
      // code "3" and 10.00 without a code gets a total of 50.00 and only 40.00 in column 3.
      r.total += amount, all.total += amount;
      for (int i = 0; i < 4; ++i) {
        const Money m = Money::fromVariant(q.value(3 + i));
        r.parts[i] += m, all.parts[i] += m;
      }
      bool number = false;
      const int n = q.value(1).toString().trimmed().toInt(&number);
      // A null or non-numeric code fails the conversion and, like a number outside 1 to 50, is
      // left out of the columns.
      if (number && n >= 1 && n <= kColumns) r.columns[n] += amount, all.columns[n] += amount;
    }
    q.finish();
    // Inserted only after the loop, and only when there are stays, so an empty result gets no
    // total row on this path.
    if (!rows.empty()) rows[kTotalRow] = all;
    std::vector<income::CountedItemRow> out;
    for (const auto& [stay, r] : rows)
      out.push_back({{batch, stay, r.total.toVariant(), r.parts[0].toVariant(), r.parts[1].toVariant(), r.parts[2].toVariant(),
                      r.parts[3].toVariant()},
                     r.columns});
    income::InsertCountedItemRows(db,
                                  {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00"),
                                   QStringLiteral("SFXM97"), QStringLiteral("SFXM98"), QStringLiteral("SFXM99")},
                                  out);
  }
  // The days of each stay, and the total row's count and days; no total row
  // without a stay.
  const Binds only{{QStringLiteral(":batch"), batch}};
  // The days are set for the stays first, since the total row's days are summed from them further
  // down.
  db.exec(QStringLiteral("update BM_YYSFTJ set SFXM100 = (select %1 from ZY_BRXXB0 S where S.ZYID00 = BM_YYSFTJ.BMBH00)"
                         " where ID0000 = :batch and BMBH00 <> 999999999")
              .arg(income::StayDaysSql(QStringLiteral("S.RYRQ00"), QStringLiteral("S.CYRQ00"), QStringLiteral("S.CYRQ00"))),
          only);
  // Counted in the table because the accounting path keeps no rows in memory.
  const qint64 stays =
      db.scalar(QStringLiteral("select count(*) from BM_YYSFTJ where ID0000 = :batch and BMBH00 <> 999999999"), only).toLongLong();
  // With no stay, whatever the batch holds is deleted, a total row included. Otherwise the total
  // row gets the count and the summed days: stays of 5 and 7 days give "人数: 2" and SFXM100 12. The
  // batch number is bound under two names, one for the subquery and one for the row updated.
  if (stays == 0)
    db.exec(QStringLiteral("delete from BM_YYSFTJ where ID0000 = :batch"), only);
  else
    db.exec(QStringLiteral("update BM_YYSFTJ set BZSM01 = :count, SFXM100 = (select sum(D.SFXM100) from BM_YYSFTJ D"
                           " where D.ID0000 = :batch2 and D.BMBH00 <> 999999999) where ID0000 = :batch and BMBH00 = 999999999"),
            {{QStringLiteral(":count"), QStringLiteral("人数: %1").arg(stays)}, {QStringLiteral(":batch2"), batch},
             {QStringLiteral(":batch"), batch}});
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

}  // namespace

void registerDischargedCharges() {
  procs::registerProcedure({QStringLiteral("SP_ZY_CYBRFY"), [](ProcCall& c) { dischargedCharges(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_CYBRFY_BABB00"), [](ProcCall& c) { dischargedCharges(c, true); }});
}

}  // namespace his::schema::procedures
