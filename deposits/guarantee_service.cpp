/*
 * Builds the SQL and the parameter lists for guarantee and arrears records and hands them to the
 * connection the caller passes in. Reads return their rows at once. Each write binds its own
 * parameters to a StoredProc and goes through RunCommitted, which adds the common ones, owns the
 * transaction and turns the outcome into a ProcResult. A refusal therefore reaches the caller as
 * ok = false with two messages, not as an exception.
 */
#include "deposits/guarantee_service.h"

#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::deposits {

namespace {

// Runs the procedure in a transaction of its own: committed when it
// succeeds, nothing left when it refuses.
ProcResult RunCommitted(Database& db, StoredProc& sp) {
  TransactionGuard tx(db);
  // Parameters common to the procedures run here, so a caller binds only its own before handing sp
  // over. With as_commit at N, the commit is left to tx below.
  sp.set("as_commit", "N").set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  sp.exec();
  ProcResult r;
  if (!sp.succeeded()) {
    r.message = sp.userMessage();
    r.detail = sp.systemMessage();
    return r;
  }
  tx.commit();
  r.ok = true;
  return r;
}

// The rows of the patient whose card is in use under `cardNo` and of the
// stay `stayNo`; a blank one does not narrow.
void AddCardAndStayFilter(QString& sql, Binds& binds, const QString& cardNo, const QString& stayNo) {
  // Each condition starts with " and", so the SQL passed in must already have a where clause. With
  // both numbers given a row must meet both; card " 123 " with a blank stay adds one condition,
  // bound to "123".
  if (!cardNo.trimmed().isEmpty()) {
    sql += " and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
    binds.push_back({":lvICKH00", cardNo.trimmed()});
  }
  if (!stayNo.trimmed().isEmpty()) {
    sql += " and ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", stayNo.trimmed()});
  }
}

}  // namespace

Rows FindGuaranteeStays(Database& db, const QString& cardNo, const QString& stayNo) {
  // With neither number nothing would narrow the query, and it would return every stay not yet
  // discharged.
  if (cardNo.trimmed().isEmpty() && stayNo.trimmed().isEmpty()) return {};
  QString sql = "select * from VW_ZY_BRZY00 where CYRQ00 is null";
  Binds binds;
  AddCardAndStayFilter(sql, binds, cardNo, stayNo);
  QSqlQuery q = db.select(sql + " order by ZYID00", binds);
  return RowsOf(q);
}

bool GuarantorPasswordMatches(Database& db, int employeeNo, const QString& kind, const QString& typed) {
  const QVariantList row = db.firstRowKept(
      "select case when NVL(DBKL00, '') = '' then 'E' when DBKL00 = :lvTyped then 'Y' else 'N' end"
      " from ZY_DBQXB0 where YGBH00 = :lvYGBH00 and BZ0000 = :lvBZ0000",
      {{":lvTyped", EncodePassword(typed)}, {":lvYGBH00", employeeNo}, {":lvBZ0000", kind}});
  // No row means the employee holds no right of this kind, so no password can match.
  if (row.isEmpty()) return false;
  const QString answer = row.value(0).toString();
  return answer == "Y" || (answer == "E" && typed.isEmpty());
}

ProcResult RegisterGuaranteeRecord(Database& db, const GuaranteeRegistration& r) {
  StoredProc sp(db, "SP_ZY_BRDB00_REG000");
  sp.set("ad_YGBH00", r.employeeNo)
      .set("ad_JFLBID", r.accountCategory)
      .set("ad_BRID00", r.patientId)
      .set("ad_DBJE00", r.amount.toVariant())
      .set("ad_CZY000", r.operatorId)
      .set("as_CZYXM0", r.operatorName)
      .set("as_SSLB00", r.kind)
      .set("as_DBYY00", r.remark)
      .set("as_DBJSRQ", r.endDate)
      .set("as_DBJSSJ", r.endTime);
  return RunCommitted(db, sp);
}

ProcResult CancelGuaranteeRecord(Database& db, const GuaranteeCancel& c) {
  StoredProc sp(db, "SP_ZY_BRDB00_CANCEL");
  sp.set("ad_BRDBID", c.recordId)
      .set("ad_JFLBID", c.accountCategory)
      .set("ad_BRID00", c.patientId)
      .set("ad_DBJE00", c.amount.toVariant())
      .set("as_SSLB00", c.kind)
      .set("ad_CZY000", c.operatorId)
      .set("as_CZYXM0", c.operatorName);
  return RunCommitted(db, sp);
}

Rows LoadGuaranteeRecords(Database& db, const GuaranteeListSearch& s) {
  {
    // Runs before the select so that the list already shows the lapsed state. Its result is not
    // examined: a refusal here does not keep the list from being read.
    StoredProc lapse(db, "SP_ZY_BRDB00_CIR000");
    RunCommitted(db, lapse);
  }
  // The always-true condition lets every later one be appended with " and", whichever of them
  // apply.
  QString sql = "select * from VW_ZY_BRDB00 where 1 = 1";
  Binds binds;
  if (s.inForceOnly) {
    // The comparison includes the day itself: a record ending today is still in force.
    sql += " and SFYX00 = 'Y' and DBJSRQ >= :lvDBJSRQ";
    binds.push_back({":lvDBJSRQ", s.today});
  }
  sql += " and SSLB00 = :lvSSLB00";
  binds.push_back({":lvSSLB00", s.kind});
  AddCardAndStayFilter(sql, binds, s.cardNo, s.stayNo);
  if (!s.wardName.trimmed().isEmpty()) {
    sql += " and BQMC00 = :lvBQMC00";
    binds.push_back({":lvBQMC00", s.wardName.trimmed()});
  }
  if (!s.bed.trimmed().isEmpty()) {
    sql += " and RYCWH0 = :lvRYCWH0";
    binds.push_back({":lvRYCWH0", s.bed.trimmed()});
  }
  // BRDBID breaks ties, which keeps several records of one stay in a fixed order.
  sql += s.orderByStay ? " order by ZYH000, BRDBID" : " order by BRDBID";
  QSqlQuery q = db.select(sql, binds);
  return RowsOf(q);
}

Rows ListGuarantorRights(Database& db, const QString& kind) {
  QSqlQuery q = db.select(
      "select YGBH00, XKH000, ZWXM00, XB0000, BMMC00, DBJE00, YYJE00, SYJE00 from VW_ZY_DBQXB0"
      " where BZ0000 = :lvBZ0000 order by YGBH00",
      {{":lvBZ0000", kind}});
  return RowsOf(q);
}

ProcResult SaveGuarantorRight(Database& db, const RightEdit& e) {
  StoredProc sp(db, "SP_ZY_DBQX00");
  // A blank password bypasses EncodePassword; otherwise its encoded form would arrive looking like
  // a newly typed password.
  sp.set("ad_YGBH00", e.employeeNo)
      .set("ad_DBJE00", e.amount.toVariant())
      .set("as_DBKL00", e.typedPassword.isEmpty() ? QString() : EncodePassword(e.typedPassword))
      .set("as_CZBZ00", e.action)
      .set("as_DBBZ00", e.kind)
      .set("ad_CZY000", e.operatorId)
      .set("as_BEIZHU", QString());
  return RunCommitted(db, sp);
}

}  // namespace his::deposits
