// SP_ZY_ZYFYJS_CANCEL: takes one settlement of a stay not yet discharged
// back, inside the caller's transaction. The stay, its account and then the
// settlement are locked (the order every writer of a stay's money takes them
// in, so two desks queue instead of crossing); a settlement cancelled
// already, or a stay settled out ('4') or absconded ('5') meanwhile, is
// refused, so of two desks cancelling one settlement one cancels and the
// other is told.
//
// What the settlement did is undone from what it left: its charge documents
// and lines are open again; the deposits it took are open again and the
// account gets back what it gave (cash to the cash balance, the rest to the
// transfer balance, the pre-deducted balance less the self-paid part of the
// charges now open again); an annual settlement's stay ('6') is in the ward
// again. The money documents the settlement wrote itself are removed, unless
// a hand-in took them: those stay and get a counter-row of today. The
// deposit its money due back was booked as (YJJDJH) is voided while still
// open; otherwise the cancel is refused. The invoice paper is voided and the
// settlement marked cancelled (QXBZ00). A re-settlement reverses its old
// settlement the same way (resettle_procs.cpp), also after the discharge.
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

constexpr int kCashPayment = 1;

// The settlement's own money documents (one per payer part, its cash and
// transfer movements, the bank-card and bank-transfer refunds).
const char* const kOwnDocumentColumns[] = {"XJDJH0", "ZZTKDH", "TJDJH0", "GZDJH0", "SBZHDH", "SBTJDH", "JJDJH0",
                                           "SYDJH0", "SBDJH0", "BJDJH0", "GWYDJH", "YYZFDH", "YHKDJH", "YHZZDH"};

}  // namespace

void ReverseSettlementBooking(ProcCall& c, bool afterDischarge) {
  Database& db = c.db();
  const qint64 settlement = c.integer("AD_JZDH00");
  const qint64 oper = c.integer("AD_CZY000");
  const QString operName = c.text("AS_CZYXM0");
  const QString detail = QString("SP_ZY_ZYFYJS_CANCEL: JZDH00=%1").arg(settlement);

  // Whose settlement it is, then the stay and its account locked before the
  // settlement itself.
  QSqlQuery w = db.select(QStringLiteral("select ZYID00, BRID00, JFLBID from ZY_JZB000 where JZDH00 = :n"),
                          {{":n", settlement}});
  if (!w.next()) return c.fail(QStringLiteral("找不到该结算记录,不能取消结算!"), detail);
  const LockedStay locked = LockStayMoney(db, w.value(0).toLongLong());
  db.select(QStringLiteral("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update"),
            {{":b", w.value(1)}, {":j", w.value(2)}})
      .finish();
  w.finish();

  QStringList ownColumns;
  for (const char* col : kOwnDocumentColumns) ownColumns << QString::fromLatin1(col);
  QSqlQuery j = db.select(QStringLiteral("select ZYID00, BRID00, JFLBID, PJH000, coalesce(QXBZ00, '0'), "
                                         "coalesce(YJJDJH, 0), ") +
                              ownColumns.join(',') + QStringLiteral(" from ZY_JZB000 where JZDH00 = :n for update"),
                          {{":n", settlement}});
  if (!j.next()) return c.fail(QStringLiteral("找不到该结算记录,不能取消结算!"), detail);
  const qint64 stay = j.value(0).toLongLong(), patient = j.value(1).toLongLong();
  const int account = j.value(2).toInt();
  const qint64 paper = j.value(3).toLongLong();
  const bool cancelled = j.value(4).toString().trimmed() == QLatin1String("1");
  const qint64 redeposited = j.value(5).toLongLong();
  QList<qint64> own;
  for (int i = 0; i < ownColumns.size(); ++i)
    if (const qint64 d = j.value(6 + i).toLongLong(); d != 0) own << d;
  j.finish();
  // A re-settlement that finds its settlement gone says what it was doing.
  if (cancelled)
    return c.fail(afterDischarge ? QStringLiteral("该结算记录已经取消或重新结算,不能再重新结算!")
                                 : QStringLiteral("该结算记录已经取消,不能再次取消!"),
                  detail);

  if (!locked.found) return c.fail(QStringLiteral("找不到该病人的住院记录,不能取消结算!"), detail);
  const QString state = locked.state;
  if (!afterDischarge && (state == QLatin1String("4") || state == QLatin1String("5")))
    return c.fail(QStringLiteral("该病人已经办理出院,不能取消结算!"), detail);

  const Binds n{{":n", settlement}};
  // What the settled charges had pre-deducted from the account.
  const Money selfPaid =
      Money::fromVariant(db.scalar(QStringLiteral("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where JZDH00 = :n"), n));
  // AS_MXBZ00 "N" leaves the charge lines under the settlement: a caller
  // that only reads the documents' totals over this work and takes it back
  // is spared rewriting every line of a long stay.
  if (c.text("AS_MXBZ00") != QLatin1String("N"))
    db.exec(QStringLiteral("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n"), n);
  db.exec(QStringLiteral("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n"), n);

  // Its rows of money (its own documents and the deposits it took) locked in
  // document order, the order a hand-in takes payments in.
  db.select(QStringLiteral("select DJH000 from ZY_BRJFB0 where JZDH00 = :n order by DJH000 for update"), n).finish();
  // The money documents the settlement wrote itself.
  for (qint64 d : own) {
    QSqlQuery m = db.select(QStringLiteral("select coalesce(JKBID0, 0) from ZY_BRJFB0 where DJH000 = :d for update"),
                            {{":d", d}});
    if (!m.next()) continue;
    const bool handedIn = m.value(0).toLongLong() != 0;
    m.finish();
    if (!handedIn) {
      db.exec(QStringLiteral("delete from ZY_BRJFB0 where DJH000 = :d"), {{":d", d}});
      continue;
    }
    db.exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, "
                           "ZFFSMC, JFJE00, JFBZ00, ZPH000, ZPKHYH, ZPDWMC, ZPZH00, JFCZY0, CZYXM0, CZLX00, JKBID0, "
                           "JZDH00, CZRQ00, CZSJ00) "
                           "select :c, BRID00, ZYID00, JFLBID, PJH000, SERVER_DATE(), SERVER_TIME(), ZFFS00, ZFFSMC, "
                           "0 - JFJE00, JFBZ00, ZPH000, ZPKHYH, ZPDWMC, ZPZH00, :op, :opn, 'Q', 0, JZDH00, "
                           "SERVER_DATE(), SERVER_TIME() from ZY_BRJFB0 where DJH000 = :d"),
            {{":c", db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"))}, {":op", oper}, {":opn", operName}, {":d", d}});
  }

  // The deposits it took, back into the account.
  Money cash, transfer;
  QSqlQuery t = db.select(QStringLiteral("select DJH000, ZFFS00, JFJE00 from ZY_BRJFB0 where JZDH00 = :n and "
                                         "coalesce(CZLX00, ' ') <> 'Q' for update"),
                          n);
  QList<qint64> taken;
  while (t.next()) {
    if (own.contains(t.value(0).toLongLong())) continue;
    taken << t.value(0).toLongLong();
    (t.value(1).toInt() == kCashPayment ? cash : transfer) += Money::fromVariant(t.value(2));
  }
  t.finish();
  // A refund's new settlement took over the money its old one paid out at
  // the desk: that reopens as the account's, against the deposits.
  for (qint64 d : taken) {
    db.exec(QStringLiteral("update ZY_BRJFB0 set JZDH00 = 0, JFLBID = :j, HSRQ00 = null, HSSJ00 = null, HSCZY0 = null, "
                           "HSCZXM = null where DJH000 = :d"),
            {{":j", account}, {":d", d}});
    StampPaperTakeBack(db, d);
  }
  db.exec(QStringLiteral("update ZY_BRZHXX set XJYE00 = XJYE00 + :x, ZZYE00 = ZZYE00 + :t, ZYE000 = ZYE000 + :all, "
                         "YKZYE0 = coalesce(YKZYE0, ZYE000) + :yk where BRID00 = :b and JFLBID = :j"),
          {{":x", cash.toVariant()}, {":t", transfer.toVariant()}, {":all", (cash + transfer).toVariant()},
           {":yk", (cash + transfer - selfPaid).toVariant()}, {":b", patient}, {":j", account}});

  // The money due back it booked as a new deposit was never paid out: that
  // deposit goes with it, voided, while still open; once settled, refunded
  // or voided the money has gone on and the settlement stays.
  if (redeposited != 0) {
    const QString refused = VoidDepositRow(db, redeposited, {QStringLiteral("取消结算"), operName, QString()});
    if (!refused.isEmpty())
      return c.fail(QString("该结算的退款已转为预交金[%1],该预交金已结算、退款或作废,不能取消结算!").arg(redeposited),
                    detail + QStringLiteral(": ") + refused);
  }

  if (state == QLatin1String("6"))
    db.exec(QStringLiteral("update ZY_BRXXB0 set BRZT00 = '2' where ZYID00 = :z"), {{":z", stay}});
  if (paper != 0) {
    db.exec(QStringLiteral("update ZY_PJSYQK set PJZT00 = '1', OLDPJH = :n where PJH000 = :p or FZPJH0 = :p2"),
            {{":n", settlement}, {":p", paper}, {":p2", paper}});
    StampPaperTakenBack(db, paper, oper, true);
  }
  db.exec(QStringLiteral("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = SERVER_DATE(), QXSJ00 = SERVER_TIME(), "
                         "QXCZY0 = :op, QXCZXM = :opn where JZDH00 = :n"),
          {{":op", oper}, {":opn", operName}, {":n", settlement}});
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

void registerSettleCancelProcedures() {
  procs::registerProcedure({"SP_ZY_ZYFYJS_CANCEL", [](ProcCall& c) { ReverseSettlementBooking(c, false); }, false, false});
}

}  // namespace his::schema::procedures
