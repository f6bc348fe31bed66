/*
 * Turns insured settlements into batches for a family of reports that share their input reading.
 * Each procedure first has selectionOf check the call and fill the selection, then draws a batch
 * number, writes its rows with SQL built around that selection, and ends in succeed, which hands
 * the number back. The summary stores the settlements as temporary rows of its own batch and sums
 * these in several ways; the other procedures write their rows straight from the selection. A
 * batch number is drawn only after the inputs have passed.
 */
#include "schema/procedures/reports/statistics/insured_settlement_report.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "reports/income/income_lines.h"
#include "reports/income/insured_settlements.h"
#include "schema/procedures/cashier/hand_in_day_report.h"

namespace his::schema::procedures {

namespace {

// This text and "0" both mean no choice of centre; selectionOf turns either into an empty centre.
const QString kAllInsured = QStringLiteral("所有医保病人");

// Reads the inputs every procedure of the report shares; false (the call
// failed, said why) on a malformed one.
bool selectionOf(ProcCall& c, const QString& procedure, income::InsuredSelection& s, bool& deductMeals) {
  if (!CheckReportWindow(c, procedure)) return false;
  s.fromDay = c.text(QStringLiteral("as_KSRQ00"));
  s.fromTime = c.text(QStringLiteral("as_KSSJ00"));
  s.toDay = c.text(QStringLiteral("as_JSRQ00"));
  s.toTime = c.text(QStringLiteral("as_JSSJ00"));
  // The basis may arrive under either of two names, and as_TJFS00 wins when the call has it. The
  // centre below is read the same way.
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
  // fail returns nothing, so the comma operator supplies the false that tells the caller to stop.
  if (injury < 0 || injury > 2)
    return c.fail(QStringLiteral("外伤情况不正确!"), QStringLiteral("%1: WSQK00=%2").arg(procedure).arg(injury)), false;
  s.injury = int(injury);
  // Only "1" loads the fee categories to leave out. A parameter value that cannot be read as a
  // list stops the call instead of being taken as no exclusion.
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
  // Set only when everything else has passed; the callers start it at false and return at once on
  // failure.
  deductMeals = c.text(QStringLiteral("as_HSFDBF")) == QLatin1String("1");
  return true;
}

void succeed(ProcCall& c, qint64 batch) {
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// The value columns of the summary batch and the settlement column each sums.
struct ValueColumn {
  // Column of BM_GHKSTJ that receives the value, in the working rows as well as in the summed
  // ones.
  const char* column;
  // Column of the settlement rows, and its name again when the working rows are read back.
  const char* field;
};
// summaryBatch walks this list to write the working rows, to read them back and to sum each kind,
// so the order agrees throughout. A new pair needs a column that the batch does not already use
// and a field that the settlement rows have.
const ValueColumn kSummaryValues[] = {
    {"GHKS04", "GRZHZF"}, {"GHKS05", "TCJJZF"}, {"GHKS06", "SBGRZH"}, {"GHKS07", "SBTCJJ"}, {"GHKS08", "JZJE00"},
    {"GHKS09", "GFJE00"}, {"GHKS13", "JJZFE0"}, {"GHKS14", "SYBXZF"}, {"GHKS15", "SBZFE0"}, {"GHKS16", "BJZFE0"},
    {"GHKS19", "GWYBZ0"}, {"GHKS21", "YPWQZF"}, {"GHKS22", "XMWQZF"}, {"GHKS23", "YPBFZF"}, {"GHKS24", "XMBFZF"},
    {"GHKS25", "YPFY00"}, {"GHKS26", "MZJZJE"}, {"GHKS27", "YYZFJE"}, {"GHKS28", "QZFJE0"}, {"GHKS31", "DBBCJE"}};

// One kind of the summary batch: its key over the settlements' rows (S) and
// the columns that carry it, written from the per-stay rows (T) of a key.
struct SummaryKind {
  // Written to DYID00; 0 is taken by the working rows and must not be used for a kind.
  int kind;
  QStringList keys;  // S expressions, K1… in T
  QString centre, remark, patient, operatorId, ward, department, stay;  // T expressions, or null
};

void summaryBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_BB0000");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  const QString null = QStringLiteral("null");
  // K1 and K2 follow the order of the keys, so T.K2 in kind 1 is the centre. Unlike the other
  // texts, the centre has no fallback to null further down and must be set for each kind. Names
  // outside the key go through max() or min(), because several stays or settlements may share a
  // key.
  const SummaryKind kinds[] = {
      {1, {"S.CZY", "S.YBMC00"}, "T.K2", "max(T.CZYXM)", null, "T.K1", null, null, null},
      {2, {"S.ZYID00"}, "min(T.YBMC00)", "max(T.CZYXM)", "max(T.BRID00)", null, null, null, "T.K1"},
      {3, {"S.BQ", "S.YBMC00"}, "T.K2", "max(T.BQMC)", null, null, "T.K1", null, null},
      {5, {"S.YBMC00"}, "T.K1", null, null, null, null, null, null},
      {6, {"S.KS", "S.YBMC00"}, "T.K2", "max(T.KSMC)", null, null, null, "T.K1", null},
      // The total row of the stays.
      {2, {}, "'合计'", null, null, null, null, null, "999999999"},
  };
  // The list named outer in the loop below repeats this order. XMHJ00 takes the total less ZFJE00
  // there: 1000.00 with a ZFJE00 of 300.00 stores 700.00, while GHKS88 keeps 1000.00.
  QStringList columns = {"ID0000", "DYID00", "GHRQ00", "BEIZHU", "GHKS01", "GHKS02", "GHKS10", "GHKS12", "GHKS18",
                         "GHKS30", "GHKS11", "XMHJ00", "GHKS29", "GHKS88", "GHKS03"};
  for (const ValueColumn& v : kSummaryValues) columns << QLatin1String(v.column);
  // The settlements once, as rows of kind 0 of the batch (gone at the end),
  // their meals already deducted; every kind is summed from them.
  {
    QStringList values;
    for (const ValueColumn& v : kSummaryValues) values << QStringLiteral("S.") + QLatin1String(v.field);
    QStringList valueColumns;
    for (const ValueColumn& v : kSummaryValues) valueColumns << QLatin1String(v.column);
    Binds binds{{QStringLiteral(":batch"), batch}};
    // The working rows borrow text columns: BEIZHU carries CZYXM, BEIZH1 carries BQMC and BEIZH2
    // carries KSMC. The select that reads them back must mirror this assignment.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS18, GHKS01, GHKS02, BEIZHU, GHRQ00, GHKS10, BEIZH1,"
                           " GHKS12, BEIZH2, GHKS11, GHKS88, GHKS03, %1) select :batch, 0, S.ZYID00, S.BRID00, S.CZY, S.CZYXM,"
                           " S.YBMC00, S.BQ, S.BQMC, S.KS, S.KSMC, S.TS, %2, %3, %4 from (%5) S")
                .arg(valueColumns.join(','), income::DeductedSql("HJJE00", deduct), income::DeductedSql("ZFJE00", deduct),
                     values.join(','), income::InsuredSettlementRows(s, binds, true, deduct)),
            binds);
  }
  QStringList kept;
  for (const ValueColumn& v : kSummaryValues) kept << QStringLiteral("%1 %2").arg(QLatin1String(v.column), QLatin1String(v.field));
  // Gives the borrowed columns their settlement names again, so that the key expressions of the
  // kinds work on S as they stand.
  const QString settlements =
      QStringLiteral("select GHKS18 ZYID00, GHKS01 BRID00, GHKS02 CZY, BEIZHU CZYXM, GHRQ00 YBMC00, GHKS10 BQ, BEIZH1 BQMC,"
                     " GHKS12 KS, BEIZH2 KSMC, GHKS11 TS, GHKS88 HJJE00, GHKS03 ZFJE00, %1 from BM_GHKSTJ"
                     " where ID0000 = :batch and DYID00 = 0")
          .arg(kept.join(','));
  // Every round reads the kind 0 rows only, so rows that earlier rounds inserted into the same
  // batch are not summed again.
  for (const SummaryKind& k : kinds) {
    // Per stay of a key first: its days once, its money summed.
    QStringList keys, keyNames;
    for (int i = 0; i < k.keys.size(); ++i) {
      keys << k.keys[i] + QStringLiteral(" K%1").arg(i + 1);
      keyNames << QStringLiteral("T.K%1").arg(i + 1);
    }
    QStringList inner = keys;
    inner << QStringLiteral("S.ZYID00 Z") << QStringLiteral("max(S.TS) TS") << QStringLiteral("max(S.BRID00) BRID00")
          << QStringLiteral("max(S.CZYXM) CZYXM") << QStringLiteral("max(S.BQMC) BQMC") << QStringLiteral("max(S.KSMC) KSMC")
          << QStringLiteral("min(S.YBMC00) YBMC00") << QStringLiteral("sum(S.HJJE00) HJ") << QStringLiteral("sum(S.ZFJE00) XJ");
    // count(*) counts stays, as T has one row per key and stay. A stay of 5 days settled by
    // operators 7 and 8 adds one stay and 5 days to each operator's row of kind 1, but only once
    // to the total row, which has no key.
    QStringList outer = {":batch", QString::number(k.kind), k.centre, k.remark.isEmpty() ? null : k.remark,
                         k.patient.isEmpty() ? null : k.patient, k.operatorId.isEmpty() ? null : k.operatorId,
                         k.ward.isEmpty() ? null : k.ward, k.department.isEmpty() ? null : k.department,
                         k.stay.isEmpty() ? null : k.stay, "count(*)", "sum(T.TS)", "sum(T.HJ - T.XJ)", "0", "sum(T.HJ)",
                         "sum(T.XJ)"};
    for (const ValueColumn& v : kSummaryValues) {
      inner << QStringLiteral("sum(S.%1) %1").arg(QLatin1String(v.field));
      outer << QStringLiteral("sum(T.%1)").arg(QLatin1String(v.field));
    }
    QStringList innerGroup = k.keys;
    innerGroup << QStringLiteral("S.ZYID00");
    // Without keys the outer select is a bare aggregate, which returns a row even from nothing;
    // the having clause drops it, so an empty selection leaves no total row. With keys, group by
    // gives no row in that case.
    db.exec(QStringLiteral("insert into BM_GHKSTJ (%1) select %2 from (select %3 from (%4) S group by %5) T %6")
                .arg(columns.join(','), outer.join(','), inner.join(','), settlements, innerGroup.join(','),
                     keyNames.isEmpty() ? QStringLiteral("having count(*) > 0")
                                        : QStringLiteral("group by ") + keyNames.join(',')),
            {{QStringLiteral(":batch"), batch}});
  }
  // Must come last, because every kind is summed from these rows; left in place they would stay in
  // the batch as kind 0.
  db.exec(QStringLiteral("delete from BM_GHKSTJ where ID0000 = :batch and DYID00 = 0"), {{QStringLiteral(":batch"), batch}});
  succeed(c, batch);
}

// Writes one row per settlement with its amounts spread over the invoice item columns, through one
// of two statements that fill the same columns. The engine decides only where the items are
// summed.
void settlementBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_JSTJ00");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  // Each settlement with its items (M, their invoice items C): columns 21 to
  // 99 carry invoice items 1 to 79, the first two the ward and days; the
  // drugs and the meals come from the same items. SQLite sums each
  // settlement's items before it joins them; PostgreSQL joins them straight
  // (summed first, its plan walks the items again for every settlement).
  const bool summedFirst = db.engine() == Engine::SQLite;
  QStringList items, sums;
  // Item 1 goes to SFXM21 and item 79 to SFXM99. The case has no else, so an item the settlement
  // lacks stays null instead of 0. Only the summed-first form needs the X names, which its outer
  // select picks up.
  for (int n = 1; n <= 79; ++n) {
    items << QStringLiteral("SFXM%1").arg(20 + n);
    sums << (summedFirst ? QStringLiteral("sum(case when C.FPXMID = %1 then M.XMJE00 end) X%1").arg(n)
                         : QStringLiteral("sum(case when C.FPXMID = %1 then M.XMJE00 end)").arg(n));
  }
  const QString drugs = QStringLiteral("sum(case when %1 then M.XMJE00 else 0 end)").arg(income::DrugCondition(income::ItemLevel::Invoice));
  const QString mealSum = QStringLiteral("sum(case when M.SFYLXM = 'N' then M.XMJE00 else 0 end)");
  // The coalesce gives 0 for a settlement without item lines, which the left joins keep.
  const QString meals = summedFirst ? QStringLiteral("coalesce(I.HS, 0)") : QStringLiteral("coalesce(%1, 0)").arg(mealSum);
  const QString total = deduct ? income::MealsDeductedSql(QStringLiteral("S.HJJE00"), meals) : QStringLiteral("S.HJJE00");
  Binds binds{{QStringLiteral(":batch"), batch}};
  // The last flag stays false even when deduct is set, because here the meals are taken off in
  // total, from the joined items.
  const QString rows = income::InsuredSettlementRows(s, binds, false, false);
  // Opening shared by both statements. What follows must supply YPHJ00, BMMC00 and the 79 item
  // columns, in this order.
  const QString head = QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM01, SFXM02, XMHJ00, YPHJ00, BMMC00, %1)"
                                      " select :batch, S.JZDH00, S.BQ, S.TS, %2, ")
                           .arg(items.join(','), total);
  const QString special = QStringLiteral("case when S.TSBZBH = '' then null else S.TSBZBH end");
  if (summedFirst) {
    QStringList picked;
    for (int n = 1; n <= 79; ++n) picked << QStringLiteral("I.X%1").arg(n);
    // The same selection again for the items (its binds the same names and values).
    const QString selected = income::InsuredSettlementsFrom(s, binds);
    // The inner grouping yields at most one row per settlement, so the join cannot multiply S. The
    // subselect on JZDH00 keeps it from summing items of settlements outside the selection.
    db.exec(head + QStringLiteral("coalesce(I.YP, 0), %1, %2 from (%3) S left join (select M.JZDH00, %4 YP, %5 HS, %6"
                                  " from ZY_JZMX00 M left join BM_FPXM00 C on C.BH0000 = M.XMBH00 where M.JZDH00 in"
                                  " (select D.JZDH00 %7) group by M.JZDH00) I on I.JZDH00 = S.JZDH00")
                       .arg(special, picked.join(','), rows, drugs, mealSum, sums.join(','), selected),
            binds);
  } else {
    // Each settlement is repeated for its items here, so its own columns are grouped by, not
    // summed: 900.00 with three items would otherwise become 2700.00. A column of S newly used in
    // the select must also join the group by.
    db.exec(head + QStringLiteral("coalesce(%1, 0), %2, %3 from (%4) S left join ZY_JZMX00 M on M.JZDH00 = S.JZDH00"
                                  " left join BM_FPXM00 C on C.BH0000 = M.XMBH00"
                                  " group by S.JZDH00, S.BQ, S.TS, S.HJJE00, S.TSBZBH")
                       .arg(drugs, special, sums.join(','), rows),
            binds);
  }
  succeed(c, batch);
}

// One body serves both disease reports: a row per settlement that has a code, without grouping.
// DYID00 holds the stay here, not a kind as in the summary batch.
void diseaseBatch(ProcCall& c, bool special) {
  const QString name = special ? QStringLiteral("SP_ZY_YBBRJS_TSBZTJB") : QStringLiteral("SP_ZY_YBBRJS_DBZTJB");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  const QString code = special ? QStringLiteral("S.TSBZBH") : QStringLiteral("S.DBZBM0");
  // This is the text written to the row, while code decides whether there is a row. DBZMC0 is
  // preferred, and DBZBM0 steps in when it is null or empty.
  const QString disease = special ? QStringLiteral("S.TSBZBH")
                                  : QStringLiteral("case when coalesce(S.DBZMC0, '') <> '' then S.DBZMC0 else S.DBZBM0 end");
  const QString total = income::DeductedSql("HJJE00", deduct);
  Binds binds{{QStringLiteral(":batch"), batch}};
  // The filter treats null, blank and "0" as no code, so a settlement with " 0 " is left out too.
  // The total fills three places: XMHJ00, GHKS88 and, less GFJE00, GHKS17.
  db.exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS18, GHKS01, GHKS02, GHKS10, BEIZHU, GHRQ00, XMHJ00,"
                         " GHKS88, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09, GHKS11, GHKS12, GHKS13, GHKS14,"
                         " GHKS17, GHKS26, GHKS27, GHKS31)"
                         " select :batch, S.ZYID00, S.ZYID00, S.BRID00, S.CZY, S.BQ, %1, S.YBMC00, %2, %2, %3, S.GRZHZF,"
                         " S.TCJJZF, S.SBGRZH, S.SBTCJJ, S.JZJE00, S.YBXJZF, S.TS, S.JJZFE0, S.QZFJE0, %2 - S.GFJE00,"
                         " S.GWYBZ0, S.MZJZJE, S.YYZFJE, S.DBBCJE from (%4) S where coalesce(trim(%5), '') not in ('', '0')")
              .arg(disease, total, income::DeductedSql("ZFJE00", deduct), income::InsuredSettlementRows(s, binds, false, deduct),
                   code),
          binds);
  succeed(c, batch);
}

void classedBatch(ProcCall& c) {
  const QString name = QStringLiteral("SP_ZY_YBBRJS_BB0NEW");
  income::InsuredSelection s;
  bool deduct = false;
  if (!selectionOf(c, name, s, deduct)) return;
  // Fixed for this procedure after selectionOf has filled the rest; no input of the call changes
  // it.
  s.feeCategory = 3;
  const QString cls = c.text(QStringLiteral("as_TJLB00"));
  // Compared as exact text, so toInt below cannot fail; "0" asks for every class.
  if (cls != QLatin1String("0") && cls != QLatin1String("1") && cls != QLatin1String("2") && cls != QLatin1String("3"))
    return c.fail(QStringLiteral("统计分类不正确!"), QStringLiteral("%1: TJLB00=%2").arg(name, cls));
  Database& db = c.db();
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
  // One statement: the rows never leave the engine.
  Binds binds{{QStringLiteral(":batch"), batch}};
  // The same expression fills GHKS99 and serves as the filter, so a call for class 2 gets only
  // rows whose GHKS99 is 2.
  const QString group = income::StatisticsClassGroupSql();
  QString sql = QStringLiteral(
                    "insert into BM_GHKSTJ (ID0000, GHKS99, BEIZHU, GHRQ00, GHKS98, XMHJ00, GHKS03, GHKS04, GHKS05, GHKS06,"
                    " GHKS07, GHKS08, GHKS09, GHKS13, GHKS14, GHKS15, GHKS16, GHKS95, GHKS96, GHKS97, GHKS01, GHKS02, GHKS10)"
                    " select :batch, %1, %2, C.YBMC00, 1, D.HJJE00, D.ZFJE00, D.GRZHZF, D.TCJJZF, D.SBGRZH, D.SBTCJJ, D.JZJE00,"
                    " D.GFJE00, D.JJZFE0, D.SYBXZF, D.SBZFE0, D.BJZFE0, D.YBYL26, cast(D.JZRQ00 as integer), D.JZDH00,"
                    " D.ZYID00, D.JZY000, F.DQBQ00")
                    .arg(group, income::StatisticsClassTextSql());
  // Appended after arg(), so a percent sign in it would not be taken for a place marker. The
  // fragment must end inside a where clause, since the class filter goes on with "and".
  sql += income::InsuredSettlementsFrom(s, binds);
  if (cls != QLatin1String("0")) {
    sql += QStringLiteral(" and %1 = :cls").arg(group);
    binds.push_back({QStringLiteral(":cls"), cls.toInt()});
  }
  db.exec(sql, binds);
  succeed(c, batch);
}

}  // namespace

// The lambdas fix the flag of diseaseBatch, because a registered procedure is called with the
// ProcCall alone.
void registerInsuredSettlementReport() {
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_BB0000"), summaryBatch});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_JSTJ00"), settlementBatch});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_DBZTJB"), [](ProcCall& c) { diseaseBatch(c, false); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_TSBZTJB"), [](ProcCall& c) { diseaseBatch(c, true); }});
  procs::registerProcedure({QStringLiteral("SP_ZY_YBBRJS_BB0NEW"), classedBatch});
}

}  // namespace his::schema::procedures
