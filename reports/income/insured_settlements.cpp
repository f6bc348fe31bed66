#include "reports/income/insured_settlements.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <unordered_map>

#include "reports/income/income_lines.h"

namespace his::income {

namespace {

const QString kAllWards = QStringLiteral("所有病区");
const QString kOutOfArea = QStringLiteral("异地医保");

// The settlement's columns in Payer order (drugs and meals come from its items).
const char* const kPayerColumns[] = {
    "D.HJJE00", "D.ZFJE00", "D.GRZHZF", "D.TCJJZF", "D.SBGRZH", "D.SBTCJJ", "D.JZJE00", "D.GFJE00", "D.JJZFE0",
    "D.SYBXZF", "D.SBZFE0", "D.BJZFE0", "D.GWYBZ0", "coalesce(D.YBYL01, 0) + coalesce(D.YBYL18, 0)", "D.YBYL05",
    "D.FYBFY0", "D.YBYL26", "D.YBXJZF", "D.YPWQZF", "D.XMWQZF", "D.YPBFZF", "D.XMBFZF"};
static_assert(sizeof(kPayerColumns) / sizeof(kPayerColumns[0]) == kDrugs, "a column for each payer read");

}  // namespace

std::optional<QList<int>> FeeCategoryList(const QString& value) {
  QString v = value.trimmed();
  if (v.isEmpty() || v == QLatin1String("-1")) return QList<int>();
  if (v.startsWith(QLatin1Char('(')) && v.endsWith(QLatin1Char(')'))) v = v.mid(1, v.size() - 2);
  QList<int> out;
  static const QRegularExpression number(QStringLiteral("^\\s*'?(\\d{1,6})'?\\s*$"));
  for (const QString& part : v.split(QLatin1Char(','))) {
    const QRegularExpressionMatch m = number.match(part);
    if (!m.hasMatch()) return std::nullopt;
    out << m.captured(1).toInt();
  }
  return out;
}

QString InsuredSettlementsFrom(const InsuredSelection& s, Binds& binds) {
  QString sql = QStringLiteral(
      " from ZY_JZB000 D join IC_YBBRLB C on C.YBLB00 = D.YBLB00 and C.FBBH00 = D.FBBH00"
      " join ZY_BRXXB0 F on F.ZYID00 = D.ZYID00"
      " left join BM_BMBM00 G on G.BMBH00 = D.JZYKS0"
      " where coalesce(D.QXBZ00, '0') = '0'");
  if (s.feeCategory > 0) {
    sql += QStringLiteral(" and D.FBBH00 = :isFee");
    binds.push_back({QStringLiteral(":isFee"), s.feeCategory});
  } else {
    sql += QStringLiteral(" and C.FBBH00 <> 1");
  }
  const QString day = s.byDischarge ? QStringLiteral("D.YBCYRQ") : QStringLiteral("D.JZRQ00");
  const QString time = s.byDischarge ? QStringLiteral("D.YBCYSJ") : QStringLiteral("D.JZSJ00");
  sql += QStringLiteral(" and %1 >= :isFromDay and %1 <= :isToDay and %1 || %2 >= :isFrom and %1 || %2 <= :isTo")
             .arg(day, time);
  binds.push_back({QStringLiteral(":isFromDay"), s.fromDay});
  binds.push_back({QStringLiteral(":isToDay"), s.toDay});
  binds.push_back({QStringLiteral(":isFrom"), s.fromDay + s.fromTime});
  binds.push_back({QStringLiteral(":isTo"), s.toDay + s.toTime});
  const QString centre = s.centre.trimmed();
  if (!centre.isEmpty()) {
    if (s.mainCentre && centre == kOutOfArea) {
      sql += QStringLiteral(" and coalesce(C.SFXNH0, '0') = '3'");
    } else if (s.mainCentre) {
      sql += QStringLiteral(" and C.YBZXLB in (select M.YBZXLB from IC_YBBRLB M where trim(M.YBMC00) = :isCentre"
                            " and M.YBLB00 = M.YBZXLB)");
      binds.push_back({QStringLiteral(":isCentre"), centre});
    } else {
      sql += QStringLiteral(" and trim(C.YBMC00) = :isCentre");
      binds.push_back({QStringLiteral(":isCentre"), centre});
    }
  }
  const QString patientClass = s.patientClass.trimmed();
  if (!patientClass.isEmpty() && patientClass != QLatin1String("-1")) {
    sql += QStringLiteral(" and F.YBBRLB = :isClass");
    binds.push_back({QStringLiteral(":isClass"), patientClass});
  }
  const QString ward = s.ward.trimmed();
  if (!ward.isEmpty() && ward != kAllWards) {
    // A ward by the stay's ward, a department by its department.
    sql += QStringLiteral(
        " and exists (select 1 from BM_BMBM00 K where trim(K.BMMC00) = :isWard"
        " and ((K.BMXZ00 = '9' and K.BMBH00 = F.DQBQ00) or (K.BMXZ00 <> '9' and K.BMBH00 = F.DQKS00)))");
    binds.push_back({QStringLiteral(":isWard"), ward});
  }
  const QString branch = s.branch.trimmed();
  if (!branch.isEmpty() && branch != QLatin1String("0")) {
    sql += QStringLiteral(" and G.YYID00 = :isBranch");
    binds.push_back({QStringLiteral(":isBranch"), branch});
  }
  if (s.injury == 1 || s.injury == 2)
    sql += QStringLiteral(" and %1 exists (select 1 from ZY_RYDJB0 R where R.ZYID00 = F.ZYID00 and R.JLLB00 = '1')")
               .arg(s.injury == 2 ? QStringLiteral("not") : QString());
  if (!s.excluded.isEmpty()) {
    QStringList marks;
    for (int i = 0; i < s.excluded.size(); ++i) {
      marks << QStringLiteral(":isOut%1").arg(i);
      binds.push_back({marks.back(), s.excluded[i]});
    }
    sql += QStringLiteral(" and D.FBBH00 not in (%1)").arg(marks.join(QLatin1Char(',')));
  }
  return sql;
}

int InsuredSettlement::days() const {
  const QString to = discharged.trimmed().isEmpty() || discharged == QLatin1String("20991231") ? settledDay : discharged;
  return DaysInHospital(admitted, to, QString(), to);
}

std::vector<InsuredSettlement> ReadInsuredSettlements(Database& db, const InsuredSelection& s, bool deductMeals) {
  Binds binds;
  QString sql = QStringLiteral(
      "select D.JZDH00, D.ZYID00, D.BRID00, D.JZY000, coalesce(E.ZWXM00, E.XM0000, D.JZYXM0), F.DQBQ00, F.DQKS00,"
      " W.BMMC00, K.BMMC00, C.YBMC00, C.YBZXLB, C.YBLB00, D.FBBH00, C.TJFL00, C.SFXNH0, D.DBZBM0, F.DBZMC0,"
      " D.TSBZBH, F.RYRQ00, F.CYRQ00, D.JZRQ00");
  for (const char* column : kPayerColumns) sql += QStringLiteral(", ") + QLatin1String(column);
  const QString from = InsuredSettlementsFrom(s, binds);
  sql += from.left(from.indexOf(QStringLiteral(" where ")));
  sql += QStringLiteral(" left join BM_YGBM00 E on E.YGBH00 = D.JZY000"
                        " left join BM_BMBM00 W on W.BMBH00 = F.DQBQ00"
                        " left join BM_BMBM00 K on K.BMBH00 = F.DQKS00");
  sql += from.mid(from.indexOf(QStringLiteral(" where ")));
  sql += QStringLiteral(" order by D.JZDH00");
  // The drugs and the meal and agency fees of the settlements by their
  // items, read in one pass beside them.
  std::unordered_map<qint64, std::pair<Money, Money>> byItems;
  {
    Binds itemBinds;
    const QString items =
        QStringLiteral("select M.JZDH00, sum(case when %1 then M.XMJE00 else 0 end),"
                       " sum(case when M.SFYLXM = 'N' then M.XMJE00 else 0 end) from ZY_JZMX00 M"
                       " left join BM_FPXM00 C on C.BH0000 = M.XMBH00 where M.JZDH00 in (select D.JZDH00 %2)"
                       " group by M.JZDH00")
            .arg(DrugCondition(ItemLevel::Invoice), InsuredSettlementsFrom(s, itemBinds));
    QSqlQuery q = db.select(items, itemBinds);
    while (q.next()) byItems[q.value(0).toLongLong()] = {Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))};
    q.finish();
  }
  std::vector<InsuredSettlement> out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) {
    InsuredSettlement r;
    r.settlement = q.value(0).toLongLong();
    r.stay = q.value(1).toLongLong();
    r.patient = q.value(2).toLongLong();
    r.operatorId = q.value(3).toLongLong();
    r.operatorName = q.value(4).toString().trimmed();
    r.ward = q.value(5).toLongLong();
    r.department = q.value(6).toLongLong();
    r.wardName = q.value(7).toString().trimmed();
    r.departmentName = q.value(8).toString().trimmed();
    r.centreName = q.value(9).toString().trimmed();
    r.centreCode = q.value(10).toString().trimmed();
    r.category = q.value(11).toString().trimmed();
    r.feeCategory = q.value(12).toInt();
    r.statisticsClass = q.value(13).toString().trimmed();
    r.outOfArea = q.value(14).toString().trimmed() == QLatin1String("3");
    r.singleDisease = q.value(15).toString().trimmed();
    r.singleDiseaseName = q.value(16).toString().trimmed();
    r.specialDisease = q.value(17).toString().trimmed();
    r.admitted = q.value(18).toString().trimmed();
    r.discharged = q.value(19).toString().trimmed();
    r.settledDay = q.value(20).toString().trimmed();
    for (int p = 0; p < kDrugs; ++p) r.payers[p] = Money::fromVariant(q.value(21 + p));
    if (const auto found = byItems.find(r.settlement); found != byItems.end()) {
      r.payers[kDrugs] = found->second.first;
      r.payers[kMeals] = found->second.second;
    }
    if (deductMeals) {
      const Money meals = r.payers[kMeals];
      for (Payer p : {kTotal, kCash}) r.payers[p] -= std::min(std::max(r.payers[p], Money()), meals);
    }
    out.push_back(std::move(r));
  }
  q.finish();
  return out;
}

QString StatisticsClassGroupSql() {
  return QStringLiteral(
      "(case when coalesce(C.SFXNH0, '0') = '3' then 7 when trim(coalesce(C.TJFL00, '')) in ('1', '2', '3', '7')"
      " then cast(trim(C.TJFL00) as integer) else 8 end)");
}

QString StatisticsClassTextSql() {
  return QStringLiteral("(case %1 when 1 then '职工医保' when 2 then '居民医保' when 3 then '新农合' when 7 then '异地医保'"
                        " else '其他' end)")
      .arg(StatisticsClassGroupSql());
}

}  // namespace his::income
