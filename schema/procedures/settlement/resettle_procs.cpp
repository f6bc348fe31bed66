// The bookings of a re-settlement, each inside the caller's transaction
// (none commits; each fails through AS_YHMSG0):
//
// SP_ZY_TKJZ00_REG000_ADD000  the refund of one settled charge line: a line
//     of the opposite amounts on the refund document AD_NEWDJH, the line
//     marked refunded (CXBZ00 '-').
// SP_ZY_TKJZ00_CFREG0  the refund of a reversed prescription: its reversing
//     prescriptions awaiting refund charged on the refund document, their
//     drug lines (or, without lines, their total) as lines of money back,
//     each marked charged (CFZT00 '1', DJH000 the refund document).
// SP_ZY_TKJZ00_YJREG0  the same for the reversing medical-tech orders of a
//     reversed order (SFDJH0 the refund document).
// SP_ZY_YPYZ00_YZREG0  the refund of a ward's drug return (a YPQLPC batch):
//     one line of its count at its price, the return marked charged
//     (QLZT00 '1', DJH000 the refund document).
// SP_ZY_CXJS00_REG001  the old settlement of a re-settlement taken back as
//     SP_ZY_ZYFYJS_CANCEL takes a settlement back, also after the discharge
//     (AS_MXBZ00 "N": its charge lines left as they are, for a read of the
//     totals taken back at once).
// SP_ZY_CXJS00_TCYJJ0  what a re-settlement gives back beyond the settlement
//     it replaced (AD_TCJE00, the difference of their money due back by
//     SF_ZY_CXJS00_JE0000; below 0 what the patient owes) goes through the
//     deposit account instead of the settlement's cash: the new settlement
//     takes a deposit movement of it and so gives back what the old one gave.
//     Money back is paid out as a deposit refund on its paper, or, with
//     ZY_BRCXTHXJSFCRZH set and not "N", kept in the account as an open
//     deposit (no paper: it never crosses the desk); money owed is paid in
//     as a deposit on its paper. AD_TCDJH0 the movement the cashier's
//     receipt names (the open deposit when kept), 0 when the two agree.
//
// An item refunded already, or neither awaiting approval nor confirmed, is
// refused, so that of two desks refunding one item one does. The refund
// document's row (ZY_BRFY00) is written with its first line and summed again
// with each; the account's pre-deducted balance gets back what the lines
// give back, as charge entry takes it off. A line of money back is shared
// between the patient and the insurer as the item's lines on the refunded
// document were.
#include <QSqlQuery>

#include "charges/charge_amounts.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/charges/counter_lines.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/procedures.h"
#include "schema/procedures/settlement/settlement_procs.h"

namespace his::schema::procedures {

namespace {

// A line of money back on the refund document; amounts and counts are
// negative whatever sign the source keeps them in.
struct RefundLine {
  QVariant item;
  QString name, strength, unit, drug = QStringLiteral("N");
  Money price, quantity, amount, selfPaid, billed, other;
};

Money Back(const Money& m) { return m > Money() ? -m : m; }

// The refund document's row: written from `source` (the charge document the
// refunded item came from) with the first line, its totals summed again
// after each; the account's pre-deducted balance follows its self-paid part.
void AddRefundLines(Database& db, qint64 document, qint64 source, const std::vector<RefundLine>& lines, ProcCall& c) {
  QSqlQuery s = db.select(QStringLiteral("select ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, YEXM00 from ZY_BRFY00 "
                                         "where DJH000 = :d"),
                          {{":d", source}});
  if (!s.next()) return c.fail(QStringLiteral("找不到退款项目的费用单据,不能退款!"), QStringLiteral("DJH000=%1").arg(source));
  const QVariantList who{s.value(0), s.value(1), s.value(2), s.value(3), s.value(4), s.value(5), s.value(6)};
  s.finish();
  Money selfPaid;
  for (RefundLine l : lines) {
    // The money goes back as the item was paid: an insured stay's patient
    // gets back the self-paid part of it, the insurer the rest.
    if (l.item.isValid() && !l.item.isNull()) {
      QSqlQuery paid = db.select(QStringLiteral("select sum(HJJE00), sum(ZFJE00), sum(JZJE00) from ZY_FYMX00 "
                                                "where DJH000 = :d and XMBH00 = :xm and HJJE00 > 0"),
                                 {{":d", source}, {":xm", l.item}});
      if (paid.next()) {
        const SharedAmount share = ShareLike(l.amount, Money::fromVariant(paid.value(0)), Money::fromVariant(paid.value(1)),
                                             Money::fromVariant(paid.value(2)));
        l.selfPaid = share.selfPaid;
        l.billed = share.billed;
        l.other = share.other;
      }
      paid.finish();
    }
    // Each refund line keeps who refunded it, who approved it and why, as a
    // correction's counter-line does: the change audit reads them there.
    db.exec(QStringLiteral("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMGG00, "
                           "XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, SFYDJ0, CXBZ00, JMBZ00, JMJE00, JZDH00, "
                           "YEXM00, SFYP00, CZRQ00, CZSJ00, CZYXM0, CXPJR0, CXYY00) values (:id, :d, :zy, :br, :zyh, :xm, "
                           ":mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, '1', '-', '0', 0, 0, :ye, :yp, SERVER_DATE(), "
                           "SERVER_TIME(), :czy, :shr, :yy)"),
            {{":id", db.nextVal(QStringLiteral("SQ_ZY_FYMX00_MXID00"))}, {":d", document}, {":zy", who[0]},
             {":br", who[1]}, {":zyh", who[2]}, {":xm", l.item}, {":mc", l.name}, {":gg", l.strength},
             {":dw", l.unit}, {":dj", l.price.toVariant()}, {":sl", l.quantity.toVariant()},
             {":hj", l.amount.toVariant()}, {":zf", l.selfPaid.toVariant()}, {":jz", l.billed.toVariant()},
             {":gf", l.other.toVariant()}, {":ye", who[6]}, {":yp", l.drug}, {":czy", c.text("AS_CZYXM0")},
             {":shr", c.text("AS_SHRXM0")}, {":yy", c.text("AS_SHRYY0")}});
    selfPaid += l.selfPaid;
  }
  if (db.scalar(QStringLiteral("select count(*) from ZY_BRFY00 where DJH000 = :d"), {{":d", document}}).toInt() == 0)
    db.exec(QStringLiteral("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, "
                           "YBDJH0, YBFSDH, HJJE00, ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, YEXM00, CZRQ00, "
                           "CZSJ00) values (:d, :zy, :br, :zyh, :xm, :lb, :fb, 0, '0', '0', 0, 0, 0, 0, :czy, :czyxm, "
                           ":ks, :ye, SERVER_DATE(), SERVER_TIME())"),
            {{":d", document}, {":zy", who[0]}, {":br", who[1]}, {":zyh", who[2]}, {":xm", who[3]}, {":lb", who[4]},
             {":fb", who[5]}, {":czy", c.integer("AD_CZY000")}, {":czyxm", c.text("AS_CZYXM0")},
             {":ks", c.integer("AD_CZYKS0")}, {":ye", who[6]}});
  db.exec(QStringLiteral("update ZY_BRFY00 set HJJE00 = (select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where DJH000 = :d), "
                         "ZFJE00 = (select coalesce(sum(ZFJE00), 0) from ZY_FYMX00 where DJH000 = :d2), "
                         "JZJE00 = (select coalesce(sum(JZJE00), 0) from ZY_FYMX00 where DJH000 = :d3), "
                         "GFJE00 = (select coalesce(sum(GFJE00), 0) from ZY_FYMX00 where DJH000 = :d4) where DJH000 = :d5"),
          {{":d", document}, {":d2", document}, {":d3", document}, {":d4", document}, {":d5", document}});
  if (who[4].toInt() != 0)
    db.exec(QStringLiteral("update ZY_BRZHXX set YKZYE0 = coalesce(YKZYE0, ZYE000) - :zf where BRID00 = :br and JFLBID = :lb"),
            {{":zf", selfPaid.toVariant()}, {":br", who[1]}, {":lb", who[4]}});
}

void Done(ProcCall& c) {
  c.set(QStringLiteral("AS_YHMSG0"), QString());
  c.set(QStringLiteral("AS_SYSMSG"), QString());
}

// Awaiting refund: listed for approval, or confirmed for the refund.
bool PrescriptionAwaits(const QString& state) {
  return state == QLatin1String("0") || state == QLatin1String("5") || state == QLatin1String("7");
}

void refundChargeLine(ProcCall& c) {
  Database& db = c.db();
  const qint64 line = c.integer("AD_MXID00"), document = c.integer("AD_NEWDJH");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000: MXID00=%1 NEWDJH=%2").arg(line).arg(document);
  QSqlQuery q = db.select(QStringLiteral("select DJH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                                         "JZJE00, GFJE00, SFYDJ0, CXBZ00, SFYP00, JZDH00 from ZY_FYMX00 where MXID00 = :m "
                                         "for update"),
                          {{":m", line}});
  if (!q.next()) return c.fail(QStringLiteral("退款的费用明细不存在!"), detail);
  const QString state = q.value(12).toString().trimmed();
  if (q.value(11).toString().trimmed() != QLatin1String("1") ||
      (state != QLatin1String("Z") && state != QLatin1String("#")) || q.value(14).toLongLong() == 0)
    return c.fail(QStringLiteral("该费用明细已退款或不是收费处登记的已结算费用,不能退款!"), detail);
  RefundLine l;
  l.item = q.value(1);
  l.name = q.value(2).toString().trimmed();
  l.strength = q.value(3).toString().trimmed();
  l.unit = q.value(4).toString().trimmed();
  l.price = Money::fromVariant(q.value(5));
  l.quantity = -Money::fromVariant(q.value(6));
  l.amount = -Money::fromVariant(q.value(7));
  l.selfPaid = -Money::fromVariant(q.value(8));
  l.billed = -Money::fromVariant(q.value(9));
  l.other = -Money::fromVariant(q.value(10));
  l.drug = q.value(13).toString().trimmed() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
  const qint64 source = q.value(0).toLongLong();
  q.finish();
  db.exec(QStringLiteral("update ZY_FYMX00 set CXBZ00 = '-' where MXID00 = :m"), {{":m", line}});
  AddRefundLines(db, document, source, {l}, c);
  if (!c.failed()) Done(c);
}

// Lines of one reversing document: its own lines when it has them, else one
// line of its total under its name.
std::vector<RefundLine> LinesOf(Database& db, const QString& sql, qint64 key, const QString& name, const Money& total,
                                bool drug) {
  std::vector<RefundLine> lines;
  QSqlQuery l = db.select(sql, {{":k", key}});
  while (l.next()) {
    RefundLine r;
    r.item = l.value(0);
    r.name = l.value(1).toString().trimmed();
    r.strength = l.value(2).toString().trimmed();
    r.unit = l.value(3).toString().trimmed();
    r.price = Money::fromVariant(l.value(4));
    r.quantity = Back(Money::fromVariant(l.value(5)));
    r.amount = r.selfPaid = Back(Money::fromVariant(l.value(6)));
    r.drug = drug ? QStringLiteral("Y") : QStringLiteral("N");
    lines.push_back(r);
  }
  if (lines.empty()) {
    RefundLine r;
    r.name = name;
    r.quantity = Money::fromUnits(-Money::kUnit);
    r.price = Back(total).abs();
    r.amount = r.selfPaid = Back(total);
    r.drug = drug ? QStringLiteral("Y") : QStringLiteral("N");
    lines.push_back(r);
  }
  return lines;
}

void refundPrescription(ProcCall& c) {
  Database& db = c.db();
  bool numeric = false;
  const qint64 reversed = c.text("AS_BCCFH0").toLongLong(&numeric);
  const qint64 document = c.integer("AD_NEWDJH");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_CFREG0: BCCFH0=%1 NEWDJH=%2").arg(c.text("AS_BCCFH0")).arg(document);
  const qint64 source =
      db.scalar(QStringLiteral("select DJH000 from YF_ZYCF00 where CFLSH0 = :k"), {{":k", reversed}}).toLongLong();
  QSqlQuery p = db.select(QStringLiteral("select CFLSH0, CFZT00, CFZJE0 from YF_ZYCF00 where BCCFH0 = :k order by CFLSH0 "
                                         "for update"),
                          {{":k", reversed}});
  std::vector<std::pair<qint64, Money>> awaiting;
  while (p.next())
    if (PrescriptionAwaits(p.value(1).toString().trimmed()))
      awaiting.push_back({p.value(0).toLongLong(), Money::fromVariant(p.value(2))});
  p.finish();
  if (!numeric || source == 0 || awaiting.empty())
    return c.fail(QStringLiteral("该处方没有待退款的冲销处方,不能退款!"), detail);
  for (const auto& [serial, total] : awaiting) {
    AddRefundLines(db, document, source,
                   LinesOf(db, QStringLiteral("select YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00 from YF_ZYCFMX "
                                              "where CFLSH0 = :k order by CFID00"),
                           serial, QStringLiteral("处方退款"), total, true),
                   c);
    if (c.failed()) return;
    db.exec(QStringLiteral("update YF_ZYCF00 set CFZT00 = '1', DJH000 = :d where CFLSH0 = :s"),
            {{":d", document}, {":s", serial}});
  }
  Done(c);
}

void refundOrder(ProcCall& c) {
  Database& db = c.db();
  const qint64 reversed = c.integer("AD_CXDJH0"), document = c.integer("AD_NEWDJH");
  const QString detail = QStringLiteral("SP_ZY_TKJZ00_YJREG0: CXDJH0=%1 NEWDJH=%2").arg(reversed).arg(document);
  const qint64 source =
      db.scalar(QStringLiteral("select SFDJH0 from YJ_YW0000 where YJDJH0 = :k"), {{":k", reversed}}).toLongLong();
  QSqlQuery o = db.select(QStringLiteral("select YJDJH0, XMMC00, ZJE000 from YJ_YW0000 where CXDJH0 = :k "
                                         "and coalesce(SFDJH0, 0) = 0 order by YJDJH0 for update"),
                          {{":k", reversed}});
  std::vector<std::tuple<qint64, QString, Money>> awaiting;
  while (o.next())
    awaiting.push_back({o.value(0).toLongLong(), o.value(1).toString().trimmed(), Money::fromVariant(o.value(2))});
  o.finish();
  if (source == 0 || awaiting.empty()) return c.fail(QStringLiteral("该医技单据没有待退款的冲销单据,不能退款!"), detail);
  for (const auto& [order, name, total] : awaiting) {
    AddRefundLines(db, document, source,
                   LinesOf(db, QStringLiteral("select a.SFXMID, a.XMMC00, a.XMGG00, a.DW0000, coalesce(m.XMDJ00, a.SFJE00, 0), "
                                              "m.XMSL00, coalesce(m.XMDJ00, a.SFJE00, 0) * m.XMSL00 from YJ_YWMX00 m "
                                              "join BM_YYSFXM a on a.SFXMID = m.SFXMID where m.YJDJH0 = :k order by m.YJMXID"),
                           order, name, total, false),
                   c);
    if (c.failed()) return;
    db.exec(QStringLiteral("update YJ_YW0000 set SFDJH0 = :d, XMZT00 = '1' where YJDJH0 = :n"),
            {{":d", document}, {":n", order}});
  }
  Done(c);
}

void refundDrugReturn(ProcCall& c) {
  Database& db = c.db();
  const qint64 batch = c.text("AS_YPQLPC").toLongLong(), document = c.integer("AD_NEWDJH");
  const QString detail = QStringLiteral("SP_ZY_YPYZ00_YZREG0: YPQLPC=%1 NEWDJH=%2").arg(c.text("AS_YPQLPC")).arg(document);
  QSqlQuery r = db.select(QStringLiteral("select A.QLZT00, A.YPMC00, A.YPGG00, A.YPZSL0, A.LSDJ00, D.DJH000 from YF_YZYPSQ A "
                                         "join YF_YZYPSQ D on D.YPQLPC = A.CXPCID where A.YPQLPC = :k for update"),
                          {{":k", batch}});
  if (!r.next()) return c.fail(QStringLiteral("退药记录不存在,不能退款!"), detail);
  const QString state = r.value(0).toString().trimmed();
  if (state != QLatin1String("0") && state != QLatin1String("5") && state != QLatin1String("9"))
    return c.fail(QStringLiteral("该退药记录已退款,不能再退款!"), detail);
  RefundLine l;
  l.name = r.value(1).toString().trimmed();
  l.strength = r.value(2).toString().trimmed();
  l.price = Money::fromVariant(r.value(4));
  l.quantity = Back(Money::fromVariant(r.value(3)));
  l.amount = l.selfPaid = charges::LineAmount(l.price, l.quantity);
  l.drug = QStringLiteral("Y");
  const qint64 source = r.value(5).toLongLong();
  r.finish();
  // The drug's item as its drawn request was charged.
  l.item = db.scalar(QStringLiteral("select max(XMBH00) from ZY_FYMX00 where DJH000 = :d and XMMC00 = :mc"),
                     {{":d", source}, {":mc", l.name}});
  AddRefundLines(db, document, source, {l}, c);
  if (c.failed()) return;
  db.exec(QStringLiteral("update YF_YZYPSQ set QLZT00 = '1', DJH000 = :d where YPQLPC = :k"), {{":d", document}, {":k", batch}});
  Done(c);
}

void returnIntoDeposits(ProcCall& c) {
  Database& db = c.db();
  const qint64 old = c.integer("AD_JZDH00"), fresh = c.integer("AD_NEWJZH"), oper = c.integer("AD_CZY000");
  const QString detail = QStringLiteral("SP_ZY_CXJS00_TCYJJ0: JZDH00=%1 NEWJZH=%2").arg(old).arg(fresh);
  c.set(QStringLiteral("AD_TCJE00"), 0);
  c.set(QStringLiteral("AD_TCDJH0"), 0);
  QSqlQuery s = db.select(QStringLiteral("select ZYID00, BRID00, JFLBID, coalesce(XJDJH0, 0), coalesce(CXJZDH, 0), ZYH000"
                                         " from ZY_JZB000 where JZDH00 = :n"),
                          {{":n", fresh}});
  if (!s.next()) return c.fail(QStringLiteral("找不到重新结算记录,操作失败!"), detail);
  const qint64 stay = s.value(0).toLongLong(), patient = s.value(1).toLongLong(), cashDoc = s.value(3).toLongLong();
  const int account = s.value(2).toInt();
  const bool replaces = s.value(4).toLongLong() == old;
  const QString stayNo = s.value(5).toString().trimmed();
  s.finish();
  if (!replaces || old == 0) return c.fail(QStringLiteral("重新结算记录与原结算记录不符,操作失败!"), detail);
  LockStayMoney(db, stay);
  const auto due = [&](qint64 settlement, int kind) {
    return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_CXJS00_JE0000"), {stay, settlement, kind}));
  };
  const Money back = due(fresh, 1) - due(old, 0);
  c.set(QStringLiteral("AD_TCJE00"), back.toVariant());
  if (back.isZero()) return Done(c);
  if (cashDoc == 0) return c.fail(QStringLiteral("重新结算没有现金单据,不能通过预交金退补!"), detail);
  const QString keepParam = DepositSystemParam(db, QStringLiteral("ZY_BRCXTHXJSFCRZH"));
  const bool keep = back > Money() && !keepParam.isEmpty() && keepParam != QLatin1String("N");
  const auto row = [&](const Money& amount, qint64 settlement, qint64 paper) {
    const qint64 doc = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
    db.exec(QStringLiteral("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC,"
                           " JFJE00, JFBZ00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :z, :j,"
                           " :p, SERVER_DATE(), SERVER_TIME(), :fs, '现金', :je, :bz, :op, :opn,"
                           " (select BMBH00 from BM_YGBM00 where YGBH00 = :opk), 0, :jz, SERVER_DATE(), SERVER_TIME())"),
            {{":d", doc}, {":b", patient}, {":z", stay}, {":j", account}, {":p", paper}, {":fs", kCashMethod},
             {":je", amount.toVariant()}, {":bz", amount < Money() ? "1" : "0"}, {":op", oper},
             {":opn", c.text("AS_CZYXM0")}, {":opk", oper}, {":jz", settlement}});
    return doc;
  };
  // The paper of a movement that crosses the desk, from the cashier's stock.
  qint64 paper = 0;
  if (!keep) {
    const int kind = back > Money() ? kRefundReceipt : kDepositReceipt;
    const QString serial =
        callFunction(db, QStringLiteral("SF_ZY_GETPJXH"), {oper, kind}).toString().trimmed();
    const DrawnPaper drawn = DrawDepositPaper(db, kind, oper, serial);
    if (!drawn.ok()) return c.fail(drawn.refusal, detail);
    paper = drawn.paperId;
    db.exec(QStringLiteral("update ZY_PJSYQK set BRID00 = :b, ZYID00 = :z, ZYH000 = :zyh, XM0000 = :xm, XB0000 = :xb,"
                           " JFLBID = :j, ZFFS00 = :fs, XJJE00 = :xj, ZZJE00 = 0, YHKJE0 = 0 where PJH000 = :p"),
            {{":b", patient}, {":z", stay}, {":zyh", stayNo}, {":xm", c.text("AS_XM0000")}, {":xb", c.text("AS_XB0000")},
             {":j", account}, {":fs", kCashMethod}, {":xj", (-back).toVariant()}, {":p", paper}});
  }
  // The new settlement takes the movement as it takes deposits, and its
  // cash gives back what the old settlement's did.
  const qint64 taken = row(-back, fresh, paper);
  db.exec(QStringLiteral("update ZY_JZB000 set YSZJE0 = YSZJE0 - :m, XJYE00 = XJYE00 - :m2 where JZDH00 = :n"),
          {{":m", back.toVariant()}, {":m2", back.toVariant()}, {":n", fresh}});
  db.exec(QStringLiteral("update ZY_BRJFB0 set JFJE00 = JFJE00 + :m where DJH000 = :d"),
          {{":m", back.toVariant()}, {":d", cashDoc}});
  qint64 named = taken;
  if (keep) {
    named = row(back, 0, 0);
    db.exec(QStringLiteral("update ZY_BRZHXX set XJYE00 = XJYE00 + :x, ZYE000 = ZYE000 + :t, YKZYE0 = YKZYE0 + :t2"
                           " where BRID00 = :b and JFLBID = :j"),
            {{":x", back.toVariant()}, {":t", back.toVariant()}, {":t2", back.toVariant()}, {":b", patient},
             {":j", account}});
  }
  c.set(QStringLiteral("AD_TCDJH0"), named);
  Done(c);
}

}  // namespace

void registerResettleProcedures() {
  procs::registerProcedure({"SP_ZY_TKJZ00_REG000_ADD000", refundChargeLine, false, false});
  procs::registerProcedure({"SP_ZY_TKJZ00_CFREG0", refundPrescription, false, false});
  procs::registerProcedure({"SP_ZY_TKJZ00_YJREG0", refundOrder, false, false});
  procs::registerProcedure({"SP_ZY_YPYZ00_YZREG0", refundDrugReturn, false, false});
  procs::registerProcedure({"SP_ZY_CXJS00_REG001", [](ProcCall& c) { ReverseSettlementBooking(c, true); }, false, false});
  procs::registerProcedure({"SP_ZY_CXJS00_TCYJJ0", returnIntoDeposits, false, false});
}

}  // namespace his::schema::procedures
