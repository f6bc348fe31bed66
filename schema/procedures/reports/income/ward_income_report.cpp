#include "schema/procedures/reports/income/ward_income_report.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

using income::ItemLevel;

constexpr qint64 kTotalRow = 999999;

struct ItemColumn {
  QString field;
  QString condition;  // over the item's code, its values bound
};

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

// A row's key as numbers: the scratch table keeps the department in a
// numeric column, which PostgreSQL gives back with its decimals.
QString rowKey(const QVariant& ward, const QVariant& department) {
  return QString::number(qRound64(ward.toDouble())) + QLatin1Char('/') + QString::number(qRound64(department.toDouble()));
}

// The days a stay lay in hospital within the period, one at least.
int bedDays(const QString& admitted, const QString& discharged, const QString& fromDay, const QString& toDay) {
  const QString fmt = QStringLiteral("yyyyMMdd");
  QDate from = QDate::fromString(admitted, fmt);
  const QDate periodFrom = QDate::fromString(fromDay, fmt);
  if (periodFrom.isValid() && (!from.isValid() || periodFrom > from)) from = periodFrom;
  QDate to = QDate::fromString(toDay, fmt);
  const QDate out = QDate::fromString(discharged, fmt);
  if (out.isValid() && (!to.isValid() || out < to)) to = out;
  if (!from.isValid() || !to.isValid()) return 1;
  return std::max<qint64>(1, from.daysTo(to));
}

void writeWardRows(ProcCall& c, qint64 batch, const WardRun& run) {
  Database& db = c.db();
  Binds binds = run.columnBinds;
  const income::IncomeLines lines = income::ChargedIncome(run.scope, binds);
  const QString amount = income::AmountColumn(run.part);
  const QString ward = income::WardOf();
  const QString department = QStringLiteral("coalesce(A.KDKS00, 0)");
  const QString from = lines.from + income::ItemJoin(run.level) + lines.where;

  QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00")};
  QStringList values{QStringLiteral(":id"), ward};
  if (run.byDepartment) {
    fields << QStringLiteral("SFXM99");
    values << department;
  }
  for (const ItemColumn& col : run.columns) {
    fields << col.field;
    values << QStringLiteral("sum(case when %1 then %2 else 0 end)").arg(col.condition, amount);
  }
  fields << QStringLiteral("XMHJ00") << run.drugField;
  values << QStringLiteral("sum(%1)").arg(amount)
         << QStringLiteral("sum(case when %1 then %2 else 0 end)").arg(income::DrugCondition(), amount);
  Binds all = binds;
  all.emplace_back(QStringLiteral(":id"), batch);
  db.exec(QStringLiteral("insert into BM_YYSFTJ (%1) select %2").arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) +
              from + QStringLiteral(" group by ") + ward + (run.byDepartment ? QStringLiteral(", ") + department : QString()),
          all);

  // Admissions and bed-days: one pass over the stays each row counts.
  QHash<QString, std::pair<int, int>> perRow;
  QHash<qint64, int> stayDays;
  QSqlQuery q = db.select(QStringLiteral("select ") + ward + QStringLiteral(", ") +
                              (run.byDepartment ? department : QStringLiteral("0")) +
                              QStringLiteral(", S.ZYID00, max(S.RYRQ00), max(coalesce(S.CYRQ00, ''))") + lines.from + lines.where +
                              QStringLiteral(" group by ") + ward + QStringLiteral(", ") +
                              (run.byDepartment ? department + QStringLiteral(", ") : QString()) + QStringLiteral("S.ZYID00"),
                          binds);
  while (q.next()) {
    const int days = bedDays(q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), run.scope.fromDay,
                             run.scope.toDay);
    auto& row = perRow[rowKey(q.value(0), run.byDepartment ? q.value(1) : QVariant())];
    row.first += 1;
    row.second += days;
    stayDays.insert(q.value(2).toLongLong(), days);
  }
  q.finish();
  QSqlQuery rows = db.select(QStringLiteral("select BMBH00, SFXM99 from BM_YYSFTJ where ID0000 = :id"),
                             {{QStringLiteral(":id"), batch}});
  std::vector<std::pair<QVariant, QVariant>> keys;
  while (rows.next()) keys.emplace_back(rows.value(0), rows.value(1));
  rows.finish();
  for (const auto& [w, d] : keys) {
    const auto counted = perRow.value(rowKey(w, run.byDepartment ? d : QVariant()));
    db.exec(QStringLiteral("update BM_YYSFTJ set %1 = :n, %2 = :days where ID0000 = :id and BMBH00 = :w")
                    .arg(run.admissionsField, run.daysField) +
                (run.byDepartment ? QStringLiteral(" and SFXM99 = :d") : QString()),
            run.byDepartment ? Binds{{QStringLiteral(":n"), counted.first},
                                     {QStringLiteral(":days"), counted.second},
                                     {QStringLiteral(":id"), batch},
                                     {QStringLiteral(":w"), w},
                                     {QStringLiteral(":d"), d}}
                             : Binds{{QStringLiteral(":n"), counted.first},
                                     {QStringLiteral(":days"), counted.second},
                                     {QStringLiteral(":id"), batch},
                                     {QStringLiteral(":w"), w}});
  }

  // The total row: the ward rows' sums, each stay once.
  QStringList sums{QStringLiteral(":id"), QString::number(kTotalRow)};
  QStringList totalFields{QStringLiteral("ID0000"), QStringLiteral("BMBH00")};
  for (const ItemColumn& col : run.columns) {
    totalFields << col.field;
    sums << QStringLiteral("sum(%1)").arg(col.field);
  }
  for (const QString& f : {QStringLiteral("XMHJ00"), run.drugField}) {
    totalFields << f;
    sums << QStringLiteral("sum(%1)").arg(f);
  }
  int totalDays = 0;
  for (int d : std::as_const(stayDays)) totalDays += d;
  totalFields << run.admissionsField << run.daysField;
  sums << QString::number(stayDays.size()) << QString::number(totalDays);
  db.exec(QStringLiteral("insert into BM_YYSFTJ (%1) select %2 from BM_YYSFTJ where ID0000 = :id")
              .arg(totalFields.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))),
          {{QStringLiteral(":id"), batch}});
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
  if (level != QLatin1String("1") && level != QLatin1String("2"))
    return c.fail(QStringLiteral("统计项目级别不正确!"), name + QStringLiteral(": AS_TJLB00=") + level);
  run.level = level == QLatin1String("1") ? ItemLevel::FirstLevel : ItemLevel::SecondLevel;
  Database& db = c.db();
  // The map lists the items the lines touch, in code order.
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(run.scope, binds);
  const QString code = income::ItemCode(run.level);
  QSqlQuery q = db.select(QStringLiteral("select distinct ") + code + lines.from + income::ItemJoin(run.level) + lines.where +
                              QStringLiteral(" and ") + code + QStringLiteral(" is not null order by 1"),
                          binds);
  QStringList codes;
  while (q.next() && codes.size() < 98) codes << q.value(0).toString().trimmed();
  q.finish();
  for (int i = 0; i < codes.size(); ++i) {
    const QString bind = QStringLiteral(":col%1").arg(i + 1);
    run.columns.push_back({QStringLiteral("SFXM") + income::ColumnDigits(i + 1), code + QStringLiteral(" = ") + bind});
    run.columnBinds.emplace_back(bind, codes.at(i));
  }
  run.drugField = QStringLiteral("SFXM111");
  run.admissionsField = QStringLiteral("SFXM101");
  run.daysField = QStringLiteral("SFXM102");
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::WriteColumnMap(db, map, codes);
  writeWardRows(c, batch, run);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AD_ID0001"), map);
}

}  // namespace

void registerWardIncomeReports() {
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYBQSR_RBB000"), wardIncomeByInvoiceItems});
  procs::registerProcedure({QStringLiteral("SP_ZY_ZYHSSR_RBB000"), wardIncomeByAccountingItems});
}

}  // namespace his::schema::procedures
