/*
 * Drives two settlement report windows, each with its own conditions, result tabs and stored
 * procedures. A run deletes the previous run's batches, calls the procedures and takes the batch
 * numbers they return, all in one transaction; the tabs' compose callbacks then select the rows
 * stored under those numbers. Two tabs, the work-injury and maternity one and the second window's
 * cashiers, read the settlements themselves by the current inputs instead. The batch numbers tie
 * running, showing and closing together: they are replaced only after a commit, and closing a
 * window deletes their rows. Controls and pages reach the base window through a spec, and
 * callbacks find the inputs again by object name.
 */
#include "reports/statistics/insured_settlement_report.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimeEdit>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "core/messages/messages.h"
#include "reports/income/insured_settlements.h"

namespace his::statistics {

namespace rf = report_framework;
using rf::Control;
using rf::ListedColumn;
using rf::TfrmReportWindow;

namespace {

// Shown in the ward input and also passed to the procedures as as_BQMC00, so changing this caption
// changes an argument as well.
const QString kAllWards = QStringLiteral("所有病区");
// Entry 0 of the branch box, paired with the value "0" in fillBranches.
const QString kAllBranches = QStringLiteral("全 部");
const QString kFailure = QStringLiteral("住院医保病人结算报表统计失败!");
const QString kTitle = QStringLiteral("住院医保病人结算统计表");
// Number format of the amount columns. Several tabs put it on person counts and days too, through
// the loops at the end of the page builders.
constexpr const char* kMoney = "#,###.00";
// The batch each procedure leaves, in run order, and its table.
const char* const kProcedures[] = {"SP_ZY_YBBRJS_BB0000", "SP_ZY_YBBRJS_JSTJ00", "SP_ZY_YBBRJS_DBZTJB",
                                   "SP_ZY_YBBRJS_TSBZTJB"};
// Runs parallel to kProcedures: entry i is the table that procedure i fills. Three of the four
// share BM_GHKSTJ, where only ID0000 keeps their rows apart, so the number must go with the right
// entry. Index 0 feeds the summaries and the detail tab, 1 the settlement summary, 2 the
// single-disease tabs and 3 the special-disease tabs.
const char* const kBatchTables[] = {"BM_GHKSTJ", "BM_YYSFTJ", "BM_GHKSTJ", "BM_GHKSTJ"};

// Deletes a window's batches (a table and a number each; 0 none) in the
// caller's transaction.
void deleteBatches(Database& db, const std::vector<std::pair<const char*, qint64>>& batches) {
  // The table name is put into the text because SQL cannot bind an identifier; it comes from
  // constants in this code. The number is bound. Nothing is committed here, so a caller that rolls
  // back gets the rows back.
  for (const auto& [table, batch] : batches)
    if (batch != 0)
      db.exec(QStringLiteral("delete from %1 where ID0000 = :id").arg(QLatin1String(table)), {{QStringLiteral(":id"), batch}});
}

// The page callbacks receive the window as a const base reference, and this turns it back into the
// window that owns them. The static_cast checks nothing at run time, so it may be used only in
// pages and callbacks that insuredSpec hands to this class.
TfrmZYSF_YBBRJS_RBB000& report(const TfrmReportWindow& w) {
  return const_cast<TfrmZYSF_YBBRJS_RBB000&>(static_cast<const TfrmZYSF_YBBRJS_RBB000&>(w));
}

// Eight digits without separators, month and day padded, so the fifth of March ends in 0305. Texts
// of this form compare in date order.
QString day(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }
// Hours on the 24-hour clock, so half past one in the afternoon gives 13:30:00.
QString time(const QTimeEdit* t) { return t->time().toString(QStringLiteral("HH:mm:ss")); }

// A selection of the window's period, the rest at its defaults.
income::InsuredSelection periodSelection(const TfrmReportWindow& w) {
  // The inputs are read at the moment of the call. A page composed this way follows what the
  // window shows now, whereas a batch holds the period its run was given.
  income::InsuredSelection s;
  s.fromDay = day(w.edFromDate), s.fromTime = time(w.edFromTime), s.toDay = day(w.edToDate), s.toTime = time(w.edToTime);
  return s;
}

// The period for human eyes on the prints: the day with dashes and the time for both ends, joined
// by 至. The undashed form of day() is for queries and procedures only.
QString periodLine(const TfrmReportWindow& w) {
  return QStringLiteral("统计时间:") + w.edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         time(w.edFromTime) + QStringLiteral(" 至 ") + w.edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) +
         QLatin1Char(' ') + time(w.edToTime);
}

// The value columns of the first batch under the names every summary reads them.
const char* const kSummaryValues =
    "a.GHKS30 as RS0000, a.GHKS88 as HJJE00, a.XMHJ00 as YBXJ00, a.GHKS03 as ZFJE00, a.GHKS04 as GRZHZF,"
    " a.GHKS05 as TCJJZF, a.GHKS06 as SBGRZH, a.GHKS07 as SBTCJJ, a.GHKS08 as JZJE00, a.GHKS09 as JMJE00,"
    " a.GHKS11 as ZYTS00, a.GHKS13 as JJZFE0, a.GHKS14 as SYBXZF, a.GHKS15 as SBZFE0, a.GHKS16 as BJZFE0,"
    " a.GHKS19 as GWYBZ0, a.GHKS21 as YPWQZF, a.GHKS22 as XMWQZF, a.GHKS23 as YPBFZF, a.GHKS24 as XMBFZF,"
    " a.GHKS25 as YPFY00, a.GHKS26 as mzjzje, a.GHKS27 as yyzfje, a.GHKS28 as QZFJE0, a.GHKS29 as BFQZF0,"
    " a.GHKS31 as DBBCJE";

// Builds one summary tab over the first batch. The cashier, ward, centre and department tabs
// differ in kind (1, 3, 5 and 6), which picks their rows by DYID00, and in the key columns, which
// give the row's texts their names. The callback keeps the keys and order pointers, not copies, so
// both must be string literals or live as long as the window.
ResultPage summaryPage(const char* caption, const char* keys, int kind, const char* order,
                       std::vector<ListedColumn> columns) {
  ResultPage p;
  p.caption = QString::fromUtf8(caption);
  p.compose = [keys, kind, order](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    // The first arg call fills %1 and %2 in a single pass, then %3 and %4 follow one at a time.
    // The key and order texts must therefore hold no percent marks followed by digits, or a later
    // call would replace those.
    sql = QStringLiteral("select %1, %2 from BM_GHKSTJ a where a.ID0000 = :lvID0000 and a.DYID00 = %3 %4")
              .arg(QLatin1String(keys), QLatin1String(kSummaryValues))
              .arg(kind)
              .arg(QLatin1String(order));
    // The number is read when the page is composed, so the tab follows the latest successful run
    // without being rebuilt.
    binds = {{QStringLiteral(":lvID0000"), report(w).batches()[0]}};
  };
  p.columns = std::move(columns);
  return p;
}

// Joins of a stay (alias E) to its class name (LX.BRLBMC) and its main
// discharge diagnosis (ZD.ZDMC00).
const char* const kStayTexts =
    " left join BM_YBBRLB LX on LX.YBZXLB = E.YBZXLB and LX.YBBRLB = E.YBBRLB"
    " left join BQ_BRZDXX ZD on ZD.ID0000 = (select min(Z.ID0000) from BQ_BRZDXX Z where Z.ZYID00 = E.ZYID00"
    " and Z.ZDLB00 = '2')";

// Picks a row order by the hospital's switches. The patient type is asked first, so with both
// switches on the type order wins and the discharge order is not used; with neither on the plain
// order holds.
QString siteOrder(const QString& typeOrder, const QString& dischargeOrder, const QString& plain) {
  if (rf::HospitalSwitchOn(QStringLiteral("YBJSBB_BRLX"), Session().DeptHospitalId)) return typeOrder;
  if (rf::HospitalSwitchOn(QStringLiteral("YBJSBB_CYRQ"), Session().DeptHospitalId)) return dischargeOrder;
  return plain;
}

void detailCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
  // One row per stay of the first batch (DYID00 = 2), with patient, ward and diagnosis texts
  // added. A row whose GHKS18 is 999999999 belongs to no stay: it shows its own GHRQ00 in the
  // centre column and blanks for type and diagnosis. The joins are left joins so that such a row,
  // which finds no partner, stays in the result. The outer select lets the order clause compute
  // with the alias zyid00.
  sql = QStringLiteral(
            "select aa.* from (select case when a.GHKS18 = 999999999 then a.GHRQ00 else f.YBMC00 end as ybmc00,"
            " case when a.GHKS18 = 999999999 then ' ' else substr(LX.BRLBMC, 1, 10) end as BRLXMC,"
            " case when a.GHKS18 = 999999999 then ' ' else substr(ZD.ZDMC00, 1, 60) end as JBMC00,"
            " b.BRXM00, b.BRXB00, E.YBKH00, E.YBZYH0, E.ZYH000 as MRN000, b.BRZTQK, b.TYDWMC, E.CYRQ00, E.CYSJ00,"
            " a.BEIZHU as ZWXM00, a.GHKS18 as zyid00, a.GHKS01 as brid00, W.BMMC00 as BMMC00, K.BMMC00 as KSMC00,"
            " E.SXYSXM as JGYS00, %1, E.SJRYRQ, E.SJCYRQ"
            " from BM_GHKSTJ a left join ZY_BRXXB0 E on E.ZYID00 = a.GHKS18 left join BM_BRXXB0 b on b.BRID00 = E.BRID00"
            " left join IC_YBBRLB f on f.FBBH00 = E.FBBH00 and f.YBLB00 = E.YBLB00"
            " left join BM_BMBM00 W on W.BMBH00 = E.DQBQ00 left join BM_BMBM00 K on K.BMBH00 = E.DQKS00 %2"
            " where a.ID0000 = :lvID0000 and a.DYID00 = 2) aa")
            .arg(QLatin1String(kSummaryValues), QLatin1String(kStayTexts));
  // In the discharge order the days run downwards. The marked row is given 10991231, below any
  // real day, and so comes last; a stay without a discharge day is given 20991231 and comes first.
  // The plain order reaches the same end with a leading 0 or 1.
  sql += siteOrder(QStringLiteral(" order by zyid00, BRLXMC, BMMC00, ybmc00"),
                   QStringLiteral(" order by case when zyid00 = 999999999 then '10991231' else coalesce(CYRQ00, '20991231')"
                                  " end desc, CYSJ00 desc, BMMC00 asc, ybmc00 asc"),
                   QStringLiteral(" order by case when zyid00 = 999999999 then 1 else 0 end, BMMC00, ybmc00"));
  // The detail rows live in the same batch as the summaries, hence index 0 here as well.
  binds = {{QStringLiteral(":lvID0000"), report(w).batches()[0]}};
}

// The disease summaries: a row per ward, disease and centre, the totals row
// " 合计" first.
void diseaseSummaryCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds, int batch, bool single) {
  // The sums are written once and put into both halves of the union, which keeps their number and
  // order equal; union all matches columns by position. For the single diseases GHKS88 is added as
  // HJJE00, the total that tab shows, while the special diseases use XMHJ00.
  const QString sums = QStringLiteral(
      "sum(a.XMHJ00) XMHJ00,%1 sum(a.GHKS03) GHKS03, sum(a.GHKS09) GHKS09, sum(a.GHKS04) GHKS04, sum(a.GHKS05) GHKS05,"
      " sum(a.GHKS06) GHKS06, sum(a.GHKS07) GHKS07, sum(a.GHKS12) GHKS12, sum(a.GHKS13) GHKS13, sum(a.GHKS17) GHKS17,"
      " sum(a.GHKS26) GHKS26, sum(a.GHKS27) GHKS27, sum(a.GHKS31) DBBCJE")
                           .arg(single ? QStringLiteral(" sum(a.GHKS88) HJJE00,") : QString());
  // The first half groups by ward, disease and centre, the second sums the same rows without
  // grouping. Both take only rows with GHKS01 above 0, so the totals agree with the groups. RS0000
  // counts rows: a person with two settlements in a group counts as 2. The blank in front of 合计 is
  // what brings the totals row to the top of the order by ward name.
  sql = QStringLiteral(
            "select * from (select B.BMMC00 as BMMC00, a.BEIZHU as BEIZHU, a.GHRQ00 as GHRQ00, count(*) RS0000, %1"
            " from BM_GHKSTJ a left join BM_BMBM00 B on B.BMBH00 = a.GHKS10"
            " where a.ID0000 = :lvID0000 and a.GHKS01 > 0 group by B.BMMC00, a.BEIZHU, a.GHRQ00"
            " union all select ' 合计' as BMMC00, null as BEIZHU, null as GHRQ00, count(*) RS0000, %1"
            " from BM_GHKSTJ a where a.ID0000 = :lvID0000 and a.GHKS01 > 0) t order by BMMC00")
            .arg(sums);
  // The batch argument is an index into batches(), 2 for the single and 3 for the special
  // diseases, not a batch number.
  binds = {{QStringLiteral(":lvID0000"), report(w).batches()[size_t(batch)]}};
}

// The disease details: a row per settlement of the batch; a settlement
// whose operator nobody knows stays, its operator blank.
void diseaseDetailCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds, int batch, bool single) {
  // In these batches DYID00 holds the stay's number and is joined to ZYID00, unlike the first
  // batch, where it tells the kind of row. Two columns depend on the variant: HJJE00 from GHKS88
  // for the single diseases, and for the special ones SJJSJE, the sum of the stay's documents
  // whose QXBZ00 is 0 or null. The left joins keep a settlement whose patient, ward, operator or
  // stay is not found.
  sql = QStringLiteral(
            "select * from (select substr(LX.BRLBMC, 1, 10) as BRLXMC, a.*, %1 E.YBKH00, B.BRXM00, B.BRXB00, C.ZWXM00, D.BMMC00,"
            " E.ZYH000 as MRN000, E.YBZYH0, substr(ZD.ZDMC00, 1, 60) as JBMC00, B.BRZTQK, B.TYDWMC, E.CYRQ00, E.CYSJ00%2"
            " from BM_GHKSTJ a left join BM_BRXXB0 B on B.BRID00 = a.GHKS01 left join BM_YGBM00 C on C.YGBH00 = a.GHKS02"
            " left join BM_BMBM00 D on D.BMBH00 = a.GHKS10 left join ZY_BRXXB0 E on E.ZYID00 = a.DYID00 %3"
            " where a.ID0000 = :lvID0000) t")
            .arg(single ? QStringLiteral("a.GHKS88 as HJJE00,") : QString(),
                 single ? QString()
                        : QStringLiteral(", (select sum(BB.HJJE00) from ZY_JZB000 BB where BB.ZYID00 = E.ZYID00"
                                         " and coalesce(BB.QXBZ00, '0') = '0') as SJJSJE"),
                 QLatin1String(kStayTexts));
  // The same switches as on the detail tab choose the order. The columns can be named bare because
  // the query is wrapped as t.
  sql += siteOrder(QStringLiteral(" order by BRLXMC, BMMC00, GHRQ00"),
                   QStringLiteral(" order by CYRQ00 desc, CYSJ00 desc, BMMC00 asc, GHRQ00 asc"),
                   QStringLiteral(" order by BMMC00, GHRQ00"));
  // The same index as in the disease summary, so a summary tab and its detail tab read one batch.
  binds = {{QStringLiteral(":lvID0000"), report(w).batches()[size_t(batch)]}};
}

// The settlement summary: a row per settlement of the second batch with
// its invoice items, and one totals row.
void settlementsCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
  // Joins each row of the second batch to its settlement through BMBH00 = JZDH00. A detail select
  // and a totals select are built from the same join text and filters and united, so the totals
  // cover the rows listed.
  const TfrmZYSF_YBBRJS_RBB000& r = report(w);
  const bool deduct = r.deductMeals();
  // Wraps an amount for the select: null becomes 0, and with the deduction ticked the settlement's
  // meal sum is taken into account through MealsDeductedSql. It is applied to the total and to the
  // cash part, in the rows and in the totals alike. The name MEAL exists only while deduct is
  // true, because only then is it joined.
  const auto less = [deduct](const QString& amount) {
    const QString a = QStringLiteral("coalesce(%1, 0)").arg(amount);
    return deduct ? income::MealsDeductedSql(a, QStringLiteral("coalesce(MEAL.N, 0)")) : a;
  };
  // The divisor of the daily average. No days, or null, counts as 1, which avoids a division by
  // zero: 900 over 3 days gives 300, and 900 over 0 days gives 900.
  const QString days = QStringLiteral("case when coalesce(A.SFXM02, 0) = 0 then 1 else A.SFXM02 end");
  QStringList items, itemSums;
  // Names SFXM01 to SFXM99, the number padded to two digits. The first two are no amounts here, as
  // SFXM01 is joined as the ward's number and SFXM02 is used as the days; the sums therefore start
  // at 3, and the totals select puts plain zeros in those two places.
  for (int n = 1; n <= 99; ++n) {
    const QString f = QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    items << QStringLiteral("A.") + f;
    if (n >= 3) itemSums << QStringLiteral("sum(A.%1) %1").arg(f);
  }
  // These fourteen columns and payerSums below must stay in the same order and number, because the
  // totals row meets the detail rows by position. Adding a payer means adding it to both.
  const QString payers = QStringLiteral(
      "B.JZJE00, B.GFJE00, B.GRZHZF, B.TCJJZF, B.SBGRZH, B.SBTCJJ, B.JJZFE0, B.SYBXZF, B.SBZFE0, B.BJZFE0, B.GWYBZ0,"
      " coalesce(B.YBYL01, 0) + coalesce(B.YBYL18, 0) as MZJZJE, B.YBYL26 as DBBCJE, B.YBYL05 as YYZFJE");
  // Eleven payers are summed under their own names; the three that are renamed or computed follow
  // by hand, in the order they have in payers.
  QStringList payerSums;
  for (const char* f : {"JZJE00", "GFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "JJZFE0", "SYBXZF", "SBZFE0", "BJZFE0", "GWYBZ0"})
    payerSums << QStringLiteral("sum(B.%1) %1").arg(QLatin1String(f));
  payerSums << QStringLiteral("sum(coalesce(B.YBYL01, 0) + coalesce(B.YBYL18, 0)) MZJZJE")
            << QStringLiteral("sum(B.YBYL26) DBBCJE") << QStringLiteral("sum(B.YBYL05) YYZFJE");
  // The meal items are summed per settlement before the join, so a settlement meets at most one
  // MEAL row. Joined item by item, a settlement with three meal items would appear three times and
  // count its amounts three times in the totals. The inner select keeps the sum to the settlements
  // of this batch.
  const QString meals =
      deduct ? QStringLiteral(" left join (select M.JZDH00, sum(M.XMJE00) N from ZY_JZMX00 M where M.SFYLXM = 'N' and M.JZDH00 in"
                              " (select BMBH00 from BM_YYSFTJ where ID0000 = :b_ID0000) group by M.JZDH00) MEAL"
                              " on MEAL.JZDH00 = B.JZDH00")
             : QString();
  // Each excluded fee category becomes a bind of its own: a list of 3 and 5 gives not in
  // (:lvOut0,:lvOut1). With an empty list the clause is left out, since not in () is no valid SQL.
  // A list that cannot be read has already stopped Run, so the empty fallback only keeps this code
  // from failing.
  QString exclusion;
  if (r.excludeCategories()) {
    const auto list = income::FeeCategoryList(Params().ParamSFBKGFBR).value_or(QList<int>());
    QStringList marks;
    for (int i = 0; i < list.size(); ++i) {
      marks << QStringLiteral(":lvOut%1").arg(i);
      binds.push_back({marks.back(), list[i]});
    }
    if (!marks.isEmpty()) exclusion = QStringLiteral(" and E.FBBH00 not in (%1)").arg(marks.join(QLatin1Char(',')));
  }
  // Shared by the detail and the totals. The settlement, the stay and the insurance category are
  // inner joins: a batch row lacking one of them drops out of both halves alike. The operator and
  // the ward are left joins and may be missing.
  const QString from = QStringLiteral(
      " from BM_YYSFTJ A join ZY_JZB000 B on B.JZDH00 = A.BMBH00 join ZY_BRXXB0 C on C.ZYID00 = B.ZYID00"
      " join IC_YBBRLB E on E.YBLB00 = B.YBLB00 and E.FBBH00 = B.FBBH00 left join BM_YGBM00 F on F.YGBH00 = B.JZY000"
      " left join BM_BMBM00 G on G.BMBH00 = A.SFXM01");
  // The factor 1.0 keeps the fraction if amount and days are both whole numbers. The voucher
  // number is the smallest one in state 0 that belongs to the settlement, so several vouchers do
  // not multiply the row. Work-injury and maternity stays get their mark behind the patient's
  // name.
  const QString detail =
      QStringLiteral(
          "select G.BMMC00 BQMC00, H.BMMC00 KSMC00, E.YBMC00, C.MRN000, C.ZYH000, C.YBKH00, C.YBZYH0,"
          " (select min(P.PJXH00) from ZY_PJSYQK P where P.FZPJH0 = B.PJH000 and P.PJZT00 = '0') PJXH00,"
          " D.BRXM00 || case when C.RYLB00 in ('生育', '生育实时刷卡住院') then '(生育)' when C.RYLB00 = '工伤'"
          " then '(工伤)' else '' end BRXM00, D.BRXB00, D.BRZTQK, D.TYDWMC, C.RYRQ00, C.CYDJRQ, A.SFXM02 ZYTS00,"
          " round(1.0 * %1 / %2, 2) PJFY00, %1 HJJE00, %3 ZFJE00, %4, F.ZWXM00, A.ID0000, A.BMBH00, A.XMHJ00, A.YPHJ00, %5,"
          " A.BMMC00 BMMC00_1, A.SJYSXM")
          .arg(less(QStringLiteral("B.HJJE00")), days, less(QStringLiteral("B.ZFJE00")), payers, items.join(QStringLiteral(", ")));
  // Every place here answers to the column in the same place of the detail select, whose names the
  // union takes. Thus the record count lands in the department column and the count of distinct
  // stays in the centre column. The average is the sum of charges over the sum of days: 900 in 3
  // days and 100 in 1 day give 250, not the mean of 300 and 100.
  const QString totals =
      QStringLiteral(
          "select '合  计', '合计记录数:' || count(B.ZYID00), '合计病人数:' || count(distinct B.ZYID00), null, null, null,"
          " null, null, null, null, null, null, null, null, sum(A.SFXM02),"
          " round(1.0 * sum(%1) / case when coalesce(sum(A.SFXM02), 0) = 0 then 1 else sum(A.SFXM02) end, 2), sum(%1),"
          " sum(%2), %3, null, 0, 0, 0, 0, 0, 0, %4, null, null")
          .arg(less(QStringLiteral("B.HJJE00")), less(QStringLiteral("B.ZFJE00")), payerSums.join(QStringLiteral(", ")),
               itemSums.join(QStringLiteral(", ")));
  // The patient and department joins are added to the detail half only, as the totals show no
  // names. The meal join and the exclusion go into both halves, or the totals would not match the
  // rows.
  sql = QStringLiteral("select * from (%1%2 left join BM_BRXXB0 D on D.BRID00 = C.BRID00 left join BM_BMBM00 H"
                       " on H.BMBH00 = C.DQKS00%3 where A.ID0000 = :b_ID0000%4) T"
                       " union all %5%2%3 where A.ID0000 = :b_ID0000%4")
            .arg(detail, from, meals, exclusion, totals);
  // The rows in card order, the totals row last.
  sql = QStringLiteral("select * from (%1) U order by case when BQMC00 = '合  计' then 1 else 0 end, YBKH00").arg(sql);
  // One named bind serves both halves and the meal sums.
  binds.push_back({QStringLiteral(":b_ID0000"), r.batches()[1]});
}

// This tab has no column list of its own, because the invoice items shown depend on BM_FPXM00. The
// columns arrive from the query and are named, sized and hidden here.
void settlementsColumns(const TfrmStatisticsWindow& w, Database& db, std::vector<GridColumnSpec>& columns) {
  struct Named {
    const char* field;
    const char* caption;
    int chars;
  };
  // A width of 0 characters leaves the column's width as it came. A field absent from the result
  // simply finds no match.
  static const Named kNamed[] = {
      {"YBMC00", "医保中心", 20}, {"MRN000", "病案号", 10}, {"ZYH000", "住院号", 0}, {"YBKH00", "医保卡号", 15},
      {"YBZYH0", "医保住院号", 10}, {"PJXH00", "票据序号", 10}, {"BRXM00", "姓名", 10}, {"BRZTQK", "工作状态", 15},
      {"TYDWMC", "病人单位名称", 30}, {"RYRQ00", "入院日期", 15}, {"CYDJRQ", "出院登记日期", 15}, {"ZYTS00", "住院天数", 15},
      {"PJFY00", "平均费用", 15}, {"BQMC00", "病区名称", 20}, {"BMMC00", "特殊病种名称", 30}, {"KSMC00", "科室名称", 20},
      {"BRXB00", "性别", 0}, {"HJJE00", "合计金额", 0}, {"JZJE00", "记帐金额", 0}, {"GFJE00", "减免金额", 0},
      {"GRZHZF", "个人帐户支付", 0}, {"TCJJZF", "统筹基金支付", 0}, {"ZFJE00", "个人现金支付", 0},
      {"SBGRZH", "商保个人账户", 0}, {"SBTCJJ", "商保统筹基金", 0}, {"JJZFE0", "保健基金支付", 0},
      {"SYBXZF", "商业保险支付", 0}, {"SBZFE0", "商保基金", 0}, {"BJZFE0", "保健基金", 0}, {"GWYBZ0", "公务员补助", 0},
      {"MZJZJE", "民政补助", 0}, {"DBBCJE", "大病补充补偿金额", 0}, {"YYZFJE", "医院支付", 0}, {"ZWXM00", "操作员", 0}};
  // Fields that come along with the select but are not shown. The names are in capitals because
  // the field is converted to capitals before the comparison.
  static const QStringList kHidden = {QStringLiteral("BMBH00"), QStringLiteral("ID0000"), QStringLiteral("XMHJ00"),
                                      QStringLiteral("YPHJ00"), QStringLiteral("SFXM01"), QStringLiteral("SFXM02"),
                                      QStringLiteral("BMMC00_1"), QStringLiteral("SJYSXM"), QStringLiteral("CYRQ00")};
  // The invoice items in use, by FPXMID.
  QHash<int, QString> items;
  // The names are read on each call, so an item renamed or put out of use in the table shows at
  // the next result without a restart.
  QSqlQuery q = db.select(QStringLiteral("select FPXMID, XMMC00 from BM_FPXM00 where coalesce(SYBZ00, '0') <> '1'"));
  while (q.next()) items.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
  q.finish();
  // Each column starts visible, then the hidden list, the invoice item rule and the captions are
  // applied in that order.
  for (GridColumnSpec& c : columns) {
    c.visible = true;
    const QString field = c.field.toUpper();
    if (kHidden.contains(field)) c.visible = false;
    // The item number is the column's number less 20: SFXM25 shows item 5 under its name, while
    // SFXM03 gives -17, finds no item and is hidden. The two excluded names were already hidden
    // above. The length test keeps out longer names that begin alike.
    if (field.startsWith(QLatin1String("SFXM")) && field.size() == 6 && field != QLatin1String("SFXM01") &&
        field != QLatin1String("SFXM02")) {
      const int item = field.mid(4).toInt() - 20;
      c.visible = items.contains(item);
      c.caption = items.value(item);
      c.displayFormat = QString::fromLatin1(kMoney);
      continue;
    }
    // Sets the caption, and the width where one is given in characters, turned into pixels.
    // Invoice item columns do not get this far, as they left the loop body with continue.
    for (const Named& n : kNamed)
      if (field == QLatin1String(n.field)) {
        c.caption = QString::fromUtf8(n.caption);
        if (n.chars > 0) c.width = rf::CharacterPixels(n.chars);
      }
  }
  (void)w;
}

// The payers' sums of settlements (D) read straight from them, by their
// insurance category (C): a category whose codes (YBBHSB) hold 14 shows its
// account and fund alone, any other with the commercial parts added.
QString CategoryPayerSums() {
  // The commas put around the codes make 14 match as a whole code: "3,14" becomes ",3,14," and
  // matches, while "114" becomes ",114," and does not. A missing code text gives ",," and falls to
  // the other branch. There each part is coalesced on its own, because a null in an addition would
  // lose the whole row's amount. The caller's joins must supply the aliases C and D.
  return QStringLiteral(
             "sum(coalesce(D.ZFJE00, 0)) ZFJE00,"
             " sum(%1 then coalesce(D.GRZHZF, 0) else coalesce(D.GRZHZF, 0) + coalesce(D.SBGRZH, 0) end) GRZHZF,"
             " sum(%1 then coalesce(D.TCJJZF, 0) else coalesce(D.SBTCJJ, 0) + coalesce(D.TCJJZF, 0) end) TCJJZF,"
             " sum(D.JJZFE0) JJZFE0, sum(D.SYBXZF) SYBXZF, sum(D.BRZJE0) HJJE00, sum(D.JZJE00) JZJE00, sum(D.GFJE00) JMJE00,"
             " sum(D.SBGRZH) SBGRZH, sum(D.SBTCJJ) SBTCJJ, sum(D.SBZFE0) SBZFE0, sum(D.BJZFE0) BJZFE0, sum(D.YBYL26) DBBCJE")
      .arg(QStringLiteral("case when ',' || trim(coalesce(C.YBBHSB, '')) || ',' like '%,14,%'"));
}

// The work-injury and maternity settlements by insurance category, read
// from the settlements themselves.
void injuryCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
  // Uses no batch: the conditions are taken from the inputs and handed to the shared settlement
  // query, so the figures come from the settlements as they stand when the page is read.
  const TfrmZYSF_YBBRJS_RBB000& r = report(w);
  income::InsuredSelection s = periodSelection(w);
  s.byDischarge = r.byDischarge();
  s.centre = r.centreText().trimmed();
  s.mainCentre = r.mainCentre();
  s.patientClass = r.classValue();
  s.ward = r.wardName();
  s.branch = r.branchValue();
  s.injury = r.injury();
  // Left at its default when the box is not ticked. The same parameter and the same box steer the
  // procedures through as_SFKCGF.
  if (r.excludeCategories()) s.excluded = income::FeeCategoryList(Params().ParamSFBKGFBR).value_or(QList<int>());
  sql = QStringLiteral("select C.YBMC00, ") + CategoryPayerSums() +
        QStringLiteral(", sum(D.GWYBZ0) GWYBZ0, sum(D.YBYL01) MZJZJE, sum(D.YBYL05) YYZFJE");
  // Appends the from and where text and adds its own binds. The next line goes on with " and", so
  // this text has to end inside a where clause.
  sql += income::InsuredSettlementsFrom(s, binds);
  // Narrows to maternity, maternity by card and work injury, then gives one row per centre name.
  sql += QStringLiteral(" and F.RYLB00 in ('生育', '生育实时刷卡住院', '工伤') group by C.YBMC00");
}

// Describes the tabs of the first window. The vector is given its full size first and filled by
// tab constant, so a tab's place comes from its constant, not from the order of the blocks below.
// The references taken into it stay valid because it does not grow afterwards.
std::vector<ResultPage> pagesOf() {
  using GF = GridFooter;
  std::vector<ResultPage> pages(TfrmZYSF_YBBRJS_RBB000::kTabCount);
  // Kind 1 of the first batch: the rows per operator and centre, with the centre's name in GHRQ00
  // and the operator's in BEIZHU.
  pages[TfrmZYSF_YBBRJS_RBB000::kCashiers] = summaryPage(
      "按收费员汇总(&H) ", "a.GHRQ00 as YBMC00, a.GHKS02 as YGBH00, a.BEIZHU as CZYXM0", 1, "order by a.GHKS02, a.GHRQ00",
      {{"YBMC00", "医保中心", 219}, {"CZYXM0", "操作员", 95}, {"HJJE00", "合计", 83}, {"TCJJZF", "统筹基金支付", 89},
       {"GRZHZF", "个人帐户支付", 88}, {"ZFJE00", "自付金额", 0}, {"GWYBZ0", "公务员补助", 73}, {"yyzfje", "医院支付", 0},
       {"mzjzje", "民政补助", 0}, {"DBBCJE", "大病补充补偿金额", 109}, {"SBGRZH", "商保个人账户", 0},
       {"SBTCJJ", "商保统筹基金", 0}, {"SYBXZF", "商业保险支付", 87}, {"JJZFE0", "保健基金支付", 86}, {"SBZFE0", "商保基金", 0},
       {"BJZFE0", "保健基金", 0}, {"JZJE00", "记帐金额", 0}, {"JMJE00", "减免金额", 69}});
  {
    // The detail tab sums its amounts in the footer. The footer under MRN000 is declared as static
    // text without words, because CountDetailPatients fills it with the number of patients.
    ResultPage& p = pages[TfrmZYSF_YBBRJS_RBB000::kDetail];
    p.caption = QStringLiteral("显示明细信息 ");
    p.compose = detailCompose;
    p.titleSort = true;
    p.columns = {{"ybmc00", "医保中心", 151, GF::StaticText, "合计人数:"}, {"BRLXMC", "医保类型", 63},
                 {"MRN000", "住院号", 58, GF::StaticText}, {"YBZYH0", "医保住院号", 58}, {"YBKH00", "医保卡号", 60},
                 {"BRXM00", "姓名", 58}, {"BRXB00", "性别", 58}, {"SJRYRQ", "入院日期", 0}, {"SJCYRQ", "出院日期", 0},
                 {"BRZTQK", "工作状态", 60}, {"TYDWMC", "单位名称", 75}, {"BMMC00", "病区名称", 60}, {"KSMC00", "科室名称", 0},
                 {"JBMC00", "出院诊断", 124, GF::StaticText, "合计天数及金额:"}, {"JGYS00", "经管医生", 60},
                 {"ZYTS00", "住院天数", 0, GF::Sum}, {"HJJE00", "合计金额", 0, GF::Sum}, {"ZFJE00", "个人自付", 0, GF::Sum},
                 {"QZFJE0", "全自付金额", 76, GF::Sum}, {"GRZHZF", "医保个人账户", 88, GF::Sum},
                 {"TCJJZF", "医保统筹基金", 87, GF::Sum}, {"SBGRZH", "商保个人账户", 88, GF::Sum},
                 {"SBTCJJ", "商保统筹基金", 89, GF::Sum}, {"JJZFE0", "保健基金支付", 84, GF::Sum},
                 {"SYBXZF", "商业保险支付", 91, GF::Sum}, {"SBZFE0", "商保基金", 0, GF::Sum}, {"BJZFE0", "保健基金", 0, GF::Sum},
                 {"GWYBZ0", "公务员补助", 81, GF::Sum}, {"JZJE00", "记账", 0, GF::Sum}, {"JMJE00", "减免", 0, GF::Sum},
                 {"ZWXM00", "操作员", 59}, {"mzjzje", "民政补助", 0, GF::Sum}, {"DBBCJE", "大病补充补偿金额", 114, GF::Sum},
                 {"yyzfje", "医院支付", 0, GF::Sum}};
    // Only narrows what is visible: a column already hidden stays hidden even if its switch is on.
    // The actual admission and discharge days need the parameter ZY_YBBRJSMXSFXSRYRQ at Y, in
    // either case, with N assumed if it is unset. The type column hangs on the switch that also
    // selects the type order.
    p.adjustColumns = [](const TfrmStatisticsWindow&, Database&, std::vector<GridColumnSpec>& columns) {
      const bool dates = StoreParam(QStringLiteral("ZY_YBBRJSMXSFXSRYRQ"), QStringLiteral("N")).trimmed().toUpper() ==
                         QLatin1String("Y");
      const bool type = rf::HospitalSwitchOn(QStringLiteral("YBJSBB_BRLX"), Session().DeptHospitalId);
      for (GridColumnSpec& c : columns) {
        const QString f = c.field.toUpper();
        if (f == QLatin1String("SJRYRQ") || f == QLatin1String("SJCYRQ")) c.visible = c.visible && dates;
        if (f == QLatin1String("BRLXMC")) c.visible = c.visible && type;
      }
    };
  }
  // Kind 3: the rows per ward and centre, with the ward's name in BEIZHU.
  pages[TfrmZYSF_YBBRJS_RBB000::kWards] = summaryPage(
      "按病区汇总(&B) ", "a.GHRQ00 as YBMC00, a.GHKS10 as BQBH00, a.BEIZHU as BQMC00", 3, "order by a.GHKS10, a.GHRQ00",
      {{"BQMC00", "病区名称", 110}, {"YBMC00", "医保中心", 162}, {"RS0000", "人数", 54}, {"ZYTS00", "住院天数", 0},
       {"HJJE00", "合计金额", 110}, {"TCJJZF", "医保统筹支付", 0}, {"GRZHZF", "医保账户支付", 0}, {"ZFJE00", "现金支付", 84},
       {"GWYBZ0", "公务员补助", 0}, {"yyzfje", "医院支付", 0}, {"mzjzje", "民政补助", 0}, {"DBBCJE", "大病补充补偿金额", 114},
       {"YPFY00", "药品费", 0}, {"QZFJE0", "全自付金额", 80}, {"JZJE00", "记账", 0}, {"JMJE00", "减免", 57}});
  {
    // No columns are listed, as settlementsColumns sets them up from the query's result.
    ResultPage& p = pages[TfrmZYSF_YBBRJS_RBB000::kSettlements];
    p.caption = QStringLiteral("病人结算汇总表");
    p.compose = settlementsCompose;
    p.adjustColumns = settlementsColumns;
  }
  // Kind 5: the rows per centre, so the only key column is the centre's name.
  pages[TfrmZYSF_YBBRJS_RBB000::kCentres] = summaryPage(
      "按医保分中心汇总", "a.GHRQ00 as YBMC00", 5, "order by a.GHKS02, a.GHRQ00",
      {{"YBMC00", "医保中心", 219}, {"RS0000", "人数", 0}, {"HJJE00", "合计", 83}, {"TCJJZF", "统筹基金支付", 89},
       {"GRZHZF", "个人帐户支付", 88}, {"ZFJE00", "自付金额", 0}, {"GWYBZ0", "公务员补助", 72}, {"YYZFJE", "医院支付", 0},
       {"MZJZJE", "民政补助", 0}, {"DBBCJE", "大病补充补偿金额", 114}, {"SBGRZH", "商保个人账户", 92},
       {"SBTCJJ", "商保统筹基金", 90}, {"SYBXZF", "商业保险支付", 87}, {"JJZFE0", "保健基金支付", 86}, {"SBZFE0", "商保基金", 0},
       {"BJZFE0", "保健基金", 0}, {"JZJE00", "记帐金额", 0}, {"JMJE00", "减免金额", 69}, {"YBXJ00", "医保小计", 0}});
  // Kind 6: the rows per department and centre. The department's number is in GHKS12 here, and the
  // ward tab has the ward's in GHKS10.
  pages[TfrmZYSF_YBBRJS_RBB000::kDepartments] = summaryPage(
      "按科室汇总", "a.GHRQ00 as YBMC00, a.GHKS12 as KSBH00, a.BEIZHU as KSMC00", 6, "order by a.GHKS12, a.GHRQ00",
      {{"KSMC00", "科室名称", 110}, {"YBMC00", "医保中心", 162}, {"RS0000", "人数", 54}, {"HJJE00", "合计金额", 110},
       {"TCJJZF", "医保统筹支付", 0}, {"GRZHZF", "医保账户支付", 0}, {"ZFJE00", "现金支付", 84}, {"GWYBZ0", "公务员补助", 0},
       {"yyzfje", "医院支付", 0}, {"mzjzje", "民政补助", 0}, {"DBBCJE", "大病补充补偿金额", 110}, {"QZFJE0", "全自付金额", 77},
       {"JZJE00", "记账", 0}, {"JMJE00", "减免", 57}});
  {
    // The tab read straight from the settlements. Its place is always filled, also where the site
    // switch hides the tab, so the other tabs keep their index.
    ResultPage& p = pages[TfrmZYSF_YBBRJS_RBB000::kInjuryMaternity];
    p.caption = QStringLiteral("其中:工伤生育汇总");
    p.compose = injuryCompose;
    p.columns = {{"YBMC00", "医保中心", 219}, {"ZFJE00", "自付金额", 0, GF::Sum}, {"GRZHZF", "个人帐户支付", 92, GF::Sum},
                 {"TCJJZF", "统筹基金支付", 90, GF::Sum}, {"SBGRZH", "商保个人账户", 92}, {"SBTCJJ", "商保统筹基金", 90},
                 {"SYBXZF", "商业保险支付", 87}, {"JJZFE0", "保健基金支付", 86}, {"SBZFE0", "商保基金", 0, GF::Sum},
                 {"BJZFE0", "保健基金", 0, GF::Sum}, {"GWYBZ0", "公务员补助", 75, GF::Sum}, {"JZJE00", "记帐金额", 0},
                 {"JMJE00", "减免金额", 69}, {"HJJE00", "合计", 83, GF::Sum, "", {}, kMoney}, {"MZJZJE", "民政补助", 0},
                 {"DBBCJE", "大病补充补偿金额", 115, GF::Sum}, {"YYZFJE", "医院支付", 0}};
  }
  // Makes a disease summary tab for either variant. The batch index and the flag are captured by
  // value because the callback outlives this function. The flag must agree in the query and in the
  // columns: the single variant selects HJJE00, which the special variant's query does not have.
  const auto diseaseSummary = [](const char* caption, int batch, bool single) {
    ResultPage p;
    p.caption = QString::fromUtf8(caption);
    p.compose = [batch, single](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
      diseaseSummaryCompose(w, sql, binds, batch, single);
    };
    if (single)
      p.columns = {{"BMMC00", "病区名称", 0}, {"BEIZHU", "单病种名称", 126}, {"GHRQ00", "医保中心", 130}, {"RS0000", "人次数", 0},
                   {"HJJE00", "合计金额", 0}, {"GHKS03", "现金支付", 98}, {"GHKS04", "医保个人账户", 87},
                   {"GHKS05", "医保统筹基金", 91}, {"GHKS27", "医院支付", 0}, {"GHKS12", "保健支付", 0},
                   {"GHKS06", "商保个人账户", 91}, {"GHKS07", "商保统筹基金", 98}, {"GHKS13", "非医保费用", 75},
                   {"GHKS17", "公务员补助", 77}, {"GHKS26", "民政补助", 0}};
    else
      p.columns = {{"BMMC00", "病区名称", 0}, {"BEIZHU", "特殊病种名称", 126}, {"GHRQ00", "医保中心", 130},
                   {"RS0000", "人次数", 0}, {"XMHJ00", "合计金额", 110}, {"GHKS03", "现金支付", 98},
                   {"GHKS09", "医保现金支付", 89}, {"GHKS04", "医保个人账户", 87}, {"GHKS05", "医保统筹基金", 91},
                   {"GHKS12", "保健支付", 0}, {"GHKS06", "商保个人账户", 91}, {"GHKS07", "商保统筹基金", 98},
                   {"GHKS13", "非医保费用", 75}, {"GHKS17", "公务员补助", 77}, {"GHKS26", "民政补助", 0},
                   {"GHKS27", "医院支付", 0}};
    // The amounts get the money format in one place. The names are compared exactly, case
    // included; RS0000 is not in the list and stays a plain count.
    for (ListedColumn& k : p.columns)
      if (QStringList{"GHKS03", "GHKS04", "GHKS05", "GHKS06", "GHKS07", "GHKS09", "GHKS12", "GHKS13", "XMHJ00", "HJJE00",
                      "DBBCJE"}
              .contains(QString::fromLatin1(k.field)))
        k.format = kMoney;
    return p;
  };
  // Makes a disease detail tab. The columns are put together from a common front part and the
  // amounts of the variant, then formatted, and only then moved into the page.
  const auto diseaseDetail = [](const char* caption, int batch, bool single) {
    ResultPage p;
    p.caption = QString::fromUtf8(caption);
    p.titleSort = true;
    p.compose = [batch, single](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
      diseaseDetailCompose(w, sql, binds, batch, single);
    };
    // The columns both variants show first. The footer counts rows under MRN000, so a patient with
    // two settlements counts twice here, unlike the detail tab, which counts persons.
    std::vector<ListedColumn> c = {
        {"BRLXMC", "医保类型", 63}, {"GHRQ00", "医保中心", 68, GF::StaticText, "合计人数:"}, {"MRN000", "住院号", 58, GF::Count},
        {"YBZYH0", "医保住院号", 74}, {"YBKH00", "医保卡号", 60}, {"BRXM00", "姓名", 58}, {"BRXB00", "性别", 58},
        {"BRZTQK", "工作状态", 60}, {"TYDWMC", "单位名称", 75}, {"BMMC00", "病区名称", 60},
        {"BEIZHU", "特殊病种", 124, GF::StaticText, "合计天数及金额:"}, {"GHKS11", "住院天数", 0, GF::Sum}};
    // The total comes from HJJE00 for the single diseases and from XMHJ00 for the special ones,
    // matching the columns the detail query selects for each.
    if (single) {
      for (ListedColumn k : std::initializer_list<ListedColumn>{
               {"HJJE00", "合计金额", 0, GF::Sum}, {"GHKS03", "个人自付", 0, GF::Sum}, {"GHKS04", "医保个人账户", 88, GF::Sum},
               {"GHKS05", "医保统筹基金", 87, GF::Sum}, {"GHKS27", "医院支付", 0, GF::Sum}, {"GHKS06", "商保个人账户", 88, GF::Sum},
               {"GHKS07", "商保统筹基金", 89, GF::Sum}, {"GHKS12", "保健基金支付", 84, GF::Sum},
               {"GHKS13", "非医保费用", 91, GF::Sum}, {"GHKS08", "记账", 0, GF::Sum}, {"ZWXM00", "操作员", 50},
               {"GHKS26", "民政补助", 0, GF::Sum}})
        c.push_back(k);
    } else {
      for (ListedColumn k : std::initializer_list<ListedColumn>{
               {"XMHJ00", "合计金额", 0, GF::Sum}, {"GHKS14", "实际结算总金额", 98, GF::Sum}, {"GHKS03", "个人自付", 0, GF::Sum},
               {"GHKS04", "医保个人账户", 88, GF::Sum}, {"GHKS05", "医保统筹基金", 87, GF::Sum},
               {"GHKS06", "商保个人账户", 88, GF::Sum}, {"GHKS07", "商保统筹基金", 89, GF::Sum},
               {"GHKS12", "保健基金支付", 84, GF::Sum}, {"GHKS13", "非医保费用", 91, GF::Sum}, {"GHKS08", "记账", 0, GF::Sum},
               {"GHKS09", "医保个人自付", 0, GF::Sum}, {"ZWXM00", "操作员", 0}, {"GHKS26", "民政补助", 0, GF::Sum},
               {"GHKS27", "医院支付", 0, GF::Sum}})
        c.push_back(k);
    }
    // The days in GHKS11 are left out of the list and keep their plain form.
    for (ListedColumn& k : c)
      if (QStringList{"GHKS03", "GHKS04", "GHKS05", "GHKS06", "GHKS07", "GHKS08", "GHKS09", "GHKS13", "GHKS12", "XMHJ00",
                      "HJJE00", "GHKS14"}
              .contains(QString::fromLatin1(k.field)))
        k.format = kMoney;
    p.columns = std::move(c);
    // Hides the patient type unless the hospital's switch is on, in step with siteOrder, which
    // sorts by the type only under the same switch.
    p.adjustColumns = [](const TfrmStatisticsWindow&, Database&, std::vector<GridColumnSpec>& columns) {
      if (!rf::HospitalSwitchOn(QStringLiteral("YBJSBB_BRLX"), Session().DeptHospitalId))
        for (GridColumnSpec& col : columns)
          if (col.field.compare(QLatin1String("BRLXMC"), Qt::CaseInsensitive) == 0) col.visible = false;
    };
    return p;
  };
  // The first batch's value columns, the persons and days too, show as money.
  static const QStringList kTexts = {"YBMC00", "CZYXM0", "BQMC00", "KSMC00", "BRLXMC", "MRN000", "YBZYH0", "YBKH00", "BRXM00",
                                     "BRXB00", "SJRYRQ", "SJCYRQ", "BRZTQK", "TYDWMC", "BMMC00", "JBMC00", "JGYS00", "ZWXM00"};
  // Works by exclusion: any field not listed as a text gets the money format, so a new text column
  // on these tabs has to be added to kTexts. Case is ignored because the queries name some fields
  // in small letters, such as ybmc00. The four disease tabs are set after this loop and keep their
  // own formats.
  for (int t : {TfrmZYSF_YBBRJS_RBB000::kCashiers, TfrmZYSF_YBBRJS_RBB000::kDetail, TfrmZYSF_YBBRJS_RBB000::kWards,
                TfrmZYSF_YBBRJS_RBB000::kCentres, TfrmZYSF_YBBRJS_RBB000::kDepartments})
    for (ListedColumn& c : pages[size_t(t)].columns)
      if (!kTexts.contains(QString::fromLatin1(c.field), Qt::CaseInsensitive)) c.format = kMoney;
  // The number is the index of the batch and the flag the variant; summary and detail of one kind
  // must be given the same pair.
  pages[TfrmZYSF_YBBRJS_RBB000::kSingleSummary] = diseaseSummary("单病种汇总统计", 2, true);
  pages[TfrmZYSF_YBBRJS_RBB000::kSingleDetail] = diseaseDetail("单病种明细统计", 2, true);
  pages[TfrmZYSF_YBBRJS_RBB000::kSpecialSummary] = diseaseSummary("特殊病种汇总统计", 3, false);
  pages[TfrmZYSF_YBBRJS_RBB000::kSpecialDetail] = diseaseDetail("特殊病种明细信息", 3, false);
  return pages;
}

// Puts the extra conditions into the window's group box in two rows. The object names given here
// are the keys by which Control finds the inputs later, so renaming one means changing each lookup
// of that name.
void addControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  // Names the input and places it, with a label in front if there is a caption; check boxes carry
  // their own text and pass none. The lambda holds row by reference, so after row is replaced
  // further down the same lambda fills the second line.
  const auto labelled = [&](const QString& caption, QWidget* input, const char* name) {
    input->setObjectName(QString::fromLatin1(name));
    if (!caption.isEmpty()) {
      auto* label = new QLabel(caption, g);
      label->setBuddy(input);
      row->addWidget(label);
    }
    row->addWidget(input);
  };
  labelled(QString(), new QCheckBox(QStringLiteral("按出院日期"), g), "ChkSFSJRQ");
  auto* centre = new TExpandComboBox(g);
  centre->setMinimumWidth(120);
  labelled(QStringLiteral("医保中心"), centre, "edYBZXMC");
  labelled(QString(), new QCheckBox(QStringLiteral("按大中心"), g), "chk_DZX");
  auto* cls = new TExpandComboBox(g);
  cls->setMinimumWidth(110);
  labelled(QStringLiteral("病人类别"), cls, "edbrlbmc");
  auto* ward = new TInputEditBDE(g);
  ward->setDatabase(&w.db());
  // The column list goes in groups of four texts, one group per column of the lookup, so a column
  // is added or removed as a whole group. The last four arguments name fields of the same view.
  ward->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_ZY_BQMC00"),
      {QStringLiteral("bmmc00"), QStringLiteral("部门名称"), QStringLiteral("150"), QStringLiteral("是"), QStringLiteral("pysm00"),
       QStringLiteral("拼音首码"), QStringLiteral("100"), QStringLiteral("是"), QStringLiteral("wbsm00"), QStringLiteral("五笔首码"),
       QStringLiteral("100"), QStringLiteral("是")},
      QStringLiteral("bmbh00"), QStringLiteral("bmmc00"), QStringLiteral("pysm00"), QStringLiteral("wbsm00"));
  labelled(QStringLiteral("病   区"), ward, "edZXKSMC");
  layout->addLayout(row);
  // The first row is already in the layout; from here labelled adds to this new one.
  row = new QHBoxLayout;
  auto* branch = new TExpandComboBox(g);
  labelled(QStringLiteral("分院简称"), branch, "edYYJC00_");
  auto* injury = new QComboBox(g);
  // The order matters, since the index itself is the value passed on: 0 for all, 1 for injury, 2
  // for no injury.
  injury->addItems({QStringLiteral("全部"), QStringLiteral("外伤"), QStringLiteral("非外伤")});
  labelled(QStringLiteral("外伤情况"), injury, "EdtWSQK");
  labelled(QString(), new QCheckBox(QStringLiteral("不包括公费病人信息"), g), "CBGFBR");
  labelled(QString(), new QCheckBox(QStringLiteral("扣除伙食费、代办费"), g), "CB_KCHSFDBF");
  row->addStretch();
  layout->addLayout(row);
}

// Fills the branch box of both windows. Entries and values are added in pairs, so the value at an
// index belongs to the entry at that index; the first pair is "all" with the value 0. A database
// error is left to the caller, which rolls back and reports it.
void fillBranches(Database& db, TExpandComboBox* box) {
  // Clearing and adding change the current index, and the blocker keeps listeners from reacting to
  // the half-filled box.
  const QSignalBlocker quiet(box);
  box->clear();
  QStringList values{QStringLiteral("0")};
  box->addItem(kAllBranches);
  QSqlQuery q = db.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 where 1=1"));
  while (q.next()) {
    box->addItem(q.value(0).toString());
    values << q.value(1).toString().trimmed();
  }
  q.finish();
  box->setValues(values);
  box->setCurrentIndex(0);
}

// B of the titles: the chosen branch, else the hospital's short name and "(全部)".
QString branchTitle(const TExpandComboBox* box) {
  // Index 0 is the "all" entry and -1 an empty box; both fall through to the hospital's name.
  if (box->currentIndex() > 0) return box->currentText().trimmed();
  return Session().HospitalShortName.trimmed() + QStringLiteral("(全部)");
}

}  // namespace

// ---- TfrmZYSF_YBBRJS_RBB000 -------------------------------------------------

namespace {

// Runs while the base class is being constructed, before the window itself exists. So self may
// only be captured in the callbacks here, not used; they are called once the window is built.
StatisticsSpec insuredSpec(TfrmZYSF_YBBRJS_RBB000* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医保病人结算报表"));
  s.report.failureCaption = kFailure;
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K2;
  s.list = ListPrint::L1;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C2;
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.printCaption = QStringLiteral("打印列表");
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.showCaption = QStringLiteral("显示(&O)");
  s.report.addControls = addControls;
  s.pages = pagesOf();
  // A false from Run reports that no new batches are there to show.
  s.runBatches = [self](TfrmStatisticsWindow&) { return self->Run(); };
  // Opens the filter dialog on the current tab, except on the two disease summaries. The patients
  // are counted again afterwards because the filter changes which rows are shown.
  s.report.doubleClick = [self](TfrmReportWindow&) {
    const int page = self->currentPage();
    if (page == TfrmZYSF_YBBRJS_RBB000::kSingleSummary || page == TfrmZYSF_YBBRJS_RBB000::kSpecialSummary) return;
    self->DbGridEhFilter1->ShowFilterDialog();
    self->CountDetailPatients();
  };
  s.report.rowButtons.push_back({QStringLiteral("刷新(&S)"), QStringLiteral("BtnFilter"), [self](TfrmReportWindow&) {
                                   self->BtnFilterClick();
                                 }});
  // A new result brings the columns with their declared footers, so the patient count has to be
  // put in after each run.
  s.report.afterRun = [self](TfrmReportWindow&) { self->CountDetailPatients(); };
  s.periodLine = [](const TfrmStatisticsWindow& w) { return periodLine(w); };
  // The list print's title by tab. The detail tab takes the hospital's name whatever branch is
  // chosen, and carries no suffix about the kind of period. The injury and disease tabs leave out
  // the centre, which the special print's titles below do name.
  s.listTitle = [](const TfrmStatisticsWindow& w) {
    const auto& r = static_cast<const TfrmZYSF_YBBRJS_RBB000&>(w);
    const QString b = r.BranchTitle(), c = r.CentreTitle(), k = r.periodSuffix();
    switch (w.currentPage()) {
      case TfrmZYSF_YBBRJS_RBB000::kCashiers:
      case TfrmZYSF_YBBRJS_RBB000::kWards: return b + c + kTitle + k;
      case TfrmZYSF_YBBRJS_RBB000::kDetail: return Session().HospitalShortName.trimmed() + c + kTitle;
      case TfrmZYSF_YBBRJS_RBB000::kInjuryMaternity: return b + QStringLiteral("住院工伤生育病人结算统计表") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSingleSummary: return b + kTitle + QStringLiteral("(单病种汇总)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSingleDetail: return b + kTitle + QStringLiteral("(单病种明细)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSpecialSummary: return b + kTitle + QStringLiteral("(特殊病种)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSpecialDetail: return b + QStringLiteral("住院医保病人结算(特殊病种明细)") + k;
      default: return b + kTitle + k;
    }
  };
  // Here branch and centre stand in front on every tab, and only the words for the kind of report
  // change.
  s.specialTitle = [](const TfrmStatisticsWindow& w) {
    const auto& r = static_cast<const TfrmZYSF_YBBRJS_RBB000&>(w);
    const QString bc = r.BranchTitle() + r.CentreTitle(), k = r.periodSuffix();
    switch (w.currentPage()) {
      case TfrmZYSF_YBBRJS_RBB000::kInjuryMaternity: return bc + QStringLiteral("住院工伤生育病人结算统计表") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSingleSummary: return bc + kTitle + QStringLiteral("(单病种汇总)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSingleDetail: return bc + kTitle + QStringLiteral("(单病种明细)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSpecialSummary: return bc + kTitle + QStringLiteral("(特殊病种汇总)") + k;
      case TfrmZYSF_YBBRJS_RBB000::kSpecialDetail: return bc + QStringLiteral("住院医保病人结算(特殊病种明细)") + k;
      default: return bc + kTitle + k;
    }
  };
  s.specialTitleWhole = true;
  // The cashier line on the first three tabs only.
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    // Compares tab positions, so it relies on the ward tab being the last of those that keep the
    // line. A tab put in before it would keep the line as well.
    if (w.currentPage() > TfrmZYSF_YBBRJS_RBB000::kWards) f.lblSFY.clear();
  };
  return s;
}

}  // namespace

// The base constructor has already run the spec's addControls, so the inputs can be looked up by
// name in the body.
TfrmZYSF_YBBRJS_RBB000::TfrmZYSF_YBBRJS_RBB000(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db, insuredSpec(this), parent) {
  setObjectName(QStringLiteral("frmZYSF_YBBRJS_RBB000"));
  setWindowTitle(QStringLiteral("医保病人结算报表"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  auto* centre = Control<TExpandComboBox>(*this, "edYBZXMC");
  // Another centre means other patient classes. FillCentreList blocks this signal while it refills
  // the box and then calls the same function itself.
  connect(centre, &QComboBox::currentIndexChanged, this, [this] { FillPatientClassList(); });
  connect(Control<QCheckBox>(*this, "chk_DZX"), &QCheckBox::clicked, this, [this] { FillCentreList(); });
  connect(Control<QCheckBox>(*this, "ChkSFSJRQ"), &QCheckBox::clicked, this, [this] { ChkSFSJRQClick(); });
  // The count is written only on the detail tab, so it is made up on arriving there.
  connect(PageControl1, &QTabBar::currentChanged, this, [this] { CountDetailPatients(); });
  // The tab "其中:工伤生育汇总" only where the site switch shows it.
  PageControl1->setTabVisible(kInjuryMaternity, rf::SiteSwitchOn(QStringLiteral("YBJSBB_GSSY")));
  // The lists and defaults once the window is shown (after the frame's own).
  auto* ward = Control<TInputEditBDE>(*this, "edZXKSMC");
  // Set explicitly, as a blank ward would otherwise stand in the input until the first run
  // replaces it.
  ward->setText(kAllWards);
  ApplyFrameLookupDefaults(this);
  try {
    FillCentreList();
    fillBranches(db, Control<TExpandComboBox>(*this, "edYYJC00_"));
    // The lists only read. The rollback ends the read transaction, so the open window does not
    // hold one.
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
  }
  // A blank parameter or -1 means that no categories are set to be left out. The box is then
  // unticked as well as hidden, and excludeCategories answers false; otherwise it starts ticked
  // and the user may untick it.
  const QString excluded = Params().ParamSFBKGFBR.trimmed();
  auto* exclusion = Control<QCheckBox>(*this, "CBGFBR");
  const bool on = !excluded.isEmpty() && excluded != QLatin1String("-1");
  exclusion->setChecked(on);
  exclusion->setVisible(on);
}

TfrmZYSF_YBBRJS_RBB000::~TfrmZYSF_YBBRJS_RBB000() = default;

// Refills the centres for the chosen level, at the start and on each click of 按大中心. The choice
// goes back to the blank entry, which means all centres, and the class list is rebuilt to suit.
void TfrmZYSF_YBBRJS_RBB000::FillCentreList() {
  auto* box = Control<TExpandComboBox>(*this, "edYBZXMC");
  const bool main = mainCentre();
  {
    // Lives only to the end of this block. Without it, clearing and filling would start a class
    // query through the index signal; the single call after the block does that work once.
    const QSignalBlocker quiet(box);
    box->clear();
    QStringList values{QString()};
    box->addItem(QString());
    // At the main level only rows whose own number equals their centre number are listed;
    // otherwise every row but number 0 is.
    QSqlQuery q = db().select(main ? QStringLiteral("select YBMC00, YBZXLB from IC_YBBRLB where YBLB00 = YBZXLB and YBLB00 <> '0'"
                                                    " order by YBZXLB")
                                   : QStringLiteral("select YBMC00, YBZXLB from IC_YBBRLB where YBLB00 <> '0'"));
    while (q.next()) {
      box->addItem(q.value(0).toString());
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    // The out-of-area entry has no row in the table and is added by hand with the value -1, only
    // at the main level.
    if (main) {
      box->addItem(QStringLiteral("异地医保"));
      values << QStringLiteral("-1");
    }
    box->setValues(values);
    box->setCurrentIndex(0);
  }
  FillPatientClassList();
}

// Lists the patient classes of the chosen centre, or of all centres if none is chosen. The blank
// entry at the top has the value -1, which stands for no restriction by class.
void TfrmZYSF_YBBRJS_RBB000::FillPatientClassList() {
  auto* box = Control<TExpandComboBox>(*this, "edbrlbmc");
  auto* centre = Control<TExpandComboBox>(*this, "edYBZXMC");
  const QSignalBlocker quiet(box);
  box->clear();
  QStringList values{QStringLiteral("-1")};
  box->addItem(QString());
  Binds binds;
  QString sql = QStringLiteral("select BRLBMC, YBBRLB from BM_YBBRLB");
  // The test is on the shown text, since the blank entry means all centres; the bound value is the
  // centre's number paired with it.
  if (!centre->currentText().trimmed().isEmpty()) {
    sql += QStringLiteral(" where YBZXLB = :centre");
    binds.push_back({QStringLiteral(":centre"), centre->currentValue()});
  }
  // Errors are handled here because this also runs from a signal, where no caller would catch
  // them. Entry and value are added together, so even after an error midway the lists below match
  // and the blank entry is selected.
  try {
    QSqlQuery q = db().select(sql, binds);
    while (q.next()) {
      box->addItem(q.value(0).toString());
      values << q.value(1).toString().trimmed();
    }
    q.finish();
    db().rollback();
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
  }
  box->setValues(values);
  box->setCurrentIndex(0);
}

QString TfrmZYSF_YBBRJS_RBB000::centreText() const { return Control<TExpandComboBox>(*this, "edYBZXMC")->currentText(); }
// Goes by the text: a blank one gives -1 even if the box has some other value at hand.
QString TfrmZYSF_YBBRJS_RBB000::classValue() const {
  auto* box = Control<TExpandComboBox>(*this, "edbrlbmc");
  return box->currentText().trimmed().isEmpty() ? QStringLiteral("-1") : box->currentValue();
}
// A ward text of blanks only counts as all wards; any other text is returned as typed, without
// trimming.
QString TfrmZYSF_YBBRJS_RBB000::wardName() const {
  const QString text = Control<TInputEditBDE>(*this, "edZXKSMC")->text();
  return text.trimmed().isEmpty() ? kAllWards : text;
}
// An empty value, as from a box that could not be filled, counts as "0", all branches.
QString TfrmZYSF_YBBRJS_RBB000::branchValue() const {
  auto* box = Control<TExpandComboBox>(*this, "edYYJC00_");
  const QString v = box->currentValue();
  return v.isEmpty() ? QStringLiteral("0") : v;
}
int TfrmZYSF_YBBRJS_RBB000::injury() const { return Control<QComboBox>(*this, "EdtWSQK")->currentIndex(); }
bool TfrmZYSF_YBBRJS_RBB000::mainCentre() const { return Control<QCheckBox>(*this, "chk_DZX")->isChecked(); }
bool TfrmZYSF_YBBRJS_RBB000::excludeCategories() const { return Control<QCheckBox>(*this, "CBGFBR")->isChecked(); }
bool TfrmZYSF_YBBRJS_RBB000::deductMeals() const { return Control<QCheckBox>(*this, "CB_KCHSFDBF")->isChecked(); }
bool TfrmZYSF_YBBRJS_RBB000::byDischarge() const { return Control<QCheckBox>(*this, "ChkSFSJRQ")->isChecked(); }
QString TfrmZYSF_YBBRJS_RBB000::BranchTitle() const { return branchTitle(Control<TExpandComboBox>(*this, "edYYJC00_")); }
QString TfrmZYSF_YBBRJS_RBB000::CentreTitle() const { return centreText().trimmed(); }

// Runs on a click only, so until the first click the label reads 操作日期. The suffix set here goes
// into the print titles, so it changes with the box and not with the run.
void TfrmZYSF_YBBRJS_RBB000::ChkSFSJRQClick() {
  const bool discharge = byDischarge();
  SetPeriodLabel(discharge ? QStringLiteral("出院日期") : QStringLiteral("结算日期"));
  suffix_ = discharge ? QStringLiteral("(按出院日期)") : QStringLiteral("(按结算日期)");
}

// Calls the four procedures with the same conditions and takes over their batch numbers. It is all
// or nothing: if one refuses or fails, the transaction is undone and batches_ stays as it was, so
// the earlier result can still be read.
bool TfrmZYSF_YBBRJS_RBB000::Run() {
  // A filter belongs to the rows of the old result and is dropped before they are replaced.
  DbGridEhFilter1->ClearFilter();
  auto* ward = Control<TInputEditBDE>(*this, "edZXKSMC");
  if (ward->text().trimmed().isEmpty()) ward->setText(kAllWards);
  // The exclusion's list is checked before anything runs.
  if (excludeCategories() && !income::FeeCategoryList(Params().ParamSFBKGFBR)) {
    ShowMessageDialog(kFailure, QStringLiteral("系统参数ZY_SFBKGFBR不是费别编号的列表!"),
                      QStringLiteral("ZY_SFBKGFBR=%1").arg(Params().ParamSFBKGFBR));
    return false;
  }
  // Read once before the loop, so the four batches cover the same period and centre.
  const QString from = day(edFromDate), to = day(edToDate), fromTime = time(edFromTime), toTime = time(edToTime);
  const QString centre = centreText();
  const auto yes = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  // Collected in a local array and copied to batches_ only after the commit, so the member holds
  // no number whose rows were rolled back.
  std::array<qint64, 4> batches{};
  try {
    TransactionGuard tx(db());
    // The previous run's batches go with this one; a failed run keeps them.
    deleteBatches(db(), keptBatches());
    for (size_t i = 0; i < 4; ++i) {
      StoredProc p(db(), QLatin1String(kProcedures[i]));
      p.set(QStringLiteral("as_KSRQ00"), from);
      p.set(QStringLiteral("as_JSRQ00"), to);
      p.set(QStringLiteral("as_KSSJ00"), fromTime);
      p.set(QStringLiteral("as_JSSJ00"), toTime);
      // "All centres" is written differently for each procedure: "0" for the first, 所有医保病人 for the
      // other three. The parameter for the discharge period also changes its name, as_ZTJS00 in
      // the first two and as_TJFS00 in the last two. That is why these are set by branch and the
      // common ones after it.
      const bool all = centre.trimmed().isEmpty();
      if (i == 0) {
        p.set(QStringLiteral("as_CZYXM0"), QStringLiteral("0"));
        p.set(QStringLiteral("as_YBZXMC"), all ? QStringLiteral("0") : centre);
        p.set(QStringLiteral("as_TJLB00"), QStringLiteral("1"));
        p.set(QStringLiteral("as_ZTJS00"), yes(byDischarge()));
      } else if (i == 1) {
        p.set(QStringLiteral("as_YBMC00"), all ? QStringLiteral("所有医保病人") : centre);
        p.set(QStringLiteral("as_JZR000"), QStringLiteral("所有记帐人"));
        p.set(QStringLiteral("as_ZTJS00"), yes(byDischarge()));
      } else {
        p.set(QStringLiteral("as_YBZXMC"), all ? QStringLiteral("所有医保病人") : centre);
        p.set(QStringLiteral("as_TJFS00"), yes(byDischarge()));
      }
      p.set(QStringLiteral("as_BQMC00"), wardName());
      p.set(QStringLiteral("as_YYID00"), branchValue());
      p.set(QStringLiteral("as_BRYBZX"), classValue());
      p.set(QStringLiteral("as_SFDZX0"), mainCentre() ? QStringLiteral("Y") : QStringLiteral("N"));
      // The index of the injury box, passed as a number, whereas the other switches go as texts.
      p.set(QStringLiteral("as_WSQK00"), double(injury()));
      p.set(QStringLiteral("as_SFKCGF"), yes(excludeCategories()));
      p.set(QStringLiteral("as_HSFDBF"), yes(deductMeals()));
      p.exec();
      // A message from the procedure counts as a refusal even though no exception came. The
      // rollback also undoes the procedures that ran before it and the deletion of the old
      // batches. It comes before the dialog, so no transaction waits for the user to answer.
      if (!p.userMessage().trimmed().isEmpty()) {
        tx.rollback();
        ShowMessageDialog(kFailure, p.userMessage(), p.systemMessage());
        return false;
      }
      // Taken before the next turn of the loop replaces the procedure object.
      batches[i] = p.get(QStringLiteral("ad_ID0000")).toLongLong();
    }
    tx.commit();
  } catch (const DbError& e) {
    // The guard went out of scope when the exception left the try block, so the rollback here goes
    // to the connection itself.
    db().rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  batches_ = batches;
  return true;
}

// Pairs each batch number with its table by index. Before the first run the numbers are 0, and
// deleteBatches passes over those.
std::vector<std::pair<const char*, qint64>> TfrmZYSF_YBBRJS_RBB000::keptBatches() const {
  std::vector<std::pair<const char*, qint64>> out;
  for (size_t i = 0; i < 4; ++i) out.emplace_back(kBatchTables[i], batches_[i]);
  return out;
}

// The clean-up on closing. It returns at once if there is nothing to delete, and sets the numbers
// to 0 after the commit, so a second call does no work.
void TfrmZYSF_YBBRJS_RBB000::DeleteBatches() {
  if (std::all_of(batches_.begin(), batches_.end(), [](qint64 b) { return b == 0; })) return;
  try {
    TransactionGuard tx(db());
    deleteBatches(db(), keptBatches());
    tx.commit();
    batches_ = {};
  } catch (const DbError&) {
    // Scratch rows of a closed window harm nothing; the next clean-up takes them.
    db().rollback();
  }
}

// Removes the filter and the scratch rows before the base class handles the closing.
void TfrmZYSF_YBBRJS_RBB000::closeEvent(QCloseEvent* event) {
  DbGridEhFilter1->ClearFilter();
  DeleteBatches();
  TfrmStatisticsWindow::closeEvent(event);
}

// Puts the number of different patients among the shown rows into the footer under MRN000. Shown
// rows with the patient numbers 7, 7, 9 and 0 give 2: the set counts 7 once, and null, zero and
// negative numbers belong to no patient.
void TfrmZYSF_YBBRJS_RBB000::CountDetailPatients() {
  if (currentPage() != kDetail || Result->shownRowCount() == 0) return;
  const int patient = Result->rows().fieldIndex(QStringLiteral("brid00"));
  if (patient < 0) return;
  QSet<qint64> patients;
  for (int r = 0; r < Result->shownRowCount(); ++r) {
    // Under a filter or a sort a shown row's index differs from its index in the data, so
    // sourceRow translates it first.
    const QVariant v = Result->rows().value(Result->sourceRow(r), patient);
    if (!v.isNull() && v.toLongLong() > 0) patients.insert(v.toLongLong());
  }
  // The columns are changed in a copy and handed back whole. If MRN000 is hidden, no footer
  // changes.
  std::vector<GridColumnSpec> columns = Result->columns();
  for (GridColumnSpec& c : columns)
    if (c.visible && c.field.compare(QLatin1String("MRN000"), Qt::CaseInsensitive) == 0) {
      c.footer = GridFooter::StaticText;
      c.footerText = QString::number(patients.size());
      break;
    }
  Result->setColumns(columns);
}

// Takes the filter off and counts again, since the rows it had hidden are shown once more.
void TfrmZYSF_YBBRJS_RBB000::BtnFilterClick() {
  DbGridEhFilter1->ClearFilter();
  CountDetailPatients();
}

}  // namespace his::statistics

// ---- TFrmZYSF_YBBRJS_RBBNEW -------------------------------------------------

namespace his::statistics {

namespace {

// The same way back from the base reference as report(), for the second window; only the callbacks
// in classedSpec's pages may use it.
TFrmZYSF_YBBRJS_RBBNEW& classed(const TfrmStatisticsWindow& w) {
  return const_cast<TFrmZYSF_YBBRJS_RBBNEW&>(static_cast<const TFrmZYSF_YBBRJS_RBBNEW&>(w));
}

// The batch's amounts under the names this window's columns read. The coalesce makes a group with
// nothing but nulls show 0, where a bare sum would give null. GHKS09 is named GFJE00 here, while
// the first window's summaries call it JMJE00.
const char* const kClassedSums =
    "sum(coalesce(a.XMHJ00, 0)) XMHJ00, sum(coalesce(a.GHKS03, 0)) ZFJE00, sum(coalesce(a.GHKS04, 0)) GRZHZF,"
    " sum(coalesce(a.GHKS05, 0)) TCJJZF, sum(coalesce(a.GHKS06, 0)) SBGRZH, sum(coalesce(a.GHKS07, 0)) SBTCJJ,"
    " sum(coalesce(a.GHKS08, 0)) JZJE00, sum(coalesce(a.GHKS09, 0)) GFJE00, sum(coalesce(a.GHKS13, 0)) JJZFE0,"
    " sum(coalesce(a.GHKS14, 0)) SYBXZF, sum(coalesce(a.GHKS15, 0)) SBZFE0, sum(coalesce(a.GHKS16, 0)) BJZFE0";

// Builds the two centre tabs from one batch. The groups text is set directly behind a.GHKS99 and
// must be a complete comparison, such as "= 7". Like the keys of summaryPage it is kept as a
// pointer, so it has to be a literal.
ResultPage classedCentrePage(const char* caption, const char* groups, std::vector<ListedColumn> columns) {
  ResultPage p;
  p.caption = QString::fromUtf8(caption);
  p.compose = [groups](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
    // YBXJ00 is the total less the patient's own cash: 1000 with 300 in cash gives 700. Both are
    // coalesced first, or a null cash amount would drop the row from the sum. The persons are
    // summed from GHKS98, not counted.
    sql = QStringLiteral(
              "select a.GHKS99, sum(a.GHKS98) RS0000, a.BEIZHU, a.GHRQ00, sum(coalesce(a.XMHJ00, 0) - coalesce(a.GHKS03, 0))"
              " YBXJ00, %1, sum(coalesce(a.GHKS95, 0)) DBBCJE from BM_GHKSTJ a where a.ID0000 = :lvID0000 and a.GHKS99 %2"
              " group by a.BEIZHU, a.GHRQ00, a.GHKS99 order by a.GHKS99, a.BEIZHU, a.GHRQ00")
              .arg(QLatin1String(kClassedSums), QLatin1String(groups));
    binds = {{QStringLiteral(":lvID0000"), classed(w).batchNumber()}};
  };
  p.columns = std::move(columns);
  return p;
}

// The cashiers' sums read from the settlements of fee category 3.
void classedCashiersCompose(const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
  // Fills the selection from the second window's inputs, reading them when the page is composed.
  // Fee category 3 is fixed and matches the centres the window offers.
  income::InsuredSelection s = periodSelection(w);
  s.byDischarge = Control<QCheckBox>(w, "chkSFSJRQ")->isChecked();
  s.centre = Control<QComboBox>(w, "edYBZXMC")->currentText().trimmed();
  s.branch = Control<TExpandComboBox>(w, "edYYJC00_")->currentValue();
  if (s.branch.isEmpty()) s.branch = QStringLiteral("0");
  s.injury = Control<QComboBox>(w, "EdtWSQK")->currentIndex();
  s.feeCategory = 3;
  // The operator's name comes from the staff table if found there, by ZWXM00 and then XM0000, and
  // otherwise from the name kept in the settlement.
  sql = QStringLiteral("select C.YBMC00, coalesce(E.ZWXM00, E.XM0000, D.JZYXM0) CZYXM0, ") + CategoryPayerSums();
  const QString from = income::InsuredSettlementsFrom(s, binds);
  // The shared text ends in a where clause, so the staff join has to be cut in before it: "from X
  // where Y" becomes "from X left join ... where Y". This takes the first " where " in small
  // letters with blanks around it, so the text must contain one and its joins must have no inner
  // select with a where of its own.
  const int where = from.indexOf(QStringLiteral(" where "));
  sql += from.left(where) + QStringLiteral(" left join BM_YGBM00 E on E.YGBH00 = D.JZY000") + from.mid(where);
  // The name expression is repeated in full, because standard SQL does not accept a select alias
  // in group by.
  sql += QStringLiteral(" group by C.YBMC00, coalesce(E.ZWXM00, E.XM0000, D.JZYXM0) order by C.YBMC00");
}

std::vector<ResultPage> classedPages() {
  using GF = GridFooter;
  // The pages of the second window, again placed by tab constant in a vector of full size.
  std::vector<ResultPage> pages(TFrmZYSF_YBBRJS_RBBNEW::kTabCount);
  {
    ResultPage& p = pages[TFrmZYSF_YBBRJS_RBBNEW::kCashiers];
    p.caption = QStringLiteral("按操作员汇总");
    p.compose = classedCashiersCompose;
    p.columns = {{"YBMC00", "医保中心", 122}, {"CZYXM0", "操作员", 66}, {"HJJE00", "合计", 77, GF::Sum, "", {}, kMoney},
                 {"ZFJE00", "自付金额", 0, GF::Sum}, {"GRZHZF", "个人帐户支付", 87, GF::Sum},
                 {"TCJJZF", "统筹基金支付", 93, GF::Sum}, {"SBGRZH", "商保个人帐户", 86, GF::Sum},
                 {"SBTCJJ", "商保统筹基金", 92, GF::Sum}, {"SYBXZF", "商业保险支付", 82, GF::Sum},
                 {"JJZFE0", "保健基金支付", 92, GF::Sum}, {"SBZFE0", "商保支付", 0, GF::Sum}, {"BJZFE0", "保健支付", 0, GF::Sum},
                 {"JZJE00", "记账金额", 0, GF::Sum}, {"JMJE00", "减免金额", 0, GF::Sum},
                 {"DBBCJE", "大病补充补偿金额", 115, GF::Sum}};
  }
  {
    // GHKS01 is the stay's number here. Rows with -1 to -9 there belong to no stay and are left
    // out of this list. The grouping names each column that is not summed, and also GHKS97, which
    // is needed only for the order.
    ResultPage& p = pages[TFrmZYSF_YBBRJS_RBBNEW::kDetail];
    p.caption = QStringLiteral("显示明细信息");
    p.compose = [](const TfrmStatisticsWindow& w, QString& sql, Binds& binds) {
      sql = QStringLiteral(
                "select a.GHKS99, a.BEIZHU, a.GHRQ00, B.MRN000, B.YBKH00, B.XM0000 BRXM00, B.XB0000 BRXB00, D.BMMC00, %1,"
                " C.ZWXM00, a.GHKS96 JZRQ00, sum(coalesce(a.GHKS95, 0)) DBBCJE from BM_GHKSTJ a"
                " left join ZY_BRXXB0 B on B.ZYID00 = a.GHKS01 left join BM_YGBM00 C on C.YGBH00 = a.GHKS02"
                " left join BM_BMBM00 D on D.BMBH00 = a.GHKS10 where a.ID0000 = :lvID0000"
                " and a.GHKS01 not in (-1, -2, -3, -4, -5, -6, -7, -8, -9)"
                " group by a.BEIZHU, a.GHRQ00, a.GHKS99, B.MRN000, B.YBKH00, B.XM0000, B.XB0000, D.BMMC00, C.ZWXM00, a.GHKS97,"
                " a.GHKS96 order by a.GHKS99, a.BEIZHU, a.GHRQ00, a.GHKS97, a.GHKS96")
                .arg(QLatin1String(kClassedSums));
      binds = {{QStringLiteral(":lvID0000"), classed(w).batchNumber()}};
    };
    p.columns = {{"GHRQ00", "医保中心", 0}, {"MRN000", "病案号", 0}, {"YBKH00", "医保卡号", 0}, {"BRXM00", "病人姓名", 0},
                 {"BRXB00", "性别", 0}, {"BMMC00", "病区名称", 0}, {"XMHJ00", "合计", 80}, {"ZFJE00", "自付金额", 0},
                 {"GRZHZF", "个人帐户支付", 91}, {"TCJJZF", "统筹基金支付支付", 91}, {"SBGRZH", "商保个人帐户", 73},
                 {"SBTCJJ", "商保统筹基金", 88}, {"JJZFE0", "保健基金支付", 85}, {"SYBXZF", "商业保险", 0},
                 {"SBZFE0", "商保支付", 0}, {"BJZFE0", "保健支付", 0}, {"JZJE00", "记账金额", 0}, {"GFJE00", "减免金额", 0},
                 {"DBBCJE", "大病补充补偿金额", 115}, {"ZWXM00", "操作员", 0}, {"JZRQ00", "结算日期", 62, GF::None, "", {}, "0"}};
  }
  // The values of GHKS99 listed here do not include 7, which the out-of-area tab takes alone, so
  // no row shows on both tabs.
  pages[TFrmZYSF_YBBRJS_RBBNEW::kCentres] = classedCentrePage(
      "按中心汇总统计", "in (1, 2, 3, 4, 5, 6, 8, 11, 14)",
      {{"BEIZHU", "中心类别", 0}, {"GHRQ00", "医保中心", 0}, {"XMHJ00", "合计", 78}, {"RS0000", "人次", 37},
       {"YBXJ00", "医保小计", 71}, {"ZFJE00", "个人自付", 0}, {"GRZHZF", "个人帐户支付", 93}, {"TCJJZF", "统筹基金支付", 91},
       {"SBGRZH", "商保个人帐户", 71}, {"SBTCJJ", "商保统筹基金", 0}, {"JJZFE0", "保健基金支付", 0},
       {"SYBXZF", "商业保险支付", 0}, {"SBZFE0", "商保支付", 0}, {"BJZFE0", "保健支付", 0}, {"JZJE00", "记账金额", 0},
       {"GFJE00", "减免金额", 0}, {"DBBCJE", "大病补充补偿金额", 115}});
  pages[TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea] = classedCentrePage(
      "按异地医保统计", "= 7",
      {{"GHRQ00", "医保中心", 0}, {"XMHJ00", "合计", 84}, {"RS0000", "人数", 31}, {"YBXJ00", "医保小计", 0},
       {"ZFJE00", "个人自付", 0}, {"GRZHZF", "个人帐户支付", 96}, {"TCJJZF", "统筹基金支付", 95}, {"SBGRZH", "商保个人帐户", 0},
       {"SBTCJJ", "商保统筹基金", 0}, {"JJZFE0", "保健基金支付", 0}, {"SYBXZF", "商业保险支付", 0}, {"SBZFE0", "商保支付", 0},
       {"BJZFE0", "保健支付", 0}, {"GFJE00", "减免金额", 0}, {"JZJE00", "记账金额", 0}, {"DBBCJE", "大病补充补偿金额", 115}});
  // Each tab keeps its column choice under its own grid's name.
  pages[TFrmZYSF_YBBRJS_RBBNEW::kCashiers].gridName = QStringLiteral("DBGridEh1");
  pages[TFrmZYSF_YBBRJS_RBBNEW::kDetail].gridName = QStringLiteral("DBGridEh2");
  pages[TFrmZYSF_YBBRJS_RBBNEW::kCentres].gridName = QStringLiteral("DBGridEh3");
  pages[TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea].gridName = QStringLiteral("DBGridEh6");
  // Every amount of the batch's lists as money.
  static const QStringList kAmounts = {"XMHJ00", "YBXJ00", "ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "JJZFE0",
                                       "SYBXZF", "SBZFE0", "BJZFE0", "JZJE00", "GFJE00", "DBBCJE", "RS0000"};
  // The cashier tab is left out because its list sets its own format. RS0000 is among the amounts,
  // so the person counts take the money format too. The names are compared with their case.
  for (int t : {TFrmZYSF_YBBRJS_RBBNEW::kDetail, TFrmZYSF_YBBRJS_RBBNEW::kCentres, TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea})
    for (ListedColumn& c : pages[size_t(t)].columns)
      if (kAmounts.contains(QString::fromLatin1(c.field))) c.format = kMoney;
  return pages;
}

// The second window's conditions, in one row. The names again serve the lookups; they differ in
// part from the first window's, as in chkSFSJRQ with a small c.
void addClassedControls(TfrmReportWindow& w, QBoxLayout* layout) {
  QWidget* g = w.GroupBox1;
  auto* row = new QHBoxLayout;
  const auto labelled = [&](const QString& caption, QWidget* input, const char* name) {
    input->setObjectName(QString::fromLatin1(name));
    if (!caption.isEmpty()) {
      auto* label = new QLabel(caption, g);
      label->setBuddy(input);
      row->addWidget(label);
    }
    row->addWidget(input);
  };
  labelled(QString(), new QCheckBox(QStringLiteral("按出院日期"), g), "chkSFSJRQ");
  // A plain box without values, as this window uses the centre by its name only. Lookups must
  // therefore ask for a QComboBox.
  auto* centre = new QComboBox(g);
  centre->setMinimumWidth(120);
  labelled(QStringLiteral("医保中心"), centre, "edYBZXMC");
  labelled(QStringLiteral("分院简称"), new TExpandComboBox(g), "edYYJC00_");
  auto* cls = new TExpandComboBox(g);
  // Entries and values are matched by position, so the two lists have to be changed together.
  cls->addItems({QStringLiteral("全 部"), QStringLiteral("职 工"), QStringLiteral("居 民"), QStringLiteral("农 合")});
  cls->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  labelled(QStringLiteral("统计分类"), cls, "edTJLB");
  auto* injury = new QComboBox(g);
  // The index goes to the procedure and to the cashier query, so the order of the entries must
  // stay.
  injury->addItems({QStringLiteral("全部"), QStringLiteral("外伤"), QStringLiteral("非外伤")});
  labelled(QStringLiteral("外伤情况:"), injury, "EdtWSQK");
  row->addStretch();
  layout->addLayout(row);
}

// As with insuredSpec, self is only captured here, since the window is not built yet.
StatisticsSpec classedSpec(TFrmZYSF_YBBRJS_RBBNEW* self) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("医保病人结算报表(分类)"));
  s.report.failureCaption = kFailure;
  s.period = PeriodDefault::D2;
  s.change = ConditionChange::K1;
  s.list = ListPrint::L4;
  s.special = SpecialPrint::S1;
  s.close = CloseVariant::C1;
  s.report.periodLabel = QStringLiteral("操作日期");
  s.report.printCaption = QStringLiteral("打印列表");
  s.report.specialCaption = QStringLiteral("特殊打印");
  s.report.showCaption = QStringLiteral("选项(&O)");
  s.report.layoutForm = QStringLiteral("FrmZYSF_YBBRJS_RBBNEW");  // the window's object name
  s.report.addControls = addClassedControls;
  s.pages = classedPages();
  s.runBatches = [self](TfrmStatisticsWindow&) { return self->Run(); };
  s.readAllPages = true;
  // The filter dialog opens on the detail and centre tabs only; on the other two a double click
  // does nothing.
  s.report.doubleClick = [self](TfrmReportWindow&) {
    const int page = self->currentPage();
    if (page == TFrmZYSF_YBBRJS_RBBNEW::kDetail || page == TFrmZYSF_YBBRJS_RBBNEW::kCentres)
      self->DbGridEhFilter1->ShowFilterDialog();
  };
  s.periodLine = [](const TfrmStatisticsWindow& w) { return periodLine(w); };
  // One title for both prints, told apart by the flag. Only the list print of the out-of-area tab
  // leaves the chosen centre out.
  const auto title = [](const TfrmStatisticsWindow& w, bool list) {
    const auto& r = static_cast<const TFrmZYSF_YBBRJS_RBBNEW&>(w);
    const QString b = branchTitle(Control<TExpandComboBox>(w, "edYYJC00_"));
    const QString c = Control<QComboBox>(w, "edYBZXMC")->currentText().trimmed();
    if (list && w.currentPage() == TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea) return b + kTitle + r.periodSuffix();
    return b + c + kTitle + r.periodSuffix();
  };
  s.listTitle = [title](const TfrmStatisticsWindow& w) { return title(w, true); };
  s.specialTitle = [title](const TfrmStatisticsWindow& w) { return title(w, false); };
  s.specialTitleWhole = true;
  s.listLabels = [](const TfrmStatisticsWindow& w, printing::TfrmMZSF_PreviewSFRBB& f) {
    if (w.currentPage() == TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea) f.lblSFY.clear();
  };
  return s;
}

}  // namespace

// The inputs and tabs exist once the base constructor returns; the body sets texts, signals and
// the two lists that come from the database.
TFrmZYSF_YBBRJS_RBBNEW::TFrmZYSF_YBBRJS_RBBNEW(Database& db, QWidget* parent)
    : TfrmStatisticsWindow(db, classedSpec(this), parent) {
  setObjectName(QStringLiteral("FrmZYSF_YBBRJS_RBBNEW"));
  setWindowTitle(QStringLiteral("医保病人结算报表(分类)"));
  BtnQuery->setText(QStringLiteral("统计(&U)"));
  BtnExit->setText(QStringLiteral("退出"));
  PageControl1->setCurrentIndex(kCentres);
  // Only a changed first day closes the lists.
  connect(edFromDate, &QDateEdit::dateChanged, this, [this] { ClosePages(); });
  // Label and suffix change together, so the prints name the same kind of day as the window. Both
  // wait for the first click.
  connect(Control<QCheckBox>(*this, "chkSFSJRQ"), &QCheckBox::clicked, this, [this](bool discharge) {
    SetPeriodLabel(discharge ? QStringLiteral("出院日期") : QStringLiteral("结算日期"));
    suffix_ = discharge ? QStringLiteral("(按出院日期)") : QStringLiteral("(按结算日期)");
  });
  // A failure here is reported but does not stop the window from opening; the lists keep what was
  // read until then.
  try {
    auto* centre = Control<QComboBox>(*this, "edYBZXMC");
    centre->addItem(QString());
    // Only the centres of fee category 3, the one the cashier query is bound to.
    QSqlQuery q = db.select(QStringLiteral("select YBMC00 from IC_YBBRLB where FBBH00 = 3 and YBLB00 <> '0'"));
    while (q.next()) centre->addItem(q.value(0).toString());
    q.finish();
    fillBranches(db, Control<TExpandComboBox>(*this, "edYYJC00_"));
    db.rollback();
  } catch (const DbError& e) {
    db.rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
  }
}

TFrmZYSF_YBBRJS_RBBNEW::~TFrmZYSF_YBBRJS_RBBNEW() = default;

// Falls back to "0", the value of the entry 全 部, if the box gives none.
QString TFrmZYSF_YBBRJS_RBBNEW::classValue() const {
  const QString v = Control<TExpandComboBox>(*this, "edTJLB")->currentValue();
  return v.isEmpty() ? QStringLiteral("0") : v;
}

// The same pattern as the first window's run with a single procedure: the old batch is deleted and
// the new one made in one transaction, and a refusal or an error leaves the old batch in place.
bool TFrmZYSF_YBBRJS_RBBNEW::Run() {
  DbGridEhFilter1->ClearFilter();
  const QString centre = Control<QComboBox>(*this, "edYBZXMC")->currentText();
  const QString branch = Control<TExpandComboBox>(*this, "edYYJC00_")->currentValue();
  try {
    TransactionGuard tx(db());
    // A number of 0, before the first run, is passed over by deleteBatches.
    deleteBatches(db(), {{"BM_GHKSTJ", batch_}});
    StoredProc p(db(), QStringLiteral("SP_ZY_YBBRJS_BB0NEW"));
    p.set(QStringLiteral("as_KSRQ00"), day(edFromDate));
    p.set(QStringLiteral("as_JSRQ00"), day(edToDate));
    p.set(QStringLiteral("as_KSSJ00"), time(edFromTime));
    p.set(QStringLiteral("as_JSSJ00"), time(edToTime));
    p.set(QStringLiteral("as_CZYXM0"), QStringLiteral("0"));
    // A blank centre is sent as "0", and any other goes by name as it stands in the box.
    p.set(QStringLiteral("as_YBZXMC"), centre.trimmed().isEmpty() ? QStringLiteral("0") : centre);
    p.set(QStringLiteral("as_TJLB00"), classValue());
    // This window has no ward input, so the procedure is always asked for all wards.
    p.set(QStringLiteral("as_BQMC00"), kAllWards);
    p.set(QStringLiteral("as_YYID00"), branch.isEmpty() ? QStringLiteral("0") : branch);
    p.set(QStringLiteral("as_ZTJS00"), Control<QCheckBox>(*this, "chkSFSJRQ")->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    p.set(QStringLiteral("as_WSQK00"), double(Control<QComboBox>(*this, "EdtWSQK")->currentIndex()));
    p.exec();
    // A message counts as a refusal. The rollback precedes the dialog, so nothing stays locked
    // while it is open, and it brings back the deleted batch.
    if (!p.userMessage().trimmed().isEmpty()) {
      tx.rollback();
      ShowMessageDialog(kFailure, p.userMessage(), p.systemMessage());
      return false;
    }
    const qint64 batch = p.get(QStringLiteral("ad_ID0000")).toLongLong();
    tx.commit();
    // Set after the commit only; an exception on committing leaves the number of the old batch,
    // whose rows are then still there.
    batch_ = batch;
  } catch (const DbError& e) {
    db().rollback();
    ShowDbError(kFailure, QStringLiteral("统计失败!"), e.text());
    return false;
  }
  return true;
}

// Deletes the window's batch, if it has one, before the base class closes it. An error is passed
// over in silence after the rollback, so scratch rows left behind do not keep the window from
// closing.
void TFrmZYSF_YBBRJS_RBBNEW::closeEvent(QCloseEvent* event) {
  if (batch_ != 0) {
    try {
      TransactionGuard tx(db());
      deleteBatches(db(), {{"BM_GHKSTJ", batch_}});
      tx.commit();
      batch_ = 0;
    } catch (const DbError&) {
      db().rollback();
    }
  }
  TfrmStatisticsWindow::closeEvent(event);
}

}  // namespace his::statistics
