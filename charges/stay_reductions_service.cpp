/*
 * Looks up a stay in hospital, reads its charge lines and sums for the grids, and has stored
 * procedures record reductions and discounts. Reads go straight to the tables and views; writes
 * pass through Fill, which turns a request into procedure parameters, and then run inside a
 * TransactionGuard. A single reduction gets its own transaction, while a ratio discount keeps one
 * open across its lines. Ratio amounts are worked out in exact decimals and rounded by
 * ReductionCents, both when the lines are checked and when they are written. CheckRatioLines is
 * not called by DiscountLines, so the caller has to run it first.
 */
#include "charges/stay_reductions_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "deposits/deposit_desk_service.h"

namespace his::charges {

namespace {

// A document without a correction mark counts as uncorrected.
const QString kStayDocuments =
    QStringLiteral("select DJH000 from ZY_BRFY00 where ZYID00 = :lvZYID00 and coalesce(CXBZ00, 'Z') = 'Z'");

// Keyed by result column name and shared by both grid queries, so the summary's aliases JE0000 and
// JMJE00 must match these keys.
const QHash<QString, GridValueType> kAmountTypes = {{QStringLiteral("HJJE00"), GridValueType::Money},
                                                    {QStringLiteral("ZFJE00"), GridValueType::Money},
                                                    {QStringLiteral("JMJE00"), GridValueType::Money},
                                                    {QStringLiteral("JE0000"), GridValueType::Money},
                                                    {QStringLiteral("ZFBL00"), GridValueType::Money}};

// AS_COMMIT "N" leaves the commit to the caller's guard; DiscountLines depends on this to undo
// lines already recorded.
void Fill(StoredProc& p, const ReductionRequest& r) {
  p.set("AD_CZY000", r.operatorId)
      .set("AS_CZYXM0", r.operatorName)
      .set("AD_CZYKS0", r.operatorDept)
      .set("AD_MXID00", r.line)
      .set("AD_JMJE00", r.amount.toVariant())
      .set("AS_JMSHR0", r.approver)
      .set("AS_JMYY00", r.reason)
      .set("AS_JMRQ00", r.day)
      .set("AS_CZBZ00", r.code)
      .set("AS_COMMIT", QStringLiteral("N"));
}

ReductionRefusal CallAlone(Database& db, const QString& procedure, const ReductionRequest& r) {
  StoredProc p(db, procedure);
  Fill(p, r);
  return RunReductionProcedure(db, p);
}

}  // namespace

// Sets AS_COMMIT itself because callers may pass a procedure that Fill never prepared. If exec
// throws, the commit is not reached.
ReductionRefusal RunReductionProcedure(Database& db, StoredProc& p) {
  TransactionGuard tx(db);
  p.set("AS_COMMIT", QStringLiteral("N"));
  p.exec();
  if (!p.succeeded()) {
    tx.rollback();
    return {p.userMessage(), p.systemMessage()};
  }
  tx.commit();
  return {};
}

QString ReductionModeCode(const QString& mode) {
  if (mode == kModeReduce) return QStringLiteral("1");
  if (mode == kModeDiscount) return QStringLiteral("2");
  return {};
}

// Each criterion that is filled in adds a condition and its bind together, so placeholders and
// values stay matched. With no criteria, the stay with the lowest ZYID00 in the permitted fee
// categories is returned.
std::optional<QVariantMap> FindReductionStay(Database& db, const ReductionSearch& s) {
  QString sql = QStringLiteral("select ZYID00, BRID00, ZYH000, DQKSMC, DQBQMC, RYCWH0, FBBH00 from VW_ZY_BRZY00 "
                               "where CYRQ00 is null");
  // Reduction mode is tested first, so anyFeeCategory has no effect on it.
  if (s.mode == kModeReduce)
    sql += QStringLiteral(" and FBBH00 = 1");
  else if (!s.anyFeeCategory)
    sql += QStringLiteral(" and FBBH00 in (1, 3)");
  Binds binds;
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    binds.push_back({":lvICKH00", s.cardNo});
  }
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 = :lvZYH000");
    binds.push_back({":lvZYH000", deposits::PaddedStayNo(s.stayNo).trimmed()});
  }
  // Only -1 means no ward condition; a ward of 0 would be searched for.
  if (s.ward != -1) {
    sql += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.push_back({":lvDQBQ00", s.ward});
  }
  if (!s.bedNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)");
    binds.push_back({":lvCH0000", deposits::PaddedBed(s.bedPrefix, s.bedNo.trimmed()).trimmed()});
  }
  QSqlQuery q = db.select(sql + QStringLiteral(" order by ZYID00"), binds);
  if (!q.next()) return std::nullopt;
  QVariantMap row;
  for (const char* f : {"ZYID00", "BRID00", "ZYH000", "DQKSMC", "DQBQMC", "RYCWH0", "FBBH00"})
    row.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
  return row;
}

// The first half groups ordinary lines (JMBZ00 '0') by invoice item. The second aggregates without
// grouping, so row '999' appears even when the total was never reduced, with coalesce turning its
// null sums into 0. "order by 2" sorts the union on BH0000. Correction marks are not tested here,
// unlike in ReductionLines.
GridRowSet ReductionSummary(Database& db, qint64 patient, qint64 stay) {
  const QString docs = QStringLiteral(" and b.BRID00 = :lvBRID00 and b.ZYID00 = :lvZYID00");
  return SelectGridRows(
      db,
      "select c.FPXMID, c.BH0000, c.XMMC00, sum(a.HJJE00) as JE0000, sum(coalesce(a.JMJE00, 0)) as JMJE00 "
      "from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 join BM_YYSFXM s on s.SFXMID = a.XMBH00 "
      "join BM_FPXM00 c on c.FPXMID = s.ZYFPID where a.JMBZ00 = '0'" + docs +
          " group by c.FPXMID, c.BH0000, c.XMMC00 "
          "union all select 0, '999', :lvMC, coalesce(sum(a.HJJE00), 0), coalesce(sum(coalesce(a.JMJE00, 0)), 0) "
          "from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 where a.JMBZ00 = '1' and a.XMMC00 = :lvMC" +
          docs + " order by 2",
      {{":lvBRID00", patient}, {":lvZYID00", stay}, {":lvMC", kTotalReductionName}}, kAmountTypes);
}

// byItem takes precedence over byTime. Its null columns keep document, date and time present in
// the result, and MXID00 settles ties in the other two orders.
GridRowSet ReductionLines(Database& db, qint64 stay, bool byItem, bool byTime) {
  if (byItem)
    return SelectGridRows(db,
                          "select null as DJH000, null as CZRQ00, null as CZSJ00, a.* from VW_ZY_DYFYMX a "
                          "where a.ZYID00 = :lvZYID00 and a.CXBZ00 = 'Z' order by a.XMMC00",
                          {{":lvZYID00", stay}}, kAmountTypes);
  return SelectGridRows(db,
                        "select MXID00, DJH000, CZRQ00, CZSJ00, XMBH00, XMMC00, HJJE00, ZFJE00, ZFBL00, JMBZ00, "
                        "coalesce(JMJE00, 0) as JMJE00, JMSHR0, JMYY00 from ZY_FYMX00 where DJH000 in (" +
                            kStayDocuments + ") and CXBZ00 = 'Z' order by " +
                            (byTime ? QStringLiteral("CZRQ00, CZSJ00, MXID00") : QStringLiteral("XMMC00, MXID00")),
                        {{":lvZYID00", stay}}, kAmountTypes);
}

// Deliberately broader than kStayDocuments: neither correction marks nor JMBZ00 are tested, so
// swapping in that subquery would change the total.
Money StayReducibleTotal(Database& db, qint64 stay) {
  return Money::fromVariant(db.scalar("select coalesce(sum(ZFJE00), 0) from ZY_FYMX00 where DJH000 in "
                                      "(select DJH000 from ZY_BRFY00 where ZYID00 = :lvZYID00)",
                                      {{":lvZYID00", stay}}));
}

// max over no rows gives null, which toLongLong turns into 0.
qint64 LatestLineOfItem(Database& db, qint64 stay, qint64 item) {
  return db.scalar("select max(MXID00) from ZY_FYMX00 where XMBH00 = :lvXMBH00 and JMBZ00 = '0' and CXBZ00 = 'Z' "
                   "and DJH000 in (" + kStayDocuments + ")",
                   {{":lvXMBH00", item}, {":lvZYID00", stay}})
      .toLongLong();
}

// Matches on the same name constant that ReductionSummary uses to pick out the total's records.
bool TotalReductionItemExists(Database& db) {
  return db.scalar("select count(*) from BM_YYSFXM where FLAG00 = '1' and XMMC00 = :mc", {{":mc", kTotalReductionName}})
             .toInt() > 0;
}

// The nudge lifts exact halves that half-even rounding would drop: 0.125 becomes 0.1250499 and
// gives 0.13, not 0.12. The tie moves to 0.0049501, which becomes exactly 0.005 and rounds to
// 0.00. The nudge is added upwards for negative amounts too, so -0.125 gives -0.12.
Money ReductionCents(const ExactDecimal& amount) {
  // + 0.00499 on the hundredfold is + 0.0000499 on the amount: 7 decimals.
  ExactDecimal d = amount;
  while (d.scale < 7) {
    d.value *= 10;
    ++d.scale;
  }
  // 499 is 0.0000499 at scale 7; a finer scale needs it enlarged, for example 49900 at scale 9.
  __int128 nudge = 499;
  for (int s = 7; s < d.scale; ++s) nudge *= 10;
  d.value += nudge;
  return RoundHalfEven(d, 2);
}

ReductionRefusal ReduceLine(Database& db, const ReductionRequest& request) {
  return CallAlone(db, QStringLiteral("SP_ZY_FYMX00_JM0000"), request);
}

ReductionRefusal ReduceTotal(Database& db, const ReductionRequest& request) {
  return CallAlone(db, QStringLiteral("SP_ZY_FYXX00_XMZJE0"), request);
}

std::optional<ExactDecimal> ParseDiscountRatio(const QString& text, QString* refusal) {
  const std::optional<ExactDecimal> ratio = ParseExactDecimal(text);
  if (!ratio) {
    if (refusal) *refusal = QStringLiteral("比例值错误，请重新输入！");
    return std::nullopt;
  }
  // Builds 1 at the ratio's own scale so that integers can be compared: a value of 85 at scale 2
  // is held against 100. Exactly 1 passes.
  __int128 one = 1;
  for (int i = 0; i < ratio->scale; ++i) one *= 10;
  if (ratio->value > one) {
    if (refusal) *refusal = QStringLiteral("比例值错误，不能大于1，请重新输入！");
    return std::nullopt;
  }
  return ratio;
}

// The product stays exact until the one rounding: 0.85 of 10.10 is 8.585, which gives 8.59.
Money RatioAmount(const ExactDecimal& ratio, Money amount) {
  return ReductionCents(Multiply(ratio, FromMoney(amount)));
}

QString CheckRatioLines(const QList<RatioLine>& lines, const ExactDecimal& ratio) {
  for (const RatioLine& l : lines) {
    if (l.amount < Money()) return QStringLiteral("单据号%1的金额为负的,没有必要进行免收操作!").arg(l.document);
    if (l.mark != QLatin1String("0")) return QStringLiteral("单据号%1的记录不正常,不能进行免收操作!").arg(l.document);
    // The ratio applies to the full amount, not to what is left of it. At 0.3 a line of 100.00
    // takes 30.00, so 70.00 already reduced still fits and 70.01 is refused.
    if (RatioAmount(ratio, l.amount) + l.reduced > l.amount)
      return QStringLiteral("单据号%1减免的累计金额大于原合计金额,不能再进行免收操作!").arg(l.document);
  }
  return {};
}

// Overwrites approver, reason and code in its own copy of base; operator and day must come from
// the caller.
ReductionRefusal DiscountLines(Database& db, const QList<RatioLine>& lines, const ExactDecimal& ratio,
                               ReductionRequest base) {
  base.approver = base.operatorName;
  base.reason = kModeDiscount;
  base.code = QStringLiteral("2");
  // One guard spans the loop. Calling ReduceLine instead would commit line by line and lose the
  // all-or-nothing result.
  TransactionGuard tx(db);
  for (const RatioLine& l : lines) {
    base.line = l.line;
    base.amount = RatioAmount(ratio, l.amount);
    StoredProc p(db, QStringLiteral("SP_ZY_FYMX00_JM0000"));
    Fill(p, base);
    p.exec();
    // The rollback also undoes the lines recorded before this one, and the remaining lines are not
    // tried.
    if (!p.succeeded()) {
      tx.rollback();
      return {p.userMessage(), p.systemMessage()};
    }
  }
  tx.commit();
  return {};
}

}  // namespace his::charges
