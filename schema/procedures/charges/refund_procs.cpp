// The refund of settled charges, inside the caller's transaction (none of
// them commits; the refund desk commits once when all of them went through).
//
// The first four register one approved item each under the refund document
// number AD_NEWDJH: its counter-lines charged as lines of that document with
// the shares of the settled lines they reverse, the reversal marked as
// charged on it and the reversed lines marked. An item refunded meanwhile
// (no reversal left open, a line no longer 'Z') is refused.
//   SP_ZY_TKJZ00_CFREG0    the reversing prescriptions of one prescription (AS_BCCFH0)
//   SP_ZY_TKJZ00_YJREG0    the reversing orders of one medical-tech order (AD_CXDJH0)
//   SP_ZY_YPYZ00_YZREG0    the ward's returns of one batch (AS_YPQLPC)
//   SP_ZY_TKJZ00_REG000_ADD000  one line the desk entered (AD_MXID00), in full
// SP_ZY_TKJZ00_REG000 then settles the rest: the stay, its account and the
// settlement AD_JZDH00 locked in that order; a settlement taken back or
// replaced already is refused, so of two desks refunding one settlement one
// lands. The refund document is written from its lines, and a new
// settlement AD_NEWJZH takes the old one's documents, the refund document
// and the deposits it had taken: its amounts are the old ones plus the
// refund's, its invoice items are written again, its paper is drawn for the
// serial AS_YJJXH0 and the old one's paper voided (PJZT00 '1', NEWPJH), and
// the money the refund moves is one cash entry (ZFFS00 1, AD_ZFDJH0) of the
// new settlement: the new patient's part less the old. The old settlement is marked replaced
// (QXBZ00 '1', the new one's CXJZDH names it).
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/procedures/charges/counter_lines.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

constexpr int kInvoicePaper = 3;

// The refund document the item goes under; 0 is refused.
bool refundDocumentGiven(ProcCall& c, const QString& detail) {
  if (c.integer("AD_NEWDJH") > 0) return true;
  c.fail(QStringLiteral("退款单据号不正确!"), detail);
  return false;
}

// The document of the reversed item, locked, and settled: an unsettled one
// is corrected, not refunded.
bool lockSettled(ProcCall& c, qint64 document, LockedDocument* d, const QString& detail) {
  *d = lockDocument(c.db(), document);
  if (!d->found) {
    c.fail(QStringLiteral("退款项目的记账单据不存在!"), detail);
    return false;
  }
  if (!d->settled) {
    c.fail(QStringLiteral("该项目的费用尚未结算,请做更正处理!"), detail);
    return false;
  }
  return true;
}

void refundPrescription(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  const qint64 into = c.integer("AD_NEWDJH");
  bool numeric = false;
  const qint64 reversed = c.text("AS_BCCFH0").toLongLong(&numeric);
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_CFREG0: BCCFH0=%1 NEWDJH=%2").arg(c.text("AS_BCCFH0")).arg(into);
  if (!refundDocumentGiven(c, detail)) return;
  const qint64 document =
      numeric ? db.scalar("select DJH000 from YF_ZYCF00 where CFLSH0 = :s", {{":s", reversed}}).toLongLong() : 0;
  if (document == 0) return c.fail(QStringLiteral("被冲销的处方不存在或未记账!"), detail);
  LockedDocument d;
  if (!lockSettled(c, document, &d, detail)) return;
  QSqlQuery a = db.select("select CFLSH0 from YF_ZYCF00 where BCCFH0 = :s and CFZT00 in ('0', '5') order by CFLSH0 for update",
                          {{":s", reversed}});
  QList<qint64> reversals;
  while (a.next()) reversals << a.value(0).toLongLong();
  a.finish();
  if (reversals.isEmpty()) return c.fail(QStringLiteral("该处方的冲销处方已经退款,不能重复退款!"), detail);
  for (const qint64 r : reversals) {
    QSqlQuery l = db.select("select YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00 from YF_ZYCFMX "
                            "where CFLSH0 = :r order by CFID00",
                            {{":r", r}});
    const std::vector<CounterLine> lines = readCounterLines(l, r, QStringLiteral("Y"));
    if (lines.empty()) return c.fail(QStringLiteral("冲销处方%1没有明细,不能退款!").arg(r), detail);
    chargeByItem(db, document, into, d, lines, who);
    db.exec("update YF_ZYCF00 set CFZT00 = '1', DJH000 = :d where CFLSH0 = :r", {{":d", into}, {":r", r}});
  }
}

void refundMedicalOrder(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  const qint64 into = c.integer("AD_NEWDJH"), reversed = c.integer("AD_CXDJH0");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_YJREG0: CXDJH0=%1 NEWDJH=%2").arg(reversed).arg(into);
  if (!refundDocumentGiven(c, detail)) return;
  const qint64 document = db.scalar("select SFDJH0 from YJ_YW0000 where YJDJH0 = :n", {{":n", reversed}}).toLongLong();
  if (document == 0) return c.fail(QStringLiteral("被冲销的医技单据不存在或未记账!"), detail);
  LockedDocument d;
  if (!lockSettled(c, document, &d, detail)) return;
  QSqlQuery a = db.select("select YJDJH0 from YJ_YW0000 where CXDJH0 = :n and SFDJH0 = 0 order by YJDJH0 for update",
                          {{":n", reversed}});
  QList<qint64> reversals;
  while (a.next()) reversals << a.value(0).toLongLong();
  a.finish();
  if (reversals.isEmpty()) return c.fail(QStringLiteral("该医技单据的冲销单据已经退款,不能重复退款!"), detail);
  for (const qint64 r : reversals) {
    QSqlQuery l = db.select("select a.SFXMID, a.XMMC00, a.XMGG00, a.DW0000, COALESCE(m.XMDJ00, a.SFJE00, 0), m.XMSL00 "
                            "from YJ_YWMX00 m join BM_YYSFXM a on a.SFXMID = m.SFXMID where m.YJDJH0 = :n "
                            "order by m.YJMXID",
                            {{":n", r}});
    const std::vector<CounterLine> lines = readCounterLines(l, r, QStringLiteral("N"));
    if (lines.empty()) return c.fail(QStringLiteral("医技冲销单据%1没有收费项目,不能退款!").arg(r), detail);
    chargeByItem(db, document, into, d, lines, who);
    db.exec("update YJ_YW0000 set SFDJH0 = :d where YJDJH0 = :n", {{":d", into}, {":n", r}});
  }
}

void refundWardReturn(ProcCall& c) {
  Database& db = c.db();
  const Correction who = correctionOf(c);
  const qint64 into = c.integer("AD_NEWDJH");
  bool numeric = false;
  const qint64 batch = c.text("AS_YPQLPC").toLongLong(&numeric);
  const QString detail = QStringLiteral("SP_ZY_YPYZ00_YZREG0: YPQLPC=%1 NEWDJH=%2").arg(c.text("AS_YPQLPC")).arg(into);
  if (!refundDocumentGiven(c, detail)) return;
  const qint64 document = numeric ? returnedDocument(db, batch) : 0;
  if (document == 0) return c.fail(QStringLiteral("退药申请所退的药品不存在或未记账!"), detail);
  LockedDocument d;
  if (!lockSettled(c, document, &d, detail)) return;
  if (chargeReturnBatch(db, batch, document, into, d, who, false) == 0)
    return c.fail(QStringLiteral("该退药申请已经退款,不能重复退款!"), detail);
}

void refundDeskLine(ProcCall& c) {
  Database& db = c.db();
  Correction who;
  who.approver = c.text("AS_SHRXM0");
  who.reason = c.text("AS_SHRYY0");
  const qint64 into = c.integer("AD_NEWDJH"), line = c.integer("AD_MXID00");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000: MXID00=%1 NEWDJH=%2").arg(line).arg(into);
  if (!refundDocumentGiven(c, detail)) return;
  const qint64 document = db.scalar("select DJH000 from ZY_FYMX00 where MXID00 = :m", {{":m", line}}).toLongLong();
  if (document == 0) return c.fail(QStringLiteral("该费用明细不存在!"), detail);
  LockedDocument d;
  if (!lockSettled(c, document, &d, detail)) return;
  const QVariantList m = db.firstRowKept("select CXBZ00, SFYDJ0 from ZY_FYMX00 where MXID00 = :m for update", {{":m", line}});
  if (m.value(1).toString().trimmed() != QLatin1String("1"))
    return c.fail(QStringLiteral("您所选择的退款的项目不是收费处登记的,请重新选择项目进行退款!"), detail);
  if (m.value(0).toString().trimmed() != QLatin1String("Z"))
    return c.fail(QStringLiteral("您所选择的退款的项目已被退款,请重新选择项目进行退款!"), detail);
  reverseLineInFull(db, line, into, who);
}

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
  if (c.text("AS_SFYB00") == QLatin1String("Y"))
    return c.fail(QStringLiteral("医保病人的退款须由医保中心冲销后重新结算!"), detail);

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

  // The refund document from the lines the items put under it.
  if (refund <= 0 || db.scalar("select count(*) from ZY_BRFY00 where DJH000 = :d", {{":d", refund}}).toInt() > 0)
    return c.fail(QStringLiteral("退款单据号不正确!"), detail);
  QSqlQuery t = db.select("select count(*), sum(HJJE00), sum(ZFJE00), sum(JZJE00), sum(GFJE00) from ZY_FYMX00 "
                          "where DJH000 = :d and ZYID00 = :z",
                          {{":d", refund}, {":z", stay}});
  t.next();
  const int lines = t.value(0).toInt();
  const Money total = Money::fromVariant(t.value(1)), selfPaid = Money::fromVariant(t.value(2)),
              billed = Money::fromVariant(t.value(3)), other = Money::fromVariant(t.value(4));
  t.finish();
  if (lines == 0) return c.fail(QStringLiteral("没有退款的项目,不能退款!"), detail);
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, HJJE00, "
          "ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CXDJH0, CZRQ00, CZSJ00) values (:d, :z, :b, :zyh, :xm, :j, :fb, "
          "0, '0', '0', :hj, :zf, :jz, :gf, :op, :opn, :ks, :old, SERVER_DATE(), SERVER_TIME())",
          {{":d", refund}, {":z", stay}, {":b", patient}, {":zyh", j.value(3)}, {":xm", c.text("AS_XM0000")},
           {":j", account}, {":fb", j.value(4)}, {":hj", total.toVariant()}, {":zf", selfPaid.toVariant()},
           {":jz", billed.toVariant()}, {":gf", other.toVariant()}, {":op", oper}, {":opn", operName},
           {":ks", c.integer("AD_CZYKS0")}, {":old", old}});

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
  // A stay that is not insured pays all of its charges itself.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const qint64 cashDoc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const Money newPart = oldPart + total;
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
          {{":n", settlement}, {":dtotal", total.toVariant()}, {":dpart", total.toVariant()},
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
  // The deposits it took go with it; the money the old one moved at the
  // desk stays its own (it crossed the desk then).
  db.select("select DJH000 from ZY_BRJFB0 where JZDH00 = :old and JFLBID = :j order by DJH000 for update",
            {{":old", old}, {":j", account}})
      .finish();
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where JZDH00 = :old and JFLBID = :j",
          {{":n", settlement}, {":old", old}, {":j", account}});
  WriteSettlementItems(db, settlement);

  // The papers: the old one voided for the new one.
  if (oldPaper != 0)
    db.exec("update ZY_PJSYQK set PJZT00 = '1', NEWPJH = :p where PJH000 = :o or FZPJH0 = :o2",
            {{":p", paper}, {":o", oldPaper}, {":o2", oldPaper}});
  if (paper != 0)
    db.exec("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb, JZDH00 = :n, "
            "JFLBID = :j, XJJE00 = :hj, OLDPJH = :o where PJH000 = :p",
            {{":b", patient}, {":z", stay}, {":zyh", j.value(3)}, {":xm", c.text("AS_XM0000")},
             {":xb", c.text("AS_XB0000")}, {":n", settlement}, {":j", account}, {":hj", newPart.toVariant()},
             {":o", oldPaper}, {":p", paper}});
  db.exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = SERVER_DATE(), QXSJ00 = SERVER_TIME(), QXCZY0 = :op, "
          "QXCZXM = :opn where JZDH00 = :old",
          {{":op", oper}, {":opn", operName}, {":old", old}});
  // The money that crosses the desk: the new patient's part less the old.
  WriteSettlementMoney(db, settlement, false);

  c.set("AD_NEWJZH", settlement);
  c.set("AD_ZFDJH0", cashDoc);
  for (const char* out : {"AD_GRDJH0", "AD_TJDJH0", "AD_SBZHDH", "AD_SBTJDH", "ad_JJDJH0", "ad_SYDJH0", "ad_SBDJH0",
                          "ad_BJDJH0", "ad_GWYDJH", "ad_YYZFDH"})
    c.set(QString::fromLatin1(out), 0);
}

}  // namespace

void registerRefundProcedures() {
  procs::registerProcedure({"SP_ZY_TKJZ00_CFREG0", refundPrescription, false, false});
  procs::registerProcedure({"SP_ZY_TKJZ00_YJREG0", refundMedicalOrder, false, false});
  procs::registerProcedure({"SP_ZY_YPYZ00_YZREG0", refundWardReturn, false, false});
  procs::registerProcedure({"SP_ZY_TKJZ00_REG000_ADD000", refundDeskLine, false, false});
  procs::registerProcedure({"SP_ZY_TKJZ00_REG000", refundSettlement, false, false});
}

}  // namespace his::schema::procedures
