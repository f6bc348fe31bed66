/*
 * Both reports find the item codes the charged lines touch, build one conditional sum a code, run
 * a grouped query and insert rows with the codes in numbered columns. The codes list fixes each
 * item's position from the query through the rows to the column map, so it must not change once
 * filled. doctorIncome groups by ordering doctor and folds the doctors into groups and a total.
 * transferredStays groups by stay and ward and keeps the stays with two or more wards.
 */
#include "schema/procedures/reports/income/doctor_income_report.h"

#include <QSqlQuery>
#include <map>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kTotalRow = 999999999;
// Items past the seventieth code get no column and show in the whole and drug sums alone.
constexpr int kColumns = 70;

// Serves doctor, group and total rows alike. items runs parallel to the codes list. order is "1"
// for a doctor, empty for a group and "2" for the total; group is a four-digit text that doctors
// share with their group's row.
struct Row {
  qint64 key = 0;
  QString name, department, order, group;
  std::vector<Money> items;
  Money total, drugs;
  int discharged = 0;
};

void doctorIncome(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YSHSXMSR_BB");
  if (!CheckReportWindow(c, name)) return;
  const QString basis = c.text(QStringLiteral("AS_JSJZ00"));
  const QString level = c.text(QStringLiteral("AS_TJLB00"));
  if ((basis != QLatin1String("0") && basis != QLatin1String("1")) ||
      (level != QLatin1String("0") && level != QLatin1String("1") && level != QLatin1String("2")))
    return c.fail(QStringLiteral("统计条件不正确!"), name + QStringLiteral(": AS_JSJZ00=%1 AS_TJLB00=%2").arg(basis, level));
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  scope.datedBy = basis == QLatin1String("0") ? income::DatedBy::Settlement : income::DatedBy::Charge;
  scope.withStay = true;  // the discharged patients
  const income::ItemLevel itemLevel = level == QLatin1String("0")   ? income::ItemLevel::Invoice
                                      : level == QLatin1String("1") ? income::ItemLevel::FirstLevel
                                                                    : income::ItemLevel::SecondLevel;
  Database& db = c.db();
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds);
  const QString from = lines.from + income::ItemJoin(itemLevel) + lines.where;
  const QString code = income::ItemCode(itemLevel);
  // A first pass over the same lines finds the codes, in code order. Lines without a code get no
  // column yet still count in the sum over all lines.
  QSqlQuery m = db.select(QStringLiteral("select distinct ") + code + from + QStringLiteral(" and ") + code +
                              QStringLiteral(" is not null order by 1"),
                          binds);
  QStringList codes;
  while (m.next() && codes.size() < kColumns) codes << m.value(0).toString().trimmed();
  m.finish();

  QStringList sums;
  Binds all = binds;
  for (int i = 0; i < codes.size(); ++i) {
    // The codes "01" and "02" give two sums, one comparing with :col1 and one with :col2, so a
    // single query fills all columns.
    sums << QStringLiteral("sum(case when %1 = :col%2 then A.HJJE00 else 0 end)").arg(code).arg(i + 1);
    all.emplace_back(QStringLiteral(":col%1").arg(i + 1), codes.at(i));
  }
  // A stay counts as discharged by its day alone, both ends included, and once however many lines
  // the doctor has on it.
  sums << QStringLiteral("sum(A.HJJE00)") << QStringLiteral("sum(case when %1 then A.HJJE00 else 0 end)").arg(income::DrugCondition(itemLevel))
       << QStringLiteral("count(distinct case when S.CYRQ00 >= :outFrom and S.CYRQ00 <= :outTo then S.ZYID00 end)");
  all.emplace_back(QStringLiteral(":outFrom"), scope.fromDay);
  all.emplace_back(QStringLiteral(":outTo"), scope.toDay);
  QSqlQuery q = db.select(QStringLiteral("select coalesce(A.KDYS00, 0), ") + sums.join(QStringLiteral(", ")) + from +
                              QStringLiteral(" group by coalesce(A.KDYS00, 0)"),
                          all);
  std::vector<Row> doctors;
  while (q.next()) {
    Row r;
    r.key = q.value(0).toLongLong();
    // Result columns are the doctor at 0, then the items, then whole, drugs and discharged. With
    // three codes these last stand at 4, 5 and 6.
    for (int i = 0; i < codes.size(); ++i) r.items.push_back(Money::fromVariant(q.value(1 + i)));
    r.total = Money::fromVariant(q.value(1 + int(codes.size())));
    r.drugs = Money::fromVariant(q.value(2 + int(codes.size())));
    r.discharged = q.value(3 + int(codes.size())).toInt();
    doctors.push_back(std::move(r));
  }
  q.finish();
  // Who each doctor is, his department and his group.
  std::map<QString, Row> groups;
  for (Row& r : doctors) {
    r.order = QStringLiteral("1");
    // The defaults for a doctor without a group. "9998" sorts just before the "9999" of the total.
    r.group = QStringLiteral("9998");
    QString groupName = QStringLiteral("未分组");
    if (r.key == 0) {
      r.name = QStringLiteral("未指定医生");
    } else {
      QSqlQuery d = db.select(QStringLiteral("select NVL(Y.ZWXM00, Y.XM0000), B.BMMC00, Z.YSZMC0, Z.XSXH00, Z.YSZID0"
                                             " from BM_YGBM00 Y left join BM_BMBM00 B on B.BMBH00 = Y.BMBH00"
                                             " left join ZS_YSZYS0 G on G.YGBH00 = Y.YGBH00"
                                             " left join ZS_YSZ000 Z on Z.YSZID0 = G.YSZID0 where Y.YGBH00 = :d"),
                              {{QStringLiteral(":d"), r.key}});
      if (d.next()) {
        r.name = d.value(0).toString().trimmed();
        r.department = d.value(1).toString().trimmed();
        if (!d.value(4).isNull()) {
          groupName = d.value(2).toString().trimmed();
          // Padded to four digits so that text order follows number order: 12 becomes "0012".
          r.group = QStringLiteral("%1").arg(d.value(3).toInt(), 4, 10, QLatin1Char('0'));
        }
      } else {
        // The number stands in for the name of a doctor missing from BM_YGBM00, so his income
        // still shows.
        r.name = QString::number(r.key);
      }
    }
    Row& g = groups[r.group];
    // Empty items mark a new group; its columns must be sized before the sums below index them.
    if (g.items.empty()) {
      g.key = -1;
      g.name = groupName;
      g.group = r.group;
      g.items.resize(codes.size());
    }
    for (int i = 0; i < codes.size(); ++i) g.items[size_t(i)] += r.items[size_t(i)];
    g.total += r.total;
    g.drugs += r.drugs;
    g.discharged += r.discharged;
  }
  Row total;
  total.key = kTotalRow;
  total.name = QStringLiteral("合计");
  total.order = QStringLiteral("2");
  total.group = QStringLiteral("9999");
  total.items.resize(codes.size());
  // Summed from the doctors alone; adding the group rows as well would count the money twice.
  for (const Row& r : doctors) {
    for (int i = 0; i < codes.size(); ++i) total.items[size_t(i)] += r.items[size_t(i)];
    total.total += r.total;
    total.drugs += r.drugs;
    total.discharged += r.discharged;
  }

  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // The map takes the codes in the order of the SFXM fields below, which ties each column to its
  // item.
  income::WriteColumnMap(db, map, codes);
  // Nine fixed fields for :v0 to :v8, in the order write binds them; the items follow from :v9. A
  // field added here needs its bind there and a new offset.
  QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("BZSM01"), QStringLiteral("BZSM02"),
                     QStringLiteral("BZSM04"), QStringLiteral("BZSM05"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00"),
                     QStringLiteral("SFXM98")};
  for (int i = 0; i < codes.size(); ++i) fields << QStringLiteral("SFXM") + income::ColumnDigits(i + 1);
  QStringList values;
  for (int i = 0; i < fields.size(); ++i) values << QStringLiteral(":v%1").arg(i);
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (%1) values (%2)").arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  const auto write = [&](const Row& r) {
    // An empty order goes in as a typed null, which sets the group rows apart from the doctors and
    // the total.
    Binds v{{QStringLiteral(":v0"), batch},
            {QStringLiteral(":v1"), r.key},
            {QStringLiteral(":v2"), r.name},
            {QStringLiteral(":v3"), r.department},
            {QStringLiteral(":v4"), r.order.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.order)},
            {QStringLiteral(":v5"), r.group},
            {QStringLiteral(":v6"), r.total.toVariant()},
            {QStringLiteral(":v7"), r.drugs.toVariant()},
            {QStringLiteral(":v8"), r.discharged}};
    for (int i = 0; i < codes.size(); ++i) v.emplace_back(QStringLiteral(":v%1").arg(9 + i), r.items[size_t(i)].toVariant());
    db.exec(insert, v);
  };
  for (const Row& r : doctors) write(r);
  for (const auto& [key, g] : groups) write(g);
  write(total);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AD_ID0001"), map);
}


// Reads the income of all stays by ward and drops the stays with a single ward in memory, so the
// query itself needs no count of wards. Columns, batches and binds follow the pattern of
// doctorIncome.
void transferredStays(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_BQHSXMSR_ZQBR00");
  if (!CheckReportWindow(c, name)) return;
  const QString basis = c.text(QStringLiteral("AS_JSJZ00"));
  const QString level = c.text(QStringLiteral("AS_TJLB00"));
  if ((basis != QLatin1String("0") && basis != QLatin1String("1")) ||
      (level != QLatin1String("0") && level != QLatin1String("1") && level != QLatin1String("2")))
    return c.fail(QStringLiteral("统计条件不正确!"), name + QStringLiteral(": AS_JSJZ00=%1 AS_TJLB00=%2").arg(basis, level));
  income::IncomeScope scope;
  scope.fromDay = c.text(QStringLiteral("AS_KSRQ00"));
  scope.fromTime = c.text(QStringLiteral("AS_KSSJ00"));
  scope.toDay = c.text(QStringLiteral("AS_JSRQ00"));
  scope.toTime = c.text(QStringLiteral("AS_JSSJ00"));
  scope.datedBy = basis == QLatin1String("0") ? income::DatedBy::Settlement : income::DatedBy::Charge;
  scope.withStay = true;
  const income::ItemLevel itemLevel = level == QLatin1String("0")   ? income::ItemLevel::Invoice
                                      : level == QLatin1String("1") ? income::ItemLevel::FirstLevel
                                                                    : income::ItemLevel::SecondLevel;
  Database& db = c.db();
  Binds binds;
  const income::IncomeLines lines = income::ChargedIncome(scope, binds);
  const QString from = lines.from + income::ItemJoin(itemLevel) + lines.where;
  const QString code = income::ItemCode(itemLevel);
  const QString ward = income::WardOf();
  // The rows of every stay and ward first; the stays of one ward are left out
  // after.
  QSqlQuery m = db.select(QStringLiteral("select distinct ") + code + from + QStringLiteral(" and ") + code +
                              QStringLiteral(" is not null order by 1"),
                          binds);
  // The codes come from all stays, those dropped later included, so a column can be zero in every
  // row written.
  QStringList codes;
  while (m.next() && codes.size() < kColumns) codes << m.value(0).toString().trimmed();
  m.finish();
  QStringList sums;
  Binds all = binds;
  for (int i = 0; i < codes.size(); ++i) {
    sums << QStringLiteral("sum(case when %1 = :col%2 then A.HJJE00 else 0 end)").arg(code).arg(i + 1);
    all.emplace_back(QStringLiteral(":col%1").arg(i + 1), codes.at(i));
  }
  sums << QStringLiteral("sum(A.HJJE00)") << QStringLiteral("sum(case when %1 then A.HJJE00 else 0 end)").arg(income::DrugCondition(itemLevel));
  // The stay's own columns go through max because the query groups by stay and ward alone. A null
  // discharge day becomes an empty text, which the day count below tests for.
  QSqlQuery q = db.select(QStringLiteral("select A.ZYID00, %1, max(S.RYRQ00), max(coalesce(S.CYRQ00, '')), max(S.DQBQ00), ")
                                  .arg(ward) +
                              sums.join(QStringLiteral(", ")) + from + QStringLiteral(" group by A.ZYID00, ") + ward +
                              QStringLiteral(" order by A.ZYID00"),
                          all);
  struct WardRow {
    qint64 stay = 0, ward = 0;
    QString state;
    int days = 0;
    std::vector<Money> items;
    Money total, drugs;
  };
  std::map<qint64, std::vector<WardRow>> stays;
  while (q.next()) {
    WardRow r;
    r.stay = q.value(0).toLongLong();
    // Read as a double and rounded, so a ward delivered as 12.0 still becomes 12.
    r.ward = qRound64(q.value(1).toDouble());
    // The whole stay: from its admission, to its discharge or the period's end.
    const QString discharged = q.value(3).toString().trimmed();
    // A stay without a discharge day is counted up to the period's last day. All rows of one stay
    // get the same days, as the time spent in each ward is not told apart.
    r.days = income::DaysInHospital(q.value(2).toString().trimmed(), discharged, QString(),
                                    discharged.isEmpty() ? scope.toDay : discharged);
    // Compares the stay's own ward with the row's: a stay now in ward 5 and charged in 3 and 5
    // gets 转出 for 3 and 在区 for 5.
    r.state = qRound64(q.value(4).toDouble()) == r.ward ? QStringLiteral("在区") : QStringLiteral("转出");
    // Five leading columns come before the items; with three codes the whole stands at 8 and the
    // drugs at 9.
    for (int i = 0; i < codes.size(); ++i) r.items.push_back(Money::fromVariant(q.value(5 + i)));
    r.total = Money::fromVariant(q.value(5 + int(codes.size())));
    r.drugs = Money::fromVariant(q.value(6 + int(codes.size())));
    stays[r.stay].push_back(std::move(r));
  }
  q.finish();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  const qint64 map = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  income::WriteColumnMap(db, map, codes);
  // Seven fixed fields, :v0 to :v6, so the items start at :v7 in write.
  QStringList fields{QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("SFXM99"), QStringLiteral("BZSM01"),
                     QStringLiteral("SFXM100"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00")};
  for (int i = 0; i < codes.size(); ++i) fields << QStringLiteral("SFXM") + income::ColumnDigits(i + 1);
  QStringList values;
  for (int i = 0; i < fields.size(); ++i) values << QStringLiteral(":v%1").arg(i);
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (%1) values (%2)").arg(fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
  WardRow total;
  // The total is marked by its ward in SFXM99; its stay number in BMBH00 remains 0.
  total.ward = kTotalRow;
  total.items.resize(codes.size());
  // State and days have no sum, so the total row sends typed nulls for them.
  const auto write = [&](const WardRow& r, bool isTotal) {
    Binds v{{QStringLiteral(":v0"), batch},
            {QStringLiteral(":v1"), r.stay},
            {QStringLiteral(":v2"), r.ward},
            {QStringLiteral(":v3"), isTotal ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.state)},
            {QStringLiteral(":v4"), isTotal ? QVariant(QMetaType(QMetaType::Int)) : QVariant(r.days)},
            {QStringLiteral(":v5"), r.total.toVariant()},
            {QStringLiteral(":v6"), r.drugs.toVariant()}};
    for (int i = 0; i < codes.size(); ++i) v.emplace_back(QStringLiteral(":v%1").arg(7 + i), r.items[size_t(i)].toVariant());
    db.exec(insert, v);
  };
  for (const auto& [stay, rows] : stays) {
    if (rows.size() < 2) continue;  // charged in one ward only: no transfer
    for (const WardRow& r : rows) {
      write(r, false);
      // Added next to the write, so the total covers exactly the rows put into the batch.
      for (int i = 0; i < codes.size(); ++i) total.items[size_t(i)] += r.items[size_t(i)];
      total.total += r.total;
      total.drugs += r.drugs;
    }
  }
  // Written even when no stay qualified; the batch then holds this one row with zero amounts.
  write(total, true);
  c.set(QStringLiteral("AD_ID0000"), batch);
  c.set(QStringLiteral("AD_ID0001"), map);
}

}  // namespace

void registerDoctorIncomeReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YSHSXMSR_BB"), doctorIncome});
  procs::registerProcedure({QStringLiteral("SP_ZY_BQHSXMSR_ZQBR00"), transferredStays});
}

}  // namespace his::schema::procedures
