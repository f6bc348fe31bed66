#include "schema/procedures/reports/statistics/insured_settlement_report.h"

#include <QSqlQuery>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "reports/income/insured_settlements.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

using income::InsuredSettlement;
using income::Payer;

constexpr qint64 kTotalStay = 999999999;
const QString kAllInsured = QStringLiteral("所有医保病人");

// Reads the inputs every procedure of the report shares; false (the call
// failed, said why) on a malformed one.
bool selectionOf(ProcCall& c, const QString& procedure, income::InsuredSelection& s, bool& deductMeals) {
  if (!CheckReportWindow(c, procedure)) return false;
  s.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  s.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  s.toDay = c.text(QStringLiteral("as_JSRQ00"));
  s.toTime = c.text(QStringLiteral("as_JSSJ00"));
  const QString basis = c.has(QStringLiteral("as_TJFS00")) ? c.text(QStringLiteral("as_TJFS00")) : c.text(QStringLiteral("as_ZTJS00"));
  s.byDischarge = basis == QLatin1String("1");
  QString centre = c.has(QStringLiteral("as_YBMC00")) ? c.text(QStringLiteral("as_YBMC00")) : c.text(QStringLiteral("as_YBZXMC"));
  if (centre == QLatin1String("0") || centre == kAllInsured) centre.clear();
  s.centre = centre;
  s.mainCentre = c.text(QStringLiteral("as_SFDZX0")).toUpper() == QLatin1String("Y");
  s.patientClass = c.has(QStringLiteral("as_BRYBZX")) ? c.text(QStringLiteral("as_BRYBZX")) : QStringLiteral("-1");
  s.ward = c.text(QStringLiteral("as_BQMC00"));
  s.branch = c.text(QStringLiteral("as_YYID00"));
  if (s.branch.isEmpty()) s.branch = QStringLiteral("0");
  const qint64 injury = c.integer(QStringLiteral("as_WSQK00"));
  if (injury < 0 || injury > 2)
    return c.fail(QStringLiteral("外伤情况不正确!"), QStringLiteral("%1: WSQK00=%2").arg(procedure).arg(injury)), false;
  s.injury = int(injury);
  if (c.text(QStringLiteral("as_SFKCGF")) == QLatin1String("1")) {
    QSqlQuery q = c.db().select(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_SFBKGFBR'"));
    const QString value = q.next() ? q.value(0).toString() : QString();
    q.finish();
    const auto list = income::FeeCategoryList(value);
    if (!list)
      return c.fail(QStringLiteral("系统参数ZY_SFBKGFBR不是费别编号的列表!"),
                    QStringLiteral("%1: ZY_SFBKGFBR=%2").arg(procedure, value)),
             false;
    s.excluded = *list;
  }
  deductMeals = c.text(QStringLiteral("as_HSFDBF")) == QLatin1String("1");
  return true;
}

void succeed(ProcCall& c, qint64 batch) {
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// The value columns of the summary batch, each a payer of the settlement.
struct ValueColumn {
  const char* column;
  Payer payer;
};
const ValueColumn kSummaryValues[] = {
    {"GHKS88", income::kTotal}, {"GHKS03", income::kCash}, {"GHKS04", income::kAccount}, {"GHKS05", income::kFund},
    {"GHKS06", income::kCommercialAccount}, {"GHKS07", income::kCommercialFund}, {"GHKS08", income::kBilled},
    {"GHKS09", income::kReduced}, {"GHKS13", income::kCareFundPaid}, {"GHKS14", income::kCommercialPaid},
    {"GHKS15", income::kCommercialFundPaid}, {"GHKS16", income::kCareFund}, {"GHKS19", income::kCivilServant},
    {"GHKS21", income::kDrugOutOfList}, {"GHKS22", income::kItemOutOfList}, {"GHKS23", income::kDrugPart},
    {"GHKS24", income::kItemPart}, {"GHKS25", income::kDrugs}, {"GHKS26", income::kCivilAffairs},
    {"GHKS27", income::kHospital}, {"GHKS28", income::kFullySelfPaid}, {"GHKS31", income::kSeriousIllness}};

struct Group {
  QVariant dyid, text, remark, patient, operatorId, ward, department, stay;
  std::map<qint64, int> days;  // each stay once
  Money sums[income::kPayerCount];
  void add(const InsuredSettlement& s) {
    for (int p = 0; p < income::kPayerCount; ++p) sums[p] += s.payers[p];
    int& d = days[s.stay];
    d = std::max(d, s.days());
  }
};

void summaryBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_BB0000");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const std::vector<InsuredSettlement> rows = income::ReadInsuredSettlements(db, s, deduct);
  // Keyed by kind and the kind's key texts, in the order a map keeps them.
  std::map<std::tuple<int, qint64, QString>, Group> groups;
  Group total;
  total.dyid = 2;
  total.stay = kTotalStay;
  total.text = QStringLiteral("合计");
  for (const InsuredSettlement& r : rows) {
    Group& cashier = groups[{1, r.operatorId, r.centreName}];
    cashier.dyid = 1, cashier.operatorId = r.operatorId, cashier.remark = r.operatorName, cashier.text = r.centreName;
    Group& stay = groups[{2, r.stay, QString()}];
    if (stay.dyid.isNull()) stay.text = r.centreName;  // the centre of its first settlement
    stay.dyid = 2, stay.stay = r.stay, stay.patient = r.patient, stay.remark = r.operatorName;
    Group& ward = groups[{3, r.ward, r.centreName}];
    ward.dyid = 3, ward.ward = r.ward, ward.remark = r.wardName, ward.text = r.centreName;
    Group& centre = groups[{5, 0, r.centreName}];
    centre.dyid = 5, centre.text = r.centreName;
    Group& department = groups[{6, r.department, r.centreName}];
    department.dyid = 6, department.department = r.department, department.remark = r.departmentName,
    department.text = r.centreName;
    for (Group* g : {&cashier, &stay, &ward, &centre, &department, &total}) g->add(r);
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  QStringList fields = {QStringLiteral("ID0000"), QStringLiteral("DYID00"), QStringLiteral("GHRQ00"), QStringLiteral("BEIZHU"),
                        QStringLiteral("GHKS01"), QStringLiteral("GHKS02"), QStringLiteral("GHKS10"), QStringLiteral("GHKS12"),
                        QStringLiteral("GHKS18"), QStringLiteral("GHKS30"), QStringLiteral("GHKS11"), QStringLiteral("XMHJ00"),
                        QStringLiteral("GHKS29")};
  for (const ValueColumn& v : kSummaryValues) fields << QLatin1String(v.column);
  std::vector<QVariantList> out;
  out.reserve(groups.size() + 1);
  auto write = [&](const Group& g) {
    int days = 0;
    for (const auto& [stay, d] : g.days) days += d;
    QVariantList v = {batch, g.dyid, g.text, g.remark, g.patient, g.operatorId, g.ward, g.department, g.stay,
                      qint64(g.days.size()), days, (g.sums[income::kTotal] - g.sums[income::kCash]).toVariant(),
                      Money().toVariant()};
    for (const ValueColumn& c : kSummaryValues) v << g.sums[c.payer].toVariant();
    out.push_back(std::move(v));
  };
  for (const auto& [key, g] : groups) write(g);
  if (!rows.empty()) write(total);
  income::InsertBatchRows(db, QStringLiteral("BM_GHKSTJ"), fields, out);
  succeed(c, batch);
}

void settlementBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_JSTJ00");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const std::vector<InsuredSettlement> rows = income::ReadInsuredSettlements(db, s, deduct);
  // The settlements' amounts by invoice item, read in one pass.
  std::map<qint64, std::map<int, Money>> items;
  {
    Binds binds;
    const QString sql = QStringLiteral(
                            "select M.JZDH00, P.FPXMID, sum(M.XMJE00) from ZY_JZMX00 M join BM_FPXM00 P on P.BH0000 = M.XMBH00"
                            " where M.JZDH00 in (select D.JZDH00 %1) group by M.JZDH00, P.FPXMID")
                            .arg(income::InsuredSettlementsFrom(s, binds));
    QSqlQuery q = db.select(sql, binds);
    while (q.next()) {
      const int item = q.value(1).toInt();
      // Columns 21 to 99 carry items 1 to 79; the first two are the ward and days.
      if (item < 1 || item > 79) continue;
      items[q.value(0).toLongLong()][20 + item] += Money::fromVariant(q.value(2));
    }
    q.finish();
  }
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  std::vector<income::CountedItemRow> out;
  out.reserve(rows.size());
  for (const InsuredSettlement& r : rows) {
    std::map<int, Money> columns = items[r.settlement];
    columns[1] = Money::fromCents(r.ward * 100);
    columns[2] = Money::fromCents(qint64(r.days()) * 100);
    out.push_back({{batch, r.settlement, r.payers[income::kTotal].toVariant(), r.payers[income::kDrugs].toVariant(),
                    r.specialDisease.isEmpty() ? QVariant() : QVariant(r.specialDisease)},
                   std::move(columns)});
  }
  income::InsertCountedItemRows(
      db, {QStringLiteral("ID0000"), QStringLiteral("BMBH00"), QStringLiteral("XMHJ00"), QStringLiteral("YPHJ00"), QStringLiteral("BMMC00")},
      out);
  succeed(c, batch);
}

void diseaseBatch(ProcCall& c, bool special) {
  const QString name = special ? QStringLiteral("SP_ZY_YBBRJS_TSBZTJB") : QStringLiteral("SP_ZY_YBBRJS_DBZTJB");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const std::vector<InsuredSettlement> rows = income::ReadInsuredSettlements(db, s, deduct);
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  const QStringList fields = {
      QStringLiteral("ID0000"), QStringLiteral("DYID00"), QStringLiteral("GHKS18"), QStringLiteral("GHKS01"), QStringLiteral("GHKS02"),
      QStringLiteral("GHKS10"), QStringLiteral("BEIZHU"), QStringLiteral("GHRQ00"), QStringLiteral("XMHJ00"), QStringLiteral("GHKS88"),
      QStringLiteral("GHKS03"), QStringLiteral("GHKS04"), QStringLiteral("GHKS05"), QStringLiteral("GHKS06"), QStringLiteral("GHKS07"),
      QStringLiteral("GHKS08"), QStringLiteral("GHKS09"), QStringLiteral("GHKS11"), QStringLiteral("GHKS12"), QStringLiteral("GHKS13"),
      QStringLiteral("GHKS14"), QStringLiteral("GHKS17"), QStringLiteral("GHKS26"), QStringLiteral("GHKS27"), QStringLiteral("GHKS31")};
  std::vector<QVariantList> out;
  for (const InsuredSettlement& r : rows) {
    const QString code = special ? r.specialDisease : r.singleDisease;
    if (code.isEmpty() || code == QLatin1String("0")) continue;
    const QString disease = special || r.singleDiseaseName.isEmpty() ? code : r.singleDiseaseName;
    const Money* p = r.payers;
    out.push_back({batch, r.stay, r.stay, r.patient, r.operatorId, r.ward, disease, r.centreName,
                   p[income::kTotal].toVariant(), p[income::kTotal].toVariant(), p[income::kCash].toVariant(),
                   p[income::kAccount].toVariant(), p[income::kFund].toVariant(), p[income::kCommercialAccount].toVariant(),
                   p[income::kCommercialFund].toVariant(), p[income::kBilled].toVariant(), p[income::kInsurerCash].toVariant(),
                   r.days(), p[income::kCareFundPaid].toVariant(), p[income::kFullySelfPaid].toVariant(),
                   (p[income::kTotal] - p[income::kReduced]).toVariant(), p[income::kCivilServant].toVariant(),
                   p[income::kCivilAffairs].toVariant(), p[income::kHospital].toVariant(), p[income::kSeriousIllness].toVariant()});
  }
  income::InsertBatchRows(db, QStringLiteral("BM_GHKSTJ"), fields, out);
  succeed(c, batch);
}

void classedBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_BB0NEW");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  s.feeCategory = 3;
  const QString cls = c.text(QStringLiteral("as_TJLB00"));
  if (cls != QLatin1String("0") && cls != QLatin1String("1") && cls != QLatin1String("2") && cls != QLatin1String("3"))
    return c.fail(QStringLiteral("统计分类不正确!"), QStringLiteral("%1: TJLB00=%2").arg(name, cls));
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // One statement: the rows never leave the engine.
  Binds binds{{QStringLiteral(":batch"), batch}};
  const QString group = income::StatisticsClassGroupSql();
  QString sql = QStringLiteral(
                    "insert into BM_GHKSTJ (ID0000, GHKS99, BEIZHU, GHRQ00, GHKS98, XMHJ00, GHKS03, GHKS04, GHKS05, GHKS06,"
                    " GHKS07, GHKS08, GHKS09, GHKS13, GHKS14, GHKS15, GHKS16, GHKS95, GHKS96, GHKS97, GHKS01, GHKS02, GHKS10)"
                    " select :batch, %1, %2, C.YBMC00, 1, D.HJJE00, D.ZFJE00, D.GRZHZF, D.TCJJZF, D.SBGRZH, D.SBTCJJ, D.JZJE00,"
                    " D.GFJE00, D.JJZFE0, D.SYBXZF, D.SBZFE0, D.BJZFE0, D.YBYL26, cast(D.JZRQ00 as integer), D.JZDH00,"
                    " D.ZYID00, D.JZY000, F.DQBQ00")
                    .arg(group, income::StatisticsClassTextSql());
  sql += income::InsuredSettlementsFrom(s, binds);
  if (cls != QLatin1String("0")) {
    sql += QStringLiteral(" and %1 = :cls").arg(group);
    binds.push_back({QStringLiteral(":cls"), cls.toInt()});
  }
  db.exec(sql, binds);
  succeed(c, batch);
}

}  // namespace

void registerInsuredSettlementReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_BB0000"), summaryBatch});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_JSTJ00"), settlementBatch});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_DBZTJB"), [](ProcCall& c) { diseaseBatch(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_TSBZTJB"), [](ProcCall& c) { diseaseBatch(c, true); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_BB0NEW"), classedBatch});
}

}  // namespace his::schema::procedures
