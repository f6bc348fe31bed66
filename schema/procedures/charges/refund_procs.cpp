// SP_ZY_TKJZ00_REG000, inside the caller's transaction (the refund desk
// commits once when all of it went through): after the refund items were
// registered under the refund document AD_NEWDJH (SP_ZY_TKJZ00_CFREG0,
// _YJREG0, SP_ZY_YPYZ00_YZREG0 and SP_ZY_TKJZ00_REG000_ADD000 of the
// re-settlement), it settles the rest: the stay, its account and the
// settlement AD_JZDH00 locked in that order; a settlement taken back or
// replaced already is refused, so of two desks refunding one settlement one
// lands. A new settlement AD_NEWJZH takes the old one's documents, the refund
// document and the deposits it had taken: its amounts are the old ones plus
// the refund's, its invoice items are written again, its paper is drawn for
// the serial AS_YJJXH0 and the old one's paper voided (PJZT00 '1', NEWPJH),
// and the money the refund moves is one cash entry (ZFFS00 1, AD_ZFDJH0) of
// the new settlement: the new patient's part less the old (an insured
// stay's part moves by the self-paid part of what is refunded; its payer
// parts get new documents for the insurer's answer). The old
// settlement is marked replaced (QXBZ00 '1', the new one's CXJZDH names it).
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

constexpr int kInvoicePaper = 3;

// The columns of the new settlement that do not come over from the old one.
struct Override {
  const char* column;
  const char* value;  // an expression over the old row and the binds below
};
const Override kNewSettlement[] = {
    {"JZDH00", ":n"},
    {"BRZJE0", "BRZJE0 + :dtotal"},
    {"HJJE00", "HJJE00 + :dpart"},
    {"ZFJE00", "ZFJE00 + :dself"},
    {"JZJE00", "JZJE00 + :dbilled"},
    {"GFJE00", "GFJE00 + :dother"},
    {"PJH000", ":pj"},
    {"FZPJH0", "null"},
    {"JZRQ00", "SERVER_DATE()"},
    {"JZSJ00", "SERVER_TIME()"},
    {"JZY000", ":op"},
    {"JZYXM0", ":opn"},
    {"JZYKS0", ":ks"},
    {"CXJZDH", ":old"},
    {"XJYE00", ":due"},
    {"ZZYE00", "0"},
    {"XJFKJE", ":owed"},
    {"CYYSK0", ":owed"},
    {"CYYTK0", ":back"},
    {"XJDJH0", ":cash"},
    {"ZZTKDH", "0"},
    {"YHKTKJ", "0"},
    {"YHKDJH", "0"},
    {"YHZZJE", "0"},
    {"YHZZDH", "0"},
    {"YJJDJH", "0"},
    {"QXBZ00", "'0'"},
    {"QXRQ00", "null"},
    {"QXSJ00", "null"},
    {"QXCZY0", "null"},
    {"QXCZXM", "null"},
};

void refundSettlement(ProcCall& c) {
  Database& db = c.db();
  const qint64 old = c.integer("AD_JZDH00"), refund = c.integer("AD_NEWDJH"), oper = c.integer("AD_CZY000");
  const QString operName = c.text("AS_CZYXM0");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_REG000: JZDH00=%1 NEWDJH=%2").arg(old).arg(refund);
  const bool insured = c.text("AS_SFYB00") == QLatin1String("Y");

  // Whose settlement it is, then the stay, the account and the settlement
  // locked in the order every writer of a stay's money takes them.
  const QVariantList owner = db.firstRowKept("select ZYID00, BRID00, JFLBID from ZY_JZB000 where JZDH00 = :n", {{":n", old}});
  if (owner.isEmpty()) return c.fail(QStringLiteral("找不到该结算记录,不能退款!"), detail);
  const qint64 stay = owner.value(0).toLongLong(), patient = owner.value(1).toLongLong();
  const int account = owner.value(2).toInt();
  LockStayMoney(db, stay);
  if (account != 0)
    db.select("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = :j for update", {{":b", patient}, {":j", account}})
        .finish();
  const QVariantList j = db.firstRowKept("select coalesce(QXBZ00, '0'), PJH000, HJJE00, ZYH000, FBBH00 from ZY_JZB000 "
                                         "where JZDH00 = :n for update",
                                         {{":n", old}});
  if (j.value(0).toString().trimmed() == QLatin1String("1"))
    return c.fail(QStringLiteral("该结算已经取消或重新结算,不能退款!"), detail);
  const qint64 oldPaper = j.value(1).toLongLong();
  const Money oldPart = Money::fromVariant(j.value(2));

  // The refund document the items wrote, summed from its lines.
  if (refund <= 0 || db.scalar("select count(*) from ZY_BRFY00 where DJH000 = :d and ZYID00 = :z and JZDH00 = 0",
                               {{":d", refund}, {":z", stay}})
                             .toInt() == 0)
    return c.fail(QStringLiteral("没有退款的项目,不能退款!"), detail);
  QSqlQuery t = db.select("select sum(HJJE00), sum(ZFJE00), sum(JZJE00), sum(GFJE00) from ZY_FYMX00 where DJH000 = :d",
                          {{":d", refund}});
  t.next();
  const Money total = Money::fromVariant(t.value(0)), selfPaid = Money::fromVariant(t.value(1)),
              billed = Money::fromVariant(t.value(2)), other = Money::fromVariant(t.value(3));
  t.finish();
  // The refund document leaves the unsettled charges: the pre-deducted
  // balance its lines gave back goes with it.
  if (account != 0)
    db.exec("update ZY_BRZHXX set YKZYE0 = coalesce(YKZYE0, ZYE000) + :zf where BRID00 = :b and JFLBID = :j",
            {{":zf", selfPaid.toVariant()}, {":b", patient}, {":j", account}});

  // The new settlement's paper, drawn for the serial the desk showed.
  qint64 paper = 0;
  const QString serial = c.text("AS_YJJXH0");
  if (!serial.isEmpty() && serial != QLatin1String("0")) {
    PaperDraw draw;
    draw.kind = kInvoicePaper;
    draw.holder = oper;
    draw.serial = serial;
    draw.fromStock = db.scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_PJHSC0' limit 1").toString().trimmed() ==
                     QLatin1String("1");
    const DrawnPaper drawn = DrawPaper(db, draw);
    if (!drawn.ok()) return c.fail(drawn.refusal, detail);
    paper = drawn.paperId;
  }

  // The new settlement: the old row with its amounts moved by the refund's.
  // A stay that is not insured pays all of its charges itself; an insured
  // one gets back the self-paid part of what is refunded, the insurer's
  // part being taken back and charged anew at the insurer.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const qint64 cashDoc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const Money newPart = oldPart + (insured ? selfPaid : total);
  const Money dueBack = oldPart - newPart;
  QSqlQuery shape = db.select("select * from ZY_JZB000 where 1 = 0");
  const QSqlRecord columns = shape.record();
  shape.finish();
  QStringList names, values;
  for (int i = 0; i < columns.count(); ++i) {
    const QString name = columns.fieldName(i).toUpper();
    requireSqlName(name);
    QString value = name;
    for (const Override& o : kNewSettlement)
      if (name == QLatin1String(o.column)) value = QString::fromLatin1(o.value);
    names << name;
    values << value;
  }
  db.exec("insert into ZY_JZB000 (" + names.join(", ") + ") select " + values.join(", ") +
              " from ZY_JZB000 where JZDH00 = :old",
          {{":n", settlement}, {":dtotal", total.toVariant()}, {":dpart", (newPart - oldPart).toVariant()},
           {":dself", selfPaid.toVariant()}, {":dbilled", billed.toVariant()}, {":dother", other.toVariant()},
           {":pj", paper}, {":op", oper}, {":opn", operName}, {":ks", c.integer("AD_CZYKS0")}, {":old", old},
           {":due", dueBack.toVariant()}, {":owed", std::max(Money(), -dueBack).toVariant()},
           {":back", std::max(Money(), dueBack).toVariant()}, {":cash", cashDoc}});

  // Its documents, lines and deposits: the old settlement's and the refund's.
  const Binds moved{{":n", settlement}, {":old", old}};
  db.exec("update ZY_BRFY00 set JZDH00 = :n where JZDH00 = :old", moved);
  db.exec("update ZY_FYMX00 set JZDH00 = :n where JZDH00 = :old", moved);
  db.exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", refund}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", refund}});
  db.exec("update ZY_JZB000 set QSDJH0 = (select min(DJH000) from ZY_BRFY00 where JZDH00 = :n), "
          "ZZDJH0 = (select max(DJH000) from ZY_BRFY00 where JZDH00 = :n2) where JZDH00 = :n3",
          {{":n", settlement}, {":n2", settlement}, {":n3", settlement}});
  // The deposits it took go with it, and so does the money the old one
  // moved at the desk (its day and hand-in stay as they were): the new
  // settlement stands for all of it, so that taking it back later reopens
  // the deposits less what was paid out then.
  db.select("select DJH000 from ZY_BRJFB0 where JZDH00 = :old order by DJH000 for update", {{":old", old}}).finish();
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where JZDH00 = :old", {{":n", settlement}, {":old", old}});
  WriteSettlementItems(db, settlement);

  // The papers: the old one voided for the new one.
  if (oldPaper != 0)
    TakeBackPaper(db, oldPaper, paper, oper, true);
  if (paper != 0)
    db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JZDH00 = :n, "
            "JFLBID = :j, XJJE00 = :hj, OLDPJH = :o where PJH000 = :p",
            {{":b", patient}, {":z", stay}, {":zyh", j.value(3)}, {":xm", c.text("AS_XM0000")},
             {":xb", c.text("AS_XB0000")}, {":n", settlement}, {":j", account}, {":hj", newPart.toVariant()},
             {":o", oldPaper}, {":p", paper}});
  WritePaperLines(db, paper, settlement);
  db.exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = SERVER_DATE(), QXSJ00 = SERVER_TIME(), QXCZY0 = :op, "
          "QXCZXM = :opn where JZDH00 = :old",
          {{":op", oper}, {":opn", operName}, {":old", old}});
  // The money that crosses the desk: the new patient's part less the old.
  WriteSettlementMoney(db, settlement, false);
  // Written, the new settlement takes over what the old one gave back too:
  // it stands for all of the money, as its rows (the old settlement's moved
  // over and the refund's) do.
  db.exec("update ZY_JZB000 set XJYE00 = XJYE00 + (select coalesce(XJYE00, 0) from ZY_JZB000 where JZDH00 = :old), "
          "ZZYE00 = (select coalesce(ZZYE00, 0) from ZY_JZB000 where JZDH00 = :old2) where JZDH00 = :n",
          {{":old", old}, {":old2", old}, {":n", settlement}});

  c.set("AD_NEWJZH", settlement);
  c.set("AD_ZFDJH0", cashDoc);
  // The payer parts of an insured stay's new settlement get documents of
  // their own, which the insurer's answer is booked under.
  for (const char* out : {"AD_GRDJH0", "AD_TJDJH0", "AD_SBZHDH", "AD_SBTJDH", "ad_JJDJH0", "ad_SYDJH0", "ad_SBDJH0",
                          "ad_BJDJH0", "ad_GWYDJH", "ad_YYZFDH"})
    c.set(QString::fromLatin1(out), insured ? db.nextVal("SQ_ZY_BRJFB0_DJH000") : qint64(0));
}

}  // namespace

void registerRefundProcedures() {
  procs::registerProcedure({"SP_ZY_TKJZ00_REG000", refundSettlement, false, false});
}

}  // namespace his::schema::procedures
