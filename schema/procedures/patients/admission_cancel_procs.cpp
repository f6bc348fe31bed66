// The schema's cancelling of an admission no ward has received yet.
//
// SF_ZY_QXRYDJ_CHECKD(patient id, stay id) answers before the cancel:
//   "1|<text>" the stay cannot be cancelled: it carries charges (documents or
//              lines) or a settlement;
//   "0|<text>" a question: the stay's open deposits hold bank-card payments,
//              and the cashier says whether they go back in cash;
//   ""         nothing stands in the way.
//
// SP_ZY_CANCEL_RYDJ00 takes the stay, then its accounts, then its payments,
// the order every writer of a stay's money takes them in, and checks under
// those locks that the stay is still registered and not received ("1", no
// discharge day) and carries nothing the check function refuses. It then puts
// the stay into the given state ("9"), frees its bed, ends its guarantees,
// takes the patient out of hospital unless another stay of his is open, and
// refunds every open deposit payment of the patient on one deposit-refund
// paper (kind 4) from the cashier's stock: one refund row per account and way
// of payment, each payment closed as refunded. Bank-card payments go back in
// cash when AS_YHKZXJ is "Y", else to the card. The refund rows carry the
// cashier, so the day's hand-in counts the money paid out.
// Outputs: AS_TKPJH0 the paper (0 when nothing was refunded), AS_TKDJH0 the
// first refund row's document (0 likewise).
//
// SP_ZY_CANCEL_CYDJ00 takes a stay the office discharged (settled "4" or in
// arrears "5") back to discharged by the ward ("3"): the office's discharge
// stamps (the discharge day and time its settlement wrote, and the actual
// discharge day and time) are cleared, so the finders, which offer only stays
// without a discharge day, reach the stay again for charges and a
// re-settlement; the ward's discharge registration stays, and so does any
// settlement, which the settlement's own cancel undoes. The stay is locked
// first: of two desks cancelling one discharge the second is refused.
//
// Each cancel is logged (ZY_QXRCYB) with the operator and the stay's
// discharge as it stood. Nothing is written on a refusal; the work is
// committed only when AS_COMMIT is not "N".
#include <QMap>
#include <tuple>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kRefunded = 2;

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString().trimmed() : QString(); }

// The refusal ("1|...") or the question ("0|...") of a stay, "" when none.
QString cancelCheck(Database& db, qint64 patient, qint64 stay) {
  if (db.scalar("select 1 from ZY_JZB000 where ZYID00 = :lvZYID00 limit 1", {{":lvZYID00", stay}}).isValid())
    return QStringLiteral("1|该病人已有结算记录,不能取消入院登记!");
  if (db.scalar("select 1 from ZY_BRFY00 where ZYID00 = :lvZYID00 limit 1", {{":lvZYID00", stay}}).isValid() ||
      db.scalar("select 1 from ZY_FYMX00 where ZYID00 = :lvZYID00 limit 1", {{":lvZYID00", stay}}).isValid())
    return QStringLiteral("1|该病人已有费用记录,请先退费后再取消入院登记!");
  const Money card = Money::fromVariant(
      db.scalar("select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :lvBRID00 and JZDH00 = 0"
                " and JFBZ00 = '0' and ZFFS00 = :lvZFFS00",
                {{":lvBRID00", patient}, {":lvZFFS00", kCardMethod}}));
  if (card > Money())
    return QStringLiteral("0|该病人有银行卡预交金%1元,是否以现金退还?(选\"否\"则退回银行卡)").arg(card.toString(2));
  return {};
}

QVariant checkFunction(Database& db, const QVariantList& a) {
  bool okPatient = false, okStay = false;
  const qint64 patient = arg(a, 0).toLongLong(&okPatient);
  const qint64 stay = arg(a, 1).toLongLong(&okStay);
  if (!okPatient || !okStay) return QStringLiteral("1|病人信息不完整,不能取消入院登记!");
  return cancelCheck(db, patient, stay);
}

struct OpenPayment {
  qint64 doc = 0;
  int category = 0, method = 0;
  QString methodName;
  Money amount;
};

// One refund row: an account and the way the money goes back.
struct RefundKey {
  int category = 0, method = 0;
  QString methodName;
  bool operator<(const RefundKey& o) const {
    return std::tie(category, method, methodName) < std::tie(o.category, o.method, o.methodName);
  }
};

// The cancels' log, with the stay's discharge as it stood before the cancel.
void LogCancel(Database& db, qint64 stay, const QString& kind, qint64 oper, const QString& operName,
               const QString& state) {
  db.exec("insert into ZY_QXRCYB (ZYID00, BRID00, CZLB00, CZRQ00, CZSJ00, CZY000, CZYXM0, BRZT00, CYRQ00, CYSJ00)"
          " select ZYID00, BRID00, :lvCZLB00, SERVER_DATE(), SERVER_TIME(), :lvCZY000, :lvCZYXM0, :lvBRZT00,"
          " CYRQ00, CYSJ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00",
          {{":lvCZLB00", kind}, {":lvCZY000", oper}, {":lvCZYXM0", operName}, {":lvBRZT00", state}, {":lvZYID00", stay}});
}

void cancelAdmission(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("ad_BRID00");
  const qint64 stay = c.integer("ad_ZYID00");
  const qint64 oper = c.integer("ad_CZY000");
  const QString operName = c.text("as_CZYXM0");
  const QString newState = c.text("as_BRZT00").isEmpty() ? QStringLiteral("9") : c.text("as_BRZT00");
  const bool cardInCash = c.text("as_YHKZXJ") != QLatin1String("N");
  const QString detail = QString("SP_ZY_CANCEL_RYDJ00: BRID00=%1 ZYID00=%2").arg(patient).arg(stay);
  c.set("as_TKPJH0", 0);
  c.set("as_TKDJH0", 0);

  const LockedStay s = LockStayMoney(db, stay);
  if (!s.found || s.patient != patient) return c.fail(QStringLiteral("系统中没有该病人的入院登记信息,取消失败!"), detail);
  if (s.state == QLatin1String("9")) return c.fail(QStringLiteral("该病人的入院登记已经取消!"), detail);
  if (s.state != QLatin1String("1") || !s.dischargeDay.isEmpty())
    return c.fail(QStringLiteral("该病人已被病区接收或已出院,不能取消入院登记!"), detail);
  if (const QString check = cancelCheck(db, patient, stay); check.startsWith('1'))
    return c.fail(check.mid(2), detail);

  // The accounts, then the payments.
  QSqlQuery accounts = db.select("select JFLBID, XJYE00, ZZYE00 from ZY_BRZHXX where BRID00 = :lvBRID00"
                                 " order by JFLBID for update",
                                 {{":lvBRID00", patient}});
  QMap<int, std::pair<Money, Money>> balances;  // category -> cash, transfer
  while (accounts.next())
    balances[accounts.value(0).toInt()] = {Money::fromVariant(accounts.value(1)), Money::fromVariant(accounts.value(2))};
  accounts.finish();
  QSqlQuery q = db.select("select DJH000, JFLBID, ZFFS00, ZFFSMC, JFJE00 from ZY_BRJFB0 where BRID00 = :lvBRID00"
                          " and JZDH00 = 0 and JFBZ00 = '0' and JFJE00 > 0 order by DJH000 for update",
                          {{":lvBRID00", patient}});
  QList<OpenPayment> open;
  while (q.next())
    open << OpenPayment{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString().trimmed(),
                        Money::fromVariant(q.value(4))};
  q.finish();

  LogCancel(db, stay, QStringLiteral("1"), oper, operName, s.state);
  db.exec("update ZY_BRXXB0 set BRZT00 = :lvBRZT00 where ZYID00 = :lvZYID00", {{":lvBRZT00", newState}, {":lvZYID00", stay}});
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  db.exec("update ZY_BRDB00 set SFYX00 = 'N', DBJSRQ = SERVER_DATE(), DBJSSJ = SERVER_TIME()"
          " where ZYID00 = :lvZYID00 and NVL(SFYX00, 'Y') = 'Y'",
          {{":lvZYID00", stay}});
  if (!db.scalar("select 1 from ZY_BRXXB0 where BRID00 = :lvBRID00 and ZYID00 <> :lvZYID00 and CYRQ00 is null"
                 " and NVL(BRZT00, '0') not in ('0', '9') limit 1",
                 {{":lvBRID00", patient}, {":lvZYID00", stay}})
           .isValid())
    db.exec("update BM_BRXXB0 set ZYZT00 = '0' where BRID00 = :lvBRID00", {{":lvBRID00", patient}});
  if (open.isEmpty()) return;

  // What goes back, by account and way: the balances must hold it.
  QMap<RefundKey, Money> refunds;
  QMap<int, std::pair<Money, Money>> taken;
  for (const OpenPayment& p : open) {
    const bool toCash = p.method == kCashMethod || (p.method == kCardMethod && cardInCash);
    const RefundKey key{p.category, toCash ? kCashMethod : p.method, toCash ? QStringLiteral("现金") : p.methodName};
    refunds[key] += p.amount;
    // The balance side is the side the payment was booked on.
    auto& t = taken[p.category];
    (p.method == kCashMethod ? t.first : t.second) += p.amount;
  }
  for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
    const auto held = balances.value(it.key());
    if (held.first < it.value().first || held.second < it.value().second)
      return c.fail(QStringLiteral("病人账户余额与未结预交金不符,不能取消入院登记!请核对病人账户。"),
                    detail + QString(" JFLBID=%1").arg(it.key()));
  }

  const DrawnPaper paper = DrawDepositPaper(db, kRefundReceipt, oper, QString());
  if (!paper.ok()) return c.fail(paper.refusal, detail);

  for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
    const Money total = it.value().first + it.value().second;
    db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 - :x, ZZYE00 = ZZYE00 - :z, ZYE000 = ZYE000 - :t,"
            " YKZYE0 = NVL(YKZYE0, ZYE000) - :t2 where BRID00 = :b and JFLBID = :j",
            {{":x", it.value().first.toVariant()}, {":z", it.value().second.toVariant()}, {":t", total.toVariant()},
             {":t2", total.toVariant()}, {":b", patient}, {":j", it.key()}});
  }
  qint64 firstRefund = 0;
  Money cash, transfer, card;
  for (auto it = refunds.cbegin(); it != refunds.cend(); ++it) {
    const Money back = Money() - it.value();
    const qint64 doc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
    if (firstRefund == 0) firstRefund = doc;
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00,"
            " JFBZ00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, JFYY00, CZRQ00, CZSJ00)"
            " values (:d, :b, :z, :j, :p, SERVER_DATE(), SERVER_TIME(), :fs, :fsmc, :je, '1', :op, :opn,"
            " (select BMBH00 from BM_YGBM00 where YGBH00 = :opk), 0, :jz, :yy, SERVER_DATE(), SERVER_TIME())",
            {{":d", doc}, {":b", patient}, {":z", stay}, {":j", it.key().category}, {":p", paper.paperId},
             {":fs", it.key().method}, {":fsmc", it.key().methodName}, {":je", back.toVariant()}, {":op", oper},
             {":opn", operName}, {":opk", oper}, {":jz", kRefunded}, {":yy", QStringLiteral("取消入院登记")}});
    if (it.key().method == kCashMethod)
      cash += back;
    else
      transfer += back;
    if (it.key().method == kCardMethod) card += back;
  }
  for (const OpenPayment& p : open) {
    db.exec("update ZY_BRJFB0 set JZDH00 = :jz, HSRQ00 = SERVER_DATE(), HSSJ00 = SERVER_TIME(), HSCZY0 = :op,"
            " HSCZXM = :opn where DJH000 = :d",
            {{":jz", kRefunded}, {":op", oper}, {":opn", operName}, {":d", p.doc}});
    StampPaperTakeBack(db, p.doc);
  }
  const int category = refunds.firstKey().category;
  db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = (select ZYH000 from ZY_BRXXB0 where ZYID00 = :z2),"
          " XM0000 = (select BRXM00 from BM_BRXXB0 where BRID00 = :b2), XB0000 = (select BRXB00 from BM_BRXXB0 where"
          " BRID00 = :b3), JFLBID = :j, ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = :zz, YHKJE0 = :yhk where PJH000 = :p",
          {{":b", patient}, {":z", stay}, {":z2", stay}, {":b2", patient}, {":b3", patient}, {":j", category},
           {":fs", refunds.firstKey().method}, {":xj", cash.toVariant()}, {":zz", transfer.toVariant()},
           {":yhk", card.toVariant()}, {":p", paper.paperId}});
  c.set("as_TKPJH0", paper.paperId);
  c.set("as_TKDJH0", firstRefund);
}

void cancelDischarge(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("ad_BRID00");
  const qint64 stay = c.integer("ad_ZYID00");
  const QString detail = QString("SP_ZY_CANCEL_CYDJ00: BRID00=%1 ZYID00=%2").arg(patient).arg(stay);
  const LockedStay s = LockStayMoney(db, stay);
  if (!s.found || s.patient != patient) return c.fail(QStringLiteral("系统中没有该病人的住院信息,取消出院失败!"), detail);
  if (s.state != QLatin1String("4") && s.state != QLatin1String("5"))
    return c.fail(QStringLiteral("该病人不是出院状态,不能取消出院!"), detail + " BRZT00=" + s.state);
  LogCancel(db, stay, QStringLiteral("2"), c.integer("ad_CZY000"), c.text("as_CZYXM0"), s.state);
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYRQ00 = null, CYSJ00 = null, SJCYRQ = null, SJCYSJ = null"
          " where ZYID00 = :lvZYID00",
          {{":lvZYID00", stay}});
}

}  // namespace

void registerAdmissionCancelProcedures() {
  procs::registerFunction({QStringLiteral("SF_ZY_QXRYDJ_CHECKD"), checkFunction});
  procs::registerProcedure({"SP_ZY_CANCEL_RYDJ00", cancelAdmission, true});
  procs::registerProcedure({"SP_ZY_CANCEL_CYDJ00", cancelDischarge, true});
}

}  // namespace his::schema::procedures
