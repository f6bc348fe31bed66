/*
 * Lists the patients whose charges can be reduced, breaks their charges down by item, and runs the
 * procedures that book or undo a reduction. The breakdown works on a scope: the stay's documents
 * with settlement number 0, or those of one settlement and the settlements it leads back to.
 * ReductionScopeDocuments returns that scope as a subquery, which the three Scope queries embed,
 * and ScopeBinds supplies its values, so the two must change together. Both procedures end in
 * RunReductionProcedure, whose refusal goes back to the caller.
 */
#include "charges/charged_reductions_service.h"

#include <QSqlQuery>

#include "charges/list_grid.h"
#include "charges/reduction_applications_service.h"
#include "core/db/stored_proc.h"

namespace his::charges {

namespace {

// Keyed by result column, so a query's alias must be spelled as it is here to be read as Money.
const QHash<QString, GridValueType> kAmounts = {{QStringLiteral("JE0000"), GridValueType::Money},
                                                {QStringLiteral("HJJE00"), GridValueType::Money},
                                                {QStringLiteral("ZYE000"), GridValueType::Money}};

Binds ScopeBinds(qint64 patient, qint64 stay, qint64 settlement) {
  return {{":lvZYID00", stay}, {":lvBRID00", patient}, {":lvJZDH00", settlement}};
}

}  // namespace

// Both forms use the same three bind names, so callers need not know which one they got. Adding 0
// to JZDH00 changes no value but keeps an ordinary index on that column from being used.
QString ReductionScopeDocuments(qint64 settlement) {
  if (settlement == 0)
    return QStringLiteral("select DJH000 from ZY_BRFY00 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00 "
                          "and JZDH00 + 0 = :lvJZDH00");
  // UNION, not UNION ALL: a chain that came back on itself ends.
  return QStringLiteral(
      "select DJH000 from ZY_BRFY00 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00 and JZDH00 in ("
      "with recursive CHAIN (JZDH00, CXJZDH) as (select JZDH00, CXJZDH from ZY_JZB000 where JZDH00 = :lvJZDH00 "
      "and ZYID00 = :lvZYID00 union select b.JZDH00, b.CXJZDH from ZY_JZB000 b join CHAIN c on b.JZDH00 = c.CXJZDH "
      "where b.ZYID00 = :lvZYID00) select JZDH00 from CHAIN)");
}

GridRowSet ChargedReductionPatients(Database& db, const ChargedSearch& s) {
  QString sql;
  Binds binds;
  if (!s.settled) {
    // The constant columns give both lists a JZDH00 and HJJE00. Zero is also the settlement number
    // that ReductionScopeDocuments takes for the first kind of scope.
    sql = QStringLiteral("select a.*, 0 as JZDH00, 0 as HJJE00 from VW_ZY_ZYZH00 a where a.BRZT00 = '3'");
    // The ward narrows only this list; the settled one does not use it. A blank ward and the
    // all-wards entry both mean no restriction.
    if (!s.ward.trimmed().isEmpty() && s.ward.trimmed() != kAllWardsByName) {
      sql += QStringLiteral(" and a.DQBQMC = :lvDQBQMC");
      binds.push_back({":lvDQBQMC", s.ward.trimmed()});
    }
  } else {
    // Settlement date and time come back under the names RYRQ00 and RYSJ00, so in this list they
    // are not the admission. Using exists rather than a join keeps a settlement on one row even
    // when several receipts match.
    sql = QStringLiteral(
        "select a.ZYID00, a.BRID00, a.ZYH000, a.MRN000, a.XM0000, a.XB0000, a.RYCWH0, a.JZDH00, a.HJJE00, "
        "a.JZRQ00 as RYRQ00, a.JZSJ00 as RYSJ00, "
        "(select coalesce(z.ZYE000, 0) from ZY_BRZHXX z where z.BRID00 = a.BRID00 and z.JFLBID = 2) as ZYE000, "
        "(select f.FBMC00 from BM_BRFBB0 f where f.FBBH00 = a.FBBH00) as FBMC00, "
        "(select k.BMMC00 from BM_BMBM00 k where k.BMBH00 = a.DQKS00) as DQKSMC, "
        "(select w.BMMC00 from BM_BMBM00 w where w.BMBH00 = a.DQBQ00) as DQBQMC "
        "from VW_ZY_ZYJSCX a where exists (select 1 from ZY_PJSYQK c where a.PJH000 = c.FZPJH0 and c.PJZT00 = '0')");
  }
  // Both queries name their view a and already have a where clause, so these filters fit either
  // one.
  if (!s.stayPrefix.trimmed().isEmpty()) {
    sql += QStringLiteral(" and a.ZYH000 like :lvZYH000");
    binds.push_back({":lvZYH000", s.stayPrefix.trimmed() + QLatin1Char('%')});
  }
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and a.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    binds.push_back({":lvICKH00", s.cardNo.trimmed()});
  }
  // A stay may have several settlements, so the settled list needs JZDH00 as a second key for a
  // steady order.
  return SelectGridRows(db, sql + (s.settled ? QStringLiteral(" order by a.ZYH000, a.JZDH00") : QStringLiteral(" order by a.ZYH000")),
                        binds, kAmounts);
}

// Reads the admission from the stay itself, because the settled list carries the settlement date
// in RYRQ00.
QString StayAdmissionDay(Database& db, qint64 stay) {
  return db.scalar(QStringLiteral("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00"),
                   {{QStringLiteral(":lvZYID00"), stay}})
      .toString()
      .trimmed();
}

// Each charge line reaches its invoice item through ZYFPID of its charge item. The joins are
// inner, so a line without that mapping is not shown.
GridRowSet ScopeInvoiceItems(Database& db, qint64 patient, qint64 stay, qint64 settlement) {
  return SelectGridRows(db,
                        "select c.FPXMID, c.BH0000, c.XMMC00, sum(a.HJJE00) as JE0000 from ZY_FYMX00 a "
                        "join BM_YYSFXM s on s.SFXMID = a.XMBH00 join BM_FPXM00 c on c.FPXMID = s.ZYFPID "
                        "where a.DJH000 in (" + ReductionScopeDocuments(settlement) +
                            ") group by c.FPXMID, c.BH0000, c.XMMC00 order by c.BH0000",
                        ScopeBinds(patient, stay, settlement), kAmounts);
}

// These sums come from the document heads, not the lines, so they do not depend on the invoice
// item mapping. Coalesce turns an empty scope into zeros.
PendingTotals ScopeTotals(Database& db, qint64 patient, qint64 stay, qint64 settlement) {
  QSqlQuery q = db.select("select coalesce(sum(HJJE00), 0), coalesce(sum(ZFJE00), 0), coalesce(sum(JZJE00), 0), "
                          "coalesce(sum(GFJE00), 0) from ZY_BRFY00 where DJH000 in (" +
                              ReductionScopeDocuments(settlement) + ")",
                          ScopeBinds(patient, stay, settlement));
  PendingTotals t;
  if (!q.next()) return t;
  t.total = Money::fromVariant(q.value(0));
  t.selfPaid = Money::fromVariant(q.value(1));
  t.billed = Money::fromVariant(q.value(2));
  t.other = Money::fromVariant(q.value(3));
  return t;
}

// Uses the same ZYFPID path as ScopeInvoiceItems, so for a listed item the rows here add up to its
// JE0000. The unit is part of the grouping: one item charged in two units gives two rows.
GridRowSet ScopeItemsOf(Database& db, qint64 patient, qint64 stay, qint64 settlement, int invoiceItem) {
  Binds binds = ScopeBinds(patient, stay, settlement);
  binds.push_back({":lvZYFPID", invoiceItem});
  return SelectGridRows(db,
                        "select a.XMBH00, a.XMMC00, a.XMDW00, sum(a.XMSL00) as XMSL00, sum(a.HJJE00) as HJJE00 "
                        "from ZY_FYMX00 a join BM_YYSFXM b on b.SFXMID = a.XMBH00 where a.DJH000 in (" +
                            ReductionScopeDocuments(settlement) +
                            ") and b.ZYFPID + 0 = :lvZYFPID group by a.XMBH00, a.XMMC00, a.XMDW00 order by a.XMMC00",
                        binds, kAmounts);
}

// The sign is turned so that reductions, held as negative lines, show as positive amounts: lines
// of -30.00 and 10.00 give 20.00. The join to BM_JMXMSX leaves out the stay's ordinary charge
// items.
GridRowSet StayReductionItems(Database& db, qint64 stay) {
  return SelectGridRows(db,
                        "select c.JMYXSX, a.XMBH00, a.XMMC00, sum(-a.HJJE00) as JE0000 from ZY_FYMX00 a "
                        "join ZY_BRFY00 b on b.DJH000 = a.DJH000 join BM_JMXMSX c on c.SFXMID = a.XMBH00 "
                        "where b.ZYID00 = :lvZYID00 group by c.JMYXSX, a.XMBH00, a.XMMC00 order by c.JMYXSX",
                        {{":lvZYID00", stay}}, kAmounts);
}

// The reduction is aimed at an invoice item, not a single charge item, and settlement is the same
// number that selected the scope.
ReductionRefusal ReduceCharges(Database& db, qint64 patient, qint64 stay, qint64 settlement, int invoiceItem,
                               Money amount, int operatorId, const QString& operatorName, int operatorDept) {
  StoredProc p(db, QStringLiteral("SP_ZY_BRFYJMSP"));
  p.set("AD_ZYID00", stay)
      .set("AD_BRID00", patient)
      .set("AD_JMFPXM", invoiceItem)
      .set("AD_JMJE00", amount.toVariant())
      .set("AD_JMCZY0", operatorId)
      .set("AS_JMCZXM", operatorName)
      .set("AD_CZYKS0", operatorDept)
      .set("ad_JZDH00", settlement);
  return RunReductionProcedure(db, p);
}

// Unlike ReduceCharges this names a charge item and passes no settlement, so the procedure is
// given only patient and stay to find the reduction.
ReductionRefusal UndoChargeReduction(Database& db, qint64 patient, qint64 stay, qint64 reductionItem, Money amount,
                                     int operatorId, const QString& operatorName, int operatorDept) {
  StoredProc p(db, QStringLiteral("SP_ZY_FYJMCX_REG000"));
  p.set("AD_BRID00", patient)
      .set("AD_ZYID00", stay)
      .set("AD_XMBH00", reductionItem)
      .set("AD_CXJMJE", amount.toVariant())
      .set("AD_CZY000", operatorId)
      .set("AS_CZYXM0", operatorName)
      .set("AD_CZYKS0", operatorDept);
  return RunReductionProcedure(db, p);
}

}  // namespace his::charges
