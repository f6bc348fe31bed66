/*
 * Registers a card for a patient, stores his insurance card numbers and links his record to a
 * self-pay account. Registration looks up who holds the card before it calls the change procedure.
 * For a link, FindSelfPayAccount turns a card number into an account, which LinkSelfPayAccount
 * then checks and records, and LinkRefusalText words the outcome. Writes run in a TransactionGuard
 * that is committed only after success, so an early return leaves the work uncommitted.
 */
#include "patients/card_change_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/rights/rights.h"

namespace his::patients {

namespace {

// A link is in force while now lies within its window.
const char kInForce[] =
    " and NVL(x.QYRQ00, '00000000') || NVL(x.QYSJ00, '00:00:00') <= SERVER_DATE() || SERVER_TIME()"
    " and NVL(x.TZRQ00, '99991231') || NVL(x.TZSJ00, '23:59:59') >= SERVER_DATE() || SERVER_TIME()";

}  // namespace

CardRegistration RegisterCardForPatient(Database& db, const QString& cardNo, qint64 patientId, const Operator& op) {
  CardRegistration r;
  const QString card = cardNo.trimmed();
  {
    // A card already recorded for this patient, whatever its status, needs no change: the result
    // goes back untouched, with no message set, and the procedure is not called.
    QSqlQuery owner = db.select("select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00", {{":lvICKH00", card}});
    if (owner.next() && !owner.value(0).isNull() && owner.value(0).toLongLong() == patientId) return r;
  }
  {
    // A card another patient holds valid stays his: the cashier is told whose it is.
    QSqlQuery other = db.select("select a.BRID00, b.BRXM00 from IC_YHXX00 a left join BM_BRXXB0 b on b.BRID00 = a.BRID00"
                                " where a.ICKH00 = :lvICKH00 and a.ZT0000 = '1' and a.BRID00 <> :lvBRID00",
                                {{":lvICKH00", card}, {":lvBRID00", patientId}});
    // Only a holder with status '1' blocks the card. The left join keeps that holder even when his
    // patient record is absent; the message then shows an empty name beside the id.
    if (other.next()) {
      r.message = QStringLiteral("该卡已是病人%1(病人ID:%2)的有效卡,不能作为本病人的卡!")
                      .arg(other.value(1).toString().trimmed(), other.value(0).toString());
      return r;
    }
  }
  // The card handed over as the old one is that with the highest ICKLB0; a patient without a card
  // passes an empty text.
  const QString previous = db.scalar("select ICKH00 from IC_YHXX00 where BRID00 = :lvBRID00 order by ICKLB0 desc",
                                     {{":lvBRID00", patientId}})
                               .toString()
                               .trimmed();
  TransactionGuard tx(db);
  StoredProc sp(db, "SP_ZY_ICK000_CHANGE");
  // AS_COMMIT "N" leaves the commit to the guard below, unlike the bed procedures, which are told
  // to commit themselves.
  sp.set("as_ICKH00", card)
      .set("ad_BRID00", double(patientId))
      .set("as_OLDKH0", previous)
      .set("ad_CZY000", op.id)
      .set("as_CZYXM0", op.name)
      .set("ad_CZYKS0", op.deptId)
      .set("as_CARDBZ", "2")
      .set("as_CZBZ00", "1")
      .set("AS_COMMIT", "N");
  sp.exec();
  // Returns before the commit, passing on the procedure's user text and its technical text
  // separately.
  if (!sp.succeeded()) {
    r.message = sp.userMessage();
    r.detail = sp.systemMessage();
    return r;
  }
  tx.commit();
  r.registered = true;
  return r;
}

void StoreInsuranceCard(Database& db, qint64 patientId, const QString& cardNo, const QString& insuredNo) {
  TransactionGuard tx(db);
  // Both columns are overwritten together, so a caller who changes only one number must pass the
  // present value of the other.
  db.exec("update BM_BRXXB0 set YBKH00 = :lvYBKH00, YBID00 = :lvYBID00 where BRID00 = :lvBRID00",
          {{":lvYBKH00", cardNo.trimmed()}, {":lvYBID00", insuredNo.trimmed()}, {":lvBRID00", patientId}});
  tx.commit();
}

std::optional<SelfPayAccount> FindSelfPayAccount(Database& db, const QString& cardNo) {
  QSqlQuery q = db.select("select a.BRID00, a.FBBH00 from VW_ZY_BRXX00 a where a.BRID00 in"
                          " (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')",
                          {{":lvICKH00", cardNo.trimmed()}});
  if (!q.next()) return std::nullopt;
  // A NULL fee type becomes "-1", which differs from the "1" LinkSelfPayAccount asks for, so such
  // an account is refused as not self-pay.
  return SelfPayAccount{q.value(0).toLongLong(), q.value(1).isNull() ? QStringLiteral("-1") : q.value(1).toString().trimmed()};
}

bool MayLinkSelfPayAccounts(Database& db, const QString& systemCode, int operatorId) {
  static const QString kModule = QStringLiteral("5Z4");
  // For operator 0 no personal right is looked up; it is enough that the module is listed for this
  // system.
  if (operatorId == 0)
    return db.scalar("select count(*) from XT_XTMK00 where XTDM00 = :lvXTDM00 and MKDM00 = :lvMKDM00",
                     {{":lvXTDM00", systemCode}, {":lvMKDM00", kModule}})
               .toLongLong() > 0;
  return HoldsModuleRight(db, systemCode, operatorId, kModule);
}

QString LinkRefusalText(LinkRefusal r) {
  switch (r) {
    case LinkRefusal::None: return {};
    case LinkRefusal::NoAccount: return QStringLiteral("没有有效的自费账户，请重新读卡!");
    case LinkRefusal::SameAccount: return QStringLiteral("不能将相同的两个账户进行对应，请重新读卡!");
    case LinkRefusal::NotSelfPay: return QStringLiteral("只能对应自费账户，请重新读卡!");
    case LinkRefusal::AlreadyLinked: return QStringLiteral("自费账户已经对应,不能对应多个自费账户!");
    case LinkRefusal::AccountTaken: return QStringLiteral("一个自费帐户只能被对应一次，不能被多个帐户对应!");
  }
  return {};
}

LinkRefusal LinkSelfPayAccount(Database& db, qint64 patientId, const SelfPayAccount& account) {
  // These three tests need no database and come first, so a plain misreading of the card takes no
  // locks. Patient id 0 stands for no account read.
  if (account.patientId == 0) return LinkRefusal::NoAccount;
  if (account.patientId == patientId) return LinkRefusal::SameAccount;
  if (account.fee.trimmed() != QLatin1String("1")) return LinkRefusal::NotSelfPay;
  TransactionGuard tx(db);
  // Both records locked, in one order for every desk: two desks linking one
  // self-pay record take turns, and the second sees the first's link.
  db.select("select BRID00 from BM_BRXXB0 where BRID00 in (:lvA, :lvB) order by BRID00 for update",
            {{":lvA", patientId}, {":lvB", account.patientId}})
      .finish();
  // Asks whether this patient already has a link in force; the next query asks the same from the
  // self-pay side. Both must run after the lock, or two desks could each count 0 and both insert.
  // The kInForce text refers to the alias x, so BM_BRXTB0 must keep it. Dates and times are
  // compared as joined text, which works because their widths are fixed: '2024010108:00:00' sorts
  // before '2024010109:30:00'.
  if (db.scalar(QStringLiteral("select count(*) from BM_BRXTB0 x, BM_BRXXB0 y where x.BRID00 = y.BRID00"
                               " and x.BRID00 = :lvBRID00") + QLatin1String(kInForce),
                {{":lvBRID00", patientId}})
          .toLongLong() > 0)
    return LinkRefusal::AlreadyLinked;
  if (db.scalar(QStringLiteral("select count(*) from BM_BRXTB0 x where x.ZFBRID = :lvZFBRID") + QLatin1String(kInForce),
                {{":lvZFBRID", account.patientId}})
          .toLongLong() > 0)
    return LinkRefusal::AccountTaken;
  // No dates are given here; where they are NULL, kInForce reads the window as running from
  // '00000000' to '99991231', so the link counts at once and without end.
  db.exec("insert into BM_BRXTB0 (BRID00, ZFBRID) values (:lvBRID00, :lvZFBRID)",
          {{":lvBRID00", patientId}, {":lvZFBRID", account.patientId}});
  tx.commit();
  return LinkRefusal::None;
}

}  // namespace his::patients
