/*
 * Holds the database side of the discharge list: the list query, the counts that can refuse a
 * settlement, the uploaded payment totals and the audit's change of status. The functions keep no
 * state between calls and show no messages; they return counts, texts or flags and leave the
 * decision to the caller. Only AuditDischarge writes, inside a transaction of its own. Values from
 * the user are bound, while the fixed conditions are part of the SQL text.
 */
#include "settlement/discharge_list_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"

#include "settlement/settle_form.h"

namespace his::settlement {

// Builds the text and binds without running them. The condition "1 = 1" lets each filter append
// its own "and" without knowing whether it is the first.
BuiltQuery BuildDischargeListQuery(const DischargeListFilter& f) {
  BuiltQuery q;
  q.sql = QStringLiteral(" select a.*  from  VW_ZY_ZYZH00  a where 1 = 1  ");
  // Exactly one status condition is chosen, and the order of the branches settles conflicts. In
  // the discharge mode with both switches at "Y", only status '8' is listed, because the audit
  // branch comes before notYetDischarged. The audit mode never takes the '8' branch, so it still
  // finds the stays in status '3' that it is to audit.
  if (f.mode == kModeAnnual) {
    q.sql += QStringLiteral(" and substr(BRZT00,1,1)='2' and FBBH00=3 ");
  } else if ((f.mode == kModeDischarge || f.mode == kModeAbsconded) && f.auditFirst.trimmed() == QLatin1String("Y")) {
    q.sql += QStringLiteral(" and BRZT00 = '8'");
  } else if (f.notYetDischarged.trimmed() == QLatin1String("Y")) {
    q.sql += QStringLiteral(" and substr(BRZT00,1,1) in ( '1','2','3')");
  } else {
    q.sql += QStringLiteral(" and BRZT00 = '3'");
  }
  const QString ward = f.ward.trimmed();
  if (!ward.isEmpty() && ward != kAllWards) {
    q.sql += QStringLiteral(" and  DQBQMC = :lvDQBQMC");
    q.binds.push_back({QStringLiteral(":lvDQBQMC"), ward});
  }
  const QString number = f.inpatientNo.trimmed();
  if (!number.isEmpty()) {
    q.sql += QStringLiteral(" and  ZYH000 like :lvZYH000");
    // The number matches from its start: entering 2031 binds "2031%" and also finds 20310007.
    q.binds.push_back({QStringLiteral(":lvZYH000"), number + QLatin1Char('%')});
  }
  // The card number comes from a reader or the keyboard: it is bound.
  const QString card = f.cardNo.trimmed();
  if (!card.isEmpty()) {
    // The card leads to the patient, not to a stay, so several stays of one patient can match.
    // Only card rows with ZT0000 '1' count.
    q.sql += QStringLiteral(" and  BRID00 in ( select BRID00  from  IC_YHXX00  where ICKH00= :lvICKH00 and ZT0000 = '1' ) ");
    q.binds.push_back({QStringLiteral(":lvICKH00"), card});
  }
  if (f.deskWard != 0) {
    // Adding 0 leaves the value unchanged but makes the column an expression, which keeps a plain
    // index on it from being used. A desk ward of 0 sets no restriction.
    q.sql += QStringLiteral(" and dqbq00+0= :lvDQBQ00");
    q.binds.push_back({QStringLiteral(":lvDQBQ00"), f.deskWard});
  }
  // The values follow the positions in the form's arrears box. A balance of exactly zero belongs
  // to 2, and any other value sets no filter.
  if (f.arrears == 1) q.sql += QStringLiteral(" and ZYE000<0 ");
  if (f.arrears == 2) q.sql += QStringLiteral(" and ZYE000>=0 ");
  q.sql += QStringLiteral(" order by DQBQMC,CYDJRQ,CYDJSJ ");
  return q;
}

PickRows LoadDischargeList(Database& db, const DischargeListFilter& f) {
  const BuiltQuery q = BuildDischargeListQuery(f);
  return ReadPickRows(db, q.sql, q.binds);
}

QStringList DischargeWardNames(Database& db) {
  QStringList names;
  QSqlQuery q = db.select(QStringLiteral("select BMMC00 from bm_bmbm00 where BMXZ00 = '9' and flag00 = '1' order by BMBH00"));
  while (q.next()) names << q.value(0).toString().trimmed();
  return names;
}

// Operator 0 passes as soon as the system has any row in XT_XTMK00. Anyone else needs module
// 5QZCY0 with a BZ0000 other than '0' and a matching row in the rights view. Operator and system
// are bound twice because each place in the statement has its own name.
bool HoldsForcedDischargeRight(Database& db, const QString& systemCode, int operatorId) {
  return db.scalar(QStringLiteral(" select count(*) from XT_XTMK00 A where XTDM00 = :xt and ((:op0 = 0) or "
                                  "(BZ0000 <> '0' and MKDM00 = '5QZCY0' and exists (select 1 from VW_XT_YHMKQX "
                                  "where MKDM00 = A.MKDM00 and YGBH00 = :op1 and XTDM00 = :xt1))) "),
                   {{":xt", systemCode}, {":op0", operatorId}, {":op1", operatorId}, {":xt1", systemCode}})
             .toInt() > 0;
}

// A sum without grouping returns one row even for a stay with no uploads, and nvl turns its nulls
// into 0. The fields are read by position, so the column order and the assignments must change
// together.
UploadPayments StayUploadPayments(Database& db, qint64 stay) {
  QSqlQuery q = db.select(QStringLiteral(" select nvl(sum(ZFJE00),0) ZFJE00,nvl(sum(GRZHZF),0) GRZHZF,"
                                         "nvl(sum(TCJJZF),0) TCJJZF, nvl(sum(SBGRZH),0) SBGRZH,"
                                         "nvl(sum(SBTCJJ),0) SBTCJJ from zy_ybfs00 where zyid00= :lvZYID00"),
                          {{":lvZYID00", stay}});
  UploadPayments p;
  if (q.next()) {
    p.cash = Money::fromVariant(q.value(0));
    p.personal = Money::fromVariant(q.value(1));
    p.pooled = Money::fromVariant(q.value(2));
    p.commercialPersonal = Money::fromVariant(q.value(3));
    p.commercialPooled = Money::fromVariant(q.value(4));
  }
  return p;
}

namespace {

// The shortest general form: no trailing zeros, no point for a whole amount.
QString Shortest(const Money& m) {
  // Four decimals make sure there is a point, so only zeros after it are cut: 12.5000 becomes
  // 12.5, and 300.0000 becomes "300." and then 300. A tiny negative amount that rounds to -0.0000
  // ends as "-0" and is shown as 0.
  QString s = m.toString(4);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace

QString UploadPaymentsText(const UploadPayments& p) {
  return QStringLiteral("总费用金额:") + Shortest(p.total()) + QStringLiteral("  其中现金支付:") + Shortest(p.cash) +
         QStringLiteral("  医保个人帐户:") + Shortest(p.personal) + QStringLiteral("  医保统筹基金:") +
         Shortest(p.pooled) + QStringLiteral("  商保个人帐户:") + Shortest(p.commercialPersonal) +
         QStringLiteral("  商保统筹基金:") + Shortest(p.commercialPooled);
}

// The pharmacy and the charge documents keep the inpatient number without
// trailing blanks: it is bound trimmed.
bool HasUndispensedNarcotics(Database& db, const QString& inpatientNo) {
  return db.scalar(QStringLiteral("select count(*) from yf_zycf00 where CFXZ00 in ('1','2') and CFZT00='1' and "
                                  "ZYH000=:ZYH000 "),
                   {{":ZYH000", inpatientNo.trimmed()}})
             .toInt() > 0;
}

// A jzdh00 of 0 marks a charge document that has not been settled yet.
int CountUnsettledDocuments(Database& db, const QString& inpatientNo) {
  return db.scalar(QStringLiteral("select count(*) from zy_brfy00 where zyh000= :lvZYH000 and jzdh00=0"),
                   {{":lvZYH000", inpatientNo.trimmed()}})
      .toInt();
}

// Runs three counts and joins the names of the kinds found, each with a comma after it, ready to
// be placed in the caller's sentence. An empty result means that nothing blocks the discharge.
QString UncorrectedOrderKinds(Database& db, qint64 stay) {
  const Binds b{{":lvZYID00", stay}};
  QString kinds;
  if (db.scalar(QStringLiteral("select  count(*) NUM  from  YF_YZYPSQ  where  ZYID00 =:lvZYID00  and  QLZT00 in "
                               "('0','5') and CXBZ00 <> 'Z'"),
                b)
          .toInt() > 0)
    kinds += QStringLiteral("医嘱项目,");
  // Counts prescriptions in state '0' or '5' whose BCCFH0 points to a prescription charged on a
  // still unsettled document of the same stay.
  if (db.scalar(QStringLiteral(" select count(*) NUM  from  YF_ZYCF00 A where A.ZYID00 = :lvZYID00"
                               " and  A.CFZT00 in ('0','5') and  A.BCCFH0  in (select CFLSH0 from  yf_zycf00 E,"
                               "zy_brfy00 F where E.DJH000 = F.DJH000 and F.JZDH00 = 0 and F.ZYID00 = A.ZYID00 ) "),
                b)
          .toInt() > 0)
    kinds += QStringLiteral("处方项目,");
  // Follows the same idea for examinations: the row refers through CXDJH0 to one charged on an
  // unsettled document and has no charge document itself, as SFDJH0 is 0.
  if (db.scalar(QStringLiteral("select count(*) NUM from  VW_ZY_YJYW00 A where  A.ZYID00 = :lvZYID00"
                               " and  A.CXDJH0 in ( select YJDJH0  from  YJ_YW0000 where ZYGHID = A.ZYID00 and "
                               "SFDJH0 in ( select DJH000 from ZY_BRFY00  where JZDH00 = 0 and ZYID00=A.ZYID00)) "
                               " and  A.SFDJH0 = 0 "),
                b)
          .toInt() > 0)
    kinds += QStringLiteral("医技项目,");
  return kinds;
}

// Counts charge documents, not days: three documents on one day without a sent bill give 3. The
// caller only tests for more than zero.
int CountUnsentDailyBills(Database& db, qint64 stay) {
  return db.scalar(QStringLiteral("select  count(*) NUM  from  zy_brfy00 A  where  a.zyid00 =:lvZYID00 "
                                  " and  not  exists ( select 1 from  BM_RQDFS0 where  zyid00 = A.ZYID00 and "
                                  "QDRQ00 = A.CZRQ00) "),
                   {{":lvZYID00", stay}})
      .toInt();
}

// The row is locked while its status is read, so two desks cannot both audit the same stay. Any
// status other than '3', or a stay that is not found, returns false without a commit.
bool AuditDischarge(Database& db, qint64 stay) {
  TransactionGuard tx(db);
  const QString state =
      db.scalar(QStringLiteral("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z for update"), {{":z", stay}})
          .toString()
          .trimmed();
  if (state != QLatin1String("3")) return false;
  db.exec(QStringLiteral(" update ZY_BRXXB0 set BRZT00='8'  where zyid00= :z and BRZT00 = '3'"), {{":z", stay}});
  tx.commit();
  return true;
}

// Cuts the caption at the bracket with the access key, then drops the two leading characters for
// "patient". "病人出院结算(&Q)" becomes "出院结算", and "年度结算(&Q)" becomes "医保年度结算".
QString SpecialPrintWord(const QString& buttonCaption) {
  QString word = buttonCaption;
  const int paren = word.indexOf(QLatin1Char('('));
  if (paren >= 0) word = word.left(paren);
  if (word.startsWith(QStringLiteral("病人"))) word = word.mid(2);
  if (word.contains(QStringLiteral("年度结算"))) word = QStringLiteral("医保") + word;
  return word;
}

}  // namespace his::settlement
