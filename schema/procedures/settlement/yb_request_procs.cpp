// The schema's side of an insured settlement's request to the insurer.
//
// SP_ZY_WSPYPTS  the check before a batch: the stay's unsettled lines (of
//     the document range and the charge dates, when given) of items that need
//     the insurer's approval (BM_YYSFXM.JSXM00 '2') priced from ZY_CLXMSPDJSX
//     up, without a standing approval in YK_YBMLSP. None, or the stay's
//     approval mode (SF_ZY_SFXYYBSP) 0 or less: V_RETURN 0. Otherwise
//     V_RETURN is the mode (1 warns, 2 and above refuse) and V_ERROR0 lists
//     the items.
// SP_ZY_ZYSF00_YBJK01  the batch of a settlement's charges: every line of
//     the stay's documents from AD_QSDJH0 to AD_ZZDJH0 under settlement
//     AD_JZDH00 (0: unsettled) of the owner AD_YEXM00 ("全部", "母亲" or a
//     baby's name) becomes a line of BM_ZYCFMX_TEMP00, and the batch's totals
//     per invoice item and coverage ('Y' the invoice item is a medical one)
//     go to BM_ZYCF00_TEMP00. The stay is the one of document AD_QSDJH0.
// SP_ZY_ZYSF00_YBJK00  the batch of what a settlement leaves the insurer to
//     charge: every line of settlement AD_JZDH00's documents, counter-lines
//     included, so that the batch sums to what remains settled.
// SP_ZY_YBREPLY_REG000  keeps an insurer's settlement reply as pending
//     (BM_YBJS00, JSZT00 '1') for the settlement that takes it up; the
//     mother's reply, like the whole stay's, carries no baby's name.
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/yb_request_procs.h"

namespace his::schema::procedures {

namespace {

QString Param(Database& db, const QString& name, const QString& fallback) {
  const QString v = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = :n limit 1", {{":n", name}})
                        .toString()
                        .trimmed();
  return v.isEmpty() ? fallback : v;
}

// The mother's charges are the ones without a baby's name, as the pending
// reply's finder looks for them.
bool MotherOrAll(const QString& owner) {
  return owner.isEmpty() || owner == QStringLiteral("全部") || owner == QStringLiteral("母亲");
}

void CheckApprovals(ProcCall& c) {
  Database& db = c.db();
  c.set("V_RETURN", 0);
  c.set("V_ERROR0", QString());
  const qint64 stay = c.integer("AD_ZYID00");
  const int mode = callFunction(db, "SF_ZY_SFXYYBSP", {stay}).toInt();
  if (mode <= 0) return;
  const QString threshold = Param(db, "ZY_CLXMSPDJSX", "0");
  Binds b;
  QString sql = "select distinct a.XMMC00 " + LinesNeedingApproval(db, stay, b) +
                " and not exists (select 1 from YK_YBMLSP s where s.ZYID00 = d.ZYID00 and s.SFXMID = a.XMBH00"
                " and s.ZFRQ00 = '20991231' and s.JSSYRQ >= SERVER_DATE())";
  if (c.integer("AD_QSDJH0") > 0 && c.integer("AD_ZZDJH0") > 0) {
    sql += " and d.DJH000 between :lvQS and :lvZZ";
    b.push_back({":lvQS", c.integer("AD_QSDJH0")});
    b.push_back({":lvZZ", c.integer("AD_ZZDJH0")});
  }
  const QString from = c.text("AS_QSRQ00"), to = c.text("AS_ZZRQ00");
  if (!from.isEmpty() && from != "0" && !to.isEmpty() && to != "0") {
    sql += " and d.CZRQ00 between :lvKS and :lvJS";
    b.push_back({":lvKS", from});
    b.push_back({":lvJS", to});
  }
  sql += settlement::YBOwnerCondition(c.text("AD_YEXM00"), QStringLiteral("d"), b);
  QSqlQuery q = db.select(sql + " order by 1", b);
  QStringList names;
  while (q.next()) names << q.value(0).toString().trimmed();
  if (names.isEmpty()) return;
  c.set("V_RETURN", mode);
  c.set("V_ERROR0", QStringLiteral("存在如下单价超%1元的项目未审批:\r%2").arg(threshold, names.join('\r')));
}

}  // namespace

QString LinesNeedingApproval(Database& db, qint64 stay, Binds& b) {
  b.push_back({":lvZYID00", stay});
  b.push_back({":lvDJ", Money::parse(Param(db, "ZY_CLXMSPDJSX", "0")).value_or(Money()).toVariant()});
  return "from ZY_FYMX00 a join ZY_BRFY00 d on d.DJH000 = a.DJH000 join BM_YYSFXM c on c.SFXMID = a.XMBH00"
         " where d.ZYID00 = :lvZYID00 and d.JZDH00 = 0 and c.JSXM00 = '2' and a.XMDJ00 >= :lvDJ";
}

namespace {

void BatchOfSettlement(ProcCall& c) {
  Database& db = c.db();
  c.set("AD_ID0000", 0);
  const qint64 first = c.integer("AD_QSDJH0"), last = c.integer("AD_ZZDJH0");
  const QVariant stay = db.scalar("select ZYID00 from ZY_BRFY00 where DJH000 = :lvDJH000", {{":lvDJH000", first}});
  if (stay.isNull()) {
    c.fail(QStringLiteral("找不到结算的起始费用单据!"), QStringLiteral("DJH000=%1").arg(first));
    return;
  }
  YBBatchRange range;
  range.stay = stay.toLongLong();
  range.firstDoc = first;
  range.lastDoc = last;
  range.settlement = c.integer("AD_JZDH00");
  range.owner = c.text("AD_YEXM00");
  c.set("AD_ID0000", PrepareYBBatch(db, range));
}

void BatchOfWholeSettlement(ProcCall& c) {
  Database& db = c.db();
  c.set("AD_ID0000", 0);
  const qint64 settlement = c.integer("AD_JZDH00");
  const QVariant stay = db.scalar("select ZYID00 from ZY_JZB000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", settlement}});
  if (stay.isNull())
    return c.fail(QStringLiteral("找不到该结算记录,医保接口数据不能生成!"), QStringLiteral("JZDH00=%1").arg(settlement));
  YBBatchRange range;
  range.stay = stay.toLongLong();
  range.settlement = settlement;
  c.set("AD_ID0000", PrepareYBBatch(db, range));
}

void RegisterPendingReply(ProcCall& c) {
  Database& db = c.db();
  const qint64 id = db.nextVal("SQ_BM_YBJS00_ID0000");
  const qint64 first = c.integer("AD_QSDJH0");
  const QVariant stay = db.scalar("select ZYID00 from ZY_BRFY00 where DJH000 = :lvDJH000", {{":lvDJH000", first}});
  QStringList cols{"ID0000", "BRID00", "ZYID00", "MZZYBZ", "CZLBMC", "CZRQ00", "CZSJ00", "CZY000", "CZBZ00",
                   "JSZT00", "YBDJH0", "QSDJH0", "JSDJH0", "YEXM00", "DBZBM0", "YBXX00"};
  QStringList vals{":id", ":br", ":zy", ":mz", ":lb", "SERVER_DATE()", "SERVER_TIME()", ":czy", ":bz",
                   "'1'", ":djh", ":qs", ":js", ":ye", ":dbz", ":xx"};
  Binds b{{":id", id},
          {":br", c.integer("AD_BRID00")},
          {":zy", stay.isNull() ? QVariant() : QVariant(stay.toLongLong())},
          {":mz", c.text("AD_MZZYBZ")},
          {":lb", c.text("AD_CZLBMC")},
          {":czy", c.integer("AD_CZY000")},
          {":bz", c.text("AD_CZBZ00")},
          {":djh", c.text("AD_YBDJH0")},
          {":qs", first},
          {":js", c.integer("AD_JSDJH0")},
          {":ye", MotherOrAll(c.text("AD_YEXM00")) ? QString() : c.text("AD_YEXM00")},
          {":dbz", c.text("AD_DBZBM0")},
          {":xx", c.rawText("AD_YBXX00")}};
  AddInsurerAnswer(c, {"GRZHZF", "TCJJZF", "ZFJE00", "YBXJZF", "SBGRZH", "SBTCJJ", "YPWQZF", "XMWQZF", "YPBFZF",
                       "XMBFZF", "YBQFJE", "YBZHYE", "GWYBZ0", "SYBXZF", "JJZFE0", "SBZFE0", "BJZFE0", "BCBXF0",
                       "HJJE00", "MXZJE0"},
                   cols, vals, b);
  cols << "CFXMS0";
  vals << ":cf";
  b.push_back({":cf", c.integer("AD_CFXMS0")});
  db.exec(QStringLiteral("insert into BM_YBJS00 (%1) values (%2)").arg(cols.join(", "), vals.join(", ")), b);
  c.set("AD_ID0000", id);
}

}  // namespace

void AddInsurerAnswer(ProcCall& c, const QStringList& amounts, QStringList& cols, QStringList& vals, Binds& b) {
  for (const QString& a : amounts) {
    cols << a;
    vals << ":m_" + a;
    b.push_back({":m_" + a, c.money("AD_" + a).toVariant()});
  }
  for (int i = 1; i <= 49; ++i) {
    const QString col = QStringLiteral("YBYL%1").arg(i, 2, 10, QLatin1Char('0'));
    cols << col;
    vals << ":m_" + col;
    b.push_back({":m_" + col, c.money("AD_" + col).toVariant()});
  }
  for (int i = 1; i <= 8; ++i) {
    const QString col = QStringLiteral("YBSM%1").arg(i, 2, 10, QLatin1Char('0'));
    cols << col;
    vals << ":t_" + col;
    b.push_back({":t_" + col, c.rawText("AD_" + col)});
  }
}

qint64 PrepareYBBatch(Database& db, const YBBatchRange& r) {
  const qint64 batch = db.nextVal("SQ_ZY_TEMP00_ID0000");
  Binds b{{":lvID0000", batch}};
  const settlement::YBPreparedLinesSql lines = settlement::YBPreparedLinesOf(db.engine(), r, b);
  db.exec("insert into BM_ZYCFMX_TEMP00 (ID0000, " + lines.columns.join(", ") + ") select :lvID0000, " +
              lines.expressions.join(", ") + lines.from,
          b);
  db.exec(
      "insert into BM_ZYCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000)"
      " select ID0000, FPXMMC, sum(XMJE00), SFYB00 from BM_ZYCFMX_TEMP00 where ID0000 = :lvID0000"
      " group by ID0000, FPXMMC, SFYB00",
      {{":lvID0000", batch}});
  return batch;
}

void registerYBRequestProcedures() {
  procs::registerProcedure({"SP_ZY_WSPYPTS", CheckApprovals, false, false});
  procs::registerProcedure({"SP_ZY_ZYSF00_YBJK01", BatchOfSettlement, false, false});
  procs::registerProcedure({"SP_ZY_ZYSF00_YBJK00", BatchOfWholeSettlement, false, false});
  procs::registerProcedure({"SP_ZY_YBREPLY_REG000", RegisterPendingReply, false, false});
}

}  // namespace his::schema::procedures
