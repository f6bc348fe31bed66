/*
 * Finds the payments a cashier has not yet handed in, decides which cut-offs are allowed, and
 * registers or cancels a hand-in through stored procedures. The open-payment queries share one
 * join, and the list, its totals and the check for manual hand-ins also share one condition, so
 * they agree on what counts as open. Cut-offs travel as yyyyMMdd and HH:mm:ss text that is joined
 * and compared as text. The deposit lists work from a hand-in number and therefore need a finished
 * registration.
 */
#include "cashier/hand_in_registration_service.h"

#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "cashier/hand_in_grids.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

namespace {

// The inner join supplies the cashier's name and card number; a payment whose JFCZY0 has no row in
// BM_YGBM00 drops out of every query built on it. The trailing blank is needed, as
// LoadOpenCashiers appends "where" directly.
const QString kFrom = QStringLiteral(" from VW_ZY_BRJFXX A join BM_YGBM00 B on A.JFCZY0 = B.YGBH00 ");

// The payment condition: not handed in, up to the cut-off, of the cashier
// when one is chosen. `dateTimeBound` replaces the cut-off's date-time.
QString condition(const OpenPaymentFilter& f, Binds& binds, const QString& dateTimeBound) {
  // JKBID0 = 0 marks a payment as open. The upper bound is inclusive: with "2024030117:30:00" a
  // payment made at exactly 17:30:00 that day is included.
  QString where = QStringLiteral(" where A.JKBID0 = 0 and A.JFRQ00 <= :d and A.JFRQ00 || A.JFSJ00 <= :dt");
  binds.emplace_back(QStringLiteral(":d"), f.date);
  binds.emplace_back(QStringLiteral(":dt"), dateTimeBound);
  if (!f.cashierKey.trimmed().isEmpty()) {
    where += QStringLiteral(" and B.ZWXM00 || '_' || B.XKH000 = :key");
    binds.emplace_back(QStringLiteral(":key"), f.cashierKey.trimmed());
  }
  return where;
}


}  // namespace

QStringList LoadOpenCashiers(Database& db) {
  // Builds the same name_badge text that the other queries compare with the cashier key, so a list
  // entry can be used as a filter unchanged.
  QSqlQuery q = db.select(QStringLiteral("select distinct B.ZWXM00 || '_' || B.XKH000 as CZYXM0") + kFrom +
                          QStringLiteral("where A.JKBID0 = 0 and A.ZFFS00 not in (3, 4) order by 1"));
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

QList<QVariantMap> LoadOpenPayments(Database& db, const OpenPaymentFilter& filter) {
  Binds binds;
  const QString where = condition(filter, binds, filter.date + filter.time);
  // Zero amounts are left out here, so a cashier with nothing but zero payments gets an empty
  // list. The newest payments come first.
  return RowsByName(db.select(QStringLiteral("select A.*") + kFrom + where +
                            QStringLiteral(" and A.JFJE00 <> 0 order by A.JFRQ00 desc, A.JFSJ00 desc"),
                        binds));
}

QString OpenPaymentTotals(Database& db, const OpenPaymentFilter& filter) {
  Binds binds;
  const QString where = condition(filter, binds, filter.date + filter.time);
  // One row per way of payment becomes one entry of the text. The POS refund is added up across
  // all the rows instead: 5 in one and 7 in another give a single closing figure of 12.
  QSqlQuery q = db.select(QStringLiteral("select A.ZFFS00, A.ZFFSMC, sum(A.JFJE00), sum(A.YTPOS0)") + kFrom + where +
                              QStringLiteral(" group by A.ZFFS00, A.ZFFSMC order by A.ZFFS00"),
                          binds);
  QString text;
  Money pos;
  while (q.next()) {
    text += q.value(1).toString().trimmed() + ":" + FloatToStrSafe(Money::fromVariant(q.value(2)).toDouble(), "0") +
            QStringLiteral("元; ");
    pos += Money::fromVariant(q.value(3));
  }
  return text + QStringLiteral("应退Pos金额:") + FloatToStrSafe(pos.toDouble(), "0") + QStringLiteral("元");
}

LaterPayments OpenPaymentsAfterCutOff(Database& db, const OpenPaymentFilter& filter) {
  Binds binds{{QStringLiteral(":dt"), filter.date + filter.time}};
  // The strict ">" is the counterpart of the "<=" in the shared condition, so no payment falls on
  // both sides of the cut-off. One made exactly at it belongs to the hand-in and is not counted
  // here.
  QString where = QStringLiteral(" where A.JKBID0 = 0 and A.JFJE00 <> 0 and A.JFRQ00 || A.JFSJ00 > :dt");
  if (!filter.cashierKey.trimmed().isEmpty()) {
    where += QStringLiteral(" and B.ZWXM00 || '_' || B.XKH000 = :key");
    binds.emplace_back(QStringLiteral(":key"), filter.cashierKey.trimmed());
  }
  QSqlQuery q = db.select(QStringLiteral("select count(*), sum(A.JFJE00)") + kFrom + where, binds);
  LaterPayments later;
  if (q.next()) {
    later.count = q.value(0).toInt();
    later.total = Money::fromVariant(q.value(1));
  }
  return later;
}

QString LaterPaymentsText(const LaterPayments& later) {
  // The empty text is the signal for "nothing later"; BtnQueryClick tests for it before it adds a
  // line.
  if (later.count == 0) return {};
  return QStringLiteral("截止时间之后还有%1笔未缴款记录(合计%2元),本次缴款不包括它们!")
      .arg(later.count)
      .arg(later.total.toString(2));
}

// Refuses only when the parameter is "N" and payments from before the day's automatic hand-in time
// are still open. A date that cannot be read, or a day without such a time, permits the hand-in.
bool CanHandInManually(Database& db, const QString& zdjkyxsdjk, const OpenPaymentFilter& filter) {
  if (zdjkyxsdjk.trimmed().toUpper() != "N") return true;
  const QDate day = QDate::fromString(filter.date, QStringLiteral("yyyyMMdd"));
  if (!day.isValid()) return true;
  const QString automatic =
      db.scalar(QStringLiteral("select MRJKSJ from XT_MRJKSJ where XQXH00 = :d and MZZYBZ = '1' order by YYID00"),
                {{QStringLiteral(":d"), day.dayOfWeek()}})
          .toString()
          .trimmed();
  // With an automatic time of 17:00:00, a cut-off of 16:30:00 or 17:00:00 passes at once. For
  // 18:00:00 the query below looks for open payments up to 17:00:00, and a single one with an
  // amount other than zero refuses the hand-in.
  if (automatic.isEmpty() || !(automatic < filter.time)) return true;
  Binds binds;
  const QString where = condition(filter, binds, filter.date + automatic);
  return db.scalar(QStringLiteral("select count(*)") + kFrom + where + QStringLiteral(" and A.JFJE00 <> 0"), binds)
             .toInt() == 0;
}

QDateTime HandInTimeLimit(Database& db, const QString& leadMinutes) {
  bool ok = false;
  int minutes = leadMinutes.trimmed().toInt(&ok);
  // Only text that is no number falls back to 5 minutes; "0" is valid and puts the limit at the
  // server's current time. A lead of "10" at 10:00:00 gives 09:50:00.
  if (!ok) minutes = 5;
  return db.serverNow().addSecs(-60LL * minutes);
}

// Zero-padded, fixed-width text keeps alphabetical and chronological order the same; btnOKClick
// relies on this when it compares cut-offs.
QString CutOffText(const QDateTime& at) { return at.toString(QStringLiteral("yyyyMMddHH:mm:ss")); }

std::optional<QString> LastHandInOf(Database& db, const QString& cashierKey) {
  const QVariant v = db.scalar(QStringLiteral("select max(J.JKRQ00 || J.JKSJ00) from BM_JKB000 J join BM_YGBM00 B "
                                              "on B.YGBH00 = J.SFY000 where J.MZBZ00 = 1 "
                                              "and B.ZWXM00 || '_' || B.XKH000 = :key"),
                               {{QStringLiteral(":key"), cashierKey.trimmed()}});
  // The maximum over no rows is null, which means the cashier has no earlier hand-in. That is
  // returned as nullopt, so callers need not treat an empty text as a time.
  if (v.isNull() || v.toString().trimmed().isEmpty()) return std::nullopt;
  return v.toString().trimmed();
}

QString CurrentSlipSerial(Database& db, qint64 operatorId) {
  return callFunction(db, QStringLiteral("SF_ZY_GETPJXH"), {operatorId, 6}).toString().trimmed();
}

// The procedure receives the cashier key and the cut-off, not a list of payments, so what the user
// saw in the grid is not passed on. The result is read before the transaction ends, and only a
// successful one is committed.
HandInResult RegisterHandIn(Database& db, const HandInRequest& r) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_JKB000_REG000"));
  p.set(QStringLiteral("AS_JSRQ00"), r.filter.date)
      .set(QStringLiteral("AS_JSSJ00"), r.filter.time)
      .set(QStringLiteral("AD_CZY000"), r.operatorId)
      .set(QStringLiteral("AS_CZYXM0"), r.operatorName)
      .set(QStringLiteral("AS_SFY000"), r.filter.cashierKey.trimmed())
      .set(QStringLiteral("AS_YJJXH0"), r.slipSerial.trimmed())
      .set(QStringLiteral("AS_COMMIT"), QStringLiteral("N"));
  p.exec();
  HandInResult result{p.userMessage(), p.systemMessage(), p.text(QStringLiteral("AS_JKDH00"))};
  if (result.ok())
    tx.commit();
  else
    tx.rollback();
  return result;
}

void CancelHandIn(Database& db, const QString& handIn, int operatorId) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_JKB000_CANCEL"));
  p.set(QStringLiteral("AD_JKDH00"), handIn.toLongLong())
      .set(QStringLiteral("AD_CZY000"), operatorId)
      .set(QStringLiteral("AS_COMMIT"), QStringLiteral("N"));
  p.exec();
  tx.commit();
}

QList<QVariantMap> LoadDepositIncomeList(Database& db, const QString& handIn) {
  // The inner joins keep only payments that have both a patient and a paper, and papers whose
  // serial starts with "-" are excluded.
  return RowsByName(db.select(
      QStringLiteral("select A.*, B.MRN000, B.BRXM00, C.PJXH00 from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00 "
                     "join ZY_PJSYQK C on C.PJH000 = A.PJH000 where C.PLBH00 in (4, 8) and A.ZFFS00 in (1, 2, 8) "
                     "and A.JKBID0 = :jk and A.JZDH00 <> 1 and substr(C.PJXH00, 1, 1) <> '-' "
                     "order by A.JFRQ00, A.JFSJ00, B.BRXM00, A.CZYXM0"),
      {{QStringLiteral(":jk"), handIn.toLongLong()}}));
}

std::optional<HandInPaymentPeriod> PaymentPeriodOf(Database& db, const QString& handIn) {
  QSqlQuery period = db.select(QStringLiteral("select min(JFRQ00 || ' ' || JFSJ00), max(JFRQ00 || ' ' || JFSJ00), "
                                              "max(JFCZY0) from ZY_BRJFB0 where JKBID0 = :jk"),
                               {{QStringLiteral(":jk"), handIn.toLongLong()}});
  // The aggregate returns a row even for a hand-in without payments; its null minimum is what
  // shows that there is no period.
  if (!period.next() || period.value(0).isNull()) return std::nullopt;
  return HandInPaymentPeriod{period.value(0).toString(), period.value(1).toString(), period.value(2)};
}

// Withdrawals are not found by the hand-in number. They are matched by the cashier who took the
// paper back and by the time between the hand-in's first and last payment, so one made after that
// last payment is not listed.
QList<QVariantMap> LoadDepositWithdrawalList(Database& db, const QString& handIn) {
  const std::optional<HandInPaymentPeriod> period = PaymentPeriodOf(db, handIn);
  if (!period) return {};
  const QString start = period->start, end = period->end;
  const QVariant cashier = period->cashier;
  // The period's texts have a blank between date and time, the columns joined in SQL do not.
  // Taking 8 characters and then 8 from position 9 turns "20240301 08:15:00" into
  // "2024030108:15:00".
  return RowsByName(db.select(
      QStringLiteral("select A.*, B.MRN000, B.BRXM00, C.PJXH00, C.HSRQ00 as HSRQ00, C.HSSJ00 as HSSJ00, "
                     "C.HSCZXM as HSCZXM from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00 "
                     "join ZY_PJSYQK C on C.PJH000 = A.PJH000 where C.PLBH00 in (4, 8) and C.SFDY00 = 'Y' "
                     "and C.HSRQ00 between :sd and :ed and C.HSRQ00 || C.HSSJ00 between :s and :e "
                     "and C.HSCZY0 = :c and A.JZDH00 > 2 order by C.HSRQ00, C.HSSJ00, B.BRXM00, C.HSCZXM"),
      {{QStringLiteral(":sd"), start.left(8)},
       {QStringLiteral(":ed"), end.left(8)},
       {QStringLiteral(":s"), start.left(8) + start.mid(9, 8)},
       {QStringLiteral(":e"), end.left(8) + end.mid(9, 8)},
       {QStringLiteral(":c"), cashier}}));
}

}  // namespace his::cashier
