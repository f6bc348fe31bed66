/*
 * Builds the query behind the list of reduction applications and wraps the two stored procedures
 * that approve or undo one. The list query grows by one condition and its binds for each criterion
 * the filter sets. Both procedure calls fill their parameters from the same request and hand over
 * to RunReductionProcedure, whose refusal goes back to the caller unchanged. Nothing is kept
 * between calls, so the caller passes the database and the operator each time.
 */
#include "charges/reduction_applications_service.h"

#include "charges/list_grid.h"
#include "core/db/stored_proc.h"

namespace his::charges {


GridRowSet ReductionApplications(Database& db, const ApplicationFilter& f) {
  // The condition that is true for any row lets each criterion below add itself with "and",
  // whichever of them are set.
  QString sql = QStringLiteral("select * from VW_ZY_FYJMSQ where 1 = 1");
  Binds binds;
  if (!f.ward.trimmed().isEmpty() && f.ward.trimmed() != kAllWardsByName) {
    sql += QStringLiteral(" and DQBQMC = :lvDQBQMC");
    binds.push_back({":lvDQBQMC", f.ward.trimmed()});
  }
  if (!f.stayPrefix.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 like :lvZYH000");
    // Only the end is open: "1234" becomes "1234%" and finds numbers that begin with 1234.
    binds.push_back({":lvZYH000", f.stayPrefix.trimmed() + QLatin1Char('%')});
  }
  if (f.patient != 0) {
    sql += QStringLiteral(" and BRID00 = :lvBRID00");
    binds.push_back({":lvBRID00", f.patient});
  }
  if (f.byDay) {
    sql += QStringLiteral(" and SQRQ00 >= :lvFrom and SQRQ00 <= :lvTo");
    binds.push_back({":lvFrom", f.from.toString(QStringLiteral("yyyyMMdd"))});
    binds.push_back({":lvTo", f.to.toString(QStringLiteral("yyyyMMdd"))});
  }
  if (!f.state.isEmpty() && f.state != QLatin1String("-1")) {
    sql += QStringLiteral(" and SQZT00 = :lvSQZT00");
    binds.push_back({":lvSQZT00", f.state});
  }
  return SelectGridRows(db, sql + QStringLiteral(" order by SQID00"), binds,
                        {{QStringLiteral("JMJE00"), GridValueType::Money}, {QStringLiteral("SJJMJE"), GridValueType::Money}});
}

std::optional<qint64> PatientOfCard(Database& db, const QString& card) {
  // min() gives one row even when no card matches, and its value is then null, which becomes
  // nullopt below. If several rows match, the lowest patient id is taken.
  const QVariant v = db.scalar("select min(BRID00) from IC_YHXX00 where ZT0000 = '1' and ICKH00 = :kh",
                               {{":kh", card.trimmed()}});
  if (v.isNull()) return std::nullopt;
  return v.toLongLong();
}

Money UnsettledInvoiceItemTotal(Database& db, qint64 stay, int invoiceItem) {
  // coalesce turns the null sum of a stay without matching lines into zero.
  return Money::fromVariant(db.scalar(
      "select coalesce(sum(b.HJJE00), 0) from ZY_BRFY00 a join ZY_FYMX00 b on b.DJH000 = a.DJH000 "
      "join BM_YYSFXM c on c.SFXMID = b.XMBH00 where a.ZYID00 = :z and a.JZDH00 = 0 and c.ZYFPID = :f",
      {{":z", stay}, {":f", invoiceItem}}));
}

qint64 DocumentSettlement(Database& db, qint64 document) {
  return db.scalar("select coalesce(JZDH00, 0) from ZY_BRFY00 where DJH000 = :d", {{":d", document}}).toLongLong();
}

ReductionRefusal ApproveReductionApplication(Database& db, const ApplicationRequest& r) {
  StoredProc p(db, QStringLiteral("SP_ZY_BRFYJMSP_LN"));
  p.set("AD_BRID00", r.patient)
      .set("AD_ZYID00", r.stay)
      .set("AD_JMJE00", 0)
      .set("AD_JMCZY0", r.operatorId)
      .set("AS_JMCZXM", r.operatorName)
      .set("AD_CZYKS0", r.operatorDept)
      .set("AD_SQID00", r.application);
  return RunReductionProcedure(db, p);
}

ReductionRefusal UndoReductionApplication(Database& db, const ApplicationRequest& r) {
  StoredProc p(db, QStringLiteral("SP_ZY_FYJMCX_SQ"));
  p.set("AD_BRID00", r.patient)
      .set("AD_ZYID00", r.stay)
      .set("AD_DJH000", r.document)
      .set("AD_SQID00", r.application)
      .set("AD_CXJMJE", r.reduced.toVariant())
      .set("AD_CZY000", r.operatorId)
      .set("AS_CZYXM0", r.operatorName)
      .set("AD_CZYKS0", r.operatorDept);
  return RunReductionProcedure(db, p);
}

}  // namespace his::charges
