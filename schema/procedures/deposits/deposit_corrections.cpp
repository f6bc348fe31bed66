// The corrections of a deposit receipt already issued.
//
// SP_ZY_BRYJJ0_TK0000 refunds one whole payment on a deposit-refund receipt,
// SP_ZY_BRYJJ0_ZUOFEI voids one issued in error, SP_ZY_FPBD00_REG000 reprints
// one on a new paper. Each locks the payment row before it checks it, so two
// workstations correcting one receipt wait for each other and the second
// finds it already refunded, voided or reprinted: it gets a message and
// writes nothing. A refund and a void take the payment's stay and account
// first, the order the stay's settlement takes them in, so a correction and
// a settlement taking the same deposit queue instead of deadlocking. A refund and a void close the payment
// (JZDH00 1 voided, 2 refunded) together with the balance it moves, so the
// account's balance stays the sum of the patient's open payments. A void
// keeps the payment's row (JFBZ00 '2') and adds its negative of the void's
// day (JFBZ00 '2' too): the two together are no money.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/cashier/hand_in_cancel.h"
#include "schema/procedures/printing/invoice_reprint.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"

namespace his::schema::procedures {

namespace {

constexpr qint64 kVoided = 1;
constexpr qint64 kRefunded = 2;

struct Payment {
  bool found = false;
  qint64 patient = 0, stay = 0, paper = 0, settlement = 0;
  int category = 0, method = 0, cashier = 0;
  QString methodName, flag, number, bank, unit;
  Money amount;
};

Payment readPayment(Database& db, qint64 doc, bool lock) {
  QSqlQuery q = db.select(
      QStringLiteral("select BRID00, ZYID00, PJH000, JZDH00, JFLBID, ZFFS00, JFCZY0, ZFFSMC, JFBZ00, ZPH000, ZPKHYH, "
                     "ZPDWMC, JFJE00 from ZY_BRJFB0 where DJH000 = :d") +
          (lock ? QStringLiteral(" for update") : QString()),
      {{":d", doc}});
  Payment p;
  if (!q.next()) return p;
  p.found = true;
  p.patient = q.value(0).toLongLong();
  p.stay = q.value(1).toLongLong();
  p.paper = q.value(2).toLongLong();
  p.settlement = q.value(3).toLongLong();
  p.category = q.value(4).toInt();
  p.method = q.value(5).toInt();
  p.cashier = q.value(6).toInt();
  p.methodName = q.value(7).toString().trimmed();
  p.flag = q.value(8).toString().trimmed();
  p.number = q.value(9).toString().trimmed();
  p.bank = q.value(10).toString().trimmed();
  p.unit = q.value(11).toString().trimmed();
  p.amount = Money::fromVariant(q.value(12));
  return p;
}

Payment lockPayment(Database& db, qint64 doc) { return readPayment(db, doc, true); }

struct Balances {
  bool found = false;
  Money cash, transfer;
};

Balances lockBalances(Database& db, qint64 patient, int category) {
  QSqlQuery q = db.select("select XJYE00, ZZYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update",
                          {{":b", patient}, {":j", category}});
  Balances b;
  if (!q.next()) return b;
  b.found = true;
  b.cash = Money::fromVariant(q.value(0));
  b.transfer = Money::fromVariant(q.value(1));
  return b;
}

// A payment about to move money: its stay, then its account, then the
// payment itself locked, as every writer of a stay's money takes them. The
// payment is read again under its lock (what the first read found may have
// changed while the stay was waited for).
Payment lockMovedPayment(Database& db, qint64 doc) {
  const Payment first = readPayment(db, doc, false);
  if (!first.found) return first;
  if (first.stay != 0) LockStayMoney(db, first.stay);
  lockBalances(db, first.patient, first.category);
  return lockPayment(db, doc);
}

// Takes `amount` out of the side of the account the payment was booked on
// (cash for cash, the transfer balance otherwise); a negative amount puts it
// back. Refused, with nothing moved, when that side does not hold it.
QString takeOutOfAccount(Database& db, const Payment& p, const Money& amount) {
  const Balances b = lockBalances(db, p.patient, p.category);
  if (!b.found) return QStringLiteral("病人没有该类别的账户,操作失败!");
  const bool cash = p.method == kCashMethod;
  const Money side = cash ? b.cash : b.transfer;
  if (side - amount < Money())
    return QString("操作金额%1超过病人账户%2余额%3,操作失败!")
        .arg(amount.toString(2), cash ? QStringLiteral("现金") : QStringLiteral("转账"), side.toString(2));
  if (!(side - amount).fitsColumn()) return QStringLiteral("金额超出病人账户能够记录的范围,操作失败!");
  const Money x = cash ? amount : Money();
  const Money z = cash ? Money() : amount;
  db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 - :x, ZZYE00 = ZZYE00 - :z, ZYE000 = ZYE000 - :t, "
          "YKZYE0 = YKZYE0 - :t2 where BRID00 = :b and JFLBID = :j",
          {{":x", x.toVariant()}, {":z", z.toVariant()}, {":t", amount.toVariant()}, {":t2", amount.toVariant()},
           {":b", p.patient}, {":j", p.category}});
  return {};
}

bool refundableMethod(int method) {
  return method == 1 || method == 2 || method == 8 || method == 24 || method == 25;
}

void refundReceipt(ProcCall& c) {
  Database& db = c.db();
  const qint64 doc = c.integer("AD_DJH000");
  const qint64 oper = c.integer("AD_CZY000");
  const bool inCash = c.text("as_TKFS00") == "Y";
  const QString detail = QString("SP_ZY_BRYJJ0_TK0000: DJH000=%1 CZY000=%2 TKFS00=%3").arg(doc).arg(oper).arg(inCash ? "Y" : "N");
  const Payment p = lockMovedPayment(db, doc);
  if (!p.found) return c.fail(QString("系统中没有流水号为%1的预交金记录,退款失败!").arg(doc), detail);
  if (p.settlement != 0 || p.flag != "0")
    return c.fail(QStringLiteral("该预交金已结算、作废或退款,不能再退款!"), detail);
  if (p.category != 2 || !refundableMethod(p.method) || p.amount <= Money())
    return c.fail(QStringLiteral("该预交金不是可退款的住院预交金收据,不能退款!"), detail);
  if (const QString r = takeOutOfAccount(db, p, p.amount); !r.isEmpty()) return c.fail(r, detail);

  const DrawnPaper paper = DrawDepositPaper(db, kRefundReceipt, oper, c.text("AS_YJJXH0"));
  if (!paper.ok()) return c.fail(paper.refusal, detail);

  // The money goes back by the way the cashier pays it out: cash when the
  // cash box was ticked, else the way it came.
  const int method = inCash ? kCashMethod : p.method;
  const QString methodName = inCash ? QStringLiteral("现金") : p.methodName;
  const Money back = Money() - p.amount;
  const qint64 refund = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "ZPH000, ZPKHYH, ZPDWMC, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, JFYY00, JFSHR0, JFSHSJ, CZRQ00, CZSJ00) "
          "values (:d, :b, :z, :j, :p, SERVER_DATE(), SERVER_TIME(), :fs, :fsmc, :je, '1', :zph, :yh, :dw, :op, :opn, "
          "(select BMBH00 from BM_YGBM00 where YGBH00 = :opk), 0, :jz, :yy, :shr, :shsj, SERVER_DATE(), SERVER_TIME())",
          {{":d", refund}, {":b", p.patient}, {":z", p.stay}, {":j", p.category}, {":p", paper.paperId}, {":fs", method},
           {":fsmc", methodName}, {":je", back.toVariant()}, {":zph", p.number}, {":yh", p.bank}, {":dw", p.unit},
           {":op", oper}, {":opn", c.text("AS_CZYXM0")}, {":opk", oper}, {":jz", kRefunded}, {":yy", c.text("AS_JFYY00")},
           {":shr", c.text("AS_JFSHR0")}, {":shsj", c.text("AS_JFSHSJ")}});
  db.exec("update ZY_BRJFB0 set JZDH00 = :jz, HSRQ00 = SERVER_DATE(), HSSJ00 = SERVER_TIME(), HSCZY0 = :op, "
          "HSCZXM = :opn where DJH000 = :d",
          {{":jz", kRefunded}, {":op", oper}, {":opn", c.text("AS_CZYXM0")}, {":d", doc}});
  StampPaperTakeBack(db, doc);
  const Money cash = method == kCashMethod ? back : Money();
  const Money card = method == kCardMethod ? back : Money();
  const Money transfer = method == kCashMethod ? Money() : back;
  db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = (select ZYH000 from ZY_BRXXB0 where ZYID00 = :z2), "
          "XM0000 = (select BRXM00 from BM_BRXXB0 where BRID00 = :b2), XB0000 = (select BRXB00 from BM_BRXXB0 where BRID00 = :b3), "
          "JFLBID = :j, ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = :zz, YHKJE0 = :yhk where PJH000 = :p",
          {{":b", p.patient}, {":z", p.stay}, {":z2", p.stay}, {":b2", p.patient}, {":b3", p.patient}, {":j", p.category},
           {":fs", method}, {":xj", cash.toVariant()}, {":zz", transfer.toVariant()}, {":yhk", card.toVariant()},
           {":p", paper.paperId}});
  c.set("AD_NEWDJH", refund);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

void voidPayment(ProcCall& c) {
  const qint64 doc = c.integer("AD_DJH000");
  const QString refusal =
      VoidDepositRow(c.db(), doc, {c.text("AS_JFYY00"), c.text("AS_JFSHR0"), c.text("AS_JFSHSJ")});
  if (!refusal.isEmpty()) return c.fail(refusal, QString("SP_ZY_BRYJJ0_ZUOFEI: DJH000=%1").arg(doc));
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

// Operation "1" reprints a settlement's invoice, "2" a deposit receipt, "4"
// a deposit-refund receipt, "3" a hand-in slip.
void reprintReceipt(ProcCall& c) {
  if (c.text("AS_CZBZ00") == "1") return ReprintSettlementInvoice(c);
  if (c.text("AS_CZBZ00") == "3") return ReprintHandInSlip(c);
  Database& db = c.db();
  const qint64 old = c.integer("AD_PJH000");
  const qint64 oper = c.integer("AD_CZY000");
  const QString operation = c.text("AS_CZBZ00");
  const QString detail = QString("SP_ZY_FPBD00_REG000: PJH000=%1 CZBZ00=%2").arg(old).arg(operation);
  if (operation != "2" && operation != "4") return c.fail(QString("不支持的票据补打类型[%1]!").arg(operation), detail);
  const int kind = operation == "2" ? kDepositReceipt : kRefundReceipt;
  // The payment first, then its paper: the order the refund and the void
  // lock them in, so no two corrections wait for each other in a circle.
  const QVariant doc = db.scalar("select min(DJH000) from ZY_BRJFB0 where PJH000 = :p", {{":p", old}});
  if (doc.isNull()) return c.fail(QStringLiteral("该票据没有对应的预交金记录或已补打,补打失败!"), detail);
  const Payment p = lockPayment(db, doc.toLongLong());
  if (!p.found || p.paper != old) return c.fail(QStringLiteral("该票据刚被补打,请重新查询后再操作!"), detail);
  if (p.flag == "2") return c.fail(QStringLiteral("您所要补打的预交金票据已作废,系统不能再进行票据补打!"), detail);
  if (p.cashier != oper) return c.fail(QStringLiteral("补打预交金票据需要原操作员进行补打,你的身份不合法!"), detail);
  QSqlQuery q = db.select(
      "select PLBH00, PJZT00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JFLBID, ZFFS00, XJJE00, ZZJE00, YHKJE0 "
      "from ZY_PJSYQK where PJH000 = :p for update",
      {{":p", old}});
  if (!q.next()) return c.fail(QString("系统中没有票据号为%1的票据,补打失败!").arg(old), detail);
  const QVariantList was = {q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                            q.value(7), q.value(8), q.value(9), q.value(10), q.value(11)};
  const int oldKind = q.value(0).toInt();
  const QString oldState = q.value(1).toString().trimmed();
  q.finish();
  if (oldState != "0") return c.fail(QStringLiteral("该票据已作废,不能再补打!"), detail);
  if (oldKind != kind) return c.fail(QStringLiteral("票据类型与补打类型不符,补打失败!"), detail);

  const DrawnPaper paper = DrawDepositPaper(db, kind, oper, c.text("AS_YJJXH0"));
  if (!paper.ok()) return c.fail(paper.refusal, detail);
  // The new paper carries what the old one did; the old one is voided and
  // points to it, and the payment now lies on the new one.
  db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JFLBID = :j, "
          "ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = :zz, YHKJE0 = :yhk, SFBD00 = 'Y' where PJH000 = :p",
          {{":b", was[0]}, {":z", was[1]}, {":zyh", was[2]}, {":xm", was[3]}, {":xb", was[4]}, {":j", was[5]},
           {":fs", was[6]}, {":xj", was[7]}, {":zz", was[8]}, {":yhk", was[9]}, {":p", paper.paperId}});
  TakeBackPaper(db, old, paper.paperId, oper);
  db.exec("update ZY_BRJFB0 set PJH000 = :p where DJH000 = :d", {{":p", paper.paperId}, {":d", doc.toLongLong()}});
  c.set("AD_NEWPJH", paper.paperId);
  c.set("AS_YHMSG0", QString());
  c.set("AS_SYSMSG", QString());
}

}  // namespace

QString VoidDepositRow(Database& db, qint64 doc, const DepositVoid& why) {
  const Payment p = lockMovedPayment(db, doc);
  if (!p.found) return QString("系统中没有流水号为%1的预交金记录,作废失败!").arg(doc);
  if (p.settlement != 0 || p.flag == "2")
    return QStringLiteral("该预交金已做过结算、退款或作废,系统不允许对该预交金信息进行作废!");
  const QVariant state = db.scalar("select PJZT00 from ZY_PJSYQK where PJH000 = :p for update", {{":p", p.paper}});
  if (state.toString().trimmed() != "0") return QStringLiteral("该预交金对应的票据已作废,非法操作!");
  if (const QString r = takeOutOfAccount(db, p, p.amount); !r.isEmpty()) return r;
  db.exec("update ZY_BRJFB0 set JFBZ00 = '2', JZDH00 = :jz, JFYY00 = :yy, JFSHR0 = :shr, JFSHSJ = :shsj, "
          "HSRQ00 = SERVER_DATE(), HSSJ00 = SERVER_TIME() where DJH000 = :d",
          {{":jz", kVoided}, {":yy", why.reason}, {":shr", why.approver}, {":shsj", why.approvedOn}, {":d", doc}});
  StampPaperTakeBack(db, doc);
  db.exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = :p", {{":p", p.paper}});
  // The money goes back too: a counter-row of the void's day on the same
  // paper, so that a hand-in counts the voided receipt as nothing, and a
  // receipt voided after its payment was handed in gives the money back in
  // the next one.
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
          "JFBZ00, ZPH000, ZPKHYH, ZPDWMC, ZPZH00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, JFYY00, JFSHR0, JFSHSJ, "
          "HSRQ00, HSSJ00, CZRQ00, CZSJ00) "
          "select :c, BRID00, ZYID00, JFLBID, PJH000, SERVER_DATE(), SERVER_TIME(), ZFFS00, ZFFSMC, 0 - JFJE00, '2', "
          "ZPH000, ZPKHYH, ZPDWMC, ZPZH00, JFCZY0, CZYXM0, CZYKS0, 0, JZDH00, JFYY00, JFSHR0, JFSHSJ, HSRQ00, HSSJ00, "
          "SERVER_DATE(), SERVER_TIME() from ZY_BRJFB0 where DJH000 = :d",
          {{":c", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":d", doc}});
  return {};
}

void registerDepositCorrections() {
  procs::registerProcedure({"SP_ZY_BRYJJ0_TK0000", refundReceipt, true, false});
  procs::registerProcedure({"SP_ZY_BRYJJ0_ZUOFEI", voidPayment, true, false});
  procs::registerProcedure({"SP_ZY_FPBD00_REG000", reprintReceipt, true, false});
}

}  // namespace his::schema::procedures
