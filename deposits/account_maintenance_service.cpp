/*
 * Finds a patient by card, inpatient number, ward and bed, reads his deposit accounts, and saves a
 * change or closure of one of them. Both searches build their SQL from the same condition
 * fragments, which append to a shared list of binds, and a search with no criterion returns
 * nothing. The category name and patient id found there select the account to load. Saving posts
 * the refunds first and then calls the account procedure, all under one transaction guard, so a
 * refusal at either step returns before the commit.
 */
#include "deposits/account_maintenance_service.h"

#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "deposits/deposit_desk_service.h"

namespace his::deposits {

namespace {

// The bed prefix does not count as a criterion: a prefix without a bed number still leaves the
// search empty. Text of blanks counts as not given.
bool NoCriterion(const AccountSearch& s) {
  return s.cardNo.trimmed().isEmpty() && s.stayNo.trimmed().isEmpty() && s.ward == -1 && s.bedNo.trimmed().isEmpty();
}

// The stay conditions both queries share, inside "BRID00 in (select BRID00
// from ZY_BRXXB0 where ...".
QString StayConditions(const AccountSearch& s, bool inHospitalOnly, Binds& binds) {
  // Each criterion given adds one " and ..." piece, so the caller's "where 1 = 1" must come before
  // it. Ward 12 with bed 3 gives the ward condition and the bed subquery joined by "and"; with
  // neither stay number, ward nor bed the result is empty and any stay of the patient matches.
  QString sql;
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", PaddedStayNo(s.stayNo).trimmed()});
    // The not-discharged test hangs on the inpatient number. A search by card, ward or bed alone
    // also accepts discharged stays, even with inHospitalOnly set.
    if (inHospitalOnly) sql += " and CYRQ00 is null";
  }
  if (s.ward != -1) {
    sql += " and RYBQ00 = :lvRYBQ00";
    binds.push_back({":lvRYBQ00", s.ward});
  }
  if (!s.bedNo.trimmed().isEmpty()) {
    sql += " and ZYID00 in (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)";
    binds.push_back({":lvCH0000", PaddedBed(s.bedPrefix, s.bedNo).trimmed()});
  }
  return sql;
}

// Joins the card to its patient through IC_YHXX00, where the card row must have ZT0000 '1'.
// Without a card number the fragment is empty and nothing is bound, so text and binds stay in
// step.
QString CardCondition(const AccountSearch& s, Binds& binds) {
  if (s.cardNo.trimmed().isEmpty()) return {};
  binds.push_back({":lvICKH00", s.cardNo.trimmed()});
  return " and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
}

}  // namespace

QStringList FindAccountCategories(Database& db, const AccountSearch& s) {
  // A search without a criterion would show any patient's account.
  if (NoCriterion(s)) return {};
  // Both fragments are built in statements of their own, before the select. C++ leaves the
  // evaluation order of arguments and of the operands of + open, so calling them inside the
  // expression could use binds before they were filled.
  Binds binds;
  const QString card = CardCondition(s, binds);
  const QString stay = StayConditions(s, false, binds);
  QSqlQuery q = db.select("select JFLBMC from BM_BRJFLB where NVL(SFMZ00, 'N') <> 'Y' and JFLBID in ("
                          " select JFLBID from ZY_BRZHXX where 1 = 1" +
                              card + " and BRID00 in (select BRID00 from ZY_BRXXB0 where 1 = 1" + stay +
                              ")) order by JFLBID",
                          binds);
  QStringList out;
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

// Passes true for inHospitalOnly, where the category list passes false. A discharged inpatient
// number can therefore list categories and still find no patient here. When several patients
// match, the one with the lowest BRID00 is taken.
std::optional<AccountPatient> FindAccountPatient(Database& db, const AccountSearch& s) {
  if (NoCriterion(s)) return std::nullopt;
  Binds binds;
  const QString card = CardCondition(s, binds);
  const QString stay = StayConditions(s, true, binds);
  QSqlQuery q = db.select(
      "select a.BRID00, a.FBBH00, a.BRXM00, a.BRXB00, a.BRCSRQ, b.FBMC00, a.MRN000, a.BRZJLX, a.BRZJBH"
      " from BM_BRXXB0 a join BM_BRFBB0 b on a.FBBH00 = b.FBBH00 where 1 = 1" +
          card + " and a.BRID00 in (select BRID00 from ZY_BRXXB0 where 1 = 1" + stay + ") order by a.BRID00 limit 1",
      binds);
  if (!q.next()) return std::nullopt;
  AccountPatient p;
  p.patientId = q.value(0).toLongLong();
  p.feeCategory = q.value(1).toString().trimmed();
  p.name = q.value(2).toString().trimmed();
  p.sex = q.value(3).toString().trimmed();
  p.birthDate = q.value(4).toString().trimmed();
  p.feeName = q.value(5).toString().trimmed();
  p.recordNo = q.value(6).toString().trimmed();
  p.certType = q.value(7).toString().trimmed();
  p.certNo = q.value(8).toString().trimmed();
  q.finish();
  // A second query, so that a patient without a valid card is still found; cardNo and cardPassword
  // then stay empty.
  QSqlQuery c = db.select("select ICKH00, ICKMM0 from IC_YHXX00 where BRID00 = :lvBRID00 and ZT0000 = '1'",
                          {{":lvBRID00", p.patientId}});
  if (c.next()) {
    p.cardNo = c.value(0).toString().trimmed();
    p.cardPassword = c.value(1).toString().trimmed();
  }
  return p;
}

MaintainedAccount LoadMaintainedAccount(Database& db, qint64 patientId, const QString& categoryName) {
  QSqlQuery q = db.select(
      "select JFLBID, SFDJ00, KL0000, XJYE00, ZZYE00, BJJE00, TYJE00, YXQFJE from ZY_BRZHXX where BRID00 = :lvBRID00"
      " and JFLBID in (select JFLBID from BM_BRJFLB where JFLBMC = :lvJFLBMC)",
      {{":lvBRID00", patientId}, {":lvJFLBMC", categoryName.trimmed()}});
  // No account and an unknown category name look alike to the caller: exists stays false and the
  // other fields keep their defaults.
  MaintainedAccount a;
  if (!q.next()) return a;
  a.exists = true;
  a.categoryId = q.value(0).toInt();
  a.state = q.value(1).toString().trimmed();
  a.password = q.value(2).toString().trimmed();
  a.cash = Money::fromVariant(q.value(3));
  a.transfer = Money::fromVariant(q.value(4));
  a.alarm = Money::fromVariant(q.value(5));
  a.stop = Money::fromVariant(q.value(6));
  a.arrears = Money::fromVariant(q.value(7));
  return a;
}

bool PasswordMatches(const QString& typed, const QString& stored) {
  // An account or card kept without a password takes an empty one.
  if (stored.trimmed().isEmpty()) return typed.trimmed().isEmpty();
  // The typed text is trimmed before it is encoded, so blanks around a password do not count.
  return EncodePassword(typed.trimmed()) == stored.trimmed();
}

// Any code other than "0" and "1", a blank one included, reads as 停用. The code is compared
// untrimmed, which suits the state LoadMaintainedAccount has already trimmed.
QString MaintainedStateText(const QString& code) {
  if (code == QLatin1String("0")) return QStringLiteral("正常");
  if (code == QLatin1String("1")) return QStringLiteral("冻结");
  return QStringLiteral("停用");
}

AccountSaveResult SaveMaintainedAccount(Database& db, const AccountSave& s) {
  AccountSaveResult r;
  TransactionGuard tx(db);
  // Posts one balance as a deposit with the sign turned: a refund of 500 is posted as -500. On
  // refusal it fills the caption and messages of r and returns false, leaving the paper id
  // untouched; on success it hands the paper id out through the pointer.
  const auto refund = [&](const BalanceRefund& b, const QString& method, qint64* paper) {
    DepositPosting p;
    p.patientId = s.patientId;
    p.operatorId = s.operatorId;
    p.operatorName = s.operatorName;
    p.category = s.categoryName;
    p.method = method;
    p.amount = Money() - b.amount;
    p.serial = b.serial;
    p.operation = QStringLiteral("1");
    const PostingResult posted = PostDepositInOpenWork(db, p);
    if (!posted.ok) {
      r.caption = QStringLiteral("医保病人退款操作失败");
      r.message = posted.message;
      r.detail = posted.detail;
      return false;
    }
    *paper = posted.paperId;
    return true;
  };
  // Cash goes before transfer, and a refund that is not set is skipped. If the transfer is refused
  // after the cash was posted, r.cashPaper already holds an id although nothing is committed, so
  // callers must test ok before using the papers.
  if (s.cashRefund && !refund(*s.cashRefund, QStringLiteral("现金"), &r.cashPaper)) return r;
  if (s.transferRefund && !refund(*s.transferRefund, QStringLiteral("转账"), &r.transferPaper)) return r;
  StoredProc sp(db, "SP_ZY_BRZH00_EDIT00");
  sp.set("AD_JFLBID", s.categoryId)
      .set("AD_BRID00", s.patientId)
      .set("AD_BRFB00", s.feeCategory)
      .set("AD_CZY000", s.operatorId)
      .set("AS_CZYXM0", s.operatorName)
      .set("AS_XM0000", s.name)
      .set("AS_XB0000", s.sex)
      .set("AS_SFDJ00", s.state)
      .set("AD_BJJE00", s.alarm.toVariant())
      .set("AD_TYJE00", s.stop.toVariant())
      .set("AD_YXQFJE", s.arrears.toVariant())
      .set("AS_CZBZ00", s.close ? "1" : "0")
      .set("as_commit", "N")
      .set("AS_YHMSG0", QString())
      .set("AS_SYSMSG", QString());
  sp.exec();
  // Returning here skips the commit, so refunds posted above are undone together with the account
  // change.
  if (!sp.succeeded()) {
    r.caption = QStringLiteral("操作失败");
    r.message = sp.userMessage();
    r.detail = sp.systemMessage();
    return r;
  }
  tx.commit();
  r.ok = true;
  return r;
}

}  // namespace his::deposits
